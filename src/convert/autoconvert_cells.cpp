// The per-cell steps of the conversion: excluding stitched and background cells, sampling the
// picture, the two filling passes with their four dithering cases, and the counting of cells.
#include <algorithm>

#include "convert/autoconvert.h"
#include "convert/colour.h"
#include "convert/import.h"
#include "convert/nearest.h"

namespace {

// Column by column: in a chart 10 cells high, cell (3, 2) is at 3 * 10 + 2 = 32.
std::size_t MapIndex(int chartHeight, int x, int y) {
    return static_cast<std::size_t>(x) * static_cast<std::size_t>(chartHeight) + static_cast<std::size_t>(y);
}

// Relative to the rectangle: with left 4, top 1 and 5 rows, cell (6, 3) is at 2 * 5 + 2 = 12.
std::size_t SampleIndex(const BORD& rect, int x, int y) {
    return static_cast<std::size_t>(x - rect.left) * static_cast<std::size_t>(rect.bottom - rect.top) +
           static_cast<std::size_t>(y - rect.top);
}

// The level-3 report before row y.
bool RowProgress(const BORD& rect, int y) {
    const int rows = rect.bottom - rect.top;
    // The percent of rows done before row y: with top 0 and bottom 8, row 2 gives 2 * 100 / 8 =
    // 25. An empty rectangle reports 100, and the product is taken in 64 bits.
    return SetAbortInc(3, rows > 0 ? static_cast<int>(std::int64_t{y - rect.top} * 100 / rows) : 100);
}

// Keeps (right + 1) / 2, worked out in 64 bits, inside the int32 range.
std::int32_t Truncate(std::int64_t v) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX));
}

} // namespace

bool GetPictureRect(const TWCHEADER* h, int n, BORD* rect) {
    BORD b{};
    // For a view with left -3 and right 9, left becomes -3 / 2 = -1 and is then clamped to 0, and
    // right becomes (9 + 1) / 2 = 5.
    if (!h || !rect || !GetImportViewRect(h, n, &b)) return false;
    // Signed halves truncating toward zero; right and bottom become exclusive.
    BORD r{b.left / 2, b.top / 2, Truncate((std::int64_t{b.right} + 1) / 2),
           Truncate((std::int64_t{b.bottom} + 1) / 2)};
    // A view reaching beyond the chart must not take the steps outside the grid.
    r.left = std::clamp<std::int32_t>(r.left, 0, h->wWidth);
    // Clamping right to at least left turns a view beyond the chart into an empty rectangle: left
    // 40, right 60 in a chart 10 wide gives left 20 then 10, right 30 then 10.
    r.right = std::clamp<std::int32_t>(r.right, r.left, h->wWidth);
    r.top = std::clamp<std::int32_t>(r.top, 0, h->wHeight);
    r.bottom = std::clamp<std::int32_t>(r.bottom, r.top, h->wHeight);
    *rect = r;
    return true;
}

bool acMarkUsedCells(const TWCHEADER* h, const BORD& rect, std::uint16_t* cellMap) {
    // The stitch grid shares the cell map's layout, so one index serves both; cells without a
    // stitch keep the 0 they were allocated with.
    GlobalLockGuard<const std::uint16_t> grid(h->hStitches);
    const std::size_t cells = grid.count();
    for (int y = rect.top; y < rect.bottom; ++y) {
        if (!RowProgress(rect, y)) return false;
        for (int x = rect.left; x < rect.right; ++x) {
            const std::size_t i = MapIndex(h->wHeight, x, y);
            // A grid shorter than the chart (a damaged file) holds nothing beyond its end.
            if (i < cells && grid[i] != 0) cellMap[i] = kCellExcluded;
        }
    }
    return true;
}

bool acMarkBackground(const TWCHEADER* h, const PCI& pci, const ImportDC& dc, const BORD& rect,
                      std::uint16_t* cellMap) {
    const int n = pci.wImport;
    // Source 1 takes the import's pixel (0, 0); any other value takes crBackground. The match is
    // exact, so a near colour is not excluded.
    const COLORREF background =
        pci.wBackgroundSource == 1 ? GetImportPixel(h, &dc, n, 0, 0) : pci.crBackground;
    for (int y = rect.top; y < rect.bottom; ++y) {
        if (!RowProgress(rect, y)) return false;
        for (int x = rect.left; x < rect.right; ++x) {
            std::uint16_t& cell = cellMap[MapIndex(h->wHeight, x, y)];
            // Only unassigned cells are compared, and always by the alias colour, whatever
            // wAverage says.
            if (cell == 0 && GetCellImportAliasColor(h, &dc, n, x, y) == background) cell = kCellExcluded;
        }
    }
    return true;
}

bool acPixilate(const TWCHEADER* h, const PCI& pci, const ImportDC& dc, const BORD& rect,
                const std::uint16_t* cellMap, COLORREF* samples) {
    const int n = pci.wImport;
    for (int y = rect.top; y < rect.bottom; ++y) {
        if (!RowProgress(rect, y)) return false;
        for (int x = rect.left; x < rect.right; ++x) {
            if (cellMap[MapIndex(h->wHeight, x, y)] == kCellExcluded) continue;
            COLORREF c;
            // wAverage 0 samples the alias colour; otherwise the median when wMedian is set, else
            // the mean. Excluded cells leave their sample slot unwritten.
            if (pci.wAverage == 0)
                c = GetCellImportAliasColor(h, &dc, n, x, y);
            else if (pci.wMedian != 0)
                c = GetCellImportMedianColor(h, &dc, n, x, y);
            else
                c = GetCellImportMeanColor(h, &dc, n, x, y);
            samples[SampleIndex(rect, x, y)] = c;
        }
    }
    return true;
}

bool acFillCells(const PCI& pci, std::uint16_t* cellMap, int chartHeight, KEYENTRY* testKey, int count,
                 const COLORREF* samples, const BORD& rect) {
    // Flesh and other cells keep separate error buffers, so their errors never mix. Each is
    // allocated only when its strength is non-zero, and it tests false otherwise.
    DitherRows plain, flesh;
    if (pci.wDither != 0 && !plain.Alloc(rect)) return false;
    if (pci.wFleshDither != 0 && !flesh.Alloc(rect)) return false;
    const bool tone = pci.wTone != 0;
    TestKeySearch search;
    // The search is built from the key as this pass receives it, the full key on the first pass
    // and the reduced one on the second.
    search.Build(testKey, count);
    for (int y = rect.top; y < rect.bottom; ++y) {
        if (!RowProgress(rect, y)) return false;
        if (plain) plain.StartRow(y);
        if (flesh) flesh.StartRow(y);
        for (int x = rect.left; x < rect.right; ++x) {
            std::uint16_t& cell = cellMap[MapIndex(chartHeight, x, y)];
            if (cell == kCellExcluded) continue;
            const COLORREF c = samples[SampleIndex(rect, x, y)];
            const bool isFlesh = IsFleshTone(pci.wFleshColor, c);
            DitherRows* rows = nullptr;
            int strength = 0;
            // With wDither 50 and wFleshDither 0, a flesh cell gets no buffer and goes to an
            // undithered search, while other cells dither at 50 percent.
            if (isFlesh && pci.wFleshDither != 0) {
                rows = &flesh;
                strength = pci.wFleshDither;
            } else if (!isFlesh && pci.wDither != 0) {
                rows = &plain;
                strength = pci.wDither;
            }
            int chosen;
            // When dithering, a flesh cell searches the flesh entries whatever wFleshColor is;
            // without dithering that search also needs wFleshColor to be set.
            if (rows && !tone) {
                const COLORREF d = GetColorWithDither(c, rows->At(x, y), strength);
                chosen = isFlesh ? search.Flesh(d) : search.Color(d);
                if (chosen) DitherError(d, testKey[chosen - 1].crColor, *rows, rect, x, y);
            } else if (rows) {
                const COLORREF g = GetGreyWithDither(c, rows->At(x, y), strength);
                chosen = search.Gray(g);
                // The error is spread between the two grey levels, each shifted into the top byte,
                // rather than between the colours.
                if (chosen)
                    DitherError(static_cast<COLORREF>(COLORREFtoGREY(g)) << 24,
                                static_cast<COLORREF>(COLORREFtoGREY(testKey[chosen - 1].crColor)) << 24,
                                *rows, rect, x, y);
            } else if (tone) {
                chosen = search.Gray(c);
            } else if (pci.wFleshColor != 0 && isFlesh) {
                chosen = search.Flesh(c);
            } else {
                chosen = search.Color(c);
            }
            // When no entry has a non-zero state, chosen is 0 and the cell stays unassigned. The
            // quantity is raised in 64 bits and stored back as 32 bits.
            cell = static_cast<std::uint16_t>(chosen);
            if (chosen) TkSetQty(testKey[chosen - 1], std::int64_t{TkQty(testKey[chosen - 1])} + 1);
        }
    }
    return true;
}

bool acCountTestKeyStitches(int chartHeight, const BORD& rect, const std::uint16_t* cellMap,
                            KEYENTRY* testKey, int count) {
    // All quantities are zeroed first, so only the map's assignments are counted.
    for (int i = 0; i < count; ++i) TkSetQty(testKey[i], 0);
    for (int y = rect.top; y < rect.bottom; ++y) {
        if (!RowProgress(rect, y)) return false;
        for (int x = rect.left; x < rect.right; ++x) {
            // Read as signed, 0xFFFF becomes -1 and fails v > 0, so excluded cells are skipped, as
            // is any index above count.
            const int v = static_cast<std::int16_t>(cellMap[MapIndex(chartHeight, x, y)]);
            if (v > 0 && v <= count) TkSetQty(testKey[v - 1], std::int64_t{TkQty(testKey[v - 1])} + 1);
        }
    }
    return true;
}

bool acUnmarkCells(int chartHeight, const BORD& rect, std::uint16_t* cellMap) {
    for (int y = rect.top; y < rect.bottom; ++y) {
        if (!RowProgress(rect, y)) return false;
        for (int x = rect.left; x < rect.right; ++x) {
            std::uint16_t& cell = cellMap[MapIndex(chartHeight, x, y)];
            // Only excluded cells are reset; assigned indices stay for the transfer.
            if (cell == kCellExcluded) cell = 0;
        }
    }
    return true;
}
