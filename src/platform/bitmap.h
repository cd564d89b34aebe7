// 32-bit memory bitmaps and the pixel work done on them: bit-block transfers with the ternary
// raster operations, nearest-pixel stretching, colouring of masks and 24-bit row conversions.
//
// Everything is plain C++, so symbol pictures, the quick-paint bitmap and exported pictures come out
// the same on every machine and can be tested without a display.
//
// A pixel is the 32-bit word 0xFFRRGGBB: the byte order of a 32-bit device-independent bitmap
// (blue, green, red, spare) with the spare byte always 0xFF. That is also the toolkit's RGB32
// layout, so the Qt layer paints into a Bitmap32 without copying it. Raster operations work on all
// 32 bits and the spare byte is set again afterwards. Colours at the interface are COLORREF values
// (0x00BBGGRR).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

using COLORREF = std::uint32_t;

constexpr COLORREF CLR_INVALID = 0xFFFFFFFFu;

// Larger bitmaps are refused (a null bitmap), whatever asks for them: 100 million pixels take
// 400 MB, and no side may pass the 16-bit coordinate range printers and metafiles work in.
constexpr int kMaxBitmapSide = 32767;
constexpr std::int64_t kMaxBitmapPixels = 100'000'000;

constexpr std::uint32_t kPixelOpaque = 0xFF000000u;

constexpr std::uint32_t PixelFromColor(COLORREF c) {
    return kPixelOpaque | ((c & 0xFFu) << 16) | (c & 0xFF00u) | ((c >> 16) & 0xFFu);
}
constexpr COLORREF ColorFromPixel(std::uint32_t p) {
    return ((p & 0xFFu) << 16) | (p & 0xFF00u) | ((p >> 16) & 0xFFu);
}

// A rectangle of pixels, right and bottom excluded.
struct PixelRect {
    int left = 0, top = 0, right = 0, bottom = 0;
};

class Bitmap32 {
public:
    Bitmap32() = default; // the null bitmap
    // A bitmap filled with `fill`; null when a side is below 1, a limit is passed or memory is short.
    static Bitmap32 Create(int width, int height, COLORREF fill = 0xFFFFFF);

    Bitmap32(Bitmap32&&) noexcept;
    Bitmap32& operator=(Bitmap32&&) noexcept;
    Bitmap32(const Bitmap32&) = delete;
    Bitmap32& operator=(const Bitmap32&) = delete;
    // A copy with its own pixels (null when memory is short).
    Bitmap32 Clone() const;

    bool IsNull() const { return width_ == 0; }
    explicit operator bool() const { return width_ != 0; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    bool Contains(int x, int y) const { return x >= 0 && y >= 0 && x < width_ && y < height_; }

    // Rows are contiguous, top row first, with no padding (stride = width pixels).
    std::uint32_t* Bits() { return pixels_.data(); }
    const std::uint32_t* Bits() const { return pixels_.data(); }
    std::size_t StrideBytes() const { return static_cast<std::size_t>(width_) * 4; }
    // No bounds check: callers clip first.
    std::uint32_t* Row(int y) { return pixels_.data() + static_cast<std::size_t>(y) * width_; }
    const std::uint32_t* Row(int y) const { return pixels_.data() + static_cast<std::size_t>(y) * width_; }

    // CLR_INVALID outside the bitmap.
    COLORREF GetPixel(int x, int y) const;
    // False (and nothing written) outside the bitmap.
    bool SetPixel(int x, int y, COLORREF c);
    void Fill(COLORREF c);
    // Clipped to the bitmap; an empty or inverted rectangle does nothing.
    void FillRect(const PixelRect& r, COLORREF c);

private:
    int width_ = 0, height_ = 0;
    std::vector<std::uint32_t> pixels_;
};

// ---- raster operations ---------------------------------------------------------------------------

// Ternary raster operation codes (operation index in bits 16-23, the platform's encoding below).
constexpr std::uint32_t BLACKNESS = 0x00000042;
constexpr std::uint32_t NOTSRCERASE = 0x001100A6; // DSon
constexpr std::uint32_t NOTSRCCOPY = 0x00330008;  // Sn
constexpr std::uint32_t SRCERASE = 0x00440328;    // SDna
constexpr std::uint32_t DSTINVERT = 0x00550009;   // Dn
constexpr std::uint32_t PATINVERT = 0x005A0049;   // DPx
constexpr std::uint32_t SRCINVERT = 0x00660046;   // DSx
constexpr std::uint32_t SRCAND = 0x008800C6;      // DSa
constexpr std::uint32_t kRopPSDPxax = 0x00B8074A; // where the source is black the brush, else the destination
constexpr std::uint32_t MERGEPAINT = 0x00BB0226;  // DSno
constexpr std::uint32_t MERGECOPY = 0x00C000CA;   // PSa
constexpr std::uint32_t SRCCOPY = 0x00CC0020;     // S
constexpr std::uint32_t SRCPAINT = 0x00EE0086;    // DSo
constexpr std::uint32_t PATCOPY = 0x00F00021;     // P
constexpr std::uint32_t kRopPSno = 0x00F3022A;    // brush where the source is white, white where black
constexpr std::uint32_t PATPAINT = 0x00FB0A09;    // DPSnoo
constexpr std::uint32_t kRopPSo = 0x00FC008A;     // brush where the source is black, else white
constexpr std::uint32_t WHITENESS = 0x00FF0062;

// The operation's truth table: bit (p << 2 | s << 1 | d) is the result for those input bits.
constexpr std::uint8_t RopIndex(std::uint32_t rop) {
    return static_cast<std::uint8_t>((rop >> 16) & 0xFF);
}
// Whether the result depends on the source, the brush, the destination.
bool RopUsesSource(std::uint32_t rop);
bool RopUsesPattern(std::uint32_t rop);
bool RopUsesDest(std::uint32_t rop);
// The operation applied bit by bit to three words (all 32 bits, no spare-byte handling).
std::uint32_t EvalRop3(std::uint32_t rop, std::uint32_t p, std::uint32_t s, std::uint32_t d);

// Binary raster operations of lines and fills (the pen or brush P against the destination D).
constexpr int R2_BLACK = 1;
constexpr int R2_NOTMERGEPEN = 2;
constexpr int R2_MASKNOTPEN = 3;
constexpr int R2_NOTCOPYPEN = 4;
constexpr int R2_MASKPENNOT = 5;
constexpr int R2_NOT = 6;
constexpr int R2_XORPEN = 7;
constexpr int R2_NOTMASKPEN = 8;
constexpr int R2_MASKPEN = 9;
constexpr int R2_NOTXORPEN = 10;
constexpr int R2_NOP = 11;
constexpr int R2_MERGENOTPEN = 12;
constexpr int R2_COPYPEN = 13;
constexpr int R2_MERGEPENNOT = 14;
constexpr int R2_MERGEPEN = 15;
constexpr int R2_WHITE = 16;
// The mode applied bit by bit; a mode outside 1..16 acts as R2_COPYPEN.
std::uint32_t EvalRop2(int mode, std::uint32_t p, std::uint32_t d);

// What P is in a transfer: a solid colour, or a pattern bitmap tiled from (originX, originY) of
// the destination (the pattern must outlive the call).
struct BltPattern {
    COLORREF colour = 0;
    const Bitmap32* pattern = nullptr;
    int originX = 0, originY = 0;
};

// Combines the w x h block of `src` at (sx, sy) into `dst` at (x, y) by the raster operation.
// The block is clipped to both bitmaps and to `clip` (when given); pixels whose source lies outside
// `src` are left alone. `src` may be null for operations that do not use it (false otherwise), and
// may be `dst` itself (overlapping blocks are copied as if through a scratch copy).
// False when nothing could be done (null bitmaps, missing source); an empty block is not a failure.
bool BitBlt(Bitmap32& dst, int x, int y, int w, int h, const Bitmap32* src, int sx, int sy, std::uint32_t rop,
            const BltPattern& brush = {}, const PixelRect* clip = nullptr);
// Nearest-pixel stretch of the sw x sh source block onto the w x h destination block. Destination
// pixel (i, j) takes the source pixel sx + floor((i + 0.5) * sw / w), likewise down. A negative size
// mirrors: a width of -n covers the n columns left of x (left of sx for the source), taken in the
// opposite order; a mirrored source and destination cancel out.
bool StretchBlt(Bitmap32& dst, int x, int y, int w, int h, const Bitmap32* src, int sx, int sy, int sw,
                int sh, std::uint32_t rop, const BltPattern& brush = {}, const PixelRect* clip = nullptr);
// A transfer without a source (PATCOPY, PATINVERT, DSTINVERT, BLACKNESS, WHITENESS...).
bool PatBlt(Bitmap32& dst, int x, int y, int w, int h, std::uint32_t rop, const BltPattern& brush = {},
            const PixelRect* clip = nullptr);

// ---- masks and conversions -----------------------------------------------------------------------

// A mask coloured: every pixel's grey level g = (2R + 5G + B) / 8 blends from `ink` (g = 0, black)
// to `paper` (g = 255, white), rounding to the nearest. A black-on-white mask becomes ink on paper;
// ink white and paper black inverts. Null for a null mask.
Bitmap32 ColorizeMask(const Bitmap32& mask, COLORREF ink, COLORREF paper);
// The mask tinted: black becomes `colour`, white stays white.
inline Bitmap32 TintMask(const Bitmap32& mask, COLORREF colour) {
    return ColorizeMask(mask, colour, 0xFFFFFF);
}

// Byte order of 24-bit rows.
enum class RowOrder { RGB, BGR };

// From `height` rows of `stride` bytes in `data` (`size` bytes in all; too few gives null):
// 1 bit per pixel, most significant bit first, 1 = ink.
Bitmap32 BitmapFromMono(const std::uint8_t* data, std::size_t size, int width, int height, std::size_t stride,
                        COLORREF ink, COLORREF paper);
// 8-bit grey, 0 black to 255 white.
Bitmap32 BitmapFromGrey(const std::uint8_t* data, std::size_t size, int width, int height,
                        std::size_t stride);
// 24-bit rows, top row first.
Bitmap32 BitmapFromRows24(const std::uint8_t* data, std::size_t size, int width, int height,
                          std::size_t stride, RowOrder order);
// The bitmap as 24-bit rows, top row first, each padded with zeros to a multiple of `alignment`
// bytes (1 or 4). False for a null bitmap or a bad alignment.
bool BitmapToRows24(const Bitmap32& bmp, RowOrder order, std::size_t alignment,
                    std::vector<std::uint8_t>* out);
// Row length of BitmapToRows24.
std::size_t Rows24Stride(int width, std::size_t alignment);

// ---- handles -------------------------------------------------------------------------------------

// Bitmaps kept by a 32-bit handle, for records that hold drawing handles (the key entries' cached
// cell pictures). 0 is no bitmap.
using HBITMAP = std::uint32_t;
// Takes the bitmap over; 0 for a null bitmap or when memory is short.
HBITMAP CreateBitmapHandle(Bitmap32&& bmp);
// Null for 0 or a handle that is not live. The pointer stays valid until the handle is deleted.
Bitmap32* GetBitmapFromHandle(HBITMAP h);
// False for 0 or a handle that is not live.
bool DeleteBitmapHandle(HBITMAP h);
std::size_t LiveBitmapHandles();
