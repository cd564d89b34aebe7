/*
 * Keeps a viewport-sized picture between paints and rebuilds it only when the viewport size
 * changes. Each paint clears the update area to the background and lets the view layer paint every
 * layer but text through a raster device, then text through a Qt device. Finally it copies that
 * area to the widget.
 */
#include "qt/chart_painter.h"

#include <QImage>

#include <algorithm>

#include "chart/current.h"
#include "platform/raster_dc.h"
#include "qt/qt_dc.h"
#include "view/paint.h"
#include "view/view_settings.h"

namespace {

// Packs red into the low byte, then green and blue: QColor(255, 128, 0) gives 0x000080FF.
COLORREF ColourOf(const QColor& c) {
    return static_cast<COLORREF>(c.red() | (c.green() << 8) | (c.blue() << 16));
}

bool HasText(const TWCHEADER* h) {
    return h->nText && h->hText && ViewSettings.bShowItems;
}

} // namespace

void ChartPainter::Paint(QPainter& painter, const QRect& update, const QSize& viewport,
                         const QColor& background) {
    const QRect area = update.intersected(QRect(QPoint(0, 0), viewport));
    if (area.isEmpty()) return;
    if (picture_.Width() != viewport.width() || picture_.Height() != viewport.height()) {
        picture_ = Bitmap32::Create(viewport.width(), viewport.height(), ColourOf(background));
        if (picture_.IsNull()) {
            painter.fillRect(area, background);
            return;
        }
    }
    // QRect's right() and bottom() are the last pixel, the device rectangle's are one past: 30
    // pixels wide at x 10 gives left 10, right 40.
    const DcRect r{area.left(), area.top(), area.right() + 1, area.bottom() + 1};
    picture_.FillRect({r.left, r.top, r.right, r.bottom}, ColourOf(background));
    if (TWCHEADER* h = GetSelectedChart()) {
        {
            // Everything but text in plain C++: exact raster operations and fast cell copies.
            RasterDC dc(picture_);
            // The raster device's scope ends here, before a Qt device is made over the same
            // picture.
            EditPaint(dc, h, r, kLayerAll & ~kLayerText);
        }
        if (HasText(h)) {
            QtDC dc(picture_);
            if (dc.IsValid()) EditPaint(dc, h, r, kLayerText);
        }
    }
    const QImage image(reinterpret_cast<const uchar*>(picture_.Bits()), picture_.Width(), picture_.Height(),
                       static_cast<qsizetype>(picture_.StrideBytes()), QImage::Format_RGB32);
    painter.drawImage(area.topLeft(), image, area);
}
