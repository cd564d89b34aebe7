// The thumbnail of a palette file: its colours in a grid.
#include <algorithm>
#include <cmath>
#include <new>

#include "threads/palette.h"

namespace {
constexpr COLORREF kNoEntryColour = 0xC0C0C0;
}

void GetPaletteThumbnailGrid(int n, int* columns, int* rows) {
    int c;
    if (n <= 25)
        c = 5;
    else if (n <= 100)
        c = 10;
    else
        c = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(n))));
    *columns = c;
    *rows = n > 0 ? (n - 1) / c + 1 : 1;
}

int MakePaletteThumbnail(const MEMPAL* pal, int width, int height, ResBitmap* out) {
    *out = ResBitmap{};
    if (!pal || !pal->hPal || width < 1 || height < 1 || width > kMaxResBitmapSide ||
        height > kMaxResBitmapSide)
        return 0;
    GlobalLockGuard<const KEYENTRY> entries(pal->hPal);
    const int n = static_cast<int>(std::min<std::size_t>(pal->nColors, entries.count()));
    if (n == 0) return 0;
    int columns = 0, rows = 0;
    GetPaletteThumbnailGrid(n, &columns, &rows);
    ResBitmap bmp;
    bmp.width = width;
    bmp.height = height;
    bmp.bits = 24;
    try {
        bmp.pixels.resize(bmp.Stride() * static_cast<std::size_t>(height));
    } catch (const std::bad_alloc&) {
        return 0;
    }
    for (int y = 0; y < height; ++y) {
        // Each pixel row shows one row of the grid; the last grid row and column reach the edge.
        const int row = y * (rows - 1) / std::max(height - 1, 1);
        std::uint8_t* p = bmp.pixels.data() + bmp.Stride() * static_cast<std::size_t>(y);
        for (int x = 0; x < width; ++x) {
            const int index = x * (columns - 1) / std::max(width - 1, 1) + columns * row;
            const COLORREF c = index < n ? entries[std::size_t(index)].crColor : kNoEntryColour;
            *p++ = static_cast<std::uint8_t>(GetRValue(c));
            *p++ = static_cast<std::uint8_t>(GetGValue(c));
            *p++ = static_cast<std::uint8_t>(GetBValue(c));
        }
    }
    *out = std::move(bmp);
    return 1;
}

int GetPLTFileThumbnail(const std::string& path, int width, int height, ResBitmap* out) {
    *out = ResBitmap{};
    MEMPAL pal{};
    if (twReadPltFile(path, &pal) != 0) return 0;
    const int ok = MakePaletteThumbnail(&pal, width, height, out);
    twFreeMemPal(&pal);
    return ok;
}
