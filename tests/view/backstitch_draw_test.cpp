#include "view/backstitch_draw.h"

#include <cmath>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "platform/raster_dc.h"
#include "platform/recording_dc.h"
#include "support/test_support.h"

namespace {

class BackstitchDrawTest : public MqTest {};

constexpr COLORREF kRed = 0x0000FF;
constexpr COLORREF kWhite = 0xFFFFFF;

std::vector<BsShape> Shapes(double x1, double y1, double x2, double y2, double s, double w, int style,
                            int kind = 0, int target = kDrawTargetScreen) {
    std::vector<BsShape> out;
    EXPECT_EQ(BackstitchShapes(x1, y1, x2, y2, s, w, style, kind, target, kRed, &out), 1);
    return out;
}

int Count(const std::vector<BsShape>& v, BsShape::Type t) {
    int n = 0;
    for (const BsShape& s : v) n += s.type == t;
    return n;
}

void ExpectPoint(BsPoint p, double x, double y) {
    EXPECT_NEAR(p.x, x, 1e-9);
    EXPECT_NEAR(p.y, y, 1e-9);
}

TEST_F(BackstitchDrawTest, NothingForDegenerateInput) {
    EXPECT_TRUE(Shapes(5, 5, 5, 5, 20, 2, 0).empty());
    EXPECT_TRUE(Shapes(0, 0, 10, 0, 0.0009, 2, 0).empty());
    EXPECT_TRUE(Shapes(0, 0, 10, 0, 20, 0.000009, 0).empty());
    EXPECT_TRUE(Shapes(0, 0, 10, 0, 20, 2, 24).empty());
    EXPECT_TRUE(Shapes(0, 0, 10, 0, 20, 2, 25).empty());
    std::vector<BsShape> out;
    const double nan = std::numeric_limits<double>::quiet_NaN(),
                 inf = std::numeric_limits<double>::infinity();
    EXPECT_EQ(BackstitchShapes(nan, 0, 1, 1, 20, 2, 0, 0, 0, kRed, &out), 0);
    EXPECT_EQ(BackstitchShapes(0, 0, inf, 1, 20, 2, 0, 0, 0, kRed, &out), 0);
    EXPECT_EQ(BackstitchShapes(0, 0, 1, 1, nan, 2, 0, 0, 0, kRed, &out), 0);
    EXPECT_EQ(BackstitchShapes(0, 0, 1, 1, 20, 2, 0, 0, 0, kRed, nullptr), 0);
    EXPECT_TRUE(out.empty());
}

TEST_F(BackstitchDrawTest, PlainLine) {
    const auto v = Shapes(10, 20, 50, 20, 20, 3, 0);
    ASSERT_EQ(v.size(), 1u);
    EXPECT_EQ(v[0].type, BsShape::kLine);
    ExpectPoint(v[0].pts[0], 10, 20);
    ExpectPoint(v[0].pts[1], 50, 20);
    EXPECT_DOUBLE_EQ(v[0].penWidth, 3);
    EXPECT_EQ(v[0].penColour, kRed);
}

TEST_F(BackstitchDrawTest, CentreLinesAreShortenedAtBothEnds) {
    // s * 0.125 + w * 0.5 = 2.5 + 2 = 4.5
    const auto v = Shapes(0, 0, 100, 0, 20, 4, 0, 1);
    ASSERT_EQ(v.size(), 1u);
    ExpectPoint(v[0].pts[0], 4.5, 0);
    ExpectPoint(v[0].pts[1], 95.5, 0);
    // Along a diagonal too.
    const auto d = Shapes(0, 0, 30, 40, 20, 4, 0, 1);
    ExpectPoint(d[0].pts[0], 4.5 * 0.6, 4.5 * 0.8);
    // A line shorter than twice the cut vanishes.
    EXPECT_TRUE(Shapes(0, 0, 9, 0, 20, 4, 0, 1).empty());
}

TEST_F(BackstitchDrawTest, DashesAreTwoPenWidthsWithTheLastCut) {
    // w = 5: dashes of 10 every 20.
    auto v = Shapes(0, 0, 100, 0, 20, 5, 1);
    ASSERT_EQ(v.size(), 5u);
    for (int i = 0; i < 5; ++i) {
        ExpectPoint(v[i].pts[0], 20.0 * i, 0);
        ExpectPoint(v[i].pts[1], 20.0 * i + 10, 0);
    }
    v = Shapes(0, 0, 85, 0, 20, 5, 1);
    ASSERT_EQ(v.size(), 5u);
    ExpectPoint(v[4].pts[1], 85, 0);
}

TEST_F(BackstitchDrawTest, DotsAndMixedPatterns) {
    // Dots of length 1, gaps 2w = 4: at 0, 5, 10, ...
    auto v = Shapes(0, 0, 20, 0, 20, 2, 2);
    ASSERT_EQ(v.size(), 4u);
    ExpectPoint(v[1].pts[0], 5, 0);
    ExpectPoint(v[1].pts[1], 6, 0);
    // Dot, dash: 0-1, 5-9, 13-14, 18-22...
    v = Shapes(0, 0, 30, 0, 20, 2, 3);
    ASSERT_GE(v.size(), 4u);
    ExpectPoint(v[1].pts[0], 5, 0);
    ExpectPoint(v[1].pts[1], 9, 0);
    ExpectPoint(v[2].pts[0], 13, 0);
    ExpectPoint(v[2].pts[1], 14, 0);
    // Dot, dash, dash: the third mark starts at 1 + 4 + 4 + 4 = 13 and is a dash.
    v = Shapes(0, 0, 30, 0, 20, 2, 4);
    ExpectPoint(v[2].pts[0], 13, 0);
    ExpectPoint(v[2].pts[1], 17, 0);
    // Dash, dot, dot.
    v = Shapes(0, 0, 30, 0, 20, 2, 5);
    ExpectPoint(v[0].pts[1], 4, 0);
    ExpectPoint(v[1].pts[0], 8, 0);
    ExpectPoint(v[1].pts[1], 9, 0);
}

TEST_F(BackstitchDrawTest, TicksAtTheMiddleAndAround) {
    // Horizontal, so v = (0, 1); ticks of half-length 0.3 s = 6.
    auto v = Shapes(0, 0, 100, 0, 20, 2, 6);
    ASSERT_EQ(v.size(), 2u);
    ExpectPoint(v[1].pts[0], 50, -6);
    ExpectPoint(v[1].pts[1], 50, 6);
    v = Shapes(0, 0, 100, 0, 20, 2, 7);
    ASSERT_EQ(v.size(), 3u);
    ExpectPoint(v[1].pts[0], 40, -6);
    ExpectPoint(v[2].pts[0], 60, -6);
    EXPECT_EQ(Shapes(0, 0, 20, 0, 20, 2, 7).size(), 1u); // only when s < L
    v = Shapes(0, 0, 100, 0, 20, 2, 8);
    ASSERT_EQ(v.size(), 4u);
    ExpectPoint(v[1].pts[0], 30, -6);
    ExpectPoint(v[2].pts[0], 50, -6);
    ExpectPoint(v[3].pts[0], 70, -6);
    EXPECT_EQ(Shapes(0, 0, 40, 0, 20, 2, 8).size(), 2u); // 2s = L: the middle one alone
}

TEST_F(BackstitchDrawTest, CirclesCrossesAndSlants) {
    auto v = Shapes(0, 0, 100, 0, 20, 2, 9);
    ASSERT_EQ(v.size(), 2u);
    EXPECT_EQ(v[1].type, BsShape::kCircle);
    EXPECT_DOUBLE_EQ(v[1].radius, 8); // 0.4 s
    EXPECT_EQ(v[1].fillColour, kWhite);
    EXPECT_EQ(v[1].penColour, kRed);
    v = Shapes(0, 0, 100, 0, 20, 2, 17);
    EXPECT_EQ(Count(v, BsShape::kCircle), 3);
    EXPECT_EQ(v[1].fillColour, kRed);
    v = Shapes(0, 0, 100, 0, 20, 2, 12);
    ASSERT_EQ(v.size(), 3u);
    ExpectPoint(v[1].pts[0], 44, -6); // M - 0.3s (u + v)
    ExpectPoint(v[1].pts[1], 56, 6);
    ExpectPoint(v[2].pts[0], 44, 6); // M - 0.3s (u - v)
    ExpectPoint(v[2].pts[1], 56, -6);
    v = Shapes(0, 0, 100, 0, 20, 2, 19);
    EXPECT_EQ(v.size(), 3u);
    ExpectPoint(v[1].pts[0], 34, -6);
    v = Shapes(0, 0, 100, 0, 20, 2, 23);
    EXPECT_EQ(v.size(), 4u);
    ExpectPoint(v[3].pts[0], 64, 6);
}

TEST_F(BackstitchDrawTest, DiagonalLinesUseSmallerMarks) {
    // s 20 becomes 16 on a diagonal (ticks 4.8), 18 for the circles of style 9 (radius 7.2), and
    // stays 20 for the band styles.
    auto v = Shapes(0, 0, 60, 80, 20, 2, 6);
    const double dx = v[1].pts[1].x - v[1].pts[0].x, dy = v[1].pts[1].y - v[1].pts[0].y;
    EXPECT_NEAR(std::hypot(dx, dy), 2 * 0.3 * 16, 1e-9);
    v = Shapes(0, 0, 60, 80, 20, 2, 9);
    EXPECT_NEAR(v[1].radius, 0.4 * 18, 1e-9);
    v = Shapes(0, 0, 60, 80, 20, 2, 15);
    EXPECT_NEAR(v[1].radius, 0.4 * 16, 1e-9);
    // Straight lines keep s.
    v = Shapes(0, 0, 0, 100, 20, 2, 15);
    EXPECT_NEAR(v[1].radius, 8, 1e-9);
    // PostScript: a further 0.95, and r = 0.4 - w / (2 s).
    v = Shapes(0, 0, 100, 0, 20, 2, 15, 0, kDrawTargetPsFile);
    const double s = 20 * 0.95;
    EXPECT_NEAR(v[1].radius, (0.4 - 2 / (2 * s)) * s, 1e-9);
    // PDF keeps r = 0.4.
    v = Shapes(0, 0, 100, 0, 20, 2, 15, 0, kDrawTargetPdfText);
    EXPECT_NEAR(v[1].radius, 8, 1e-9);
}

TEST_F(BackstitchDrawTest, CircleChains) {
    // 26: a band with a circle at each end; 0.35 s = 7, band half-width 7 - w / 2 = 6.
    auto v = Shapes(0, 0, 100, 0, 20, 2, 26);
    ASSERT_EQ(v.size(), 3u);
    EXPECT_EQ(v[0].type, BsShape::kPolygon);
    ExpectPoint(v[0].pts[0], 0, 6);
    ExpectPoint(v[0].pts[2], 100, -6);
    EXPECT_EQ(v[0].fillColour, kWhite);
    ExpectPoint(v[1].pts[0], 0, 0);
    ExpectPoint(v[2].pts[0], 100, 0);
    EXPECT_DOUBLE_EQ(v[1].radius, 7);
    // 27 filled.
    v = Shapes(0, 0, 100, 0, 20, 2, 27);
    EXPECT_EQ(v[1].fillColour, kRed);
    // 28: further circles every s around the middle, clear of the end circles.
    v = Shapes(0, 0, 100, 0, 20, 2, 28);
    EXPECT_EQ(Count(v, BsShape::kCircle), 2 + 3); // at 30, 50, 70
    ExpectPoint(v[3].pts[0], 30, 0);
    // 30 and 31: a line with circles of radius r s.
    v = Shapes(0, 0, 100, 0, 20, 2, 31);
    EXPECT_EQ(v[0].type, BsShape::kLine);
    EXPECT_DOUBLE_EQ(v[1].radius, 8);
    EXPECT_EQ(v[1].fillColour, kRed);
    // A short line keeps only its end circles.
    EXPECT_EQ(Count(Shapes(0, 0, 20, 0, 20, 2, 33), BsShape::kCircle), 2);
}

TEST_F(BackstitchDrawTest, BandsAndDoubleLines) {
    // 34: two black lines either side.
    auto v = Shapes(0, 0, 100, 0, 20, 4, 34);
    ASSERT_EQ(v.size(), 2u);
    EXPECT_EQ(v[0].penColour, 0u);
    EXPECT_NEAR(v[0].pts[0].y, -v[1].pts[0].y, 1e-12);
    EXPECT_GT(std::fabs(v[0].pts[0].y), v[0].penWidth / 2);
    // 41: the band alone, widened to the pen width and extended by it.
    v = Shapes(0, 0, 100, 0, 20, 4, 41);
    ASSERT_EQ(v.size(), 1u);
    ExpectPoint(v[0].pts[0], -4, 2);
    ExpectPoint(v[0].pts[2], 104, -2);
    EXPECT_TRUE(v[0].filled);
    EXPECT_FALSE(v[0].stroked);
    // 35: filled circles along it; 37 and 39 white bars, 39 twice as dense.
    EXPECT_EQ(Count(Shapes(0, 0, 100, 0, 20, 4, 35), BsShape::kCircle), 5);
    const auto b37 = Shapes(0, 0, 100, 0, 20, 4, 37), b39 = Shapes(0, 0, 100, 0, 20, 4, 39);
    EXPECT_EQ(b37.size(), 1u + 5);
    EXPECT_EQ(b39.size(), 1u + 11);
    EXPECT_EQ(b37[1].fillColour, kWhite);
    // 36, 38, 40: a white inner band first.
    v = Shapes(0, 0, 100, 0, 20, 4, 38);
    EXPECT_EQ(v[1].fillColour, kWhite);
    EXPECT_EQ(v[2].fillColour, kRed);
    // 42-44: patterns 3, 2, 1.
    EXPECT_EQ(Shapes(0, 0, 100, 0, 20, 4, 42)[0].fillPattern, 3);
    EXPECT_EQ(Shapes(0, 0, 100, 0, 20, 4, 43)[0].fillPattern, 2);
    EXPECT_EQ(Shapes(0, 0, 100, 0, 20, 4, 44)[0].fillPattern, 1);
    // Bands are not scaled on diagonals.
    v = Shapes(0, 0, 60, 80, 20, 4, 35);
    EXPECT_EQ(Count(v, BsShape::kCircle), 5);
    EXPECT_TRUE(BackstitchFillPattern(0, kRed).IsNull());
    EXPECT_TRUE(BackstitchFillPattern(4, kRed).IsNull());
    const Bitmap32 half = BackstitchFillPattern(3, kRed);
    EXPECT_EQ(half.GetPixel(0, 0), kRed);
    EXPECT_EQ(half.GetPixel(1, 0), kWhite);
}

TEST_F(BackstitchDrawTest, StylesOutOfRangeDrawAPlainLine) {
    for (int style : {-1, 45, 200, 255, 100000}) {
        const auto v = Shapes(0, 0, 10, 0, 20, 2, style);
        ASSERT_EQ(v.size(), 1u) << style;
        EXPECT_EQ(v[0].type, BsShape::kLine);
    }
}

TEST_F(BackstitchDrawTest, HugeLinesStayBounded) {
    // Hair-thin dashes on an absurdly long line: the plain line instead of millions of dashes.
    auto v = Shapes(-1e12, 0, 1e12, 0, 20, 0.001, 1);
    ASSERT_EQ(v.size(), 1u);
    EXPECT_LE(std::fabs(v[0].pts[0].x), kBackstitchMaxCoord);
    EXPECT_LE(std::fabs(v[0].pts[1].x), kBackstitchMaxCoord);
    // Circles spaced by a tiny cell on a long line: only the ends.
    v = Shapes(0, 0, 1e7, 0, 0.01, 0.001, 28);
    EXPECT_LE(v.size(), 5u);
    // A line wholly outside the drawable square draws nothing.
    EXPECT_TRUE(Shapes(2e8, 2e8, 3e8, 3e8, 20, 2, 0).empty());
    // And on a device the coordinates stay in range.
    Bitmap32 bmp = Bitmap32::Create(50, 50, kWhite);
    RasterDC dc(bmp);
    EXPECT_EQ(Backstitch(&dc, kDrawTargetScreen, -1e15, 25, 1e15, 25, 20, 3, 0, 0, kRed), 1);
    EXPECT_EQ(bmp.GetPixel(25, 25), kRed);
    EXPECT_EQ(Backstitch(&dc, kDrawTargetScreen, -1e15, -1e15, 1e15, 1e15, 20, 3, 9, 0, kRed), 1);
}

TEST_F(BackstitchDrawTest, DrawsThroughTheDeviceAndLeavesItsStateAlone) {
    RecordingDC dc;
    dc.SetPen(Pen::Solid(0x00FF00, 9));
    dc.SetBrush(Brush::Solid(0x00FF00));
    dc.Clear();
    EXPECT_EQ(Backstitch(&dc, kDrawTargetScreen, 10.4, 10.5, 50.5, -10.5, 20, 2.6, 9, 0, kRed), 1);
    const auto lines = dc.Named("LineTo");
    ASSERT_EQ(lines.size(), 1u);
    // Rounded halves away from zero.
    EXPECT_EQ(lines[0].points[0].x, 10);
    EXPECT_EQ(lines[0].points[0].y, 11);
    EXPECT_EQ(lines[0].points[1].x, 51);
    EXPECT_EQ(lines[0].points[1].y, -11);
    EXPECT_EQ(lines[0].pen.width, 3);
    EXPECT_EQ(lines[0].pen.colour, kRed);
    const auto circles = dc.Named("Ellipse");
    ASSERT_EQ(circles.size(), 1u);
    EXPECT_EQ(circles[0].brush.colour, kWhite);
    EXPECT_EQ(dc.GetPen().colour, 0x00FF00u);
    EXPECT_EQ(dc.GetPen().width, 9);
    EXPECT_EQ(dc.GetBrush().colour, 0x00FF00u);
    // Other targets and no device are refused.
    EXPECT_EQ(Backstitch(nullptr, kDrawTargetScreen, 0, 0, 10, 0, 20, 2, 0, 0, kRed), 0);
    EXPECT_EQ(Backstitch(&dc, kDrawTargetPsFile, 0, 0, 10, 0, 20, 2, 0, 0, kRed), 0);
    EXPECT_EQ(Backstitch(&dc, 7, 0, 0, 10, 0, 20, 2, 0, 0, kRed), 0);
    // Nothing to draw is no failure, and touches nothing.
    dc.Clear();
    EXPECT_EQ(Backstitch(&dc, kDrawTargetPrinter, 3, 3, 3, 3, 20, 2, 0, 0, kRed), 1);
    EXPECT_TRUE(dc.calls.empty());
}

TEST_F(BackstitchDrawTest, PatternBandsUseAPatternBrush) {
    RecordingDC dc;
    EXPECT_EQ(Backstitch(&dc, kDrawTargetMemory, 0, 0, 100, 0, 20, 4, 43, 0, kRed), 1);
    const auto polys = dc.Named("Polygon");
    ASSERT_EQ(polys.size(), 1u);
    EXPECT_EQ(polys[0].brush.style, BS_PATTERN);
    ASSERT_TRUE(polys[0].brush.pattern);
    EXPECT_EQ(polys[0].brush.pattern->GetPixel(0, 0), kRed);
}

TEST_F(BackstitchDrawTest, DotsThatRoundToOnePointStillShow) {
    Bitmap32 bmp = Bitmap32::Create(20, 20, kWhite);
    RasterDC dc(bmp);
    // Dots of length 1 on a diagonal may collapse to a single point when rounded.
    EXPECT_EQ(Backstitch(&dc, kDrawTargetScreen, 2.2, 2.2, 17.2, 17.2, 20, 0.4, 2, 0, kRed), 1);
    EXPECT_EQ(bmp.GetPixel(2, 2), kRed);
    RecordingDC rec;
    Backstitch(&rec, kDrawTargetScreen, 2.2, 2.2, 2.4, 2.4, 20, 0.4, 0, 0, kRed);
    ASSERT_EQ(rec.Named("SetPixel").size(), 1u);
}

TEST_F(BackstitchDrawTest, PaintsPixelsOnARasterDevice) {
    Bitmap32 bmp = Bitmap32::Create(120, 40, kWhite);
    RasterDC dc(bmp);
    // Style 9: open circle in the middle; the line shows away from it, the circle is white inside.
    ASSERT_EQ(Backstitch(&dc, kDrawTargetScreen, 10, 20, 110, 20, 20, 2, 9, 0, kRed), 1);
    EXPECT_EQ(bmp.GetPixel(20, 20), kRed);
    EXPECT_EQ(bmp.GetPixel(60, 20), kWhite);
    EXPECT_EQ(bmp.GetPixel(60, 12), kRed); // the circle's outline, radius 8
    // Style 41 makes a band the pen width wide, extended by it.
    Bitmap32 b2 = Bitmap32::Create(120, 40, kWhite);
    RasterDC d2(b2);
    ASSERT_EQ(Backstitch(&d2, kDrawTargetScreen, 10, 20, 110, 20, 20, 6, 41, 0, kRed), 1);
    EXPECT_EQ(b2.GetPixel(5, 20), kRed);
    EXPECT_EQ(b2.GetPixel(114, 20), kRed);
    EXPECT_EQ(b2.GetPixel(117, 20), kWhite);
    EXPECT_EQ(b2.GetPixel(60, 17), kRed);
    EXPECT_EQ(b2.GetPixel(60, 24), kWhite);
}

} // namespace
