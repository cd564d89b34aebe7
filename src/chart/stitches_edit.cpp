// Placing and removing stitches: full stitches, partial-stitch merging, key-entry removal and the
// cell geometry of partial stitches.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "chart/document.h"
#include "chart/stitches.h"

namespace {

bool IsPartial(std::uint16_t v) {
    return (v & kCellKindMask) == kCellPartial;
}

std::size_t CellIndex(const TWCHEADER* h, std::int32_t x, std::int32_t y) {
    return static_cast<std::size_t>(x) * h->wHeight + static_cast<std::size_t>(y);
}

// The cell's value, or nothing when the grid block does not reach it (a damaged chart).
bool ReadCell(const TWCHEADER* h, std::int32_t x, std::int32_t y, std::uint16_t* v) {
    if (!twIsChartPt(h, x, y) || !h->hStitches) return false;
    GlobalLockGuard<const std::uint16_t> grid(h->hStitches);
    std::size_t at = CellIndex(h, x, y);
    if (at >= grid.count()) return false;
    *v = grid[at];
    return true;
}

void WriteCell(TWCHEADER* h, std::int32_t x, std::int32_t y, std::uint16_t v) {
    GlobalLockGuard<std::uint16_t> grid(h->hStitches);
    std::size_t at = CellIndex(h, x, y);
    if (at < grid.count()) grid[at] = v;
}

std::size_t HalfstitchCount(const TWCHEADER* h) {
    if (!h->hHalfstitches) return 0;
    return std::min<std::size_t>(h->nHalfstitches, GlobalSize(h->hHalfstitches) / sizeof(HALFSTITCH));
}

bool HasParts(const HALFSTITCH& item) {
    return item.KeyNo[0] || item.KeyNo[1] || item.KeyNo[2] || item.KeyNo[3];
}

// The first item naming the cell whatever the cell holds (a stale one after damage included).
int FindItemNaming(const TWCHEADER* h, std::int32_t x, std::int32_t y) {
    std::size_t n = HalfstitchCount(h);
    if (!n) return -1;
    GlobalLockGuard<const HALFSTITCH> items(h->hHalfstitches);
    for (std::size_t i = 0; i < n; ++i)
        if (items[i].pt.x == x && items[i].pt.y == y) return static_cast<int>(i);
    return -1;
}

// Floor division by two, exact for negative values too.
std::int64_t FloorHalf(std::int64_t v) {
    return v >= 0 ? v / 2 : -((-v + 1) / 2);
}

} // namespace

int SetFullstitch(TWCHEADER* h, std::int32_t x, std::int32_t y, std::uint16_t keyNo) {
    std::uint16_t v;
    if (!ReadCell(h, x, y, &v)) return 0;
    if (keyNo > kCellKeyMask || keyNo > h->nKey) return 0;
    if (IsPartial(v)) twDeleteHalfstitchPt(h, x, y);
    WriteCell(h, x, y, keyNo);
    return v != keyNo ? 1 : 0;
}

int IsPtKeyRef(TWCHEADER* h, std::int32_t x, std::int32_t y, std::uint16_t keyNo) {
    std::uint16_t v;
    if (keyNo == 0 || !ReadCell(h, x, y, &v)) return 0;
    if (!IsPartial(v)) return (v & kCellKeyMask) == keyNo ? 1 : 0;
    int index = twFindHalfstitchItem(h, x, y);
    if (index < 0) return 0;
    GlobalLockGuard<const HALFSTITCH> items(h->hHalfstitches);
    const HALFSTITCH& item = items[static_cast<std::size_t>(index)];
    for (std::uint16_t part : item.KeyNo)
        if (part == keyNo) return 1;
    return 0;
}

int DeleteStitchKeyref(TWCHEADER* h, std::int32_t x, std::int32_t y, std::uint16_t keyNo) {
    std::uint16_t v;
    if (keyNo == 0 || !ReadCell(h, x, y, &v)) return 0;
    if (!IsPartial(v)) return (v & kCellKeyMask) == keyNo ? twDeleteStitch(h, x, y) : 0;
    int index = twFindHalfstitchItem(h, x, y);
    if (index < 0) return 0;
    bool emptied = false;
    {
        GlobalLockGuard<HALFSTITCH> items(h->hHalfstitches);
        HALFSTITCH& item = items[static_cast<std::size_t>(index)];
        int p = 0;
        while (p < 4 && item.KeyNo[p] != keyNo) ++p;
        if (p == 4) return 0;
        item.KeyNo[p] = 0;
        emptied = !HasParts(item);
    }
    if (emptied) twDeleteStitch(h, x, y);
    return 1;
}

void CopyHalfstitch(HALFSTITCH* dst, const HALFSTITCH* src) {
    if (dst && src && dst != src) std::memcpy(dst, src, sizeof(HALFSTITCH));
}

int AddHalfstitch(TWCHEADER* h, HALFSTITCH* item) {
    if (!h || !item || !HasParts(*item)) return 0;
    if (item->Type < 1 || item->Type > 3) return 0;
    for (std::uint16_t part : item->KeyNo)
        if (part > h->nKey || part > kCellKeyMask) return 0;
    const std::int32_t x = item->pt.x, y = item->pt.y;
    std::uint16_t v;
    if (!ReadCell(h, x, y, &v)) return 0;

    // The full stitch stays in the parts the new stitch leaves uncovered.
    if (const std::uint16_t k = IsPartial(v) ? 0 : v & kCellKeyMask) {
        std::uint16_t* p = item->KeyNo;
        if (item->Type == 3) {
            for (int i = 0; i < 4; ++i)
                if (!p[i]) p[i] = k;
        } else {
            if (!p[0] && p[2]) p[0] = k;
            if (!p[1] && p[3]) p[1] = k;
            if (!p[2] && p[0]) p[2] = k;
            if (!p[3] && p[1]) p[3] = k;
        }
    }

    // A cell that is not partial has no item; one naming it anyway is stale and is reused rather
    // than left ahead of the new one in the list.
    int index = IsPartial(v) ? twFindHalfstitchItem(h, x, y) : FindItemNaming(h, x, y);
    if (index < 0) {
        const std::size_t n = HalfstitchCount(h);
        if (n >= kMaxListCount) return 0;
        const std::uint16_t before = h->nHalfstitches;
        h->nHalfstitches = static_cast<std::uint16_t>(n + 1);
        if (!twReAllocHalfstitch(h)) {
            h->nHalfstitches = before;
            return 0;
        }
        GlobalLockGuard<HALFSTITCH> items(h->hHalfstitches);
        CopyHalfstitch(&items[n], item);
    } else {
        GlobalLockGuard<HALFSTITCH> items(h->hHalfstitches);
        HALFSTITCH& cur = items[static_cast<std::size_t>(index)];
        if (IsPartial(v) && cur.Type == item->Type) {
            for (int i = 0; i < 4; ++i)
                if (item->KeyNo[i]) cur.KeyNo[i] = item->KeyNo[i];
            if (item->Type != 3) {
                int other = (item->KeyNo[0] || item->KeyNo[2]) ? 1 : 0;
                cur.KeyNo[other] = 0;
                cur.KeyNo[other + 2] = 0;
            }
        } else {
            CopyHalfstitch(&cur, item);
        }
    }
    WriteCell(h, x, y, kCellPartial);
    return 1;
}

int DeleteStitchesInsideBord(TWCHEADER* h, const BORD& bord) {
    if (!h || !h->hStitches || !h->wWidth || !h->wHeight) return 0;
    // Cell x lies wholly inside when 2x >= left and 2x + 2 <= right.
    std::int64_t x0 = std::max<std::int64_t>(-FloorHalf(-std::int64_t{bord.left}), 0);
    std::int64_t x1 = std::min<std::int64_t>(FloorHalf(bord.right), h->wWidth);
    std::int64_t y0 = std::max<std::int64_t>(-FloorHalf(-std::int64_t{bord.top}), 0);
    std::int64_t y1 = std::min<std::int64_t>(FloorHalf(bord.bottom), h->wHeight);
    if (x0 >= x1 || y0 >= y1) return 0;

    // One pass over the cells and one over the list, instead of a list search per partial cell.
    int cleared = 0;
    bool partial = false;
    {
        GlobalLockGuard<std::uint16_t> grid(h->hStitches);
        const std::size_t total = std::min<std::size_t>(std::size_t{h->wWidth} * h->wHeight, grid.count());
        for (std::int64_t x = x0; x < x1; ++x) {
            for (std::int64_t y = y0; y < y1; ++y) {
                std::size_t at = static_cast<std::size_t>(x) * h->wHeight + static_cast<std::size_t>(y);
                if (at >= total || grid[at] == 0) continue;
                partial |= IsPartial(grid[at]);
                grid[at] = 0;
                ++cleared;
            }
        }
    }
    if (!partial) return cleared;
    // Every item naming an emptied cell goes (later duplicates too: their cell is empty now).
    const std::size_t n = HalfstitchCount(h);
    std::size_t kept = 0;
    if (n) {
        GlobalLockGuard<HALFSTITCH> items(h->hHalfstitches);
        for (std::size_t i = 0; i < n; ++i) {
            const HALFSTITCH& it = items[i];
            bool inside = it.pt.x >= x0 && it.pt.x < x1 && it.pt.y >= y0 && it.pt.y < y1;
            if (!inside) items[kept++] = it;
        }
        if (kept < n) std::memset(&items[kept], 0, (n - kept) * sizeof(HALFSTITCH));
    }
    if (kept < n) {
        h->nHalfstitches = static_cast<std::uint16_t>(kept);
        twReAllocHalfstitch(h);
    }
    return cleared;
}

int GetHalfstitchPolygon(int type, int part, const BORD& cell, TWCPOINT pts[4]) {
    if (!pts || part < 0 || part > 3) return 0;
    const std::int32_t L = cell.left, T = cell.top, R = cell.right, B = cell.bottom;
    if (type == 1) {
        // Triangles; the fourth point repeats the third so every shape has four points. The one
        // pixel beyond an edge closes the gap a polygon fill leaves along its far edges.
        const auto plus1 = [](std::int32_t v) { return v < INT32_MAX ? v + 1 : v; };
        const TWCPOINT shapes[4][3] = {{{L, T}, {plus1(R), T}, {L, plus1(B)}},
                                       {{L, T}, {R, T}, {R, plus1(B)}},
                                       {{R, T}, {R, B}, {L, B}},
                                       {{L, T}, {plus1(R), B}, {L, B}}};
        for (int i = 0; i < 3; ++i) pts[i] = shapes[part][i];
        pts[3] = pts[2];
        return 1;
    }
    BORD r;
    if (!GetHalfstitchRect(type, part, cell, &r)) return 0;
    pts[0] = {r.left, r.top};
    pts[1] = {r.right, r.top};
    pts[2] = {r.right, r.bottom};
    pts[3] = {r.left, r.bottom};
    return 1;
}

int GetHalfstitchRect(int type, int part, const BORD& cell, BORD* out) {
    if (!out || part < 0 || part > 3 || type < 1 || type > 3) return 0;
    *out = cell;
    if (type == 1) return 1;
    const double mx = (static_cast<double>(cell.left) + cell.right) * 0.5;
    const double my = (static_cast<double>(cell.top) + cell.bottom) * 0.5;
    const auto up = [](double v) { return static_cast<std::int32_t>(std::ceil(v)); };
    const auto down = [](double v) { return static_cast<std::int32_t>(std::floor(v)); };
    // Which edges move to the centre line, per part: right, bottom, left, top.
    static constexpr bool kStraight[4][4] = {{true, false, false, false},
                                             {false, true, false, false},
                                             {false, false, true, false},
                                             {false, false, false, true}};
    static constexpr bool kQuarter[4][4] = {{true, true, false, false},
                                            {false, true, true, false},
                                            {false, false, true, true},
                                            {true, false, false, true}};
    const bool* move = type == 2 ? kStraight[part] : kQuarter[part];
    if (move[0]) out->right = up(mx);
    if (move[1]) out->bottom = up(my);
    if (move[2]) out->left = down(mx);
    if (move[3]) out->top = down(my);
    return 1;
}
