#include <algorithm>

#include "chart/document.h"
#include "platform/messages.h"

HGLOBAL twAllocCount(const TWCHEADER* h) {
    HGLOBAL counts = GlobalAlloc(GHND, std::max<std::size_t>(h ? h->nKey : 0, 1) * sizeof(std::uint32_t));
    if (!counts) MB_Error(233);
    return counts;
}

void twFreeCount(HGLOBAL* counts) {
    if (counts && *counts) *counts = GlobalFree(*counts);
}

HGLOBAL twCountStitches(const TWCHEADER* h) {
    if (!h || h->nKey == 0) return 0;
    HGLOBAL hCounts = twAllocCount(h);
    if (!hCounts) return 0;
    GlobalLockGuard<std::uint32_t> counts(hCounts);
    const unsigned nKey = h->nKey;
    // Every reference is checked against the key: a chart that has not been culled (a file being
    // saved, one just read) may name entries it does not have.
    auto add = [&](unsigned k) {
        if (k >= 1 && k <= nKey) ++counts[k - 1];
    };
    if (h->hStitches) {
        GlobalLockGuard<const std::int16_t> grid(h->hStitches);
        std::size_t cells = std::min<std::size_t>(std::size_t{h->wWidth} * h->wHeight, grid.count());
        const std::int16_t* g = grid.get();
        for (std::size_t i = 0; i < cells; ++i) {
            int v = g[i];
            if (v > 0 && static_cast<unsigned>(v) <= nKey) add(static_cast<unsigned>(v) & kCellKeyMask);
        }
    }
    if (h->hHalfstitches) {
        GlobalLockGuard<const HALFSTITCH> items(h->hHalfstitches);
        std::size_t n = std::min<std::size_t>(h->nHalfstitches, items.count());
        for (std::size_t i = 0; i < n; ++i)
            for (int part = 0; part < 4; ++part)
                if (items[i].KeyNo[part]) add(items[i].KeyNo[part]);
    }
    if (h->hBackstitches) {
        GlobalLockGuard<const BACKSTITCH> lines(h->hBackstitches);
        std::size_t n = std::min<std::size_t>(h->nBackstitches, lines.count());
        for (std::size_t i = 0; i < n; ++i) add(lines[i].wKeyNo);
    }
    if (h->hExtrastitches) {
        GlobalLockGuard<const EXTRASTITCH> extras(h->hExtrastitches);
        std::size_t n = std::min<std::size_t>(h->nExtrastitches, extras.count());
        for (std::size_t i = 0; i < n; ++i) add(extras[i].wKeyNo);
    }
    return hCounts;
}
