/*
 * Gives the picture library a Qt backend: it decodes files with QImageReader into 24-bit RGB
 * bitmaps, reports file facts without decoding, encodes bitmaps into memory blocks, and reads and
 * writes the clipboard. InstallQtImageLibrary sets the reader's allocation limit, installs a log
 * filter once, and registers kQtBackend through TWL_SetBackend. Qt's readers do not give the
 * resolution stored in a file, so the probe functions read it from the PNG, JPEG, TIFF and BMP
 * header bytes. After Qt reports a JPEG or BMP as decoded, extra checks reject cut-off files.
 * Before encoding, the bitmap is copied into a QImage; the bytes Qt writes are then edited so that
 * an unknown resolution stays unknown.
 */
#include "qt/imagelib_qt.h"

#include <QBuffer>
#include <QByteArray>
#include <QClipboard>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QMimeData>
#include <QString>
#include <QtGlobal>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

#include "convert/imagelib.h"

namespace {

// ---- resolution stored in the file ----------------------------------------------------------------

// Reads exactly `n` bytes at `pos`, false past the end.
bool ReadAt(QFile& f, qint64 pos, void* out, qint64 n) {
    // The test is written as pos > size − n so that pos + n is never formed. With size 100 and n
    // 8, pos 92 reads the last 8 bytes, and pos 93 is refused.
    if (pos < 0 || n < 0 || pos > f.size() - n || !f.seek(pos)) return false;
    return f.read(static_cast<char*>(out), n) == n;
}

// Big-endian: 00 00 0B 13 gives 2835.
std::uint32_t Be32(const std::uint8_t* p) {
    return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
}
std::uint16_t Be16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] << 8 | p[1]);
}
std::uint32_t Le32(const std::uint8_t* p) {
    return std::uint32_t(p[3]) << 24 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[1]) << 8 | p[0];
}

// Dots per inch from a value in `unitsPerInch` units; absurd values count as unknown.
std::int32_t Dpi(double perUnit, double unitsPerInch) {
    // The negated test also maps NaN to 0. A PNG's 2835 per metre × 0.0254 gives 72.009, which
    // rounds to 72.
    double dpi = perUnit * unitsPerInch;
    if (!(dpi >= 1.0 && dpi <= 1'000'000.0)) return 0;
    return static_cast<std::int32_t>(std::lround(dpi));
}

constexpr double kMetresPerInch = 0.0254;
constexpr double kCentimetresPerInch = 2.54;

// Chunks start after the 8-byte signature. Each chunk is length, type, data and a 4-byte CRC, so
// the next chunk is 12 + len further on. The walk gives up at the first IDAT or IEND, and after
// 10000 chunks.
void ProbePng(QFile& f, std::int32_t* dx, std::int32_t* dy) {
    qint64 pos = 8;
    for (int guard = 0; guard < 10000; ++guard) {
        std::uint8_t head[8];
        if (!ReadAt(f, pos, head, 8)) return;
        const std::uint32_t len = Be32(head);
        if (!std::memcmp(head + 4, "IDAT", 4) || !std::memcmp(head + 4, "IEND", 4)) return;
        if (!std::memcmp(head + 4, "pHYs", 4) && len == 9) {
            std::uint8_t d[9];
            // A unit other than 1 leaves both values at 0.
            if (!ReadAt(f, pos + 8, d, 9) || d[8] != 1) return; // unit 1: metre; 0: aspect only
            *dx = Dpi(Be32(d), kMetresPerInch);
            *dy = Dpi(Be32(d + 4), kMetresPerInch);
            return;
        }
        pos += 12 + qint64{len};
    }
}

// Starts after the two-byte start marker. A segment's length counts its own two bytes, so the next
// marker is at pos + 2 + length. Markers 0x01 and 0xD0–0xD7 carry no length and are stepped over
// by 2. The first JFIF APP0 segment ends the search: d[7] is the unit, and d[8..11] are the two
// densities.
void ProbeJpeg(QFile& f, std::int32_t* dx, std::int32_t* dy) {
    qint64 pos = 2;
    for (int guard = 0; guard < 1000; ++guard) {
        std::uint8_t m[2];
        if (!ReadAt(f, pos, m, 2) || m[0] != 0xFF) return;
        if (m[1] == 0xFF) { // fill byte
            ++pos;
            continue;
        }
        if (m[1] == 0xDA || m[1] == 0xD9) return; // image data or end: no more headers
        if (m[1] == 0x01 || (m[1] >= 0xD0 && m[1] <= 0xD7)) {
            pos += 2;
            continue;
        }
        std::uint8_t l[2];
        if (!ReadAt(f, pos + 2, l, 2) || Be16(l) < 2) return;
        if (m[1] == 0xE0 && Be16(l) >= 16) {
            std::uint8_t d[12];
            if (ReadAt(f, pos + 4, d, 12) && !std::memcmp(d, "JFIF\0", 5)) {
                const int units = d[7];
                if (units == 1 || units == 2) {
                    const double per = units == 1 ? 1.0 : kCentimetresPerInch;
                    *dx = Dpi(Be16(d + 8), per);
                    *dy = Dpi(Be16(d + 10), per);
                }
                return;
            }
        }
        pos += 2 + Be16(l);
    }
}

// Reads only the first directory. Entries are 12 bytes each, and at most 4096 of them are read.
// Tags 282 and 283 fill res[0] and res[1] from a rational stored at the entry's offset, and an
// entry with a zero denominator is skipped. Tag 296 sets the unit. With unit 2, 300/1 gives 300
// dpi; with unit 3, 118/1 gives 118 × 2.54 = 299.72, which rounds to 300. Any other unit leaves
// both values at 0.
void ProbeTiff(QFile& f, std::int32_t* dx, std::int32_t* dy) {
    std::uint8_t h[8];
    if (!ReadAt(f, 0, h, 8)) return;
    const bool le = h[0] == 'I' && h[1] == 'I';
    if (!le && !(h[0] == 'M' && h[1] == 'M')) return;
    auto u16 = [le](const std::uint8_t* p) {
        return le ? static_cast<std::uint16_t>(p[0] | p[1] << 8) : Be16(p);
    };
    auto u32 = [le](const std::uint8_t* p) { return le ? Le32(p) : Be32(p); };
    if (u16(h + 2) != 42) return;
    const qint64 ifd = u32(h + 4);
    std::uint8_t c[2];
    if (!ReadAt(f, ifd, c, 2)) return;
    const int count = std::min<int>(u16(c), 4096);
    double res[2] = {0, 0};
    int unit = 2; // inches unless the file says otherwise
    for (int i = 0; i < count; ++i) {
        std::uint8_t e[12];
        if (!ReadAt(f, ifd + 2 + 12LL * i, e, 12)) return;
        const std::uint16_t tag = u16(e), type = u16(e + 2);
        if ((tag == 282 || tag == 283) && type == 5) {
            std::uint8_t r[8];
            if (!ReadAt(f, u32(e + 8), r, 8)) continue;
            const std::uint32_t num = u32(r), den = u32(r + 4);
            if (den) res[tag - 282] = static_cast<double>(num) / den;
        } else if (tag == 296 && type == 3) {
            unit = u16(e + 8);
        }
    }
    if (unit != 2 && unit != 3) return;
    const double per = unit == 2 ? 1.0 : kCentimetresPerInch;
    *dx = Dpi(res[0], per);
    *dy = Dpi(res[1], per);
}

// Needs an info header of at least 40 bytes. The values are cast to signed, so a negative value
// reaches Dpi as negative and gives 0.
void ProbeBmp(QFile& f, std::int32_t* dx, std::int32_t* dy) {
    std::uint8_t h[46];
    if (!ReadAt(f, 0, h, 46) || h[0] != 'B' || h[1] != 'M' || Le32(h + 14) < 40) return;
    *dx = Dpi(static_cast<std::int32_t>(Le32(h + 38)), kMetresPerInch);
    *dy = Dpi(static_cast<std::int32_t>(Le32(h + 42)), kMetresPerInch);
}

// Where the first scan of a JPEG starts (its SOS marker), -1 when there is none.
qint64 JpegFirstScan(QFile& f) {
    // The same marker walk as ProbeJpeg. The position returned is that of the 0xFF of the 0xDA
    // marker.
    qint64 pos = 2;
    for (int guard = 0; guard < 1000; ++guard) {
        std::uint8_t m[2];
        if (!ReadAt(f, pos, m, 2) || m[0] != 0xFF) return -1;
        if (m[1] == 0xFF) {
            ++pos;
            continue;
        }
        if (m[1] == 0xDA) return pos;
        if (m[1] == 0xD9) return -1;
        if (m[1] == 0x01 || (m[1] >= 0xD0 && m[1] <= 0xD7)) {
            pos += 2;
            continue;
        }
        std::uint8_t l[2];
        if (!ReadAt(f, pos + 2, l, 2) || Be16(l) < 2) return -1;
        pos += 2 + Be16(l);
    }
    return -1;
}

// The decoder fills a cut-off JPEG with grey and reports success, so a JPEG counts as complete
// only when an end marker follows its first scan (scan data cannot hold one).
bool JpegIsComplete(QFile& f) {
    // Searches backwards from the end in 64 KiB chunks, stopping at scan + 2, so trailing bytes
    // after the end marker do not matter. With a 150000-byte file and the scan at 600, the chunks
    // are [84464,150000), [18929,84465) and [602,18930).
    const qint64 scan = JpegFirstScan(f);
    if (scan < 0) return false;
    constexpr qint64 kChunk = 65536;
    qint64 end = f.size();
    QByteArray buf;
    while (end > scan + 2) {
        const qint64 start = std::max(scan + 2, end - kChunk);
        buf.resize(static_cast<qsizetype>(end - start));
        if (!ReadAt(f, start, buf.data(), end - start)) return false;
        for (qsizetype i = buf.size() - 2; i >= 0; --i)
            if (static_cast<std::uint8_t>(buf[i]) == 0xFF && static_cast<std::uint8_t>(buf[i + 1]) == 0xD9)
                return true;
        if (start == scan + 2) break;
        end = start + 1; // a marker split across chunks is found in the next one
    }
    return false;
}

struct BmpHeader {
    std::uint32_t offset = 0;
    std::int64_t width = 0, height = 0, bpp = 0;
    std::uint32_t compression = 0;
};

bool ReadBmpHeader(QFile& f, BmpHeader* out) {
    std::uint8_t h[34];
    // The first 26 bytes are enough for the old header, so a short old-style file still parses.
    // The other fields are read at 34 bytes only when needed.
    if (!ReadAt(f, 0, h, 26) || h[0] != 'B' || h[1] != 'M') return false;
    out->offset = Le32(h + 10);
    if (Le32(h + 14) == 12) { // the old header with 16-bit fields
        out->width = h[18] | h[19] << 8;
        out->height = h[20] | h[21] << 8;
        out->bpp = h[24] | h[25] << 8;
        return true;
    }
    if (!ReadAt(f, 0, h, 34)) return false;
    out->width = static_cast<std::int32_t>(Le32(h + 18));
    // The height is made positive, because a negative height only flips the row order.
    out->height = std::abs(std::int64_t{static_cast<std::int32_t>(Le32(h + 22))});
    out->bpp = h[28] | h[29] << 8;
    out->compression = Le32(h + 30);
    return true;
}

// The BMP reader keeps going past the end of the file, so an uncompressed BMP must be as long as
// its header says. Compressed ones are left to the reader.
bool BmpIsComplete(QFile& f) {
    BmpHeader b;
    if (!ReadBmpHeader(f, &b)) return false;
    // Only compression 0, 3 and 6 are measured; any other value is taken as complete.
    if (b.compression != 0 && b.compression != 3 && b.compression != 6) return true;
    // Rows are padded to 4 bytes: a width of 3 at 24 bits needs (72 + 31) / 32 × 4 = 12 bytes, so
    // 2 rows at offset 54 need 78 bytes.
    const std::int64_t rowBytes = (std::abs(b.width) * b.bpp + 31) / 32 * 4;
    return f.size() >= std::int64_t{b.offset} + rowBytes * b.height;
}

// Qt's writers put its default resolution into every PNG, JPEG and BMP; a picture whose resolution
// is unknown is saved without one, so that it reads back as unknown.
void DropWrittenResolution(QByteArray& bytes, std::int32_t format) {
    // BMP: both pixels-per-metre fields are zeroed. JPEG: only a JFIF segment right after the
    // start marker is edited, to unit 0 with densities 1:1. PNG: the pHYs chunk found before IDAT
    // is removed whole. A length that runs past the buffer stops the walk and leaves the bytes as
    // they are.
    auto* b = reinterpret_cast<std::uint8_t*>(bytes.data());
    const qsizetype n = bytes.size();
    if (format == kPicFormatBmp && n >= 46) {
        std::memset(b + 38, 0, 8);
    } else if (format == kPicFormatJpeg && n >= 20 && b[2] == 0xFF && b[3] == 0xE0 &&
               !std::memcmp(b + 6, "JFIF\0", 5)) {
        b[13] = 0; // units: aspect ratio only
        b[14] = 0;
        b[15] = 1;
        b[16] = 0;
        b[17] = 1;
    } else if (format == kPicFormatPng && n > 8) {
        qsizetype pos = 8;
        while (pos + 12 <= n) {
            const qsizetype len = static_cast<qsizetype>(Be32(b + pos));
            if (len > n - pos - 12) return;
            if (!std::memcmp(b + pos + 4, "pHYs", 4)) {
                bytes.remove(pos, len + 12);
                return;
            }
            if (!std::memcmp(b + pos + 4, "IDAT", 4)) return;
            pos += len + 12;
        }
    }
}

// Compares without regard to case; any name not listed becomes kPicFormatOther.
std::int32_t FormatCode(const QByteArray& name) {
    const QByteArray n = name.toLower();
    if (n == "bmp" || n == "dib") return kPicFormatBmp;
    if (n == "png") return kPicFormatPng;
    if (n == "jpeg" || n == "jpg") return kPicFormatJpeg;
    if (n == "gif") return kPicFormatGif;
    if (n == "tif" || n == "tiff") return kPicFormatTiff;
    if (n == "webp") return kPicFormatWebp;
    if (n == "pbm" || n == "pgm" || n == "ppm" || n == "pnm") return kPicFormatPnm;
    return kPicFormatOther;
}

const char* WriterFormatName(std::int32_t format) {
    switch (format) {
    case kPicFormatBmp:
        return "bmp";
    case kPicFormatPng:
        return "png";
    case kPicFormatJpeg:
        return "jpeg";
    case kPicFormatTiff:
        return "tiff";
    case kPicFormatWebp:
        return "webp";
    case kPicFormatPnm:
        return "ppm";
    default:
        return nullptr; // Qt writes no GIF
    }
}

// ---- decoding -------------------------------------------------------------------------------------

int ReaderError(QImageReader::ImageReaderError e) {
    switch (e) {
    case QImageReader::FileNotFoundError:
        return kPicErrFileNotFound;
    case QImageReader::DeviceError:
        return kPicErrFileRead;
    case QImageReader::UnsupportedFormatError:
        return kPicErrFormat;
    case QImageReader::InvalidDataError:
        return kPicErrDamaged;
    default:
        // Reader errors not listed above are also reported as damaged.
        return kPicErrDamaged;
    }
}

// Refuses sizes before anything of that size is allocated.
int CheckSize(QSize size) {
    // The area is computed in 64 bits, so two large int sides cannot overflow before the
    // comparison.
    if (!size.isValid() || size.isEmpty()) return kPicErrInvalid;
    if (size.width() > kMaxPictureSide || size.height() > kMaxPictureSide ||
        std::int64_t{size.width()} * size.height() > kMaxPicturePixels)
        return kPicErrTooLarge;
    return kPicOk;
}

// Any decoded picture as 24-bit RGB; transparency is laid over white.
int ImageToBitmap(const QImage& decoded, BITMAPHANDLE* bmp) {
    int rc = CheckSize(decoded.size());
    if (rc != kPicOk) return rc;
    QImage img = decoded;
    QImage::Format f = img.format();
    // These five formats are copied as they are; any other format is converted first, keeping
    // alpha only if the image has it.
    if (f != QImage::Format_RGB888 && f != QImage::Format_RGB32 && f != QImage::Format_ARGB32 &&
        f != QImage::Format_ARGB32_Premultiplied && f != QImage::Format_Grayscale8) {
        img = img.convertToFormat(img.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied
                                                        : QImage::Format_RGB888);
        if (img.isNull()) return kPicErrNoMemory;
        f = img.format();
    }
    rc = TWL_CreateBitmap(bmp, img.width(), img.height(), 24);
    if (rc != kPicOk) return rc;
    BitmapBits bits(bmp);
    // The bitmap was already created, so it is freed before the error is returned.
    if (!bits) {
        TWL_FreeBitmap(bmp);
        return kPicErrInvalid;
    }
    const int w = img.width();
    for (int y = 0; y < img.height(); ++y) {
        const uchar* s = img.constScanLine(y);
        std::uint8_t* d = bits.Row(y);
        switch (f) {
        case QImage::Format_RGB888:
            std::memcpy(d, s, static_cast<std::size_t>(w) * 3);
            break;
        case QImage::Format_Grayscale8:
            for (int x = 0; x < w; ++x) d[3 * x] = d[3 * x + 1] = d[3 * x + 2] = s[x];
            break;
        case QImage::Format_RGB32:
            for (int x = 0; x < w; ++x) {
                const QRgb c = reinterpret_cast<const QRgb*>(s)[x];
                d[3 * x] = static_cast<std::uint8_t>(qRed(c));
                d[3 * x + 1] = static_cast<std::uint8_t>(qGreen(c));
                d[3 * x + 2] = static_cast<std::uint8_t>(qBlue(c));
            }
            break;
        case QImage::Format_ARGB32:
            for (int x = 0; x < w; ++x) {
                const QRgb c = reinterpret_cast<const QRgb*>(s)[x];
                const int a = qAlpha(c);
                // Laid over white with rounding: value 0 at alpha 128 gives (0 + 255 × 127 + 127)
                // / 255 = 127.
                auto over = [a](int v) {
                    return static_cast<std::uint8_t>((v * a + 255 * (255 - a) + 127) / 255);
                };
                d[3 * x] = over(qRed(c));
                d[3 * x + 1] = over(qGreen(c));
                d[3 * x + 2] = over(qBlue(c));
            }
            break;
        // Gives the same result as the ARGB32 case: red 0 at alpha 128 gives 0 + 127 = 127.
        default: // premultiplied: colour + white × (1 − alpha)
            for (int x = 0; x < w; ++x) {
                const QRgb c = reinterpret_cast<const QRgb*>(s)[x];
                const int a = qAlpha(c);
                d[3 * x] = static_cast<std::uint8_t>(std::min(255, qRed(c) + 255 - a));
                d[3 * x + 1] = static_cast<std::uint8_t>(std::min(255, qGreen(c) + 255 - a));
                d[3 * x + 2] = static_cast<std::uint8_t>(std::min(255, qBlue(c) + 255 - a));
            }
            break;
        }
    }
    return kPicOk;
}

// The record's fields that describe where the picture came from, written to both copies.
void SetOrigin(BITMAPHANDLE* bmp, int depth, std::int32_t format, std::int32_t dx, std::int32_t dy) {
    bmp->OriginalBitsPerPixel = depth;
    bmp->OriginalFormat = format;
    bmp->XResolution = dx;
    bmp->YResolution = dy;
    GlobalLockGuard<std::uint8_t> block(bmp->hData);
    // Copies the record into its data block only when the block can hold kBitmapRecordBytes.
    if (block && block.bytes() >= kBitmapRecordBytes) std::memcpy(block.get(), bmp, kBitmapRecordBytes);
}

int QtLoadBitmap(const char* path, BITMAPHANDLE* bmp) {
    const QString name = QFile::decodeName(path);
    const QFileInfo info(name);
    if (!info.exists()) return kPicErrFileNotFound;
    if (!info.isFile()) return kPicErrFileOpen;
    QFile file(name);
    if (!file.open(QIODevice::ReadOnly)) return kPicErrFileOpen;
    // An empty file counts as an unknown format rather than as damaged.
    if (file.size() == 0) return kPicErrFormat;
    QImageReader reader(&file);
    // Auto-transform turns the decoded pixels to match the stored orientation, so sizes and
    // resolutions for a 90° turn are swapped to follow them.
    reader.setAutoTransform(true);
    if (!reader.canRead()) return ReaderError(reader.error());
    const QByteArray format = reader.format();
    QSize declared = reader.size();
    BmpHeader bmpHeader;
    // The BMP reader refuses huge sizes without saying so; the header tells what was asked for.
    if (!declared.isValid() && FormatCode(format) == kPicFormatBmp && ReadBmpHeader(file, &bmpHeader) &&
        bmpHeader.width > 0 && bmpHeader.height > 0)
        declared = QSize(static_cast<int>(std::min<std::int64_t>(bmpHeader.width, INT_MAX)),
                         static_cast<int>(std::min<std::int64_t>(bmpHeader.height, INT_MAX)));
    // The declared size is checked before read(), so an oversized picture is refused before its
    // pixels are allocated.
    if (declared.isValid()) {
        int rc = CheckSize(declared);
        if (rc != kPicOk) return rc;
    }
    QImage img;
    if (!reader.read(&img) || img.isNull()) return ReaderError(reader.error());
    // Both checks run after a successful decode, because these two readers report success on
    // cut-off data.
    if (FormatCode(format) == kPicFormatJpeg && !JpegIsComplete(file)) return kPicErrDamaged;
    if (FormatCode(format) == kPicFormatBmp && !BmpIsComplete(file)) return kPicErrDamaged;
    const bool turned = reader.transformation() & QImageIOHandler::TransformationRotate90;
    int rc = ImageToBitmap(img, bmp);
    if (rc != kPicOk) return rc;
    std::int32_t dx = 0, dy = 0;
    ProbeStoredResolution(path, format.constData(), &dx, &dy);
    if (turned) std::swap(dx, dy);
    SetOrigin(bmp, img.depth(), FormatCode(format), dx, dy);
    return kPicOk;
}

// Asks the reader only for its header facts; no pixels are decoded. A size the reader cannot tell
// is given as 0 by 0.
int QtFileInfo(const char* path, FILEINFO* out) {
    const QString name = QFile::decodeName(path);
    const QFileInfo info(name);
    if (!info.exists()) return kPicErrFileNotFound;
    if (!info.isFile()) return kPicErrFileOpen;
    QFile file(name);
    if (!file.open(QIODevice::ReadOnly)) return kPicErrFileOpen;
    QImageReader reader(&file);
    reader.setAutoTransform(true);
    if (!reader.canRead()) return ReaderError(reader.error());
    const QByteArray format = reader.format();
    QSize size = reader.size();
    if (size.isValid() && (reader.transformation() & QImageIOHandler::TransformationRotate90))
        size.transpose();
    out->Format = FormatCode(format);
    out->Width = size.isValid() ? size.width() : 0;
    out->Height = size.isValid() ? size.height() : 0;
    // The JPEG reader answers with an uninitialised value when the header is damaged, and
    // toPixelFormat indexes a table with it: only named formats are looked up.
    const int f = static_cast<int>(reader.imageFormat());
    out->BitsPerPixel = f > QImage::Format_Invalid && f < QImage::NImageFormats
                            ? QImage::toPixelFormat(static_cast<QImage::Format>(f)).bitsPerPixel()
                            : 0;
    ProbeStoredResolution(path, format.constData(), &out->XResolution, &out->YResolution);
    if (reader.transformation() & QImageIOHandler::TransformationRotate90)
        std::swap(out->XResolution, out->YResolution);
    // The size on disk in bytes, taken from the QFileInfo.
    out->SizeDisk = static_cast<std::uint64_t>(info.size());
    return kPicOk;
}

// A QImage copy of the bitmap (rows top first whatever its perspective).
int BitmapToImage(const BITMAPHANDLE* bmp, QImage* out) {
    // A bitmap with 3 bytes per pixel is copied row by row; otherwise the first 3 of every 4 bytes
    // are copied.
    BitmapBits bits(bmp);
    if (!bits) return kPicErrInvalid;
    QImage img(bits.width(), bits.height(), QImage::Format_RGB888);
    if (img.isNull()) return kPicErrNoMemory;
    for (int y = 0; y < bits.height(); ++y) {
        const std::uint8_t* s = bits.Row(y);
        uchar* d = img.scanLine(y);
        if (bits.bytesPerPixel() == 3) {
            std::memcpy(d, s, static_cast<std::size_t>(bits.width()) * 3);
        } else {
            for (int x = 0; x < bits.width(); ++x) std::memcpy(d + 3 * x, s + 4 * x, 3);
        }
    }
    const BITMAPHANDLE* rec = bmp; // the caller's record may carry a resolution set after creation
    if (rec->XResolution > 0)
        img.setDotsPerMeterX(static_cast<int>(std::lround(rec->XResolution / kMetresPerInch)));
    if (rec->YResolution > 0)
        img.setDotsPerMeterY(static_cast<int>(std::lround(rec->YResolution / kMetresPerInch)));
    *out = std::move(img);
    return kPicOk;
}

int QtSaveBitmapMemory(HGLOBAL* out, const BITMAPHANDLE* bmp, std::int32_t format, int quality) {
    const char* name = WriterFormatName(format);
    if (!name) return kPicErrFormat;
    QImage img;
    int rc = BitmapToImage(bmp, &img);
    if (rc != kPicOk) return rc;
    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::WriteOnly)) return kPicErrNoMemory;
    QImageWriter writer(&buffer, name);
    // A quality of 0 or less leaves Qt's default quality.
    if (quality > 0) writer.setQuality(quality);
    if (!writer.canWrite()) return kPicErrFormat;
    if (!writer.write(img)) {
        return writer.error() == QImageWriter::UnsupportedFormatError ? kPicErrFormat : kPicErrFileWrite;
    }
    buffer.close();
    if (bytes.isEmpty()) return kPicErrFileWrite;
    // The resolution is removed only when both values are unknown.
    if (bmp->XResolution <= 0 && bmp->YResolution <= 0) DropWrittenResolution(bytes, format);
    *out = GlobalAlloc(GHND, static_cast<std::size_t>(bytes.size()));
    if (!*out) return kPicErrNoMemory;
    GlobalLockGuard<std::uint8_t> block(*out);
    std::memcpy(block.get(), bytes.constData(), static_cast<std::size_t>(bytes.size()));
    return kPicOk;
}

QClipboard* Clipboard() {
    // Null when the application is not a QGuiApplication, so the clipboard calls then report empty
    // or fail instead of touching a clipboard.
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ? QGuiApplication::clipboard()
                                                                        : nullptr;
}

int QtClipboardReady() {
    QClipboard* cb = Clipboard();
    if (!cb) return kClipboardEmpty;
    const QMimeData* data = cb->mimeData();
    if (!data || data->formats().isEmpty()) return kClipboardEmpty;
    return data->hasImage() ? kClipboardPicture : kClipboardOther;
}

int QtCopyFromClipboard(BITMAPHANDLE* bmp) {
    QClipboard* cb = Clipboard();
    if (!cb) return kPicErrClipboard;
    const QImage img = cb->image();
    if (img.isNull()) return kPicErrClipboard;
    int rc = ImageToBitmap(img, bmp);
    // A clipboard picture has no source format and no resolution, so all three are set to 0.
    if (rc == kPicOk) SetOrigin(bmp, img.depth(), 0, 0, 0);
    return rc;
}

int QtCopyToClipboard(const BITMAPHANDLE* bmp) {
    QClipboard* cb = Clipboard();
    if (!cb) return kPicErrClipboard;
    QImage img;
    int rc = BitmapToImage(bmp, &img);
    if (rc != kPicOk) return rc;
    cb->setImage(img);
    return kPicOk;
}

bool QtNoScanner() {
    return false;
}

// The order of the entries must match the fields of TwlBackend.
const TwlBackend kQtBackend = {
    QtLoadBitmap,        QtFileInfo,        QtSaveBitmapMemory, QtClipboardReady,
    QtCopyFromClipboard, QtCopyToClipboard, QtNoScanner,        nullptr,
};

} // namespace

void ProbeStoredResolution(const char* path, const char* format, std::int32_t* dpiX, std::int32_t* dpiY) {
    *dpiX = *dpiY = 0;
    QFile f(QFile::decodeName(path));
    if (!format || !f.open(QIODevice::ReadOnly)) return;
    switch (FormatCode(QByteArray(format))) {
    case kPicFormatPng:
        ProbePng(f, dpiX, dpiY);
        break;
    case kPicFormatJpeg:
        ProbeJpeg(f, dpiX, dpiY);
        break;
    case kPicFormatTiff:
        ProbeTiff(f, dpiX, dpiY);
        break;
    case kPicFormatBmp:
        ProbeBmp(f, dpiX, dpiY);
        break;
    default:
        break; // GIF, WebP, PNM and the rest store none
    }
}

namespace {

// The handler that was installed before ours; every message we keep is passed on to it.
QtMessageHandler g_previousHandler = nullptr;

// Many photographs carry a colour profile libpng dislikes; its warning tells the user nothing they
// could act on, so it is dropped. Everything else goes on as before.
void FilterImageWarnings(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (message.contains(QLatin1String("libpng warning: iCCP"))) return;
    if (g_previousHandler) g_previousHandler(type, context, message);
}

} // namespace

void InstallQtImageLibrary() {
    QImageReader::setAllocationLimit(kQtImageAllocationLimitMb);
    // The static initialiser runs only once, so repeated calls do not install FilterImageWarnings
    // as its own previous handler.
    static const bool filterInstalled = [] {
        g_previousHandler = qInstallMessageHandler(FilterImageWarnings);
        return true;
    }();
    (void)filterInstalled;
    TWL_SetBackend(&kQtBackend);
}
