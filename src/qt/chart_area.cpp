#include "qt/chart_area.h"

#include <QContextMenuEvent>
#include <QCursor>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPen>
#include <QPixmap>
#include <QPolygonF>
#include <QResizeEvent>
#include <QScreen>
#include <QScrollBar>

#include <algorithm>
#include <cmath>
#include <vector>

#include "chart/current.h"
#include "edit/shape_tools.h"
#include "edit/tool_choice.h"
#include "edit/tool_state.h"
#include "platform/memory.h"
#include "qt/tool_box.h"
#include "threads/key.h"
#include "view/coords.h"
#include "view/coords_size.h"
#include "view/coords_tools.h"
#include "view/view_settings.h"

namespace {

constexpr std::uint16_t kPartialCell = 0x7000;
constexpr int kMaxLayoutPasses = 3;

float SaneCell(float v) {
    return std::isfinite(v) && v > 0 ? v : 1.0f;
}

// The chart window the tools repaint (one main window per process).
ChartArea* g_area = nullptr;

void HookInvalidate(const BORD& r) {
    if (g_area) g_area->InvalidateBackstitchRect(r);
}

} // namespace

ChartArea::ChartArea(QWidget* parent) : QAbstractScrollArea(parent) {
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setFrameShape(QFrame::NoFrame);
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    // Moves without a button show the brush outline.
    viewport()->setMouseTracking(true);
    g_area = this;
    ToolPaintHooks paint;
    paint.invalidateBackstitchRect = HookInvalidate;
    SetToolPaintHooks(paint);
    InstallToolWindowHooks(this);
    ToolChanged();
}

ChartArea::~ChartArea() {
    if (g_area != this) return;
    g_area = nullptr;
    SetToolPaintHooks({});
    RemoveToolWindowHooks(this);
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
    ResetEditMouse(&mouse_);
    movePending_ = false;
    hoverValid_ = false;
    updatingBars_ = true;
    horizontalScrollBar()->setRange(0, 0);
    verticalScrollBar()->setRange(0, 0);
    updatingBars_ = false;
    painter_.Clear();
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

void ChartArea::paintEvent(QPaintEvent* event) {
    QPainter p(viewport());
    painter_.Paint(p, event->rect(), viewport()->size(), palette().color(QPalette::Mid));
    PaintOverlay(p);
}

// ---- the edit window ---------------------------------------------------------------------------------

namespace {

// A magnifier with a plus or a minus, hot spot at the lens's centre.
QCursor ZoomCursor(bool in) {
    QPixmap pm(32, 32);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    for (const auto& [colour, width] : {std::pair{Qt::white, 4}, std::pair{Qt::black, 2}}) {
        p.setPen(QPen(colour, width));
        p.drawEllipse(QPointF(12, 12), 8, 8);
        p.drawLine(QPointF(18, 18), QPointF(28, 28));
        p.drawLine(QPointF(8, 12), QPointF(16, 12));
        if (in) p.drawLine(QPointF(12, 8), QPointF(12, 16));
    }
    p.end();
    return QCursor(pm, 12, 12);
}

QCursor ToolCursor(unsigned tool) {
    switch (tool) {
    case kToolZoomIn:
        return ZoomCursor(true);
    case kToolZoomOut:
        return ZoomCursor(false);
    case kToolProbe:
    case kToolTextErase:
        return QCursor(Qt::PointingHandCursor);
    case kToolText:
        return QCursor(Qt::IBeamCursor);
    default:
        return QCursor(Qt::CrossCursor);
    }
}

QPoint Pixel(POINT32 p) {
    return QPoint(p.x, p.y);
}

// A backstitch point in viewport pixels, as a real point (for bands between cell centres).
QPointF BackstitchPixel(double bx, double by) {
    const POINT32 o = GetViewPixelOffset();
    return QPointF(bx * ViewSettings.fCellWidth / 2 - o.x, by * ViewSettings.fCellHeight / 2 - o.y);
}

QRect BackstitchPixels(const BORD& b) {
    const POINT32 a = BackstitchPtToClientPt({std::min(b.left, b.right), std::min(b.top, b.bottom)});
    const POINT32 c = BackstitchPtToClientPt({std::max(b.left, b.right), std::max(b.top, b.bottom)});
    return QRect(Pixel(a), Pixel(c));
}

// Keys that choose the part of a half or quarter stitch, with and without Num Lock.
std::uint32_t HeldBit(const QKeyEvent* e) {
    if (e->modifiers() & Qt::KeypadModifier) {
        switch (e->key()) {
        case Qt::Key_1:
            return kHeldNumpad1;
        case Qt::Key_2:
            return kHeldNumpad2;
        case Qt::Key_3:
            return kHeldNumpad3;
        case Qt::Key_4:
            return kHeldNumpad4;
        case Qt::Key_6:
            return kHeldNumpad6;
        case Qt::Key_7:
            return kHeldNumpad7;
        case Qt::Key_8:
            return kHeldNumpad8;
        case Qt::Key_9:
            return kHeldNumpad9;
        default:
            break;
        }
    }
    switch (e->key()) {
    case Qt::Key_Home:
        return kHeldHome;
    case Qt::Key_End:
        return kHeldEnd;
    case Qt::Key_PageUp:
        return kHeldPageUp;
    case Qt::Key_PageDown:
        return kHeldPageDown;
    case Qt::Key_Left:
        return kHeldLeft;
    case Qt::Key_Up:
        return kHeldUp;
    case Qt::Key_Right:
        return kHeldRight;
    case Qt::Key_Down:
        return kHeldDown;
    default:
        return 0;
    }
}

bool IsLineBandTool(unsigned tool) {
    return (tool >= kToolBackstitchGrid && tool <= kToolBackstitchCentre) || tool == kToolCentreArrows ||
           tool == kToolCentreLine || tool == kToolBorderLine;
}
bool IsEllipseBandTool(unsigned tool) {
    return tool == kToolBorderEllipse || tool == kToolLabelEllipse || tool == kToolLabelEllipseFramed;
}

} // namespace

void ChartArea::ToolChanged() {
    viewport()->setCursor(ToolCursor(wTool));
    viewport()->update();
}

void ChartArea::InvalidateBackstitchRect(const BORD& r) {
    // One pixel more each way: grid lines and rounding of the cell edges.
    viewport()->update(BackstitchPixels(r).adjusted(-2, -2, 2, 2));
}

QRect ChartArea::confinement() const {
    const BORD& c = mouse_.confine;
    if (!mouse_.dragging || c.right < c.left || c.bottom < c.top) return QRect();
    return QRect(QPoint(c.left, c.top), QPoint(c.right, c.bottom)) & viewport()->rect();
}

QPoint ChartArea::Confined(QPoint pos) const {
    const QRect c = confinement();
    if (c.isEmpty()) return pos;
    return QPoint(std::clamp(pos.x(), c.left(), c.right()), std::clamp(pos.y(), c.top(), c.bottom()));
}

EditMouseInput ChartArea::Input(QPoint pos, Qt::KeyboardModifiers modifiers, bool over) const {
    EditMouseInput in;
    in.client = {pos.x(), pos.y()};
    in.keys.shift = modifiers & Qt::ShiftModifier;
    in.keys.ctrl = modifiers & Qt::ControlModifier;
    in.keys.held = heldKeys_;
    in.alt = modifiers & Qt::AltModifier;
    in.insert = insertHeld_;
    in.overWindow = over;
    in.programActive = QGuiApplication::applicationState() == Qt::ApplicationActive;
    return in;
}

void ChartArea::Apply(int result) {
    if (!result) return;
    if (result & kMouseDragEnded) movePending_ = false;
    if (result & (kMouseBand | kMouseDragEnded | kMouseView)) viewport()->update();
}

void ChartArea::LeftDown(QPoint pos, Qt::KeyboardModifiers modifiers) {
    movePending_ = false;
    Apply(EditMouse_LbDown(GetSelectedChart(), &mouse_,
                           Input(pos, modifiers, viewport()->rect().contains(pos))));
}

void ChartArea::mousePressEvent(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    if (event->button() == Qt::LeftButton) {
        LeftDown(pos, event->modifiers());
    } else if (event->button() == Qt::RightButton) {
        Apply(EditMouse_RbDown(GetSelectedChart(), &mouse_,
                               Input(pos, event->modifiers(), viewport()->rect().contains(pos))));
    }
    event->accept();
}

void ChartArea::mouseMoveEvent(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    const bool over = viewport()->rect().contains(pos);
    hover_ = pos;
    hoverValid_ = over;
    if (!mouse_.dragging) {
        const QRect outline = BrushOutline();
        if (outline != shownOutline_)
            viewport()->update(outline.united(shownOutline_).adjusted(-1, -1, 1, 1));
        event->accept();
        return;
    }
    if (!over) {
        // The pointer got out of the window: the drag ends as a release would.
        movePending_ = false;
        Apply(EditMouse_MMove(GetSelectedChart(), &mouse_, Input(pos, event->modifiers(), false)));
        event->accept();
        return;
    }
    const QPoint kept = Confined(pos);
    if (kept != pos) {
        QCursor::setPos(viewport()->mapToGlobal(kept));
        hover_ = kept;
    }
    pendingPos_ = kept;
    pendingModifiers_ = event->modifiers();
    movePending_ = true;
    if (!movePosted_) {
        movePosted_ = true;
        QMetaObject::invokeMethod(
            this, [this] { HandlePendingMove(); }, Qt::QueuedConnection);
    }
    event->accept();
}

void ChartArea::HandlePendingMove() {
    movePosted_ = false;
    if (!movePending_ || !mouse_.dragging) return;
    movePending_ = false;
    Apply(EditMouse_MMove(GetSelectedChart(), &mouse_, Input(pendingPos_, pendingModifiers_, true)));
}

void ChartArea::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !mouse_.dragging) {
        event->accept();
        return;
    }
    // A move still waiting is superseded: the release handles a last move at its own point.
    movePending_ = false;
    QPoint pos = event->position().toPoint();
    const bool over = viewport()->rect().contains(pos);
    if (over) pos = Confined(pos);
    Apply(EditMouse_LbUp(GetSelectedChart(), &mouse_, Input(pos, event->modifiers(), over)));
    event->accept();
}

void ChartArea::mouseDoubleClickEvent(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    const bool right = event->button() == Qt::RightButton;
    const int r = EditMouse_DblClk(GetSelectedChart(), &mouse_,
                                   Input(pos, event->modifiers(), viewport()->rect().contains(pos)), right);
    if (r) {
        Apply(r);
    } else if (event->button() == Qt::LeftButton) {
        // The second press of a quick double click is a press like any other.
        LeftDown(pos, event->modifiers());
    }
    event->accept();
}

void ChartArea::contextMenuEvent(QContextMenuEvent* event) {
    // The right button probes colours; the main window's own menu of bars stays away.
    event->accept();
}

bool ChartArea::viewportEvent(QEvent* event) {
    if (event->type() == QEvent::Leave) {
        hoverValid_ = false;
        if (!shownOutline_.isEmpty()) viewport()->update(shownOutline_.adjusted(-1, -1, 1, 1));
        movePending_ = false;
        Apply(EditMouse_Leave(GetSelectedChart(), &mouse_));
    }
    return QAbstractScrollArea::viewportEvent(event);
}

bool ChartArea::TrackKey(const QKeyEvent* event, bool down) {
    if (event->key() == Qt::Key_Insert) {
        if (!event->isAutoRepeat()) insertHeld_ = down;
        return true;
    }
    const std::uint32_t bit = HeldBit(event);
    if (!bit) return false;
    if (!event->isAutoRepeat()) heldKeys_ = down ? (heldKeys_ | bit) : (heldKeys_ & ~bit);
    return true;
}

void ChartArea::keyPressEvent(QKeyEvent* event) {
    // During a drag the keys that name a part of the cell do not scroll the view.
    if (TrackKey(event, true) && mouse_.dragging) {
        event->accept();
        return;
    }
    QAbstractScrollArea::keyPressEvent(event);
}

void ChartArea::keyReleaseEvent(QKeyEvent* event) {
    TrackKey(event, false);
    QAbstractScrollArea::keyReleaseEvent(event);
}

void ChartArea::focusOutEvent(QFocusEvent* event) {
    heldKeys_ = 0;
    insertHeld_ = false;
    QAbstractScrollArea::focusOutEvent(event);
}

QRect ChartArea::BrushOutline() const {
    const TWCHEADER* h = GetSelectedChart();
    if (!h || !hoverValid_ || mouse_.dragging) return QRect();
    const POINT32 client{hover_.x(), hover_.y()};
    POINT32 p;
    const bool cellTool =
        (wTool >= kToolStitch && wTool <= kToolQuarter) || wTool == kToolEraseAll || wTool == kToolEraseKey;
    if (cellTool ? !ClientPtToChartPt(h, client, &p) : !ClientPtToBackstitchPt(h, client, &p)) return QRect();
    BORD r;
    switch (GetToolChartRect(h, wTool, p, &r)) {
    case kToolRectChart:
        if (r.right < r.left || r.bottom < r.top) return QRect();
        return QRect(Pixel(GridPtToClientPt({r.left, r.top})),
                     Pixel(GridPtToClientPt({r.right + 1, r.bottom + 1})));
    case kToolRectBackstitch:
        if (r.right <= r.left || r.bottom <= r.top) return QRect();
        return BackstitchPixels(r);
    default:
        return QRect();
    }
}

void ChartArea::PaintOverlay(QPainter& p) {
    shownOutline_ = BrushOutline();
    const TWCHEADER* h = GetSelectedChart();
    if (!h) return;
    p.save();
    // Drawn by inversion, so it shows on every colour.
    p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    p.setPen(QPen(Qt::white, 0));
    p.setBrush(Qt::NoBrush);
    if (!shownOutline_.isEmpty()) p.drawRect(shownOutline_.adjusted(0, 0, -1, -1));

    const EditMouseState& m = mouse_;
    if (m.dragging && m.line.active && m.line.tool == m.tool) {
        const TWLINE& b = m.line.band;
        const QPointF a = BackstitchPixel(b.x1, b.y1), c = BackstitchPixel(b.x2, b.y2);
        if (IsLineBandTool(m.tool))
            p.drawLine(a, c);
        else if (IsEllipseBandTool(m.tool))
            p.drawEllipse(QRectF(a, c).normalized());
        else
            p.drawRect(QRectF(a, c).normalized());
    }
    if (m.dragging && m.shape.active) {
        const ShapeDrag& s = m.shape;
        const double k = s.centres ? 1 : 0;
        if (s.tool == kToolThickLine) {
            double corners[4][2];
            GetTrapezium({2 * s.mirror.x + int(k), 2 * s.mirror.y + int(k)},
                         {2 * s.end.x + int(k), 2 * s.end.y + int(k)}, s.size, corners);
            QPolygonF poly;
            for (const auto& c : corners) poly << BackstitchPixel(c[0], c[1]);
            p.drawPolygon(poly);
        } else {
            const QRectF r = QRectF(BackstitchPixel(2.0 * s.mirror.x, 2.0 * s.mirror.y),
                                    BackstitchPixel(2.0 * s.end.x, 2.0 * s.end.y))
                                 .normalized();
            if (s.tool == kToolEllipseOutline || s.tool == kToolEllipseFilled)
                p.drawEllipse(r);
            else
                p.drawRect(r);
        }
    }
    if (m.dragging && m.select.active) {
        p.drawRect(QRectF(BackstitchPixel(m.select.anchor.x, m.select.anchor.y),
                          BackstitchPixel(m.select.end.x, m.select.end.y))
                       .normalized());
    } else if (twSelection.active) {
        p.setPen(QPen(Qt::white, 0, Qt::DashLine));
        p.drawRect(BackstitchPixels(twSelection.rect));
    }
    p.restore();
}
