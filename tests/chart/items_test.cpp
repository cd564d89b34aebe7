#include <climits>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "chart/document.h"
#include "chart/items.h"
#include "platform/memory.h"
#include "platform/messages.h"
#include "support/chart_builder.h"
#include "support/test_support.h"

namespace {

class ItemTest : public MqTest {
protected:
    static std::vector<BACKSTITCH> Lines(const TWCHEADER* h) {
        GlobalLockGuard<const BACKSTITCH> p(h->hBackstitches);
        return std::vector<BACKSTITCH>(p.get(), p.get() + h->nBackstitches);
    }
    static std::vector<BORDITEM> Items(HGLOBAL block, std::uint16_t count) {
        GlobalLockGuard<const BORDITEM> p(block);
        return std::vector<BORDITEM>(p.get(), p.get() + count);
    }
    static std::vector<EXTRASTITCH> Extras(const TWCHEADER* h) {
        GlobalLockGuard<const EXTRASTITCH> p(h->hExtrastitches);
        return std::vector<EXTRASTITCH>(p.get(), p.get() + h->nExtrastitches);
    }
    static TEXTITEM Text(const TWCHEADER* h, int i) {
        GlobalLockGuard<const TEXTITEM> p(h->hText);
        return p[i];
    }
    static bool Ends(const BACKSTITCH& b, int x1, int y1, int x2, int y2) {
        return b.x1 == x1 && b.y1 == y1 && b.x2 == x2 && b.y2 == y2;
    }
    static bool Ends(const BORDITEM& b, int x1, int y1, int x2, int y2) {
        return b.x1 == x1 && b.y1 == y1 && b.x2 == x2 && b.y2 == y2;
    }
    static bool Same(const TWLINE& s, int x1, int y1, int x2, int y2) {
        return s.x1 == x1 && s.y1 == y1 && s.x2 == x2 && s.y2 == y2;
    }
};

// ---- backstitches ---------------------------------------------------------------------------------

TEST_F(ItemTest, BackstitchPointIncludesTheOuterEdge) {
    TestChart c = MakeChart(4, 3, 2);
    EXPECT_TRUE(twIsBackstitchPt(c.Header(), 0, 0));
    EXPECT_TRUE(twIsBackstitchPt(c.Header(), 8, 6));
    EXPECT_FALSE(twIsBackstitchPt(c.Header(), 9, 6));
    EXPECT_FALSE(twIsBackstitchPt(c.Header(), 8, 7));
    EXPECT_FALSE(twIsBackstitchPt(c.Header(), -1, 0));
    EXPECT_FALSE(twIsBackstitchPt(c.Header(), INT32_MIN, INT32_MAX));
}

TEST_F(ItemTest, RedrawnLineReplacesTheOldOneAtTheEnd) {
    TestChart c = MakeChart(4, 4, 5);
    TWCHEADER* h = c.Header();
    ASSERT_TRUE(twAddBackstitch(h, 1, 4, 2, 2, 2, 0));
    ASSERT_TRUE(twAddBackstitch(h, 2, 0, 0, 2, 0, 0));
    ASSERT_TRUE(twAddBackstitch(h, 3, 2, 2, 4, 2, 1));
    auto lines = Lines(h);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_TRUE(Ends(lines[0], 0, 0, 2, 0));
    EXPECT_EQ(+lines[0].wKeyNo, 2);
    EXPECT_TRUE(Ends(lines[1], 2, 2, 4, 2));
    EXPECT_EQ(+lines[1].wKeyNo, 3);
    EXPECT_EQ(+lines[1].Kind, 1);
    EXPECT_EQ(GlobalSize(h->hBackstitches), 2 * sizeof(BACKSTITCH));
}

TEST_F(ItemTest, OnlyTheNewestDuplicateGivesWay) {
    TestChart c = MakeChart(4, 4, 5);
    TWCHEADER* h = c.Header();
    // A damaged list may hold the same line twice.
    AddBackstitchRecord(h, BACKSTITCH{1, 0, 0, 2, 2, 0, 0, {0, 0}});
    AddBackstitchRecord(h, BACKSTITCH{2, 2, 2, 0, 0, 0, 0, {0, 0}});
    AddBackstitchRecord(h, BACKSTITCH{3, 4, 4, 6, 6, 0, 0, {0, 0}});
    ASSERT_TRUE(twAddBackstitch(h, 4, 0, 0, 2, 2, 0));
    auto lines = Lines(h);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(+lines[0].wKeyNo, 1);
    EXPECT_EQ(+lines[1].wKeyNo, 3);
    EXPECT_EQ(+lines[2].wKeyNo, 4);
}

TEST_F(ItemTest, ZeroLengthLineIsAnInternalErrorAndAddsNothing) {
    TestChart c = MakeChart(4, 4, 5);
    EXPECT_EQ(twAddBackstitch(c.Header(), 1, 3, 3, 3, 3, 0), 1);
    EXPECT_EQ(+c->nBackstitches, 0);
    ASSERT_EQ(MB_ErrorLog().size(), 1u);
    EXPECT_EQ(MB_ErrorLog()[0], 562u);
}

TEST_F(ItemTest, IsSameLineIgnoresKeyKindAndDirection) {
    BACKSTITCH a{1, 0, 0, 2, 4, 0, 0, {0, 0}};
    BACKSTITCH b{7, 2, 4, 0, 0, 1, 0, {0, 0}};
    BACKSTITCH c{1, 0, 0, 4, 2, 0, 0, {0, 0}};
    EXPECT_TRUE(IsSameLine(a, b));
    EXPECT_TRUE(IsSameLine(a, a));
    EXPECT_FALSE(IsSameLine(a, c));
}

TEST_F(ItemTest, DeleteClosesTheGapAndShrinks) {
    TestChart c = MakeChart(4, 4, 5);
    TWCHEADER* h = c.Header();
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(twAddBackstitch(h, static_cast<std::uint16_t>(i + 1), 0, i, 2, i, 0));
    EXPECT_FALSE(twDeleteBackstitch(h, 3));
    EXPECT_FALSE(twDeleteBackstitch(h, -1));
    ASSERT_TRUE(twDeleteBackstitch(h, 1));
    auto lines = Lines(h);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(+lines[0].wKeyNo, 1);
    EXPECT_EQ(+lines[1].wKeyNo, 3);
    EXPECT_EQ(GlobalSize(h->hBackstitches), 2 * sizeof(BACKSTITCH));
    ASSERT_TRUE(twDeleteBackstitch(h, 0));
    ASSERT_TRUE(twDeleteBackstitch(h, 0));
    EXPECT_EQ(+h->nBackstitches, 0);
    EXPECT_EQ(GlobalSize(h->hBackstitches), sizeof(BACKSTITCH)); // never below one record
    EXPECT_FALSE(twDeleteBackstitch(h, 0));
}

TEST_F(ItemTest, CountBeyondTheBlockIsNeverRead) {
    TestChart c = MakeChart(4, 4, 5);
    TWCHEADER* h = c.Header();
    ASSERT_TRUE(twAddBackstitch(h, 1, 0, 0, 2, 0, 0));
    h->nBackstitches = 60000; // a damaged header
    EXPECT_FALSE(twDeleteBackstitch(h, 500));
    ASSERT_TRUE(twAddBackstitch(h, 2, 0, 2, 2, 2, 0));
    EXPECT_EQ(+h->nBackstitches, 2);
}

TEST_F(ItemTest, RetryAfterAFailedGrowthAddsTheLine) {
    TestChart c = MakeChart(4, 4, 5);
    TWCHEADER* h = c.Header();
    GlobalFailAfter(0);
    ui.answers.push_back(IDRETRY);
    ASSERT_EQ(twAddBackstitch(h, 2, 0, 0, 2, 2, 0), 1);
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].flags & MB_TYPEMASK, MB_RETRYCANCEL);
    ASSERT_EQ(+h->nBackstitches, 1);
    EXPECT_TRUE(Ends(Lines(h)[0], 0, 0, 2, 2));
}

TEST_F(ItemTest, CancelAfterAFailedGrowthRestoresTheCount) {
    TestChart c = MakeChart(4, 4, 5);
    TWCHEADER* h = c.Header();
    ASSERT_TRUE(twAddBackstitch(h, 1, 0, 0, 2, 0, 0));
    GlobalFailAfter(0);
    ui.answers.push_back(IDCANCEL);
    EXPECT_EQ(twAddBackstitch(h, 2, 0, 0, 2, 2, 0), 0);
    EXPECT_EQ(ui.boxes.size(), 1u);
    ASSERT_EQ(+h->nBackstitches, 1);
    EXPECT_TRUE(Ends(Lines(h)[0], 0, 0, 2, 0));
}

// ---- extra stitches -----------------------------------------------------------------------------------

TEST_F(ItemTest, ExtraStitchOfTheSameKindAtAPointOnlyTakesTheNewKey) {
    TestChart c = MakeChart(4, 4, 5);
    TWCHEADER* h = c.Header();
    ASSERT_TRUE(twAddExtraStitch(h, kExtraOffsetStitch, 1, 4, 4));
    ASSERT_TRUE(twAddExtraStitch(h, kExtraFrenchKnot, 2, 4, 4));
    ASSERT_TRUE(twAddExtraStitch(h, kExtraOffsetStitch, 3, 4, 4));
    auto extras = Extras(h);
    ASSERT_EQ(extras.size(), 2u);
    EXPECT_EQ(+extras[0].Kind, kExtraOffsetStitch);
    EXPECT_EQ(+extras[0].wKeyNo, 3);
    EXPECT_EQ(+extras[1].Kind, kExtraFrenchKnot);
    EXPECT_EQ(+extras[1].wKeyNo, 2);
}

TEST_F(ItemTest, ExtraStitchGrowthCancelledIsError531) {
    TestChart c = MakeChart(4, 4, 5);
    TWCHEADER* h = c.Header();
    GlobalFailAfter(0);
    ui.answers.push_back(IDCANCEL);
    EXPECT_EQ(twAddExtraStitch(h, kExtraFrenchKnot, 1, 3, 3), 0);
    EXPECT_EQ(+h->nExtrastitches, 0);
    ASSERT_FALSE(MB_ErrorLog().empty());
    EXPECT_EQ(MB_ErrorLog().back(), 531u);
}

// ---- borders, centre marks, labels ------------------------------------------------------------------

TEST_F(ItemTest, FramesAndLabelsAreNormalisedLinesAndMarksAreNot) {
    TestChart c = MakeChart(8, 8, 5);
    TWCHEADER* h = c.Header();
    ASSERT_TRUE(twAddBorder(h, kBorderRect, 6, 8, 2, 4));
    ASSERT_TRUE(twAddBorder(h, kBorderEllipse, 2, 8, 6, 4));
    ASSERT_TRUE(twAddBorder(h, kBorderLine, 6, 8, 2, 8));
    auto borders = Items(h->hBorders, h->nBorders);
    ASSERT_EQ(borders.size(), 3u);
    EXPECT_TRUE(Ends(borders[0], 2, 4, 6, 8));
    EXPECT_EQ(+borders[0].Kind, kBorderRect);
    EXPECT_TRUE(Ends(borders[1], 2, 4, 6, 8));
    EXPECT_TRUE(Ends(borders[2], 6, 8, 2, 8));

    ASSERT_TRUE(twAddLabel(h, kLabelEllipseFramed, 10, 2, 4, 0));
    auto labels = Items(h->hLabels, h->nLabels);
    ASSERT_EQ(labels.size(), 1u);
    EXPECT_TRUE(Ends(labels[0], 4, 0, 10, 2));
    EXPECT_EQ(+labels[0].Kind, kLabelEllipseFramed);

    ASSERT_TRUE(twAddCenterMark(h, kCenterLine, 8, 16, 8, 0));
    auto marks = Items(h->hCentermarks, h->nCentermarks);
    ASSERT_EQ(marks.size(), 1u);
    EXPECT_TRUE(Ends(marks[0], 8, 16, 8, 0));
}

TEST_F(ItemTest, BordItemDeletesCloseTheGap) {
    TestChart c = MakeChart(8, 8, 5);
    TWCHEADER* h = c.Header();
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(twAddBorder(h, kBorderLine, 0, i, 4, i));
        ASSERT_TRUE(twAddCenterMark(h, kCenterArrows, 0, i, 4, i));
        ASSERT_TRUE(twAddLabel(h, kLabelRect, 0, i, 4, i + 2));
    }
    EXPECT_TRUE(twDeleteBorder(h, 2));
    EXPECT_TRUE(twDeleteCenterMark(h, 0));
    EXPECT_TRUE(twDeleteLabel(h, 1));
    EXPECT_FALSE(twDeleteLabel(h, 2));
    EXPECT_EQ(+Items(h->hBorders, h->nBorders).back().y1, 1);
    EXPECT_EQ(+Items(h->hCentermarks, h->nCentermarks).front().y1, 1);
    auto labels = Items(h->hLabels, h->nLabels);
    ASSERT_EQ(labels.size(), 2u);
    EXPECT_EQ(+labels[0].y1, 0);
    EXPECT_EQ(+labels[1].y1, 2);
    EXPECT_EQ(GlobalSize(h->hLabels), 2 * sizeof(LABEL));
}

// ---- text ---------------------------------------------------------------------------------------------

TEST_F(ItemTest, AddTextStringUsesTheDefaultFont) {
    TestChart c = MakeChart(10, 10, 5);
    TWCHEADER* h = c.Header();
    ASSERT_TRUE(AddTextString(h, 4, 12, 3, 2, "Rose", true, false, true));
    ASSERT_EQ(+h->nText, 1);
    TEXTITEM t = Text(h, 0);
    EXPECT_STREQ(t.lf.lfFaceName, "Times New Roman");
    EXPECT_EQ(+t.lf.lfWeight, 700);
    EXPECT_EQ(+t.lf.lfItalic, 1);
    EXPECT_EQ(+t.lf.lfUnderline, 0);
    EXPECT_EQ(+t.lf.lfQuality, 1);
    EXPECT_EQ(+t.cHeight, 3);
    EXPECT_EQ(+t.cColor, 2);
    EXPECT_EQ(+t.wLen, 5);
    EXPECT_EQ(+t.left, 4);
    EXPECT_EQ(+t.bottom, 12);
    EXPECT_EQ(+t.top, 6);
    EXPECT_EQ(+t.right, 20);
    ASSERT_TRUE(GlobalIsBlock(t.hString));
    EXPECT_EQ(GlobalSize(t.hString), 6u);
    GlobalLockGuard<const char> s(t.hString);
    EXPECT_STREQ(s.get(), "Rose");
}

TEST_F(ItemTest, AddTextStringRefusesEmptyAndMissingStrings) {
    TestChart c = MakeChart(10, 10, 5);
    EXPECT_FALSE(AddTextString(c.Header(), 4, 12, 3, 2, "", false, false, false));
    EXPECT_FALSE(AddTextString(c.Header(), 4, 12, 3, 2, nullptr, false, false, false));
    std::string tooLong(70000, 'x');
    EXPECT_FALSE(AddTextString(c.Header(), 4, 12, 3, 2, tooLong.c_str(), false, false, false));
    EXPECT_EQ(+c->nText, 0);
}

TEST_F(ItemTest, TextThatCannotBeAddedFreesItsString) {
    TestChart c = MakeChart(10, 10, 5);
    TEXTITEM t{};
    t.wLen = 3;
    t.hString = GlobalAlloc(GHND, 4);
    ASSERT_NE(+t.hString, 0u);
    GlobalFailAfter(0);
    ui.answers.push_back(IDCANCEL);
    EXPECT_EQ(AddText(c.Header(), &t), 0);
    EXPECT_FALSE(GlobalIsBlock(t.hString));
    EXPECT_EQ(+c->nText, 0);
}

TEST_F(ItemTest, DeletingTextFreesItsString) {
    TestChart c = MakeChart(10, 10, 5);
    TWCHEADER* h = c.Header();
    ASSERT_TRUE(AddTextString(h, 0, 4, 2, 1, "A", false, false, false));
    ASSERT_TRUE(AddTextString(h, 0, 10, 2, 1, "B", false, false, false));
    HGLOBAL first = Text(h, 0).hString;
    ASSERT_TRUE(twDeleteText(h, 0));
    EXPECT_FALSE(GlobalIsBlock(first));
    ASSERT_EQ(+h->nText, 1);
    GlobalLockGuard<const char> s(Text(h, 0).hString);
    EXPECT_STREQ(s.get(), "B");
    EXPECT_FALSE(twDeleteText(h, 1));
}

TEST_F(ItemTest, TextRectangleHitTestIsHalfOpen) {
    TestChart c = MakeChart(10, 10, 5);
    TWCHEADER* h = c.Header();
    ASSERT_TRUE(AddTextString(h, 4, 10, 2, 1, "first", false, false, false)); // x 4..20, y 6..10
    ASSERT_TRUE(AddTextString(h, 0, 10, 2, 1, "second", false, false, false));
    EXPECT_EQ(IsPtInTextRect(h, 4, 10), 1);
    EXPECT_EQ(IsPtInTextRect(h, 19, 7), 1);
    EXPECT_EQ(IsPtInTextRect(h, 2, 8), 2);
    EXPECT_EQ(IsPtInTextRect(h, 20, 8), 0); // right edge excluded
    EXPECT_EQ(IsPtInTextRect(h, 5, 6), 0);  // top edge excluded
    EXPECT_EQ(IsPtInTextRect(h, 5, 11), 0);
}

// ---- splitting -------------------------------------------------------------------------------------

TEST_F(ItemTest, LineInsideIsOnePiece) {
    TWLINE seg[3];
    const BORD bord{0, 0, 8, 8};
    EXPECT_EQ(SplitLineAtBord(0, 0, 8, 8, bord, seg), 1);
    EXPECT_TRUE(Same(seg[1], 0, 0, 8, 8));
    EXPECT_TRUE(Same(seg[0], 0, 0, 0, 0));
    EXPECT_TRUE(Same(seg[2], 0, 0, 0, 0));
}

TEST_F(ItemTest, OneCrossingRoundsToTheNearestLatticePoint) {
    TWLINE seg[3];
    const BORD bord{0, 0, 8, 8};
    ASSERT_EQ(SplitLineAtBord(-4, 1, 4, 5, bord, seg), 2);
    EXPECT_TRUE(Same(seg[0], -4, 1, 0, 3));
    EXPECT_TRUE(Same(seg[1], 0, 3, 4, 5));
    // Either direction gives the same pieces, the outside one first.
    ASSERT_EQ(SplitLineAtBord(4, 5, -4, 1, bord, seg), 2);
    EXPECT_TRUE(Same(seg[0], -4, 1, 0, 3));
    EXPECT_TRUE(Same(seg[1], 0, 3, 4, 5));
    // 5/3 of a step rounds up to 2.
    ASSERT_EQ(SplitLineAtBord(-1, 0, 2, 5, bord, seg), 2);
    EXPECT_TRUE(Same(seg[1], 0, 2, 2, 5));
}

TEST_F(ItemTest, TwoCrossingsGiveThreePiecesWithTheInsideInTheMiddle) {
    TWLINE seg[3];
    const BORD bord{0, 0, 8, 8};
    ASSERT_EQ(SplitLineAtBord(-2, 4, 10, 4, bord, seg), 3);
    EXPECT_TRUE(Same(seg[0], -2, 4, 0, 4));
    EXPECT_TRUE(Same(seg[1], 0, 4, 8, 4));
    EXPECT_TRUE(Same(seg[2], 8, 4, 10, 4));
    ASSERT_EQ(SplitLineAtBord(-2, 6, 6, -2, bord, seg), 3); // left edge, then top
    EXPECT_TRUE(Same(seg[0], -2, 6, 0, 4));
    EXPECT_TRUE(Same(seg[1], 0, 4, 4, 0));
    EXPECT_TRUE(Same(seg[2], 4, 0, 6, -2));
}

TEST_F(ItemTest, CornersCountOnlyInTheDirectionOfTravel) {
    TWLINE seg[3];
    const BORD bord{0, 0, 8, 8};
    // Entering through the top-left corner.
    ASSERT_EQ(SplitLineAtBord(-2, -2, 2, 2, bord, seg), 2);
    EXPECT_TRUE(Same(seg[1], 0, 0, 2, 2));
    // Passing the corner from outside to outside only touches.
    EXPECT_EQ(SplitLineAtBord(-2, 2, 2, -2, bord, seg), 0);
    EXPECT_EQ(SplitLineAtBord(6, -2, 10, 2, bord, seg), 0);
    // Entering through the bottom-left corner travelling up.
    ASSERT_EQ(SplitLineAtBord(-2, 10, 2, 6, bord, seg), 2);
    EXPECT_TRUE(Same(seg[1], 0, 8, 2, 6));
    // A vertical line on the left edge line crosses the top edge at its corner.
    ASSERT_EQ(SplitLineAtBord(0, -2, 0, 4, bord, seg), 2);
    EXPECT_TRUE(Same(seg[0], 0, -2, 0, 0));
    EXPECT_TRUE(Same(seg[1], 0, 0, 0, 4));
    // An end on the edge line with the rest outside only touches.
    EXPECT_EQ(SplitLineAtBord(-4, 3, 0, 3, bord, seg), 0);
    EXPECT_EQ(SplitLineAtBord(-6, -6, -2, -2, bord, seg), 0);
}

// A crossing rounded onto a corner the line only passes near must not cut off the inside end.
TEST_F(ItemTest, CornerReachedByRoundingKeepsTheInsideEnd) {
    TWLINE seg[3];
    const BORD bord{0, 2, 20, 12};
    // Crosses the top edge near x = 17.5; at x = 20 it is at y = 1.68, which rounds to the corner.
    ASSERT_EQ(SplitLineAtBord(33, 0, 2, 4, bord, seg), 2);
    EXPECT_TRUE(Same(seg[0], 33, 0, 17, 2));
    EXPECT_TRUE(Same(seg[1], 17, 2, 2, 4));
    // The same on the left: the corner is found first and the true crossing is passed over.
    ASSERT_EQ(SplitLineAtBord(-13, 0, 18, 4, bord, seg), 2);
    EXPECT_TRUE(Same(seg[0], -13, 0, 0, 2));
    EXPECT_TRUE(Same(seg[1], 0, 2, 18, 4));
}

TEST_F(ItemTest, ExtremeCoordinatesDoNotOverflow) {
    TWLINE seg[3];
    const BORD bord{0, 0, 8, 8};
    ASSERT_EQ(SplitLineAtBord(INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX, bord, seg), 3);
    EXPECT_TRUE(Same(seg[0], INT32_MIN, INT32_MIN, 0, 0));
    EXPECT_TRUE(Same(seg[1], 0, 0, 8, 8));
    EXPECT_TRUE(Same(seg[2], 8, 8, INT32_MAX, INT32_MAX));

    ASSERT_EQ(SplitLineAtBord(INT32_MIN, 4, INT32_MAX, 4, bord, seg), 3);
    EXPECT_TRUE(Same(seg[1], 0, 4, 8, 4));

    int r = SplitLineAtBord(INT32_MAX, INT32_MIN, INT32_MIN, INT32_MAX, bord, seg);
    EXPECT_TRUE(r == 0 || r == 2 || r == 3);
    if (r == 3) {
        EXPECT_TRUE(LineInsideBord(bord, seg[1].x1, seg[1].y1, seg[1].x2, seg[1].y2));
    }

    const BORD everything{INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX};
    EXPECT_EQ(SplitLineAtBord(INT32_MIN, INT32_MAX, INT32_MAX, INT32_MIN, everything, seg), 1);
    const BORD farAway{INT32_MAX - 2, INT32_MAX - 2, INT32_MAX, INT32_MAX};
    ASSERT_EQ(SplitLineAtBord(INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX, farAway, seg), 2);
    EXPECT_TRUE(Same(seg[1], INT32_MAX - 2, INT32_MAX - 2, INT32_MAX, INT32_MAX));
}

// Whatever the line, the inside piece really is inside and the pieces join up into the line.
TEST_F(ItemTest, PiecesJoinUpAndTheMiddleIsInside) {
    std::mt19937 rng(12345);
    std::uniform_int_distribution<int> coord(-30, 40);
    const BORD bord{0, 2, 20, 12};
    int seen[4] = {};
    for (int i = 0; i < 20000; ++i) {
        const int x1 = coord(rng), y1 = coord(rng), x2 = coord(rng), y2 = coord(rng);
        TWLINE seg[3];
        int r = SplitLineAtBord(x1, y1, x2, y2, bord, seg);
        ASSERT_GE(r, 0);
        ASSERT_LE(r, 3);
        ++seen[r];
        const bool in1 = PtInBord(bord, x1, y1), in2 = PtInBord(bord, x2, y2);
        if (in1 && in2) {
            ASSERT_EQ(r, 1);
            continue;
        }
        if (r < 2) continue;
        ASSERT_TRUE(seg[0].x2 == seg[1].x1 && seg[0].y2 == seg[1].y1);
        if (r == 3) {
            ASSERT_FALSE(in1 || in2) << x1 << "," << y1 << " " << x2 << "," << y2;
            ASSERT_TRUE(seg[1].x2 == seg[2].x1 && seg[1].y2 == seg[2].y1);
            ASSERT_TRUE(LineInsideBord(bord, seg[1].x1, seg[1].y1, seg[1].x2, seg[1].y2));
            const bool forward = seg[0].x1 == x1 && seg[0].y1 == y1 && seg[2].x2 == x2 && seg[2].y2 == y2;
            const bool backward = seg[0].x1 == x2 && seg[0].y1 == y2 && seg[2].x2 == x1 && seg[2].y2 == y1;
            ASSERT_TRUE(forward || backward);
        } else if (in1 || in2) {
            ASSERT_TRUE(LineInsideBord(bord, seg[1].x1, seg[1].y1, seg[1].x2, seg[1].y2))
                << x1 << "," << y1 << " " << x2 << "," << y2;
            ASSERT_TRUE(in1 ? (seg[1].x2 == x1 && seg[1].y2 == y1) : (seg[1].x2 == x2 && seg[1].y2 == y2));
            ASSERT_FALSE(PtInBord(bord, seg[0].x1, seg[0].y1));
        }
    }
    for (int r = 0; r < 4; ++r) EXPECT_GT(seen[r], 0) << "result " << r << " never seen";
}

TEST_F(ItemTest, SplittingBackstitchesAddsThePiecesAtTheEnd) {
    TestChart c = MakeChart(4, 4, 5);
    TWCHEADER* h = c.Header();
    AddBackstitchRecord(h, BACKSTITCH{1, -2, 4, 10, 4, 1, 0, {0, 0}}); // two crossings
    AddBackstitchRecord(h, BACKSTITCH{2, 2, 2, 4, 4, 0, 0, {0, 0}});   // inside
    AddBackstitchRecord(h, BACKSTITCH{3, -4, 1, 4, 5, 0, 0, {0, 0}});  // one crossing
    EXPECT_EQ(twSplitBackstitchAtBord(h, BORD{0, 0, 8, 8}), 2);
    auto lines = Lines(h);
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_TRUE(Ends(lines[0], 8, 4, 10, 4));
    EXPECT_TRUE(Ends(lines[1], 2, 2, 4, 4));
    EXPECT_TRUE(Ends(lines[2], 0, 3, 4, 5));
    EXPECT_TRUE(Ends(lines[3], -2, 4, 0, 4));
    EXPECT_TRUE(Ends(lines[4], 0, 4, 8, 4)); // the inside piece
    EXPECT_TRUE(Ends(lines[5], -4, 1, 0, 3));
    EXPECT_EQ(+lines[4].wKeyNo, 1);
    EXPECT_EQ(+lines[4].Kind, 1);
    EXPECT_EQ(+lines[5].wKeyNo, 3);
}

TEST_F(ItemTest, SplitFailureReturnsTheComplement) {
    TestChart c = MakeChart(4, 4, 5);
    TWCHEADER* h = c.Header();
    AddBackstitchRecord(h, BACKSTITCH{1, -4, 1, 4, 5, 0, 0, {0, 0}});
    AddBackstitchRecord(h, BACKSTITCH{2, -4, 3, 4, 7, 0, 0, {0, 0}});
    GlobalFailAfter(1); // the first piece fits, the second does not
    ui.answers.push_back(IDCANCEL);
    EXPECT_EQ(twSplitBackstitchAtBord(h, BORD{0, 0, 8, 8}), ~1);
    auto lines = Lines(h);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_TRUE(Ends(lines[0], 0, 3, 4, 5));
    EXPECT_TRUE(Ends(lines[1], -4, 3, 4, 7)); // untouched
}

TEST_F(ItemTest, SplittingAFullListFailsAtOnce) {
    TestChart c = MakeChart(4, 4, 5);
    TWCHEADER* h = c.Header();
    h->nBackstitches = 65535;
    ASSERT_TRUE(twReAllocBackstitch(h));
    {
        GlobalLockGuard<BACKSTITCH> p(h->hBackstitches);
        for (std::size_t i = 0; i < 65535; ++i) p[i] = BACKSTITCH{1, -4, 1, 4, 5, 0, 0, {0, 0}};
    }
    EXPECT_EQ(twSplitBackstitchAtBord(h, BORD{0, 0, 8, 8}), ~0);
    EXPECT_EQ(+h->nBackstitches, 65535);
    EXPECT_TRUE(ui.boxes.empty());
}

TEST_F(ItemTest, OnlyBorderLinesAndCentreLinesAreSplit) {
    TestChart c = MakeChart(4, 4, 5);
    TWCHEADER* h = c.Header();
    ASSERT_TRUE(twAddBorder(h, kBorderRect, -2, -2, 4, 4));
    ASSERT_TRUE(twAddBorder(h, kBorderLine, -2, 4, 4, 4));
    ASSERT_TRUE(twAddCenterMark(h, kCenterArrows, -2, 4, 4, 4));
    ASSERT_TRUE(twAddCenterMark(h, kCenterLine, 4, -2, 4, 10));
    EXPECT_EQ(twSplitBorderAtBord(h, BORD{0, 0, 8, 8}), 1);
    EXPECT_EQ(twSplitCenterMarkAtBord(h, BORD{0, 0, 8, 8}), 1);
    auto borders = Items(h->hBorders, h->nBorders);
    ASSERT_EQ(borders.size(), 3u);
    EXPECT_TRUE(Ends(borders[0], -2, -2, 4, 4));
    EXPECT_TRUE(Ends(borders[1], 0, 4, 4, 4));
    EXPECT_TRUE(Ends(borders[2], -2, 4, 0, 4));
    EXPECT_EQ(+borders[2].Kind, kBorderLine);
    auto marks = Items(h->hCentermarks, h->nCentermarks);
    ASSERT_EQ(marks.size(), 4u);
    EXPECT_TRUE(Ends(marks[0], -2, 4, 4, 4));
    EXPECT_TRUE(Ends(marks[1], 4, 8, 4, 10));
    EXPECT_TRUE(Ends(marks[2], 4, -2, 4, 0));
    EXPECT_TRUE(Ends(marks[3], 4, 0, 4, 8));
    EXPECT_EQ(+marks[3].Kind, kCenterLine);
}

// ---- geometric tests --------------------------------------------------------------------------------

TEST_F(ItemTest, PointTests) {
    const BORD b{2, 4, 6, 8};
    EXPECT_TRUE(PtInBord(b, 2, 4));
    EXPECT_TRUE(PtInBord(b, 6, 8));
    EXPECT_FALSE(PtInBord(b, 7, 8));
    EXPECT_FALSE(PtInsideBord(b, 2, 5));
    EXPECT_FALSE(PtInsideBord(b, 6, 5));
    EXPECT_TRUE(PtInsideBord(b, 3, 5));
    EXPECT_TRUE(LineInsideBord(b, 2, 4, 6, 8));
    EXPECT_FALSE(LineInsideBord(b, 2, 4, 6, 9));
    EXPECT_FALSE(PtInBord(b, INT32_MIN, INT32_MAX));
}

TEST_F(ItemTest, BordInsideBordNeedsAnOuterWithArea) {
    EXPECT_TRUE(BordInsideBord(BORD{0, 0, 8, 8}, BORD{0, 0, 8, 8}));
    EXPECT_TRUE(BordInsideBord(BORD{0, 0, 8, 8}, BORD{2, 2, 4, 4}));
    EXPECT_FALSE(BordInsideBord(BORD{0, 0, 8, 8}, BORD{2, 2, 9, 4}));
    EXPECT_FALSE(BordInsideBord(BORD{0, 0, 0, 8}, BORD{0, 2, 0, 4}));
    EXPECT_FALSE(BordInsideBord(BORD{0, 8, 8, 8}, BORD{2, 8, 4, 8}));
    EXPECT_FALSE(BordInsideBord(BORD{8, 8, 0, 0}, BORD{2, 2, 4, 4}));
    EXPECT_TRUE(BordInsideBord(BORD{INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX}, BORD{0, 0, 1, 1}));
}

TEST_F(ItemTest, LineIntersectBordMeansACountedCrossing) {
    const BORD b{0, 0, 8, 8};
    EXPECT_TRUE(LineIntersectBord(b, -4, 1, 4, 5));
    EXPECT_TRUE(LineIntersectBord(b, -2, 4, 10, 4));
    EXPECT_FALSE(LineIntersectBord(b, 1, 1, 4, 4)); // wholly inside
    EXPECT_FALSE(LineIntersectBord(b, -2, 2, 2, -2));
}

TEST_F(ItemTest, LineIntersectRectIsHalfOpen) {
    const BORD r{2, 2, 6, 6};
    EXPECT_TRUE(LineIntersectRect(r, 2, 0, 2, 10));  // vertical on the left edge
    EXPECT_FALSE(LineIntersectRect(r, 6, 0, 6, 10)); // vertical on the right edge
    EXPECT_TRUE(LineIntersectRect(r, 4, 0, 4, 2));   // reaches the top
    EXPECT_FALSE(LineIntersectRect(r, 4, 6, 4, 9));  // starts at the bottom
    EXPECT_TRUE(LineIntersectRect(r, 0, 2, 10, 2));  // horizontal on the top edge
    EXPECT_FALSE(LineIntersectRect(r, 0, 6, 10, 6)); // horizontal on the bottom edge
    EXPECT_FALSE(LineIntersectRect(r, 6, 4, 9, 4));
    EXPECT_TRUE(LineIntersectRect(r, 0, 0, 3, 3)); // diagonal: bounding boxes overlap
    EXPECT_FALSE(LineIntersectRect(r, 6, 6, 9, 9));
    EXPECT_FALSE(LineIntersectRect(r, INT32_MIN, INT32_MIN, INT32_MIN + 1, INT32_MAX));
}

} // namespace
