#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <vector>

#include "chart/document.h"
#include "chart/items.h"
#include "platform/messages.h"
#include "platform/settings.h"
#include "support/chart_builder.h"
#include "support/test_support.h"
#include "threads/counts.h"
#include "threads/quantity.h"

namespace {

// The data directory points into the test's own directory so that an installed TW_Extra.ini
// cannot change the strand and style settings.
class CountsTest : public MqTest {
protected:
    void SetUp() override {
        MqTest::SetUp();
        if (const char* d = std::getenv("MARQUETRINE_DATA")) savedData_ = d;
        const std::string data = HomePath("share");
        std::filesystem::create_directories(data);
        ::setenv("MARQUETRINE_DATA", data.c_str(), 1);
    }
    void TearDown() override {
        GlobalFailAfter(-1);
        if (savedData_)
            ::setenv("MARQUETRINE_DATA", savedData_->c_str(), 1);
        else
            ::unsetenv("MARQUETRINE_DATA");
        MqTest::TearDown();
    }
    void User(const std::string& lines) const { WriteFile(HomePath(kUserIni), "[DEFAULTS]\n" + lines); }
    void Options(const std::string& lines) const { WriteFile(HomePath(kExtraIni), "[OPTIONS]\n" + lines); }

    std::optional<std::string> savedData_;
};

std::vector<std::uint32_t> Counts(HGLOBAL h, int n) {
    std::vector<std::uint32_t> out;
    if (!h) return out;
    GlobalLockGuard<std::uint32_t> c(h);
    out.assign(c.get(), c.get() + n);
    return out;
}

std::vector<std::uint32_t> TakeCounts(HGLOBAL h, int n) {
    std::vector<std::uint32_t> out = Counts(h, n);
    twFreeCount(&h);
    return out;
}

bool Logged(unsigned n) {
    for (unsigned e : MB_ErrorLog())
        if (e == n) return true;
    return false;
}

EXTRASTITCH Extra(std::int16_t kind, std::int32_t x, std::int32_t y, std::uint16_t key) {
    return EXTRASTITCH{kind, x, y, key, {}};
}
BACKSTITCH Line(std::uint16_t key, std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2) {
    return BACKSTITCH{key, x1, y1, x2, y2, 0, 0, {0, 0}};
}
void AddBorder(TWCHEADER* h, std::int16_t kind, std::int32_t x1, std::int32_t y1, std::int32_t x2,
               std::int32_t y2) {
    AddBordRecord(h, &TWCHEADER::hBorders, &TWCHEADER::nBorders, BORDITEM{kind, x1, y1, x2, y2, {}});
}
void AddLabel(TWCHEADER* h, std::int16_t kind, std::int32_t x1, std::int32_t y1, std::int32_t x2,
              std::int32_t y2) {
    AddBordRecord(h, &TWCHEADER::hLabels, &TWCHEADER::nLabels, BORDITEM{kind, x1, y1, x2, y2, {}});
}
void AddTextAt(TWCHEADER* h, std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom) {
    TEXTITEM t{};
    t.left = left;
    t.top = top;
    t.right = right;
    t.bottom = bottom;
    AddTextRecord(h, t, "text");
}

// A 4 x 3 chart with three key entries and one use of every kind, plus references the counts
// must ignore.
TestChart MakeMixedChart() {
    TestChart c = MakeChart(4, 3, 3);
    TWCHEADER* h = c.Header();
    c.SetCell(0, 0, 1);
    c.SetCell(1, 0, 1);
    c.SetCell(2, 0, 2);
    c.SetCell(0, 2, 0x1002); // a stitch-kind cell: not a full stitch of entry 2
    c.SetCell(1, 2, 5);      // beyond the key
    c.SetCell(3, 2, static_cast<std::int16_t>(kCellPartial));
    AddHalfstitchItem(h, HALFSTITCH{{1, 0, 3, 3}, {3, 2}, 3, {0, 0, 0}});
    AddBackstitchRecord(h, Line(3, 0, 0, 8, 6));
    AddBackstitchRecord(h, Line(7, 0, 0, 2, 0));
    AddExtraRecord(h, Extra(kExtraOffsetStitch, 2, 2, 2));
    AddExtraRecord(h, Extra(kExtraFrenchKnot, 3, 3, 3));
    AddExtraRecord(h, Extra(kExtraFrenchKnot, 5, 3, 3));
    AddExtraRecord(h, Extra(kExtraFrenchKnot, 5, 1, 9));
    AddExtraRecord(h, Extra(kExtraOffsetHalfstitch, 1, 1, 1));
    return c;
}

// ---- whole chart ---------------------------------------------------------------------------------

TEST_F(CountsTest, WholeChartCountsEveryKindAndIgnoresEntriesOutsideTheKey) {
    TestChart c = MakeMixedChart();
    // Entry 1: two cells, one halfstitch part, one offset half stitch. Entry 2: one cell, one
    // offset stitch. Entry 3: two halfstitch parts, a backstitch and two knots.
    EXPECT_EQ(TakeCounts(twCountStitches(c.Header()), 3), (std::vector<std::uint32_t>{4, 2, 5}));
    EXPECT_EQ(CountKeyEntryInChart(c.Header(), 1), 4u);
    EXPECT_EQ(CountKeyEntryInChart(c.Header(), 2), 2u);
    EXPECT_EQ(CountKeyEntryInChart(c.Header(), 3), 5u);
    EXPECT_EQ(TakeCounts(twCountFrenchKnots(c.Header()), 3), (std::vector<std::uint32_t>{0, 0, 2}));
    EXPECT_EQ(GetKeyUsedNo(c.Header()), 3);
    EXPECT_EQ(GetFrenchKnotKeyUsedNo(c.Header()), 1);
    EXPECT_TRUE(MB_ErrorLog().empty());
}

TEST_F(CountsTest, CountsByKind) {
    TestChart c = MakeMixedChart();
    TWCHEADER* h = c.Header();
    EXPECT_EQ(CountFullstitchKeyEntry(h, 1), 2u);
    EXPECT_EQ(CountFullstitchKeyEntry(h, 2), 2u); // the low 12 bits of 0x1002 name entry 2
    EXPECT_EQ(CountFullstitchKeyEntry(h, 3), 0u);
    EXPECT_EQ(CountHalfstitchKeyEntry(h, 1), 1u);
    EXPECT_EQ(CountHalfstitchKeyEntry(h, 2), 0u);
    EXPECT_EQ(CountHalfstitchKeyEntry(h, 3), 2u);
    EXPECT_EQ(CountOffsetStitchKeyEntry(h, 1), 0u); // kind 3 is not an offset stitch
    EXPECT_EQ(CountOffsetStitchKeyEntry(h, 2), 1u);
    EXPECT_EQ(CountFrenchKnotKeyEntry(h, 3), 2u);
    EXPECT_EQ(CountFrenchKnotKeyEntry(h, 2), 0u);
    EXPECT_EQ(CountBackstitchKeyEntry(h, 3), 1u);
    EXPECT_EQ(CountBackstitchKeyEntry(h, 1), 0u);
    EXPECT_EQ(CountNormalStitchesKeyEntry(h, 1), 3u);
    EXPECT_EQ(CountNormalStitchesKeyEntry(h, 2), 3u);
    EXPECT_EQ(CountNormalStitchesKeyEntry(h, 3), 2u);
    EXPECT_TRUE(MB_ErrorLog().empty());
}

TEST_F(CountsTest, HalfstitchPartsCountOnePerPartWhateverTheItemType) {
    TestChart c = MakeChart(3, 1, 2);
    TWCHEADER* h = c.Header();
    for (int x = 0; x < 3; ++x) c.SetCell(x, 0, static_cast<std::int16_t>(kCellPartial));
    AddHalfstitchItem(h, HALFSTITCH{{1, 1, 1, 1}, {0, 0}, 3, {0, 0, 0}}); // four quarters
    AddHalfstitchItem(h, HALFSTITCH{{0, 2, 0, 1}, {1, 0}, 1, {0, 0, 0}}); // two diagonal halves
    AddHalfstitchItem(h, HALFSTITCH{{2, 0, 0, 0}, {2, 0}, 2, {0, 0, 0}}); // one straight half
    EXPECT_EQ(CountHalfstitchKeyEntry(h, 1), 5u);
    EXPECT_EQ(CountHalfstitchKeyEntry(h, 2), 2u);
    EXPECT_EQ(TakeCounts(twCountStitches(h), 2), (std::vector<std::uint32_t>{5, 2}));
    EXPECT_EQ(CountFullstitchKeyEntry(h, 1), 0u); // partial cells are no full stitches
}

TEST_F(CountsTest, ABackstitchWeighsOneStitchWhateverItsLength) {
    TestChart c = MakeChart(20, 20, 2);
    TWCHEADER* h = c.Header();
    AddBackstitchRecord(h, Line(2, 0, 0, 40, 40));
    AddBackstitchRecord(h, Line(2, 0, 0, 1, 0));
    EXPECT_EQ(CountKeyEntryInChart(h, 2), 2u);
    EXPECT_EQ(CountBackstitchKeyEntry(h, 2), 2u);
    EXPECT_EQ(CountNormalStitchesKeyEntry(h, 2), 0u);
    EXPECT_TRUE(IsKeyEntryInChart(h, 2));
    EXPECT_FALSE(IsKeyEntryInChart(h, 1));
    EXPECT_EQ(GetKeyUsedNo(h), 1);
}

TEST_F(CountsTest, IsKeyEntryInChartFindsEachKindOfUse) {
    TestChart c = MakeChart(2, 2, 5);
    TWCHEADER* h = c.Header();
    c.SetCell(0, 0, 1);
    c.SetCell(1, 1, static_cast<std::int16_t>(kCellPartial));
    AddHalfstitchItem(h, HALFSTITCH{{0, 0, 0, 2}, {1, 1}, 3, {0, 0, 0}});
    AddBackstitchRecord(h, Line(3, 0, 0, 2, 2));
    AddExtraRecord(h, Extra(kExtraOffsetHalfstitch, 1, 1, 4));
    c.SetCell(1, 0, 0x1005); // a kind bit: not a use of entry 5
    EXPECT_TRUE(IsKeyEntryInChart(h, 1));
    EXPECT_TRUE(IsKeyEntryInChart(h, 2));
    EXPECT_TRUE(IsKeyEntryInChart(h, 3));
    EXPECT_TRUE(IsKeyEntryInChart(h, 4));
    EXPECT_FALSE(IsKeyEntryInChart(h, 5));
    EXPECT_TRUE(MB_ErrorLog().empty());
}

TEST_F(CountsTest, EntryNumbersOutsideTheKeyAreInternalError232) {
    TestChart c = MakeMixedChart();
    TWCHEADER* h = c.Header();
    EXPECT_EQ(CountKeyEntryInChart(h, 0), 0u);
    EXPECT_EQ(CountKeyEntryInChart(h, 4), 0u);
    EXPECT_EQ(CountKeyEntryInChart(h, -1), 0u);
    EXPECT_FALSE(IsKeyEntryInChart(h, 5)); // cell (1, 2) holds 5, but the key has 3 entries
    EXPECT_EQ(CountFullstitchKeyEntry(h, 4), 0u);
    EXPECT_EQ(CountHalfstitchKeyEntry(h, 0), 0u);
    EXPECT_EQ(CountFrenchKnotKeyEntry(h, 9), 0u);
    EXPECT_EQ(CountBackstitchKeyEntry(h, 7), 0u);
    EXPECT_EQ(CountKeyEntryInBord(h, BORD{0, 0, 8, 6}, 4), 0u);
    EXPECT_EQ(MB_ErrorLog().size(), 9u);
    for (unsigned e : MB_ErrorLog()) EXPECT_EQ(e, 232u);
    EXPECT_EQ(+ui.beeps, 3); // only the first report is shown
}

TEST_F(CountsTest, EmptyKeyGivesNoArrayAndNothingUsed) {
    TestChart c = MakeChart(3, 3, 0);
    TWCHEADER* h = c.Header();
    c.SetCell(0, 0, 1);
    AddBackstitchRecord(h, Line(1, 0, 0, 2, 2));
    EXPECT_EQ(twCountStitches(h), 0u);
    EXPECT_EQ(twCountFrenchKnots(h), 0u);
    EXPECT_EQ(GetKeyUsedNo(h), 0);
    EXPECT_EQ(GetFrenchKnotKeyUsedNo(h), 0);
    EXPECT_EQ(CountKeyEntriesInBord(h, BORD{0, 0, 6, 6}), 0);
    EXPECT_EQ(CountSymColorQtyInBord(h, BORD{0, 0, 6, 6}), 0);
    EXPECT_TRUE(MB_ErrorLog().empty());
    EXPECT_EQ(CountKeyEntryInChart(h, 1), 0u);
    EXPECT_TRUE(Logged(232));
    EXPECT_EQ(twCountStitches(nullptr), 0u);
    EXPECT_EQ(GetKeyUsedNo(nullptr), 0);
}

TEST_F(CountsTest, FailedAllocationIsInternalError233) {
    TestChart c = MakeMixedChart();
    GlobalFailAfter(0);
    EXPECT_EQ(twCountFrenchKnots(c.Header()), 0u);
    EXPECT_TRUE(Logged(233));
    GlobalFailAfter(0);
    EXPECT_EQ(GetKeyUsedNo(c.Header()), 0);
    GlobalFailAfter(0);
    EXPECT_EQ(CountKeyEntryInChart(c.Header(), 1), 0u);
    GlobalFailAfter(-1);
    EXPECT_EQ(CountKeyEntryInChart(c.Header(), 1), 4u);
}

TEST_F(CountsTest, CountsLargerThanTheirBlocksStopAtTheBlock) {
    TestChart c = MakeMixedChart();
    TWCHEADER* h = c.Header();
    const std::uint16_t saved[3] = {h->nBackstitches, h->nExtrastitches, h->nHalfstitches};
    h->nBackstitches = h->nExtrastitches = h->nHalfstitches = 60000;
    EXPECT_EQ(CountBackstitchKeyEntry(h, 3), 1u);
    EXPECT_EQ(CountFrenchKnotKeyEntry(h, 3), 2u);
    EXPECT_EQ(CountHalfstitchKeyEntry(h, 3), 2u);
    EXPECT_LE(CountBackstitchesOutsideBord(h, BORD{0, 0, 1, 1}), 3u);
    h->wWidth = 4000; // a grid block far smaller than the header says
    EXPECT_EQ(CountFullstitchKeyEntry(h, 1), 2u);
    h->wWidth = 4;
    h->nBackstitches = saved[0];
    h->nExtrastitches = saved[1];
    h->nHalfstitches = saved[2];
}

// ---- rectangles ---------------------------------------------------------------------------------------

TEST_F(CountsTest, CellsInsideFollowTheHalvedEdges) {
    TestChart c = MakeChart(6, 6, 1);
    for (int x = 0; x < 6; ++x)
        for (int y = 0; y < 6; ++y) c.SetCell(x, y, 1);
    TWCHEADER* h = c.Header();
    struct Case {
        BORD bord;
        std::uint32_t inside;
    } cases[] = {
        {{0, 0, 12, 12}, 36},                            // the whole lattice
        {{2, 2, 6, 6}, 4},                               // cells 1-2 by 1-2
        {{1, 1, 5, 5}, 1},                               // odd edges cut half cells off: only cell (1, 1)
        {{1, 1, 6, 6}, 4},                               // ceil(1/2) = 1, floor(6/2) = 3
        {{3, 3, 4, 4}, 0},                               // less than a cell
        {{4, 4, 4, 4}, 0},                               // empty
        {{6, 6, 2, 2}, 0},                               // reversed
        {{-5, -5, 3, 3}, 1},                             // ceil(-5/2) = -2 .. below 1: only column and row 0
        {{-9, -9, 100, 100}, 36}, {{11, 11, 13, 13}, 0}, // reaches past the chart
        {{10, 0, 12, 12}, 6},                            // the last column
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(::testing::Message()
                     << k.bord.left << "," << k.bord.top << "," << k.bord.right << "," << k.bord.bottom);
        EXPECT_EQ(CountStitchesInsideBord(h, k.bord), +k.inside);
        EXPECT_EQ(CountStitchesOutsideBord(h, k.bord), 36 - k.inside);
    }
}

TEST_F(CountsTest, CellCountsSkipEmptyPartialAndKindCells) {
    TestChart c = MakeChart(4, 4, 3);
    TWCHEADER* h = c.Header();
    c.SetCell(1, 1, 1);
    c.SetCell(2, 1, 3);
    c.SetCell(1, 2, static_cast<std::int16_t>(kCellPartial));
    c.SetCell(2, 2, 0x2001);
    c.SetCell(0, 0, 2);
    c.SetCell(3, 3, 9); // beyond the key but a plain cell all the same
    AddHalfstitchItem(h, HALFSTITCH{{1, 0, 0, 0}, {1, 2}, 3, {0, 0, 0}});
    const BORD inner{2, 2, 6, 6};
    EXPECT_EQ(CountStitchesInsideBord(h, inner), 2u);
    EXPECT_EQ(CountStitchesOutsideBord(h, inner), 2u);
    EXPECT_EQ(CountHalfStitchesInsideBord(h, inner), 1u);
    EXPECT_EQ(CountHalfStitchesOutsideBord(h, inner), 0u);
    EXPECT_EQ(CountHalfStitchesInsideBord(h, BORD{3, 3, 6, 6}), 0u); // cell 1 starts at 2 but ceil(3/2) = 2
    EXPECT_EQ(CountHalfStitchesOutsideBord(h, BORD{3, 3, 6, 6}), 1u);
}

TEST_F(CountsTest, ExtraStitchesOnTheEdgeAreOutside) {
    TestChart c = MakeChart(5, 5, 1);
    TWCHEADER* h = c.Header();
    const BORD b{2, 2, 6, 6};
    AddExtraRecord(h, Extra(kExtraFrenchKnot, 3, 3, 1));   // inside
    AddExtraRecord(h, Extra(kExtraFrenchKnot, 5, 5, 1));   // inside
    AddExtraRecord(h, Extra(kExtraFrenchKnot, 2, 4, 1));   // left edge
    AddExtraRecord(h, Extra(kExtraOffsetStitch, 4, 6, 1)); // bottom edge
    AddExtraRecord(h, Extra(kExtraOffsetStitch, 6, 6, 1)); // corner
    AddExtraRecord(h, Extra(kExtraOffsetStitch, 9, 1, 1)); // away
    EXPECT_EQ(CountExtraStitchesInsideBord(h, b), 2u);
    EXPECT_EQ(CountExtraStitchesOutsideBord(h, b), 4u);
}

TEST_F(CountsTest, TextPositionIsLeftAndBottom) {
    TestChart c = MakeChart(10, 10, 1);
    TWCHEADER* h = c.Header();
    const BORD b{4, 4, 12, 12};
    AddTextAt(h, 4, 6, 20, 12);  // left on the left edge, bottom on the bottom edge: inside
    AddTextAt(h, 6, 4, 10, 8);   // wholly inside
    AddTextAt(h, 12, 6, 20, 10); // left on the right edge: outside
    AddTextAt(h, 6, 0, 20, 4);   // bottom on the top edge: outside
    AddTextAt(h, 2, 6, 20, 10);  // left of the rectangle
    EXPECT_EQ(CountTextInsideBord(h, b), 2u);
    EXPECT_EQ(CountTextOutsideBord(h, b), 3u);
    EXPECT_EQ(CountTotalTextInsideBord(h, b), 1u);
    EXPECT_EQ(CountTotalTextInsideBord(h, BORD{0, 0, 20, 20}), 5u);
}

TEST_F(CountsTest, BackstitchesInsideIntersectingOrOutside) {
    TestChart c = MakeChart(10, 10, 2);
    TWCHEADER* h = c.Header();
    const BORD b{4, 4, 12, 12};
    AddBackstitchRecord(h, Line(1, 4, 4, 12, 4));   // along the top edge: inside
    AddBackstitchRecord(h, Line(1, 6, 6, 8, 10));   // inside
    AddBackstitchRecord(h, Line(2, 12, 12, 4, 4));  // corner to corner: inside
    AddBackstitchRecord(h, Line(1, 0, 8, 8, 8));    // crosses the left edge
    AddBackstitchRecord(h, Line(2, 0, 8, 16, 8));   // crosses both sides
    AddBackstitchRecord(h, Line(1, 8, 0, 8, 20));   // crosses top and bottom
    AddBackstitchRecord(h, Line(1, 0, 0, 2, 2));    // away
    AddBackstitchRecord(h, Line(1, 14, 4, 14, 12)); // beside the right edge
    EXPECT_EQ(CountBackstitchesInsideBord(h, b), 3u);
    EXPECT_EQ(CountBackstitchesIntersectBord(h, b), 3u);
    EXPECT_EQ(CountBackstitchesOutsideBord(h, b), 2u);
}

TEST_F(CountsTest, FramesAndLabels) {
    TestChart c = MakeChart(20, 20, 1);
    TWCHEADER* h = c.Header();
    const BORD b{10, 10, 20, 20};
    AddBorder(h, kBorderRect, 12, 12, 18, 18);    // inside
    AddBorder(h, kBorderRect, 10, 10, 20, 20);    // on the edges: inside
    AddBorder(h, kBorderEllipse, 14, 14, 26, 26); // partly inside
    AddBorder(h, kBorderRect, 0, 0, 30, 30);      // all round it: its outline misses the rectangle
    AddBorder(h, kBorderRect, 0, 0, 10, 30);      // shares only the left edge
    AddBorder(h, kBorderLine, 0, 15, 30, 15);     // a line through it
    AddBorder(h, kBorderRect, 10, 0, 20, 20);     // shares the rectangle's area and edges
    EXPECT_EQ(CountBordersInsideBord(h, b), 2u);
    EXPECT_EQ(CountBordersIntersectBord(h, b), 3u);
    EXPECT_EQ(CountBordersOutsideBord(h, b), 2u);

    AddLabel(h, kLabelRect, 12, 12, 18, 18);        // inside
    AddLabel(h, kLabelEllipseFramed, 0, 0, 30, 30); // covers it: intersects
    AddLabel(h, kLabelRectFramed, 20, 10, 30, 20);  // shares only the right edge
    AddLabel(h, kLabelEllipse, 18, 18, 11, 11);     // corners given backwards, inside
    AddLabel(h, kLabelRect, 5, 5, 11, 11);          // overlaps a corner
    EXPECT_EQ(CountLabelsInsideBord(h, b), 2u);
    EXPECT_EQ(CountLabelsIntersectBord(h, b), 2u);
    EXPECT_EQ(CountLabelsOutsideBord(h, b), 1u);
}

TEST_F(CountsTest, KeyEntriesInBord) {
    TestChart c = MakeChart(8, 8, 6); // symbol colours 1, 2, 3, 4, 1, 2
    TWCHEADER* h = c.Header();
    const BORD b{4, 4, 12, 12}; // cells 2-5
    c.SetCell(2, 2, 1);
    c.SetCell(5, 5, 1);
    c.SetCell(6, 6, 1); // outside
    c.SetCell(1, 1, 2); // outside
    c.SetCell(3, 3, static_cast<std::int16_t>(kCellPartial));
    AddHalfstitchItem(h, HALFSTITCH{{5, 5, 0, 1}, {3, 3}, 3, {0, 0, 0}});
    AddExtraRecord(h, Extra(kExtraFrenchKnot, 4, 6, 3)); // on the edge: outside
    AddExtraRecord(h, Extra(kExtraFrenchKnot, 7, 7, 1));
    AddBackstitchRecord(h, Line(4, 0, 6, 8, 6));    // crosses: not inside
    AddBackstitchRecord(h, Line(1, 4, 12, 12, 12)); // on the bottom edge: inside
    EXPECT_EQ(CountKeyEntryInBord(h, b, 1), 5u);
    EXPECT_EQ(CountKeyEntryInBord(h, b, 5), 2u);
    EXPECT_EQ(CountKeyEntryInBord(h, b, 2), 0u);
    EXPECT_EQ(CountKeyEntryInBord(h, b, 3), 0u);
    EXPECT_EQ(CountKeyEntryInBord(h, b, 4), 0u);
    EXPECT_EQ(CountKeyEntriesInBord(h, b), 2);
    EXPECT_EQ(CountSymColorQtyInBord(h, b), 1); // entries 1 and 5 share colour 1
    const BORD all{0, 0, 16, 16};
    EXPECT_EQ(CountKeyEntriesInBord(h, all), 5); // 1, 2, 3, 4, 5
    EXPECT_EQ(CountSymColorQtyInBord(h, all), 4);
    EXPECT_EQ(CountKeyEntriesInBord(h, BORD{0, 0, 0, 0}), 0);
}

// ---- material counts and strands ------------------------------------------------------------------------

TEST_F(CountsTest, MaterialCountConversions) {
    EXPECT_NEAR(CountToPerInch(kDefaultMaterialCount), +14.0, 1e-5);
    EXPECT_NEAR(CountToPerCm(55.0), +5.5, 1e-12);
    EXPECT_NEAR(CountToPerMm(55.0), +0.55, 1e-12);
    EXPECT_NEAR(CountFromPerInch(14.0), +55.109432, 1e-5);
    EXPECT_NEAR(CountFromPerInch(25.404), +100.0, 1e-9);
    EXPECT_NEAR(CountFromPerCm(5.5), +55.0, 1e-12);
    EXPECT_NEAR(CountFromPerMm(0.55), +55.0, 1e-12);
    EXPECT_EQ(CountFromPerMm(0.0), +0.01);
    EXPECT_EQ(CountFromPerCm(-3.0), +0.01);
    EXPECT_EQ(CountFromPerInch(1e9), +1000.0);
    EXPECT_EQ(CountFromPerInch(std::nan("")), +0.01);

    TestChart c = MakeChart(1, 1, 0);
    c->fCountX = 50.0f;
    c->fCountY = 60.0f;
    EXPECT_DOUBLE_EQ(GetChartMeanCount(c.Header()), +55.0);
    c->fCountY = std::nanf("");
    EXPECT_NEAR(GetChartMeanCount(c.Header()), (50.0 + kDefaultMaterialCount) / 2, 1e-6);
    c->fCountX = 5000.0f;
    c->fCountY = 0.0f;
    EXPECT_NEAR(GetChartMeanCount(c.Header()), (1000.0 + 0.01) / 2, 1e-9);
}

TEST_F(CountsTest, DefaultStrandsByCount) {
    struct Case {
        double count;
        int strands;
    } cases[] = {{10, 6},   {25.9, 6}, {26, 4}, {37.99, 4}, {38, 3}, {45.9, 3}, {46, 3}, {53.9, 3}, {54, 2},
                 {55.1, 2}, {65.9, 2}, {66, 2}, {81.9, 2},  {82, 1}, {97.9, 1}, {98, 1}, {500, 1}};
    for (const Case& k : cases) {
        EXPECT_EQ(GetDefaultStrands(1, 0, k.count), +k.strands) << k.count;
        EXPECT_EQ(GetDefaultStrands(4, 0, k.count), +k.strands) << k.count;
        EXPECT_EQ(GetDefaultStrands(10, 0, k.count), +k.strands) << k.count;
    }
    for (int type : {0, 2, 3, 13, 14, 202, 254}) EXPECT_EQ(GetDefaultStrands(type, 0, 30), 1) << type;
}

TEST_F(CountsTest, DefaultStrandsFollowTheUserSettings) {
    User("Strands8=5\nStrands10=1\nStrands12=4\nStrands14=3\nStrands18=6\nStrands22=2\n");
    EXPECT_EQ(GetDefaultStrands(1, 0, 25), 6);
    EXPECT_EQ(GetDefaultStrands(1, 0, 30), 5);
    EXPECT_EQ(GetDefaultStrands(1, 0, 40), 1);
    EXPECT_EQ(GetDefaultStrands(1, 0, 50), 4);
    EXPECT_EQ(GetDefaultStrands(1, 0, kDefaultMaterialCount), 3);
    EXPECT_EQ(GetDefaultStrands(1, 0, 70), 6);
    EXPECT_EQ(GetDefaultStrands(1, 0, 90), 2);
    EXPECT_EQ(GetDefaultStrands(1, 0, 98), 1);
    User("Strands14=40\nStrands18=0\n"); // absurd values are limited to 1...6
    EXPECT_EQ(GetDefaultStrands(1, 0, 60), 6);
    EXPECT_EQ(GetDefaultStrands(1, 0, 70), 1);
    EXPECT_EQ(GetDefaultStrands(1, 0, std::nan("")), 1);
}

TEST_F(CountsTest, StrandsOfThreadForChartUseTheFirstStrandedEntry) {
    TestChart c = MakeChart(2, 2, 3);
    TWCHEADER* h = c.Header();
    h->fCountX = h->fCountY = 30.0f; // "Strands8"
    {
        GlobalLockGuard<KEYENTRY> key(h->hKey);
        key[0].Thread.cType = 2;
        key[1].Thread.cType = 10;
        key[2].Thread.cType = 1;
    }
    User("Strands8=5\n");
    EXPECT_EQ(GetStrandsOfThreadForChart(h), 5);
    {
        GlobalLockGuard<KEYENTRY> key(h->hKey);
        key[1].Thread.cType = 3;
        key[2].Thread.cType = 202;
    }
    EXPECT_EQ(GetStrandsOfThreadForChart(h), 0);
    TestChart empty = MakeChart(2, 2, 0);
    EXPECT_EQ(GetStrandsOfThreadForChart(empty.Header()), 0);
}

// ---- quantities --------------------------------------------------------------------------------------

TEST_F(CountsTest, RangeQuantityTable) {
    struct Case {
        int brand, type;
        unsigned strands, length;
        bool pieces;
    } cases[] = {
        {1, 1, 6, 8000, false},     {1, 3, 1, 20000, false},    {2, 2, 1, 10000, false},
        {2, 46, 6, 100000, false},  {4, 6, 4, 8000, false},     {5, 1, 6, 7300, false},
        {5, 14, 1, 160, true},      {6, 33, 1, 5000, false},    {6, 39, 1, 5000, false},
        {6, 40, 1, 8000, false},    {6, 136, 1, 200000, false}, {13, 6, 8, 12000, false},
        {18, 6, 2, 25000, false},   {23, 202, 1, 275, true},    {23, 204, 1, 500, true},
        {23, 212, 1, 30, true},     {23, 210, 1, 500, true},    {23, 1, 1, 500, true},
        {31, 141, 2, 20000, false}, {40, 14, 1, 160, true},     {51, 60, 1, 750, true},
        {52, 0, 1, 750, true},      {99, 1, 6, 8000, false},    {99, 2, 1, 8000, false},
        {99, 7, 1, 8000, false},    {1, 4, 1, 8000, false},     {0, 0, 1, 8000, false},
    };
    for (const Case& k : cases) {
        THREADINFO info{};
        ASSERT_EQ(GetThreadInfo(k.brand, k.type, &info), 1);
        EXPECT_EQ(+info.wStrands, +k.strands) << k.brand << "/" << k.type;
        EXPECT_EQ(+info.dwLength, +k.length) << k.brand << "/" << k.type;
        EXPECT_EQ(+info.bPieces != 0, +k.pieces) << k.brand << "/" << k.type;
    }
    EXPECT_EQ(GetThreadInfo(1, 1, nullptr), 0);
}

TEST_F(CountsTest, ThousandCrossesAtFourteenCountTakeAboutHalfASkein) {
    // 1000 x 2 strands x 2 passes x 90 mm / 14 per inch = 25 714 mm of a 6 x 8000 mm skein.
    const double q = GetSkeinQty(1, 1, 55.1, 0, 2, 1000);
    EXPECT_NEAR(q, 1000.0 * 2 * 2 * 90 / (55.1 * 0.25404) / 48000, 1e-12);
    EXPECT_NEAR(q, +0.5358, 1e-4);
    EXPECT_DOUBLE_EQ(RoundSkeinQtyTenths(q), +0.6);
    // Strands 0 take the "Strands14" setting (2 by default), so nothing changes.
    EXPECT_DOUBLE_EQ(GetSkeinQty(1, 1, 55.1, 0, 0, 1000), q);
    User("Strands14=3\n");
    EXPECT_NEAR(GetSkeinQty(1, 1, 55.1, 0, 0, 1000), q * 1.5, 1e-12);
    EXPECT_NEAR(GetSkeinQty(1, 1, 55.1, 0, 1, 1000), q / 2, 1e-12);
}

TEST_F(CountsTest, StitchStyleCountsOnlyWithTheSwitch) {
    const double cross = GetSkeinQty(2, 1, kDefaultMaterialCount, 0, 2, 1000);
    EXPECT_NEAR(cross, +360000.0 / 14 / 48000, 1e-6);
    Options("StitchStyleVersion=0\n");
    EXPECT_DOUBLE_EQ(GetSkeinQty(2, 1, kDefaultMaterialCount, 3, 2, 1000), cross);
    Options("StitchStyleVersion=1\n");
    EXPECT_NEAR(GetSkeinQty(2, 1, kDefaultMaterialCount, 3, 2, 1000), cross / 2, 1e-12); // one pass
    EXPECT_NEAR(GetSkeinQty(2, 1, kDefaultMaterialCount, 4, 2, 1000), cross / 2, 1e-12);
    EXPECT_DOUBLE_EQ(GetSkeinQty(2, 1, kDefaultMaterialCount, 2, 2, 1000), cross);
    EXPECT_DOUBLE_EQ(GetSkeinQty(2, 1, kDefaultMaterialCount, 5, 2, 1000), cross); // default again
    // Tapestry wool stitches its default style 3 in one pass: 1000 x 90 / 14 of a 10 m skein.
    EXPECT_NEAR(GetSkeinQty(2, 2, kDefaultMaterialCount, 0, 0, 1000), +90000.0 / 14 / 10000, 1e-6);
}

TEST_F(CountsTest, BeadsRugWoolAndTilesAreCountedInPackets) {
    EXPECT_DOUBLE_EQ(GetSkeinQty(23, 202, kDefaultMaterialCount, 0, 0, 550), +2.0);
    EXPECT_DOUBLE_EQ(GetSkeinQty(23, 210, kDefaultMaterialCount, 0, 0, 250), +0.5);
    EXPECT_DOUBLE_EQ(GetSkeinQty(5, 14, 20.0, 0, 3, 320), +2.0);
    EXPECT_DOUBLE_EQ(GetSkeinQty(40, 14, 20.0, 0, 0, 80), +0.5);
    EXPECT_DOUBLE_EQ(GetSkeinQty(51, 60, kDefaultMaterialCount, 0, 0, 1500), +2.0);
    EXPECT_DOUBLE_EQ(GetSkeinQty(52, 3, kDefaultMaterialCount, 0, 0, 750), +1.0);
    // A bead or tile of a brand without packet figures takes the general figure as its packet.
    EXPECT_DOUBLE_EQ(GetSkeinQty(1, 205, kDefaultMaterialCount, 0, 0, 16000), +2.0);
    EXPECT_DOUBLE_EQ(GetSkeinQty(1, 60, kDefaultMaterialCount, 0, 0, 4000), +0.5);
    // The count does not matter for packets.
    EXPECT_DOUBLE_EQ(GetSkeinQty(23, 202, 10.0, 0, 0, 275), +1.0);
}

TEST_F(CountsTest, QuantityEdgeValues) {
    EXPECT_EQ(GetSkeinQty(1, 1, kDefaultMaterialCount, 0, 0, 0), +0.0);
    EXPECT_EQ(GetSkeinQty(1, 1, std::nan(""), 0, 0, 1000), +0.0);
    const double tiny = GetSkeinQty(1, 1, 0.0, 0, 2, 1); // limited to 0.01 per 100 mm
    EXPECT_TRUE(std::isfinite(tiny));
    EXPECT_NEAR(tiny, 1.0 * 2 * 2 * 90 / (0.01 * 0.25404) / 48000, 1e-6);
    EXPECT_NEAR(GetSkeinQty(1, 1, -5.0, 0, 2, 1), tiny, 1e-9);
    const double most = GetSkeinQty(1, 1, kDefaultMaterialCount, 0, 6, 0xFFFFFFFFu);
    EXPECT_TRUE(std::isfinite(most));
    EXPECT_GT(most, 1e6);
    EXPECT_EQ(GetSkeinQty(1, 1, kDefaultMaterialCount, 0, -4, 1000),
              GetSkeinQty(1, 1, kDefaultMaterialCount, 0, 0, 1000));
    // An unknown brand with type 1: 6 strands, 8 m skeins.
    EXPECT_DOUBLE_EQ(GetSkeinQty(200, 1, 55.1, 0, 2, 1000), GetSkeinQty(1, 1, 55.1, 0, 2, 1000));
}

TEST_F(CountsTest, RoundingForTheKey) {
    EXPECT_DOUBLE_EQ(RoundSkeinQtyTenths(0.5358), +0.6);
    EXPECT_DOUBLE_EQ(RoundSkeinQtyTenths(0.3), +0.3);
    EXPECT_DOUBLE_EQ(RoundSkeinQtyTenths(0.1 + 0.2), +0.3); // a hair above 0.3 is no step more
    EXPECT_DOUBLE_EQ(RoundSkeinQtyTenths(0.30001), +0.4);
    EXPECT_DOUBLE_EQ(RoundSkeinQtyTenths(0.01), +0.1);
    EXPECT_DOUBLE_EQ(RoundSkeinQtyTenths(0.0), +0.0);
    EXPECT_DOUBLE_EQ(RoundSkeinQtyForKey(0.5358), +1.0); // "Round Up Skeins" is on by default
    EXPECT_DOUBLE_EQ(RoundSkeinQtyForKey(2.0), +2.0);
    EXPECT_DOUBLE_EQ(RoundSkeinQtyForKey(2.01), +3.0);
    User("Round Up Skeins=0\n");
    EXPECT_DOUBLE_EQ(RoundSkeinQtyForKey(0.5358), +0.6);
    EXPECT_DOUBLE_EQ(RoundSkeinQtyForKey(2.01), +2.1);
    EXPECT_EQ(SkeinQtyText(0, 0.6, false), "");
    EXPECT_EQ(SkeinQtyText(1000, 0.6, false), "0.6");
    EXPECT_EQ(SkeinQtyText(1000, 1.0, true), "1");
    EXPECT_EQ(SkeinQtyText(1000, 12.0, false), "12.0");
}

TEST_F(CountsTest, KeyEntryQuantityFromTheChartCounts) {
    TestChart c = MakeChart(40, 25, 2); // entries of brand 2, type 1
    TWCHEADER* h = c.Header();
    h->fCountX = h->fCountY = static_cast<float>(kDefaultMaterialCount);
    for (int x = 0; x < 40; ++x)
        for (int y = 0; y < 25; ++y) c.SetCell(x, y, 1);
    std::vector<std::uint32_t> counts = TakeCounts(twCountStitches(h), 2);
    ASSERT_EQ(counts[0], 1000u);
    GlobalLockGuard<KEYENTRY> key(h->hKey);
    const double q = GetKeyEntrySkeinQty(h, key[0], counts[0]);
    EXPECT_NEAR(q, +0.5357, 1e-4);
    EXPECT_DOUBLE_EQ(RoundSkeinQtyForKey(q), +1.0);
    EXPECT_EQ(SkeinQtyText(counts[0], RoundSkeinQtyTenths(q), false), "0.6");
    EXPECT_EQ(GetKeyEntrySkeinQty(h, key[1], counts[1]), +0.0);
    EXPECT_EQ(SkeinQtyText(counts[1], RoundSkeinQtyForKey(0.0), true), "");
}

} // namespace
