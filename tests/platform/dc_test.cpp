/*
 * These tests cover a family of device contexts. They check the shared base behaviour, a raster
 * context that draws into a Bitmap32, and a recording context that logs each call with the state
 * in force. The base behaviour covered is logical-to-device mapping, rounding, saved states, mode
 * setters and a clip kept in device pixels. Each test builds a fresh bitmap and context, draws,
 * and then checks pixel colours or recorded calls. COLORREF values keep red in the low byte and
 * blue in the high byte, so kRed is 0x0000FF. The fixture resets the bitmap-DC factory after every
 * test.
 */
#include <climits>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/dc.h"
#include "platform/raster_dc.h"
#include "platform/recording_dc.h"
#include "support/test_support.h"

namespace {

class DcTest : public MqTest {
protected:
    void TearDown() override {
        // Clearing the factory keeps a factory installed by one test from changing what
        // CreateBitmapDC returns in later tests.
        SetBitmapDCFactory(nullptr);
        MqTest::TearDown();
    }
};

constexpr COLORREF kWhite = 0xFFFFFF;
constexpr COLORREF kRed = 0x0000FF;
constexpr COLORREF kBlue = 0xFF0000;

// Counts pixels exactly equal to c over the whole bitmap, so tests can check totals such as how
// many pixels a line or outline covered.
int CountColour(const Bitmap32& b, COLORREF c) {
    int n = 0;
    for (int y = 0; y < b.Height(); ++y)
        for (int x = 0; x < b.Width(); ++x) n += b.GetPixel(x, y) == c;
    return n;
}

// ---- the base class: mapping, clip, saved states ---------------------------------------------------

TEST_F(DcTest, MappingFollowsOriginsAndExtents) {
    // A recording context is enough here because mapping lives in the base class and no pixels are
    // needed.
    RecordingDC dc;
    // The default mapping is the identity.
    EXPECT_EQ(dc.LPtoDP({5, 7}).x, 5);
    dc.SetWindowOrg(10, 20);
    dc.SetViewportOrg(100, 200);
    // With origins set, a coordinate maps as x - windowOrg + viewportOrg: 10 - 10 + 100 = 100, and
    // 25 - 20 + 200 = 205.
    EXPECT_EQ(dc.LPtoDP({10, 20}).x, 100);
    EXPECT_EQ(dc.LPtoDP({15, 25}).y, 205);
    // Extents count only in the anisotropic mode.
    EXPECT_TRUE(dc.SetWindowExt(20, 10));
    // A negative extent is accepted and flips the axis; only zero is refused, as checked below.
    EXPECT_TRUE(dc.SetViewportExt(40, -30));
    // Still in MM_TEXT, so the extents are stored but ignored: 15 - 10 + 100 = 105.
    EXPECT_EQ(dc.LPtoDP({15, 25}).x, 105);
    // SetMapMode returns the previous mode.
    EXPECT_EQ(dc.SetMapMode(MM_ANISOTROPIC), MM_TEXT);
    EXPECT_EQ(dc.LPtoDP({15, 25}).x, 110); // (15 - 10) * 2 + 100
    EXPECT_EQ(dc.LPtoDP({15, 25}).y, 185); // (25 - 20) * -3 + 200
    // DPtoLP inverts the mapping: (110 - 100) / 2 + 10 = 15, and (185 - 200) / -3 + 20 = 25.
    EXPECT_EQ(dc.DPtoLP({110, 185}).x, 15);
    EXPECT_EQ(dc.DPtoLP({110, 185}).y, 25);
    // ScaleY is the viewport extent over the window extent: -30 / 10.
    EXPECT_DOUBLE_EQ(dc.ScaleY(), -3.0);
    // A zero extent would divide by zero: refused, mapping kept.
    EXPECT_FALSE(dc.SetWindowExt(0, 10));
    EXPECT_FALSE(dc.SetViewportExt(5, 0));
    EXPECT_EQ(dc.LPtoDP({15, 25}).x, 110);
    // An unknown mode returns 0 and leaves the anisotropic mode in place.
    EXPECT_EQ(dc.SetMapMode(3), 0);
    EXPECT_EQ(dc.State().mapMode, MM_ANISOTROPIC);
    // Rounding: halves away from zero; far-out values saturate.
    EXPECT_EQ(DcRound(2.5), 3);
    EXPECT_EQ(DcRound(-2.5), -3);
    EXPECT_EQ(DcRound(1e300), INT_MAX);
    EXPECT_EQ(DcRound(-1e300), INT_MIN);
    // NaN has no nearest integer and maps to 0 rather than to either limit.
    EXPECT_EQ(DcRound(std::nan("")), 0);
    // A scale of a million makes (INT_MAX - 10) * 1e6 + 100 far exceed int, so the result must
    // saturate rather than wrap.
    dc.SetWindowExt(1, 1);
    dc.SetViewportExt(1000000, 1000000);
    EXPECT_EQ(dc.LPtoDP({INT_MAX, INT_MIN}).x, INT_MAX);
    EXPECT_EQ(dc.LPtoDP({INT_MAX, INT_MIN}).y, INT_MIN);
}

TEST_F(DcTest, SaveAndRestoreLevels) {
    RecordingDC dc;
    dc.SetPen(Pen::Solid(kRed, 3));
    // SaveDC returns the new depth of the saved-state stack, counting from 1.
    EXPECT_EQ(dc.SaveDC(), 1);
    dc.SetPen(Pen::Solid(kBlue, 1));
    dc.SetROP2(R2_NOT);
    EXPECT_EQ(dc.SaveDC(), 2);
    dc.SetTextColor(kRed);
    EXPECT_EQ(dc.SaveDC(), 3);
    // A negative level counts back from the latest save. Restoring pops that save, so the depth
    // drops to 2.
    EXPECT_TRUE(dc.RestoreDC(-1)); // back to the third save
    EXPECT_EQ(dc.State().textColour, kRed);
    // Restoring the first save brings back the red width-3 pen and the default R2_COPYPEN. The
    // second save is discarded with it.
    EXPECT_TRUE(dc.RestoreDC(1)); // and to the first, dropping the second
    EXPECT_EQ(dc.GetPen().colour, kRed);
    EXPECT_EQ(dc.State().rop2, R2_COPYPEN);
    // The stack is now empty, so every level fails. Level 0 is never valid.
    EXPECT_FALSE(dc.RestoreDC(1));
    EXPECT_FALSE(dc.RestoreDC(-1));
    EXPECT_FALSE(dc.RestoreDC(0));
    // Numbering restarts at 1 once the stack is empty.
    EXPECT_EQ(dc.SaveDC(), 1);
    // Levels beyond the depth fail, either way. So does INT_MIN, whose negation does not fit in an
    // int.
    EXPECT_FALSE(dc.RestoreDC(2));
    EXPECT_FALSE(dc.RestoreDC(-2));
    EXPECT_FALSE(dc.RestoreDC(INT_MIN));
}

TEST_F(DcTest, SettersRefuseUnknownModes) {
    RecordingDC dc;
    // Setters return 0 for values they do not know and keep the current state, as the next checks
    // confirm.
    EXPECT_EQ(dc.SetBkMode(3), 0);
    // Raster ops outside the R2_BLACK..R2_WHITE range are refused.
    EXPECT_EQ(dc.SetROP2(0), 0);
    EXPECT_EQ(dc.SetROP2(17), 0);
    EXPECT_EQ(dc.SetPolyFillMode(0), 0);
    EXPECT_EQ(dc.State().bkMode, OPAQUE);
    // The returned value is the previous mode, and R2_COPYPEN is the default.
    EXPECT_EQ(dc.SetROP2(R2_XORPEN), R2_COPYPEN);
    // The default background colour is white; the setter returns it and keeps only the low three
    // bytes of the new one.
    EXPECT_EQ(dc.SetBkColor(0xFF123456), kWhite);
    EXPECT_EQ(dc.State().bkColour, 0x123456u); // the top byte is not a colour
}

TEST_F(DcTest, ClipIsKeptInDevicePixels) {
    Bitmap32 bmp = Bitmap32::Create(20, 20, kWhite);
    RasterDC dc(bmp);
    DcRect box;
    // With no clip set, GetClipBox returns false but still reports the whole device, 0..20.
    EXPECT_FALSE(dc.GetClipBox(&box));
    EXPECT_EQ(box.right, 20);
    // Returns true because the intersection is not empty.
    EXPECT_TRUE(dc.IntersectClipRect({2, 3, 10, 12}));
    // Changing the mapping afterwards does not move the clip.
    dc.SetMapMode(MM_ANISOTROPIC);
    dc.SetWindowExt(1, 1);
    dc.SetViewportExt(2, 2);
    // The clip stays at device pixels (2,3)-(10,12). Read back at two pixels per unit, that is 2 /
    // 2 = 1 on the left and 12 / 2 = 6 at the bottom.
    EXPECT_TRUE(dc.GetClipBox(&box));
    EXPECT_EQ(box.left, 1);
    EXPECT_EQ(box.bottom, 6);
    dc.FillRect({0, 0, 100, 100}, Brush::Solid(kRed));
    // The logical fill covers device 0..200, clipped to 8 columns by 9 rows of pixels.
    EXPECT_EQ(CountColour(bmp, kRed), 8 * 9);
    EXPECT_EQ(bmp.GetPixel(2, 3), kRed);
    EXPECT_EQ(bmp.GetPixel(9, 11), kRed);
    EXPECT_EQ(bmp.GetPixel(10, 11), kWhite);
    // Intersections only shrink it; an empty one clips everything.
    EXPECT_FALSE(dc.IntersectClipRect({50, 50, 60, 60}));
    dc.FillRect({0, 0, 100, 100}, Brush::Solid(kBlue));
    EXPECT_EQ(CountColour(bmp, kBlue), 0);
    // A null rectangle removes the clip entirely.
    dc.SelectClipRect(nullptr);
    dc.FillRect({0, 0, 1, 1}, Brush::Solid(kBlue));
    EXPECT_EQ(bmp.GetPixel(1, 1), kBlue); // one logical unit is 2 x 2 pixels
}

// ---- the raster device context ----------------------------------------------------------------------

TEST_F(DcTest, LinesLeaveOutTheirLastPixel) {
    Bitmap32 bmp = Bitmap32::Create(10, 10, kWhite);
    RasterDC dc(bmp);
    dc.SetPen(Pen::Solid(kRed));
    dc.MoveTo(1, 1);
    EXPECT_TRUE(dc.LineTo(6, 1));
    // The end pixel is left out, so x from 1 to 5 gives five pixels.
    EXPECT_EQ(CountColour(bmp, kRed), 5);
    EXPECT_EQ(bmp.GetPixel(1, 1), kRed);
    EXPECT_EQ(bmp.GetPixel(5, 1), kRed);
    EXPECT_EQ(bmp.GetPixel(6, 1), kWhite);
    // LineTo moves the current position to its end point, including the pixel it did not draw.
    EXPECT_EQ(dc.GetCurrentPosition().x, 6);
    // A polyline joins without gaps or doubled corners.
    dc.SetROP2(R2_XORPEN);
    const DcPoint pts[] = {{1, 3}, {4, 3}, {4, 6}};
    dc.Polyline(pts, 3);
    dc.Polyline(pts, 3);
    EXPECT_EQ(bmp.GetPixel(4, 3), kWhite); // XORed twice
    dc.SetROP2(R2_COPYPEN);
    // The second segment runs from (4,3) down to (4,5); its end (4,6) is left out like any line's
    // end.
    dc.Polyline(pts, 3);
    EXPECT_EQ(bmp.GetPixel(4, 3), kRed);
    EXPECT_EQ(bmp.GetPixel(4, 5), kRed);
    EXPECT_EQ(bmp.GetPixel(4, 6), kWhite);
}

TEST_F(DcTest, EveryLineIsAConnectedPathCloseToTheIdealLine) {
    // A fixed seed keeps the 200 random lines the same on every run.
    std::mt19937 rng(5);
    for (int k = 0; k < 200; ++k) {
        Bitmap32 bmp = Bitmap32::Create(40, 40, kWhite);
        RasterDC dc(bmp);
        dc.SetPen(Pen::Solid(kRed));
        const int x0 = rng() % 40, y0 = rng() % 40, x1 = rng() % 40, y1 = rng() % 40;
        dc.MoveTo(x0, y0);
        dc.LineTo(x1, y1);
        // One pixel per step along the major axis with the last omitted gives max(|dx|, |dy|)
        // pixels. A zero-length line draws nothing.
        const int n = std::max(std::abs(x1 - x0), std::abs(y1 - y0));
        ASSERT_EQ(CountColour(bmp, kRed), n) << x0 << "," << y0 << " " << x1 << "," << y1;
        if (n) {
            EXPECT_EQ(bmp.GetPixel(x0, y0), kRed);
        }
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 40; ++x) {
                if (bmp.GetPixel(x, y) != kRed) continue;
                // Within half a pixel of the ideal line along the minor axis.
                const double dx = x1 - x0, dy = y1 - y0;
                // This is the cross product divided by the major-axis length: the offset along the
                // minor axis. For (0,0) to (4,2), pixel (1,1) gives |1*2 - 1*4| / 4 = 0.5, which
                // is allowed.
                const double dist =
                    std::abs((x - x0) * dy - (y - y0) * dx) / std::max(std::abs(dx), std::abs(dy));
                ASSERT_LE(dist, 0.5 + 1e-9);
            }
    }
}

TEST_F(DcTest, HugeCoordinatesDrawOnlyTheVisiblePartQuickly) {
    Bitmap32 bmp = Bitmap32::Create(50, 50, kWhite);
    RasterDC dc(bmp);
    dc.SetPen(Pen::Solid(kRed));
    // Endpoints at the int limits must be clipped to the bitmap before stepping; otherwise a line
    // would walk billions of pixels or overflow.
    dc.MoveTo(INT_MIN, 5);
    dc.LineTo(INT_MAX, 5);
    EXPECT_EQ(CountColour(bmp, kRed), 50);
    dc.MoveTo(INT_MIN, INT_MIN);
    dc.LineTo(INT_MAX, INT_MAX); // through the bitmap's diagonal, near enough
    // More than the 50 pixels of row 5 means the diagonal added pixels inside the bitmap.
    EXPECT_GT(CountColour(bmp, kRed), 50);
    dc.SetPen(Pen::Solid(kBlue, 7));
    dc.MoveTo(INT_MIN, 20);
    dc.LineTo(INT_MAX, 20);
    EXPECT_EQ(bmp.GetPixel(25, 20), kBlue);
    const DcPoint tri[] = {{INT_MIN, INT_MIN}, {INT_MAX, INT_MIN}, {0, INT_MAX}};
    dc.SetBrush(Brush::Solid(kBlue));
    dc.SetPen(Pen::Null());
    dc.Polygon(tri, 3);
    // A triangle reaching the int limits covers the whole bitmap, painting over every earlier
    // line.
    EXPECT_EQ(CountColour(bmp, kBlue), 50 * 50);
    // These have no checks; they only have to return with extreme bounds.
    dc.Ellipse(INT_MIN, INT_MIN, INT_MAX, INT_MAX);
    dc.Rectangle(INT_MIN, INT_MIN, INT_MAX, INT_MAX);
}

TEST_F(DcTest, DashedPensFollowTheirPattern) {
    Bitmap32 bmp = Bitmap32::Create(40, 3, kWhite);
    RasterDC dc(bmp);
    // A cosmetic width-0 dotted pen.
    dc.SetPen({PS_DOT, 0, kRed});
    dc.SetBkMode(TRANSPARENT);
    dc.MoveTo(0, 1);
    dc.LineTo(40, 1);
    // three on, three off
    for (int x = 0; x < 40; ++x) EXPECT_EQ(bmp.GetPixel(x, 1), (x % 6) < 3 ? kRed : kWhite) << x;
    dc.SetBkMode(OPAQUE);
    dc.SetBkColor(kBlue);
    dc.MoveTo(0, 2);
    dc.LineTo(40, 2);
    // Column 4 falls in a gap (4 % 6 = 4), so the opaque mode paints it in the background colour.
    EXPECT_EQ(bmp.GetPixel(4, 2), kBlue); // gaps in the background colour
    // Wide pens draw solid.
    Bitmap32 wide = Bitmap32::Create(40, 9, kWhite);
    RasterDC dw(wide);
    // A width of 3 turns the dash style into a solid line.
    dw.SetPen({PS_DASH, 3, kRed});
    dw.MoveTo(2, 4);
    dw.LineTo(37, 4);
    for (int x = 2; x < 37; ++x) EXPECT_EQ(wide.GetPixel(x, 4), kRed) << x;
}

TEST_F(DcTest, WideLinesAreCentredAndCapped) {
    Bitmap32 bmp = Bitmap32::Create(30, 20, kWhite);
    RasterDC dc(bmp);
    // Width 3 centred on row 10 covers rows 9..11. The end pixel 20 is left out as for thin lines.
    dc.SetPen({PS_SOLID, 3, kRed, PS_ENDCAP_FLAT});
    dc.MoveTo(5, 10);
    dc.LineTo(20, 10);
    // Rows 9..11, columns 5..19 for a flat cap (the centre line runs through pixel centres).
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 30; ++x) {
            const bool in = y >= 9 && y <= 11 && x >= 5 && x <= 19;
            ASSERT_EQ(bmp.GetPixel(x, y), in ? kRed : kWhite) << x << "," << y;
        }
    Bitmap32 sq = Bitmap32::Create(30, 20, kWhite);
    RasterDC ds(sq);
    ds.SetPen({PS_SOLID, 3, kRed, PS_ENDCAP_SQUARE});
    ds.MoveTo(5, 10);
    ds.LineTo(20, 10);
    // Half the width added at both ends of the path from centre 5.5 to centre 20.5.
    EXPECT_EQ(sq.GetPixel(3, 10), kWhite);
    EXPECT_EQ(sq.GetPixel(4, 10), kRed);
    EXPECT_EQ(sq.GetPixel(21, 10), kRed);
    EXPECT_EQ(sq.GetPixel(22, 10), kWhite);
    // A round cap reaches half the width beyond each end, and a zero-length line is a dot.
    Bitmap32 rd = Bitmap32::Create(30, 20, kWhite);
    RasterDC dr(rd);
    dr.SetPen(Pen::Solid(kRed, 5));
    dr.MoveTo(10, 10);
    // A zero-length line with a round cap draws a dot of radius 2.5 about centre 10.5. Pixel 12
    // (centre 12.5) is 2 away and is drawn, pixel 13 is 3 away and is not.
    dr.LineTo(10, 10);
    EXPECT_EQ(rd.GetPixel(10, 10), kRed);
    EXPECT_EQ(rd.GetPixel(12, 10), kRed);
    EXPECT_EQ(rd.GetPixel(13, 10), kWhite);
}

TEST_F(DcTest, PolygonsFillPixelCentresInside) {
    Bitmap32 bmp = Bitmap32::Create(10, 10, kWhite);
    RasterDC dc(bmp);
    dc.SetPen(Pen::Null());
    dc.SetBrush(Brush::Solid(kRed));
    const DcPoint sq[] = {{2, 2}, {6, 2}, {6, 6}, {2, 6}};
    dc.Polygon(sq, 4);
    // Pixel centres inside 2..6 on each axis are columns and rows 2..5: 4 * 4 = 16.
    EXPECT_EQ(CountColour(bmp, kRed), 16);
    EXPECT_EQ(bmp.GetPixel(2, 2), kRed);
    EXPECT_EQ(bmp.GetPixel(5, 5), kRed);
    EXPECT_EQ(bmp.GetPixel(6, 5), kWhite);
    // With a pen the outline is drawn along the vertices (so column and row 6 too).
    dc.SetPen(Pen::Solid(kBlue));
    dc.Polygon(sq, 4);
    EXPECT_EQ(bmp.GetPixel(6, 6), kBlue);
    // The outline does not reach the interior, which keeps the earlier fill.
    EXPECT_EQ(bmp.GetPixel(3, 3), kRed);
    // A single point and a null array are refused.
    EXPECT_FALSE(dc.Polygon(sq, 1));
    EXPECT_FALSE(dc.Polygon(nullptr, 4));
}

TEST_F(DcTest, FillModesDifferOnAStar) {
    // A pentagram: its centre is wound twice.
    const DcPoint star[] = {{50, 5}, {79, 95}, {3, 39}, {97, 39}, {21, 95}};
    for (int mode : {ALTERNATE, WINDING}) {
        Bitmap32 bmp = Bitmap32::Create(100, 100, kWhite);
        RasterDC dc(bmp);
        dc.SetPen(Pen::Null());
        dc.SetBrush(Brush::Solid(kRed));
        dc.SetPolyFillMode(mode);
        dc.Polygon(star, 5);
        // The centre lies inside two overlapping turns. The even-odd rule of ALTERNATE leaves it
        // empty, while WINDING fills it.
        EXPECT_EQ(bmp.GetPixel(50, 55), mode == WINDING ? kRed : kWhite);
        EXPECT_EQ(bmp.GetPixel(50, 20), kRed); // a point of the star
        // PtInPolygon must give the same answer for the same fill mode.
        EXPECT_EQ(PtInPolygon({50, 55}, star, 5, mode), mode == WINDING);
    }
}

TEST_F(DcTest, PtInPolygonAgreesWithTheFill) {
    std::mt19937 rng(7);
    for (int k = 0; k < 30; ++k) {
        std::vector<DcPoint> poly;
        const int n = 3 + rng() % 6;
        for (int i = 0; i < n; ++i)
            poly.push_back({static_cast<int>(rng() % 40) - 5, static_cast<int>(rng() % 40) - 5});
        for (int mode : {ALTERNATE, WINDING}) {
            Bitmap32 bmp = Bitmap32::Create(30, 30, kWhite);
            RasterDC dc(bmp);
            dc.SetPen(Pen::Null());
            dc.SetBrush(Brush::Solid(kRed));
            dc.SetPolyFillMode(mode);
            dc.Polygon(poly.data(), n);
            for (int y = 0; y < 30; ++y)
                for (int x = 0; x < 30; ++x)
                    ASSERT_EQ(bmp.GetPixel(x, y) == kRed, PtInPolygon({x, y}, poly.data(), n, mode))
                        << "polygon " << k << " pixel " << x << "," << y;
        }
    }
}

TEST_F(DcTest, PtInPolygonEdgesAndExtremes) {
    const DcPoint sq[] = {{0, 0}, {4, 0}, {4, 4}, {0, 4}};
    // The top-left corner is inside but the right edge is not, matching the half-open pixel
    // coverage of the fill.
    EXPECT_TRUE(PtInPolygon({0, 0}, sq, 4));
    EXPECT_TRUE(PtInPolygon({3, 3}, sq, 4));
    EXPECT_FALSE(PtInPolygon({4, 3}, sq, 4));
    EXPECT_FALSE(PtInPolygon({-1, 0}, sq, 4));
    // Two points do not make a polygon, so the answer is false.
    EXPECT_FALSE(PtInPolygon({1, 1}, sq, 2));
    EXPECT_FALSE(PtInPolygon({1, 1}, nullptr, 4));
    const DcPoint huge[] = {{INT_MIN, INT_MIN}, {INT_MAX, INT_MIN}, {0, INT_MAX}};
    // Vertices at the int limits must not overflow the edge tests. The point near (INT_MAX,
    // INT_MAX) is outside because the triangle narrows toward its apex at (0, INT_MAX).
    EXPECT_TRUE(PtInPolygon({0, 0}, huge, 3));
    EXPECT_FALSE(PtInPolygon({INT_MAX - 1, INT_MAX - 1}, huge, 3));
    EXPECT_TRUE(PtInPolygon({INT_MIN, INT_MIN}, huge, 3));
}

TEST_F(DcTest, Rop2ModesOnShapes) {
    Bitmap32 bmp = Bitmap32::Create(10, 10, 0x123456);
    RasterDC dc(bmp);
    dc.SetBrush(Brush::Null());
    dc.SetPen(Pen::Solid(0));
    // R2_NOT ignores the pen colour and inverts each byte: 0x123456 becomes 0xEDCBA9.
    dc.SetROP2(R2_NOT);
    // The brush outline drawn by inversion, twice: gone.
    dc.Rectangle(2, 2, 8, 8);
    EXPECT_EQ(bmp.GetPixel(2, 2), 0xEDCBA9u);
    EXPECT_EQ(bmp.GetPixel(7, 7), 0xEDCBA9u);
    EXPECT_EQ(bmp.GetPixel(4, 4), 0x123456u);
    // The outline of pixels 2..7 has 6 * 4 - 4 = 20 pixels; the null brush leaves the interior
    // alone.
    EXPECT_EQ(CountColour(bmp, 0xEDCBA9), 20);
    dc.Rectangle(2, 2, 8, 8);
    // Inverting the same outline again restores all 100 pixels.
    EXPECT_EQ(CountColour(bmp, 0x123456), 100);
    // Fills under every mode follow the mode's table.
    for (int mode = R2_BLACK; mode <= R2_WHITE; ++mode) {
        Bitmap32 b = Bitmap32::Create(4, 4, 0x3C5A99);
        RasterDC d(b);
        d.SetROP2(mode);
        d.SetPen(Pen::Null());
        d.SetBrush(Brush::Solid(0x0F33F0));
        d.Rectangle(0, 0, 4, 4);
        // The expected colour comes from EvalRop2 on the brush and the destination converted to
        // pixels, so the fill must use the same table for all sixteen modes.
        EXPECT_EQ(b.GetPixel(1, 1),
                  ColorFromPixel(EvalRop2(mode, PixelFromColor(0x0F33F0), PixelFromColor(0x3C5A99))))
            << "mode " << mode;
    }
    // FillRect always copies.
    dc.SetROP2(R2_XORPEN);
    dc.FillRect({0, 0, 1, 1}, Brush::Solid(kRed));
    EXPECT_EQ(bmp.GetPixel(0, 0), kRed);
}

TEST_F(DcTest, RectangleOutlineAndInterior) {
    Bitmap32 bmp = Bitmap32::Create(12, 12, kWhite);
    RasterDC dc(bmp);
    dc.SetPen(Pen::Solid(kRed));
    dc.SetBrush(Brush::Solid(kBlue));
    dc.Rectangle(1, 1, 7, 5);
    // The rectangle covers pixels 1..6 by 1..4. The outline is 6 on top and bottom plus 2 on each
    // side, and the interior is 4 by 2.
    EXPECT_EQ(CountColour(bmp, kRed), 2 * 6 + 2 * 2);
    EXPECT_EQ(CountColour(bmp, kBlue), 4 * 2);
    EXPECT_EQ(bmp.GetPixel(6, 4), kRed);
    // Right and bottom bounds are exclusive.
    EXPECT_EQ(bmp.GetPixel(7, 4), kWhite);
    // An inside-frame pen keeps a thick outline within the bounds.
    Bitmap32 b2 = Bitmap32::Create(12, 12, kWhite);
    RasterDC d2(b2);
    // An inside-frame pen of width 3 draws columns 2..4 and 7..9 within the 2..10 bounds.
    d2.SetPen({PS_INSIDEFRAME, 3, kRed});
    d2.SetBrush(Brush::Null());
    d2.Rectangle(2, 2, 10, 10);
    EXPECT_EQ(b2.GetPixel(1, 5), kWhite);
    EXPECT_EQ(b2.GetPixel(2, 5), kRed);
    EXPECT_EQ(b2.GetPixel(4, 5), kRed);
    EXPECT_EQ(b2.GetPixel(5, 5), kWhite);
    EXPECT_EQ(b2.GetPixel(9, 9), kRed);
    EXPECT_EQ(b2.GetPixel(10, 9), kWhite);
    // Corners in any order.
    Bitmap32 b3 = Bitmap32::Create(12, 12, kWhite);
    RasterDC d3(b3);
    d3.SetPen(Pen::Null());
    d3.SetBrush(Brush::Solid(kRed));
    // Reversed corners are put in order, giving 6 by 4 pixels.
    d3.Rectangle(7, 5, 1, 1);
    EXPECT_EQ(CountColour(b3, kRed), 24);
}

TEST_F(DcTest, EllipseStaysInsideItsRectangle) {
    Bitmap32 bmp = Bitmap32::Create(30, 20, kWhite);
    RasterDC dc(bmp);
    dc.SetPen(Pen::Solid(kRed));
    dc.SetBrush(Brush::Solid(kBlue));
    dc.Ellipse(5, 4, 25, 16);
    EXPECT_EQ(bmp.GetPixel(15, 10), kBlue);
    EXPECT_EQ(bmp.GetPixel(5, 4), kWhite); // corners
    EXPECT_EQ(bmp.GetPixel(24, 15), kWhite);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 30; ++x)
            if (bmp.GetPixel(x, y) != kWhite) {
                // No pixel may fall outside the half-open rectangle 5..24 by 4..15.
                ASSERT_TRUE(x >= 5 && x < 25 && y >= 4 && y < 16) << x << "," << y;
            }
    EXPECT_EQ(bmp.GetPixel(5, 10), kRed); // the outline touches the sides
    EXPECT_EQ(bmp.GetPixel(24, 10), kRed);
    // Mirror symmetric.
    for (int y = 4; y < 16; ++y)
        for (int x = 5; x < 25; ++x) ASSERT_EQ(bmp.GetPixel(x, y), bmp.GetPixel(29 - x, y)) << x << "," << y;
}

TEST_F(DcTest, PieFillsItsQuarter) {
    Bitmap32 bmp = Bitmap32::Create(41, 41, kWhite);
    RasterDC dc(bmp);
    dc.SetPen(Pen::Solid(kRed));
    dc.SetBrush(Brush::Solid(kBlue));
    // From the right (3 o'clock) counter-clockwise to the top: the upper right quarter.
    dc.Pie(0, 0, 41, 41, 40, 20, 20, 0);
    EXPECT_EQ(bmp.GetPixel(28, 12), kBlue);
    EXPECT_EQ(bmp.GetPixel(12, 12), kWhite);
    EXPECT_EQ(bmp.GetPixel(28, 28), kWhite);
    // From the left point counter-clockwise to the right point runs through the bottom on a y-down
    // device, so the chord fills the lower half.
    dc.Chord(0, 0, 41, 41, 0, 20, 40, 20); // lower half
    EXPECT_EQ(bmp.GetPixel(20, 30), kBlue);
    // No checks; an outline-only arc has only to run.
    dc.Arc(0, 0, 41, 41, 20, 40, 0, 20);
}

TEST_F(DcTest, HatchedBrushesAndBackgroundMode) {
    Bitmap32 bmp = Bitmap32::Create(16, 16, 0x00FF00);
    RasterDC dc(bmp);
    dc.SetBkMode(TRANSPARENT);
    // Transparent mode leaves the hatch gaps untouched.
    dc.FillRect({0, 0, 16, 8}, Brush::Hatched(HS_HORIZONTAL, kRed));
    EXPECT_EQ(bmp.GetPixel(3, 0), kRed);
    EXPECT_EQ(bmp.GetPixel(3, 1), 0x00FF00u); // the gaps let the green show
    dc.SetBkMode(OPAQUE);
    dc.SetBkColor(kBlue);
    dc.FillRect({0, 8, 16, 16}, Brush::Hatched(HS_VERTICAL, kRed));
    EXPECT_EQ(bmp.GetPixel(8, 9), kRed);
    // In opaque mode the gaps take the background colour.
    EXPECT_EQ(bmp.GetPixel(9, 9), kBlue);
    // An unknown hatch style gives a null bitmap.
    EXPECT_TRUE(MakeHatchBitmap(6, 0, 0).IsNull());
    const Bitmap32 diag = MakeHatchBitmap(HS_FDIAGONAL, 0, kWhite);
    // With a black foreground on white, (3,3) lies on the diagonal and (4,3) does not.
    EXPECT_EQ(diag.GetPixel(3, 3), 0u);
    EXPECT_EQ(diag.GetPixel(4, 3), kWhite);
    // A pattern brush tiles from the device origin.
    auto pat = std::make_shared<Bitmap32>(Bitmap32::Create(2, 1, kWhite));
    pat->SetPixel(0, 0, 0);
    // The fill starts at x = 3 but takes pattern column 3 % 2 = 1, which is white, because tiling
    // follows device x.
    dc.FillRect({3, 0, 7, 1}, Brush::Pattern(pat));
    EXPECT_EQ(bmp.GetPixel(3, 0), kWhite);
    EXPECT_EQ(bmp.GetPixel(4, 0), 0u);
    // A null pattern paints nothing and must not fail.
    dc.FillRect({0, 0, 4, 4}, Brush::Pattern(nullptr)); // a null pattern paints nothing
}

TEST_F(DcTest, TransfersThroughTheMapping) {
    Bitmap32 src = Bitmap32::Create(2, 2, kRed);
    src.SetPixel(1, 1, kBlue);
    Bitmap32 bmp = Bitmap32::Create(10, 10, kWhite);
    RasterDC dc(bmp);
    EXPECT_TRUE(dc.BitBlt(1, 1, 2, 2, src, 0, 0, SRCCOPY));
    // Source pixel (1,1) lands at (1 + 1, 1 + 1).
    EXPECT_EQ(bmp.GetPixel(2, 2), kBlue);
    dc.SetMapMode(MM_ANISOTROPIC);
    dc.SetWindowExt(1, 1);
    dc.SetViewportExt(2, 2);
    // At two pixels per unit, the 2 x 2 source stretches so that its blue pixel covers device
    // 6..7.
    EXPECT_TRUE(dc.BitBlt(2, 2, 2, 2, src, 0, 0, SRCCOPY)); // becomes 4 x 4 at (4, 4)
    EXPECT_EQ(bmp.GetPixel(4, 4), kRed);
    EXPECT_EQ(bmp.GetPixel(6, 6), kBlue);
    EXPECT_EQ(bmp.GetPixel(7, 7), kBlue);
    // The brush is P.
    dc.SetBrush(Brush::Solid(0x00FF00));
    Bitmap32 sym = Bitmap32::Create(1, 1, 0); // a black symbol pixel
    // Read as reverse Polish, the op is P ^ (S & (D ^ P)), so a black (zero) source pixel yields
    // the brush colour. At this scale the 1 x 1 destination covers device 0..1.
    EXPECT_TRUE(dc.StretchBlt(0, 0, 1, 1, sym, 0, 0, 1, 1, kRopPSDPxax));
    EXPECT_EQ(bmp.GetPixel(0, 0), 0x00FF00u);
    EXPECT_EQ(bmp.GetPixel(1, 1), 0x00FF00u);
    // SRCCOPY needs a source, which PatBlt does not take, so it is refused.
    EXPECT_FALSE(dc.PatBlt(0, 0, 1, 1, SRCCOPY));
    dc.SetMapMode(MM_TEXT);
    EXPECT_TRUE(dc.InvertRect({0, 0, 1, 1}));
    // Inverting the green 0x00FF00 gives 0xFF00FF.
    EXPECT_EQ(bmp.GetPixel(0, 0), 0xFF00FFu);
    EXPECT_TRUE(dc.SetPixel(9, 9, kRed));
    // Device pixel 10 lies outside the 10-pixel bitmap.
    EXPECT_FALSE(dc.SetPixel(10, 9, kRed));
}

TEST_F(DcTest, FrameRectAndTextBoxes) {
    Bitmap32 bmp = Bitmap32::Create(10, 10, kWhite);
    RasterDC dc(bmp);
    dc.FrameRect({1, 1, 5, 4}, Brush::Solid(kRed));
    // Pixels 1..4 by 1..3 have a perimeter of 4 + 4 + 1 + 1 = 10.
    EXPECT_EQ(CountColour(bmp, kRed), 10);
    // Text is measured (3/5 of the height per character) but not drawn.
    Font f;
    f.height = -10;
    dc.SetFont(f);
    // A height of 10 gives 6 pixels per character, and three characters give 18.
    EXPECT_EQ(dc.GetTextExtent("abc").cx, 18);
    // Three code points in five bytes also measure 18.
    EXPECT_EQ(dc.GetTextExtent("\xC3\xA9t\xC3\xA9").cx, 18); // code points, not bytes
    EXPECT_EQ(dc.GetTextMetrics().height, 10);
    EXPECT_TRUE(dc.TextOut(0, 0, "abc"));
    // The red count is unchanged, so TextOut drew nothing.
    EXPECT_EQ(CountColour(bmp, kRed), 10);
}

TEST_F(DcTest, CreateBitmapDcDrawsIntoTheBitmap) {
    Bitmap32 none;
    // A default-constructed, null bitmap gives no context.
    EXPECT_EQ(CreateBitmapDC(none), nullptr);
    Bitmap32 bmp = Bitmap32::Create(4, 4, kWhite);
    auto dc = CreateBitmapDC(bmp);
    ASSERT_NE(dc, nullptr);
    // The caps report a memory bitmap and a horizontal resolution equal to the bitmap width.
    EXPECT_TRUE(dc->GetDeviceCaps().memoryBitmap);
    EXPECT_EQ(dc->GetDeviceCaps().horzRes, 4);
    dc->FillRect({0, 0, 2, 2}, Brush::Solid(kRed));
    EXPECT_EQ(bmp.GetPixel(1, 1), kRed);
}

// ---- the recording device context ----------------------------------------------------------------------

TEST_F(DcTest, RecordingKeepsEveryCallWithItsState) {
    RecordingDC dc;
    dc.SetPen(Pen::Solid(kRed, 2));
    dc.SetBrush(Brush::Solid(kBlue));
    dc.MoveTo(1, 2);
    dc.LineTo(3, 4);
    dc.FillRect({0, 0, 5, 5}, Brush::Solid(0x00FF00));
    dc.Ellipse(0, 0, 10, 10);
    // The calls list holds every call, setters included: two setters, MoveTo and three drawing
    // calls make six.
    ASSERT_EQ(dc.calls.size(), 6u);
    const auto drawing = dc.Drawing();
    // Drawing keeps only drawing calls. LineTo records both its start from MoveTo and its end.
    ASSERT_EQ(drawing.size(), 3u);
    EXPECT_EQ(drawing[0].op, "LineTo");
    EXPECT_EQ(drawing[0].points[0].x, 1);
    EXPECT_EQ(drawing[0].points[1].y, 4);
    EXPECT_EQ(drawing[0].pen.width, 2);
    // FillRect records the brush passed in, not the selected one.
    EXPECT_EQ(drawing[1].brush.colour, 0x00FF00u); // the brush given to FillRect
    EXPECT_EQ(drawing[2].brush.colour, kBlue);     // the selected one
    // Colours print as raw COLORREF hex, so red shows as #0000ff, and 13 is the numeric
    // R2_COPYPEN.
    EXPECT_EQ(drawing[0].Describe(), "LineTo (1,2) (3,4) pen=solid/2/#0000ff brush=solid/#ff0000 rop2=13");
    EXPECT_EQ(dc.Named("SetPen").size(), 1u);
}

TEST_F(DcTest, RecordingShowsCompositeCallsOnce) {
    RecordingDC dc;
    const DcRect r{0, 0, 40, 20};
    dc.ExtTextOut(1, 2, ETO_OPAQUE | ETO_CLIPPED, &r, "hi");
    dc.FrameRect(r, Brush::Solid(kRed));
    dc.SelectClipRect(&r);
    // ExtTextOut and FrameRect each show as one call, not as the calls they may make inside.
    ASSERT_EQ(dc.calls.size(), 3u);
    EXPECT_EQ(dc.calls[0].op, "ExtTextOut");
    EXPECT_EQ(dc.calls[0].text, "hi");
    EXPECT_EQ(dc.calls[0].values[0], ETO_OPAQUE | ETO_CLIPPED);
    EXPECT_EQ(dc.calls[2].op, "SelectClipRect");
    // DrawText places a single line by its extent.
    dc.Clear();
    Font f;
    f.height = -10;
    dc.SetFont(f);
    // DrawText returns the text height. Four characters at 6 pixels give a width of 24, centred at
    // (100 - 24) / 2 = 38, and vertical centring gives (30 - 10) / 2 = 10.
    EXPECT_EQ(dc.DrawText("abcd", {0, 0, 100, 30}, DT_CENTER | DT_VCENTER | DT_SINGLELINE), 10);
    const auto text = dc.Named("TextOut");
    ASSERT_EQ(text.size(), 1u);
    EXPECT_EQ(text[0].points[0].x, (100 - 24) / 2);
    EXPECT_EQ(text[0].points[0].y, 10);
    // The line is placed by position, so TextOut is recorded with left-top alignment.
    EXPECT_EQ(text[0].textAlign, TA_LEFT | TA_TOP);
    dc.Clear();
    dc.DrawText("abcd", {0, 0, 100, 30}, DT_RIGHT | DT_BOTTOM | DT_NOCLIP);
    // Right alignment gives 100 - 24 = 76, and bottom alignment gives 30 - 10 = 20.
    EXPECT_EQ(dc.Named("TextOut")[0].points[0].x, 76);
    EXPECT_EQ(dc.Named("TextOut")[0].points[0].y, 20);
    // With DT_NOCLIP, no clip call is recorded.
    EXPECT_TRUE(dc.Named("IntersectClipRect").empty());
    // The text alignment is left as it was before DrawText.
    EXPECT_EQ(dc.State().textAlign, TA_LEFT | TA_TOP);
}

TEST_F(DcTest, RecordingRefusesBadArguments) {
    RecordingDC dc;
    const DcPoint pts[] = {{0, 0}, {1, 1}};
    const int counts[] = {2, 1};
    // One point cannot form a polyline. The PolyPolygon calls give one polygon a single point, or
    // ask for zero polygons.
    EXPECT_FALSE(dc.Polyline(pts, 1));
    EXPECT_FALSE(dc.Polygon(nullptr, 3));
    EXPECT_FALSE(dc.PolyPolygon(pts, counts, 2));
    EXPECT_FALSE(dc.PolyPolygon(pts, counts, 0));
    // Refused calls are not recorded.
    EXPECT_TRUE(dc.calls.empty());
}

} // namespace
