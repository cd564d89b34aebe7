#include "app/thread_list.h"

#include <cctype>
#include <charconv>
#include <cstdio>

#include "app/chart_info.h"
#include "platform/string_ids.h"
#include "resources/library.h"
#include "resources/thread_ranges.h"

using nlohmann::json;

namespace {

constexpr unsigned kMaxCode = 255;

std::string Word(unsigned id) {
    std::string text;
    TW_LoadString(id, text);
    return text;
}

bool SameWord(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// A code 1–255 written as a number, or the first code whose word equals the text.
bool ParseCode(const std::string& text, unsigned wordBase, unsigned* code) {
    if (text.empty()) return false;
    unsigned v = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec == std::errc{} && end == text.data() + text.size()) {
        if (v < 1 || v > kMaxCode) return false;
        *code = v;
        return true;
    }
    for (unsigned c = 1; c <= kMaxCode; ++c) {
        if (SameWord(Word(wordBase + c), text)) {
            *code = c;
            return true;
        }
    }
    return false;
}

// A catalogue number read from a damaged library may hold control bytes; they must not reach a
// terminal as they are.
std::string Printable(const std::string& s) {
    std::string out = s;
    for (char& c : out)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
    return out;
}

std::string NameOr(const std::string& word, const char* kind, unsigned code) {
    return word.empty() ? std::string(kind) + " " + std::to_string(code) : word;
}

} // namespace

std::string ThreadBrandWord(unsigned brand) {
    return Word(IDS_BRAND_WORD_BASE + brand);
}
std::string ThreadTypeWord(unsigned type) {
    return Word(IDS_TYPE_WORD_BASE + type);
}

bool ParseThreadBrand(const std::string& text, unsigned* brand) {
    return ParseCode(text, IDS_BRAND_WORD_BASE, brand);
}
bool ParseThreadType(const std::string& text, unsigned* type) {
    return ParseCode(text, IDS_TYPE_WORD_BASE, type);
}

std::vector<ThreadRangeSummary> ListThreadRangeSummaries(unsigned brand, unsigned type) {
    std::vector<ThreadRangeSummary> out;
    for (const ThreadRangeId& id : TW_ListThreadRanges()) {
        if ((brand && id.brand != brand) || (type && id.type != type)) continue;
        ThreadRangeRes r;
        if (!TW_GetThreadRangeRes(id.brand, id.type, &r)) continue;
        out.push_back({id.brand, id.type, ThreadBrandWord(id.brand), ThreadTypeWord(id.type),
                       TW_CountThreadRangeRes(r)});
    }
    return out;
}

bool ReadThreadRangeEntries(unsigned brand, unsigned type, std::vector<ThreadRangeEntry>& entries) {
    entries.clear();
    ThreadRangeRes r;
    if (!TW_GetThreadRangeRes(brand, type, &r)) return false;
    const std::size_t n = TW_CountThreadRangeRes(r);
    entries.reserve(n);
    for (std::size_t i = 1; i <= n; ++i) {
        char catNo[kCatNoChars];
        TW_GetThreadRangeResCatNo(r, i, catNo);
        entries.push_back({CatNoText(catNo), TW_GetThreadRangeResCr(r, i)});
    }
    return true;
}

std::string ColorHex(std::uint32_t color) {
    char hex[8];
    std::snprintf(hex, sizeof hex, "#%02x%02x%02x", color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF);
    return hex;
}

json ThreadRangesToJson(const std::vector<ThreadRangeSummary>& ranges) {
    json list = json::array();
    for (const ThreadRangeSummary& r : ranges)
        list.push_back({{"brand", r.brand},
                        {"brandName", r.brandName},
                        {"type", r.type},
                        {"typeName", r.typeName},
                        {"count", r.count}});
    return json{{"ranges", list}};
}

std::string ThreadRangesToText(const std::vector<ThreadRangeSummary>& ranges) {
    std::string out = "Brand                  Type                                Threads\n";
    char line[256];
    for (const ThreadRangeSummary& r : ranges) {
        std::snprintf(line, sizeof line, "%3u  %-16s  %3u  %-30s  %6zu\n", r.brand,
                      NameOr(r.brandName, "brand", r.brand).c_str(), r.type,
                      NameOr(r.typeName, "type", r.type).c_str(), r.count);
        out += line;
    }
    return out;
}

json ThreadRangeToJson(unsigned brand, unsigned type, const std::vector<ThreadRangeEntry>& entries) {
    json list = json::array();
    for (const ThreadRangeEntry& e : entries)
        list.push_back({{"CatNo", e.catNo}, {"color", ColorHex(e.color)}});
    return json{{"brand", brand},
                {"brandName", ThreadBrandWord(brand)},
                {"type", type},
                {"typeName", ThreadTypeWord(type)},
                {"entries", list}};
}

std::string ThreadRangeToText(unsigned brand, unsigned type, const std::vector<ThreadRangeEntry>& entries) {
    std::string out = NameOr(ThreadBrandWord(brand), "brand", brand) + ", " +
                      NameOr(ThreadTypeWord(type), "type", type) + " (brand " + std::to_string(brand) +
                      ", type " + std::to_string(type) + "): " + std::to_string(entries.size()) +
                      " threads\n";
    for (const ThreadRangeEntry& e : entries) {
        std::string catNo = Printable(e.catNo);
        catNo.resize(kCatNoChars + 2, ' ');
        out += catNo + ColorHex(e.color) + "\n";
    }
    return out;
}
