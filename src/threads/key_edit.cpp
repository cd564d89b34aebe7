// Deleting with questions, merging, moving, swapping and replacing key entries.
#include <algorithm>
#include <cstring>
#include <new>
#include <numeric>
#include <vector>

#include "chart/items.h"
#include "platform/messages.h"
#include "platform/string_ids.h"
#include "threads/key.h"
#include "threads/key_transfer.h"
#include "threads/thread_types.h"

std::uint16_t wMergeOptions = kKindAll | kMergeDeleteEntry;

namespace {

bool InKey(const TWCHEADER* h, int n) {
    return n >= 1 && n <= GetKeyCount(h);
}

// The identity table of the key, or an empty one when memory is short.
std::vector<std::int32_t> IdentityTable(int count) {
    std::vector<std::int32_t> table;
    try {
        table.resize(std::size_t(count));
    } catch (const std::bad_alloc&) {
        return {};
    }
    std::iota(table.begin(), table.end(), 1);
    return table;
}

template <typename T> std::size_t ListCount(HGLOBAL block, std::uint16_t count) {
    return block ? std::min<std::size_t>(count, GlobalSize(block) / sizeof(T)) : 0;
}

} // namespace

unsigned GetKeyEntryKinds(const TWCHEADER* h, int n) {
    if (!InKey(h, n)) return 0;
    unsigned kinds = 0;
    if (h->hStitches) {
        GlobalLockGuard<const std::uint16_t> grid(h->hStitches);
        const std::size_t cells = std::min<std::size_t>(std::size_t{h->wWidth} * h->wHeight, grid.count());
        for (std::size_t i = 0; i < cells; ++i) {
            std::uint16_t v = grid[i];
            if ((v & kCellKindMask) != kCellPartial && (v & kCellKeyMask) == unsigned(n)) {
                kinds |= kKindFull;
                break;
            }
        }
    }
    if (std::size_t items = ListCount<HALFSTITCH>(h->hHalfstitches, h->nHalfstitches)) {
        GlobalLockGuard<const HALFSTITCH> list(h->hHalfstitches);
        for (std::size_t i = 0; i < items; ++i) {
            const HALFSTITCH& it = list[i];
            if (it.KeyNo[0] != n && it.KeyNo[1] != n && it.KeyNo[2] != n && it.KeyNo[3] != n) continue;
            if (it.Type == 1)
                kinds |= kKindHalf1;
            else if (it.Type == 2)
                kinds |= kKindHalf2;
            else if (it.Type == 3)
                kinds |= kKindHalf3;
        }
    }
    if (std::size_t extras = ListCount<EXTRASTITCH>(h->hExtrastitches, h->nExtrastitches)) {
        GlobalLockGuard<const EXTRASTITCH> list(h->hExtrastitches);
        for (std::size_t i = 0; i < extras; ++i) {
            if (list[i].wKeyNo != n) continue;
            if (list[i].Kind == kExtraFrenchKnot)
                kinds |= kKindFrenchKnot;
            else if (list[i].Kind == kExtraOffsetStitch || list[i].Kind == kExtraOffsetHalfstitch)
                kinds |= kKindOffset;
        }
    }
    if (std::size_t lines = ListCount<BACKSTITCH>(h->hBackstitches, h->nBackstitches)) {
        GlobalLockGuard<const BACKSTITCH> list(h->hBackstitches);
        for (std::size_t i = 0; i < lines; ++i)
            if (list[i].wKeyNo == n) {
                kinds |= kKindBackstitch;
                break;
            }
    }
    return kinds;
}

unsigned FixMergeOptions(unsigned options, unsigned usedKinds) {
    // Removing the entry would drop the stitches of the kinds that stay behind.
    if (usedKinds & ~options & kKindAll) options &= ~kMergeDeleteEntry;
    return options;
}

int DeleteKeyEntriesPlus(HWND owner, TWCHEADER* h, int first, int last) {
    const int count = GetKeyCount(h);
    if (first < 1 || first > last || last > count) return 0;
    std::vector<std::int32_t> table = IdentityTable(count);
    if (table.empty()) return 0;
    HGLOBAL hCounts = twCountStitches(h);
    if (!hCounts) return 0;
    std::vector<char> goes(static_cast<std::size_t>(count), 0);
    for (int n = first; n <= last; ++n) {
        std::uint32_t stitches;
        {
            GlobalLockGuard<const std::uint32_t> counts(hCounts);
            stitches = std::size_t(n - 1) < counts.count() ? counts[std::size_t(n - 1)] : 0;
        }
        goes[std::size_t(n - 1)] =
            !stitches || twMessageBoxNum(owner, IDS_KEY_DELETE_USED, MB_YESNO | MB_ICONQUESTION,
                                         {Arg(unsigned(stitches)), Arg(unsigned(n))}) == IDYES;
    }
    twFreeCount(&hCounts);
    int next = 1, deleted = 0;
    for (int e = 0; e < count; ++e) {
        if (goes[std::size_t(e)]) {
            table[std::size_t(e)] = 0;
            ++deleted;
        } else {
            table[std::size_t(e)] = next++;
        }
    }
    if (!deleted || !KeyTransfer(h, table.data(), count, kKindAll)) return 0;
    return deleted;
}

int MergeKeyEntry(TWCHEADER* h, int from, int into, unsigned options) {
    const int count = GetKeyCount(h);
    if (!InKey(h, from) || !InKey(h, into)) return 0;
    if (from == into) return 1;
    std::vector<std::int32_t> table = IdentityTable(count);
    if (table.empty()) return 0;
    const unsigned kinds = options & kKindAll;
    if (!(options & kMergeDeleteEntry)) {
        // The key keeps every entry in its place; only stitches move.
        table[std::size_t(from - 1)] = into;
        if (!StitchKeyTransfer(h, table.data(), count, kinds)) return 0;
        const KeyViewHooks& hooks = GetKeyViewHooks();
        if (hooks.keyChanged) hooks.keyChanged(false);
        if (hooks.chartChanged) hooks.chartChanged();
        return 1;
    }
    for (int e = from + 1; e <= count; ++e) table[std::size_t(e - 1)] = e - 1;
    table[std::size_t(from - 1)] = -(into > from ? into - 1 : into);
    return KeyTransfer(h, table.data(), count, kinds);
}

int MoveKeyEntry(TWCHEADER* h, int from, int to) {
    const int count = GetKeyCount(h);
    if (!InKey(h, from) || !InKey(h, to)) return 0;
    if (from == to) return 1;
    std::vector<std::int32_t> table = IdentityTable(count);
    if (table.empty()) return 0;
    for (int e = std::min(from, to); e <= std::max(from, to); ++e)
        table[std::size_t(e - 1)] = e == from ? to : from < to ? e - 1 : e + 1;
    return KeyTransfer(h, table.data(), count, kKindAll);
}

int SwapKeyEntries(TWCHEADER* h, int a, int b) {
    const int count = GetKeyCount(h);
    if (!InKey(h, a) || !InKey(h, b)) return 0;
    if (a == b) return 1;
    std::vector<std::int32_t> table = IdentityTable(count);
    if (table.empty()) return 0;
    table[std::size_t(a - 1)] = b;
    table[std::size_t(b - 1)] = a;
    if (!KeyTransfer(h, table.data(), count, kKindAll)) return 0;
    const KeyViewHooks& hooks = GetKeyViewHooks();
    if (hooks.markModified) hooks.markModified();
    return 1;
}

int ReplaceKeyEntry(HWND owner, TWCHEADER* h, int n, const KEYENTRY* entry) {
    const int count = GetKeyCount(h);
    if (!InKey(h, n) || !entry) return 0;
    KEYENTRY fresh = *entry;
    FixKeyEntry(&fresh);
    ClearKeyEntryHandles(&fresh);
    KEYENTRY old;
    GetKeyEntry(h, n, &old);
    const bool threadSame = IsKeyEntryThreadSame(&old, &fresh);
    const bool symbolSame = IsKeyEntrySymbolSame(&old, &fresh);
    if (threadSame && symbolSame) return 0;
    if (owner) {
        for (int i = 1; i <= count; ++i) {
            if (i == n) continue;
            KEYENTRY other;
            GetKeyEntry(h, i, &other);
            unsigned question = 0;
            if (!threadSame && IsKeyEntryThreadSame(&other, &fresh))
                question = IDS_KEY_SAME_THREAD;
            else if (!symbolSame && IsKeyEntrySymbolSame(&other, &fresh))
                question = IDS_KEY_SAME_SYMBOL;
            if (!question) continue;
            if (twMessageBoxNum(owner, question, MB_YESNO | MB_ICONQUESTION, {Arg(unsigned(i))}) != IDYES)
                return 0;
            break;
        }
    }
    ReleaseKeyHandle(h, n - 1);
    {
        GlobalLockGuard<KEYENTRY> key(h->hKey);
        key[std::size_t(n - 1)] = fresh;
    }
    InitializeKeyHandle(h, n - 1);
    const KeyViewHooks& hooks = GetKeyViewHooks();
    if (hooks.keyChanged) hooks.keyChanged(false);
    if (hooks.chartChanged) hooks.chartChanged();
    return 1;
}
