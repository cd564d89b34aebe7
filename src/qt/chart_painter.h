// The chart window's painting: the chart is painted by the view layer into a picture the size of
// the viewport, in plain C++ (text through Qt), and the updated part of that picture is drawn
// onto the widget in one operation.
//
// The picture keeps the last paint, so a paint event for part of the window paints that part only.
// Nothing has to be invalidated when the view or the chart changes: the drawings the painter
// caches notice a new cell size, view type, chart option or key entry by themselves.
#pragma once

#include <QColor>
#include <QPainter>
#include <QRect>
#include <QSize>

#include "platform/bitmap.h"

class ChartPainter {
public:
    // Paints `update` (viewport pixels) of the current chart onto `painter`, whose device is the
    // viewport of size `viewport`: the chart where it lies, `background` around it. Without a
    // chart the area is `background` only.
    void Paint(QPainter& painter, const QRect& update, const QSize& viewport, const QColor& background);

    // The picture of the last paint (tests).
    const Bitmap32& picture() const { return picture_; }
    // Frees the picture (no chart is shown any more).
    void Clear() { picture_ = Bitmap32{}; }

private:
    Bitmap32 picture_;
};
