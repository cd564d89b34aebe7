// The image library: reading and writing picture files, clipboard pictures and scanners, behind
// the TWL_ wrappers the program calls.
//
// Decoding and encoding need a toolkit, so they come from a backend that the program installs at
// start-up (the Qt one in qt/). Everything that only touches pixels (creating, freeing, resizing,
// reading a pixel) is plain C++ here, so the core and its tests need no backend.
//
// Results: kPicOk (1) for success, a negative kPicErr* code for a failure (platform/string_ids.h);
// the message for code c is string IDS_PICTURE_ERROR - c.
#pragma once

#include <cstddef>
#include <cstdint>

#include "chart/records.h"
#include "platform/memory.h"
#include "platform/string_ids.h"
#include "platform/ui.h"

// Row order of a bitmap.
constexpr std::int32_t kTopLeft = 1;    // first row at the top (the order every Part reads)
constexpr std::int32_t kBottomLeft = 4; // first row at the bottom

// Byte order of a pixel: red, green, blue (then an unused byte at 32 bits).
constexpr std::int32_t kOrderRGB = 1;

// Picture file formats. kPicFormatAuto lets the writer choose by the path's extension.
constexpr std::int32_t kPicFormatAuto = 0;
constexpr std::int32_t kPicFormatBmp = 1;
constexpr std::int32_t kPicFormatPng = 2;
constexpr std::int32_t kPicFormatJpeg = 3;
constexpr std::int32_t kPicFormatGif = 4;
constexpr std::int32_t kPicFormatTiff = 5;
constexpr std::int32_t kPicFormatWebp = 6;
constexpr std::int32_t kPicFormatPnm = 7;
constexpr std::int32_t kPicFormatOther = 99; // read by the backend, not one of the above

// Flags of TWL_SizeBitmap.
constexpr std::uint32_t kSizeResample = 2; // average the source pixels; otherwise nearest pixel

// What any picture may be: larger pictures are refused (kPicErrTooLarge) before memory is taken,
// whatever their file claims. 100 million pixels need 300 MB at 24 bits.
constexpr std::int64_t kMaxPicturePixels = 100'000'000;
constexpr std::int32_t kMaxPictureSide = 65535;

constexpr std::size_t kBitmapRecordBytes = 104;

#pragma pack(push, 1)
// The bitmap record. A bitmap's memory is one block (hData): a copy of this record followed by
// the pixel rows. A chart's import link names that block directly, so freeing the block frees the
// whole picture and charts copied from one another can share it.
struct BITMAPHANDLE {
    std::uint32_t uStructSize;         // 0: 104
    HGLOBAL hData;                     // 4: the bitmap block; 0 for no picture
    std::int32_t Width;                // 8
    std::int32_t Height;               // 12
    std::int32_t BitsPerPixel;         // 16: 24 or 32
    std::int32_t BytesPerLine;         // 20: rows padded to 4 bytes
    std::int32_t ViewPerspective;      // 24: kTopLeft or kBottomLeft
    std::int32_t XResolution;          // 28: dots per inch, 0 when the file does not say
    std::int32_t YResolution;          // 32
    std::uint32_t Size;                // 36: bytes of the rows (BytesPerLine * Height)
    std::int32_t Order;                // 40: kOrderRGB
    std::int32_t OriginalBitsPerPixel; // 44: as stored in the file (0 unknown)
    std::int32_t OriginalFormat;       // 48: kPicFormat* of the file it came from (0 none)
    std::uint8_t cReserved[52];        // 52
};
#pragma pack(pop)
static_assert(sizeof(BITMAPHANDLE) == kBitmapRecordBytes);

// What a picture file says about itself without being decoded.
struct FILEINFO {
    std::int32_t Format = 0; // kPicFormat*
    std::int32_t Width = 0;
    std::int32_t Height = 0;
    std::int32_t BitsPerPixel = 0;
    std::int32_t XResolution = 0; // dots per inch, 0 unknown
    std::int32_t YResolution = 0;
    std::uint64_t SizeDisk = 0; // bytes of the file
};

// Answers of TWL_ClipboardReady.
constexpr int kClipboardEmpty = 0;
constexpr int kClipboardPicture = 1;
constexpr int kClipboardOther = 2; // something that is not a picture

// The operations a toolkit provides. Any member may be null: the wrapper then fails with
// kPicErrNoLibrary (or reports "not available"). Loaders return 24-bit bitmaps made with
// TWL_CreateBitmap; transparent pixels come composited over white.
struct TwlBackend {
    int (*loadBitmap)(const char* path, BITMAPHANDLE* bmp);
    int (*fileInfo)(const char* path, FILEINFO* info);
    // The encoded file in a new block of exactly its size (files are written by the core, so that
    // a failed write never destroys an older file).
    int (*saveBitmapMemory)(HGLOBAL* out, const BITMAPHANDLE* bmp, std::int32_t format, int quality);
    int (*clipboardReady)();
    int (*copyFromClipboard)(BITMAPHANDLE* bmp);
    int (*copyToClipboard)(const BITMAPHANDLE* bmp);
    bool (*isTwainAvailable)();
    int (*twainAcquire)(HWND owner, BITMAPHANDLE* bmp); // kPicErrCancelled when the user stops
};
// Installs the backend (nullptr removes it). The caller keeps the struct alive.
void TWL_SetBackend(const TwlBackend* backend);
const TwlBackend* TWL_GetBackend();

// ---- wrappers that need the backend ---------------------------------------------------------------

// Loads a picture as 24-bit RGB, top row first. bitsPerPixel 0 or 24 gives 24 bits, 32 gives 32;
// order must be kOrderRGB. On failure *bmp is left empty.
int TWL_LoadBitmap(const char* path, BITMAPHANDLE* bmp, int bitsPerPixel, int order);
int TWL_FileInfo(const char* path, FILEINFO* info);
// Writes the bitmap; kPicFormatAuto takes the format from the extension. quality: 1..100 for
// lossy formats, 0 the writer's default.
int TWL_SaveBitmap(const char* path, const BITMAPHANDLE* bmp, std::int32_t format, int bitsPerPixel,
                   int quality);
int TWL_SaveBitmapMemory(HGLOBAL* out, const BITMAPHANDLE* bmp, std::int32_t format, int bitsPerPixel,
                         int quality);
int TWL_ClipboardReady();
int TWL_CopyFromClipboard(BITMAPHANDLE* bmp);
int TWL_CopyToClipboard(const BITMAPHANDLE* bmp);
bool TWL_IsTwainAvailable();
int TWL_TwainAcquire(HWND owner, BITMAPHANDLE* bmp);

// The format that belongs to a file name's extension (case ignored), kPicFormatAuto when none.
std::int32_t TWL_FormatFromExtension(const char* path);
// The filter for file dialogs: "Pictures (*.bmp *.jpg …)".
const char* TWL_PictureFileFilter();

// ---- pixel work, no backend needed --------------------------------------------------------------

// A new zero (black) bitmap of 24 or 32 bits. kPicErrInvalid for sizes below 1 or a bad depth,
// kPicErrTooLarge beyond the limits above, kPicErrNoMemory when the block cannot be had.
int TWL_CreateBitmap(BITMAPHANDLE* bmp, int width, int height, int bitsPerPixel);
// Frees the bitmap's block and empties the record; an empty record is fine.
int TWL_FreeBitmap(BITMAPHANDLE* bmp);
// A copy with its own block.
int TWL_CopyBitmap(BITMAPHANDLE* dst, const BITMAPHANDLE* src);
// Resizes in place (a new block replaces the old). With kSizeResample each new pixel is the
// area-weighted mean of the source pixels it covers; otherwise the nearest source pixel.
int TWL_SizeBitmap(BITMAPHANDLE* bmp, int width, int height, std::uint32_t flags);
// Reorders the rows so the first row is at the top or at the bottom.
int TWL_ChangeBitmapViewPerspective(BITMAPHANDLE* bmp, std::int32_t viewPerspective);
// Colour of the pixel in row `row` (counted from the top) and column `col`: red | green << 8 |
// blue << 16, or 0xFFFFFFFF outside the picture or for an empty record.
COLORREF TWL_GetPixelColor(const BITMAPHANDLE* bmp, int row, int col);
int TWL_PutPixelColor(BITMAPHANDLE* bmp, int row, int col, COLORREF colour);
// Whether the record describes a usable bitmap: sizes, depth and row length agree with its block.
bool TWL_IsValidBitmap(const BITMAPHANDLE* bmp);

// The rows of a bitmap block, locked while this object lives. Row(y) is row y from the top
// whatever the view perspective; each pixel is red, green, blue (and a spare byte at 32 bits).
class BitmapBits {
public:
    BitmapBits() = default;
    // The block of a bitmap record, or a bitmap block itself (an import's hBitmap).
    explicit BitmapBits(const BITMAPHANDLE* bmp) : BitmapBits(bmp ? bmp->hData : 0) {}
    explicit BitmapBits(HGLOBAL block);
    ~BitmapBits();
    BitmapBits(const BitmapBits&) = delete;
    BitmapBits& operator=(const BitmapBits&) = delete;
    BitmapBits(BitmapBits&& o) noexcept;
    BitmapBits& operator=(BitmapBits&& o) noexcept;

    explicit operator bool() const { return bits_ != nullptr; }
    // The record kept at the start of the block.
    const BITMAPHANDLE* record() const { return rec_; }
    int width() const { return width_; }
    int height() const { return height_; }
    int bytesPerPixel() const { return bpp_; }
    std::uint8_t* Row(int y) const {
        return bits_ + static_cast<std::ptrdiff_t>(bottomUp_ ? height_ - 1 - y : y) * stride_;
    }
    // No bounds check: callers clip first.
    COLORREF Pixel(int x, int y) const {
        const std::uint8_t* p = Row(y) + static_cast<std::ptrdiff_t>(x) * bpp_;
        return RGB(p[0], p[1], p[2]);
    }
    bool Inside(int x, int y) const { return x >= 0 && y >= 0 && x < width_ && y < height_; }

private:
    void Release();
    HGLOBAL block_ = 0;
    const BITMAPHANDLE* rec_ = nullptr;
    std::uint8_t* bits_ = nullptr;
    int width_ = 0, height_ = 0, bpp_ = 0;
    std::ptrdiff_t stride_ = 0;
    bool bottomUp_ = false;
};
