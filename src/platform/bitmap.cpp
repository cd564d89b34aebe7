/*
 * Keeps 32-bit pixels in a size-limited bitmap, combines bitmaps through GDI-style raster
 * operations, converts to and from packed byte rows, and hands out integer handles for bitmaps.
 * BitBlt, PatBlt and StretchBlt clip the destination block against the bitmap, an optional clip
 * rectangle and the source, then pass each row to RopRow. RopRow runs fast paths for common codes
 * and otherwise evaluates the code's 8-entry truth table bitwise across whole words. A brush is
 * either one colour or a pattern bitmap tiled from an origin. One process-wide table owns the
 * bitmaps behind handles until DeleteBitmapHandle erases them.
 */
#include "platform/bitmap.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <type_traits>
#include <unordered_map>

// ---- the bitmap ------------------------------------------------------------------------------------

Bitmap32 Bitmap32::Create(int width, int height, COLORREF fill) {
    // Bad sizes and failed allocation both give the null bitmap; width and height are set only
    // once the pixels exist, so a null result never reports a size.
    Bitmap32 bmp;
    if (width < 1 || height < 1 || width > kMaxBitmapSide || height > kMaxBitmapSide) return bmp;
    // Each side can be in range while the area is not; the product is taken in 64 bits so it
    // cannot overflow.
    if (std::int64_t{width} * height > kMaxBitmapPixels) return bmp;
    try {
        bmp.pixels_.assign(static_cast<std::size_t>(width) * height, PixelFromColor(fill));
    } catch (const std::bad_alloc&) {
        return Bitmap32();
    }
    bmp.width_ = width;
    bmp.height_ = height;
    return bmp;
}

// The moved-from bitmap is left with zero size and no pixels.
Bitmap32::Bitmap32(Bitmap32&& o) noexcept
    : width_(o.width_), height_(o.height_), pixels_(std::move(o.pixels_)) {
    o.width_ = o.height_ = 0;
    o.pixels_.clear();
}

Bitmap32& Bitmap32::operator=(Bitmap32&& o) noexcept {
    // Without this check a self-move would end by clearing this bitmap's own pixels.
    if (this != &o) {
        width_ = o.width_;
        height_ = o.height_;
        pixels_ = std::move(o.pixels_);
        o.width_ = o.height_ = 0;
        o.pixels_.clear();
    }
    return *this;
}

// A deep copy; a null bitmap, or a failed allocation, gives a null result.
Bitmap32 Bitmap32::Clone() const {
    Bitmap32 copy;
    if (IsNull()) return copy;
    try {
        copy.pixels_ = pixels_;
    } catch (const std::bad_alloc&) {
        return Bitmap32();
    }
    copy.width_ = width_;
    copy.height_ = height_;
    return copy;
}

COLORREF Bitmap32::GetPixel(int x, int y) const {
    // Reads outside the bitmap give CLR_INVALID rather than a colour.
    if (!Contains(x, y)) return CLR_INVALID;
    return ColorFromPixel(Row(y)[x]);
}

bool Bitmap32::SetPixel(int x, int y, COLORREF c) {
    if (!Contains(x, y)) return false;
    Row(y)[x] = PixelFromColor(c);
    return true;
}

void Bitmap32::Fill(COLORREF c) {
    std::fill(pixels_.begin(), pixels_.end(), PixelFromColor(c));
}

void Bitmap32::FillRect(const PixelRect& r, COLORREF c) {
    // Right and bottom are exclusive; e.g. left -5, top 2, right 10, bottom 4 on an 8×8 bitmap
    // fills columns 0..7 of rows 2 and 3.
    const int l = std::max(r.left, 0), t = std::max(r.top, 0);
    const int rr = std::min(r.right, width_), b = std::min(r.bottom, height_);
    if (l >= rr || t >= b) return;
    const std::uint32_t v = PixelFromColor(c);
    for (int y = t; y < b; ++y) std::fill(Row(y) + l, Row(y) + rr, v);
}

// ---- raster operations -------------------------------------------------------------------------

namespace {

// The operands' truth-table columns: bit i of each is that operand's value in minterm i.
constexpr std::uint8_t kP = 0xF0, kS = 0xCC, kD = 0xAA;

// Whether the table changes when one operand's bit flips, for any of the other operands' values.
bool Depends(std::uint8_t table, int bit) {
    // Pairs each minterm with the one whose operand bit is flipped; e.g. table 0xCC has equal
    // entries at every pair i, i ^ 1 but differs at 0 and 2, so it ignores the destination and
    // depends on the source.
    for (int i = 0; i < 8; ++i)
        if (((table >> i) & 1) != ((table >> (i ^ bit)) & 1)) return true;
    return false;
}

// Widens one truth-table entry to a full word, so a table applies to all 32 bits of a pixel at
// once.
std::uint32_t Mask(std::uint8_t table, int i) {
    return ((table >> i) & 1) ? 0xFFFFFFFFu : 0u;
}

// The operation with a fixed brush word: result = d ? v1(s) : v0(s), each v a mux over s of words
// that depend only on p. Eight operations per pixel for any of the 256 codes.
struct Rop3Kernel {
    // Result word for each (s, d) pair, already chosen bit by bit according to the brush word.
    std::uint32_t u00, u01, u10, u11; // (s, d) = (0,0), (0,1), (1,0), (1,1)

    Rop3Kernel(std::uint8_t table, std::uint32_t p) {
        // For each bit, takes the entry with the pattern bit set (minterm 4 | sd) where p has a 1,
        // and entry sd where it has a 0.
        auto mux = [&](int sd) { return (p & Mask(table, 4 | sd)) | (~p & Mask(table, sd)); };
        u00 = mux(0);
        u01 = mux(1);
        u10 = mux(2);
        u11 = mux(3);
    }
    // Each result bit becomes the table entry indexed by that bit of p, s and d, selected first by
    // s and then by d.
    std::uint32_t operator()(std::uint32_t s, std::uint32_t d) const {
        const std::uint32_t v0 = (s & u10) | (~s & u00);
        const std::uint32_t v1 = (s & u11) | (~s & u01);
        return (d & v1) | (~d & v0);
    }
};

} // namespace

// Operand bit values within a minterm index follow the columns above: 4 for the pattern, 2 for the
// source, 1 for the destination.
bool RopUsesSource(std::uint32_t rop) {
    return Depends(RopIndex(rop), 2);
}
bool RopUsesPattern(std::uint32_t rop) {
    return Depends(RopIndex(rop), 4);
}
bool RopUsesDest(std::uint32_t rop) {
    return Depends(RopIndex(rop), 1);
}

std::uint32_t EvalRop3(std::uint32_t rop, std::uint32_t p, std::uint32_t s, std::uint32_t d) {
    return Rop3Kernel(RopIndex(rop), p)(s, d);
}

std::uint32_t EvalRop2(int mode, std::uint32_t p, std::uint32_t d) {
    // Modes outside R2_BLACK..R2_WHITE act as R2_COPYPEN.
    if (mode < R2_BLACK || mode > R2_WHITE) mode = R2_COPYPEN;
    // The table of mode m is m - 1 over the columns P = 1100, D = 1010.
    const std::uint8_t table = static_cast<std::uint8_t>(mode - 1);
    const std::uint32_t v0 = (p & Mask(table, 2)) | (~p & Mask(table, 0)); // d = 0
    const std::uint32_t v1 = (p & Mask(table, 3)) | (~p & Mask(table, 1)); // d = 1
    return (d & v1) | (~d & v0);
}

namespace {

// The operation with the brush varying per pixel: the eight minterm masks of the table.
struct Rop3Masks {
    std::uint32_t c[8];
    explicit Rop3Masks(std::uint8_t table) {
        for (int i = 0; i < 8; ++i) c[i] = Mask(table, i);
    }
    // Same selection as Rop3Kernel, but the p-dependent words are rebuilt for every pixel because
    // the brush word changes from column to column.
    std::uint32_t operator()(std::uint32_t p, std::uint32_t s, std::uint32_t d) const {
        const std::uint32_t u00 = (p & c[4]) | (~p & c[0]), u01 = (p & c[5]) | (~p & c[1]);
        const std::uint32_t u10 = (p & c[6]) | (~p & c[2]), u11 = (p & c[7]) | (~p & c[3]);
        const std::uint32_t v0 = (s & u10) | (~s & u00), v1 = (s & u11) | (~s & u01);
        return (d & v1) | (~d & v0);
    }
};

// Brush word by column; a separate type for the solid case lets RopRow build its kernel once per
// row.
struct SolidBrush {
    std::uint32_t p;
    std::uint32_t operator()(int) const { return p; }
};
struct PatternBrushRow {
    const std::uint32_t* p;
    std::uint32_t operator()(int i) const { return p[i]; }
};

// One row of a transfer: n destination pixels, the matching source pixels (null when the
// operation does not use them) and the brush word of each pixel.
template <typename BrushFn>
void RopRow(std::uint8_t table, std::uint32_t* d, const std::uint32_t* s, BrushFn pat, int n) {
    constexpr bool solid = std::is_same_v<BrushFn, SolidBrush>;
    switch (table) {
    // SRCCOPY, SRCAND and SRCPAINT combine raw words, so their alpha comes from the operands;
    // every other path ORs in kPixelOpaque.
    case RopIndex(SRCCOPY):
        std::memcpy(d, s, static_cast<std::size_t>(n) * 4);
        return;
    case RopIndex(SRCAND):
        for (int i = 0; i < n; ++i) d[i] &= s[i];
        return;
    case RopIndex(SRCPAINT):
        for (int i = 0; i < n; ++i) d[i] |= s[i];
        return;
    case RopIndex(SRCINVERT):
        for (int i = 0; i < n; ++i) d[i] = (d[i] ^ s[i]) | kPixelOpaque;
        return;
    case RopIndex(kRopPSDPxax):
        for (int i = 0; i < n; ++i) d[i] = (d[i] & s[i]) | (pat(i) & ~s[i]) | kPixelOpaque;
        return;
    case RopIndex(kRopPSno):
        for (int i = 0; i < n; ++i) d[i] = pat(i) | ~s[i] | kPixelOpaque;
        return;
    case RopIndex(kRopPSo):
        for (int i = 0; i < n; ++i) d[i] = pat(i) | s[i] | kPixelOpaque;
        return;
    case RopIndex(PATCOPY):
        if constexpr (solid)
            std::fill(d, d + n, pat(0) | kPixelOpaque);
        else
            for (int i = 0; i < n; ++i) d[i] = pat(i) | kPixelOpaque;
        return;
    case RopIndex(DSTINVERT):
        for (int i = 0; i < n; ++i) d[i] = ~d[i] | kPixelOpaque;
        return;
    case RopIndex(PATINVERT):
        for (int i = 0; i < n; ++i) d[i] = (d[i] ^ pat(i)) | kPixelOpaque;
        return;
    default:
        break;
    }
    // A solid brush builds its four (s, d) words once per row; a null source row belongs to a code
    // that ignores the source, so feeding 0 leaves the result unchanged.
    if constexpr (solid) {
        const Rop3Kernel k(table, pat(0));
        if (s) {
            for (int i = 0; i < n; ++i) d[i] = k(s[i], d[i]) | kPixelOpaque;
        } else {
            for (int i = 0; i < n; ++i) d[i] = k(0, d[i]) | kPixelOpaque;
        }
    } else {
        // A varying brush needs the full per-pixel selection of Rop3Masks.
        const Rop3Masks m(table);
        for (int i = 0; i < n; ++i) d[i] = m(pat(i), s ? s[i] : 0u, d[i]) | kPixelOpaque;
    }
}

void RopRow(std::uint8_t table, std::uint32_t* d, const std::uint32_t* s, const std::uint32_t* pat,
            std::uint32_t p, int n) {
    // A null pattern row means a solid brush of word p.
    if (pat)
        RopRow(table, d, s, PatternBrushRow{pat}, n);
    else
        RopRow(table, d, s, SolidBrush{p}, n);
}

// The brush's pixels for destination columns x0 .. x0 + n - 1 of row y.
void PatternRow(const BltPattern& brush, int x0, int y, int n, std::uint32_t* out) {
    const Bitmap32& pat = *brush.pattern;
    const std::int64_t pw = pat.Width(), ph = pat.Height();
    // The offset is reduced modulo the pattern size and made non-negative, since % keeps the sign
    // of its left operand; e.g. width 8, origin 3, x0 1 gives -2 % 8 = -2, then 6.
    std::int64_t py = (std::int64_t{y} - brush.originY) % ph;
    if (py < 0) py += ph;
    const std::uint32_t* row = pat.Row(static_cast<int>(py));
    std::int64_t px = (std::int64_t{x0} - brush.originX) % pw;
    if (px < 0) px += pw;
    for (int i = 0; i < n; ++i) {
        out[i] = row[px];
        if (++px == pw) px = 0;
    }
}

// The destination block clipped to the bitmap and the clip rectangle, in 64 bits so that no sum
// overflows. Empty when left >= right or top >= bottom.
struct Span {
    std::int64_t left, top, right, bottom;
    bool Empty() const { return left >= right || top >= bottom; }
};

Span ClipSpan(const Bitmap32& dst, std::int64_t x, std::int64_t y, std::int64_t w, std::int64_t h,
              const PixelRect* clip) {
    Span s{std::max<std::int64_t>(x, 0), std::max<std::int64_t>(y, 0),
           std::min<std::int64_t>(x + w, dst.Width()), std::min<std::int64_t>(y + h, dst.Height())};
    // The clip rectangle can only narrow the block further.
    if (clip) {
        s.left = std::max<std::int64_t>(s.left, clip->left);
        s.top = std::max<std::int64_t>(s.top, clip->top);
        s.right = std::min<std::int64_t>(s.right, clip->right);
        s.bottom = std::min<std::int64_t>(s.bottom, clip->bottom);
    }
    return s;
}

bool HasPattern(const BltPattern& brush) {
    return brush.pattern && !brush.pattern->IsNull();
}

} // namespace

// Returns false only for a null destination, a missing source the code needs, or failed
// allocation; a block that clips to nothing still returns true.
bool BitBlt(Bitmap32& dst, int x, int y, int w, int h, const Bitmap32* src, int sx, int sy, std::uint32_t rop,
            const BltPattern& brush, const PixelRect* clip) {
    if (dst.IsNull()) return false;
    const std::uint8_t table = RopIndex(rop);
    const bool usesSrc = RopUsesSource(rop);
    if (usesSrc && (!src || src->IsNull())) return false;
    if (w <= 0 || h <= 0) return true;
    Span s = ClipSpan(dst, x, y, w, h, clip);
    if (usesSrc) {
        // Keep only the pixels whose source lies inside the source bitmap.
        const std::int64_t dx = std::int64_t{x} - sx, dy = std::int64_t{y} - sy;
        s.left = std::max(s.left, dx);
        s.top = std::max(s.top, dy);
        s.right = std::min(s.right, dx + src->Width());
        s.bottom = std::min(s.bottom, dy + src->Height());
    }
    if (s.Empty()) return true;
    const int n = static_cast<int>(s.right - s.left);
    // The solid brush word, used whenever no pattern bitmap applies.
    const std::uint32_t p = PixelFromColor(brush.colour);
    const bool pattern = RopUsesPattern(rop) && HasPattern(brush);
    std::vector<std::uint32_t> patRow, scratch;
    try {
        if (pattern) patRow.resize(static_cast<std::size_t>(n));
        // Row buffers are allocated once per call: the pattern row only for patterned codes, the
        // scratch row only when source and destination are the same bitmap.
        if (usesSrc && src == &dst) scratch.resize(static_cast<std::size_t>(n));
    } catch (const std::bad_alloc&) {
        return false;
    }
    // A transfer within one bitmap walks the rows away from the overlap and copies each source row
    // first, so every pixel reads the source as it was.
    const bool upward = usesSrc && src == &dst && std::int64_t{sy} < std::int64_t{y};
    for (std::int64_t i = 0; i < s.bottom - s.top; ++i) {
        // E.g. copying rows 0..9 down to 5..14 starts at row 14, so rows 5..9 are read before they
        // are overwritten.
        const std::int64_t row = upward ? s.bottom - 1 - i : s.top + i;
        std::uint32_t* d = dst.Row(static_cast<int>(row)) + s.left;
        const std::uint32_t* srow = nullptr;
        if (usesSrc) {
            // The destination row and column shifted back by (x - sx, y - sy); the clipping above
            // keeps both inside the source.
            srow = src->Row(static_cast<int>(row - y + sy)) + (s.left - x + sx);
            if (src == &dst) {
                std::memcpy(scratch.data(), srow, static_cast<std::size_t>(n) * 4);
                srow = scratch.data();
            }
        }
        if (pattern) PatternRow(brush, static_cast<int>(s.left), static_cast<int>(row), n, patRow.data());
        RopRow(table, d, srow, pattern ? patRow.data() : nullptr, p, n);
    }
    return true;
}

bool PatBlt(Bitmap32& dst, int x, int y, int w, int h, std::uint32_t rop, const BltPattern& brush,
            const PixelRect* clip) {
    // PatBlt refuses codes that read a source, since it has none to pass.
    if (RopUsesSource(rop)) return false;
    return BitBlt(dst, x, y, w, h, nullptr, 0, 0, rop, brush, clip);
}

namespace {

// Source index of each destination index 0 .. n - 1 along one axis (block of `dn` pixels from
// `d0`, source block of `sn` from `s0`, both positive here), or -1 where the source is outside
// 0 .. limit - 1.
void StretchMap(std::int64_t first, std::int64_t count, std::int64_t dn, std::int64_t s0, std::int64_t sn,
                bool flip, int limit, std::vector<int>& out) {
    // first is the clipped block's offset inside the whole destination block, so sampling stays
    // aligned with the unclipped scale.
    out.resize(static_cast<std::size_t>(count));
    for (std::int64_t k = 0; k < count; ++k) {
        const std::int64_t i = first + k; // index inside the destination block
        // Samples at pixel centres, floor((i + 0.5) × sn / dn) in integers; e.g. dn 4, sn 2 gives
        // 0, 0, 1, 1, and dn 2, sn 4 gives 1, 3.
        std::int64_t j = ((2 * i + 1) * sn) / (2 * dn);
        // Flipping mirrors inside the source block, so j runs from sn - 1 down to 0.
        if (flip) j = sn - 1 - j;
        const std::int64_t v = s0 + j;
        out[static_cast<std::size_t>(k)] = (v >= 0 && v < limit) ? static_cast<int>(v) : -1;
    }
}

} // namespace

bool StretchBlt(Bitmap32& dst, int x, int y, int w, int h, const Bitmap32* src, int sx, int sy, int sw,
                int sh, std::uint32_t rop, const BltPattern& brush, const PixelRect* clip) {
    if (dst.IsNull()) return false;
    // Codes without a source need no scaling and go to PatBlt.
    if (!RopUsesSource(rop)) return PatBlt(dst, x, y, w, h, rop, brush, clip);
    if (!src || src->IsNull()) return false;
    // Equal positive sizes take the unscaled path, except within one bitmap, which goes through
    // the copy below.
    if (w == sw && h == sh && w > 0 && h > 0 && src != &dst)
        return BitBlt(dst, x, y, w, h, src, sx, sy, rop, brush, clip);
    if (w == 0 || h == 0 || sw == 0 || sh == 0) return true;
    std::int64_t X = x, Y = y, W = w, H = h, SX = sx, SY = sy, SW = sw, SH = sh;
    bool flipX = false, flipY = false;
    // A negative extent is normalised to a positive block with that axis flipped; a flip on both
    // the destination and the source cancels out.
    if (W < 0) X += W, W = -W, flipX = !flipX;
    if (H < 0) Y += H, H = -H, flipY = !flipY;
    if (SW < 0) SX += SW, SW = -SW, flipX = !flipX;
    if (SH < 0) SY += SH, SH = -SH, flipY = !flipY;
    const Span s = ClipSpan(dst, X, Y, W, H, clip);
    if (s.Empty()) return true;

    // A stretch within one bitmap reads from a copy of it.
    Bitmap32 copy;
    if (src == &dst) {
        // Reading from a full copy means every sample sees the original pixels while destination
        // rows are overwritten.
        copy = dst.Clone();
        if (copy.IsNull()) return false;
        src = &copy;
    }
    std::vector<int> cols, rows;
    std::vector<std::uint32_t> srow, patRow;
    const std::int64_t n = s.right - s.left;
    try {
        StretchMap(s.left - X, n, W, SX, SW, flipX, src->Width(), cols);
        StretchMap(s.top - Y, s.bottom - s.top, H, SY, SH, flipY, src->Height(), rows);
        srow.resize(static_cast<std::size_t>(n));
        if (HasPattern(brush)) patRow.resize(static_cast<std::size_t>(n));
    } catch (const std::bad_alloc&) {
        return false;
    }
    // The columns with a source form one run, since the map is monotonic.
    std::int64_t c0 = 0, c1 = n;
    while (c0 < n && cols[static_cast<std::size_t>(c0)] < 0) ++c0;
    while (c1 > c0 && cols[static_cast<std::size_t>(c1 - 1)] < 0) --c1;
    // No destination column maps inside the source.
    if (c0 >= c1) return true;
    const int run = static_cast<int>(c1 - c0);
    const std::uint8_t table = RopIndex(rop);
    const std::uint32_t p = PixelFromColor(brush.colour);
    const bool pattern = RopUsesPattern(rop) && HasPattern(brush);
    for (std::int64_t r = 0; r < s.bottom - s.top; ++r) {
        const int sr = rows[static_cast<std::size_t>(r)];
        // Rows whose source lies outside the bitmap are left untouched.
        if (sr < 0) continue;
        const std::uint32_t* in = src->Row(sr);
        // Gathers the sampled source pixels into one contiguous row so RopRow can combine them
        // like an unscaled row.
        for (std::int64_t c = c0; c < c1; ++c)
            srow[static_cast<std::size_t>(c - c0)] = in[cols[static_cast<std::size_t>(c)]];
        const int row = static_cast<int>(s.top + r);
        const int left = static_cast<int>(s.left + c0);
        if (pattern) PatternRow(brush, left, row, run, patRow.data());
        RopRow(table, dst.Row(row) + left, srow.data(), pattern ? patRow.data() : nullptr, p, run);
    }
    return true;
}

// ---- masks and conversions ---------------------------------------------------------------------

Bitmap32 ColorizeMask(const Bitmap32& mask, COLORREF ink, COLORREF paper) {
    // The max(..., 1) only keeps Create's arguments valid; a null mask still gives a null result
    // through the check below.
    Bitmap32 out = Bitmap32::Create(std::max(mask.Width(), 1), std::max(mask.Height(), 1));
    if (mask.IsNull() || out.IsNull()) return Bitmap32();
    // One colour per grey level.
    std::uint32_t lut[256];
    for (int g = 0; g < 256; ++g) {
        auto blend = [&](int shift) {
            const int a = (ink >> shift) & 0xFF, b = (paper >> shift) & 0xFF;
            // Linear blend from ink at grey 0 to paper at grey 255, rounded; e.g. ink 0 and paper
            // 255 at grey 128 give (32640 + 127) / 255 = 128.
            return static_cast<COLORREF>((a * (255 - g) + b * g + 127) / 255) << shift;
        };
        lut[g] = PixelFromColor(blend(0) | blend(8) | blend(16));
    }
    for (int y = 0; y < mask.Height(); ++y) {
        const std::uint32_t* in = mask.Row(y);
        std::uint32_t* o = out.Row(y);
        for (int x = 0; x < mask.Width(); ++x) {
            const std::uint32_t v = in[x];
            const int r = (v >> 16) & 0xFF, g = (v >> 8) & 0xFF, b = v & 0xFF;
            // Grey weighs red, green and blue 2:5:1 out of 8; e.g. pure green gives 1275 / 8 =
            // 159.
            o[x] = lut[(2 * r + 5 * g + b) / 8];
        }
    }
    return out;
}

namespace {

// Whether `height` rows of `rowBytes` used bytes, `stride` apart, fit in `size` bytes.
bool RowsFit(std::size_t size, int height, std::size_t stride, std::size_t rowBytes) {
    // Avoids multiplying height by stride: the last row starts at (height - 1) × stride and needs
    // rowBytes more; e.g. size 100, stride 12, rowBytes 10 gives 90 / 12 = 7, so at most 8 rows
    // fit.
    if (rowBytes == 0 || stride < rowBytes || height < 1 || size < rowBytes) return false;
    return static_cast<std::size_t>(height - 1) <= (size - rowBytes) / stride;
}

} // namespace

Bitmap32 BitmapFromMono(const std::uint8_t* data, std::size_t size, int width, int height, std::size_t stride,
                        COLORREF ink, COLORREF paper) {
    // Mono rows pack 8 pixels per byte with the leftmost pixel in the top bit, so width 10 needs 2
    // bytes per row.
    if (!data || width < 1 || !RowsFit(size, height, stride, (static_cast<std::size_t>(width) + 7) / 8))
        return Bitmap32();
    Bitmap32 out = Bitmap32::Create(width, height);
    if (out.IsNull()) return out;
    const std::uint32_t on = PixelFromColor(ink), off = PixelFromColor(paper);
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* row = data + static_cast<std::size_t>(y) * stride;
        std::uint32_t* o = out.Row(y);
        for (int x = 0; x < width; ++x) o[x] = ((row[x >> 3] >> (7 - (x & 7))) & 1) ? on : off;
    }
    return out;
}

Bitmap32 BitmapFromGrey(const std::uint8_t* data, std::size_t size, int width, int height,
                        std::size_t stride) {
    if (!data || width < 1 || !RowsFit(size, height, stride, static_cast<std::size_t>(width)))
        return Bitmap32();
    Bitmap32 out = Bitmap32::Create(width, height);
    if (out.IsNull()) return out;
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* row = data + static_cast<std::size_t>(y) * stride;
        std::uint32_t* o = out.Row(y);
        // Multiplying by 0x010101 copies the grey byte into red, green and blue.
        for (int x = 0; x < width; ++x) o[x] = kPixelOpaque | row[x] * 0x010101u;
    }
    return out;
}

Bitmap32 BitmapFromRows24(const std::uint8_t* data, std::size_t size, int width, int height,
                          std::size_t stride, RowOrder order) {
    if (!data || width < 1 || width > kMaxBitmapSide ||
        !RowsFit(size, height, stride, static_cast<std::size_t>(width) * 3))
        return Bitmap32();
    Bitmap32 out = Bitmap32::Create(width, height);
    if (out.IsNull()) return out;
    // RGB order puts red in the first byte of each pixel; the other order puts blue there. Green
    // stays in the middle.
    const int ri = order == RowOrder::RGB ? 0 : 2, bi = 2 - ri;
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* p = data + static_cast<std::size_t>(y) * stride;
        std::uint32_t* o = out.Row(y);
        for (int x = 0; x < width; ++x, p += 3)
            o[x] = kPixelOpaque | (std::uint32_t{p[ri]} << 16) | (std::uint32_t{p[1]} << 8) | p[bi];
    }
    return out;
}

std::size_t Rows24Stride(int width, std::size_t alignment) {
    if (width < 1 || (alignment != 1 && alignment != 4)) return 0;
    // Rounds the row length up to the alignment; e.g. width 5 at alignment 4 is 15 bytes rounded
    // to 16.
    return (static_cast<std::size_t>(width) * 3 + alignment - 1) / alignment * alignment;
}

bool BitmapToRows24(const Bitmap32& bmp, RowOrder order, std::size_t alignment,
                    std::vector<std::uint8_t>* out) {
    if (!out || bmp.IsNull()) return false;
    const std::size_t stride = Rows24Stride(bmp.Width(), alignment);
    if (!stride) return false;
    try {
        // Zero-filled so the padding bytes at the end of each row are defined.
        out->assign(stride * static_cast<std::size_t>(bmp.Height()), 0);
    } catch (const std::bad_alloc&) {
        return false;
    }
    const int ri = order == RowOrder::RGB ? 0 : 2, bi = 2 - ri;
    for (int y = 0; y < bmp.Height(); ++y) {
        std::uint8_t* p = out->data() + stride * static_cast<std::size_t>(y);
        const std::uint32_t* in = bmp.Row(y);
        for (int x = 0; x < bmp.Width(); ++x, p += 3) {
            // Alpha is dropped; only the three colour bytes are written.
            p[ri] = static_cast<std::uint8_t>(in[x] >> 16);
            p[1] = static_cast<std::uint8_t>(in[x] >> 8);
            p[bi] = static_cast<std::uint8_t>(in[x]);
        }
    }
    return true;
}

// ---- handles ---------------------------------------------------------------------------------------

namespace {

struct HandleTable {
    // Owns every registered bitmap; handle 0 is never issued, so it can mean no bitmap.
    std::unordered_map<HBITMAP, std::unique_ptr<Bitmap32>> live;
    HBITMAP next = 1;
};

// Created on first use and shared by the whole process.
HandleTable& Handles() {
    static HandleTable table;
    return table;
}

} // namespace

HBITMAP CreateBitmapHandle(Bitmap32&& bmp) {
    if (bmp.IsNull()) return 0;
    HandleTable& t = Handles();
    try {
        // Skip 0 and any number still in use after the counter wraps.
        while (t.next == 0 || t.live.count(t.next)) ++t.next;
        const HBITMAP h = t.next++;
        // The bitmap is moved into the table, leaving the caller's object empty.
        t.live.emplace(h, std::make_unique<Bitmap32>(std::move(bmp)));
        return h;
    } catch (const std::bad_alloc&) {
        return 0;
    }
}

// The pointer stays valid until the handle is deleted, since the bitmap lives behind a unique_ptr
// that the map does not relocate.
Bitmap32* GetBitmapFromHandle(HBITMAP h) {
    if (!h) return nullptr;
    auto& live = Handles().live;
    auto it = live.find(h);
    return it == live.end() ? nullptr : it->second.get();
}

bool DeleteBitmapHandle(HBITMAP h) {
    // 0 and unknown handles give false; erasing a handle frees its bitmap.
    return h && Handles().live.erase(h) > 0;
}

std::size_t LiveBitmapHandles() {
    return Handles().live.size();
}
