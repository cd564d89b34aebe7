#include "platform/bitmap.h"

#include <climits>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/test_support.h"

namespace {

class BitmapTest : public MqTest {};

// Evaluates a raster operation written in the platform's reverse Polish notation ("PSDPxax") on
// three words, independently of the code under test.
std::uint32_t EvalRpn(const std::string& rpn, std::uint32_t p, std::uint32_t s, std::uint32_t d) {
    std::vector<std::uint32_t> st;
    for (char c : rpn) {
        switch (c) {
        case 'P':
            st.push_back(p);
            break;
        case 'S':
            st.push_back(s);
            break;
        case 'D':
            st.push_back(d);
            break;
        case '0':
            st.push_back(0);
            break;
        case '1':
            st.push_back(0xFFFFFFFFu);
            break;
        case 'n':
            st.back() = ~st.back();
            break;
        default: {
            const std::uint32_t b = st.back();
            st.pop_back();
            const std::uint32_t a = st.back();
            st.back() = c == 'a' ? (a & b) : c == 'o' ? (a | b) : (a ^ b);
        }
        }
    }
    return st.back();
}

struct NamedRop {
    std::uint32_t code;
    const char* rpn;
};

// Codes and their published formulas.
constexpr NamedRop kNamedRops[] = {
    {BLACKNESS, "0"},         {NOTSRCERASE, "DSon"}, {NOTSRCCOPY, "Sn"},      {SRCERASE, "SDna"},
    {DSTINVERT, "Dn"},        {PATINVERT, "DPx"},    {SRCINVERT, "DSx"},      {SRCAND, "DSa"},
    {kRopPSDPxax, "PSDPxax"}, {MERGEPAINT, "DSno"},  {MERGECOPY, "PSa"},      {SRCCOPY, "S"},
    {SRCPAINT, "DSo"},        {PATCOPY, "P"},        {kRopPSno, "PSno"},      {PATPAINT, "DPSnoo"},
    {kRopPSo, "PSo"},         {WHITENESS, "1"},      {0x00CA0749, "DPSDxax"}, {0x00E20746, "DSPDxax"},
    {0x00010289, "DPSoon"},   {0x00A000C9, "DPa"},
};

TEST_F(BitmapTest, RopCodesMatchTheirFormulas) {
    for (const NamedRop& r : kNamedRops) {
        // The operation index is the formula applied to the operands' truth-table columns.
        EXPECT_EQ(RopIndex(r.code), EvalRpn(r.rpn, 0xF0, 0xCC, 0xAA) & 0xFF) << r.rpn;
    }
}

TEST_F(BitmapTest, EvalRop3MatchesTheFormulasOnWholeWords) {
    std::mt19937 rng(1);
    for (const NamedRop& r : kNamedRops) {
        for (int i = 0; i < 200; ++i) {
            const std::uint32_t p = rng(), s = rng(), d = rng();
            ASSERT_EQ(EvalRop3(r.code, p, s, d), EvalRpn(r.rpn, p, s, d)) << r.rpn;
        }
    }
}

TEST_F(BitmapTest, EvalRop3FollowsTheTruthTableOfEveryCode) {
    std::mt19937 rng(2);
    for (int index = 0; index < 256; ++index) {
        const std::uint32_t code = static_cast<std::uint32_t>(index) << 16;
        for (int k = 0; k < 20; ++k) {
            const std::uint32_t p = rng(), s = rng(), d = rng();
            std::uint32_t want = 0;
            for (int bit = 0; bit < 32; ++bit) {
                const int i = (((p >> bit) & 1) << 2) | (((s >> bit) & 1) << 1) | ((d >> bit) & 1);
                want |= static_cast<std::uint32_t>((index >> i) & 1) << bit;
            }
            ASSERT_EQ(EvalRop3(code, p, s, d), want) << "index " << index;
        }
    }
}

TEST_F(BitmapTest, RopDependencies) {
    EXPECT_TRUE(RopUsesSource(SRCCOPY));
    EXPECT_FALSE(RopUsesPattern(SRCCOPY));
    EXPECT_FALSE(RopUsesDest(SRCCOPY));
    EXPECT_TRUE(RopUsesPattern(kRopPSDPxax) && RopUsesSource(kRopPSDPxax) && RopUsesDest(kRopPSDPxax));
    EXPECT_FALSE(RopUsesDest(kRopPSno));
    EXPECT_FALSE(RopUsesDest(kRopPSo));
    EXPECT_FALSE(RopUsesSource(DSTINVERT));
    EXPECT_FALSE(RopUsesSource(PATCOPY) || RopUsesDest(PATCOPY));
    EXPECT_FALSE(RopUsesSource(BLACKNESS) || RopUsesPattern(BLACKNESS) || RopUsesDest(BLACKNESS));
}

TEST_F(BitmapTest, Rop2ModesFollowTheirTables) {
    // Mode m is the table m - 1 over P = 1100 and D = 1010.
    const std::pair<int, const char*> modes[] = {
        {R2_BLACK, "0"},         {R2_NOTMERGEPEN, "DPon"}, {R2_MASKNOTPEN, "DPna"}, {R2_NOTCOPYPEN, "Pn"},
        {R2_MASKPENNOT, "PDna"}, {R2_NOT, "Dn"},           {R2_XORPEN, "DPx"},      {R2_NOTMASKPEN, "DPan"},
        {R2_MASKPEN, "DPa"},     {R2_NOTXORPEN, "DPxn"},   {R2_NOP, "D"},           {R2_MERGENOTPEN, "DPno"},
        {R2_COPYPEN, "P"},       {R2_MERGEPENNOT, "PDno"}, {R2_MERGEPEN, "DPo"},    {R2_WHITE, "1"},
    };
    std::mt19937 rng(3);
    for (auto [mode, rpn] : modes) {
        EXPECT_EQ(mode - 1, static_cast<int>(EvalRpn(rpn, 0xC, 0, 0xA) & 0xF)) << rpn;
        for (int i = 0; i < 50; ++i) {
            const std::uint32_t p = rng(), d = rng();
            ASSERT_EQ(EvalRop2(mode, p, d), EvalRpn(rpn, p, 0, d)) << rpn;
        }
    }
    // Outside the range: copy.
    EXPECT_EQ(EvalRop2(0, 0x123456, 0xABCDEF), 0x123456u);
    EXPECT_EQ(EvalRop2(17, 0x123456, 0xABCDEF), 0x123456u);
}

// ---- bitmaps ----------------------------------------------------------------------------------------

Bitmap32 Random(int w, int h, unsigned seed) {
    Bitmap32 b = Bitmap32::Create(w, h);
    std::mt19937 rng(seed);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) b.Row(y)[x] = rng() | kPixelOpaque;
    return b;
}

TEST_F(BitmapTest, CreateRefusesBadSizes) {
    EXPECT_TRUE(Bitmap32::Create(0, 5).IsNull());
    EXPECT_TRUE(Bitmap32::Create(5, 0).IsNull());
    EXPECT_TRUE(Bitmap32::Create(-1, 5).IsNull());
    EXPECT_TRUE(Bitmap32::Create(INT_MIN, INT_MIN).IsNull());
    EXPECT_TRUE(Bitmap32::Create(kMaxBitmapSide + 1, 1).IsNull());
    EXPECT_TRUE(Bitmap32::Create(20000, 20000).IsNull()); // past the pixel limit
    const Bitmap32 side = Bitmap32::Create(kMaxBitmapSide, 1);
    EXPECT_FALSE(side.IsNull());
    EXPECT_EQ(side.Width(), kMaxBitmapSide);
}

TEST_F(BitmapTest, PixelsAreColorrefsAtTheInterfaceAndRgb32Inside) {
    Bitmap32 b = Bitmap32::Create(3, 2, 0x0000FF); // red
    ASSERT_FALSE(b.IsNull());
    EXPECT_EQ(b.Row(0)[0], 0xFFFF0000u);
    EXPECT_EQ(b.GetPixel(2, 1), 0x0000FFu);
    EXPECT_TRUE(b.SetPixel(1, 1, 0x123456));
    EXPECT_EQ(b.Row(1)[1], 0xFF563412u);
    EXPECT_EQ(b.GetPixel(1, 1), 0x123456u);
    EXPECT_EQ(b.GetPixel(-1, 0), CLR_INVALID);
    EXPECT_EQ(b.GetPixel(3, 0), CLR_INVALID);
    EXPECT_FALSE(b.SetPixel(0, 2, 0));
    EXPECT_EQ(Bitmap32().GetPixel(0, 0), CLR_INVALID);
}

TEST_F(BitmapTest, FillRectIsClipped) {
    Bitmap32 b = Bitmap32::Create(4, 4, 0xFFFFFF);
    b.FillRect({-10, 2, 2, 100}, 0);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(b.GetPixel(x, y), (x < 2 && y >= 2) ? 0u : 0xFFFFFFu) << x << "," << y;
    b.FillRect({3, 3, 1, 1}, 0); // inverted: nothing
    b.FillRect({INT_MIN, INT_MIN, INT_MAX, INT_MAX}, 0x0000FF);
    EXPECT_EQ(b.GetPixel(3, 0), 0x0000FFu);
}

TEST_F(BitmapTest, CloneAndMove) {
    Bitmap32 a = Random(5, 4, 9);
    Bitmap32 c = a.Clone();
    ASSERT_EQ(c.Width(), 5);
    EXPECT_EQ(std::vector<std::uint32_t>(a.Bits(), a.Bits() + 20),
              std::vector<std::uint32_t>(c.Bits(), c.Bits() + 20));
    Bitmap32 m = std::move(a);
    EXPECT_TRUE(a.IsNull()); // NOLINT(bugprone-use-after-move): a moved-from bitmap is null
    EXPECT_EQ(m.Height(), 4);
    EXPECT_TRUE(Bitmap32().Clone().IsNull());
}

// The expected result of a transfer, pixel by pixel from the definition.
Bitmap32 ExpectedBlt(const Bitmap32& dst, int x, int y, int w, int h, const Bitmap32* src, int sx, int sy,
                     std::uint32_t rop, COLORREF brush) {
    Bitmap32 out = dst.Clone();
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i) {
            const int dx = x + i, dy = y + j;
            if (!out.Contains(dx, dy)) continue;
            std::uint32_t s = 0;
            if (src) {
                if (!src->Contains(sx + i, sy + j)) continue;
                s = src->Row(sy + j)[sx + i];
            }
            out.Row(dy)[dx] = EvalRop3(rop, PixelFromColor(brush), s, dst.Row(dy)[dx]) | kPixelOpaque;
        }
    return out;
}

void ExpectSame(const Bitmap32& a, const Bitmap32& b, const std::string& what) {
    ASSERT_EQ(a.Width(), b.Width());
    ASSERT_EQ(a.Height(), b.Height());
    for (int y = 0; y < a.Height(); ++y)
        for (int x = 0; x < a.Width(); ++x)
            ASSERT_EQ(a.Row(y)[x], b.Row(y)[x]) << what << " at " << x << "," << y;
}

TEST_F(BitmapTest, BitBltEveryUsedRopMatchesTheDefinition) {
    const std::uint32_t rops[] = {SRCCOPY,    SRCAND,     SRCPAINT,   SRCINVERT, kRopPSDPxax, kRopPSno,
                                  kRopPSo,    PATCOPY,    DSTINVERT,  PATINVERT, BLACKNESS,   WHITENESS,
                                  MERGEPAINT, 0x00CA0749, NOTSRCCOPY, SRCERASE};
    const Bitmap32 src = Random(20, 15, 4);
    for (std::uint32_t rop : rops) {
        Bitmap32 dst = Random(24, 18, 5);
        const Bitmap32 want = ExpectedBlt(dst, 3, 2, 17, 12, &src, 1, 2, rop, 0x3366CC);
        ASSERT_TRUE(BitBlt(dst, 3, 2, 17, 12, &src, 1, 2, rop, BltPattern{0x3366CC}));
        ExpectSame(dst, want, "rop " + std::to_string(RopIndex(rop)));
    }
}

TEST_F(BitmapTest, SymbolOperationsOnBlackAndWhitePictures) {
    // A black-on-white symbol picture over a green background with a red brush.
    Bitmap32 sym = Bitmap32::Create(2, 1, 0xFFFFFF);
    sym.SetPixel(0, 0, 0); // symbol pixel
    auto run = [&](std::uint32_t rop) {
        Bitmap32 dst = Bitmap32::Create(2, 1, 0x00FF00);
        BitBlt(dst, 0, 0, 2, 1, &sym, 0, 0, rop, BltPattern{0x0000FF});
        return std::pair(dst.GetPixel(0, 0), dst.GetPixel(1, 0));
    };
    EXPECT_EQ(run(kRopPSDPxax),
              std::pair(COLORREF{0x0000FF}, COLORREF{0x00FF00}));                // brush on the symbol only
    EXPECT_EQ(run(kRopPSo), std::pair(COLORREF{0x0000FF}, COLORREF{0xFFFFFF}));  // brush symbol on white
    EXPECT_EQ(run(kRopPSno), std::pair(COLORREF{0xFFFFFF}, COLORREF{0x0000FF})); // white symbol on brush
}

TEST_F(BitmapTest, BitBltClipsAtEveryBorder) {
    const Bitmap32 src = Random(10, 10, 6);
    struct Case {
        int x, y, w, h, sx, sy;
    };
    const Case cases[] = {
        {-5, -3, 10, 10, 0, 0}, {8, 7, 10, 10, 0, 0},    {2, 2, 10, 10, -4, -6}, {0, 0, 30, 30, 5, 5},
        {0, 0, 4, 4, 8, 8},     {-100, 0, 200, 3, 0, 0}, {5, 5, 1, 1, 9, 9},     {0, 0, 12, 12, 10, 0},
    };
    for (const Case& c : cases) {
        Bitmap32 dst = Random(12, 11, 7);
        const Bitmap32 want = ExpectedBlt(dst, c.x, c.y, c.w, c.h, &src, c.sx, c.sy, SRCINVERT, 0);
        ASSERT_TRUE(BitBlt(dst, c.x, c.y, c.w, c.h, &src, c.sx, c.sy, SRCINVERT));
        ExpectSame(dst, want, "case " + std::to_string(c.x) + "," + std::to_string(c.y));
    }
}

TEST_F(BitmapTest, BitBltRefusesWhatCannotBeDoneAndIgnoresEmptyBlocks) {
    Bitmap32 dst = Random(8, 8, 8);
    const Bitmap32 before = dst.Clone();
    Bitmap32 none;
    EXPECT_FALSE(BitBlt(none, 0, 0, 4, 4, &dst, 0, 0, SRCCOPY));
    EXPECT_FALSE(BitBlt(dst, 0, 0, 4, 4, nullptr, 0, 0, SRCCOPY));
    EXPECT_FALSE(BitBlt(dst, 0, 0, 4, 4, &none, 0, 0, SRCCOPY));
    EXPECT_TRUE(BitBlt(dst, 0, 0, 0, 4, &before, 0, 0, SRCCOPY));
    EXPECT_TRUE(BitBlt(dst, 0, 0, -4, 4, &before, 0, 0, SRCCOPY));
    EXPECT_TRUE(BitBlt(dst, INT_MAX, INT_MAX, INT_MAX, INT_MAX, &before, 0, 0, DSTINVERT));
    EXPECT_TRUE(BitBlt(dst, INT_MIN, INT_MIN, INT_MAX, INT_MAX, &before, INT_MAX, INT_MAX, SRCCOPY));
    ExpectSame(dst, before, "unchanged");
    // A source-free operation needs no source.
    EXPECT_TRUE(PatBlt(dst, 0, 0, 8, 8, DSTINVERT));
    EXPECT_EQ(dst.Row(3)[3], ~before.Row(3)[3] | kPixelOpaque);
    EXPECT_FALSE(PatBlt(dst, 0, 0, 8, 8, SRCCOPY));
    // Everything, whatever the size.
    EXPECT_TRUE(PatBlt(dst, INT_MIN, INT_MIN, INT_MAX, INT_MAX, WHITENESS));
    EXPECT_TRUE(PatBlt(dst, -1, -1, INT_MAX, INT_MAX, WHITENESS));
    EXPECT_EQ(dst.GetPixel(7, 7), 0xFFFFFFu);
}

TEST_F(BitmapTest, BitBltWithinOneBitmapReadsTheOldPixels) {
    for (int dir = 0; dir < 4; ++dir) {
        Bitmap32 b = Random(16, 16, 10 + dir);
        const Bitmap32 copy = b.Clone();
        const int dx = dir == 0 ? 3 : dir == 1 ? -3 : 0, dy = dir == 2 ? 2 : dir == 3 ? -2 : 0;
        const Bitmap32 want = ExpectedBlt(b, 4 + dx, 4 + dy, 8, 8, &copy, 4, 4, SRCCOPY, 0);
        ASSERT_TRUE(BitBlt(b, 4 + dx, 4 + dy, 8, 8, &b, 4, 4, SRCCOPY));
        ExpectSame(b, want, "direction " + std::to_string(dir));
    }
}

TEST_F(BitmapTest, PatternBrushTilesFromItsOrigin) {
    Bitmap32 pat = Bitmap32::Create(2, 2, 0xFFFFFF);
    pat.SetPixel(0, 0, 0x000000);
    Bitmap32 dst = Bitmap32::Create(6, 5, 0x808080);
    BltPattern brush;
    brush.pattern = &pat;
    brush.originX = 1;
    brush.originY = -1;
    ASSERT_TRUE(PatBlt(dst, -3, -3, 20, 20, PATCOPY, brush));
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 6; ++x) {
            const bool black = ((x - 1) % 2 + 2) % 2 == 0 && ((y + 1) % 2 + 2) % 2 == 0;
            EXPECT_EQ(dst.GetPixel(x, y), black ? 0u : 0xFFFFFFu) << x << "," << y;
        }
    // A pattern used by an operation that also reads the source.
    const Bitmap32 src = Random(6, 5, 12);
    Bitmap32 d2 = Random(6, 5, 13);
    Bitmap32 want = d2.Clone();
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 6; ++x) {
            const std::uint32_t p = pat.Row(((y + 1) % 2 + 2) % 2)[((x - 1) % 2 + 2) % 2];
            want.Row(y)[x] = EvalRop3(kRopPSDPxax, p, src.Row(y)[x], d2.Row(y)[x]) | kPixelOpaque;
        }
    ASSERT_TRUE(BitBlt(d2, 0, 0, 6, 5, &src, 0, 0, kRopPSDPxax, brush));
    ExpectSame(d2, want, "pattern");
}

// ---- stretching ---------------------------------------------------------------------------------------

TEST_F(BitmapTest, StretchOnePixelFillsTheBlock) {
    Bitmap32 one = Bitmap32::Create(1, 1, 0x0000FF);
    Bitmap32 dst = Bitmap32::Create(7, 5, 0xFFFFFF);
    ASSERT_TRUE(StretchBlt(dst, 1, 1, 5, 3, &one, 0, 0, 1, 1, SRCCOPY));
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 7; ++x)
            EXPECT_EQ(dst.GetPixel(x, y), (x >= 1 && x < 6 && y >= 1 && y < 4) ? 0x0000FFu : 0xFFFFFFu);
    // And a block down to one pixel takes the source's middle pixel.
    Bitmap32 grad = Bitmap32::Create(5, 5);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 5; ++x) grad.SetPixel(x, y, static_cast<COLORREF>(x + 10 * y));
    Bitmap32 px = Bitmap32::Create(1, 1);
    ASSERT_TRUE(StretchBlt(px, 0, 0, 1, 1, &grad, 0, 0, 5, 5, SRCCOPY));
    EXPECT_EQ(px.GetPixel(0, 0), 22u);
}

TEST_F(BitmapTest, StretchUpAndDownPickTheNearestPixel) {
    Bitmap32 src = Bitmap32::Create(4, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) src.SetPixel(x, y, static_cast<COLORREF>(x + 10 * y));
    Bitmap32 up = Bitmap32::Create(8, 8);
    ASSERT_TRUE(StretchBlt(up, 0, 0, 8, 8, &src, 0, 0, 4, 4, SRCCOPY));
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) EXPECT_EQ(up.GetPixel(x, y), static_cast<COLORREF>(x / 2 + 10 * (y / 2)));
    Bitmap32 down = Bitmap32::Create(2, 2);
    ASSERT_TRUE(StretchBlt(down, 0, 0, 2, 2, &src, 0, 0, 4, 4, SRCCOPY));
    // Destination pixel i takes source floor((i + 0.5) * 2): 1 and 3.
    EXPECT_EQ(down.GetPixel(0, 0), 11u);
    EXPECT_EQ(down.GetPixel(1, 0), 13u);
    EXPECT_EQ(down.GetPixel(0, 1), 31u);
    EXPECT_EQ(down.GetPixel(1, 1), 33u);
    // 3 onto 7: floor((i + 0.5) * 3 / 7) = 0 0 1 1 1 2 2
    Bitmap32 row = Bitmap32::Create(3, 1);
    for (int x = 0; x < 3; ++x) row.SetPixel(x, 0, static_cast<COLORREF>(x));
    Bitmap32 wide = Bitmap32::Create(7, 1);
    ASSERT_TRUE(StretchBlt(wide, 0, 0, 7, 1, &row, 0, 0, 3, 1, SRCCOPY));
    const COLORREF want[] = {0, 0, 1, 1, 1, 2, 2};
    for (int x = 0; x < 7; ++x) EXPECT_EQ(wide.GetPixel(x, 0), want[x]) << x;
}

TEST_F(BitmapTest, StretchMirrorsNegativeSizes) {
    Bitmap32 row = Bitmap32::Create(3, 1);
    for (int x = 0; x < 3; ++x) row.SetPixel(x, 0, static_cast<COLORREF>(x + 1));
    Bitmap32 dst = Bitmap32::Create(5, 1, 0);
    // A width of -3 at x = 4 covers columns 1..3, mirrored.
    ASSERT_TRUE(StretchBlt(dst, 4, 0, -3, 1, &row, 0, 0, 3, 1, SRCCOPY));
    const COLORREF want[] = {0, 3, 2, 1, 0};
    for (int x = 0; x < 5; ++x) EXPECT_EQ(dst.GetPixel(x, 0), want[x]) << x;
    // Both mirrored: the same as neither.
    Bitmap32 both = Bitmap32::Create(3, 1, 0);
    ASSERT_TRUE(StretchBlt(both, 3, 0, -3, 1, &row, 3, 0, -3, 1, SRCCOPY));
    for (int x = 0; x < 3; ++x) EXPECT_EQ(both.GetPixel(x, 0), static_cast<COLORREF>(x + 1));
    // Vertical mirror through the source.
    Bitmap32 col = Bitmap32::Create(1, 2);
    col.SetPixel(0, 0, 5);
    col.SetPixel(0, 1, 6);
    Bitmap32 flip = Bitmap32::Create(1, 4, 0);
    ASSERT_TRUE(StretchBlt(flip, 0, 0, 1, 4, &col, 0, 2, 1, -2, SRCCOPY));
    const COLORREF wantCol[] = {6, 6, 5, 5};
    for (int y = 0; y < 4; ++y) EXPECT_EQ(flip.GetPixel(0, y), wantCol[y]) << y;
}

TEST_F(BitmapTest, StretchLeavesPixelsWithoutSourceAndClips) {
    Bitmap32 src = Bitmap32::Create(2, 2, 0x0000FF);
    Bitmap32 dst = Bitmap32::Create(8, 8, 0xFFFFFF);
    // The source block reaches one pixel past the source on each side; doubled.
    ASSERT_TRUE(StretchBlt(dst, 0, 0, 8, 8, &src, -1, -1, 4, 4, SRCCOPY));
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            EXPECT_EQ(dst.GetPixel(x, y), (x >= 2 && x < 6 && y >= 2 && y < 6) ? 0x0000FFu : 0xFFFFFFu)
                << x << "," << y;
    // Far outside the destination, huge scale factors: nothing happens, nothing breaks.
    EXPECT_TRUE(StretchBlt(dst, INT_MIN, INT_MIN, INT_MAX, INT_MAX, &src, 0, 0, 1, 1, SRCCOPY));
    EXPECT_TRUE(StretchBlt(dst, 0, 0, INT_MAX, INT_MAX, &src, 0, 0, INT_MAX, 1, SRCINVERT));
    EXPECT_TRUE(StretchBlt(dst, 0, 0, INT_MIN, INT_MIN, &src, 0, 0, INT_MIN, INT_MIN, SRCCOPY));
    EXPECT_TRUE(StretchBlt(dst, 0, 0, 3, 3, &src, 0, 0, 0, 2, SRCCOPY));
    EXPECT_FALSE(StretchBlt(dst, 0, 0, 3, 3, nullptr, 0, 0, 2, 2, SRCCOPY));
    // A clip rectangle limits the pixels written.
    Bitmap32 d2 = Bitmap32::Create(4, 4, 0xFFFFFF);
    const PixelRect clip{1, 1, 3, 2};
    ASSERT_TRUE(StretchBlt(d2, 0, 0, 4, 4, &src, 0, 0, 2, 2, SRCCOPY, {}, &clip));
    int red = 0;
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) red += d2.GetPixel(x, y) == 0x0000FFu;
    EXPECT_EQ(red, 2);
    EXPECT_EQ(d2.GetPixel(1, 1), 0x0000FFu);
    EXPECT_EQ(d2.GetPixel(2, 1), 0x0000FFu);
}

TEST_F(BitmapTest, StretchWithinOneBitmap) {
    Bitmap32 b = Bitmap32::Create(4, 1);
    for (int x = 0; x < 4; ++x) b.SetPixel(x, 0, static_cast<COLORREF>(x));
    ASSERT_TRUE(StretchBlt(b, 0, 0, 4, 1, &b, 0, 0, 2, 1, SRCCOPY));
    const COLORREF want[] = {0, 0, 1, 1};
    for (int x = 0; x < 4; ++x) EXPECT_EQ(b.GetPixel(x, 0), want[x]);
}

// ---- masks and conversions --------------------------------------------------------------------------

TEST_F(BitmapTest, ColorizeAndTint) {
    Bitmap32 mask = Bitmap32::Create(3, 1);
    mask.SetPixel(0, 0, 0x000000);
    mask.SetPixel(1, 0, 0xFFFFFF);
    mask.SetPixel(2, 0, 0x808080); // grey 128
    const Bitmap32 t = TintMask(mask, 0x0000FF);
    EXPECT_EQ(t.GetPixel(0, 0), 0x0000FFu);
    EXPECT_EQ(t.GetPixel(1, 0), 0xFFFFFFu);
    // red 255 throughout; green and blue (255 * 128 + 127) / 255 = 128
    EXPECT_EQ(t.GetPixel(2, 0), 0x8080FFu);
    const Bitmap32 inv = ColorizeMask(mask, 0xFFFFFF, 0x000000);
    EXPECT_EQ(inv.GetPixel(0, 0), 0xFFFFFFu);
    EXPECT_EQ(inv.GetPixel(1, 0), 0u);
    EXPECT_TRUE(TintMask(Bitmap32(), 0).IsNull());
}

TEST_F(BitmapTest, MonoRowsMostSignificantBitFirst) {
    const std::uint8_t rows[] = {0xA0, 0x00, 0x80, 0x01}; // 9 pixels wide, stride 2
    const Bitmap32 b = BitmapFromMono(rows, sizeof rows, 9, 2, 2, 0x0000FF, 0xFFFFFF);
    ASSERT_FALSE(b.IsNull());
    EXPECT_EQ(b.GetPixel(0, 0), 0x0000FFu);
    EXPECT_EQ(b.GetPixel(1, 0), 0xFFFFFFu);
    EXPECT_EQ(b.GetPixel(2, 0), 0x0000FFu);
    EXPECT_EQ(b.GetPixel(8, 0), 0xFFFFFFu);
    EXPECT_EQ(b.GetPixel(0, 1), 0x0000FFu);
    EXPECT_EQ(b.GetPixel(8, 1), 0xFFFFFFu); // the set low bit of 0x01 lies past the width
    // Too few bytes, a stride shorter than a row, absurd sizes: null.
    EXPECT_TRUE(BitmapFromMono(rows, 3, 9, 2, 2, 0, 0xFFFFFF).IsNull());
    EXPECT_TRUE(BitmapFromMono(rows, sizeof rows, 9, 2, 1, 0, 0xFFFFFF).IsNull());
    EXPECT_TRUE(BitmapFromMono(rows, sizeof rows, 0, 2, 2, 0, 0xFFFFFF).IsNull());
    EXPECT_TRUE(BitmapFromMono(nullptr, 4, 9, 2, 2, 0, 0xFFFFFF).IsNull());
    EXPECT_TRUE(BitmapFromMono(rows, sizeof rows, INT_MAX, INT_MAX, 2, 0, 0).IsNull());
    // The last row needs only its own bytes, not a whole stride.
    const std::uint8_t one[] = {0xFF, 0x00, 0x80};
    EXPECT_FALSE(BitmapFromMono(one, sizeof one, 8, 2, 2, 0, 0xFFFFFF).IsNull());
}

TEST_F(BitmapTest, GreyRows) {
    const std::uint8_t rows[] = {0, 128, 255};
    const Bitmap32 b = BitmapFromGrey(rows, sizeof rows, 3, 1, 3);
    EXPECT_EQ(b.GetPixel(0, 0), 0u);
    EXPECT_EQ(b.GetPixel(1, 0), 0x808080u);
    EXPECT_EQ(b.GetPixel(2, 0), 0xFFFFFFu);
    EXPECT_TRUE(BitmapFromGrey(rows, 2, 3, 1, 3).IsNull());
}

TEST_F(BitmapTest, Rows24RoundTripBothOrdersWithPadding) {
    const Bitmap32 b = Random(5, 3, 14);
    for (RowOrder order : {RowOrder::RGB, RowOrder::BGR}) {
        std::vector<std::uint8_t> rows;
        ASSERT_TRUE(BitmapToRows24(b, order, 4, &rows));
        EXPECT_EQ(Rows24Stride(5, 4), 16u);
        ASSERT_EQ(rows.size(), 48u);
        EXPECT_EQ(rows[15], 0); // padding
        const COLORREF c = b.GetPixel(1, 2);
        const std::uint8_t* p = rows.data() + 2 * 16 + 3;
        if (order == RowOrder::RGB)
            EXPECT_EQ(p[0] | (p[1] << 8) | (p[2] << 16), static_cast<int>(c));
        else
            EXPECT_EQ(p[2] | (p[1] << 8) | (p[0] << 16), static_cast<int>(c));
        const Bitmap32 back = BitmapFromRows24(rows.data(), rows.size(), 5, 3, 16, order);
        ExpectSame(back, b, "round trip");
    }
    std::vector<std::uint8_t> rows;
    ASSERT_TRUE(BitmapToRows24(b, RowOrder::RGB, 1, &rows));
    EXPECT_EQ(rows.size(), 45u);
    EXPECT_FALSE(BitmapToRows24(b, RowOrder::RGB, 3, &rows));
    EXPECT_FALSE(BitmapToRows24(Bitmap32(), RowOrder::RGB, 4, &rows));
    EXPECT_TRUE(BitmapFromRows24(rows.data(), 44, 5, 3, 15, RowOrder::RGB).IsNull());
    EXPECT_TRUE(BitmapFromRows24(rows.data(), rows.size(), 5, 3, 14, RowOrder::RGB).IsNull());
}

TEST_F(BitmapTest, Handles) {
    const std::size_t before = LiveBitmapHandles();
    EXPECT_EQ(CreateBitmapHandle(Bitmap32()), 0u);
    const HBITMAP a = CreateBitmapHandle(Bitmap32::Create(3, 2, 0x112233));
    const HBITMAP b = CreateBitmapHandle(Bitmap32::Create(1, 1));
    ASSERT_NE(a, 0u);
    ASSERT_NE(b, 0u);
    EXPECT_NE(a, b);
    EXPECT_EQ(LiveBitmapHandles(), before + 2);
    ASSERT_NE(GetBitmapFromHandle(a), nullptr);
    EXPECT_EQ(GetBitmapFromHandle(a)->GetPixel(2, 1), 0x112233u);
    EXPECT_EQ(GetBitmapFromHandle(0), nullptr);
    EXPECT_TRUE(DeleteBitmapHandle(a));
    EXPECT_FALSE(DeleteBitmapHandle(a));
    EXPECT_EQ(GetBitmapFromHandle(a), nullptr);
    EXPECT_FALSE(DeleteBitmapHandle(0));
    EXPECT_TRUE(DeleteBitmapHandle(b));
    EXPECT_EQ(LiveBitmapHandles(), before);
}

} // namespace
