// Shared pieces of the key tests: a fixture that resets the key's global state, and small readers
// and writers of key entries and stitches.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "support/chart_builder.h"
#include "support/test_support.h"
#include "threads/key.h"

// What the key told the windows.
struct KeyHookLog {
    int keyChanged = 0;
    int countChanged = 0;
    int chartChanged = 0;
    int modified = 0;
    int made = 0;
    std::vector<std::uint32_t> released;
    int sharedReleased = 0;
};

inline KeyHookLog g_keyHookLog;

class KeyTest : public MqTest {
protected:
    void SetUp() override {
        MqTest::SetUp();
        ResetKeyChoice();
        g_keyHookLog = KeyHookLog{};
        KeyViewHooks hooks;
        hooks.keyChanged = [](bool count) {
            ++g_keyHookLog.keyChanged;
            if (count) ++g_keyHookLog.countChanged;
        };
        hooks.chartChanged = [] { ++g_keyHookLog.chartChanged; };
        hooks.markModified = [] { ++g_keyHookLog.modified; };
        hooks.releaseHandle = [](std::uint32_t handle) { g_keyHookLog.released.push_back(handle); };
        hooks.releaseShared = [] { ++g_keyHookLog.sharedReleased; };
        SetKeyViewHooks(hooks);
    }
    void TearDown() override {
        SetKeyViewHooks({});
        ResetKeyChoice();
        MqTest::TearDown();
    }
};

inline KEYENTRY EntryOf(const TWCHEADER* h, int n) {
    KEYENTRY e{};
    EXPECT_TRUE(GetKeyEntry(h, n, &e)) << "entry " << n;
    return e;
}

inline std::string CatNoOf(const TWCHEADER* h, int n) {
    KEYENTRY e = EntryOf(h, n);
    return std::string(e.Thread.CatNo, strnlen(e.Thread.CatNo, 8));
}

inline std::vector<std::string> CatNos(const TWCHEADER* h) {
    std::vector<std::string> out;
    for (int n = 1; n <= GetKeyCount(h); ++n) out.push_back(CatNoOf(h, n));
    return out;
}

inline void SetEntry(TWCHEADER* h, int n, const KEYENTRY& e) {
    GlobalLockGuard<KEYENTRY> key(h->hKey);
    key[std::size_t(n - 1)] = e;
}

inline void SetCatNo(TWCHEADER* h, int n, const std::string& catNo) {
    KEYENTRY e = EntryOf(h, n);
    std::memset(e.Thread.CatNo, 0, 8);
    std::memcpy(e.Thread.CatNo, catNo.data(), std::min<std::size_t>(catNo.size(), 8));
    SetEntry(h, n, e);
}

inline void SetColour(TWCHEADER* h, int n, COLORREF colour) {
    KEYENTRY e = EntryOf(h, n);
    e.crColor = colour;
    SetEntry(h, n, e);
}

inline std::vector<HALFSTITCH> Halfstitches(const TWCHEADER* h) {
    std::vector<HALFSTITCH> out;
    if (!h->hHalfstitches) return out;
    GlobalLockGuard<const HALFSTITCH> items(h->hHalfstitches);
    out.assign(items.get(), items.get() + h->nHalfstitches);
    return out;
}

inline std::vector<EXTRASTITCH> Extras(const TWCHEADER* h) {
    std::vector<EXTRASTITCH> out;
    if (!h->hExtrastitches) return out;
    GlobalLockGuard<const EXTRASTITCH> items(h->hExtrastitches);
    out.assign(items.get(), items.get() + h->nExtrastitches);
    return out;
}

inline std::vector<BACKSTITCH> Backstitches(const TWCHEADER* h) {
    std::vector<BACKSTITCH> out;
    if (!h->hBackstitches) return out;
    GlobalLockGuard<const BACKSTITCH> items(h->hBackstitches);
    out.assign(items.get(), items.get() + h->nBackstitches);
    return out;
}

inline HALFSTITCH Half(std::uint8_t type, int x, int y, std::uint16_t k0, std::uint16_t k1 = 0,
                       std::uint16_t k2 = 0, std::uint16_t k3 = 0) {
    HALFSTITCH item{};
    item.KeyNo[0] = k0;
    item.KeyNo[1] = k1;
    item.KeyNo[2] = k2;
    item.KeyNo[3] = k3;
    item.pt = {x, y};
    item.Type = type;
    return item;
}

inline EXTRASTITCH Extra(std::int16_t kind, int x, int y, std::uint16_t key) {
    EXTRASTITCH e{};
    e.Kind = kind;
    e.x = x;
    e.y = y;
    e.wKeyNo = key;
    return e;
}

inline BACKSTITCH Line(std::uint16_t key, int x1, int y1, int x2, int y2) {
    BACKSTITCH b{};
    b.wKeyNo = key;
    b.x1 = x1;
    b.y1 = y1;
    b.x2 = x2;
    b.y2 = y2;
    return b;
}

// Stitches (cells, halfstitch references, extras, backstitches) naming entry n.
inline int StitchesOf(const TWCHEADER* h, int n) {
    HGLOBAL hCounts = twCountStitches(h);
    if (!hCounts) return 0;
    int c;
    {
        GlobalLockGuard<const std::uint32_t> counts(hCounts);
        c = n >= 1 && n <= h->nKey ? int(counts[std::size_t(n - 1)]) : 0;
    }
    twFreeCount(&hCounts);
    return c;
}
