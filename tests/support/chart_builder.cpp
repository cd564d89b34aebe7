#include "support/chart_builder.h"

#include <algorithm>
#include <cstring>

#include <gtest/gtest.h>

TWCHEADER* TestChart::Header() const {
    // Header blocks are locked for the test's convenience and never resized while a test runs.
    auto* p = static_cast<TWCHEADER*>(GlobalLock(h_));
    GlobalUnlock(h_);
    return p;
}

std::int16_t TestChart::Cell(int x, int y) const {
    TWCHEADER* h = Header();
    GlobalLockGuard<std::int16_t> g(h->hStitches);
    return g[std::size_t(x) * h->wHeight + y];
}

void TestChart::SetCell(int x, int y, std::int16_t v) {
    TWCHEADER* h = Header();
    GlobalLockGuard<std::int16_t> g(h->hStitches);
    g[std::size_t(x) * h->wHeight + y] = v;
}

TestChart MakeChart(int width, int height, int keyEntries) {
    TestChart c(twGetEmptyHTwc());
    TWCHEADER* h = c.Header();
    h->wWidth = static_cast<std::uint16_t>(width);
    h->wHeight = static_cast<std::uint16_t>(height);
    h->nKey = static_cast<std::uint16_t>(keyEntries);
    EXPECT_TRUE(TWCHandlesSet(h, false));
    if (keyEntries) {
        GlobalLockGuard<KEYENTRY> key(h->hKey);
        for (int i = 0; i < keyEntries; ++i) {
            GetStdKeyEntry(&key[i]);
            key[i].Thread.cType = 1;
            key[i].Thread.cBrand = 2;
            std::string cat = std::to_string(100 + i);
            std::memcpy(key[i].Thread.CatNo, cat.c_str(), std::min<std::size_t>(cat.size() + 1, 8));
            key[i].crColor = RGB(i * 10, 255 - i, i * 3);
            key[i].wSym = static_cast<std::uint16_t>(20001 + i);
            key[i].crSymNo = static_cast<std::uint8_t>(1 + i % 4);
        }
    }
    return c;
}

namespace {
template <typename T> void Append(HGLOBAL* slot, std::uint16_t* count, const T& rec) {
    std::size_t n = *count;
    HGLOBAL h =
        *slot ? GlobalReAlloc(*slot, (n + 2) * sizeof(T), GHND) : GlobalAlloc(GHND, (n + 2) * sizeof(T));
    ASSERT_NE(h, 0u);
    *slot = h;
    GlobalLockGuard<T> p(h);
    p[n] = rec;
    ++*count;
}
} // namespace

void AddHalfstitchItem(TWCHEADER* h, const HALFSTITCH& item) {
    Append(&h->hHalfstitches, &h->nHalfstitches, item);
}
void AddBackstitchRecord(TWCHEADER* h, const BACKSTITCH& b) {
    Append(&h->hBackstitches, &h->nBackstitches, b);
}
void AddBordRecord(TWCHEADER* h, HGLOBAL TWCHEADER::*slot, std::uint16_t TWCHEADER::*count,
                   const BORDITEM& b) {
    Append(&(h->*slot), &(h->*count), b);
}
void AddExtraRecord(TWCHEADER* h, const EXTRASTITCH& e) {
    Append(&h->hExtrastitches, &h->nExtrastitches, e);
}

void AddTextRecord(TWCHEADER* h, const TEXTITEM& t, const std::string& text) {
    TEXTITEM item = t;
    item.wLen = static_cast<std::uint16_t>(text.size() + 1);
    item.hString = GlobalAlloc(GHND, text.size() + 2);
    {
        GlobalLockGuard<char> s(item.hString);
        std::memcpy(s.get(), text.c_str(), text.size() + 1);
    }
    Append(&h->hText, &h->nText, item);
}

static void SetText(HGLOBAL* slot, std::uint16_t* len, const std::string& s) {
    if (*slot) GlobalFree(*slot);
    *slot = GlobalAlloc(GHND, s.size() + 1);
    GlobalLockGuard<char> p(*slot);
    std::memcpy(p.get(), s.data(), s.size());
    *len = static_cast<std::uint16_t>(s.size());
}

void SetNotes(TWCHEADER* h, const std::string& notes) {
    SetText(&h->hNotes, &h->nNotesLen, notes);
}
void SetGalleryScript(TWCHEADER* h, const std::string& script) {
    SetText(&h->hGalleryScript, &h->nScriptLen, script);
}

void SetAttributes(TWCHEADER* h, std::uint32_t flags, const std::string& password,
                   const std::string& notice) {
    if (!h->hAttributes) h->hAttributes = GlobalAlloc(GHND, sizeof(ATTRIBUTES));
    GlobalLockGuard<ATTRIBUTES> a(h->hAttributes);
    *a = ATTRIBUTES{};
    a->dwFlags = flags;
    std::strncpy(a->szPassword, password.c_str(), 31);
    std::strncpy(a->szNotice, notice.c_str(), 255);
    h->bAttributes = 1;
}

TestChart MakeFullChart() {
    TestChart c = MakeChart(12, 9, 5);
    TWCHEADER* h = c.Header();
    for (int x = 0; x < 12; ++x)
        for (int y = 0; y < 9; ++y) c.SetCell(x, y, static_cast<std::int16_t>((x + y) % 6));
    c.SetCell(3, 4, static_cast<std::int16_t>(kCellPartial));
    AddHalfstitchItem(h, HALFSTITCH{{0, 2, 0, 4}, {3, 4}, 1, {0, 0, 0}});
    AddBackstitchRecord(h, BACKSTITCH{1, 2, 2, 6, 4, 0, 0, {0, 0}});
    AddBackstitchRecord(h, BACKSTITCH{5, 1, 1, 3, 3, 1, 0, {0, 0}});
    AddBordRecord(h, &TWCHEADER::hCentermarks, &TWCHEADER::nCentermarks, BORDITEM{872, 12, 0, 12, 18, {}});
    AddBordRecord(h, &TWCHEADER::hBorders, &TWCHEADER::nBorders, BORDITEM{892, 0, 0, 24, 18, {}});
    AddBordRecord(h, &TWCHEADER::hLabels, &TWCHEADER::nLabels, BORDITEM{911, 2, 2, 8, 6, {}});
    AddExtraRecord(h, EXTRASTITCH{2, 5, 7, 3, {}});
    AddExtraRecord(h, EXTRASTITCH{1, 4, 4, 2, {}});
    TEXTITEM t{};
    std::strcpy(t.lf.lfFaceName, "Times New Roman");
    t.lf.lfWeight = 700;
    t.lf.lfQuality = 1;
    t.cHeight = 3;
    t.cColor = 2;
    t.left = 2;
    t.bottom = 10;
    t.top = 4;
    t.right = 24;
    AddTextRecord(h, t, "Hello stitcher");
    SetNotes(h, "Notes: use two strands.");
    SetGalleryScript(h, "show 3");
    SetAttributes(h, 3 | 0x10000, "Secret", "(c) 2026 Designer");
    h->bPCI = 1;
    {
        GlobalLockGuard<std::uint8_t> p(h->hPCI);
        for (std::size_t i = 0; i < sizeof(PCIBLOCK); ++i) p[i] = static_cast<std::uint8_t>(i * 7);
    }
    return c;
}
