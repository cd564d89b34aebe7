// Simulation mask names of fabrics and key entries, and the three catalogue tables behind them.
#include <cstring>
#include <map>
#include <set>

#include <gtest/gtest.h>

#include "support/test_support.h"
#include "threads/sim_names.h"

namespace {

KEYENTRY Entry(int type, int brand, const char* catNo, int style = 0) {
    KEYENTRY e{};
    e.Thread.cType = static_cast<std::uint8_t>(type);
    e.Thread.cBrand = static_cast<std::uint8_t>(brand);
    std::memcpy(e.Thread.CatNo, catNo, strnlen(catNo, 8));
    e.cStitchStyle = static_cast<std::uint8_t>(style);
    return e;
}

std::string Mask(const KEYENTRY& e, int* result = nullptr) {
    std::string name;
    const int r = twGetThreadResString(name, e);
    if (result) *result = r;
    return name;
}

std::string Material(int type, int* result = nullptr) {
    std::string name;
    const int r = GetMaterialResString(name, type);
    if (result) *result = r;
    return name;
}

// The distinct suffixes of a table in the order they first appear, and the table's numbers.
std::vector<std::string> Groups(const std::vector<std::pair<std::string, std::string>>& t) {
    std::vector<std::string> g;
    for (const auto& [n, s] : t)
        if (g.empty() || g.back() != s) g.push_back(s);
    return g;
}

} // namespace

class SimNames : public MqTest {};

TEST_F(SimNames, Fabrics) {
    const std::pair<int, const char*> cases[] = {{101, "MASK_CD"}, {102, "MASK_CM"}, {103, "MASK_CI"},
                                                 {121, "MASK_A"},  {161, "MASK_L"},  {100, "MASK_CM"},
                                                 {122, "MASK_A"},  {127, "MASK_A"},  {165, "MASK_L"},
                                                 {167, "MASK_L"},  {111, "MASK_A"},  {113, "MASK_A"}};
    for (auto [type, mask] : cases) {
        int r = -1;
        EXPECT_EQ(Material(type, &r), mask) << type;
        EXPECT_EQ(r, 1) << type;
    }
    for (int type : {0, 1, 99, 104, 201, 254}) {
        int r = -1;
        EXPECT_EQ(Material(type, &r), "MASK_A") << type;
        EXPECT_EQ(r, 0) << type;
    }
}

TEST_F(SimNames, ThreadsByMaterialAndStyle) {
    const struct {
        int type, style;
        const char* mask;
    } cases[] = {
        {1, 0, "MASK_CX"},   {1, 1, "MASK_CX"},  {1, 2, "MASK_CXR"},   {1, 3, "MASK_CD"},
        {1, 4, "MASK_CDR"},  {1, 5, "MASK_CX"},  {1, 8, "MASK_CX"},    {1, 9, "MASK_CX"},
        {1, 13, "MASK_CKH"}, {4, 0, "MASK_CX"},  {10, 2, "MASK_CXR"},  {142, 0, "MASK_CX"},
        {41, 0, "MASK_CX"},  {13, 0, "MASK_MX"}, {13, 3, "MASK_MD"},   {190, 4, "MASK_MDR"},
        {14, 0, "MASK_WRH"}, {5, 0, "MASK_WKH"}, {5, 14, "MASK_WKV"},  {150, 1, "MASK_WX"},
        {2, 0, "MASK_WD"},   {6, 0, "MASK_WX"},  {159, 4, "MASK_WDR"}, {16, 15, "MASK_WRH"},
    };
    for (const auto& c : cases) {
        int r = -1;
        EXPECT_EQ(Mask(Entry(c.type, 2, "310", c.style), &r), +c.mask) << c.type << "/" << c.style;
        EXPECT_EQ(r, 1);
    }
}

TEST_F(SimNames, TypesOfNoFamilyFallBackWithResultZero) {
    const std::pair<int, const char*> styles[] = {{0, "MASK_CX"},   {1, "MASK_CX"},   {2, "MASK_CXR"},
                                                  {3, "MASK_CD"},   {4, "MASK_CDR"},  {5, "MASK_CX"},
                                                  {9, "MASK_BH"},   {10, "MASK_BV"},  {11, "MASK_CX"},
                                                  {13, "MASK_WKH"}, {14, "MASK_WKV"}, {15, "MASK_WRH"}};
    for (int type : {0, 121, 254, 250}) {
        for (auto [style, mask] : styles) {
            int r = -1;
            EXPECT_EQ(Mask(Entry(type, 250, "", style), &r), mask) << type << "/" << style;
            EXPECT_EQ(r, 0);
        }
    }
}

TEST_F(SimNames, Beads) {
    EXPECT_EQ(Mask(Entry(201, 23, "1")), "MASK_BH") << "finishes only for brand 51";
    EXPECT_EQ(Mask(Entry(201, 23, "1", 10)), "MASK_BV");
    EXPECT_EQ(Mask(Entry(201, 51, "1")), "MASK_BH_Silverlined");
    EXPECT_EQ(Mask(Entry(201, 51, "131", 10)), "MASK_BV_Transparent");
    EXPECT_EQ(Mask(Entry(201, 51, "")), "MASK_BH_Frosted");
    EXPECT_EQ(Mask(Entry(208, 52, "DB-1")), "MASK_BH100");
    EXPECT_EQ(Mask(Entry(205, 52, "DB-311", 10)), "MASK_BV0");
    EXPECT_EQ(Mask(Entry(208, 52, "DB-310")), "MASK_BH");
    EXPECT_EQ(Mask(Entry(208, 23, "DB-1")), "MASK_BH") << "the table is brand 52's";
    EXPECT_EQ(Mask(Entry(210, 52, "DBL-1")), "MASK_BH");
    EXPECT_EQ(Mask(Entry(212, 23, "H01")), "MASK_BH100");
    EXPECT_EQ(Mask(Entry(212, 23, "H01", 10)), "MASK_BV100");
    EXPECT_EQ(Mask(Entry(213, 23, "")), "MASK_BH0");
    const char* finishes[] = {"Silverlined", "SquareHole",   "Transparent", "TransparentLuster",
                              "Opaque",      "OpaqueLuster", "Rainbow",     "Metallic",
                              "GoldLuster",  "Ceylon",       "Fancy",       "Crystal",
                              "Galvanized",  "Frosted"};
    for (int type = 214; type <= 227; ++type) {
        EXPECT_EQ(Mask(Entry(type, 51, "1")), std::string("MASK_BH_") + finishes[type - 214]) << type;
        EXPECT_EQ(Mask(Entry(type, 51, "1", 10)), std::string("MASK_BV_") + finishes[type - 214]) << type;
    }
}

TEST_F(SimNames, Tiles) {
    EXPECT_EQ(Mask(Entry(54, 98, "x")), "MASK_Kes");
    EXPECT_EQ(Mask(Entry(55, 98, "x")), "MASK_Kes");
    EXPECT_EQ(Mask(Entry(57, 98, "x")), "MASK_Ksr");
    EXPECT_EQ(Mask(Entry(56, 98, "x")), "MASK_K");
    for (const char* n : {"A12", "A20", "A21", "A52"})
        EXPECT_EQ(Mask(Entry(59, 98, n)), std::string("MASK_Kcm") + n);
    EXPECT_EQ(Mask(Entry(59, 98, "A13")), "MASK_K");
    EXPECT_EQ(Mask(Entry(59, 98, "a12")), "MASK_K") << "exact strings";
    EXPECT_EQ(Mask(Entry(69, 96, "N7")), "MASK_K99w");
    EXPECT_EQ(Mask(Entry(71, 96, "P26")), "MASK_K10w");
    EXPECT_EQ(Mask(Entry(69, 96, "Q1")), "MASK_K");
    EXPECT_EQ(Mask(Entry(73, 96, "N7")), "MASK_K") << "type 73 has no table";
    for (int type : {70, 72}) {
        for (const char* n : {"D13", "D14", "D15", "D16", "D17"})
            EXPECT_EQ(Mask(Entry(type, 96, n)), "MASK_K05w");
        EXPECT_EQ(Mask(Entry(type, 96, "D20")), "MASK_KMm");
        EXPECT_EQ(Mask(Entry(type, 96, "D21")), "MASK_KMs");
        EXPECT_EQ(Mask(Entry(type, 96, "D32")), "MASK_K50b");
        EXPECT_EQ(Mask(Entry(type, 96, "D33")), "MASK_K50b");
        EXPECT_EQ(Mask(Entry(type, 96, "D30")), "MASK_K01b");
        EXPECT_EQ(Mask(Entry(type, 96, "D12")), "MASK_K");
        EXPECT_EQ(Mask(Entry(type, 96, "D18")), "MASK_K");
    }
    for (int type : {51, 64, 74, 80, 99, 230, 244}) EXPECT_EQ(Mask(Entry(type, 80, "1")), "MASK_K") << type;
}

TEST_F(SimNames, WhitenessTable) {
    const auto t = GetSimCatalogueTable(SimCatalogue::TileWhiteness);
    EXPECT_EQ(t.size(), 56u);
    EXPECT_EQ(Groups(t), (std::vector<std::string>{"K99w", "K95w", "K90w", "K80w", "K70w", "K60w", "K50w",
                                                   "K40w", "K30w", "K20w", "K10w", "K05w"}))
        << "12 suffixes, each one group, whitest first";
    std::set<std::string> numbers;
    for (const auto& [n, s] : t) EXPECT_TRUE(numbers.insert(n).second) << n << " twice";
    const std::map<std::string, std::vector<const char*>> telling = {
        {"K99w", {"N7"}},
        {"K95w", {"M10", "M13", "M17", "M27", "W25", "Y10"}},
        {"K90w", {"E25", "G25", "M3", "N5", "N21", "T26", "S25"}},
        {"K80w", {"A10", "B10", "E26", "G10", "I10", "P10", "T10", "Y31", "L10"}},
        {"K30w", {"P30"}},
        {"K10w", {"P26"}},
        {"K05w", {"M15", "M23", "M25", "M26", "T27", "Y27"}},
    };
    for (const auto& [suffix, list] : telling)
        for (const char* n : list) EXPECT_STREQ(GetTileWhitenessSuffix(n), suffix.c_str()) << n;
    EXPECT_STREQ(GetTileWhitenessSuffix("n7"), "");
    EXPECT_STREQ(GetTileWhitenessSuffix(""), "");
}

TEST_F(SimNames, BeadFinishTable) {
    const auto t = GetSimCatalogueTable(SimCatalogue::BeadFinish);
    EXPECT_EQ(t.size(), 331u);
    EXPECT_EQ(Groups(t).size(), 14u) << "14 finishes, each one group";
    std::set<std::string> numbers;
    for (const auto& [n, s] : t) EXPECT_TRUE(numbers.insert(n).second) << n << " twice";
    const std::pair<const char*, const char*> cases[] = {
        {"1", "_Silverlined"},
        {"23", "_Silverlined"},
        {"21L", "_Silverlined"},
        {"28", "_Silverlined"},
        {"111", "_SquareHole"},
        {"126", "_SquareHole"},
        {"131", "_Transparent"},
        {"156", "_Transparent"},
        {"160", "_TransparentLuster"},
        {"179", "_TransparentLuster"},
        {"552", "_TransparentLuster"},
        {"554", "_TransparentLuster"},
        {"650", "_TransparentLuster"},
        {"1456", "_TransparentLuster"},
        {"1457", "_TransparentLuster"},
        {"401", "_Opaque"},
        {"419", "_Opaque"},
        {"420", "_OpaqueLuster"},
        {"431", "_OpaqueLuster"},
        {"1385", "_OpaqueLuster"},
        {"1477", "_OpaqueLuster"},
        {"181", "_Galvanized"},
        {"182", "_Galvanized"},
        {"179L", "_Rainbow"},
        {"250", "_Rainbow"},
        {"298", "_Rainbow"},
        {"299", "_Rainbow"},
        {"451", "_Metallic"},
        {"469", "_Metallic"},
        {"301", "_GoldLuster"},
        {"318", "_GoldLuster"},
        {"511", "_Ceylon"},
        {"546", "_Ceylon"},
        {"1885", "_Ceylon"},
        {"2211", "_Ceylon"},
        {"2261", "_Ceylon"},
        {"331", "_Fancy"},
        {"390", "_Fancy"},
        {"201", "_Crystal"},
        {"230", "_Crystal"},
        {"60", "_Frosted"},
        // Numbers the wide spans leave out, and numbers of no group.
        {"553", "_Frosted"},
        {"297", "_Frosted"},
        {"332", "_Frosted"},
        {"24", "_Frosted"},
        {"180", "_Frosted"},
        {"01", "_Frosted"},
        {"21l", "_Frosted"},
        {"99999999", "_Frosted"},
        {"", "_Frosted"},
    };
    for (auto [n, s] : cases) EXPECT_STREQ(GetBeadFinishSuffix(n), s) << n;
}

TEST_F(SimNames, CylinderBeadTable) {
    const auto t = GetSimCatalogueTable(SimCatalogue::CylinderBead);
    EXPECT_EQ(t.size(), 149u);
    EXPECT_EQ(Groups(t), (std::vector<std::string>{"100", "0"}));
    std::set<std::string> numbers;
    for (const auto& [n, s] : t) {
        EXPECT_EQ(n.rfind("DB-", 0), 0u) << n;
        EXPECT_TRUE(numbers.insert(n).second) << n << " twice";
    }
    const std::pair<const char*, const char*> cases[] = {
        {"DB-1", "100"},
        {"DB-5", "100"},
        {"DB-21", "100"},
        {"DB-48", "100"},
        {"DB-410", "100"},
        {"DB-432", "100"},
        {"DB-501", "100"},
        {"DB-502", "100"},
        {"DB-601", "100"},
        {"DB-649", "100"},
        {"DB-664", "100"},
        {"DB-686", "100"},
        {"DB-1333", "100"},
        {"DB-1347", "100"},
        {"DB-301", "0"},
        {"DB-380", "0"},
        {"DB-651", "0"},
        {"DB-655", "0"},
        {"DB-663", "0"},
        {"DB-741", "0"},
        {"DB-792", "0"},
        {"DB-1363", "0"},
        {"DB-1379", "0"},
        // Not in the table.
        {"DB-2", ""},
        {"DB-310", ""},
        {"DB-652", ""},
        {"DB-602", ""},
        {"DB-1348", ""},
        {"DB-01", ""},
        {"db-1", ""},
        {"1", ""},
        {"DBL-1", ""},
        {"", ""},
    };
    for (auto [n, s] : cases) EXPECT_STREQ(GetCylinderBeadSuffix(n), s) << n;
}
