/*
 * Tests ResizeChart, which cuts a chart to a rectangle given in old cell coordinates. It moves the
 * stitch grid and every list hanging off the header by the same offset (half stitches,
 * backstitches, extras, borders, labels, centre marks, text and imported pictures) and clips or
 * culls what ends up outside. Grid cells and half stitch points move by whole cells, while the
 * other lists move by twice that, since their coordinates are in half cells. CountResizeLoss and
 * ResizeChartWarning count and ask about the loss beforehand, resize hooks tell the current
 * chart's view, and ResizeChartWithImport sizes a chart to photo settings. Snapshot proves that
 * refused or failed calls change no byte, and GlobalFailAfter injects memory failures.
 */
#include <climits>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "chart/current.h"
#include "chart/document.h"
#include "convert/import.h"
#include "edit/resize.h"
#include "platform/messages.h"
#include "platform/string_ids.h"
#include "support/chart_builder.h"
#include "support/test_support.h"

namespace {

// The partial-cell marker in the grid's signed 16-bit type, so it compares directly with Cell
// values.
constexpr std::int16_t kPartial = static_cast<std::int16_t>(kCellPartial);

class ResizeTest : public MqTest {
protected:
    // Copies count records out of a locked block. A count of zero returns an empty vector without
    // locking, so an empty list's handle is never touched.
    template <typename T> static std::vector<T> Records(HGLOBAL block, std::uint16_t count) {
        if (!count) return {};
        GlobalLockGuard<const T> p(block);
        return std::vector<T>(p.get(), p.get() + count);
    }
    // AddBorder, AddMark and AddLabel differ only in the handle and count members they pass, so
    // the same BORDITEM goes into the borders, centre marks or labels.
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
    static void AddLine(TWCHEADER* h, int x1, int y1, int x2, int y2, std::uint16_t key = 1) {
        AddBackstitchRecord(h, BACKSTITCH{key, x1, y1, x2, y2, 0, 0, {0, 0}});
    }
    static void AddExtra(TWCHEADER* h, int x, int y) {
        AddExtraRecord(h, EXTRASTITCH{kExtraFrenchKnot, x, y, 1, {}});
    }
    // Each text item is two units tall above its bottom, so callers choose only left, bottom and
    // right.
    static void AddText(TWCHEADER* h, int left, int bottom, int right, const std::string& s) {
        TEXTITEM t{};
        t.left = left;
        t.bottom = bottom;
        t.top = bottom - 2;
        t.right = right;
        AddTextRecord(h, t, s);
    }
    // Adds a blank 24-bit picture as a clipboard import; in tests that add one picture it is
    // import 1.
    static void AddPicture(TWCHEADER* h, int w, int ht) {
        BITMAPHANDLE bmp{};
        ASSERT_EQ(TWL_CreateBitmap(&bmp, w, ht, 24), kPicOk);
        IMPORTLINK link;
        FillDefaultImportStruct(&link);
        link.wSource = kImportFromClipboard;
        ASSERT_TRUE(AddImport(h, &link, &bmp));
    }
    template <typename T> static bool Ends(const T& b, int x1, int y1, int x2, int y2) {
        return b.x1 == x1 && b.y1 == y1 && b.x2 == x2 && b.y2 == y2;
    }
    // The header without its handles and every block as far as its count reaches.
    static std::vector<std::string> Snapshot(const TWCHEADER* h) {
        // Reads at most what the block really holds, so a block shorter than its count is never
        // over-read; a null handle shows as "-".
        auto block = [](HGLOBAL b, std::size_t bytes) {
            GlobalLockGuard<const char> p(b);
            return p ? std::string(p.get(), std::min(bytes, p.bytes())) : std::string("-");
        };
        TWCHEADER head = *h;
        std::vector<std::string> out;
        out.emplace_back(reinterpret_cast<const char*>(&head), sizeof head);
        // The grid is width times height cells of two bytes each, computed in size_t.
        out.push_back(block(h->hStitches, std::size_t{h->wWidth} * h->wHeight * 2));
        out.push_back(block(h->hHalfstitches, h->nHalfstitches * sizeof(HALFSTITCH)));
        out.push_back(block(h->hBackstitches, h->nBackstitches * sizeof(BACKSTITCH)));
        out.push_back(block(h->hBorders, h->nBorders * sizeof(BORDITEM)));
        out.push_back(block(h->hLabels, h->nLabels * sizeof(BORDITEM)));
        out.push_back(block(h->hCentermarks, h->nCentermarks * sizeof(BORDITEM)));
        out.push_back(block(h->hExtrastitches, h->nExtrastitches * sizeof(EXTRASTITCH)));
        out.push_back(block(h->hText, h->nText * sizeof(TEXTITEM)));
        out.push_back(block(h->hImports, h->nImports * sizeof(IMPORTLINK)));
        return out;
    }
    // A 10 x 10 chart with one of everything near its middle and some things near its edges.
    static TestChart Busy() {
        // Each cell gets 1 + (x + y) % 3, so a moved cell's value shows where it came from. For
        // example, new (0, 0) after a cut at (2, 2) holds 1 + 4 % 3 = 2.
        TestChart c = MakeChart(10, 10, 3);
        TWCHEADER* h = c.Header();
        for (int x = 0; x < 10; ++x)
            for (int y = 0; y < 10; ++y) c.SetCell(x, y, static_cast<std::int16_t>(1 + (x + y) % 3));
        c.SetCell(4, 4, kPartial);
        AddHalfstitchItem(h, HALFSTITCH{{1, 0, 2, 0}, {4, 4}, 3, {}});
        c.SetCell(0, 9, kPartial);
        AddHalfstitchItem(h, HALFSTITCH{{3, 0, 0, 0}, {0, 9}, 3, {}});
        AddLine(h, 8, 8, 10, 10); // inside
        AddLine(h, 0, 9, 20, 9);  // across the chart
        AddLine(h, 0, 0, 2, 2);   // in the top-left corner
        AddExtra(h, 9, 9);        // inside
        AddExtra(h, 4, 9);        // on the new left edge after (2, 2, 6, 6)
        AddExtra(h, 1, 1);        // outside
        AddBorder(h, kBorderLine, 9, 0, 9, 20);
        AddBorder(h, kBorderRect, 6, 6, 10, 10);
        AddBorder(h, kBorderRect, 0, 0, 2, 2);
        AddLabel(h, kLabelRect, 6, 6, 8, 8);
        AddLabel(h, kLabelRect, 2, 2, 16, 16); // crosses every edge of the smaller chart
        AddMark(h, kCenterLine, 10, 0, 10, 20);
        // After the cut at (2, 2), "kept" starts inside but its right end at 20 runs past the new
        // edge, while "lost" ends at 4, left of the cut.
        AddText(h, 6, 10, 20, "kept");
        AddText(h, 0, 2, 4, "lost");
        return c;
    }
};

TEST_F(ResizeTest, GrowingMovesEverythingWithItsCells) {
    TestChart c = MakeChart(3, 2, 3);
    TWCHEADER* h = c.Header();
    c.SetCell(0, 0, 1);
    c.SetCell(2, 1, 2);
    c.SetCell(1, 0, kPartial);
    AddHalfstitchItem(h, HALFSTITCH{{1, 2, 0, 0}, {1, 0}, 3, {}});
    AddLine(h, 0, 0, 2, 2);
    AddExtra(h, 3, 1);
    AddBorder(h, kBorderRect, 0, 0, 6, 4);
    AddLabel(h, kLabelRect, 2, 0, 4, 2);
    AddMark(h, kCenterArrows, 3, 0, 3, 4);
    AddText(h, 0, 4, 6, "hi");
    AddPicture(h, 30, 20);
    ASSERT_TRUE(SetImportPosRect(h, 1, BORD{0, 0, 6, 4}));
    ASSERT_TRUE(SetImportViewRect(h, 1, BORD{2, 0, 6, 4}));

    // The rectangle (-1, -2)-(5, 4) adds one column on the left and two rows on top, giving 6 x 6.
    // Old cell (0, 0) lands on (1, 2), and half-cell coordinates gain (2, 4), so the line (0,
    // 0)-(2, 2) becomes (2, 4)-(4, 6).
    ASSERT_EQ(ResizeChart(h, -1, -2, 5, 4), 1);
    EXPECT_EQ(+h->wWidth, 6);
    EXPECT_EQ(+h->wHeight, 6);
    // The grid block is resized to exactly 6 x 6 two-byte cells.
    EXPECT_EQ(GlobalSize(h->hStitches), 6u * 6u * 2u);
    EXPECT_EQ(c.Cell(1, 2), 1);
    EXPECT_EQ(c.Cell(3, 3), 2);
    EXPECT_EQ(c.Cell(2, 2), kPartial);
    EXPECT_EQ(c.Cell(0, 0), 0);
    EXPECT_EQ(c.Cell(5, 5), 0);
    // Counting the non-empty cells proves no value was copied into the new margin.
    int stitches = 0;
    for (int x = 0; x < 6; ++x)
        for (int y = 0; y < 6; ++y) stitches += c.Cell(x, y) != 0;
    EXPECT_EQ(stitches, 3);

    auto items = Records<HALFSTITCH>(h->hHalfstitches, h->nHalfstitches);
    ASSERT_EQ(items.size(), 1u);
    // The half stitch point is in cells, so it moves by (1, 2), not by (2, 4).
    EXPECT_EQ(+items[0].pt.x, 2);
    EXPECT_EQ(+items[0].pt.y, 2);
    auto lines = Records<BACKSTITCH>(h->hBackstitches, h->nBackstitches);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(Ends(lines[0], 2, 4, 4, 6));
    auto extras = Records<EXTRASTITCH>(h->hExtrastitches, h->nExtrastitches);
    ASSERT_EQ(extras.size(), 1u);
    EXPECT_EQ(+extras[0].x, 5);
    EXPECT_EQ(+extras[0].y, 5);
    auto borders = Records<BORDITEM>(h->hBorders, h->nBorders);
    ASSERT_EQ(borders.size(), 1u);
    EXPECT_TRUE(Ends(borders[0], 2, 4, 8, 8));
    auto labels = Records<BORDITEM>(h->hLabels, h->nLabels);
    ASSERT_EQ(labels.size(), 1u);
    EXPECT_TRUE(Ends(labels[0], 4, 4, 6, 6));
    auto marks = Records<BORDITEM>(h->hCentermarks, h->nCentermarks);
    ASSERT_EQ(marks.size(), 1u);
    EXPECT_TRUE(Ends(marks[0], 5, 4, 5, 8));
    auto texts = Records<TEXTITEM>(h->hText, h->nText);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(+texts[0].left, 2);
    EXPECT_EQ(+texts[0].top, 6);
    EXPECT_EQ(+texts[0].right, 8);
    EXPECT_EQ(+texts[0].bottom, 8);
    // The picture moves with the cells, in both its position and its view rectangle.
    BORD pos{}, view{};
    ASSERT_TRUE(GetImportPosRect(h, 1, &pos));
    ASSERT_TRUE(GetImportViewRect(h, 1, &view));
    EXPECT_EQ(pos.left, 2);
    EXPECT_EQ(pos.top, 4);
    EXPECT_EQ(pos.right, 8);
    EXPECT_EQ(pos.bottom, 8);
    EXPECT_EQ(view.left, 4);
    EXPECT_EQ(view.top, 4);
}

TEST_F(ResizeTest, ShrinkingCullsWhatFallsOutside) {
    TestChart c = Busy();
    TWCHEADER* h = c.Header();
    AddPicture(h, 10, 10);
    ASSERT_TRUE(SetImportPosRect(h, 1, BORD{0, 0, 20, 20}));
    ASSERT_TRUE(SetImportViewRect(h, 1, BORD{0, 0, 20, 20}));
    const std::uint16_t keyBefore = h->nKey;

    // Cutting (2, 2)-(6, 6) gives 4 x 4 and shifts half-cell coordinates by (-4, -4).
    ASSERT_EQ(ResizeChart(h, 2, 2, 6, 6), 1);
    EXPECT_EQ(+h->wWidth, 4);
    EXPECT_EQ(+h->wHeight, 4);
    EXPECT_EQ(+h->nKey, keyBefore) << "the key is not touched";
    EXPECT_EQ(c.Cell(0, 0), 1 + (2 + 2) % 3);
    // New (3, 1) comes from old (5, 3).
    EXPECT_EQ(c.Cell(3, 1), 1 + (5 + 3) % 3);
    EXPECT_EQ(c.Cell(2, 2), kPartial);

    auto items = Records<HALFSTITCH>(h->hHalfstitches, h->nHalfstitches);
    ASSERT_EQ(items.size(), 1u) << "the item of cell (0, 9) went with its cell";
    EXPECT_EQ(+items[0].pt.x, 2);
    EXPECT_EQ(+items[0].pt.y, 2);

    // (8,8)-(10,10) moves to (4,4)-(6,6); the line across is cut at the new edges, keeping its
    // place in the list; the corner line is gone.
    auto lines = Records<BACKSTITCH>(h->hBackstitches, h->nBackstitches);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_TRUE(Ends(lines[0], 4, 4, 6, 6));
    EXPECT_TRUE(Ends(lines[1], 0, 5, 8, 5));

    // (9, 9) moves to (5, 5), while (4, 9) lands on x = 0 and is culled.
    auto extras = Records<EXTRASTITCH>(h->hExtrastitches, h->nExtrastitches);
    ASSERT_EQ(extras.size(), 1u) << "a stitch on the new edge is culled like one outside";
    EXPECT_EQ(+extras[0].x, 5);
    EXPECT_EQ(+extras[0].y, 5);

    // The border line (9, 0)-(9, 20) moves to (5, -4)-(5, 16) and is cut to the 8 half cells of
    // height. The corner rectangle goes entirely.
    auto borders = Records<BORDITEM>(h->hBorders, h->nBorders);
    ASSERT_EQ(borders.size(), 2u);
    EXPECT_TRUE(Ends(borders[0], 5, 0, 5, 8)) << "a border line is cut to the chart";
    EXPECT_EQ(+borders[0].Kind, kBorderLine);
    EXPECT_TRUE(Ends(borders[1], 2, 2, 6, 6));

    // (2, 2)-(16, 16) moves to (-2, -2)-(12, 12), beyond every edge of the 8 x 8 half-cell chart.
    auto labels = Records<BORDITEM>(h->hLabels, h->nLabels);
    ASSERT_EQ(labels.size(), 2u);
    EXPECT_TRUE(Ends(labels[0], 2, 2, 4, 4));
    EXPECT_TRUE(Ends(labels[1], 0, 0, 8, 8)) << "clamped to the chart";

    auto marks = Records<BORDITEM>(h->hCentermarks, h->nCentermarks);
    ASSERT_EQ(marks.size(), 1u);
    EXPECT_TRUE(Ends(marks[0], 6, 0, 6, 8));

    // "kept" moves to left 2 and bottom 6 and keeps its overrunning right end, while "lost" would
    // now end at x = 0.
    auto texts = Records<TEXTITEM>(h->hText, h->nText);
    ASSERT_EQ(texts.size(), 1u) << "the text anchored outside is removed with its string";
    EXPECT_EQ(+texts[0].left, 2);
    EXPECT_EQ(+texts[0].bottom, 6);

    // The picture is shifted by (-4, -4) to (-4, -4)-(16, 16) but neither clipped nor removed.
    BORD pos{};
    ASSERT_TRUE(GetImportPosRect(h, 1, &pos));
    EXPECT_EQ(pos.left, -4) << "the picture keeps its place under the cells";
    EXPECT_EQ(pos.right, 16);
    EXPECT_EQ(+h->nImports, 1);
}

TEST_F(ResizeTest, EmptyOrOversizedRectanglesAreRefused) {
    TestChart c = Busy();
    TWCHEADER* h = c.Header();
    const auto before = Snapshot(h);
    // Zero width, reversed corners and zero height are each refused as too small and logged once.
    EXPECT_EQ(ResizeChart(h, 0, 0, 0, 5), 0);
    EXPECT_EQ(ResizeChart(h, 5, 0, 3, 5), 0);
    EXPECT_EQ(ResizeChart(h, 0, 4, 5, 4), 0);
    // INT32_MIN minus INT32_MAX cannot be held in 32 bits, yet it must still read as an empty
    // rectangle.
    EXPECT_EQ(ResizeChart(h, INT32_MAX, 0, INT32_MIN, 5), 0) << "no overflow in the width";
    ASSERT_FALSE(MB_ErrorLog().empty());
    // The four too-small refusals give four log entries, all with the same error number.
    for (unsigned e : MB_ErrorLog()) EXPECT_EQ(e, 301u);
    EXPECT_EQ(MB_ErrorLog().size(), 4u);
    MB_ErrorReset();
    // The log is cleared first, so only these calls count. Widths of 4001, and a difference past
    // any 32-bit value, are refused without a log entry.
    EXPECT_EQ(ResizeChart(h, 0, 0, 4001, 5), 0);
    EXPECT_EQ(ResizeChart(h, -1, 0, 4000, 5), 0);
    EXPECT_EQ(ResizeChart(h, INT32_MIN, 0, INT32_MAX, 5), 0);
    EXPECT_TRUE(MB_ErrorLog().empty()) << "a size too large is a plain refusal";
    EXPECT_EQ(ResizeChart(nullptr, 0, 0, 5, 5), 0);
    // None of the refusals changed the header or any block.
    EXPECT_EQ(Snapshot(h), before);
}

TEST_F(ResizeTest, MemoryFailureLeavesTheChartAlone) {
    TestChart c = Busy();
    TWCHEADER* h = c.Header();
    const auto before = Snapshot(h);
    // GlobalFailAfter(0) fails the first block operation, so nothing may change before the new
    // grid is had; -1 turns the failure off again.
    GlobalFailAfter(0);
    EXPECT_EQ(ResizeChart(h, 2, 2, 6, 6), 0);
    GlobalFailAfter(-1);
    EXPECT_EQ(Snapshot(h), before);
    EXPECT_TRUE(ui.boxes.empty()) << "the caller reports it";
    // After the failure the same call still succeeds, so no half-made state was left behind.
    EXPECT_EQ(ResizeChart(h, 2, 2, 6, 6), 1);
}

TEST_F(ResizeTest, ShrinkingSurvivesMemoryRunningOutAfterTheGrid) {
    TestChart c = Busy();
    TWCHEADER* h = c.Header();
    GlobalFailAfter(1); // the grid is had; the next block operation (a list shrinking) fails
    EXPECT_EQ(ResizeChart(h, 2, 2, 6, 6), 1);
    GlobalFailAfter(-1);
    // The counts still show the culled lists, 2 backstitches and 2 borders as in the shrink test,
    // even though a block could not be made smaller.
    EXPECT_EQ(+h->nBackstitches, 2);
    EXPECT_EQ(+h->nBorders, 2);
}

TEST_F(ResizeTest, FarAwayRectangleGivesAnEmptyChart) {
    TestChart c = Busy();
    TWCHEADER* h = c.Header();
    // A 7 x 3 rectangle at the ends of the 32-bit range holds no old cell. Shifting the lists by
    // such offsets must not overflow, and every item is culled.
    ASSERT_EQ(ResizeChart(h, INT32_MAX - 7, INT32_MIN, INT32_MAX, INT32_MIN + 3), 1);
    EXPECT_EQ(+h->wWidth, 7);
    EXPECT_EQ(+h->wHeight, 3);
    for (int x = 0; x < 7; ++x)
        for (int y = 0; y < 3; ++y) EXPECT_EQ(c.Cell(x, y), 0);
    EXPECT_EQ(+h->nHalfstitches, 0);
    EXPECT_EQ(+h->nBackstitches, 0);
    EXPECT_EQ(+h->nExtrastitches, 0);
    EXPECT_EQ(+h->nText, 0);
    EXPECT_EQ(+h->nCentermarks, 0);
}

TEST_F(ResizeTest, GridShorterThanItsHeaderSays) {
    TestChart c = MakeChart(4, 4, 1);
    TWCHEADER* h = c.Header();
    c.SetCell(0, 1, 1);
    // The grid block now holds three two-byte cells while the header still says 4 x 4. The resize
    // must copy only the bytes the block has, and the cell set at (0, 1) survives.
    ASSERT_NE(GlobalReAlloc(h->hStitches, 6, GHND), 0u); // three cells of sixteen
    h->wWidth = 4;
    ASSERT_EQ(ResizeChart(h, 0, 0, 5, 5), 1);
    EXPECT_EQ(c.Cell(0, 1), 1);
    EXPECT_EQ(c.Cell(1, 1), 0);
}

TEST_F(ResizeTest, SelectionFollowsAndIsClipped) {
    // (4, 4)-(10, 10) moved by (-4, -2) is (0, 2)-(6, 8), which is then clipped to the chart's
    // right edge at 4.
    BORD sel{4, 4, 10, 10};
    bool active = true;
    MoveSelectionForResize(&sel, &active, -4, -2, BORD{0, 0, 4, 20});
    EXPECT_TRUE(active);
    EXPECT_EQ(sel.left, 0);
    EXPECT_EQ(sel.top, 2);
    EXPECT_EQ(sel.right, 4);
    EXPECT_EQ(sel.bottom, 8);
    // Moved by a further -10, it lies wholly left of 0, so the selection is switched off.
    MoveSelectionForResize(&sel, &active, -10, 0, BORD{0, 0, 4, 20});
    EXPECT_FALSE(active) << "nothing of it is left";
    BORD far{0, 0, 2, 2};
    bool on = true;
    // A move by INT32_MAX must not wrap back onto the chart.
    MoveSelectionForResize(&far, &on, INT32_MAX, INT32_MAX, BORD{0, 0, 8, 8});
    EXPECT_FALSE(on);
}

// Globals the hooks write into, so the test can see what the view would be told.
BORD g_selection;
bool g_selectionActive;
int g_newSizes;
// Forwards to MoveSelectionForResize, so the hook behaves as checked in the test above.
void MoveSel(std::int32_t dx, std::int32_t dy, const BORD& chart) {
    MoveSelectionForResize(&g_selection, &g_selectionActive, dx, dy, chart);
}
void NewSize() {
    ++g_newSizes;
}

TEST_F(ResizeTest, CurrentChartTellsTheView) {
    g_selection = BORD{2, 2, 6, 6};
    g_selectionActive = true;
    g_newSizes = 0;
    // The hooks are global. They are reset at the end with empty hooks and twResetCurrentChart, so
    // later tests see no hooks and no current chart.
    ResizeHooks hooks;
    hooks.moveSelection = MoveSel;
    hooks.newSize = NewSize;
    SetResizeHooks(hooks);
    TestChart other = MakeChart(5, 5, 0);
    ASSERT_EQ(ResizeChart(other.Header(), 1, 1, 4, 4), 1);
    EXPECT_EQ(g_newSizes, 0) << "a chart that is not current has no view";

    TestChart c = MakeChart(5, 5, 0);
    // twSelectTwc makes the chart current, after which it is resized through &Options; only that
    // chart calls the hooks.
    ASSERT_TRUE(twSelectTwc(c.release(), ""));
    ASSERT_EQ(ResizeChart(&Options, 1, 1, 3, 3), 1);
    EXPECT_EQ(g_newSizes, 1);
    EXPECT_TRUE(g_selectionActive);
    // The selection 2..6 becomes 0..4, a shift of two units for the one-cell move of the origin.
    EXPECT_EQ(g_selection.left, 0);
    EXPECT_EQ(g_selection.right, 4);
    SetResizeHooks(ResizeHooks{});
    twResetCurrentChart();
}

TEST_F(ResizeTest, CountingWhatASmallerChartLoses) {
    TestChart c = Busy();
    TWCHEADER* h = c.Header();
    ResizeLoss loss;
    // Cutting (2, 2)-(6, 6) from Busy keeps 16 of 100 cells. Of the 84 lost, (0, 9) is partial,
    // which leaves 83 full stitches.
    ASSERT_EQ(CountResizeLoss(h, 2, 2, 6, 6, &loss), kResizeOK);
    EXPECT_EQ(loss.fullStitches, 100u - 16u - 1u) << "partial cells are not full stitches";
    EXPECT_EQ(loss.halfStitches, 1u);
    // The lost extras are (4, 9) on the new edge and (1, 1). The lost backstitches are the cut
    // line and the corner one, so clipping counts as loss, as it does for the cut border line and
    // the clamped label.
    EXPECT_EQ(loss.extraStitches, 2u);
    EXPECT_EQ(loss.backstitches, 2u);
    EXPECT_EQ(loss.borders, 2u);
    EXPECT_EQ(loss.labels, 1u);
    EXPECT_EQ(loss.texts, 2u) << "one removed, one running past the new right edge";
    EXPECT_TRUE(loss.Any());

    // A rectangle equal to the chart, or one around it, loses nothing.
    ASSERT_EQ(CountResizeLoss(h, 0, 0, 10, 10, &loss), kResizeOK);
    EXPECT_EQ(loss.fullStitches, 0u);
    EXPECT_EQ(loss.backstitches, 0u);
    EXPECT_EQ(loss.extraStitches, 0u);
    EXPECT_EQ(loss.texts, 0u);
    EXPECT_EQ(loss.borders, 0u);
    EXPECT_FALSE(loss.Any());
    ASSERT_EQ(CountResizeLoss(h, -5, -5, 20, 20, &loss), kResizeOK);
    EXPECT_FALSE(loss.Any());

    // The sizes that ResizeChart refuses come back here as codes instead.
    EXPECT_EQ(CountResizeLoss(h, 3, 0, 3, 5, &loss), kResizeTooSmall);
    EXPECT_EQ(CountResizeLoss(h, 0, 0, 5, 4001, &loss), kResizeTooLarge);
}

TEST_F(ResizeTest, WarningAsksAndRefuses) {
    TestChart c = Busy();
    TWCHEADER* h = c.Header();
    // Each refusal beeps and shows its own message without asking anything.
    EXPECT_EQ(ResizeChartWarning(nullptr, h, 0, 0, 0, 5), 0);
    EXPECT_EQ(ResizeChartWarning(nullptr, h, 0, 0, 4001, 5), 0);
    EXPECT_EQ(ui.beeps, 2);
    ASSERT_EQ(ui.boxes.size(), 2u);
    EXPECT_EQ(ui.boxes[0].text, twLoadStringNum(IDS_SIZE_TOO_SMALL));
    EXPECT_EQ(ui.boxes[1].text, twLoadStringNum(IDS_SIZE_TOO_LARGE));

    ui.boxes.clear();
    // -1..11 only grows the chart, so no loss is found and no question is shown.
    EXPECT_EQ(ResizeChartWarning(nullptr, h, -1, -1, 11, 11), 1) << "nothing lost, nothing asked";
    EXPECT_TRUE(ui.boxes.empty());

    // The queued answers drive the Yes/No question that lists the loss counts: No refuses and Yes
    // goes ahead.
    ui.answers.push_back(IDNO);
    EXPECT_EQ(ResizeChartWarning(nullptr, h, 2, 2, 6, 6), 0);
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].text,
              FormatNumbered(IDS_RESIZE_LOSES, {Arg(83u + 2u), Arg(1u), Arg(2u), Arg(2u), Arg(1u), Arg(2u)}));
    EXPECT_EQ(ui.boxes[0].flags & MB_TYPEMASK, MB_YESNO);
    ui.answers.push_back(IDYES);
    EXPECT_EQ(ResizeChartWarning(nullptr, h, 2, 2, 6, 6), 1);
}

TEST_F(ResizeTest, PhotoChartTakesTheSettingsAndThePicture) {
    TestChart c = MakeChart(40, 40, 1);
    TWCHEADER* h = c.Header();
    c.SetCell(3, 3, 1);
    AddPicture(h, 300, 150);
    ASSERT_TRUE(SetImportPosRect(h, 1, BORD{10, 10, 30, 20}));
    PCI pci;
    twGetDefaultPCI(&pci);
    pci.wChartWidth = 60;
    pci.wChartHeight = 30;
    pci.wCountRatio = 255;
    // The NaN horizontal count is not taken, so fCountX is not set from it, while the vertical
    // 39.5 is taken.
    pci.fCountH = std::numeric_limits<float>::quiet_NaN();
    pci.fCountV = 39.5f;
    // The chart takes 60 x 30 from the settings. The picture is stretched over the whole new
    // chart, 120 x 60 in half cells, for both position and view.
    ASSERT_TRUE(ResizeChartWithImport(nullptr, h, &pci));
    EXPECT_EQ(+h->wWidth, 60);
    EXPECT_EQ(+h->wHeight, 30);
    EXPECT_EQ(c.Cell(3, 3), 1) << "stitches already there stay";
    EXPECT_EQ(+h->wCountRatioID, 255);
    EXPECT_EQ(+h->fCountX, 55.109432f) << "a count that is no number is not taken";
    EXPECT_EQ(+h->fCountY, 39.5f);
    BORD pos{}, view{};
    ASSERT_TRUE(GetImportPosRect(h, 1, &pos));
    ASSERT_TRUE(GetImportViewRect(h, 1, &view));
    for (const BORD& r : {pos, view}) {
        EXPECT_EQ(r.left, 0);
        EXPECT_EQ(r.top, 0);
        EXPECT_EQ(r.right, 120);
        EXPECT_EQ(r.bottom, 60);
    }

    // Width 0 is refused and the chart keeps its width of 60.
    pci.wChartWidth = 0;
    EXPECT_FALSE(ResizeChartWithImport(nullptr, h, &pci));
    EXPECT_EQ(+h->wWidth, 60);
    pci.wChartWidth = 20;
    // Unlike ResizeChart, a memory failure here is reported to the user with one box, and the
    // chart keeps its width.
    GlobalFailAfter(0);
    EXPECT_FALSE(ResizeChartWithImport(nullptr, h, &pci));
    GlobalFailAfter(-1);
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].text, twLoadStringNum(IDS_NO_MEMORY));
    EXPECT_EQ(+h->wWidth, 60);
}

TEST_F(ResizeTest, PhotoChartWithoutPictureStillResizes) {
    TestChart c = MakeChart(10, 10, 0);
    PCI pci;
    twGetDefaultPCI(&pci);
    pci.wChartWidth = 12;
    pci.wChartHeight = 8;
    // No picture is needed, but a null chart or null settings are refused.
    ASSERT_TRUE(ResizeChartWithImport(nullptr, c.Header(), &pci));
    EXPECT_EQ(+c->wWidth, 12);
    EXPECT_EQ(+c->wHeight, 8);
    EXPECT_FALSE(ResizeChartWithImport(nullptr, nullptr, &pci));
    EXPECT_FALSE(ResizeChartWithImport(nullptr, c.Header(), nullptr));
}

} // namespace
