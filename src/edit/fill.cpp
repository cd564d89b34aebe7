#include "edit/fill.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <initializer_list>
#include <new>
#include <vector>

#include "chart/document.h"
#include "chart/stitches.h"
#include "edit/tool_state.h"
#include "platform/messages.h"

namespace {

constexpr std::int16_t kMark = -1;
constexpr std::int16_t kMarkPartial = static_cast<std::int16_t>(0x9000);
constexpr std::int16_t kPartial = static_cast<std::int16_t>(kCellPartial);
constexpr unsigned kErrFillTool = 391;

FillStrategy g_strategy = FillStrategy::Spans;

bool IsPartialValue(std::int16_t v) {
    return (static_cast<std::uint16_t>(v) & kCellKindMask) == kCellPartial;
}

bool IsFillOrOutlineTool(int tool) {
    return tool == kToolFill || tool == kToolFillRandom || tool == kToolFillErase ||
           tool == kToolOutlineSame || tool == kToolOutlineAny;
}

// The grid as the fills see it: column x starts at x * height. Only a block holding every cell is
// accepted, so the hot loops need no bounds checks.
struct GridView {
    std::int16_t* cells;
    std::size_t height;
    std::size_t at(std::int32_t x, std::int32_t y) const {
        return static_cast<std::size_t>(x) * height + static_cast<std::size_t>(y);
    }
};

bool GridIsWhole(const TWCHEADER* h, const GlobalLockGuard<std::int16_t>& grid) {
    return grid && h->wWidth && h->wHeight && grid.count() >= std::size_t{h->wWidth} * h->wHeight;
}

// The rectangle clipped to the chart; false when nothing is left.
bool ClipToChart(const TWCHEADER* h, BORD* r) {
    r->left = std::max(r->left, 0);
    r->top = std::max(r->top, 0);
    r->right = std::min<std::int32_t>(r->right, h->wWidth - 1);
    r->bottom = std::min<std::int32_t>(r->bottom, h->wHeight - 1);
    return r->left <= r->right && r->top <= r->bottom;
}

bool Contains(const BORD& r, std::int32_t x, std::int32_t y) {
    return x >= r.left && x <= r.right && y >= r.top && y <= r.bottom;
}

// Negative values are never stored; one left by a damaged chart would pass for a mark.
bool HasStrayMarks(const GridView& g, const BORD& r) {
    for (std::int32_t x = r.left; x <= r.right; ++x) {
        const std::int16_t* col = g.cells + g.at(x, 0);
        for (std::int32_t y = r.top; y <= r.bottom; ++y)
            if (col[y] < 0) return true;
    }
    return false;
}

// Span filling: each vertical run of members is marked once and its side columns scanned, so the
// cost is linear in the rectangle whatever the region's shape. `join` cells are marked 0x9000 and
// carry nothing further. Returns false when the span stack cannot grow; the marks made so far are
// consistent, so the sweeps can finish the job.
template <class Member, class Join>
bool MarkBySpans(const GridView& g, const BORD& r, std::int32_t sx, std::int32_t sy, Member member,
                 Join join) {
    try {
        std::vector<TWCPOINT> stack;
        stack.reserve(1024);
        stack.push_back({sx, sy});
        while (!stack.empty()) {
            TWCPOINT p = stack.back();
            stack.pop_back();
            std::int16_t* col = g.cells + g.at(p.x, 0);
            std::int32_t y0 = p.y;
            while (y0 > r.top && member(col[y0 - 1])) col[--y0] = kMark;
            if (y0 > r.top && join(col[y0 - 1])) col[y0 - 1] = kMarkPartial;
            std::int32_t y1 = p.y;
            while (y1 < r.bottom && member(col[y1 + 1])) col[++y1] = kMark;
            if (y1 < r.bottom && join(col[y1 + 1])) col[y1 + 1] = kMarkPartial;
            for (std::int32_t nx : {p.x - 1, p.x + 1}) {
                if (nx < r.left || nx > r.right) continue;
                std::int16_t* side = g.cells + g.at(nx, 0);
                bool inRun = false;
                for (std::int32_t y = y0; y <= y1; ++y) {
                    std::int16_t v = side[y];
                    if (member(v)) {
                        if (!inRun) {
                            side[y] = kMark;
                            stack.push_back({nx, y});
                            inRun = true;
                        }
                    } else {
                        // A cell marked since the run began ends it too: its own run is handled.
                        inRun = false;
                        if (join(v)) side[y] = kMarkPartial;
                    }
                }
            }
        }
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

// A cell next to a -1 mark, neighbours outside `r` not counted.
bool NextToMark(const GridView& g, const BORD& r, const std::int16_t* cell, std::int32_t x, std::int32_t y) {
    return (y > r.top && cell[-1] == kMark) || (y < r.bottom && cell[1] == kMark) ||
           (x > r.left && cell[-static_cast<std::ptrdiff_t>(g.height)] == kMark) ||
           (x < r.right && cell[static_cast<std::ptrdiff_t>(g.height)] == kMark);
}

template <class Member, class Join>
bool MarkCell(const GridView& g, const BORD& r, std::int16_t* cell, std::int32_t x, std::int32_t y,
              Member member, Join join) {
    std::int16_t v = *cell;
    bool m = member(v);
    if (!m && !join(v)) return false;
    if (!NextToMark(g, r, cell, x, y)) return false;
    *cell = m ? kMark : kMarkPartial;
    return true;
}

// Growth by alternating sweeps until one marks nothing; needs no memory beyond the grid.
template <class Member, class Join>
void MarkBySweeps(const GridView& g, const BORD& r, Member member, Join join) {
    for (;;) {
        bool marked = false;
        for (std::int32_t x = r.left; x <= r.right; ++x) {
            std::int16_t* col = g.cells + g.at(x, 0);
            for (std::int32_t y = r.top; y <= r.bottom; ++y)
                marked |= MarkCell(g, r, col + y, x, y, member, join);
        }
        if (!marked) return;
        marked = false;
        for (std::int32_t x = r.right; x >= r.left; --x) {
            std::int16_t* col = g.cells + g.at(x, 0);
            for (std::int32_t y = r.bottom; y >= r.top; --y)
                marked |= MarkCell(g, r, col + y, x, y, member, join);
        }
        if (!marked) return;
    }
}

// The walk toward the top-left that starts the sweeps off in the right place.
template <class Member>
void WalkLeftUp(const GridView& g, const BORD& r, std::int32_t x, std::int32_t y, Member member) {
    for (;;) {
        bool moved = false;
        if (x > r.left && member(g.cells[g.at(x - 1, y)])) {
            --x;
            g.cells[g.at(x, y)] = kMark;
            moved = true;
        }
        if (y > r.top && member(g.cells[g.at(x, y - 1)])) {
            --y;
            g.cells[g.at(x, y)] = kMark;
            moved = true;
        }
        if (!moved) return;
    }
}

template <class Member, class Join>
void MarkRegion(const GridView& g, const BORD& r, std::int32_t sx, std::int32_t sy, Member member,
                Join join) {
    g.cells[g.at(sx, sy)] = kMark;
    if (g_strategy == FillStrategy::Spans && MarkBySpans(g, r, sx, sy, member, join)) return;
    if (g_strategy == FillStrategy::Sweeps) WalkLeftUp(g, r, sx, sy, member);
    MarkBySweeps(g, r, member, join);
}

void Include(BORD* b, bool* any, std::int32_t x, std::int32_t y) {
    if (!*any) {
        *b = {x, y, x, y};
        *any = true;
        return;
    }
    b->left = std::min(b->left, x);
    b->right = std::max(b->right, x);
    b->top = std::min(b->top, y);
    b->bottom = std::max(b->bottom, y);
}

// The parts of a partial cell that hold `t` take `v`. A half-stitch type keeps one split: a part
// changes only while the other split is empty.
bool ChangeParts(HALFSTITCH* item, std::uint16_t t, std::uint16_t v) {
    bool changed = false;
    for (int p = 0; p < 4; ++p) {
        if (item->KeyNo[p] != t) continue;
        if (item->Type == 1 || item->Type == 2) {
            int a = (p % 2 == 0) ? 1 : 0;
            if (item->KeyNo[a] || item->KeyNo[a + 2]) continue;
        } else if (item->Type != 3) {
            continue;
        }
        if (item->KeyNo[p] != v) changed = true;
        item->KeyNo[p] = v;
    }
    return changed;
}

// The new value of each marked cell. The random mix is turned into a table of the 99 possible
// draws once per fill, so each cell costs one draw and one lookup.
class FillValue {
public:
    FillValue(int tool, std::uint16_t keyChoice, std::uint16_t nKey) : random_(tool == kToolFillRandom) {
        fixed_ = tool == kToolFill ? keyChoice : 0;
        if (!random_) return;
        for (std::uint32_t r = 0; r < 99; ++r) {
            std::uint16_t v = RandomMixPick(r, RRKeyNo, RRPercent);
            table_[r] = v <= nKey ? v : 0; // a mix left over from another key
        }
    }
    std::uint16_t operator()() {
        if (!random_) return fixed_;
        // One 32-bit draw holds three independent draws of 0..98 (99^3 is far below 2^32, so
        // they stay uniform to within 1 in 4000); the draw is the costly part of a random fill.
        if (!left_) {
            bits_ = ToolRandom();
            left_ = 3;
        }
        --left_;
        std::uint32_t r = bits_ % 99;
        bits_ /= 99;
        return table_[r];
    }

private:
    bool random_;
    std::uint16_t fixed_ = 0;
    std::uint16_t table_[99] = {};
    std::uint32_t bits_ = 0;
    int left_ = 0;
};

// Gives the marked partial cells their new parts, in list order so that the first item naming a
// cell is its item; emptied items go, and marked cells left without an item are emptied.
void ApplyToItems(TWCHEADER* h, const GridView& g, const BORD& r, std::size_t marked, std::uint16_t t,
                  FillValue& value, BORD* bounds, bool* any) {
    std::size_t n =
        h->hHalfstitches
            ? std::min<std::size_t>(h->nHalfstitches, GlobalSize(h->hHalfstitches) / sizeof(HALFSTITCH))
            : 0;
    std::size_t kept = 0;
    if (n) {
        GlobalLockGuard<HALFSTITCH> items(h->hHalfstitches);
        for (std::size_t i = 0; i < n; ++i) {
            HALFSTITCH item = items[i];
            bool drop = false;
            if (marked && Contains(r, item.pt.x, item.pt.y) &&
                g.cells[g.at(item.pt.x, item.pt.y)] == kMarkPartial) {
                std::int16_t& cell = g.cells[g.at(item.pt.x, item.pt.y)];
                cell = kPartial;
                --marked;
                if (ChangeParts(&item, t, value())) Include(bounds, any, item.pt.x, item.pt.y);
                if (!(item.KeyNo[0] || item.KeyNo[1] || item.KeyNo[2] || item.KeyNo[3])) {
                    cell = 0;
                    drop = true;
                }
            }
            if (!drop) items[kept++] = item;
        }
        if (kept < n) std::memset(&items[kept], 0, (n - kept) * sizeof(HALFSTITCH));
    }
    if (kept < n) {
        h->nHalfstitches = static_cast<std::uint16_t>(kept);
        twReAllocHalfstitch(h);
    }
    if (!marked) return;
    // Partial cells that had no item read as empty, as a lookup would leave them.
    for (std::int32_t x = r.left; x <= r.right; ++x) {
        std::int16_t* col = g.cells + g.at(x, 0);
        for (std::int32_t y = r.top; y <= r.bottom; ++y)
            if (col[y] == kMarkPartial) col[y] = 0;
    }
}

} // namespace

void SetFillStrategy(FillStrategy s) {
    g_strategy = s;
}

std::uint16_t RandomMixPick(std::uint32_t r, const std::uint16_t keyNo[20], const std::uint16_t percent[20]) {
    r %= 99;
    int i = 0;
    while (i < kRandomSlots && r >= percent[i]) r -= percent[i++];
    return i < kRandomSlots ? keyNo[i] : 0;
}

int IsRollerPt(int tool, std::int16_t seed, std::int16_t cell) {
    switch (tool) {
    case kToolFill:
    case kToolFillRandom:
    case kToolFillErase:
    case kToolOutlineSame:
        return cell == seed;
    case kToolOutlineAny: {
        bool seedFull = seed > 0 && !IsPartialValue(seed);
        bool cellFull = cell > 0 && !IsPartialValue(cell);
        return (seedFull && cellFull) || (seed == 0 && cell == 0);
    }
    default:
        MB_Error(kErrFillTool);
        return 0;
    }
}

int IsNextToMarkedRollerPt(const TWCHEADER* h, const BORD& cells, std::int32_t x, std::int32_t y) {
    if (!h || !h->hStitches) return 0;
    GlobalLockGuard<const std::int16_t> grid(h->hStitches);
    const std::size_t total = std::min<std::size_t>(std::size_t{h->wWidth} * h->wHeight, grid.count());
    constexpr std::int32_t dx[4] = {-1, 0, 1, 0};
    constexpr std::int32_t dy[4] = {0, -1, 0, 1};
    for (int i = 0; i < 4; ++i) {
        std::int64_t nx = std::int64_t{x} + dx[i], ny = std::int64_t{y} + dy[i];
        if (nx < cells.left || nx > cells.right || ny < cells.top || ny > cells.bottom) continue;
        if (nx < 0 || ny < 0 || nx >= h->wWidth || ny >= h->wHeight) continue;
        std::size_t at = static_cast<std::size_t>(nx) * h->wHeight + static_cast<std::size_t>(ny);
        if (at < total && grid[at] < 0) return 1;
    }
    return 0;
}

int twRollerFill(TWCHEADER* h, const BORD* cells, std::int32_t x, std::int32_t y, int tool) {
    if (!IsFillOrOutlineTool(tool)) {
        MB_Error(kErrFillTool);
        return 0;
    }
    if (!twIsChartPt(h, x, y) || !h->hStitches) return 0;
    GlobalLockGuard<std::int16_t> grid(h->hStitches);
    if (!GridIsWhole(h, grid)) return 0;
    GridView g{grid.get(), h->wHeight};
    const std::int16_t seed = g.cells[g.at(x, y)];
    if (seed <= 0 || (seed & kCellKindMask) || seed > h->nKey) return 0;
    BORD r = cells ? *cells : BORD{0, 0, h->wWidth - 1, h->wHeight - 1};
    if (!ClipToChart(h, &r) || !Contains(r, x, y) || HasStrayMarks(g, r)) return 0;
    auto never = [](std::int16_t) { return false; };
    if (tool == kToolOutlineAny) {
        auto member = [](std::int16_t v) { return v > 0 && !IsPartialValue(v); };
        MarkRegion(g, r, x, y, member, never);
    } else {
        auto member = [seed](std::int16_t v) { return v == seed; };
        MarkRegion(g, r, x, y, member, never);
    }
    return 1;
}

int twFillRegion(TWCHEADER* h, const BORD& cells, std::int32_t x, std::int32_t y, int tool, int keyChoice,
                 BORD* changed) {
    if (tool != kToolFill && tool != kToolFillRandom && tool != kToolFillErase) {
        MB_Error(kErrFillTool);
        return 0;
    }
    if (!twIsChartPt(h, x, y) || !h->hStitches || h->nKey == 0) return 0;
    if (tool == kToolFill && (keyChoice <= 0 || keyChoice > h->nKey)) return 0;
    GlobalLockGuard<std::int16_t> grid(h->hStitches);
    if (!GridIsWhole(h, grid)) return 0;
    GridView g{grid.get(), h->wHeight};
    const std::int16_t seed = g.cells[g.at(x, y)];
    if (IsPartialValue(seed) || seed < 0) return 0;
    if (tool == kToolFill && seed == keyChoice) return 0;
    if (tool == kToolFillErase && seed == 0) return 0;
    BORD r = cells;
    if (!ClipToChart(h, &r) || !Contains(r, x, y) || HasStrayMarks(g, r)) return 0;

    const std::uint16_t t = static_cast<std::uint16_t>(seed) & kCellKeyMask;
    const std::int16_t target = static_cast<std::int16_t>(t);
    MarkRegion(
        g, r, x, y, [target](std::int16_t v) { return v == target; },
        [](std::int16_t v) { return v == kPartial; });

    FillValue value(tool, static_cast<std::uint16_t>(std::max(keyChoice, 0)), h->nKey);
    BORD bounds{};
    bool any = false;
    std::size_t partials = 0;
    for (std::int32_t cx = r.left; cx <= r.right; ++cx) {
        std::int16_t* col = g.cells + g.at(cx, 0);
        std::int32_t first = -1, last = -1;
        for (std::int32_t cy = r.top; cy <= r.bottom; ++cy) {
            std::int16_t v = col[cy];
            if (v == kMark) {
                std::int16_t now = static_cast<std::int16_t>(value());
                col[cy] = now;
                if (now != target) {
                    if (first < 0) first = cy;
                    last = cy;
                }
            } else if (v == kMarkPartial) {
                ++partials;
            }
        }
        if (first >= 0) {
            Include(&bounds, &any, cx, first);
            Include(&bounds, &any, cx, last);
        }
    }
    // Every -1 cell held the target except perhaps the seed (a kind this program never writes).
    if (seed != target && g.cells[g.at(x, y)] != seed) Include(&bounds, &any, x, y);
    // The grid stays locked: the item pass writes cells through the same view.
    ApplyToItems(h, g, r, partials, t, value, &bounds, &any);
    if (changed) *changed = any ? bounds : BORD{0, 0, -1, -1};
    return any ? 1 : 0;
}
