#include "chart/document.h"

#include <algorithm>
#include <cstring>

#include "platform/ini.h"
#include "platform/messages.h"
#include "platform/settings.h"

namespace {

TWCHEADER MakeTemplate() {
    TWCHEADER t{};
    t.wReserved26 = 10;
    t.wSectionMark9 = 1;
    t.wAutoMarkings3 = 1;
    t.wAutoMarkings2 = 0;
    t.wAutoMarkings1 = 1;
    t.cThreadType = 1;
    t.cThreadBrand = 2;
    t.cWashPercent = 100;
    t.cWashBackstitch = 17;
    const std::uint8_t lines[6] = {5, 5, 15, 20, 25, 25};
    for (int i = 0; i < 6; ++i) {
        t.cGridShade[i] = 100;
        t.cGridLine[i] = lines[i];
    }
    t.cGridColorID = 1;
    t.cGridlineType = 1;
    t.wGridOrigin = 1;
    t.cGridAccent[0] = 0;
    t.cGridAccent[1] = 10;
    t.cGridAccent[2] = 0;
    t.cGridAccent[3] = 10;
    t.crBackground = 0x00FFFFFF;
    t.crGrid = 0;
    t.crCenterMarks = 0x000000FF;
    t.wOutlineWash = 50;
    t.wOutlineBackstitch = 0;
    t.wOutlineThickness = 30;
    t.crOutline = 0;
    t.cStampstitch[0] = 2;
    t.cStampstitch[1] = 30;
    t.cStampstitch[2] = 90;
    t.cStampstitch[3] = 2;
    t.cSymbolLine = 10;
    t.cSymbolSize = 50;
    t.wPrintOption = 1;
    t.cGridOffsetStep = 20;
    t.fCountX = static_cast<float>(kDefaultMaterialCount);
    t.fCountY = static_cast<float>(kDefaultMaterialCount);
    t.cMaterial = 0x79;
    t.cReserved235 = 0xFB;
    std::memcpy(t.szMaterialColor, "White", 6);
    t.dwPrintOutput = 2;
    t.wPrintGrid = 1;
    t.wPrintRegister = 0;
    t.fPrintGridSize = 2.5f;
    t.wPrintSizeMode = 0;
    return t;
}

std::uint8_t ClampByte(long v) {
    return static_cast<std::uint8_t>(std::clamp<long>(v, 0, 255));
}
std::uint16_t ClampWord(long v) {
    return static_cast<std::uint16_t>(std::clamp<long>(v, 0, 65535));
}

// A list setting of the user's file, item by item; items the file lacks keep their values.
void ReadListIfStored(const char* key, std::uint8_t* values, int count) {
    if (!IniRead(kUserIni, kDefaultsSection, key)) return;
    for (int i = 0; i < count; ++i)
        values[i] = ClampByte(GetIniListInt(kUserIni, kDefaultsSection, key, i + 1, values[i]));
}

DefaultPaletteFn g_defaultPalette = nullptr;
KeyHandleReleaseFn g_keyRelease = nullptr;

} // namespace

GRIDOPTIONS GridOptions{1, {100, 100, 100, 100, 100, 100}, {5, 5, 15, 20, 25, 25}};

void SetGridOptions(std::uint8_t lineType, const std::uint8_t shade[6], const std::uint8_t line[6]) {
    GridOptions.cGridlineType = lineType;
    std::memcpy(GridOptions.cGridShade, shade, 6);
    std::memcpy(GridOptions.cGridLine, line, 6);
}

void ApplyUserGridSettings(TWCHEADER* h) {
    const TWCHEADER& t = TwcHeaderTemplate();
    h->cGridlineType = t.cGridlineType;
    std::memcpy(h->cGridShade, t.cGridShade, 6);
    std::memcpy(h->cGridLine, t.cGridLine, 6);
    std::memcpy(h->cGridAccent, t.cGridAccent, 4);
    if (auto type = IniRead(kUserIni, kDefaultsSection, "Gridline Type")) {
        if (auto v = IniParseLong(*type)) h->cGridlineType = ClampByte(*v);
    }
    ReadListIfStored("Grid Shade", h->cGridShade, 6);
    ReadListIfStored("Grid Line", h->cGridLine, 6);
    ReadListIfStored("Grid Accent", h->cGridAccent, 4);
}

const TWCHEADER& TwcHeaderTemplate() {
    static const TWCHEADER t = MakeTemplate();
    return t;
}

void SetDefaultPaletteProvider(DefaultPaletteFn fn) {
    g_defaultPalette = fn;
}
void SetKeyHandleReleaseHook(KeyHandleReleaseFn fn) {
    g_keyRelease = fn;
}

HTWC twGetEmptyHTwc() {
    HTWC h = GlobalAlloc(GHND, sizeof(TWCHEADER));
    if (!h) return 0;
    GlobalLockGuard<TWCHEADER> p(h);
    *p.get() = TwcHeaderTemplate();
    p->wWidth = 0;
    p->wHeight = 0;
    p->nKey = 0;
    SetGridOptions(p->cGridlineType, p->cGridShade, p->cGridLine);
    return h;
}

int twSetTwcPrefs(TWCHEADER* h) {
    if (!h) return 0;
    h->cThreadType = ClampByte(twGetDefaultThreadType());
    h->cThreadBrand = ClampByte(twGetDefaultThreadBrand());

    TWCSIZE size{};
    GetDefaultNewChartSize(&size);
    h->wCountRatioID = size.wCountRatioID;
    h->fCountX = size.fCountX;
    h->fCountY = size.fCountY;

    h->crGrid = GetDefaultGridColorref();
    ApplyUserGridSettings(h);

    std::uint16_t markings[3];
    GetDefaultAutoMarkings(markings);
    h->wAutoMarkings1 = markings[0];
    h->wAutoMarkings2 = markings[1];
    h->wAutoMarkings3 = markings[2];
    h->wGridOrigin = ClampWord(GetDefaultGridOrigin());
    h->crCenterMarks = GetDefaultColorref("CtrMks Colorref");

    h->cSymbolSize = ClampByte(GetDefaultInt("Symbol Size"));
    h->cSymbolLine = ClampByte(GetDefaultInt("Symbol Line"));
    h->cWashPercent = ClampByte(GetDefaultInt("Wash Percent"));
    h->cWashBackstitch = ClampByte(GetDefaultInt("Wash Backstitch"));

    h->cStampstitch[0] = ClampByte(GetDefaultInt("Stampstitch Style"));
    h->cStampstitch[1] = ClampByte(GetDefaultInt("Stampstitch Line"));
    h->cStampstitch[2] = ClampByte(GetDefaultInt("Stampstitch Size"));
    h->cStampstitch[3] = ClampByte(GetDefaultInt("Stampstitch Frame"));

    h->wOutlineWash = ClampWord(GetDefaultInt("PrintOutline Wash"));
    h->wOutlineBackstitch = ClampWord(GetDefaultInt("PrintOutline Backstitch"));
    h->wOutlineThickness = ClampWord(GetDefaultInt("PrintOutline Thickness"));
    h->crOutline = GetDefaultColorref("PrintOutline Color");

    h->dwPrintOutput = static_cast<std::uint32_t>(GetDefaultInt("Print Output"));
    h->wPrintGrid = ClampWord(GetDefaultInt("Print Grid"));
    h->wPrintRegister = ClampWord(GetDefaultInt("Print Register"));
    double gridSize = GetDefaultFloat("Printing Grid Size");
    h->fPrintGridSize = static_cast<float>(gridSize);
    long toMargins = GetDefaultInt("Print Size To Margins");
    if (h->fPrintGridSize == 2.5f && toMargins == 1)
        h->wPrintSizeMode = 0;
    else
        h->wPrintSizeMode = toMargins == 1 ? 2 : 1;

    // Attributes of new charts, when the user asked for them and set a password.
    if (h->hAttributes) h->hAttributes = GlobalFree(h->hAttributes);
    h->bAttributes = 0;
    DefaultAttributes def;
    GetDefaultFileAttributes(&def);
    if (def.wUseForNew && !def.password.empty()) {
        h->hAttributes = GlobalAlloc(GHND, sizeof(ATTRIBUTES));
        if (!h->hAttributes) return 0;
        GlobalLockGuard<ATTRIBUTES> a(h->hAttributes);
        a->dwFlags = def.dwFlags;
        a->wUseForNew = def.wUseForNew;
        std::strncpy(a->szPassword, def.password.c_str(), sizeof a->szPassword - 1);
        std::strncpy(a->szNotice, def.notice.c_str(), sizeof a->szNotice - 1);
        h->bAttributes = 1;
    }
    return 1;
}

int twSetTwcPlt(TWCHEADER* h, MEMPAL* pal) {
    if (!h || !pal || !pal->hPal) return 0;
    twDeleteTwcKey(h);
    int n = std::min<int>(pal->nColors, kMaxKeyEntries);
    h->nKey = static_cast<std::uint16_t>(n);
    h->hKey = pal->hPal;
    pal->hPal = 0;
    pal->nColors = 0;
    pal->lpPal = nullptr;
    if (!ReAllocKey(h)) return 0;

    int brand = -1, type = -1;
    bool brandsAgree = true, typesAgree = true;
    GlobalLockGuard<KEYENTRY> key(h->hKey);
    for (int i = 0; i < n; ++i) {
        // The run-time handles of a palette belong to nobody once it becomes a key.
        KEYENTRY& e = key[i];
        e.hSym1 = e.hSym2 = e.hSym3 = e.hSym4 = e.hSym5 = 0;
        if (e.Thread.cBrand) {
            if (brand < 0)
                brand = e.Thread.cBrand;
            else if (brand != e.Thread.cBrand)
                brandsAgree = false;
        }
        if (e.Thread.cType) {
            if (type < 0)
                type = e.Thread.cType;
            else if (type != e.Thread.cType)
                typesAgree = false;
        }
    }
    if (brand > 0 && brandsAgree) h->cThreadBrand = static_cast<std::uint8_t>(brand);
    if (type > 0 && typesAgree) h->cThreadType = static_cast<std::uint8_t>(type);
    return 1;
}

int twSetTwcPrefPlt(TWCHEADER* h) {
    if (!h) return 0;
    MEMPAL pal{};
    int ok = g_defaultPalette ? g_defaultPalette(&pal) : GetStdMemPal(&pal);
    if (!ok) {
        twFreeMemPal(&pal);
        return 0;
    }
    ok = twSetTwcPlt(h, &pal);
    twFreeMemPal(&pal);
    return ok;
}

int twSetTwcSize(TWCHEADER* h, const TWCSIZE* size) {
    if (!h || !size || size->wWidth == 0 || size->wHeight == 0 || size->wWidth > kMaxChartSide ||
        size->wHeight > kMaxChartSide)
        return 0;
    HGLOBAL grid = GlobalAlloc(GHND, std::size_t{size->wWidth} * size->wHeight * 2);
    if (!grid) return 0;
    if (h->hStitches) GlobalFree(h->hStitches);
    h->hStitches = grid;
    h->wWidth = size->wWidth;
    h->wHeight = size->wHeight;
    h->wCountRatioID = size->wCountRatioID;
    h->fCountX = size->fCountX;
    h->fCountY = size->fCountY;
    return 1;
}

int twSetTwcPrefSize(TWCHEADER* h) {
    TWCSIZE size{};
    GetDefaultNewChartSize(&size);
    return twSetTwcSize(h, &size);
}

HTWC twNewHTWC() {
    HTWC hTwc = twGetEmptyHTwc();
    if (!hTwc) return 0;
    bool ok;
    {
        GlobalLockGuard<TWCHEADER> h(hTwc);
        ok = twSetTwcPrefs(h.get()) && twSetTwcPrefPlt(h.get()) && twSetTwcPrefSize(h.get());
    }
    if (!ok) twFreeHTwc(&hTwc);
    return hTwc;
}

void TWCHandlesClear(TWCHEADER* h) {
    HGLOBAL* slots = TwcSlots(h);
    for (int i = 0; i < kTwcSlots; ++i) slots[i] = 0;
}

int TWCHandlesSet(TWCHEADER* h, bool share) {
    TWCHandlesClear(h);
    const unsigned flags = GHND | (share ? GMEM_SHARE : 0u);
    struct Want {
        HGLOBAL* slot;
        std::size_t bytes;
    };
    const Want wants[] = {
        {&h->hStitches, std::size_t{h->wWidth} * h->wHeight * 2 + 2},
        {&h->hKey, (std::size_t{h->nKey} + 1) * sizeof(KEYENTRY)},
        {&h->hHalfstitches, (std::size_t{h->nHalfstitches} + 1) * sizeof(HALFSTITCH)},
        {&h->hBackstitches, (std::size_t{h->nBackstitches} + 1) * sizeof(BACKSTITCH)},
        {&h->hCentermarks, (std::size_t{h->nCentermarks} + 1) * sizeof(CENTERMARK)},
        {&h->hBorders, (std::size_t{h->nBorders} + 1) * sizeof(BORDER)},
        {&h->hLabels, (std::size_t{h->nLabels} + 1) * sizeof(LABEL)},
        {&h->hText, (std::size_t{h->nText} + 1) * sizeof(TEXTITEM)},
        {&h->hNotes, std::size_t{h->nNotesLen} + 1},
        {&h->hImports, (std::size_t{h->nImports} + 1) * sizeof(IMPORTLINK)},
        {&h->hExtrastitches, (std::size_t{h->nExtrastitches} + 1) * sizeof(EXTRASTITCH)},
        {&h->hGalleryScript, std::size_t{h->nScriptLen} + 1},
        {&h->hAttributes, sizeof(ATTRIBUTES)},
        {&h->hPCI, sizeof(PCIBLOCK)},
    };
    for (const Want& w : wants) {
        *w.slot = GlobalAlloc(flags, w.bytes);
        if (!*w.slot) {
            TWCHandlesFree(h);
            return 0;
        }
    }
    return 1;
}

void TWCHandlesFree(TWCHEADER* h) {
    HGLOBAL* slots = TwcSlots(h);
    for (int i = 0; i < kTwcSlots; ++i) {
        if (i != 3 && slots[i]) GlobalFree(slots[i]);
        slots[i] = 0;
    }
}

void twDeleteTwcKey(TWCHEADER* h) {
    if (!h) return;
    if (g_keyRelease && h->hKey && h->nKey) g_keyRelease(h);
    if (h->hKey) h->hKey = GlobalFree(h->hKey);
    h->nKey = 0;
}

void twFreeTwc(TWCHEADER* h) {
    if (!h) return;
    twDeleteTwcKey(h);
    if (h->hText) {
        GlobalLockGuard<TEXTITEM> text(h->hText);
        std::size_t n = std::min<std::size_t>(h->nText, text.count());
        for (std::size_t i = 0; i < n; ++i) {
            if (text[i].hString) GlobalFree(text[i].hString);
            text[i].hString = 0;
        }
    }
    if (h->hImports) {
        GlobalLockGuard<IMPORTLINK> links(h->hImports);
        std::size_t n = std::min<std::size_t>(h->nImports, links.count());
        for (std::size_t i = 0; i < n; ++i) FreeImpLink(&links[i]);
    }
    TWCHandlesFree(h);
}

void twFreeHTwc(HTWC* hTwc) {
    if (!hTwc || !*hTwc) return;
    {
        GlobalLockGuard<TWCHEADER> h(*hTwc);
        if (h && h.bytes() >= sizeof(TWCHEADER)) twFreeTwc(h.get());
    }
    GlobalFree(*hTwc);
    *hTwc = 0;
}

void ClearChart(TWCHEADER* h) {
    if (!h) return;
    if (h->hStitches) {
        GlobalLockGuard<> grid(h->hStitches);
        std::memset(grid.get(), 0, grid.bytes());
    }
    if (h->hText) {
        GlobalLockGuard<TEXTITEM> text(h->hText);
        std::size_t n = std::min<std::size_t>(h->nText, text.count());
        for (std::size_t i = 0; i < n; ++i) {
            if (text[i].hString) GlobalFree(text[i].hString);
        }
    }
    if (h->hImports) {
        GlobalLockGuard<IMPORTLINK> links(h->hImports);
        std::size_t n = std::min<std::size_t>(h->nImports, links.count());
        for (std::size_t i = 0; i < n; ++i) FreeImpLink(&links[i]);
    }
    h->nHalfstitches = h->nExtrastitches = h->nBackstitches = h->nCentermarks = 0;
    h->nLabels = h->nText = h->nBorders = h->nScriptLen = h->nNotesLen = h->nImports = 0;
    h->bAttributes = 0;
    // Shrink every list to one zeroed record.
    struct Shrink {
        HGLOBAL* slot;
        std::size_t bytes;
    };
    const Shrink lists[] = {
        {&h->hHalfstitches, sizeof(HALFSTITCH)},
        {&h->hExtrastitches, sizeof(EXTRASTITCH)},
        {&h->hBackstitches, sizeof(BACKSTITCH)},
        {&h->hCentermarks, sizeof(CENTERMARK)},
        {&h->hLabels, sizeof(LABEL)},
        {&h->hText, sizeof(TEXTITEM)},
        {&h->hBorders, sizeof(BORDER)},
        {&h->hGalleryScript, 1},
        {&h->hNotes, 1},
        {&h->hImports, sizeof(IMPORTLINK)},
    };
    for (const Shrink& s : lists) {
        if (*s.slot) {
            if (GlobalReAlloc(*s.slot, s.bytes, GHND)) {
                GlobalLockGuard<> p(*s.slot);
                std::memset(p.get(), 0, p.bytes());
            }
        } else {
            *s.slot = GlobalAlloc(GHND, s.bytes);
        }
    }
}
