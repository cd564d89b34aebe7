#include "threads/key_order.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <numeric>
#include <vector>

#include "chart/document.h"
#include "convert/colour.h"
#include "platform/messages.h"
#include "platform/string_ids.h"
#include "threads/key.h"
#include "threads/key_transfer.h"
#include "threads/thread_lib.h"

namespace {

char Upper(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}
bool IsLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
// Other characters, then digits, then letters.
int CharClass(char c) {
    return IsDigit(c) ? 1 : IsLetter(c) ? 2 : 0;
}

std::uint32_t ReadNumber(const char* s, std::size_t at, std::size_t len) {
    std::uint32_t v = 0;
    for (; at < len && IsDigit(s[at]); ++at) v = v * 10 + static_cast<std::uint32_t>(s[at] - '0');
    return v;
}

// Stitch counts per entry (index 0-based); empty when counting failed.
std::vector<std::uint32_t> EntryCounts(const TWCHEADER* h, int count) {
    std::vector<std::uint32_t> out;
    HGLOBAL hCounts = twCountStitches(h);
    if (!hCounts) return out;
    try {
        out.assign(std::size_t(count), 0);
        GlobalLockGuard<const std::uint32_t> counts(hCounts);
        std::copy_n(counts.get(), std::min<std::size_t>(std::size_t(count), counts.count()), out.begin());
    } catch (const std::bad_alloc&) {
        out.clear();
    }
    twFreeCount(&hCounts);
    return out;
}

// Applies a permutation (newPlace[i] = 0-based new place of entry i) when it moves anything.
int ApplyPlaces(TWCHEADER* h, const std::vector<int>& newPlace) {
    const int count = static_cast<int>(newPlace.size());
    bool moved = false;
    for (int i = 0; i < count && !moved; ++i) moved = newPlace[std::size_t(i)] != i;
    if (!moved) return 0;
    std::vector<std::int32_t> table(newPlace.begin(), newPlace.end());
    for (auto& v : table) ++v;
    return KeyTransfer(h, table.data(), count, kKindAll);
}

// The order a stable sort by `precedes` gives: each entry's place is its old place plus the later
// entries that must precede it minus the earlier entries it must precede. Ties in that count (a
// comparison that is not a consistent order can make them) keep the old order, so the result is
// always a permutation. Returns the old index of each new place.
template <typename Precedes> std::vector<int> StableOrder(int count, Precedes precedes) {
    std::vector<long> place(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) place[std::size_t(i)] = i;
    for (int i = 0; i < count; ++i)
        for (int j = i + 1; j < count; ++j)
            if (precedes(j, i)) {
                ++place[std::size_t(i)];
                --place[std::size_t(j)];
            }
    std::vector<int> seq(static_cast<std::size_t>(count));
    std::iota(seq.begin(), seq.end(), 0);
    std::stable_sort(seq.begin(), seq.end(),
                     [&](int a, int b) { return place[std::size_t(a)] < place[std::size_t(b)]; });
    return seq;
}

// Duplicates: dup[j] = 1-based entry that j repeats, 0 for the first of each group.
std::vector<int> FindDuplicates(const TWCHEADER* h, int count) {
    std::vector<int> dup(static_cast<std::size_t>(count), 0);
    std::vector<KEYENTRY> key(static_cast<std::size_t>(count));
    {
        GlobalLockGuard<const KEYENTRY> block(h->hKey);
        std::copy_n(block.get(), count, key.begin());
    }
    for (int i = 0; i < count; ++i) {
        if (dup[std::size_t(i)]) continue;
        for (int j = i + 1; j < count; ++j)
            if (!dup[std::size_t(j)] && AreThreadsSame(key[std::size_t(i)], key[std::size_t(j)]))
                dup[std::size_t(j)] = i + 1;
    }
    return dup;
}

void MarkModified() {
    const KeyViewHooks& hooks = GetKeyViewHooks();
    if (hooks.markModified) hooks.markModified();
}

} // namespace

int CatNoOrder(const char* a, const char* b) {
    const std::size_t la = strnlen(a, 8), lb = strnlen(b, 8);
    std::size_t i = 0;
    while (i < la && i < lb && Upper(a[i]) == Upper(b[i])) ++i;
    if (i == la) return 1; // equal, or a is where b begins
    if (i == lb) return 0;
    const char ca = a[i], cb = b[i];
    const int ka = CharClass(ca), kb = CharClass(cb);
    if (ka != kb) return ka < kb;
    if (ka != 1) return Upper(ca) <= Upper(cb);
    // The digits before i are common to both, so the runs start at the same place.
    std::size_t start = i;
    while (start > 0 && IsDigit(a[start - 1])) --start;
    return ReadNumber(a, start, la) <= ReadNumber(b, start, lb);
}

std::uint32_t COLORREFtoRainbowDWORD(COLORREF colour) {
    float H = 0, S = 0, L = 0;
    csRGBtoHSL(float(GetRValue(colour)), float(GetGValue(colour)), float(GetBValue(colour)), &H, &S, &L);
    std::uint32_t bucket = 12;
    if (S > 10 && L > 5 && L < 95) {
        float hue = H + 15;
        if (hue >= 360) hue -= 360;
        bucket = static_cast<std::uint32_t>(static_cast<long>(hue * 12) / 360);
        if (bucket == 4) bucket = 3;
        if (bucket == 10) bucket = 9;
    }
    const long dark = std::clamp(static_cast<long>(100 - L), 0L, 100L);
    return bucket * 65536 + static_cast<std::uint32_t>(dark);
}

int OrderKey(TWCHEADER* h, int order, bool reverse, bool unusedLast) {
    if (order != kOrderQuantity && order != kOrderRainbow && order != kOrderShade && order != kOrderCatNo)
        return 0;
    const int count = GetKeyCount(h);
    if (count < 2) return 0;
    // Quantity order without reverse already puts unused entries last.
    if (order == kOrderQuantity && !reverse) unusedLast = false;
    std::vector<KEYENTRY> key;
    std::vector<std::uint32_t> counts, rainbow;
    std::vector<int> grey;
    try {
        key.resize(std::size_t(count));
        {
            GlobalLockGuard<const KEYENTRY> block(h->hKey);
            std::copy_n(block.get(), count, key.begin());
        }
        if (order == kOrderQuantity || unusedLast) {
            counts = EntryCounts(h, count);
            if (counts.empty()) return 0;
        }
        if (order == kOrderRainbow)
            for (const KEYENTRY& e : key) rainbow.push_back(COLORREFtoRainbowDWORD(e.crColor));
        if (order == kOrderShade)
            for (const KEYENTRY& e : key) grey.push_back(COLORREFtoGREY(e.crColor));

        std::vector<int> seq;
        switch (order) {
        case kOrderQuantity:
            seq = StableOrder(count,
                              [&](int a, int b) { return counts[std::size_t(a)] > counts[std::size_t(b)]; });
            break;
        case kOrderRainbow:
            seq = StableOrder(
                count, [&](int a, int b) { return rainbow[std::size_t(a)] < rainbow[std::size_t(b)]; });
            break;
        case kOrderShade:
            seq =
                StableOrder(count, [&](int a, int b) { return grey[std::size_t(a)] > grey[std::size_t(b)]; });
            break;
        default:
            seq = StableOrder(count, [&](int a, int b) {
                return !CatNoOrder(key[std::size_t(b)].Thread.CatNo, key[std::size_t(a)].Thread.CatNo);
            });
            break;
        }
        if (reverse) std::reverse(seq.begin(), seq.end());
        if (unusedLast)
            std::stable_partition(seq.begin(), seq.end(), [&](int e) { return counts[std::size_t(e)] != 0; });

        std::vector<int> newPlace(static_cast<std::size_t>(count));
        for (int p = 0; p < count; ++p) newPlace[std::size_t(seq[std::size_t(p)])] = p;
        return ApplyPlaces(h, newPlace);
    } catch (const std::bad_alloc&) {
        return 0;
    }
}

int CountUnusedKeyEntries(const TWCHEADER* h) {
    const int count = GetKeyCount(h);
    if (!count) return 0;
    std::vector<std::uint32_t> counts = EntryCounts(h, count);
    return static_cast<int>(std::count(counts.begin(), counts.end(), 0u));
}

int MinimizePlt(TWCHEADER* h) {
    const int count = GetKeyCount(h);
    if (!count) return 0;
    std::vector<std::uint32_t> counts = EntryCounts(h, count);
    if (counts.empty()) return 0;
    std::vector<std::int32_t> table(static_cast<std::size_t>(count));
    int next = 1, removed = 0;
    for (int e = 0; e < count; ++e) {
        if (counts[std::size_t(e)])
            table[std::size_t(e)] = next++;
        else
            ++removed;
    }
    if (!removed || !KeyTransfer(h, table.data(), count, kKindAll)) return 0;
    return removed;
}

int CountDuplicateKeyEntries(const TWCHEADER* h) {
    const int count = GetKeyCount(h);
    if (!count) return 0;
    try {
        std::vector<int> dup = FindDuplicates(h, count);
        return static_cast<int>(count - std::count(dup.begin(), dup.end(), 0));
    } catch (const std::bad_alloc&) {
        return 0;
    }
}

int MergeCommomPltColors(TWCHEADER* h) {
    const int count = GetKeyCount(h);
    if (!count) return 0;
    std::vector<int> dup;
    std::vector<std::int32_t> table;
    try {
        dup = FindDuplicates(h, count);
        table.resize(std::size_t(count));
    } catch (const std::bad_alloc&) {
        return 0;
    }
    int next = 1, removed = 0;
    for (int e = 0; e < count; ++e) {
        if (dup[std::size_t(e)]) {
            ++removed;
            continue;
        }
        table[std::size_t(e)] = next++;
    }
    if (!removed) return 0;
    // The first of each group precedes its duplicates, so its new number is already known.
    for (int e = 0; e < count; ++e)
        if (int first = dup[std::size_t(e)]) table[std::size_t(e)] = -table[std::size_t(first - 1)];
    if (!KeyTransfer(h, table.data(), count, kKindAll)) return 0;
    return removed;
}

namespace {

int Rationalize(HWND owner, TWCHEADER* h, bool afterConversion) {
    const int count = GetKeyCount(h);
    if (!count) {
        if (!afterConversion) twMessageBoxNum(owner, IDS_KEY_EMPTY, MB_OK | MB_ICONINFORMATION);
        return 0;
    }
    int removed = 0;
    bool asked = false;
    if (int unused = CountUnusedKeyEntries(h)) {
        asked = true;
        const unsigned buttons = afterConversion ? MB_YESNOCANCEL : MB_YESNO;
        int answer =
            twMessageBoxNum(owner, IDS_KEY_UNUSED, buttons | MB_ICONQUESTION, {Arg(unsigned(unused))});
        if (answer == IDCANCEL && afterConversion) return 0;
        if (answer == IDYES) removed += MinimizePlt(h);
    }
    if (int duplicates = CountDuplicateKeyEntries(h)) {
        asked = true;
        if (twMessageBoxNum(owner, IDS_KEY_DUPLICATES, MB_YESNO | MB_ICONQUESTION,
                            {Arg(unsigned(duplicates))}) == IDYES)
            removed += MergeCommomPltColors(h);
    }
    if (!asked) {
        if (!afterConversion) twMessageBoxNum(owner, IDS_KEY_TIDY, MB_OK | MB_ICONINFORMATION);
        return 0;
    }
    if (removed) MarkModified();
    return removed;
}

} // namespace

int RationalizeKey(HWND owner, TWCHEADER* h) {
    return Rationalize(owner, h, false);
}

int RationalizeKeyPC(HWND owner, TWCHEADER* h) {
    return Rationalize(owner, h, true);
}
