#include "chart/stitches.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "chart/document.h"

namespace {

// Marks used only inside twCullHalfStitches; negative values never stay in a chart.
constexpr std::uint16_t kMarkKept = 0x9000;    // named by the item being kept
constexpr std::uint16_t kMarkDropped = 0xA000; // first named by an item that is dropped

bool IsPartial(std::uint16_t v) {
    return (v & kCellKindMask) == kCellPartial;
}

std::size_t CellIndex(const TWCHEADER* h, std::int32_t x, std::int32_t y) {
    return static_cast<std::size_t>(x) * h->wHeight + static_cast<std::size_t>(y);
}

// Cells the grid block really holds; a short block (a damaged chart) reads as empty beyond its end.
std::size_t GridCells(const TWCHEADER* h, const GlobalLockGuard<std::uint16_t>& grid) {
    return std::min<std::size_t>(std::size_t{h->wWidth} * h->wHeight, grid.count());
}

std::size_t HalfstitchCount(const TWCHEADER* h) {
    if (!h->hHalfstitches) return 0;
    return std::min<std::size_t>(h->nHalfstitches, GlobalSize(h->hHalfstitches) / sizeof(HALFSTITCH));
}

bool ItemHasParts(const HALFSTITCH& item) {
    return item.KeyNo[0] || item.KeyNo[1] || item.KeyNo[2] || item.KeyNo[3];
}

} // namespace

int twIsChartPt(const TWCHEADER* h, std::int32_t x, std::int32_t y) {
    if (!h) return 0;
    return x >= 0 && y >= 0 && x < h->wWidth && y < h->wHeight;
}

int twDeleteStitch(TWCHEADER* h, std::int32_t x, std::int32_t y) {
    if (!twIsChartPt(h, x, y)) return 0;
    std::size_t at = CellIndex(h, x, y);
    std::uint16_t v;
    {
        GlobalLockGuard<std::uint16_t> grid(h->hStitches);
        if (at >= GridCells(h, grid) || grid[at] == 0) return 0;
        v = grid[at];
    }
    if (IsPartial(v)) twDeleteHalfstitchPt(h, x, y);
    // Emptied now rather than on the next lookup, so no partial cell is left without its item.
    GlobalLockGuard<std::uint16_t> grid(h->hStitches);
    if (at < GridCells(h, grid)) grid[at] = 0;
    return 1;
}

int twFindHalfstitchItem(TWCHEADER* h, std::int32_t x, std::int32_t y) {
    if (!twIsChartPt(h, x, y)) return -1;
    std::size_t at = CellIndex(h, x, y);
    GlobalLockGuard<std::uint16_t> grid(h->hStitches);
    if (at >= GridCells(h, grid) || !IsPartial(grid[at])) return -1;
    std::size_t n = HalfstitchCount(h);
    if (n) {
        GlobalLockGuard<const HALFSTITCH> items(h->hHalfstitches);
        for (std::size_t i = 0; i < n; ++i)
            if (items[i].pt.x == x && items[i].pt.y == y) return static_cast<int>(i);
    }
    grid[at] = 0;
    return -1;
}

int IsHalfstitchItemEmpty(const TWCHEADER* h, int index) {
    if (!h || index < 0 || static_cast<std::size_t>(index) >= HalfstitchCount(h)) return 1;
    GlobalLockGuard<const HALFSTITCH> items(h->hHalfstitches);
    return !ItemHasParts(items[static_cast<std::size_t>(index)]);
}

int twDeleteHalfstitchItem(TWCHEADER* h, int index) {
    if (!h || index < 0) return 0;
    std::size_t n = HalfstitchCount(h);
    std::size_t at = static_cast<std::size_t>(index);
    if (at >= n) return 0;
    {
        GlobalLockGuard<HALFSTITCH> items(h->hHalfstitches);
        std::memmove(&items[at], &items[at + 1], (n - at - 1) * sizeof(HALFSTITCH));
        std::memset(&items[n - 1], 0, sizeof(HALFSTITCH));
    }
    h->nHalfstitches = static_cast<std::uint16_t>(n - 1);
    // A failed shrink leaves a block larger than needed, which is harmless.
    twReAllocHalfstitch(h);
    return 1;
}

int twDeleteHalfstitchPt(TWCHEADER* h, std::int32_t x, std::int32_t y) {
    int index = twFindHalfstitchItem(h, x, y);
    return index >= 0 ? twDeleteHalfstitchItem(h, index) : 0;
}

int twCullStitches(TWCHEADER* h) {
    if (!h || !h->hStitches) return 0;
    GlobalLockGuard<std::uint16_t> grid(h->hStitches);
    const std::size_t cells = GridCells(h, grid);
    const unsigned nKey = h->nKey;
    int emptied = 0;
    for (std::size_t i = 0; i < cells; ++i) {
        std::uint16_t v = grid[i];
        std::uint16_t kind = v & kCellKindMask;
        if ((kind != 0 && kind != kCellPartial) || (v & kCellKeyMask) > nKey) {
            grid[i] = 0;
            ++emptied;
        }
    }
    return emptied;
}

int twCullHalfStitches(TWCHEADER* h) {
    if (!h) return 0;
    const std::size_t n = HalfstitchCount(h);
    const std::size_t counted = h->nHalfstitches;
    int emptied = 0;
    std::size_t kept = 0;
    {
        GlobalLockGuard<std::uint16_t> grid(h->hStitches);
        const std::size_t cells = GridCells(h, grid);
        // Stray marks would be mistaken for ours.
        for (std::size_t i = 0; i < cells; ++i) {
            if (grid[i] & 0x8000) {
                grid[i] = 0;
                ++emptied;
            }
        }
        // The grid itself records which cells are named already, so no scratch memory is needed
        // and the pass stays linear however many items a damaged file holds.
        if (n) {
            GlobalLockGuard<HALFSTITCH> items(h->hHalfstitches);
            for (std::size_t i = 0; i < n; ++i) {
                HALFSTITCH item = items[i];
                // Parts naming entries the key does not have, and items of no known type, hold
                // nothing that can be shown or counted.
                for (auto& part : item.KeyNo)
                    if (part > h->nKey) part = 0;
                if (item.Type < 1 || item.Type > 3) std::memset(item.KeyNo, 0, sizeof item.KeyNo);
                if (!twIsChartPt(h, item.pt.x, item.pt.y)) continue;
                std::size_t at = CellIndex(h, item.pt.x, item.pt.y);
                if (at >= cells || grid[at] != kCellPartial) continue; // not partial, or named earlier
                if (!ItemHasParts(item)) {
                    grid[at] = kMarkDropped;
                    continue;
                }
                grid[at] = kMarkKept;
                items[kept] = item;
                ++kept;
            }
            if (kept < n) std::memset(&items[kept], 0, (n - kept) * sizeof(HALFSTITCH));
        }
        for (std::size_t i = 0; i < cells; ++i) {
            std::uint16_t v = grid[i];
            if (v == kMarkKept) {
                grid[i] = kCellPartial;
            } else if (v == kMarkDropped || IsPartial(v)) {
                grid[i] = 0;
                ++emptied;
            }
        }
    }
    h->nHalfstitches = static_cast<std::uint16_t>(kept);
    if (kept < counted) twReAllocHalfstitch(h);
    return static_cast<int>(counted - kept) + emptied;
}
