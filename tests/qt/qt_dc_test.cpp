/*
 * Checks the Qt-backed device context against the plain C++ raster device context, and against
 * pixels read straight from QImage targets. Most tests draw through a QtDC inside its own scope,
 * so the context is gone before any pixel is read. They then replay the same lambda or call
 * sequence on a RasterDC, and Diff reports the first pixel where the two differ. The fixture picks
 * the offscreen Qt platform and makes a QApplication only when none exists. Teardown clears the
 * bitmap DC factory, so the one BitmapsDrawnThroughQtGetText installs does not reach later tests.
 */
#include "qt/qt_dc.h"

#include <QApplication>
#include <QBuffer>
#include <QCoreApplication>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>

#include <climits>
#include <memory>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "platform/raster_dc.h"
#include "support/test_support.h"
#include "view/backstitch_draw.h"

namespace {

// COLORREF keeps red in the low byte, green in the next and blue in the third, so kRed is 0x0000FF
// and kBlue 0xFF0000; At builds the same layout from a QRgb.
constexpr COLORREF kWhite = 0xFFFFFF;
constexpr COLORREF kRed = 0x0000FF;
constexpr COLORREF kBlue = 0xFF0000;

class QtDcTest : public MqTest {
protected:
    void SetUp() override {
        MqTest::SetUp();
        // Only fills in the offscreen platform when the environment leaves it unset, so a run can
        // still choose its own platform.
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        // Qt allows one application object per process, so one is made only if none is alive;
        // otherwise app_ stays null and teardown resets nothing.
        if (!QCoreApplication::instance()) app_ = std::make_unique<QApplication>(argc_, argv_);
    }
    void TearDown() override {
        // Removes the factory that InstallQtBitmapDC may have set, before the application goes
        // away.
        SetBitmapDCFactory(nullptr);
        app_.reset();
        MqTest::TearDown();
    }

    // QApplication keeps a reference to argc and uses argv, so both live in static storage that
    // outlasts every app_.
    static inline int argc_ = 1;
    static inline char arg0_[] = "mq_tests_qt";
    static inline char* argv_[] = {arg0_, nullptr};
    std::unique_ptr<QApplication> app_;
};

// Reorders a QRgb into COLORREF byte order and drops alpha; for example qRgb(10, 20, 30) reads
// back as 0x1E140A.
COLORREF At(const QImage& img, int x, int y) {
    const QRgb p = img.pixel(x, y);
    return static_cast<COLORREF>(qRed(p) | (qGreen(p) << 8) | (qBlue(p) << 16));
}

QImage White(int w, int h) {
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(Qt::white);
    return img;
}

// A seeded mt19937 gives the same bitmap on every run for a given seed; the kPixelOpaque bits are
// forced on in every pixel and the rest are random.
Bitmap32 Random(int w, int h, unsigned seed) {
    Bitmap32 b = Bitmap32::Create(w, h);
    std::mt19937 rng(seed);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) b.Row(y)[x] = rng() | kPixelOpaque;
    return b;
}

// The first pixel where two bitmaps differ, or "" when they are the same.
std::string Diff(const Bitmap32& a, const Bitmap32& b) {
    // Bitmaps of different sizes report "size" instead of a position, so a comparison against ""
    // still fails.
    if (a.Width() != b.Width() || a.Height() != b.Height()) return "size";
    // Compares raw row values, spare byte included, while the message prints the GetPixel colours
    // of the first differing pixel.
    for (int y = 0; y < a.Height(); ++y)
        for (int x = 0; x < a.Width(); ++x)
            if (a.Row(y)[x] != b.Row(y)[x])
                return std::to_string(x) + "," + std::to_string(y) + ": " + std::to_string(a.GetPixel(x, y)) +
                       " vs " + std::to_string(b.GetPixel(x, y));
    return "";
}

TEST_F(QtDcTest, FillsLinesAndRectanglesLikeThePlatform) {
    // The simple primitives land on the same pixels as the plain C++ device context.
    auto draw = [](DC& dc) {
        dc.FillRect({2, 3, 9, 7}, Brush::Solid(kRed));
        dc.SetPen(Pen::Solid(kBlue));
        dc.MoveTo(1, 10);
        dc.LineTo(15, 10); // the end pixel is left out
        dc.MoveTo(18, 2);
        dc.LineTo(18, 12);
        dc.SetBrush(Brush::Solid(0x00FF00));
        // Outlined with the blue pen and filled with the green brush; the next rectangle, with a
        // null pen, gets the fill alone.
        dc.Rectangle(3, 13, 12, 19);
        dc.SetPen(Pen::Null());
        dc.Rectangle(14, 14, 19, 18);
    };
    Bitmap32 viaQt = Bitmap32::Create(24, 24, kWhite), viaRaster = Bitmap32::Create(24, 24, kWhite);
    {
        QtDC dc(viaQt);
        ASSERT_TRUE(dc.IsValid());
        draw(dc);
    }
    RasterDC raster(viaRaster);
    draw(raster);
    EXPECT_EQ(Diff(viaQt, viaRaster), "");
    // Pins the line's last pixel at x 14 and the excluded end at x 15, so the two contexts cannot
    // both agree on a wrong end.
    EXPECT_EQ(viaQt.GetPixel(14, 10), kBlue);
    EXPECT_EQ(viaQt.GetPixel(15, 10), kWhite);
}

TEST_F(QtDcTest, InversionAndXorUndoThemselves) {
    QImage img = White(20, 20);
    // This coloured pixel lies inside the rectangle and on the XOR line's row, so the final
    // comparison checks that both double passes leave a non-white pixel exactly as it was.
    img.setPixel(5, 5, qRgb(10, 20, 30));
    const QImage before = img.copy();
    {
        QtDC dc(&img);
        dc.SetROP2(R2_NOT);
        dc.SetBrush(Brush::Null());
        // With a null brush only the outline inverts: border pixels go from white to 0, while (6,
        // 6) inside keeps white. The right border sits at x 11, because the right edge 12 is
        // excluded.
        dc.Rectangle(2, 2, 12, 12);
    }
    EXPECT_EQ(At(img, 2, 2), 0u);
    EXPECT_EQ(At(img, 11, 5), 0u);
    EXPECT_EQ(At(img, 6, 6), kWhite);
    {
        QtDC dc(&img);
        dc.SetROP2(R2_NOT);
        dc.SetBrush(Brush::Null());
        dc.Rectangle(2, 2, 12, 12);
        dc.SetROP2(R2_XORPEN);
        dc.SetPen(Pen::Solid(0x00A5FF, 3));
        dc.MoveTo(0, 5);
        dc.LineTo(19, 5);
        dc.MoveTo(0, 5);
        dc.LineTo(19, 5);
    }
    // Each operation was applied twice, once inverting and once XOR-ing the wide pen, so the image
    // must equal the untouched copy.
    EXPECT_EQ(img, before);
}

TEST_F(QtDcTest, EveryRop2ModeOnFills) {
    // Runs every binary raster mode from R2_BLACK through R2_WHITE on a fill, with the null pen so
    // only the brush takes part.
    for (int mode = R2_BLACK; mode <= R2_WHITE; ++mode) {
        QImage img(4, 4, QImage::Format_RGB32);
        img.fill(qRgb(0x99, 0x5A, 0x3C)); // COLORREF 0x3C5A99
        {
            QtDC dc(&img);
            dc.SetROP2(mode);
            dc.SetPen(Pen::Null());
            dc.SetBrush(Brush::Solid(0x0F33F0));
            dc.Rectangle(0, 0, 4, 4);
        }
        // The expected colour comes from EvalRop2, with the brush colour as the pen and the fill
        // colour as the destination, so QtDC must agree with the shared evaluator for each mode.
        EXPECT_EQ(At(img, 1, 1),
                  ColorFromPixel(EvalRop2(mode, PixelFromColor(0x0F33F0), PixelFromColor(0x3C5A99))))
            << "mode " << mode;
    }
}

TEST_F(QtDcTest, BitTransfersAreExactOnRasterDevices) {
    const std::uint32_t rops[] = {SRCCOPY, SRCAND,    SRCPAINT,  SRCINVERT,  kRopPSDPxax, kRopPSno,   kRopPSo,
                                  PATCOPY, DSTINVERT, PATINVERT, MERGEPAINT, 0x00CA0749,  NOTSRCERASE};
    const Bitmap32 src = Random(13, 11, 1);
    auto pattern = std::make_shared<Bitmap32>(Random(3, 2, 2));
    for (std::uint32_t rop : rops) {
        for (int brushKind = 0; brushKind < 2; ++brushKind) {
            const Brush brush = brushKind ? Brush::Pattern(pattern) : Brush::Solid(0x3366CC);
            // Both targets start from the same random pixels through Clone, so any difference
            // comes from the transfer alone.
            Bitmap32 viaQt = Random(20, 16, 3), viaRaster = viaQt.Clone();
            {
                QtDC dc(viaQt);
                dc.SetBrush(brush);
                // Operations without a source go through PatBlt, since BitBlt and StretchBlt would
                // have nothing to read.
                if (RopUsesSource(rop)) {
                    // An x of -2 puts the first two source columns off the left edge, so clipping
                    // at the device border is compared too.
                    dc.BitBlt(-2, 3, 13, 11, src, 0, 0, rop);
                    // The 7 by 5 source area maps to 14 by 9, so each source pixel spans 2
                    // destination columns and about 1.8 rows.
                    dc.StretchBlt(5, 1, 14, -9, src, 2, 2, 7, 5, rop); // stretched and mirrored
                } else {
                    dc.PatBlt(1, 1, 17, 13, rop);
                }
            }
            RasterDC raster(viaRaster);
            raster.SetBrush(brush);
            if (RopUsesSource(rop)) {
                raster.BitBlt(-2, 3, 13, 11, src, 0, 0, rop);
                raster.StretchBlt(5, 1, 14, -9, src, 2, 2, 7, 5, rop);
            } else {
                raster.PatBlt(1, 1, 17, 13, rop);
            }
            // The failure message names the operation by RopIndex, and the brush as 0 for solid or
            // 1 for pattern.
            EXPECT_EQ(Diff(viaQt, viaRaster), "") << "rop " << RopIndex(rop) << " brush " << brushKind;
        }
    }
}

TEST_F(QtDcTest, TransfersFollowTheMappingAndTheClip) {
    const Bitmap32 src = Random(4, 4, 4);
    Bitmap32 viaQt = Bitmap32::Create(30, 30, kWhite), viaRaster = viaQt.Clone();
    auto draw = [&](DC& dc) {
        dc.SetMapMode(MM_ANISOTROPIC);
        // Window extent 2 against viewport extent 5, with origin (1, 2), maps logical x to 1 + x *
        // 5 / 2 and y to 2 + y * 5 / 2.
        dc.SetWindowExt(2, 2);
        dc.SetViewportExt(5, 5);
        dc.SetViewportOrg(1, 2);
        dc.IntersectClipRect({0, 0, 8, 8}); // device 1..21, 2..22
        dc.BitBlt(1, 1, 4, 4, src, 0, 0, SRCINVERT);
        // Logical x 6 to 11 reaches past the clip's right edge at 8, so part of the stretched copy
        // must be cut off.
        dc.StretchBlt(6, 0, 5, 5, src, 0, 0, 4, 4, SRCCOPY);
    };
    {
        QtDC dc(viaQt);
        draw(dc);
    }
    RasterDC raster(viaRaster);
    draw(raster);
    EXPECT_EQ(Diff(viaQt, viaRaster), "");
    EXPECT_EQ(viaQt.GetPixel(22, 10), kWhite); // clipped
}

TEST_F(QtDcTest, TransfersKeepArgbImagesOpaque) {
    QImage img(8, 8, QImage::Format_ARGB32_Premultiplied);
    img.fill(qRgba(0, 255, 0, 255));
    Bitmap32 sym = Bitmap32::Create(8, 8, kWhite);
    // Black (0) on the left half and white on the right serves as the source mask.
    sym.FillRect({0, 0, 4, 8}, 0);
    {
        QtDC dc(&img);
        dc.SetBrush(Brush::Solid(kRed));
        // The checks below show that, with this operation, black source pixels take the red brush
        // while white ones keep the green destination.
        dc.BitBlt(0, 0, 8, 8, sym, 0, 0, kRopPSDPxax);
        dc.PatBlt(0, 6, 8, 2, DSTINVERT);
    }
    // Alpha must still be 255 after the masked transfer and after the inversion, and the colour
    // channels must carry the result.
    EXPECT_EQ(qAlpha(img.pixel(1, 1)), 255);
    EXPECT_EQ(At(img, 1, 1), kRed);
    EXPECT_EQ(At(img, 6, 1), 0x00FF00u);
    EXPECT_EQ(qAlpha(img.pixel(6, 7)), 255);
    // Green 0x00FF00 inverted over the bottom two rows gives 0xFF00FF.
    EXPECT_EQ(At(img, 6, 7), 0xFF00FFu);
}

TEST_F(QtDcTest, OnPaperTransfersAreExactOverWhite) {
    // Paper is white, so what the operation gives against white is the exact result there.
    const std::uint32_t rops[] = {SRCCOPY,  SRCAND,  SRCPAINT, SRCINVERT, kRopPSDPxax,
                                  kRopPSno, kRopPSo, PATCOPY,  PATINVERT, DSTINVERT};
    const Bitmap32 src = Random(9, 7, 5);
    for (std::uint32_t rop : rops) {
        // Both copies start white, which is what paper mode assumes lies under every transfer.
        Bitmap32 paper = Bitmap32::Create(12, 10, kWhite), exact = paper.Clone();
        {
            QtDC dc(paper);
            dc.SetPaperMode(true);
            // In paper mode the context reports no raster operation support, even though it draws
            // into a bitmap here.
            EXPECT_FALSE(dc.GetDeviceCaps().rasterOps);
            dc.SetBrush(Brush::Solid(0x2288EE));
            if (RopUsesSource(rop))
                dc.BitBlt(2, 1, 9, 7, src, 0, 0, rop);
            else
                dc.PatBlt(2, 1, 9, 7, rop);
        }
        // The reference result comes from the free BitBlt and PatBlt functions on the bitmap,
        // given the same brush colour as a BltPattern.
        BltPattern p{0x2288EE};
        if (RopUsesSource(rop))
            BitBlt(exact, 2, 1, 9, 7, &src, 0, 0, rop, p);
        else
            PatBlt(exact, 2, 1, 9, 7, rop, p);
        EXPECT_EQ(Diff(paper, exact), "") << "rop " << RopIndex(rop);
    }
    // Where the operation passes the destination through, what is there stays.
    Bitmap32 green = Bitmap32::Create(4, 1, 0x00FF00);
    Bitmap32 sym = Bitmap32::Create(4, 1, kWhite);
    // Only the first pixel of the mask is black, so only that pixel takes the brush; the others
    // show whether the destination is passed through.
    sym.SetPixel(0, 0, 0);
    {
        QtDC dc(green);
        dc.SetPaperMode(true);
        dc.SetBrush(Brush::Solid(kRed));
        dc.BitBlt(0, 0, 4, 1, sym, 0, 0, kRopPSDPxax);
    }
    EXPECT_EQ(green.GetPixel(0, 0), kRed);
    EXPECT_EQ(green.GetPixel(1, 0), 0x00FF00u);
}

TEST_F(QtDcTest, PdfWriterTakesTransfersAndText) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter pdf(&buffer);
        QtDC dc(&pdf);
        ASSERT_TRUE(dc.IsValid());
        const DeviceCaps caps = dc.GetDeviceCaps();
        EXPECT_FALSE(caps.rasterOps);
        // The PDF device reports a resolution above the 96 of a screen.
        EXPECT_GT(caps.logPixelsX, 96);
        const Bitmap32 src = Random(8, 8, 6);
        dc.SetBrush(Brush::Solid(kRed));
        // Each call reporting true means the PDF device accepted it, even without raster
        // operations.
        EXPECT_TRUE(dc.StretchBlt(100, 100, 800, 800, src, 0, 0, 8, 8, kRopPSDPxax));
        EXPECT_TRUE(dc.BitBlt(100, 1000, 8, 8, src, 0, 0, SRCCOPY));
        EXPECT_TRUE(dc.PatBlt(0, 0, 50, 50, DSTINVERT));
        Font f;
        f.height = -200;
        dc.SetFont(f);
        EXPECT_TRUE(dc.TextOut(100, 2000, "Marquetrine"));
    }
    // The writer is destroyed at the end of the scope, so the buffer then holds a whole document
    // with the PDF header.
    EXPECT_GT(buffer.size(), 500);
    EXPECT_TRUE(buffer.data().startsWith("%PDF"));
}

TEST_F(QtDcTest, TextIsDrawnWhereItsAlignmentSays) {
    // Grows a rectangle over every non-white pixel; it stays empty when nothing was drawn.
    auto inkBox = [](const QImage& img) {
        QRect box;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                if (At(img, x, y) != kWhite) box |= QRect(x, y, 1, 1);
        return box;
    };
    QImage img = White(200, 80);
    DcSize extent;
    {
        QtDC dc(&img);
        Font f;
        f.height = -20;
        dc.SetFont(f);
        dc.SetBkMode(TRANSPARENT);
        extent = dc.GetTextExtent("Wide text");
        EXPECT_GT(extent.cx, dc.GetTextExtent("Wide").cx);
        EXPECT_GE(extent.cy, 20);
        EXPECT_EQ(dc.GetTextMetrics().height, extent.cy);
        // TA_RIGHT makes x 150 the right end of the text, and TA_TOP makes y 10 its top; the
        // checks below allow one pixel of slack on the outer edges.
        dc.SetTextAlign(TA_RIGHT | TA_TOP);
        dc.TextOut(150, 10, "Wide text");
    }
    const QRect box = inkBox(img);
    ASSERT_FALSE(box.isEmpty());
    EXPECT_LE(box.right(), 151);
    EXPECT_GE(box.left(), 150 - extent.cx - 1);
    EXPECT_GE(box.top(), 10);
    EXPECT_LE(box.bottom(), 10 + extent.cy);
    // Opaque mode fills the text box with the background colour.
    QImage bg = White(200, 80);
    {
        QtDC dc(&bg);
        // The background mode is left at its default here, so the text box fills with blue behind
        // the red text; (11, 11) sits just inside that box.
        dc.SetBkColor(kBlue);
        dc.SetTextColor(kRed);
        dc.TextOut(10, 10, "ab");
    }
    EXPECT_EQ(At(bg, 11, 11), kBlue);
    // Rotated a quarter turn, the text runs upwards.
    QImage up = White(80, 200);
    {
        QtDC dc(&up);
        Font f;
        f.height = -20;
        // An escapement of 900 is the quarter turn, counted in tenths of a degree.
        f.escapement = 900;
        dc.SetFont(f);
        dc.SetBkMode(TRANSPARENT);
        dc.TextOut(20, 180, "Wide text");
    }
    const QRect ub = inkBox(up);
    EXPECT_GT(ub.height(), ub.width());
    // The text starts at y 180 and runs upwards, so no ink may fall below 181.
    EXPECT_LE(ub.bottom(), 181);
}

TEST_F(QtDcTest, BitmapsDrawnThroughQtGetText) {
    // After this, CreateBitmapDC hands out Qt-backed contexts, which must report both a memory
    // bitmap and raster operations.
    InstallQtBitmapDC();
    Bitmap32 bmp = Bitmap32::Create(100, 40, kWhite);
    auto dc = CreateBitmapDC(bmp);
    ASSERT_NE(dc, nullptr);
    EXPECT_TRUE(dc->GetDeviceCaps().memoryBitmap);
    EXPECT_TRUE(dc->GetDeviceCaps().rasterOps);
    Font f;
    f.height = -24;
    dc->SetFont(f);
    dc->SetTextColor(kRed);
    dc->SetBkMode(TRANSPARENT);
    dc->TextOut(5, 5, "Ab");
    // Destroying the context before the pixels are counted.
    dc.reset();
    int ink = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 100; ++x) {
            ink += bmp.GetPixel(x, y) != kWhite;
            // Text drawn through Qt must keep the spare top byte at 0xFF on every pixel, inked or
            // not.
            ASSERT_EQ(bmp.Row(y)[x] >> 24, 0xFFu); // the spare byte stays set
        }
    EXPECT_GT(ink, 20);
    Bitmap32 none;
    // A default Bitmap32 has no pixels, so no context is made for it.
    EXPECT_EQ(CreateBitmapDC(none), nullptr);
}

TEST_F(QtDcTest, BorrowedPainterIsLeftAsItWas) {
    QImage img = White(20, 20);
    QPainter p(&img);
    p.setPen(QColor(1, 2, 3));
    // The painter's own pen and translation must come through the QtDC untouched.
    p.translate(3, 4);
    {
        QtDC dc(&p);
        dc.SetMapMode(MM_ANISOTROPIC);
        dc.SetViewportExt(2, 2);
        dc.IntersectClipRect({0, 0, 2, 2});
        // Clipped to logical 0..2, which is device 0..4 and, after the translation, image 3..6 and
        // 4..7; hence red at (6, 7) and white at (7, 7).
        dc.FillRect({0, 0, 10, 10}, Brush::Solid(kRed)); // device 0..4 after the painter's own offset
        dc.SetROP2(R2_XORPEN);
    }
    // After the QtDC is gone, the painter's pen, transform, clip and composition mode are as they
    // were, although XOR mode was the last thing set.
    EXPECT_EQ(p.pen().color(), QColor(1, 2, 3));
    EXPECT_EQ(p.worldTransform(), QTransform::fromTranslate(3, 4));
    EXPECT_FALSE(p.hasClipping());
    EXPECT_EQ(p.compositionMode(), QPainter::CompositionMode_SourceOver);
    p.end();
    EXPECT_EQ(At(img, 3, 4), kRed);
    EXPECT_EQ(At(img, 6, 7), kRed);
    EXPECT_EQ(At(img, 7, 7), kWhite);
}

TEST_F(QtDcTest, TransfersThroughABorrowedPainterFollowItsTransform) {
    QImage img = White(20, 20);
    QPainter p(&img);
    p.translate(3, 4);
    const Bitmap32 src = Bitmap32::Create(2, 2, kRed);
    {
        QtDC dc(&p);
        EXPECT_TRUE(dc.BitBlt(0, 0, 2, 2, src, 0, 0, SRCINVERT));
        // Logical (-3, -4) plus the painter's translation (3, 4) lands on image (0, 0).
        EXPECT_TRUE(dc.BitBlt(-3, -4, 2, 2, src, 0, 0, SRCINVERT)); // the device's corner
    }
    p.end();
    // Red XOR-ed onto white: 0xFFFFFF ^ 0x0000FF gives 0xFFFF00.
    EXPECT_EQ(At(img, 3, 4), 0xFFFF00u);
    EXPECT_EQ(At(img, 4, 5), 0xFFFF00u);
    EXPECT_EQ(At(img, 5, 5), kWhite);
    EXPECT_EQ(At(img, 0, 0), 0xFFFF00u);
}

TEST_F(QtDcTest, InvalidDevicesRefuseQuietly) {
    QImage nothing;
    QtDC dc(&nothing);
    EXPECT_FALSE(dc.IsValid());
    // On an invalid device, drawing calls return false instead of drawing.
    EXPECT_FALSE(dc.LineTo(3, 3));
    EXPECT_FALSE(dc.FillRect({0, 0, 1, 1}, Brush::Solid(0)));
    const Bitmap32 src = Random(2, 2, 7);
    EXPECT_FALSE(dc.BitBlt(0, 0, 2, 2, src, 0, 0, SRCCOPY));
    // Text measurement still answers, with the same extent SimpleTextExtent gives for a default
    // font.
    EXPECT_EQ(dc.GetTextExtent("abc").cx, SimpleTextExtent(Font{}, "abc").cx);
    QtDC none(static_cast<QPaintDevice*>(nullptr));
    EXPECT_FALSE(none.IsValid());
    Bitmap32 empty;
    QtDC onNull(empty);
    EXPECT_FALSE(onNull.IsValid());
}

TEST_F(QtDcTest, HugeCoordinatesAreHarmless) {
    // Every call uses coordinates at the ends of the int range; only the line's result and one
    // pixel are checked afterwards.
    QImage img = White(40, 40);
    {
        QtDC dc(&img);
        dc.SetPen(Pen::Solid(kRed));
        dc.MoveTo(INT_MIN, 5);
        EXPECT_TRUE(dc.LineTo(INT_MAX, 5));
        dc.SetPen(Pen::Solid(kBlue, 5));
        dc.MoveTo(INT_MIN, INT_MIN);
        dc.LineTo(INT_MAX, INT_MAX);
        dc.SetBrush(Brush::Solid(0x00FF00));
        dc.Rectangle(INT_MIN, 30, INT_MAX, INT_MAX);
        dc.Ellipse(INT_MIN, INT_MIN, INT_MAX, INT_MAX);
        const DcPoint tri[] = {{INT_MIN, INT_MIN}, {INT_MAX, INT_MIN}, {0, INT_MAX}};
        dc.Polygon(tri, 3);
        dc.FillRect({INT_MIN, INT_MIN, INT_MAX, 2}, Brush::Solid(kRed));
        dc.IntersectClipRect({INT_MIN, INT_MIN, INT_MAX, INT_MAX});
        dc.InvertRect({INT_MIN, INT_MIN, INT_MAX, INT_MAX});
        const Bitmap32 src = Random(4, 4, 8);
        dc.StretchBlt(INT_MIN, INT_MIN, INT_MAX, INT_MAX, src, 0, 0, 4, 4, SRCINVERT);
        dc.TextOut(INT_MAX, INT_MIN, "far away");
    }
    // ~kRed & 0xFFFFFF is 0xFFFF00, the red strip at the top after the inversion.
    EXPECT_EQ(At(img, 20, 0), ~kRed & 0xFFFFFF); // filled, then inverted
}

TEST_F(QtDcTest, BackstitchOnTheScreen) {
    Bitmap32 bmp = Bitmap32::Create(120, 40, kWhite);
    {
        QtDC dc(bmp);
        // Backstitch returning 1 means the screen-target stitch from (10, 20) to (110, 20) was
        // drawn.
        ASSERT_EQ(Backstitch(&dc, kDrawTargetScreen, 10, 20, 110, 20, 20, 2, 9, 0, kRed), 1);
    }
    // The stitch line is red at (20, 20), while the middle, at (60, 20), stays white.
    EXPECT_EQ(bmp.GetPixel(20, 20), kRed);
    EXPECT_EQ(bmp.GetPixel(60, 20), kWhite); // inside the open circle
}

} // namespace
