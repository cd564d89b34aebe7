// The shared mechanics of the chart's record lists: a count in the header, a block of records and
// the grow operation that resizes the block to the count. Private to the chart folder.
//
// A damaged chart may claim more records than its block holds, so every access goes through
// Count(), which never exceeds the records really present.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "chart/document.h"

namespace item_lists {

template <typename T> struct ListDesc {
    HGLOBAL TWCHEADER::*slot;
    std::uint16_t TWCHEADER::*count;
    int (*resize)(TWCHEADER*);
};

inline const ListDesc<BACKSTITCH> kBackstitches{&TWCHEADER::hBackstitches, &TWCHEADER::nBackstitches,
                                                twReAllocBackstitch};
inline const ListDesc<EXTRASTITCH> kExtraStitches{&TWCHEADER::hExtrastitches, &TWCHEADER::nExtrastitches,
                                                  twReAllocExtraStitch};
inline const ListDesc<BORDITEM> kBorders{&TWCHEADER::hBorders, &TWCHEADER::nBorders, twReAllocBorder};
inline const ListDesc<BORDITEM> kCenterMarks{&TWCHEADER::hCentermarks, &TWCHEADER::nCentermarks,
                                             twReAllocCenterMark};
inline const ListDesc<BORDITEM> kLabels{&TWCHEADER::hLabels, &TWCHEADER::nLabels, twReAllocLabel};
inline const ListDesc<TEXTITEM> kTexts{&TWCHEADER::hText, &TWCHEADER::nText, ReAllocText};
inline const ListDesc<IMPORTLINK> kImports{&TWCHEADER::hImports, &TWCHEADER::nImports, ReAllocImports};

template <typename T> std::size_t Count(const TWCHEADER* h, const ListDesc<T>& list) {
    HGLOBAL block = h->*list.slot;
    if (!block) return 0;
    return std::min<std::size_t>(h->*list.count, GlobalSize(block) / sizeof(T));
}

// The caller checks the index against Count().
template <typename T> T Read(const TWCHEADER* h, const ListDesc<T>& list, std::size_t index) {
    GlobalLockGuard<const T> records(h->*list.slot);
    return records[index];
}

template <typename T> void Write(TWCHEADER* h, const ListDesc<T>& list, std::size_t index, const T& rec) {
    GlobalLockGuard<T> records(h->*list.slot);
    records[index] = rec;
}

// Appends `n` records at once; when the list cannot grow (or would pass 65535 records) it is left
// as it was and 0 returned.
template <typename T> int Append(TWCHEADER* h, const ListDesc<T>& list, const T* recs, std::size_t n) {
    const std::size_t have = Count(h, list);
    if (have + n > kMaxListCount) return 0;
    h->*list.count = static_cast<std::uint16_t>(have + n);
    if (!list.resize(h)) {
        h->*list.count = static_cast<std::uint16_t>(have);
        return 0;
    }
    GlobalLockGuard<T> records(h->*list.slot);
    for (std::size_t i = 0; i < n; ++i) records[have + i] = recs[i];
    return 1;
}

// Removes the record at `index`, closing the gap, and shrinks the block.
template <typename T> int DeleteAt(TWCHEADER* h, const ListDesc<T>& list, int index) {
    if (!h || index < 0) return 0;
    const std::size_t n = Count(h, list);
    const std::size_t at = static_cast<std::size_t>(index);
    if (at >= n) return 0;
    {
        GlobalLockGuard<T> records(h->*list.slot);
        std::memmove(&records[at], &records[at + 1], (n - at - 1) * sizeof(T));
        std::memset(&records[n - 1], 0, sizeof(T));
    }
    h->*list.count = static_cast<std::uint16_t>(n - 1);
    // A failed shrink leaves a larger block than needed, which is harmless.
    list.resize(h);
    return 1;
}

// Keeps the records `keep` accepts (it may also repair them), in their order, in one pass and one
// resize: deleting one by one would cost a move and a reallocation per record. Returns the number
// of records dropped, counting any the header claimed but the block did not hold.
template <typename T, typename Keep> int Cull(TWCHEADER* h, const ListDesc<T>& list, Keep keep) {
    const std::size_t n = Count(h, list);
    const std::size_t counted = h->*list.count;
    std::size_t kept = 0;
    if (n) {
        GlobalLockGuard<T> records(h->*list.slot);
        for (std::size_t i = 0; i < n; ++i) {
            T rec = records[i];
            if (keep(rec)) records[kept++] = rec;
        }
        if (kept < n) std::memset(&records[kept], 0, (n - kept) * sizeof(T));
    }
    h->*list.count = static_cast<std::uint16_t>(kept);
    if (kept < counted && h->*list.slot) list.resize(h);
    return static_cast<int>(counted - kept);
}

} // namespace item_lists
