// Palette files and palettes: a key without a chart, saved from one chart and added to another,
// the default palette of new charts, the palette question of the new-chart command and the
// thumbnail of a palette file.
//
// A palette file is the 52-byte file header of chart files (type "PLT File"), a uint16 entry count
// and the key entries in their 32-byte file form.
#pragma once

#include <cstdint>
#include <string>

#include "chart/document.h"
#include "chart/records.h"
#include "platform/ui.h"
#include "resources/resbitmap.h"

constexpr const char* kPaletteFileType = "PLT File";
constexpr std::uint16_t kPaletteCompat = 200; // full and partial compatibility words written
constexpr std::size_t kPaletteCountOffset = 52;
constexpr std::size_t kPaletteEntriesOffset = 54;
constexpr std::size_t kPaletteEntryBytes1 = 25; // version-1 entries
constexpr const char* kPaletteFilter = "Palette Files (*.plt)";
// The brand or type of a palette whose entries disagree.
constexpr int kMixedCode = 253;

// ---- files --------------------------------------------------------------------------------------

// Reads a palette file into `pal` (which it overwrites). Returns a reader result: 0, or 1 no such
// file, 2 cannot open, 3 not a palette, 4 no entry count, 5 fewer entries than the count says,
// 6 out of memory or an unconvertible version, 7 version below 1.0, 8 incompatible. On any result
// but 0 the palette is left empty with no block.
int twReadPltFile(const std::string& path, MEMPAL* pal);
// The message of a palette reader result (nothing for 0, 3 and 4).
unsigned PltReadResultMessageId(int code);
void twMsgPltReadError(HWND owner, int code, const std::string& path);

// Writes the chart's key as a palette file. Failures are reported (4120, or the file-error
// messages with the path) and return 0; the old file is then kept.
int WritePlt(HWND owner, const TWCHEADER* h, const std::string& path);
// The palette name proposed for a chart: its path with the extension ".plt" ("" when untitled).
std::string ProposePltFileName(const std::string& chartPath);
// Asks for a name (proposing one from `chartPath`) and writes.
int WritePltFile(HWND owner, const TWCHEADER* h, const std::string& chartPath);

// "Default.Plt": the user's own in the configuration directory, else the data directory's; ""
// when neither exists.
constexpr const char* kDefaultPltName = "Default.Plt";
std::string GetDefaultPltPath();

// ---- palettes into the key ----------------------------------------------------------------------

// Adds the palette file's entries to the chart's key, up to 999 entries in all. Returns the number
// added, or -1 after a reported failure (the key is then unchanged).
int AddPltFileToKey(HWND owner, TWCHEADER* h, const std::string& path);
// The same for a palette already read, which it frees; `path` names it in messages.
int AddPltToKey(HWND owner, TWCHEADER* h, MEMPAL* pal, const std::string& path);
// AddPltFileToKey for the current chart; 1 on success.
int ReadPlt(HWND owner, const std::string& path);
// An open dialog for a palette file, then ReadPlt.
int ReadPltFile(HWND owner);
int AddPal(HWND owner);
// An open dialog, then the unused entries are dropped, then the palette is added.
int NewPal(HWND owner, TWCHEADER* h);

// The load-palette command: its three sources and three options.
constexpr int kOpenPalFile = 1;
constexpr int kOpenPalRange = 2;
constexpr int kOpenPalDefaultKey = 3;
struct OpenPalChoice {
    int source = kOpenPalFile;
    int brand = 0, type = 0; // for kOpenPalRange
    std::string path;        // for kOpenPalFile; empty: the open dialog asks
    bool minimize = false;   // drop unused entries first
    bool merge = false;      // merge entries of the same thread afterwards
    bool matchSymbols = false;
};
// Carries out a choice on the chart; 1 on success.
int OpenPalWith(HWND owner, TWCHEADER* h, const OpenPalChoice& choice);
// Asks for the choice (the installed dialog, else a text question) and carries it out.
int OpenPal(HWND owner, TWCHEADER* h);
using OpenPalDialogFn = bool (*)(HWND owner, OpenPalChoice* choice);
void SetOpenPalDialog(OpenPalDialogFn fn);

// ---- the default and the current palette --------------------------------------------------------

// By the "Palette" setting: 1 "Default.Plt", 3 the standard palette matched to the default brand
// and type, 4 the default brand and type's range; otherwise (and when those fail) the range named
// by "Pal Brand" and "Pal Type" of the installation settings, else the standard palette.
int twGetDefaultPlt(MEMPAL* pal);
// A copy of the current chart's key.
int twGetCurrentPlt(MEMPAL* pal);
// The entry count; brand and type 0 when no entry has one, the common value when all that have one
// agree, 253 when they differ.
int GetPaletteInfo(const MEMPAL* pal, int* brand, int* type);
int GetDefaultPaletteInfo(int* brand, int* type);
int GetCurrentPaletteInfo(int* brand, int* type);

// Makes the default palette that of new charts and lets the key read the default palette file.
void InstallDefaultPalette();

// ---- the palette of a new chart -----------------------------------------------------------------

constexpr int kNewPalStandard = 21; // the standard palette matched to a brand and type
constexpr int kNewPalRange = 22;    // the range of a brand and type
constexpr int kNewPalFile = 23;     // a palette file
constexpr int kNewPalCurrent = 24;  // the current chart's key
constexpr int kNewPalDefault = 25;  // the user's default palette file
// The word for a brand or type code in the palette questions (no brand/type, mixed, or its name).
std::string PaletteCodeWord(int code, bool brand);
// Whether the thread library has a range for this brand and type.
bool PaletteRangeExists(int brand, int type);

struct NewPalChoice {
    int source = kNewPalStandard;
    int brand = 0, type = 0;     // for 21 and 22
    bool currentOffered = false; // 24
    int currentCount = 0, currentBrand = 0, currentType = 0;
    bool defaultOffered = false; // 25
    int defaultCount = 0, defaultBrand = 0, defaultType = 0;
};
// The question as it opens: the source by the "Palette" setting among those offered, the default
// brand and type, and what sources 24 and 25 would give.
NewPalChoice GetNewPalQuestion();
// Makes the palette of a source (a file source asks with the open dialog). 1 on success.
int GetNewPltFromChoice(HWND owner, const NewPalChoice& choice, MEMPAL* pal);
// Asks (the installed dialog, else a text question), stores "NewPal Source" and makes the palette.
// 0 when cancelled or failed.
int twAskNewPlt(HWND owner, MEMPAL* pal);
using NewPalDialogFn = bool (*)(HWND owner, NewPalChoice* choice);
void SetNewPalDialog(NewPalDialogFn fn);

// ---- thumbnail ----------------------------------------------------------------------------------

// Columns and rows of the thumbnail grid of n entries.
void GetPaletteThumbnailGrid(int n, int* columns, int* rows);
// A 24-bit picture of the palette's colours; 0 for an empty palette or an unusable size.
int MakePaletteThumbnail(const MEMPAL* pal, int width, int height, ResBitmap* out);
// The thumbnail of a palette file; 0 when it cannot be read or is empty.
int GetPLTFileThumbnail(const std::string& path, int width, int height, ResBitmap* out);
