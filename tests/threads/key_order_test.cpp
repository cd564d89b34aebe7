#include "threads/key_order.h"

#include "platform/messages.h"
#include "platform/string_ids.h"
#include "threads/key_test_util.h"

namespace {

class KeyOrderTest : public KeyTest {
protected:
    HWND window = reinterpret_cast<HWND>(1);
};

// Catalogue numbers are 8 bytes and may fill them all.
int Order(const char* a, const char* b) {
    char fa[8] = {}, fb[8] = {};
    std::memcpy(fa, a, std::min<std::size_t>(std::strlen(a), 8));
    std::memcpy(fb, b, std::min<std::size_t>(std::strlen(b), 8));
    return CatNoOrder(fa, fb);
}

// Sets each entry's catalogue number and gives entry e exactly `stitches[e - 1]` cells.
TestChart ChartWith(const std::vector<std::string>& catNos, const std::vector<int>& stitches = {}) {
    const int n = static_cast<int>(catNos.size());
    TestChart c = MakeChart(20, n, n);
    for (int e = 1; e <= n; ++e) {
        SetCatNo(c.Header(), e, catNos[std::size_t(e - 1)]);
        int count = stitches.empty() ? 0 : stitches[std::size_t(e - 1)];
        for (int x = 0; x < count; ++x) c.SetCell(x, e - 1, static_cast<std::int16_t>(e));
    }
    return c;
}

TEST_F(KeyOrderTest, CatalogueNumbersCompareNaturally) {
    EXPECT_EQ(Order("2", "10"), 1);
    EXPECT_EQ(Order("10", "2"), 0);
    EXPECT_EQ(Order("A9", "A10"), 1);
    EXPECT_EQ(Order("A10", "A9"), 0);
    EXPECT_EQ(Order("310", "3101"), 1);
    EXPECT_EQ(Order("3101", "310"), 0);
    EXPECT_EQ(Order("B5200", "b5200"), 1); // case is ignored
    EXPECT_EQ(Order("b5200", "B5200"), 1);
    EXPECT_EQ(Order("", "1"), 1);
    EXPECT_EQ(Order("1", ""), 0);
    EXPECT_EQ(Order("-1", "1"), 1); // others before digits
    EXPECT_EQ(Order("1", "-1"), 0);
    EXPECT_EQ(Order("9", "A"), 1); // digits before letters
    EXPECT_EQ(Order("A", "9"), 0);
    EXPECT_EQ(Order("ab", "AC"), 1);
    EXPECT_EQ(Order("AC", "ab"), 0);
    EXPECT_EQ(Order("E3852", "E168"), 0);
    EXPECT_EQ(Order("12345678", "12345679"), 1); // all eight bytes, no terminator
    EXPECT_EQ(Order("12345679", "12345678"), 0);
    EXPECT_EQ(Order("99999999", "100"), 0);
    EXPECT_EQ(Order("007", "7"), 1); // the same value either way
    EXPECT_EQ(Order("7", "007"), 1);
}

TEST_F(KeyOrderTest, RainbowKeysRunRedToBlueWithGreysLast) {
    auto bucket = [](COLORREF c) { return COLORREFtoRainbowDWORD(c) >> 16; };
    EXPECT_EQ(COLORREFtoRainbowDWORD(RGB(255, 0, 0)), 50u); // bucket 0, lightness 50
    EXPECT_EQ(bucket(RGB(255, 255, 0)), 2u);
    EXPECT_EQ(bucket(RGB(0, 255, 0)), 3u); // bucket 4 counts as 3
    EXPECT_EQ(bucket(RGB(0, 0, 255)), 8u);
    EXPECT_EQ(bucket(RGB(255, 0, 50)), 0u);   // hue 348 wraps round to red
    EXPECT_EQ(bucket(RGB(255, 0, 128)), 11u); // hue 330
    EXPECT_EQ(bucket(RGB(128, 128, 128)), 12u);
    EXPECT_EQ(bucket(RGB(255, 250, 250)), 12u); // too light
    EXPECT_EQ(bucket(RGB(10, 0, 0)), 12u);      // too dark
    // Within a bucket, light before dark.
    EXPECT_LT(COLORREFtoRainbowDWORD(RGB(255, 128, 128)), COLORREFtoRainbowDWORD(RGB(128, 0, 0)));
}

TEST_F(KeyOrderTest, CatalogueOrderIsNaturalAndStable) {
    TestChart c = ChartWith({"10", "2", "A10", "a9", "2", "-"}, {1, 2, 3, 4, 5, 6});
    TWCHEADER* h = c.Header();
    SetColour(h, 2, RGB(1, 1, 1));
    SetColour(h, 5, RGB(5, 5, 5));
    SelectKeyChoice(h, 1);
    ASSERT_EQ(OrderKey(h, kOrderCatNo, false, false), 1);
    EXPECT_EQ(CatNos(h), (std::vector<std::string>{"-", "2", "2", "10", "a9", "A10"}));
    EXPECT_EQ(+EntryOf(h, 2).crColor, RGB(1, 1, 1)); // equal numbers keep their order
    EXPECT_EQ(+EntryOf(h, 3).crColor, RGB(5, 5, 5));
    EXPECT_EQ(StitchesOf(h, 1), 6); // stitches follow their threads
    EXPECT_EQ(StitchesOf(h, 4), 1);
    EXPECT_EQ(GetKeyChoice(), 4);
    EXPECT_EQ(OrderKey(h, kOrderCatNo, false, false), 0); // already in order
}

TEST_F(KeyOrderTest, ReverseTurnsTheWholeResultRound) {
    TestChart c = ChartWith({"10", "2", "A10", "a9"});
    ASSERT_EQ(OrderKey(c.Header(), kOrderCatNo, true, false), 1);
    EXPECT_EQ(CatNos(c.Header()), (std::vector<std::string>{"A10", "a9", "10", "2"}));
}

TEST_F(KeyOrderTest, QuantityOrderIsDescendingAndStable) {
    TestChart c = ChartWith({"a", "b", "c", "d", "e"}, {2, 5, 0, 5, 1});
    ASSERT_EQ(OrderKey(c.Header(), kOrderQuantity, false, true), 1);
    EXPECT_EQ(CatNos(c.Header()), (std::vector<std::string>{"b", "d", "a", "e", "c"}));
}

TEST_F(KeyOrderTest, ReversedQuantityKeepsUnusedEntriesLast) {
    TestChart c = ChartWith({"a", "b", "c", "d", "e"}, {2, 5, 0, 5, 0});
    TWCHEADER* h = c.Header();
    ASSERT_EQ(OrderKey(h, kOrderQuantity, true, true), 1);
    EXPECT_EQ(CatNos(h), (std::vector<std::string>{"a", "d", "b", "e", "c"}));
    TestChart plain = ChartWith({"a", "b", "c", "d", "e"}, {2, 5, 0, 5, 0});
    ASSERT_EQ(OrderKey(plain.Header(), kOrderQuantity, true, false), 1);
    EXPECT_EQ(CatNos(plain.Header()), (std::vector<std::string>{"e", "c", "a", "d", "b"}));
}

TEST_F(KeyOrderTest, UnusedLastAfterAnotherOrder) {
    TestChart c = ChartWith({"3", "1", "4", "2"}, {1, 0, 1, 1});
    ASSERT_EQ(OrderKey(c.Header(), kOrderCatNo, false, true), 1);
    EXPECT_EQ(CatNos(c.Header()), (std::vector<std::string>{"2", "3", "4", "1"}));
}

TEST_F(KeyOrderTest, ShadeAndRainbowOrders) {
    TestChart c = ChartWith({"grey", "blue", "white", "red", "green"});
    TWCHEADER* h = c.Header();
    SetColour(h, 1, RGB(128, 128, 128));
    SetColour(h, 2, RGB(0, 0, 255));
    SetColour(h, 3, RGB(255, 255, 255));
    SetColour(h, 4, RGB(255, 0, 0));
    SetColour(h, 5, RGB(0, 200, 0));
    ASSERT_EQ(OrderKey(h, kOrderShade, false, false), 1);
    EXPECT_EQ(CatNos(h), (std::vector<std::string>{"white", "grey", "green", "red", "blue"}));
    ASSERT_EQ(OrderKey(h, kOrderRainbow, false, false), 1);
    EXPECT_EQ(CatNos(h), (std::vector<std::string>{"red", "green", "blue", "white", "grey"}));
}

TEST_F(KeyOrderTest, UnknownOrdersAndSmallKeysDoNothing) {
    TestChart c = ChartWith({"2", "1"});
    EXPECT_EQ(OrderKey(c.Header(), 2, false, false), 0);
    EXPECT_EQ(OrderKey(c.Header(), 6, false, false), 0);
    EXPECT_EQ(CatNos(c.Header()), (std::vector<std::string>{"2", "1"}));
    TestChart one = ChartWith({"1"});
    EXPECT_EQ(OrderKey(one.Header(), kOrderCatNo, true, true), 0);
    EXPECT_EQ(OrderKey(nullptr, kOrderCatNo, false, false), 0);
}

TEST_F(KeyOrderTest, MinimizeRemovesUnusedEntries) {
    TestChart c = ChartWith({"a", "b", "c", "d"}, {0, 2, 0, 1});
    TWCHEADER* h = c.Header();
    AddBackstitchRecord(h, Line(3, 0, 0, 2, 2)); // a backstitch makes "c" used
    EXPECT_EQ(CountUnusedKeyEntries(h), 1);
    EXPECT_EQ(MinimizePlt(h), 1);
    EXPECT_EQ(CatNos(h), (std::vector<std::string>{"b", "c", "d"}));
    EXPECT_EQ(Backstitches(h).at(0).wKeyNo, 2);
    EXPECT_EQ(MinimizePlt(h), 0);
}

TEST_F(KeyOrderTest, DuplicatesMergeIntoTheFirstOfEachGroup) {
    TestChart c = ChartWith({"310", "B5200", "310", "310", "B5200"}, {1, 2, 3, 4, 5});
    TWCHEADER* h = c.Header();
    EXPECT_EQ(CountDuplicateKeyEntries(h), 3);
    EXPECT_EQ(MergeCommomPltColors(h), 3);
    EXPECT_EQ(CatNos(h), (std::vector<std::string>{"310", "B5200"}));
    EXPECT_EQ(StitchesOf(h, 1), 1 + 3 + 4);
    EXPECT_EQ(StitchesOf(h, 2), 2 + 5);
    EXPECT_EQ(MergeCommomPltColors(h), 0);
}

TEST_F(KeyOrderTest, RationalizeAsksAboutUnusedThenDuplicates) {
    TestChart c = ChartWith({"1", "2", "1", "3"}, {1, 0, 1, 2});
    ui.answers = {IDYES, IDYES};
    EXPECT_EQ(RationalizeKey(window, c.Header()), 2);
    ASSERT_EQ(ui.boxes.size(), 2u);
    EXPECT_EQ(ui.boxes[0].text, FormatNumbered(IDS_KEY_UNUSED, {Arg(1u)}));
    EXPECT_EQ(ui.boxes[1].text, FormatNumbered(IDS_KEY_DUPLICATES, {Arg(1u)}));
    EXPECT_EQ(CatNos(c.Header()), (std::vector<std::string>{"1", "3"}));
    EXPECT_EQ(+g_keyHookLog.modified, 1);
}

TEST_F(KeyOrderTest, RationalizeSaysWhenThereIsNothingToDo) {
    TestChart empty = MakeChart(1, 1, 0);
    EXPECT_EQ(RationalizeKey(window, empty.Header()), 0);
    TestChart tidy = ChartWith({"1", "2"}, {1, 1});
    EXPECT_EQ(RationalizeKey(window, tidy.Header()), 0);
    ASSERT_EQ(ui.boxes.size(), 2u);
    EXPECT_EQ(ui.boxes[0].text, twLoadStringNum(IDS_KEY_EMPTY));
    EXPECT_EQ(ui.boxes[1].text, twLoadStringNum(IDS_KEY_TIDY));
    EXPECT_EQ(RationalizeKeyPC(window, empty.Header()), 0);
    EXPECT_EQ(RationalizeKeyPC(window, tidy.Header()), 0);
    EXPECT_EQ(ui.boxes.size(), 2u);
}

TEST_F(KeyOrderTest, RationalizeAfterConversionCanBeCancelled) {
    TestChart c = ChartWith({"1", "2", "1"}, {1, 0, 1});
    ui.answers = {IDCANCEL};
    EXPECT_EQ(RationalizeKeyPC(window, c.Header()), 0);
    EXPECT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].flags & MB_TYPEMASK, MB_YESNOCANCEL);
    EXPECT_EQ(+c->nKey, 3);
    ui.answers = {IDNO, IDYES};
    EXPECT_EQ(RationalizeKeyPC(window, c.Header()), 1);
    EXPECT_EQ(CatNos(c.Header()), (std::vector<std::string>{"1", "2"}));
}

} // namespace
