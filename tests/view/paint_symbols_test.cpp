#include <gtest/gtest.h>

#include "paint_test_util.h"
#include "platform/messages.h"
#include "resources/symbol_shape.h"
#include "threads/key_symbols.h"
#include "view/paint_symbols.h"

namespace {

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);

ResBitmap SymbolBitmap(int symbol) {
    ResBitmap b;
    EXPECT_TRUE(TW_LoadSymbolBitmap(static_cast<unsigned>(symbol), &b)) << symbol;
    return b;
}

SymbolShape Shape(int symbol) {
    std::string text;
    SymbolShape s;
    EXPECT_TRUE(TW_LoadSymbolShape(static_cast<unsigned>(symbol), text));
    EXPECT_TRUE(TW_ParseSymbolShape(text, &s, nullptr));
    return s;
}

int CountColour(const Bitmap32& b, COLORREF c) {
    int n = 0;
    for (int y = 0; y < b.Height(); ++y)
        for (int x = 0; x < b.Width(); ++x) n += b.GetPixel(x, y) == c;
    return n;
}

// Whether every pixel of `pic` outside the square [from, to) in both directions is `c`.
bool OutsideIs(const Bitmap32& pic, int from, int to, COLORREF c) {
    for (int y = 0; y < pic.Height(); ++y)
        for (int x = 0; x < pic.Width(); ++x)
            if ((x < from || x >= to || y < from || y >= to) && pic.GetPixel(x, y) != c) return false;
    return true;
}

class PaintSymbols : public PaintTest {};

TEST_F(PaintSymbols, SeventeenPixelCellsShowTheBitmapUnscaled) {
    const ResBitmap ref = SymbolBitmap(20005);
    const Bitmap32 pic = GetSymbolPicture(20005, 17, 17, 50, 10, false);
    ASSERT_FALSE(pic.IsNull());
    for (int y = 0; y < 17; ++y)
        for (int x = 0; x < 17; ++x) {
            const bool ink = x < 16 && y < 16 && ref.Ink(x, y);
            EXPECT_EQ(pic.GetPixel(x, y), ink ? kBlack : kWhite) << x << "," << y;
        }
    // 18 pixels: still unscaled, centred one pixel in.
    const Bitmap32 p18 = GetSymbolPicture(20005, 18, 18, 50, 10, false);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) EXPECT_EQ(p18.GetPixel(x + 1, y + 1) == kBlack, ref.Ink(x, y));
}

TEST_F(PaintSymbols, OtherSmallCellsStretchTheBitmapToFourFifths) {
    const Bitmap32 pic = GetSymbolPicture(20001, 30, 30, 50, 10, false);
    // side 30 * 16 / 20 = 24, centred at 3.
    EXPECT_TRUE(OutsideIs(pic, 3, 27, kWhite));
    EXPECT_GT(CountColour(pic, kBlack), 0);
    const ResBitmap ref = SymbolBitmap(20001);
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 24; ++x)
            EXPECT_EQ(pic.GetPixel(3 + x, 3 + y) == kBlack, ref.Ink(x * 16 / 24, y * 16 / 24));
}

TEST_F(PaintSymbols, LargeCellsDrawTheVectorShapeAtTheSymbolSize) {
    // A 60-pixel cell shows the shape in 30 pixels (size 50) with the default line.
    const Bitmap32 pic = GetSymbolPicture(20003, 60, 60, 50, 10, false);
    EXPECT_TRUE(OutsideIs(pic, 15, 45, kWhite));
    const ResBitmap ref = TW_SymbolShapeBitmap(Shape(20003), 30, 1.0);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 30; ++x) EXPECT_EQ(pic.GetPixel(15 + x, 15 + y) == kBlack, ref.Ink(x, y));
    // `large` keeps the bitmap: stretched to 48 pixels, centred at 6.
    const Bitmap32 big = GetSymbolPicture(20003, 60, 60, 50, 10, true);
    EXPECT_TRUE(OutsideIs(big, 6, 54, kWhite));
    EXPECT_GT(CountColour(big, kBlack), CountColour(pic, kBlack));
}

TEST_F(PaintSymbols, SymbolLineWidensStrokes) {
    // A symbol drawn with strokes (20004, a diagonal cross) gets more ink with heavier lines.
    const int thin = CountColour(GetSymbolPicture(20004, 100, 100, 80, 10, false), kBlack);
    const int thick = CountColour(GetSymbolPicture(20004, 100, 100, 80, 20, false), kBlack);
    const int size = CountColour(GetSymbolPicture(20004, 100, 100, 40, 10, false), kBlack);
    EXPECT_GT(thin, 0);
    EXPECT_GT(thick, thin);
    EXPECT_LT(size, thin);
}

TEST_F(PaintSymbols, OldNumbersAndMissingSymbols) {
    const Bitmap32 old = GetSymbolPicture(30001, 17, 17, 50, 10, false);
    const Bitmap32 now = GetSymbolPicture(ConvertOldSymbolNumber(30001), 17, 17, 50, 10, false);
    for (int y = 0; y < 17; ++y)
        for (int x = 0; x < 17; ++x) ASSERT_EQ(old.GetPixel(x, y), now.GetPixel(x, y));
    EXPECT_EQ(CountColour(GetSymbolPicture(0, 17, 17, 50, 10, false), kWhite), 17 * 17);
    EXPECT_EQ(CountColour(GetSymbolPicture(25000, 60, 60, 50, 10, false), kWhite), 60 * 60);
    EXPECT_TRUE(GetSymbolPicture(20001, 0, 17, 50, 10, false).IsNull());
}

// The drawing of a one-entry chart's entry in a view.
class SymbolStyles : public PaintTest {
protected:
    void SetUp() override {
        PaintTest::SetUp();
        chart_.reset(PaintChart(2, 2, 1).release());
        ref_ = SymbolBitmap(20010);
    }
    void TearDown() override {
        chart_.reset(0);
        PaintTest::TearDown();
    }
    Bitmap32 Draw(int style, int symNo, int view, COLORREF colour = RGB(0, 100, 50)) {
        SetEntry(chart_.Header(), 1, colour, 20010, style, symNo);
        return twGetSymHandle(17, 17, 1, nullptr, view, chart_.Header(), false);
    }
    // Every pixel is `ink` where the symbol has ink and `paper` elsewhere.
    void Expect(const Bitmap32& b, COLORREF ink, COLORREF paper) {
        ASSERT_FALSE(b.IsNull());
        for (int y = 0; y < 17; ++y)
            for (int x = 0; x < 17; ++x) {
                const bool on = x < 16 && y < 16 && ref_.Ink(x, y);
                ASSERT_EQ(b.GetPixel(x, y), on ? ink : paper) << x << "," << y;
            }
    }
    TestChart chart_;
    ResBitmap ref_;
};

TEST_F(SymbolStyles, TheSixStylesInTheSymbolView) {
    const COLORREF c = kRed, t = RGB(255, 128, 128);
    Expect(Draw(1, 2, kViewSymbols), c, kWhite);
    Expect(Draw(2, 2, kViewSymbols), c, t);
    Expect(Draw(3, 2, kViewSymbols), t, kWhite);
    Expect(Draw(4, 2, kViewSymbols), kWhite, t);
    // A style-5 symbol in red is a white symbol in a red square.
    Expect(Draw(5, 2, kViewSymbols), kWhite, c);
    Expect(Draw(6, 2, kViewSymbols), t, c);
}

TEST_F(SymbolStyles, SymbolsOnWashedColour) {
    chart_->cWashPercent = 50;
    const COLORREF colour = RGB(0, 100, 200);
    const COLORREF washed = RGB(128, 178, 228);
    EXPECT_EQ(GetColorWash(colour, 50), washed);
    Expect(Draw(1, 4, kViewSymbolsOnColour, colour), RGB(0, 0, 255), washed);
    Expect(Draw(3, 4, kViewSymbolsOnColour, colour), RGB(128, 128, 255), washed);
    // Style squares hide the colour.
    Expect(Draw(5, 4, kViewSymbolsOnColour, colour), kWhite, RGB(0, 0, 255));
}

TEST_F(SymbolStyles, BlackSymbolsTurnWhiteOnDarkColours) {
    chart_->cWashPercent = 100;
    chart_->cWashBackstitch = 17;
    Expect(Draw(1, 1, kViewSymbolsOnColour, RGB(40, 0, 60)), kWhite, RGB(40, 0, 60));
    Expect(Draw(1, 1, kViewSymbolsOnColour, RGB(220, 220, 0)), kBlack, RGB(220, 220, 0));
    chart_->cWashBackstitch = 1;
    Expect(Draw(1, 1, kViewSymbolsOnColour, RGB(40, 0, 60)), kBlack, RGB(40, 0, 60));
}

TEST_F(SymbolStyles, FlatViewsShowNoSymbol) {
    chart_->wOutlineWash = 50;
    const Bitmap32 colour = Draw(1, 1, kViewColour, RGB(10, 20, 30));
    EXPECT_EQ(CountColour(colour, RGB(10, 20, 30)), 17 * 17);
    const Bitmap32 outline = Draw(1, 1, kViewOutline, RGB(0, 0, 0));
    EXPECT_EQ(CountColour(outline, RGB(128, 128, 128)), 17 * 17);
}

TEST_F(SymbolStyles, LargeCellsColourStylesTwoAndSixLikeSmallOnes) {
    SetEntry(chart_.Header(), 1, RGB(0, 100, 50), 20010, 2, 2);
    const Bitmap32 b = twGetSymHandle(60, 60, 1, nullptr, kViewSymbols, chart_.Header(), false);
    const int ink = CountColour(b, kRed), paper = CountColour(b, RGB(255, 128, 128));
    EXPECT_GT(ink, 0);
    EXPECT_EQ(ink + paper, 60 * 60) << "red on pink, never black on white";
}

TEST_F(SymbolStyles, StampStitchCross) {
    // Defaults: style 2, line 30, size 90, frame 2. At 17 pixels the first stroke is black and
    // ceil(5.1) = 6 wide, the second in the thread colour 3 wide.
    SetEntry(chart_.Header(), 1, kGreen, 20010, 1, 1);
    const Bitmap32 b = twGetSymHandle(17, 17, 1, nullptr, kViewStampstitch, chart_.Header(), false);
    ASSERT_FALSE(b.IsNull());
    EXPECT_EQ(b.GetPixel(8, 8), kGreen) << "the thread in the middle of the stroke";
    EXPECT_EQ(b.GetPixel(8, 0), kWhite) << "between the arms";
    EXPECT_EQ(b.GetPixel(0, 8), kWhite);
    EXPECT_GT(CountColour(b, kBlack), 0) << "the dark edge";
    EXPECT_GT(CountColour(b, kGreen), 0);
    const StampStrokes s = GetStampstitchStrokes(chart_.Header(), 17, true);
    EXPECT_EQ(s.first, 6);
    EXPECT_EQ(s.second, 3);
    EXPECT_EQ(s.firstInk, StampInk::Black);
    EXPECT_EQ(s.secondInk, StampInk::Thread);
}

TEST_F(SymbolStyles, StampStrokeWidthsOnScreenAndPaper) {
    TWCHEADER* h = chart_.Header();
    // Thin lines keep the thread visible: first <= 2 gives second = first.
    h->cStampstitch[1] = 10;
    EXPECT_EQ(GetStampstitchStrokes(h, 17, true).second, GetStampstitchStrokes(h, 17, true).first);
    h->cStampstitch[1] = 30;
    const StampStrokes paper = GetStampstitchStrokes(h, 17, false);
    EXPECT_DOUBLE_EQ(paper.first, 5.1);
    EXPECT_DOUBLE_EQ(paper.second, 26 * 17 / 100.0);
    h->cStampstitch[0] = 1; // thread first, black frame second
    const StampStrokes one = GetStampstitchStrokes(h, 50, false);
    EXPECT_EQ(one.firstInk, StampInk::Thread);
    EXPECT_DOUBLE_EQ(one.second, 1.0);
    EXPECT_EQ(one.secondInk, StampInk::Black);
    h->cStampstitch[0] = 4;
    EXPECT_EQ(GetStampstitchStrokes(h, 50, false).secondInk, StampInk::White);
    h->cStampstitch[0] = 3;
    EXPECT_EQ(GetStampstitchStrokes(h, 50, false).second, 0);
}

TEST_F(SymbolStyles, DrawSymIntoADevice) {
    SetEntry(chart_.Header(), 1, RGB(9, 8, 7), 20010, 1, 2);
    Bitmap32 target = Bitmap32::Create(40, 40, kBlack);
    RasterDC dc(target);
    EXPECT_TRUE(twDrawSym(dc, {10, 10, 27, 27}, 1, nullptr, kViewColour, chart_.Header(), false));
    EXPECT_EQ(target.GetPixel(10, 10), RGB(9, 8, 7));
    EXPECT_EQ(target.GetPixel(27, 27), kBlack);
    EXPECT_TRUE(twDrawSym(dc, {10, 10, 27, 27}, 1, nullptr, kViewSymbols, chart_.Header(), false));
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            ASSERT_EQ(target.GetPixel(10 + x, 10 + y), ref_.Ink(x, y) ? kRed : kWhite);
    EXPECT_FALSE(twDrawSym(dc, {10, 10, 27, 27}, 1, nullptr, 99, chart_.Header(), false));
    EXPECT_EQ(MB_ErrorLog(), std::vector<unsigned>{611});
    EXPECT_FALSE(twDrawSym(dc, {10, 10, 27, 27}, 5, nullptr, kViewSymbols, chart_.Header(), false));
}

TEST_F(SymbolStyles, PrintSymbolDrawsTheShapeInItsSquare) {
    Bitmap32 target = Bitmap32::Create(80, 80, kWhite);
    RasterDC dc(target);
    ASSERT_TRUE(twPrintSymbol(dc, 20003, 10, 10, 60, 10, kBlue));
    EXPECT_TRUE(OutsideIs(target, 8, 72, kWhite)) << "ink stays in the square (round ends aside)";
    const int drawn = CountColour(target, kBlue);
    // About the same ink as the rasterised shape.
    const ResBitmap ref = TW_SymbolShapeBitmap(Shape(20003), 60, 1.0);
    int inked = 0;
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 60; ++x) inked += ref.Ink(x, y);
    EXPECT_NEAR(drawn, inked, inked / 5 + 20);
    EXPECT_FALSE(twPrintSymbol(dc, 25000, 0, 0, 20, 10, kBlue));
}

} // namespace
