#include "threads/sim_names.h"

#include <string_view>
#include <utility>
#include <vector>

#include "threads/thread_types.h"

namespace {

using Table = std::vector<std::pair<std::string, const char*>>;

struct Row {
    const char* suffix;
    std::string_view number;
};

// Groups of the whiteness table, whitest first.
constexpr Row kWhiteness[] = {
    {"K99w", "N7"},  {"K99w", "N1"},  {"K99w", "W1"},

    {"K95w", "M10"}, {"K95w", "M13"}, {"K95w", "M17"}, {"K95w", "M27"}, {"K95w", "W25"}, {"K95w", "Y10"},

    {"K90w", "E25"}, {"K90w", "G25"}, {"K90w", "M3"},  {"K90w", "N5"},  {"K90w", "N21"}, {"K90w", "T26"},
    {"K90w", "S25"}, {"K90w", "W26"},

    {"K80w", "A10"}, {"K80w", "B10"}, {"K80w", "E26"}, {"K80w", "G10"}, {"K80w", "I10"}, {"K80w", "P10"},
    {"K80w", "T10"}, {"K80w", "Y31"}, {"K80w", "L10"}, {"K80w", "S10"},

    {"K70w", "A20"}, {"K70w", "G20"}, {"K70w", "S20"}, {"K60w", "B20"}, {"K60w", "E20"}, {"K60w", "T20"},
    {"K50w", "I20"}, {"K50w", "L20"}, {"K50w", "N20"}, {"K40w", "P20"}, {"K40w", "W20"}, {"K40w", "Y20"},
    {"K30w", "P30"}, {"K30w", "B30"}, {"K30w", "E30"}, {"K20w", "G30"}, {"K20w", "S30"}, {"K20w", "T30"},
    {"K10w", "P26"}, {"K10w", "A26"}, {"K10w", "B26"},

    {"K05w", "M15"}, {"K05w", "M23"}, {"K05w", "M25"}, {"K05w", "M26"}, {"K05w", "T27"}, {"K05w", "Y27"},
    {"K05w", "N27"}, {"K05w", "W27"},
};

// A span of catalogue numbers of one group, optionally with a hole.
struct Span {
    const char* suffix;
    int first, last;
    int holeFrom = 0, holeTo = -1;
};

// How densely a span lists its numbers: every `step`-th from the first, and always the last.
using StepRule = int (*)(int width);

void AddSpan(Table& t, const std::string& prefix, const Span& s, StepRule rule) {
    const int step = rule(s.last - s.first + 1);
    auto add = [&](int v) {
        if (v < s.holeFrom || v > s.holeTo) t.emplace_back(prefix + std::to_string(v), s.suffix);
    };
    int v = s.first;
    for (; v <= s.last; v += step) add(v);
    if (v - step != s.last) add(s.last);
}

int BeadFinishStep(int width) {
    return width <= 30 ? 1 : 2;
}

int CylinderBeadStep(int width) {
    return width <= 12 ? 1 : width <= 80 ? 2 : 3;
}

const Table& BeadFinishTable() {
    static const Table table = [] {
        Table t;
        auto span = [&](const char* suffix, int first, int last) {
            AddSpan(t, "", Span{suffix, first, last}, BeadFinishStep);
        };
        auto one = [&](const char* suffix, const char* number) { t.emplace_back(number, suffix); };
        span("_Silverlined", 1, 23);
        one("_Silverlined", "21L");
        one("_Silverlined", "28");
        span("_SquareHole", 111, 126);
        span("_Transparent", 131, 156);
        span("_TransparentLuster", 160, 179);
        span("_TransparentLuster", 552, 650);
        one("_TransparentLuster", "1456");
        one("_TransparentLuster", "1457");
        span("_Opaque", 401, 419);
        span("_OpaqueLuster", 420, 431);
        one("_OpaqueLuster", "1385");
        one("_OpaqueLuster", "1477");
        one("_Galvanized", "181");
        one("_Galvanized", "182");
        one("_Rainbow", "179L");
        span("_Rainbow", 250, 299);
        span("_Metallic", 451, 469);
        span("_GoldLuster", 301, 318);
        span("_Ceylon", 511, 546);
        one("_Ceylon", "1885");
        one("_Ceylon", "2211");
        one("_Ceylon", "2261");
        span("_Fancy", 331, 390);
        span("_Crystal", 201, 230);
        span("_Frosted", 60, 69);
        return t;
    }();
    return table;
}

const Table& CylinderBeadTable() {
    static const Table table = [] {
        Table t;
        constexpr Span kSpans[] = {
            {"100", 1, 1},
            {"100", 5, 5},
            {"100", 21, 48},
            {"100", 410, 432},
            {"100", 501, 501},
            {"100", 502, 502},
            {"100", 601, 686, 651, 663},
            {"100", 1333, 1347},
            {"0", 301, 380},
            {"0", 651, 663},
            {"0", 741, 792},
            {"0", 1363, 1379},
        };
        for (const Span& s : kSpans) AddSpan(t, "DB-", s, CylinderBeadStep);
        return t;
    }();
    return table;
}

const char* Find(const Table& t, const std::string& catNo) {
    for (const auto& [number, suffix] : t)
        if (number == catNo) return suffix;
    return "";
}

// Tiles 59: a few glazes have masks of their own.
std::string CeramicMark(const std::string& catNo) {
    for (const char* n : {"A12", "A20", "A21", "A52"})
        if (catNo == n) return "cm" + catNo;
    return "";
}

const char* GlazeMark(const std::string& catNo) {
    for (const char* n : {"D13", "D14", "D15", "D16", "D17"})
        if (catNo == n) return "05w";
    if (catNo == "D20") return "Mm";
    if (catNo == "D21") return "Ms";
    if (catNo == "D32" || catNo == "D33") return "50b";
    if (catNo == "D30") return "01b";
    return "";
}

const char* FinishName(int type) {
    static constexpr const char* kNames[] = {
        "Silverlined", "SquareHole",   "Transparent", "TransparentLuster",
        "Opaque",      "OpaqueLuster", "Rainbow",     "Metallic",
        "GoldLuster",  "Ceylon",       "Fancy",       "Crystal",
        "Galvanized",  "Frosted"};
    return kNames[type - 214];
}

const char* StyleCode(int style) {
    switch (style) {
    case 1:
    case 2:
    case 3:
    case 4:
    case 13:
    case 14:
    case 15:
        return GetStitchStyleSimCode(style);
    default:
        return "X";
    }
}

const char* UnknownTypeMark(int style) {
    switch (style) {
    case 2:
        return "CXR";
    case 3:
        return "CD";
    case 4:
        return "CDR";
    case 9:
        return "BH";
    case 10:
        return "BV";
    case 13:
        return "WKH";
    case 14:
        return "WKV";
    case 15:
        return "WRH";
    default:
        return "CX";
    }
}

} // namespace

const char* GetTileWhitenessSuffix(const std::string& catNo) {
    for (const Row& r : kWhiteness)
        if (r.number == catNo) return r.suffix;
    return "";
}

const char* GetBeadFinishSuffix(const std::string& catNo) {
    const char* s = Find(BeadFinishTable(), catNo);
    return *s ? s : "_Frosted";
}

const char* GetCylinderBeadSuffix(const std::string& catNo) {
    return Find(CylinderBeadTable(), catNo);
}

std::vector<std::pair<std::string, std::string>> GetSimCatalogueTable(SimCatalogue which) {
    std::vector<std::pair<std::string, std::string>> rows;
    if (which == SimCatalogue::TileWhiteness) {
        for (const Row& r : kWhiteness) rows.emplace_back(std::string(r.number), r.suffix);
        return rows;
    }
    const Table& t = which == SimCatalogue::BeadFinish ? BeadFinishTable() : CylinderBeadTable();
    for (const auto& [number, suffix] : t) rows.emplace_back(number, suffix);
    return rows;
}

int GetMaterialResString(std::string& name, int fabricType) {
    const char* mark = nullptr;
    switch (fabricType) {
    case 101:
        mark = "CD";
        break;
    case 102:
        mark = "CM";
        break;
    case 103:
        mark = "CI";
        break;
    case 121:
        mark = "A";
        break;
    case 161:
        mark = "L";
        break;
    default:
        break;
    }
    int result = 1;
    if (!mark) {
        if (IsMaterial(fabricType)) {
            const int basic = GetBasicMaterialType(fabricType);
            mark = basic == 100 ? "CM" : basic == 161 ? "L" : "A";
        } else {
            mark = "A";
            result = 0;
        }
    }
    name = std::string("MASK_") + mark;
    return result;
}

int twGetThreadResString(std::string& name, const KEYENTRY& entry) {
    const int type = entry.Thread.cType;
    const int style = entry.cStitchStyle ? entry.cStitchStyle : GetDefaultStitchStyle(type);
    const std::string catNo = CatNoToString(entry.Thread.CatNo);
    const std::string bead = style == 10 ? "BV" : "BH";
    std::string mark;
    int result = 1;
    if (type == 54 || type == 55) {
        mark = "Kes";
    } else if (type == 57) {
        mark = "Ksr";
    } else if (type == 59) {
        mark = "K" + CeramicMark(catNo);
    } else if (type == 69 || type == 71) {
        const char* s = GetTileWhitenessSuffix(catNo);
        mark = *s ? s : "K";
    } else if (type == 70 || type == 72) {
        mark = std::string("K") + GlazeMark(catNo);
    } else if (type == 201) {
        mark = bead + (entry.Thread.cBrand == 51 ? GetBeadFinishSuffix(catNo) : "");
    } else if (type >= 202 && type <= 211) {
        mark = bead + (entry.Thread.cBrand == 52 ? GetCylinderBeadSuffix(catNo) : "");
    } else if (type == 212) {
        mark = bead + "100";
    } else if (type == 213) {
        mark = bead + "0";
    } else if (type >= 214 && type <= 227) {
        mark = bead + "_" + FinishName(type);
    } else if (IsBeadType(type)) {
        mark = bead;
    } else if (IsTileType(type)) {
        mark = "K";
    } else if (IsThreadType(type)) {
        const char* letter = IsMetallicThreadType(type) ? "M" : IsWoolThreadType(type) ? "W" : "C";
        mark = std::string(letter) + StyleCode(style);
    } else {
        mark = UnknownTypeMark(style);
        result = 0;
    }
    name = "MASK_" + mark;
    return result;
}
