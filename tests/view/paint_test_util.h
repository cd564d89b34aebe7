// Shared set-up of the painting tests: the symbol library loaded, the painter's key hooks
// installed, an exact screen calibration, the grid shown in every view, and a check that every
// drawing the painter made is released again.
#pragma once

#include <cstring>
#include <string>

#include "chart/document.h"
#include "chart/items.h"
#include "platform/bitmap.h"
#include "platform/raster_dc.h"
#include "resources/library.h"
#include "support/chart_builder.h"
#include "threads/key.h"
#include "view/paint.h"
#include "view/paint_colour.h"
#include "view_test_util.h"

class PaintTest : public ViewTest {
protected:
    void SetUp() override {
        ViewTest::SetUp();
        TW_LoadStartupLibraries();
        ReloadGridShown();
        std::uint8_t cal[11];
        for (int i = 0; i < 11; ++i) cal[i] = static_cast<std::uint8_t>(i * 10);
        SetScreenCalibration(cal);
        KeyViewHooks hooks;
        InstallPaintKeyHooks(&hooks);
        SetKeyViewHooks(hooks);
        ReleasePaintCaches(nullptr);
        handlesAtStart_ = LiveBitmapHandles();
        ViewSettings.cViewType = kViewColour;
        Window(400, 300);
    }
    void TearDown() override {
        ReleasePaintCaches(nullptr);
        EXPECT_EQ(LiveBitmapHandles(), handlesAtStart_) << "drawings left behind";
        SetKeyViewHooks({});
        ReloadScreenCalibration();
        ViewTest::TearDown();
    }

    // The whole window painted onto grey, every layer.
    static Bitmap32 Paint(TWCHEADER* h, int w = 400, int hgt = 300, unsigned layers = kLayerAll) {
        Bitmap32 bmp = Bitmap32::Create(w, hgt, kOutside);
        RasterDC dc(bmp);
        EditPaint(dc, h, {0, 0, w, hgt}, layers);
        return bmp;
    }

    // A chart whose key entries have plain colours; material white, grid off unless asked for.
    static TestChart PaintChart(int w, int h, int keys) {
        TestChart c = MakeChart(w, h, keys);
        c->crBackground = kMaterial;
        return c;
    }
    static void SetEntry(TWCHEADER* h, int n, COLORREF colour, int sym = 0, int style = 1, int symNo = 1) {
        GlobalLockGuard<KEYENTRY> key(h->hKey);
        KEYENTRY& e = key[static_cast<std::size_t>(n - 1)];
        e.crColor = colour;
        e.wSym = static_cast<std::uint16_t>(sym);
        e.SymStyle = static_cast<std::uint8_t>(style);
        e.crSymNo = static_cast<std::uint8_t>(symNo);
    }
    static KEYENTRY Entry(TWCHEADER* h, int n) {
        KEYENTRY e{};
        GetKeyEntry(h, n, &e);
        return e;
    }
    static void HideGrid(int view) { SetGridShown(view, false); }

    static constexpr COLORREF kOutside = 0x808080;
    static constexpr COLORREF kMaterial = RGB(250, 240, 220);
    static constexpr COLORREF kRed = RGB(255, 0, 0);
    static constexpr COLORREF kBlue = RGB(0, 0, 255);
    static constexpr COLORREF kGreen = RGB(0, 160, 0);

private:
    std::size_t handlesAtStart_ = 0;
};
