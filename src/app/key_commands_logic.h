// The key commands' rules that need no window: when each may run, what the key information
// shows, the brands and types the thread pickers offer, merging several entries at once, the
// library colour update and a fingerprint that tells whether a command changed the chart.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "chart/records.h"
#include "platform/ui.h"

// ---- the commands -------------------------------------------------------------------------------

constexpr unsigned kCmdKeyInfo = 50;
constexpr unsigned kCmdThreadColours = 430;
constexpr unsigned kCmdDefaultBrand = 431;
constexpr unsigned kCmdAddKeyEntry = 451;
constexpr unsigned kCmdThreadColour = 601;
constexpr unsigned kCmdStitchStyle = 606;
constexpr unsigned kCmdAddEntries = 610;
constexpr unsigned kCmdDeleteEntry = 611;
constexpr unsigned kCmdMoveEntry = 612;
constexpr unsigned kCmdSwapEntries = 613;
constexpr unsigned kCmdMergeEntries = 614;
constexpr unsigned kCmdMergeSeveral = 615;
constexpr unsigned kCmdCopyEntry = 616;
constexpr unsigned kCmdMatchColours = 620;
constexpr unsigned kCmdOrderKey = 621;
constexpr unsigned kCmdMatchSymbols = 622;
constexpr unsigned kCmdTidyKey = 623;
constexpr unsigned kCmdSavePalette = 633;
constexpr unsigned kCmdLoadPalette = 634;

// Whether the key commands carry this (canonical) command out.
bool IsKeyCommand(unsigned command);
// Whether it may run on chart `h` (nullptr: none) with entry `choice` selected (0: none; a number
// outside the key counts as none).
bool IsKeyCommandEnabled(unsigned command, const TWCHEADER* h, int choice);
// Whether the command changes the chart (and so takes part in undo).
bool KeyCommandChangesChart(unsigned command);

// ---- did anything change ------------------------------------------------------------------------

// A fingerprint of everything a key command can change: the header (without its block handles),
// the key entries (without their drawing handles), the stitch grid and the halfstitch, extra-stitch
// and backstitch lists. Equal fingerprints before and after a command mean it changed nothing.
std::uint64_t KeyChartFingerprint(const TWCHEADER* h);

// ---- key information ----------------------------------------------------------------------------

struct KeyInfoRow {
    int entry = 0;
    COLORREF colour = 0;
    std::string catNo, brand, type; // words; a code without a word shows as its number
    std::uint32_t stitches = 0;     // every use (twCountStitches)
    std::uint32_t frenchKnots = 0;
    std::string skeins; // rounded up to tenths; empty for an unused entry
};
struct KeyInfo {
    std::vector<KeyInfoRow> rows;
    int used = 0;              // entries with stitches
    std::uint64_t total = 0;   // stitches of all entries
    double countPerInch = 0.0; // the chart's mean fabric count
};
KeyInfo GetKeyInfo(const TWCHEADER* h);

// ---- the thread pickers -------------------------------------------------------------------------

// The brands offered: those of the brand picker's rules for `flags`, then the other brands the
// thread library has ranges for, then `current` when it is a brand (1–253) not listed yet.
std::vector<int> PickerBrandCodes(int flags, int current);
// The types offered for a brand in the same way.
std::vector<int> PickerTypeCodes(int flags, int brand, int current);
// The word of a brand or type code, or its number when the language library has none.
std::string BrandWordOrNumber(int brand);
std::string TypeWordOrNumber(int type);

// A thread of one range.
struct PickedThread {
    int brand = 0, type = 0;
    char catNo[8] = {};
    COLORREF colour = 0;
};
// The threads of a range (with the user's calibrated colours while that is on), up to the first
// thread without a catalogue number; empty when there is no range.
std::vector<PickedThread> RangeThreads(int brand, int type);
// The range thread with the typed number (case ignored, the brand's prefix tried too); false when
// the range has none.
bool FindRangeThread(int brand, int type, const std::string& typed, PickedThread* out);
// Entry `entry` with the picked thread: brand, type, catalogue number and colour; a stitch style
// the new type does not allow is cleared.
KEYENTRY WithThread(const KEYENTRY& entry, const PickedThread& thread);

// ---- operations -----------------------------------------------------------------------------------

// The chart's default entry with the thread and the first free symbol, appended to the key and
// selected. Returns its number, 0 when the key is full or memory is short.
int AddThreadKeyEntry(TWCHEADER* h, const PickedThread& thread);

// The transfer table that merges entries `merged` into `into`: with `remove` the merged entries go
// and the others close up, without it every entry keeps its number. Numbers outside 1…count, `into`
// itself and repeats are ignored. Empty when nothing would be merged.
std::vector<std::int32_t> MergeSeveralTable(int count, const std::vector<int>& merged, int into, bool remove);
// Merges the entries as MergeKeyEntry does one (options: transfer kinds and kMergeDeleteEntry,
// which FixMergeOptions must allow). Returns 1 when anything was merged.
int MergeSeveralKeyEntries(TWCHEADER* h, const std::vector<int>& merged, int into, unsigned options);
// The stitch kinds the entries use together.
unsigned GetKeyEntriesKinds(const TWCHEADER* h, const std::vector<int>& entries);

// The chart's default thread brand and type for new entries; 1 when they changed.
int SetChartDefaultThread(TWCHEADER* h, int brand, int type);

// Counts the entries whose colour differs from their library thread's; none: message
// IDS_KEY_LIB_COLOURS_SAME. Otherwise asks IDS_KEY_LIB_COLOURS_DIFFER and on Yes gives them the
// library colours. Returns the number changed.
int UpdateKeyLibraryColours(HWND owner, TWCHEADER* h);
