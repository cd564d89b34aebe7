#include "qt/chart_area.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPen>
#include <QResizeEvent>
#include <QScreen>
#include <QScrollBar>

#include <algorithm>
#include <cmath>
#include <vector>

#include "chart/current.h"
#include "platform/memory.h"
#include "threads/key.h"
#include "view/coords.h"
#include "view/coords_size.h"
#include "view/view_settings.h"

namespace {

constexpr std::uint16_t kPartialCell = 0x7000;
constexpr QRgb kEmptyCell = 0xFFFFFFFF;
constexpr QRgb kPartialCellColour = 0xFFD8D8D8;
constexpr QRgb kGridLine = 0xFFB0B0B0;
constexpr float kMinGridCell = 5.0f; // smaller cells would be all grid
constexpr int kMaxLayoutPasses = 3;

float SaneCell(float v) {
    return std::isfinite(v) && v > 0 ? v : 1.0f;
}

QRgb ColourOf(COLORREF c) {
    return qRgb(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF),
                static_cast<int>((c >> 16) & 0xFF));
}

} // namespace

ChartArea::ChartArea(QWidget* parent) : QAbstractScrollArea(parent) {
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setFrameShape(QFrame::NoFrame);
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
}

void ChartArea::UpdateWindowSize() {
    // The core subtracts a scroll bar itself where the chart does not fit, so it is given the
    // whole area.
    const QSize area = maximumViewportSize();
    ChartWindow.width = std::max(1, area.width());
    ChartWindow.height = std::max(1, area.height());
    ChartWindow.scrollBarWidth = verticalScrollBar()->sizeHint().width();
    ChartWindow.scrollBarHeight = horizontalScrollBar()->sizeHint().height();
    if (const QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen()) {
        ChartWindow.fullWidth = s->size().width();
        ChartWindow.fullHeight = s->size().height();
    }
}

void ChartArea::UpdateScrollBars() {
    if (updatingBars_) return;
    updatingBars_ = true;
    // Showing or hiding a bar resizes the viewport, which changes what fits.
    for (int pass = 0; pass < kMaxLayoutPasses; ++pass) {
        const QSize before = viewport()->size();
        const TWCHEADER* h = GetSelectedChart();
        int maxX = 0, maxY = 0, pageX = 1, pageY = 1;
        const int ox = ViewSettings.nOriginX, oy = ViewSettings.nOriginY;
        if (h && h->wWidth && h->wHeight) {
            const double cols =
                std::floor(viewport()->width() / static_cast<double>(SaneCell(ViewSettings.fCellWidth)));
            const double rows =
                std::floor(viewport()->height() / static_cast<double>(SaneCell(ViewSettings.fCellHeight)));
            pageX = static_cast<int>(std::clamp(cols, 1.0, static_cast<double>(h->wWidth)));
            pageY = static_cast<int>(std::clamp(rows, 1.0, static_cast<double>(h->wHeight)));
            maxX = h->wWidth - pageX;
            maxY = h->wHeight - pageY;
        }
        horizontalScrollBar()->setRange(0, maxX);
        horizontalScrollBar()->setPageStep(pageX);
        horizontalScrollBar()->setSingleStep(1);
        horizontalScrollBar()->setValue(std::clamp(ox, 0, maxX));
        verticalScrollBar()->setRange(0, maxY);
        verticalScrollBar()->setPageStep(pageY);
        verticalScrollBar()->setSingleStep(1);
        verticalScrollBar()->setValue(std::clamp(oy, 0, maxY));
        ViewSettings.nOriginX = horizontalScrollBar()->value();
        ViewSettings.nOriginY = verticalScrollBar()->value();
        if (viewport()->size() == before) break;
    }
    updatingBars_ = false;
}

void ChartArea::ViewChanged() {
    UpdateWindowSize();
    UpdateScrollBars();
    viewport()->update();
}

void ChartArea::FitChart() {
    UpdateWindowSize();
    const TWCHEADER* h = GetSelectedChart();
    if (h) {
        float cw = 0, ch = 0;
        GetGridSize(h, kViewSizeFit, &cw, &ch);
        ViewSettings.fCellWidth = cw;
        ViewSettings.fCellHeight = ch;
        ViewSettings.wViewSize = kViewSizeFit;
        ViewSettings.nOriginX = 0;
        ViewSettings.nOriginY = 0;
    }
    UpdateScrollBars();
    viewport()->update();
}

void ChartArea::Clear() {
    updatingBars_ = true;
    horizontalScrollBar()->setRange(0, 0);
    verticalScrollBar()->setRange(0, 0);
    updatingBars_ = false;
    cells_ = QImage();
    viewport()->update();
}

void ChartArea::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    if (updatingBars_) return;
    if (GetSelectedChart() && ViewSettings.wViewSize == kViewSizeFit) {
        FitChart();
        return;
    }
    UpdateWindowSize();
    UpdateScrollBars();
}

void ChartArea::scrollContentsBy(int, int) {
    if (updatingBars_) return;
    ViewSettings.nOriginX = horizontalScrollBar()->value();
    ViewSettings.nOriginY = verticalScrollBar()->value();
    viewport()->update();
}

void ChartArea::paintEvent(QPaintEvent*) {
    QPainter p(viewport());
    p.fillRect(viewport()->rect(), palette().color(QPalette::Mid));
    PaintCells(p);
}

void ChartArea::PaintCells(QPainter& p) {
    const TWCHEADER* h = GetSelectedChart();
    if (!h || !h->wWidth || !h->wHeight) {
        cells_ = QImage();
        return;
    }
    BORD r;
    GetVisibleChartRect(h, &r);
    const int cols = r.right - r.left + 1, rows = r.bottom - r.top + 1;
    if (cols <= 0 || rows <= 0) return;

    const int keyCount = GetKeyCount(h);
    std::vector<QRgb> colours(static_cast<std::size_t>(keyCount) + 1, kEmptyCell);
    for (int n = 1; n <= keyCount; ++n) {
        KEYENTRY e{};
        if (GetKeyEntry(h, n, &e)) colours[static_cast<std::size_t>(n)] = ColourOf(e.crColor);
    }

    cells_ = QImage(cols, rows, QImage::Format_RGB32);
    {
        GlobalLockGuard<const std::uint16_t> grid(h->hStitches);
        const std::size_t have = grid ? grid.count() : 0;
        const std::size_t height = h->wHeight;
        auto* bits = reinterpret_cast<QRgb*>(cells_.bits());
        const std::size_t stride = static_cast<std::size_t>(cells_.bytesPerLine()) / sizeof(QRgb);
        // The grid is stored column by column.
        for (int x = 0; x < cols; ++x) {
            const std::size_t column =
                static_cast<std::size_t>(r.left + x) * height + static_cast<std::size_t>(r.top);
            for (int y = 0; y < rows; ++y) {
                const std::size_t at = column + static_cast<std::size_t>(y);
                const std::uint16_t v = at < have ? grid[at] : 0;
                QRgb c = kEmptyCell;
                if (v >= 1 && v < colours.size())
                    c = colours[v];
                else if (v == kPartialCell)
                    c = kPartialCellColour;
                bits[static_cast<std::size_t>(y) * stride + static_cast<std::size_t>(x)] = c;
            }
        }
    }
    const POINT32 a = GridPtToClientPt({r.left, r.top});
    const POINT32 b = GridPtToClientPt({r.right + 1, r.bottom + 1});
    const QRect target(a.x, a.y, b.x - a.x, b.y - a.y);
    p.drawImage(target, cells_);

    if (ViewSettings.fCellWidth < kMinGridCell || ViewSettings.fCellHeight < kMinGridCell) return;
    p.setPen(QPen(QColor::fromRgb(kGridLine), 0));
    for (int gx = r.left; gx <= r.right + 1; ++gx) {
        const int x = GridPtToClientPt({gx, r.top}).x;
        p.drawLine(x, target.top(), x, target.bottom());
    }
    for (int gy = r.top; gy <= r.bottom + 1; ++gy) {
        const int y = GridPtToClientPt({r.left, gy}).y;
        p.drawLine(target.left(), y, target.right(), y);
    }
}
