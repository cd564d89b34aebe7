/*
 * Handles the mouse events of the line and overlay tools and the text tool. A press snaps the
 * client point to the tool's lattice and fills the caller's LineToolDrag. Each move re-snaps,
 * applies the Shift and Ctrl constraints and rebuilds the rubber band in backstitch points. The
 * release converts both ends to backstitch points, adds the item, and repaints the changed area
 * once through Dirty. Erasers copy the item lists into vectors before deleting anything, then
 * delete from the highest index down. The text tool is split into TextTool_Begin, which fills a
 * TextToolEdit for the dialog, and TextTool_Apply, which writes the result back.
 */
#include "edit/line_tools.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <vector>

#include "platform/memory.h"
#include "platform/messages.h"
#include "threads/key.h"
#include "view/coords.h"
#include "view/coords_tools.h"

namespace {

// Reported through MB_Error when the drag's tool is not a backstitch tool, at the press, the move
// and the release respectively.
constexpr unsigned kErrBackstitchDown = 501;
constexpr unsigned kErrBackstitchMove = 502;
constexpr unsigned kErrBackstitchUp = 503;
// Added to each side of the union by Dirty::Flush, through Grow, before the repaint.
constexpr std::int32_t kRepaintMargin = 2; // one cell, so wide pens and arrow heads are covered

// Snap, LatticeRects and ToBackstitch treat any value other than Chart or Grid as backstitch
// points.
enum class Lattice { Chart, Grid, Backstitch };

// Clamps a 64-bit result into the int32 range, so sums done in int64 never wrap when stored back;
// Sat(2147483648) gives 2147483647.
std::int32_t Sat(std::int64_t v) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, std::numeric_limits<std::int32_t>::min(),
                                                              std::numeric_limits<std::int32_t>::max()));
}

std::int64_t Sign(std::int64_t v) {
    return (v > 0) - (v < 0);
}

// Returns false when the conversion refuses the client point; `p` is only meaningful on true.
bool Snap(const TWCHEADER* h, Lattice l, POINT32 client, POINT32* p) {
    switch (l) {
    case Lattice::Chart:
        return ClientPtToChartPt(h, client, p);
    case Lattice::Grid:
        return ClientPtToGridPt(h, client, p);
    default:
        return ClientPtToBackstitchPt(h, client, p);
    }
}

// For chart points the valid rectangle is GetChartRect with right and bottom lowered by one, never
// below 0: right 40 becomes 39, and right 0 stays 0.
void LatticeRects(const TWCHEADER* h, Lattice l, BORD* valid, BORD* visible) {
    switch (l) {
    case Lattice::Chart:
        GetChartRect(h, valid);
        valid->right = std::max(0, valid->right - 1);
        valid->bottom = std::max(0, valid->bottom - 1);
        GetVisibleChartRect(h, visible);
        break;
    case Lattice::Grid:
        GetChartGridRect(h, valid);
        GetVisibleGridRect(h, visible);
        break;
    default:
        GetChartBackstitchRect(h, valid);
        GetVisibleBackstitchRect(h, visible);
        break;
    }
}

// Backstitch points pass through unchanged.
POINT32 ToBackstitch(Lattice l, POINT32 p) {
    switch (l) {
    case Lattice::Chart:
        return ChartPtToBackstitchPt(p);
    case Lattice::Grid:
        return GridPtToBackstitchPt(p);
    default:
        return p;
    }
}

bool SamePoint(POINT32 a, POINT32 b) {
    return a.x == b.x && a.y == b.y;
}

// Orders two corners into a rectangle: (5, 2) and (1, 8) give {1, 2, 5, 8}.
BORD Bounds(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2) {
    return BORD{std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)};
}

// Each side is moved in int64 and saturated, so a rectangle at the int32 limits stays clamped
// instead of wrapping.
BORD Grow(const BORD& r, std::int32_t by) {
    return BORD{Sat(std::int64_t{r.left} - by), Sat(std::int64_t{r.top} - by),
                Sat(std::int64_t{r.right} + by), Sat(std::int64_t{r.bottom} + by)};
}

// The union of the areas a tool changed, repainted once.
struct Dirty {
    // Stays false until the first Add; `r` means nothing before then.
    bool any = false;
    BORD r{};
    // The first rectangle is copied, and later ones widen `r` to the union.
    void Add(const BORD& b) {
        if (!any) {
            r = b;
            any = true;
            return;
        }
        r = BORD{std::min(r.left, b.left), std::min(r.top, b.top), std::max(r.right, b.right),
                 std::max(r.bottom, b.bottom)};
    }
    // Does nothing when nothing was added; otherwise it makes a single repaint of the union grown
    // by kRepaintMargin.
    void Flush() const {
        if (any) ToolInvalidateBackstitchRect(Grow(r, kRepaintMargin));
    }
};

// Used for items drawn across the whole chart, such as centre arrows.
BORD WholeChart(const TWCHEADER* h) {
    BORD r;
    GetChartBackstitchRect(h, &r);
    return r;
}

// The current key entry, when the chart's key has it.
int CurrentKey(const TWCHEADER* h) {
    // Any value outside 1 to nKey, including 0, gives 0, which every caller treats as a refusal.
    const int key = GetKeyChoice();
    return key >= 1 && key <= h->nKey ? key : 0;
}

// The press point goes into start, end, mirror and lastHit alike, and the band is a zero-length
// line at it in backstitch points.
void StartDrag(LineToolDrag* drag, std::uint16_t tool, Lattice l, POINT32 p) {
    *drag = LineToolDrag{};
    drag->active = true;
    drag->tool = tool;
    drag->start = drag->end = drag->mirror = drag->lastHit = p;
    POINT32 b = ToBackstitch(l, p);
    drag->band = TWLINE{b.x, b.y, b.x, b.y};
}

// Sets the band from the drag's ends; 1 when it moved.
int UpdateBand(LineToolDrag* drag, Lattice l) {
    // The band runs from `mirror`, not `start`, so a mirrored or framed drag shows what will be
    // added; the byte comparison returns 1 only when some coordinate differs.
    POINT32 a = ToBackstitch(l, drag->mirror);
    POINT32 b = ToBackstitch(l, drag->end);
    TWLINE band{a.x, a.y, b.x, b.y};
    const bool moved = std::memcmp(&band, &drag->band, sizeof band) != 0;
    drag->band = band;
    return moved;
}

// ---- backstitch tools ------------------------------------------------------------------------------

bool BackstitchLattice(std::uint16_t tool, Lattice* l) {
    // Grid tool to grid points, half tool to backstitch points, centre tool to chart points; false
    // for anything else, which the callers report as internal errors.
    switch (tool) {
    case kToolBackstitchGrid:
        *l = Lattice::Grid;
        return true;
    case kToolBackstitchHalf:
        *l = Lattice::Backstitch;
        return true;
    case kToolBackstitchCentre:
        *l = Lattice::Chart;
        return true;
    default:
        return false;
    }
}

// ---- centre marks, borders and labels ------------------------------------------------------------

enum class Overlay { CenterMark, Border, Label };

// `kind` is the item kind passed to twAddCenterMark, twAddBorder or twAddLabel.
struct OverlayTool {
    Lattice lattice;
    std::int16_t kind;
    bool frame; // a rectangle (both x and y must differ) rather than a line
};

// Border and label kinds are found by offset, so tool kToolBorderLine + 2 gives kind kBorderLine +
// 2; the tool numbers and the kinds must stay in the same order. Only the border line is not a
// frame, and every label is one.
bool OverlayToolOf(Overlay group, std::uint16_t tool, OverlayTool* t) {
    switch (group) {
    case Overlay::CenterMark:
        if (tool != kToolCentreArrows && tool != kToolCentreLine) return false;
        *t = {Lattice::Backstitch, tool == kToolCentreArrows ? kCenterArrows : kCenterLine, false};
        return true;
    case Overlay::Border:
        if (tool < kToolBorderLine || tool > kToolBorderEllipse) return false;
        *t = {Lattice::Grid, static_cast<std::int16_t>(kBorderLine + (tool - kToolBorderLine)),
              tool != kToolBorderLine};
        return true;
    default:
        if (tool < kToolLabelRect || tool > kToolLabelEllipseFramed) return false;
        *t = {Lattice::Grid, static_cast<std::int16_t>(kLabelRect + (tool - kToolLabelRect)), true};
        return true;
    }
}

// The drag is reset before any check, so a refused press leaves it inactive; the press always
// returns 0 because it never changes the chart.
int OverlayDown(Overlay group, const TWCHEADER* h, POINT32 client, LineToolDrag* drag) {
    *drag = LineToolDrag{};
    OverlayTool t;
    if (!h || !OverlayToolOf(group, wTool, &t)) return 0;
    POINT32 p;
    if (!Snap(h, t.lattice, client, &p)) return 0;
    StartDrag(drag, wTool, t.lattice, p);
    return 0;
}

int OverlayMove(Overlay group, const TWCHEADER* h, POINT32 client, const ToolKeys& keys, LineToolDrag* drag) {
    OverlayTool t;
    // Both the tool and the lattice are taken from the drag, not from wTool, so the whole drag
    // keeps the tool it was pressed with.
    if (!h || !drag->active || !OverlayToolOf(group, drag->tool, &t)) return 0;
    POINT32 q;
    if (!Snap(h, t.lattice, client, &q)) return 0;
    drag->end = q;
    // The mirror is reset on each move, so a constraint from an earlier move does not linger once
    // Shift or Ctrl is released.
    drag->mirror = drag->start;
    // Lines (centre marks and border lines) always go through ConstrainCenterLine; only border
    // frames react to Shift and Ctrl, while label frames are drawn as dragged.
    if (!t.frame) {
        ConstrainCenterLine(drag->start, &drag->end);
    } else if (group == Overlay::Border && (keys.shift || keys.ctrl)) {
        ConstrainGridRect(h, drag->start, &drag->end, &drag->mirror, keys.shift, keys.ctrl);
    }
    return UpdateBand(drag, t.lattice);
}

int OverlayUp(Overlay group, TWCHEADER* h, LineToolDrag* drag) {
    OverlayTool t;
    // The drag is ended before any refusal, so every release leaves it inactive.
    const bool wasActive = drag->active;
    drag->active = false;
    if (!h || !wasActive || !OverlayToolOf(group, drag->tool, &t)) return 0;
    const POINT32 a = ToBackstitch(t.lattice, drag->mirror);
    const POINT32 b = ToBackstitch(t.lattice, drag->end);
    if (SamePoint(a, b)) return 0;
    // A frame needs both coordinates to differ: (2, 2) to (2, 9) is a line and is dropped.
    if (t.frame && (a.x == b.x || a.y == b.y)) return 0;
    int added;
    switch (group) {
    case Overlay::CenterMark:
        added = twAddCenterMark(h, t.kind, a.x, a.y, b.x, b.y);
        break;
    case Overlay::Border:
        added = twAddBorder(h, t.kind, a.x, a.y, b.x, b.y);
        break;
    default:
        added = twAddLabel(h, t.kind, a.x, a.y, b.x, b.y);
        break;
    }
    if (!added) return 0;
    Dirty dirty;
    // Centre arrows are drawn at the chart's edges, not between their ends.
    dirty.Add(t.kind == kCenterArrows ? WholeChart(h) : Bounds(a.x, a.y, b.x, b.y));
    dirty.Flush();
    return 1;
}

// ---- erasers -------------------------------------------------------------------------------------

// The eraser's lattice rectangle around the pointer; false when the pointer is off the chart.
bool EraserRect(const TWCHEADER* h, std::uint16_t tool, POINT32 client, BORD* r) {
    // GetToolChartRect sizes the rectangle around the backstitch point; an inverted result counts
    // as off the chart.
    POINT32 p;
    if (!h || !ClientPtToBackstitchPt(h, client, &p)) return false;
    GetToolChartRect(h, tool, p, r);
    return r->left <= r->right && r->top <= r->bottom;
}

// Border and centre-mark erasers leave out the row and column of points just inside the left and
// top edges, except at the chart's own edge.
void InsetLeftTop(BORD* r) {
    // Left 4 becomes 5, but left 0 stays 0.
    if (r->left != 0) r->left = Sat(std::int64_t{r->left} + 1);
    if (r->top != 0) r->top = Sat(std::int64_t{r->top} + 1);
}

// ((x - cx) / a)^2 + ((y - cy) / b)^2 at the nearest and the farthest point of a rectangle; the
// ellipse's outline meets the rectangle when 1 lies between them.
void EllipseRange(double cx, double cy, double a, double b, const BORD& r, double* lo, double* hi) {
    // The nearest value is taken at the centre clamped into the rectangle and the farthest at a
    // corner. With centre (0, 0), a = b = 2 and rectangle {1, -1, 3, 1}: lo = f(1, 0) = 0.25 and
    // hi = f(3, 1) = 2.5, so the outline crosses.
    auto f = [&](double x, double y) {
        const double u = (x - cx) / a, v = (y - cy) / b;
        return u * u + v * v;
    };
    *lo = f(std::clamp(cx, double(r.left), double(r.right)), std::clamp(cy, double(r.top), double(r.bottom)));
    *hi = std::max({f(r.left, r.top), f(r.right, r.top), f(r.left, r.bottom), f(r.right, r.bottom)});
}

// Tests the four edges of `frame` as lines against `r`, so an eraser wholly inside the frame does
// not hit it.
bool RectOutlineMeets(const BORD& r, const BORD& frame) {
    const std::int32_t l = frame.left, t = frame.top, rt = frame.right, b = frame.bottom;
    return LineIntersectRect(r, l, t, rt, t) || LineIntersectRect(r, rt, t, rt, b) ||
           LineIntersectRect(r, l, b, rt, b) || LineIntersectRect(r, l, t, l, b);
}

// Whether the outline of the ellipse inscribed in `frame` crosses `r`, both in lattice points, as
// the window shows them.
bool EllipseOutlineMeets(const BORD& r, const BORD& frame) {
    // Both rectangles are converted to unclipped client pixels; a frame with no width or height in
    // pixels falls back to the test on its edges.
    BORD fp, rp;
    BackstitchRectToClientRectNoClip(frame, &fp);
    BackstitchRectToClientRectNoClip(r, &rp);
    const double a = (double(fp.right) - fp.left) / 2, b = (double(fp.bottom) - fp.top) / 2;
    if (a <= 0 || b <= 0) return RectOutlineMeets(r, frame);
    double lo, hi;
    EllipseRange((double(fp.left) + fp.right) / 2, (double(fp.top) + fp.bottom) / 2, a, b, rp, &lo, &hi);
    return lo <= 1.0 && 1.0 <= hi;
}

BORD Normalised(const BORDITEM& it) {
    return Bounds(it.x1, it.y1, it.x2, it.y2);
}

// Copies no more than `count` items and no more than the block holds; a null block gives an empty
// vector. The copy may throw bad_alloc, which the caller catches.
std::vector<BORDITEM> ReadBordItems(HGLOBAL block, std::uint16_t count) {
    std::vector<BORDITEM> out;
    if (!block) return out;
    GlobalLockGuard<const BORDITEM> p(block);
    const std::size_t n = std::min<std::size_t>(count, p.count());
    out.assign(p.get(), p.get() + n);
    return out;
}

// Deletes the items `hit` picks, from the newest down; returns 1 when any went.
template <typename Hit>
int EraseBordItems(TWCHEADER* h, HGLOBAL TWCHEADER::*slot, std::uint16_t TWCHEADER::*count,
                   int (*remove)(TWCHEADER*, int), Hit hit) {
    // The snapshot keeps the loop independent of the chart's list while items are being removed
    // from it.
    std::vector<BORDITEM> items;
    try {
        items = ReadBordItems(h->*slot, h->*count);
    } catch (const std::bad_alloc&) {
        return 0;
    }
    Dirty dirty;
    // Going from the highest index down means a deletion never shifts an index still to be
    // visited; an item whose removal fails is skipped and adds nothing to the repaint.
    for (std::size_t i = items.size(); i-- > 0;) {
        if (!hit(items[i])) continue;
        if (!remove(h, static_cast<int>(i))) continue;
        dirty.Add(items[i].Kind == kCenterArrows && slot == &TWCHEADER::hCentermarks ? WholeChart(h)
                                                                                     : Normalised(items[i]));
    }
    dirty.Flush();
    return dirty.any;
}

std::string TextOf(const TEXTITEM& t) {
    // Empty when there is no block, it is not a live block, or its length is 0; otherwise reading
    // stops at the first NUL within the smaller of the block's size and wLen.
    if (!t.hString || !GlobalIsBlock(t.hString) || t.wLen == 0) return {};
    GlobalLockGuard<const char> s(t.hString);
    const std::size_t room = std::min<std::size_t>(s.bytes(), t.wLen);
    return std::string(s.get(), strnlen(s.get(), room));
}

HGLOBAL StringBlock(const std::string& text) {
    // One spare byte past the terminator, as every text string block has.
    HGLOBAL block = GlobalAlloc(GHND, text.size() + 2);
    if (!block) return 0;
    GlobalLockGuard<char> s(block);
    std::memcpy(s.get(), text.data(), text.size());
    return block;
}

std::size_t TextCount(const TWCHEADER* h) {
    if (!h->hText) return 0;
    // The smaller of nText and the number of TEXTITEMs the block can hold, so indexing stays
    // within the block.
    return std::min<std::size_t>(h->nText, GlobalSize(h->hText) / sizeof(TEXTITEM));
}

} // namespace

// ---- backstitches ----------------------------------------------------------------------------------

void ConstrainBackstitchLine(const BORD& valid, const BORD& visible, POINT32 start, POINT32* end,
                             POINT32* mirror, bool straight, bool mirrored) {
    // dx = 10, dy = 4 gives horizontal (10 >= 8); dx = 5, dy = 4 gives a diagonal. A zero offset
    // falls into the first two cases, so the diagonal branch always has two nonzero signs.
    if (straight) {
        const std::int64_t dx = std::int64_t{end->x} - start.x, dy = std::int64_t{end->y} - start.y;
        if (std::llabs(dx) >= 2 * std::llabs(dy)) {
            end->y = start.y;
        } else if (std::llabs(dy) >= 2 * std::llabs(dx)) {
            end->x = start.x;
        } else {
            // Both offsets take the longer length, cut so that the end stays in the visible part.
            const std::int64_t sx = Sign(dx), sy = Sign(dy);
            std::int64_t d = std::max(std::llabs(dx), std::llabs(dy));
            // With start (10, 10), end (15, 14) and visible right 12, d drops from 5 to 2, and the
            // end becomes (12, 12).
            d = std::min(d, std::max<std::int64_t>(0, sx > 0 ? visible.right - std::int64_t{start.x}
                                                             : start.x - std::int64_t{visible.left}));
            d = std::min(d, std::max<std::int64_t>(0, sy > 0 ? visible.bottom - std::int64_t{start.y}
                                                             : start.y - std::int64_t{visible.top}));
            *end = {Sat(start.x + sx * d), Sat(start.y + sy * d)};
        }
    }
    // Without mirroring, the line runs from the start point to the end.
    if (!mirrored) {
        *mirror = start;
        return;
    }
    // The reflection of the end through the start: start (5, 5) and end (9, 5) give (1, 5).
    POINT32 r{Sat(2 * std::int64_t{start.x} - end->x), Sat(2 * std::int64_t{start.y} - end->y)};
    // A mirror end off the chart is replaced by the point where the line leaves `valid`, which
    // needs the dragged end itself to be on the chart.
    if (!PtInBord(valid, r.x, r.y)) {
        TWLINE seg[3];
        if (PtInBord(valid, end->x, end->y) && SplitLineAtBord(r.x, r.y, end->x, end->y, valid, seg) == 2) {
            r = {seg[0].x2, seg[0].y2};
        } else {
            // No clean crossing: nothing to draw rather than an end off the chart.
            r = start;
        }
    }
    *mirror = r;
    *end = {Sat(2 * std::int64_t{start.x} - r.x), Sat(2 * std::int64_t{start.y} - r.y)};
}

int Backstitch_LbDown(const TWCHEADER* h, POINT32 client, const ToolKeys&, LineToolDrag* drag) {
    *drag = LineToolDrag{};
    Lattice l;
    // wTool is checked before `h`, so an unknown tool is reported even without a chart.
    if (!BackstitchLattice(wTool, &l)) {
        MB_Error(kErrBackstitchDown);
        return 0;
    }
    POINT32 p;
    if (!h || !Snap(h, l, client, &p)) return 0;
    StartDrag(drag, wTool, l, p);
    return 0;
}

int Backstitch_MMove(const TWCHEADER* h, POINT32 client, const ToolKeys& keys, LineToolDrag* drag) {
    if (!drag->active) return 0;
    Lattice l;
    if (!BackstitchLattice(drag->tool, &l)) {
        MB_Error(kErrBackstitchMove);
        return 0;
    }
    POINT32 q;
    if (!h || !Snap(h, l, client, &q)) return 0;
    BORD valid, visible;
    LatticeRects(h, l, &valid, &visible);
    drag->end = q;
    // The centre-to-centre tool is always straightened, whatever keys are held; Ctrl mirrors for
    // every backstitch tool.
    ConstrainBackstitchLine(valid, visible, drag->start, &drag->end, &drag->mirror,
                            keys.shift || drag->tool == kToolBackstitchCentre, keys.ctrl);
    return UpdateBand(drag, l);
}

int Backstitch_LbUp(TWCHEADER* h, LineToolDrag* drag) {
    const bool wasActive = drag->active;
    drag->active = false;
    if (!wasActive) return 0;
    Lattice l;
    if (!BackstitchLattice(drag->tool, &l)) {
        MB_Error(kErrBackstitchUp);
        return 0;
    }
    if (!h) return 0;
    const int key = CurrentKey(h);
    const POINT32 a = ToBackstitch(l, drag->mirror);
    const POINT32 b = ToBackstitch(l, drag->end);
    // A release is refused when no valid key entry is chosen or when the ends coincide after
    // conversion.
    if (!key || SamePoint(a, b)) return 0;
    const std::uint8_t kind = drag->tool == kToolBackstitchCentre ? kBackstitchCentre : kBackstitchLattice;
    if (!twAddBackstitch(h, static_cast<std::uint16_t>(key), a.x, a.y, b.x, b.y, kind)) return 0;
    Dirty dirty;
    dirty.Add(Bounds(a.x, a.y, b.x, b.y));
    dirty.Flush();
    return 1;
}

// ---- French knots --------------------------------------------------------------------------------

int FrenchKnot_LbDown(TWCHEADER* h, POINT32 client) {
    if (!h) return 0;
    const int key = CurrentKey(h);
    POINT32 p;
    if (!key || !ClientPtToBackstitchPt(h, client, &p)) return 0;
    // The point must lie strictly inside the chart: with wWidth 50, x may run from 1 to 99.
    if (p.x <= 0 || p.y <= 0 || p.x >= 2 * std::int32_t{h->wWidth} || p.y >= 2 * std::int32_t{h->wHeight})
        return 0;
    if (!twAddExtraStitch(h, kExtraFrenchKnot, static_cast<std::uint16_t>(key), p.x, p.y)) return 0;
    Dirty dirty;
    dirty.Add(BORD{p.x, p.y, p.x, p.y});
    dirty.Flush();
    return 1;
}

// ---- centre marks, borders, labels ---------------------------------------------------------------

int CenterMark_LbDown(const TWCHEADER* h, POINT32 client, const ToolKeys&, LineToolDrag* drag) {
    return OverlayDown(Overlay::CenterMark, h, client, drag);
}
int CenterMark_MMove(const TWCHEADER* h, POINT32 client, const ToolKeys& keys, LineToolDrag* drag) {
    return OverlayMove(Overlay::CenterMark, h, client, keys, drag);
}
int CenterMark_LbUp(TWCHEADER* h, LineToolDrag* drag) {
    return OverlayUp(Overlay::CenterMark, h, drag);
}
int Border_LbDown(const TWCHEADER* h, POINT32 client, const ToolKeys&, LineToolDrag* drag) {
    return OverlayDown(Overlay::Border, h, client, drag);
}
int Border_MMove(const TWCHEADER* h, POINT32 client, const ToolKeys& keys, LineToolDrag* drag) {
    return OverlayMove(Overlay::Border, h, client, keys, drag);
}
int Border_LbUp(TWCHEADER* h, LineToolDrag* drag) {
    return OverlayUp(Overlay::Border, h, drag);
}
int Label_LbDown(const TWCHEADER* h, POINT32 client, const ToolKeys&, LineToolDrag* drag) {
    return OverlayDown(Overlay::Label, h, client, drag);
}
int Label_MMove(const TWCHEADER* h, POINT32 client, const ToolKeys& keys, LineToolDrag* drag) {
    return OverlayMove(Overlay::Label, h, client, keys, drag);
}
int Label_LbUp(TWCHEADER* h, LineToolDrag* drag) {
    return OverlayUp(Overlay::Label, h, drag);
}

// ---- erasers -------------------------------------------------------------------------------------

int BsRubber_LbDown(TWCHEADER* h, POINT32 client, LineToolDrag* drag) {
    *drag = LineToolDrag{};
    // The drag is marked active and lastHit is set before the first hit, so a following move at
    // the same point does nothing.
    POINT32 p;
    if (!h || !ClientPtToBackstitchPt(h, client, &p)) return 0;
    drag->active = true;
    drag->tool = wTool;
    drag->lastHit = p;
    return BsRubber_Hit(h, p);
}

int BsRubber_MMove(TWCHEADER* h, POINT32 client, LineToolDrag* drag) {
    POINT32 p;
    if (!h || !drag->active || !ClientPtToBackstitchPt(h, client, &p)) return 0;
    // Moving within one backstitch point does not erase again.
    if (SamePoint(p, drag->lastHit)) return 0;
    drag->lastHit = p;
    return BsRubber_Hit(h, p);
}

int BsRubber_Hit(TWCHEADER* h, POINT32 p) {
    // The tool is read from wTool, not from a drag, because presses and moves both end here.
    if (!h || (wTool != kToolBsEraseAll && wTool != kToolBsEraseKey)) return 0;
    int key = 0;
    if (wTool == kToolBsEraseKey && !(key = CurrentKey(h))) return 0;
    BORD r;
    GetToolChartRect(h, wTool, p, &r);
    if (r.left > r.right || r.top > r.bottom) return 0;

    // The window rectangle: one pixel inside the eraser, but flush with the chart's left and top
    // edges and one pixel past its right and bottom ones, so lines along the edges are caught.
    const BORD chart = WholeChart(h);
    BORD px;
    BackstitchRectToClientRectNoClip(r, &px);
    // With r.left at the chart's left edge, px.left is kept; otherwise it moves one pixel in. With
    // r.right at the chart's right edge, px.right grows by one; otherwise it shrinks by one.
    const BORD win{r.left == chart.left ? px.left : Sat(std::int64_t{px.left} + 1),
                   r.top == chart.top ? px.top : Sat(std::int64_t{px.top} + 1),
                   Sat(std::int64_t{px.right} + (r.right == chart.right ? 1 : -1)),
                   Sat(std::int64_t{px.bottom} + (r.bottom == chart.bottom ? 1 : -1))};
    const bool winUsable = win.left <= win.right && win.top <= win.bottom;
    // The test is half-open: for r {4, 4, 8, 8} an end at (8, 5) is not an end hit, though the
    // line may still be caught by the window test.
    auto endIn = [&](std::int32_t x, std::int32_t y) {
        return r.left <= x && x < r.right && r.top <= y && y < r.bottom;
    };

    // Both lists are read before anything is deleted, so running short of memory changes nothing.
    std::vector<BACKSTITCH> lines;
    std::vector<EXTRASTITCH> extras;
    try {
        if (h->hBackstitches) {
            GlobalLockGuard<const BACKSTITCH> b(h->hBackstitches);
            lines.assign(b.get(), b.get() + std::min<std::size_t>(h->nBackstitches, b.count()));
        }
        if (h->hExtrastitches) {
            GlobalLockGuard<const EXTRASTITCH> e(h->hExtrastitches);
            extras.assign(e.get(), e.get() + std::min<std::size_t>(h->nExtrastitches, e.count()));
        }
    } catch (const std::bad_alloc&) {
        return 0;
    }
    Dirty dirty;
    // Reversed for the same index reason as EraseBordItems. With RubberSize of 1 or less, the loop
    // stops after the first line it deletes; French knots are not limited in this way.
    for (std::size_t i = lines.size(); i-- > 0;) {
        const BACKSTITCH& b = lines[i];
        if (key && b.wKeyNo != key) continue;
        bool hit = endIn(b.x1, b.y1) || endIn(b.x2, b.y2);
        if (!hit && winUsable) {
            const POINT32 a = BackstitchPtToClientPt({b.x1, b.y1});
            const POINT32 c = BackstitchPtToClientPt({b.x2, b.y2});
            TWLINE seg[3];
            hit = SplitLineAtBord(a.x, a.y, c.x, c.y, win, seg) >= 2;
        }
        if (!hit || !twDeleteBackstitch(h, static_cast<int>(i))) continue;
        dirty.Add(Bounds(b.x1, b.y1, b.x2, b.y2));
        if (RubberSize <= 1) break;
    }

    for (std::size_t i = extras.size(); i-- > 0;) {
        const EXTRASTITCH& e = extras[i];
        // Only French knots are removed, and their test includes the rectangle's right and bottom
        // edges, unlike the line ends above.
        if (e.Kind != kExtraFrenchKnot || (key && e.wKeyNo != key) || !PtInBord(r, e.x, e.y)) continue;
        if (twDeleteExtraStitch(h, static_cast<int>(i))) dirty.Add(BORD{e.x, e.y, e.x, e.y});
    }
    dirty.Flush();
    return dirty.any;
}

int BorderRubber_Hit(TWCHEADER* h, POINT32 client) {
    BORD r;
    if (!EraserRect(h, kToolBorderErase, client, &r)) return 0;
    InsetLeftTop(&r);
    // Lines are tested as segments and rectangles by their outline; ellipses are tested by the
    // outline as drawn in pixels, and any other kind is kept.
    return EraseBordItems(h, &TWCHEADER::hBorders, &TWCHEADER::nBorders, twDeleteBorder,
                          [&](const BORDITEM& b) {
                              switch (b.Kind) {
                              case kBorderLine:
                                  return LineIntersectRect(r, b.x1, b.y1, b.x2, b.y2) != 0;
                              case kBorderRect:
                                  return RectOutlineMeets(r, Normalised(b));
                              case kBorderEllipse:
                                  return EllipseOutlineMeets(r, Normalised(b));
                              default:
                                  return false;
                              }
                          });
}

int CenterRubber_Hit(TWCHEADER* h, POINT32 client) {
    BORD r;
    if (!EraserRect(h, kToolCentreErase, client, &r)) return 0;
    InsetLeftTop(&r);
    // Every centre item, arrows included, is tested as the line between its two stored ends.
    return EraseBordItems(
        h, &TWCHEADER::hCentermarks, &TWCHEADER::nCentermarks, twDeleteCenterMark,
        [&](const BORDITEM& b) { return LineIntersectRect(r, b.x1, b.y1, b.x2, b.y2) != 0; });
}

int LabelRubber_Hit(TWCHEADER* h, POINT32 client) {
    BORD r;
    if (!EraserRect(h, kToolLabelErase, client, &r)) return 0;
    // Unlike the border tests, a label is hit anywhere inside it. The boxes must overlap with
    // positive area, and the ellipse test works in lattice points, not pixels.
    return EraseBordItems(h, &TWCHEADER::hLabels, &TWCHEADER::nLabels, twDeleteLabel, [&](const BORDITEM& b) {
        const BORD l = Normalised(b);
        const bool boxesOverlap =
            l.left < r.right && r.left < l.right && l.top < r.bottom && r.top < l.bottom;
        switch (b.Kind) {
        case kLabelRect:
        case kLabelRectFramed:
            return boxesOverlap;
        case kLabelEllipse:
        case kLabelEllipseFramed: {
            const double a = (double(l.right) - l.left) / 2, c = (double(l.bottom) - l.top) / 2;
            // A flat ellipse is no more than its box.
            if (!boxesOverlap || a <= 0 || c <= 0) return boxesOverlap;
            double lo, hi;
            EllipseRange((double(l.left) + l.right) / 2, (double(l.top) + l.bottom) / 2, a, c, r, &lo, &hi);
            // Hit when the nearest point of the eraser lies strictly inside the ellipse.
            return lo < 1.0;
        }
        default:
            return false;
        }
    });
}

int TextRubber_Hit(TWCHEADER* h, POINT32 client) {
    POINT32 p;
    if (!h || !ClientPtToBackstitchPt(h, client, &p)) return 0;
    // A nonzero result is the 1-based index of the text.
    const int n = IsPtInTextRect(h, p.x, p.y);
    if (!n) return 0;
    TEXTITEM t;
    {
        GlobalLockGuard<const TEXTITEM> texts(h->hText);
        // The item is copied before the deletion so that its rectangle can still be repainted
        // afterwards.
        t = texts[n - 1];
    }
    if (!twDeleteText(h, n - 1)) return 0;
    ToolInvalidateBackstitchRect(BORD{t.left, t.top, t.right, t.bottom});
    return 1;
}

// ---- text ----------------------------------------------------------------------------------------

namespace {

int BeginText(const TWCHEADER* h, POINT32 client, TextToolEdit* edit) {
    POINT32 g;
    // The top row of grid points (y 0) is refused.
    if (!h || !ClientPtToGridPt(h, client, &g) || g.y == 0) return 0;
    const POINT32 p = GridPtToBackstitchPt(g);
    const int n = IsPtInTextRect(h, p.x, p.y);
    if (n) {
        GlobalLockGuard<const TEXTITEM> texts(h->hText);
        edit->index = n - 1;
        edit->item = texts[n - 1];
        // The copy drops the string handle, so the edit never refers to the chart's block; the
        // text itself is copied into `text` below.
        edit->item.hString = 0;
        edit->face.assign(edit->item.lf.lfFaceName,
                          strnlen(edit->item.lf.lfFaceName, sizeof edit->item.lf.lfFaceName));
        // A stored height of 0 is shown as 1, and weights of 700 and above count as bold.
        edit->height = std::max(1, int{edit->item.cHeight});
        edit->color = edit->item.cColor;
        edit->bold = edit->item.lf.lfWeight >= 700;
        edit->italic = edit->item.lf.lfItalic != 0;
        edit->underline = edit->item.lf.lfUnderline != 0;
        edit->text = TextOf(texts[n - 1]).substr(0, kMaxTextToolChars);
        return 1;
    }
    // A new text starts collapsed to the point, with normal weight and the default face.
    edit->item.left = edit->item.right = p.x;
    edit->item.top = edit->item.bottom = p.y;
    edit->item.lf.lfWeight = 400;
    edit->face = "Times New Roman";
    return 1;
}

int ApplyText(TWCHEADER* h, const TextToolEdit& edit) {
    // The text is cut at the first NUL and at kMaxTextToolChars; when there is no NUL, find gives
    // npos and the limit applies.
    std::string text = edit.text.substr(0, std::min(edit.text.find('\0'), kMaxTextToolChars));
    // Clamped so that the height fits in the 8-bit cHeight.
    const int height = std::clamp(edit.height, 1, 255);

    TEXTITEM item = edit.item;
    std::memset(item.lf.lfFaceName, 0, sizeof item.lf.lfFaceName);
    std::memcpy(item.lf.lfFaceName, edit.face.data(),
                std::min(edit.face.size(), sizeof item.lf.lfFaceName - 1));
    item.lf.lfWeight = edit.bold ? 700 : 400;
    item.lf.lfItalic = edit.italic ? 1 : 0;
    item.lf.lfUnderline = edit.underline ? 1 : 0;
    item.lf.lfOutPrecision = 1;
    item.lf.lfQuality = 1;
    item.cHeight = static_cast<std::uint8_t>(height);
    item.cColor = edit.color;
    // The rectangle rises two backstitch points per cell of height from the bottom line: bottom 40
    // with height 3 gives top 34. It reaches the chart's right edge.
    item.top = Sat(std::int64_t{item.bottom} - 2 * height);
    item.right = 2 * std::int32_t{h->wWidth};
    // The length counts the terminator.
    item.wLen = static_cast<std::uint16_t>(text.size() + 1);
    item.hString = 0;

    if (edit.index >= 0) {
        // An index beyond the stored texts is refused, so a stale edit changes nothing.
        if (static_cast<std::size_t>(edit.index) >= TextCount(h)) return 0;
        TEXTITEM old;
        {
            GlobalLockGuard<const TEXTITEM> texts(h->hText);
            old = texts[edit.index];
        }
        ToolInvalidateBackstitchRect(BORD{old.left, old.top, old.right, old.bottom});
        // Clearing the text deletes the item, after its old area has been queued for repainting.
        if (text.empty()) return twDeleteText(h, edit.index);
        // The new block is allocated before the item is replaced, so a failed allocation leaves
        // the old text in place; the old block is freed only after it has been replaced.
        item.hString = StringBlock(text);
        if (!item.hString) return 0;
        {
            GlobalLockGuard<TEXTITEM> texts(h->hText);
            texts[edit.index] = item;
        }
        if (old.hString) GlobalFree(old.hString);
        ToolInvalidateBackstitchRect(BORD{item.left, item.top, item.right, item.bottom});
        return 1;
    }
    // A text stands on its bottom line, which must be on the chart and below the top edge.
    if (text.empty() || item.bottom <= 0 || !twIsBackstitchPt(h, item.left, item.bottom)) return 0;
    item.hString = StringBlock(text);
    // A new text is added only when its string block could be allocated.
    if (!item.hString || !AddText(h, &item)) return 0;
    ToolInvalidateBackstitchRect(BORD{item.left, item.top, item.right, item.bottom});
    return 1;
}

} // namespace

int TextTool_Begin(const TWCHEADER* h, POINT32 client, TextToolEdit* edit) {
    try {
        *edit = TextToolEdit{};
        return BeginText(h, client, edit);
    } catch (const std::bad_alloc&) {
        return 0;
    }
}

int TextTool_Apply(TWCHEADER* h, const TextToolEdit& edit) {
    // Without a chart nothing is applied; bad_alloc is caught and gives 0.
    if (!h) return 0;
    try {
        return ApplyText(h, edit);
    } catch (const std::bad_alloc&) {
        return 0;
    }
}
