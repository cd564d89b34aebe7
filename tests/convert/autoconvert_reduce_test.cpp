// Reducing the test key: culling unused candidates, favouring flesh tones, the three reduction
// rules, the too-close pass and the compaction.
#include <climits>

#include "convert/colour.h"

#include "autoconvert_test_util.h"

namespace {

// Entries far apart in colour: i spreads over the cube so no two lie within 10 of each other.
COLORREF Spread(int i) {
    return RGB((i * 37) % 256, (i * 91) % 256, (i * 53 + i / 7 * 11) % 256);
}

int Used(const std::vector<KEYENTRY>& tk) {
    return GetTestKeyQtyUsed(tk.data(), int(tk.size()));
}

} // namespace

TEST(Reduce, CullRemovesCandidatesWithoutCellsButNeverFixedEntries) {
    std::vector<KEYENTRY> tk = {Tk(1, 0), Tk(2, 3), Tk(3, 0, kTkFixed), Tk(4, 0)};
    tk[0].hSym5 = 9;
    CullTestKey(tk.data(), 4);
    EXPECT_EQ(+tk[0].hSym4, kTkRemoved);
    EXPECT_EQ(+tk[0].hSym5, 0u);
    EXPECT_EQ(+tk[1].hSym4, kTkCandidate);
    EXPECT_EQ(+tk[2].hSym4, kTkFixed);
    EXPECT_EQ(+tk[3].hSym4, kTkRemoved);
}

TEST(Reduce, FleshTonesCountTenTimesOthersHalfRoundedUp) {
    const COLORREF skin = RGB(230, 180, 150);
    std::vector<KEYENTRY> tk = {Tk(skin, 7), Tk(RGB(0, 0, 255), 7), Tk(RGB(0, 0, 255), 1),
                                Tk(RGB(0, 0, 255), 0), Tk(skin, 3, kTkRemoved)};
    FavourFleshTones(tk.data(), 5, 1);
    EXPECT_EQ(TkQty(tk[0]), 70);
    EXPECT_EQ(TkQty(tk[1]), 4);
    EXPECT_EQ(TkQty(tk[2]), 1);
    EXPECT_EQ(TkQty(tk[3]), 0);
    EXPECT_EQ(TkQty(tk[4]), 30) << "whatever its state";
}

TEST(Reduce, ReduceTestKeyMergesTheSmallestCandidateIntoItsNearestEntry) {
    // Entries 2 and 3 tie on the smallest quantity: the lower index goes first.
    std::vector<KEYENTRY> tk = {Tk(RGB(0, 0, 0), 5), Tk(RGB(200, 0, 0), 3), Tk(RGB(0, 200, 0), 3),
                                Tk(RGB(210, 0, 0), 10, kTkFixed)};
    ASSERT_TRUE(ReduceTestKey(tk.data(), 4));
    EXPECT_EQ(+tk[1].hSym4, kTkRemoved);
    EXPECT_EQ(+tk[1].hSym5, 4u) << "the fixed entry is the nearest and absorbs it";
    EXPECT_EQ(TkQty(tk[1]), 0);
    EXPECT_EQ(TkQty(tk[3]), 13);
    ASSERT_TRUE(ReduceTestKey(tk.data(), 4));
    EXPECT_EQ(+tk[2].hSym4, kTkRemoved);
    ASSERT_TRUE(ReduceTestKey(tk.data(), 4));
    EXPECT_EQ(+tk[0].hSym4, kTkRemoved);
    EXPECT_EQ(TkQty(tk[3]), 21) << "every cell ends with the fixed entry";
    EXPECT_FALSE(ReduceTestKey(tk.data(), 4)) << "fixed entries are never removed";
    EXPECT_EQ(+tk[3].hSym4, kTkFixed);
}

TEST(Reduce, TheLastEntryIsKeptWhenNothingCouldAbsorbIt) {
    std::vector<KEYENTRY> tk = {Tk(RGB(0, 0, 0), 4), Tk(RGB(9, 9, 9), 2), Tk(RGB(1, 1, 1), 0, kTkRemoved)};
    ASSERT_TRUE(ReduceTestKey(tk.data(), 3));
    EXPECT_FALSE(ReduceTestKey(tk.data(), 3));
    EXPECT_EQ(+tk[0].hSym4, kTkCandidate);
    EXPECT_EQ(TkQty(tk[0]), 6);
    EXPECT_EQ(Used(tk), 1);
}

TEST(Reduce, CoverageRuleOnAChartMuchLargerThanThePictureStopsAtOneEntry) {
    // wPalSize 1 on a 1000 × 1000 chart asks every thread to cover 20001 cells: more than the
    // picture has, so all but one go and the last stays.
    std::vector<KEYENTRY> tk = {Tk(RGB(0, 0, 0), 50), Tk(RGB(90, 90, 90), 30), Tk(RGB(200, 200, 200), 40)};
    PCI pci = PlainPci();
    pci.wPalSize = 1;
    ReduceTestKeyByPalSize(tk.data(), 3, pci, 1000u * 1000u);
    EXPECT_EQ(Used(tk), 1);
    EXPECT_EQ(TkQty(tk[0]) + TkQty(tk[1]) + TkQty(tk[2]), 120);
}

TEST(Reduce, CoverageRuleThreeOnA400By300Chart) {
    // Limit 120000 / 400 + 1 = 301: the candidates below go, smallest first, each into its nearest.
    std::vector<KEYENTRY> tk = {Tk(RGB(0, 0, 0), 300), Tk(RGB(255, 255, 255), 301), Tk(RGB(10, 10, 10), 1000),
                                Tk(RGB(250, 250, 250), 50), Tk(RGB(128, 0, 0), 5, kTkFixed)};
    PCI pci = PlainPci();
    pci.wPalSize = 3;
    ReduceTestKeyByPalSize(tk.data(), 5, pci, 400u * 300u);
    EXPECT_EQ(+tk[3].hSym4, kTkRemoved);
    EXPECT_EQ(+tk[3].hSym5, 2u) << "white absorbs the near-white";
    EXPECT_EQ(TkQty(tk[1]), 351);
    EXPECT_EQ(+tk[0].hSym4, kTkRemoved);
    EXPECT_EQ(+tk[0].hSym5, 3u);
    EXPECT_EQ(TkQty(tk[2]), 1300);
    EXPECT_EQ(+tk[4].hSym4, kTkFixed) << "a fixed entry stays whatever it covers";
    EXPECT_EQ(Used(tk), 3);
    // Rules 1 and 2 use 50 and 100 cells per thread.
    std::vector<KEYENTRY> two = {Tk(RGB(0, 0, 0), 1200), Tk(RGB(255, 255, 255), 1199)};
    pci.wPalSize = 2;
    ReduceTestKeyByPalSize(two.data(), 2, pci, 400u * 300u);
    EXPECT_EQ(Used(two), 1) << "1199 < 1201";
    std::vector<KEYENTRY> one = {Tk(RGB(0, 0, 0), 2401), Tk(RGB(255, 255, 255), 2401)};
    pci.wPalSize = 1;
    ReduceTestKeyByPalSize(one.data(), 2, pci, 400u * 300u);
    EXPECT_EQ(Used(one), 2) << "2401 reaches 120000 / 50 + 1";
}

TEST(Reduce, TooClosePassMergesAtMostOnePairPerEntry) {
    // Equal quantities: the earlier entry goes into the later one.
    std::vector<KEYENTRY> tk = {Tk(RGB(100, 100, 100), 5), Tk(RGB(102, 101, 100), 5),
                                Tk(RGB(101, 100, 100), 9), Tk(RGB(0, 0, 0), 1)};
    CullTestKeyEntriesThatAreTooClose(tk.data(), 4, 0);
    EXPECT_EQ(+tk[0].hSym4, kTkRemoved);
    EXPECT_EQ(+tk[0].hSym5, 2u) << "the first close entry takes it, not the nearest";
    // Entry 2 (now 10 cells) and entry 3 (9, distance 5): entry 3 may go.
    EXPECT_EQ(+tk[2].hSym4, kTkRemoved);
    EXPECT_EQ(+tk[2].hSym5, 2u);
    EXPECT_EQ(TkQty(tk[1]), 19);
    EXPECT_EQ(+tk[3].hSym4, kTkCandidate);
}

TEST(Reduce, TooCloseThresholdsAndFixedEntries) {
    // Distance 11 is too far; distance 10 is close.
    std::vector<KEYENTRY> far = {Tk(RGB(10, 10, 10), 1), Tk(RGB(13, 11, 11), 2)};
    CullTestKeyEntriesThatAreTooClose(far.data(), 2, 0);
    EXPECT_EQ(Used(far), 2);
    std::vector<KEYENTRY> near = {Tk(RGB(10, 10, 10), 1), Tk(RGB(13, 10, 11), 2)};
    CullTestKeyEntriesThatAreTooClose(near.data(), 2, 0);
    EXPECT_EQ(Used(near), 1);
    // A flesh tone that may go needs distance 1 or less when a flesh colour is set.
    const COLORREF skin = RGB(230, 180, 150);
    std::vector<KEYENTRY> flesh = {Tk(skin, 1), Tk(RGB(231, 181, 150), 2)};
    CullTestKeyEntriesThatAreTooClose(flesh.data(), 2, 1);
    EXPECT_EQ(Used(flesh), 2) << "distance 2 keeps both skin tones";
    CullTestKeyEntriesThatAreTooClose(flesh.data(), 2, 0);
    EXPECT_EQ(Used(flesh), 1) << "without a flesh colour the ordinary threshold applies";
    std::vector<KEYENTRY> skin1 = {Tk(skin, 1), Tk(RGB(231, 180, 150), 2)};
    CullTestKeyEntriesThatAreTooClose(skin1.data(), 2, 1);
    EXPECT_EQ(Used(skin1), 1);
    // Two fixed entries never go; a close candidate goes into a fixed one only when it has no more
    // cells than it.
    std::vector<KEYENTRY> more = {Tk(RGB(5, 5, 5), 1, kTkFixed), Tk(RGB(5, 6, 5), 50)};
    CullTestKeyEntriesThatAreTooClose(more.data(), 2, 0);
    EXPECT_EQ(Used(more), 2);
    std::vector<KEYENTRY> fixed = {Tk(RGB(5, 5, 5), 1, kTkFixed), Tk(RGB(5, 5, 6), 1, kTkFixed),
                                   Tk(RGB(5, 6, 5), 1)};
    CullTestKeyEntriesThatAreTooClose(fixed.data(), 3, 0);
    EXPECT_EQ(+fixed[0].hSym4, kTkFixed);
    EXPECT_EQ(+fixed[1].hSym4, kTkFixed);
    EXPECT_EQ(+fixed[2].hSym4, kTkRemoved);
    EXPECT_EQ(+fixed[2].hSym5, 1u);
}

TEST(Reduce, ColourCountRuleReducesToTwiceThenOneCloseThenToTheNumber) {
    // 200 candidates that received cells, far apart except one close pair so large that only the
    // too-close pass can merge it.
    std::vector<KEYENTRY> tk;
    for (int i = 0; i < 200; ++i) tk.push_back(Tk(Spread(i), 1 + i % 17));
    tk[150] = Tk(RGB(1, 2, 3), 100000);
    tk[151] = Tk(RGB(3, 3, 3), 100000);
    for (std::size_t i = 0; i < tk.size(); ++i)
        for (std::size_t j = i + 1; j < tk.size(); ++j) {
            if (i == 150 && j == 151) continue;
            ASSERT_GT(GetColorDifference(tk[i].crColor, tk[j].crColor), 10u) << i << " " << j;
        }
    PCI pci = PlainPci();
    pci.wPalSize = 0;
    pci.wColors = 30;
    std::vector<KEYENTRY> copy = tk;
    ReduceTestKeyByPalSize(tk.data(), 200, pci, 100000);
    EXPECT_EQ(Used(tk), 30);
    // Which of the pair goes depends on what each absorbed before; one goes into the other.
    const bool firstWent = tk[150].hSym4 == kTkRemoved;
    EXPECT_NE(firstWent, tk[151].hSym4 == kTkRemoved);
    EXPECT_EQ(+tk[firstWent ? 150 : 151].hSym5, firstWent ? 152u : 151u);
    std::int64_t total = 0;
    for (const KEYENTRY& e : tk) total += TkQty(e);
    std::int64_t before = 0;
    for (const KEYENTRY& e : copy) before += TkQty(e);
    EXPECT_EQ(total, before) << "no cell is lost";
    // With enough colours wanted nothing happens.
    pci.wColors = 200;
    ReduceTestKeyByPalSize(copy.data(), 200, pci, 100000);
    EXPECT_EQ(Used(copy), 200);
    // Just above the number wanted, only the close pair goes.
    pci.wColors = 199;
    ReduceTestKeyByPalSize(copy.data(), 200, pci, 100000);
    EXPECT_EQ(Used(copy), 199);
    EXPECT_EQ(+copy[150].hSym4, kTkRemoved);
}

TEST(Reduce, MinimiseKeepsTheLiveEntriesWholeAndInOrder) {
    HGLOBAL block = GlobalAlloc(GHND, 4 * sizeof(KEYENTRY));
    {
        GlobalLockGuard<KEYENTRY> k(block);
        k[0] = Tk(RGB(1, 0, 0), 3, kTkRemoved);
        k[1] = Tk(RGB(2, 0, 0), 4, kTkFixed, true);
        k[2] = Tk(RGB(3, 0, 0), 0, kTkRemoved);
        k[3] = Tk(RGB(4, 0, 0), 6, kTkCandidate);
        k[3].hSym5 = 7;
    }
    int count = 4;
    MinimiseTestKey(&count, block);
    ASSERT_EQ(count, 2);
    EXPECT_EQ(GlobalSize(block), 3 * sizeof(KEYENTRY));
    {
        GlobalLockGuard<KEYENTRY> k(block);
        EXPECT_EQ(+k[0].crColor, RGB(2, 0, 0));
        EXPECT_EQ(+k[0].hSym2, 1u);
        EXPECT_EQ(TkQty(k[0]), 4);
        EXPECT_EQ(+k[0].hSym4, kTkFixed);
        EXPECT_EQ(+k[1].crColor, RGB(4, 0, 0));
        EXPECT_EQ(+k[1].hSym5, 7u);
        EXPECT_EQ(+k[2].crColor, 0u);
        k[0].hSym4 = kTkRemoved;
        k[1].hSym4 = kTkRemoved;
    }
    MinimiseTestKey(&count, block);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(GlobalSize(block), sizeof(KEYENTRY));
    GlobalFree(block);
}
