// The convert command on the sample photograph saved in every picture format the program reads.
// Lossless copies must give exactly the chart of the PNG; lossy ones a chart whose colours follow
// the picture; transparency, grey, palette, 16-bit and EXIF-turned pictures what they show.
#include <array>
#include <cstdlib>
#include <filesystem>
#include <numeric>
#include <optional>
#include <string>

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QColorSpace>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QString>
#include <QTransform>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "support/test_support.h"

namespace {

namespace fs = std::filesystem;

fs::path SourceDir() {
    return fs::path(__FILE__).parent_path().parent_path().parent_path();
}

const QImage& Photo() {
    static const QImage photo = [] {
        QImage img = QImage(QString::fromStdString((SourceDir() / "samples" / "chelsea.png").string()))
                         .convertToFormat(QImage::Format_RGB888);
        // Its colour profile would be written into every copy, where libpng warns about it.
        img.setColorSpace(QColorSpace());
        return img;
    }();
    return photo;
}

// At size mode 0 (about 2380 cells) the 451 × 300 photograph makes a chart of 60 × 40 cells.
constexpr int kChartW = 60, kChartH = 40;
constexpr int kPreviewCell = 8;

QByteArray Encode(const QImage& img, const char* format, int quality = -1) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    if (quality >= 0) writer.setQuality(quality);
    if (!writer.write(img)) return {};
    return bytes;
}

void Put16(std::string& s, int v) {
    s += char(v & 0xFF);
    s += char((v >> 8) & 0xFF);
}

// A GIF of an indexed picture. The codes are written without compression: 9 bits each, with a
// clear code often enough that the decoder's table never needs wider codes.
std::string EncodeGif(const QImage& indexed) {
    const int w = indexed.width(), h = indexed.height();
    std::string out = "GIF89a";
    Put16(out, w);
    Put16(out, h);
    out += char(0xF7); // a global table of 256 colours
    out += '\0';
    out += '\0';
    const QList<QRgb> table = indexed.colorTable();
    for (int i = 0; i < 256; ++i) {
        const QRgb c = i < table.size() ? table[i] : 0;
        out += char(qRed(c));
        out += char(qGreen(c));
        out += char(qBlue(c));
    }
    out += ',';
    Put16(out, 0);
    Put16(out, 0);
    Put16(out, w);
    Put16(out, h);
    out += '\0';
    out += char(8); // minimum code size

    std::string codes;
    std::uint32_t acc = 0;
    int bits = 0;
    auto put = [&](int code) {
        acc |= std::uint32_t(code) << bits;
        bits += 9;
        while (bits >= 8) {
            codes += char(acc & 0xFF);
            acc >>= 8;
            bits -= 8;
        }
    };
    int sinceClear = 0;
    put(256);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            if (sinceClear == 250) {
                put(256);
                sinceClear = 0;
            }
            put(indexed.pixelIndex(x, y));
            ++sinceClear;
        }
    put(257);
    if (bits > 0) codes += char(acc & 0xFF);
    for (std::size_t at = 0; at < codes.size(); at += 255) {
        const std::size_t n = std::min<std::size_t>(255, codes.size() - at);
        out += char(n);
        out += codes.substr(at, n);
    }
    out += '\0';
    out += ';';
    return out;
}

// A JPEG with an EXIF orientation, put right after its JFIF segment.
std::string WithExifOrientation(const QByteArray& jpeg, int orientation) {
    std::string s(jpeg.constData(), std::size_t(jpeg.size()));
    std::size_t at = 2;
    if (s.size() > 6 && std::uint8_t(s[2]) == 0xFF && std::uint8_t(s[3]) == 0xE0)
        at = 4 + ((std::uint8_t(s[4]) << 8) | std::uint8_t(s[5]));
    std::string tiff("MM\0\x2A\0\0\0\x08", 8); // big-endian, first directory at 8
    tiff += std::string("\0\x01", 2);          // one entry: orientation, a short
    tiff += std::string("\x01\x12\0\x03\0\0\0\x01", 8);
    tiff += char(0);
    tiff += char(orientation);
    tiff += std::string(2, '\0');
    tiff += std::string(4, '\0'); // no further directory
    const std::string body = std::string("Exif\0\0", 6) + tiff;
    std::string segment("\xFF\xE1", 2);
    segment += char((body.size() + 2) >> 8);
    segment += char((body.size() + 2) & 0xFF);
    return s.insert(at, segment + body);
}

struct PngHeader {
    int depth = 0, colourType = -1;
};

PngHeader ReadPngHeader(const std::string& bytes) {
    PngHeader h;
    if (bytes.size() >= 26 && bytes.compare(12, 4, "IHDR") == 0) {
        h.depth = std::uint8_t(bytes[24]);
        h.colourType = std::uint8_t(bytes[25]);
    }
    return h;
}

// Mean colour of each of cols × rows equal blocks of a picture.
using Means = std::vector<std::array<double, 3>>;
constexpr int kBlockCols = 6, kBlockRows = 4;

Means BlockMeans(const QImage& src) {
    const QImage img = src.convertToFormat(QImage::Format_RGB888);
    Means m(kBlockCols * kBlockRows, {0, 0, 0});
    std::vector<int> n(m.size(), 0);
    for (int y = 0; y < img.height(); ++y) {
        const uchar* row = img.constScanLine(y);
        const int by = y * kBlockRows / img.height();
        for (int x = 0; x < img.width(); ++x) {
            const std::size_t b = std::size_t(by * kBlockCols + x * kBlockCols / img.width());
            for (int c = 0; c < 3; ++c) m[b][std::size_t(c)] += row[3 * x + c];
            ++n[b];
        }
    }
    for (std::size_t b = 0; b < m.size(); ++b)
        for (double& v : m[b]) v /= std::max(1, n[b]);
    return m;
}

// The largest difference of one channel's mean in one block.
double WorstBlock(const Means& a, const Means& b) {
    double worst = 0;
    for (std::size_t i = 0; i < a.size(); ++i)
        for (std::size_t c = 0; c < 3; ++c) worst = std::max(worst, std::abs(a[i][c] - b[i][c]));
    return worst;
}

// A chart of 30 threads follows the picture's block colours this closely (about 6 is usual); the
// photograph upside down is 46 off.
constexpr double kBlockTolerance = 12;

struct Outcome {
    int code = -1;
    std::string err;
    int width = 0, height = 0;
    unsigned long long stitches = 0;
    std::string preview; // the preview's bytes
    QImage previewImage;
};

class ConvertFormats : public MqTest {
protected:
    static std::string Q(const std::string& s) { return "'" + s + "'"; }

    // Writes the picture's file; the path, or "" when the encoder failed.
    std::string Save(const std::string& name, const std::string& bytes) {
        if (bytes.empty()) return {};
        const std::string path = HomePath(name);
        WriteFile(path, bytes);
        return path;
    }
    std::string Save(const std::string& name, const QByteArray& bytes) {
        return Save(name, std::string(bytes.constData(), std::size_t(bytes.size())));
    }

    Outcome Convert(const std::string& picture, const std::string& options = "--size-mode 0") {
        Outcome o;
        const std::string stem = fs::path(picture).filename().string();
        const std::string chart = HomePath(stem + ".mqa"), preview = HomePath(stem + "-preview.png");
        const CommandResult r = RunProgram(MQ_CLI_PATH, "convert " + Q(picture) + " -o " + Q(chart) + " " +
                                                            options + " --png " + Q(preview));
        o.code = r.code;
        o.err = r.err;
        if (r.code != 0) return o;
        const CommandResult info = RunProgram(MQ_CLI_PATH, "info --json " + Q(chart));
        EXPECT_EQ(info.code, 0) << info.err;
        const nlohmann::json j = nlohmann::json::parse(info.out, nullptr, false);
        EXPECT_FALSE(j.is_discarded()) << info.out;
        if (j.is_discarded()) return o;
        o.width = j["wWidth"].get<int>();
        o.height = j["wHeight"].get<int>();
        for (const auto& c : j["stitchCounts"]) o.stitches += c.get<unsigned long long>();
        o.preview = ReadFile(preview);
        o.previewImage.loadFromData(reinterpret_cast<const uchar*>(o.preview.data()), int(o.preview.size()),
                                    "PNG");
        EXPECT_EQ(o.previewImage.width(), o.width * kPreviewCell) << "8 pixels a cell";
        EXPECT_EQ(o.previewImage.height(), o.height * kPreviewCell) << "8 pixels a cell";
        return o;
    }

    // The chart of the photograph saved as a PNG, made once for all tests.
    const Outcome& Reference() {
        static std::optional<Outcome> ref;
        if (!ref) {
            const Outcome o = Convert(Save("reference.png", Encode(Photo(), "png")));
            EXPECT_EQ(o.code, 0) << o.err;
            ref = o;
        }
        return *ref;
    }

    // A full-colour chart of the photograph from `picture`: the usual size, every cell stitched,
    // and colours that follow `shown` (what the picture should decode to).
    Outcome ExpectPhotoChart(const std::string& picture, const QImage& shown) {
        EXPECT_FALSE(picture.empty()) << "the test could not write the picture";
        if (picture.empty()) return {};
        Outcome o = Convert(picture);
        EXPECT_EQ(o.code, 0) << o.err;
        EXPECT_EQ(o.width, kChartW);
        EXPECT_EQ(o.height, kChartH);
        EXPECT_EQ(o.stitches, unsigned(kChartW * kChartH));
        if (!o.previewImage.isNull()) {
            EXPECT_LE(WorstBlock(BlockMeans(o.previewImage), BlockMeans(shown)), kBlockTolerance);
        }
        return o;
    }

    // A lossless copy gives the very chart of the PNG.
    void ExpectSameAsPng(const std::string& picture) {
        const Outcome o = ExpectPhotoChart(picture, Photo());
        const Outcome& ref = Reference();
        ASSERT_FALSE(ref.preview.empty());
        EXPECT_TRUE(o.preview == ref.preview) << picture << " gives another chart than the PNG";
    }
};

TEST_F(ConvertFormats, PngIsTheReference) {
    ASSERT_FALSE(Photo().isNull()) << "samples/chelsea.png";
    ASSERT_EQ(Photo().width(), 451);
    ASSERT_EQ(Photo().height(), 300);
    const Outcome& ref = Reference();
    ASSERT_EQ(ref.code, 0) << ref.err;
    EXPECT_EQ(ref.width, kChartW);
    EXPECT_EQ(ref.height, kChartH);
    EXPECT_EQ(ref.stitches, unsigned(kChartW * kChartH));
    EXPECT_LE(WorstBlock(BlockMeans(ref.previewImage), BlockMeans(Photo())), kBlockTolerance);
    // The comparison can tell pictures apart: the photograph upside down is far off.
    EXPECT_GT(WorstBlock(BlockMeans(ref.previewImage), BlockMeans(Photo().mirrored(true, true))),
              2 * kBlockTolerance);
}

TEST_F(ConvertFormats, LosslessFormatsGiveThePngsChart) {
    const QByteArray bmp = Encode(Photo(), "bmp");
    ASSERT_TRUE(bmp.startsWith("BM"));
    ExpectSameAsPng(Save("photo.bmp", bmp));

    const QByteArray tiff = Encode(Photo(), "tiff");
    ASSERT_TRUE(tiff.startsWith("II") || tiff.startsWith("MM"));
    ExpectSameAsPng(Save("photo.tif", tiff));

    const QByteArray ppm = Encode(Photo(), "ppm");
    ASSERT_TRUE(ppm.startsWith("P6")) << "binary PPM";
    ExpectSameAsPng(Save("photo.ppm", ppm));

    // 16 bits a channel, each value v stored as v × 257, reads back as v.
    const QByteArray png16 = Encode(Photo().convertToFormat(QImage::Format_RGBX64), "png");
    const PngHeader h16 = ReadPngHeader(png16.toStdString());
    ASSERT_EQ(h16.depth, 16);
    ExpectSameAsPng(Save("photo16.png", png16));
}

TEST_F(ConvertFormats, LossyJpegAndWebp) {
    const QByteArray jpeg = Encode(Photo(), "jpeg", 85);
    ASSERT_TRUE(jpeg.startsWith("\xFF\xD8"));
    ExpectPhotoChart(Save("photo.jpg", jpeg), Photo());

    const QByteArray webp = Encode(Photo(), "webp", 80);
    ASSERT_TRUE(webp.startsWith("RIFF") && webp.mid(8, 4) == "WEBP") << "the WebP plugin is missing";
    ExpectPhotoChart(Save("photo.webp", webp), Photo());
}

TEST_F(ConvertFormats, PalettePictures) {
    const QImage indexed = Photo().convertToFormat(QImage::Format_Indexed8);
    ASSERT_LE(indexed.colorCount(), 256);
    const QImage shown = indexed.convertToFormat(QImage::Format_RGB888);

    const std::string gif = EncodeGif(indexed);
    const Outcome fromGif = ExpectPhotoChart(Save("photo.gif", gif), shown);

    const QByteArray png = Encode(indexed, "png");
    ASSERT_EQ(ReadPngHeader(png.toStdString()).colourType, 3) << "a palette PNG";
    const Outcome fromPng = ExpectPhotoChart(Save("palette.png", png), shown);
    // Both decode to the same colours, so to the same chart.
    EXPECT_TRUE(!fromGif.preview.empty() && fromGif.preview == fromPng.preview);
}

TEST_F(ConvertFormats, GreyPictures) {
    const QImage grey = Photo().convertToFormat(QImage::Format_Grayscale8);

    const QByteArray pgm = Encode(grey, "pgm");
    ASSERT_TRUE(pgm.startsWith("P5")) << "binary PGM";
    const Outcome fromPgm = ExpectPhotoChart(Save("photo.pgm", pgm), grey);

    const QByteArray png = Encode(grey, "png");
    const PngHeader h = ReadPngHeader(png.toStdString());
    ASSERT_EQ(h.colourType, 0) << "a grey PNG";
    ASSERT_EQ(h.depth, 8);
    const Outcome fromPng = ExpectPhotoChart(Save("grey.png", png), grey);
    EXPECT_TRUE(!fromPgm.preview.empty() && fromPgm.preview == fromPng.preview);
    // Grey in, threads close to grey out: no block leans towards a colour.
    for (const auto& b : BlockMeans(fromPng.previewImage)) {
        EXPECT_LE(std::abs(b[0] - b[1]), 12.0);
        EXPECT_LE(std::abs(b[1] - b[2]), 12.0);
    }
}

TEST_F(ConvertFormats, TransparencyIsLaidOverWhite) {
    // 400 × 300 pixels on 40 × 30 cells: 10 pixels a cell. Cells 0..19 of every row lie on fully
    // transparent pixels; the right half's top third is half-transparent black; the rest is the
    // photograph, kept off pure white so that no opaque cell looks like the background.
    QImage rgba = Photo().scaled(400, 300).convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 400; ++x) {
            const QRgb c = rgba.pixel(x, y);
            if (x < 200)
                rgba.setPixel(x, y, qRgba(qRed(c), qGreen(c), qBlue(c), 0));
            else if (y < 100)
                rgba.setPixel(x, y, qRgba(0, 0, 0, 128));
            else
                rgba.setPixel(x, y, qRgba(std::min(qRed(c), 254), qGreen(c), qBlue(c), 255));
        }
    const QByteArray png = Encode(rgba, "png");
    ASSERT_EQ(ReadPngHeader(png.toStdString()).colourType, 6) << "an RGBA PNG";
    const Outcome o = Convert(Save("alpha.png", png), "--size 40x30 --background white");
    ASSERT_EQ(o.code, 0) << o.err;
    EXPECT_EQ(o.width, 40);
    EXPECT_EQ(o.height, 30);
    EXPECT_EQ(o.stitches, 600u) << "the transparent half is white, so left empty";
    ASSERT_FALSE(o.previewImage.isNull());
    // Half-transparent black over white is a middle grey (127).
    double sum[3] = {0, 0, 0};
    const QImage band = o.previewImage.copy(20 * kPreviewCell, 0, 20 * kPreviewCell, 10 * kPreviewCell)
                            .convertToFormat(QImage::Format_RGB888);
    for (int y = 0; y < band.height(); ++y)
        for (int x = 0; x < band.width(); ++x)
            for (int c = 0; c < 3; ++c) sum[c] += band.constScanLine(y)[3 * x + c];
    for (double s : sum) EXPECT_NEAR(s / (band.width() * band.height()), 127.0, 20.0);
}

TEST_F(ConvertFormats, ExifOrientationTurnsTheChart) {
    // Stored turned a quarter left; orientation 6 asks for a quarter right to show it upright.
    const QImage stored = Photo().transformed(QTransform().rotate(-90));
    ASSERT_EQ(stored.width(), 300);
    const QByteArray plain = Encode(stored, "jpeg", 90);
    ASSERT_FALSE(plain.isEmpty());
    const std::string turnedPath = Save("turned.jpg", WithExifOrientation(plain, 6));
    {
        QImageReader check(QString::fromStdString(turnedPath));
        check.setAutoTransform(true);
        ASSERT_EQ(check.read().size(), Photo().size()) << "the test's EXIF block is not understood";
    }
    const Outcome asStored = Convert(Save("stored.jpg", plain));
    ASSERT_EQ(asStored.code, 0) << asStored.err;
    EXPECT_EQ(asStored.width, kChartH);
    EXPECT_EQ(asStored.height, kChartW);
    EXPECT_LE(WorstBlock(BlockMeans(asStored.previewImage), BlockMeans(stored)), kBlockTolerance);

    // Upright: the sizes swap back and the colours are the photograph's, the right way round.
    const Outcome turned = ExpectPhotoChart(turnedPath, Photo());
    EXPECT_EQ(turned.width, asStored.height);
    EXPECT_EQ(turned.height, asStored.width);
    ASSERT_FALSE(turned.previewImage.isNull());
    EXPECT_GT(WorstBlock(BlockMeans(turned.previewImage), BlockMeans(Photo().mirrored(true, true))),
              2 * kBlockTolerance)
        << "turned the wrong way";
}

// The progress bar (standard error is no terminal here, so it grows on one line).
TEST_F(ConvertFormats, ProgressBarIsFullOnlyWhenTheChartIsWritten) {
    const std::string picture = Save("bar.png", Encode(Photo().scaled(60, 40), "png"));
    const std::string full = "  [" + std::string(40, '#') + "]\n";
    CommandResult ok =
        RunProgram(MQ_CLI_PATH, "convert " + Q(picture) + " -o " + Q(HomePath("bar.mqa")) + " --size 30x20");
    ASSERT_EQ(ok.code, 0) << ok.err;
    EXPECT_NE(ok.err.find(full), std::string::npos) << ok.err;

    // The conversion runs, the chart cannot be written: the bar stays short of full.
    CommandResult failed = RunProgram(MQ_CLI_PATH, "convert " + Q(picture) + " -o " +
                                                       Q(HomePath("no/such/dir/bar.mqa")) + " --size 30x20");
    EXPECT_EQ(failed.code, 2) << failed.err;
    EXPECT_NE(failed.err.find("  [###"), std::string::npos) << failed.err;
    EXPECT_EQ(failed.err.find(std::string(40, '#')), std::string::npos) << failed.err;
    EXPECT_NE(failed.err.find("]\n"), std::string::npos) << "the bar's line is closed: " << failed.err;
}

} // namespace
