#include "threads/counts.h"

#include "chart/document.h"
#include "platform/messages.h"
#include "threads/counts_lists.h"

using counts_detail::AnyRecord;
using counts_detail::ForEachCell;
using counts_detail::ForEachRecord;
using counts_detail::IsFullStitchOf;

namespace {

bool IsKeyEntryNo(const TWCHEADER* h, int n) {
    if (h && n >= 1 && n <= h->nKey) return true;
    MB_Error(232);
    return false;
}

int UsedEntries(HGLOBAL hCounts, unsigned nKey) {
    if (!hCounts) return 0;
    GlobalLockGuard<const std::uint32_t> counts(hCounts);
    int used = 0;
    for (unsigned i = 0; i < nKey && i < counts.count(); ++i)
        if (counts[i]) ++used;
    return used;
}

std::uint32_t CountExtraKind(const TWCHEADER* h, int n, std::int16_t kind) {
    if (!IsKeyEntryNo(h, n)) return 0;
    std::uint32_t c = 0;
    ForEachRecord<EXTRASTITCH>(h->hExtrastitches, h->nExtrastitches, [&](const EXTRASTITCH& e) {
        if (e.Kind == kind && e.wKeyNo == n) ++c;
    });
    return c;
}

} // namespace

HGLOBAL twCountFrenchKnots(const TWCHEADER* h) {
    if (!h || h->nKey == 0) return 0;
    HGLOBAL hCounts = twAllocCount(h);
    if (!hCounts) return 0;
    GlobalLockGuard<std::uint32_t> counts(hCounts);
    const unsigned nKey = h->nKey;
    ForEachRecord<EXTRASTITCH>(h->hExtrastitches, h->nExtrastitches, [&](const EXTRASTITCH& e) {
        if (e.Kind == kExtraFrenchKnot && e.wKeyNo >= 1 && e.wKeyNo <= nKey) ++counts[e.wKeyNo - 1];
    });
    return hCounts;
}

std::uint32_t CountKeyEntryInChart(const TWCHEADER* h, int n) {
    if (!IsKeyEntryNo(h, n)) return 0;
    HGLOBAL hCounts = twCountStitches(h);
    if (!hCounts) return 0;
    std::uint32_t c = 0;
    {
        GlobalLockGuard<const std::uint32_t> counts(hCounts);
        if (static_cast<std::size_t>(n) <= counts.count()) c = counts[n - 1];
    }
    twFreeCount(&hCounts);
    return c;
}

int IsKeyEntryInChart(const TWCHEADER* h, int n) {
    if (!IsKeyEntryNo(h, n)) return 0;
    if (h->hStitches && h->wHeight) {
        GlobalLockGuard<const std::int16_t> grid(h->hStitches);
        const std::size_t cells = std::min<std::size_t>(std::size_t{h->wWidth} * h->wHeight, grid.count());
        for (std::size_t i = 0; i < cells; ++i)
            if (grid[i] == n) return 1;
    }
    if (AnyRecord<HALFSTITCH>(h->hHalfstitches, h->nHalfstitches, [&](const HALFSTITCH& s) {
            return s.KeyNo[0] == n || s.KeyNo[1] == n || s.KeyNo[2] == n || s.KeyNo[3] == n;
        }))
        return 1;
    if (AnyRecord<BACKSTITCH>(h->hBackstitches, h->nBackstitches,
                              [&](const BACKSTITCH& b) { return b.wKeyNo == n; }))
        return 1;
    if (AnyRecord<EXTRASTITCH>(h->hExtrastitches, h->nExtrastitches,
                               [&](const EXTRASTITCH& e) { return e.wKeyNo == n; }))
        return 1;
    return 0;
}

int GetKeyUsedNo(const TWCHEADER* h) {
    HGLOBAL hCounts = twCountStitches(h);
    int used = UsedEntries(hCounts, h ? h->nKey : 0);
    twFreeCount(&hCounts);
    return used;
}

int GetFrenchKnotKeyUsedNo(const TWCHEADER* h) {
    HGLOBAL hCounts = twCountFrenchKnots(h);
    int used = UsedEntries(hCounts, h ? h->nKey : 0);
    twFreeCount(&hCounts);
    return used;
}

std::uint32_t CountFullstitchKeyEntry(const TWCHEADER* h, int n) {
    if (!IsKeyEntryNo(h, n)) return 0;
    std::uint32_t c = 0;
    ForEachCell(h, [&](std::int32_t, std::int32_t, std::int16_t v) {
        if ((static_cast<std::uint16_t>(v) & kCellKeyMask) == n) ++c;
    });
    return c;
}

std::uint32_t CountHalfstitchKeyEntry(const TWCHEADER* h, int n) {
    if (!IsKeyEntryNo(h, n)) return 0;
    std::uint32_t c = 0;
    ForEachRecord<HALFSTITCH>(h->hHalfstitches, h->nHalfstitches, [&](const HALFSTITCH& s) {
        for (std::uint16_t k : s.KeyNo)
            if (k == n) ++c;
    });
    return c;
}

std::uint32_t CountOffsetStitchKeyEntry(const TWCHEADER* h, int n) {
    return CountExtraKind(h, n, kExtraOffsetStitch);
}

std::uint32_t CountFrenchKnotKeyEntry(const TWCHEADER* h, int n) {
    return CountExtraKind(h, n, kExtraFrenchKnot);
}

std::uint32_t CountBackstitchKeyEntry(const TWCHEADER* h, int n) {
    if (!IsKeyEntryNo(h, n)) return 0;
    std::uint32_t c = 0;
    ForEachRecord<BACKSTITCH>(h->hBackstitches, h->nBackstitches, [&](const BACKSTITCH& b) {
        if (b.wKeyNo == n) ++c;
    });
    return c;
}

std::uint32_t CountNormalStitchesKeyEntry(const TWCHEADER* h, int n) {
    if (!IsKeyEntryNo(h, n)) return 0;
    return CountFullstitchKeyEntry(h, n) + CountHalfstitchKeyEntry(h, n) + CountOffsetStitchKeyEntry(h, n);
}
