#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "platform/settings.h"
#include "view/coords_size.h"
#include "view_test_util.h"

namespace {

int gViewChanges = 0;
int gTypeChanges = 0;

class CoordsSizeTest : public ViewTest {
protected:
    void SetUp() override {
        ViewTest::SetUp();
        gViewChanges = gTypeChanges = 0;
        ViewHooks hooks;
        hooks.viewChanged = [] { ++gViewChanges; };
        hooks.viewTypeChanged = [] { ++gTypeChanges; };
        SetViewHooks(hooks);
    }
    static void Size(const TWCHEADER& h, int code, float* cw, float* ch) { GetGridSize(&h, code, cw, ch); }
};

constexpr float kTrue14 = 96.0f / (55.109432f * 25.404f * 0.01f); // 14 cells per inch at 96 dpi

TEST_F(CoordsSizeTest, EmptyChartIs17) {
    TWCHEADER h = Chart(0, 10);
    float cw = 0, ch = 0;
    EXPECT_EQ(GetGridSize(&h, kViewSizeFit, &cw, &ch), 0);
    EXPECT_EQ(cw, 17.0f);
    EXPECT_EQ(ch, 17.0f);
    EXPECT_EQ(GetGridSize(nullptr, kViewSize10, &cw, &ch), 0);
    EXPECT_EQ(cw, 17.0f);
}

TEST_F(CoordsSizeTest, StandardSizesStretchForTheFabric) {
    TWCHEADER h = Chart(100, 100);
    float cw, ch;
    Size(h, kViewSize17, &cw, &ch);
    EXPECT_EQ(cw, 17.0f);
    EXPECT_EQ(ch, 17.0f);
    Size(h, kViewSize10, &cw, &ch);
    EXPECT_EQ(cw, 10.0f);
    EXPECT_EQ(ch, 10.0f);
    h.fCountX = 40; // a = 0.5: wider cells
    h.fCountY = 80;
    Size(h, kViewSize17, &cw, &ch);
    EXPECT_FLOAT_EQ(cw, 34.0f);
    EXPECT_FLOAT_EQ(ch, 17.0f);
    h.fCountX = 80; // a = 2: taller cells
    h.fCountY = 40;
    Size(h, kViewSize10, &cw, &ch);
    EXPECT_FLOAT_EQ(cw, 10.0f);
    EXPECT_FLOAT_EQ(ch, 20.0f);
}

TEST_F(CoordsSizeTest, TrueSizeUsesTheDisplayAndTheMeasuredWidth) {
    TWCHEADER h = Chart(100, 100);
    float cw, ch;
    Size(h, kViewSizeTrue, &cw, &ch);
    EXPECT_NEAR(cw, kTrue14, 1e-4);
    EXPECT_NEAR(ch, kTrue14, 1e-4);
    ASSERT_TRUE(SetDisplayDpi(96, 192));
    Size(h, kViewSizeTrue, &cw, &ch);
    EXPECT_NEAR(cw, kTrue14, 1e-4);
    EXPECT_NEAR(ch, 2 * kTrue14, 1e-4);
    ResetDisplayMetrics();
    // The display says 508 mm; the user measured 254 mm of it.
    ASSERT_TRUE(WriteIniInt(kUserIni, kDefaultsSection, "Screen Width", 254));
    Size(h, kViewSizeTrue, &cw, &ch);
    EXPECT_NEAR(cw, 2 * kTrue14, 1e-4);
    EXPECT_NEAR(ch, 2 * kTrue14, 1e-4);
    h.fCountY = 55.109432f / 2;
    Size(h, kViewSizeTrue, &cw, &ch);
    EXPECT_NEAR(ch, 4 * kTrue14, 1e-3);
}

TEST_F(CoordsSizeTest, FitViewsLeaveOnePixel) {
    Window(801, 601);
    ChartWindow.fullWidth = 1024;
    ChartWindow.fullHeight = 768;
    TWCHEADER wide = Chart(100, 50), tall = Chart(50, 100);
    float cw, ch;
    Size(wide, kViewSizeFit, &cw, &ch);
    EXPECT_NEAR(cw, 8, 1e-4);
    EXPECT_NEAR(ch, 8, 1e-4);
    Size(tall, kViewSizeFit, &cw, &ch);
    EXPECT_NEAR(cw, 6, 1e-4);
    EXPECT_NEAR(ch, 6, 1e-4);
    Size(wide, kViewSizeFull, &cw, &ch); // the full-screen window's size
    EXPECT_NEAR(cw, 10.23, 1e-4);
    EXPECT_NEAR(ch, 10.23, 1e-4);
    Size(wide, kViewSizeFitWidth, &cw, &ch);
    EXPECT_NEAR(cw, 8, 1e-4);
    Size(wide, kViewSizeFitHeight, &cw, &ch);
    EXPECT_NEAR(cw, 12, 1e-4);
    EXPECT_NEAR(ch, 12, 1e-4);
}

TEST_F(CoordsSizeTest, FitViewsKeepTheFabricRatio) {
    Window(801, 601);
    TWCHEADER h = Chart(100, 50);
    h.fCountX = 80;
    h.fCountY = 40;
    float cw, ch;
    Size(h, kViewSizeFit, &cw, &ch); // the height limits: 50 cells of 12
    EXPECT_NEAR(cw, 6, 1e-4);
    EXPECT_NEAR(ch, 12, 1e-4);
    Size(h, kViewSizeFitWidth, &cw, &ch);
    EXPECT_NEAR(cw, 8, 1e-4);
    EXPECT_NEAR(ch, 16, 1e-4);
    ASSERT_TRUE(SetDisplayDpi(96, 48));
    h.fCountX = h.fCountY = 55.109432f;
    Size(h, kViewSizeFitWidth, &cw, &ch);
    EXPECT_NEAR(cw, 8, 1e-4);
    EXPECT_NEAR(ch, 4, 1e-4);
}

TEST_F(CoordsSizeTest, OtherCodesKeepTheCurrentSize) {
    TWCHEADER h = Chart(100, 100);
    View(23.5f, 21.25f);
    float cw, ch;
    for (int code : {0, 1206, 65535, -1}) {
        Size(h, code, &cw, &ch);
        EXPECT_EQ(cw, 23.5f);
        EXPECT_EQ(ch, 21.25f);
    }
}

TEST_F(CoordsSizeTest, ThousandCellsNeverNarrowerThanAHundredthOfAPixel) {
    TWCHEADER h = Chart(1000, 1000);
    float cw, ch;
    for (int w : {-50, 0, 1, 2, 11}) {
        Window(w, w);
        for (int code : {kViewSizeFit, kViewSizeFitWidth, kViewSizeFitHeight}) {
            Size(h, code, &cw, &ch);
            EXPECT_GE(cw, 0.01f);
            EXPECT_GE(ch, 0.01f);
        }
    }
    Window(2, 2);
    Size(h, kViewSizeFit, &cw, &ch);
    EXPECT_FLOAT_EQ(cw, 0.01f);
    EXPECT_FLOAT_EQ(ch, 0.01f);
}

TEST_F(CoordsSizeTest, NoViewLargerThan64) {
    TWCHEADER h = Chart(2, 2);
    Window(801, 601);
    float cw, ch;
    for (int code : {kViewSize17, kViewSize10, kViewSizeFit, kViewSizeTrue, kViewSizeFull, kViewSizeFitWidth,
                     kViewSizeFitHeight}) {
        Size(h, code, &cw, &ch);
        EXPECT_LE(cw, 64.0f);
        EXPECT_LE(ch, 64.0f);
    }
    Size(h, kViewSizeFit, &cw, &ch);
    EXPECT_EQ(cw, 64.0f);
    EXPECT_EQ(ch, 64.0f);
    h.fCountX = std::numeric_limits<float>::denorm_min(); // a true size of light years
    Size(h, kViewSizeTrue, &cw, &ch);
    EXPECT_EQ(cw, 64.0f);
}

TEST_F(CoordsSizeTest, BadMaterialCountsReadAsTheDefault) {
    TWCHEADER h = Chart(100, 100);
    float cw, ch;
    for (float bad :
         {0.0f, -3.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
        h.fCountX = bad;
        Size(h, kViewSize17, &cw, &ch);
        EXPECT_EQ(cw, 17.0f);
        EXPECT_EQ(ch, 17.0f);
        Size(h, kViewSizeTrue, &cw, &ch);
        EXPECT_NEAR(cw, kTrue14, 1e-4);
    }
}

TEST_F(CoordsSizeTest, ConstrainKeepsTheRatioWhereItCan) {
    TWCHEADER h = Chart(100, 100);
    float cw = 128, ch = 64;
    EXPECT_TRUE(ConstrainXY(&h, &cw, &ch));
    EXPECT_EQ(cw, 64.0f);
    EXPECT_EQ(ch, 32.0f);
    cw = 0.01f, ch = 0.02f; // below 0.1: raised keeping 1:2
    EXPECT_TRUE(ConstrainXY(&h, &cw, &ch));
    EXPECT_FLOAT_EQ(cw, 0.1f);
    EXPECT_FLOAT_EQ(ch, 0.2f);
    cw = 1000, ch = 1; // 1000:1 cannot fit between 0.1 and 64
    EXPECT_FALSE(ConstrainXY(&h, &cw, &ch));
    EXPECT_EQ(cw, 64.0f);
    EXPECT_FLOAT_EQ(ch, 0.1f);
    cw = std::numeric_limits<float>::quiet_NaN(), ch = -4;
    ConstrainXY(&h, &cw, &ch);
    EXPECT_FLOAT_EQ(cw, 0.1f);
    EXPECT_FLOAT_EQ(ch, 0.1f);
}

TEST_F(CoordsSizeTest, GridSizeZoomFitsCellsLessFourPixels) {
    Window(804, 604);
    float cw = 0, ch = 0;
    ASSERT_EQ(GetGridSizeZoom(1.0f, 100, 50, &cw, &ch), 1);
    EXPECT_FLOAT_EQ(cw, 8);
    EXPECT_FLOAT_EQ(ch, 8);
    ASSERT_EQ(GetGridSizeZoom(2.0f, 100, 50, &cw, &ch), 1);
    EXPECT_FLOAT_EQ(cw, 6);
    EXPECT_FLOAT_EQ(ch, 12);
    EXPECT_EQ(GetGridSizeZoom(0.0f, 100, 50, &cw, &ch), 0);
    EXPECT_EQ(GetGridSizeZoom(-1.0f, 100, 50, &cw, &ch), 0);
    EXPECT_EQ(GetGridSizeZoom(1.0f, 0, 50, &cw, &ch), 0);
    EXPECT_EQ(GetGridSizeZoom(1.0f, 100, -1, &cw, &ch), 0);
    Window(4, 600);
    EXPECT_EQ(GetGridSizeZoom(1.0f, 10, 10, &cw, &ch), 0);
}

TEST_F(CoordsSizeTest, GridPosForEachMode) {
    TWCHEADER h = Chart(100, 100);
    Window(800, 600, 16); // 78.4 x 58.4 cells of 10 once the scroll bars are taken
    POINT32 o;
    struct Case {
        int mode, bx, by, x, y;
    };
    const Case cases[] = {
        {0, 0, 0, 0, 0},       {1, 0, 0, 0, 42},   {2, 0, 0, 22, 42}, {3, 0, 0, 22, 0},
        {5, 100, 60, 11, 1},   {9, 0, 0, 11, 21},  {4, 0, 0, 11, 21}, {5, -50, 999, 0, 42},
        {5, 200, 200, 22, 42}, {-1, 7, 7, 11, 21},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        GetGridPosZoom(&h, 10, 10, c.mode, c.bx, c.by, &o);
        EXPECT_EQ(o.x, c.x);
        EXPECT_EQ(o.y, c.y);
    }
}

TEST_F(CoordsSizeTest, GridPosRoundsHalfUp) {
    TWCHEADER h = Chart(100, 100);
    Window(816, 616, 16); // exactly 80 x 60 cells
    POINT32 o;
    GetGridPosZoom(&h, 10, 10, kPosPoint, 101, 61, &o);
    EXPECT_EQ(o.x, 11); // 10.5
    EXPECT_EQ(o.y, 1);  // 0.5
    GetGridPosZoom(&h, 10, 10, kPosPoint, 99, 59, &o);
    EXPECT_EQ(o.x, 10); // 9.5
    EXPECT_EQ(o.y, 0);  // below 0
}

TEST_F(CoordsSizeTest, GridPosScrollBarOnlyWhereTheChartDoesNotFit) {
    TWCHEADER h = Chart(100, 50);
    Window(800, 600, 16);
    POINT32 o;
    GetGridPosZoom(&h, 10, 10, kPosBottomRight, 0, 0, &o);
    EXPECT_EQ(o.x, 22); // ceil(100 - 78.4)
    EXPECT_EQ(o.y, 0);  // 50 rows fit in 60
    TWCHEADER small = Chart(10, 10);
    GetGridPosZoom(&small, 10, 10, kPosBottomRight, 0, 0, &o);
    EXPECT_EQ(o.x, 0);
    EXPECT_EQ(o.y, 0);
    GetGridPosZoom(&h, 0.0f, std::numeric_limits<float>::quiet_NaN(), 2, 0, 0, &o);
    EXPECT_GE(o.x, 0);
    EXPECT_GE(o.y, 0);
}

TEST_F(CoordsSizeTest, ZoomInFrom17AndBackSnaps) {
    TWCHEADER h = Chart(100, 100);
    View(17, 17);
    twViewZoom(&h, 1);
    EXPECT_NEAR(ViewSettings.fCellWidth, 24.04, 0.005);
    EXPECT_NEAR(ViewSettings.fCellHeight, 24.04, 0.005);
    EXPECT_EQ(ViewSettings.wViewSize, 0);
    EXPECT_EQ(gViewChanges, 1);
    twViewZoom(&h, -1);
    EXPECT_EQ(ViewSettings.fCellWidth, 17.0f);
    EXPECT_EQ(ViewSettings.fCellHeight, 17.0f);
    EXPECT_EQ(ViewSettings.wViewSize, kViewSize17);
    EXPECT_EQ(gViewChanges, 2);
}

TEST_F(CoordsSizeTest, ZoomOutReachesTen) {
    TWCHEADER h = Chart(100, 100);
    View(17, 17);
    twViewZoom(&h, -1);
    EXPECT_NEAR(ViewSettings.fCellWidth, 12.02, 0.005);
    EXPECT_EQ(ViewSettings.wViewSize, 0);
    twViewZoom(&h, -1); // 8.5 lies in (8, 11)
    EXPECT_EQ(ViewSettings.fCellWidth, 10.0f);
    EXPECT_EQ(ViewSettings.wViewSize, kViewSize10);
    twViewZoom(&h, 1); // 14.14 is neither
    EXPECT_NEAR(ViewSettings.fCellWidth, 14.142, 0.001);
    EXPECT_EQ(ViewSettings.wViewSize, 0);
}

TEST_F(CoordsSizeTest, SnapWindowsAreOpen) {
    TWCHEADER h = Chart(100, 100);
    struct Case {
        float from;
        int direction;
        int code;
    };
    // 17: (15.3, 20.4); 10: (8, 11).
    const Case cases[] = {{14.36f, 1, kViewSize17}, {14.5f, 1, 0},  {21.7f, -1, kViewSize17}, {21.6f, -1, 0},
                          {15.5f, -1, kViewSize10}, {15.6f, -1, 0}, {5.7f, 1, kViewSize10},   {5.6f, 1, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.from);
        View(c.from, c.from);
        ViewSettings.wViewSize = 0;
        twViewZoom(&h, c.direction);
        EXPECT_EQ(ViewSettings.wViewSize, c.code);
        if (c.code == kViewSize17) {
            EXPECT_EQ(ViewSettings.fCellHeight, 17.0f);
        }
        if (c.code == kViewSize10) {
            EXPECT_EQ(ViewSettings.fCellHeight, 10.0f);
        }
    }
}

TEST_F(CoordsSizeTest, ZoomStopsAtTheEnds) {
    TWCHEADER small = Chart(2, 2);
    View(64, 64);
    twViewZoom(&small, 1);
    EXPECT_EQ(ViewSettings.fCellWidth, 64.0f);
    View(std::numeric_limits<float>::max(), std::numeric_limits<float>::infinity());
    twViewZoom(&small, 1);
    EXPECT_EQ(ViewSettings.fCellWidth, 64.0f);
    EXPECT_EQ(ViewSettings.fCellHeight, 64.0f);
    TWCHEADER big = Chart(1000, 1000);
    View(0.01f, 0.01f);
    twViewZoom(&big, -1);
    EXPECT_FLOAT_EQ(ViewSettings.fCellWidth, 0.01f);
    EXPECT_FLOAT_EQ(ViewSettings.fCellHeight, 0.01f);
}

TEST_F(CoordsSizeTest, ZoomDirectionZeroDoesNothing) {
    TWCHEADER h = Chart(100, 100);
    View(17, 17, 3, 4);
    twViewZoom(&h, 0);
    twViewZoomPt(&h, 50, 50, 0);
    EXPECT_EQ(ViewSettings.fCellWidth, 17.0f);
    EXPECT_EQ(ViewSettings.nOriginX, 3);
    EXPECT_EQ(ViewSettings.wViewSize, kViewSize17);
    EXPECT_EQ(gViewChanges, 0);
}

TEST_F(CoordsSizeTest, ZoomScrollsToTheTarget) {
    TWCHEADER h = Chart(100, 100);
    View(17, 17);
    twViewZoomPt(&h, 100, 100, 1); // 32.61 x 24.29 visible cells of 24.04
    EXPECT_EQ(ViewSettings.nOriginX, 34);
    EXPECT_EQ(ViewSettings.nOriginY, 38);
    View(17, 17);
    ViewSettings.wViewSize = kViewSize17;
    twViewZoom(&h, 1); // the far corner (800, 600) is backstitch point (94, 71)
    EXPECT_EQ(ViewSettings.nOriginX, 31);
    EXPECT_EQ(ViewSettings.nOriginY, 23);
}

TEST_F(CoordsSizeTest, ViewSizeKeepsTheCentreCell) {
    TWCHEADER h = Chart(100, 100);
    View(17, 17, 20, 30); // 47 x 35 visible cells: centre (43, 47)
    EXPECT_EQ(SetEditViewSize(&h, kViewSize10), 1);
    EXPECT_EQ(ViewSettings.wViewSize, kViewSize10);
    EXPECT_EQ(ViewSettings.fCellWidth, 10.0f);
    EXPECT_EQ(ViewSettings.nOriginX, 3);
    EXPECT_EQ(ViewSettings.nOriginY, 17);
    EXPECT_EQ(SetEditViewSize(&h, kViewSize17), 1);
    EXPECT_EQ(ViewSettings.nOriginX, 20);
    EXPECT_EQ(ViewSettings.nOriginY, 30);
    EXPECT_EQ(gViewChanges, 2);
}

TEST_F(CoordsSizeTest, SameViewSizeDoesNothingExceptTrueAndFull) {
    TWCHEADER h = Chart(100, 100);
    View(17, 17, 5, 5);
    EXPECT_EQ(SetEditViewSize(&h, kViewSize17), 0);
    EXPECT_EQ(gViewChanges, 0);
    EXPECT_EQ(SetEditViewSize(&h, kViewSizeTrue), 1);
    EXPECT_EQ(SetEditViewSize(&h, kViewSizeTrue), 1);
    EXPECT_NEAR(ViewSettings.fCellWidth, kTrue14, 1e-4);
    EXPECT_EQ(SetEditViewSize(&h, kViewSizeFull), 1);
    EXPECT_EQ(SetEditViewSize(&h, kViewSizeFull), 1);
    EXPECT_EQ(gViewChanges, 4);
}

TEST_F(CoordsSizeTest, FitViewsRestoreTheRememberedOrigin) {
    TWCHEADER h = Chart(100, 100);
    View(17, 17, 20, 30);
    EXPECT_EQ(SetEditViewSize(&h, kViewSizeFit), 1);
    EXPECT_EQ(ViewSettings.nOriginX, 0);
    EXPECT_EQ(ViewSettings.nOriginY, 0);
    EXPECT_NEAR(ViewSettings.fCellWidth, 5.99, 1e-4);
    ViewSettings.nOriginX = 3;
    EXPECT_EQ(SetEditViewSize(&h, kViewSize17), 1);
    EXPECT_EQ(ViewSettings.nOriginX, 20);
    EXPECT_EQ(ViewSettings.nOriginY, 30);
    // 1202 never had an origin of its own: the remembered one is the start.
    EXPECT_EQ(SetEditViewSize(&h, kViewSizeFit), 1);
    EXPECT_EQ(SetEditViewSize(&h, kViewSize10), 1);
    EXPECT_EQ(ViewSettings.nOriginX, 0);
    EXPECT_EQ(ViewSettings.nOriginY, 0);
}

TEST_F(CoordsSizeTest, FullScreenRemembersWhatItReplaced) {
    TWCHEADER h = Chart(100, 100);
    View(17, 17, 20, 30);
    ASSERT_EQ(SetEditViewSize(&h, kViewSizeFull), 1);
    EXPECT_EQ(ViewSettings.ptFullOrigin.x, 20);
    EXPECT_EQ(ViewSettings.ptFullOrigin.y, 30);
    EXPECT_EQ(ViewSettings.fFullCellWidth, 17.0f);
    EXPECT_EQ(ViewSettings.nOriginX, 0);
    EXPECT_NEAR(ViewSettings.fCellWidth, 7.67, 1e-4); // 767 / 100 of the full-screen window
    ASSERT_EQ(SetEditViewSize(&h, kViewSizeFull), 1); // again: the first origin stays remembered
    EXPECT_EQ(ViewSettings.ptFullOrigin.x, 20);
    ASSERT_EQ(SetEditViewSize(&h, kViewSize17), 1);
    EXPECT_EQ(ViewSettings.nOriginX, 20);
    EXPECT_EQ(ViewSettings.nOriginY, 30);
}

TEST_F(CoordsSizeTest, CentreAndOriginStayInTheChart) {
    TWCHEADER h = Chart(100, 100);
    View(10, 10, 0, 0); // 80 x 60 visible
    POINT32 o = CenterToOrigin(&h, {99, 99});
    EXPECT_EQ(o.x, 20);
    EXPECT_EQ(o.y, 40);
    o = CenterToOrigin(&h, {1, -7});
    EXPECT_EQ(o.x, 0);
    EXPECT_EQ(o.y, 0);
    View(10, 10, 90, 95);
    POINT32 c = OriginToCenter(&h);
    EXPECT_EQ(c.x, 100);
    EXPECT_EQ(c.y, 100);
    TWCHEADER small = Chart(10, 10);
    o = CenterToOrigin(&small, {5, 5});
    EXPECT_EQ(o.x, 0);
    EXPECT_EQ(o.y, 0);
}

TEST_F(CoordsSizeTest, ViewTypeChangesOnlyWhenDifferent) {
    EXPECT_EQ(SetEditViewType(3), 1);
    EXPECT_EQ(ViewSettings.cViewType, 3);
    EXPECT_EQ(gViewChanges, 1);
    EXPECT_EQ(gTypeChanges, 1);
    EXPECT_EQ(SetEditViewType(3), 0);
    EXPECT_EQ(SetEditViewType(300), 0);
    EXPECT_EQ(SetEditViewType(-1), 0);
    EXPECT_EQ(gTypeChanges, 1);
    EXPECT_EQ(ViewSettings.cViewType, 3);
}

} // namespace
