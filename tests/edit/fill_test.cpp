/*
 * Tests flood fills on a chart's stitch grid: the roller, which marks a connected region with -1,
 * and the fill, erase-fill and random-fill tools, which rewrite that region and the half-stitch
 * items of the partial cells it touches. Charts are drawn as strings through Picture and read back
 * through Rows, so each case shows the grid before and after. The fill strategy is process-wide
 * state. One test runs the same random grids through spans and sweeps and compares them cell for
 * cell and item for item; TearDown puts spans back. Refusals must return 0 and leave the grid as
 * it was.
 */
#include "edit/fill.h"

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "chart/stitches.h"
#include "edit/tool_state.h"
#include "platform/messages.h"
#include "support/chart_builder.h"
#include "support/test_support.h"

namespace {

class FillTest : public MqTest {
protected:
    void TearDown() override {
        // Spans is set back after every test, so a test that switched to sweeps does not change
        // the strategy for the tests after it.
        SetFillStrategy(FillStrategy::Spans);
        MqTest::TearDown();
    }

    // Rows of the picture are chart rows: '.' empty, a digit a full stitch, 'P' a partial cell.
    static TestChart Picture(const std::vector<std::string>& rows, int keyEntries = 9) {
        // The width is taken from the first row, so all rows must be the same length; the default
        // of 9 key entries makes every digit 1 to 9 a key entry.
        TestChart c = MakeChart(static_cast<int>(rows[0].size()), static_cast<int>(rows.size()), keyEntries);
        for (std::size_t y = 0; y < rows.size(); ++y)
            for (std::size_t x = 0; x < rows[y].size(); ++x) {
                char ch = rows[y][x];
                // For example "1P." becomes 1, kCellPartial and 0.
                std::int16_t v = ch == '.'   ? 0
                                 : ch == 'P' ? static_cast<std::int16_t>(kCellPartial)
                                             : ch - '0';
                c.SetCell(static_cast<int>(x), static_cast<int>(y), v);
            }
        return c;
    }

    // The grid as rows again; marks show as '#' (-1) and 'M' (0x9000).
    static std::vector<std::string> Rows(const TestChart& c) {
        std::vector<std::string> out;
        for (int y = 0; y < c->wHeight; ++y) {
            std::string row;
            for (int x = 0; x < c->wWidth; ++x) {
                std::int16_t v = c.Cell(x, y);
                // Any other value of 10 or more shows as '?', so an unexpected write stands out in
                // the comparison.
                row += v == 0                                         ? '.'
                       : v == -1                                      ? '#'
                       : v == static_cast<std::int16_t>(0x9000)       ? 'M'
                       : v == static_cast<std::int16_t>(kCellPartial) ? 'P'
                       : v < 10                                       ? static_cast<char>('0' + v)
                                                                      : '?';
            }
            out.push_back(row);
        }
        return out;
    }

    static HALFSTITCH Item(int x, int y, int type, std::uint16_t p0, std::uint16_t p1, std::uint16_t p2,
                           std::uint16_t p3) {
        // Zero-initialised, then given the four part entries, the cell and the item type.
        HALFSTITCH it{};
        it.KeyNo[0] = p0;
        it.KeyNo[1] = p1;
        it.KeyNo[2] = p2;
        it.KeyNo[3] = p3;
        it.pt = {x, y};
        it.Type = static_cast<std::uint8_t>(type);
        return it;
    }

    static HALFSTITCH ItemAt(const TestChart& c, int index) {
        // The guard holds hHalfstitches locked only while the item is copied out.
        GlobalLockGuard<HALFSTITCH> items(c->hHalfstitches);
        return items[static_cast<std::size_t>(index)];
    }

    // The rectangle is inclusive, so right and bottom are the last column and the last row.
    static BORD Whole(const TestChart& c) { return BORD{0, 0, c->wWidth - 1, c->wHeight - 1}; }
};

TEST_F(FillTest, RollerFillMarksTheConnectedSameColourRegion) {
    TestChart c = Picture({
        "1122",
        "1.21",
        "1111",
        "2111",
    });
    // From the 1 at (0,0), four-way neighbours holding 1 join; (3,1) joins through (3,2) below it,
    // while the 2 at (0,3) stays.
    ASSERT_EQ(twRollerFill(c.Header(), nullptr, 0, 0, kToolOutlineSame), 1);
    EXPECT_EQ(Rows(c), (std::vector<std::string>{
                           "##22",
                           "#.2#",
                           "####",
                           "2###",
                       }));
}

TEST_F(FillTest, RollerFillAnyStitchJoinsEveryFullStitchButNotPartialCells) {
    TestChart c = Picture({
        "12.3",
        "P4.3",
        "5..3",
    });
    // Any-stitch joins the 2 at (1,0) with the 1 and the 4, but the 'P' at (0,1) and the empty
    // cells block, so the 5 and the 3s stay.
    ASSERT_EQ(twRollerFill(c.Header(), nullptr, 1, 0, kToolOutlineAny), 1);
    EXPECT_EQ(Rows(c), (std::vector<std::string>{
                           "##.3",
                           "P#.3",
                           "5..3",
                       }));
}

TEST_F(FillTest, RollerFillStaysInsideTheGivenRectangle) {
    TestChart c = Picture({
        "1111",
        "1111",
        "1111",
    });
    BORD r{1, 0, 2, 1};
    // The inclusive rectangle covers columns 1 and 2 of rows 0 and 1; the connected 1s outside it
    // are not marked.
    ASSERT_EQ(twRollerFill(c.Header(), &r, 2, 1, kToolOutlineSame), 1);
    EXPECT_EQ(Rows(c), (std::vector<std::string>{
                           "1##1",
                           "1##1",
                           "1111",
                       }));
}

TEST_F(FillTest, RollerFillRefusesBadSeedsAndLeavesTheGridAlone) {
    TestChart c = Picture(
        {
            "1.P",
            "7.1",
        },
        5);
    const auto before = Rows(c);
    // The cases are, in order: an empty seed, a partial seed, a 7 with only 5 key entries, x of -1
    // and x of 3 outside a 3-wide grid, a seed outside the rectangle, and no chart.
    EXPECT_EQ(twRollerFill(c.Header(), nullptr, 1, 0, kToolOutlineSame), 0);  // empty
    EXPECT_EQ(twRollerFill(c.Header(), nullptr, 2, 0, kToolOutlineSame), 0);  // partial
    EXPECT_EQ(twRollerFill(c.Header(), nullptr, 0, 1, kToolOutlineSame), 0);  // beyond the key
    EXPECT_EQ(twRollerFill(c.Header(), nullptr, -1, 0, kToolOutlineSame), 0); // outside
    EXPECT_EQ(twRollerFill(c.Header(), nullptr, 3, 0, kToolOutlineSame), 0);
    BORD away{1, 0, 2, 1};
    EXPECT_EQ(twRollerFill(c.Header(), &away, 0, 0, kToolOutlineSame), 0); // seed outside the rectangle
    EXPECT_EQ(twRollerFill(nullptr, nullptr, 0, 0, kToolOutlineSame), 0);
    EXPECT_EQ(Rows(c), before);
    // None of these refusals wrote to the error log.
    EXPECT_TRUE(MB_ErrorLog().empty());
    EXPECT_EQ(twRollerFill(c.Header(), nullptr, 0, 0, kToolStitch), 0);
    // An unknown tool is refused too, and it is the one case that adds an entry to the error log.
    EXPECT_EQ(MB_ErrorLog(), std::vector<unsigned>{391});
    EXPECT_EQ(Rows(c), before);
}

TEST_F(FillTest, RollerFillRefusesAGridHoldingStrayNegativeValues) {
    TestChart c = Picture({"111", "111"});
    // A -1 already stands in the grid, and -1 is the roller's own mark, so the fill refuses and
    // (0,0) stays unmarked.
    c.SetCell(2, 1, -1);
    EXPECT_EQ(twRollerFill(c.Header(), nullptr, 0, 0, kToolOutlineSame), 0);
    EXPECT_EQ(c.Cell(0, 0), 1);
}

TEST_F(FillTest, RollerPtMembership) {
    // The arguments are the tool, the seed's value and the cell's value; for the same-colour tool
    // the two values must be equal.
    EXPECT_EQ(IsRollerPt(kToolOutlineSame, 3, 3), 1);
    EXPECT_EQ(IsRollerPt(kToolOutlineSame, 3, 4), 0);
    // For the fill tool, an empty seed matches an empty cell.
    EXPECT_EQ(IsRollerPt(kToolFill, 0, 0), 1);
    // Any-stitch matches every full value, 9 included, but not a partial cell, an empty cell or
    // -1; an empty seed still matches an empty cell.
    EXPECT_EQ(IsRollerPt(kToolOutlineAny, 3, 9), 1);
    EXPECT_EQ(IsRollerPt(kToolOutlineAny, 3, static_cast<std::int16_t>(kCellPartial)), 0);
    EXPECT_EQ(IsRollerPt(kToolOutlineAny, 3, 0), 0);
    EXPECT_EQ(IsRollerPt(kToolOutlineAny, 0, 0), 1);
    EXPECT_EQ(IsRollerPt(kToolOutlineAny, 3, -1), 0);
    EXPECT_TRUE(MB_ErrorLog().empty());
    EXPECT_EQ(IsRollerPt(7000, 3, 3), 0);
    EXPECT_EQ(MB_ErrorLog(), std::vector<unsigned>{391});
}

TEST_F(FillTest, NextToMarkedLooksOnlyInsideTheRectangle) {
    TestChart c = Picture({"1.1", "...", "..."});
    c.SetCell(0, 0, -1);
    BORD all = Whole(c);
    // The mark at (0,0) is the left neighbour of (1,0) and the upper neighbour of (0,1).
    EXPECT_EQ(IsNextToMarkedRollerPt(c.Header(), all, 1, 0), 1);
    EXPECT_EQ(IsNextToMarkedRollerPt(c.Header(), all, 0, 1), 1);
    EXPECT_EQ(IsNextToMarkedRollerPt(c.Header(), all, 1, 1), 0); // diagonal
    BORD cut{1, 0, 2, 2};
    // The cut rectangle starts at column 1, so the mark in column 0 is not looked at.
    EXPECT_EQ(IsNextToMarkedRollerPt(c.Header(), cut, 1, 0), 0);
    EXPECT_EQ(IsNextToMarkedRollerPt(c.Header(), all, 4000, -7), 0);
}

// Both ways of growing a region must mark exactly the same cells, on shapes of every kind.
TEST_F(FillTest, SpansAndSweepsMarkTheSameCells) {
    // The fixed seed makes every round the same on each run.
    std::mt19937 rng(7);
    for (int round = 0; round < 60; ++round) {
        // Each side is between 3 and 32 cells.
        const int w = 3 + static_cast<int>(rng() % 30), h = 3 + static_cast<int>(rng() % 30);
        std::vector<std::string> rows(static_cast<std::size_t>(h),
                                      std::string(static_cast<std::size_t>(w), '.'));
        for (auto& row : rows)
            for (auto& ch : row) {
                unsigned r = rng() % 10;
                // About 40% of cells are '1', 20% '2', 10% 'P' and 30% empty.
                ch = r < 4 ? '1' : r < 6 ? '2' : r < 7 ? 'P' : '.';
            }
        const int sx = static_cast<int>(rng() % static_cast<unsigned>(w));
        const int sy = static_cast<int>(rng() % static_cast<unsigned>(h));
        // The seed cell is forced to '1', so both roller runs must succeed.
        rows[static_cast<std::size_t>(sy)][static_cast<std::size_t>(sx)] = '1';
        // Odd rounds use the same-colour tool and even rounds the any-stitch tool.
        const int tool = (round % 2) ? kToolOutlineSame : kToolOutlineAny;
        TestChart a = Picture(rows), b = Picture(rows);
        SetFillStrategy(FillStrategy::Spans);
        ASSERT_EQ(twRollerFill(a.Header(), nullptr, sx, sy, tool), 1);
        SetFillStrategy(FillStrategy::Sweeps);
        ASSERT_EQ(twRollerFill(b.Header(), nullptr, sx, sy, tool), 1);
        ASSERT_EQ(Rows(a), Rows(b)) << "round " << round;

        // The fill tools with their partial-cell marks.
        TestChart c = Picture(rows), d = Picture(rows);
        // Each partial cell gets a type-3 item with parts 1 and 2, so the fill with entry 3 has
        // items to rewrite on both charts.
        for (TestChart* t : {&c, &d})
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    if (t->Cell(x, y) == static_cast<std::int16_t>(kCellPartial))
                        AddHalfstitchItem(t->Header(), Item(x, y, 3, 1, 2, 0, 0));
        SetFillStrategy(FillStrategy::Spans);
        twFillRegion(c.Header(), Whole(c), sx, sy, kToolFill, 3, nullptr);
        SetFillStrategy(FillStrategy::Sweeps);
        twFillRegion(d.Header(), Whole(d), sx, sy, kToolFill, 3, nullptr);
        ASSERT_EQ(Rows(c), Rows(d)) << "round " << round;
        // The two charts must end with the same item count and with items that match byte for
        // byte.
        ASSERT_EQ(+c->nHalfstitches, +d->nHalfstitches);
        for (int i = 0; i < c->nHalfstitches; ++i) {
            HALFSTITCH p = ItemAt(c, i), q = ItemAt(d, i);
            ASSERT_EQ(std::memcmp(&p, &q, sizeof p), 0);
        }
    }
}

TEST_F(FillTest, FillReplacesTheRegionAndReportsTheChangedArea) {
    TestChart c = Picture({
        "2222",
        "2112",
        "2.12",
        "2222",
    });
    BORD changed{};
    // The 1s at (1,1), (2,1) and (2,2) become 5; the empty (1,2) and the 2s stay.
    ASSERT_EQ(twFillRegion(c.Header(), Whole(c), 1, 1, kToolFill, 5, &changed), 1);
    EXPECT_EQ(Rows(c), (std::vector<std::string>{
                           "2222",
                           "2552",
                           "2.52",
                           "2222",
                       }));
    // The changed rectangle is the inclusive bounding box of the cells that were rewritten.
    EXPECT_EQ(changed.left, 1);
    EXPECT_EQ(changed.top, 1);
    EXPECT_EQ(changed.right, 2);
    EXPECT_EQ(changed.bottom, 2);
}

TEST_F(FillTest, FillRefusals) {
    TestChart c = Picture({"12", ".P"});
    AddHalfstitchItem(c.Header(), Item(1, 1, 3, 1, 0, 0, 0));
    const auto before = Rows(c);
    EXPECT_EQ(twFillRegion(c.Header(), Whole(c), 1, 1, kToolFill, 3, nullptr), 0);      // partial seed
    // Filling a region with the entry it already holds is refused.
    EXPECT_EQ(twFillRegion(c.Header(), Whole(c), 0, 0, kToolFill, 1, nullptr), 0);      // already that entry
    EXPECT_EQ(twFillRegion(c.Header(), Whole(c), 0, 0, kToolFill, 0, nullptr), 0);      // no current entry
    // Picture gives the key 9 entries, so entry 10 is beyond it.
    EXPECT_EQ(twFillRegion(c.Header(), Whole(c), 0, 0, kToolFill, 10, nullptr), 0);     // beyond the key
    EXPECT_EQ(twFillRegion(c.Header(), Whole(c), 0, 1, kToolFillErase, 0, nullptr), 0); // empty seed
    EXPECT_EQ(twFillRegion(c.Header(), Whole(c), 5, 5, kToolFill, 3, nullptr), 0);      // outside
    BORD elsewhere{1, 0, 1, 1};
    // The rectangle covers column 1 only, so the seed at (0,0) is outside it.
    EXPECT_EQ(twFillRegion(c.Header(), elsewhere, 0, 0, kToolFill, 3, nullptr), 0);
    EXPECT_EQ(Rows(c), before);
    EXPECT_EQ(twFillRegion(c.Header(), Whole(c), 0, 0, kToolStitch, 3, nullptr), 0);
    EXPECT_EQ(MB_ErrorLog(), std::vector<unsigned>{391});

    TestChart empty = MakeChart(3, 3, 0);
    // With no key entries at all, the random fill is refused.
    EXPECT_EQ(twFillRegion(empty.Header(), Whole(empty), 0, 0, kToolFillRandom, 0, nullptr), 0);
}

TEST_F(FillTest, PartialCellJoinsButDoesNotCarryTheRegion) {
    // The seed's region reaches the quarter-stitch cell at (1, 0); the 1s beyond it stay.
    TestChart c = Picture({
        "1P1",
        "2.2",
    });
    // The item's first part holds the region's 1 and its second part holds 4.
    AddHalfstitchItem(c.Header(), Item(1, 0, 3, 1, 4, 0, 0));
    // The region of 1s from (0,0) reaches the partial cell but does not pass through it, so the 1
    // at (2,0) stays.
    ASSERT_EQ(twFillRegion(c.Header(), Whole(c), 0, 0, kToolFill, 5, nullptr), 1);
    EXPECT_EQ(Rows(c), (std::vector<std::string>{
                           "5P1",
                           "2.2",
                       }));
    HALFSTITCH it = ItemAt(c, 0);
    // Only the part that held the region's 1 becomes 5; the part holding 4 is left alone.
    EXPECT_EQ(+it.KeyNo[0], 5);
    EXPECT_EQ(+it.KeyNo[1], 4);
    EXPECT_EQ(+it.KeyNo[2], 0);
}

TEST_F(FillTest, HalfStitchPartsChangeOnlyWhileTheOtherSplitIsEmpty) {
    // An empty seed: the empty half of a half-stitch cell is filled, the occupied half kept.
    TestChart c = Picture({".P.", "..P"});
    // A type-1 item whose part 0 holds 3.
    AddHalfstitchItem(c.Header(), Item(1, 0, 1, 3, 0, 0, 0));
    AddHalfstitchItem(c.Header(), Item(2, 1, 2, 0, 0, 0, 0)); // damaged: no parts
    // The empty region from (0,0) covers (0,0), (0,1) and (1,1), and it touches the partial cells
    // at (1,0) and (2,1).
    ASSERT_EQ(twFillRegion(c.Header(), Whole(c), 0, 0, kToolFill, 6, nullptr), 1);
    HALFSTITCH it = ItemAt(c, 0);
    EXPECT_EQ(+it.KeyNo[0], 3);
    EXPECT_EQ(+it.KeyNo[1], 0);
    EXPECT_EQ(+it.KeyNo[2], 6);
    EXPECT_EQ(+it.KeyNo[3], 0);
    // In the empty item every part holds the target: parts 0 and 2 change first, which keeps 1 and 3 empty.
    HALFSTITCH second = ItemAt(c, 1);
    EXPECT_EQ(+second.KeyNo[0], 6);
    EXPECT_EQ(+second.KeyNo[1], 0);
    EXPECT_EQ(+second.KeyNo[2], 6);
    EXPECT_EQ(+second.KeyNo[3], 0);
}

TEST_F(FillTest, EraseFillEmptiesPartsAndDropsEmptiedItems) {
    TestChart c = Picture({"33P", "3PP"});
    AddHalfstitchItem(c.Header(), Item(2, 0, 3, 3, 3, 0, 0)); // only 3s: goes
    AddHalfstitchItem(c.Header(), Item(1, 1, 3, 3, 2, 0, 0)); // keeps its 2
    AddHalfstitchItem(c.Header(), Item(2, 1, 3, 1, 0, 0, 0)); // no 3: untouched (not next to the region)
    // The erase-fill starts from the 3 at (0,0) and empties the 3s at (0,0), (1,0) and (0,1).
    ASSERT_EQ(twFillRegion(c.Header(), Whole(c), 0, 0, kToolFillErase, 0, nullptr), 1);
    EXPECT_EQ(Rows(c), (std::vector<std::string>{"...", ".PP"}));
    // The item at (2,0) is dropped and its cell emptied; the remaining items move up in their old
    // order, so index 0 is now (1,1).
    ASSERT_EQ(+c->nHalfstitches, 2);
    HALFSTITCH a = ItemAt(c, 0), b = ItemAt(c, 1);
    EXPECT_EQ(+a.pt.x, 1);
    EXPECT_EQ(+a.KeyNo[0], 0);
    EXPECT_EQ(+a.KeyNo[1], 2);
    EXPECT_EQ(+b.pt.x, 2);
    EXPECT_EQ(+b.KeyNo[0], 1);
}

TEST_F(FillTest, PartialCellWithoutItemIsEmptiedAndDuplicateItemsUntouched) {
    TestChart c = Picture({"1P", "1P"});
    AddHalfstitchItem(c.Header(), Item(1, 1, 3, 1, 0, 0, 0));
    AddHalfstitchItem(c.Header(), Item(1, 1, 3, 1, 1, 1, 1)); // a later duplicate: not the cell's item
    // Column 0 becomes 2; the partial cell (1,0) has no item and is emptied; at (1,1) the first
    // item's 1 becomes 2 and the later duplicate keeps its 1s.
    ASSERT_EQ(twFillRegion(c.Header(), Whole(c), 0, 0, kToolFill, 2, nullptr), 1);
    EXPECT_EQ(Rows(c), (std::vector<std::string>{"2.", "2P"}));
    ASSERT_EQ(+c->nHalfstitches, 2);
    EXPECT_EQ(+ItemAt(c, 0).KeyNo[0], 2);
    EXPECT_EQ(+ItemAt(c, 1).KeyNo[0], 1);
}

TEST_F(FillTest, RandomMixPickWalksTheSlots) {
    std::uint16_t keys[20] = {4, 7, 2};
    std::uint16_t pct[20] = {50, 30, 10};
    // The percents are walked in turn: draws 0 to 49 fall in slot 0, 50 to 79 in slot 1 and 80 to
    // 89 in slot 2.
    EXPECT_EQ(RandomMixPick(0, keys, pct), 4);
    EXPECT_EQ(RandomMixPick(49, keys, pct), 4);
    EXPECT_EQ(RandomMixPick(50, keys, pct), 7);
    EXPECT_EQ(RandomMixPick(79, keys, pct), 7);
    EXPECT_EQ(RandomMixPick(80, keys, pct), 2);
    EXPECT_EQ(RandomMixPick(89, keys, pct), 2);
    EXPECT_EQ(RandomMixPick(90, keys, pct), 0); // slot 3 is empty
    // A draw of 148 still returns 4, the first slot's entry.
    EXPECT_EQ(RandomMixPick(99 + 49, keys, pct), 4);
    std::uint16_t zeros[20] = {};
    // With every percent at zero no slot is reached, so the result is 0.
    EXPECT_EQ(RandomMixPick(5, keys, zeros), 0); // ran past every slot
}

TEST_F(FillTest, RandomFillBelow99PercentLeavesEmptyCells) {
    TestChart c = MakeChart(30, 30, 5);
    // RRKeyNo and RRPercent hold the mix that the random tool reads: 60% entry 2, 20% entry 5, and
    // the rest left empty.
    RRKeyNo[0] = 2;
    RRPercent[0] = 60;
    RRKeyNo[1] = 5;
    RRPercent[1] = 20;
    // The whole empty grid is one connected region, so the random fill covers all 900 cells.
    ASSERT_EQ(twFillRegion(c.Header(), Whole(c), 3, 3, kToolFillRandom, 0, nullptr), 1);
    int counts[6] = {};
    for (int x = 0; x < 30; ++x)
        for (int y = 0; y < 30; ++y) {
            std::int16_t v = c.Cell(x, y);
            // Only the two mix entries or empty may appear.
            ASSERT_TRUE(v == 0 || v == 2 || v == 5) << v;
            ++counts[v];
        }
    // 900 cells: about 545, 182 and 173; wide bounds keep the test free of luck.
    EXPECT_GT(counts[0], 100);
    EXPECT_GT(counts[2], 450);
    EXPECT_GT(counts[5], 100);
}

TEST_F(FillTest, RandomFillIgnoresMixEntriesTheKeyLacks) {
    TestChart c = MakeChart(10, 10, 3);
    // The mix names entry 9 at 100%, while the key has only 3 entries.
    RRKeyNo[0] = 9;
    RRPercent[0] = 100;
    c.SetCell(0, 0, 1);
    // The region is only the 1 at (0,0); the fill succeeds but writes 0 there, because entry 9 is
    // not in the key.
    EXPECT_EQ(twFillRegion(c.Header(), Whole(c), 0, 0, kToolFillRandom, 0, nullptr), 1);
    EXPECT_EQ(c.Cell(0, 0), 0);
    // (5,5) lies outside that region and stays empty.
    EXPECT_EQ(c.Cell(5, 5), 0);
}

TEST_F(FillTest, ShortGridBlockIsRefused) {
    TestChart c = MakeChart(10, 10, 3);
    c->wWidth = 4000; // the block holds 100 cells only
    // The stitch block is smaller than 4000 by 10 cells, so the fill must refuse rather than go
    // past it.
    EXPECT_EQ(twFillRegion(c.Header(), BORD{0, 0, 3999, 9}, 0, 0, kToolFill, 1, nullptr), 0);
    BORD r{0, 0, 3999, 9};
    c.SetCell(0, 0, 1);
    // The roller makes the same size check and refuses too.
    EXPECT_EQ(twRollerFill(c.Header(), &r, 0, 0, kToolOutlineSame), 0);
    // The width is set back so the header matches its stitch block again.
    c->wWidth = 10;
}

} // namespace
