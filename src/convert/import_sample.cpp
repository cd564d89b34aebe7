// Cell sampling and the mapping between chart cells and picture pixels (declared in import.h).
#include <algorithm>
#include <cstddef>
#include <cstring>
#include <new>
#include <vector>

#include "chart/imports.h"
#include "convert/import.h"
#include "convert/import_link.h"
#include "platform/messages.h"

namespace {

using namespace importlink;

// The picture to read import n from: the caller's when it holds n, else `own`.
const ImportDC* PictureFor(const TWCHEADER* h, const ImportDC* dc, int n, ImportDC& own) {
    // The caller's picture is used only when it is open and holds import n; otherwise the picture
    // is opened into `own`, so the returned pointer stays valid only as long as the caller's `own`
    // does.
    if (dc && *dc && dc->import() == n) return dc;
    own = GetImportDC(h, n, false); // once per cell: no report
    return own ? &own : nullptr;
}

} // namespace

// ---- picture size -------------------------------------------------------------------------------

bool GetImportPixelSize(const TWCHEADER* h, int n, int* width, int* height) {
    // Fails for an import number the chart lacks or a bitmap whose bits cannot be had; either size
    // pointer may be null.
    LinkGeom g;
    if (!GetLinkGeom(h, n, &g)) return false;
    BitmapBits bits(g.bitmap);
    if (!bits) return false;
    if (width) *width = bits.width();
    if (height) *height = bits.height();
    return true;
}

bool GetImportScanSize(const TWCHEADER* h, int n, double* widthMm, double* heightMm) {
    LinkGeom g;
    if (!GetLinkGeom(h, n, &g)) return false;
    BitmapBits bits(g.bitmap);
    if (!bits) return false;
    std::int32_t dx = bits.record()->XResolution, dy = bits.record()->YResolution;
    // With neither resolution known, it is guessed from the longer side over 12, at least 75: 1200
    // × 900 gives 100, 600 × 400 gives 50 and so 75.
    if (dx <= 0 && dy <= 0) {
        int guess = std::max(bits.width(), bits.height()) / 12;
        dx = dy = guess > 74 ? guess : 75;
    }
    // One known resolution stands for both.
    if (dx <= 0) dx = dy;
    if (dy <= 0) dy = dx;
    // Worked: 1200 pixels at resolution 100 give 1200 × 25.404 / 100 = 304.848 mm.
    if (widthMm) *widthMm = bits.width() * 25.404 / dx;
    if (heightMm) *heightMm = bits.height() * 25.404 / dy;
    return true;
}

double ImportAspectRatio(const TWCHEADER* h, int n) {
    int w = 0, ht = 0;
    // Height over width, so 800 × 600 gives 0.75; 1.0 when the size is unknown or either side is
    // zero.
    if (!GetImportPixelSize(h, n, &w, &ht) || w <= 0 || ht <= 0) return 1.0;
    return static_cast<double>(ht) / w;
}

// ---- the locked picture -------------------------------------------------------------------------

ImportDC::BlockRef::BlockRef(HGLOBAL b) : block(b) {
    // Each BlockRef holds one reference on the bitmap block for its lifetime.
    ImpBitmapAddRef(block);
}

ImportDC::BlockRef::~BlockRef() {
    ImpBitmapRelease(block);
}

// The current block's reference goes first; the source is zeroed so the one reference it held now
// belongs to this object alone.
ImportDC::BlockRef& ImportDC::BlockRef::operator=(BlockRef&& o) noexcept {
    if (this != &o) {
        ImpBitmapRelease(block);
        block = o.block;
        o.block = 0;
    }
    return *this;
}

ImportDC& ImportDC::operator=(ImportDC&& o) noexcept {
    if (this != &o) {
        bits_ = std::move(o.bits_); // the old lock goes before the old reference
        ref_ = std::move(o.ref_);
        import_ = o.import_;
        o.import_ = 0;
    }
    return *this;
}

// An empty picture comes back on every failure; only with `report` are messages 252 (no bitmap)
// and 253 (bits not readable) shown.
ImportDC GetImportDC(const TWCHEADER* h, int n, bool report) {
    ImportDC dc;
    LinkGeom g;
    if (!GetLinkGeom(h, n, &g)) return dc;
    if (!g.bitmap) {
        if (report) MB_Error(252);
        return dc;
    }
    BitmapBits bits(g.bitmap);
    if (!bits) {
        if (report) MB_Error(253);
        return dc;
    }
    // The reference is taken while the local `bits` still holds the block, then the lock moves in
    // beside it.
    dc.ref_ = ImportDC::BlockRef(g.bitmap);
    dc.bits_ = std::move(bits);
    dc.import_ = n;
    return dc;
}

// The caller's open picture answers directly when it holds n; otherwise the bitmap is locked for
// this one pixel, and a point off the picture gives kNoImportColor.
COLORREF GetImportPixel(const TWCHEADER* h, const ImportDC* dc, int n, int px, int py) {
    if (n < 1 || n > GetImportCount(h)) return kNoImportColor;
    if (dc && *dc && dc->import() == n) return dc->Pixel(px, py);
    LinkGeom g;
    if (!GetLinkGeom(h, n, &g) || !g.bitmap) return kNoImportColor;
    BitmapBits bits(g.bitmap);
    return bits && bits.Inside(px, py) ? bits.Pixel(px, py) : kNoImportColor;
}

// ---- cells and pixels ---------------------------------------------------------------------------

namespace {

bool PosOk(const BORD& pos) {
    return pos.right > pos.left && pos.bottom > pos.top;
}

// Cell centre to pixel, over W (or W - 1 when `spread`). False when the centre lies outside the
// position rectangle: truncation would otherwise put cells beyond it onto the picture's edge.
bool CentreToPixel(const BORD& pos, int W, int H, int x, int y, bool spread, std::int64_t* px,
                   std::int64_t* py) {
    // Chart rectangles are in half-cell units: cell x spans [2x, 2x + 2) and its centre is 2x + 1.
    // Worked: pos 0..20, W 100, x 3 gives cx 7 and pixel 7 × 100 / 20 = 35, or 7 × 99 / 20 = 34
    // with `spread`.
    const std::int64_t cx = 2LL * x + 1, cy = 2LL * y + 1;
    if (cx < pos.left || cx >= pos.right || cy < pos.top || cy >= pos.bottom) return false;
    *px = (cx - pos.left) * (spread ? W - 1 : W) / (pos.right - pos.left);
    *py = (cy - pos.top) * (spread ? H - 1 : H) / (pos.bottom - pos.top);
    return true;
}

// The cell's half-unit span [ax, ax + 2) is scaled to pixels. Worked: pos 0..20, W 100, x 3 gives
// left 30 and right int(40 − 0.5) = 39, pixels 30..39; max keeps at least one pixel when a cell is
// narrower than a pixel.
BORD CellPixels(const BORD& pos, int W, int H, int x, int y) {
    const std::int64_t rw = pos.right - pos.left, rh = pos.bottom - pos.top;
    const std::int64_t ax = 2LL * x - pos.left, ay = 2LL * y - pos.top;
    BORD b;
    b.left = static_cast<std::int32_t>(ax * W / rw);
    double f = static_cast<double>((ax + 2) * W) / static_cast<double>(rw);
    b.right = std::max(b.left, static_cast<std::int32_t>(f - 0.5));
    b.top = static_cast<std::int32_t>(ay * H / rh);
    std::int64_t gq = (ay + 2) * H / rh;
    b.bottom = std::max(b.top, static_cast<std::int32_t>(static_cast<double>(gq) - 0.5));
    ClipImportBord(W, H, &b);
    return b;
}

// Resolves import 0 to the import under the cell.
int ResolveImport(const TWCHEADER* h, int n, int x, int y) {
    // May give 0 when no import lies under the cell, which the callers' GetLinkGeom then rejects.
    return n == 0 ? GetImportAtChartPt(h, x, y) : n;
}

// Sums the first three bytes of each pixel in the inclusive rectangle in 64-bit counters; division
// truncates. The count is at least 1, as CellPixels keeps right ≥ left and bottom ≥ top.
COLORREF MeanOf(const ImportDC& pic, const BORD& b) {
    std::uint64_t r = 0, g = 0, bl = 0;
    const BitmapBits& bits = pic.bits();
    const int bpp = bits.bytesPerPixel();
    for (int y = b.top; y <= b.bottom; ++y) {
        const std::uint8_t* row = bits.Row(y);
        for (int x = b.left; x <= b.right; ++x) {
            const std::uint8_t* p = row + static_cast<std::ptrdiff_t>(x) * bpp;
            r += p[0];
            g += p[1];
            bl += p[2];
        }
    }
    const std::uint64_t count = std::uint64_t(b.right - b.left + 1) * std::uint64_t(b.bottom - b.top + 1);
    return RGB(static_cast<int>(r / count), static_cast<int>(g / count), static_cast<int>(bl / count));
}

} // namespace

// Each edge is clamped on its own; clamping keeps order, so right ≥ left still holds afterwards.
// With a zero width or height every edge becomes 0.
void ClipImportBord(int width, int height, BORD* b) {
    if (!b) return;
    const std::int32_t mx = std::max(width - 1, 0), my = std::max(height - 1, 0);
    b->left = std::clamp(b->left, 0, mx);
    b->right = std::clamp(b->right, 0, mx);
    b->top = std::clamp(b->top, 0, my);
    b->bottom = std::clamp(b->bottom, 0, my);
}

bool ChartPointToImportPoint(const TWCHEADER* h, int n, int x, int y, int* px, int* py) {
    LinkGeom g;
    int W = 0, H = 0;
    if (!GetLinkGeom(h, n, &g) || !PosOk(g.pos) || !GetImportPixelSize(h, n, &W, &H)) return false;
    std::int64_t qx, qy;
    // Scales over W, so each in-range centre lands on a pixel inside the cell's own span.
    if (!CentreToPixel(g.pos, W, H, x, y, false, &qx, &qy) || qx >= W || qy >= H) return false;
    if (px) *px = static_cast<int>(qx);
    if (py) *py = static_cast<int>(qy);
    return true;
}

bool ChartPtToImportPt(const TWCHEADER* h, int* n, int x, int y, int* px, int* py) {
    if (!n) return false;
    // *n is rewritten in place, so the caller learns which import was picked; it stays 0 when none
    // lies under the cell, and GetLinkGeom then fails.
    if (*n == 0) *n = GetImportAtChartPt(h, x, y);
    LinkGeom g;
    int W = 0, H = 0;
    if (!GetLinkGeom(h, *n, &g) || !PosOk(g.pos) || !GetImportPixelSize(h, *n, &W, &H)) return false;
    std::int64_t qx, qy;
    if (!CentreToPixel(g.pos, W, H, x, y, true, &qx, &qy) || qx > W - 1 || qy > H - 1) return false;
    if (px) *px = static_cast<int>(qx);
    if (py) *py = static_cast<int>(qy);
    return true;
}

// Unlike the point mappings, a cell outside the position rectangle still succeeds, its rectangle
// clipped onto the picture's edge.
bool ChartPointToImportBord(const TWCHEADER* h, int n, int x, int y, BORD* b) {
    LinkGeom g;
    int W = 0, H = 0;
    if (!b || !GetLinkGeom(h, n, &g) || !PosOk(g.pos) || !GetImportPixelSize(h, n, &W, &H)) return false;
    *b = CellPixels(g.pos, W, H, x, y);
    return true;
}

int GetImportAtChartPt(const TWCHEADER* h, int x, int y) {
    return ChartPtInImport(h, 0, x, y);
}

// With n 0 every import is tried from the highest number down, so the highest-numbered view
// rectangle holding the point wins; with n > 0 only that import is tested. The point is doubled to
// half-cell units, and right and bottom edges are exclusive.
int ChartPtInImport(const TWCHEADER* h, int n, int x, int y) {
    const int count = GetImportCount(h);
    if (n < 0 || n > count || count == 0) return 0;
    const std::int64_t bx = 2LL * x, by = 2LL * y;
    GlobalLockGuard<const IMPORTLINK> links(h->hImports);
    if (!links) return 0;
    for (int i = n ? n : count; i >= (n ? n : 1); --i) {
        const BORD r = LinkRect(links[i - 1], true);
        if (bx >= r.left && by >= r.top && bx < r.right && by < r.bottom) return i;
    }
    return 0;
}

COLORREF GetCellImportAliasColor(const TWCHEADER* h, const ImportDC* dc, int n, int x, int y) {
    n = ResolveImport(h, n, x, y);
    LinkGeom g;
    if (!GetLinkGeom(h, n, &g) || !PosOk(g.pos)) return kNoImportColor;
    ImportDC own;
    const ImportDC* pic = PictureFor(h, dc, n, own);
    if (!pic) return kNoImportColor;
    std::int64_t px, py;
    // No width check is needed: cx < pos.right makes px < width.
    if (!CentreToPixel(g.pos, pic->width(), pic->height(), x, y, false, &px, &py)) return kNoImportColor;
    return pic->Pixel(static_cast<int>(px), static_cast<int>(py));
}

COLORREF GetCellImportMeanColor(const TWCHEADER* h, const ImportDC* dc, int n, int x, int y) {
    n = ResolveImport(h, n, x, y);
    LinkGeom g;
    if (!GetLinkGeom(h, n, &g) || !PosOk(g.pos)) return kNoImportColor;
    ImportDC own;
    const ImportDC* pic = PictureFor(h, dc, n, own);
    if (!pic) return kNoImportColor;
    return MeanOf(*pic, CellPixels(g.pos, pic->width(), pic->height(), x, y));
}

COLORREF GetCellImportMedianColor(const TWCHEADER* h, const ImportDC* dc, int n, int x, int y) {
    n = ResolveImport(h, n, x, y);
    LinkGeom g;
    if (!GetLinkGeom(h, n, &g) || !PosOk(g.pos)) return kNoImportColor;
    ImportDC own;
    const ImportDC* pic = PictureFor(h, dc, n, own);
    if (!pic) return kNoImportColor;
    const BORD b = CellPixels(g.pos, pic->width(), pic->height(), x, y);
    // At least one pixel, since CellPixels keeps each edge pair ordered.
    const std::size_t count = std::size_t(b.right - b.left + 1) * std::size_t(b.bottom - b.top + 1);
    // Column order, as the pixels are listed; the first pixel whose colour fills at least half
    // the cell wins. That pixel is the first occurrence of its colour, so counting each colour
    // once gives the same answer without comparing every pair.
    std::vector<COLORREF> list, sorted;
    try {
        list.reserve(count);
        for (int x0 = b.left; x0 <= b.right; ++x0)
            for (int y0 = b.top; y0 <= b.bottom; ++y0) list.push_back(pic->Pixel(x0, y0));
        sorted = list;
    } catch (const std::bad_alloc&) {
        // Without memory for the lists the cell gets no colour.
        return kNoImportColor;
    }
    // Sorting puts equal colours in runs; at most two runs can each reach half the cell, for
    // example 2 of 4 pixels each.
    std::sort(sorted.begin(), sorted.end());
    COLORREF half[2];
    int found = 0;
    for (std::size_t i = 0; i < sorted.size() && found < 2;) {
        std::size_t j = i;
        while (j < sorted.size() && sorted[j] == sorted[i]) ++j;
        if ((j - i) * 2 >= count) half[found++] = sorted[i];
        i = j;
    }
    // No colour fills half the cell: the mean stands in.
    if (found == 0) return MeanOf(*pic, b);
    for (COLORREF c : list)
        if (c == half[0] || (found == 2 && c == half[1])) return c;
    return half[0];
}

COLORREF GetCellImportColor(const TWCHEADER* h, const ImportDC* dc, int n, int x, int y, int method) {
    if (method == kSampleMean) return GetCellImportMeanColor(h, dc, n, x, y);
    if (method == kSampleMajority) return GetCellImportMedianColor(h, dc, n, x, y);
    // Only this single-pixel path checks the import number and reports message 251; the mean and
    // majority paths return kNoImportColor silently.
    if (n < 0 || n > GetImportCount(h)) {
        MB_Error(251);
        return kNoImportColor;
    }
    int px = 0, py = 0;
    // Spreads over W − 1 rather than W; n may come back changed from 0 to the import found, and
    // that import is the one read.
    if (!ChartPtToImportPt(h, &n, x, y, &px, &py)) return kNoImportColor;
    return GetImportPixel(h, dc, n, px, py);
}
