// The thread range resources of the thread library, read in place: which brands and types have
// ranges, and the entries of one range.
//
// A range resource is a 52-byte header (maker "BrindleWorksLtd", version, "LIB File", two words
// 200) followed by 12-byte library threads (CatNo char[8], red, green, blue, 0) and blank threads
// at the end. Every read is bounded by the resource's size, so a damaged resource reads short
// rather than past its end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

constexpr std::size_t kThreadRangeHeaderBytes = 52;
constexpr std::size_t kLibThreadBytes = 12;
constexpr std::size_t kCatNoChars = 8;

// A range resource's bytes as found in the library (not owned).
struct ThreadRangeRes {
    const std::uint8_t* bytes = nullptr;
    std::size_t size = 0;
};

struct ThreadRangeId {
    unsigned brand;
    unsigned type;
};

// Whether the bytes begin with a range header of ours (maker and "LIB File").
bool TW_IsThreadRangeHeaderOK(const std::uint8_t* bytes, std::size_t size);
// The plain (untoned) range of a brand and type; false when the library has none or its header is
// damaged.
bool TW_GetThreadRangeRes(unsigned brand, unsigned type, ThreadRangeRes* out);
// The brands and types whose range can be read, ordered by brand, then type.
std::vector<ThreadRangeId> TW_ListThreadRanges();

// The entries before the first two consecutive blank threads (blank: first CatNo byte and the four
// colour bytes 0), so a single blank thread inside a range counts. The end of the resource ends
// the range as well; a blank last thread with nothing after it is taken as the terminator.
std::size_t TW_CountThreadRangeRes(const ThreadRangeRes& range);
// Entry i (from 1): its 8 CatNo bytes, not necessarily NUL-terminated; false (and 8 NULs) when i
// is outside the resource.
bool TW_GetThreadRangeResCatNo(const ThreadRangeRes& range, std::size_t i, char catNo[kCatNoChars]);
// Entry i's colour as a 32-bit value with red in the low byte; 0 when i is 0 or outside the
// resource.
std::uint32_t TW_GetThreadRangeResCr(const ThreadRangeRes& range, std::size_t i);
