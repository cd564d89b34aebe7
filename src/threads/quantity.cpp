#include "threads/quantity.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <system_error>

#include "platform/settings.h"
#include "threads/thread_types.h"

namespace {

struct RangeQty {
    std::uint8_t brand;
    std::uint8_t typeLo, typeHi; // a run of type codes; 0...255 for any type of the brand
    std::uint16_t strands;
    std::uint32_t length; // millimetres, or pieces
    bool pieces;
};

// The first row that matches wins, so a brand's catch-all row follows its listed types.
constexpr RangeQty kRangeQty[] = {
    {1, 1, 1, 6, 8000, false},       {1, 2, 2, 1, 8000, false},       {1, 3, 3, 1, 20000, false},
    {1, 6, 6, 1, 25000, false},      {1, 8, 8, 1, 10000, false},      {1, 10, 10, 6, 8000, false},
    {2, 1, 1, 6, 8000, false},       {2, 2, 2, 1, 10000, false},      {2, 8, 8, 1, 8000, false},
    {2, 10, 10, 6, 10000, false},    {2, 13, 13, 1, 10000, false},    {2, 44, 44, 1, 8000, false},
    {2, 45, 45, 6, 8000, false},     {2, 46, 46, 6, 100000, false},   {2, 47, 47, 1, 20000, false},
    {2, 48, 48, 1, 40000, false},    {2, 49, 49, 1, 10000, false},    {3, 1, 1, 6, 8000, false},
    {4, 2, 2, 4, 8000, false},       {4, 6, 6, 4, 8000, false},       {5, 1, 1, 6, 7300, false},
    {5, 2, 2, 1, 10000, false},      {5, 14, 14, 1, 160, true},       {6, 1, 1, 6, 10000, false},
    {6, 4, 4, 4, 5000, false},       {6, 10, 10, 4, 5000, false},     {6, 31, 32, 1, 35000, false},
    {6, 33, 39, 1, 5000, false},     {6, 130, 130, 1, 50000, false},  {6, 133, 133, 1, 50000, false},
    {6, 131, 131, 1, 40000, false},  {6, 134, 134, 1, 40000, false},  {6, 132, 132, 1, 10000, false},
    {6, 135, 136, 1, 200000, false}, {7, 3, 3, 2, 8000, false},       {8, 4, 4, 6, 8000, false},
    {8, 13, 13, 1, 25000, false},    {9, 1, 1, 6, 8000, false},       {10, 3, 3, 2, 20000, false},
    {11, 1, 1, 6, 8000, false},      {12, 4, 4, 2, 10000, false},     {13, 2, 2, 1, 12000, false},
    {13, 5, 5, 1, 12000, false},     {13, 6, 6, 8, 12000, false},     {14, 4, 4, 6, 8000, false},
    {15, 1, 1, 6, 8000, false},      {15, 7, 7, 1, 25000, false},     {18, 4, 4, 2, 25000, false},
    {18, 6, 6, 2, 25000, false},     {23, 202, 202, 1, 275, true},    {23, 203, 204, 1, 500, true},
    {23, 213, 213, 1, 500, true},    {23, 205, 205, 1, 135, true},    {23, 206, 206, 1, 75, true},
    {23, 207, 207, 1, 35, true},     {23, 212, 212, 1, 30, true},     {23, 0, 255, 1, 500, true},
    {27, 15, 15, 1, 20000, false},   {27, 24, 24, 1, 5000, false},    {27, 25, 25, 1, 10000, false},
    {31, 3, 3, 2, 20000, false},     {31, 141, 141, 2, 20000, false}, {31, 13, 13, 1, 10000, false},
    {40, 14, 14, 1, 160, true},      {51, 0, 255, 1, 750, true},      {52, 0, 255, 1, 750, true},
};

// Below 26 cells per 100 mm every strand is used; above, the user's setting for the fabric count
// below each limit.
constexpr double kAllStrandsBelow = 26;
constexpr int kAllStrands = 6;
struct StrandStep {
    double below;
    const char* key;
};
constexpr StrandStep kStrandSteps[] = {
    {38, "Strands8"},  {46, "Strands10"}, {54, "Strands12"},
    {66, "Strands14"}, {82, "Strands18"}, {98, "Strands22"},
};

// Each strand of each pass takes 90 mm per inch of count.
constexpr double kMmPerStitchInch = 90.0;

double LimitCount(double count) {
    if (std::isnan(count)) return kMinMaterialCount;
    return std::clamp(count, kMinMaterialCount, kMaxMaterialCount);
}

bool IsPacketType(int type) {
    return IsBeadType(type) || IsRugWoolThreadType(type) || IsTileType(type);
}

// Sold as strands that are separated for stitching.
bool IsStrandedType(int type) {
    return type == 1 || type == 4 || type == 10;
}

// Keeps a quantity a hair above a step (0.1 + 0.2) from rounding up a whole step.
constexpr double kRoundSlack = 1e-9;

} // namespace

double CountToPerInch(double count) {
    return count * kMmPerInch * 0.01;
}
double CountToPerCm(double count) {
    return count * 0.1;
}
double CountToPerMm(double count) {
    return count * 0.01;
}
double CountFromPerInch(double perInch) {
    return LimitCount(perInch * 100.0 / kMmPerInch);
}
double CountFromPerCm(double perCm) {
    return LimitCount(perCm * 10.0);
}
double CountFromPerMm(double perMm) {
    return LimitCount(perMm * 100.0);
}

double GetChartMeanCount(const TWCHEADER* h) {
    if (!h) return kDefaultMaterialCount;
    auto usable = [](float c) { return std::isfinite(c) ? LimitCount(c) : kDefaultMaterialCount; };
    return (usable(h->fCountX) + usable(h->fCountY)) / 2.0;
}

int GetDefaultStrands(int type, int /*style*/, double count) {
    if (!IsStrandedType(type)) return 1;
    if (count < kAllStrandsBelow) return kAllStrands;
    for (const StrandStep& step : kStrandSteps)
        if (count < step.below)
            return static_cast<int>(std::clamp<long>(GetDefaultInt(step.key), 1, kAllStrands));
    return 1;
}

int GetStrandsOfThreadForChart(const TWCHEADER* h) {
    int found = 0;
    const int n = h ? IsStrandedThreadUsed(h, &found) : 0;
    if (!found || n < 1 || !h->hKey) return 0;
    GlobalLockGuard<const KEYENTRY> key(h->hKey);
    if (static_cast<std::size_t>(n) > key.count()) return 0;
    const KEYENTRY& e = key[n - 1];
    return GetDefaultStrands(e.Thread.cType, e.cStitchStyle, GetChartMeanCount(h));
}

int GetThreadInfo(int brand, int type, THREADINFO* info) {
    if (!info) return 0;
    for (const RangeQty& row : kRangeQty) {
        if (row.brand != brand || type < row.typeLo || type > row.typeHi) continue;
        *info = {row.strands, row.length, row.pieces};
        return 1;
    }
    *info = {static_cast<std::uint16_t>(type == 1 ? 6 : 1), 8000, false};
    return 1;
}

double GetSkeinQty(int brand, int type, double count, int style, int strands, std::uint32_t stitches) {
    if (stitches == 0 || std::isnan(count)) return 0;
    THREADINFO info{};
    GetThreadInfo(brand, type, &info);
    if (info.bPieces || IsPacketType(type)) return info.dwLength ? double(stitches) / info.dwLength : 0;

    if (strands <= 0) strands = GetDefaultStrands(type, style, count);
    if (!(IsExtraVersion("StitchStyleVersion") && style >= 1 && style <= 4))
        style = GetDefaultStitchStyle(type);
    const int passes = (style == 1 || style == 2) ? 2 : 1;
    const double perInch = CountToPerInch(LimitCount(count));
    const double strandMm = double(stitches) * strands * passes * kMmPerStitchInch / perInch;
    if (info.wStrands == 0 || info.dwLength == 0) return 0;
    return strandMm / (double(info.wStrands) * info.dwLength);
}

double GetKeyEntrySkeinQty(const TWCHEADER* h, const KEYENTRY& entry, std::uint32_t stitches) {
    return GetSkeinQty(entry.Thread.cBrand, entry.Thread.cType, GetChartMeanCount(h), entry.cStitchStyle, 0,
                       stitches);
}

double RoundSkeinQtyTenths(double qty) {
    if (!(qty > 0)) return 0;
    return std::ceil(qty * 10.0 - kRoundSlack) / 10.0;
}

double RoundSkeinQtyForKey(double qty) {
    if (!(qty > 0)) return 0;
    if (GetDefaultInt("Round Up Skeins")) return std::ceil(qty - kRoundSlack);
    return RoundSkeinQtyTenths(qty);
}

std::string SkeinQtyText(std::uint32_t stitches, double rounded, bool whole) {
    if (stitches == 0 || !std::isfinite(rounded)) return {};
    char buf[400]; // room for the largest double in fixed notation
    auto r = std::to_chars(buf, buf + sizeof buf, rounded, std::chars_format::fixed, whole ? 0 : 1);
    if (r.ec != std::errc()) return {};
    return std::string(buf, r.ptr);
}
