// The test key: what it is built from, its entries' fields, the searches over it, flesh tones and
// tone ranges.
#include <climits>

#include "convert/colour.h"
#include "threads/thread_lib.h"

#include "autoconvert_test_util.h"

namespace {

// Runs twGetPcKey on a chart and copies the resulting test key into a vector.
class TestKeyBuild : public ConvertTest {
protected:
    // Builds the test key and copies it out; the block is freed here.
    bool Build(const PCI& pci, const TWCHEADER* h, std::vector<KEYENTRY>* out) {
        // Starts from values twGetPcKey must overwrite, so a count left at −1 would show up in the
        // copy.
        int count = -1;
        HGLOBAL block = 0;
        const bool ok = twGetPcKey(pci, h, &count, &block);
        out->clear();
        // When nothing is built there is no block, and the vector stays empty.
        if (block) {
            GlobalLockGuard<const KEYENTRY> k(block);
            // The block may hold more than count entries, but never fewer.
            EXPECT_GE(k.count(), std::size_t(count));
            out->assign(k.get(), k.get() + count);
            GlobalFree(block);
        }
        return ok;
    }
};

// Gives the number of entries in a brand, type and tone range, or 0 when no range loads. The
// loaded block is freed.
int RangeCount(int brand, int type, int tone) {
    HGLOBAL r = twLoadThreadRangeTone(brand, type, tone);
    const int n = r ? CountThreadResourceEntries(r) : 0;
    if (r) GlobalFree(r);
    return n;
}

} // namespace

// With wPalChoice 0, only the library range is used: 504 entries, even though the chart's key has
// 5. Each entry starts as a candidate with zero working fields and no top byte. Its flesh flag
// must agree with setting 1, and only a minority of the entries carries it.
TEST_F(TestKeyBuild, ThreadRangeOnly) {
    PCI pci = PlainPci();
    // The stitch style asked for is copied into every entry, and the first entry is checked for
    // it.
    pci.wStitchStyle = 3;
    pci.wFleshColor = 1;
    TestChart c = MakeChart(4, 4, 5);
    std::vector<KEYENTRY> tk;
    ASSERT_TRUE(Build(pci, c.Header(), &tk));
    ASSERT_EQ(tk.size(), 504u) << "the chart's key is not used with wPalChoice 0";
    const KEYENTRY first = tk[0];
    EXPECT_EQ(CatNoOf(first), "B5200");
    EXPECT_EQ(+first.crColor, RGB(255, 255, 255));
    EXPECT_EQ(+first.Thread.cType, 1);
    EXPECT_EQ(+first.Thread.cBrand, 2);
    EXPECT_EQ(+first.wSym, 0);
    EXPECT_EQ(+first.crSymNo, 1);
    EXPECT_EQ(+first.SymStyle, 1);
    EXPECT_EQ(+first.BsStyle, 0);
    EXPECT_EQ(+first.cStitchStyle, 3);
    EXPECT_EQ(+first.hSym1, 0u);
    int flagged = 0;
    for (const KEYENTRY& e : tk) {
        EXPECT_EQ(+e.hSym3, 0u);
        EXPECT_EQ(+e.hSym4, kTkCandidate);
        EXPECT_EQ(+e.hSym5, 0u);
        EXPECT_EQ(e.crColor >> 24, 0u);
        EXPECT_EQ(TkFlesh(e), IsFleshTone(1, e.crColor)) << CatNoOf(e);
        flagged += TkFlesh(e);
    }
    EXPECT_GT(flagged, 5);
    EXPECT_LT(flagged, 200);
}

// With wPalChoice 1 and more colours wanted than the key holds, the 3 chart entries come first as
// fixed entries with their symbol and style fields, followed by the 504-thread range.
TEST_F(TestKeyBuild, ChartKeyFirstAsFixedEntriesThenTheRange) {
    PCI pci = PlainPci();
    pci.wPalChoice = 1;
    pci.wColors = 30;
    TestChart c = MakeChart(4, 4, 3);
    {
        GlobalLockGuard<KEYENTRY> key(c->hKey);
        key[1].hSym1 = 77; // a drawing handle is never copied
        key[1].BsStyle = 4;
        key[1].FrenchKnotStyle = 2;
    }
    const std::vector<KEYENTRY> chartKey = Key(c.Header());
    std::vector<KEYENTRY> tk;
    ASSERT_TRUE(Build(pci, c.Header(), &tk));
    ASSERT_EQ(tk.size(), 3u + 504u);
    for (int i = 0; i < 3; ++i) {
        const KEYENTRY e = tk[std::size_t(i)];
        const KEYENTRY k = chartKey[std::size_t(i)];
        EXPECT_EQ(CatNoOf(e), CatNoOf(k));
        EXPECT_EQ(+e.crColor, +k.crColor);
        EXPECT_EQ(+e.wSym, +k.wSym);
        EXPECT_EQ(+e.crSymNo, +k.crSymNo);
        EXPECT_EQ(+e.BsStyle, +k.BsStyle);
        EXPECT_EQ(+e.FrenchKnotStyle, +k.FrenchKnotStyle);
        EXPECT_EQ(+e.hSym1, 0u);
        EXPECT_EQ(+e.hSym3, 0u);
        EXPECT_EQ(+e.hSym4, kTkFixed);
    }
    EXPECT_EQ(+tk[3].hSym4, kTkCandidate);
    EXPECT_EQ(CatNoOf(tk[3]), "B5200");
}

// When the key already holds as many colours as wanted, only the key is used. An empty key that
// wants 0 colours makes twGetPcKey fail and yields no block.
TEST_F(TestKeyBuild, ChartKeyAloneWhenItHoldsEnoughColours) {
    PCI pci = PlainPci();
    pci.wPalChoice = 1;
    pci.wColors = 3;
    TestChart c = MakeChart(4, 4, 3);
    std::vector<KEYENTRY> tk;
    ASSERT_TRUE(Build(pci, c.Header(), &tk));
    ASSERT_EQ(tk.size(), 3u);
    for (const KEYENTRY& e : tk) EXPECT_EQ(+e.hSym4, kTkFixed);

    // An empty key that wants no colours gives nothing at all.
    TestChart empty = MakeChart(4, 4, 0);
    pci.wColors = 0;
    EXPECT_FALSE(Build(pci, empty.Header(), &tk));
    EXPECT_TRUE(tk.empty());
}

// Type 99 has no range. Building fails, and adding it leaves both count and block size as they
// were.
TEST_F(TestKeyBuild, MissingRangeAddsNothing) {
    PCI pci = PlainPci();
    pci.wThreadType = 99;
    TestChart c = MakeChart(4, 4, 0);
    std::vector<KEYENTRY> tk;
    EXPECT_FALSE(Build(pci, c.Header(), &tk));
    int count = 2;
    // GHND gives zeroed memory, so the two entries already present have state 0.
    HGLOBAL block = GlobalAlloc(GHND, 2 * sizeof(KEYENTRY));
    EXPECT_FALSE(pcAddThreadsInLibToTest(&count, &block, 99, 2, 0, 1));
    EXPECT_EQ(count, 2);
    EXPECT_EQ(GlobalSize(block), 2 * sizeof(KEYENTRY));
    // A range is appended after what is there.
    ASSERT_TRUE(pcAddThreadsInLibToTest(&count, &block, 1, 2, 0, 1));
    EXPECT_EQ(count, 2 + 504);
    {
        GlobalLockGuard<const KEYENTRY> k(block);
        EXPECT_EQ(CatNoOf(k[2]), "B5200");
        EXPECT_EQ(+k[0].hSym4, 0u) << "the entries already present are left alone";
    }
    GlobalFree(block);
}

// The grey range (brand 2, type 1, tone 2) holds between 6 and 21 threads, and none gets a flesh
// flag, even with wFleshColor 1.
TEST_F(TestKeyBuild, GreyToneHasOneThreadPerLightnessStepAndNoFleshFlags) {
    PCI pci = PlainPci();
    pci.wTone = 2;
    pci.wFleshColor = 1;
    TestChart c = MakeChart(4, 4, 0);
    std::vector<KEYENTRY> tk;
    ASSERT_TRUE(Build(pci, c.Header(), &tk));
    EXPECT_EQ(int(tk.size()), RangeCount(2, 1, 2));
    EXPECT_GE(tk.size(), 6u);
    EXPECT_LE(tk.size(), 21u);
    int lastStep = -1;
    for (const KEYENTRY& e : tk) {
        EXPECT_FALSE(TkFlesh(e));
        // The nearest lightness step, within 300; steps come dark to light, each at most once.
        int step = -1;
        std::uint32_t best = UINT32_MAX;
        // Grey steps at lightness 0, 5, …, 100 form 21 steps. A strictly rising step index means
        // the entries go dark to light and no two share a step.
        for (int i = 0; i <= 20; ++i) {
            COLORREF g;
            HSLtoCOLORREF(0, 0, float(i * 5), &g);
            // The comma expression updates best and step together. A tie keeps the earlier, darker
            // step.
            if (GetColorDifference(g, e.crColor) < best) best = GetColorDifference(g, e.crColor), step = i;
        }
        EXPECT_LE(best, 300u) << CatNoOf(e);
        EXPECT_GT(step, lastStep);
        lastStep = step;
    }
}

// Warm-tone threads must each lie within 300 of one of the 21 lightness steps at hue 30 and
// saturation 60. pcGetToneHL reports hue 30 and saturation 60 for tone 1, hue 0 for tone 2, and
// fails for tone 3.
TEST_F(TestKeyBuild, WarmToneThreadsLieNearTheBrownSteps) {
    PCI pci = PlainPci();
    pci.wTone = 1;
    TestChart c = MakeChart(4, 4, 0);
    std::vector<KEYENTRY> tk;
    ASSERT_TRUE(Build(pci, c.Header(), &tk));
    ASSERT_GE(tk.size(), 2u);
    float hue = -1, sat = -1;
    ASSERT_TRUE(pcGetToneHL(1, &hue, &sat));
    EXPECT_EQ(hue, 30.0f);
    EXPECT_EQ(sat, 60.0f);
    ASSERT_TRUE(pcGetToneHL(2, &hue, &sat));
    EXPECT_EQ(hue, 0.0f);
    EXPECT_FALSE(pcGetToneHL(3, &hue, &sat));
    for (const KEYENTRY& e : tk) {
        std::uint32_t best = UINT32_MAX;
        for (int i = 0; i <= 20; ++i) {
            COLORREF g;
            HSLtoCOLORREF(30, 60, float(i * 5), &g);
            best = std::min(best, GetColorDifference(g, e.crColor));
        }
        EXPECT_LE(best, 300u) << CatNoOf(e);
    }
}

// ---- searches ----------------------------------------------------------------------------------

TEST(TestKeySearch, ClosestColourTakesTheLowestIndexOnATieAndSkipsRemovedEntries) {
    // Results count from 1, and 0 means no entry. The two equal reds tie, so entry 1 wins. Once
    // entry 1 is removed, entry 2 is found, while the exact red in entry 3 is skipped as removed.
    std::vector<KEYENTRY> tk = {Tk(RGB(250, 0, 0)), Tk(RGB(250, 0, 0)), Tk(RGB(255, 0, 0), 0, kTkRemoved),
                                Tk(RGB(0, 0, 255), 0, kTkFixed)};
    const int n = int(tk.size());
    EXPECT_EQ(GetClosestTestKeyColor(tk.data(), n, RGB(255, 0, 0)), 1);
    tk[0].hSym4 = kTkRemoved;
    EXPECT_EQ(GetClosestTestKeyColor(tk.data(), n, RGB(255, 0, 0)), 2);
    EXPECT_EQ(GetClosestTestKeyColor(tk.data(), n, RGB(0, 0, 200)), 4) << "fixed entries take part";
    // White against black is the largest difference and still finds an entry.
    std::vector<KEYENTRY> black = {Tk(RGB(0, 0, 0))};
    EXPECT_EQ(GetClosestTestKeyColor(black.data(), 1, RGB(255, 255, 255)), 1);
    // An unreadable pixel is matched like white (the top byte does not count).
    std::vector<KEYENTRY> bw = {Tk(RGB(0, 0, 0)), Tk(RGB(255, 255, 255))};
    // A pixel of 0xFFFFFFFF is compared by its low three bytes only, so it matches white, entry 2.
    EXPECT_EQ(GetClosestTestKeyColor(bw.data(), 2, 0xFFFFFFFF), 2);
    for (KEYENTRY& e : tk) e.hSym4 = kTkRemoved;
    // With every entry removed, or with a count of 0, the result is 0.
    EXPECT_EQ(GetClosestTestKeyColor(tk.data(), n, RGB(255, 0, 0)), 0);
    EXPECT_EQ(GetClosestTestKeyColor(tk.data(), 0, RGB(255, 0, 0)), 0);
}

// Entry 2 is flagged and wins over entry 1, which is the exact colour. Entry 3 is flagged but
// removed and so skipped. Once no flagged entry is left, the search falls back to the nearest
// colour.
TEST(TestKeySearch, ClosestFleshPrefersFlaggedEntriesAndFallsBack) {
    std::vector<KEYENTRY> tk = {Tk(RGB(230, 180, 150)), Tk(RGB(200, 140, 120), 0, kTkCandidate, true),
                                Tk(RGB(220, 170, 140), 0, kTkRemoved, true)};
    EXPECT_EQ(GetClosestTestKeyFlesh(tk.data(), 3, RGB(230, 180, 150)), 2);
    tk[1].hSym2 = 0;
    EXPECT_EQ(GetClosestTestKeyFlesh(tk.data(), 3, RGB(230, 180, 150)), 1) << "no flesh entry left";
}

TEST(TestKeySearch, ClosestGreyComparesGreyLevels) {
    // Grey levels: blue 255 → 31, green 50 → 31, white → 255.
    std::vector<KEYENTRY> tk = {Tk(RGB(0, 0, 255)), Tk(RGB(0, 50, 0)), Tk(RGB(255, 255, 255))};
    // Blue and green both have grey level 31; the tie goes to the lower index.
    EXPECT_EQ(GetClosestTestKeyGray(tk.data(), 3, RGB(31, 31, 31)), 1);
    EXPECT_EQ(GetClosestTestKeyGray(tk.data(), 3, RGB(255, 0, 0)), 1) << "red is grey 63, nearer 31 than 255";
    EXPECT_EQ(GetClosestTestKeyGray(tk.data(), 3, RGB(200, 200, 200)), 3);
    tk[0].hSym4 = kTkRemoved;
    EXPECT_EQ(GetClosestTestKeyGray(tk.data(), 3, RGB(31, 31, 31)), 2);
    EXPECT_EQ(GetClosestTestKeyGray(tk.data(), 0, RGB(31, 31, 31)), 0);
}

// The smallest quantity looks only at candidates: 5 rather than the fixed 1. Entries used counts
// all entries not removed, 3 here. With no candidate in range, the smallest is INT32_MAX.
TEST(TestKeySearch, SmallestQuantityAndEntriesUsed) {
    std::vector<KEYENTRY> tk = {Tk(0, 1, kTkFixed), Tk(0, 7, kTkCandidate), Tk(0, 0, kTkRemoved),
                                Tk(0, 5, kTkCandidate)};
    EXPECT_EQ(GetSmallestTestKeyQty(tk.data(), 4), 5) << "only candidates count";
    EXPECT_EQ(GetTestKeyQtyUsed(tk.data(), 4), 3);
    EXPECT_EQ(GetSmallestTestKeyQty(tk.data(), 1), INT32_MAX);
    EXPECT_EQ(GetTestKeyQtyUsed(tk.data(), 0), 0);
}

// ---- flesh tones -------------------------------------------------------------------------------

TEST(FleshTone, RangesOfTheSixSettings) {
    // Hue 22.5, saturation 61.5, lightness 74.5.
    const COLORREF skin = RGB(230, 180, 150);
    EXPECT_FALSE(IsFleshTone(0, skin));
    EXPECT_TRUE(IsFleshTone(1, skin));
    EXPECT_TRUE(IsFleshTone(2, skin));
    EXPECT_FALSE(IsFleshTone(3, skin)) << "setting 3 stops at hue 15";
    EXPECT_TRUE(IsFleshTone(4, skin));
    EXPECT_TRUE(IsFleshTone(5, skin));
    EXPECT_TRUE(IsFleshTone(6, skin));
    // Settings outside 1 to 6 never match.
    EXPECT_FALSE(IsFleshTone(7, skin));
    EXPECT_FALSE(IsFleshTone(-1, skin));
    // Hue 352.3 (a pink that wraps past red), saturation 50, lightness 72.5.
    const COLORREF pink = RGB(220, 150, 159);
    EXPECT_TRUE(IsFleshTone(1, pink));
    EXPECT_FALSE(IsFleshTone(2, pink)) << "setting 2 wraps at 355";
    EXPECT_TRUE(IsFleshTone(3, pink));
    EXPECT_FALSE(IsFleshTone(4, pink)) << "setting 4 wraps only at 360";
    EXPECT_TRUE(IsFleshTone(5, pink));
    // Hue 20, saturation 60, lightness 90.2: light enough for setting 1 only.
    const COLORREF pale = RGB(245, 225, 215);
    EXPECT_TRUE(IsFleshTone(1, pale));
    // The pale tone passes only setting 1, because settings 2 to 6 stop below its lightness.
    for (int f = 2; f <= 6; ++f) EXPECT_FALSE(IsFleshTone(f, pale)) << f;
    // Greys have no saturation; pure colours too much.
    for (int f = 1; f <= 6; ++f) {
        EXPECT_FALSE(IsFleshTone(f, RGB(128, 128, 128))) << f;
        EXPECT_FALSE(IsFleshTone(f, RGB(255, 0, 0))) << f;
        EXPECT_FALSE(IsFleshTone(f, RGB(0, 0, 0))) << f;
    }
}

// Marking with setting 1 returns the number of entries flagged (the skin and the pink) and clears
// the wrong flag on the blue. Setting 0 flags none and clears the rest.
TEST(FleshTone, MarkingFlagsEveryEntry) {
    std::vector<KEYENTRY> tk = {Tk(RGB(230, 180, 150)), Tk(RGB(0, 0, 255), 0, kTkCandidate, true),
                                Tk(RGB(220, 150, 159))};
    EXPECT_EQ(twMarkFleshColorsInTestKey(tk.data(), 3, 1), 2);
    EXPECT_TRUE(TkFlesh(tk[0]));
    EXPECT_FALSE(TkFlesh(tk[1])) << "a wrong flag is cleared";
    EXPECT_EQ(twMarkFleshColorsInTestKey(tk.data(), 3, 0), 0);
    EXPECT_FALSE(TkFlesh(tk[0]));
}
