/*
 * Tests the Qt-backed picture library through its TWL_ functions. Pictures are written with Qt's
 * own writers or built byte by byte, then loaded, inspected, saved or passed through the
 * clipboard. The QtImages fixture installs the library once per test and gives each test helpers
 * for writing, loading and comparing pixels. HandPng and HandBmp build small or deliberately
 * inconsistent files that Qt's writers cannot produce. Several tests also run pictures through
 * ImportSrc into a chart, to check scan sizes, sampled cell colours, and the message box shown
 * when a file cannot be read.
 */
#include <QBuffer>
#include <QByteArray>
#include <QClipboard>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QMimeData>

#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "chart/document.h"
#include "convert/imagelib.h"
#include "convert/import.h"
#include "platform/messages.h"
#include "qt/imagelib_qt.h"
#include "resources/library.h"
#include "support/chart_builder.h"
#include "support/test_support.h"

namespace {

// Passed as the owner window of every ImportSrc call.
HWND const kWindow = reinterpret_cast<HWND>(1);

class QtImages : public MqTest {
protected:
    EnvGuard dataGuard{"MARQUETRINE_DATA"};
    // The base setup runs first. The variable is cleared before the language libraries load, and
    // the Qt image library is installed after them. TearDown undoes these steps in reverse,
    // clearing the backend before freeing the libraries.
    void SetUp() override {
        MqTest::SetUp();
        ::unsetenv("MARQUETRINE_DATA");
        ASSERT_TRUE(TW_LoadLanguageLibraries(1));
        InstallQtImageLibrary();
    }
    void TearDown() override {
        TWL_SetBackend(nullptr);
        TW_FreeLibraries();
        MqTest::TearDown();
    }
    // Every test file lives under the test's home folder, so tests do not share files.
    std::string Path(const std::string& name) const { return HomePath(name); }

    // A 7 × 5 picture with a different colour in every pixel.
    static QImage Sample() {
        // Red is x*36 (0 to 216) and green is y*60 (0 to 240), so no two pixels share a colour.
        // Blue runs from 200 down to 200-60-28 = 112, which keeps every channel inside 0..255.
        QImage img(7, 5, QImage::Format_RGB888);
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 7; ++x) img.setPixel(x, y, qRgb(x * 36, y * 60, 200 - x * 10 - y * 7));
        return img;
    }
    // A negative quality leaves the writer's default in place. Only the lossy tests pass one.
    static bool Write(const QImage& img, const std::string& path, const char* format, int quality = -1) {
        QImageWriter w(QString::fromStdString(path), format);
        if (quality >= 0) w.setQuality(quality);
        return w.write(img);
    }
    // A failed open stops the calling test, because ASSERT returns from this helper and gtest
    // records the fatal failure.
    static void WriteBytes(const std::string& path, const QByteArray& bytes) {
        QFile f(QString::fromStdString(path));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // Every load in this file asks for kOrderRGB and passes 0 as the third argument.
    static int Load(const std::string& path, BITMAPHANDLE* bmp) {
        return TWL_LoadBitmap(path.c_str(), bmp, 0, kOrderRGB);
    }
    // Returns the largest single-channel difference over all pixels. For example, a pixel read
    // back as (201, 40, 90) against (200, 40, 90) gives 1. The loaded bitmap must be at least as
    // large as img, because img's size drives the loops.
    static int MaxDiff(const BITMAPHANDLE* bmp, const QImage& img) {
        int worst = 0;
        for (int y = 0; y < img.height(); ++y) {
            for (int x = 0; x < img.width(); ++x) {
                // TWL_GetPixelColor takes the row before the column, the reverse of
                // QImage::pixel(x, y).
                COLORREF c = TWL_GetPixelColor(bmp, y, x);
                QRgb q = img.pixel(x, y);
                worst = std::max({worst, std::abs(GetRValue(c) - qRed(q)), std::abs(GetGValue(c) - qGreen(q)),
                                  std::abs(GetBValue(c) - qBlue(q))});
            }
        }
        return worst;
    }
};

// The standard CRC-32 with the reflected polynomial, which the PNG format requires at the end of
// every chunk.
std::uint32_t Crc32(const QByteArray& data) {
    std::uint32_t crc = 0xFFFFFFFFu;
    for (char ch : data) {
        crc ^= static_cast<std::uint8_t>(ch);
        // 0u - (crc & 1u) is all ones when the low bit is set and zero otherwise, so the
        // polynomial is XORed in without a branch.
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// Big-endian, as PNG stores lengths and sizes. For example, 0x00000102 becomes the bytes 00 00 01
// 02.
QByteArray Be32(std::uint32_t v) {
    QByteArray b(4, '\0');
    for (int i = 0; i < 4; ++i) b[i] = static_cast<char>(v >> (24 - 8 * i));
    return b;
}

QByteArray Chunk(const char* type, const QByteArray& data) {
    QByteArray body = QByteArray(type, 4) + data;
    // The length counts only the data, while the CRC covers the type and the data, so both are
    // computed from different byte ranges.
    return Be32(static_cast<std::uint32_t>(data.size())) + body + Be32(Crc32(body));
}

// A PNG of w × h 8-bit RGB pixels of one colour, made by hand so it holds no resolution chunk.
// `withData` false gives it only a few bytes of pixel data.
QByteArray HandPng(std::uint32_t w, std::uint32_t h, bool withData = true) {
    // The header claims the full w × h even when withData is false, so decoders see a large
    // picture backed by little pixel data.
    QByteArray ihdr = Be32(w) + Be32(h);
    ihdr += QByteArray("\x08\x02\x00\x00\x00", 5);
    QByteArray png("\x89PNG\r\n\x1a\n", 8);
    png += Chunk("IHDR", ihdr);
    QByteArray raw;
    // Each row starts with a filter byte of zero. Without data, only one row of three pixels is
    // written, however large w and h are.
    for (std::uint32_t y = 0; y < (withData ? h : 1); ++y) {
        raw += '\0';
        for (std::uint32_t x = 0; x < (withData ? w : 3); ++x) raw += QByteArray("\x10\x80\xF0", 3);
    }
    // mid(4) drops Qt's four-byte length prefix and keeps the zlib stream that IDAT needs.
    png += Chunk("IDAT", qCompress(raw).mid(4)); // qCompress prefixes the length
    png += Chunk("IEND", {});
    return png;
}

// A BMP header claiming w × h pixels at 24 bits, followed by only `dataBytes` bytes.
QByteArray HandBmp(std::int32_t w, std::int32_t h, int dataBytes, std::int32_t ppm = 0) {
    // BMP stores its numbers little-endian, the reverse of Be32.
    auto le32 = [](std::int32_t v) {
        QByteArray b(4, '\0');
        for (int i = 0; i < 4; ++i) b[i] = static_cast<char>(static_cast<std::uint32_t>(v) >> (8 * i));
        return b;
    };
    auto le16 = [](int v) {
        return QByteArray(1, static_cast<char>(v & 0xFF)) + QByteArray(1, static_cast<char>(v >> 8));
    };
    // Each row is padded to a multiple of 4 bytes. For example, w=1 gives (3+3)&~3 = 4, and
    // w=20000 gives 60000.
    const std::int64_t row = (std::int64_t{w} * 3 + 3) & ~3LL;
    QByteArray b("BM", 2);
    // The file size field is capped at the largest int32. For 20000 × 20000 it is 54 + 60000*20000
    // = 1,200,000,054, which is below the cap.
    b += le32(static_cast<std::int32_t>(std::min<std::int64_t>(54 + row * h, 0x7FFFFFFF)));
    b += le32(0) + le32(54);
    b += le32(40) + le32(w) + le32(h) + le16(1) + le16(24) + le32(0) + le32(0) + le32(ppm) + le32(ppm) +
         le32(0) + le32(0);
    // The pixel bytes actually present, which may be far fewer than the header implies.
    b += QByteArray(dataBytes, '\x40');
    return b;
}

// The library must set Qt's global reader allocation limit when it is installed.
TEST_F(QtImages, AllocationLimitIsSet) {
    EXPECT_EQ(QImageReader::allocationLimit(), kQtImageAllocationLimitMb);
}

// Each lossless format must give back the exact size, 24 bits per pixel, every pixel unchanged,
// and the format that matches the file's extension.
TEST_F(QtImages, LosslessFormatsComeBackExactly) {
    const QImage img = Sample();
    for (const char* fmt : {"png", "bmp", "tiff", "ppm"}) {
        const std::string path = Path(std::string("pic.") + fmt);
        ASSERT_TRUE(Write(img, path, fmt)) << fmt;
        BITMAPHANDLE bmp;
        ASSERT_EQ(Load(path, &bmp), kPicOk) << fmt;
        EXPECT_EQ(+bmp.Width, 7);
        EXPECT_EQ(+bmp.Height, 5);
        EXPECT_EQ(+bmp.BitsPerPixel, 24);
        EXPECT_EQ(MaxDiff(&bmp, img), 0) << fmt;
        EXPECT_EQ(+bmp.OriginalFormat, TWL_FormatFromExtension(path.c_str())) << fmt;
        TWL_FreeBitmap(&bmp);
    }
}

// A single flat colour keeps the compression error small enough to bound at 8 per channel at
// quality 95.
TEST_F(QtImages, LossyFormatsComeBackClose) {
    QImage flat(16, 16, QImage::Format_RGB888);
    flat.fill(qRgb(200, 40, 90));
    for (const char* fmt : {"jpeg", "webp"}) {
        const std::string path = Path(std::string("pic.") + fmt);
        ASSERT_TRUE(Write(flat, path, fmt, 95)) << fmt;
        BITMAPHANDLE bmp;
        ASSERT_EQ(Load(path, &bmp), kPicOk) << fmt;
        EXPECT_EQ(+bmp.Width, 16);
        EXPECT_LE(MaxDiff(&bmp, flat), 8) << fmt;
        TWL_FreeBitmap(&bmp);
    }
}

// Decoding a palette picture must give RGB colours looked up from the palette, not the indices.
TEST_F(QtImages, GifWithPalette) {
    // 2 × 1 pixels: palette red and blue, indices 0 and 1.
    const QByteArray gif("GIF89a\x02\x00\x01\x00\x80\x00\x00"
                         "\xFF\x00\x00\x00\x00\xFF"
                         "\x2C\x00\x00\x00\x00\x02\x00\x01\x00\x00"
                         "\x02\x02\x44\x0A\x00\x3B",
                         35);
    const std::string path = Path("two.gif");
    WriteBytes(path, gif);
    BITMAPHANDLE bmp;
    ASSERT_EQ(Load(path, &bmp), kPicOk);
    EXPECT_EQ(+bmp.Width, 2);
    EXPECT_EQ(TWL_GetPixelColor(&bmp, 0, 0), RGB(255, 0, 0));
    EXPECT_EQ(TWL_GetPixelColor(&bmp, 0, 1), RGB(0, 0, 255));
    EXPECT_EQ(+bmp.XResolution, 0) << "GIF stores no resolution";
    TWL_FreeBitmap(&bmp);
}

// Alpha is blended over white. The half-transparent red (alpha 128) keeps red at 255 and gets
// 255*(255-128)/255 = 127 in green and blue, and a fully transparent pixel becomes pure white.
TEST_F(QtImages, TransparencyIsLaidOverWhite) {
    QImage img(3, 1, QImage::Format_ARGB32);
    img.setPixel(0, 0, qRgba(255, 0, 0, 0));
    img.setPixel(1, 0, qRgba(255, 0, 0, 128));
    img.setPixel(2, 0, qRgba(0, 0, 255, 255));
    const std::string path = Path("alpha.png");
    ASSERT_TRUE(Write(img, path, "png"));
    BITMAPHANDLE bmp;
    ASSERT_EQ(Load(path, &bmp), kPicOk);
    EXPECT_EQ(TWL_GetPixelColor(&bmp, 0, 0), RGB(255, 255, 255));
    EXPECT_EQ(TWL_GetPixelColor(&bmp, 0, 1), RGB(255, 127, 127));
    EXPECT_EQ(TWL_GetPixelColor(&bmp, 0, 2), RGB(0, 0, 255));
    TWL_FreeBitmap(&bmp);

    // A palette with a transparent entry, as GIF-like PNGs have.
    QImage pal(2, 1, QImage::Format_Indexed8);
    // Index 0 is fully transparent, so it must come out white like the ARGB case.
    pal.setColorTable({qRgba(0, 0, 0, 0), qRgba(10, 20, 30, 255)});
    pal.setPixel(0, 0, 0);
    pal.setPixel(1, 0, 1);
    ASSERT_TRUE(Write(pal, Path("pal.png"), "png"));
    ASSERT_EQ(Load(Path("pal.png"), &bmp), kPicOk);
    EXPECT_EQ(TWL_GetPixelColor(&bmp, 0, 0), RGB(255, 255, 255));
    EXPECT_EQ(TWL_GetPixelColor(&bmp, 0, 1), RGB(10, 20, 30));
    TWL_FreeBitmap(&bmp);
}

// Grey and 16-bit pictures are always converted to 24-bit RGB, while OriginalBitsPerPixel keeps
// the depth the file had.
TEST_F(QtImages, GreyAndSixteenBitPicturesBecomeRgb) {
    QImage grey(2, 1, QImage::Format_Grayscale8);
    grey.setPixel(0, 0, qRgb(77, 77, 77));
    grey.setPixel(1, 0, qRgb(200, 200, 200));
    ASSERT_TRUE(Write(grey, Path("grey.png"), "png"));
    BITMAPHANDLE bmp;
    ASSERT_EQ(Load(Path("grey.png"), &bmp), kPicOk);
    EXPECT_EQ(TWL_GetPixelColor(&bmp, 0, 0), RGB(77, 77, 77));
    EXPECT_EQ(TWL_GetPixelColor(&bmp, 0, 1), RGB(200, 200, 200));
    EXPECT_EQ(+bmp.BitsPerPixel, 24);
    EXPECT_EQ(+bmp.OriginalBitsPerPixel, 8);
    TWL_FreeBitmap(&bmp);

    QImage deep(2, 1, QImage::Format_RGBX64);
    // Going from 16 to 8 bits divides by 257. 65535 gives 255 and 32896 = 128*257 gives 128, which
    // matches the 235 check.
    deep.setPixelColor(0, 0, QColor::fromRgba64(65535, 0, 32896, 65535));
    deep.setPixelColor(1, 0, QColor::fromRgba64(257 * 12, 257 * 34, 257 * 56, 65535));
    ASSERT_TRUE(Write(deep, Path("deep.png"), "png"));
    ASSERT_EQ(Load(Path("deep.png"), &bmp), kPicOk);
    EXPECT_EQ(TWL_GetPixelColor(&bmp, 0, 0), RGB(255, 0, 128));
    EXPECT_EQ(TWL_GetPixelColor(&bmp, 0, 1), RGB(12, 34, 56));
    EXPECT_EQ(+bmp.OriginalBitsPerPixel, 64);
    TWL_FreeBitmap(&bmp);

    QImage grey16(1, 1, QImage::Format_Grayscale16);
    grey16.setPixelColor(0, 0, QColor::fromRgba64(257 * 99, 257 * 99, 257 * 99, 65535));
    ASSERT_TRUE(Write(grey16, Path("grey16.png"), "png"));
    ASSERT_EQ(Load(Path("grey16.png"), &bmp), kPicOk);
    EXPECT_EQ(TWL_GetPixelColor(&bmp, 0, 0), RGB(99, 99, 99));
    TWL_FreeBitmap(&bmp);
}

// The stored rotation must be applied on load, and also in the information read without decoding.
TEST_F(QtImages, ExifOrientationIsApplied) {
    // 32 × 16, red on the left half, stored with the instruction to turn it a quarter clockwise.
    QImage img(32, 16, QImage::Format_RGB888);
    img.fill(qRgb(0, 0, 255));
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) img.setPixel(x, y, qRgb(255, 0, 0));
    for (const char* fmt : {"jpeg", "tiff"}) {
        const std::string path = Path(std::string("turned.") + fmt);
        QImageWriter w(QString::fromStdString(path), fmt);
        // A format whose writer cannot store a transformation is skipped, not failed.
        if (!w.supportsOption(QImageIOHandler::ImageTransformation)) continue;
        w.setTransformation(QImageIOHandler::TransformationRotate90);
        w.setQuality(100);
        ASSERT_TRUE(w.write(img)) << fmt;
        BITMAPHANDLE bmp;
        ASSERT_EQ(Load(path, &bmp), kPicOk) << fmt;
        // Turning a quarter swaps the sides, so 32 × 16 becomes 16 wide and 32 tall.
        EXPECT_EQ(+bmp.Width, 16) << fmt;
        EXPECT_EQ(+bmp.Height, 32) << fmt;
        // Turned clockwise, the left half becomes the top half.
        EXPECT_GT(GetRValue(TWL_GetPixelColor(&bmp, 4, 8)), 200) << fmt;
        EXPECT_GT(GetBValue(TWL_GetPixelColor(&bmp, 28, 8)), 200) << fmt;
        FILEINFO info;
        ASSERT_EQ(TWL_FileInfo(path.c_str(), &info), kPicOk);
        EXPECT_EQ(info.Width, 16) << fmt;
        EXPECT_EQ(info.Height, 32) << fmt;
        TWL_FreeBitmap(&bmp);
    }
}

// A resolution is reported only when the file stores one. Formats that store none, and files that
// store none, report 0.
TEST_F(QtImages, ResolutionOnlyWhenTheFileHasOne) {
    QImage img = Sample();
    // 11811 dots per metre × 0.0254 m per inch = 300.0 dpi. 5906 × 0.0254 = 150.01, which comes
    // back as 150.
    img.setDotsPerMeterX(11811); // 300 dpi
    img.setDotsPerMeterY(5906);  // 150 dpi
    for (const char* fmt : {"png", "jpeg", "bmp", "tiff"}) {
        const std::string path = Path(std::string("res.") + fmt);
        ASSERT_TRUE(Write(img, path, fmt)) << fmt;
        BITMAPHANDLE bmp;
        ASSERT_EQ(Load(path, &bmp), kPicOk) << fmt;
        EXPECT_EQ(+bmp.XResolution, 300) << fmt;
        EXPECT_EQ(+bmp.YResolution, 150) << fmt;
        TWL_FreeBitmap(&bmp);
    }
    // These writers drop the resolution, so the value set on img must not appear.
    for (const char* fmt : {"webp", "ppm"}) {
        const std::string path = Path(std::string("res.") + fmt);
        ASSERT_TRUE(Write(img, path, fmt)) << fmt;
        BITMAPHANDLE bmp;
        ASSERT_EQ(Load(path, &bmp), kPicOk) << fmt;
        EXPECT_EQ(+bmp.XResolution, 0) << fmt << " stores none";
        EXPECT_EQ(+bmp.YResolution, 0) << fmt;
        TWL_FreeBitmap(&bmp);
    }
    // Qt's writer is bypassed here, so the PNG has no resolution chunk at all.
    WriteBytes(Path("plain.png"), HandPng(3, 2));
    BITMAPHANDLE bmp;
    ASSERT_EQ(Load(Path("plain.png"), &bmp), kPicOk);
    EXPECT_EQ(+bmp.XResolution, 0) << "no pHYs chunk";
    // Row 1, column 2 of the 3 × 2 picture, which has the colour HandPng writes everywhere.
    EXPECT_EQ(TWL_GetPixelColor(&bmp, 1, 2), RGB(0x10, 0x80, 0xF0));
    TWL_FreeBitmap(&bmp);
    // One pixel padded to one 4-byte row, with a resolution field of zero that must read as
    // unknown.
    WriteBytes(Path("zero.bmp"), HandBmp(1, 1, 4, 0));
    ASSERT_EQ(Load(Path("zero.bmp"), &bmp), kPicOk);
    EXPECT_EQ(+bmp.XResolution, 0) << "a BMP saying 0 pixels per metre";
    TWL_FreeBitmap(&bmp);
}

// With no resolution in the file, the import sizes the scan by the size rule. The height, 152.424,
// is exactly half the width for 600 rows against 1200, so both axes use the same scale.
TEST_F(QtImages, UnknownResolutionUsesTheSizeRule) {
    // 1200 × 600 without resolution: 100 dpi, so 304.848 mm wide.
    WriteBytes(Path("big.png"), HandPng(1200, 600));
    TestChart c = MakeChart(10, 10, 1);
    ASSERT_TRUE(ImportSrc(kWindow, c.Header(), kImportFromFile, Path("big.png")));
    double w = 0, h = 0;
    ASSERT_TRUE(GetImportScanSize(c.Header(), 1, &w, &h));
    EXPECT_NEAR(w, 304.848, 1e-9);
    EXPECT_NEAR(h, 152.424, 1e-9);
}

// Every broken file must fail with a negative code, leave hData zero and leak no global memory
// block. Through the import, it must produce exactly one message that names the file.
TEST_F(QtImages, BadFilesGetAMessageAndANegativeResult) {
    struct Case {
        const char* name;
        QByteArray bytes;
    };
    // A real PNG large enough that cutting it in half leaves a cut through its pixel data.
    QByteArray good;
    {
        QBuffer b(&good);
        b.open(QIODevice::WriteOnly);
        QImage big(300, 300, QImage::Format_RGB888);
        big.fill(qRgb(1, 2, 3));
        // The scattered red pixels stop the 300 × 300 picture from being a single flat colour.
        for (int i = 0; i < 300; ++i) big.setPixel(i, (i * 7) % 300, qRgb(i % 256, 0, 0));
        ASSERT_TRUE(QImageWriter(&b, "png").write(big));
    }
    QByteArray jpeg;
    {
        QBuffer b(&jpeg);
        b.open(QIODevice::WriteOnly);
        ASSERT_TRUE(QImageWriter(&b, "jpeg").write(Sample().scaled(200, 200)));
    }
    // Each format is written from the same 120 × 90 picture, and every truncated case below keeps
    // half of its file.
    auto written = [](const char* fmt) {
        QByteArray bytes;
        QBuffer b(&bytes);
        b.open(QIODevice::WriteOnly);
        QImage img = Sample().scaled(120, 90);
        EXPECT_TRUE(QImageWriter(&b, fmt).write(img)) << fmt;
        return bytes;
    };
    const QByteArray tiff = written("tiff"), webp = written("webp"), bmpFile = written("bmp"),
                     ppm = written("ppm");
    // Besides truncations, the cases cover noise, an empty file, bare headers, headers claiming
    // sizes beyond the allocation limit, headers with too little pixel data, and zero or negative
    // dimensions.
    const Case cases[] = {
        {"truncated.tif", tiff.left(tiff.size() / 2)},
        {"truncated.webp", webp.left(webp.size() / 2)},
        {"truncated.bmp", bmpFile.left(bmpFile.size() / 2)},
        {"truncated.ppm", ppm.left(ppm.size() / 2)},
        {"truncated.gif", QByteArray("GIF89a\x02\x00\x01\x00\x80\x00\x00\xFF\x00\x00\x00\x00\xFF\x2C", 20)},
        {"noise.png", QByteArray(300, '\x5A')},
        {"empty.png", QByteArray()},
        {"truncated.png", good.left(good.size() / 2)},
        {"header-only.png", good.left(40)},
        {"truncated.jpg", jpeg.left(jpeg.size() / 3)},
        {"huge.png", HandPng(20000, 20000, false)},
        {"huge.bmp", HandBmp(20000, 20000, 100)},
        {"enormous.png", HandPng(60000, 60000, false)},
        {"nodata.png", HandPng(3000, 3000, false)},
        {"short.bmp", HandBmp(3000, 3000, 100)},
        {"zero.png", HandPng(0, 5, false)},
        {"negative.bmp", HandBmp(-5, 0, 10)},
    };
    // The same path is written again for each case, so each load reads only that case's bytes.
    for (const Case& k : cases) {
        const std::string path = Path(k.name);
        WriteBytes(path, k.bytes);
        BITMAPHANDLE bmp;
        // The global block count is taken just before the load, so any block the failed load
        // leaves behind shows as a difference.
        const std::size_t blocks = GlobalLiveBlocks();
        const int rc = Load(path, &bmp);
        EXPECT_LT(rc, 0) << k.name;
        // A failed load must not leave any pixel memory attached.
        EXPECT_EQ(+bmp.hData, 0u) << k.name;
        EXPECT_EQ(GlobalLiveBlocks(), blocks) << k.name;

        // Through the import: a message naming the file, and no import.
        TestChart c = MakeChart(5, 5, 1);
        ui.boxes.clear();
        EXPECT_FALSE(ImportSrc(kWindow, c.Header(), kImportFromFile, path)) << k.name;
        ASSERT_EQ(ui.boxes.size(), 1u) << k.name;
        EXPECT_NE(ui.boxes[0].text.find(path), std::string::npos) << k.name;
        // The message must start with the error text for that code. rc = -3, for example, selects
        // IDS_PICTURE_ERROR + 3. rfind(..., 0) == 0 tests for a prefix.
        EXPECT_EQ(ui.boxes[0].text.rfind(twLoadStringNum(IDS_PICTURE_ERROR - rc), 0), 0u)
            << k.name << ": " << ui.boxes[0].text;
        EXPECT_EQ(+c->nImports, 0);
    }
    BITMAPHANDLE bmp;
    // Of all the cases, only these two are checked for the exact too-large code, and a missing
    // file for not-found.
    EXPECT_EQ(Load(Path("huge.png"), &bmp), kPicErrTooLarge);
    EXPECT_EQ(Load(Path("huge.bmp"), &bmp), kPicErrTooLarge);
    EXPECT_EQ(Load(Path("missing.png"), &bmp), kPicErrFileNotFound);
    // Loading a folder must also fail.
    EXPECT_LT(Load(home(), &bmp), 0) << "a folder";
}

// A 1 × 1 picture spread over a 3 × 3 chart must give every cell that one colour, both as a mean
// and with exact sampling.
TEST_F(QtImages, OnePixelPicture) {
    QImage one(1, 1, QImage::Format_RGB888);
    one.setPixel(0, 0, qRgb(5, 6, 7));
    ASSERT_TRUE(Write(one, Path("one.png"), "png"));
    TestChart c = MakeChart(3, 3, 1);
    ASSERT_TRUE(ImportSrc(kWindow, c.Header(), kImportFromFile, Path("one.png")));
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x) {
            // The column comes before the row here, the opposite of TWL_GetPixelColor.
            EXPECT_EQ(GetCellImportMeanColor(c.Header(), nullptr, 0, x, y), RGB(5, 6, 7));
            EXPECT_EQ(GetCellImportColor(c.Header(), nullptr, 0, x, y, kSampleExact), RGB(5, 6, 7));
        }
}

// File information comes from the header alone. SizeDisk must equal the file size Qt reports.
TEST_F(QtImages, FileInfoWithoutDecoding) {
    ASSERT_TRUE(Write(Sample(), Path("info.png"), "png"));
    FILEINFO info;
    ASSERT_EQ(TWL_FileInfo(Path("info.png").c_str(), &info), kPicOk);
    EXPECT_EQ(info.Format, kPicFormatPng);
    EXPECT_EQ(info.Width, 7);
    EXPECT_EQ(info.Height, 5);
    EXPECT_EQ(info.SizeDisk,
              static_cast<std::uint64_t>(QFile(QString::fromStdString(Path("info.png"))).size()));
    WriteBytes(Path("huge.png"), HandPng(20000, 20000, false));
    // This file has far too few pixel bytes to decode and exceeds the load limit, yet its header
    // still answers.
    ASSERT_EQ(TWL_FileInfo(Path("huge.png").c_str(), &info), kPicOk) << "information needs no pixels";
    EXPECT_EQ(info.Width, 20000);
    EXPECT_EQ(TWL_FileInfo(Path("none.png").c_str(), &info), kPicErrFileNotFound);
}

// With kPicFormatAuto, the extension chooses the format. Every written file must load back,
// exactly except for JPEG.
TEST_F(QtImages, SavingByExtension) {
    BITMAPHANDLE bmp;
    ASSERT_EQ(TWL_CreateBitmap(&bmp, 4, 3, 24), kPicOk);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x) TWL_PutPixelColor(&bmp, y, x, RGB(x * 60, y * 100, 33));
    // 240 dpi is set on the bitmap so the PNG check after the loop can find it in the file.
    bmp.XResolution = bmp.YResolution = 240;
    // Saved at quality 100. Only s.jpg is given a tolerance, and WebP is held to an exact match.
    for (const char* name : {"s.png", "s.bmp", "s.tif", "s.ppm", "s.webp", "s.jpg"}) {
        const std::string path = Path(name);
        ASSERT_EQ(TWL_SaveBitmap(path.c_str(), &bmp, kPicFormatAuto, 24, 100), kPicOk) << name;
        BITMAPHANDLE back;
        ASSERT_EQ(Load(path, &back), kPicOk) << name;
        EXPECT_EQ(+back.Width, 4);
        const bool lossy = std::string(name) == "s.jpg";
        int worst = 0;
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 4; ++x) {
                COLORREF a = TWL_GetPixelColor(&bmp, y, x), b = TWL_GetPixelColor(&back, y, x);
                worst =
                    std::max({worst, std::abs(GetRValue(a) - GetRValue(b)),
                              std::abs(GetGValue(a) - GetGValue(b)), std::abs(GetBValue(a) - GetBValue(b))});
            }
        // Only JPEG gets the tolerance of 80 per channel. Every other format must match exactly.
        EXPECT_LE(worst, lossy ? 80 : 0) << name; // 4 × 3 pixels of strong colour edges
        TWL_FreeBitmap(&back);
    }
    BITMAPHANDLE back;
    ASSERT_EQ(Load(Path("s.png"), &back), kPicOk);
    EXPECT_EQ(+back.XResolution, 240) << "the resolution is written";
    TWL_FreeBitmap(&back);
    // Unknown stays unknown: the writer's own default is not left in the file.
    bmp.XResolution = bmp.YResolution = 0;
    for (const char* name : {"u.png", "u.jpg", "u.bmp"}) {
        ASSERT_EQ(TWL_SaveBitmap(Path(name).c_str(), &bmp, kPicFormatAuto, 24, 0), kPicOk) << name;
        ASSERT_EQ(Load(Path(name), &back), kPicOk) << name;
        EXPECT_EQ(+back.XResolution, 0) << name;
        EXPECT_EQ(+back.YResolution, 0) << name;
        TWL_FreeBitmap(&back);
    }
    // GIF cannot be saved. The call fails with kPicErrFormat and must not leave a file behind.
    EXPECT_EQ(TWL_SaveBitmap(Path("s.gif").c_str(), &bmp, kPicFormatAuto, 24, 0), kPicErrFormat);
    EXPECT_FALSE(QFile::exists(QString::fromStdString(Path("s.gif"))));
    HGLOBAL mem = 0;
    // Saving to memory returns a global block that the caller frees. It is locked here only to
    // check the PNG signature.
    ASSERT_EQ(TWL_SaveBitmapMemory(&mem, &bmp, kPicFormatPng, 24, 0), kPicOk);
    {
        GlobalLockGuard<const char> p(mem);
        EXPECT_EQ(QByteArray(p.get(), 4), QByteArray("\x89PNG", 4));
    }
    GlobalFree(mem);
    // The rows are written top first whatever the order in memory.
    ASSERT_EQ(TWL_ChangeBitmapViewPerspective(&bmp, kBottomLeft), kPicOk);
    ASSERT_EQ(TWL_SaveBitmap(Path("flip.png").c_str(), &bmp, kPicFormatAuto, 24, 0), kPicOk);
    ASSERT_EQ(Load(Path("flip.png"), &back), kPicOk);
    EXPECT_EQ(TWL_GetPixelColor(&back, 2, 1), RGB(60, 200, 33));
    TWL_FreeBitmap(&back);
    TWL_FreeBitmap(&bmp);
}

// With no Qt application object, the clipboard reads as empty and a copy from it fails.
TEST_F(QtImages, ClipboardNeedsAnApplication) {
    if (QCoreApplication::instance()) GTEST_SKIP() << "an application exists already";
    EXPECT_EQ(TWL_ClipboardReady(), kClipboardEmpty);
    BITMAPHANDLE bmp;
    EXPECT_EQ(TWL_CopyFromClipboard(&bmp), kPicErrClipboard);
}

// Reading from and writing to the clipboard works through an offscreen QGuiApplication. A
// clipboard import is saved to the path queued in ui.files and becomes a file import.
TEST_F(QtImages, ClipboardPictures) {
    if (QCoreApplication::instance()) GTEST_SKIP() << "an application exists already";
    // The application lives for this test only: destroyed at exit, it would outlive Qt's own state.
    static int argc = 1;
    static char name[] = "mq_tests_qt";
    static char* argv[] = {name, nullptr};
    EnvGuard platform("QT_QPA_PLATFORM");
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1); // also when the program is run by hand
    QGuiApplication app(argc, argv);
    // The clipboard is cleared first, so leftover content cannot change the first answer.
    QClipboard* cb = QGuiApplication::clipboard();
    cb->clear();
    EXPECT_EQ(TWL_ClipboardReady(), kClipboardEmpty);
    cb->setText("not a picture");
    EXPECT_EQ(TWL_ClipboardReady(), kClipboardOther);
    QImage img(2, 2, QImage::Format_ARGB32);
    img.fill(qRgba(0, 0, 0, 0));
    img.setPixel(1, 1, qRgba(10, 200, 30, 255));
    cb->setImage(img);
    // Plain text reads as other content, and only an image counts as a picture.
    ASSERT_EQ(TWL_ClipboardReady(), kClipboardPicture);
    BITMAPHANDLE bmp;
    ASSERT_EQ(TWL_CopyFromClipboard(&bmp), kPicOk);
    // The transparent pixel is laid over white, as when loading files.
    EXPECT_EQ(TWL_GetPixelColor(&bmp, 0, 0), RGB(255, 255, 255));
    EXPECT_EQ(TWL_GetPixelColor(&bmp, 1, 1), RGB(10, 200, 30));

    TWL_PutPixelColor(&bmp, 0, 0, RGB(1, 2, 3));
    ASSERT_EQ(TWL_CopyToClipboard(&bmp), kPicOk);
    EXPECT_EQ(cb->image().pixel(0, 0), qRgb(1, 2, 3));
    TWL_FreeBitmap(&bmp);

    // Imported from the clipboard and saved, it becomes a file import.
    TestChart c = MakeChart(2, 2, 1);
    // The import saves the pasted picture under this queued path, which is why the file must exist
    // afterwards.
    ui.files.push_back(Path("pasted.png"));
    ASSERT_TRUE(ImportSrc(kWindow, c.Header(), kImportFromClipboard, ""));
    ASSERT_TRUE(QFile::exists(QString::fromStdString(Path("pasted.png"))));
    // Cell (1, 1) of the 2 × 2 chart takes the picture's single opaque pixel.
    EXPECT_EQ(GetCellImportAliasColor(c.Header(), nullptr, 0, 1, 1), RGB(10, 200, 30));
    cb->clear();
}

// A JPEG with a damaged Huffman table once made the header probe read an undefined pixel format.
TEST_F(QtImages, DamagedJpegHeaderIsAnsweredSafely) {
    // The file is read from the source tree and must exist, or the test stops.
    const std::string path = std::string(MQ_TEST_SOURCE_DIR) + "/fuzz/corpus/picture/damaged_huffman.jpg";
    ASSERT_TRUE(QFile::exists(QString::fromStdString(path)));
    FILEINFO info;
    const int r = TWL_FileInfo(path.c_str(), &info);
    // The header probe must either succeed with a bit depth in 0..64 or fail with a negative code.
    if (r == 1) {
        EXPECT_GE(info.BitsPerPixel, 0);
        EXPECT_LE(info.BitsPerPixel, 64);
    } else {
        EXPECT_LT(r, 0);
    }
    // Zero-initialised, so a failed load leaves nothing to free.
    BITMAPHANDLE bmp{};
    const int loaded = TWL_LoadBitmap(path.c_str(), &bmp, 0, 1);
    if (loaded == 1)
        TWL_FreeBitmap(&bmp);
    else
        EXPECT_LT(loaded, 0);
}

} // namespace
