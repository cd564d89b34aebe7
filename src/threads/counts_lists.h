// Read-only walks over a chart's grid and lists for the counting code.
//
// A chart that has not been culled (one just read, one being saved) may carry counts larger than
// its blocks, so every walk stops at whichever is smaller.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "chart/records.h"
#include "platform/memory.h"

namespace counts_detail {

// Calls fn(x, y, value) for every cell of the grid.
template <typename Fn> void ForEachCell(const TWCHEADER* h, Fn fn) {
    if (!h || !h->hStitches || h->wHeight == 0) return;
    GlobalLockGuard<const std::int16_t> grid(h->hStitches);
    if (!grid) return;
    const std::size_t height = h->wHeight;
    const std::size_t cells = std::min<std::size_t>(std::size_t{h->wWidth} * height, grid.count());
    for (std::size_t i = 0; i < cells; ++i)
        fn(static_cast<std::int32_t>(i / height), static_cast<std::int32_t>(i % height), grid[i]);
}

// Calls fn(record) for every record of a list block.
template <typename T, typename Fn> void ForEachRecord(HGLOBAL block, std::size_t count, Fn fn) {
    if (!block || count == 0) return;
    GlobalLockGuard<const T> list(block);
    if (!list) return;
    const std::size_t n = std::min(count, list.count());
    for (std::size_t i = 0; i < n; ++i) fn(list[i]);
}

// Like ForEachRecord, but fn returns true to stop; returns whether it stopped.
template <typename T, typename Fn> bool AnyRecord(HGLOBAL block, std::size_t count, Fn fn) {
    if (!block || count == 0) return false;
    GlobalLockGuard<const T> list(block);
    if (!list) return false;
    const std::size_t n = std::min(count, list.count());
    for (std::size_t i = 0; i < n; ++i)
        if (fn(list[i])) return true;
    return false;
}

// A full stitch of a key entry: a positive cell value within the key (cells with stitch-kind bits
// are above any key entry number).
inline bool IsFullStitchOf(std::int16_t v, unsigned nKey) {
    return v > 0 && static_cast<unsigned>(v) <= nKey;
}

} // namespace counts_detail
