// The transfer of a finished conversion into the chart: the chosen threads join the key with new
// symbols, the assigned cells become stitches, threads named twice are merged, and the chart takes
// the conversion's threads and material as its defaults.
#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "convert/autoconvert.h"
#include "platform/messages.h"
#include "platform/string_ids.h"
#include "threads/key.h"
#include "threads/key_order.h"
#include "threads/key_symbols.h"
#include "threads/thread_lib.h"

namespace {

std::size_t GridCells(const TWCHEADER* h) {
    return static_cast<std::size_t>(h->wWidth) * h->wHeight;
}

// How many entries the key would hold once the test key is added and threads named twice are
// merged (the merge keeps the first of each group). -1 when memory is short.
int KeyCountAfterMerge(const TWCHEADER* h, const KEYENTRY* testKey, int count) {
    try {
        std::vector<KEYENTRY> all;
        const int old = GetKeyCount(h);
        all.reserve(static_cast<std::size_t>(old + count));
        if (old) {
            GlobalLockGuard<const KEYENTRY> key(h->hKey);
            all.insert(all.end(), key.get(), key.get() + old);
        }
        all.insert(all.end(), testKey, testKey + count);
        std::vector<char> dup(all.size(), 0);
        int distinct = 0;
        for (std::size_t i = 0; i < all.size(); ++i) {
            if (dup[i]) continue;
            ++distinct;
            for (std::size_t j = i + 1; j < all.size(); ++j)
                if (!dup[j] && AreThreadsSame(all[i], all[j])) dup[j] = 1;
        }
        return distinct;
    } catch (const std::bad_alloc&) {
        return -1;
    }
}

// What the transfer changes before the point where it can no longer be taken back.
struct KeyBefore {
    std::uint16_t nKey;
    HGLOBAL hKey;
    std::size_t bytes;
};

void RestoreKey(TWCHEADER* h, const KeyBefore& before) {
    if (!before.hKey) {
        if (h->hKey) GlobalFree(h->hKey);
        h->hKey = 0;
    } else {
        GlobalReAlloc(h->hKey, before.bytes, GMEM_MOVEABLE);
    }
    h->nKey = before.nKey;
}

void RemoveTestStitches(TWCHEADER* h, const std::uint16_t* cellMap, int offset) {
    GlobalLockGuard<std::uint16_t> grid(h->hStitches);
    const std::size_t cells = std::min(grid.count(), GridCells(h));
    for (std::size_t i = 0; i < cells; ++i) {
        const int v = cellMap[i] & kCellKeyMask;
        if (v && grid[i] == offset + v) grid[i] = 0;
    }
}

} // namespace

bool AddTestKeyToChartKey(TWCHEADER* h, const KEYENTRY* testKey, int count) {
    if (count <= 0) return true;
    if (h->nKey && !h->hKey) return false;
    const int old = GetKeyCount(h);
    const std::size_t entries = static_cast<std::size_t>(old + count);
    if (h->hKey) {
        if (!GlobalReAlloc(h->hKey, (entries + 1) * sizeof(KEYENTRY), GMEM_MOVEABLE | GMEM_ZEROINIT))
            return false;
    } else {
        h->hKey = GlobalAlloc(GHND, entries * sizeof(KEYENTRY));
        if (!h->hKey) return false;
    }
    h->nKey = static_cast<std::uint16_t>(old);
    for (int i = 0; i < count; ++i) {
        KEYENTRY e = testKey[i];
        // The search sees the entries added so far, so every new entry gets its own symbol.
        e.wSym = static_cast<std::uint16_t>(GetNextUnusedSym(h, 0));
        e.hSym1 = e.hSym2 = e.hSym3 = e.hSym4 = e.hSym5 = 0;
        {
            GlobalLockGuard<KEYENTRY> key(h->hKey);
            key[std::size_t(old + i)] = e;
        }
        ++h->nKey;
    }
    return true;
}

void AddTestStitchesToChartStitches(TWCHEADER* h, const std::uint16_t* cellMap, int offset) {
    GlobalLockGuard<std::uint16_t> grid(h->hStitches);
    const std::size_t cells = std::min(grid.count(), GridCells(h));
    for (std::size_t i = 0; i < cells; ++i) {
        const int v = cellMap[i] & kCellKeyMask;
        if (grid[i] == 0 && v) grid[i] = static_cast<std::uint16_t>(offset + v);
    }
}

void acSetThreads(TWCHEADER* h, const PCI& pci) {
    h->cThreadType = static_cast<std::uint8_t>(pci.wThreadType);
    h->cThreadBrand = static_cast<std::uint8_t>(pci.wThreadBrand);
    // The header has no stitch-style field: each new key entry carries the conversion's style.
    h->cMaterial = static_cast<std::uint8_t>(pci.wMaterialType);
    h->cReserved235 = static_cast<std::uint8_t>(pci.wMaterialBrand); // the material brand byte
    std::memset(h->szMaterialColor, 0, sizeof h->szMaterialColor);
    std::memcpy(
        h->szMaterialColor, pci.szMaterialCatNo,
        strnlen(pci.szMaterialCatNo, std::min(sizeof pci.szMaterialCatNo, sizeof h->szMaterialColor - 1)));
    h->crBackground = pci.crMaterial;
}

bool TransferTestChartToChart(HWND owner, TWCHEADER* h, const PCI& pci, const std::uint16_t* cellMap,
                              const KEYENTRY* testKey, int count) {
    const int offset = GetKeyCount(h);
    const int after = KeyCountAfterMerge(h, testKey, count);
    if (after < 0) return false;
    if (after > kMaxKeyEntries) {
        twMessageBoxNum(owner, IDS_NO_MEMORY_ITEMS, MB_OK | MB_ICONWARNING);
        return false;
    }
    const KeyBefore before{h->nKey, h->hKey, h->hKey ? GlobalSize(h->hKey) : 0};
    if (!AddTestKeyToChartKey(h, testKey, count)) {
        RestoreKey(h, before);
        return false;
    }
    if (!SetAbortInc(3, 20)) {
        RestoreKey(h, before);
        return false;
    }
    AddTestStitchesToChartStitches(h, cellMap, offset);
    if (!SetAbortInc(3, 40)) {
        RemoveTestStitches(h, cellMap, offset);
        RestoreKey(h, before);
        return false;
    }
    // From here the chart is complete and consistent; a cancel arriving now would only leave it
    // half tidied, so the last two reports just move the bar.
    MergeCommomPltColors(h);
    SetAbortInc(3, 60);
    acSetThreads(h, pci);
    SetAbortInc(3, 100);
    return true;
}
