#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "chart/document.h"
#include "chart/items.h"
#include "platform/memory.h"
#include "platform/messages.h"
#include "platform/ui.h"
#include "support/chart_builder.h"
#include "support/test_support.h"

namespace {

std::vector<BORD> g_repaints;
void RecordRepaint(const BORD& r) {
    g_repaints.push_back(r);
}

class ItemsEditTest : public MqTest {
protected:
    void SetUp() override {
        MqTest::SetUp();
        g_repaints.clear();
    }
    static std::vector<BACKSTITCH> Lines(const TWCHEADER* h) {
        if (!h->hBackstitches) return {};
        GlobalLockGuard<const BACKSTITCH> p(h->hBackstitches);
        return std::vector<BACKSTITCH>(p.get(), p.get() + h->nBackstitches);
    }
    static std::vector<BORDITEM> Items(HGLOBAL block, std::uint16_t count) {
        if (!block) return {};
        GlobalLockGuard<const BORDITEM> p(block);
        return std::vector<BORDITEM>(p.get(), p.get() + count);
    }
    static std::vector<EXTRASTITCH> Extras(const TWCHEADER* h) {
        GlobalLockGuard<const EXTRASTITCH> p(h->hExtrastitches);
        return std::vector<EXTRASTITCH>(p.get(), p.get() + h->nExtrastitches);
    }
    static BACKSTITCH Line(int key, int x1, int y1, int x2, int y2, int kind = 0) {
        BACKSTITCH b{};
        b.wKeyNo = static_cast<std::uint16_t>(key);
        b.x1 = x1;
        b.y1 = y1;
        b.x2 = x2;
        b.y2 = y2;
        b.Kind = static_cast<std::uint8_t>(kind);
        return b;
    }
    static BORDITEM Item(int kind, int x1, int y1, int x2, int y2) {
        BORDITEM b{};
        b.Kind = static_cast<std::int16_t>(kind);
        b.x1 = x1;
        b.y1 = y1;
        b.x2 = x2;
        b.y2 = y2;
        return b;
    }
    static bool Ends(const BACKSTITCH& b, int x1, int y1, int x2, int y2) {
        return b.x1 == x1 && b.y1 == y1 && b.x2 == x2 && b.y2 == y2;
    }
    static bool Ends(const BORDITEM& b, int x1, int y1, int x2, int y2) {
        return b.x1 == x1 && b.y1 == y1 && b.x2 == x2 && b.y2 == y2;
    }
    static bool SameRecords(const std::vector<BACKSTITCH>& a, const std::vector<BACKSTITCH>& b) {
        return a.size() == b.size() &&
               (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(BACKSTITCH)) == 0);
    }
};

// ---- twCopyBackstitch -----------------------------------------------------------------------------

TEST_F(ItemsEditTest, CopyMatchesAddingLineByLine) {
    // Small coordinates make the random lists full of repeats, reversed ends and zero-length lines.
    std::mt19937 rng(11);
    std::uniform_int_distribution<int> coord(0, 3), key(1, 5), count(0, 30);
    for (int round = 0; round < 200; ++round) {
        TestChart dst = MakeChart(2, 2, 5), src = MakeChart(2, 2, 5), ref = MakeChart(2, 2, 5);
        auto fill = [&](TWCHEADER* h, int n) {
            for (int i = 0; i < n; ++i)
                AddBackstitchRecord(h, Line(key(rng), coord(rng), coord(rng), coord(rng), coord(rng), i % 2));
        };
        const int nDst = count(rng), nSrc = count(rng);
        fill(dst.Header(), nDst);
        fill(src.Header(), nSrc);
        for (const BACKSTITCH& b : Lines(dst.Header())) AddBackstitchRecord(ref.Header(), b);
        for (const BACKSTITCH& b : Lines(src.Header()))
            ASSERT_TRUE(twAddBackstitch(ref.Header(), b.wKeyNo, b.x1, b.y1, b.x2, b.y2, b.Kind));

        EXPECT_EQ(twCopyBackstitch(dst.Header(), src.Header()), nSrc);
        ASSERT_TRUE(SameRecords(Lines(dst.Header()), Lines(ref.Header()))) << "round " << round;
    }
}

TEST_F(ItemsEditTest, CopyReportsZeroLengthLinesAndReturnsTheSourceCount) {
    TestChart dst = MakeChart(4, 4, 3), src = MakeChart(4, 4, 3);
    AddBackstitchRecord(src.Header(), Line(1, 2, 2, 2, 2));
    AddBackstitchRecord(src.Header(), Line(2, 0, 0, 2, 0));
    EXPECT_EQ(twCopyBackstitch(dst.Header(), src.Header()), 2);
    auto lines = Lines(dst.Header());
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(Ends(lines[0], 0, 0, 2, 0));
    ASSERT_EQ(MB_ErrorLog().size(), 1u);
    EXPECT_EQ(MB_ErrorLog()[0], 562u);
}

TEST_F(ItemsEditTest, CopyOfNothingOrIntoNothingChangesNothing) {
    TestChart dst = MakeChart(4, 4, 3), src = MakeChart(4, 4, 3);
    AddBackstitchRecord(dst.Header(), Line(1, 0, 0, 2, 0));
    EXPECT_EQ(twCopyBackstitch(dst.Header(), src.Header()), 0);
    EXPECT_EQ(dst->nBackstitches, 1);
    EXPECT_EQ(twCopyBackstitch(nullptr, dst.Header()), 0);
    EXPECT_EQ(twCopyBackstitch(dst.Header(), nullptr), 0);
}

TEST_F(ItemsEditTest, CopyPastTheListLimitLeavesTheDestinationAlone) {
    TestChart dst = MakeChart(200, 200, 3), src = MakeChart(200, 200, 3);
    TWCHEADER* d = dst.Header();
    d->nBackstitches = 65000;
    ASSERT_TRUE(twReAllocBackstitch(d));
    {
        GlobalLockGuard<BACKSTITCH> p(d->hBackstitches);
        for (int i = 0; i < 65000; ++i) p[i] = Line(1, i % 400, i / 400, i % 400 + 1, i / 400);
    }
    for (int i = 0; i < 600; ++i) AddBackstitchRecord(src.Header(), Line(2, 0, i, 0, i + 1));
    const auto before = Lines(d);
    EXPECT_EQ(twCopyBackstitch(d, src.Header()), 0);
    EXPECT_TRUE(SameRecords(Lines(d), before));
}

TEST_F(ItemsEditTest, CopyAsksAgainWhileMemoryIsShortAndCancelKeepsTheList) {
    TestChart dst = MakeChart(4, 4, 3), src = MakeChart(4, 4, 3);
    AddBackstitchRecord(dst.Header(), Line(1, 0, 0, 2, 0));
    AddBackstitchRecord(src.Header(), Line(2, 0, 2, 2, 2));
    const auto before = Lines(dst.Header());
    GlobalFailAfter(0);
    ui.answers = {IDCANCEL};
    EXPECT_EQ(twCopyBackstitch(dst.Header(), src.Header()), 0);
    EXPECT_TRUE(SameRecords(Lines(dst.Header()), before));
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].flags & MB_TYPEMASK, MB_RETRYCANCEL);

    GlobalFailAfter(0);
    ui.answers = {IDRETRY};
    EXPECT_EQ(twCopyBackstitch(dst.Header(), src.Header()), 1);
    EXPECT_EQ(dst->nBackstitches, 2);
}

// ---- DeleteChartRect -------------------------------------------------------------------------------

TEST_F(ItemsEditTest, LineThroughTwoEdgesLosesOnlyItsMiddle) {
    TestChart c = MakeChart(5, 5, 3);
    TWCHEADER* h = c.Header();
    AddBackstitchRecord(h, Line(2, 0, 4, 8, 4, 1));
    EXPECT_EQ(DeleteChartRect(h, BORD{2, 2, 6, 6}), 1);
    auto lines = Lines(h);
    ASSERT_EQ(lines.size(), 2u);
    // The record itself keeps the far outside piece; the near one was appended.
    EXPECT_TRUE(Ends(lines[0], 6, 4, 8, 4));
    EXPECT_TRUE(Ends(lines[1], 0, 4, 2, 4));
    for (const BACKSTITCH& b : lines) {
        EXPECT_EQ(+b.wKeyNo, 2);
        EXPECT_EQ(+b.Kind, 1);
    }
}

TEST_F(ItemsEditTest, LineWithOneEndInsideLosesOnlyTheInsidePiece) {
    TestChart c = MakeChart(5, 5, 3);
    TWCHEADER* h = c.Header();
    AddBackstitchRecord(h, Line(1, 4, 4, 8, 8));
    EXPECT_EQ(DeleteChartRect(h, BORD{0, 0, 6, 6}), 1);
    auto lines = Lines(h);
    ASSERT_EQ(lines.size(), 1u);
    // The outside piece runs from the outside end to the crossing.
    EXPECT_TRUE(Ends(lines[0], 8, 8, 6, 6));
}

TEST_F(ItemsEditTest, LinesOnTheEdgeGoLinesOutsideStay) {
    TestChart c = MakeChart(5, 5, 3);
    TWCHEADER* h = c.Header();
    AddBackstitchRecord(h, Line(1, 2, 2, 6, 2)); // along the top edge
    AddBackstitchRecord(h, Line(1, 0, 0, 2, 0)); // outside
    AddBackstitchRecord(h, Line(1, 6, 6, 8, 8)); // touches a corner only
    EXPECT_EQ(DeleteChartRect(h, BORD{2, 2, 6, 6}), 1);
    auto lines = Lines(h);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_TRUE(Ends(lines[0], 0, 0, 2, 0));
    EXPECT_TRUE(Ends(lines[1], 6, 6, 8, 8));
}

TEST_F(ItemsEditTest, CellsWhollyInsideAreEmptiedAndCounted) {
    TestChart c = MakeChart(5, 5, 3);
    TWCHEADER* h = c.Header();
    c.SetCell(1, 1, 1);
    c.SetCell(2, 2, 2);
    c.SetCell(3, 3, 3); // spans 6..8, outside
    EXPECT_EQ(DeleteChartRect(h, BORD{2, 2, 6, 6}), 2);
    EXPECT_EQ(c.Cell(1, 1), 0);
    EXPECT_EQ(c.Cell(2, 2), 0);
    EXPECT_EQ(c.Cell(3, 3), 3);
}

TEST_F(ItemsEditTest, ExtraStitchesMustBeStrictlyInside) {
    TestChart c = MakeChart(5, 5, 3);
    TWCHEADER* h = c.Header();
    AddExtraRecord(h, EXTRASTITCH{2, 3, 3, 1, {}});
    AddExtraRecord(h, EXTRASTITCH{1, 2, 4, 1, {}}); // on the left edge
    AddExtraRecord(h, EXTRASTITCH{3, 5, 5, 1, {}});
    EXPECT_EQ(DeleteChartRect(h, BORD{2, 2, 6, 6}), 2);
    auto extras = Extras(h);
    ASSERT_EQ(extras.size(), 1u);
    EXPECT_EQ(+extras[0].x, 2);
}

TEST_F(ItemsEditTest, BordersSplitLinesAndDropFramesWhollyInside) {
    TestChart c = MakeChart(8, 8, 3);
    TWCHEADER* h = c.Header();
    AddBordRecord(h, &TWCHEADER::hBorders, &TWCHEADER::nBorders, Item(kBorderLine, 0, 4, 4, 4));
    AddBordRecord(h, &TWCHEADER::hBorders, &TWCHEADER::nBorders, Item(kBorderRect, 2, 2, 6, 6));
    AddBordRecord(h, &TWCHEADER::hBorders, &TWCHEADER::nBorders, Item(kBorderEllipse, 4, 4, 10, 10));
    EXPECT_EQ(DeleteChartRect(h, BORD{2, 2, 6, 6}), 2);
    auto borders = Items(h->hBorders, h->nBorders);
    ASSERT_EQ(borders.size(), 2u);
    EXPECT_EQ(borders[0].Kind, kBorderEllipse);
    EXPECT_EQ(borders[1].Kind, kBorderLine);
    EXPECT_TRUE(Ends(borders[1], 0, 4, 2, 4));
}

TEST_F(ItemsEditTest, LabelGoesWhenItsFirstCornerIsInside) {
    TestChart c = MakeChart(10, 10, 3);
    TWCHEADER* h = c.Header();
    AddBordRecord(h, &TWCHEADER::hLabels, &TWCHEADER::nLabels, Item(kLabelRect, 4, 4, 16, 16));
    AddBordRecord(h, &TWCHEADER::hLabels, &TWCHEADER::nLabels, Item(kLabelEllipse, 0, 0, 4, 4));
    AddBordRecord(h, &TWCHEADER::hLabels, &TWCHEADER::nLabels, Item(kLabelRectFramed, 2, 2, 3, 3));
    EXPECT_EQ(DeleteChartRect(h, BORD{2, 2, 6, 6}), 2);
    auto labels = Items(h->hLabels, h->nLabels);
    ASSERT_EQ(labels.size(), 1u);
    EXPECT_EQ(labels[0].Kind, kLabelEllipse);
}

TEST_F(ItemsEditTest, AFlatRectangleDeletesNoLabel) {
    TestChart c = MakeChart(10, 10, 3);
    TWCHEADER* h = c.Header();
    AddBordRecord(h, &TWCHEADER::hLabels, &TWCHEADER::nLabels, Item(kLabelRect, 4, 4, 8, 8));
    AddBackstitchRecord(h, Line(1, 4, 2, 4, 6));
    // Zero width: the line lying in it still goes, the label does not.
    EXPECT_EQ(DeleteChartRect(h, BORD{4, 2, 4, 6}), 1);
    EXPECT_EQ(h->nLabels, 1);
    EXPECT_EQ(h->nBackstitches, 0);
}

TEST_F(ItemsEditTest, CentreLinesAreSplitArrowsAreNot) {
    TestChart c = MakeChart(10, 10, 3);
    TWCHEADER* h = c.Header();
    AddBordRecord(h, &TWCHEADER::hCentermarks, &TWCHEADER::nCentermarks, Item(kCenterLine, 4, 0, 4, 20));
    AddBordRecord(h, &TWCHEADER::hCentermarks, &TWCHEADER::nCentermarks, Item(kCenterArrows, 0, 4, 20, 4));
    AddBordRecord(h, &TWCHEADER::hCentermarks, &TWCHEADER::nCentermarks, Item(kCenterArrows, 3, 3, 5, 3));
    EXPECT_EQ(DeleteChartRect(h, BORD{2, 2, 6, 6}), 2);
    auto marks = Items(h->hCentermarks, h->nCentermarks);
    ASSERT_EQ(marks.size(), 3u);
    EXPECT_TRUE(Ends(marks[0], 4, 6, 4, 20));
    EXPECT_TRUE(Ends(marks[1], 0, 4, 20, 4));
    EXPECT_TRUE(Ends(marks[2], 4, 0, 4, 2));
}

TEST_F(ItemsEditTest, TextGoesByItsLeftAndBottomAndIsRepainted) {
    TestChart c = MakeChart(10, 10, 3);
    TWCHEADER* h = c.Header();
    TEXTITEM t{};
    t.left = 2;
    t.bottom = 6; // on the bottom edge: inside
    t.top = 2;
    t.right = 20;
    AddTextRecord(h, t, "in");
    t.left = 6; // on the right edge: outside
    AddTextRecord(h, t, "right");
    t.left = 2;
    t.bottom = 2; // on the top edge: outside
    t.top = 0;
    AddTextRecord(h, t, "top");
    const std::size_t blocks = GlobalLiveBlocks();
    EXPECT_EQ(DeleteChartRect(h, BORD{2, 2, 6, 6}, RecordRepaint), 1);
    ASSERT_EQ(h->nText, 2);
    EXPECT_EQ(GlobalLiveBlocks(), blocks - 1); // the string went with its text
    ASSERT_EQ(g_repaints.size(), 2u);
    EXPECT_EQ(g_repaints[0].left, 2);
    EXPECT_EQ(g_repaints[0].top, 2);
    EXPECT_EQ(g_repaints[0].right, 20);
    EXPECT_EQ(g_repaints[0].bottom, 6);
    EXPECT_EQ(g_repaints[1].left, 1);
    EXPECT_EQ(g_repaints[1].top, 1);
    EXPECT_EQ(g_repaints[1].right, 7);
    EXPECT_EQ(g_repaints[1].bottom, 7);
}

TEST_F(ItemsEditTest, NothingDeletedMeansNoRepaint) {
    TestChart c = MakeChart(10, 10, 3);
    AddBackstitchRecord(c.Header(), Line(1, 10, 10, 12, 10));
    EXPECT_EQ(DeleteChartRect(c.Header(), BORD{2, 2, 6, 6}, RecordRepaint), 0);
    EXPECT_TRUE(g_repaints.empty());
}

TEST_F(ItemsEditTest, ReversedOrAbsurdRectangles) {
    TestChart c = MakeChart(5, 5, 3);
    TWCHEADER* h = c.Header();
    AddBackstitchRecord(h, Line(1, 0, 4, 8, 4));
    c.SetCell(1, 1, 1);
    EXPECT_EQ(DeleteChartRect(h, BORD{6, 6, 2, 2}), 0);
    EXPECT_EQ(h->nBackstitches, 1);
    EXPECT_EQ(c.Cell(1, 1), 1);
    EXPECT_EQ(DeleteChartRect(nullptr, BORD{0, 0, 4, 4}), 0);
    // Everything, whatever the coordinates.
    EXPECT_EQ(DeleteChartRect(h, BORD{INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX}), 2);
    EXPECT_EQ(h->nBackstitches, 0);
    EXPECT_EQ(c.Cell(1, 1), 0);
}

} // namespace
