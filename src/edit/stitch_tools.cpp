/*
 * Carries out the cell stitch tools on a chart: the full-stitch brush, half and quarter stitches,
 * offset stitches, erasers and the fill. Each entry point checks the chart with ChartUsable and
 * reads the current key entry. It then turns the client or backstitch point into a chart cell,
 * edits through the chart's stitch functions and asks for repaints through ToolInvalidateChartRect
 * or ToolInvalidateBackstitchRect. Brush and eraser strokes share a caller-owned StitchStroke:
 * LbDown resets and starts it, MMove acts only when the pointer enters a new cell, and LbUp
 * repaints the union of changed cells and resets it. Sizes come from the globals LineSize and
 * RubberSize.
 */
#include "edit/stitch_tools.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "chart/stitches.h"
#include "edit/fill.h"
#include "platform/memory.h"
#include "threads/key.h"
#include "view/coords.h"

namespace {

// A chart the tools can work on: a size and a grid block holding every cell.
bool ChartUsable(const TWCHEADER* h) {
    if (!h || !h->wWidth || !h->wHeight || !h->hStitches) return false;
    // The product is formed in size_t, so a large width times height cannot overflow an int. A
    // block with fewer entries than width*height is refused, because later indexing assumes every
    // cell has an entry.
    return GlobalSize(h->hStitches) / sizeof(std::uint16_t) >= std::size_t{h->wWidth} * h->wHeight;
}

// The current key entry number, or 0 when none is current or the key lacks it.
std::uint16_t CurrentKey(const TWCHEADER* h) {
    int k = GetKeyChoice();
    // Any choice outside 1..nKey gives 0. Callers treat 0 as nothing to draw with; the key-only
    // eraser gives up, and the erase-all eraser uses 0 as "no key filter".
    return (k >= 1 && k <= h->nKey) ? static_cast<std::uint16_t>(k) : 0;
}

bool SizeOk(int n) {
    // Every brush and eraser entry point refuses a size outside this range, so the square in
    // BrushRect is never empty or larger than the maximum size.
    return n >= kMinBrushSize && n <= kMaxBrushSize;
}

std::int32_t Sat(std::int64_t v) {
    // Saturates instead of wrapping: for example INT32_MAX + 3 becomes INT32_MAX, keeping an
    // off-chart rectangle empty instead of turning it into a negative coordinate.
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX));
}

// A square of n cells around `cell` (first column x - (n-1)/2, first row y - (n-1)/2 or, for the
// eraser, y - n/2), cut to the chart and its visible part. False when nothing is left.
bool BrushRect(const TWCHEADER* h, POINT32 cell, int n, bool eraser, BORD* r) {
    // Worked example with n = 4 at cell (10, 10): left = 9, so the brush covers columns 9..12. The
    // brush's top is also 9, while the eraser's is 10 - 2 = 8 (rows 8..11), so an even eraser sits
    // one row higher. With odd n = 3 both give 9..11.
    std::int64_t left = std::int64_t{cell.x} - (n - 1) / 2;
    std::int64_t top = std::int64_t{cell.y} - (eraser ? n / 2 : (n - 1) / 2);
    // Intersected, not clamped: a square wholly off the chart must not land on its edge.
    BORD visible;
    GetVisibleChartRect(h, &visible);
    r->left = Sat(std::max<std::int64_t>({left, 0, visible.left}));
    r->top = Sat(std::max<std::int64_t>({top, 0, visible.top}));
    // The right and bottom edges are computed in 64 bits so that left + n - 1 cannot overflow near
    // INT32_MAX. Example: cell x = -5 with n = 3 gives left 0 and right -4, an empty result.
    r->right = Sat(std::min<std::int64_t>({left + n - 1, h->wWidth - 1, visible.right}));
    r->bottom = Sat(std::min<std::int64_t>({top + n - 1, h->wHeight - 1, visible.bottom}));
    // False means the square lies wholly outside the chart or its visible part, so nothing is
    // stamped or erased.
    return r->left <= r->right && r->top <= r->bottom;
}

// Grows the stroke's changed area to include `r`. The first call replaces the area outright,
// because taking the min and max with the initial empty {0, 0, -1, -1} would pull in cell (0, 0).
void Note(StitchStroke* s, const BORD& r) {
    if (!s->touched) {
        s->area = r;
        s->touched = true;
        return;
    }
    s->area.left = std::min(s->area.left, r.left);
    s->area.top = std::min(s->area.top, r.top);
    s->area.right = std::max(s->area.right, r.right);
    s->area.bottom = std::max(s->area.bottom, r.bottom);
}

// What a cell holds, its item included, to tell whether an edit changed anything.
struct CellState {
    std::uint16_t value = 0;
    bool hasItem = false;
    HALFSTITCH item{};
    // Items are compared byte by byte only when both states hold one, so two states without an
    // item are equal whatever their item fields hold.
    bool operator==(const CellState& o) const {
        return value == o.value && hasItem == o.hasItem &&
               (!hasItem || std::memcmp(&item, &o.item, sizeof item) == 0);
    }
};

// The grid is stored column by column at x * height + y. For example, with height 50, cell (3, 7)
// is entry 157. (x, y) must lie inside the chart; nothing here checks it.
CellState ReadCellState(TWCHEADER* h, std::int32_t x, std::int32_t y) {
    CellState s;
    {
        // The grid lock is scoped to release before twFindHalfstitchItem runs.
        GlobalLockGuard<const std::uint16_t> grid(h->hStitches);
        s.value = grid[static_cast<std::size_t>(x) * h->wHeight + static_cast<std::size_t>(y)];
    }
    int i = twFindHalfstitchItem(h, x, y);
    if (i >= 0) {
        GlobalLockGuard<const HALFSTITCH> items(h->hHalfstitches);
        s.hasItem = true;
        s.item = items[static_cast<std::size_t>(i)];
    }
    return s;
}

// Fills a LineSize square with `key`. It repaints and records the area in `s` only when at least
// one SetFullstitch call reported a change; `s` may be null for a single click.
bool StampBrush(TWCHEADER* h, POINT32 cell, std::uint16_t key, StitchStroke* s) {
    BORD r;
    if (!BrushRect(h, cell, LineSize, false, &r)) return false;
    bool changed = false;
    for (std::int32_t x = r.left; x <= r.right; ++x)
        for (std::int32_t y = r.top; y <= r.bottom; ++y) changed |= SetFullstitch(h, x, y, key) != 0;
    if (changed) {
        ToolInvalidateChartRect(r);
        if (s) Note(s, r);
    }
    return changed;
}

// The part a held key names, or -1. The first matching row wins.
int HeldPart(int type, std::uint32_t held) {
    // Part p is the position in each list. For corners, Numpad7/Home gives 0, Numpad9/PageUp 1,
    // Numpad3/PageDown 2 and Numpad1/End 3. If both Left and Up are held, Left is tested first and
    // gives 0.
    static constexpr std::uint32_t kCorners[4] = {kHeldNumpad7 | kHeldHome, kHeldNumpad9 | kHeldPageUp,
                                                  kHeldNumpad3 | kHeldPageDown, kHeldNumpad1 | kHeldEnd};
    static constexpr std::uint32_t kSides[4] = {kHeldNumpad4 | kHeldLeft, kHeldNumpad8 | kHeldUp,
                                                kHeldNumpad6 | kHeldRight, kHeldNumpad2 | kHeldDown};
    // Only type 2, the straight half stitch, uses the side keys; diagonal halves and quarters use
    // the corners.
    const std::uint32_t* keys = type == 2 ? kSides : kCorners;
    for (int p = 0; p < 4; ++p)
        if (held & keys[p]) return p;
    return -1;
}

std::int64_t FloorHalf(std::int64_t v) {
    // Rounds toward minus infinity, where C++ division truncates toward zero. For example, -3
    // gives -2 rather than -1, and 5 gives 2.
    return v >= 0 ? v / 2 : -((-v + 1) / 2);
}

// Index of the extra stitch of `kind` at (x, y), or -1.
int FindExtra(const TWCHEADER* h, std::int16_t kind, std::int32_t x, std::int32_t y, std::uint16_t* key) {
    if (!h->hExtrastitches) return -1;
    // Only entries covered by both the recorded count and the block's size are scanned. The first
    // match's key is written to `key`.
    std::size_t n =
        std::min<std::size_t>(h->nExtrastitches, GlobalSize(h->hExtrastitches) / sizeof(EXTRASTITCH));
    GlobalLockGuard<const EXTRASTITCH> extras(h->hExtrastitches);
    for (std::size_t i = 0; i < n; ++i) {
        if (extras[i].Kind == kind && extras[i].x == x && extras[i].y == y) {
            *key = extras[i].wKeyNo;
            return static_cast<int>(i);
        }
    }
    return -1;
}

// `b` is a backstitch lattice point, twice a cell coordinate. Odd x and y is a cell centre: b =
// (7, 9) becomes a full stitch in cell (3, 4). Any other point becomes an extra stitch of `kind`.
bool OffsetHit(TWCHEADER* h, POINT32 b, bool clear, std::int16_t kind) {
    if (!ChartUsable(h)) return false;
    const std::uint16_t key = CurrentKey(h);
    if (!key) return false;
    // Points on the outer edge are refused for both kinds: an extra stitch there would not
    // survive the next cull of the chart.
    if (b.x <= 0 || b.y <= 0 || b.x >= 2 * std::int32_t{h->wWidth} || b.y >= 2 * std::int32_t{h->wHeight})
        return false;
    bool changed = false;
    if (clear) {
        // Clears every cell touching b: an even coordinate lies on a border between two cells and
        // an odd one inside one. For example, b.x = 6 clears columns 2..3 and b.x = 7 clears only
        // column 3.
        for (std::int64_t x = FloorHalf(std::int64_t{b.x} - 1); x <= FloorHalf(b.x); ++x)
            for (std::int64_t y = FloorHalf(std::int64_t{b.y} - 1); y <= FloorHalf(b.y); ++y)
                changed |= twDeleteStitch(h, static_cast<std::int32_t>(x), static_cast<std::int32_t>(y)) != 0;
    }
    if ((b.x & 1) && (b.y & 1)) {
        changed |= SetFullstitch(h, b.x / 2, b.y / 2, key) != 0;
    } else {
        std::uint16_t had = 0;
        // An extra of the same kind already at b with the same key leaves the chart as it is, so
        // no change is reported and no duplicate is added.
        bool same = FindExtra(h, kind, b.x, b.y, &had) >= 0 && had == key;
        if (!same) changed |= twAddExtraStitch(h, kind, key, b.x, b.y) != 0;
    }
    // Repaints two lattice units around b, which covers every cell the stitch or the clearing
    // could touch.
    if (changed) ToolInvalidateBackstitchRect(BORD{b.x - 2, b.y - 2, b.x + 2, b.y + 2});
    return changed;
}

// Offset stitches (and offset half stitches, which nothing else erases) inside the lattice area.
// A one-cell eraser takes only the newest one.
bool EraseExtras(TWCHEADER* h, const BORD& area, std::uint16_t key, bool onlyOne) {
    if (!h->hExtrastitches || !h->nExtrastitches) return false;
    std::size_t n =
        std::min<std::size_t>(h->nExtrastitches, GlobalSize(h->hExtrastitches) / sizeof(EXTRASTITCH));
    bool erased = false;
    // Walks from the last index down. Deleting entry i leaves the indices still to visit
    // unchanged, and the first hit for a one-cell eraser is the highest index.
    for (std::size_t i = n; i-- > 0;) {
        EXTRASTITCH e;
        {
            // The entry is copied and the lock released before twDeleteExtraStitch changes the
            // list.
            GlobalLockGuard<const EXTRASTITCH> extras(h->hExtrastitches);
            e = extras[i];
        }
        if (e.Kind != kExtraOffsetStitch && e.Kind != kExtraOffsetHalfstitch) continue;
        // A key of 0 erases offset stitches of any key.
        if (key && e.wKeyNo != key) continue;
        if (!PtInBord(area, e.x, e.y)) continue;
        if (twDeleteExtraStitch(h, static_cast<int>(i))) {
            erased = true;
            if (onlyOne) break;
        }
    }
    if (erased) ToolInvalidateBackstitchRect(area);
    return erased;
}

} // namespace

bool Stitch_Hit(TWCHEADER* h, POINT32 cell) {
    if (!ChartUsable(h) || !SizeOk(LineSize)) return false;
    const std::uint16_t key = CurrentKey(h);
    // A single stamp with no stroke to record the area in.
    return key && StampBrush(h, cell, key, nullptr);
}

bool Stitch_LbDown(TWCHEADER* h, StitchStroke* s, POINT32 client) {
    if (!s) return false;
    *s = StitchStroke{};
    POINT32 c;
    if (!ChartUsable(h) || !ClientPtToChartPt(h, client, &c)) return false;
    s->active = true;
    // The stroke starts before the key and size checks. Later moves keep tracking the pointer, and
    // drawing begins once a key is current.
    s->last = c;
    const std::uint16_t key = CurrentKey(h);
    if (!key || !SizeOk(LineSize)) return false;
    s->changed = StampBrush(h, c, key, s);
    return s->changed;
}

bool Stitch_MMove(TWCHEADER* h, StitchStroke* s, POINT32 client) {
    if (!s || !s->active || !ChartUsable(h)) return false;
    POINT32 c;
    ClientPtToChartPt(h, client, &c);
    // Moves within the same cell do nothing, so each cell is stamped at most once per visit.
    if (c.x == s->last.x && c.y == s->last.y) return false;
    const POINT32 prev = s->last;
    s->last = c;
    const std::uint16_t key = CurrentKey(h);
    if (!key || !SizeOk(LineSize)) return false;
    bool changed = false;
    // Gap filling is done only for a one-cell brush starting from a chart cell. Example: from (2,
    // 2) to (6, 4), n = 4 stamps (3, 2), (4, 3) and (5, 3), then the end cell.
    if (LineSize == 1 && twIsChartPt(h, prev.x, prev.y)) {
        const std::int64_t dx = std::int64_t{c.x} - prev.x, dy = std::int64_t{c.y} - prev.y;
        const std::int64_t n = std::max(std::llabs(dx), std::llabs(dy));
        for (std::int64_t i = 1; i < n; ++i) {
            POINT32 p{static_cast<std::int32_t>(prev.x + dx * i / n),
                      static_cast<std::int32_t>(prev.y + dy * i / n)};
            // The path runs one way on each axis: once it has left the chart it does not return.
            if (!twIsChartPt(h, p.x, p.y)) break;
            changed |= StampBrush(h, p, key, s);
        }
    }
    // The end cell is stamped even off the chart; BrushRect then finds nothing and returns false.
    changed |= StampBrush(h, c, key, s);
    s->changed |= changed;
    return changed;
}

bool Stitch_LbUp(StitchStroke* s) {
    if (!s) return false;
    // One repaint of the whole union, on top of the per-stamp repaints.
    if (s->touched) ToolInvalidateChartRect(s->area);
    // Read before the reset clears it.
    bool changed = s->changed;
    *s = StitchStroke{};
    return changed;
}

bool Halfstitch_Hit(TWCHEADER* h, POINT32 client, const ToolKeys& keys, int tool) {
    if (tool != kToolHalfDiagonal && tool != kToolHalfStraight && tool != kToolQuarter) return false;
    if (!ChartUsable(h)) return false;
    const std::uint16_t key = CurrentKey(h);
    if (!key) return false;
    POINT32 c{};
    int part = 0;
    if (!twClientPtToHalfstitchPt(h, client, &c, &part, tool)) return false;
    // The change is judged by comparing the cell before and after, covering both the Shift delete
    // and AddHalfstitch. It is read before the delete, so a Shift click on a cell that ends as it
    // started reports no change.
    const CellState before = ReadCellState(h, c.x, c.y);
    if (keys.shift) twDeleteStitch(h, c.x, c.y);
    HALFSTITCH item{};
    item.pt = {c.x, c.y};
    // Type 1 is diagonal, 2 straight and 3 quarter; HeldPart picks its key list by this value.
    item.Type = tool == kToolHalfDiagonal ? 1 : tool == kToolHalfStraight ? 2 : 3;
    int held = HeldPart(item.Type, keys.held);
    // A held key overrides the part found from the point's position in the cell.
    if (held >= 0) part = held;
    // Only the chosen part gets the key; the other parts keep the zero of the value-initialised
    // item.
    item.KeyNo[part] = key;
    AddHalfstitch(h, &item);
    if (ReadCellState(h, c.x, c.y) == before) return false;
    ToolInvalidateChartRect(BORD{c.x, c.y, c.x, c.y});
    return true;
}

bool OffsetStitch_Hit(TWCHEADER* h, POINT32 b, const ToolKeys&) {
    // The offset stitch tool always clears the cells under b.
    return OffsetHit(h, b, true, kExtraOffsetStitch);
}

bool OffsetHalfstitch_Hit(TWCHEADER* h, POINT32 b, const ToolKeys& keys) {
    // The offset half stitch clears the cells only while Shift is held.
    return OffsetHit(h, b, keys.shift, kExtraOffsetHalfstitch);
}

namespace {

// `cell` gives the square to erase, and `client` gives the exact backstitch point for a one-cell
// eraser. For the key eraser, `only` is the key to match; for erase-all it is 0.
bool RubberAt(TWCHEADER* h, POINT32 client, POINT32 cell, int tool, StitchStroke* s) {
    if (tool != kToolEraseAll && tool != kToolEraseKey) return false;
    if (!ChartUsable(h) || !SizeOk(RubberSize)) return false;
    const std::uint16_t key = CurrentKey(h);
    if (tool == kToolEraseKey && !key) return false;
    const std::uint16_t only = tool == kToolEraseKey ? key : 0;
    BORD r;
    if (!BrushRect(h, cell, RubberSize, true, &r)) return false;

    bool changed = false;
    if (h->nExtrastitches) {
        BORD area;
        POINT32 b;
        // A one-cell eraser acts on the three-by-three lattice points around the pointer, cut to
        // the screen. Larger erasers cover the lattice span of their cells: cells 3..4 become
        // points 6..10.
        if (RubberSize == 1 && ClientPtToBackstitchPt(h, client, &b)) {
            area = {b.x - 1, b.y - 1, b.x + 1, b.y + 1};
            ClipBackstitchRectToScreen(h, &area);
        } else {
            area = {2 * r.left, 2 * r.top, 2 * r.right + 2, 2 * r.bottom + 2};
        }
        if (area.left <= area.right && area.top <= area.bottom)
            changed = EraseExtras(h, area, only, RubberSize == 1);
        // When a one-cell eraser removed an offset stitch, it stops there and leaves the cells
        // alone. EraseExtras has already repainted, so the stroke's area is not grown.
        if (changed && RubberSize == 1) {
            if (s) s->changed = true;
            return true;
        }
    }
    bool cells = false;
    for (std::int32_t x = r.left; x <= r.right; ++x) {
        for (std::int32_t y = r.top; y <= r.bottom; ++y) {
            if (only)
                cells |= IsPtKeyRef(h, x, y, only) && DeleteStitchKeyref(h, x, y, only);
            else
                cells |= twDeleteStitch(h, x, y) != 0;
        }
    }
    if (cells) {
        ToolInvalidateChartRect(r);
        if (s) Note(s, r);
    }
    changed |= cells;
    // The stroke accumulates changes from both the extras and the cells.
    if (s) s->changed |= changed;
    return changed;
}

} // namespace

bool StitchRubber_Hit(TWCHEADER* h, POINT32 client, int tool) {
    POINT32 c;
    if (!ChartUsable(h) || !ClientPtToChartPt(h, client, &c)) return false;
    return RubberAt(h, client, c, tool, nullptr);
}

bool StitchRubber_LbDown(TWCHEADER* h, StitchStroke* s, POINT32 client, int tool) {
    if (!s) return false;
    *s = StitchStroke{};
    POINT32 c;
    if (!ChartUsable(h) || !ClientPtToChartPt(h, client, &c)) return false;
    s->active = true;
    s->last = c;
    return RubberAt(h, client, c, tool, s);
}

bool StitchRubber_MMove(TWCHEADER* h, StitchStroke* s, POINT32 client, int tool) {
    if (!s || !s->active || !ChartUsable(h)) return false;
    POINT32 c;
    bool inChart = ClientPtToChartPt(h, client, &c);
    if (c.x == s->last.x && c.y == s->last.y) return false;
    // The last cell is updated even off the chart, so coming back onto the chart counts as
    // entering a new cell.
    s->last = c;
    // Cells skipped by a fast move are not erased.
    return inChart && RubberAt(h, client, c, tool, s);
}

bool StitchRubber_LbUp(StitchStroke* s) {
    // Shares the brush's release: repaint the union of the cells changed during the stroke and
    // report whether anything changed.
    return Stitch_LbUp(s);
}

bool Roller_LbDown(TWCHEADER* h, POINT32 client, int tool) {
    POINT32 c;
    if (!ChartUsable(h) || !ClientPtToChartPt(h, client, &c)) return false;
    BORD visible;
    GetVisibleChartRect(h, &visible);
    BORD changed;
    // The fill is limited to the visible cells, and only the rectangle it reports as changed is
    // repainted.
    if (!twFillRegion(h, visible, c.x, c.y, tool, GetKeyChoice(), &changed)) return false;
    ToolInvalidateChartRect(changed);
    return true;
}
