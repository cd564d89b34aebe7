#include <cstdlib>
#include <optional>

#include "convert/colour.h"
#include "platform/settings.h"
#include "resources/library.h"
#include "threads/key.h"
#include "threads/key_test_util.h"
#include "threads/thread_lib.h"

namespace {

class KeyMemPalTest : public KeyTest {
protected:
    void TearDown() override {
        SetKeyPaletteReader(nullptr);
        KeyTest::TearDown();
    }
};

// A palette of n entries with catalogue numbers "P0", "P1", ... and symbols 20401 upwards.
MEMPAL MakePal(int n) {
    MEMPAL pal{};
    EXPECT_TRUE(AllocMemPal(&pal, n));
    KEYENTRY* e = LockMemPal(&pal);
    EXPECT_EQ(e, +pal.lpPal);
    for (int i = 0; i < n; ++i) {
        GetStdKeyEntry(&e[i]);
        e[i].Thread.cType = 1;
        e[i].Thread.cBrand = 2;
        e[i].Thread.CatNo[0] = 'P';
        e[i].Thread.CatNo[1] = static_cast<char>('0' + i);
        e[i].crColor = RGB(i, 2 * i, 3 * i);
        e[i].wSym = static_cast<std::uint16_t>(20401 + i);
        e[i].hSym1 = static_cast<std::uint32_t>(500 + i);
    }
    UnlockMemPal(&pal);
    EXPECT_EQ(+pal.lpPal, nullptr);
    return pal;
}

TEST_F(KeyMemPalTest, AppendedPaletteEntriesContinueTheSymbols) {
    TestChart c = MakeChart(1, 1, 3);
    TWCHEADER* h = c.Header();
    MEMPAL pal = MakePal(4);
    SelectKeyChoice(h, 3);
    EXPECT_EQ(AddMemPalToKey(h, &pal, true), 4);
    EXPECT_EQ(+h->nKey, 7);
    EXPECT_EQ(CatNoOf(h, 4), "P0");
    EXPECT_EQ(+EntryOf(h, 4).wSym, 20004);
    EXPECT_EQ(+EntryOf(h, 7).wSym, 20007);
    EXPECT_EQ(+EntryOf(h, 7).hSym1, 0u);
    EXPECT_EQ(GetKeyChoice(), 1);
    EXPECT_EQ(AddMemPalToKey(h, &pal, false), 4);
    EXPECT_EQ(+EntryOf(h, 8).wSym, 20401);
    twFreeMemPal(&pal);
}

TEST_F(KeyMemPalTest, AnEmptyKeyKeepsThePalettesSymbols) {
    TestChart c = MakeChart(1, 1, 0);
    MEMPAL pal = MakePal(2);
    EXPECT_EQ(AddMemPalToKey(c.Header(), &pal, true), 2);
    EXPECT_EQ(+EntryOf(c.Header(), 2).wSym, 20402);
    twFreeMemPal(&pal);
}

TEST_F(KeyMemPalTest, PalettesStopAt999Entries) {
    TestChart c = MakeChart(1, 1, kMaxKeyEntries - 2);
    MEMPAL pal = MakePal(4);
    EXPECT_EQ(AddMemPalToKey(c.Header(), &pal, true), 2);
    EXPECT_EQ(+c->nKey, kMaxKeyEntries);
    EXPECT_EQ(AddMemPalToKey(c.Header(), &pal, true), 0);
    EXPECT_EQ(AddMemPalToKey(c.Header(), nullptr, true), 0);
    twFreeMemPal(&pal);
}

TEST_F(KeyMemPalTest, StandardKeyIsTheFiftyColours) {
    TestChart c = MakeChart(1, 1, 0);
    EXPECT_EQ(StandardKey(c.Header()), 50);
    KEYENTRY e = EntryOf(c.Header(), 1);
    EXPECT_EQ(+e.crColor, RGB(0, 0, 0));
    EXPECT_EQ(+e.wSym, 20001);
    EXPECT_EQ(+e.Thread.cType, 0);
    EXPECT_EQ(+e.crSymNo, 1);
    EXPECT_EQ(+e.SymStyle, 1);
    EXPECT_EQ(+EntryOf(c.Header(), 5).crColor, RGB(254, 254, 254));
    EXPECT_EQ(+EntryOf(c.Header(), 48).crColor, RGB(255, 128, 64));
    EXPECT_EQ(+EntryOf(c.Header(), 50).crColor, RGB(128, 64, 0));
    EXPECT_EQ(+EntryOf(c.Header(), 50).wSym, 20050);
}

int g_readerCalls = 0;
int TwoEntryReader(HWND, const std::string& path, MEMPAL* pal) {
    ++g_readerCalls;
    if (path.find(kDefaultPaletteFile) == std::string::npos) return 0;
    *pal = MakePal(2);
    return 1;
}
int FailingReader(HWND, const std::string&, MEMPAL*) {
    ++g_readerCalls;
    return 0;
}

TEST_F(KeyMemPalTest, DefaultKeyReadsTheUsersPaletteOnlyWhenChosenAndPresent) {
    g_readerCalls = 0;
    SetKeyPaletteReader(TwoEntryReader);
    TestChart a = MakeChart(1, 1, 0);
    EXPECT_EQ(DefaultKey(nullptr, a.Header()), 50); // "Palette" is not 1
    ASSERT_TRUE(twSetDefaultPalette(1));
    TestChart b = MakeChart(1, 1, 0);
    EXPECT_EQ(DefaultKey(nullptr, b.Header()), 50); // no file
    EXPECT_EQ(g_readerCalls, 0);
    WriteFile(HomePath(kDefaultPaletteFile), "palette");
    TestChart d = MakeChart(1, 1, 0);
    EXPECT_EQ(DefaultKey(nullptr, d.Header()), 2);
    EXPECT_EQ(CatNoOf(d.Header(), 2), "P1");
    EXPECT_EQ(g_keyHookLog.released, (std::vector<std::uint32_t>{500, 501})); // the palette's handles
    SetKeyPaletteReader(FailingReader);
    TestChart e = MakeChart(1, 1, 0);
    EXPECT_EQ(DefaultKey(nullptr, e.Header()), 50);
    EXPECT_EQ(g_readerCalls, 2);
}

TEST_F(KeyMemPalTest, ReduceCountsAndRemovesRepeatedThreads) {
    MEMPAL pal = MakePal(5);
    {
        GlobalLockGuard<KEYENTRY> e(pal.hPal);
        e[2].Thread = e[0].Thread; // same number, type and brand; colour differs
        std::memset(e[1].Thread.CatNo, 0, 8);
        std::memset(e[3].Thread.CatNo, 0, 8);
        e[3].crColor = e[1].crColor; // colour-only entries of the same colour
    }
    EXPECT_EQ(ReduceMemPal(&pal, false), 2);
    EXPECT_EQ(+pal.nColors, 5);
    EXPECT_EQ(ReduceMemPal(&pal, true), 2);
    ASSERT_EQ(+pal.nColors, 3);
    {
        GlobalLockGuard<KEYENTRY> e(pal.hPal);
        EXPECT_EQ(+e[0].Thread.CatNo[1], '0');
        EXPECT_EQ(+e[1].crColor, RGB(1, 2, 3));
        EXPECT_EQ(+e[2].Thread.CatNo[1], '4');
    }
    EXPECT_EQ(g_keyHookLog.released, (std::vector<std::uint32_t>{502, 503}));
    EXPECT_EQ(ReduceMemPal(&pal, true), 0);
    FreeMemPal(&pal);
    EXPECT_EQ(+pal.hPal, 0u);
    EXPECT_EQ(g_keyHookLog.released.size(), 5u); // the three left were released on freeing
}

class KeyMatchTest : public KeyTest {
protected:
    void SetUp() override {
        KeyTest::SetUp();
        if (const char* d = std::getenv("MARQUETRINE_DATA")) savedData_ = d;
        ::unsetenv("MARQUETRINE_DATA");
        ASSERT_TRUE(TW_LoadLanguageLibraries(1));
        TW_LoadStartupLibraries();
        range_ = twLoadThreadRange(kBrand, kType);
        ASSERT_NE(range_, 0u);
        ASSERT_GT(CountThreadResourceEntries(range_), 10);
    }
    void TearDown() override {
        if (range_) GlobalFree(range_);
        TW_FreeLibraries();
        if (savedData_) ::setenv("MARQUETRINE_DATA", savedData_->c_str(), 1);
        KeyTest::TearDown();
    }
    static constexpr int kBrand = 2;
    static constexpr int kType = 1;
    HGLOBAL range_ = 0;

private:
    std::optional<std::string> savedData_;
};

TEST_F(KeyMatchTest, MatchingTakesTheNearestThreadAndCountsChanges) {
    MEMPAL pal{};
    ASSERT_TRUE(AllocMemPal(&pal, 2));
    const COLORREF target = GetThreadResourceEntryCr(range_, 7);
    {
        GlobalLockGuard<KEYENTRY> e(pal.hPal);
        GetStdKeyEntry(&e[0]);
        e[0].crColor = target;
        e[0].cStitchStyle = 11; // not a style for cotton
        e[0].wSym = 20111;
        GetStdKeyEntry(&e[1]);
        e[1].Thread.cType = kType;
        e[1].Thread.cBrand = kBrand;
        GetThreadResourceEntryCatNo(range_, 3, e[1].Thread.CatNo);
        e[1].crColor = GetThreadResourceEntryCr(range_, 3);
    }
    EXPECT_EQ(MatchMemPal(&pal, kType, kBrand), 1);
    {
        GlobalLockGuard<KEYENTRY> e(pal.hPal);
        EXPECT_EQ(+e[0].Thread.cType, kType);
        EXPECT_EQ(+e[0].Thread.cBrand, kBrand);
        EXPECT_NE(+e[0].Thread.CatNo[0], 0);
        EXPECT_EQ(+e[0].crColor, target); // a thread of exactly that colour exists
        EXPECT_EQ(+e[0].cStitchStyle, 0);
        EXPECT_EQ(+e[0].wSym, 20111);
    }
    EXPECT_EQ(MatchMemPal(&pal, kType, kBrand), 0);
    EXPECT_EQ(MatchMemPal(&pal, kType, 253), 0); // no such range: nothing changes
    twFreeMemPal(&pal);
}

TEST_F(KeyMatchTest, MatchColorsConvertsTheWholeKeyToOneRange) {
    TestChart c = MakeChart(1, 1, 3);
    TWCHEADER* h = c.Header();
    c->cThreadType = 5;
    c->cThreadBrand = 9;
    const std::uint16_t sym = EntryOf(h, 2).wSym;
    EXPECT_EQ(MatchColors(h, kType, kBrand), 3);
    EXPECT_EQ(+c->cThreadType, kType);
    EXPECT_EQ(+c->cThreadBrand, kBrand);
    for (int n = 1; n <= 3; ++n) {
        KEYENTRY e = EntryOf(h, n);
        char catNo[8];
        int pos = twGetThreadResourcePos(range_, e.Thread.CatNo, e.crColor);
        ASSERT_GT(pos, 0) << n;
        GetThreadResourceEntryCatNo(range_, pos, catNo);
        EXPECT_EQ(+e.crColor, GetThreadResourceEntryCr(range_, pos));
    }
    EXPECT_EQ(+EntryOf(h, 2).wSym, sym);
    EXPECT_EQ(+g_keyHookLog.modified, 1);
    EXPECT_EQ(+g_keyHookLog.sharedReleased, 1);
    EXPECT_EQ(MatchColors(h, kType, kBrand), 0);
    EXPECT_EQ(+g_keyHookLog.modified, 1);
}

} // namespace
