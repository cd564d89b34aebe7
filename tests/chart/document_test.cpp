#include <cstring>

#include <gtest/gtest.h>

#include "chart/document.h"
#include "chart/imports.h"
#include "platform/ini.h"
#include "platform/messages.h"
#include "platform/settings.h"
#include "support/chart_builder.h"
#include "support/test_support.h"

class Document : public MqTest {};

TEST_F(Document, EmptyChartHasTheTemplateAndNoBlocks) {
    TestChart c(twGetEmptyHTwc());
    ASSERT_TRUE(c);
    EXPECT_EQ(GlobalSize(c.handle()), 270u);
    const TWCHEADER* h = c.Header();
    EXPECT_EQ(+h->wWidth, 0);
    EXPECT_EQ(+h->wHeight, 0);
    EXPECT_EQ(+h->nKey, 0);
    for (int i = 0; i < kTwcSlots; ++i) EXPECT_EQ(TwcSlots(h)[i], 0u);
    // Template values, read at their byte offsets.
    const auto* b = reinterpret_cast<const std::uint8_t*>(h);
    auto u16 = [b](int o) { return std::uint16_t(b[o] | b[o + 1] << 8); };
    auto u32 = [b](int o) {
        return std::uint32_t(b[o] | b[o + 1] << 8 | b[o + 2] << 16 | std::uint32_t(b[o + 3]) << 24);
    };
    EXPECT_EQ(u16(26), 10);
    EXPECT_EQ(u16(34), 1);
    EXPECT_EQ(u16(76), 1);
    EXPECT_EQ(u16(78), 0);
    EXPECT_EQ(u16(80), 1);
    EXPECT_EQ(b[88], 1);
    EXPECT_EQ(b[89], 2);
    EXPECT_EQ(b[90], 100);
    EXPECT_EQ(b[91], 17);
    const std::uint8_t lines[6] = {5, 5, 15, 20, 25, 25};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(b[92 + i], 100);
        EXPECT_EQ(b[98 + i], lines[i]);
    }
    EXPECT_EQ(b[104], 1);
    EXPECT_EQ(b[105], 1);
    EXPECT_EQ(u16(110), 1);
    EXPECT_EQ(b[112], 0);
    EXPECT_EQ(b[113], 10);
    EXPECT_EQ(b[114], 0);
    EXPECT_EQ(b[115], 10);
    EXPECT_EQ(u32(116), 0x00FFFFFFu);
    EXPECT_EQ(u32(184), 0x000000FFu);
    EXPECT_EQ(u16(188), 50);
    EXPECT_EQ(u16(192), 30);
    EXPECT_EQ(b[206], 2);
    EXPECT_EQ(b[207], 30);
    EXPECT_EQ(b[208], 90);
    EXPECT_EQ(b[209], 2);
    EXPECT_EQ(b[210], 10);
    EXPECT_EQ(b[211], 50);
    EXPECT_EQ(u16(214), 1);
    EXPECT_EQ(b[216], 20);
    float count;
    std::memcpy(&count, b + 226, 4);
    EXPECT_NEAR(count, +55.1094, 1e-4);
    EXPECT_EQ(b[234], 0x79);
    EXPECT_EQ(b[235], 0xFB);
    EXPECT_STREQ(reinterpret_cast<const char*>(b + 236), "White");
    EXPECT_EQ(u32(246), 2u);
    EXPECT_EQ(u16(250), 1);
    float grid;
    std::memcpy(&grid, b + 254, 4);
    EXPECT_FLOAT_EQ(grid, +2.5f);
    EXPECT_EQ(u16(258), 0);
}

TEST_F(Document, NewChartIs40By40WithTheStandardKey) {
    TestChart c(twNewHTWC());
    ASSERT_TRUE(c);
    const TWCHEADER* h = c.Header();
    EXPECT_EQ(+h->wWidth, 40);
    EXPECT_EQ(+h->wHeight, 40);
    ASSERT_EQ(+h->nKey, 50);
    EXPECT_EQ(GlobalSize(h->hStitches), 40u * 40 * 2);
    GlobalLockGuard<const KEYENTRY> key(h->hKey);
    EXPECT_GE(key.count(), 51u) << "the key block has room for 50 entries and one more";
    EXPECT_EQ(+key[0].crColor, RGB(0, 0, 0));
    EXPECT_EQ(+key[4].crColor, RGB(254, 254, 254));
    EXPECT_EQ(+key[49].crColor, RGB(128, 64, 0));
    EXPECT_EQ(+key[49].wSym, 20050);
    EXPECT_EQ(+key[7].crSymNo, 1);
    EXPECT_EQ(+key[7].SymStyle, 1);
    EXPECT_EQ(+key[7].Thread.cBrand, 0);
    // The standard palette names no brand, so the defaults stay.
    EXPECT_EQ(+h->cThreadBrand, 2);
    EXPECT_EQ(+h->cThreadType, 1);
    EXPECT_EQ(+h->bAttributes, 0);
}

TEST_F(Document, NewChartTakesTheUsersDefaults) {
    WriteFile(HomePath("Marquetrine.ini"),
              "[DEFAULTS]\nSymbol Size=70\nGrid Shade=90,80\nGrid Accent=5,10,5,10\n"
              "Printing Grid Size=3.0\nPrint Size To Margins=1\nChart Size=20,30\n"
              "Use Attributes for new chart=1\nChart Password=abc\nChart Attributes=259\n"
              "CtrMks Colorref=65280\nAuto Markings=0,1,0\n");
    TestChart c(twNewHTWC());
    ASSERT_TRUE(c);
    const TWCHEADER* h = c.Header();
    EXPECT_EQ(+h->cSymbolSize, 70);
    EXPECT_EQ(+h->cGridShade[0], 90);
    EXPECT_EQ(+h->cGridShade[1], 80);
    EXPECT_EQ(+h->cGridShade[2], 100) << "items the setting lacks keep the template's value";
    EXPECT_EQ(+h->cGridAccent[0], 5);
    EXPECT_EQ(+h->cGridAccent[1], 10);
    EXPECT_EQ(+h->wPrintSizeMode, 2) << "grid size other than 2.5 with size-to-margins";
    EXPECT_EQ(+h->crCenterMarks, 0x00FF00u);
    EXPECT_EQ(+h->wAutoMarkings1, 0);
    EXPECT_EQ(+h->wAutoMarkings2, 1);
    EXPECT_EQ(+h->wAutoMarkings3, 0);
    EXPECT_EQ(+h->wWidth, 20);
    EXPECT_EQ(+h->wHeight, 30);
    ASSERT_EQ(+h->bAttributes, 1);
    GlobalLockGuard<const ATTRIBUTES> a(h->hAttributes);
    EXPECT_EQ(+a->dwFlags, 259u);
    EXPECT_STREQ(a->szPassword, "abc");
    EXPECT_TRUE(MB_ErrorLog().empty()) << "no internal error for any key a new chart reads";
}

TEST_F(Document, PaletteBrandBecomesTheChartsWhenAllAgree) {
    TestChart c(twGetEmptyHTwc());
    MEMPAL pal{};
    ASSERT_TRUE(AllocMemPal(&pal, 3));
    {
        GlobalLockGuard<KEYENTRY> e(pal.hPal);
        e[0].Thread.cBrand = 7;
        e[1].Thread.cBrand = 0; // names no brand: does not count
        e[2].Thread.cBrand = 7;
        e[0].Thread.cType = 3;
        e[2].Thread.cType = 4;
        e[1].hSym1 = 1234;
    }
    ASSERT_TRUE(twSetTwcPlt(c.Header(), &pal));
    EXPECT_EQ(+pal.hPal, 0u) << "the block changed owner";
    EXPECT_EQ(+c->nKey, 3);
    EXPECT_EQ(+c->cThreadBrand, 7);
    EXPECT_EQ(+c->cThreadType, 1) << "types disagree: the default stays";
}

TEST_F(Document, CopyIsDeepAndClearsRuntimeHandles) {
    TestChart src = MakeFullChart();
    {
        GlobalLockGuard<KEYENTRY> key(src->hKey);
        key[0].hSym1 = 11;
        key[2].hSym5 = 99;
    }
    TestChart copy(twCopyTwc(src.Header(), kImportClearHandles, false));
    ASSERT_TRUE(copy);
    for (int i = 0; i < kTwcSlots; ++i) {
        if (TwcSlots(src.Header())[i]) {
            EXPECT_NE(TwcSlots(copy.Header())[i], TwcSlots(src.Header())[i]) << i;
        }
    }
    EXPECT_EQ(copy.Cell(5, 5), src.Cell(5, 5));
    {
        GlobalLockGuard<const KEYENTRY> k(copy->hKey), s(src->hKey);
        EXPECT_EQ(+k[0].hSym1, 0u);
        EXPECT_EQ(+k[2].hSym5, 0u);
        EXPECT_EQ(+s[0].hSym1, 11u) << "the source keeps its handles";
        EXPECT_EQ(std::memcmp(k[1].Thread.CatNo, s[1].Thread.CatNo, 8), 0);
        GlobalLockGuard<const TEXTITEM> ct(copy->hText), st(src->hText);
        EXPECT_NE(+ct[0].hString, +st[0].hString) << "each text gets its own string";
        GlobalLockGuard<const char> cs(ct[0].hString);
        EXPECT_STREQ(cs.get(), "Hello stitcher");
        GlobalLockGuard<const std::uint8_t> cp(copy->hPCI), sp(src->hPCI);
        EXPECT_EQ(std::memcmp(cp.get(), sp.get(), sizeof(PCIBLOCK)), 0);
        GlobalLockGuard<const ATTRIBUTES> ca(copy->hAttributes);
        EXPECT_STREQ(ca->szPassword, "Secret");
    }
    // Changing the copy leaves the source alone.
    copy.SetCell(0, 0, 4);
    EXPECT_NE(src.Cell(0, 0), 4);
}

TEST_F(Document, CopyOfTextWithoutStringFailsAndKeepsTheSource) {
    TestChart src = MakeFullChart();
    HGLOBAL saved;
    {
        GlobalLockGuard<TEXTITEM> t(src->hText);
        saved = t[0].hString;
        t[0].hString = 0;
    }
    std::size_t blocks = GlobalLiveBlocks();
    EXPECT_EQ(twCopyTwc(src.Header(), kImportDrop, false), 0u);
    EXPECT_EQ(GlobalLiveBlocks(), blocks) << "the failed copy frees all it made and nothing of the source";
    ASSERT_FALSE(MB_ErrorLog().empty());
    EXPECT_EQ(MB_ErrorLog()[0], 401u);
    GlobalLockGuard<TEXTITEM> t(src->hText);
    t[0].hString = saved;
}

TEST_F(Document, CopyFailsCleanlyWhenMemoryRunsOut) {
    TestChart src = MakeFullChart();
    std::size_t blocks = GlobalLiveBlocks();
    for (long n = 0; n < 20; ++n) {
        GlobalFailAfter(n);
        HTWC h = twCopyTwc(src.Header(), kImportDrop, false);
        GlobalFailAfter(-1);
        if (h) {
            twFreeHTwc(&h);
        }
        EXPECT_EQ(GlobalLiveBlocks(), blocks) << "after failing allocation " << n;
    }
}

TEST_F(Document, ImportModes) {
    TestChart src = MakeChart(4, 4, 1);
    src->nImports = 1;
    ASSERT_TRUE(ReAllocImports(src.Header()));
    HGLOBAL bitmap = GlobalAlloc(GHND, 104);
    {
        GlobalLockGuard<IMPORTLINK> link(src->hImports);
        link->wSize = 335;
        link->hBitmap = bitmap;
        link->lpBitmap = 5;
        link->hScreenBmp = 6;
        std::strcpy(link->szPath, "/pictures/cat.png");
    }
    // Mode 0 and reserved modes fail.
    EXPECT_EQ(twCopyTwc(src.Header(), 0, false), 0u);
    EXPECT_EQ(twCopyTwc(src.Header(), 8, false), 0u);
    EXPECT_EQ(MB_ErrorLog(), (std::vector<unsigned>{362, 363}));

    TestChart dropped(twCopyTwc(src.Header(), kImportDrop, false));
    EXPECT_EQ(+dropped->nImports, 0);
    EXPECT_EQ(+dropped->hImports, 0u);

    TestChart cleared(twCopyTwc(src.Header(), kImportClearHandles, false));
    {
        GlobalLockGuard<const IMPORTLINK> link(cleared->hImports);
        EXPECT_EQ(+link->hBitmap, 0u);
        EXPECT_EQ(+link->hScreenBmp, 0u);
        EXPECT_STREQ(link->szPath, "/pictures/cat.png");
    }
    {
        // The undo copy shares the picture: it lives until its last user goes.
        TestChart shared(twCopyTwc(src.Header(), kImportClearView, false));
        GlobalLockGuard<const IMPORTLINK> link(shared->hImports);
        EXPECT_EQ(+link->hBitmap, bitmap);
        EXPECT_EQ(+link->lpBitmap, 0u);
        EXPECT_EQ(ImpBitmapUsers(bitmap), 2);
    }
    EXPECT_TRUE(GlobalIsBlock(bitmap));
    src.reset(0);
    EXPECT_FALSE(GlobalIsBlock(bitmap)) << "the last user frees the picture";
}

TEST_F(Document, ClearChartKeepsKeyAndSize) {
    TestChart c = MakeFullChart();
    HGLOBAL key = c->hKey;
    ClearChart(c.Header());
    EXPECT_EQ(+c->wWidth, 12);
    EXPECT_EQ(+c->nKey, 5);
    EXPECT_EQ(+c->hKey, key);
    EXPECT_EQ(c.Cell(5, 5), 0);
    EXPECT_EQ(c->nHalfstitches + c->nBackstitches + c->nCentermarks + c->nBorders + c->nLabels + c->nText +
                  c->nExtrastitches + c->nNotesLen + c->nScriptLen + c->nImports,
              0);
    EXPECT_EQ(+c->bAttributes, 0);
    EXPECT_EQ(GlobalSize(c->hBackstitches), sizeof(BACKSTITCH));
    EXPECT_EQ(GlobalSize(c->hText), sizeof(TEXTITEM));
    EXPECT_EQ(GlobalSize(c->hNotes), 1u);
}

TEST_F(Document, CountStitches) {
    TestChart c = MakeChart(3, 2, 3);
    c.SetCell(0, 0, 1);
    c.SetCell(0, 1, 3);
    c.SetCell(1, 0, 4); // above the key: ignored
    c.SetCell(1, 1, static_cast<std::int16_t>(kCellPartial));
    c.SetCell(2, 0, 3);
    c.SetCell(2, 1, -5);
    AddHalfstitchItem(c.Header(), HALFSTITCH{{2, 0, 2, 700}, {1, 1}, 1, {}});
    AddBackstitchRecord(c.Header(), BACKSTITCH{1, 0, 0, 2, 2, 0, 0, {}});
    AddExtraRecord(c.Header(), EXTRASTITCH{2, 1, 1, 3, {}});
    AddExtraRecord(c.Header(), EXTRASTITCH{2, 1, 1, 0, {}});
    HGLOBAL counts = twCountStitches(c.Header());
    ASSERT_NE(counts, 0u);
    {
        GlobalLockGuard<const std::uint32_t> n(counts);
        EXPECT_EQ(n[0], 2u);
        EXPECT_EQ(n[1], 2u);
        EXPECT_EQ(n[2], 3u);
    }
    twFreeCount(&counts);
    EXPECT_EQ(counts, 0u);
    TestChart empty(twGetEmptyHTwc());
    EXPECT_EQ(twCountStitches(empty.Header()), 0u);
}

TEST_F(Document, GrowAsksRetryThenGivesUp) {
    TestChart c = MakeChart(2, 2, 1);
    c->nBackstitches = 5;
    GlobalFailAfter(0);
    ui.answers = {IDRETRY};
    EXPECT_TRUE(twReAllocBackstitch(c.Header())) << "the retry succeeds";
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_NE(ui.boxes[0].text.find("4120"), std::string::npos);
    EXPECT_EQ(ui.boxes[0].flags & MB_TYPEMASK, MB_RETRYCANCEL);
    EXPECT_EQ(GlobalSize(c->hBackstitches), 5 * sizeof(BACKSTITCH));

    c->nLabels = 3;
    GlobalFailAfter(0);
    ui.answers = {IDCANCEL};
    EXPECT_FALSE(twReAllocLabel(c.Header()));
    EXPECT_NE(ui.boxes.back().text.find("4121"), std::string::npos);

    c->nHalfstitches = 3;
    std::size_t shown = ui.boxes.size();
    GlobalFailAfter(0);
    EXPECT_FALSE(twReAllocHalfstitch(c.Header()));
    EXPECT_EQ(ui.boxes.size(), shown) << "the halfstitch list fails without a message";
}

TEST_F(Document, SizeRulesAndAbsurdHeaders) {
    TestChart c(twGetEmptyHTwc());
    TWCSIZE tooWide{4001, 10, 0, 55.1f, 55.1f};
    EXPECT_FALSE(twSetTwcSize(c.Header(), &tooWide));
    TWCSIZE zero{0, 10, 0, 55.1f, 55.1f};
    EXPECT_FALSE(twSetTwcSize(c.Header(), &zero));
    TWCSIZE big{4000, 4000, 255, 40.f, 60.f};
    ASSERT_TRUE(twSetTwcSize(c.Header(), &big));
    EXPECT_EQ(GlobalSize(c->hStitches), 32000000u);
    EXPECT_EQ(+c->wCountRatioID, 255);
    EXPECT_FLOAT_EQ(+c->fCountY, +60.f);

    // A header whose counts cannot be allocated fails without leaving blocks behind.
    TestChart absurd(twGetEmptyHTwc());
    absurd->wWidth = 65535;
    absurd->wHeight = 65535;
    std::size_t blocks = GlobalLiveBlocks();
    EXPECT_FALSE(TWCHandlesSet(absurd.Header(), false));
    EXPECT_EQ(GlobalLiveBlocks(), blocks);
    for (int i = 0; i < kTwcSlots; ++i) EXPECT_EQ(TwcSlots(absurd.Header())[i], 0u);
}

namespace {
int g_released = 0;
void CountRelease(TWCHEADER* h) {
    g_released += h->nKey;
}
} // namespace

TEST_F(Document, FreeingAChartReleasesItsKeyHandlesThroughTheHook) {
    g_released = 0;
    SetKeyHandleReleaseHook(CountRelease);
    { TestChart c = MakeChart(2, 2, 7); }
    TestChart empty(twGetEmptyHTwc());
    twDeleteTwcKey(empty.Header());
    SetKeyHandleReleaseHook(nullptr);
    EXPECT_EQ(g_released, 7) << "once, for the chart with a key";
}
