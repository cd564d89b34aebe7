#include "chart/items.h"
#include "platform/messages.h"
#include "platform/string_ids.h"
#include "threads/key.h"
#include "threads/key_symbols.h"
#include "threads/key_test_util.h"
#include "threads/key_transfer.h"

namespace {

class KeyEditTest : public KeyTest {
protected:
    HWND window = reinterpret_cast<HWND>(1);
};

// A 4-entry chart whose entries e have e cells each in row e - 1.
TestChart CountedChart() {
    TestChart c = MakeChart(4, 4, 4);
    for (int e = 1; e <= 4; ++e)
        for (int x = 0; x < e; ++x) c.SetCell(x, e - 1, static_cast<std::int16_t>(e));
    return c;
}

TEST_F(KeyEditTest, AddKeyEntryAppendsWithoutHandlesUpTo999) {
    TestChart c = MakeChart(2, 2, 2);
    KEYENTRY e = EntryOf(c.Header(), 1);
    e.hSym1 = 5;
    e.hSym5 = 9;
    EXPECT_EQ(AddKeyEntry(c.Header(), &e), 3);
    KEYENTRY added = EntryOf(c.Header(), 3);
    EXPECT_EQ(+added.hSym1, 0u);
    EXPECT_EQ(+added.hSym5, 0u);
    EXPECT_EQ(+added.wSym, +e.wSym);

    TestChart full = MakeChart(1, 1, kMaxKeyEntries);
    EXPECT_EQ(AddKeyEntry(full.Header(), &e), 0);
    EXPECT_EQ(+full->nKey, kMaxKeyEntries);
}

TEST_F(KeyEditTest, AddKeyEntryLeavesTheKeyWhenMemoryRunsOut) {
    TestChart c = MakeChart(2, 2, 50); // the block has room for exactly 51 entries
    KEYENTRY e = EntryOf(c.Header(), 1);
    ui.answers = {IDCANCEL};
    GlobalFailAfter(0);
    EXPECT_EQ(AddKeyEntry(c.Header(), &e), 0);
    GlobalFailAfter(-1);
    EXPECT_EQ(+c->nKey, 50);
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].text, twLoadStringNum(IDS_NO_MEMORY));
}

TEST_F(KeyEditTest, AddKeyEntriesInsertsDefaultEntriesWithFreshSymbols) {
    TestChart c = CountedChart();
    TWCHEADER* h = c.Header();
    ASSERT_EQ(AddKeyEntries(h, 2, 2), 1);
    EXPECT_EQ(+h->nKey, 6);
    EXPECT_EQ(CatNos(h), (std::vector<std::string>{"100", "", "", "101", "102", "103"}));
    for (int n : {2, 3}) {
        KEYENTRY e = EntryOf(h, n);
        EXPECT_EQ(+e.Thread.cType, 0);
        EXPECT_EQ(+e.Thread.cBrand, 0);
        EXPECT_EQ(+e.crColor, RGB(255, 255, 255));
        EXPECT_EQ(+e.crSymNo, 1);
        EXPECT_EQ(+e.SymStyle, 1);
    }
    // The chart's symbols are 20001-20004; the new ones are the next free ones, each different.
    EXPECT_EQ(+EntryOf(h, 2).wSym, 20005);
    EXPECT_EQ(+EntryOf(h, 3).wSym, 20006);
    EXPECT_EQ(c.Cell(0, 0), 1);
    EXPECT_EQ(c.Cell(0, 1), 4);
    EXPECT_EQ(c.Cell(3, 3), 6);
    EXPECT_EQ(GetKeyChoice(), 2);
}

TEST_F(KeyEditTest, AddKeyEntriesRefusesBadPositionsAndThe999Limit) {
    TestChart c = MakeChart(2, 2, 3);
    EXPECT_EQ(AddKeyEntries(c.Header(), 0, 1), 0);
    EXPECT_EQ(AddKeyEntries(c.Header(), 5, 1), 0);
    EXPECT_EQ(AddKeyEntries(c.Header(), 4, 0), 0);
    EXPECT_EQ(AddKeyEntries(c.Header(), 4, kMaxKeyEntries - 2), 0);
    EXPECT_EQ(+c->nKey, 3);
    EXPECT_EQ(AddKeyEntries(c.Header(), 4, kMaxKeyEntries - 3), 1);
    EXPECT_EQ(+c->nKey, kMaxKeyEntries);
}

TEST_F(KeyEditTest, AddKeyEntriesToASmallKeySelectsTheFirst) {
    TestChart c = MakeChart(2, 2, 1);
    ASSERT_EQ(AddKeyEntries(c.Header(), 2, 3), 1);
    EXPECT_EQ(GetKeyChoice(), 1);
}

TEST_F(KeyEditTest, DeleteKeyEntryMovesTheSelection) {
    TestChart c = MakeChart(2, 2, 4);
    TWCHEADER* h = c.Header();
    SelectKeyChoice(h, 3);
    ASSERT_EQ(DeleteKeyEntry(h, 0), 1);
    EXPECT_EQ(GetKeyChoice(), 2);
    EXPECT_EQ(CatNos(h), (std::vector<std::string>{"101", "102", "103"}));
    ASSERT_EQ(DeleteKeyEntry(h, 1), 1);
    EXPECT_EQ(GetKeyChoice(), 1); // the selected entry itself went
    EXPECT_EQ(DeleteKeyEntry(h, 2), 0);
    EXPECT_EQ(DeleteKeyEntry(h, -1), 0);
    ASSERT_EQ(DeleteKeyEntry(h, 1), 1);
    ASSERT_EQ(DeleteKeyEntry(h, 0), 1);
    EXPECT_EQ(GetKeyChoice(), 0);
    EXPECT_EQ(+h->nKey, 0);
}

TEST_F(KeyEditTest, DeletingAUsedEntryAsksAndNoKeepsAndRenumbersIt) {
    TestChart c = CountedChart();
    TWCHEADER* h = c.Header();
    c.SetCell(0, 0, 0); // entry 1 now unused
    SelectKeyChoice(h, 3);
    ui.answers = {IDNO};
    EXPECT_EQ(DeleteKeyEntriesPlus(window, h, 1, 2), 1);
    EXPECT_EQ(GetKeyChoice(), 2); // still on thread "102"
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].text, FormatNumbered(IDS_KEY_DELETE_USED, {Arg(2u), Arg(2u)}));
    EXPECT_EQ(ui.boxes[0].flags & MB_TYPEMASK, MB_YESNO);
    EXPECT_EQ(CatNos(h), (std::vector<std::string>{"101", "102", "103"}));
    EXPECT_EQ(c.Cell(0, 1), 1);
    EXPECT_EQ(c.Cell(2, 3), 3);
}

TEST_F(KeyEditTest, DeletingAUsedEntryWithYesDropsItsStitches) {
    TestChart c = CountedChart();
    TWCHEADER* h = c.Header();
    AddBackstitchRecord(h, Line(3, 0, 0, 2, 2));
    ui.answers = {IDYES};
    EXPECT_EQ(DeleteKeyEntriesPlus(window, h, 3, 3), 1);
    EXPECT_EQ(+h->nKey, 3);
    EXPECT_EQ(c.Cell(0, 2), 0);
    EXPECT_EQ(c.Cell(0, 3), 3);
    EXPECT_TRUE(Backstitches(h).empty());
    EXPECT_EQ(FormatNumbered(IDS_KEY_DELETE_USED, {Arg(4u), Arg(3u)}), ui.boxes.at(0).text);
}

TEST_F(KeyEditTest, DeletingNothingChangesNothing) {
    TestChart c = CountedChart();
    ui.answers = {IDNO, IDNO};
    EXPECT_EQ(DeleteKeyEntriesPlus(window, c.Header(), 1, 2), 0);
    EXPECT_EQ(+c->nKey, 4);
    EXPECT_EQ(DeleteKeyEntriesPlus(window, c.Header(), 3, 2), 0);
    EXPECT_EQ(DeleteKeyEntriesPlus(window, c.Header(), 0, 2), 0);
    EXPECT_EQ(DeleteKeyEntriesPlus(window, c.Header(), 4, 5), 0);
    EXPECT_EQ(ui.boxes.size(), 2u);
}

TEST_F(KeyEditTest, MergeWithoutRemovalLeavesTheEmptiedEntry) {
    TestChart c = CountedChart();
    TWCHEADER* h = c.Header();
    AddBackstitchRecord(h, Line(2, 0, 0, 2, 2));
    ASSERT_EQ(MergeKeyEntry(h, 2, 4, kKindStitches), 1);
    EXPECT_EQ(+h->nKey, 4);
    EXPECT_EQ(CatNos(h), (std::vector<std::string>{"100", "101", "102", "103"}));
    EXPECT_EQ(c.Cell(0, 1), 4);
    EXPECT_EQ(c.Cell(1, 1), 4);
    EXPECT_EQ(Backstitches(h).at(0).wKeyNo, 2); // not a selected kind
    EXPECT_EQ(StitchesOf(h, 2), 1);
}

TEST_F(KeyEditTest, MergeWithRemovalRenumbersAndFollowsTheSelection) {
    TestChart c = CountedChart();
    TWCHEADER* h = c.Header();
    SelectKeyChoice(h, 2);
    ASSERT_EQ(MergeKeyEntry(h, 2, 4, kKindAll | kMergeDeleteEntry), 1);
    EXPECT_EQ(CatNos(h), (std::vector<std::string>{"100", "102", "103"}));
    EXPECT_EQ(c.Cell(0, 1), 3); // entry 2's cells are now the old entry 4's, renumbered to 3
    EXPECT_EQ(c.Cell(0, 2), 2);
    EXPECT_EQ(StitchesOf(h, 3), 6);
    EXPECT_EQ(GetKeyChoice(), 3);
}

TEST_F(KeyEditTest, MergeIntoAnEarlierEntryWithRemoval) {
    TestChart c = CountedChart();
    TWCHEADER* h = c.Header();
    SelectKeyChoice(h, 4);
    ASSERT_EQ(MergeKeyEntry(h, 3, 1, kKindAll | kMergeDeleteEntry), 1);
    EXPECT_EQ(CatNos(h), (std::vector<std::string>{"100", "101", "103"}));
    EXPECT_EQ(StitchesOf(h, 1), 4);
    EXPECT_EQ(GetKeyChoice(), 3);
}

TEST_F(KeyEditTest, MergeWithRemovalDropsTheKindsNotSelected) {
    TestChart c = CountedChart();
    TWCHEADER* h = c.Header();
    AddBackstitchRecord(h, Line(2, 0, 0, 2, 2));
    AddBackstitchRecord(h, Line(1, 0, 2, 2, 2));
    ASSERT_EQ(MergeKeyEntry(h, 2, 1, kKindStitches | kMergeDeleteEntry), 1);
    auto lines = Backstitches(h);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(+lines[0].wKeyNo, 1);
    EXPECT_EQ(StitchesOf(h, 1), 1 + 2 + 1);
}

TEST_F(KeyEditTest, MergeOptionsAllowRemovalOnlyWhenEveryUsedKindMoves) {
    TestChart c = CountedChart();
    TWCHEADER* h = c.Header();
    AddBackstitchRecord(h, Line(2, 0, 0, 2, 2));
    AddExtraRecord(h, Extra(kExtraFrenchKnot, 1, 1, 2));
    c.SetCell(3, 0, static_cast<std::int16_t>(kCellPartial));
    AddHalfstitchItem(h, Half(3, 3, 0, 0, 2));
    const unsigned used = GetKeyEntryKinds(h, 2);
    EXPECT_EQ(used, kKindFull | kKindHalf3 | kKindBackstitch | kKindFrenchKnot);
    EXPECT_EQ(GetKeyEntryKinds(h, 1), kKindFull);
    EXPECT_EQ(GetKeyEntryKinds(h, 5), 0u);
    EXPECT_EQ(FixMergeOptions(kKindStitches | kMergeDeleteEntry, used), kKindStitches);
    EXPECT_EQ(FixMergeOptions(kKindAll | kMergeDeleteEntry, used), kKindAll | kMergeDeleteEntry);
    EXPECT_EQ(FixMergeOptions(kKindFull | kMergeDeleteEntry, kKindFull), kKindFull | kMergeDeleteEntry);
}

TEST_F(KeyEditTest, MergeRefusesOutOfRangeAndAcceptsItself) {
    TestChart c = CountedChart();
    EXPECT_EQ(MergeKeyEntry(c.Header(), 0, 1, kKindAll), 0);
    EXPECT_EQ(MergeKeyEntry(c.Header(), 1, 5, kKindAll), 0);
    EXPECT_EQ(MergeKeyEntry(c.Header(), 2, 2, kKindAll | kMergeDeleteEntry), 1);
    EXPECT_EQ(+c->nKey, 4);
    EXPECT_EQ(StitchesOf(c.Header(), 2), 2);
}

TEST_F(KeyEditTest, MoveKeyEntryShiftsTheOthersAndKeepsTheSelectedThread) {
    TestChart c = CountedChart();
    TWCHEADER* h = c.Header();
    SelectKeyChoice(h, 2);
    ASSERT_EQ(MoveKeyEntry(h, 1, 3), 1);
    EXPECT_EQ(CatNos(h), (std::vector<std::string>{"101", "102", "100", "103"}));
    EXPECT_EQ(c.Cell(0, 0), 3);
    EXPECT_EQ(c.Cell(0, 1), 1);
    EXPECT_EQ(GetKeyChoice(), 1);
    ASSERT_EQ(MoveKeyEntry(h, 4, 1), 1);
    EXPECT_EQ(CatNos(h), (std::vector<std::string>{"103", "101", "102", "100"}));
    EXPECT_EQ(c.Cell(3, 3), 1);
    EXPECT_EQ(GetKeyChoice(), 2);
    EXPECT_EQ(MoveKeyEntry(h, 2, 2), 1);
    EXPECT_EQ(MoveKeyEntry(h, 2, 5), 0);
    EXPECT_EQ(CatNos(h), (std::vector<std::string>{"103", "101", "102", "100"}));
}

TEST_F(KeyEditTest, SwapExchangesEntriesAndStitchesAndMarksTheChart) {
    TestChart c = CountedChart();
    TWCHEADER* h = c.Header();
    SelectKeyChoice(h, 4);
    ASSERT_EQ(SwapKeyEntries(h, 1, 4), 1);
    EXPECT_EQ(CatNos(h), (std::vector<std::string>{"103", "101", "102", "100"}));
    EXPECT_EQ(StitchesOf(h, 1), 4);
    EXPECT_EQ(StitchesOf(h, 4), 1);
    EXPECT_EQ(GetKeyChoice(), 1);
    EXPECT_EQ(+g_keyHookLog.modified, 1);
    EXPECT_EQ(SwapKeyEntries(h, 1, 0), 0);
    EXPECT_EQ(+g_keyHookLog.modified, 1);
}

TEST_F(KeyEditTest, CopyKeyEntryOverwritesWithoutHandles) {
    TestChart c = CountedChart();
    TWCHEADER* h = c.Header();
    {
        GlobalLockGuard<KEYENTRY> key(h->hKey);
        key[0].hSym2 = 12;
        key[2].hSym1 = 13;
    }
    ASSERT_EQ(CopyKeyEntry(h, 1, 3), 1);
    EXPECT_EQ(CatNoOf(h, 3), "100");
    EXPECT_EQ(+EntryOf(h, 3).hSym2, 0u);
    EXPECT_EQ(g_keyHookLog.released, std::vector<std::uint32_t>{13});
    EXPECT_EQ(StitchesOf(h, 3), 3);
    EXPECT_EQ(CopyKeyEntry(h, 1, 9), 0);
}

TEST_F(KeyEditTest, ReplacingWithTheSameEntryAsksNothing) {
    TestChart c = CountedChart();
    KEYENTRY e = EntryOf(c.Header(), 2);
    e.hSym1 = 4; // handles are not part of the comparison
    EXPECT_EQ(ReplaceKeyEntry(window, c.Header(), 2, &e), 0);
    EXPECT_TRUE(ui.boxes.empty());
}

TEST_F(KeyEditTest, ReplacingWithAnotherEntrysThreadAsksWithItsNumber) {
    TestChart c = CountedChart();
    TWCHEADER* h = c.Header();
    KEYENTRY e = EntryOf(h, 2);
    KEYENTRY other = EntryOf(h, 4);
    std::memcpy(e.Thread.CatNo, other.Thread.CatNo, 8);
    e.crColor = other.crColor;
    ui.answers = {IDNO};
    EXPECT_EQ(ReplaceKeyEntry(window, h, 2, &e), 0);
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].text, FormatNumbered(IDS_KEY_SAME_THREAD, {Arg(4u)}));
    EXPECT_EQ(CatNoOf(h, 2), "101");

    ui.answers = {IDYES};
    EXPECT_EQ(ReplaceKeyEntry(window, h, 2, &e), 1);
    EXPECT_EQ(CatNoOf(h, 2), "103");
    EXPECT_EQ(StitchesOf(h, 2), 2);
}

TEST_F(KeyEditTest, ReplacingWithAnotherEntrysSymbolAsks4481) {
    TestChart c = CountedChart();
    TWCHEADER* h = c.Header();
    KEYENTRY e = EntryOf(h, 1);
    KEYENTRY other = EntryOf(h, 3);
    e.wSym = other.wSym;
    e.crSymNo = other.crSymNo;
    ui.answers = {IDYES};
    EXPECT_EQ(ReplaceKeyEntry(window, h, 1, &e), 1);
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].text, FormatNumbered(IDS_KEY_SAME_SYMBOL, {Arg(3u)}));
    EXPECT_EQ(+EntryOf(h, 1).wSym, +other.wSym);
}

TEST_F(KeyEditTest, ReplacingWithoutAWindowAsksNothingAndFixesTheStyle) {
    TestChart c = CountedChart();
    TWCHEADER* h = c.Header();
    KEYENTRY e = EntryOf(h, 4);
    e.Thread.cType = 1; // a thread type that does not allow style 9
    e.cStitchStyle = 9;
    e.wSym = 20400;
    EXPECT_EQ(ReplaceKeyEntry(nullptr, h, 1, &e), 1);
    EXPECT_TRUE(ui.boxes.empty());
    EXPECT_EQ(+EntryOf(h, 1).cStitchStyle, 0);
    EXPECT_EQ(ReplaceKeyEntry(nullptr, h, 0, &e), 0);
    EXPECT_EQ(ReplaceKeyEntry(nullptr, h, 5, &e), 0);
}

TEST_F(KeyEditTest, QueriesFindColoursEntriesAndSymbolColours) {
    TestChart c = CountedChart();
    TWCHEADER* h = c.Header();
    KEYENTRY third = EntryOf(h, 3);
    EXPECT_EQ(MatchColorToKey(h, +third.crColor), 3);
    EXPECT_EQ(MatchColorToKey(h, RGB(1, 2, 3)), 0);
    EXPECT_EQ(MatchEntryToKey(h, &third), 3);
    third.hSym4 = 1; // all 42 bytes count
    EXPECT_EQ(MatchEntryToKey(h, &third), 0);
    // The chart's entries have symbol colours 1, 2, 3, 4; entry 4 loses its stitches.
    EXPECT_EQ(GetSymColorQty(h), 4);
    for (int x = 0; x < 4; ++x) c.SetCell(x, 3, 0);
    EXPECT_EQ(GetSymColorQty(h), 3);
    TestChart empty = MakeChart(1, 1, 0);
    EXPECT_EQ(GetSymColorQty(empty.Header()), 0);
}

TEST_F(KeyEditTest, SymbolColoursConvertBothWays) {
    EXPECT_EQ(GetcrSym(1), 0x000000u);
    EXPECT_EQ(GetcrSym(2), 0x0000FFu);
    EXPECT_EQ(GetcrSym(3), 0x00FF00u);
    EXPECT_EQ(GetcrSym(4), 0xFF0000u);
    for (int n = 1; n <= 4; ++n) EXPECT_EQ(GetcrSymNo(GetcrSym(n)), n);
    EXPECT_EQ(GetcrSymNo(0x123456), 0);
}

TEST_F(KeyEditTest, DefaultEntriesAndEntryComparisons) {
    KEYENTRY e;
    twGetDefaultKeyEntry(&e);
    EXPECT_EQ(+e.Thread.cType, twGetDefaultThreadType());
    EXPECT_EQ(+e.Thread.cBrand, twGetDefaultThreadBrand());
    EXPECT_EQ(+e.crColor, 0xFFFFFFu);
    EXPECT_EQ(+e.wSym, 0);
    EXPECT_EQ(+e.crSymNo, 1);
    EXPECT_EQ(+e.SymStyle, 1);
    EXPECT_EQ(+e.Thread.CatNo[0], 0);

    TestChart c = MakeChart(1, 1, 1);
    c->cThreadType = 7;
    c->cThreadBrand = 9;
    GetChartDefaultKeyEntry(c.Header(), &e);
    EXPECT_EQ(+e.Thread.cType, 7);
    EXPECT_EQ(+e.Thread.cBrand, 9);
    e.Thread.cType = 3;
    SetChartDefaultKeyEntry(c.Header(), &e);
    EXPECT_EQ(+c->cThreadType, 3);

    KEYENTRY a = EntryOf(c.Header(), 1), b = a;
    std::memcpy(b.Thread.CatNo, "100\0junk", 8); // bytes after the end do not count
    EXPECT_TRUE(IsKeyEntryThreadSame(&a, &b));
    b.cStitchStyle = 2;
    EXPECT_FALSE(IsKeyEntryThreadSame(&a, &b));
    EXPECT_TRUE(IsKeyEntrySymbolSame(&a, &b));
    b.FrenchKnotStyle = 1;
    EXPECT_FALSE(IsKeyEntrySymbolSame(&a, &b));
}

TEST_F(KeyEditTest, SelectionStaysInsideTheKey) {
    TestChart c = MakeChart(1, 1, 3);
    EXPECT_EQ(SelectKeyChoice(c.Header(), 4), 0);
    EXPECT_EQ(SelectKeyChoice(c.Header(), 0), 0);
    EXPECT_EQ(SelectKeyChoice(c.Header(), 3), 1);
    EXPECT_EQ(GetKeyChoice(), 3);
    EXPECT_EQ(SetKeyChoice(c.Header(), 9), 3);
    EXPECT_EQ(SetKeyChoice(c.Header(), -2), 1);
    ClearKey(c.Header());
    EXPECT_EQ(GetKeyChoice(), 0);
    EXPECT_EQ(+c->nKey, 0);
    EXPECT_EQ(+c->hKey, 0u);
}

TEST_F(KeyEditTest, HandlesAreMadeOnDemandAndReleased) {
    TestChart c = MakeChart(1, 1, 2);
    TWCHEADER* h = c.Header();
    EXPECT_EQ(InitializeKeyHandle(h, 0), 0); // nobody makes drawings: handles stay 0
    EXPECT_EQ(+EntryOf(h, 1).hSym1, 0u);
    KeyViewHooks hooks = GetKeyViewHooks();
    hooks.makeHandles = [](const TWCHEADER*, int index, KEYENTRY* e) {
        ++g_keyHookLog.made;
        e->hSym1 = std::uint32_t(100 + index);
        return 1;
    };
    SetKeyViewHooks(hooks);
    EXPECT_EQ(InitializeKeyHandle(h, 1), 1);
    EXPECT_EQ(InitializeKeyHandle(h, 1), 1);
    EXPECT_EQ(+g_keyHookLog.made, 1);
    EXPECT_EQ(+EntryOf(h, 2).hSym1, 101u);
    EXPECT_EQ(InitializeKeyHandle(h, 2), 0);
    EXPECT_EQ(ReplaceKeyHandle(h, 1), 1);
    EXPECT_EQ(g_keyHookLog.released, std::vector<std::uint32_t>{101});
    ResetKeyHandle(h, 1);
    EXPECT_EQ(+EntryOf(h, 2).hSym1, 0u);
    EXPECT_EQ(g_keyHookLog.released.size(), 1u);
    InitializeKeyHandle(h, 0);
    ReleaseKeyHandles(h);
    EXPECT_EQ(g_keyHookLog.released, (std::vector<std::uint32_t>{101, 100}));
    EXPECT_EQ(+g_keyHookLog.sharedReleased, 1);
}

} // namespace
