// Memory palettes and what the key takes from them: the standard and default keys, matching to a
// thread range, and duplicates.
#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "platform/file.h"
#include "platform/messages.h"
#include "platform/paths.h"
#include "platform/settings.h"
#include "platform/string_ids.h"
#include "threads/key.h"
#include "threads/key_symbols.h"
#include "threads/thread_lib.h"
#include "threads/thread_types.h"

namespace {

PaletteFileReaderFn g_paletteReader = nullptr;

// Entries the palette block really holds.
std::size_t PalCount(const MEMPAL* pal) {
    if (!pal || !pal->hPal) return 0;
    return std::min<std::size_t>(pal->nColors, GlobalSize(pal->hPal) / sizeof(KEYENTRY));
}

void ReleaseEntryHandles(KEYENTRY* e) {
    const KeyViewHooks& hooks = GetKeyViewHooks();
    if (hooks.releaseHandle) {
        for (std::uint32_t handle : {e->hSym1, e->hSym2, e->hSym3, e->hSym4, e->hSym5})
            if (handle) hooks.releaseHandle(handle);
    }
    ClearKeyEntryHandles(e);
}

void NotifyKey(bool countChanged) {
    const KeyViewHooks& hooks = GetKeyViewHooks();
    if (hooks.keyChanged) hooks.keyChanged(countChanged);
    if (hooks.chartChanged) hooks.chartChanged();
}

} // namespace

KEYENTRY* LockMemPal(MEMPAL* pal) {
    if (!pal || !pal->hPal) return nullptr;
    pal->lpPal = static_cast<KEYENTRY*>(GlobalLock(pal->hPal));
    return pal->lpPal;
}

void UnlockMemPal(MEMPAL* pal) {
    if (!pal || !pal->lpPal) return;
    GlobalUnlock(pal->hPal);
    pal->lpPal = nullptr;
}

void FreeMemPal(MEMPAL* pal) {
    if (!pal) return;
    UnlockMemPal(pal);
    if (std::size_t n = PalCount(pal)) {
        GlobalLockGuard<KEYENTRY> entries(pal->hPal);
        for (std::size_t i = 0; i < n; ++i) ReleaseEntryHandles(&entries[i]);
    }
    twFreeMemPal(pal);
}

int AddMemPalToKey(TWCHEADER* h, const MEMPAL* pal, bool renumber) {
    if (!h) return 0;
    const int count = GetKeyCount(h);
    const int add =
        static_cast<int>(std::min<std::size_t>(PalCount(pal), std::size_t(kMaxKeyEntries - count)));
    if (add <= 0) return 0;
    // Copied out first: the palette may be a view of this very key, whose block is about to grow.
    std::vector<KEYENTRY> entries;
    try {
        entries.resize(std::size_t(add));
    } catch (const std::bad_alloc&) {
        twMessageBoxNum(nullptr, IDS_NO_MEMORY, MB_OK | MB_ICONEXCLAMATION);
        return 0;
    }
    {
        GlobalLockGuard<const KEYENTRY> src(pal->hPal);
        std::copy_n(src.get(), add, entries.begin());
    }
    if (!ResizeKey(h, count + add)) return 0;
    const int symbols = GetSymbolCount();
    {
        GlobalLockGuard<KEYENTRY> key(h->hKey);
        for (int i = 0; i < add; ++i) {
            KEYENTRY e = entries[std::size_t(i)];
            ClearKeyEntryHandles(&e);
            // Symbols run on from the key's own; past the last symbol they start again.
            if (renumber && count > 0)
                e.wSym = static_cast<std::uint16_t>(kFirstSymbol + (count + i) % symbols);
            key[std::size_t(count + i)] = e;
        }
    }
    SetKeyChoice(h, 1);
    NotifyKey(true);
    return add;
}

int StandardKey(TWCHEADER* h) {
    MEMPAL pal{};
    if (!GetStdMemPal(&pal)) return 0;
    int added = AddMemPalToKey(h, &pal, true);
    twFreeMemPal(&pal);
    return added;
}

void SetKeyPaletteReader(PaletteFileReaderFn fn) {
    g_paletteReader = fn;
}

int DefaultKey(HWND owner, TWCHEADER* h) {
    if (!h) return 0;
    // The user's own file, else the one installed with the program.
    std::string path = twConfigPath(kDefaultPaletteFile);
    if (!FileExist(path)) path = PathJoin(twGetDataDir(), kDefaultPaletteFile);
    if (twGetDefaultPalette() == 1 && g_paletteReader && FileExist(path)) {
        MEMPAL pal{};
        const int read = g_paletteReader(owner, path, &pal);
        const int added = read ? AddMemPalToKey(h, &pal, true) : 0;
        FreeMemPal(&pal);
        if (added) return added;
    }
    return StandardKey(h);
}

int MatchMemPal(MEMPAL* pal, int type, int brand) {
    const std::size_t n = PalCount(pal);
    if (!n) return 0;
    int changed = 0;
    GlobalLockGuard<KEYENTRY> entries(pal->hPal);
    for (std::size_t i = 0; i < n; ++i) {
        KEYENTRY& e = entries[i];
        LIBTHREAD thread;
        std::memcpy(thread.CatNo, e.Thread.CatNo, sizeof thread.CatNo);
        thread.crColor = e.crColor;
        // Without the range nothing can be matched, for this entry or any other.
        if (twMatchThreadToLib(type, brand, &thread) < 0) break;
        if (e.Thread.cType == type && e.Thread.cBrand == brand &&
            std::memcmp(e.Thread.CatNo, thread.CatNo, sizeof thread.CatNo) == 0)
            continue;
        e.Thread.cType = static_cast<std::uint8_t>(type);
        e.Thread.cBrand = static_cast<std::uint8_t>(brand);
        std::memcpy(e.Thread.CatNo, thread.CatNo, sizeof thread.CatNo);
        e.crColor = thread.crColor;
        FixKeyEntry(&e);
        ++changed;
    }
    return changed;
}

int MatchColors(TWCHEADER* h, int type, int brand) {
    if (!h || type < 0 || type > 255 || brand < 0 || brand > 255) return 0;
    h->cThreadType = static_cast<std::uint8_t>(type);
    h->cThreadBrand = static_cast<std::uint8_t>(brand);
    MEMPAL view{static_cast<std::uint16_t>(GetKeyCount(h)), h->hKey, nullptr};
    const int changed = MatchMemPal(&view, type, brand);
    if (!changed) return 0;
    ReleaseKeyHandles(h);
    const KeyViewHooks& hooks = GetKeyViewHooks();
    if (hooks.markModified) hooks.markModified();
    NotifyKey(false);
    return changed;
}

int ReduceMemPal(MEMPAL* pal, bool compact) {
    const std::size_t n = PalCount(pal);
    if (!n) return 0;
    std::vector<char> dup;
    try {
        dup.assign(n, 0);
    } catch (const std::bad_alloc&) {
        twMessageBoxNum(nullptr, IDS_NO_MEMORY, MB_OK | MB_ICONEXCLAMATION);
        return 0;
    }
    int found = 0;
    std::size_t kept = 0;
    {
        GlobalLockGuard<KEYENTRY> entries(pal->hPal);
        for (std::size_t j = 1; j < n; ++j)
            for (std::size_t i = 0; i < j; ++i)
                if (!dup[i] && AreThreadsSame(entries[i], entries[j])) {
                    dup[j] = 1;
                    ++found;
                    break;
                }
        if (!compact || !found) return found;
        for (std::size_t i = 0; i < n; ++i) {
            if (dup[i])
                ReleaseEntryHandles(&entries[i]);
            else
                entries[kept++] = entries[i];
        }
        std::memset(&entries[kept], 0, (n - kept) * sizeof(KEYENTRY));
    }
    pal->nColors = static_cast<std::uint16_t>(kept);
    // Shrinking; a failure only leaves spare room.
    GlobalReAlloc(pal->hPal, std::max<std::size_t>(kept, 1) * sizeof(KEYENTRY), GHND);
    return found;
}
