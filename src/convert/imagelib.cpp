#include "convert/imagelib.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "platform/file.h"

namespace {

const TwlBackend* g_backend = nullptr;

std::int64_t RowBytes(std::int64_t width, int bitsPerPixel) {
    return (width * (bitsPerPixel / 8) + 3) & ~std::int64_t{3};
}

// The block keeps a copy of its record; every change of a record goes to both.
void SyncBlockRecord(const BITMAPHANDLE* bmp) {
    if (!bmp->hData) return;
    GlobalLockGuard<std::uint8_t> block(bmp->hData);
    if (!block || block.bytes() < kBitmapRecordBytes) return;
    std::memmove(block.get(), bmp, kBitmapRecordBytes);
}

void EmptyRecord(BITMAPHANDLE* bmp) {
    std::memset(bmp, 0, sizeof *bmp);
    bmp->uStructSize = kBitmapRecordBytes;
}

// Which source pixels make one destination pixel, and how much each counts.
struct Span {
    int first = 0;
    int count = 0;
    std::size_t weights = 0; // index into the weight list
};

void AreaSpans(int src, int dst, std::vector<Span>& spans, std::vector<double>& weights) {
    const double scale = static_cast<double>(src) / dst;
    spans.resize(dst);
    weights.clear();
    for (int i = 0; i < dst; ++i) {
        double a = i * scale, b = (i + 1) * scale;
        int first = std::min(static_cast<int>(a), src - 1);
        int last = std::min(std::max(first, static_cast<int>(std::ceil(b)) - 1), src - 1);
        spans[i] = {first, last - first + 1, weights.size()};
        double total = 0;
        for (int j = first; j <= last; ++j) {
            double w = std::min(b, j + 1.0) - std::max(a, double(j));
            if (w < 0) w = 0;
            weights.push_back(w);
            total += w;
        }
        // Normalised so every destination pixel is a true mean, even at the edges.
        if (total <= 0) {
            weights[spans[i].weights] = 1;
            total = 1;
        }
        for (int j = 0; j <= last - first; ++j) weights[spans[i].weights + j] /= total;
    }
}

int ResampleInto(const BitmapBits& from, const BitmapBits& to) {
    const int sw = from.width(), sh = from.height(), dw = to.width(), dh = to.height();
    const int sb = from.bytesPerPixel(), db = to.bytesPerPixel();
    std::vector<Span> xs, ys;
    std::vector<double> wx, wy;
    std::vector<double> row, acc;
    try {
        AreaSpans(sw, dw, xs, wx);
        AreaSpans(sh, dh, ys, wy);
        row.resize(static_cast<std::size_t>(dw) * 3);
        acc.resize(static_cast<std::size_t>(dw) * 3);
    } catch (const std::bad_alloc&) {
        return kPicErrNoMemory;
    }
    for (int y = 0; y < dh; ++y) {
        std::fill(acc.begin(), acc.end(), 0.0);
        const Span& sy = ys[y];
        for (int k = 0; k < sy.count; ++k) {
            const std::uint8_t* src = from.Row(sy.first + k);
            for (int x = 0; x < dw; ++x) {
                const Span& sx = xs[x];
                double r = 0, g = 0, b = 0;
                for (int j = 0; j < sx.count; ++j) {
                    const std::uint8_t* p = src + static_cast<std::ptrdiff_t>(sx.first + j) * sb;
                    double w = wx[sx.weights + j];
                    r += p[0] * w;
                    g += p[1] * w;
                    b += p[2] * w;
                }
                double w = wy[sy.weights + k];
                acc[x * 3] += r * w;
                acc[x * 3 + 1] += g * w;
                acc[x * 3 + 2] += b * w;
            }
        }
        std::uint8_t* dst = to.Row(y);
        for (int x = 0; x < dw; ++x) {
            for (int c = 0; c < 3; ++c) {
                double v = acc[x * 3 + c] + 0.5;
                dst[x * db + c] = static_cast<std::uint8_t>(std::clamp(v, 0.0, 255.0));
            }
        }
    }
    return kPicOk;
}

void NearestInto(const BitmapBits& from, const BitmapBits& to) {
    const int sw = from.width(), sh = from.height(), dw = to.width(), dh = to.height();
    const int sb = from.bytesPerPixel(), db = to.bytesPerPixel();
    for (int y = 0; y < dh; ++y) {
        int sy = static_cast<int>((2LL * y + 1) * sh / (2LL * dh));
        const std::uint8_t* src = from.Row(sy);
        std::uint8_t* dst = to.Row(y);
        for (int x = 0; x < dw; ++x) {
            int sx = static_cast<int>((2LL * x + 1) * sw / (2LL * dw));
            std::memcpy(dst + x * db, src + sx * sb, 3);
        }
    }
}

// Builds a bitmap of the other depth (24 ↔ 32) from `bmp` and replaces it.
int ChangeDepth(BITMAPHANDLE* bmp, int bitsPerPixel) {
    if (bmp->BitsPerPixel == bitsPerPixel) return kPicOk;
    BITMAPHANDLE out;
    int rc = TWL_CreateBitmap(&out, bmp->Width, bmp->Height, bitsPerPixel);
    if (rc != kPicOk) return rc;
    {
        BitmapBits from(bmp), to(&out);
        if (!from || !to) {
            TWL_FreeBitmap(&out);
            return kPicErrInvalid;
        }
        for (int y = 0; y < from.height(); ++y) {
            const std::uint8_t* s = from.Row(y);
            std::uint8_t* d = to.Row(y);
            for (int x = 0; x < from.width(); ++x)
                std::memcpy(d + x * to.bytesPerPixel(), s + x * from.bytesPerPixel(), 3);
        }
    }
    out.XResolution = bmp->XResolution;
    out.YResolution = bmp->YResolution;
    out.OriginalBitsPerPixel = bmp->OriginalBitsPerPixel;
    out.OriginalFormat = bmp->OriginalFormat;
    SyncBlockRecord(&out);
    TWL_FreeBitmap(bmp);
    *bmp = out;
    return kPicOk;
}

// A backend's result is trusted only as far as the bitmap it made is sound.
int CheckLoaded(int rc, BITMAPHANDLE* bmp) {
    if (rc == kPicOk && !TWL_IsValidBitmap(bmp)) rc = kPicErrInvalid;
    if (rc != kPicOk) {
        TWL_FreeBitmap(bmp);
        return rc < 0 ? rc : kPicErrFailed;
    }
    bmp->Order = kOrderRGB;
    SyncBlockRecord(bmp);
    return kPicOk;
}

} // namespace

void TWL_SetBackend(const TwlBackend* backend) {
    g_backend = backend;
}

const TwlBackend* TWL_GetBackend() {
    return g_backend;
}

// ---- wrappers over the backend ----------------------------------------------------------------

int TWL_LoadBitmap(const char* path, BITMAPHANDLE* bmp, int bitsPerPixel, int order) {
    if (!bmp) return kPicErrInvalid;
    EmptyRecord(bmp);
    if (!path || !*path) return kPicErrFileNotFound;
    if (order != kOrderRGB) return kPicErrInvalid;
    if (bitsPerPixel != 0 && bitsPerPixel != 24 && bitsPerPixel != 32) return kPicErrColourDepth;
    if (!g_backend || !g_backend->loadBitmap) return kPicErrNoLibrary;
    int rc = CheckLoaded(g_backend->loadBitmap(path, bmp), bmp);
    if (rc == kPicOk && bitsPerPixel == 32) {
        rc = ChangeDepth(bmp, 32);
        if (rc != kPicOk) TWL_FreeBitmap(bmp);
    }
    return rc;
}

int TWL_FileInfo(const char* path, FILEINFO* info) {
    if (!info) return kPicErrInvalid;
    *info = FILEINFO{};
    if (!path || !*path) return kPicErrFileNotFound;
    if (!g_backend || !g_backend->fileInfo) return kPicErrNoLibrary;
    int rc = g_backend->fileInfo(path, info);
    return rc == kPicOk ? rc : (rc < 0 ? rc : kPicErrFailed);
}

int TWL_SaveBitmap(const char* path, const BITMAPHANDLE* bmp, std::int32_t format, int bitsPerPixel,
                   int quality) {
    if (!path || !*path) return kPicErrInvalid;
    if (format == kPicFormatAuto) format = TWL_FormatFromExtension(path);
    if (format == kPicFormatAuto) return kPicErrFormat;
    HGLOBAL bytes = 0;
    int rc = TWL_SaveBitmapMemory(&bytes, bmp, format, bitsPerPixel, quality);
    if (rc != kPicOk) return rc;
    {
        GlobalLockGuard<std::uint8_t> data(bytes);
        if (!data || !SafeWriteFile(nullptr, path, data.get(), data.bytes(), false)) rc = kPicErrFileWrite;
    }
    GlobalFree(bytes);
    return rc;
}

int TWL_SaveBitmapMemory(HGLOBAL* out, const BITMAPHANDLE* bmp, std::int32_t format, int bitsPerPixel,
                         int quality) {
    if (!out) return kPicErrInvalid;
    *out = 0;
    if (!TWL_IsValidBitmap(bmp) || format == kPicFormatAuto) return kPicErrInvalid;
    if (bitsPerPixel != 0 && bitsPerPixel != 24) return kPicErrColourDepth;
    if (!g_backend || !g_backend->saveBitmapMemory) return kPicErrNoLibrary;
    int rc = g_backend->saveBitmapMemory(out, bmp, format, std::clamp(quality, 0, 100));
    if (rc != kPicOk && *out) *out = GlobalFree(*out);
    return rc == kPicOk ? rc : (rc < 0 ? rc : kPicErrFailed);
}

int TWL_ClipboardReady() {
    if (!g_backend || !g_backend->clipboardReady) return kClipboardEmpty;
    return g_backend->clipboardReady();
}

int TWL_CopyFromClipboard(BITMAPHANDLE* bmp) {
    if (!bmp) return kPicErrInvalid;
    EmptyRecord(bmp);
    if (!g_backend || !g_backend->copyFromClipboard) return kPicErrNoLibrary;
    return CheckLoaded(g_backend->copyFromClipboard(bmp), bmp);
}

int TWL_CopyToClipboard(const BITMAPHANDLE* bmp) {
    if (!TWL_IsValidBitmap(bmp)) return kPicErrInvalid;
    if (!g_backend || !g_backend->copyToClipboard) return kPicErrNoLibrary;
    int rc = g_backend->copyToClipboard(bmp);
    return rc == kPicOk ? rc : (rc < 0 ? rc : kPicErrFailed);
}

bool TWL_IsTwainAvailable() {
    return g_backend && g_backend->isTwainAvailable && g_backend->twainAcquire &&
           g_backend->isTwainAvailable();
}

int TWL_TwainAcquire(HWND owner, BITMAPHANDLE* bmp) {
    if (!bmp) return kPicErrInvalid;
    EmptyRecord(bmp);
    if (!TWL_IsTwainAvailable()) return kPicErrNoLibrary;
    return CheckLoaded(g_backend->twainAcquire(owner, bmp), bmp);
}

std::int32_t TWL_FormatFromExtension(const char* path) {
    if (!path) return kPicFormatAuto;
    std::string p(path);
    auto dot = p.find_last_of('.');
    auto slash = p.find_last_of('/');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return kPicFormatAuto;
    std::string ext = p.substr(dot + 1);
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    struct Ext {
        const char* name;
        std::int32_t format;
    };
    static constexpr Ext kExts[] = {
        {"bmp", kPicFormatBmp},   {"dib", kPicFormatBmp},   {"png", kPicFormatPng},   {"jpg", kPicFormatJpeg},
        {"jpeg", kPicFormatJpeg}, {"jpe", kPicFormatJpeg},  {"jfif", kPicFormatJpeg}, {"gif", kPicFormatGif},
        {"tif", kPicFormatTiff},  {"tiff", kPicFormatTiff}, {"webp", kPicFormatWebp}, {"pbm", kPicFormatPnm},
        {"pgm", kPicFormatPnm},   {"ppm", kPicFormatPnm},   {"pnm", kPicFormatPnm},
    };
    for (const Ext& e : kExts)
        if (ext == e.name) return e.format;
    return kPicFormatAuto;
}

const char* TWL_PictureFileFilter() {
    return "Pictures (*.bmp *.dib *.png *.jpg *.jpeg *.jpe *.jfif *.gif *.tif *.tiff *.webp *.pbm *.pgm "
           "*.ppm *.pnm)";
}

// ---- pixel work ---------------------------------------------------------------------------------

int TWL_CreateBitmap(BITMAPHANDLE* bmp, int width, int height, int bitsPerPixel) {
    if (!bmp) return kPicErrInvalid;
    EmptyRecord(bmp);
    if (width < 1 || height < 1) return kPicErrInvalid;
    if (bitsPerPixel != 24 && bitsPerPixel != 32) return kPicErrColourDepth;
    if (width > kMaxPictureSide || height > kMaxPictureSide ||
        std::int64_t{width} * height > kMaxPicturePixels)
        return kPicErrTooLarge;
    const std::int64_t stride = RowBytes(width, bitsPerPixel);
    const std::int64_t size = stride * height;
    if (static_cast<std::uint64_t>(size) + kBitmapRecordBytes > kMaxBlockBytes) return kPicErrTooLarge;
    HGLOBAL block = GlobalAlloc(GHND, kBitmapRecordBytes + static_cast<std::size_t>(size));
    if (!block) return kPicErrNoMemory;
    bmp->hData = block;
    bmp->Width = width;
    bmp->Height = height;
    bmp->BitsPerPixel = bitsPerPixel;
    bmp->BytesPerLine = static_cast<std::int32_t>(stride);
    bmp->ViewPerspective = kTopLeft;
    bmp->Size = static_cast<std::uint32_t>(size);
    bmp->Order = kOrderRGB;
    SyncBlockRecord(bmp);
    return kPicOk;
}

int TWL_FreeBitmap(BITMAPHANDLE* bmp) {
    if (!bmp) return kPicErrInvalid;
    if (bmp->hData) GlobalFree(bmp->hData);
    EmptyRecord(bmp);
    return kPicOk;
}

int TWL_CopyBitmap(BITMAPHANDLE* dst, const BITMAPHANDLE* src) {
    if (!dst || !TWL_IsValidBitmap(src)) return kPicErrInvalid;
    BITMAPHANDLE copy = *src;
    HGLOBAL block = GlobalAlloc(GHND, GlobalSize(src->hData));
    if (!block) return kPicErrNoMemory;
    {
        GlobalLockGuard<std::uint8_t> from(src->hData), to(block);
        std::memcpy(to.get(), from.get(), std::min(from.bytes(), to.bytes()));
    }
    copy.hData = block;
    SyncBlockRecord(&copy);
    *dst = copy;
    return kPicOk;
}

int TWL_SizeBitmap(BITMAPHANDLE* bmp, int width, int height, std::uint32_t flags) {
    if (!TWL_IsValidBitmap(bmp)) return kPicErrInvalid;
    BITMAPHANDLE out;
    int rc = TWL_CreateBitmap(&out, width, height, bmp->BitsPerPixel);
    if (rc != kPicOk) return rc;
    {
        BitmapBits from(bmp), to(&out);
        if (!from || !to)
            rc = kPicErrInvalid;
        else if (flags & kSizeResample)
            rc = ResampleInto(from, to);
        else
            NearestInto(from, to);
    }
    if (rc != kPicOk) {
        TWL_FreeBitmap(&out);
        return rc;
    }
    out.XResolution = bmp->XResolution;
    out.YResolution = bmp->YResolution;
    out.OriginalBitsPerPixel = bmp->OriginalBitsPerPixel;
    out.OriginalFormat = bmp->OriginalFormat;
    SyncBlockRecord(&out);
    TWL_FreeBitmap(bmp);
    *bmp = out;
    return kPicOk;
}

int TWL_ChangeBitmapViewPerspective(BITMAPHANDLE* bmp, std::int32_t viewPerspective) {
    if (!TWL_IsValidBitmap(bmp)) return kPicErrInvalid;
    if (viewPerspective != kTopLeft && viewPerspective != kBottomLeft) return kPicErrInvalid;
    if (bmp->ViewPerspective == viewPerspective) return kPicOk;
    {
        GlobalLockGuard<std::uint8_t> block(bmp->hData);
        std::uint8_t* rows = block.get() + kBitmapRecordBytes;
        const std::size_t stride = static_cast<std::size_t>(bmp->BytesPerLine);
        std::vector<std::uint8_t> tmp;
        try {
            tmp.resize(stride);
        } catch (const std::bad_alloc&) {
            return kPicErrNoMemory;
        }
        for (int a = 0, b = bmp->Height - 1; a < b; ++a, --b) {
            std::memcpy(tmp.data(), rows + a * stride, stride);
            std::memcpy(rows + a * stride, rows + b * stride, stride);
            std::memcpy(rows + b * stride, tmp.data(), stride);
        }
    }
    bmp->ViewPerspective = viewPerspective;
    SyncBlockRecord(bmp);
    return kPicOk;
}

COLORREF TWL_GetPixelColor(const BITMAPHANDLE* bmp, int row, int col) {
    BitmapBits bits(bmp);
    if (!bits || !bits.Inside(col, row)) return 0xFFFFFFFF;
    return bits.Pixel(col, row);
}

int TWL_PutPixelColor(BITMAPHANDLE* bmp, int row, int col, COLORREF colour) {
    BitmapBits bits(bmp);
    if (!bits || !bits.Inside(col, row)) return kPicErrInvalid;
    std::uint8_t* p = bits.Row(row) + static_cast<std::ptrdiff_t>(col) * bits.bytesPerPixel();
    p[0] = static_cast<std::uint8_t>(GetRValue(colour));
    p[1] = static_cast<std::uint8_t>(GetGValue(colour));
    p[2] = static_cast<std::uint8_t>(GetBValue(colour));
    return kPicOk;
}

bool TWL_IsValidBitmap(const BITMAPHANDLE* bmp) {
    if (!bmp || !bmp->hData || !GlobalIsBlock(bmp->hData)) return false;
    if (bmp->Width < 1 || bmp->Height < 1 || (bmp->BitsPerPixel != 24 && bmp->BitsPerPixel != 32))
        return false;
    if (bmp->Width > kMaxPictureSide || bmp->Height > kMaxPictureSide) return false;
    if (bmp->BytesPerLine < RowBytes(bmp->Width, bmp->BitsPerPixel)) return false;
    if (std::uint64_t{static_cast<std::uint32_t>(bmp->BytesPerLine)} *
            static_cast<std::uint32_t>(bmp->Height) !=
        bmp->Size)
        return false;
    return GlobalSize(bmp->hData) >= kBitmapRecordBytes + std::size_t{bmp->Size};
}

// ---- BitmapBits ---------------------------------------------------------------------------------

BitmapBits::BitmapBits(HGLOBAL block) {
    if (!block) return;
    auto* p = static_cast<std::uint8_t*>(GlobalLock(block));
    if (!p) return;
    block_ = block;
    BITMAPHANDLE rec;
    std::memcpy(&rec, p, sizeof rec);
    // The copy in the block names the block itself; anything else is not a bitmap block.
    if (GlobalSize(block) < kBitmapRecordBytes || rec.hData != block || !TWL_IsValidBitmap(&rec) ||
        (rec.ViewPerspective != kTopLeft && rec.ViewPerspective != kBottomLeft)) {
        Release();
        return;
    }
    rec_ = reinterpret_cast<const BITMAPHANDLE*>(p);
    bits_ = p + kBitmapRecordBytes;
    width_ = rec.Width;
    height_ = rec.Height;
    bpp_ = rec.BitsPerPixel / 8;
    stride_ = rec.BytesPerLine;
    bottomUp_ = rec.ViewPerspective == kBottomLeft;
}

BitmapBits::~BitmapBits() {
    Release();
}

BitmapBits::BitmapBits(BitmapBits&& o) noexcept
    : block_(o.block_), rec_(o.rec_), bits_(o.bits_), width_(o.width_), height_(o.height_), bpp_(o.bpp_),
      stride_(o.stride_), bottomUp_(o.bottomUp_) {
    o.block_ = 0;
    o.rec_ = nullptr;
    o.bits_ = nullptr;
}

BitmapBits& BitmapBits::operator=(BitmapBits&& o) noexcept {
    if (this != &o) {
        Release();
        block_ = o.block_;
        rec_ = o.rec_;
        bits_ = o.bits_;
        width_ = o.width_;
        height_ = o.height_;
        bpp_ = o.bpp_;
        stride_ = o.stride_;
        bottomUp_ = o.bottomUp_;
        o.block_ = 0;
        o.rec_ = nullptr;
        o.bits_ = nullptr;
    }
    return *this;
}

void BitmapBits::Release() {
    if (block_) GlobalUnlock(block_);
    block_ = 0;
    rec_ = nullptr;
    bits_ = nullptr;
    width_ = height_ = bpp_ = 0;
    stride_ = 0;
}
