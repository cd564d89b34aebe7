// Reducing the test key: unused candidates out, flesh tones favoured, the fewest-cell candidates
// merged into their nearest neighbours until the wanted number or coverage is reached.
#include <algorithm>
#include <cstring>

#include "convert/autoconvert.h"
#include "convert/colour.h"

namespace {

// Too-close thresholds of CullTestKeyEntriesThatAreTooClose.
constexpr std::uint32_t kTooCloseDistance = 10;
constexpr std::uint32_t kTooCloseFleshDistance = 1;

// Entry `gone` leaves the key and its cells go to entry `into` (0-based).
void MergeTestKeyEntry(KEYENTRY* testKey, int gone, int into) {
    KEYENTRY& g = testKey[gone];
    KEYENTRY& k = testKey[into];
    TkSetQty(k, std::int64_t{TkQty(k)} + TkQty(g));
    TkSetQty(g, 0);
    g.hSym4 = kTkRemoved;
    g.hSym5 = static_cast<std::uint32_t>(into + 1);
}

} // namespace

void CullTestKey(KEYENTRY* testKey, int count) {
    for (int i = 0; i < count; ++i) {
        KEYENTRY& e = testKey[i];
        if (TkQty(e) == 0 && TkState(e) != kTkFixed) {
            e.hSym4 = kTkRemoved;
            e.hSym5 = 0;
        }
    }
}

void FavourFleshTones(KEYENTRY* testKey, int count, int fleshColor) {
    for (int i = 0; i < count; ++i) {
        KEYENTRY& e = testKey[i];
        const std::int64_t q = TkQty(e);
        TkSetQty(e, IsFleshTone(fleshColor, e.crColor) ? q * 10 : (q + 1) / 2);
    }
}

bool ReduceTestKey(KEYENTRY* testKey, int count) {
    int smallest = -1;
    for (int i = 0; i < count; ++i)
        if (TkState(testKey[i]) == kTkCandidate &&
            (smallest < 0 || TkQty(testKey[i]) < TkQty(testKey[smallest])))
            smallest = i;
    if (smallest < 0) return false;
    testKey[smallest].hSym4 = kTkRemoved;
    const int into = GetClosestTestKeyColor(testKey, count, testKey[smallest].crColor);
    if (into == 0) {
        // It was the last entry: nothing could absorb it, so it stays and the reduction ends.
        testKey[smallest].hSym4 = kTkCandidate;
        return false;
    }
    MergeTestKeyEntry(testKey, smallest, into - 1);
    return true;
}

void CullTestKeyEntriesThatAreTooClose(KEYENTRY* testKey, int count, int fleshColor) {
    for (int i = 0; i < count; ++i) {
        if (TkState(testKey[i]) == kTkRemoved) continue;
        for (int j = i + 1; j < count; ++j) {
            if (TkState(testKey[j]) == kTkRemoved) continue;
            const KEYENTRY& a = testKey[i];
            const KEYENTRY& b = testKey[j];
            const std::uint32_t d = GetColorDifference(a.crColor, b.crColor);
            int gone, stays;
            if (TkQty(a) <= TkQty(b) && TkState(a) == kTkCandidate) {
                gone = i;
                stays = j;
            } else if (TkQty(b) <= TkQty(a) && TkState(b) == kTkCandidate) {
                gone = j;
                stays = i;
            } else {
                continue;
            }
            const bool flesh = fleshColor != 0 && IsFleshTone(fleshColor, testKey[gone].crColor);
            if (d > (flesh ? kTooCloseFleshDistance : kTooCloseDistance)) continue;
            MergeTestKeyEntry(testKey, gone, stays);
            break; // at most one merge for each i
        }
    }
}

void ReduceTestKeyByPalSize(KEYENTRY* testKey, int count, const PCI& pci, std::uint64_t chartCells) {
    std::uint64_t divisor = 0;
    switch (pci.wPalSize) {
    case 1:
        divisor = 50;
        break;
    case 2:
        divisor = 100;
        break;
    case 3:
        divisor = 400;
        break;
    default:
        break;
    }
    if (divisor) {
        const std::int64_t limit = static_cast<std::int64_t>(chartCells / divisor + 1);
        while (GetSmallestTestKeyQty(testKey, count) < limit)
            if (!ReduceTestKey(testKey, count)) break;
        return;
    }
    const int wanted = pci.wColors;
    while (GetTestKeyQtyUsed(testKey, count) > 2 * wanted)
        if (!ReduceTestKey(testKey, count)) break;
    if (GetTestKeyQtyUsed(testKey, count) > wanted)
        CullTestKeyEntriesThatAreTooClose(testKey, count, pci.wFleshColor);
    while (GetTestKeyQtyUsed(testKey, count) > wanted)
        if (!ReduceTestKey(testKey, count)) break;
}

void MinimiseTestKey(int* count, HGLOBAL testKey) {
    if (!count) return;
    int kept = 0;
    {
        GlobalLockGuard<KEYENTRY> key(testKey);
        if (!key) {
            *count = 0;
            return;
        }
        const int n = std::min<int>(*count, static_cast<int>(key.count()));
        for (int i = 0; i < n; ++i)
            if (TkState(key[std::size_t(i)]) != kTkRemoved) key[std::size_t(kept++)] = key[std::size_t(i)];
        // Compacting in place needs no new memory, so this step cannot fail; the space freed is
        // cleared as a fresh block would be.
        std::memset(static_cast<void*>(key.get() + kept), 0,
                    (key.count() - std::size_t(kept)) * sizeof(KEYENTRY));
    }
    GlobalReAlloc(testKey, sizeof(KEYENTRY) * static_cast<std::size_t>(kept + 1), GMEM_MOVEABLE);
    *count = kept;
}
