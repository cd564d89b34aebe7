// Simulation textures: every "MASK_" name the naming rules of threads, beads, tiles and fabrics can
// produce is in the simulation library as a tileable 8-bit texture with real contrast.
#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/paths.h"
#include "resources/archive.h"
#include "resources/library.h"
#include "support/test_support.h"

namespace {

constexpr int kSide = 32;

// The names, spelled out from the naming rules rather than from the texture list.
std::vector<std::string> ThreadNames() {
    std::vector<std::string> names;
    for (const char* material : {"M", "W", "C"})
        for (const char* style : {"X", "XR", "D", "DR", "KH", "KV", "RH"})
            names.push_back(std::string(material) + style);
    return names;
}

std::vector<std::string> BeadNames() {
    std::vector<std::string> names;
    const char* finishes[] = {"Silverlined", "SquareHole",   "Transparent", "TransparentLuster",
                              "Opaque",      "OpaqueLuster", "Rainbow",     "Metallic",
                              "GoldLuster",  "Ceylon",       "Fancy",       "Crystal",
                              "Galvanized",  "Frosted"};
    for (const char* axis : {"BH", "BV"}) {
        names.push_back(axis);
        names.push_back(std::string(axis) + "100");
        names.push_back(std::string(axis) + "0");
        for (const char* f : finishes) names.push_back(std::string(axis) + "_" + f);
    }
    return names;
}

std::vector<std::string> TileNames() {
    std::vector<std::string> names = {"K",      "Kes", "Ksr", "KcmA12", "KcmA20", "KcmA21",
                                      "KcmA52", "KMm", "KMs", "K50b",   "K01b"};
    for (const char* w : {"99", "95", "90", "80", "70", "60", "50", "40", "30", "20", "10", "05"})
        names.push_back(std::string("K") + w + "w");
    return names;
}

std::vector<std::string> FabricNames() {
    std::vector<std::string> names;
    for (const char* fabric : {"CD", "CM", "CI", "A", "L"})
        for (int slot = 0; slot <= 10; ++slot)
            names.push_back(std::string(fabric) + "_" + std::to_string(slot));
    return names;
}

std::vector<std::string> AllMaskNames() {
    std::vector<std::string> all;
    for (auto part : {ThreadNames(), BeadNames(), TileNames(), FabricNames()})
        for (const std::string& code : part) all.push_back("MASK_" + code);
    // The fall-back codes of unknown thread types are among the above.
    for (const char* code : {"CX", "CXR", "CD", "CDR", "BH", "BV", "WKH", "WKV", "WRH"})
        EXPECT_NE(std::find(all.begin(), all.end(), std::string("MASK_") + code), all.end()) << code;
    return all;
}

struct Grey {
    ResBitmap bmp;
    int at(int x, int y) const { return bmp.pixels[static_cast<std::size_t>(y) * bmp.width + x]; }
};

// How sharply the picture bends across the edge where `a` meets `b` (mean second difference of
// the two pixel triples that straddle it), against the same inside `a`. A seam shows as a kink.
void EdgeDifferences(const Grey& a, const Grey& b, bool columns, double& seam, double& inside) {
    auto at = [&](int along, int i) {
        // Position `along` on a line of a followed by b; i picks the row (or column).
        const Grey& g = along < kSide ? a : b;
        const int k = along % kSide;
        return columns ? g.at(k, i) : g.at(i, k);
    };
    seam = inside = 0;
    for (int i = 0; i < kSide; ++i) {
        for (int k = kSide - 1; k <= kSide; ++k)
            seam += std::abs(at(k + 1, i) - 2 * at(k, i) + at(k - 1, i)) / 2.0;
        for (int k = 1; k + 1 < kSide; ++k) inside += std::abs(at(k + 1, i) - 2 * at(k, i) + at(k - 1, i));
    }
    seam /= kSide;
    inside /= kSide * (kSide - 2);
}

class TexturesTest : public MqTest {
protected:
    void SetUp() override {
        MqTest::SetUp();
        TW_FreeLibraries();
    }
    void TearDown() override {
        TW_FreeLibraries();
        MqTest::TearDown();
    }
    bool Load(const std::string& name, Grey& g) {
        if (!TW_LoadSimBmp(name, &g.bmp)) return false;
        return g.bmp.bits == 8 && g.bmp.width == kSide && g.bmp.height == kSide &&
               g.bmp.pixels.size() == static_cast<std::size_t>(kSide * kSide);
    }
};

TEST_F(TexturesTest, EveryNameTheRulesProduceIsAnEightBitCellTexture) {
    const std::vector<std::string> names = AllMaskNames();
    EXPECT_EQ(names.size(), 133u);
    EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), names.size());
    for (const std::string& name : names) {
        Grey g;
        EXPECT_TRUE(Load(name, g)) << name;
    }
    EXPECT_TRUE(ui.boxes.empty());
}

TEST_F(TexturesTest, TheLibraryHoldsNoMaskTheRulesCannotAskFor) {
    mqr::Archive lib;
    ASSERT_TRUE(lib.Open(PathJoin(twGetDataDir(), "TW_Sim32.mqr")));
    std::set<std::string> expected;
    for (const std::string& n : AllMaskNames()) expected.insert(mqr::Canonical(n));
    int masks = 0;
    for (const auto& [type, name] : lib.Entries()) {
        if (name.rfind("MASK_", 0) != 0) continue;
        ++masks;
        EXPECT_EQ(type, "BITMAP") << name;
        EXPECT_TRUE(expected.count(name)) << name;
    }
    EXPECT_EQ(masks, 133);
}

TEST_F(TexturesTest, TexturesHaveContrastAndStayAroundTheTintColour) {
    for (const std::string& name : AllMaskNames()) {
        Grey g;
        ASSERT_TRUE(Load(name, g)) << name;
        double sum = 0, squares = 0;
        int lo = 255, hi = 0;
        for (std::uint8_t p : g.bmp.pixels) {
            sum += p;
            squares += double(p) * p;
            lo = std::min<int>(lo, p);
            hi = std::max<int>(hi, p);
        }
        const double n = kSide * kSide, mean = sum / n, sd = std::sqrt(squares / n - mean * mean);
        EXPECT_GE(sd, 15) << name;
        EXPECT_GE(hi - lo, 100) << name;
        // Neither washed out nor swallowed in shadow: the tint colour itself is mid grey.
        EXPECT_GT(mean, 45) << name;
        EXPECT_LT(mean, 200) << name;
        EXPECT_GE(hi, 128) << name;
    }
}

TEST_F(TexturesTest, TexturesRepeatWithoutASeam) {
    for (const std::string& name : AllMaskNames()) {
        Grey g;
        ASSERT_TRUE(Load(name, g)) << name;
        for (bool columns : {true, false}) {
            double seam, inside;
            EdgeDifferences(g, g, columns, seam, inside);
            EXPECT_LE(seam, 1.5 * inside + 2) << name << (columns ? " left/right" : " top/bottom");
        }
    }
}

TEST_F(TexturesTest, FabricSlotsDifferAndCheckerboardNeighboursJoin) {
    for (const char* fabric : {"CD", "CM", "CI", "A", "L"}) {
        std::vector<Grey> slots(11);
        for (int s = 0; s <= 10; ++s)
            ASSERT_TRUE(Load(std::string("MASK_") + fabric + "_" + std::to_string(s), slots[s]))
                << fabric << s;
        for (int a = 0; a <= 10; ++a)
            for (int b = a + 1; b <= 10; ++b)
                EXPECT_NE(slots[a].bmp.pixels, slots[b].bmp.pixels) << fabric << " slots " << a << ", " << b;
        // Phases A (odd slots) and B (even slots) lie side by side in both directions.
        for (int c = 0; c < 5; ++c)
            for (int d = 0; d < 5; ++d)
                for (bool columns : {true, false}) {
                    double seam, inside;
                    EdgeDifferences(slots[2 * c + 1], slots[2 * d + 2], columns, seam, inside);
                    EXPECT_LE(seam, 1.5 * inside + 2) << fabric << " " << 2 * c + 1 << "|" << 2 * d + 2;
                    EdgeDifferences(slots[2 * d + 2], slots[2 * c + 1], columns, seam, inside);
                    EXPECT_LE(seam, 1.5 * inside + 2) << fabric << " " << 2 * d + 2 << "|" << 2 * c + 1;
                }
    }
}

TEST_F(TexturesTest, CrossAndReversedCrossAreMirrorImages) {
    // The reversed cross lays the other leg on top: the same cross mirrored left to right.
    for (const char* m : {"M", "W", "C"}) {
        Grey x, xr;
        ASSERT_TRUE(Load(std::string("MASK_") + m + "X", x));
        ASSERT_TRUE(Load(std::string("MASK_") + m + "XR", xr));
        EXPECT_NE(x.bmp.pixels, xr.bmp.pixels) << m;
        int close = 0;
        for (int y = 0; y < kSide; ++y)
            for (int i = 0; i < kSide; ++i) close += std::abs(x.at(i, y) - xr.at(kSide - 1 - i, y)) <= 40;
        EXPECT_GE(close, kSide * kSide * 8 / 10) << m;
    }
}

TEST_F(TexturesTest, AMissingTextureIsReportedNotInvented) {
    Grey g;
    EXPECT_FALSE(TW_LoadSimBmp("MASK_NOSUCHTHING", &g.bmp));
    EXPECT_EQ(g.bmp.width, 0);
}

} // namespace
