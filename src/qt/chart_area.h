// The chart window: the visible part of the current chart with scroll bars measured in cells.
//
// It draws the cells in their key colours and, where the cells are large enough, the grid lines;
// everything else of the chart's look (symbols, stitch shapes, lines, marks) comes with the
// painter of the view layer.
//
// It is also the edit window: mouse events go to the core's mouse protocol with viewport pixels as
// client points (the view's conversions take them as they are), the pointer is kept inside the
// protocol's confinement rectangle during a drag, the cursor follows the tool, and the brush
// outline and rubber bands are drawn by inversion over the cells.
#pragma once

#include <QAbstractScrollArea>
#include <QImage>
#include <QPoint>
#include <QRect>

#include <cstdint>

#include "edit/mouse_protocol.h"
#include "platform/bitmap.h"
#include "qt/chart_painter.h"

class ChartArea : public QAbstractScrollArea {
public:
    explicit ChartArea(QWidget* parent = nullptr);
    ~ChartArea() override;
    ChartArea(const ChartArea&) = delete;
    ChartArea& operator=(const ChartArea&) = delete;

    // The chart or the view changed: cell size, scroll ranges and picture.
    void ViewChanged();
    // Sets the view to fit the whole chart into the window (view size 1203).
    void FitChart();
    // No chart is shown any more (the chart is being released); a drag is forgotten.
    void Clear();

    // The tool or a brush size changed: cursor and brush outline.
    void ToolChanged();
    // Repaints the chart over a rectangle of backstitch points (edges included).
    void InvalidateBackstitchRect(const BORD& r);

    // The picture of the visible cells last painted, one pixel a cell (tests).
    // The chart as last painted, the size of the viewport.
    const Bitmap32& picture() const { return painter_.picture(); }
    // The mouse protocol's state (tests).
    const EditMouseState& mouseState() const { return mouse_; }
    // The rectangle the pointer is kept in during a drag, in viewport pixels; empty without one.
    QRect confinement() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    bool viewportEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void UpdateWindowSize();
    void UpdateScrollBars();

    EditMouseInput Input(QPoint pos, Qt::KeyboardModifiers modifiers, bool over) const;
    void LeftDown(QPoint pos, Qt::KeyboardModifiers modifiers);
    void HandlePendingMove();
    void Apply(int result);
    QPoint Confined(QPoint pos) const;
    // The brush outline at the hover point, in viewport pixels; empty when there is none.
    QRect BrushOutline() const;
    void PaintOverlay(QPainter& p);
    bool TrackKey(const QKeyEvent* event, bool down);

    ChartPainter painter_;
    bool updatingBars_ = false;

    EditMouseState mouse_;
    // The latest move of a drag waits here until the event loop comes round, so that queued moves
    // are merged and a release already queued supersedes it.
    bool movePending_ = false;
    bool movePosted_ = false;
    QPoint pendingPos_;
    Qt::KeyboardModifiers pendingModifiers_;
    QPoint hover_;
    bool hoverValid_ = false;
    QRect shownOutline_;
    std::uint32_t heldKeys_ = 0;
    bool insertHeld_ = false;
};
