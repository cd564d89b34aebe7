// Thread vocabulary: families, stitch styles, words, pickers, catalogue numbers, prefixes and the
// product-size table.
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <set>

#include <gtest/gtest.h>

#include "chart/document.h"
#include "platform/string_ids.h"
#include "resources/library.h"
#include "support/test_support.h"
#include "threads/thread_types.h"

namespace {

using Spans = std::initializer_list<std::pair<int, int>>;

std::set<int> Codes(Spans spans) {
    std::set<int> s;
    for (auto [a, b] : spans)
        for (int c = a; c <= b; ++c) s.insert(c);
    return s;
}

void ExpectFamily(bool (*test)(int), const std::set<int>& members, const char* name) {
    for (int t = 0; t <= 255; ++t) EXPECT_EQ(test(t), members.count(t) == 1) << name << " type " << t;
}

KEYENTRY Entry(int type, int style) {
    KEYENTRY e{};
    e.Thread.cType = static_cast<std::uint8_t>(type);
    e.cStitchStyle = static_cast<std::uint8_t>(style);
    return e;
}

} // namespace

class ThreadTypes : public MqTest {};

TEST_F(ThreadTypes, FamiliesAreTheFixedCodeSpans) {
    const std::set<int> metallic = Codes({{13, 13}, {31, 39}, {44, 49}, {130, 136}, {174, 193}});
    const std::set<int> silk =
        Codes({{4, 4}, {15, 15}, {19, 19}, {23, 30}, {143, 144}, {155, 158}, {171, 172}});
    const std::set<int> rayon = Codes({{10, 12}, {142, 142}});
    const std::set<int> cotton = Codes({{1, 1}, {3, 3}, {7, 9}, {21, 22}, {40, 42}, {140, 141}});
    const std::set<int> embroidery = Codes({{6, 6}, {16, 16}, {18, 18}, {20, 20}, {145, 146}});
    const std::set<int> tapestry = Codes({{2, 2}, {159, 160}});
    const std::set<int> rug = Codes({{14, 14}});
    const std::set<int> knitting = Codes({{5, 5}, {17, 17}, {150, 154}});
    std::set<int> wool = embroidery;
    wool.insert(tapestry.begin(), tapestry.end());
    wool.insert(rug.begin(), rug.end());
    wool.insert(knitting.begin(), knitting.end());
    std::set<int> thread = wool;
    for (const auto* s : {&metallic, &silk, &rayon, &cotton}) thread.insert(s->begin(), s->end());

    ExpectFamily(IsBeadType, Codes({{201, 227}}), "bead");
    ExpectFamily(IsTileType, Codes({{51, 64}, {69, 74}, {79, 99}, {230, 244}}), "tile");
    ExpectFamily(IsMetallicThreadType, metallic, "metallic");
    ExpectFamily(IsSilkThreadType, silk, "silk");
    ExpectFamily(IsRayonThreadType, rayon, "rayon");
    ExpectFamily(IsCottonThreadType, cotton, "cotton");
    ExpectFamily(IsEmbroideryWoolThreadType, embroidery, "embroidery wool");
    ExpectFamily(IsTapestryWoolThreadType, tapestry, "tapestry wool");
    ExpectFamily(IsRugWoolThreadType, rug, "rug wool");
    ExpectFamily(IsKnittingWoolThreadType, knitting, "knitting wool");
    ExpectFamily(IsWoolThreadType, wool, "wool");
    ExpectFamily(IsThreadType, thread, "thread");
    ExpectFamily(IsCanvas, Codes({{100, 103}}), "canvas");
    ExpectFamily(IsAida, Codes({{121, 127}}), "aida");
    ExpectFamily(IsLinen, Codes({{111, 113}, {161, 167}}), "linen");
    ExpectFamily(IsMaterial, Codes({{100, 103}, {111, 113}, {121, 127}, {161, 167}}), "material");
    // Codes 0 and 254 belong to no family.
    for (int t : {0, 254}) EXPECT_FALSE(IsThreadType(t) || IsBeadType(t) || IsTileType(t) || IsMaterial(t));
}

TEST_F(ThreadTypes, BasicMaterialFoldsFabrics) {
    for (int t = 100; t <= 103; ++t) EXPECT_EQ(GetBasicMaterialType(t), 100);
    for (int t = 161; t <= 167; ++t) EXPECT_EQ(GetBasicMaterialType(t), 161);
    for (int t : {0, 1, 99, 104, 111, 113, 121, 127, 160, 168, 254})
        EXPECT_EQ(GetBasicMaterialType(t), 121) << t;
}

TEST_F(ThreadTypes, StrandedThreadUsedFindsTheFirstStrandedEntry) {
    TWCHEADER h{};
    int found = 7;
    EXPECT_EQ(IsStrandedThreadUsed(&h, &found), 0);
    EXPECT_EQ(found, 0);
    h.nKey = 4;
    ASSERT_TRUE(ReAllocKey(&h));
    {
        GlobalLockGuard<KEYENTRY> key(h.hKey);
        const int types[] = {2, 14, 10, 1};
        for (int i = 0; i < 4; ++i) key[i] = Entry(types[i], 0);
    }
    EXPECT_EQ(IsStrandedThreadUsed(&h, &found), 3) << "type 10 is stranded rayon";
    EXPECT_EQ(found, 1);
    {
        GlobalLockGuard<KEYENTRY> key(h.hKey);
        key[2].Thread.cType = 3;
        key[3].Thread.cType = 4;
    }
    EXPECT_EQ(IsStrandedThreadUsed(&h, &found), 4);
    {
        GlobalLockGuard<KEYENTRY> key(h.hKey);
        key[3].Thread.cType = 40;
    }
    EXPECT_EQ(IsStrandedThreadUsed(&h, &found), 0) << "only 1, 4 and 10";
    EXPECT_EQ(found, 0);
    // A key count larger than its block reads only what is there.
    h.nKey = 60000;
    EXPECT_EQ(IsStrandedThreadUsed(&h, &found), 0);
    twFreeTwc(&h);
}

TEST_F(ThreadTypes, StitchStylesAllowedPerType) {
    auto allowed = [](int type) {
        std::set<int> s;
        for (int style = 0; style <= 255; ++style)
            if (IsStitchStyleOK(type, style)) s.insert(style);
        return s;
    };
    EXPECT_EQ(allowed(205), Codes({{0, 0}, {9, 10}})) << "beads";
    EXPECT_EQ(allowed(14), Codes({{0, 0}, {15, 15}})) << "rug wool";
    EXPECT_EQ(allowed(150), Codes({{0, 8}, {13, 15}})) << "knitting wool";
    for (int t : {1, 2, 4, 6, 10, 13, 159}) EXPECT_EQ(allowed(t), Codes({{0, 8}})) << "thread " << t;
    EXPECT_EQ(allowed(80), Codes({{0, 0}, {11, 12}})) << "tiles";
    for (int t : {0, 121, 161, 254, 250}) EXPECT_EQ(allowed(t).size(), 256u) << "type " << t;
}

TEST_F(ThreadTypes, DefaultStitchStyles) {
    const std::pair<int, int> cases[] = {{14, 15}, {5, 13},   {152, 13}, {6, 1}, {2, 3},   {159, 3},
                                         {13, 1},  {1, 1},    {10, 1},   {4, 1}, {201, 9}, {227, 9},
                                         {51, 11}, {244, 11}, {121, 1},  {0, 1}, {254, 1}};
    for (auto [type, style] : cases) EXPECT_EQ(GetDefaultStitchStyle(type), style) << "type " << type;
    for (int t = 0; t <= 255; ++t) EXPECT_TRUE(IsStitchStyleOK(t, GetDefaultStitchStyle(t))) << t;
}

TEST_F(ThreadTypes, FixKeyEntryClearsOnlyDisallowedStyles) {
    KEYENTRY e = Entry(1, 9);
    EXPECT_TRUE(FixKeyEntry(&e));
    EXPECT_EQ(+e.cStitchStyle, 0);
    EXPECT_FALSE(FixKeyEntry(&e));
    e = Entry(1, 4);
    EXPECT_FALSE(FixKeyEntry(&e));
    EXPECT_EQ(+e.cStitchStyle, 4);
    e = Entry(14, 1);
    EXPECT_TRUE(FixKeyEntry(&e));
    e = Entry(14, 15);
    EXPECT_FALSE(FixKeyEntry(&e));
    e = Entry(121, 200);
    EXPECT_FALSE(FixKeyEntry(&e)) << "fabrics take any style";
}

TEST_F(ThreadTypes, StyleMarksAndSimulationCodes) {
    const char* marks[] = {" ", "X", "X", "/", "\\", "-", "|", "-", "|", "O", "O", "", "", "", "", "", ""};
    const char* sims[] = {"",   "X",  "XR", "D", "DR", "X",  "X",  "X", "X",
                          "BH", "BV", "K",  "K", "KH", "KV", "RH", ""};
    for (int style = 0; style <= 16; ++style) {
        EXPECT_STREQ(GetStitchStyleSymbol(style), marks[style]) << style;
        EXPECT_STREQ(GetStitchStyleSimCode(style), sims[style]) << style;
    }
    EXPECT_STREQ(GetStitchStyleSymbol(-1), "");
    EXPECT_STREQ(GetStitchStyleSimCode(255), "");
}

TEST_F(ThreadTypes, IdConversions) {
    EXPECT_EQ(ThreadBrandIDTtoIDST(2), 5002u);
    EXPECT_EQ(ThreadBrandIDSTtoIDT(5254), 254);
    EXPECT_EQ(ThreadTypeIDTtoIDST(212), 6212u);
    EXPECT_EQ(ThreadTypeIDSTtoIDT(6000), 0);
}

TEST_F(ThreadTypes, BrandPickerOrder) {
    EXPECT_EQ(GetThreadBrandComboCodes(48), (std::vector<int>{2, 20, 30, 5}));
    EXPECT_EQ(GetThreadBrandComboCodes(50), (std::vector<int>{250, 2, 20, 30, 5}));
    EXPECT_EQ(GetThreadBrandComboCodes(1 | 2 | 8 | 16),
              (std::vector<int>{251, 250, 16, 5, 31, 17, 2, 20, 30, 5}));
    EXPECT_EQ(GetThreadBrandComboCodes(9), (std::vector<int>{251, 16, 5, 31, 17}));
    EXPECT_TRUE(GetThreadBrandComboCodes(0).empty());
    EXPECT_TRUE(GetThreadBrandComboCodes(32).empty()) << "no bead brand is offered";
}

TEST_F(ThreadTypes, TypePickerPerBrandAndFlags) {
    using V = std::vector<int>;
    EXPECT_EQ(GetThreadTypeComboCodes(48, 2), (V{11, 7, 8, 1, 143, 2, 13, 44, 45, 46, 47, 48, 49}));
    EXPECT_EQ(GetThreadTypeComboCodes(48, 1), (V{1, 40, 2, 6, 10, 3, 141, 13, 7, 8}));
    EXPECT_EQ(GetThreadTypeComboCodes(16, 6),
              (V{12, 1, 4, 31, 32, 34, 33, 35, 36, 37, 130, 38, 39, 131, 132, 133, 134, 135, 136}));
    EXPECT_EQ(GetThreadTypeComboCodes(16, 25), (V{155, 156, 157, 158, 159, 160, 16, 17}));
    EXPECT_EQ(GetThreadTypeComboCodes(16, 27),
              (V{15, 24, 25, 180, 182, 183, 184, 187, 188, 189, 190, 191, 185, 186, 181, 193, 192}));
    EXPECT_EQ(GetThreadTypeComboCodes(16, 29), (V{26, 27, 29, 172, 10, 171, 174, 175, 176, 177, 178, 179}));
    // Brands 5 and 31 sell fabric and thread; the flags choose which.
    EXPECT_EQ(GetThreadTypeComboCodes(8, 5), (V{121, 161, 111, 112, 113, 101, 103}));
    EXPECT_EQ(GetThreadTypeComboCodes(16, 5), (V{14}));
    EXPECT_EQ(GetThreadTypeComboCodes(8 | 16, 5), (V{121, 161, 111, 112, 113, 101, 103, 14}));
    EXPECT_EQ(GetThreadTypeComboCodes(8 | 16, 31), (V{161, 3, 141, 13}));
    EXPECT_EQ(GetThreadTypeComboCodes(8, 251), (V{121, 161, 101, 103}));
    EXPECT_EQ(GetThreadTypeComboCodes(48, 250), (V{250, 252}));
    // Bead brands only under the bead flag.
    EXPECT_EQ(GetThreadTypeComboCodes(48, 23), (V{202, 205, 206, 207, 213, 204, 212, 203, 201}));
    EXPECT_TRUE(GetThreadTypeComboCodes(16, 23).empty());
    EXPECT_EQ(GetThreadTypeComboCodes(32, 52), (V{208, 209, 210, 211}));
    EXPECT_EQ(GetThreadTypeComboCodes(32, 51).size(), 15u);
    // Rows shared by several brands.
    for (int b : {84, 95, 97, 103}) EXPECT_EQ(GetThreadTypeComboCodes(16, b), (V{64, 82})) << b;
    for (int b : {9, 11, 19, 34}) EXPECT_EQ(GetThreadTypeComboCodes(16, b), (V{1})) << b;
    EXPECT_EQ(GetThreadTypeComboCodes(16, 202), (V{60, 82, 62, 61, 81, 94, 98}));
    EXPECT_TRUE(GetThreadTypeComboCodes(16, 0).empty());
    EXPECT_TRUE(GetThreadTypeComboCodes(16, 254).empty());
    EXPECT_TRUE(GetThreadTypeComboCodes(0, 2).empty());
}

TEST_F(ThreadTypes, TypePickerOffersOlderTilesOnlyWithTheExtrasSwitch) {
    using V = std::vector<int>;
    EXPECT_EQ(GetThreadTypeComboCodes(16, 96), (V{70, 69, 73}));
    WriteFile(HomePath("TW_Extra.ini"), std::string("[OPTIONS]\n") + kExtraTileTypesSwitch + "=1\n");
    EXPECT_EQ(GetThreadTypeComboCodes(16, 96), (V{70, 69, 73, 51, 52, 53}));
}

TEST_F(ThreadTypes, CatalogueNumbersAreEightBytes) {
    const char full[12] = {'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H', 'x', 'y', 'z', 0};
    char dst[10];
    std::memset(dst, '#', sizeof dst);
    CopyCatNo(dst, full);
    EXPECT_EQ(std::memcmp(dst, "ABCDEFGH", 8), 0);
    EXPECT_EQ(dst[8], '#') << "exactly 8 bytes";
    CopyCatNoWithNull(dst, full);
    EXPECT_STREQ(dst, "ABCDEFGH");
    EXPECT_EQ(dst[9], '#');
    EXPECT_EQ(CatNoToString(full), "ABCDEFGH");
    EXPECT_EQ(CatNoToString("310\0abcd"), "310");
    char c[8];
    StringToCatNo(c, "DB-1234567");
    EXPECT_EQ(std::memcmp(c, "DB-12345", 8), 0);
    StringToCatNo(c, "7");
    EXPECT_EQ(std::memcmp(c, "7\0\0\0\0\0\0\0", 8), 0);
    EXPECT_TRUE(IsCatNoEmpty("\0abc"));
}

TEST_F(ThreadTypes, CmpiCatNoIgnoresCaseAndComparesEightCharacters) {
    EXPECT_EQ(CmpiCatNo("blanc\0\0\0", "BLANC\0\0\0"), 0);
    EXPECT_LT(CmpiCatNo("310\0\0\0\0\0", "3100\0\0\0\0"), 0);
    EXPECT_GT(CmpiCatNo("b\0\0\0\0\0\0\0", "A\0\0\0\0\0\0\0"), 0) << "case-insensitive order";
    // Only the first 8 bytes count; what follows them in memory is ignored.
    EXPECT_EQ(CmpiCatNo("abcdefghXYZ", "ABCDEFGH123"), 0);
    EXPECT_EQ(CmpiCatNo("\0\0\0\0\0\0\0\0", "\0junk\0\0\0"), 0);
}

TEST_F(ThreadTypes, RangePrefixes) {
    struct Case {
        int type, brand;
        const char* prefix;
    };
    const Case cases[] = {
        {111, 5, "CFE25."}, {121, 5, "CFA14."}, {161, 5, "CFL30."}, {14, 5, ""},      {1, 12, "EW"},
        {6, 12, "EW"},      {2, 13, "MM"},      {208, 52, "DB-"},   {209, 52, "DB-"}, {210, 52, "DBL-"},
        {211, 52, "DBL-"},  {212, 52, ""},      {80, 80, "DK"},     {81, 80, ""},     {81, 81, "CN "},
        {0, 82, "SC-"},     {83, 83, "AG"},     {84, 83, "AL"},     {85, 83, ""},     {85, 85, "M"},
        {86, 85, "L"},      {87, 85, "S"},      {88, 85, "ST"},     {70, 96, "D"},    {72, 96, "D"},
        {73, 96, "C"},      {71, 96, ""},       {69, 96, ""},       {1, 2, ""},       {1, 0, ""},
    };
    for (const Case& c : cases) {
        std::string prefix = "stale";
        EXPECT_EQ(GetThreadRangePrefix(c.type, c.brand, prefix), *c.prefix ? 1 : 0)
            << c.type << "/" << c.brand;
        EXPECT_EQ(prefix, +c.prefix) << c.type << "/" << c.brand;
    }
    std::string suffix = "stale";
    for (int b : {2, 5, 52, 96}) {
        EXPECT_EQ(GetThreadRangeSuffix(208, b, suffix), 0);
        EXPECT_EQ(suffix, "");
    }
}

TEST_F(ThreadTypes, ProductSizeTable) {
    struct Case {
        int brand, type;
        float w, h;
        int ratio, result;
    };
    constexpr float in = 25.404f;
    const Case cases[] = {
        {5, 14, 7.6069f, 7.6069f, 0, 0},
        {40, 14, 7.6069f, 7.6069f, 0, 0},
        {17, 101, 1.8146f, 1.8146f, 0, 0},
        {17, 103, 1.8146f, 1.8146f, 0, 0},
        {17, 121, 1.8146f, 1.8146f, 0, 0},
        {17, 127, 1.8146f, 1.8146f, 0, 0},
        {17, 164, 1.8146f, 1.8146f, 0, 0},
        {17, 166, 1.8146f, 1.8146f, 0, 0},
        {23, 201, 1.86f, 2.17f, 4, 0},
        {23, 202, 1.86f, 2.17f, 4, 0},
        {23, 204, 1.86f, 2.17f, 4, 0},
        {23, 203, 1.243f, 1.45f, 255, 0},
        {23, 205, 5.65f, 1.81f, 255, 0},
        {23, 206, 8.71f, 1.85f, 255, 0},
        {23, 207, 14.37f, 1.6f, 255, 0},
        {52, 208, 1.371f, 1.6f, 4, 0},
        {52, 209, 1.371f, 1.6f, 4, 0},
        {52, 210, 2.571f, 3.0f, 4, 0},
        {52, 211, 2.571f, 3.0f, 4, 0},
        {80, 80, in, in, 0, 0},
        {81, 81, 1.8146f, 1.8146f, 0, 0},
        {82, 81, 1.8146f, 1.8146f, 0, 0},
        {83, 83, in, in, 0, 1},
        {83, 84, in, in, 0, 1},
        {84, 64, 11.1778f, 11.1778f, 0, 1},
        {84, 82, 22.0176f, 22.0176f, 0, 1},
        {85, 85, 25.0f, 25.0f, 0, 1},
        {85, 88, 25.0f, 25.0f, 0, 1},
        {85, 86, in, in, 0, 1},
        {85, 87, in, in, 0, 1},
        {86, 82, 25.0f, 25.0f, 0, 1},
        {87, 79, 100.0f, 100.0f, 0, 0},
        {87, 89, 25.0f, 25.0f, 0, 0},
        {87, 90, 25.0f, 25.0f, 0, 0},
        {87, 99, 50.0f, 50.0f, 0, 1},
        {88, 91, 50.808f, 50.808f, 0, 1},
        {89, 92, in, in, 0, 1},
        {90, 61, 15.8775f, 15.8775f, 0, 1},
        {90, 62, 15.8775f, 15.8775f, 0, 1},
        {90, 64, 11.1778f, 11.1778f, 0, 1},
        {90, 82, 22.0176f, 22.0176f, 0, 1},
        {90, 93, in, in, 0, 1},
        {91, 94, 50.808f, 50.808f, 0, 1},
        {92, 95, 56.0f, 56.0f, 0, 1},
        {92, 96, 50.808f, 50.808f, 0, 1},
        {92, 97, 26.5f, 53.0f, 3, 1},
        {93, 98, 25.0f, 25.0f, 0, 1},
        {94, 63, 4.7632f, 4.7632f, 0, 1},
        {95, 64, 10.73f, 10.73f, 0, 1},
        {95, 82, 21.46f, 21.46f, 0, 1},
        {96, 69, 20.0f, 20.0f, 0, 0},
        {96, 70, 20.0f, 20.0f, 0, 0},
        {96, 73, 20.0f, 20.0f, 0, 0},
        {96, 71, 25.0f, 25.0f, 0, 1},
        {96, 72, 25.0f, 25.0f, 0, 1},
        {97, 64, 11.1778f, 11.1778f, 0, 1},
        {97, 82, 20.5f, 20.5f, 0, 0},
        {98, 54, 50.808f, 50.808f, 0, 1},
        {98, 58, 50.808f, 50.808f, 0, 1},
        {98, 59, 50.808f, 50.808f, 0, 0},
        {250, 1, 1.8146f, 1.8146f, 0, 0},
        {250, 250, 1.8146f, 1.8146f, 0, 0},
        {251, 121, 1.8146f, 1.8146f, 0, 0},
    };
    for (const Case& c : cases) {
        float w = -1, h = -1;
        int ratio = -1;
        EXPECT_EQ(GetTileRangeSize(c.brand, c.type, &w, &h, &ratio), +c.result) << c.brand << "/" << c.type;
        EXPECT_FLOAT_EQ(w, +c.w) << c.brand << "/" << c.type;
        EXPECT_FLOAT_EQ(h, +c.h) << c.brand << "/" << c.type;
        EXPECT_EQ(ratio, +c.ratio) << c.brand << "/" << c.type;
    }
    // Other types of these brands, and other brands, have no fixed size; the outputs are reset.
    const std::pair<int, int> none[] = {{5, 121}, {17, 122}, {23, 212}, {52, 212}, {85, 89}, {87, 80},
                                        {90, 63}, {96, 74},  {98, 60},  {2, 1},    {0, 0},   {254, 14}};
    for (auto [brand, type] : none) {
        float w = -1, h = -1;
        int ratio = -1;
        EXPECT_EQ(GetTileRangeSize(brand, type, &w, &h, &ratio), -1) << brand << "/" << type;
        EXPECT_FLOAT_EQ(w, +1.8146f);
        EXPECT_FLOAT_EQ(h, +1.8146f);
        EXPECT_EQ(ratio, 0);
    }
}

TEST_F(ThreadTypes, ChartSizeCountFromProductSize) {
    TWCSIZE size{10, 20, 9, 1.5f, 2.5f};
    EXPECT_EQ(twGetChartSizeCount(2, 1, &size), -1);
    EXPECT_EQ(+size.wCountRatioID, 9) << "left alone";
    EXPECT_FLOAT_EQ(+size.fCountX, +1.5f);
    EXPECT_EQ(twGetChartSizeCount(92, 97, &size), 1);
    EXPECT_NEAR(+size.fCountX, +100.0 / 26.5, 1e-4);
    EXPECT_NEAR(+size.fCountY, +100.0 / 53.0, 1e-4);
    EXPECT_EQ(+size.wCountRatioID, 3);
    EXPECT_EQ(+size.wWidth, 10);
    EXPECT_EQ(twGetChartSizeCount(250, 1, &size), 0);
    EXPECT_NEAR(+size.fCountX, +100.0 / 1.8146, 1e-3) << "14 to the inch";
    EXPECT_EQ(+size.wCountRatioID, 0);
}

// Words come from the built language library.
class ThreadWords : public MqTest {
protected:
    EnvGuard guard{"MARQUETRINE_DATA"};
    void SetUp() override {
        MqTest::SetUp();
        ::unsetenv("MARQUETRINE_DATA"); // the built libraries
        ASSERT_TRUE(TW_LoadLanguageLibraries(1));
    }
    void TearDown() override {
        TW_FreeLibraries();
        MqTest::TearDown();
    }
};

TEST_F(ThreadWords, CodesToWords) {
    std::string s = "stale";
    EXPECT_GT(twThreadBrandWordToStr(2, s), 0u);
    EXPECT_EQ(s, "DMC");
    twThreadTypeWordToStr(1, s);
    const std::string cotton = s;
    EXPECT_EQ(cotton, "Stranded cotton");
    for (int old : {40, 41, 42}) {
        twThreadTypeWordToStr(old, s);
        EXPECT_EQ(s, cotton) << "type " << old << " is shown as type 1";
    }
    EXPECT_EQ(twThreadBrandWordToStr(3, s), 0u) << "no word for brand 3";
    EXPECT_EQ(s, "");
}

TEST_F(ThreadWords, WordsToCodes) {
    EXPECT_EQ(twThreadBrandStrToIDST(""), 5000u);
    EXPECT_EQ(twThreadBrandStrToWord(""), 0);
    EXPECT_EQ(twThreadBrandStrToIDST("DMC"), 5002u);
    EXPECT_EQ(twThreadBrandStrToWord("Hama"), 23);
    EXPECT_EQ(twThreadBrandStrToWord("Any thread brand"), 250);
    EXPECT_EQ(twThreadBrandStrToIDST("Nonsense"), 5254u);
    EXPECT_EQ(twThreadBrandStrToWord("Nonsense"), 254);
    EXPECT_EQ(twThreadBrandStrToWord("dmc"), 254) << "case-sensitive";
    EXPECT_EQ(twThreadBrandStrToWord("DMC "), 254) << "whole string";
    EXPECT_EQ(twThreadTypeStrToIDST(""), 6000u);
    EXPECT_EQ(twThreadTypeStrToWord("Stranded cotton"), 1);
    EXPECT_EQ(twThreadTypeStrToWord("Midi fuse beads"), 212);
    EXPECT_EQ(twThreadTypeStrToWord("Stranded"), 254);
    // Every word of the library turns back into its own code.
    std::string s;
    for (int b = 1; b <= 255; ++b) {
        if (twThreadBrandWordToStr(b, s)) {
            EXPECT_EQ(twThreadBrandStrToWord(s), b) << s;
        }
    }
    for (int t = 1; t <= 255; ++t) {
        if (!(t >= 40 && t <= 42) && twThreadTypeWordToStr(t, s)) {
            EXPECT_EQ(twThreadTypeStrToWord(s), t) << s;
        }
    }
}

TEST_F(ThreadWords, StitchStyleWords) {
    std::string s;
    EXPECT_EQ(StitchStyleWordToStr(3, s, true), 1);
    EXPECT_EQ(s, "/     Half stitch (/)");
    EXPECT_EQ(StitchStyleWordToStr(0, s, true), 1);
    EXPECT_EQ(s, "      Default stitch") << "the blank mark, then five blanks";
    EXPECT_EQ(StitchStyleWordToStr(10, s, false), 1);
    EXPECT_EQ(s, "Bead, standing up");
    EXPECT_EQ(StitchStyleWordToStr(11, s, true), 0);
    EXPECT_EQ(s, "");
    EXPECT_EQ(StitchStyleWordToStr(-1, s, false), 0);
}

TEST_F(ThreadWords, BlackAndWhiteArePrintedAsWords) {
    std::string black, white;
    TW_LoadString(IDS_CATNO_BLACK, black);
    TW_LoadString(IDS_CATNO_WHITE, white);
    ASSERT_FALSE(black.empty());
    for (const char* t : {"Black", "black", "BLACK", "bLaCk"}) {
        std::string s = t;
        EXPECT_EQ(twTranslateCatNo(s), 1) << t;
        EXPECT_EQ(s, black);
    }
    std::string s = "WHITE";
    EXPECT_EQ(twTranslateCatNo(s), 1);
    EXPECT_EQ(s, white);
    for (const char* t : {"Blanc", "Blackx", "Whit", "", "310"}) {
        s = t;
        EXPECT_EQ(twTranslateCatNo(s), 0) << t;
        EXPECT_EQ(s, t);
    }
}
