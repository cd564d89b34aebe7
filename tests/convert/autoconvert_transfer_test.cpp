// Into the chart: the test key joins the key, cells become stitches, threads named twice merge into
// the first entry, the chart takes the conversion's threads and material; single stitches.
#include <cstring>

#include "convert/colour.h"
#include "platform/messages.h"
#include "platform/string_ids.h"

#include "autoconvert_test_util.h"

namespace {

// Cancels from the n-th progress report on.
class CancelAtHost : public ScriptedUiHost {
public:
    explicit CancelAtHost(int n) : n_(n) {}
    bool ProgressReport(int percent, const std::string& text) override {
        ScriptedUiHost::ProgressReport(percent, text);
        return int(progress.size()) < n_;
    }

private:
    int n_;
};

class Transfer : public ConvertTest {
protected:
    void SetColour(TWCHEADER* h, int n, COLORREF c) {
        GlobalLockGuard<KEYENTRY> key(h->hKey);
        key[std::size_t(n - 1)].crColor = c;
    }
    // A 4 × 2 chart with two entries and a stitch at (0, 0); a test key of a copy of entry 1, a
    // new black thread and a copy of entry 2; a cell map using all three.
    TestChart Setup(std::vector<KEYENTRY>& tk, std::vector<std::uint16_t>& map) {
        TestChart c = MakeChart(4, 2, 2);
        {
            GlobalLockGuard<KEYENTRY> key(c->hKey);
            key[0].SymStyle = 5;
            key[0].BsStyle = 3;
        }
        c.SetCell(0, 0, 2);
        const std::vector<KEYENTRY> chartKey = Key(c.Header());
        tk = {chartKey[0], TkThread("310", RGB(0, 0, 0)), chartKey[1]};
        tk[0].hSym4 = tk[2].hSym4 = kTkFixed;
        tk[0].wSym = 20444;
        tk[0].hSym3 = 99;
        // Column by column: (0,0) (0,1) (1,0) (1,1) (2,0) (2,1) (3,0) (3,1).
        map = {1, 1, 2, 3, 2, 0, 0, 0};
        return c;
    }
};

} // namespace

TEST_F(Transfer, NewEntriesGetFreshSymbolsAndCleanWorkingFields) {
    TestChart c = MakeChart(2, 2, 2);
    std::vector<KEYENTRY> tk = {TkThread("310", RGB(0, 0, 0)), TkThread("321", RGB(200, 0, 0))};
    tk[0].hSym1 = 5;
    tk[0].hSym2 = 1;
    tk[0].hSym3 = 40;
    tk[1].hSym5 = 2;
    ASSERT_TRUE(AddTestKeyToChartKey(c.Header(), tk.data(), 2));
    const std::vector<KEYENTRY> key = Key(c.Header());
    ASSERT_EQ(key.size(), 4u);
    EXPECT_EQ(+key[2].wSym, 20003);
    EXPECT_EQ(+key[3].wSym, 20004);
    EXPECT_EQ(CatNoOf(key[3]), "321");
    for (int i = 2; i < 4; ++i) {
        EXPECT_EQ(+key[std::size_t(i)].hSym1, 0u);
        EXPECT_EQ(+key[std::size_t(i)].hSym2, 0u);
        EXPECT_EQ(+key[std::size_t(i)].hSym3, 0u);
        EXPECT_EQ(+key[std::size_t(i)].hSym4, 0u);
        EXPECT_EQ(+key[std::size_t(i)].hSym5, 0u);
    }
    EXPECT_GE(GlobalSize(c->hKey), 5 * sizeof(KEYENTRY));
    EXPECT_TRUE(AddTestKeyToChartKey(c.Header(), tk.data(), 0)) << "an empty test key adds nothing";
    EXPECT_EQ(+c->nKey, 4);
    // A chart that claims entries but has no key block cannot take more.
    TestChart broken = MakeChart(2, 2, 1);
    GlobalFree(broken->hKey);
    broken->hKey = 0;
    EXPECT_FALSE(AddTestKeyToChartKey(broken.Header(), tk.data(), 2));
    broken->nKey = 0;
    // An empty chart gets a key block.
    TestChart empty = MakeChart(2, 2, 0);
    if (empty->hKey) {
        GlobalFree(empty->hKey);
        empty->hKey = 0;
    }
    ASSERT_TRUE(AddTestKeyToChartKey(empty.Header(), tk.data(), 2));
    EXPECT_EQ(+empty->nKey, 2);
    EXPECT_EQ(+Key(empty.Header())[0].wSym, 20001);
}

TEST_F(Transfer, DuplicatesMergeIntoTheFirstEntryWhichKeepsItsRecord) {
    std::vector<KEYENTRY> tk;
    std::vector<std::uint16_t> map;
    TestChart c = Setup(tk, map);
    PCI pci = PlainPci();
    pci.wThreadType = 0x0101;
    pci.wThreadBrand = 0x0207;
    pci.wMaterialType = 101;
    pci.wMaterialBrand = 5;
    std::strcpy(pci.szMaterialCatNo, "Antique white linen");
    pci.crMaterial = RGB(250, 240, 230);
    ASSERT_TRUE(TransferTestChartToChart(nullptr, c.Header(), pci, map.data(), tk.data(), 3));
    const std::vector<KEYENTRY> key = Key(c.Header());
    ASSERT_EQ(key.size(), 3u);
    EXPECT_EQ(CatNoOf(key[0]), "100");
    EXPECT_EQ(+key[0].wSym, 20001) << "the first of the group keeps its own symbol";
    EXPECT_EQ(+key[0].SymStyle, 5);
    EXPECT_EQ(+key[0].BsStyle, 3);
    EXPECT_EQ(CatNoOf(key[1]), "101");
    EXPECT_EQ(CatNoOf(key[2]), "310");
    EXPECT_EQ(+key[2].wSym, 20004) << "symbols were handed out before the merge";
    EXPECT_EQ(c.Cell(0, 0), 2) << "a cell that held a stitch keeps it";
    EXPECT_EQ(c.Cell(0, 1), 1);
    EXPECT_EQ(c.Cell(1, 0), 3);
    EXPECT_EQ(c.Cell(1, 1), 2);
    EXPECT_EQ(c.Cell(2, 0), 3);
    EXPECT_EQ(c.Cell(2, 1), 0);
    // The chart's defaults: low bytes of the thread and material fields, the material name cut
    // to what the header holds.
    EXPECT_EQ(+c->cThreadType, 1);
    EXPECT_EQ(+c->cThreadBrand, 7);
    EXPECT_EQ(+c->cMaterial, 101);
    EXPECT_EQ(+c->cReserved235, 5);
    EXPECT_STREQ(c->szMaterialColor, "Antique w");
    EXPECT_EQ(+c->crBackground, RGB(250, 240, 230));
}

TEST_F(Transfer, CancelBeforeTheMergeLeavesTheChartAsItWas) {
    for (int reports : {2, 3}) { // the report at 20, then the one at 40
        std::vector<KEYENTRY> tk;
        std::vector<std::uint16_t> map;
        TestChart c = Setup(tk, map);
        const ChartState before = ChartState::Of(c.Header());
        const std::size_t keyBytes = GlobalSize(c->hKey);
        CancelAtHost host(reports);
        SetUiHost(&host);
        ASSERT_TRUE(twMakeAbortProc(nullptr)); // opening reports 0
        EXPECT_FALSE(TransferTestChartToChart(nullptr, c.Header(), PlainPci(), map.data(), tk.data(), 3));
        FreeAbortProc();
        SetUiHost(&ui);
        EXPECT_TRUE(ChartState::Of(c.Header()) == before) << "cancel at report " << reports;
        EXPECT_EQ(GlobalSize(c->hKey), keyBytes);
    }
}

TEST_F(Transfer, CancelAfterTheMergeCompletesTheTransfer) {
    std::vector<KEYENTRY> tk;
    std::vector<std::uint16_t> map;
    TestChart c = Setup(tk, map);
    CancelAtHost host(4); // open, 20, 40 pass; 60 cancels
    SetUiHost(&host);
    ASSERT_TRUE(twMakeAbortProc(nullptr));
    EXPECT_TRUE(TransferTestChartToChart(nullptr, c.Header(), PlainPci(), map.data(), tk.data(), 3));
    FreeAbortProc();
    SetUiHost(&ui);
    EXPECT_EQ(+c->nKey, 3);
    EXPECT_EQ(c.Cell(1, 0), 3);
}

TEST_F(Transfer, AKeyThatWouldPass999EntriesIsRefused) {
    TestChart c = MakeChart(3, 3, 990);
    std::vector<KEYENTRY> tk;
    for (int i = 0; i < 20; ++i) tk.push_back(TkThread(("N" + std::to_string(i)).c_str(), RGB(i, 0, 0)));
    std::vector<std::uint16_t> map(9, 0);
    map[0] = 20;
    const ChartState before = ChartState::Of(c.Header());
    EXPECT_FALSE(TransferTestChartToChart(nullptr, c.Header(), PlainPci(), map.data(), tk.data(), 20));
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].text, twLoadStringNum(IDS_NO_MEMORY_ITEMS));
    EXPECT_TRUE(ChartState::Of(c.Header()) == before);
    // Threads the key already has merge away, so the same number of entries fits.
    const std::vector<KEYENTRY> chartKey = Key(c.Header());
    std::vector<KEYENTRY> copies(chartKey.begin(), chartKey.begin() + 20);
    ASSERT_TRUE(TransferTestChartToChart(nullptr, c.Header(), PlainPci(), map.data(), copies.data(), 20));
    EXPECT_EQ(+c->nKey, 990);
    EXPECT_EQ(c.Cell(0, 0), 20);
}

// ---- single stitches ----------------------------------------------------------------------------

class Singles : public Transfer {
protected:
    // A 5 × 5 chart of blue (entry 3) with entries 1 red, 2 and 4 near red.
    TestChart Blue() {
        TestChart c = MakeChart(5, 5, 4);
        SetColour(c.Header(), 1, RGB(255, 0, 0));
        SetColour(c.Header(), 2, RGB(250, 0, 0));
        SetColour(c.Header(), 3, RGB(0, 0, 255));
        SetColour(c.Header(), 4, RGB(250, 0, 0));
        for (int x = 0; x < 5; ++x)
            for (int y = 0; y < 5; ++y) c.SetCell(x, y, 3);
        return c;
    }
    const BORD all{0, 0, 5, 5};
};

TEST_F(Singles, NothingHappensWithBothSwitchesOff) {
    TestChart c = Blue();
    c.SetCell(2, 2, 1);
    EXPECT_TRUE(IsSingleStitch(c.Header(), 2, 2));
    EXPECT_FALSE(IsSingleStitch(c.Header(), 1, 1));
    EXPECT_FALSE(IsSingleStitch(c.Header(), 9, 9));
    EXPECT_FALSE(twCullSingleStitchesFlesh(c.Header(), all, 0, 0, 1));
    EXPECT_FALSE(twCullSingleStitchesFlesh(c.Header(), all, 0, 1, 0));
    EXPECT_EQ(c.Cell(2, 2), 1);
}

TEST_F(Singles, ASingleTakesItsNearestColouredNeighbourInPlace) {
    TestChart c = Blue();
    c.SetCell(2, 2, 1);
    c.SetCell(3, 3, 2);
    ASSERT_TRUE(twCullSingleStitchesFlesh(c.Header(), all, 1, 0, 0));
    EXPECT_EQ(c.Cell(2, 2), 2) << "red goes to the near red, not the blue";
    EXPECT_EQ(c.Cell(3, 3), 2) << "once merged, (2, 2) is its neighbour: no longer single";
}

TEST_F(Singles, TiesGoToTheFirstNeighbourInVisitingOrder) {
    TestChart c = Blue();
    c.SetCell(2, 2, 1);
    c.SetCell(1, 3, 4); // visited before (3, 1): column x - 1 first
    c.SetCell(3, 1, 2);
    ASSERT_TRUE(twMergeSingleStitch(c.Header(), 2, 2, 1, 0, 0));
    EXPECT_EQ(c.Cell(2, 2), 4);
}

TEST_F(Singles, NoQualifyingNeighbourKeepsTheEntry) {
    TestChart c = MakeChart(3, 3, 2);
    c.SetCell(1, 1, 2);
    c.SetCell(0, 0, std::int16_t(kCellPartial));
    ASSERT_TRUE(twCullSingleStitchesFlesh(c.Header(), BORD{0, 0, 3, 3}, 1, 0, 0));
    EXPECT_EQ(c.Cell(1, 1), 2);
    EXPECT_EQ(c.Cell(0, 0), std::int16_t(kCellPartial)) << "a partial cell is never single";
    // A cell naming no key entry (a damaged chart) is left alone.
    c.SetCell(2, 2, 0x0123);
    EXPECT_FALSE(twMergeSingleStitch(c.Header(), 2, 2, 1, 1, 1));
    EXPECT_EQ(c.Cell(2, 2), 0x0123);
}

TEST_F(Singles, FleshSwitchMergesOnlyFleshTonesAndOnlyInsideTheRectangle) {
    TestChart c = Blue();
    SetColour(c.Header(), 4, RGB(230, 180, 150));
    c.SetCell(1, 1, 4); // a single skin stitch
    c.SetCell(3, 3, 1); // a single red one
    ASSERT_TRUE(twCullSingleStitchesFlesh(c.Header(), all, 0, 1, 1));
    EXPECT_EQ(c.Cell(1, 1), 3);
    EXPECT_EQ(c.Cell(3, 3), 1);
    // The visit stops at the rectangle's right and bottom edges.
    c.SetCell(4, 0, 1);
    ASSERT_TRUE(twCullSingleStitchesFlesh(c.Header(), BORD{0, 0, 4, 4}, 1, 0, 0));
    EXPECT_EQ(c.Cell(3, 3), 3);
    EXPECT_EQ(c.Cell(4, 0), 1);
}
