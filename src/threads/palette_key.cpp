// Palettes into the key: adding a palette file, the load-palette command, the current key as a
// palette and the common brand and type of a palette.
#include <algorithm>
#include <cstring>

#include "chart/chartfile.h"
#include "chart/current.h"
#include "platform/messages.h"
#include "platform/string_ids.h"
#include "threads/key.h"
#include "threads/key_order.h"
#include "threads/key_symbols.h"
#include "threads/palette.h"
#include "threads/palette_ask.h"
#include "threads/thread_lib.h"

namespace {

OpenPalDialogFn g_openPalDialog = nullptr;

// Entries the palette block really holds.
std::size_t PalCount(const MEMPAL* pal) {
    if (!pal || !pal->hPal) return 0;
    return std::min<std::size_t>(pal->nColors, GlobalSize(pal->hPal) / sizeof(KEYENTRY));
}

bool AskPaletteFile(HWND owner, std::string* path) {
    return Ui().ChooseFile(owner, false, "Open Palette", kPaletteFilter, "", *path);
}

// Folds one entry's code into the running common code: 0 none yet, 253 disagreement.
void Fold(int* common, int code) {
    if (!code || *common == kMixedCode) return;
    if (!*common)
        *common = code;
    else if (*common != code)
        *common = kMixedCode;
}

} // namespace

int AddPltFileToKey(HWND owner, TWCHEADER* h, const std::string& path) {
    if (!h) return -1;
    MEMPAL pal{};
    if (int result = twReadPltFile(path, &pal)) {
        twMsgPltReadError(owner, result, path);
        return -1;
    }
    return AddPltToKey(owner, h, &pal, path);
}

int AddPltToKey(HWND owner, TWCHEADER* h, MEMPAL* palette, const std::string& path) {
    MEMPAL& pal = *palette;
    if (!h) {
        twFreeMemPal(&pal);
        return -1;
    }
    const int count = GetKeyCount(h);
    const int taken = static_cast<int>(
        std::min<std::size_t>(PalCount(&pal), std::size_t(std::max(0, kMaxKeyEntries - count))));
    if (taken == 0) {
        twFreeMemPal(&pal);
        return 0;
    }
    const std::uint16_t before = h->nKey;
    h->nKey = static_cast<std::uint16_t>(count + taken);
    if (!ReAllocKey(h)) {
        h->nKey = before;
        twFreeMemPal(&pal);
        twFileErrorMessage(owner, path, IDS_FILE_NO_MEMORY);
        return -1;
    }
    {
        // The palette's threads take their colours from the thread library, as calibrated now;
        // the chart's own entries stay as they are.
        TWCHEADER view{};
        view.hKey = pal.hPal;
        view.nKey = static_cast<std::uint16_t>(taken);
        UpdatePalLibColors(&view, true);
    }
    ReleaseKeyHandles(h);
    {
        GlobalLockGuard<KEYENTRY> key(h->hKey);
        GlobalLockGuard<const KEYENTRY> src(pal.hPal);
        for (int i = 0; i < taken; ++i) {
            KEYENTRY e = src[std::size_t(i)];
            ClearKeyEntryHandles(&e);
            key[std::size_t(count + i)] = e;
        }
    }
    twFreeMemPal(&pal);
    SetKeyChoice(h, std::max(GetKeyChoice(), 1));
    const KeyViewHooks& hooks = GetKeyViewHooks();
    if (hooks.markModified) hooks.markModified();
    if (hooks.keyChanged) hooks.keyChanged(true);
    return taken;
}

int ReadPlt(HWND owner, const std::string& path) {
    TWCHEADER* h = GetSelectedChart();
    if (!h) return 0;
    return AddPltFileToKey(owner, h, path) >= 0 ? 1 : 0;
}

int ReadPltFile(HWND owner) {
    if (!GetSelectedChart()) return 0;
    std::string path;
    if (!AskPaletteFile(owner, &path)) return 0;
    return ReadPlt(owner, path);
}

int AddPal(HWND owner) {
    return ReadPltFile(owner);
}

int NewPal(HWND owner, TWCHEADER* h) {
    if (!h || h != GetSelectedChart()) return 0;
    std::string path;
    if (!AskPaletteFile(owner, &path)) return 0;
    MinimizePlt(h);
    return ReadPlt(owner, path);
}

int OpenPalWith(HWND owner, TWCHEADER* h, const OpenPalChoice& choice) {
    if (!h) return 0;
    std::string path = choice.path;
    if (choice.source == kOpenPalFile && path.empty() && !AskPaletteFile(owner, &path)) return 0;
    if (choice.minimize) MinimizePlt(h);
    int ok = 0;
    switch (choice.source) {
    case kOpenPalFile:
        ok = AddPltFileToKey(owner, h, path) >= 0;
        break;
    case kOpenPalRange: {
        const int added = twLoadLibToPal(h, choice.type, choice.brand);
        ok = added >= 0;
        if (added > 0) {
            SetKeyChoice(h, 1);
            const KeyViewHooks& hooks = GetKeyViewHooks();
            if (hooks.keyChanged) hooks.keyChanged(true);
        }
        break;
    }
    case kOpenPalDefaultKey:
        ok = DefaultKey(owner, h) > 0;
        break;
    default:
        MB_Error(312);
        return 0;
    }
    if (!ok) return 0;
    if (choice.merge) MergeCommomPltColors(h);
    if (choice.matchSymbols) AutoMatchSym(h, kMatchSymFillMissing);
    return 1;
}

int OpenPal(HWND owner, TWCHEADER* h) {
    if (!h) return 0;
    OpenPalChoice choice;
    choice.brand = twGetDefaultThreadBrand();
    choice.type = twGetDefaultThreadType();
    const bool chosen = g_openPalDialog ? g_openPalDialog(owner, &choice) : AskOpenPalText(owner, &choice);
    if (!chosen) return 0;
    return OpenPalWith(owner, h, choice);
}

void SetOpenPalDialog(OpenPalDialogFn fn) {
    g_openPalDialog = fn;
}

int twGetCurrentPlt(MEMPAL* pal) {
    *pal = MEMPAL{};
    const TWCHEADER* h = GetSelectedChart();
    if (!h) return 0;
    const int n = GetKeyCount(h);
    if (!AllocMemPal(pal, n)) return 0;
    if (n) {
        GlobalLockGuard<const KEYENTRY> key(h->hKey);
        GlobalLockGuard<KEYENTRY> out(pal->hPal);
        for (int i = 0; i < n; ++i) {
            out[std::size_t(i)] = key[std::size_t(i)];
            ClearKeyEntryHandles(&out[std::size_t(i)]);
        }
    }
    return 1;
}

int GetPaletteInfo(const MEMPAL* pal, int* brand, int* type) {
    int b = 0, t = 0;
    const std::size_t n = PalCount(pal);
    if (n) {
        GlobalLockGuard<const KEYENTRY> entries(pal->hPal);
        for (std::size_t i = 0; i < n; ++i) {
            Fold(&b, entries[i].Thread.cBrand);
            Fold(&t, entries[i].Thread.cType);
        }
    }
    if (brand) *brand = b;
    if (type) *type = t;
    return static_cast<int>(n);
}

int GetDefaultPaletteInfo(int* brand, int* type) {
    MEMPAL pal{};
    twGetDefaultPlt(&pal);
    const int n = GetPaletteInfo(&pal, brand, type);
    twFreeMemPal(&pal);
    return n;
}

int GetCurrentPaletteInfo(int* brand, int* type) {
    const TWCHEADER* h = GetSelectedChart();
    MEMPAL view{static_cast<std::uint16_t>(GetKeyCount(h)), h ? h->hKey : 0, nullptr};
    return GetPaletteInfo(&view, brand, type);
}
