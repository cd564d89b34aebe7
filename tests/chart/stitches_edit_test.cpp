#include <cstring>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "chart/stitches.h"
#include "support/chart_builder.h"
#include "support/test_support.h"

namespace {

class StitchesEditTest : public MqTest {
protected:
    static HALFSTITCH Item(int x, int y, int type, std::uint16_t p0, std::uint16_t p1, std::uint16_t p2,
                           std::uint16_t p3) {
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
        GlobalLockGuard<HALFSTITCH> items(c->hHalfstitches);
        return items[static_cast<std::size_t>(index)];
    }
    static std::vector<int> Parts(const HALFSTITCH& it) {
        return {it.KeyNo[0], it.KeyNo[1], it.KeyNo[2], it.KeyNo[3]};
    }
    // The cell's item parts, via the lookup every caller uses.
    static std::vector<int> CellParts(const TestChart& c, int x, int y) {
        int i = twFindHalfstitchItem(c.Header(), x, y);
        if (i < 0) return {};
        return Parts(ItemAt(c, i));
    }
    static int Add(const TestChart& c, HALFSTITCH it) { return AddHalfstitch(c.Header(), &it); }
};

using Parts4 = std::vector<int>;

TEST_F(StitchesEditTest, DiagonalHalfOnFullStitchKeepsTheFullStitchInTheOtherHalf) {
    TestChart c = MakeChart(4, 4, 9);
    c.SetCell(1, 1, 5);
    ASSERT_EQ(Add(c, Item(1, 1, 1, 0, 0, 3, 0)), 1);
    EXPECT_EQ(c.Cell(1, 1), static_cast<std::int16_t>(kCellPartial));
    ASSERT_EQ(+c->nHalfstitches, 1);
    HALFSTITCH it = ItemAt(c, 0);
    EXPECT_EQ(+it.Type, 1);
    EXPECT_EQ(Parts(it), (Parts4{5, 0, 3, 0}));
    EXPECT_EQ(+it.pt.x, 1);
    EXPECT_EQ(+it.pt.y, 1);
}

TEST_F(StitchesEditTest, QuarterOnFullStitchGivesTheOtherQuartersTheFullStitch) {
    TestChart c = MakeChart(4, 4, 9);
    c.SetCell(2, 3, 5);
    ASSERT_EQ(Add(c, Item(2, 3, 3, 0, 7, 0, 0)), 1);
    EXPECT_EQ(CellParts(c, 2, 3), (Parts4{5, 7, 5, 5}));
}

TEST_F(StitchesEditTest, SameTypeMergeClearsTheOtherSplit) {
    TestChart c = MakeChart(4, 4, 9);
    ASSERT_EQ(Add(c, Item(0, 0, 1, 2, 0, 4, 0)), 1);
    ASSERT_EQ(Add(c, Item(0, 0, 1, 0, 6, 0, 0)), 1);
    EXPECT_EQ(CellParts(c, 0, 0), (Parts4{0, 6, 0, 0}));
    // Same split: the other half is kept.
    ASSERT_EQ(Add(c, Item(0, 0, 1, 0, 0, 0, 8)), 1);
    EXPECT_EQ(CellParts(c, 0, 0), (Parts4{0, 6, 0, 8}));
    EXPECT_EQ(+c->nHalfstitches, 1);
}

TEST_F(StitchesEditTest, OtherTypeReplacesTheItemWhole) {
    TestChart c = MakeChart(4, 4, 9);
    ASSERT_EQ(Add(c, Item(3, 2, 1, 2, 0, 4, 0)), 1);
    ASSERT_EQ(Add(c, Item(3, 2, 2, 0, 0, 0, 9)), 1);
    ASSERT_EQ(+c->nHalfstitches, 1);
    HALFSTITCH it = ItemAt(c, 0);
    EXPECT_EQ(+it.Type, 2);
    EXPECT_EQ(Parts(it), (Parts4{0, 0, 0, 9}));
}

TEST_F(StitchesEditTest, QuartersAccumulate) {
    TestChart c = MakeChart(4, 4, 9);
    for (int p = 0; p < 4; ++p) {
        HALFSTITCH it = Item(1, 2, 3, 0, 0, 0, 0);
        it.KeyNo[p] = static_cast<std::uint16_t>(p + 1);
        ASSERT_EQ(Add(c, it), 1);
    }
    EXPECT_EQ(CellParts(c, 1, 2), (Parts4{1, 2, 3, 4}));
}

TEST_F(StitchesEditTest, AddHalfstitchRefusesBadItems) {
    TestChart c = MakeChart(4, 4, 9);
    c.SetCell(0, 0, 2);
    EXPECT_EQ(Add(c, Item(0, 0, 1, 0, 0, 0, 0)), 0);  // no part
    EXPECT_EQ(Add(c, Item(4, 0, 1, 1, 0, 0, 0)), 0);  // outside
    EXPECT_EQ(Add(c, Item(0, -1, 1, 1, 0, 0, 0)), 0); // outside
    EXPECT_EQ(Add(c, Item(0, 0, 0, 1, 0, 0, 0)), 0);  // no such type
    EXPECT_EQ(Add(c, Item(0, 0, 4, 1, 0, 0, 0)), 0);
    EXPECT_EQ(Add(c, Item(0, 0, 3, 10, 0, 0, 0)), 0); // beyond the key
    EXPECT_EQ(AddHalfstitch(c.Header(), nullptr), 0);
    EXPECT_EQ(c.Cell(0, 0), 2);
    EXPECT_EQ(+c->nHalfstitches, 0);
}

TEST_F(StitchesEditTest, AddHalfstitchReusesAStaleItemNamingAFullCell) {
    TestChart c = MakeChart(4, 4, 9);
    AddHalfstitchItem(c.Header(), Item(2, 2, 3, 1, 1, 1, 1)); // stale: the cell is empty
    ASSERT_EQ(Add(c, Item(2, 2, 3, 4, 0, 0, 0)), 1);
    ASSERT_EQ(+c->nHalfstitches, 1);
    EXPECT_EQ(CellParts(c, 2, 2), (Parts4{4, 0, 0, 0}));
}

TEST_F(StitchesEditTest, FullStitchOnPartialCellDropsTheItem) {
    TestChart c = MakeChart(4, 4, 9);
    ASSERT_EQ(Add(c, Item(1, 1, 3, 1, 0, 0, 0)), 1);
    ASSERT_EQ(Add(c, Item(2, 1, 3, 2, 0, 0, 0)), 1);
    ASSERT_EQ(+c->nHalfstitches, 2);
    EXPECT_EQ(SetFullstitch(c.Header(), 1, 1, 4), 1);
    EXPECT_EQ(c.Cell(1, 1), 4);
    ASSERT_EQ(+c->nHalfstitches, 1);
    EXPECT_EQ(+ItemAt(c, 0).pt.x, 2);
    EXPECT_EQ(SetFullstitch(c.Header(), 1, 1, 4), 0); // unchanged
    EXPECT_EQ(SetFullstitch(c.Header(), 1, 1, 6), 1);
    EXPECT_EQ(SetFullstitch(c.Header(), 1, 1, 0), 1);
    EXPECT_EQ(c.Cell(1, 1), 0);
}

TEST_F(StitchesEditTest, SetFullstitchRefusesBadInput) {
    TestChart c = MakeChart(4, 4, 9);
    EXPECT_EQ(SetFullstitch(c.Header(), -1, 0, 1), 0);
    EXPECT_EQ(SetFullstitch(c.Header(), 0, 4, 1), 0);
    EXPECT_EQ(SetFullstitch(c.Header(), 0, 0, 10), 0);
    EXPECT_EQ(SetFullstitch(c.Header(), 0, 0, 0x7000), 0);
    EXPECT_EQ(SetFullstitch(nullptr, 0, 0, 1), 0);
    EXPECT_EQ(c.Cell(0, 0), 0);
}

TEST_F(StitchesEditTest, IsPtKeyRef) {
    TestChart c = MakeChart(4, 4, 9);
    c.SetCell(0, 0, 3);
    c.SetCell(1, 0, 0x1003); // a version-2 kind: the low bits count
    ASSERT_EQ(Add(c, Item(2, 0, 3, 0, 7, 0, 2)), 1);
    EXPECT_EQ(IsPtKeyRef(c.Header(), 0, 0, 3), 1);
    EXPECT_EQ(IsPtKeyRef(c.Header(), 0, 0, 2), 0);
    EXPECT_EQ(IsPtKeyRef(c.Header(), 1, 0, 3), 1);
    EXPECT_EQ(IsPtKeyRef(c.Header(), 2, 0, 7), 1);
    EXPECT_EQ(IsPtKeyRef(c.Header(), 2, 0, 2), 1);
    EXPECT_EQ(IsPtKeyRef(c.Header(), 2, 0, 3), 0);
    EXPECT_EQ(IsPtKeyRef(c.Header(), 2, 0, 0), 0); // empty parts are not entry 0
    EXPECT_EQ(IsPtKeyRef(c.Header(), 3, 3, 0), 0);
    EXPECT_EQ(IsPtKeyRef(c.Header(), 9, 9, 3), 0);
}

TEST_F(StitchesEditTest, DeleteStitchKeyrefRemovesOnePartAtATime) {
    TestChart c = MakeChart(4, 4, 9);
    ASSERT_EQ(Add(c, Item(1, 1, 3, 4, 4, 0, 0)), 1);
    EXPECT_EQ(DeleteStitchKeyref(c.Header(), 1, 1, 5), 0);
    EXPECT_EQ(DeleteStitchKeyref(c.Header(), 1, 1, 4), 1);
    EXPECT_EQ(CellParts(c, 1, 1), (Parts4{0, 4, 0, 0}));
    EXPECT_EQ(DeleteStitchKeyref(c.Header(), 1, 1, 4), 1);
    // The last quarter gone: the cell is empty and the item removed.
    EXPECT_EQ(c.Cell(1, 1), 0);
    EXPECT_EQ(+c->nHalfstitches, 0);
    EXPECT_EQ(DeleteStitchKeyref(c.Header(), 1, 1, 4), 0);

    c.SetCell(2, 2, 6);
    EXPECT_EQ(DeleteStitchKeyref(c.Header(), 2, 2, 5), 0);
    EXPECT_EQ(DeleteStitchKeyref(c.Header(), 2, 2, 6), 1);
    EXPECT_EQ(c.Cell(2, 2), 0);
    EXPECT_EQ(DeleteStitchKeyref(c.Header(), -3, 2, 6), 0);
}

TEST_F(StitchesEditTest, DeleteStitchesInsideBordTakesOnlyWholeCells) {
    TestChart c = MakeChart(6, 6, 9);
    for (int x = 0; x < 6; ++x)
        for (int y = 0; y < 6; ++y) c.SetCell(x, y, 1);
    ASSERT_EQ(Add(c, Item(2, 2, 3, 1, 0, 0, 0)), 1);
    ASSERT_EQ(Add(c, Item(5, 5, 3, 1, 0, 0, 0)), 1);
    c.SetCell(3, 2, 0);
    // Lattice 3..8 wide: cells 2 and 3 (2x >= 3, 2x + 2 <= 8); lattice 4..7 high: cell 2 only.
    EXPECT_EQ(DeleteStitchesInsideBord(c.Header(), BORD{3, 4, 8, 7}), 1);
    EXPECT_EQ(c.Cell(2, 2), 0);
    EXPECT_EQ(c.Cell(1, 2), 1);
    EXPECT_EQ(c.Cell(4, 2), 1);
    EXPECT_EQ(c.Cell(2, 3), 1);
    ASSERT_EQ(+c->nHalfstitches, 1);
    EXPECT_EQ(+ItemAt(c, 0).pt.x, 5);
    // Beyond the chart and reversed rectangles are harmless.
    EXPECT_EQ(DeleteStitchesInsideBord(c.Header(), BORD{8, 8, 3, 3}), 0);
    EXPECT_EQ(DeleteStitchesInsideBord(c.Header(), BORD{INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX}), 34);
    EXPECT_EQ(+c->nHalfstitches, 0);
    for (int x = 0; x < 6; ++x)
        for (int y = 0; y < 6; ++y) EXPECT_EQ(c.Cell(x, y), 0);
}

TEST_F(StitchesEditTest, DeleteStitchesInsideBordNegativeEdges) {
    TestChart c = MakeChart(3, 3, 9);
    c.SetCell(0, 0, 1);
    // Lattice -3..1: no whole cell (cell 0 needs right >= 2).
    EXPECT_EQ(DeleteStitchesInsideBord(c.Header(), BORD{-3, -3, 1, 1}), 0);
    EXPECT_EQ(DeleteStitchesInsideBord(c.Header(), BORD{-3, -3, 2, 2}), 1);
    EXPECT_EQ(c.Cell(0, 0), 0);
}

TEST_F(StitchesEditTest, HalfstitchRectangles) {
    const BORD cell{10, 20, 15, 25}; // centre 12.5, 22.5
    BORD r{};
    auto rect = [&](int type, int part) {
        EXPECT_EQ(GetHalfstitchRect(type, part, cell, &r), 1);
        return std::vector<int>{r.left, r.top, r.right, r.bottom};
    };
    EXPECT_EQ(rect(1, 2), (std::vector<int>{10, 20, 15, 25}));
    EXPECT_EQ(rect(2, 0), (std::vector<int>{10, 20, 13, 25}));
    EXPECT_EQ(rect(2, 1), (std::vector<int>{10, 20, 15, 23}));
    EXPECT_EQ(rect(2, 2), (std::vector<int>{12, 20, 15, 25}));
    EXPECT_EQ(rect(2, 3), (std::vector<int>{10, 22, 15, 25}));
    EXPECT_EQ(rect(3, 0), (std::vector<int>{10, 20, 13, 23}));
    EXPECT_EQ(rect(3, 1), (std::vector<int>{12, 20, 15, 23}));
    EXPECT_EQ(rect(3, 2), (std::vector<int>{12, 22, 15, 25}));
    EXPECT_EQ(rect(3, 3), (std::vector<int>{10, 22, 13, 25}));
    EXPECT_EQ(GetHalfstitchRect(0, 0, cell, &r), 0);
    EXPECT_EQ(GetHalfstitchRect(4, 0, cell, &r), 0);
    EXPECT_EQ(GetHalfstitchRect(2, 4, cell, &r), 0);
    EXPECT_EQ(GetHalfstitchRect(2, -1, cell, &r), 0);
}

TEST_F(StitchesEditTest, HalfstitchPolygons) {
    const BORD cell{10, 20, 16, 26}; // centre 13, 23: exact
    TWCPOINT p[4];
    auto poly = [&](int type, int part) {
        EXPECT_EQ(GetHalfstitchPolygon(type, part, cell, p), 1);
        std::vector<int> v;
        for (const TWCPOINT& q : p) {
            v.push_back(q.x);
            v.push_back(q.y);
        }
        return v;
    };
    EXPECT_EQ(poly(1, 0), (std::vector<int>{10, 20, 17, 20, 10, 27, 10, 27}));
    EXPECT_EQ(poly(1, 1), (std::vector<int>{10, 20, 16, 20, 16, 27, 16, 27}));
    EXPECT_EQ(poly(1, 2), (std::vector<int>{16, 20, 16, 26, 10, 26, 10, 26}));
    EXPECT_EQ(poly(1, 3), (std::vector<int>{10, 20, 17, 26, 10, 26, 10, 26}));
    EXPECT_EQ(poly(2, 1), (std::vector<int>{10, 20, 16, 20, 16, 23, 10, 23}));
    EXPECT_EQ(poly(3, 2), (std::vector<int>{13, 23, 16, 23, 16, 26, 13, 26}));
    EXPECT_EQ(GetHalfstitchPolygon(5, 0, cell, p), 0);
    EXPECT_EQ(GetHalfstitchPolygon(1, 4, cell, p), 0);
    const BORD edge{0, 0, INT32_MAX, INT32_MAX};
    EXPECT_EQ(GetHalfstitchPolygon(1, 0, edge, p), 1); // no overflow at the edge of the range
    EXPECT_EQ(+p[1].x, INT32_MAX);
}

// Whatever sequence of edits runs, the chart keeps its invariants: culling finds nothing to do.
TEST_F(StitchesEditTest, EditsKeepTheChartSound) {
    TestChart c = MakeChart(6, 5, 4);
    std::mt19937 rng(3);
    for (int step = 0; step < 3000; ++step) {
        const int x = static_cast<int>(rng() % 8) - 1, y = static_cast<int>(rng() % 7) - 1;
        const auto key = static_cast<std::uint16_t>(rng() % 5);
        switch (rng() % 5) {
        case 0:
            SetFullstitch(c.Header(), x, y, key);
            break;
        case 1: {
            HALFSTITCH it = Item(x, y, 1 + static_cast<int>(rng() % 3), 0, 0, 0, 0);
            it.KeyNo[rng() % 4] = key;
            Add(c, it);
            break;
        }
        case 2:
            DeleteStitchKeyref(c.Header(), x, y, key);
            break;
        case 3:
            twDeleteStitch(c.Header(), x, y);
            break;
        default:
            DeleteStitchesInsideBord(c.Header(), BORD{x, y, x + static_cast<int>(rng() % 6), y + 3});
            break;
        }
    }
    EXPECT_EQ(twCullStitches(c.Header()), 0);
    EXPECT_EQ(twCullHalfStitches(c.Header()), 0);
    int partial = 0;
    for (int x = 0; x < 6; ++x)
        for (int y = 0; y < 5; ++y) partial += c.Cell(x, y) == static_cast<std::int16_t>(kCellPartial);
    EXPECT_EQ(partial, +c->nHalfstitches);
}

TEST_F(StitchesEditTest, FailedGrowthLeavesTheChartAsItWas) {
    TestChart c = MakeChart(4, 4, 9);
    ASSERT_EQ(Add(c, Item(0, 0, 3, 1, 0, 0, 0)), 1);
    c.SetCell(1, 1, 5);
    GlobalFailAfter(0);
    EXPECT_EQ(Add(c, Item(1, 1, 3, 2, 0, 0, 0)), 0);
    GlobalFailAfter(-1);
    EXPECT_EQ(c.Cell(1, 1), 5);
    EXPECT_EQ(+c->nHalfstitches, 1);
    EXPECT_TRUE(ui.boxes.empty()) << "no message for this list";
    EXPECT_EQ(Add(c, Item(1, 1, 3, 2, 0, 0, 0)), 1);
    EXPECT_EQ(CellParts(c, 1, 1), (Parts4{2, 5, 5, 5}));
}

} // namespace
