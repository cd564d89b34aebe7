// The cell steps: dithering arithmetic, the filling pass in each of its cases, the marking and
// counting of cells, the picture rectangle and the progress stages.
#include "convert/colour.h"

#include "autoconvert_test_util.h"

namespace {

constexpr COLORREF kSkin = RGB(230, 180, 150);

class Fill : public MqTest {
protected:
    // One row of cells at y = 0 over a chart one cell high: the entries chosen.
    std::vector<int> FillRow(const PCI& pci, std::vector<KEYENTRY>& tk, const std::vector<COLORREF>& row,
                             std::vector<std::uint16_t> cellMap = {}) {
        if (cellMap.empty()) cellMap.assign(row.size(), 0);
        const BORD rect{0, 0, int(row.size()), 1};
        EXPECT_TRUE(acFillCells(pci, cellMap.data(), 1, tk.data(), int(tk.size()), row.data(), rect));
        return std::vector<int>(cellMap.begin(), cellMap.end());
    }
    PCI Settings(int dither, int fleshDither, int fleshColor, int tone) {
        PCI pci;
        twGetDefaultPCI(&pci);
        pci.wDither = std::uint16_t(dither);
        pci.wFleshDither = std::uint16_t(fleshDither);
        pci.wFleshColor = std::uint16_t(fleshColor);
        pci.wTone = std::uint16_t(tone);
        return pci;
    }
};

} // namespace

TEST(Dither, ColourAddsTheStrengthOfTheErrorTruncatingAndClamping) {
    DitherAcc acc{{-3, 40, 300, 7}};
    EXPECT_EQ(GetColorWithDither(RGB(100, 100, 100), &acc, 50), RGB(99, 120, 250)) << "-3 × 50 / 100 is -1";
    EXPECT_EQ(GetColorWithDither(RGB(100, 100, 100), &acc, 100), RGB(97, 140, 255));
    DitherAcc low{{-200, 0, 0, 0}};
    EXPECT_EQ(GetColorWithDither(RGB(100, 0, 0), &low, 100), RGB(0, 0, 0));
    EXPECT_EQ(GetColorWithDither(0xFF102030, &acc, 0), 0xFF102030u) << "strength 0 changes nothing";
    EXPECT_EQ(GetColorWithDither(0xFF102030, nullptr, 50), 0xFF102030u);
    EXPECT_EQ(GetColorWithDither(0xFF102030, &low, 1) >> 24, 0u) << "a dithered colour has no top byte";
}

TEST(Dither, GreyWorksOnTheGreyLevel) {
    DitherAcc acc{{0, 0, 0, -21}};
    // Green 160 is grey 100.
    EXPECT_EQ(GetGreyWithDither(RGB(0, 160, 0), &acc, 50), RGB(90, 90, 90));
    EXPECT_EQ(GetGreyWithDither(RGB(0, 160, 0), &acc, 0), RGB(100, 100, 100));
    EXPECT_EQ(GetGreyWithDither(RGB(0, 160, 0), nullptr, 100), RGB(100, 100, 100));
    DitherAcc high{{0, 0, 0, 500}};
    EXPECT_EQ(GetGreyWithDither(RGB(0, 160, 0), &high, 100), RGB(255, 255, 255));
}

TEST(Dither, ErrorSpreadsFloydSteinbergWithinThePicture) {
    const BORD rect{0, 0, 3, 2};
    DitherRows rows;
    ASSERT_TRUE(rows.Alloc(rect));
    rows.StartRow(0);
    EXPECT_EQ(DitherError(RGB(5, 5, 5), RGB(5, 5, 5), rows, rect, 0, 0), 0);
    EXPECT_EQ(rows.At(1, 0)->v[0], 0);
    // Left column: no cell down-left.
    EXPECT_EQ(DitherError(RGB(116, 0, 0), RGB(100, 0, 0), rows, rect, 0, 0), 1);
    EXPECT_EQ(rows.At(1, 0)->v[0], 7);
    EXPECT_EQ(rows.At(0, 1)->v[0], 5);
    EXPECT_EQ(rows.At(1, 1)->v[0], 1);
    EXPECT_EQ(rows.At(2, 1)->v[0], 0);
    // A negative error truncates toward zero: -15 × 7 / 16 = -6, × 3 → -2, × 5 → -4, × 1 → 0.
    DitherRows neg;
    ASSERT_TRUE(neg.Alloc(rect));
    neg.StartRow(0);
    DitherError(RGB(0, 0, 0), RGB(0, 15, 0), neg, rect, 1, 0);
    EXPECT_EQ(neg.At(2, 0)->v[1], -6);
    EXPECT_EQ(neg.At(0, 1)->v[1], -2);
    EXPECT_EQ(neg.At(1, 1)->v[1], -4);
    EXPECT_EQ(neg.At(2, 1)->v[1], 0);
    EXPECT_EQ(neg.At(2, 0)->v[0], 0) << "each channel to its own accumulator";
    // Right column: only down-left and down; bottom row: only right.
    DitherRows edge;
    ASSERT_TRUE(edge.Alloc(rect));
    edge.StartRow(0);
    DitherError(RGB(32, 0, 0), RGB(0, 0, 0), edge, rect, 2, 0);
    EXPECT_EQ(edge.At(1, 1)->v[0], 6);
    EXPECT_EQ(edge.At(2, 1)->v[0], 10);
    edge.StartRow(1);
    DitherError(RGB(32, 0, 0), RGB(0, 0, 0), edge, rect, 1, 1);
    EXPECT_EQ(edge.At(2, 1)->v[0], 10 + 14);
    // The grey difference travels in the top byte.
    DitherRows grey;
    ASSERT_TRUE(grey.Alloc(rect));
    grey.StartRow(0);
    DitherError(COLORREF(50) << 24, COLORREF(34) << 24, grey, rect, 0, 0);
    EXPECT_EQ(grey.At(1, 0)->v[3], 7);
    EXPECT_EQ(grey.At(1, 0)->v[0], 0);
}

TEST(Dither, RowsTwoBelowStartClear) {
    const BORD rect{2, 3, 5, 7};
    DitherRows rows;
    ASSERT_TRUE(rows.Alloc(rect));
    rows.StartRow(3);
    DitherError(RGB(160, 0, 0), RGB(0, 0, 0), rows, rect, 3, 3);
    EXPECT_EQ(rows.At(3, 4)->v[0], 50);
    rows.StartRow(4);
    EXPECT_EQ(rows.At(3, 4)->v[0], 50) << "the row being entered keeps what it received";
    rows.StartRow(5);
    EXPECT_EQ(rows.At(3, 5)->v[0], 0);
}

TEST_F(Fill, OrdinaryDitheringAlternatesAndStrengthZeroMatchesPlainly) {
    std::vector<KEYENTRY> tk = {Tk(RGB(0, 0, 0)), Tk(RGB(200, 200, 200))};
    const std::vector<COLORREF> grey(3, RGB(100, 100, 100));
    // 100 ties black and grey 200 (black wins), its error makes the next cell 143 (grey 200), whose
    // error of -57 takes the third back to 76 (black).
    EXPECT_EQ(FillRow(Settings(100, 0, 0, 0), tk, grey), (std::vector<int>{1, 2, 1}));
    EXPECT_EQ(TkQty(tk[0]), 2);
    EXPECT_EQ(TkQty(tk[1]), 1);
    EXPECT_EQ(FillRow(Settings(0, 0, 0, 0), tk, grey), (std::vector<int>{1, 1, 1}));
}

TEST_F(Fill, FleshCellsWithoutFleshDitheringAreMatchedPlainlyEvenWithDithering) {
    // Entries 3 and 4 are flesh tones; the skin cells take the nearer one, 4, every time.
    std::vector<KEYENTRY> tk = {Tk(RGB(0, 0, 0)), Tk(RGB(200, 200, 200)),
                                Tk(RGB(200, 150, 120), 0, kTkCandidate, true),
                                Tk(RGB(255, 210, 180), 0, kTkCandidate, true)};
    const std::vector<COLORREF> row = {RGB(60, 60, 60), kSkin, kSkin, kSkin};
    EXPECT_EQ(FillRow(Settings(100, 0, 1, 0), tk, row), (std::vector<int>{1, 4, 4, 4}));
}

TEST_F(Fill, FleshDitheringUsesItsOwnBuffer) {
    // The skin colour lies exactly between the two flesh entries.
    std::vector<KEYENTRY> tk = {Tk(RGB(210, 160, 130), 0, kTkCandidate, true),
                                Tk(RGB(250, 200, 170), 0, kTkCandidate, true), Tk(RGB(100, 100, 100))};
    const std::vector<COLORREF> skin(3, kSkin);
    EXPECT_EQ(FillRow(Settings(0, 100, 1, 0), tk, skin), (std::vector<int>{1, 2, 1}));
    EXPECT_EQ(FillRow(Settings(100, 0, 1, 0), tk, skin), (std::vector<int>{1, 1, 1}));
    // Ordinary cells' error never reaches a flesh cell: grey 100 against grey 90 leaves an error that
    // would tip the skin cell over, but the skin cell reads the flesh buffer.
    std::vector<KEYENTRY> mixed = {Tk(RGB(90, 90, 90)), Tk(RGB(210, 160, 130), 0, kTkCandidate, true),
                                   Tk(RGB(250, 200, 170), 0, kTkCandidate, true)};
    EXPECT_EQ(FillRow(Settings(100, 100, 1, 0), mixed, {RGB(100, 100, 100), kSkin}),
              (std::vector<int>{1, 2}));
}

TEST_F(Fill, ToneConversionsMatchGreyLevels) {
    // Green 160 is grey 100: plain colour matching would always take black.
    std::vector<KEYENTRY> tk = {Tk(RGB(0, 0, 0)), Tk(RGB(200, 200, 200))};
    const std::vector<COLORREF> green(3, RGB(0, 160, 0));
    EXPECT_EQ(FillRow(Settings(0, 0, 0, 0), tk, green), (std::vector<int>{1, 1, 1}));
    EXPECT_EQ(FillRow(Settings(100, 0, 0, 2), tk, green), (std::vector<int>{1, 2, 1}));
    // Without dithering the nearest grey level wins.
    std::vector<KEYENTRY> levels = {Tk(RGB(0, 100, 0)), Tk(RGB(100, 100, 100))};
    EXPECT_EQ(FillRow(Settings(0, 0, 0, 1), levels, {RGB(0, 160, 0)}), (std::vector<int>{2}));
    EXPECT_EQ(FillRow(Settings(0, 0, 0, 0), levels, {RGB(0, 160, 0)}), (std::vector<int>{1}));
    // Flesh dithering in a tone conversion spreads grey error in the flesh buffer. A darker skin
    // (hue 17, saturation 30, lightness 45: a flesh tone of setting 5) is grey 110: black, then
    // 110 + 48 = 158 white, then 110 - 42 = 68 black.
    const COLORREF darkSkin = RGB(150, 100, 80);
    ASSERT_TRUE(IsFleshTone(5, darkSkin));
    ASSERT_EQ(COLORREFtoGREY(darkSkin), 110);
    std::vector<KEYENTRY> two = {Tk(RGB(0, 0, 0)), Tk(RGB(255, 255, 255))};
    const std::vector<COLORREF> row(3, darkSkin);
    EXPECT_EQ(FillRow(Settings(0, 100, 5, 2), two, row), (std::vector<int>{1, 2, 1}));
    EXPECT_EQ(FillRow(Settings(100, 0, 5, 2), two, row), (std::vector<int>{1, 1, 1}));
}

TEST_F(Fill, FleshColourSetPrefersFleshEntriesWhenNotDithering) {
    // The non-flesh entry has the exact colour, yet the flesh entry is taken.
    std::vector<KEYENTRY> tk = {Tk(kSkin), Tk(RGB(200, 150, 120), 0, kTkCandidate, true)};
    EXPECT_EQ(FillRow(Settings(0, 0, 1, 0), tk, {kSkin}), (std::vector<int>{2}));
    EXPECT_EQ(FillRow(Settings(0, 0, 0, 0), tk, {kSkin}), (std::vector<int>{1}));
}

TEST_F(Fill, ExcludedCellsAreSkippedAndNotCounted) {
    std::vector<KEYENTRY> tk = {Tk(RGB(0, 0, 0)), Tk(RGB(255, 255, 255))};
    std::vector<std::uint16_t> map = {0, kCellExcluded, 0};
    const std::vector<COLORREF> row = {RGB(0, 0, 0), RGB(0, 0, 0), RGB(250, 250, 250)};
    EXPECT_EQ(FillRow(Settings(100, 0, 0, 0), tk, row, map), (std::vector<int>{1, 0xFFFF, 2}));
    EXPECT_EQ(TkQty(tk[0]), 1);
    EXPECT_EQ(TkQty(tk[1]), 1);
}

TEST_F(Fill, MissingErrorBufferEndsThePass) {
    std::vector<KEYENTRY> tk = {Tk(RGB(0, 0, 0))};
    std::vector<std::uint16_t> map(2, 0);
    const std::vector<COLORREF> row(2, RGB(1, 1, 1));
    PCI pci = Settings(50, 0, 0, 0);
    GlobalFailAfter(0);
    EXPECT_FALSE(acFillCells(pci, map.data(), 1, tk.data(), 1, row.data(), BORD{0, 0, 2, 1}));
    GlobalFailAfter(-1);
    EXPECT_EQ(map[0], 0);
    pci.wDither = 0;
    GlobalFailAfter(0);
    EXPECT_TRUE(acFillCells(pci, map.data(), 1, tk.data(), 1, row.data(), BORD{0, 0, 2, 1}))
        << "no buffer, nothing to allocate";
    GlobalFailAfter(-1);
    EXPECT_EQ(map[1], 1);
}

TEST_F(Fill, MarkCountAndUnmarkCells) {
    TestChart c = MakeChart(4, 3, 2);
    c.SetCell(1, 1, 2);
    c.SetCell(3, 0, 1); // outside the rectangle
    c.SetCell(2, 2, std::int16_t(kCellPartial));
    std::vector<std::uint16_t> map(12, 0);
    const BORD rect{0, 0, 3, 3};
    ASSERT_TRUE(acMarkUsedCells(c.Header(), rect, map.data()));
    EXPECT_EQ(map[1 * 3 + 1], kCellExcluded);
    EXPECT_EQ(map[2 * 3 + 2], kCellExcluded);
    EXPECT_EQ(map[3 * 3 + 0], 0);
    EXPECT_EQ(std::count(map.begin(), map.end(), kCellExcluded), 2);
    // Counting ignores excluded cells and indices beyond the key.
    std::vector<KEYENTRY> tk = {Tk(0, 9), Tk(0, 9)};
    map[0] = 2;
    map[1] = 2;
    map[2] = 1;
    map[3] = 7;
    map[3 * 3 + 0] = 1; // outside the rectangle
    ASSERT_TRUE(acCountTestKeyStitches(3, rect, map.data(), tk.data(), 2));
    EXPECT_EQ(TkQty(tk[0]), 1);
    EXPECT_EQ(TkQty(tk[1]), 2);
    ASSERT_TRUE(acUnmarkCells(3, rect, map.data()));
    EXPECT_EQ(std::count(map.begin(), map.end(), kCellExcluded), 0);
    EXPECT_EQ(map[0], 2);
}

TEST_F(Fill, PictureRectangleFromTheViewClippedToTheChart) {
    TestChart c = MakeChart(10, 8, 0);
    AttachPicture(c.Header(), 4, 4, [](int, int) { return RGB(1, 2, 3); });
    BORD r{};
    auto setView = [&](std::int32_t l, std::int32_t t, std::int32_t rr, std::int32_t b) {
        ASSERT_TRUE(SetImportViewRect(c.Header(), 1, BORD{l, t, rr, b}));
    };
    setView(3, 1, 9, 6);
    ASSERT_TRUE(GetPictureRect(c.Header(), 1, &r));
    EXPECT_EQ(r.left, 1);
    EXPECT_EQ(r.top, 0);
    EXPECT_EQ(r.right, 5);
    EXPECT_EQ(r.bottom, 3);
    setView(-7, -3, 40, 30);
    ASSERT_TRUE(GetPictureRect(c.Header(), 1, &r));
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.top, 0);
    EXPECT_EQ(r.right, 10);
    EXPECT_EQ(r.bottom, 8);
    setView(30, 30, 40, 40);
    ASSERT_TRUE(GetPictureRect(c.Header(), 1, &r));
    EXPECT_EQ(r.right - r.left, 0);
    EXPECT_EQ(r.bottom - r.top, 0);
    EXPECT_FALSE(GetPictureRect(c.Header(), 2, &r));
}

TEST_F(Fill, ProgressStagesBoundTheBar) {
    ASSERT_TRUE(twMakeAbortProc(nullptr));
    EXPECT_TRUE(IsAbortProcOpen());
    EXPECT_TRUE(SetAbortInc(2, 5));
    EXPECT_TRUE(SetAbortInc(3, 50));
    EXPECT_EQ(GetAbortBarValue(), 2);
    EXPECT_TRUE(SetAbortInc(2, 25));
    EXPECT_EQ(GetAbortBarValue(), 5);
    EXPECT_TRUE(SetAbortInc(3, 50));
    EXPECT_EQ(GetAbortBarValue(), 15);
    EXPECT_TRUE(SetAbortInc(3, 250));
    EXPECT_EQ(GetAbortBarValue(), 25) << "fractions are clamped to 100";
    EXPECT_EQ(ui.progress, (std::vector<int>{0, 0, 2, 5, 15, 25}));
    ui.cancelProgress = true;
    EXPECT_FALSE(SetAbortInc(3, 60));
    ui.cancelProgress = false;
    EXPECT_FALSE(SetAbortInc(3, 70)) << "a closed window stays closed";
    FreeAbortProc();
    EXPECT_FALSE(IsAbortProcOpen());
    EXPECT_TRUE(SetAbortInc(3, 10)) << "without a report nothing cancels";
}
