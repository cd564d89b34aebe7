// Helpers of the conversion tests: hand-made test keys, charts with a picture built in memory,
// and a fixture with the resource libraries open.
#pragma once

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "convert/autoconvert.h"
#include "convert/imagelib.h"
#include "convert/import.h"
#include "convert/pci.h"
#include "resources/library.h"
#include "support/chart_builder.h"
#include "support/test_support.h"

// A test key entry with the working fields set.
inline KEYENTRY Tk(COLORREF colour, std::int32_t qty = 0, std::uint32_t state = kTkCandidate,
                   bool flesh = false) {
    KEYENTRY e{};
    e.Thread.cType = 1;
    e.Thread.cBrand = 2;
    e.crColor = colour;
    e.crSymNo = 1;
    e.SymStyle = 1;
    e.cStitchStyle = 1;
    e.hSym2 = flesh ? 1 : 0;
    e.hSym3 = static_cast<std::uint32_t>(qty);
    e.hSym4 = state;
    return e;
}

// A test key entry naming a thread of its own.
inline KEYENTRY TkThread(const char* catNo, COLORREF colour, std::uint32_t state = kTkCandidate) {
    KEYENTRY e = Tk(colour, 0, state);
    std::memcpy(e.Thread.CatNo, catNo, std::min(std::strlen(catNo), sizeof e.Thread.CatNo));
    return e;
}

inline std::string CatNoOf(const KEYENTRY& e) {
    return std::string(e.Thread.CatNo, strnlen(e.Thread.CatNo, 8));
}

using PixelFn = std::function<COLORREF(int px, int py)>;

// Attaches a picture of pw × ph pixels, placed over the whole chart, as the chart's next import.
inline void AttachPicture(TWCHEADER* h, int pw, int ph, const PixelFn& pixel) {
    BITMAPHANDLE bmp{};
    ASSERT_EQ(TWL_CreateBitmap(&bmp, pw, ph, 24), kPicOk);
    for (int y = 0; y < ph; ++y)
        for (int x = 0; x < pw; ++x) TWL_PutPixelColor(&bmp, y, x, pixel(x, y));
    IMPORTLINK link;
    FillDefaultImportStruct(&link);
    link.wSource = kImportFromClipboard;
    const std::int32_t rect[4] = {0, 0, 2 * h->wWidth, 2 * h->wHeight};
    std::memcpy(link.rcPos, rect, sizeof rect);
    std::memcpy(link.rcView, rect, sizeof rect);
    ASSERT_TRUE(AddImport(h, &link, &bmp));
}

// A chart of w × h cells with `keyEntries` key entries and a picture of one pixel per cell.
inline TestChart PhotoChart(int w, int h, int keyEntries, const PixelFn& pixel) {
    TestChart c = MakeChart(w, h, keyEntries);
    AttachPicture(c.Header(), w, h, pixel);
    return c;
}

// Conversion settings for tests: the defaults with plain matching (no dithering, no averaging
// needed for one pixel per cell) and the imports kept.
inline PCI PlainPci() {
    PCI pci;
    twGetDefaultPCI(&pci);
    pci.wThreadBrand = 2;
    pci.wThreadType = 1;
    pci.wPalChoice = 0;
    pci.wDither = 0;
    pci.wFleshDither = 0;
    pci.dwDeleteImport = 0;
    return pci;
}

// Copies of what a conversion may change, to prove that a failed one changed nothing.
struct ChartState {
    std::vector<std::uint8_t> key;
    std::vector<std::uint16_t> grid;
    int nKey = 0, nImports = 0;
    std::uint8_t type = 0, brand = 0;
    COLORREF material = 0;

    static ChartState Of(const TWCHEADER* h) {
        ChartState s;
        s.nKey = h->nKey;
        s.nImports = h->nImports;
        s.type = h->cThreadType;
        s.brand = h->cThreadBrand;
        s.material = h->crBackground;
        if (h->hKey) {
            GlobalLockGuard<const std::uint8_t> k(h->hKey);
            s.key.assign(k.get(), k.get() + std::min<std::size_t>(k.bytes(), h->nKey * sizeof(KEYENTRY)));
        }
        if (h->hStitches) {
            GlobalLockGuard<const std::uint16_t> g(h->hStitches);
            s.grid.assign(g.get(), g.get() + g.count());
        }
        return s;
    }
    bool operator==(const ChartState&) const = default;
};

// The resource libraries (threads, symbols) open for the test.
class ConvertTest : public MqTest {
protected:
    EnvGuard dataGuard{"MARQUETRINE_DATA"};
    void SetUp() override {
        MqTest::SetUp();
        ::unsetenv("MARQUETRINE_DATA");
        ASSERT_TRUE(TW_LoadLanguageLibraries(1));
        TW_LoadStartupLibraries();
        ASSERT_TRUE(TW_IsLibraryLoaded(ResLib::Threads));
    }
    void TearDown() override {
        TW_FreeLibraries();
        MqTest::TearDown();
    }
    // The key entries of a chart.
    static std::vector<KEYENTRY> Key(const TWCHEADER* h) {
        std::vector<KEYENTRY> out(h->nKey);
        if (h->nKey) {
            GlobalLockGuard<const KEYENTRY> k(h->hKey);
            std::copy_n(k.get(), h->nKey, out.begin());
        }
        return out;
    }
    static std::uint16_t Cell(const TWCHEADER* h, int x, int y) {
        GlobalLockGuard<const std::uint16_t> g(h->hStitches);
        return g[std::size_t(x) * h->wHeight + std::size_t(y)];
    }
    static void SetCell(TWCHEADER* h, int x, int y, std::uint16_t v) {
        GlobalLockGuard<std::uint16_t> g(h->hStitches);
        g[std::size_t(x) * h->wHeight + std::size_t(y)] = v;
    }
};
