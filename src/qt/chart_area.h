// The chart window: the visible part of the current chart with scroll bars measured in cells.
//
// It draws the cells in their key colours and, where the cells are large enough, the grid lines;
// everything else of the chart's look (symbols, stitch shapes, lines, marks) comes with the
// painter of the view layer.
#pragma once

#include <QAbstractScrollArea>
#include <QImage>

class ChartArea : public QAbstractScrollArea {
public:
    explicit ChartArea(QWidget* parent = nullptr);

    // The chart or the view changed: cell size, scroll ranges and picture.
    void ViewChanged();
    // Sets the view to fit the whole chart into the window (view size 1203).
    void FitChart();
    // No chart is shown any more (the chart is being released).
    void Clear();

    // The picture of the visible cells last painted, one pixel a cell (tests).
    const QImage& cellImage() const { return cells_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void UpdateWindowSize();
    void UpdateScrollBars();
    void PaintCells(QPainter& p);

    QImage cells_;
    bool updatingBars_ = false;
};
