#include "threads/key.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "platform/messages.h"
#include "platform/settings.h"
#include "platform/string_ids.h"
#include "threads/key_symbols.h"
#include "threads/key_transfer.h"

namespace {
KeyViewHooks g_hooks;
int g_keyChoice = 0;

KEYENTRY* KeyAt(GlobalLockGuard<KEYENTRY>& key, int index) {
    return &key[std::size_t(index)];
}
} // namespace

void SetKeyViewHooks(const KeyViewHooks& hooks) {
    g_hooks = hooks;
}

const KeyViewHooks& GetKeyViewHooks() {
    return g_hooks;
}

// ---- entries ------------------------------------------------------------------------------------

int GetKeyCount(const TWCHEADER* h) {
    if (!h || !h->hKey) return 0;
    return static_cast<int>(std::min<std::size_t>(h->nKey, GlobalSize(h->hKey) / sizeof(KEYENTRY)));
}

int GetKeyEntry(const TWCHEADER* h, int n, KEYENTRY* out) {
    if (!out || n < 1 || n > GetKeyCount(h)) return 0;
    GlobalLockGuard<const KEYENTRY> key(h->hKey);
    *out = key[std::size_t(n - 1)];
    return 1;
}

COLORREF GetcrSym(int symNo) {
    switch (symNo) {
    case 2:
        return RGB(255, 0, 0);
    case 3:
        return RGB(0, 255, 0);
    case 4:
        return RGB(0, 0, 255);
    default:
        return RGB(0, 0, 0);
    }
}

int GetcrSymNo(COLORREF colour) {
    for (int n = 1; n <= 4; ++n)
        if (GetcrSym(n) == colour) return n;
    return 0;
}

void ClearKeyEntryHandles(KEYENTRY* e) {
    e->hSym1 = e->hSym2 = e->hSym3 = e->hSym4 = e->hSym5 = 0;
}

void twGetDefaultKeyEntry(KEYENTRY* e) {
    std::memset(e, 0, sizeof *e);
    e->Thread.cType = static_cast<std::uint8_t>(twGetDefaultThreadType());
    e->Thread.cBrand = static_cast<std::uint8_t>(twGetDefaultThreadBrand());
    e->crColor = RGB(255, 255, 255);
    e->crSymNo = 1;
    e->SymStyle = 1;
}

void GetChartDefaultKeyEntry(const TWCHEADER* h, KEYENTRY* e) {
    twGetDefaultKeyEntry(e);
    if (!h) return;
    e->Thread.cType = h->cThreadType;
    e->Thread.cBrand = h->cThreadBrand;
}

void SetChartDefaultKeyEntry(TWCHEADER* h, const KEYENTRY* e) {
    if (!h || !e) return;
    h->cThreadType = e->Thread.cType;
    h->cThreadBrand = e->Thread.cBrand;
}

bool IsKeyEntryThreadSame(const KEYENTRY* a, const KEYENTRY* b) {
    return a->crColor == b->crColor && a->Thread.cType == b->Thread.cType &&
           a->Thread.cBrand == b->Thread.cBrand &&
           std::strncmp(a->Thread.CatNo, b->Thread.CatNo, sizeof a->Thread.CatNo) == 0 &&
           a->cStitchStyle == b->cStitchStyle;
}

bool IsKeyEntrySymbolSame(const KEYENTRY* a, const KEYENTRY* b) {
    return a->wSym == b->wSym && a->crSymNo == b->crSymNo && a->SymStyle == b->SymStyle &&
           a->FrenchKnotStyle == b->FrenchKnotStyle && a->BsStyle == b->BsStyle;
}

// ---- the selected entry -------------------------------------------------------------------------

int GetKeyChoice() {
    return g_keyChoice;
}

namespace {
void ChangeChoice(int n) {
    int old = g_keyChoice;
    g_keyChoice = n;
    if (old != n && g_hooks.choiceChanged) g_hooks.choiceChanged(old, n);
}
} // namespace

int SelectKeyChoice(const TWCHEADER* h, int n) {
    if (n < 1 || n > GetKeyCount(h)) return 0;
    ChangeChoice(n);
    return 1;
}

int SetKeyChoice(const TWCHEADER* h, int n) {
    int count = GetKeyCount(h);
    ChangeChoice(count ? std::clamp(n, 1, count) : 0);
    return g_keyChoice;
}

void InvertKeyEntry(int n) {
    if (n >= 1 && g_hooks.flashEntry) g_hooks.flashEntry(n);
}

void InvertKeyChoice() {
    InvertKeyEntry(g_keyChoice);
}

void ResetKeyChoice() {
    g_keyChoice = 0;
}

// ---- storage ------------------------------------------------------------------------------------

int ResizeKey(TWCHEADER* h, int count) {
    if (!h || count < 0 || count > 65535) return 0;
    const std::uint16_t before = h->nKey;
    h->nKey = static_cast<std::uint16_t>(count);
    while (!ReAllocKey(h)) {
        if (twMessageBoxNum(nullptr, IDS_NO_MEMORY, MB_RETRYCANCEL | MB_ICONEXCLAMATION) != IDRETRY) {
            h->nKey = before;
            return 0;
        }
    }
    return 1;
}

int AddKeyEntry(TWCHEADER* h, const KEYENTRY* entry) {
    if (!h || !entry) return 0;
    const int count = GetKeyCount(h);
    if (count >= kMaxKeyEntries || !ResizeKey(h, count + 1)) return 0;
    {
        GlobalLockGuard<KEYENTRY> key(h->hKey);
        *KeyAt(key, count) = *entry;
        ClearKeyEntryHandles(KeyAt(key, count));
    }
    InitializeKeyHandle(h, count);
    if (g_hooks.keyChanged) g_hooks.keyChanged(true);
    return count + 1;
}

int AddKeyEntries(TWCHEADER* h, int position, int n) {
    const int count = GetKeyCount(h);
    if (!h || position < 1 || position > count + 1 || n < 1 || count + n > kMaxKeyEntries) return 0;
    std::vector<std::int32_t> table;
    try {
        table.resize(std::size_t(count));
    } catch (const std::bad_alloc&) {
        return 0;
    }
    for (int e = 1; e <= count; ++e) table[std::size_t(e - 1)] = e < position ? e : e + n;
    if (!ResizeKey(h, count + n)) return 0;
    if (!StitchKeyTransfer(h, table.data(), count, kKindAll)) {
        h->nKey = static_cast<std::uint16_t>(count);
        ReAllocKey(h);
        return 0;
    }
    {
        GlobalLockGuard<KEYENTRY> key(h->hKey);
        std::memmove(KeyAt(key, position - 1 + n), KeyAt(key, position - 1),
                     std::size_t(count - (position - 1)) * sizeof(KEYENTRY));
        KEYENTRY fresh;
        twGetDefaultKeyEntry(&fresh);
        fresh.Thread.cType = 0;
        fresh.Thread.cBrand = 0;
        for (int i = 0; i < n; ++i) *KeyAt(key, position - 1 + i) = fresh;
    }
    // Each symbol is taken before the next is looked for, so the new entries differ.
    int start = kFirstSymbol;
    for (int i = 0; i < n; ++i) {
        int sym = GetNextUnusedSym(h, start);
        {
            GlobalLockGuard<KEYENTRY> key(h->hKey);
            KeyAt(key, position - 1 + i)->wSym = static_cast<std::uint16_t>(sym);
        }
        start = sym + 1;
    }
    SetKeyChoice(h, count < 2 ? 1 : position);
    if (g_hooks.keyChanged) g_hooks.keyChanged(true);
    if (g_hooks.chartChanged) g_hooks.chartChanged();
    return 1;
}

int DeleteKeyEntry(TWCHEADER* h, int index) {
    const int count = GetKeyCount(h);
    if (index < 0 || index >= count) return 0;
    ReleaseKeyHandle(h, index);
    {
        GlobalLockGuard<KEYENTRY> key(h->hKey);
        std::memmove(KeyAt(key, index), KeyAt(key, index + 1),
                     std::size_t(count - index - 1) * sizeof(KEYENTRY));
        std::memset(KeyAt(key, count - 1), 0, sizeof(KEYENTRY));
    }
    h->nKey = static_cast<std::uint16_t>(count - 1);
    ReAllocKey(h); // shrinking; a failure only leaves spare room
    const int choice = g_keyChoice;
    if (count - 1 == 0)
        ChangeChoice(0);
    else if (choice == index + 1)
        ChangeChoice(1);
    else if (choice > index + 1)
        ChangeChoice(choice - 1);
    if (g_hooks.keyChanged) g_hooks.keyChanged(true);
    return 1;
}

void ClearKey(TWCHEADER* h) {
    if (!h) return;
    twReleaseSccKeyHandles(h);
    twDeleteTwcKey(h);
    ChangeChoice(0);
    if (g_hooks.keyChanged) g_hooks.keyChanged(true);
}

void twDeleteSccKey(TWCHEADER* h) {
    ClearKey(h);
}

int CopyKeyEntry(TWCHEADER* h, int from, int to) {
    const int count = GetKeyCount(h);
    if (from < 1 || from > count || to < 1 || to > count) return 0;
    if (from == to) return 1;
    ReleaseKeyHandle(h, to - 1);
    {
        GlobalLockGuard<KEYENTRY> key(h->hKey);
        *KeyAt(key, to - 1) = *KeyAt(key, from - 1);
        ClearKeyEntryHandles(KeyAt(key, to - 1));
    }
    if (g_hooks.keyChanged) g_hooks.keyChanged(false);
    if (g_hooks.chartChanged) g_hooks.chartChanged();
    return 1;
}

// ---- queries ------------------------------------------------------------------------------------

int MatchColorToKey(const TWCHEADER* h, COLORREF colour) {
    const int count = GetKeyCount(h);
    if (!count) return 0;
    GlobalLockGuard<const KEYENTRY> key(h->hKey);
    for (int i = 0; i < count; ++i)
        if (key[std::size_t(i)].crColor == colour) return i + 1;
    return 0;
}

int MatchEntryToKey(const TWCHEADER* h, const KEYENTRY* entry) {
    const int count = GetKeyCount(h);
    if (!count || !entry) return 0;
    GlobalLockGuard<const KEYENTRY> key(h->hKey);
    for (int i = 0; i < count; ++i)
        if (std::memcmp(&key[std::size_t(i)], entry, sizeof(KEYENTRY)) == 0) return i + 1;
    return 0;
}

int GetSymColorQty(const TWCHEADER* h) {
    const int count = GetKeyCount(h);
    if (!count) return 0;
    HGLOBAL hCounts = twCountStitches(h);
    if (!hCounts) return 0;
    bool seen[5] = {};
    {
        GlobalLockGuard<const std::uint32_t> counts(hCounts);
        GlobalLockGuard<const KEYENTRY> key(h->hKey);
        const int n = std::min<int>(count, static_cast<int>(counts.count()));
        for (int i = 0; i < n; ++i) {
            int c = key[std::size_t(i)].crSymNo;
            if (counts[std::size_t(i)] && c >= 1 && c <= 4) seen[c] = true;
        }
    }
    twFreeCount(&hCounts);
    return static_cast<int>(std::count(seen + 1, seen + 5, true));
}

// ---- drawing handles ------------------------------------------------------------------------------

namespace {
// Handles live in entries the block holds, which may be more than the count while the key shrinks.
bool HandleIndexOk(const TWCHEADER* h, int index) {
    return h && h->hKey && index >= 0 && std::size_t(index) < GlobalSize(h->hKey) / sizeof(KEYENTRY);
}
} // namespace

int InitializeKeyHandle(TWCHEADER* h, int index) {
    if (!HandleIndexOk(h, index) || index >= GetKeyCount(h)) return 0;
    GlobalLockGuard<KEYENTRY> key(h->hKey);
    KEYENTRY* e = KeyAt(key, index);
    if (e->hSym1) return 1;
    if (!g_hooks.makeHandles) return 0;
    return g_hooks.makeHandles(h, index, e);
}

void ReleaseKeyHandle(TWCHEADER* h, int index) {
    if (!HandleIndexOk(h, index)) return;
    GlobalLockGuard<KEYENTRY> key(h->hKey);
    KEYENTRY* e = KeyAt(key, index);
    if (g_hooks.releaseHandle) {
        for (std::uint32_t handle : {e->hSym1, e->hSym2, e->hSym3, e->hSym4, e->hSym5})
            if (handle) g_hooks.releaseHandle(handle);
    }
    ClearKeyEntryHandles(e);
}

void twReleaseSccKeyHandles(TWCHEADER* h) {
    const int count = GetKeyCount(h);
    for (int i = 0; i < count; ++i) ReleaseKeyHandle(h, i);
}

void ReleaseKeyHandles(TWCHEADER* h) {
    twReleaseSccKeyHandles(h);
    if (g_hooks.releaseShared) g_hooks.releaseShared();
}

int ReplaceKeyHandle(TWCHEADER* h, int index) {
    ReleaseKeyHandle(h, index);
    return InitializeKeyHandle(h, index);
}

void ResetKeyHandle(TWCHEADER* h, int index) {
    if (!HandleIndexOk(h, index)) return;
    GlobalLockGuard<KEYENTRY> key(h->hKey);
    ClearKeyEntryHandles(KeyAt(key, index));
}
