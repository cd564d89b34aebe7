// The fast nearest-entry searches against a plain scan of the key written here: random keys of
// every size with removed entries, fixed entries, flesh flags, repeated and equally distant
// colours, the tables' limits, failed memory, and whole filling passes.
#include <random>
#include <set>
#include <string>

#include "convert/colour.h"
#include "convert/nearest.h"

#include "autoconvert_test_util.h"

namespace {

// ---- the plain scans -----------------------------------------------------------------------------

int Channel(COLORREF c, int shift) {
    // Masks to one byte after the shift, so a stray top byte never reaches a channel; under RGB,
    // shift 0 is red, 8 green and 16 blue.
    return static_cast<int>((c >> shift) & 0xFF);
}

// Reference search: squared distance over the three channels, skipping entries whose hSym4 is zero
// and, with fleshOnly, entries whose hSym2 is zero. Returns a 1-based index, or 0 when no entry
// qualifies.
int PlainNearest(const std::vector<KEYENTRY>& key, COLORREF colour, bool fleshOnly) {
    // One above the largest possible distance 3*255*255 = 195075, so the first eligible entry wins
    // even from black to white.
    long best = 3L * 255 * 255 + 1;
    int found = 0;
    for (std::size_t i = 0; i < key.size(); ++i) {
        const std::uint32_t state = key[i].hSym4, flesh = key[i].hSym2;
        const COLORREF c = key[i].crColor;
        if (state == 0 || (fleshOnly && flesh == 0)) continue;
        long d = 0;
        for (int shift : {0, 8, 16})
            d += long(Channel(c, shift) - Channel(colour, shift)) *
                 (Channel(c, shift) - Channel(colour, shift));
        // Strict comparison keeps the earlier entry on a tie, e.g. two entries both 300 away leave
        // the first one's index.
        if (d < best) {
            best = d;
            found = int(i) + 1;
        }
    }
    return found;
}

// Nearest flesh-marked entry; when none is eligible, the nearest of all entries. It is 0 only when
// every entry is skipped.
int PlainFlesh(const std::vector<KEYENTRY>& key, COLORREF colour) {
    const int found = PlainNearest(key, colour, true);
    return found ? found : PlainNearest(key, colour, false);
}

// Grey search by the weighted level (2R+5G+B)/8 with integer division, e.g. RGB(20,20,20) gives
// 160/8 = 20. The flesh flag plays no part, and 256 starts above the largest difference of 255.
int PlainGrey(const std::vector<KEYENTRY>& key, COLORREF colour) {
    auto grey = [](COLORREF c) { return (2 * Channel(c, 0) + 5 * Channel(c, 8) + Channel(c, 16)) / 8; };
    int best = 256, found = 0;
    for (std::size_t i = 0; i < key.size(); ++i) {
        const std::uint32_t state = key[i].hSym4;
        if (state == 0) continue;
        const int d = std::abs(grey(key[i].crColor) - grey(colour));
        if (d < best) {
            best = d;
            found = int(i) + 1;
        }
    }
    return found;
}

// ---- random keys and colours ----------------------------------------------------------------------

enum class Spread { Anywhere, Clustered, Repeated, Grid };

// The fixed seed makes every run draw the same keys and queries, so a failure repeats exactly.
class Nearest : public MqTest {
protected:
    std::mt19937 rng{20240611};

    // Both bounds are inclusive.
    int Uniform(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); }
    COLORREF AnyColour() { return RGB(Uniform(0, 255), Uniform(0, 255), Uniform(0, 255)); }
    // Each channel moves by up to ±by and is clamped, e.g. 253 moved by +6 stays at 255.
    COLORREF Near(COLORREF c, int by) {
        auto ch = [&](int shift) { return std::clamp(Channel(c, shift) + Uniform(-by, by), 0, 255); };
        return RGB(ch(0), ch(8), ch(16));
    }

    // Anywhere draws uniform colours; Clustered stays within 6 of one of four random centres;
    // Repeated copies an earlier entry's colour about half the time; Grid uses multiples of 16.
    // The rolls 0–1, 2–7 and 8–9 make about 20% of entries removed, 60% candidates and 20% fixed,
    // and one entry in three is flesh.
    std::vector<KEYENTRY> RandomKey(int n, Spread spread) {
        std::vector<KEYENTRY> key;
        std::vector<COLORREF> centres;
        for (int i = 0; i < 4; ++i) centres.push_back(AnyColour());
        for (int i = 0; i < n; ++i) {
            COLORREF c = AnyColour();
            if (spread == Spread::Clustered) c = Near(centres[std::size_t(Uniform(0, 3))], 6);
            if (spread == Spread::Repeated && i > 0 && Uniform(0, 1))
                c = key[std::size_t(Uniform(0, i - 1))].crColor;
            if (spread == Spread::Grid)
                c = RGB(16 * Uniform(0, 15), 16 * Uniform(0, 15), 16 * Uniform(0, 15));
            const int roll = Uniform(0, 9);
            const std::uint32_t state = roll < 2 ? kTkRemoved : roll < 8 ? kTkCandidate : kTkFixed;
            KEYENTRY e = Tk(c, Uniform(0, 50), state, Uniform(0, 2) == 0);
            // Stray top bytes must not count.
            if (Uniform(0, 4) == 0) e.crColor = c | COLORREF(Uniform(1, 255)) << 24;
            key.push_back(e);
        }
        return key;
    }

    // Colours anywhere, around the entries, halfway between two entries, and the cube's corners.
    std::vector<COLORREF> Queries(const std::vector<KEYENTRY>& key, int n) {
        std::vector<COLORREF> q;
        for (int i = 0; i < n; ++i) {
            // Kind 2 strips the top byte of an entry's colour to make an exact match, and kind 3
            // takes the midpoint of two entries to provoke ties. An empty key always falls to
            // random colours, a quarter of them with a 0xFF top byte.
            const int kind = Uniform(0, 3);
            if (kind == 0 || key.empty()) {
                q.push_back(AnyColour() | (Uniform(0, 3) == 0 ? 0xFF000000u : 0u));
                continue;
            }
            const COLORREF a = key[std::size_t(Uniform(0, int(key.size()) - 1))].crColor;
            const COLORREF b = key[std::size_t(Uniform(0, int(key.size()) - 1))].crColor;
            if (kind == 1) q.push_back(Near(a, 3));
            if (kind == 2) q.push_back(a & 0xFFFFFF);
            if (kind == 3)
                q.push_back(RGB((Channel(a, 0) + Channel(b, 0)) / 2, (Channel(a, 8) + Channel(b, 8)) / 2,
                                (Channel(a, 16) + Channel(b, 16)) / 2));
        }
        // The cube's eight corners, each channel at 0 or 255.
        for (COLORREF corner :
             {0x000000u, 0xFFFFFFu, 0x0000FFu, 0x00FF00u, 0xFF0000u, 0xFFFF00u, 0xFF00FFu, 0x00FFFFu})
            q.push_back(corner);
        q.push_back(0xFFFFFFFFu); // an unreadable pixel
        return q;
    }

    // Every query answered as the plain scans answer it (and as the program's own scans do).
    void ExpectSameAnswers(const std::vector<KEYENTRY>& key, const std::vector<COLORREF>& queries,
                           TestKeySearch& search, const std::string& what) {
        // Besides the three search answers, each query also checks GetClosestTestKeyColor against
        // the plain nearest scan.
        const int count = int(key.size());
        int wrong = 0;
        for (COLORREF c : queries) {
            const int colour = search.Color(c), flesh = search.Flesh(c), grey = search.Gray(c);
            const int want = PlainNearest(key, c, false), wantFlesh = PlainFlesh(key, c),
                      wantGrey = PlainGrey(key, c);
            EXPECT_EQ(want, GetClosestTestKeyColor(key.data(), count, c));
            if (colour != want || flesh != wantFlesh || grey != wantGrey) {
                // Only the first five mismatches are described, so a broken search does not flood
                // the output; the total still fails at the end.
                if (++wrong <= 5)
                    ADD_FAILURE() << what << ": colour " << std::hex << c << std::dec << " gives " << colour
                                  << "/" << flesh << "/" << grey << ", the scan " << want << "/" << wantFlesh
                                  << "/" << wantGrey;
            }
        }
        EXPECT_EQ(wrong, 0) << what;
    }

    // Requiring Indexed makes a key that quietly falls back to scanning fail here, even when its
    // answers are right.
    void Check(const std::vector<KEYENTRY>& key, int queries, const std::string& what) {
        TestKeySearch search;
        search.Build(key.data(), int(key.size()));
        EXPECT_TRUE(search.Indexed()) << what;
        ExpectSameAnswers(key, Queries(key, queries), search, what);
    }
};

} // namespace

TEST_F(Nearest, RandomKeysOfEverySizeGiveTheScansAnswers) {
    // Every size is run with every spread; keys over 150 entries get 3000 queries and the rest
    // 1500.
    for (int n : {1, 2, 3, 4, 5, 8, 9, 12, 30, 64, 65, 150, 504}) {
        for (Spread spread : {Spread::Anywhere, Spread::Clustered, Spread::Repeated, Spread::Grid}) {
            const std::string what = "key of " + std::to_string(n) + " spread " + std::to_string(int(spread));
            Check(RandomKey(n, spread), n > 150 ? 3000 : 1500, what);
        }
    }
}

TEST_F(Nearest, EveryColourOfABoxRowAgainstAFullRange) {
    // Every colour of a slice through the cube, so every box is listed and asked many times.
    std::vector<KEYENTRY> key = RandomKey(504, Spread::Anywhere);
    TestKeySearch search;
    search.Build(key.data(), int(key.size()));
    std::vector<COLORREF> slice;
    // Red in steps of 3 (86 values) and green in steps of 5 (52 values) give 4472 colours, with
    // blue derived from both.
    for (int r = 0; r < 256; r += 3)
        for (int g = 0; g < 256; g += 5) slice.push_back(RGB(r, g, (r * 7 + g) & 0xFF));
    ExpectSameAnswers(key, slice, search, "slice");
}

TEST_F(Nearest, TiesGoToTheLowestIndex) {
    // Entries 2 and 4 are equally far from (10, 10, 10); 3 repeats 2 and 5 repeats 4.
    std::vector<KEYENTRY> key = {Tk(RGB(10, 10, 10), 0, kTkRemoved), Tk(RGB(20, 20, 20)), Tk(RGB(20, 20, 20)),
                                 Tk(RGB(0, 0, 0)), Tk(RGB(0, 0, 0), 0, kTkFixed)};
    // Past the few entries scanned without boxes.
    for (int i = 0; i < 10; ++i) key.push_back(Tk(RGB(200 + i, 200, 200)));
    {
        TestKeySearch search;
        search.Build(key.data(), int(key.size()));
        EXPECT_EQ(search.Color(RGB(10, 10, 10)), 2) << "the removed exact match is skipped";
        // Entries 2 and 3 are both exact matches, and the lower index wins.
        EXPECT_EQ(search.Color(RGB(20, 20, 20)), 2);
        // Entries 4 and 5 are both black; the fixed state of entry 5 does not beat the lower
        // index.
        EXPECT_EQ(search.Color(RGB(0, 0, 0)), 4);
        // grey(1,1,1) = (2+5+1)/8 = 1, which is 1 from black and 19 from grey 20.
        EXPECT_EQ(search.Gray(RGB(1, 1, 1)), 4);
    }
    // With entry 2 removed, (10,10,10) is 300 from both 3 and 4, so the lower index 3 wins.
    key[1].hSym4 = kTkRemoved;
    TestKeySearch search;
    search.Build(key.data(), int(key.size()));
    EXPECT_EQ(search.Color(RGB(10, 10, 10)), 3);
    EXPECT_EQ(search.Gray(RGB(11, 11, 11)), 3) << "grey 11 is 9 from 20 and 11 from 0";
}

TEST_F(Nearest, EquallyDistantEntriesOnBothSidesOfEveryBoxEdge) {
    // Pairs of entries mirrored about a colour on a box edge, the later index first in the key.
    for (int edge = 8; edge < 256; edge += 8) {
        std::vector<KEYENTRY> key;
        // Twelve near-white fillers sit far from the pair placed after them.
        for (int i = 0; i < 12; ++i) key.push_back(Tk(RGB(255 - i, 255, 255 - i)));
        key.push_back(Tk(RGB(std::min(255, edge + 3), 40, 40)));
        key.push_back(Tk(RGB(edge - 3, 40, 40)));
        TestKeySearch search;
        search.Build(key.data(), int(key.size()));
        // Entry 13 lies at edge+3 and entry 14 at edge−3; both are 9 from the query on the edge,
        // so index 13 is expected.
        EXPECT_EQ(search.Color(RGB(edge, 40, 40)), edge + 3 <= 255 ? 13 : 14) << edge;
        ExpectSameAnswers(key, Queries(key, 200), search, "edge " + std::to_string(edge));
    }
}

TEST_F(Nearest, FleshSearchKeepsToFleshEntriesAndFallsBack) {
    std::vector<KEYENTRY> key;
    for (int i = 0; i < 20; ++i) key.push_back(Tk(RGB(10 * i, 10 * i, 10 * i)));
    // Entry 21 is a live flesh entry and entry 22 a removed one.
    key.push_back(Tk(RGB(230, 180, 150), 0, kTkCandidate, true));
    key.push_back(Tk(RGB(200, 150, 120), 0, kTkRemoved, true));
    {
        TestKeySearch search;
        search.Build(key.data(), int(key.size()));
        // Black is nearest to entry 1, yet Flesh must return 21.
        EXPECT_EQ(search.Flesh(RGB(0, 0, 0)), 21) << "the only flesh entry, however far";
        EXPECT_EQ(search.Color(RGB(0, 0, 0)), 1);
    }
    // With 21 removed, only a removed flesh entry remains, so Flesh falls back to the ordinary
    // search.
    key[20].hSym4 = kTkRemoved;
    TestKeySearch search;
    search.Build(key.data(), int(key.size()));
    EXPECT_EQ(search.Flesh(RGB(0, 0, 0)), 1) << "no flesh entry left: the ordinary search";
    EXPECT_EQ(search.Flesh(RGB(201, 150, 120)), search.Color(RGB(201, 150, 120)));
    // The query is one step from the removed entry 22.
    EXPECT_NE(search.Color(RGB(201, 150, 120)), 22) << "a removed entry stays out";
}

TEST_F(Nearest, EmptyAndRemovedKeysFindNothing) {
    TestKeySearch none;
    // A null key with a count of zero must build and answer 0.
    none.Build(nullptr, 0);
    EXPECT_EQ(none.Color(RGB(1, 2, 3)), 0);
    EXPECT_EQ(none.Flesh(RGB(1, 2, 3)), 0);
    EXPECT_EQ(none.Gray(RGB(1, 2, 3)), 0);
    // Forty removed flesh entries: every search answers 0, and Flesh's fallback finds nothing
    // either.
    std::vector<KEYENTRY> gone(40, Tk(RGB(5, 5, 5), 0, kTkRemoved, true));
    TestKeySearch search;
    search.Build(gone.data(), int(gone.size()));
    EXPECT_EQ(search.Color(RGB(5, 5, 5)), 0);
    EXPECT_EQ(search.Flesh(RGB(5, 5, 5)), 0);
    EXPECT_EQ(search.Gray(RGB(5, 5, 5)), 0);
    std::vector<KEYENTRY> one = {Tk(RGB(100, 0, 0), 0, kTkFixed)};
    TestKeySearch single;
    single.Build(one.data(), 1);
    EXPECT_EQ(single.Color(RGB(0, 255, 255)), 1);
    EXPECT_EQ(single.Gray(RGB(255, 255, 255)), 1);
}

TEST_F(Nearest, SpentTablesScanTheWholeKeyAndStayExact) {
    // Thousands of entries in a small cluster (most colours repeated): every box far from it lists
    // nearly all of them, so the list memory runs out and later boxes scan the whole key.
    std::vector<KEYENTRY> key;
    // 3000 entries within a 5×5×5 cube, about a tenth of them removed.
    for (int i = 0; i < 3000; ++i)
        key.push_back(Tk(RGB(100 + Uniform(0, 4), 120 + Uniform(0, 4), 90 + Uniform(0, 4)), 0,
                         Uniform(0, 9) ? kTkCandidate : kTkRemoved));
    TestKeySearch search;
    search.Build(key.data(), int(key.size()));
    std::vector<COLORREF> far;
    for (int i = 0; i < 1500; ++i) far.push_back(AnyColour());
    ExpectSameAnswers(key, far, search, "cluster");
    EXPECT_GT(search.ListEntries(), 120000u) << "the list memory (131072 entries) was nearly used up";
    // Answers after the list memory ran short must still be exact.
    ExpectSameAnswers(key, Queries(key, 500), search, "cluster, afterwards");
}

TEST_F(Nearest, WithoutMemoryOrBeyondTwelveBitsTheKeyIsScanned) {
    std::vector<KEYENTRY> key = RandomKey(300, Spread::Clustered);
    // Refusing the next allocation stops Build from making its tables. The reset to −1 comes
    // before the queries, so nothing else fails.
    GlobalFailAfter(0);
    TestKeySearch starved;
    starved.Build(key.data(), int(key.size()));
    GlobalFailAfter(-1);
    EXPECT_FALSE(starved.Indexed());
    ExpectSameAnswers(key, Queries(key, 500), starved, "no memory");

    std::vector<KEYENTRY> huge = RandomKey(4096, Spread::Anywhere);
    TestKeySearch big;
    big.Build(huge.data(), int(huge.size()));
    EXPECT_FALSE(big.Indexed()) << "index 4096 does not fit the lists' 12 bits";
    ExpectSameAnswers(huge, Queries(huge, 100), big, "4096 entries");

    std::vector<KEYENTRY> most = RandomKey(4095, Spread::Anywhere);
    TestKeySearch largest;
    largest.Build(most.data(), int(most.size()));
    // 4095 entries is the largest key still indexed, since index 4096 already fails.
    EXPECT_TRUE(largest.Indexed());
    ExpectSameAnswers(most, Queries(most, 300), largest, "4095 entries");
}

TEST_F(Nearest, FillingPassesMatchTheScanningPassOnEveryCase) {
    // The same pass twice: with the tables, and with their memory refused so that every cell is
    // matched by the scans; cell maps and counts must agree in every dithering case.
    const int w = 48, h = 36;
    std::vector<COLORREF> samples;
    for (int x = 0; x < w; ++x)
        for (int y = 0; y < h; ++y) {
            // Samples run column by column. One cell in seven, by x+y, starts from
            // RGB(230,180,150) and the rest from a gradient, all jittered by up to 20.
            const COLORREF base = (x + y) % 7 == 0 ? RGB(230, 180, 150) : RGB(x * 5, y * 7, (x * y) & 0xFF);
            samples.push_back(Near(base, 20));
        }
    struct Case {
        int dither, fleshDither, fleshColor, tone;
    };
    for (const Case& k : {Case{100, 50, 1, 0}, Case{100, 0, 0, 0}, Case{0, 0, 2, 0}, Case{50, 100, 3, 0},
                          Case{100, 50, 0, 2}, Case{0, 0, 0, 1}}) {
        PCI pci;
        twGetDefaultPCI(&pci);
        pci.wDither = std::uint16_t(k.dither);
        pci.wFleshDither = std::uint16_t(k.fleshDither);
        pci.wFleshColor = std::uint16_t(k.fleshColor);
        pci.wTone = std::uint16_t(k.tone);
        std::vector<KEYENTRY> key = RandomKey(400, Spread::Anywhere);
        // Flesh flags are set again for the case's flesh colour, over the random ones.
        twMarkFleshColorsInTestKey(key.data(), int(key.size()), k.fleshColor);
        const BORD rect{0, 0, w, h};
        std::vector<std::uint16_t> fast(std::size_t(w) * h, 0), plain = fast;
        // Cell 5 is pre-marked excluded in both maps, and the two passes must agree on it.
        fast[5] = plain[5] = kCellExcluded;
        // Separate copies, because filling changes the entries' counts, which are compared
        // afterwards.
        std::vector<KEYENTRY> fastKey = key, plainKey = key;
        ASSERT_TRUE(acFillCells(pci, fast.data(), h, fastKey.data(), int(key.size()), samples.data(), rect));
        // One error buffer per nonzero dither setting, e.g. {100, 50, …} allows two allocations
        // and {0, 0, …} none.
        const int buffers = (k.dither != 0) + (k.fleshDither != 0);
        GlobalFailAfter(buffers); // the error buffers are had, the search's tables are not
        ASSERT_TRUE(
            acFillCells(pci, plain.data(), h, plainKey.data(), int(key.size()), samples.data(), rect));
        GlobalFailAfter(-1);
        EXPECT_EQ(fast, plain) << k.dither << " " << k.fleshDither << " " << k.fleshColor << " " << k.tone;
        for (std::size_t i = 0; i < key.size(); ++i) EXPECT_EQ(TkQty(fastKey[i]), TkQty(plainKey[i])) << i;
        // More than ten distinct cell values, so equal maps are not trivially equal.
        EXPECT_GT(std::set<std::uint16_t>(fast.begin(), fast.end()).size(), 10u)
            << "many entries were chosen";
    }
}
