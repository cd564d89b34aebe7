/*
 * Builds, stores and edits the photo-conversion record PCI. twGetDefaultPCI zeroes a record and
 * sets the import and background defaults, then SetPhotoTypeDefaults fills the type-dependent
 * fields, itself going through the colour-mode and detail setters. A chart keeps its record as a
 * copy in the global memory block hPCI, read only while bPCI is set; twGetChartPCI copies it out
 * or gives the defaults, and twSetChartPCI allocates or enlarges the block and copies the record
 * in. The amq setter and getter pairs translate the wizard's choices into raw fields and back,
 * clamping ints into the 16-bit fields through Word.
 */
#include "convert/pci.h"

#include <algorithm>
#include <cstring>

#include "platform/settings.h"

namespace {

// Brand code meaning no material brand; the wizard's IsMaterialBrandShown tests the same 251.
constexpr std::uint16_t kNoMaterialBrand = 251;
constexpr COLORREF kWhite = 0xFFFFFF;
// 547 bytes by the header's static_assert; a chart block smaller than this is never read as a
// record.
constexpr std::size_t kPciBytes = sizeof(PCI);

// Clamps instead of wrapping, so -5 stores 0 and 70000 stores 65535 rather than 4464.
std::uint16_t Word(long long v) {
    return static_cast<std::uint16_t>(std::clamp<long long>(v, 0, 0xFFFF));
}

// One row per detail level, indexed by the level; median is 0 in all six rows, and levels 4 and 5
// differ only in the cull value.
struct Detail {
    std::uint16_t average, dither, median, cull;
};
constexpr Detail kDetails[] = {
    {1, 100, 0, 0}, {1, 50, 0, 0}, {1, 25, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 1}, {0, 0, 0, 3},
};
// Six levels, 0 to 5; the setters ignore any level outside this range.
constexpr int kDetailLevels = sizeof(kDetails) / sizeof(kDetails[0]);

// Numbers of colours the colour-mode list can name.
constexpr int kListedColours[] = {5, 10, 15, 20, 25, 30, 35, 40, 50, 70, 100};

// Reading a level back from the four fields; the flesh fields use their own thresholds.
int DetailLevel(unsigned average, unsigned dither, unsigned cull, unsigned level0, unsigned level1,
                unsigned level2) {
    // Cull is checked first, so any cull value decides the level whatever averaging and dithering
    // hold. Trace with the design thresholds 59, 29, 19: level 0's (1, 100) gives 0, level 1's (1,
    // 50) gives 1, level 2's (1, 25) fails both dither tests and gives 2 because averaging is on,
    // and level 3's (0, 0) falls through to 3.
    if (cull > 1) return 5;
    if (cull == 1) return 4;
    if (average == 1 && dither > level0) return 0;
    if (average == 1 && dither > level1) return 1;
    if (average != 0 || dither > level2) return 2;
    return 3;
}

// Zero-fills the whole buffer and copies at most size - 1 bytes, so the result always ends in a
// zero byte and a longer text is cut; a null source gives an empty text. Size must be at least 1.
void CopyText(char* dst, std::size_t size, const char* src) {
    std::memset(dst, 0, size);
    if (src) std::memcpy(dst, src, strnlen(src, size - 1));
}

} // namespace

void twGetDefaultPCI(PCI* pci) {
    if (!pci) return;
    // Every field the type defaults leave alone defaults to zero (the reserved ones, the empty
    // picture path) unless set below.
    std::memset(pci, 0, sizeof(*pci));
    // Import 1 (the field is 1-based) with dwDeleteImport set; the background is kept, with white
    // as its colour.
    pci->dwDeleteImport = 1;
    pci->wImport = 1;
    pci->wRemoveBackground = 0;
    pci->wBackgroundSource = 0;
    pci->crBackground = kWhite;
    // Style 0 takes the cross-stitch branch.
    SetPhotoTypeDefaults(pci, 0);
}

// Common defaults are written first; the rug branch then overrides the thread brand, and the
// colour and detail calls at the end overwrite wColors and the four design detail fields set here.
// The flesh detail stays at average 1, dither 50, which reads back as flesh level 1.
void SetPhotoTypeDefaults(PCI* pci, int style) {
    if (!pci) return;
    // The user's default thread brand from the settings, clamped into 16 bits.
    pci->wThreadBrand = Word(twGetDefaultThreadBrand());
    pci->wPalChoice = 1;
    pci->wPalSize = 0;
    pci->wColors = 30;
    pci->wTone = 0;
    pci->wFleshColor = 0;
    pci->wAverage = 1;
    pci->wDither = 100;
    pci->wMedian = 0;
    pci->wCullSingles = 0;
    pci->wFleshAverage = 1;
    pci->wFleshDither = 50;
    pci->wFleshMedian = 0;
    pci->wFleshCullSingles = 0;
    pci->crMaterial = kWhite;
    CopyText(pci->szMaterialCatNo, sizeof(pci->szMaterialCatNo), "White");
    pci->wMaterialBrand = kNoMaterialBrand;
    pci->wChartWidth = 0;
    pci->wChartHeight = 0;
    pci->wCountRatio = 0;
    pci->wReserved32 = 0;
    // Only these two reserved fields are reset here; the other reserved fields keep what the
    // record held.
    std::memset(pci->cReserved34, 0, sizeof(pci->cReserved34));

    int colours, detail;
    float count;
    // Same mapping as the wizard's PhotoTypeOfStyle: 3 and 4 are tapestry.
    if (style == 3 || style == 4) {
        pci->wStitchStyle = kPhotoStyleTapestry;
        pci->wThreadType = 2;
        pci->wMaterialType = 101;
        pci->wSizeMode = 4;
        count = kPhotoCount10;
        colours = 20;
        detail = 4;
    } else if (style == kPhotoStyleRug) {
        pci->wStitchStyle = kPhotoStyleRug;
        pci->wThreadBrand = 5;
        pci->wThreadType = 14;
        pci->wMaterialType = 102;
        pci->wSizeMode = 5;
        count = kPhotoCountRug;
        colours = 20;
        detail = 4;
    } else {
        pci->wStitchStyle = kPhotoStyleCross;
        pci->wThreadType = 1;
        pci->wMaterialType = 121;
        pci->wSizeMode = 3;
        count = kPhotoCount14;
        colours = 30;
        detail = 1;
    }
    pci->fCountH = count;
    pci->fCountV = count;
    // Passing the count as the mode takes the plain-number branch: tone 0, palette rule 0, wColors
    // 20 or 30.
    amqSetColorMode(pci, colours, colours, 0);
    // Level 4 culls single stitches without averaging; level 1 averages with 50 % dithering.
    amqSetDesignDetail(pci, detail);
}

// True whenever both arguments are given, even when the defaults had to be used.
bool twGetChartPCI(PCI* pci, const TWCHEADER* h) {
    if (!pci || !h) return false;
    // The stored copy is used only when the flag is set, the handle exists and the block holds a
    // whole record; a block that cannot be locked also falls back to the defaults.
    if (h->bPCI && h->hPCI && GlobalSize(h->hPCI) >= kPciBytes) {
        GlobalLockGuard<const PCI> stored(h->hPCI);
        if (stored) {
            std::memcpy(pci, stored.get(), kPciBytes);
            // A stored record comes from a file; its texts need not end.
            pci->szImportFile[sizeof(pci->szImportFile) - 1] = '\0';
            pci->szMaterialCatNo[sizeof(pci->szMaterialCatNo) - 1] = '\0';
            return true;
        }
    }
    twGetDefaultPCI(pci);
    return true;
}

bool twSetChartPCI(const PCI* pci, TWCHEADER* h) {
    if (!pci || !h) return false;
    if (h->hPCI && GlobalSize(h->hPCI) < kPciBytes) {
        // A damaged block is replaced rather than written past its end.
        if (!GlobalReAlloc(h->hPCI, kPciBytes, GHND)) return false;
    }
    // GHND asks for zero-filled movable memory; when that fails bPCI is cleared so nothing looks
    // for a block the chart does not have.
    if (!h->hPCI) {
        HGLOBAL block = GlobalAlloc(GHND, kPciBytes);
        if (!block) {
            h->bPCI = 0;
            return false;
        }
        h->hPCI = block;
    }
    {
        // The guard lives only in this scope, so it no longer holds the block when the flag is
        // set; a failed lock returns false with bPCI unchanged.
        GlobalLockGuard<PCI> stored(h->hPCI);
        if (!stored) return false;
        std::memcpy(stored.get(), pci, kPciBytes);
    }
    h->bPCI = 1;
    return true;
}

void amqSetColorMode(PCI* pci, int mode, int number, int extra) {
    if (!pci) return;
    // A negative extra counts as 0.
    const long long add = std::max(extra, 0);
    switch (mode) {
    // Warm and grey tones use palette rule 3 and 30 colours plus the re-used key threads, e.g.
    // extra 4 gives 34.
    case kColorModeWarm:
    case kColorModeGrey:
        pci->wTone = mode == kColorModeWarm ? 1 : 2;
        pci->wPalSize = 3;
        pci->wColors = Word(30 + add);
        break;
    case kColorModeTyped:
        pci->wTone = 0;
        pci->wPalSize = 0;
        // A typed number is stored as given, only clamped, with extra not added.
        pci->wColors = Word(number);
        break;
    default:
        pci->wTone = 0;
        pci->wPalSize = 0;
        // Any other mode is itself a number of colours: mode 20 with extra 4 stores 24, and mode 0
        // stores only the extra.
        pci->wColors = Word(static_cast<long long>(mode) + add);
        break;
    }
}

int amqGetColorMode(const PCI* pci) {
    if (!pci) return kColorModeTyped;
    if (pci->wTone == 1) return kColorModeWarm;
    if (pci->wTone == 2) return kColorModeGrey;
    // Only a count in the listed set reads back as that mode: 30 gives 30, while 24 (20 plus 4 key
    // threads) or 0 give kColorModeTyped.
    const int colours = pci->wColors;
    if (std::find(std::begin(kListedColours), std::end(kListedColours), colours) != std::end(kListedColours))
        return colours;
    return kColorModeTyped;
}

void amqSetDesignDetail(PCI* pci, int level) {
    // Writes only the four design fields; the flesh fields are untouched.
    if (!pci || level < 0 || level >= kDetailLevels) return;
    const Detail& d = kDetails[level];
    pci->wAverage = d.average;
    pci->wDither = d.dither;
    pci->wMedian = d.median;
    pci->wCullSingles = d.cull;
}

int amqGetDesignDetail(const PCI* pci) {
    if (!pci) return 1;
    // Level 1 needs more than 29 %: level 2's 25 % must read back as level 2, or the next pass
    // through the page would double its dithering.
    return DetailLevel(pci->wAverage, pci->wDither, pci->wCullSingles, 59, 29, 19);
}

void amqSetFleshDetail(PCI* pci, int level) {
    if (!pci || level < 0 || level >= kDetailLevels) return;
    const Detail& d = kDetails[level];
    pci->wFleshAverage = d.average;
    pci->wFleshDither = d.dither;
    pci->wFleshMedian = d.median;
    pci->wFleshCullSingles = d.cull;
}

int amqGetFleshDetail(const PCI* pci) {
    if (!pci) return 1;
    // Flesh thresholds 60, 29, 9: dither 100 gives 0 and 50 gives 1, and with averaging off a
    // dither of 10 gives 2 where the design rule would give 3.
    return DetailLevel(pci->wFleshAverage, pci->wFleshDither, pci->wFleshCullSingles, 60, 29, 9);
}

void amqSetFleshColor(PCI* pci, int fleshColor) {
    if (!pci) return;
    // Clamped into 16 bits only; the 0 to 6 range is not enforced here.
    pci->wFleshColor = Word(fleshColor);
}

int amqGetFleshColor(const PCI* pci) {
    return pci ? pci->wFleshColor : 0;
}

void amqSetDesignBackground(PCI* pci, int choice) {
    if (!pci) return;
    // Choice 1 removes white, 2 removes colour 0, anything else keeps the background; the source
    // is reset to 0 in every case.
    pci->wRemoveBackground = (choice == 1 || choice == 2) ? 1 : 0;
    pci->crBackground = choice == 1 ? kWhite : 0;
    pci->wBackgroundSource = 0;
}

int amqGetDesignBackground(const PCI* pci) {
    if (!pci || !pci->wRemoveBackground) return 0;
    // A non-zero source or any non-zero colour reads as 1, so only a removed colour 0 with source
    // 0 reads back as 2.
    return (pci->wBackgroundSource != 0 || pci->crBackground != 0) ? 1 : 2;
}

void amqSetThread(PCI* pci, int brand, int type) {
    if (!pci) return;
    pci->wThreadBrand = Word(brand);
    pci->wThreadType = Word(type);
}

void amqGetThread(const PCI* pci, int* brand, int* type) {
    // A null record leaves every output untouched; null outputs are skipped.
    if (!pci) return;
    if (brand) *brand = pci->wThreadBrand;
    if (type) *type = pci->wThreadType;
}

void amqSetMaterial(PCI* pci, int brand, int type, const char* catNo, COLORREF colour) {
    if (!pci) return;
    pci->wMaterialBrand = Word(brand);
    pci->wMaterialType = Word(type);
    CopyText(pci->szMaterialCatNo, sizeof(pci->szMaterialCatNo), catNo);
    // The top byte of the COLORREF is dropped, keeping only its red, green and blue bytes.
    pci->crMaterial = colour & 0xFFFFFF;
}

void amqGetMaterial(const PCI* pci, int* brand, int* type, char catNo[32], COLORREF* colour) {
    if (!pci) return;
    // Only the low bytes are material codes.
    if (brand) *brand = pci->wMaterialBrand & 0xFF;
    if (type) *type = pci->wMaterialType & 0xFF;
    // catNo must hold 32 bytes: the full field width is written, zero-filled, with at most 31
    // characters.
    if (catNo) CopyText(catNo, sizeof(pci->szMaterialCatNo), pci->szMaterialCatNo);
    if (colour) *colour = pci->crMaterial;
}

void amqSetChartSize(PCI* pci, int sizeMode, int width, int height, int countRatio, float countH,
                     float countV) {
    if (!pci) return;
    pci->wSizeMode = Word(sizeMode);
    pci->wChartWidth = Word(width);
    pci->wChartHeight = Word(height);
    pci->wCountRatio = Word(countRatio);
    // Counts are stored unchecked; the wizard passes them through SanePhotoCount first.
    pci->fCountH = countH;
    pci->fCountV = countV;
}

void amqGetChartSize(const PCI* pci, int* sizeMode, int* width, int* height, int* countRatio, float* countH,
                     float* countV) {
    if (!pci) return;
    if (sizeMode) *sizeMode = pci->wSizeMode;
    if (width) *width = pci->wChartWidth;
    if (height) *height = pci->wChartHeight;
    if (countRatio) *countRatio = pci->wCountRatio;
    if (countH) *countH = pci->fCountH;
    if (countV) *countV = pci->fCountV;
}
