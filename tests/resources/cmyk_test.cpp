// Separation tables of the colour library: every black-generation method's table in both press
// standards, read back through the run-time call, and the properties a usable separation needs.
#include <algorithm>
#include <array>
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "platform/paths.h"
#include "resources/archive.h"
#include "resources/library.h"
#include "support/test_support.h"

namespace {

// Table numbers of the black-generation methods: UCR, light, medium, heavy, maximum GCR.
constexpr unsigned kMethods[] = {1, 2, 3, 4, 5};

struct Standard {
    const char* type;
    int inkLimit;
};
constexpr Standard kStandards[] = {{"RGB_TO_SWOP", 300}, {"RGB_TO_EUROSCALE", 350}};

using Ink = std::array<int, 4>;

Ink Node(const std::uint8_t* table, int r, int g, int b) {
    const std::uint8_t* p = table + (r * 121 + g * 11 + b) * 4;
    return {p[0], p[1], p[2], p[3]};
}
int Total(const Ink& ink) {
    return ink[0] + ink[1] + ink[2] + ink[3];
}

class CmykTableTest : public MqTest {
protected:
    void SetUp() override {
        MqTest::SetUp();
        TW_FreeLibraries();
    }
    void TearDown() override {
        TW_FreeLibraries();
        MqTest::TearDown();
    }
    const std::uint8_t* Table(const Standard& s, unsigned method) {
        const std::uint8_t* t = TW_FindCmykTable(s.type, method);
        EXPECT_NE(t, nullptr) << s.type << " #" << method;
        return t;
    }
};

TEST_F(CmykTableTest, EveryMethodHasATableOfTheExactSizeInBothStandards) {
    mqr::Archive lib;
    ASSERT_TRUE(lib.Open(PathJoin(twGetDataDir(), "TW_Clr32.mqr")));
    for (const Standard& s : kStandards) {
        for (unsigned m : kMethods) {
            std::size_t size = 0;
            ASSERT_NE(lib.Find(s.type, mqr::Id(m), &size), nullptr) << s.type << " #" << m;
            EXPECT_EQ(size, 5324u);
            EXPECT_NE(TW_FindCmykTable(s.type, m), nullptr);
        }
        // Nothing outside the methods: table 0 means RGB output, 6 is no method.
        EXPECT_EQ(TW_FindCmykTable(s.type, 0), nullptr);
        EXPECT_EQ(TW_FindCmykTable(s.type, 6), nullptr);
    }
    EXPECT_EQ(TW_FindCmykTable("RGB_TO_NOTHING", 3), nullptr);
}

TEST_F(CmykTableTest, EveryValueIsAPercentAndNoNodeExceedsTheInkLimit) {
    for (const Standard& s : kStandards)
        for (unsigned m : kMethods) {
            const std::uint8_t* t = Table(s, m);
            ASSERT_NE(t, nullptr);
            int worst = 0;
            for (std::size_t i = 0; i < kCmykTableBytes; ++i) EXPECT_LE(t[i], 100) << "byte " << i;
            for (int r = 0; r <= 10; ++r)
                for (int g = 0; g <= 10; ++g)
                    for (int b = 0; b <= 10; ++b) worst = std::max(worst, Total(Node(t, r, g, b)));
            EXPECT_LE(worst, s.inkLimit) << s.type << " #" << m;
            // The darkest colours do use the room the limit gives.
            EXPECT_GE(worst, s.inkLimit - 10) << s.type << " #" << m;
        }
}

TEST_F(CmykTableTest, WhiteIsPaperAndBlackIsARichBlackWithinTheLimit) {
    for (const Standard& s : kStandards)
        for (unsigned m : kMethods) {
            const std::uint8_t* t = Table(s, m);
            ASSERT_NE(t, nullptr);
            EXPECT_EQ(Node(t, 10, 10, 10), (Ink{0, 0, 0, 0})) << s.type << " #" << m;
            const Ink black = Node(t, 0, 0, 0);
            EXPECT_GE(black[3], 90) << s.type << " #" << m;
            EXPECT_GE(black[0], 50);
            EXPECT_GE(black[1], 40);
            EXPECT_GE(black[2], 40);
            EXPECT_LE(Total(black), s.inkLimit);
            EXPECT_GE(Total(black), s.inkLimit - 10);
        }
}

TEST_F(CmykTableTest, PrimariesSeparateIntoTheirInks) {
    for (const Standard& s : kStandards)
        for (unsigned m : kMethods) {
            const std::uint8_t* t = Table(s, m);
            ASSERT_NE(t, nullptr);
            SCOPED_TRACE(std::string(s.type) + " #" + std::to_string(m));
            const Ink red = Node(t, 10, 0, 0), green = Node(t, 0, 10, 0), blue = Node(t, 0, 0, 10);
            EXPECT_GE(red[1], 90);
            EXPECT_GE(red[2], 90);
            EXPECT_LE(red[0], 10);
            EXPECT_LE(red[3], 10);
            EXPECT_GE(green[0], 60);
            EXPECT_GE(green[2], 90);
            EXPECT_LE(green[1], 10);
            EXPECT_GE(blue[0], 70);
            EXPECT_GE(blue[1], 90);
            EXPECT_LE(blue[2], 10);
            // Secondaries of the screen are the press's primaries.
            const Ink cyan = Node(t, 0, 10, 10), magenta = Node(t, 10, 0, 10), yellow = Node(t, 10, 10, 0);
            EXPECT_GE(cyan[0], 70);
            EXPECT_LE(cyan[1], 10);
            EXPECT_GE(magenta[1], 90);
            EXPECT_LE(magenta[2], 10);
            EXPECT_GE(yellow[2], 90);
            EXPECT_LE(yellow[1], 10);
        }
}

TEST_F(CmykTableTest, GreysAreBalancedAndDarkenSteadily) {
    for (const Standard& s : kStandards)
        for (unsigned m : kMethods) {
            const std::uint8_t* t = Table(s, m);
            ASSERT_NE(t, nullptr);
            SCOPED_TRACE(std::string(s.type) + " #" + std::to_string(m));
            for (int i = 1; i <= 9; ++i) {
                const Ink grey = Node(t, i, i, i);
                // Cyan a little ahead of magenta and yellow, which stay together.
                EXPECT_GE(grey[0], std::max(grey[1], grey[2]) - 1) << "grey " << i;
                EXPECT_LE(grey[0] - std::min(grey[1], grey[2]), 20) << "grey " << i;
                EXPECT_LE(std::abs(grey[1] - grey[2]), 4) << "grey " << i;
            }
            for (int i = 0; i < 10; ++i) {
                const Ink darker = Node(t, i, i, i), lighter = Node(t, i + 1, i + 1, i + 1);
                EXPECT_GE(darker[3] + 1, lighter[3]) << "black at grey " << i;
                EXPECT_GT(Total(darker), Total(lighter)) << "total ink at grey " << i;
            }
        }
}

TEST_F(CmykTableTest, HeavierMethodsPutMoreBlackIntoNeutralsAndUcrLeavesColoursAlone) {
    for (const Standard& s : kStandards) {
        SCOPED_TRACE(s.type);
        int lastBlack = -1;
        for (unsigned m : kMethods) {
            const std::uint8_t* t = Table(s, m);
            ASSERT_NE(t, nullptr);
            const Ink grey = Node(t, 3, 3, 3);
            EXPECT_GT(grey[3], lastBlack) << "#" << m;
            lastBlack = grey[3];
        }
        // Maximum GCR prints a neutral with black alone; UCR keeps black out of a dark red.
        const Ink maxGrey = Node(Table(s, 5), 5, 5, 5);
        EXPECT_LE(maxGrey[0] + maxGrey[1] + maxGrey[2], 3);
        EXPECT_GE(maxGrey[3], 40);
        EXPECT_LE(Node(Table(s, 1), 3, 0, 0)[3], 5);
        EXPECT_GE(Node(Table(s, 5), 3, 0, 0)[3], 40);
    }
}

TEST_F(CmykTableTest, TakingOneLightAwayFromWhiteRaisesOnlyItsInk) {
    // White towards cyan, magenta and yellow: the one ink grows steadily from nothing.
    for (const Standard& s : kStandards)
        for (unsigned m : kMethods) {
            const std::uint8_t* t = Table(s, m);
            ASSERT_NE(t, nullptr);
            SCOPED_TRACE(std::string(s.type) + " #" + std::to_string(m));
            for (int i = 10; i > 0; --i) {
                EXPECT_GT(Node(t, i - 1, 10, 10)[0], Node(t, i, 10, 10)[0]) << "red " << i;
                EXPECT_GT(Node(t, 10, i - 1, 10)[1] + 1, Node(t, 10, i, 10)[1]) << "green " << i;
                EXPECT_GT(Node(t, 10, 10, i - 1)[2] + 1, Node(t, 10, 10, i)[2]) << "blue " << i;
            }
            EXPECT_GE(Node(t, 5, 10, 10)[0], 35);
            EXPECT_LE(Node(t, 5, 10, 10)[1], 5);
        }
}

TEST_F(CmykTableTest, LightColoursChangeGraduallyFromNodeToNode) {
    // Where every channel is at least half, a step of one node never swings an ink by more than a
    // quarter: no solution jumps between two different ink mixtures.
    for (const Standard& s : kStandards)
        for (unsigned m : {1u, 2u, 3u, 4u}) {
            const std::uint8_t* t = Table(s, m);
            ASSERT_NE(t, nullptr);
            int worst = 0;
            for (int r = 5; r <= 10; ++r)
                for (int g = 5; g <= 10; ++g)
                    for (int b = 5; b <= 10; ++b) {
                        const Ink here = Node(t, r, g, b);
                        for (const Ink& next :
                             {Node(t, std::min(r + 1, 10), g, b), Node(t, r, std::min(g + 1, 10), b),
                              Node(t, r, g, std::min(b + 1, 10))})
                            for (int i = 0; i < 4; ++i) worst = std::max(worst, std::abs(here[i] - next[i]));
                    }
            EXPECT_LE(worst, 25) << s.type << " #" << m;
        }
}

TEST_F(CmykTableTest, TheTwoStandardsDiffer) {
    for (unsigned m : kMethods) {
        const std::uint8_t* swop = Table(kStandards[0], m);
        const std::uint8_t* euro = Table(kStandards[1], m);
        ASSERT_NE(swop, nullptr);
        ASSERT_NE(euro, nullptr);
        int differing = 0;
        for (std::size_t n = 0; n < kCmykTableBytes / 4; ++n)
            differing += !std::equal(swop + n * 4, swop + n * 4 + 4, euro + n * 4);
        EXPECT_GE(differing, 400) << "#" << m;
    }
}

} // namespace
