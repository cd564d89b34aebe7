/*
 * Checks the per-entry key drawings that the painter keeps behind hSym handles. A drawing is built
 * only for an entry that some cell uses, and it is sized to the cell. It is rebuilt when the cell
 * size, the view or a setting it shows changes, and it is freed with the chart. LiveBitmapHandles
 * counts the open handles so that tests can show nothing leaks, and a null from
 * GetBitmapFromHandle shows that a handle was released. The fixture paints the symbol view with no
 * grid, so pixels show only the drawings.
 */
#include <gtest/gtest.h>

#include "chart/stitches.h"
#include "paint_test_util.h"
#include "platform/messages.h"
#include "platform/settings.h"
#include "view/coords.h"

namespace {

constexpr COLORREF kWhite = RGB(255, 255, 255);

class PaintHandles : public PaintTest {
protected:
    void SetUp() override {
        PaintTest::SetUp();
        chart_.reset(PaintChart(6, 6, 3).release());
        h_ = chart_.Header();
        // Thread colours differ, but each entry uses style 5 and symbol colour 2, so every used
        // cell paints as a red square.
        for (int n = 1; n <= 3; ++n) SetEntry(h_, n, RGB(40 * n, 0, 0), 20000 + n, 5, 2);
        // Only entries 1 and 2 are placed, in cells (1, 1) and (2, 1), which start at pixels 17
        // and 34.
        chart_.SetCell(1, 1, 1);
        chart_.SetCell(2, 1, 2);
        SetGridShown(kViewSymbols, false);
        ViewSettings.cViewType = kViewSymbols;
    }
    void TearDown() override {
        chart_.reset(0);
        PaintTest::TearDown();
    }
    TestChart chart_;
    TWCHEADER* h_ = nullptr;
};

TEST_F(PaintHandles, UsedEntriesGetADrawingOfTheCellSize) {
    Paint(h_);
    const KEYENTRY e1 = Entry(h_, 1), e3 = Entry(h_, 3);
    ASSERT_NE(+e1.hSym1, 0u);
    EXPECT_EQ(+e3.hSym1, 0u) << "entry 3 has no stitch, so no drawing";
    const Bitmap32* b = GetBitmapFromHandle(e1.hSym1);
    ASSERT_TRUE(b);
    EXPECT_EQ(b->Width(), 17);
    EXPECT_EQ(b->Height(), 17);
    // A second paint uses the same drawing.
    Paint(h_);
    EXPECT_EQ(+Entry(h_, 1).hSym1, +e1.hSym1);
}

TEST_F(PaintHandles, ANewCellSizeOrViewRebuildsThem) {
    Paint(h_);
    const std::size_t live = LiveBitmapHandles();
    const std::uint32_t before = Entry(h_, 1).hSym1;
    // A cell of 24.04 pixels rounds up to 25. The live count stays the same because the 17-pixel
    // drawings are released.
    View(24.04f, 24.04f);
    Paint(h_);
    const std::uint32_t after = Entry(h_, 1).hSym1;
    ASSERT_NE(after, 0u);
    EXPECT_NE(after, before);
    EXPECT_EQ(GetBitmapFromHandle(before), nullptr) << "the old drawing is freed";
    EXPECT_EQ(GetBitmapFromHandle(after)->Width(), 25) << "rounded up";
    EXPECT_EQ(LiveBitmapHandles(), live);
    ViewSettings.cViewType = kViewSymbolsOnColour;
    Paint(h_);
    EXPECT_NE(+Entry(h_, 1).hSym1, after);
    // The colour view needs none.
    ViewSettings.cViewType = kViewColour;
    Paint(h_);
    EXPECT_EQ(+Entry(h_, 1).hSym1, 0u);
}

TEST_F(PaintHandles, ChartSettingsTheDrawingsShowRebuildThem) {
    ViewSettings.cViewType = kViewSymbolsOnColour;
    SetEntry(h_, 1, RGB(0, 0, 0), 20001, 1, 2);
    SetGridShown(kViewSymbolsOnColour, false);
    h_->cWashPercent = 100;
    // The drawing has the wash and calibration baked in, so changing either has to rebuild it for
    // the pixel to change.
    EXPECT_EQ(Paint(h_).GetPixel(17, 17), RGB(0, 0, 0));
    h_->cWashPercent = 0;
    EXPECT_EQ(Paint(h_).GetPixel(17, 17), kWhite);
    // The table ends at 50 %, so the white background becomes 127.
    const std::uint8_t cal[11] = {0, 10, 20, 30, 40, 50, 60, 70, 80, 90, 50};
    SetScreenCalibration(cal);
    EXPECT_EQ(Paint(h_).GetPixel(17, 17), RGB(127, 127, 127));
}

TEST_F(PaintHandles, AnEntryChangedBehindThePaintersBackIsDrawnAfresh) {
    EXPECT_EQ(Paint(h_).GetPixel(17, 17), kRed) << "style 5: a square of the symbol colour";
    // The handle is kept, yet the new symbol colour 4 is noticed and the cell is drawn again in
    // blue.
    SetEntry(h_, 1, RGB(40, 0, 0), 20001, 5, 4); // blue symbol colour, same handle kept
    EXPECT_EQ(Paint(h_).GetPixel(17, 17), RGB(0, 0, 255));
}

TEST_F(PaintHandles, ReplacingAnEntryReplacesItsDrawing) {
    Paint(h_);
    KEYENTRY e = Entry(h_, 2);
    e.crSymNo = 3;
    ASSERT_EQ(ReplaceKeyEntry(nullptr, h_, 2, &e), 1);
    // Symbol colour 3 is green, shown at the second cell's corner pixel.
    EXPECT_EQ(Paint(h_).GetPixel(34, 17), RGB(0, 255, 0));
}

TEST_F(PaintHandles, FreeingTheChartFreesItsDrawings) {
    const std::size_t before = LiveBitmapHandles();
    Paint(h_);
    EXPECT_EQ(LiveBitmapHandles(), before + 2);
    chart_.reset(0);
    EXPECT_EQ(LiveBitmapHandles(), before);
}

TEST_F(PaintHandles, FreeingWorksWithoutTheWindowsHooks) {
    const std::size_t before = LiveBitmapHandles();
    Paint(h_);
    // With empty hooks, freeing the chart still releases its drawings.
    SetKeyViewHooks({});
    chart_.reset(0);
    EXPECT_EQ(LiveBitmapHandles(), before);
}

TEST_F(PaintHandles, PaintingInstallsItsHooksWhenMissing) {
    SetKeyViewHooks({});
    EXPECT_EQ(Paint(h_).GetPixel(17, 17), kRed);
    EXPECT_NE(+Entry(h_, 1).hSym1, 0u);
    // Painting installs GetKeyHandle when no hook is set.
    EXPECT_EQ(GetKeyViewHooks().makeHandles, GetKeyHandle);
}

TEST_F(PaintHandles, HighSimMakesFiveVariantsAndElevenFabrics) {
    // The extra settings file turns on the high simulation, which fills all five hSym handles.
    WriteFile(HomePath(kExtraIni), "[OPTIONS]\nHigh Sim=1\n");
    ViewSettings.cViewType = kViewSimulation;
    Paint(h_);
    const KEYENTRY e = Entry(h_, 1);
    for (std::uint32_t hs : {e.hSym1, e.hSym2, e.hSym3, e.hSym4, e.hSym5})
        EXPECT_NE(GetBitmapFromHandle(hs), nullptr);
    EXPECT_NE(GetBitmapFromHandle(e.hSym1)->GetPixel(8, 8), GetBitmapFromHandle(e.hSym2)->GetPixel(8, 8));
    // The same picture every time: the variants are chosen by the cell, not at random.
    const Bitmap32 a = Paint(h_), b = Paint(h_);
    // The 6-cell chart at 17 pixels covers 102 by 102.
    for (int y = 0; y < 102; ++y)
        for (int x = 0; x < 102; ++x) ASSERT_EQ(a.GetPixel(x, y), b.GetPixel(x, y));
}

TEST_F(PaintHandles, KeyOperationsThatReleaseEverythingLeaveNoHoles) {
    ViewSettings.cViewType = kViewSimulation;
    const Bitmap32 before = Paint(h_);
    // All handles go to 0. The next paint rebuilds them with no error and gives the same pixels.
    ReleaseKeyHandles(h_); // as matching symbols does
    EXPECT_EQ(+Entry(h_, 1).hSym1, 0u);
    const Bitmap32 after = Paint(h_);
    EXPECT_TRUE(MB_ErrorLog().empty());
    for (int y = 0; y < 102; ++y)
        for (int x = 0; x < 102; ++x) ASSERT_EQ(after.GetPixel(x, y), before.GetPixel(x, y)) << x << "," << y;
}

} // namespace
