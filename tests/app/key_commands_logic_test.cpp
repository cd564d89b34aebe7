/*
 * Exercises the key-editing logic behind the key dialogs without any window. It covers which key
 * commands are enabled for a chart and selection, a fingerprint that shows when a chart's content
 * changed, and the per-entry information table. It also covers the brand and type lists offered in
 * pickers, range lookups, and the edits that add, merge and recolour entries. Each test builds
 * charts with MakeChart, edits them through helper accessors and checks the results. The fixture
 * loads the language and startup libraries before each test and frees them after, so string and
 * thread-library lookups work inside every test.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <utility>

#include "app/key_commands_logic.h"
#include "chart/document.h"
#include "chart/items.h"
#include "platform/messages.h"
#include "platform/string_ids_key.h"
#include "resources/library.h"
#include "threads/key_test_util.h"
#include "threads/key_transfer.h"
#include "threads/quantity.h"
#include "threads/thread_lib.h"
#include "threads/thread_types.h"

namespace {

// Adds library loading around KeyTest's own set-up, since the thread ranges, brand words and
// dialog strings these tests read come from those libraries.
class KeyCommandsLogic : public KeyTest {
protected:
    void SetUp() override {
        KeyTest::SetUp();
        // Language library 1 must load or the test stops, because every text comparison below
        // depends on its strings; the startup libraries are loaded after it.
        ASSERT_TRUE(TW_LoadLanguageLibraries(1));
        TW_LoadStartupLibraries();
    }
    void TearDown() override {
        // Frees the libraries before the base tear-down runs, reversing the set-up order.
        TW_FreeLibraries();
        KeyTest::TearDown();
    }
};

// Builds a PickedThread from plain values; the catalogue number goes through StringToCatNo so it
// is stored in the same form the code under test uses.
PickedThread Thread(int brand, int type, const std::string& catNo, COLORREF colour) {
    PickedThread t;
    t.brand = brand;
    t.type = type;
    StringToCatNo(t.catNo, catNo);
    t.colour = colour;
    return t;
}

TEST_F(KeyCommandsLogic, CommandsNeedAChartAndEnoughEntries) {
    // With no chart, even adding an entry is refused, whatever the selection.
    EXPECT_FALSE(IsKeyCommandEnabled(kCmdAddKeyEntry, nullptr, 0));
    EXPECT_FALSE(IsKeyCommand(602)) << "the symbol picker waits for symbol drawing";
    EXPECT_FALSE(IsKeyCommand(5011));
    EXPECT_FALSE(IsKeyCommand(624));

    // On a chart with no key entries, the commands that create, load or only report entries are
    // enabled, and every command that acts on a chosen entry or compares entries is not.
    TestChart empty = MakeChart(3, 3, 0);
    for (unsigned c : {kCmdKeyInfo, kCmdAddKeyEntry, kCmdAddEntries, kCmdTidyKey, kCmdSavePalette,
                       kCmdLoadPalette, kCmdDefaultBrand})
        EXPECT_TRUE(IsKeyCommandEnabled(c, empty.Header(), 0)) << c;
    for (unsigned c : {kCmdThreadColour, kCmdStitchStyle, kCmdDeleteEntry, kCmdMoveEntry, kCmdSwapEntries,
                       kCmdMergeEntries, kCmdMergeSeveral, kCmdCopyEntry, kCmdMatchColours, kCmdOrderKey,
                       kCmdMatchSymbols, kCmdThreadColours})
        EXPECT_FALSE(IsKeyCommandEnabled(c, empty.Header(), 0)) << c;

    // With one entry, commands on the selected entry need the choice to be 1; commands needing a
    // second entry, and ordering, stay off, while matching symbols needs no selection at all.
    TestChart one = MakeChart(3, 3, 1);
    EXPECT_TRUE(IsKeyCommandEnabled(kCmdThreadColour, one.Header(), 1));
    EXPECT_TRUE(IsKeyCommandEnabled(kCmdDeleteEntry, one.Header(), 1));
    EXPECT_FALSE(IsKeyCommandEnabled(kCmdDeleteEntry, one.Header(), 0)) << "nothing selected";
    EXPECT_FALSE(IsKeyCommandEnabled(kCmdSwapEntries, one.Header(), 1)) << "a second entry is needed";
    EXPECT_FALSE(IsKeyCommandEnabled(kCmdOrderKey, one.Header(), 1));
    EXPECT_TRUE(IsKeyCommandEnabled(kCmdMatchSymbols, one.Header(), 0));

    TestChart two = MakeChart(3, 3, 2);
    for (unsigned c : {kCmdMoveEntry, kCmdSwapEntries, kCmdMergeEntries, kCmdMergeSeveral, kCmdCopyEntry})
        EXPECT_TRUE(IsKeyCommandEnabled(c, two.Header(), 2)) << c;
    // A choice left beyond the key (after an undo shortened it) selects nothing.
    EXPECT_FALSE(IsKeyCommandEnabled(kCmdThreadColour, two.Header(), 3));
    // A negative choice is refused just like a choice past the end of the key.
    EXPECT_FALSE(IsKeyCommandEnabled(kCmdDeleteEntry, two.Header(), -1));

    // A key already holding kMaxKeyEntries entries refuses both ways of adding more.
    TestChart full = MakeChart(1, 1, kMaxKeyEntries);
    EXPECT_FALSE(IsKeyCommandEnabled(kCmdAddKeyEntry, full.Header(), 1));
    EXPECT_FALSE(IsKeyCommandEnabled(kCmdAddEntries, full.Header(), 1));
    EXPECT_TRUE(IsKeyCommandEnabled(kCmdDeleteEntry, full.Header(), 999));

    // Of these three commands, only loading a palette alters the chart; showing information and
    // saving a palette only read it.
    EXPECT_FALSE(KeyCommandChangesChart(kCmdKeyInfo));
    EXPECT_FALSE(KeyCommandChangesChart(kCmdSavePalette));
    EXPECT_TRUE(KeyCommandChangesChart(kCmdLoadPalette));
}

TEST_F(KeyCommandsLogic, FingerprintSeesEveryChangeButNotHandles) {
    TestChart c = MakeChart(4, 3, 3);
    TWCHEADER* h = c.Header();
    // The fingerprint is a 64-bit value computed from the chart's content, so two calls on an
    // unchanged chart must agree.
    const std::uint64_t start = KeyChartFingerprint(h);
    EXPECT_EQ(KeyChartFingerprint(h), start);

    // Drawing handles and the numbers of the blocks are not the chart.
    KEYENTRY e = EntryOf(h, 2);
    // Only symbol drawing handles of entry 2 change here, and the value stays equal.
    e.hSym1 = 77;
    e.hSym4 = 78;
    SetEntry(h, 2, e);
    EXPECT_EQ(KeyChartFingerprint(h), start);
    // The copy holds the same content in fresh memory blocks, so its hKey differs while its
    // fingerprint matches.
    TestChart copy(twCopyTwc(h, kImportClearView, false));
    ASSERT_TRUE(copy);
    EXPECT_NE(copy->hKey, h->hKey);
    EXPECT_EQ(KeyChartFingerprint(copy.Header()), start);

    // From here each step changes one more part of the chart and compares against the value after
    // the previous step. This shows that cells, colour, brand, half stitches, extras, backstitches
    // and symbol number each feed the value on their own.
    c.SetCell(3, 2, 1);
    const std::uint64_t cell = KeyChartFingerprint(h);
    EXPECT_NE(cell, start);
    SetColour(h, 1, RGB(1, 2, 3));
    const std::uint64_t colour = KeyChartFingerprint(h);
    EXPECT_NE(colour, cell);
    h->cThreadBrand = 6;
    const std::uint64_t brand = KeyChartFingerprint(h);
    EXPECT_NE(brand, colour);
    AddHalfstitchItem(h, Half(1, 0, 0, 2));
    const std::uint64_t half = KeyChartFingerprint(h);
    EXPECT_NE(half, brand);
    AddExtraRecord(h, Extra(kExtraFrenchKnot, 1, 1, 3));
    const std::uint64_t knot = KeyChartFingerprint(h);
    EXPECT_NE(knot, half);
    AddBackstitchRecord(h, Line(1, 0, 0, 2, 2));
    const std::uint64_t line = KeyChartFingerprint(h);
    EXPECT_NE(line, knot);
    KEYENTRY s = EntryOf(h, 3);
    s.wSym = 20400;
    SetEntry(h, 3, s);
    EXPECT_NE(KeyChartFingerprint(h), line);
    // A damaged count that claims more records than the block holds reads only what is there.
    h->nBackstitches = 60000;
    // Only that the call completes is checked; its result is not compared.
    KeyChartFingerprint(h);
    // A null chart still yields a value, and the same one every time.
    EXPECT_EQ(KeyChartFingerprint(nullptr), KeyChartFingerprint(nullptr));
}

TEST_F(KeyCommandsLogic, KeyInformationCountsAndSkeins) {
    // Ten by ten cells on a chart whose count is set to 14 to the inch.
    TestChart c = MakeChart(10, 10, 3);
    TWCHEADER* h = c.Header();
    h->fCountX = h->fCountY = static_cast<float>(CountFromPerInch(14.0));
    // Entry 1: 60 cells; entry 2: nothing; entry 3: a French knot and a backstitch.
    for (int i = 0; i < 60; ++i) c.SetCell(i % 10, i / 10, 1);
    AddExtraRecord(h, Extra(kExtraFrenchKnot, 1, 1, 3));
    AddBackstitchRecord(h, Line(3, 0, 0, 4, 0));
    KEYENTRY three = EntryOf(h, 3);
    three.Thread.cBrand = 199; // no word
    three.Thread.cType = 0;
    // Clearing all 8 bytes of the catalogue number leaves entry 3 with no number, which the table
    // shows as empty text.
    std::memset(three.Thread.CatNo, 0, 8);
    SetEntry(h, 3, three);

    const KeyInfo info = GetKeyInfo(h);
    ASSERT_EQ(info.rows.size(), 3u);
    // used counts the entries with any stitch, here 1 and 3; total adds entry 1's 60 cells to
    // entry 3's knot and backstitch, giving 62.
    EXPECT_EQ(info.used, 2);
    EXPECT_EQ(info.total, 62u);
    EXPECT_NEAR(info.countPerInch, 14.0, 1e-4);
    EXPECT_EQ(info.rows[0].entry, 1);
    EXPECT_EQ(info.rows[0].catNo, "100");
    std::string dmc;
    twThreadBrandWordToStr(2, dmc);
    EXPECT_EQ(info.rows[0].brand, dmc);
    EXPECT_EQ(info.rows[0].stitches, 60u);
    // The expected skein text is computed through the same quantity functions for brand 2, type 1,
    // the chart's mean count and 60 stitches, so the test checks the wiring rather than a fixed
    // figure.
    const double qty = RoundSkeinQtyTenths(GetSkeinQty(2, 1, GetChartMeanCount(h), 0, 0, 60));
    EXPECT_EQ(info.rows[0].skeins, SkeinQtyText(60, qty, false));
    EXPECT_FALSE(info.rows[0].skeins.empty());
    EXPECT_EQ(info.rows[1].stitches, 0u);
    EXPECT_EQ(info.rows[1].skeins, "") << "an unused entry needs nothing";
    // Brand 199 has no word, so its digits are shown; type 0 and the cleared number give empty
    // text.
    EXPECT_EQ(info.rows[2].brand, "199");
    EXPECT_EQ(info.rows[2].type, "");
    EXPECT_EQ(info.rows[2].catNo, "");
    EXPECT_EQ(info.rows[2].stitches, 2u);
    EXPECT_EQ(info.rows[2].frenchKnots, 1u);

    // Both an empty key and a null chart produce no rows.
    TestChart empty = MakeChart(2, 2, 0);
    EXPECT_TRUE(GetKeyInfo(empty.Header()).rows.empty());
    EXPECT_TRUE(GetKeyInfo(nullptr).rows.empty());
}

TEST_F(KeyCommandsLogic, PickersOfferTheRulesThenTheLibrary) {
    // rules is the brand list that the combo rules give for these flags; the picker list must
    // start with exactly that list before adding library brands.
    const std::vector<int> rules = GetThreadBrandComboCodes(kPickGenericThread | kPickThreads | kPickBeads);
    const std::vector<int> brands = PickerBrandCodes(kPickGenericThread | kPickThreads | kPickBeads, 0);
    ASSERT_GE(brands.size(), rules.size());
    EXPECT_TRUE(std::equal(rules.begin(), rules.end(), brands.begin())) << "the rules' order comes first";
    // Each of brands 1, 6 and 23 must appear somewhere in the combined list.
    for (int b : {1, 6, 23}) EXPECT_NE(std::find(brands.begin(), brands.end(), b), brands.end()) << b;
    EXPECT_EQ(std::count(brands.begin(), brands.end(), 2), 1) << "no brand twice";
    // Beads are not offered where only threads are picked.
    const std::vector<int> threadsOnly = PickerBrandCodes(kPickThreads, 0);
    EXPECT_EQ(std::find(threadsOnly.begin(), threadsOnly.end(), 23), threadsOnly.end());

    // A current brand outside the lists is appended at the end, so the entry can keep it.
    const std::vector<int> withCurrent = PickerBrandCodes(kPickThreads, 77);
    EXPECT_EQ(withCurrent.back(), 77) << "the entry's own brand can be kept";
    // Unlike 77, these values are never appended as a current brand.
    for (int odd : {0, 253, 254, 300}) {
        const std::vector<int> v = PickerBrandCodes(kPickThreads, odd);
        EXPECT_EQ(std::find(v.begin(), v.end(), odd), v.end()) << odd;
    }

    // For brand 2 the picker adds nothing to the rules' type list, so the two lists are equal.
    const std::vector<int> dmcRules = GetThreadTypeComboCodes(kPickThreads, 2);
    const std::vector<int> dmc = PickerTypeCodes(kPickThreads, 2, 0);
    EXPECT_EQ(dmc, dmcRules) << "DMC's ranges are all among its listed types";
    const std::vector<int> anchor = PickerTypeCodes(kPickThreads, 1, 0);
    EXPECT_NE(std::find(anchor.begin(), anchor.end(), 1), anchor.end());
    const std::vector<int> hama = PickerTypeCodes(kPickThreads | kPickBeads, 23, 0);
    EXPECT_NE(std::find(hama.begin(), hama.end(), 212), hama.end());
    // A current type of 199 is appended after brand 2's types, in the same way as a brand.
    EXPECT_EQ(PickerTypeCodes(kPickThreads, 2, 199).back(), 199);
    // Brand 0 gives empty text, while numbers without a word, such as type 251 and brand 199, come
    // back as their digits.
    EXPECT_EQ(BrandWordOrNumber(0), "");
    EXPECT_EQ(TypeWordOrNumber(251), "251");
    EXPECT_EQ(BrandWordOrNumber(199), "199");
}

TEST_F(KeyCommandsLogic, RangeThreadsAndTypedNumbers) {
    // The range's CSV lives in the source tree, so the test is skipped when MQ_SOURCE_DIR is unset
    // or empty.
    const char* source = std::getenv("MQ_SOURCE_DIR");
    if (!source || !*source) GTEST_SKIP() << "set MQ_SOURCE_DIR to the source tree";
    std::ifstream csv(std::string(source) + "/resources/threads/dmc_stranded_cotton.csv");
    int lines = -1; // the heading
    // Counting non-empty lines from -1 gives the number of threads in the file, and
    // RangeThreads(2, 1) must return exactly that many.
    for (std::string line; std::getline(csv, line);)
        if (!line.empty()) ++lines;
    const std::vector<PickedThread> dmc = RangeThreads(2, 1);
    ASSERT_EQ(static_cast<int>(dmc.size()), lines);
    EXPECT_EQ(CatNoToString(dmc[0].catNo), "B5200");
    EXPECT_EQ(dmc[0].colour, RGB(255, 255, 255));
    EXPECT_EQ(dmc[0].brand, 2);
    EXPECT_EQ(dmc[0].type, 1);
    // An unknown brand gives an empty range rather than a failure.
    EXPECT_TRUE(RangeThreads(99, 1).empty());

    PickedThread t;
    // The lookup ignores case: lower-case input finds the entry, and t receives the catalogue
    // number as the range spells it, together with its colour.
    ASSERT_TRUE(FindRangeThread(2, 1, "blanc", &t));
    EXPECT_EQ(CatNoToString(t.catNo), "Blanc") << "the range's spelling";
    EXPECT_EQ(t.colour, RGB(252, 251, 248));
    EXPECT_FALSE(FindRangeThread(2, 1, "nothing", &t));
    // Empty text finds nothing.
    EXPECT_FALSE(FindRangeThread(2, 1, "", &t));
    EXPECT_FALSE(FindRangeThread(2, 1, "123456789", &t)) << "longer than a catalogue number";
    EXPECT_FALSE(FindRangeThread(99, 1, "Blanc", &t));
}

TEST_F(KeyCommandsLogic, WithThreadKeepsTheSymbolAndFixesTheStyle) {
    // The entry carries a symbol, a symbol number, a bead style and a bead type; WithThread must
    // replace the thread, keep the symbol and fix the style.
    KEYENTRY e{};
    e.wSym = 20033;
    e.crSymNo = 3;
    e.cStitchStyle = 9; // a bead's style
    e.Thread.cType = 212;
    const KEYENTRY fresh = WithThread(e, Thread(2, 1, "310", RGB(0, 0, 0)));
    EXPECT_EQ(+fresh.Thread.cBrand, 2);
    EXPECT_EQ(+fresh.Thread.cType, 1);
    EXPECT_EQ(CatNoToString(fresh.Thread.CatNo), "310");
    EXPECT_EQ(+fresh.wSym, 20033);
    EXPECT_EQ(+fresh.crSymNo, 3);
    EXPECT_EQ(+fresh.cStitchStyle, 0) << "a thread cannot keep a bead's style";
    // Values beyond a byte are brought into range: brand 900 is stored as 255 and type -4 as 0.
    const KEYENTRY odd = WithThread(e, Thread(900, -4, "", 0xFF123456));
    EXPECT_EQ(+odd.Thread.cBrand, 255);
    EXPECT_EQ(+odd.Thread.cType, 0);
    EXPECT_EQ(+odd.crColor, 0x123456u) << "the top byte of a colour is always 0";
}

TEST_F(KeyCommandsLogic, AddThreadKeyEntryTakesAFreeSymbolAndIsSelected) {
    TestChart c = MakeChart(2, 2, 2); // symbols 20001 and 20002
    TWCHEADER* h = c.Header();
    // The new entry goes after the two existing ones as entry 3, takes 20003 as the first symbol
    // not in use with symbol number 1, and becomes the key choice.
    ASSERT_EQ(AddThreadKeyEntry(h, Thread(1, 1, "403", RGB(1, 1, 1))), 3);
    const KEYENTRY e = EntryOf(h, 3);
    EXPECT_EQ(CatNoOf(h, 3), "403");
    EXPECT_EQ(+e.Thread.cBrand, 1);
    EXPECT_EQ(+e.wSym, 20003);
    EXPECT_EQ(+e.crSymNo, 1);
    EXPECT_EQ(GetKeyChoice(), 3);

    TestChart full = MakeChart(1, 1, kMaxKeyEntries);
    // A full key or a null chart returns 0, meaning no entry was added.
    EXPECT_EQ(AddThreadKeyEntry(full.Header(), Thread(1, 1, "403", 0)), 0);
    EXPECT_EQ(AddThreadKeyEntry(nullptr, Thread(1, 1, "403", 0)), 0);
}

TEST_F(KeyCommandsLogic, MergeSeveralTables) {
    using T = std::vector<std::int32_t>;
    // MergeSeveralTable(count, sources, target, remove) gives one value per entry, with entry i at
    // index i - 1: its new number, negated when the entry is merged away. Merging 2 and 4 into 3
    // with removal, 1 stays 1, 3 becomes 2 because 2 goes, 5 becomes 3, and 2 and 4 point to -2,
    // the target's new number.
    EXPECT_EQ(MergeSeveralTable(5, {2, 4}, 3, true), (T{1, -2, 2, -2, 3}));
    // Merging 4 and 5 into 1, the entries before the sources keep their numbers and both sources
    // map to -1.
    EXPECT_EQ(MergeSeveralTable(5, {4, 5}, 1, true), (T{1, 2, 3, -1, -1}));
    // Merging 1 and 2 into 5, the three remaining entries close up to 1..3, so the target becomes
    // 3 and the sources map to -3.
    EXPECT_EQ(MergeSeveralTable(5, {1, 2}, 5, true), (T{-3, -3, 1, 2, 3}));
    // Without removal no entry is renumbered, and the sources map to the target 3 as a positive
    // number.
    EXPECT_EQ(MergeSeveralTable(5, {2, 4}, 3, false), (T{1, 3, 3, 3, 5}));
    // Numbers outside the key, the target itself and repeats change nothing.
    EXPECT_EQ(MergeSeveralTable(5, {0, 6, -1, 3, 2, 2}, 3, true), (T{1, -2, 2, 3, 4}));
    // The table is empty when no real source remains, when the target lies outside the key, or
    // when the key is empty.
    EXPECT_TRUE(MergeSeveralTable(5, {3}, 3, true).empty());
    EXPECT_TRUE(MergeSeveralTable(5, {}, 3, true).empty());
    EXPECT_TRUE(MergeSeveralTable(5, {1}, 6, true).empty());
    EXPECT_TRUE(MergeSeveralTable(0, {1}, 1, true).empty());
}

TEST_F(KeyCommandsLogic, MergeSeveralMovesStitchesAndRemovesEntries) {
    // Entries 1..4 of a 4 x 1 chart, one cell each; entry 4 also has a backstitch.
    TestChart c = MakeChart(4, 1, 4);
    TWCHEADER* h = c.Header();
    for (int x = 0; x < 4; ++x) c.SetCell(x, 0, static_cast<std::int16_t>(x + 1));
    AddBackstitchRecord(h, Line(4, 0, 0, 2, 0));
    // The sources hold full stitches in both entries and a backstitch in entry 4.
    EXPECT_EQ(GetKeyEntriesKinds(h, {1, 4}), kKindFull | kKindBackstitch);

    // Entries 1 and 4 merge into 2 with every kind moved and the sources removed. Entry 2 becomes
    // 1 and entry 3 becomes 2, leaving catalogue numbers 101 and 102, and the cells and backstitch
    // of old entries 1 and 4 now read 1.
    ASSERT_EQ(MergeSeveralKeyEntries(h, {1, 4}, 2, kKindAll | kMergeDeleteEntry), 1);
    EXPECT_EQ(CatNos(h), (std::vector<std::string>{"101", "102"}));
    EXPECT_EQ(c.Cell(0, 0), 1);
    EXPECT_EQ(c.Cell(1, 0), 1);
    EXPECT_EQ(c.Cell(2, 0), 2);
    EXPECT_EQ(c.Cell(3, 0), 1);
    ASSERT_EQ(Backstitches(h).size(), 1u);
    EXPECT_EQ(+Backstitches(h)[0].wKeyNo, 1);

    // Without removal only the chosen kinds move and every entry keeps its place.
    TestChart k = MakeChart(3, 1, 3);
    TWCHEADER* kh = k.Header();
    for (int x = 0; x < 3; ++x) k.SetCell(x, 0, static_cast<std::int16_t>(x + 1));
    AddBackstitchRecord(kh, Line(3, 0, 0, 2, 0));
    // Only entry 3's backstitch moves to 1; its full-stitch cell stays 3 and the key keeps all
    // three entries.
    ASSERT_EQ(MergeSeveralKeyEntries(kh, {3}, 1, kKindBackstitch), 1);
    EXPECT_EQ(GetKeyCount(kh), 3);
    EXPECT_EQ(k.Cell(2, 0), 3) << "full stitches were not chosen";
    EXPECT_EQ(+Backstitches(kh)[0].wKeyNo, 1);
    // Merging an entry into itself yields an empty table and returns 0.
    EXPECT_EQ(MergeSeveralKeyEntries(kh, {1}, 1, kKindAll), 0);
}

TEST_F(KeyCommandsLogic, DefaultThreadOfTheChart) {
    TestChart c = MakeChart(2, 2, 1);
    TWCHEADER* h = c.Header();
    h->cThreadBrand = 2;
    h->cThreadType = 1;
    // Setting the brand and type the chart already has returns 0, and only a real change returns
    // 1.
    EXPECT_EQ(SetChartDefaultThread(h, 2, 1), 0);
    EXPECT_EQ(SetChartDefaultThread(h, 1, 3), 1);
    EXPECT_EQ(+h->cThreadBrand, 1);
    EXPECT_EQ(+h->cThreadType, 3);
    // A brand of 256 or a negative type is rejected with 0, and the stored brand is left
    // untouched.
    EXPECT_EQ(SetChartDefaultThread(h, 256, 1), 0);
    EXPECT_EQ(SetChartDefaultThread(h, 1, -1), 0);
    EXPECT_EQ(+h->cThreadBrand, 1);
}

TEST_F(KeyCommandsLogic, LibraryColoursAreOfferedAndApplied) {
    TestChart c = MakeChart(2, 2, 2);
    TWCHEADER* h = c.Header();
    // Entry 1 gets the colour the range lookup gave for Blanc, so only entry 2 differs from the
    // library.
    SetCatNo(h, 1, "Blanc");
    SetColour(h, 1, RGB(252, 251, 248));
    SetCatNo(h, 2, "Ecru");
    SetColour(h, 2, RGB(200, 200, 200));

    // ui.answers queues the reply to the next question. No here shows a count of 1 differing entry
    // and changes nothing.
    ui.answers = {IDNO};
    EXPECT_EQ(UpdateKeyLibraryColours(nullptr, h), 0);
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].text, FormatNumbered(IDS_KEY_LIB_COLOURS_DIFFER, {Arg(1u)}));
    EXPECT_EQ(+EntryOf(h, 2).crColor, RGB(200, 200, 200)) << "No changes nothing";

    // Yes takes the library's colour for Ecru, returns 1 and fires the key-changed hook.
    ui.answers = {IDYES};
    EXPECT_EQ(UpdateKeyLibraryColours(nullptr, h), 1);
    EXPECT_EQ(+EntryOf(h, 2).crColor, RGB(240, 234, 218));
    EXPECT_GE(g_keyHookLog.keyChanged, 1);

    // With every colour now matching, only the same-colours message appears and 0 is returned.
    ui.boxes.clear();
    EXPECT_EQ(UpdateKeyLibraryColours(nullptr, h), 0);
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].text, twLoadStringNum(IDS_KEY_LIB_COLOURS_SAME));
}

// The key dialogs' texts exist and take exactly the arguments the code passes.
TEST_F(KeyCommandsLogic, DialogTextsHaveTheirArguments) {
    // Each pair names a string and the letters expected to follow each % in it, in order.
    const std::pair<unsigned, std::string> texts[] = {
        {IDS_KEYDLG_NOT_IN_RANGE, ""},     {IDS_KEYDLG_COLOUR, ""},
        {IDS_KEYDLG_NO_RANGE, ""},         {IDS_KEYDLG_PICK_THREAD, ""},
        {IDS_KEYDLG_MOVE_TO, "u"},         {IDS_KEYDLG_SWAP_WITH, "u"},
        {IDS_KEYDLG_MERGE_INTO, "u"},      {IDS_KEYDLG_COPY_TO, "u"},
        {IDS_KEYDLG_ADD_POSITION, "u"},    {IDS_KEYDLG_ADD_COUNT, "u"},
        {IDS_KEYDLG_MERGE_SEVERAL, "u"},   {IDS_KEYDLG_MERGE_OPTIONS, ""},
        {IDS_KEYDLG_STITCHES, ""},         {IDS_KEYDLG_FRENCH_KNOTS, ""},
        {IDS_KEYDLG_BACKSTITCHES, ""},     {IDS_KEYDLG_DELETE_MERGED, ""},
        {IDS_KEYDLG_ORDER_CATNO, ""},      {IDS_KEYDLG_ORDER_CATNO_HOW, ""},
        {IDS_KEYDLG_ORDER_RAINBOW, ""},    {IDS_KEYDLG_ORDER_RAINBOW_HOW, ""},
        {IDS_KEYDLG_ORDER_QUANTITY, ""},   {IDS_KEYDLG_ORDER_QUANTITY_HOW, ""},
        {IDS_KEYDLG_ORDER_SHADE, ""},      {IDS_KEYDLG_ORDER_SHADE_HOW, ""},
        {IDS_KEYDLG_ORDER_REVERSE, ""},    {IDS_KEYDLG_ORDER_UNUSED_LAST, ""},
        {IDS_KEYDLG_SYMBOLS_DEFAULT, ""},  {IDS_KEYDLG_SYMBOLS_REARRANGE, ""},
        {IDS_KEYDLG_PAL_FILE, ""},         {IDS_KEYDLG_PAL_RANGE, ""},
        {IDS_KEYDLG_PAL_DEFAULT, ""},      {IDS_KEYDLG_PAL_MINIMIZE, ""},
        {IDS_KEYDLG_PAL_MERGE, ""},        {IDS_KEYDLG_PAL_SYMBOLS, ""},
        {IDS_KEY_LIB_COLOURS_DIFFER, "u"}, {IDS_KEY_LIB_COLOURS_SAME, ""},
        {IDS_KEYINFO_USED, "uu"},          {IDS_KEYINFO_TOTAL, "s"},
        {IDS_KEYINFO_COUNT, "s"},
    };
    for (const auto& [id, kinds] : texts) {
        std::string text;
        ASSERT_TRUE(TW_LoadString(id, text)) << id;
        EXPECT_FALSE(text.empty()) << id;
        std::string found;
        for (std::size_t i = 0; i < text.size(); ++i)
            if (text[i] == '%') found += i + 1 < text.size() ? text[++i] : '?';
        EXPECT_EQ(found, kinds) << id << ": " << text;
    }
    // Two texts are also pinned word for word.
    EXPECT_EQ(twLoadStringNum(IDS_KEYDLG_ORDER_CATNO), "Catalogue No.");
    EXPECT_EQ(twLoadStringNum(IDS_KEYDLG_DELETE_MERGED), "Delete Merged Entry");
}

} // namespace
