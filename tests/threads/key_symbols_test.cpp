#include "threads/key_symbols.h"

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <set>

#include "convert/colour.h"
#include "resources/library.h"
#include "threads/key_test_util.h"

namespace {

class KeySymbolsTest : public KeyTest {
protected:
    void SetUp() override {
        KeyTest::SetUp();
        if (const char* d = std::getenv("MARQUETRINE_DATA")) savedData_ = d;
        ::unsetenv("MARQUETRINE_DATA"); // the build tree's libraries
        ASSERT_TRUE(TW_LoadLanguageLibraries(1));
        TW_LoadStartupLibraries();
        ASSERT_TRUE(TW_IsLibraryLoaded(ResLib::Symbols)) << TW_LastLibraryError();
    }
    void TearDown() override {
        TW_FreeLibraries();
        if (savedData_) ::setenv("MARQUETRINE_DATA", savedData_->c_str(), 1);
        KeyTest::TearDown();
    }
    void NewSymbolsOn() { WriteFile(HomePath("TW_Extra.ini"), "[OPTIONS]\nNew Symbols=1\n"); }
    // Gives entry n the symbol (style 1, black).
    static void SetSymbol(TWCHEADER* h, int n, int sym, int style = 1, int colour = 1) {
        KEYENTRY e = EntryOf(h, n);
        e.wSym = static_cast<std::uint16_t>(sym);
        e.SymStyle = static_cast<std::uint8_t>(style);
        e.crSymNo = static_cast<std::uint8_t>(colour);
        SetEntry(h, n, e);
    }
    static int Luminosity(const KEYENTRY& e) { return GetSymbolLuminosity(e.wSym, e.SymStyle, e.crSymNo); }

private:
    std::optional<std::string> savedData_;
};

struct DefaultSymbol {
    int sym, style, colour;
};
DefaultSymbol Default(int i) {
    std::uint16_t sym;
    std::uint8_t style, colour;
    SymIntToData(i, &sym, &style, &colour);
    return {sym, style, colour};
}

constexpr int kSquare = 20002; // a filled square
constexpr int kDot = 20035;

TEST_F(KeySymbolsTest, DefaultSymbolsStartWithTheFixedHundred) {
    EXPECT_EQ(Default(0).sym, 20002);
    EXPECT_EQ(Default(1).sym, 20001);
    EXPECT_EQ(Default(6).sym, 20030);
    EXPECT_EQ(Default(99).sym, 20073);
    std::set<int> first;
    for (int i = 0; i < 100; ++i) {
        DefaultSymbol d = Default(i);
        first.insert(d.sym);
        EXPECT_EQ(+d.style, 1);
        EXPECT_EQ(+d.colour, 1);
    }
    EXPECT_EQ(first.size(), 100u);
    EXPECT_EQ(*first.begin(), 20001);
    EXPECT_EQ(*first.rbegin(), 20100);
}

TEST_F(KeySymbolsTest, DefaultSymbolsBeyondAHundredCycleThroughStylesAndColours) {
    EXPECT_EQ(Default(100).sym, 20101);
    EXPECT_EQ(Default(499).sym, 20500);
    DefaultSymbol d = Default(500);
    EXPECT_EQ(+d.sym, 20001);
    EXPECT_EQ(+d.style, 5);
    EXPECT_EQ(+d.colour, 1);
    EXPECT_EQ(Default(600).sym, 20101);
    EXPECT_EQ(Default(1000).style, 3);
    EXPECT_EQ(Default(1500).style, 4);
    d = Default(2000);
    EXPECT_EQ(+d.style, 1);
    EXPECT_EQ(+d.colour, 2);
    EXPECT_EQ(Default(4000).colour, 3);
    d = Default(7999);
    EXPECT_EQ(+d.sym, 20500);
    EXPECT_EQ(+d.style, 4);
    EXPECT_EQ(+d.colour, 4);
    d = Default(8000);
    EXPECT_EQ(+d.style, 1);
    EXPECT_EQ(+d.colour, 1);
}

TEST_F(KeySymbolsTest, NewSymbolsLengthenTheCycle) {
    EXPECT_EQ(GetSymbolCount(), 500);
    NewSymbolsOn();
    EXPECT_EQ(GetSymbolCount(), 520);
    EXPECT_EQ(GetLastSymbol(), 20520);
    EXPECT_EQ(Default(500).sym, 20501);
    EXPECT_EQ(Default(500).style, 1);
    DefaultSymbol d = Default(520);
    EXPECT_EQ(+d.sym, 20001);
    EXPECT_EQ(+d.style, 5);
    EXPECT_EQ(Default(520 * 4).colour, 2);
}

TEST_F(KeySymbolsTest, NextUnusedSymbolSkipsTheKeysSymbols) {
    TestChart c = MakeChart(1, 1, 3); // symbols 20001-20003
    TWCHEADER* h = c.Header();
    EXPECT_EQ(GetNextUnusedSym(h, 0), 20004);
    EXPECT_EQ(GetNextUnusedSym(h, 20002), 20004);
    EXPECT_EQ(GetNextUnusedSym(h, 20010), 20010);
    EXPECT_EQ(GetNextUnusedSym(h, 20600), 20001 + 599 % 500);
    SetSymbol(h, 3, 20500);
    EXPECT_EQ(GetNextUnusedSym(h, 20500), 20500); // none free up to the last: start itself
    EXPECT_EQ(GetNextUnusedSym(h, 20499), 20499);
    EXPECT_TRUE(IsSymbolUsed(h, 20500));
    EXPECT_FALSE(IsSymbolUsed(h, 20003));
    SetSymbol(h, 1, 20001, 5, 3); // style and colour do not matter
    EXPECT_TRUE(IsSymbolUsed(h, 20001));
}

TEST_F(KeySymbolsTest, NextUnusedSymbolWithEverySymbolUsedGivesTheStart) {
    TestChart c = MakeChart(1, 1, 500);
    EXPECT_EQ(GetNextUnusedSym(c.Header(), 20123), 20123);
    EXPECT_EQ(GetNextUnusedSym(c.Header(), 20001), 20001);
    EXPECT_EQ(GetNextUnusedSym(c.Header(), 0), 20001);
    NewSymbolsOn();
    EXPECT_EQ(GetNextUnusedSym(c.Header(), 20123), 20501);
}

TEST_F(KeySymbolsTest, OldSymbolNumbersMapOneToOne) {
    EXPECT_EQ(ConvertOldSymbolNumber(30001), 20043);
    EXPECT_EQ(ConvertOldSymbolNumber(30004), 20103);
    EXPECT_EQ(ConvertOldSymbolNumber(30119), 20520);
    EXPECT_EQ(ConvertOldSymbolNumber(30127), 20001);
    EXPECT_EQ(ConvertOldSymbolNumber(30150), 20039);
    EXPECT_EQ(ConvertOldSymbolNumber(30000), 30000);
    EXPECT_EQ(ConvertOldSymbolNumber(30151), 30151);
    EXPECT_EQ(ConvertOldSymbolNumber(20005), 20005);
    EXPECT_EQ(ConvertOldSymbolNumber(0), 0);
    std::set<int> seen;
    for (int old = 30001; old <= 30150; ++old) {
        int sym = ConvertOldSymbolNumber(old);
        EXPECT_GE(sym, 20001);
        EXPECT_LE(sym, 20520);
        seen.insert(sym);
    }
    EXPECT_EQ(seen.size(), 150u);
}

TEST_F(KeySymbolsTest, LuminosityCountsWhitePixelsAt64By64) {
    ResBitmap bmp;
    ASSERT_TRUE(TW_LoadSymbolBitmap(kDot, &bmp));
    ASSERT_EQ(+bmp.width, 16);
    int white = 0;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) white += !bmp.Ink(x, y);
    const int w = white * 16; // each pixel becomes 4 x 4
    EXPECT_EQ(GetSymbolLuminosity(kDot, 1, 1), w);
    EXPECT_EQ(GetSymbolLuminosity(kDot, 2, 1), w / 2);
    EXPECT_EQ(GetSymbolLuminosity(kDot, 3, 1), w + (4096 - w) / 2);
    EXPECT_EQ(GetSymbolLuminosity(kDot, 4, 1), 4096 - w + w / 2);
    EXPECT_EQ(GetSymbolLuminosity(kDot, 5, 1), 4096 - w);
    EXPECT_EQ(GetSymbolLuminosity(kDot, 6, 1), (4096 - w) / 2);
    // Red ink (grey 63) lightens the symbol.
    EXPECT_EQ(GetSymbolLuminosity(kDot, 1, 2), w + (4096 - w) * COLORREFtoGREY(RGB(255, 0, 0)) / 255);
    EXPECT_GT(GetSymbolLuminosity(kDot, 1, 3), GetSymbolLuminosity(kDot, 1, 2));
}

TEST_F(KeySymbolsTest, AFilledSquareIsDarkerThanADot) {
    EXPECT_LT(GetSymbolLuminosity(kSquare, 1, 1), GetSymbolLuminosity(kDot, 1, 1));
    EXPECT_GT(GetSymbolLuminosity(kDot, 1, 1), 2048);
    EXPECT_EQ(GetSymbolLuminosity(0, 1, 1), 4096);
    EXPECT_EQ(GetSymbolLuminosity(29999, 1, 1), 4096);
    EXPECT_EQ(GetSymbolLuminosity(30127, 1, 1), GetSymbolLuminosity(20001, 1, 1)); // old numbers
}

TEST_F(KeySymbolsTest, MatchingDefaultSymbolsGivesDarkColoursDenseSymbols) {
    TestChart c = MakeChart(1, 1, 8);
    TWCHEADER* h = c.Header();
    const COLORREF colours[8] = {RGB(250, 250, 250), RGB(0, 0, 0),    RGB(128, 128, 128), RGB(40, 40, 40),
                                 RGB(200, 200, 200), RGB(90, 90, 90), RGB(170, 170, 170), RGB(20, 20, 20)};
    for (int n = 1; n <= 8; ++n) SetColour(h, n, colours[n - 1]);
    EXPECT_EQ(AutoMatchSym(h, kMatchSymDefault), 1);
    EXPECT_EQ(+g_keyHookLog.modified, 1);
    std::vector<KEYENTRY> entries;
    std::set<int> symbols;
    for (int n = 1; n <= 8; ++n) {
        entries.push_back(EntryOf(h, n));
        symbols.insert(entries.back().wSym);
    }
    std::set<int> expected;
    for (int i = 0; i < 8; ++i) expected.insert(Default(i).sym);
    EXPECT_EQ(symbols, expected);
    std::sort(entries.begin(), entries.end(), [](const KEYENTRY& a, const KEYENTRY& b) {
        return COLORREFtoGREY(a.crColor) < COLORREFtoGREY(b.crColor);
    });
    for (std::size_t i = 1; i < entries.size(); ++i)
        EXPECT_LE(Luminosity(entries[i - 1]), Luminosity(entries[i])) << i;
    EXPECT_LT(Luminosity(entries.front()), Luminosity(entries.back()));
}

TEST_F(KeySymbolsTest, RearrangingMovesOnlyTheKeysOwnSymbols) {
    TestChart c = MakeChart(1, 1, 3);
    TWCHEADER* h = c.Header();
    SetColour(h, 1, RGB(255, 255, 255));
    SetColour(h, 2, RGB(0, 0, 0));
    SetColour(h, 3, RGB(128, 128, 128));
    SetSymbol(h, 1, kSquare);
    SetSymbol(h, 2, kDot, 1, 3);
    SetSymbol(h, 3, 0);
    EXPECT_EQ(AutoMatchSym(h, kMatchSymRearrange), 1);
    EXPECT_EQ(+EntryOf(h, 2).wSym, kSquare);
    EXPECT_EQ(+EntryOf(h, 1).wSym, kDot);
    EXPECT_EQ(+EntryOf(h, 1).crSymNo, 3); // the symbol moves with its style and colour
    EXPECT_EQ(+EntryOf(h, 3).wSym, 0);
    EXPECT_EQ(AutoMatchSym(h, kMatchSymRearrange), 0);
    EXPECT_EQ(+g_keyHookLog.modified, 1);
}

TEST_F(KeySymbolsTest, FillingMissingSymbolsKeepsTheOthersAndSkipsTheirs) {
    TestChart c = MakeChart(1, 1, 3);
    TWCHEADER* h = c.Header();
    SetColour(h, 1, RGB(0, 0, 0));
    SetColour(h, 2, RGB(255, 255, 255));
    SetColour(h, 3, RGB(10, 10, 10));
    // A light symbol on the darkest colour is kept all the same.
    SetSymbol(h, 1, kDot);
    SetSymbol(h, 2, 0);
    SetSymbol(h, 3, 0);
    EXPECT_EQ(AutoMatchSym(h, kMatchSymFillMissing), 1);
    EXPECT_EQ(+EntryOf(h, 1).wSym, kDot);
    std::set<int> given = {EntryOf(h, 2).wSym, EntryOf(h, 3).wSym};
    EXPECT_EQ(given, (std::set<int>{Default(0).sym, Default(1).sym}));
    EXPECT_LE(Luminosity(EntryOf(h, 3)), Luminosity(EntryOf(h, 2)));

    SetSymbol(h, 1, Default(0).sym); // now the first default symbol is taken
    SetSymbol(h, 2, 0);
    SetSymbol(h, 3, 0);
    EXPECT_EQ(AutoMatchSym(h, kMatchSymFillMissing), 1);
    std::set<int> again = {EntryOf(h, 2).wSym, EntryOf(h, 3).wSym};
    EXPECT_EQ(again, (std::set<int>{Default(1).sym, Default(2).sym}));
}

TEST_F(KeySymbolsTest, MatchingRefusesEmptyKeysAndUnknownModes) {
    TestChart empty = MakeChart(1, 1, 0);
    EXPECT_EQ(AutoMatchSym(empty.Header(), kMatchSymDefault), 0);
    TestChart c = MakeChart(1, 1, 2);
    EXPECT_EQ(AutoMatchSym(c.Header(), 0), 0);
    EXPECT_EQ(AutoMatchSym(c.Header(), 4), 0);
    EXPECT_EQ(+g_keyHookLog.modified, 0);
}

} // namespace
