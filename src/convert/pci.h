// The photo-conversion settings: what the wizard asks, what the conversion reads, and what a chart
// keeps from its last conversion so that it can be redone.
#pragma once

#include <cstddef>
#include <cstdint>

#include "chart/records.h"

#pragma pack(push, 1)
struct PCI {
    std::uint16_t wStitchStyle; // 0: 1 cross stitch, 3 tapestry, 15 rug
    std::uint16_t wThreadBrand; // 2
    std::uint16_t wThreadType;  // 4
    std::uint16_t wPalChoice;   // 6: 0 thread range only, 1 the chart's key first
    std::uint32_t dwReserved8;  // 8
    std::uint16_t wPalSize;     // 12: reduction rule
    std::uint16_t wColors;      // 14
    std::uint16_t wSizeMode;    // 16
    std::uint16_t wChartWidth;  // 18
    std::uint16_t wChartHeight; // 20
    std::uint16_t wCountRatio;  // 22
    float fCountH;              // 24: cells per 100 mm
    float fCountV;              // 28
    std::uint16_t wReserved32;  // 32
    std::uint8_t cReserved34[14];
    std::uint16_t wReserved48;   // 48
    std::uint32_t dwReserved50;  // 50
    char szImportFile[261];      // 54
    std::uint32_t dwReserved315; // 315
    std::uint8_t cReserved319[8];
    std::uint16_t wReserved327;
    std::uint32_t dwDeleteImport;    // 329
    std::uint16_t wImport;           // 333: 1-based
    std::uint16_t wTone;             // 335: 0 colour, 1 warm brown, 2 grey
    std::uint16_t wFleshColor;       // 337: 0 off, 1..6
    std::uint16_t wAverage;          // 339
    std::uint16_t wDither;           // 341: percent
    std::uint16_t wMedian;           // 343
    std::uint16_t wCullSingles;      // 345
    std::uint16_t wRemoveBackground; // 347
    std::uint16_t wBackgroundSource; // 349: 1 the picture's top-left pixel
    COLORREF crBackground;           // 351
    std::uint8_t cReserved355[6];
    std::uint16_t wMaterialBrand;    // 361
    std::uint16_t wMaterialType;     // 363
    char szMaterialCatNo[32];        // 365
    std::uint16_t wFleshAverage;     // 397
    std::uint16_t wFleshDither;      // 399
    std::uint16_t wFleshMedian;      // 401
    std::uint16_t wFleshCullSingles; // 403
    COLORREF crMaterial;             // 405
    std::uint8_t cReserved409[138];
};
#pragma pack(pop)

static_assert(sizeof(PCI) == 547);
static_assert(offsetof(PCI, fCountH) == 24);
static_assert(offsetof(PCI, szImportFile) == 54);
static_assert(offsetof(PCI, dwDeleteImport) == 329);
static_assert(offsetof(PCI, crBackground) == 351);
static_assert(offsetof(PCI, wMaterialBrand) == 361);
static_assert(offsetof(PCI, szMaterialCatNo) == 365);
static_assert(offsetof(PCI, crMaterial) == 405);
static_assert(sizeof(PCI) == sizeof(PCIBLOCK));

// ---- the record and the chart ---------------------------------------------------------------------

// Stitch styles of the three conversion types.
constexpr int kPhotoStyleCross = 1;
constexpr int kPhotoStyleTapestry = 3;
constexpr int kPhotoStyleRug = 15;

// Material counts in cells per 100 mm: 14, 10 and 3 cells to the inch of 25.404 mm.
constexpr float kPhotoCount14 = static_cast<float>(14 * 100 / 25.404);
constexpr float kPhotoCount10 = static_cast<float>(10 * 100 / 25.404);
constexpr float kPhotoCountRug = 11.809164f;

// Fills every field with its default (the cross-stitch type defaults included).
void twGetDefaultPCI(PCI* pci);
// Resets what depends on the conversion type: threads, colours, detail, material and size choice.
// Styles 3 and 4 give tapestry, 15 rug, anything else cross stitch.
void SetPhotoTypeDefaults(PCI* pci, int style);
// The chart's stored record, or the defaults when it has none. False for a missing argument.
bool twGetChartPCI(PCI* pci, const TWCHEADER* h);
// Stores the record in the chart (allocating its block when needed) and sets bPCI. False for a
// missing argument or when memory is short; the chart then keeps no record it did not have.
bool twSetChartPCI(const PCI* pci, TWCHEADER* h);

// ---- setting groups -----------------------------------------------------------------------------

// Colour modes beyond plain numbers of colours.
constexpr int kColorModeWarm = 1000;  // warm brown tone
constexpr int kColorModeGrey = 1001;  // grey tone
constexpr int kColorModeTyped = 1003; // a number typed by the user
// `extra` is the number of key threads the conversion re-uses (0 otherwise); it is not added to a
// typed number, which already counts them.
void amqSetColorMode(PCI* pci, int mode, int number, int extra);
int amqGetColorMode(const PCI* pci);

// Detail levels 0 (finest, strongest dithering) to 5 (coarsest, single stitches merged); any other
// level leaves the record alone.
void amqSetDesignDetail(PCI* pci, int level);
int amqGetDesignDetail(const PCI* pci);
void amqSetFleshDetail(PCI* pci, int level);
int amqGetFleshDetail(const PCI* pci);

// Flesh-tone range 0 (off) to 6.
void amqSetFleshColor(PCI* pci, int fleshColor);
int amqGetFleshColor(const PCI* pci);

// Background: 0 kept, 1 white removed, 2 black removed.
void amqSetDesignBackground(PCI* pci, int choice);
int amqGetDesignBackground(const PCI* pci);

// Thread range of the conversion.
void amqSetThread(PCI* pci, int brand, int type);
void amqGetThread(const PCI* pci, int* brand, int* type);

// Material: brand (251 none), type, catalogue number (up to 31 characters) and colour.
void amqSetMaterial(PCI* pci, int brand, int type, const char* catNo, COLORREF colour);
void amqGetMaterial(const PCI* pci, int* brand, int* type, char catNo[32], COLORREF* colour);

// Chart size choice, typed size, count ratio and material counts (cells per 100 mm).
void amqSetChartSize(PCI* pci, int sizeMode, int width, int height, int countRatio, float countH,
                     float countV);
void amqGetChartSize(const PCI* pci, int* sizeMode, int* width, int* height, int* countRatio, float* countH,
                     float* countV);
