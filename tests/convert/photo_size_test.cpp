/*
 * Checks how a picture's size becomes a chart size in stitches: the fixed area of each size mode,
 * the area, physical, pixel and typed modes, reading that size from an import held in a chart
 * header, and sizing a new photo chart with its picture stretched over it. Sides are held to 4000
 * cells. A side that rounds to nothing makes the sizing calls return false and write 100 by 100.
 * Each side is rounded from its own square root, not from the other side: 1200 by 800 at area
 * 19000 gives sqrt(28500) = 168.8, so 169, and sqrt(12667) = 112.5, so 113.
 */
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "chart/document.h"
#include "convert/import.h"
#include "convert/photo_size.h"
#include "platform/string_ids.h"
#include "support/chart_builder.h"
#include "support/test_support.h"

namespace {

class PhotoSizeTest : public MqTest {
protected:
    // A picture of w x h pixels at `dpi` (0: the file does not say) as import of the chart.
    static void AddPicture(TWCHEADER* h, int w, int ht, int dpi) {
        // The bitmap is 24 bits deep and both resolutions get the same dpi, so the physical size
        // comes from one value for both sides; an ASSERT in this void helper ends only the helper,
        // not the calling test.
        BITMAPHANDLE bmp{};
        ASSERT_EQ(TWL_CreateBitmap(&bmp, w, ht, 24), kPicOk);
        bmp.XResolution = bmp.YResolution = dpi;
        IMPORTLINK link;
        FillDefaultImportStruct(&link);
        link.wSource = kImportFromClipboard;
        // Imports are numbered from 1 in the calls below, so the first picture added is import 1
        // and the second is import 2.
        ASSERT_TRUE(AddImport(h, &link, &bmp));
    }
    static BORD Pos(const TWCHEADER* h, int n) {
        BORD r{};
        // A failed lookup leaves the zeroed rectangle, so the comparison in the calling test fails
        // as well.
        EXPECT_TRUE(GetImportPosRect(h, n, &r));
        return r;
    }
    static BORD View(const TWCHEADER* h, int n) {
        BORD r{};
        EXPECT_TRUE(GetImportViewRect(h, n, &r));
        return r;
    }
};

// The count that SanePhotoCount falls back to; the tests treat it as 14 to the inch.
constexpr float k14 = 55.109432f;
const float kNaN = std::numeric_limits<float>::quiet_NaN();

// Exact comparison of all four edges, since the rectangles hold whole numbers.
bool Same(BORD a, BORD b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

TEST_F(PhotoSizeTest, AreasOfTheSizeModes) {
    // Indexed by modes 0 to 6; from 4750 on, each area is twice the one before.
    const int areas[] = {2380, 4750, 9500, 19000, 38000, 76000, 152000};
    for (int mode = 0; mode < 7; ++mode) EXPECT_EQ(GetHomePhotoConvertArea(mode), areas[mode]);
    // Modes outside 0 to 6 give 0, including 11, 12 and 13, which the size list below also uses.
    for (int mode : {-1, 7, 11, 12, 13, 1000}) EXPECT_EQ(GetHomePhotoConvertArea(mode), 0) << mode;
}

TEST_F(PhotoSizeTest, AreaModeFollowsThePictureOnTheMaterial) {
    PhotoSize s;
    // Mode 3 is area 19000, and the 3:2 picture on square material splits it as sqrt(19000 * 1.5)
    // by sqrt(19000 / 1.5).
    ASSERT_TRUE(twGetPhotoConvertSize(3, k14, k14, {1200, 800}, &s));
    EXPECT_EQ(s.width, 169);
    EXPECT_EQ(s.height, 113);

    // Twice as many cells down as across: the chart needs twice the rows for the same picture.
    ASSERT_TRUE(twGetPhotoConvertSize(3, k14, 2 * k14, {1000, 1000}, &s));
    EXPECT_EQ(s.width, 97);   // sqrt(9500)
    EXPECT_EQ(s.height, 195); // sqrt(38000)

    // Unknown sizes or counts: square.
    for (auto [w, h, ch, cv] :
         {std::tuple{0, 800, k14, k14}, std::tuple{1200, 0, k14, k14}, std::tuple{1200, 800, 0.0f, k14},
          std::tuple{1200, 800, k14, kNaN}, std::tuple{1200, 800, -k14, k14}}) {
        // Mode 0 is area 2380; a zero side, or a count that is zero, NaN or negative, drops the
        // ratio and gives a square of sqrt(2380) cells.
        ASSERT_TRUE(twGetPhotoConvertSize(0, ch, cv, {w, h}, &s));
        EXPECT_EQ(s.width, 49); // sqrt(2380) = 48.8
        EXPECT_EQ(s.height, 49);
    }
}

TEST_F(PhotoSizeTest, SidesAreHeldToTheChartLimits) {
    PhotoSize s;
    // The width, sqrt(152000 * 10000), is clamped to 4000, but the height still comes from the
    // area and ratio, not from the clamped width.
    ASSERT_TRUE(twGetPhotoConvertSize(6, k14, k14, {100000, 10}, &s));
    EXPECT_EQ(s.width, 4000) << "sqrt(152000 * 10000) is far beyond";
    EXPECT_EQ(s.height, 4); // sqrt(15.2)

    // The width, sqrt(2380 / 1000000) = 0.05, rounds to 0 cells, so the call fails and still
    // writes the 100 by 100 fallback into s.
    EXPECT_FALSE(twGetPhotoConvertSize(0, k14, k14, {1, 1000000}, &s)) << "a side of no cells";
    EXPECT_EQ(s.width, 100);
    EXPECT_EQ(s.height, 100);
    EXPECT_FALSE(twGetPhotoConvertSize(7, k14, k14, {1200, 800}, &s)) << "not an area mode";
    EXPECT_EQ(s.width, 100);
    // With no place to write the result, the call returns false.
    EXPECT_FALSE(twGetPhotoConvertSize(3, k14, k14, {1200, 800}, nullptr));
}

TEST_F(PhotoSizeTest, PhysicalPixelAndTypedModes) {
    PhotoPicture pic;
    pic.width = 3000;
    pic.height = 1500;
    pic.widthMm = 254.04; // ten inches
    pic.heightMm = 127.02;
    PhotoSize s;
    // 254.04 mm is ten inches, so at k14 it gives 140 cells, and the half-height gives 70.
    ASSERT_TRUE(GetPhotoPictureConvertSize(pic, k14, k14, kSizeModePhysical, &s));
    EXPECT_EQ(s.width, 140);
    EXPECT_EQ(s.height, 70);
    // Each side scales by its own count: the height is half the width but its count is twice as
    // large, so both sides come to 50.
    ASSERT_TRUE(GetPhotoPictureConvertSize(pic, 20.0f, 40.0f, kSizeModePhysical, &s));
    EXPECT_EQ(s.width, 50);
    EXPECT_EQ(s.height, 50);
    // A count that is not a number makes both counts 14 to the inch.
    ASSERT_TRUE(GetPhotoPictureConvertSize(pic, kNaN, 20.0f, kSizeModePhysical, &s));
    EXPECT_EQ(s.width, 140);
    EXPECT_EQ(s.height, 70);
    // An infinite count is treated like NaN, so both counts fall back to k14.
    ASSERT_TRUE(GetPhotoPictureConvertSize(pic, 20.0f, std::numeric_limits<float>::infinity(),
                                           kSizeModePhysical, &s));
    EXPECT_EQ(s.width, 140);

    PhotoPicture huge = pic;
    huge.widthMm = 1e12;
    // A width of 1e12 mm is clamped to 4000 cells.
    ASSERT_TRUE(GetPhotoPictureConvertSize(huge, k14, k14, kSizeModePhysical, &s));
    EXPECT_EQ(s.width, 4000);
    PhotoPicture tiny = pic;
    tiny.heightMm = 1.0; // half a cell
    // heightMm 1.0 rounds to no cells, so the whole call fails and writes 100 by 100, although the
    // width alone would have been valid.
    EXPECT_FALSE(GetPhotoPictureConvertSize(tiny, k14, k14, kSizeModePhysical, &s));
    EXPECT_EQ(s.width, 100);
    EXPECT_EQ(s.height, 100);

    // Pixel mode takes the pixel counts as cells, held to 4000.
    ASSERT_TRUE(GetPhotoPictureConvertSize(pic, k14, k14, kSizeModePixels, &s));
    EXPECT_EQ(s.width, 3000);
    EXPECT_EQ(s.height, 1500);
    pic.width = 5000;
    ASSERT_TRUE(GetPhotoPictureConvertSize(pic, k14, k14, kSizeModePixels, &s));
    EXPECT_EQ(s.width, 4000);

    s = {50, 60};
    // Typed mode reads the wanted size from s itself and only checks and clamps it; a width of 0
    // or less fails and is replaced by the fallback.
    ASSERT_TRUE(GetPhotoPictureConvertSize(pic, k14, k14, kSizeModeTyped, &s));
    EXPECT_EQ(s.width, 50);
    EXPECT_EQ(s.height, 60);
    s = {9000, 60};
    ASSERT_TRUE(GetPhotoPictureConvertSize(pic, k14, k14, kSizeModeTyped, &s));
    EXPECT_EQ(s.width, 4000);
    s = {0, 60};
    EXPECT_FALSE(GetPhotoPictureConvertSize(pic, k14, k14, kSizeModeTyped, &s));
    EXPECT_EQ(s.width, 100);
    s = {-5, 60};
    EXPECT_FALSE(GetPhotoPictureConvertSize(pic, k14, k14, kSizeModeTyped, &s));
}

TEST_F(PhotoSizeTest, ChartWithoutImportGivesTheFallback) {
    TestChart c = MakeChart(10, 10, 0);
    PhotoSize s{7, 7};
    // With no import there is no picture size, so every mode fails, typed included, and s is
    // overwritten with 100 by 100.
    EXPECT_FALSE(GetPhotoConvertSize(c.Header(), k14, k14, 3, &s));
    EXPECT_EQ(s.width, 100);
    EXPECT_EQ(s.height, 100);
    s = {30, 30};
    EXPECT_FALSE(GetPhotoConvertSize(c.Header(), k14, k14, kSizeModeTyped, &s));
    EXPECT_EQ(s.width, 100);
    EXPECT_FALSE(GetPhotoConvertSize(nullptr, k14, k14, 3, &s));
}

TEST_F(PhotoSizeTest, ChartSizeFromImportOne) {
    TestChart c = MakeChart(10, 10, 0);
    AddPicture(c.Header(), 1200, 800, 200); // 6 x 4 inches
    PhotoSize s;
    // The import's pixel size drives the area mode exactly as the direct call did: 169 by 113.
    ASSERT_TRUE(GetPhotoConvertSize(c.Header(), k14, k14, 3, &s));
    EXPECT_EQ(s.width, 169);
    EXPECT_EQ(s.height, 113);
    // Inches come from pixels over the import's dpi: 1200 / 200 = 6 and 800 / 200 = 4.
    ASSERT_TRUE(GetPhotoConvertSize(c.Header(), k14, k14, kSizeModePhysical, &s));
    EXPECT_EQ(s.width, 84); // 6 by 4 inches at 14 to the inch
    EXPECT_EQ(s.height, 56);
    ASSERT_TRUE(GetPhotoConvertSize(c.Header(), k14, k14, kSizeModePixels, &s));
    EXPECT_EQ(s.width, 1200);
    EXPECT_EQ(s.height, 800);
}

TEST_F(PhotoSizeTest, ListOrder) {
    const unsigned ids[] = {2018, 2019, 2020, 2021, 2022, 2023, 2024, 2025, 2026, 2029};
    const int modes[] = {12, 13, 0, 1, 2, 3, 4, 5, 6, 11};
    for (int i = 0; i < 10; ++i) {
        // The entries are not sorted by mode: modes 12 and 13 come first and 11 comes last.
        EXPECT_EQ(kPhotoSizeList[i].textId, ids[i]);
        EXPECT_EQ(kPhotoSizeList[i].sizeMode, modes[i]);
        EXPECT_EQ(PhotoSizeModeFromText(ids[i]), modes[i]);
    }
    // A text id that is not in the list gives -1.
    EXPECT_EQ(PhotoSizeModeFromText(2027), -1);
}

TEST_F(PhotoSizeTest, NewPhotoChartSize) {
    // Sized like area mode 3, so 1200 by 800 gives the same 169 by 113 as above.
    PhotoSize s = twGetNewPhotoChartSize({1200, 800});
    EXPECT_EQ(s.width, 169);
    EXPECT_EQ(s.height, 113);
    // With no ratio the result is square: sqrt(19000) = 137.8, so 138.
    s = twGetNewPhotoChartSize({0, 0});
    EXPECT_EQ(s.width, 138) << "square for an unknown size";
    EXPECT_EQ(s.height, 138);
    // Unlike twGetPhotoConvertSize, this does not fail: a side that rounds to 0 is held at 1, and
    // the other side is clamped to 4000.
    s = twGetNewPhotoChartSize({1, 1000000});
    EXPECT_EQ(s.width, 1);
    EXPECT_EQ(s.height, 4000);
}

TEST_F(PhotoSizeTest, NewPhotoChartIsSizedAndThePictureStretched) {
    TestChart c = MakeChart(40, 40, 2);
    TWCHEADER* h = c.Header();
    // A ratio id and a count are set here so the test can see that the call resets the one and
    // keeps the other.
    h->wCountRatioID = 255;
    h->fCountX = 40.0f;
    AddPicture(h, 800, 1200, 0);
    // At dpi 0 the 800 by 1200 portrait is sized by the area rule, which gives 113 by 169.
    ASSERT_TRUE(SetNewPhotoChartSize(h));
    EXPECT_EQ(+h->wWidth, 113);
    EXPECT_EQ(+h->wHeight, 169);
    EXPECT_EQ(+h->wCountRatioID, 0);
    EXPECT_EQ(+h->fCountX, 40.0f) << "the material stays";
    // The stitch block is reallocated at two bytes per cell for the new size.
    EXPECT_EQ(GlobalSize(h->hStitches), 113u * 169u * 2u);
    // Import rectangles use two units per cell: 113 by 169 cells becomes 226 by 338.
    EXPECT_TRUE(Same(Pos(h, 1), BORD{0, 0, 226, 338}));
    EXPECT_TRUE(Same(View(h, 1), BORD{0, 0, 226, 338}));
}

TEST_F(PhotoSizeTest, StretchingNeedsTheImport) {
    TestChart c = MakeChart(12, 7, 0);
    TWCHEADER* h = c.Header();
    // With no imports yet, there is nothing to stretch.
    EXPECT_FALSE(StretchImportOverChart(h, 1));
    AddPicture(h, 30, 20, 0);
    AddPicture(h, 30, 20, 0);
    ASSERT_TRUE(SetImportPosRect(h, 2, BORD{4, 4, 8, 8}));
    // The 12 by 7 chart gives a rectangle of 24 by 14 at two units per cell.
    ASSERT_TRUE(StretchImportOverChart(h, 1));
    EXPECT_TRUE(Same(Pos(h, 1), BORD{0, 0, 24, 14}));
    EXPECT_TRUE(Same(View(h, 1), BORD{0, 0, 24, 14}));
    EXPECT_TRUE(Same(Pos(h, 2), BORD{4, 4, 8, 8})) << "only the import asked for";
    // Import numbers run from 1 to the import count, so with two imports both 3 and 0 fail.
    EXPECT_FALSE(StretchImportOverChart(h, 3));
    EXPECT_FALSE(StretchImportOverChart(h, 0));
}

TEST_F(PhotoSizeTest, SaneCounts) {
    // A count that is not a finite positive number falls back to k14; other counts are clamped to
    // the range 0.01 to 1000.
    EXPECT_EQ(SanePhotoCount(kNaN), k14);
    EXPECT_EQ(SanePhotoCount(std::numeric_limits<float>::infinity()), k14);
    EXPECT_EQ(SanePhotoCount(0), k14);
    EXPECT_EQ(SanePhotoCount(-3), k14);
    EXPECT_EQ(SanePhotoCount(5000), 1000.0f);
    EXPECT_EQ(SanePhotoCount(0.001f), 0.01f);
    EXPECT_EQ(SanePhotoCount(39.5f), 39.5f);
}

} // namespace
