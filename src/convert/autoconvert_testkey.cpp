// The test key: building it from thread ranges and the chart key, and the searches over it.
#include <cstdlib>
#include <limits>

#include "convert/autoconvert.h"
#include "convert/colour.h"
#include "threads/key.h"
#include "threads/thread_lib.h"

namespace {

// Test key indices travel in the 12 key bits of a cell value.
constexpr int kMaxTestKeyEntries = kCellKeyMask;

// Grows the test key by `more` zero-filled entries; the count is left to the caller.
bool GrowTestKey(HGLOBAL* testKey, int count, int more) {
    const std::size_t bytes = sizeof(KEYENTRY) * static_cast<std::size_t>(count + more);
    if (!*testKey) {
        *testKey = GlobalAlloc(GHND, bytes);
        return *testKey != 0;
    }
    if (GlobalSize(*testKey) >= bytes) return true;
    return GlobalReAlloc(*testKey, bytes, GMEM_MOVEABLE | GMEM_ZEROINIT) != 0;
}

} // namespace

bool pcGetToneHL(int tone, float* hue, float* saturation) {
    if (tone == 1) {
        *hue = 30;
        *saturation = 60;
        return true;
    }
    if (tone == 2) {
        *hue = 0;
        *saturation = 0;
        return true;
    }
    return false;
}

bool pcAddThreadsInLibToTest(int* count, HGLOBAL* testKey, int threadType, int threadBrand, int tone,
                             int stitchStyle) {
    if (!count || !testKey || *count < 0) return false;
    HGLOBAL range = twLoadThreadRangeTone(threadBrand, threadType, tone);
    if (!range) return false;
    const int n = CountThreadResourceEntries(range);
    bool ok = n > 0 && *count + n <= kMaxTestKeyEntries && GrowTestKey(testKey, *count, n);
    if (ok) {
        GlobalLockGuard<KEYENTRY> key(*testKey);
        for (int i = 1; i <= n; ++i) {
            KEYENTRY e{};
            e.Thread.cType = static_cast<std::uint8_t>(threadType);
            e.Thread.cBrand = static_cast<std::uint8_t>(threadBrand);
            GetThreadResourceEntryCatNo(range, i, e.Thread.CatNo);
            const COLORREF c = GetThreadResourceEntryCr(range, i);
            e.crColor = RGB(GetRValue(c), GetGValue(c), GetBValue(c));
            e.crSymNo = 1;
            e.SymStyle = 1;
            e.cStitchStyle = static_cast<std::uint8_t>(stitchStyle);
            e.hSym4 = kTkCandidate;
            key[std::size_t(*count + i - 1)] = e;
        }
        *count += n;
    }
    GlobalFree(range);
    return ok;
}

bool pcGetAllKeyEntries(const TWCHEADER* h, int* count, HGLOBAL* testKey, bool allFixed) {
    if (!h || !count || !testKey || *count < 0) return false;
    const int n = GetKeyCount(h);
    if (n <= 0 || *count + n > kMaxTestKeyEntries || !GrowTestKey(testKey, *count, n)) return false;
    GlobalLockGuard<const KEYENTRY> src(h->hKey);
    GlobalLockGuard<KEYENTRY> key(*testKey);
    if (!src || !key) return false;
    for (int i = 0; i < n; ++i) {
        const KEYENTRY& k = src[std::size_t(i)];
        KEYENTRY e{};
        e.Thread = k.Thread;
        e.crColor = k.crColor;
        e.wSym = k.wSym;
        e.crSymNo = k.crSymNo;
        e.SymStyle = k.SymStyle;
        e.BsStyle = k.BsStyle;
        e.cStitchStyle = k.cStitchStyle;
        e.cBsOptions = k.cBsOptions;
        e.FrenchKnotStyle = k.FrenchKnotStyle;
        e.hSym4 = allFixed ? kTkFixed : kTkCandidate;
        key[std::size_t(*count + i)] = e;
    }
    *count += n;
    return true;
}

int twMarkFleshColorsInTestKey(KEYENTRY* testKey, int count, int fleshColor) {
    int flagged = 0;
    for (int i = 0; i < count; ++i) {
        const bool flesh = IsFleshTone(fleshColor, testKey[i].crColor);
        testKey[i].hSym2 = flesh ? 1 : 0;
        flagged += flesh;
    }
    return flagged;
}

bool twGetPcKey(const PCI& pci, const TWCHEADER* h, int* count, HGLOBAL* testKey) {
    *count = 0;
    *testKey = 0;
    const int type = pci.wThreadType & 0xFF, brand = pci.wThreadBrand & 0xFF;
    const int style = pci.wStitchStyle & 0xFF;
    if (pci.wTone != 0) {
        // Monochrome: the tone's range alone, and no flesh flags.
        pcAddThreadsInLibToTest(count, testKey, type, brand, pci.wTone, style);
        return *count != 0 && *testKey != 0;
    }
    if (pci.wPalChoice == 0) {
        pcAddThreadsInLibToTest(count, testKey, type, brand, 0, style);
    } else {
        pcGetAllKeyEntries(h, count, testKey, true);
        if (GetKeyCount(h) < pci.wColors) pcAddThreadsInLibToTest(count, testKey, type, brand, 0, style);
    }
    if (*count == 0 || *testKey == 0) return false;
    GlobalLockGuard<KEYENTRY> key(*testKey);
    if (!key) return false;
    twMarkFleshColorsInTestKey(key.get(), *count, pci.wFleshColor);
    return true;
}

// ---- searches -----------------------------------------------------------------------------------

int GetClosestTestKeyColor(const KEYENTRY* testKey, int count, COLORREF colour) {
    std::uint32_t best = kTkNoDistance;
    int found = 0;
    for (int i = 0; i < count; ++i) {
        if (TkState(testKey[i]) == kTkRemoved) continue;
        const std::uint32_t d = GetColorDifference(testKey[i].crColor, colour);
        if (d < best) {
            best = d;
            found = i + 1;
        }
    }
    return found;
}

int GetClosestTestKeyFlesh(const KEYENTRY* testKey, int count, COLORREF colour) {
    std::uint32_t best = kTkNoDistance;
    int found = 0;
    for (int i = 0; i < count; ++i) {
        if (TkState(testKey[i]) == kTkRemoved || !TkFlesh(testKey[i])) continue;
        const std::uint32_t d = GetColorDifference(testKey[i].crColor, colour);
        if (d < best) {
            best = d;
            found = i + 1;
        }
    }
    return found ? found : GetClosestTestKeyColor(testKey, count, colour);
}

int GetClosestTestKeyGray(const KEYENTRY* testKey, int count, COLORREF colour) {
    const int grey = COLORREFtoGREY(colour);
    int best = 256, found = 0;
    for (int i = 0; i < count; ++i) {
        if (TkState(testKey[i]) == kTkRemoved) continue;
        const int d = std::abs(COLORREFtoGREY(testKey[i].crColor) - grey);
        if (d < best) {
            best = d;
            found = i + 1;
        }
    }
    return found;
}

std::int32_t GetSmallestTestKeyQty(const KEYENTRY* testKey, int count) {
    std::int32_t smallest = std::numeric_limits<std::int32_t>::max();
    for (int i = 0; i < count; ++i)
        if (TkState(testKey[i]) == kTkCandidate && TkQty(testKey[i]) < smallest) smallest = TkQty(testKey[i]);
    return smallest;
}

int GetTestKeyQtyUsed(const KEYENTRY* testKey, int count) {
    int used = 0;
    for (int i = 0; i < count; ++i) used += TkState(testKey[i]) != kTkRemoved;
    return used;
}
