/*
 * Draws a lattice backstitch outline around an area filled from a clicked cell. BS_Roller_LbDown
 * runs the roller fill on a copy of the chart, limited to the visible cells. BackstitchTrace turns
 * the cells the fill marked, which have negative grid values, into cell-edge lines on that copy.
 * twCopyBackstitch then carries the lines into the real chart. AddLines gathers the traced lines
 * into a temporary header, so they go in with one copy call.
 */
#include "edit/outline.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "chart/document.h"
#include "edit/fill.h"
#include "edit/tool_state.h"
#include "threads/key.h"
#include "view/coords.h"

namespace {

// Adds the lines in one go through a stand-in chart that holds only them, so that a long outline
// does not rescan the chart's list once per line.
int AddLines(TWCHEADER* h, const std::vector<BACKSTITCH>& lines) {
    // An empty list returns 0 without allocating.
    if (lines.empty()) return 0;
    TWCHEADER holder;
    // Zeroed, so only the backstitch handle and count are set in the temporary header.
    std::memset(&holder, 0, sizeof holder);
    holder.hBackstitches = GlobalAlloc(GHND, lines.size() * sizeof(BACKSTITCH));
    if (!holder.hBackstitches) return 0;
    holder.nBackstitches = static_cast<std::uint16_t>(lines.size());
    {
        GlobalLockGuard<BACKSTITCH> p(holder.hBackstitches);
        std::memcpy(p.get(), lines.data(), lines.size() * sizeof(BACKSTITCH));
    }
    int added = twCopyBackstitch(h, &holder);
    // The temporary block is freed once its lines have been copied.
    GlobalFree(holder.hBackstitches);
    return added;
}

// Coordinates are in backstitch points, two per cell.
BACKSTITCH Side(std::uint16_t keyNo, std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2) {
    BACKSTITCH b{};
    b.wKeyNo = keyNo;
    b.x1 = x1;
    b.y1 = y1;
    b.x2 = x2;
    b.y2 = y2;
    b.Kind = kBackstitchLattice;
    return b;
}

} // namespace

int BackstitchTrace(TWCHEADER* h, const BORD* cells, std::uint16_t keyNo) {
    if (!h || !h->wWidth || !h->wHeight || !h->hStitches) return 0;
    const std::int32_t W = h->wWidth, H = h->wHeight;
    // A null `cells` means the whole chart. Either way, the rectangle is clipped to the chart, and
    // one left empty returns 0.
    BORD r = cells ? *cells : BORD{0, 0, W - 1, H - 1};
    r.left = std::max(r.left, 0);
    r.top = std::max(r.top, 0);
    r.right = std::min(r.right, W - 1);
    r.bottom = std::min(r.bottom, H - 1);
    if (r.left > r.right || r.top > r.bottom) return 0;

    std::vector<BACKSTITCH> lines;
    try {
        GlobalLockGuard<const std::int16_t> grid(h->hStitches);
        const std::size_t have = grid.count();
        // Marks exist only inside the rectangle; anything outside it reads as unmarked.
        auto marked = [&](std::int32_t x, std::int32_t y) {
            if (x < r.left || x > r.right || y < r.top || y > r.bottom) return false;
            const std::size_t at = static_cast<std::size_t>(x) * static_cast<std::size_t>(H) + y;
            return at < have && grid[at] < 0;
        };
        for (std::int32_t x = r.left; x <= r.right; ++x) {
            for (std::int32_t y = r.top; y <= r.bottom; ++y) {
                if (!marked(x, y)) continue;
                // Cell (3, 1) has its corners from (6, 2) to (8, 4). A side is added only where
                // the neighbour is unmarked, so edges shared between marked cells are skipped.
                const std::int32_t l = 2 * x, t = 2 * y;
                if (!marked(x - 1, y)) lines.push_back(Side(keyNo, l, t, l, t + 2));
                if (!marked(x, y - 1)) lines.push_back(Side(keyNo, l, t, l + 2, t));
                if (!marked(x + 1, y)) lines.push_back(Side(keyNo, l + 2, t, l + 2, t + 2));
                if (!marked(x, y + 1)) lines.push_back(Side(keyNo, l, t + 2, l + 2, t + 2));
            }
        }
    } catch (const std::bad_alloc&) {
        // If the line list cannot grow, nothing is added.
        return 0;
    }
    return AddLines(h, lines);
}

int BS_Roller_LbDown(TWCHEADER* h, POINT32 client) {
    if (!h || (wTool != kToolOutlineSame && wTool != kToolOutlineAny)) return 0;
    const int key = GetKeyChoice();
    if (key < 1 || key > h->nKey) return 0;
    POINT32 seed;
    if (!ClientPtToChartPt(h, client, &seed)) return 0;
    BORD visible;
    GetVisibleChartRect(h, &visible);
    // The clicked cell must lie in the visible rectangle, which also bounds the fill and the
    // trace.
    if (seed.x < visible.left || seed.x > visible.right || seed.y < visible.top || seed.y > visible.bottom)
        return 0;

    // The fill marks the copy, so the real chart's stitches are left untouched.
    HTWC hCopy = twCopyTwc(h, kImportDrop, false);
    if (!hCopy) return 0;
    int added = 0;
    {
        GlobalLockGuard<TWCHEADER> copy(hCopy);
        if (twRollerFill(copy.get(), &visible, seed.x, seed.y, wTool))
            added = BackstitchTrace(copy.get(), &visible, static_cast<std::uint16_t>(key));
        // If copying into the real chart fails, the result is 0 and nothing is repainted.
        if (added > 0 && !twCopyBackstitch(h, copy.get())) added = 0;
    }
    twFreeHTwc(&hCopy);
    if (added <= 0) return 0;
    ToolInvalidateChartRect(visible);
    return 1;
}
