#include "threads/key_transfer.h"

#include "chart/items.h"
#include "platform/messages.h"
#include "platform/string_ids.h"
#include "threads/key_test_util.h"

namespace {

class KeyTransferTest : public KeyTest {};

// Entry 1 -> 2, entry 2 dropped, entry 3 moves to 1 (and is dropped for other kinds), 4 and 5 stay.
const std::int32_t kTable[5] = {2, 0, -1, 4, 5};

TestChart CellChart() {
    TestChart c = MakeChart(4, 3, 5);
    c.SetCell(0, 0, 1);
    c.SetCell(1, 0, 2);
    c.SetCell(2, 0, 3);
    c.SetCell(3, 0, 4);
    c.SetCell(0, 1, 0x1003);
    c.SetCell(1, 1, static_cast<std::int16_t>(kCellPartial));
    c.SetCell(2, 1, 9); // names no entry of the table
    c.SetCell(3, 1, 5);
    c.SetCell(0, 2, static_cast<std::int16_t>(0x9001));
    return c;
}

TEST_F(KeyTransferTest, FullCellsTakeTheAbsoluteValueAndKeepTheirKindBits) {
    TestChart c = CellChart();
    ASSERT_EQ(StitchKeyTransfer(c.Header(), kTable, 5, kKindFull), 1);
    EXPECT_EQ(c.Cell(0, 0), 2);
    EXPECT_EQ(c.Cell(1, 0), 0);
    EXPECT_EQ(c.Cell(2, 0), 1);
    EXPECT_EQ(c.Cell(3, 0), 4);
    EXPECT_EQ(c.Cell(0, 1), 0x1001);
    EXPECT_EQ(static_cast<std::uint16_t>(c.Cell(1, 1)), kCellPartial);
    EXPECT_EQ(c.Cell(2, 1), 9);
    EXPECT_EQ(c.Cell(3, 1), 5);
    EXPECT_EQ(static_cast<std::uint16_t>(c.Cell(0, 2)), 0x9002);
    EXPECT_EQ(+c->nKey, 5); // the key itself is not touched
    EXPECT_TRUE(ui.boxes.empty());
}

TEST_F(KeyTransferTest, UnselectedCellsGoOnlyForNegativeValues) {
    TestChart c = CellChart();
    ASSERT_EQ(StitchKeyTransfer(c.Header(), kTable, 5, kKindBackstitch), 1);
    EXPECT_EQ(c.Cell(0, 0), 1);
    EXPECT_EQ(c.Cell(1, 0), 2); // value 0 drops only selected kinds
    EXPECT_EQ(c.Cell(2, 0), 0); // value -1 drops every other kind
    EXPECT_EQ(c.Cell(0, 1), 0);
    EXPECT_EQ(c.Cell(3, 0), 4);
}

TEST_F(KeyTransferTest, HalfstitchItemsByTypeEmptiedItemsGoWithTheirCells) {
    TestChart c = MakeChart(3, 3, 5);
    TWCHEADER* h = c.Header();
    for (auto [x, y] : {std::pair{1, 1}, {0, 2}, {1, 2}})
        c.SetCell(x, y, static_cast<std::int16_t>(kCellPartial));
    AddHalfstitchItem(h, Half(1, 1, 1, 2));
    AddHalfstitchItem(h, Half(2, 0, 2, 1, 3));
    AddHalfstitchItem(h, Half(3, 1, 2, 1, 0, 0, 4));
    ASSERT_EQ(StitchKeyTransfer(h, kTable, 5, kKindHalf1 | kKindHalf3), 1);
    auto items = Halfstitches(h);
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(+items[0].pt.x, 0);
    EXPECT_EQ(+items[0].KeyNo[0], 1); // type 2 not selected: the positive value leaves it
    EXPECT_EQ(+items[0].KeyNo[1], 0); // the negative value removes it
    EXPECT_EQ(+items[1].KeyNo[0], 2);
    EXPECT_EQ(+items[1].KeyNo[3], 4);
    EXPECT_EQ(c.Cell(1, 1), 0); // the emptied item's cell is empty, not partial
    EXPECT_EQ(static_cast<std::uint16_t>(c.Cell(0, 2)), kCellPartial);
    EXPECT_EQ(GlobalSize(h->hHalfstitches), 2 * sizeof(HALFSTITCH));
}

TEST_F(KeyTransferTest, ExtraStitchesByKindUnknownKindsStayWithOneMessage) {
    TestChart c = MakeChart(3, 3, 5);
    TWCHEADER* h = c.Header();
    AddExtraRecord(h, Extra(kExtraOffsetStitch, 1, 1, 1));
    AddExtraRecord(h, Extra(kExtraFrenchKnot, 2, 1, 3));
    AddExtraRecord(h, Extra(kExtraOffsetHalfstitch, 3, 1, 1));
    AddExtraRecord(h, Extra(9, 1, 3, 2));
    AddExtraRecord(h, Extra(11, 2, 3, 2));
    AddHalfstitchItem(h, Half(7, 0, 0, 2));
    ASSERT_EQ(StitchKeyTransfer(h, kTable, 5, kKindOffset), 1);
    auto extras = Extras(h);
    ASSERT_EQ(extras.size(), 4u);
    EXPECT_EQ(+extras[0].wKeyNo, 2);
    EXPECT_EQ(+extras[1].Kind, kExtraOffsetHalfstitch);
    EXPECT_EQ(+extras[1].wKeyNo, 2);
    EXPECT_EQ(+extras[2].wKeyNo, 2); // unknown kind: left as it was
    EXPECT_EQ(+extras[3].wKeyNo, 2);
    ASSERT_EQ(Halfstitches(h).size(), 1u);
    EXPECT_EQ(Halfstitches(h)[0].KeyNo[0], 2);
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].text, twLoadStringNum(IDS_UNKNOWN_STITCH_KIND));
}

TEST_F(KeyTransferTest, FrenchKnotsAndBackstitchesHaveTheirOwnBits) {
    TestChart c = MakeChart(3, 3, 5);
    TWCHEADER* h = c.Header();
    AddExtraRecord(h, Extra(kExtraFrenchKnot, 1, 1, 1));
    AddExtraRecord(h, Extra(kExtraFrenchKnot, 2, 1, 2));
    AddBackstitchRecord(h, Line(2, 0, 0, 2, 2));
    AddBackstitchRecord(h, Line(1, 0, 2, 2, 2));
    AddBackstitchRecord(h, Line(3, 2, 0, 4, 0));
    ASSERT_EQ(StitchKeyTransfer(h, kTable, 5, kKindFrenchKnot | kKindBackstitch), 1);
    auto extras = Extras(h);
    ASSERT_EQ(extras.size(), 1u);
    EXPECT_EQ(+extras[0].wKeyNo, 2);
    auto lines = Backstitches(h);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(+lines[0].wKeyNo, 2);
    EXPECT_EQ(+lines[0].y1, 2);
    EXPECT_EQ(+lines[1].wKeyNo, 1);
    EXPECT_EQ(+h->nBackstitches, 2);
}

TEST_F(KeyTransferTest, RefusesMissingArguments) {
    TestChart c = MakeChart(2, 2, 2);
    EXPECT_EQ(StitchKeyTransfer(nullptr, kTable, 5, kKindAll), 0);
    EXPECT_EQ(StitchKeyTransfer(c.Header(), nullptr, 2, kKindAll), 0);
    EXPECT_EQ(StitchKeyTransfer(c.Header(), kTable, -1, kKindAll), 0);
    EXPECT_EQ(KeyTransfer(nullptr, kTable, 5, kKindAll), 0);
    EXPECT_EQ(KeyTransfer(c.Header(), nullptr, 2, kKindAll), 0);
}

TEST_F(KeyTransferTest, KeyFollowsAPermutation) {
    TestChart c = MakeChart(3, 1, 3);
    c.SetCell(0, 0, 1);
    c.SetCell(1, 0, 2);
    c.SetCell(2, 0, 3);
    SelectKeyChoice(c.Header(), 1);
    const std::int32_t table[3] = {3, 1, 2};
    ASSERT_EQ(KeyTransfer(c.Header(), table, 3, kKindAll), 1);
    EXPECT_EQ(CatNos(c.Header()), (std::vector<std::string>{"101", "102", "100"}));
    EXPECT_EQ(c.Cell(0, 0), 3);
    EXPECT_EQ(c.Cell(1, 0), 1);
    EXPECT_EQ(c.Cell(2, 0), 2);
    EXPECT_EQ(GetKeyChoice(), 3); // still on thread "100"
    EXPECT_EQ(+g_keyHookLog.countChanged, 0);
    EXPECT_GE(+g_keyHookLog.chartChanged, 1);
}

TEST_F(KeyTransferTest, NegativeValuesMoveStitchesAndDropTheEntry) {
    TestChart c = MakeChart(3, 1, 3);
    TWCHEADER* h = c.Header();
    c.SetCell(0, 0, 1);
    c.SetCell(1, 0, 2);
    c.SetCell(2, 0, 3);
    {
        GlobalLockGuard<KEYENTRY> key(h->hKey);
        key[1].hSym1 = 77; // the dropped entry's handle is released
        key[1].hSym3 = 78;
    }
    SelectKeyChoice(h, 2);
    const std::int32_t table[3] = {1, -1, 2};
    ASSERT_EQ(KeyTransfer(h, table, 3, kKindAll), 1);
    EXPECT_EQ(+h->nKey, 2);
    EXPECT_EQ(CatNos(h), (std::vector<std::string>{"100", "102"}));
    EXPECT_EQ(c.Cell(1, 0), 1);
    EXPECT_EQ(c.Cell(2, 0), 2);
    EXPECT_EQ(GetKeyChoice(), 1); // followed its stitches
    EXPECT_EQ(g_keyHookLog.released, (std::vector<std::uint32_t>{77, 78}));
    EXPECT_EQ(+g_keyHookLog.countChanged, 1);
}

TEST_F(KeyTransferTest, DroppedEntriesFillThePlacesFromTheEnd) {
    TestChart c = MakeChart(4, 1, 4);
    TWCHEADER* h = c.Header();
    for (int x = 0; x < 4; ++x) c.SetCell(x, 0, static_cast<std::int16_t>(x + 1));
    // Entry 2 goes with 0, entry 4 with a value beyond the key: both are dropped.
    const std::int32_t table[4] = {1, 0, 2, 9};
    SelectKeyChoice(h, 4);
    ASSERT_EQ(KeyTransfer(h, table, 4, kKindAll), 1);
    EXPECT_EQ(CatNos(h), (std::vector<std::string>{"100", "102"}));
    EXPECT_EQ(c.Cell(1, 0), 0);
    EXPECT_EQ(c.Cell(2, 0), 2);
    EXPECT_EQ(c.Cell(3, 0), 0);
    EXPECT_EQ(GetKeyChoice(), 2); // its thread went; the selection stays in the key
}

TEST_F(KeyTransferTest, AGapBelowTheLargestValueIsFilledByADroppedEntry) {
    TestChart c = MakeChart(3, 1, 3);
    TWCHEADER* h = c.Header();
    for (int x = 0; x < 3; ++x) c.SetCell(x, 0, static_cast<std::int16_t>(x + 1));
    const std::int32_t table[3] = {1, 3, 0};
    ASSERT_EQ(KeyTransfer(h, table, 3, kKindAll), 1);
    EXPECT_EQ(CatNos(h), (std::vector<std::string>{"100", "102", "101"}));
    EXPECT_EQ(c.Cell(1, 0), 3);
    EXPECT_EQ(c.Cell(2, 0), 0);
}

TEST_F(KeyTransferTest, EntriesBeyondTheTableKeepTheirPlaces) {
    TestChart c = MakeChart(3, 1, 3);
    c.SetCell(2, 0, 3);
    const std::int32_t table[2] = {2, 1};
    ASSERT_EQ(KeyTransfer(c.Header(), table, 2, kKindAll), 1);
    EXPECT_EQ(CatNos(c.Header()), (std::vector<std::string>{"101", "100", "102"}));
    EXPECT_EQ(c.Cell(2, 0), 3);
}

TEST_F(KeyTransferTest, EveryComponentIsRenumberedTogether) {
    TestChart c = MakeFullChart();
    TWCHEADER* h = c.Header();
    const int n = GetKeyCount(h);
    ASSERT_GE(n, 2);
    std::vector<int> before;
    for (int e = 1; e <= n; ++e) before.push_back(StitchesOf(h, e));
    std::vector<std::int32_t> table;
    for (int e = 1; e <= n; ++e) table.push_back(n + 1 - e); // reverse the key
    ASSERT_EQ(KeyTransfer(h, table.data(), n, kKindAll), 1);
    for (int e = 1; e <= n; ++e) EXPECT_EQ(StitchesOf(h, n + 1 - e), before[std::size_t(e - 1)]) << e;
}

} // namespace
