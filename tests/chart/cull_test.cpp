#include <chrono>
#include <climits>
#include <cstring>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "chart/cull.h"
#include "chart/document.h"
#include "chart/items.h"
#include "chart/stitches.h"
#include "platform/memory.h"
#include "support/chart_builder.h"
#include "support/test_support.h"

namespace {

constexpr std::int16_t kPartial = static_cast<std::int16_t>(kCellPartial);

class CullTest : public MqTest {
protected:
    template <typename T> static std::vector<T> Records(HGLOBAL block, std::uint16_t count) {
        GlobalLockGuard<const T> p(block);
        return std::vector<T>(p.get(), p.get() + count);
    }
    static std::vector<HALFSTITCH> Items(const TWCHEADER* h) {
        return Records<HALFSTITCH>(h->hHalfstitches, h->nHalfstitches);
    }
    static HALFSTITCH Item(int x, int y, std::uint16_t k0, std::uint16_t k1 = 0) {
        return HALFSTITCH{{k0, k1, 0, 0}, {x, y}, 3, {0, 0, 0}};
    }
    static bool Ends(const BACKSTITCH& b, int x1, int y1, int x2, int y2) {
        return b.x1 == x1 && b.y1 == y1 && b.x2 == x2 && b.y2 == y2;
    }
    static bool Ends(const BORDITEM& b, int x1, int y1, int x2, int y2) {
        return b.x1 == x1 && b.y1 == y1 && b.x2 == x2 && b.y2 == y2;
    }
    static void AddBorder(TWCHEADER* h, std::int16_t kind, int x1, int y1, int x2, int y2) {
        AddBordRecord(h, &TWCHEADER::hBorders, &TWCHEADER::nBorders, BORDITEM{kind, x1, y1, x2, y2, {}});
    }
    static void AddMark(TWCHEADER* h, std::int16_t kind, int x1, int y1, int x2, int y2) {
        AddBordRecord(h, &TWCHEADER::hCentermarks, &TWCHEADER::nCentermarks,
                      BORDITEM{kind, x1, y1, x2, y2, {}});
    }
    static void AddLabel(TWCHEADER* h, std::int16_t kind, int x1, int y1, int x2, int y2) {
        AddBordRecord(h, &TWCHEADER::hLabels, &TWCHEADER::nLabels, BORDITEM{kind, x1, y1, x2, y2, {}});
    }
    static TEXTITEM TextAt(int left, int bottom) {
        TEXTITEM t{};
        t.left = left;
        t.bottom = bottom;
        t.top = bottom - 2;
        t.right = left + 4;
        return t;
    }
    // Every component block's bytes, for comparing a chart before and after.
    static std::vector<std::vector<std::uint8_t>> Snapshot(const TWCHEADER* h) {
        std::vector<std::vector<std::uint8_t>> out;
        const HGLOBAL* slots = TwcSlots(h);
        for (int i = 0; i < kTwcSlots; ++i) {
            GlobalLockGuard<const std::uint8_t> p(slots[i]);
            out.emplace_back(p.get(), p.get() + p.bytes());
        }
        return out;
    }
};

// ---- cells --------------------------------------------------------------------------------------------

TEST_F(CullTest, ReducedKeyEmptiesStitchesItNoLongerHas) {
    TestChart c = MakeChart(4, 2, 3);
    const std::int16_t values[] = {1, 2, 3, 4, 5, 0x0FFF, 0, 3};
    for (int i = 0; i < 8; ++i) c.SetCell(i / 2, i % 2, values[i]);
    EXPECT_EQ(twCullStitches(c.Header()), 3);
    const std::int16_t expect[] = {1, 2, 3, 0, 0, 0, 0, 3};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(c.Cell(i / 2, i % 2), expect[i]) << "cell " << i;
}

TEST_F(CullTest, OldStitchKindsAndNegativeValuesBecomeEmpty) {
    TestChart c = MakeChart(4, 2, 5);
    const std::int16_t values[] = {
        0x1002, 0x6001, static_cast<std::int16_t>(0x8000), -1, static_cast<std::int16_t>(0x9000), 0x7000,
        0x0005, 0x7003};
    for (int i = 0; i < 8; ++i) c.SetCell(i / 2, i % 2, values[i]);
    EXPECT_EQ(twCullStitches(c.Header()), 5);
    const std::int16_t expect[] = {0, 0, 0, 0, 0, 0x7000, 5, 0x7003};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(c.Cell(i / 2, i % 2), expect[i]) << "cell " << i;
}

TEST_F(CullTest, PartialKindWithAnAbsentKeyNumberIsEmptied) {
    TestChart c = MakeChart(2, 2, 3);
    c.SetCell(1, 1, 0x7009);
    twCullStitches(c.Header());
    EXPECT_EQ(c.Cell(1, 1), 0);
}

// ---- halfstitch items -------------------------------------------------------------------------------

TEST_F(CullTest, SecondItemForACellIsRemoved) {
    TestChart c = MakeChart(4, 4, 5);
    TWCHEADER* h = c.Header();
    c.SetCell(1, 2, kPartial);
    AddHalfstitchItem(h, Item(1, 2, 4));
    AddHalfstitchItem(h, Item(1, 2, 5));
    EXPECT_EQ(twFindHalfstitchItem(h, 1, 2), 0); // the first one wins
    EXPECT_EQ(twCullHalfStitches(h), 1);
    auto items = Items(h);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(+items[0].KeyNo[0], 4);
    EXPECT_EQ(c.Cell(1, 2), kPartial);
    EXPECT_EQ(GlobalSize(h->hHalfstitches), sizeof(HALFSTITCH));
}

TEST_F(CullTest, PartsBeyondTheKeyAndUnknownTypesAreCleared) {
    TestChart c = MakeChart(4, 4, 3);
    TWCHEADER* h = c.Header();
    c.SetCell(0, 0, kPartial);
    c.SetCell(1, 1, kPartial);
    c.SetCell(2, 2, kPartial);
    AddHalfstitchItem(h, Item(0, 0, 2, 900)); // the second part names no entry
    AddHalfstitchItem(h, Item(1, 1, 999));    // nothing left
    HALFSTITCH odd = Item(2, 2, 1);
    odd.Type = 9;
    AddHalfstitchItem(h, odd);
    twCullHalfStitches(h);
    auto items = Items(h);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(+items[0].KeyNo[0], 2);
    EXPECT_EQ(+items[0].KeyNo[1], 0);
    EXPECT_EQ(c.Cell(1, 1), 0);
    EXPECT_EQ(c.Cell(2, 2), 0);
}

TEST_F(CullTest, PartialCellWithoutItemBecomesEmpty) {
    TestChart c = MakeChart(4, 4, 5);
    TWCHEADER* h = c.Header();
    c.SetCell(0, 0, kPartial);
    c.SetCell(3, 3, kPartial);
    AddHalfstitchItem(h, Item(3, 3, 2));
    EXPECT_EQ(twCullHalfStitches(h), 1);
    EXPECT_EQ(c.Cell(0, 0), 0);
    EXPECT_EQ(c.Cell(3, 3), kPartial);
    EXPECT_EQ(+h->nHalfstitches, 1);
}

TEST_F(CullTest, LookupRepairsAPartialCellWithoutItem) {
    TestChart c = MakeChart(4, 4, 5);
    c.SetCell(2, 1, kPartial);
    EXPECT_EQ(twFindHalfstitchItem(c.Header(), 2, 1), -1);
    EXPECT_EQ(c.Cell(2, 1), 0);
}

TEST_F(CullTest, ItemsThatNameNoPartialCellAreDropped) {
    TestChart c = MakeChart(4, 4, 5);
    TWCHEADER* h = c.Header();
    c.SetCell(0, 1, 3);        // a full stitch: its stray item goes, the stitch stays
    c.SetCell(0, 2, kPartial); // named only by an empty item
    c.SetCell(0, 3, 0x7001);   // partial by its kind but not exactly 0x7000
    c.SetCell(2, 2, kPartial); // the one good cell
    AddHalfstitchItem(h, Item(0, 1, 2));
    AddHalfstitchItem(h, Item(0, 2, 0));
    AddHalfstitchItem(h, Item(0, 3, 2));
    AddHalfstitchItem(h, Item(4, 0, 2));
    AddHalfstitchItem(h, Item(-1, 0, 2));
    AddHalfstitchItem(h, Item(INT32_MIN, INT32_MAX, 2));
    AddHalfstitchItem(h, Item(2, 2, 1, 2));
    twCullHalfStitches(h);
    auto items = Items(h);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(+items[0].pt.x, 2);
    EXPECT_EQ(+items[0].pt.y, 2);
    EXPECT_EQ(c.Cell(0, 1), 3);
    EXPECT_EQ(c.Cell(0, 2), 0);
    EXPECT_EQ(c.Cell(0, 3), 0);
    EXPECT_EQ(c.Cell(2, 2), kPartial);
}

// Walking from the end, a later item is dropped for the earlier one naming its cell even when that
// earlier one is dropped too; the cell is then left without an item and becomes empty.
TEST_F(CullTest, EmptyEarlierItemTakesTheLaterOneWithIt) {
    TestChart c = MakeChart(4, 4, 5);
    TWCHEADER* h = c.Header();
    c.SetCell(1, 1, kPartial);
    AddHalfstitchItem(h, Item(1, 1, 0));
    AddHalfstitchItem(h, Item(1, 1, 3));
    twCullHalfStitches(h);
    EXPECT_EQ(+h->nHalfstitches, 0);
    EXPECT_EQ(c.Cell(1, 1), 0);
}

TEST_F(CullTest, HalfstitchCountBeyondItsBlockIsHarmless) {
    TestChart c = MakeChart(4, 4, 5);
    TWCHEADER* h = c.Header();
    c.SetCell(1, 1, kPartial);
    AddHalfstitchItem(h, Item(1, 1, 3));
    h->nHalfstitches = 65535;
    EXPECT_EQ(twFindHalfstitchItem(h, 1, 1), 0);
    EXPECT_EQ(IsHalfstitchItemEmpty(h, 40000), 1);
    EXPECT_FALSE(twDeleteHalfstitchItem(h, 40000));
    twCullHalfStitches(h);
    EXPECT_EQ(+h->nHalfstitches, 1);
    EXPECT_EQ(c.Cell(1, 1), kPartial);
}

TEST_F(CullTest, DeletingAPartialCellRemovesItsItem) {
    TestChart c = MakeChart(4, 4, 5);
    TWCHEADER* h = c.Header();
    c.SetCell(1, 1, kPartial);
    c.SetCell(2, 2, kPartial);
    c.SetCell(3, 3, 4);
    AddHalfstitchItem(h, Item(1, 1, 3));
    AddHalfstitchItem(h, Item(2, 2, 1));
    EXPECT_EQ(IsHalfstitchItemEmpty(h, 0), 0);
    EXPECT_EQ(IsHalfstitchItemEmpty(h, 2), 1);
    EXPECT_EQ(IsHalfstitchItemEmpty(h, -1), 1);
    EXPECT_EQ(twDeleteStitch(h, 1, 1), 1);
    EXPECT_EQ(c.Cell(1, 1), 0);
    auto items = Items(h);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(+items[0].pt.x, 2);
    EXPECT_EQ(twDeleteStitch(h, 3, 3), 1);
    EXPECT_EQ(c.Cell(3, 3), 0);
    EXPECT_EQ(twDeleteStitch(h, 3, 3), 0); // already empty
    EXPECT_EQ(twDeleteStitch(h, 4, 0), 0); // outside
    EXPECT_EQ(twDeleteStitch(h, INT32_MIN, INT32_MAX), 0);
    EXPECT_EQ(twDeleteHalfstitchPt(h, 3, 3), 0);
    EXPECT_EQ(twDeleteHalfstitchPt(h, 2, 2), 1);
    EXPECT_EQ(+h->nHalfstitches, 0);
}

TEST_F(CullTest, ChartPointBounds) {
    TestChart c = MakeChart(4, 3, 1);
    EXPECT_TRUE(twIsChartPt(c.Header(), 0, 0));
    EXPECT_TRUE(twIsChartPt(c.Header(), 3, 2));
    EXPECT_FALSE(twIsChartPt(c.Header(), 4, 2));
    EXPECT_FALSE(twIsChartPt(c.Header(), 3, 3));
    EXPECT_FALSE(twIsChartPt(c.Header(), -1, 0));
    EXPECT_FALSE(twIsChartPt(c.Header(), INT32_MAX, INT32_MIN));
}

// ---- lines and overlay items ------------------------------------------------------------------------

TEST_F(CullTest, BackstitchPartlyOutsideKeepsItsInsidePiece) {
    TestChart c = MakeChart(4, 4, 5);
    TWCHEADER* h = c.Header();
    AddBackstitchRecord(h, BACKSTITCH{2, -4, 1, 4, 5, 0, 0, {0, 0}});
    twCullBackstitch(h);
    auto lines = Records<BACKSTITCH>(h->hBackstitches, h->nBackstitches);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(Ends(lines[0], 0, 3, 4, 5));
    EXPECT_EQ(+lines[0].wKeyNo, 2);
}

TEST_F(CullTest, BackstitchCrossingTheChartKeepsTheMiddle) {
    TestChart c = MakeChart(4, 4, 5);
    TWCHEADER* h = c.Header();
    AddBackstitchRecord(h, BACKSTITCH{1, -2, 4, 10, 4, 0, 0, {0, 0}});
    AddBackstitchRecord(h, BACKSTITCH{0, 0, 0, 2, 2, 0, 0, {0, 0}}); // no key entry
    AddBackstitchRecord(h, BACKSTITCH{6, 0, 0, 2, 2, 0, 0, {0, 0}}); // beyond the key
    AddBackstitchRecord(h, BACKSTITCH{1, 2, 2, 2, 2, 0, 0, {0, 0}}); // no length
    AddBackstitchRecord(h, BACKSTITCH{5, 0, 8, 8, 0, 1, 0, {0, 0}}); // corner to corner
    AddBackstitchRecord(h, BACKSTITCH{1, INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX, 0, 0, {0, 0}});
    twCullBackstitch(h);
    auto lines = Records<BACKSTITCH>(h->hBackstitches, h->nBackstitches);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_TRUE(Ends(lines[0], 0, 8, 8, 0));
    EXPECT_TRUE(Ends(lines[1], 0, 4, 8, 4));
    EXPECT_TRUE(Ends(lines[2], 0, 0, 8, 8));
    EXPECT_EQ(GlobalSize(h->hBackstitches), 3 * sizeof(BACKSTITCH));
}

TEST_F(CullTest, ExtraStitchOnTheOuterEdgeIsCulled) {
    TestChart c = MakeChart(4, 4, 5);
    TWCHEADER* h = c.Header();
    AddExtraRecord(h, EXTRASTITCH{2, 0, 4, 1, {}}); // left edge
    AddExtraRecord(h, EXTRASTITCH{2, 8, 4, 1, {}}); // right edge
    AddExtraRecord(h, EXTRASTITCH{2, 4, 0, 1, {}}); // top edge
    AddExtraRecord(h, EXTRASTITCH{2, 4, 8, 1, {}}); // bottom edge
    AddExtraRecord(h, EXTRASTITCH{1, 1, 1, 1, {}}); // nearest the corner: kept
    AddExtraRecord(h, EXTRASTITCH{1, 7, 7, 5, {}}); // kept
    AddExtraRecord(h, EXTRASTITCH{1, 4, 4, 0, {}}); // no key entry
    AddExtraRecord(h, EXTRASTITCH{1, 4, 4, 6, {}}); // beyond the key
    AddExtraRecord(h, EXTRASTITCH{3, INT32_MIN, INT32_MAX, 1, {}});
    EXPECT_EQ(twCullExtraStitch(h), 7);
    auto extras = Records<EXTRASTITCH>(h->hExtrastitches, h->nExtrastitches);
    ASSERT_EQ(extras.size(), 2u);
    EXPECT_EQ(+extras[0].x, 1);
    EXPECT_EQ(+extras[1].wKeyNo, 5);
}

TEST_F(CullTest, BordersAreSplitClampedAndDroppedWhenDegenerate) {
    TestChart c = MakeChart(4, 4, 5);
    TWCHEADER* h = c.Header();
    AddBorder(h, kBorderLine, -4, 2, 4, 2);     // split: the outside piece collapses
    AddBorder(h, kBorderLine, -5, -5, -1, -1);  // wholly outside
    AddBorder(h, kBorderRect, -2, -2, 4, 4);    // clamped
    AddBorder(h, kBorderEllipse, -6, 0, -2, 4); // clamped to nothing
    AddBorder(h, kBorderRect, 2, 2, 2, 6);      // no width
    AddBorder(h, kBorderLine, 3, 3, 3, 3);      // no length
    twCullBorders(h);
    auto borders = Records<BORDITEM>(h->hBorders, h->nBorders);
    ASSERT_EQ(borders.size(), 2u);
    EXPECT_TRUE(Ends(borders[0], 0, 2, 4, 2));
    EXPECT_EQ(+borders[0].Kind, kBorderLine);
    EXPECT_TRUE(Ends(borders[1], 0, 0, 4, 4));
    EXPECT_EQ(+borders[1].Kind, kBorderRect);
}

TEST_F(CullTest, CentreMarksNeedAnEndOnTheLattice) {
    TestChart c = MakeChart(4, 4, 5);
    TWCHEADER* h = c.Header();
    AddMark(h, kCenterLine, 4, -2, 4, 10);  // split; the outside pieces collapse
    AddMark(h, kCenterArrows, 4, 0, 4, 12); // not split, clamped
    AddMark(h, kCenterArrows, -4, 4, -1, 4);
    AddMark(h, kCenterArrows, 2, 2, 2, 2);
    twCullCenterMarks(h);
    auto marks = Records<BORDITEM>(h->hCentermarks, h->nCentermarks);
    ASSERT_EQ(marks.size(), 2u);
    EXPECT_TRUE(Ends(marks[0], 4, 0, 4, 8));
    EXPECT_EQ(+marks[0].Kind, kCenterArrows);
    EXPECT_TRUE(Ends(marks[1], 4, 0, 4, 8));
    EXPECT_EQ(+marks[1].Kind, kCenterLine);
}

TEST_F(CullTest, LabelsAreClampedAndNeedArea) {
    TestChart c = MakeChart(4, 4, 5);
    TWCHEADER* h = c.Header();
    AddLabel(h, kLabelRect, 6, 6, 12, 12);
    AddLabel(h, kLabelEllipse, 8, 0, 12, 4);
    AddLabel(h, kLabelRectFramed, 0, 2, 6, 2);
    AddLabel(h, kLabelEllipseFramed, INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX);
    twCullLabels(h);
    auto labels = Records<BORDITEM>(h->hLabels, h->nLabels);
    ASSERT_EQ(labels.size(), 2u);
    EXPECT_TRUE(Ends(labels[0], 6, 6, 8, 8));
    EXPECT_TRUE(Ends(labels[1], 0, 0, 8, 8));
}

TEST_F(CullTest, TextNeedsAStringAndAPlaceOnTheLattice) {
    TestChart c = MakeChart(4, 4, 5);
    TWCHEADER* h = c.Header();
    AddTextRecord(h, TextAt(0, 8), "kept");
    AddTextRecord(h, TextAt(-2, 8), "off the chart"); // its string is freed (the leak check sees it)
    AddTextRecord(h, TextAt(2, 9), "below the chart");
    AddTextRecord(h, TextAt(2, 4), "orphan");
    AddTextRecord(h, TextAt(2, 2), "no length"); // its string is freed too
    {
        GlobalLockGuard<TEXTITEM> t(h->hText);
        GlobalFree(t[3].hString);
        t[3].hString = 0;
        t[4].wLen = 0;
    }
    EXPECT_EQ(twCullText(h), 4);
    ASSERT_EQ(+h->nText, 1);
    GlobalLockGuard<const TEXTITEM> t(h->hText);
    GlobalLockGuard<const char> s(t[0].hString);
    EXPECT_STREQ(s.get(), "kept");
}

TEST_F(CullTest, TextStringIsForcedToEndWithinItsLength) {
    TestChart c = MakeChart(4, 4, 5);
    TWCHEADER* h = c.Header();
    AddTextRecord(h, TextAt(0, 8), "abcdef");
    AddTextRecord(h, TextAt(0, 6), "xy");
    {
        GlobalLockGuard<TEXTITEM> t(h->hText);
        t[0].wLen = 3;   // claims a shorter string than is there
        t[1].wLen = 200; // claims more than its block holds
    }
    twCullText(h);
    ASSERT_EQ(+h->nText, 1);
    GlobalLockGuard<const TEXTITEM> t(h->hText);
    GlobalLockGuard<const char> s(t[0].hString);
    EXPECT_STREQ(s.get(), "ab");
}

TEST_F(CullTest, ImportsOfAnotherLayoutAreDroppedAndPathsEnded) {
    TestChart c = MakeChart(4, 4, 5);
    TWCHEADER* h = c.Header();
    h->nImports = 3;
    ASSERT_TRUE(ReAllocImports(h));
    {
        GlobalLockGuard<IMPORTLINK> links(h->hImports);
        links[0].wSize = 335;
        std::memset(links[0].szPath, 'a', sizeof(links[0].szPath));
        links[1].wSize = 334;
        links[1].hBitmap = GlobalAlloc(GHND, 16); // a dropped link lets go of its picture
        links[2].wSize = 335;
        std::strcpy(links[2].szPath, "/pictures/rose.png");
    }
    EXPECT_EQ(twCullImports(h), 1);
    ASSERT_EQ(+h->nImports, 2);
    GlobalLockGuard<const IMPORTLINK> links(h->hImports);
    EXPECT_EQ(std::strlen(links[0].szPath), 260u);
    EXPECT_STREQ(links[1].szPath, "/pictures/rose.png");
}

// ---- the whole chart ------------------------------------------------------------------------------

TEST_F(CullTest, SoundChartIsLeftAsItWas) {
    TestChart c = MakeFullChart();
    auto before = Snapshot(c.Header());
    EXPECT_EQ(twCullChart(c.Header()), 0);
    EXPECT_EQ(Snapshot(c.Header()), before);
}

TEST_F(CullTest, ChartCullTouchesEveryList) {
    TestChart c = MakeChart(4, 4, 2);
    TWCHEADER* h = c.Header();
    c.SetCell(0, 0, 3);
    c.SetCell(1, 1, kPartial);
    AddHalfstitchItem(h, Item(1, 1, 2));
    AddHalfstitchItem(h, Item(1, 1, 1));
    AddExtraRecord(h, EXTRASTITCH{2, 0, 0, 1, {}});
    AddBackstitchRecord(h, BACKSTITCH{1, -4, 1, 4, 5, 0, 0, {0, 0}});
    AddBorder(h, kBorderRect, 0, 0, 0, 4);
    AddLabel(h, kLabelRect, 10, 10, 12, 12);
    AddMark(h, kCenterLine, -4, -4, -2, -4);
    AddTextRecord(h, TextAt(-1, 0), "gone");
    h->nImports = 1;
    ASSERT_TRUE(ReAllocImports(h));
    // cell, item, extra stitch, outside piece, border, label, mark, text, import
    EXPECT_EQ(twCullChart(h), 9);
    EXPECT_EQ(c.Cell(0, 0), 0);
    EXPECT_EQ(c.Cell(1, 1), kPartial);
    EXPECT_EQ(+h->nHalfstitches, 1);
    EXPECT_EQ(+h->nExtrastitches, 0);
    EXPECT_EQ(+h->nBackstitches, 1);
    EXPECT_EQ(+h->nBorders, 0);
    EXPECT_EQ(+h->nLabels, 0);
    EXPECT_EQ(+h->nCentermarks, 0);
    EXPECT_EQ(+h->nText, 0);
    EXPECT_EQ(+h->nImports, 0);
}

TEST_F(CullTest, LinesCrossingTheChartSplitUntilTheListIsFull) {
    TestChart c = MakeChart(4, 4, 5);
    TWCHEADER* h = c.Header();
    h->nBackstitches = 30000;
    ASSERT_TRUE(twReAllocBackstitch(h));
    {
        GlobalLockGuard<BACKSTITCH> lines(h->hBackstitches);
        for (int i = 0; i < 30000; ++i) lines[i] = BACKSTITCH{1, -2 - i, 4, 10 + i, 4, 0, 0, {0, 0}};
    }
    // Each line needs two more records; the list fills up before the pass is done.
    EXPECT_LT(twSplitBackstitchAtBord(h, BORD{0, 0, 8, 8}), 0);
    EXPECT_GE(+h->nBackstitches, 65534);
    twCullBackstitch(h);
    auto lines = Records<BACKSTITCH>(h->hBackstitches, h->nBackstitches);
    ASSERT_FALSE(lines.empty());
    for (const BACKSTITCH& b : lines) EXPECT_TRUE(Ends(b, 0, 4, 8, 4));
}

TEST_F(CullTest, NullChartIsIgnored) {
    EXPECT_EQ(twCullChart(nullptr), 0);
    EXPECT_EQ(twDeleteStitch(nullptr, 0, 0), 0);
    EXPECT_EQ(twFindHalfstitchItem(nullptr, 0, 0), -1);
    EXPECT_EQ(twAddBackstitch(nullptr, 1, 0, 0, 2, 2, 0), 0);
}

// A chart whose every list is full of arbitrary values, as a hostile file could hold once its sizes
// have been checked: culling must finish quickly and leave only what the rest of the program can
// trust.
TEST_F(CullTest, ArbitraryValuesAtFullCountsCullToASoundChart) {
    std::mt19937 rng(2024);
    auto any32 = [&] { return static_cast<std::int32_t>(rng()); };
    // Mostly small values so that some records survive; now and then an extreme one.
    auto coord = [&](int span) -> std::int32_t {
        switch (rng() % 8) {
        case 0:
            return any32();
        case 1:
            return INT32_MIN;
        case 2:
            return INT32_MAX;
        default:
            return static_cast<std::int32_t>(rng() % (span + 6)) - 3;
        }
    };
    const int w = 30, hgt = 20, nKey = 7;
    TestChart c = MakeChart(w, hgt, nKey);
    TWCHEADER* h = c.Header();
    h->nHalfstitches = h->nBackstitches = h->nExtrastitches = 65535;
    h->nBorders = h->nCentermarks = h->nLabels = h->nText = h->nImports = 65535;
    ASSERT_TRUE(twReAllocHalfstitch(h) && twReAllocBackstitch(h) && twReAllocExtraStitch(h));
    ASSERT_TRUE(twReAllocBorder(h) && twReAllocCenterMark(h) && twReAllocLabel(h));
    ASSERT_TRUE(ReAllocText(h) && ReAllocImports(h));
    {
        GlobalLockGuard<std::uint16_t> grid(h->hStitches);
        for (int i = 0; i < w * hgt; ++i) {
            std::uint16_t v = static_cast<std::uint16_t>(rng());
            if (rng() % 3 == 0)
                v = kCellPartial;
            else if (rng() % 3 == 0)
                v = static_cast<std::uint16_t>(rng() % 12);
            grid[i] = v;
        }
        GlobalLockGuard<HALFSTITCH> items(h->hHalfstitches);
        for (int i = 0; i < 65535; ++i) {
            items[i] = HALFSTITCH{
                {static_cast<std::uint16_t>(rng() % 3), static_cast<std::uint16_t>(rng()), 0, 65535},
                {coord(w), coord(hgt)},
                static_cast<std::uint8_t>(rng()),
                {0, 0, 0}};
        }
        GlobalLockGuard<BACKSTITCH> lines(h->hBackstitches);
        for (int i = 0; i < 65535; ++i)
            lines[i] = BACKSTITCH{static_cast<std::uint16_t>(rng() % 10),
                                  coord(2 * w),
                                  coord(2 * hgt),
                                  coord(2 * w),
                                  coord(2 * hgt),
                                  static_cast<std::uint8_t>(rng()),
                                  0,
                                  {0, 0}};
        GlobalLockGuard<EXTRASTITCH> extras(h->hExtrastitches);
        for (int i = 0; i < 65535; ++i)
            extras[i] = EXTRASTITCH{static_cast<std::int16_t>(rng()),
                                    coord(2 * w),
                                    coord(2 * hgt),
                                    static_cast<std::uint16_t>(rng() % 10),
                                    {}};
        for (HGLOBAL block : {h->hBorders, h->hCentermarks, h->hLabels}) {
            GlobalLockGuard<BORDITEM> b(block);
            const std::int16_t kinds[] = {891, 892, 893, 871, 872, 911, 914, -1};
            for (int i = 0; i < 65535; ++i)
                b[i] = BORDITEM{kinds[rng() % 8], coord(2 * w),   coord(2 * hgt),
                                coord(2 * w),     coord(2 * hgt), {}};
        }
        // Run-time handles never come from a file: the reader sets them.
        GlobalLockGuard<TEXTITEM> texts(h->hText);
        for (int i = 0; i < 65535; ++i) {
            texts[i] = TEXTITEM{};
            texts[i].left = coord(2 * w);
            texts[i].bottom = coord(2 * hgt);
            texts[i].wLen = static_cast<std::uint16_t>(rng());
        }
        GlobalLockGuard<IMPORTLINK> links(h->hImports);
        for (int i = 0; i < 65535; ++i) {
            links[i].wSize = (rng() % 2) ? 335 : static_cast<std::uint16_t>(rng());
            std::memset(links[i].szPath, 'p', sizeof(links[i].szPath));
        }
    }
    const auto start = std::chrono::steady_clock::now();
    EXPECT_GT(twCullChart(h), 0);
    const auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_LT(seconds, +20.0);

    // Cells: empty, a key entry, or a partial cell with exactly one item.
    std::set<std::pair<int, int>> partial;
    for (int x = 0; x < w; ++x) {
        for (int y = 0; y < hgt; ++y) {
            const std::int16_t v = c.Cell(x, y);
            ASSERT_TRUE(v == kPartial || (v >= 0 && v <= nKey)) << x << "," << y << " = " << v;
            if (v == kPartial) partial.insert({x, y});
        }
    }
    std::set<std::pair<int, int>> named;
    for (const HALFSTITCH& item : Items(h)) {
        ASSERT_TRUE(named.insert({+item.pt.x, +item.pt.y}).second) << "two items for one cell";
        ASSERT_TRUE(partial.count({+item.pt.x, +item.pt.y}));
    }
    EXPECT_EQ(named, partial);
    for (const BACKSTITCH& b : Records<BACKSTITCH>(h->hBackstitches, h->nBackstitches)) {
        ASSERT_TRUE(twIsBackstitchPt(h, b.x1, b.y1) && twIsBackstitchPt(h, b.x2, b.y2));
        ASSERT_TRUE(b.wKeyNo >= 1 && b.wKeyNo <= nKey);
        ASSERT_TRUE(b.x1 != b.x2 || b.y1 != b.y2);
    }
    for (const EXTRASTITCH& e : Records<EXTRASTITCH>(h->hExtrastitches, h->nExtrastitches)) {
        ASSERT_TRUE(e.x >= 1 && e.x < 2 * w && e.y >= 1 && e.y < 2 * hgt);
        ASSERT_TRUE(e.wKeyNo >= 1 && e.wKeyNo <= nKey);
    }
    for (HGLOBAL block : {h->hBorders, h->hCentermarks, h->hLabels}) {
        const std::uint16_t n = block == h->hBorders  ? h->nBorders
                                : block == h->hLabels ? h->nLabels
                                                      : h->nCentermarks;
        for (const BORDITEM& b : Records<BORDITEM>(block, n))
            ASSERT_TRUE(twIsBackstitchPt(h, b.x1, b.y1) && twIsBackstitchPt(h, b.x2, b.y2));
    }
    EXPECT_EQ(+h->nText, 0); // none had a string
    EXPECT_GT(+h->nImports, 0);
    GlobalLockGuard<const IMPORTLINK> links(h->hImports);
    for (std::size_t i = 0; i < h->nImports; ++i) {
        EXPECT_EQ(+links[i].wSize, 335);
        EXPECT_EQ(+links[i].szPath[260], '\0');
    }
}

} // namespace
