// The thread ranges of the thread library described for people and for programs: which brands and
// types have ranges, and the catalogue numbers and colours of one range.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

struct ThreadRangeSummary {
    unsigned brand;
    unsigned type;
    std::string brandName;
    std::string typeName;
    std::size_t count;
};

struct ThreadRangeEntry {
    std::string catNo;   // at most 8 characters
    std::uint32_t color; // red in the low byte
};

// The brand's word (string 5000 + brand) and the type's word (string 6000 + type); "" when the
// language library has none.
std::string ThreadBrandWord(unsigned brand);
std::string ThreadTypeWord(unsigned type);
// A brand or type given as its number or as its word (without regard to case); false when it is
// neither a code from 1 to 255 nor a word of one.
bool ParseThreadBrand(const std::string& text, unsigned* brand);
bool ParseThreadType(const std::string& text, unsigned* type);

// Every range, ordered by brand and type; `brand` / `type` 0 means any.
std::vector<ThreadRangeSummary> ListThreadRangeSummaries(unsigned brand = 0, unsigned type = 0);
// The entries of one range; false when the library has no readable range of that brand and type.
bool ReadThreadRangeEntries(unsigned brand, unsigned type, std::vector<ThreadRangeEntry>& entries);

// "#rrggbb" of a colour with red in the low byte.
std::string ColorHex(std::uint32_t color);

nlohmann::json ThreadRangesToJson(const std::vector<ThreadRangeSummary>& ranges);
std::string ThreadRangesToText(const std::vector<ThreadRangeSummary>& ranges);
nlohmann::json ThreadRangeToJson(unsigned brand, unsigned type, const std::vector<ThreadRangeEntry>& entries);
std::string ThreadRangeToText(unsigned brand, unsigned type, const std::vector<ThreadRangeEntry>& entries);
