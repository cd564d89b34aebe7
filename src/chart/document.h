// The chart document: one header block naming up to fourteen component blocks.
//
// Functions return 1 (or a handle, or a count) for success and 0 for failure, as the rest of the
// program expects; nothing here throws.
#pragma once

#include <cstdint>

#include "chart/records.h"
#include "platform/settings.h"

// The in-memory palette: a count and a block of 42-byte key entries (at least one byte).
struct MEMPAL {
    std::uint16_t nColors;
    HGLOBAL hPal;
    KEYENTRY* lpPal; // valid only while locked
};

// The header every new chart starts from.
const TWCHEADER& TwcHeaderTemplate();

// Grid line type, shades, line widths and accents: the user's stored values where the settings
// file holds them, the template's otherwise.
void ApplyUserGridSettings(TWCHEADER* h);

HTWC twGetEmptyHTwc();
int twSetTwcPrefs(TWCHEADER* h);
int twSetTwcPrefPlt(TWCHEADER* h);
// Makes the palette the chart's key; the palette's block changes owner (the palette is emptied).
int twSetTwcPlt(TWCHEADER* h, MEMPAL* pal);
int twSetTwcPrefSize(TWCHEADER* h);
int twSetTwcSize(TWCHEADER* h, const TWCSIZE* size);
HTWC twNewHTWC();

void TWCHandlesClear(TWCHEADER* h);
int TWCHandlesSet(TWCHEADER* h, bool share);
void TWCHandlesFree(TWCHEADER* h);

// Import modes of twCopyTwc.
constexpr int kImportDrop = 1;         // the copy has no imports
constexpr int kImportClearHandles = 2; // clear each link's bitmap, view, screen bitmap and palette
constexpr int kImportClearView = 4;    // clear only the locked view of the bitmap block

HTWC twCopyTwc(const TWCHEADER* src, int importMode, bool share);
int twCopyTwcStitches(TWCHEADER* dst, const TWCHEADER* src);
int twCopyTwcHalfstitches(TWCHEADER* dst, const TWCHEADER* src);
int twCopyTwcBackstitches(TWCHEADER* dst, const TWCHEADER* src);
int twCopyTwcLabels(TWCHEADER* dst, const TWCHEADER* src);
int twCopyTwcBorders(TWCHEADER* dst, const TWCHEADER* src);
int twCopyTwcCentermarks(TWCHEADER* dst, const TWCHEADER* src);
int twCopyTwcExtrastitches(TWCHEADER* dst, const TWCHEADER* src);
int twCopyTwcText(TWCHEADER* dst, const TWCHEADER* src);
int twCopyTwcNotes(TWCHEADER* dst, const TWCHEADER* src);
int twCopyTwcGalleryscript(TWCHEADER* dst, const TWCHEADER* src);
int twCopyTwcKey(TWCHEADER* dst, const TWCHEADER* src);
int twCopyTwcAttributes2(TWCHEADER* dst, const TWCHEADER* src);
int twCopyTwcImports(TWCHEADER* dst, const TWCHEADER* src, int importMode);
int twCopyTwcPhotoConvInfo(TWCHEADER* dst, const TWCHEADER* src);

// Deletes the key: the key entries' drawing objects are released through the hook the view layer
// installs (nothing else owns them), then the block is freed.
void twDeleteTwcKey(TWCHEADER* h);
using KeyHandleReleaseFn = void (*)(TWCHEADER* h);
void SetKeyHandleReleaseHook(KeyHandleReleaseFn fn);
void twFreeTwc(TWCHEADER* h);
void twFreeHTwc(HTWC* h);
void ClearChart(TWCHEADER* h);

// Releases one import link's run-time objects (the picture block is shared between charts that
// were copied from one another and goes with its last user).
void FreeImpLink(IMPORTLINK* link);

// Grow operations: the caller sets the count first and restores it when the resize fails. The
// list blocks ask Retry/Cancel while memory is short; the halfstitch list fails at once.
int ReAllocKey(TWCHEADER* h);
int twReAllocChart(TWCHEADER* h);
int twReAllocBackstitch(TWCHEADER* h);
int twReAllocHalfstitch(TWCHEADER* h);
int twReAllocExtraStitch(TWCHEADER* h);
int twReAllocCenterMark(TWCHEADER* h);
int twReAllocLabel(TWCHEADER* h);
int twReAllocBorder(TWCHEADER* h);
int ReAllocText(TWCHEADER* h);
int ReAllocNotes(TWCHEADER* h);
int ReAllocGalleryScript(TWCHEADER* h);
int ReAllocAttributes(TWCHEADER* h);
int ReAllocImports(TWCHEADER* h);

// One uint32 counter per key entry.
HGLOBAL twAllocCount(const TWCHEADER* h);
void twFreeCount(HGLOBAL* counts);
HGLOBAL twCountStitches(const TWCHEADER* h);

// The grid drawing options taken from a header (line type, shades and line widths).
struct GRIDOPTIONS {
    std::uint8_t cGridlineType;
    std::uint8_t cGridShade[6];
    std::uint8_t cGridLine[6];
};
extern GRIDOPTIONS GridOptions;
void SetGridOptions(std::uint8_t lineType, const std::uint8_t shade[6], const std::uint8_t line[6]);

// Memory palettes.
int AllocMemPal(MEMPAL* pal, int count);
void twFreeMemPal(MEMPAL* pal);
// The standard 50-entry palette.
int GetStdMemPal(MEMPAL* pal);
void GetStdKeyEntry(KEYENTRY* entry);

// Where a new chart's key comes from. The thread library installs the user's default palette here;
// until it does, new charts get the standard palette.
using DefaultPaletteFn = int (*)(MEMPAL* pal);
void SetDefaultPaletteProvider(DefaultPaletteFn fn);
