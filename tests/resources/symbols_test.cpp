#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/paths.h"
#include "resources/archive.h"
#include "resources/library.h"
#include "resources/resbitmap.h"
#include "resources/symbol_shape.h"
#include "support/test_support.h"

namespace {

SymbolShape Parse(const std::string& text) {
    SymbolShape shape;
    std::string error;
    EXPECT_TRUE(TW_ParseSymbolShape(text, &shape, &error)) << text << ": " << error;
    return shape;
}

std::string Refusal(const std::string& text) {
    SymbolShape shape;
    std::string error;
    EXPECT_FALSE(TW_ParseSymbolShape(text, &shape, &error)) << text;
    EXPECT_TRUE(shape.items.empty()) << text;
    EXPECT_FALSE(error.empty()) << text;
    return error;
}

std::vector<std::uint8_t> Render(const std::string& text, int side, double lineScale = 1.0) {
    return TW_RenderSymbolShape(Parse(text), side, lineScale);
}

int Inked(const std::vector<std::uint8_t>& cover) {
    return static_cast<int>(
        std::count_if(cover.begin(), cover.end(), [](std::uint8_t v) { return v >= 128; }));
}

int At(const std::vector<std::uint8_t>& cover, int side, int x, int y) {
    return cover[std::size_t(y) * side + x];
}

int Distance(const ResBitmap& a, const ResBitmap& b) {
    int d = 0;
    for (int y = 0; y < kSymbolBitmapSide; ++y)
        for (int x = 0; x < kSymbolBitmapSide; ++x) d += a.Ink(x, y) != b.Ink(x, y);
    return d;
}

} // namespace

// ---- parsing ----------------------------------------------------------------------------------

class SymbolShapeParse : public MqTest {};

TEST_F(SymbolShapeParse, ReadsEveryCommand) {
    SymbolShape s = Parse("fill M 0 0 L 1 0 1 1 Z M .25 .25 L .5 .25 .5 .5 Z\n"
                          "stroke 0.1 M 0 0.5 A 0.5 0.5 0.25 180 360; fill E 0.5 0.5 0.5 0.25");
    ASSERT_EQ(s.items.size(), 3u);
    EXPECT_TRUE(s.items[0].fill);
    ASSERT_EQ(s.items[0].subpaths.size(), 2u);
    EXPECT_EQ(s.items[0].subpaths[0].points.size(), 3u);
    EXPECT_TRUE(s.items[0].subpaths[0].closed);
    EXPECT_DOUBLE_EQ(s.items[0].subpaths[1].points[1].x, 0.5);

    const SymbolItem& st = s.items[1];
    EXPECT_FALSE(st.fill);
    EXPECT_DOUBLE_EQ(st.width, 0.1);
    ASSERT_EQ(st.subpaths.size(), 1u);
    const auto& pts = st.subpaths[0].points;
    // the current point, then the arc from its start (angle 180: left) over the top to angle 360
    ASSERT_EQ(pts.size(), 1u + 36u + 1u);
    EXPECT_DOUBLE_EQ(pts[0].x, 0.0);
    EXPECT_NEAR(pts[1].x, 0.25, 1e-12);
    EXPECT_NEAR(pts[1].y, 0.5, 1e-12);
    EXPECT_NEAR(pts[19].y, 0.25, 1e-12) << "angle 270 is up, y pointing down";
    EXPECT_NEAR(pts.back().x, 0.75, 1e-12);
    EXPECT_FALSE(st.subpaths[0].closed);

    ASSERT_EQ(s.items[2].subpaths.size(), 1u);
    EXPECT_TRUE(s.items[2].subpaths[0].closed);
    EXPECT_EQ(s.items[2].subpaths[0].points.size(), 72u);
}

TEST_F(SymbolShapeParse, PairsAfterAMoveAreLinesAndArcsRunEitherWay) {
    SymbolShape s = Parse("stroke .05 M 0 0 1 0 1 1 ; stroke .05 A .5 .5 .5 90 -90");
    EXPECT_EQ(s.items[0].subpaths[0].points.size(), 3u);
    const auto& arc = s.items[1].subpaths[0].points;
    ASSERT_EQ(arc.size(), 37u) << "an arc alone starts its own subpath";
    EXPECT_NEAR(arc.front().y, 1.0, 1e-12);
    EXPECT_NEAR(arc[18].x, 1.0, 1e-12) << "from 90 down to -90 passes angle 0, on the right";
    EXPECT_NEAR(arc.back().y, 0.0, 1e-12);
}

TEST_F(SymbolShapeParse, BlankItemsAndSpacingAreIgnored) {
    SymbolShape s = Parse("\n;  \t fill\tM 0 0 L +1 0 .5 1 Z ;;\r\n");
    EXPECT_EQ(s.items.size(), 1u);
}

TEST_F(SymbolShapeParse, RefusesWrongTextWithItsItemNumber) {
    EXPECT_NE(Refusal("").find("no items"), std::string::npos);
    EXPECT_NE(Refusal(" ; \n ").find("no items"), std::string::npos);
    EXPECT_NE(Refusal("fil M 0 0 L 1 0 1 1 Z").find("item 1"), std::string::npos);
    EXPECT_NE(Refusal("fill M 0 0 L 1 0 1 1 Z\nfill").find("item 2"), std::string::npos);
    Refusal("fill M 0 0 L 1 1");       // a filled subpath of two points
    Refusal("stroke M 0 0 L 1 1");     // no width
    Refusal("stroke 0 M 0 0 L 1 1");   // width 0
    Refusal("stroke 0.6 M 0 0 L 1 1"); // width above 0.5
    Refusal("stroke -1 M 0 0 L 1 1");
    Refusal("fill M 0 0 L 1.5 0 0 1 Z"); // outside the square
    Refusal("fill M 0 0 L 1 -0.01 0 1 Z");
    Refusal("fill M 0 0 L 1 nan 0 1 Z");
    Refusal("fill M 0 0 L inf 0 0 1 Z");
    Refusal("fill M 0 0 L 1e400 0 0 1 Z");
    Refusal("fill L 0 0 1 0 1 1");               // L without M
    Refusal("fill Z");                           // Z without a subpath
    Refusal("fill M 0 0 L 1 0 1 1 Z L 0 1");     // L after Z
    Refusal("fill M 0 0 L 1 0 1");               // a lone coordinate
    Refusal("fill M");                           // no point
    Refusal("fill M 0 0 Q 1 1 1 0");             // unknown command
    Refusal("fill E 0.5 0.5 0 0.2");             // zero radius
    Refusal("fill E 0.5 0.5 0.6 0.2");           // ellipse leaves the square
    Refusal("stroke .1 A 0.5 0.5 0.25 0 400");   // spans more than a turn
    Refusal("stroke .1 A 0.5 0.5 0.25 800 900"); // angles out of range
    Refusal("stroke .1 A 0.5 0.5 0 0 90");       // zero radius
    Refusal("stroke .1 A 0.5 0.5 0.25 0");       // too few numbers
    Refusal("stroke .1 A 0.5 0.5 0.75 0 90");    // arc leaves the square
}

TEST_F(SymbolShapeParse, ErrorTextShowsNoRawControlCharacters) {
    std::string error = Refusal(std::string("fill M 0 0 \x01\x02\x7f L 1 1 0 1 Z"));
    EXPECT_NE(error.find("???"), std::string::npos) << error;
    for (char c : error) EXPECT_TRUE(c >= 0x20 && c < 0x7F) << error;
    error = Refusal("fill M 0 0 " + std::string(500, 'x'));
    EXPECT_LT(error.size(), 80u) << "a long word is cut short";
}

TEST_F(SymbolShapeParse, HostileTextIsRefusedCheaply) {
    EXPECT_NE(Refusal("fill M 0 0 L 1 0 1 1 Z " + std::string(kMaxSymbolShapeText, ' ')).find("too long"),
              std::string::npos);
    std::string items;
    for (std::size_t i = 0; i <= kMaxSymbolItems; ++i) items += "stroke .1 M .5 .5;";
    EXPECT_NE(Refusal(items).find("too many items"), std::string::npos);
    std::string arcs = "stroke .1";
    while (arcs.size() < kMaxSymbolShapeText - 40) arcs += " A .5 .5 .4 0 360";
    EXPECT_NE(Refusal(arcs).find("too many points"), std::string::npos);
}

TEST_F(SymbolShapeParse, ScrambledTextNeverBreaksTheParserOrRenderer) {
    const char* words[] = {"fill",
                           "stroke",
                           "M",
                           "L",
                           "A",
                           "E",
                           "Z",
                           "0",
                           "1",
                           ".5",
                           "0.25",
                           "-1",
                           "360",
                           "1e9",
                           ";",
                           "\n",
                           "nan",
                           "x",
                           "0.1",
                           "90",
                           "-90",
                           "2",
                           "",
                           "\x80",
                           ";fill M 0 0 L 1 0 1 1 Z;",
                           ";stroke .1 M .5 .5 L 1 1;",
                           ";fill E .5 .5 .2 .3;"};
    std::uint32_t seed = 12345;
    int parsed = 0;
    for (int round = 0; round < 3000; ++round) {
        std::string text;
        int n = 1 + round % 6;
        for (int i = 0; i < n; ++i) {
            seed = seed * 1103515245u + 12345u;
            text += words[(seed >> 16) % (sizeof(words) / sizeof(words[0]))];
            text += ' ';
        }
        SymbolShape shape;
        std::string error;
        if (TW_ParseSymbolShape(text, &shape, &error)) {
            ++parsed;
            EXPECT_EQ(TW_RenderSymbolShape(shape, 16).size(), 256u) << text;
        } else {
            EXPECT_FALSE(error.empty()) << text;
        }
    }
    EXPECT_GT(parsed, 0) << "some of the text must have been good";
}

// ---- rasterising ------------------------------------------------------------------------------

class SymbolShapeRaster : public MqTest {};

TEST_F(SymbolShapeRaster, FilledSquareCoversExactlyItsPixels) {
    auto c = Render("fill M .25 .25 L .75 .25 .75 .75 .25 .75 Z", 16);
    ASSERT_EQ(c.size(), 256u);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            EXPECT_EQ(At(c, 16, x, y), (x >= 4 && x < 12 && y >= 4 && y < 12) ? 255 : 0) << x << "," << y;
}

TEST_F(SymbolShapeRaster, PartlyCoveredPixelsGetTheirShare) {
    // right edge at 12.5 pixels: column 12 half covered, and a quarter at the corner
    auto c = Render("fill M .25 .25 L .78125 .25 .78125 .78125 .25 .78125 Z", 16);
    EXPECT_EQ(At(c, 16, 12, 8), 128);
    EXPECT_EQ(At(c, 16, 12, 12), 64);
    EXPECT_EQ(At(c, 16, 13, 8), 0);
}

TEST_F(SymbolShapeRaster, VertexOnASampleRowCountsOnce) {
    // The side corners of this diamond lie exactly on a sample row of pixel row 8 (16 samples a
    // pixel): counting them twice would leave that sample row empty.
    const std::string corner = "0.501953125"; // (8 + 0.5 / 16) / 16
    auto c = Render("fill M 0.5 0.25 L 0.75 " + corner + " 0.5 0.75 0.25 " + corner + " Z", 16);
    EXPECT_EQ(At(c, 16, 7, 8), 255);
    EXPECT_EQ(At(c, 16, 8, 8), 255);
}

TEST_F(SymbolShapeRaster, EvenOddHoleIsEmptyButSeparateItemsAdd) {
    auto c = Render("fill M 0 0 L 1 0 1 1 0 1 Z M .25 .25 L .75 .25 .75 .75 .25 .75 Z", 16);
    EXPECT_EQ(At(c, 16, 8, 8), 0);
    EXPECT_EQ(At(c, 16, 1, 1), 255);
    EXPECT_EQ(Inked(c), 256 - 64);
    // the same two squares as two items overlap instead of cancelling
    auto u = Render("fill M 0 0 L 1 0 1 1 0 1 Z; fill M .25 .25 L .75 .25 .75 .75 .25 .75 Z", 16);
    EXPECT_EQ(Inked(u), 256);
}

TEST_F(SymbolShapeRaster, StrokeHasItsWidthAndRoundEnds) {
    const std::string line = "stroke 0.25 M 0.25 0.5 L 0.75 0.5"; // 4 pixels wide at 16
    auto c = Render(line, 16);
    for (int y = 0; y < 16; ++y) EXPECT_EQ(At(c, 16, 8, y) >= 128, y >= 6 && y < 10) << y;
    EXPECT_EQ(At(c, 16, 8, 6), 255);
    EXPECT_GT(At(c, 16, 3, 7), 128) << "the round end reaches past the end point";
    EXPECT_EQ(At(c, 16, 1, 8), 0) << "but no further than half the width";
    EXPECT_EQ(At(c, 16, 8, 5), 0);

    auto thin = Render(line, 16, 0.5);
    for (int y = 0; y < 16; ++y) EXPECT_EQ(At(thin, 16, 8, y) >= 128, y == 7 || y == 8) << y;
    EXPECT_EQ(Inked(Render(line, 16, 0.0)), 0);
}

TEST_F(SymbolShapeRaster, SlantedStrokeWidthIsMeasuredAcrossTheLine) {
    auto c = Render("stroke 0.125 M 0.1 0.1 L 0.9 0.9", 64);
    const double length = 0.8 * std::sqrt(2.0) * 64, width = 8;
    const double area = length * width + 3.14159265 * width * width / 4;
    EXPECT_NEAR(Inked(c), area, area * 0.04);
}

TEST_F(SymbolShapeRaster, ClosedStrokeAndDot) {
    // an outlined square: every side, none of the middle
    auto c = Render("stroke 0.125 M .25 .25 L .75 .25 .75 .75 .25 .75 Z", 16);
    EXPECT_EQ(At(c, 16, 4, 8), 255) << "the closing side";
    EXPECT_EQ(At(c, 16, 8, 8), 0);
    // a subpath of one point is a round dot of the stroke's width
    auto d = Render("stroke 0.5 M 0.5 0.5", 16);
    EXPECT_NEAR(Inked(d), 3.14159265 * 16, 6);
    EXPECT_EQ(At(d, 16, 8, 8), 255);
}

TEST_F(SymbolShapeRaster, EllipseAreaAndSymmetry) {
    auto c = Render("fill E 0.5 0.5 0.5 0.25", 32);
    EXPECT_NEAR(Inked(c), 3.14159265 * 16 * 8, 12);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            EXPECT_NEAR(At(c, 32, x, y), At(c, 32, 31 - x, y), 4) << x << "," << y;
            EXPECT_NEAR(At(c, 32, x, y), At(c, 32, x, 31 - y), 4) << x << "," << y;
        }
}

TEST_F(SymbolShapeRaster, LargeSizesAndBadArguments) {
    SymbolShape s = Parse("fill M .25 .25 L .75 .25 .75 .75 .25 .75 Z");
    auto big = TW_RenderSymbolShape(s, kMaxSymbolRenderSide);
    ASSERT_EQ(big.size(), std::size_t(kMaxSymbolRenderSide) * kMaxSymbolRenderSide);
    EXPECT_EQ(Inked(big), kMaxSymbolRenderSide * kMaxSymbolRenderSide / 4);
    EXPECT_TRUE(TW_RenderSymbolShape(s, 0).empty());
    EXPECT_TRUE(TW_RenderSymbolShape(s, -5).empty());
    EXPECT_TRUE(TW_RenderSymbolShape(s, kMaxSymbolRenderSide + 1).empty());
    EXPECT_TRUE(TW_RenderSymbolShape(s, 16, std::nan("")).empty());
    EXPECT_TRUE(TW_RenderSymbolShape(s, 16, -1).empty());
    EXPECT_EQ(TW_RenderSymbolShape(SymbolShape{}, 8), std::vector<std::uint8_t>(64, 0));
}

TEST_F(SymbolShapeRaster, MonochromeBitmapThresholdsAtHalf) {
    ResBitmap b = TW_SymbolShapeBitmap(Parse("fill M .25 .25 L .78125 .25 .78125 .78125 .25 .78125 Z"), 16);
    ASSERT_EQ(b.width, 16);
    ASSERT_EQ(b.bits, 1);
    EXPECT_TRUE(b.Ink(12, 8)) << "half covered counts as ink";
    EXPECT_FALSE(b.Ink(12, 12)) << "a quarter does not";
    EXPECT_TRUE(b.Ink(4, 4));
    EXPECT_FALSE(b.Ink(3, 4));
    EXPECT_EQ(b.pixels.size(), 32u);
    EXPECT_EQ(b.pixels[8], 0x0F) << "row 4, left byte: pixels 4 to 7";
}

// ---- the built symbol library ---------------------------------------------------------------------

namespace {

struct BuiltSymbol {
    unsigned number;
    std::string text;
    SymbolShape shape;
    ResBitmap bitmap;
};

// Loaded once: parsing and checking 520 symbols for every test would be slow.
const std::vector<BuiltSymbol>& BuiltSymbols(std::string* problem) {
    static std::vector<BuiltSymbol> symbols;
    static std::string failure;
    static bool loaded = false;
    if (!loaded) {
        loaded = true;
        mqr::Archive lib;
        const std::string path = PathJoin(twGetDataDir(), ResLibFileName(ResLib::Symbols));
        if (!lib.Open(path)) {
            failure = path + ": " + mqr::OpenErrorText(lib.error());
        } else {
            for (unsigned n = kFirstSymbol; n < kFirstSymbol + kSymbolCountNew && failure.empty(); ++n) {
                BuiltSymbol s{n, {}, {}, {}};
                std::size_t size = 0, bsize = 0;
                const std::uint8_t* t = lib.Find(kResSymbol, mqr::Id(n), &size);
                const std::uint8_t* b = lib.Find(kResBitmap, mqr::Id(n), &bsize);
                std::string why;
                if (!t || !b)
                    failure = "symbol " + std::to_string(n) + " is missing";
                else if (s.text.assign(reinterpret_cast<const char*>(t), size);
                         !TW_ParseSymbolShape(s.text, &s.shape, &why))
                    failure = "symbol " + std::to_string(n) + ": " + why;
                else if (!ParseResBitmap(b, bsize, &s.bitmap))
                    failure = "symbol " + std::to_string(n) + ": bad bitmap";
                symbols.push_back(std::move(s));
            }
            for (const auto& [type, name] : lib.Entries()) {
                if (type != mqr::Canonical(kResSymbol)) continue;
                unsigned n = static_cast<unsigned>(std::stoul(name.substr(1)));
                if (n < kFirstSymbol || n >= kFirstSymbol + kSymbolCountNew)
                    failure = "unexpected symbol " + name;
            }
        }
    }
    *problem = failure;
    return symbols;
}

} // namespace

class BuiltSymbolLibrary : public MqTest {
protected:
    void SetUp() override {
        MqTest::SetUp();
        std::string problem;
        symbols = &BuiltSymbols(&problem);
        ASSERT_TRUE(problem.empty()) << problem;
        ASSERT_EQ(symbols->size(), kSymbolCountNew);
    }
    const std::vector<BuiltSymbol>* symbols = nullptr;
};

TEST_F(BuiltSymbolLibrary, HoldsExactlyTheSymbolsWithShapesAndSmallBitmaps) {
    for (const BuiltSymbol& s : *symbols) {
        EXPECT_EQ(s.bitmap.width, kSymbolBitmapSide) << s.number;
        EXPECT_EQ(s.bitmap.height, kSymbolBitmapSide) << s.number;
        EXPECT_EQ(s.bitmap.bits, 1) << s.number;
        EXPECT_FALSE(s.shape.items.empty()) << s.number;
    }
}

TEST_F(BuiltSymbolLibrary, NoTwoBitmapsAreAlikeAndTheFirstHundredAreFarApart) {
    int minFirst = 256, minAll = 256;
    std::string closest;
    for (std::size_t i = 0; i < symbols->size(); ++i) {
        for (std::size_t j = i + 1; j < symbols->size(); ++j) {
            const int d = Distance((*symbols)[i].bitmap, (*symbols)[j].bitmap);
            if (d < minAll) {
                minAll = d;
                closest = std::to_string((*symbols)[i].number) + "/" + std::to_string((*symbols)[j].number);
            }
            if (j < 100) minFirst = std::min(minFirst, d);
        }
    }
    EXPECT_GE(minFirst, 12) << "the first hundred of the default order must differ in 12 pixels or more";
    EXPECT_GE(minAll, 6) << "closest pair " << closest;
}

TEST_F(BuiltSymbolLibrary, EveryBitmapLooksLikeItsShape) {
    for (const BuiltSymbol& s : *symbols) {
        ResBitmap rendered = TW_SymbolShapeBitmap(s.shape, kSymbolBitmapSide);
        int same = 0, both = 0, either = 0;
        for (int y = 0; y < kSymbolBitmapSide; ++y) {
            for (int x = 0; x < kSymbolBitmapSide; ++x) {
                const bool a = s.bitmap.Ink(x, y), b = rendered.Ink(x, y);
                same += a == b;
                both += a && b;
                either += a || b;
            }
        }
        EXPECT_GE(same, 256 * 85 / 100) << s.number;
        EXPECT_GE(both * 10, either * 7) << s.number << ": the ink must mostly coincide";
    }
}

TEST_F(BuiltSymbolLibrary, SymbolsRangeFromLightToDense) {
    // Matching symbols to colours by lightness needs both ends among the first hundred.
    int lightest = 256, densest = 0;
    for (std::size_t i = 0; i < 100; ++i) {
        int ink = 0;
        for (int y = 0; y < kSymbolBitmapSide; ++y)
            for (int x = 0; x < kSymbolBitmapSide; ++x) ink += (*symbols)[i].bitmap.Ink(x, y);
        lightest = std::min(lightest, ink);
        densest = std::max(densest, ink);
    }
    EXPECT_LT(lightest, 40);
    EXPECT_GT(densest, 130);
}

TEST_F(BuiltSymbolLibrary, LargeDrawingsFollowTheBitmap) {
    // the shape drawn at 48 pixels and reduced again agrees with the 16-pixel bitmap
    for (const BuiltSymbol& s : *symbols) {
        std::vector<std::uint8_t> big = TW_RenderSymbolShape(s.shape, 48);
        int same = 0;
        for (int y = 0; y < kSymbolBitmapSide; ++y) {
            for (int x = 0; x < kSymbolBitmapSide; ++x) {
                int sum = 0;
                for (int j = 0; j < 3; ++j)
                    for (int i = 0; i < 3; ++i) sum += big[std::size_t(3 * y + j) * 48 + 3 * x + i];
                same += (sum >= 9 * 128) == s.bitmap.Ink(x, y);
            }
        }
        EXPECT_GE(same, 200) << s.number;
    }
}

class SymbolLibraryCalls : public MqTest {};

TEST_F(SymbolLibraryCalls, LoadBitmapsAndShapesByNumber) {
    TW_LoadStartupLibraries();
    ASSERT_TRUE(TW_IsLibraryLoaded(ResLib::Symbols)) << TW_LastLibraryError();
    ResBitmap b;
    std::string text;
    EXPECT_TRUE(TW_LoadSymbolBitmap(kFirstSymbol, &b));
    EXPECT_EQ(b.width, kSymbolBitmapSide);
    EXPECT_TRUE(TW_LoadSymbolShape(kFirstSymbol + kSymbolCountNew - 1, text));
    SymbolShape shape;
    EXPECT_TRUE(TW_ParseSymbolShape(text, &shape, nullptr));
    EXPECT_FALSE(TW_LoadSymbolBitmap(kFirstSymbol + kSymbolCountNew, &b));
    EXPECT_FALSE(TW_LoadSymbolShape(kFirstSymbol - 1, text));
    TW_FreeLibraries();
}
