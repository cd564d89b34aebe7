#include "threads/thread_types.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "platform/string_ids.h"
#include "resources/library.h"

namespace {

constexpr bool In(int v, int lo, int hi) {
    return v >= lo && v <= hi;
}

std::string LoadWord(unsigned id) {
    std::string text;
    TW_LoadString(id, text);
    return text;
}

// The first id in [base, base + 255] whose string equals the text exactly.
unsigned WordToId(const std::string& text, unsigned base, unsigned unknown) {
    if (text.empty()) return base;
    for (unsigned id = base; id <= base + 255; ++id) {
        std::string word;
        if (TW_LoadString(id, word) && word == text) return id;
    }
    return base + unknown;
}

void Append(std::vector<int>& out, std::initializer_list<int> codes) {
    out.insert(out.end(), codes.begin(), codes.end());
}

void AppendSpan(std::vector<int>& out, int from, int to) {
    for (int c = from; c <= to; ++c) out.push_back(c);
}

void FabricTypes(int brand, std::vector<int>& out) {
    switch (brand) {
    case 5:
        return Append(out, {121, 161, 111, 112, 113, 101, 103});
    case 16:
        return Append(out, {121, 122, 123, 162, 163});
    case 17:
        return Append(out, {121, 164, 166, 101, 102, 103});
    case 31:
        return Append(out, {161});
    case kGenericFabricBrand:
        return Append(out, {121, 161, 101, 103});
    default:
        return;
    }
}

void BeadTypes(int brand, std::vector<int>& out) {
    switch (brand) {
    case 23:
        return Append(out, {202, 205, 206, 207, 213, 204, 212, 203, 201});
    case 51:
        return Append(out, {201, 223, 225, 224, 227, 226, 222, 221, 218, 219, 220, 214, 215, 216, 217});
    case 52:
        return Append(out, {208, 209, 210, 211});
    default:
        return;
    }
}

void ThreadAndTileTypes(int brand, std::vector<int>& out) {
    switch (brand) {
    case 1:
        return Append(out, {1, 40, 2, 6, 10, 3, 141, 13, 7, 8});
    case 2:
        return Append(out, {11, 7, 8, 1, 143, 2, 13, 44, 45, 46, 47, 48, 49});
    case 3:
        return Append(out, {1, 10, 13});
    case 4:
        return Append(out, {6, 2});
    case 5:
    case 40:
        return Append(out, {14});
    case 6:
        Append(out, {12, 1, 4, 31, 32, 34, 33, 35, 36, 37, 130, 38, 39});
        return AppendSpan(out, 131, 136);
    case 7:
    case 10:
        return Append(out, {3});
    case 8:
        return Append(out, {142, 13});
    case 9:
    case 11:
    case 19:
    case 34:
        return Append(out, {1});
    case 12:
    case 24:
        return Append(out, {6});
    case 13:
        return Append(out, {6, 5, 2});
    case 14:
    case 21:
    case 39:
        return Append(out, {4});
    case 15:
    case 30:
        return Append(out, {1, 7});
    case 18:
        return Append(out, {6, 4});
    case 20:
        return Append(out, {7});
    case 22:
        return Append(out, {1, 2});
    case 25:
        AppendSpan(out, 155, 160);
        return Append(out, {16, 17});
    case 26:
        return Append(out, {9, 21, 22, 1, 8, 13});
    case 27:
        Append(out, {15, 24, 25, 180, 182, 183, 184});
        AppendSpan(out, 187, 191);
        return Append(out, {185, 186, 181, 193, 192});
    case 28:
        return Append(out, {2});
    case 29:
        Append(out, {26, 27, 29, 172, 10, 171});
        return AppendSpan(out, 174, 179);
    case 31:
        return Append(out, {3, 141, 13});
    case 32:
        return Append(out, {1, 13});
    case 33:
        return Append(out, {145, 140, 146, 153, 152, 150, 154, 151});
    case 37:
        return Append(out, {1, 7, 13});
    case 80:
        return Append(out, {80});
    case 81:
    case 82:
        return Append(out, {81});
    case 83:
        return Append(out, {83, 84});
    case 84:
    case 95:
    case 97:
    case 103:
        return Append(out, {64, 82});
    case 85:
        return Append(out, {86, 85, 88, 87});
    case 86:
    case 104:
        return Append(out, {82});
    case 87:
        return Append(out, {90, 89, 99, 79});
    case 88:
        return Append(out, {91});
    case 89:
        return Append(out, {92});
    case 90:
        return Append(out, {64, 82, 62});
    case 91:
        return Append(out, {94});
    case 92:
        return Append(out, {95, 96, 97});
    case 93:
        return Append(out, {98});
    case 94:
        return Append(out, {63});
    case 96:
        Append(out, {70, 69, 73});
        if (IsExtraVersion(kExtraTileTypesSwitch)) Append(out, {51, 52, 53});
        return;
    case 98:
        return Append(out, {59, 54, 55, 57, 58, 56});
    case 99:
        return Append(out, {232, 233, 234});
    case 100:
        return Append(out, {235, 236, 237});
    case 101:
        return Append(out, {238});
    case 102:
        return Append(out, {239, 240});
    case 105:
        return Append(out, {242, 243});
    case 110:
        return Append(out, {244});
    case 202:
        return Append(out, {60, 82, 62, 61, 81, 94, 98});
    case kGenericThreadBrand:
        return Append(out, {250, 252});
    default:
        return;
    }
}

struct SizeRow {
    int brand;
    int typeFrom, typeTo;
    float width, height;
    int ratio;
    int result;
};

constexpr float kInchMm = 25.404f;

// One row per brand and type span; the first matching row wins.
constexpr SizeRow kSizes[] = {
    {5, 14, 14, 7.6069f, 7.6069f, 0, 0},
    {40, 14, 14, 7.6069f, 7.6069f, 0, 0},
    {17, 101, 103, kDefaultProductMm, kDefaultProductMm, 0, 0},
    {17, 121, 121, kDefaultProductMm, kDefaultProductMm, 0, 0},
    {17, 127, 127, kDefaultProductMm, kDefaultProductMm, 0, 0},
    {17, 164, 164, kDefaultProductMm, kDefaultProductMm, 0, 0},
    {17, 166, 166, kDefaultProductMm, kDefaultProductMm, 0, 0},
    {23, 201, 202, 1.86f, 2.17f, 4, 0},
    {23, 204, 204, 1.86f, 2.17f, 4, 0},
    {23, 203, 203, 1.243f, 1.45f, 255, 0},
    {23, 205, 205, 5.65f, 1.81f, 255, 0},
    {23, 206, 206, 8.71f, 1.85f, 255, 0},
    {23, 207, 207, 14.37f, 1.6f, 255, 0},
    {52, 208, 209, 1.371f, 1.6f, 4, 0},
    {52, 210, 211, 2.571f, 3.0f, 4, 0},
    {80, 80, 80, kInchMm, kInchMm, 0, 0},
    {81, 81, 81, kDefaultProductMm, kDefaultProductMm, 0, 0},
    {82, 81, 81, kDefaultProductMm, kDefaultProductMm, 0, 0},
    {83, 83, 84, kInchMm, kInchMm, 0, 1},
    {84, 64, 64, 11.1778f, 11.1778f, 0, 1},
    {84, 82, 82, 22.0176f, 22.0176f, 0, 1},
    {85, 85, 85, 25.0f, 25.0f, 0, 1},
    {85, 88, 88, 25.0f, 25.0f, 0, 1},
    {85, 86, 87, kInchMm, kInchMm, 0, 1},
    {86, 82, 82, 25.0f, 25.0f, 0, 1},
    {87, 79, 79, 100.0f, 100.0f, 0, 0},
    {87, 89, 90, 25.0f, 25.0f, 0, 0},
    {87, 99, 99, 50.0f, 50.0f, 0, 1},
    {88, 91, 91, 2 * kInchMm, 2 * kInchMm, 0, 1},
    {89, 92, 92, kInchMm, kInchMm, 0, 1},
    {90, 61, 62, 15.8775f, 15.8775f, 0, 1},
    {90, 64, 64, 11.1778f, 11.1778f, 0, 1},
    {90, 82, 82, 22.0176f, 22.0176f, 0, 1},
    {90, 93, 93, kInchMm, kInchMm, 0, 1},
    {91, 94, 94, 2 * kInchMm, 2 * kInchMm, 0, 1},
    {92, 95, 95, 56.0f, 56.0f, 0, 1},
    {92, 96, 96, 2 * kInchMm, 2 * kInchMm, 0, 1},
    {92, 97, 97, 26.5f, 53.0f, 3, 1},
    {93, 98, 98, 25.0f, 25.0f, 0, 1},
    {94, 63, 63, 4.7632f, 4.7632f, 0, 1},
    {95, 64, 64, 10.73f, 10.73f, 0, 1},
    {95, 82, 82, 21.46f, 21.46f, 0, 1},
    {96, 69, 70, 20.0f, 20.0f, 0, 0},
    {96, 73, 73, 20.0f, 20.0f, 0, 0},
    {96, 71, 72, 25.0f, 25.0f, 0, 1},
    {97, 64, 64, 11.1778f, 11.1778f, 0, 1},
    {97, 82, 82, 20.5f, 20.5f, 0, 0},
    {98, 54, 58, 2 * kInchMm, 2 * kInchMm, 0, 1},
    {98, 59, 59, 2 * kInchMm, 2 * kInchMm, 0, 0},
    {kGenericThreadBrand, 0, 255, kDefaultProductMm, kDefaultProductMm, 0, 0},
    {kGenericFabricBrand, 0, 255, kDefaultProductMm, kDefaultProductMm, 0, 0},
};

} // namespace

// ---- type families ------------------------------------------------------------------------------

bool IsBeadType(int t) {
    return In(t, 201, 227);
}

bool IsTileType(int t) {
    return In(t, 51, 64) || In(t, 69, 74) || In(t, 79, 99) || In(t, 230, 244);
}

bool IsMetallicThreadType(int t) {
    return t == 13 || In(t, 31, 39) || In(t, 44, 49) || In(t, 130, 136) || In(t, 174, 193);
}

bool IsSilkThreadType(int t) {
    return t == 4 || t == 15 || t == 19 || In(t, 23, 30) || t == 143 || t == 144 || In(t, 155, 158) ||
           t == 171 || t == 172;
}

bool IsRayonThreadType(int t) {
    return In(t, 10, 12) || t == 142;
}

bool IsCottonThreadType(int t) {
    return t == 1 || t == 3 || In(t, 7, 9) || t == 21 || t == 22 || In(t, 40, 42) || t == 140 || t == 141;
}

bool IsEmbroideryWoolThreadType(int t) {
    return t == 6 || t == 16 || t == 18 || t == 20 || t == 145 || t == 146;
}

bool IsTapestryWoolThreadType(int t) {
    return t == 2 || t == 159 || t == 160;
}

bool IsRugWoolThreadType(int t) {
    return t == 14;
}

bool IsKnittingWoolThreadType(int t) {
    return t == 5 || t == 17 || In(t, 150, 154);
}

bool IsWoolThreadType(int t) {
    return IsRugWoolThreadType(t) || IsKnittingWoolThreadType(t) || IsTapestryWoolThreadType(t) ||
           IsEmbroideryWoolThreadType(t);
}

bool IsThreadType(int t) {
    return IsMetallicThreadType(t) || IsSilkThreadType(t) || IsRayonThreadType(t) || IsCottonThreadType(t) ||
           IsWoolThreadType(t);
}

bool IsCanvas(int t) {
    return In(t, 100, 103);
}

bool IsAida(int t) {
    return In(t, 121, 127);
}

bool IsLinen(int t) {
    return In(t, 111, 113) || In(t, 161, 167);
}

bool IsMaterial(int t) {
    return IsAida(t) || IsLinen(t) || IsCanvas(t);
}

int GetBasicMaterialType(int t) {
    if (IsCanvas(t)) return 100;
    if (In(t, 161, 167)) return 161;
    return 121;
}

int IsStrandedThreadUsed(const TWCHEADER* h, int* found) {
    *found = 0;
    if (!h || !h->hKey || !h->nKey) return 0;
    GlobalLockGuard<const KEYENTRY> key(h->hKey);
    const std::size_t n = std::min<std::size_t>(h->nKey, key.count());
    for (std::size_t i = 0; i < n; ++i) {
        const int t = key[i].Thread.cType;
        if (t == 1 || t == 4 || t == 10) {
            *found = 1;
            return static_cast<int>(i + 1);
        }
    }
    return 0;
}

// ---- stitch styles ------------------------------------------------------------------------------

const char* GetStitchStyleSymbol(int style) {
    static constexpr const char* kMarks[] = {" ", "X", "X", "/", "\\", "-", "|", "-", "|", "O", "O"};
    return In(style, 0, 10) ? kMarks[style] : "";
}

const char* GetStitchStyleSimCode(int style) {
    static constexpr const char* kCodes[] = {"",  "X",  "XR", "D", "DR", "X",  "X",  "X",
                                             "X", "BH", "BV", "K", "K",  "KH", "KV", "RH"};
    return In(style, 0, kMaxStitchStyle) ? kCodes[style] : "";
}

bool IsStitchStyleOK(int type, int style) {
    if (style == 0) return true;
    if (IsBeadType(type)) return In(style, 9, 10);
    if (IsRugWoolThreadType(type)) return style == 15;
    if (IsKnittingWoolThreadType(type)) return In(style, 1, 8) || In(style, 13, 15);
    if (IsThreadType(type)) return In(style, 1, 8);
    if (IsTileType(type)) return In(style, 11, 12);
    return true;
}

int GetDefaultStitchStyle(int type) {
    if (IsRugWoolThreadType(type)) return 15;
    if (IsKnittingWoolThreadType(type)) return 13;
    if (IsEmbroideryWoolThreadType(type)) return 1;
    if (IsTapestryWoolThreadType(type)) return 3;
    if (IsBeadType(type)) return 9;
    if (IsTileType(type)) return 11;
    return 1;
}

bool FixKeyEntry(KEYENTRY* e) {
    if (!e || IsStitchStyleOK(e->Thread.cType, e->cStitchStyle)) return false;
    e->cStitchStyle = 0;
    return true;
}

// ---- words and codes ----------------------------------------------------------------------------

std::size_t twThreadBrandWordToStr(int brand, std::string& text) {
    text.clear();
    return TW_LoadString(ThreadBrandIDTtoIDST(brand), text);
}

std::size_t twThreadTypeWordToStr(int type, std::string& text) {
    text.clear();
    if (In(type, 40, 42)) type = 1;
    return TW_LoadString(ThreadTypeIDTtoIDST(type), text);
}

unsigned twThreadBrandStrToIDST(const std::string& text) {
    return WordToId(text, IDS_BRAND_WORD_BASE, kUnknownBrand);
}

unsigned twThreadTypeStrToIDST(const std::string& text) {
    return WordToId(text, IDS_TYPE_WORD_BASE, kUnknownType);
}

int twThreadBrandStrToWord(const std::string& text) {
    return ThreadBrandIDSTtoIDT(twThreadBrandStrToIDST(text));
}

int twThreadTypeStrToWord(const std::string& text) {
    return ThreadTypeIDSTtoIDT(twThreadTypeStrToIDST(text));
}

int StitchStyleWordToStr(int style, std::string& text, bool withMark) {
    text.clear();
    if (!In(style, 0, kMaxStitchStyleWord)) return 0;
    if (withMark) text = std::string(GetStitchStyleSymbol(style)) + "     ";
    text += LoadWord(IDS_STITCH_STYLE_WORD_BASE + static_cast<unsigned>(style));
    return 1;
}

// ---- pickers ------------------------------------------------------------------------------------

std::vector<int> GetThreadBrandComboCodes(int flags) {
    std::vector<int> codes;
    if (flags & kPickGenericFabric) codes.push_back(kGenericFabricBrand);
    if (flags & kPickGenericThread) codes.push_back(kGenericThreadBrand);
    if (flags & kPickFabrics) Append(codes, {16, 5, 31, 17});
    if (flags & kPickThreads) Append(codes, {2, 20, 30, 5});
    return codes;
}

std::vector<int> GetThreadTypeComboCodes(int flags, int brand) {
    std::vector<int> codes;
    if (flags & kPickFabrics) FabricTypes(brand, codes);
    if (flags & kPickBeads) BeadTypes(brand, codes);
    if (flags & kPickThreads) ThreadAndTileTypes(brand, codes);
    return codes;
}

// ---- catalogue numbers --------------------------------------------------------------------------

void CopyCatNo(char* dst, const char* src) {
    std::memcpy(dst, src, kCatNoLen);
}

void CopyCatNoWithNull(char* dst, const char* src) {
    std::memcpy(dst, src, kCatNoLen);
    dst[kCatNoLen] = 0;
}

std::string CatNoToString(const char* catNo) {
    return std::string(catNo, strnlen(catNo, kCatNoLen));
}

void StringToCatNo(char* catNo, const std::string& text) {
    std::memset(catNo, 0, kCatNoLen);
    std::memcpy(catNo, text.data(), std::min(text.size(), kCatNoLen));
}

bool IsCatNoEmpty(const char* catNo) {
    return catNo[0] == 0;
}

int CmpiCatNo(const char* a, const char* b) {
    char x[kCatNoLen + 1], y[kCatNoLen + 1];
    CopyCatNoWithNull(x, a);
    CopyCatNoWithNull(y, b);
    for (std::size_t i = 0;; ++i) {
        const int cx = std::tolower(static_cast<unsigned char>(x[i]));
        const int cy = std::tolower(static_cast<unsigned char>(y[i]));
        if (cx != cy) return cx < cy ? -1 : 1;
        if (cx == 0) return 0;
    }
}

int twTranslateCatNo(std::string& text) {
    auto same = [&](const char* word) {
        const std::size_t n = std::strlen(word);
        if (text.size() != n) return false;
        for (std::size_t i = 0; i < n; ++i)
            if (std::tolower(static_cast<unsigned char>(text[i])) != word[i]) return false;
        return true;
    };
    if (same("black")) {
        text = LoadWord(IDS_CATNO_BLACK);
        return 1;
    }
    if (same("white")) {
        text = LoadWord(IDS_CATNO_WHITE);
        return 1;
    }
    return 0;
}

int GetThreadRangePrefix(int type, int brand, std::string& prefix) {
    prefix.clear();
    switch (brand) {
    case 5:
        if (type == 111) prefix = "CFE25.";
        if (type == 121) prefix = "CFA14.";
        if (type == 161) prefix = "CFL30.";
        break;
    case 12:
        prefix = "EW";
        break;
    case 13:
        prefix = "MM";
        break;
    case 52:
        if (type == 208 || type == 209) prefix = "DB-";
        if (type == 210 || type == 211) prefix = "DBL-";
        break;
    case 80:
        if (type == 80) prefix = "DK";
        break;
    case 81:
        prefix = "CN ";
        break;
    case 82:
        prefix = "SC-";
        break;
    case 83:
        if (type == 83) prefix = "AG";
        if (type == 84) prefix = "AL";
        break;
    case 85:
        if (type == 85) prefix = "M";
        if (type == 86) prefix = "L";
        if (type == 87) prefix = "S";
        if (type == 88) prefix = "ST";
        break;
    case 96:
        if (type == 70 || type == 72) prefix = "D";
        if (type == 73) prefix = "C";
        break;
    default:
        break;
    }
    return prefix.empty() ? 0 : 1;
}

int GetThreadRangeSuffix(int, int, std::string& suffix) {
    suffix.clear();
    return 0;
}

// ---- product sizes ------------------------------------------------------------------------------

int GetTileRangeSize(int brand, int type, float* width, float* height, int* ratio) {
    *width = *height = kDefaultProductMm;
    *ratio = 0;
    for (const SizeRow& r : kSizes) {
        if (r.brand != brand || !In(type, r.typeFrom, r.typeTo)) continue;
        *width = r.width;
        *height = r.height;
        *ratio = r.ratio;
        return r.result;
    }
    return -1;
}

int twGetChartSizeCount(int brand, int type, TWCSIZE* size) {
    float w, h;
    int ratio;
    const int result = GetTileRangeSize(brand, type, &w, &h, &ratio);
    if (result < 0) return result;
    size->fCountX = 100.0f / w;
    size->fCountY = 100.0f / h;
    size->wCountRatioID = static_cast<std::uint16_t>(ratio);
    return result;
}
