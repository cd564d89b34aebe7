#include "resources/thread_ranges.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <string>
#include <string_view>

#include "resources/library.h"

namespace {

constexpr char kMaker[16] = "BrindleWorksLtd";
constexpr std::size_t kLibFileOffset = 32;
constexpr char kLibFile[] = "LIB File";
constexpr unsigned kRangeTypeBase = 1000;
constexpr unsigned kMaxCode = 255;

std::size_t EntriesPresent(const ThreadRangeRes& r) {
    if (!r.bytes || r.size < kThreadRangeHeaderBytes) return 0;
    return (r.size - kThreadRangeHeaderBytes) / kLibThreadBytes;
}

const std::uint8_t* Entry(const ThreadRangeRes& r, std::size_t i) {
    if (i == 0 || i > EntriesPresent(r)) return nullptr;
    return r.bytes + kThreadRangeHeaderBytes + (i - 1) * kLibThreadBytes;
}

bool IsBlank(const std::uint8_t* e) {
    return e[0] == 0 && e[8] == 0 && e[9] == 0 && e[10] == 0 && e[11] == 0;
}

// "#1234" as a number within [lo, hi]; false for anything else (toned ranges are named brand +
// 10000 or + 20000 and fall outside the brand codes).
bool ParseId(std::string_view id, unsigned lo, unsigned hi, unsigned* out) {
    if (id.size() < 2 || id[0] != '#') return false;
    unsigned v = 0;
    auto [end, ec] = std::from_chars(id.data() + 1, id.data() + id.size(), v);
    if (ec != std::errc{} || end != id.data() + id.size() || v < lo || v > hi) return false;
    *out = v;
    return true;
}

} // namespace

bool TW_IsThreadRangeHeaderOK(const std::uint8_t* bytes, std::size_t size) {
    return bytes && size >= kThreadRangeHeaderBytes && std::memcmp(bytes, kMaker, sizeof kMaker) == 0 &&
           std::memcmp(bytes + kLibFileOffset, kLibFile, sizeof kLibFile) == 0;
}

bool TW_GetThreadRangeRes(unsigned brand, unsigned type, ThreadRangeRes* out) {
    *out = ThreadRangeRes{};
    if (brand == 0 || brand > kMaxCode || type == 0 || type > kMaxCode) return false;
    std::size_t size = 0;
    const std::uint8_t* p = TW_FindThreadRange(brand, type, &size);
    if (!TW_IsThreadRangeHeaderOK(p, size)) return false;
    *out = ThreadRangeRes{p, size};
    return true;
}

std::vector<ThreadRangeId> TW_ListThreadRanges() {
    std::vector<ThreadRangeId> ids;
    for (const auto& [type, name] : TW_ListResources(ResLib::Threads)) {
        unsigned t, b;
        if (!ParseId(type, kRangeTypeBase + 1, kRangeTypeBase + kMaxCode, &t) ||
            !ParseId(name, 1, kMaxCode, &b))
            continue;
        ThreadRangeRes r;
        if (TW_GetThreadRangeRes(b, t - kRangeTypeBase, &r)) ids.push_back({b, t - kRangeTypeBase});
    }
    std::sort(ids.begin(), ids.end(), [](const ThreadRangeId& a, const ThreadRangeId& b) {
        return a.brand != b.brand ? a.brand < b.brand : a.type < b.type;
    });
    return ids;
}

std::size_t TW_CountThreadRangeRes(const ThreadRangeRes& range) {
    const std::size_t present = EntriesPresent(range);
    for (std::size_t i = 1; i <= present; ++i) {
        if (!IsBlank(Entry(range, i))) continue;
        if (i == present || IsBlank(Entry(range, i + 1))) return i - 1;
    }
    return present;
}

bool TW_GetThreadRangeResCatNo(const ThreadRangeRes& range, std::size_t i, char catNo[kCatNoChars]) {
    const std::uint8_t* e = Entry(range, i);
    if (!e) {
        std::memset(catNo, 0, kCatNoChars);
        return false;
    }
    std::memcpy(catNo, e, kCatNoChars);
    return true;
}

std::uint32_t TW_GetThreadRangeResCr(const ThreadRangeRes& range, std::size_t i) {
    const std::uint8_t* e = Entry(range, i);
    if (!e) return 0;
    return std::uint32_t(e[8]) | std::uint32_t(e[9]) << 8 | std::uint32_t(e[10]) << 16 |
           std::uint32_t(e[11]) << 24;
}
