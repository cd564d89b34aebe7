// The chart's key: its entries, the selected entry, the operations that add, remove and rearrange
// entries while every stitch keeps pointing at its thread, the standard and default keys, memory
// palettes and the entries' drawing handles.
//
// Entry numbers are 1-based (0 = none) unless a parameter says "index". A number outside the key
// changes nothing and the operation returns 0.
#pragma once

#include <cstdint>
#include <string>

#include "chart/document.h"
#include "chart/records.h"
#include "platform/ui.h"

// ---- what the windows do when the key changes ---------------------------------------------------

// The view layer installs these; each may be left empty (tests, the command-line program).
struct KeyViewHooks {
    // Repaint the key windows; resize them first when the number of entries changed.
    void (*keyChanged)(bool countChanged) = nullptr;
    void (*chartChanged)() = nullptr;
    // The chart needs saving.
    void (*markModified)() = nullptr;
    // Repaint the marks of the old and the new selected entry.
    void (*choiceChanged)(int oldChoice, int newChoice) = nullptr;
    // Flash an entry in the key windows.
    void (*flashEntry)(int n) = nullptr;
    // Make the entry's drawing handles (hSym1, or hSym1–hSym5) for the current view; 1 when made.
    int (*makeHandles)(const TWCHEADER* h, int index, KEYENTRY* entry) = nullptr;
    void (*releaseHandle)(std::uint32_t handle) = nullptr;
    // The shared drawing bitmaps of the painter.
    void (*releaseShared)() = nullptr;
};
void SetKeyViewHooks(const KeyViewHooks& hooks);
const KeyViewHooks& GetKeyViewHooks();

// ---- entries ------------------------------------------------------------------------------------

// Entries the key block really holds (a damaged chart may claim more).
int GetKeyCount(const TWCHEADER* h);
// Copies entry n; 0 when n is outside the key.
int GetKeyEntry(const TWCHEADER* h, int n, KEYENTRY* out);

// Symbol colour numbers and their colours: 1 black, 2 red, 3 green, 4 blue.
COLORREF GetcrSym(int symNo);
int GetcrSymNo(COLORREF colour); // 0 for any other colour
// The drawing handles of an entry copy are never carried over.
void ClearKeyEntryHandles(KEYENTRY* entry);

// The default entry: the user's default type and brand, no catalogue number, white, no symbol,
// black symbol colour, style 1.
void twGetDefaultKeyEntry(KEYENTRY* entry);
// The same with the chart's default type and brand. The header has no default stitch style, so
// the stitch style is 0 (the type's own).
void GetChartDefaultKeyEntry(const TWCHEADER* h, KEYENTRY* entry);
void SetChartDefaultKeyEntry(TWCHEADER* h, const KEYENTRY* entry);

// Colour, type, brand, catalogue number text and stitch style.
bool IsKeyEntryThreadSame(const KEYENTRY* a, const KEYENTRY* b);
// Symbol number, colour, style, French knot style and backstitch style.
bool IsKeyEntrySymbolSame(const KEYENTRY* a, const KEYENTRY* b);

// ---- the selected entry -------------------------------------------------------------------------

int GetKeyChoice();
// 1…count; 0 (nothing changed) otherwise.
int SelectKeyChoice(const TWCHEADER* h, int n);
// Any number, brought into 1…count (0 for an empty key).
int SetKeyChoice(const TWCHEADER* h, int n);
void InvertKeyEntry(int n);
void InvertKeyChoice();
// Forgets the selection (a chart is closed; tests).
void ResetKeyChoice();

// ---- storage ------------------------------------------------------------------------------------

// Sets the key count to `count` and resizes the block, asking Retry/Cancel (4120) while memory is
// short. On Cancel the count is restored and 0 returned.
int ResizeKey(TWCHEADER* h, int count);

// Appends a fully given entry and makes its drawing handle. Returns the new entry's number.
int AddKeyEntry(TWCHEADER* h, const KEYENTRY* entry);
// Inserts n default entries (type 0, brand 0, a fresh symbol each) before `position`
// (1…count + 1); stitches of the entries at or after it are renumbered.
int AddKeyEntries(TWCHEADER* h, int position, int n);
// Removes the entry at `index` (0-based) without touching stitches.
int DeleteKeyEntry(TWCHEADER* h, int index);
// Deletes entries first…last. An entry with stitches is deleted with them only when the user says
// Yes to question 4482. Returns the number deleted.
int DeleteKeyEntriesPlus(HWND owner, TWCHEADER* h, int first, int last);
void ClearKey(TWCHEADER* h);
void twDeleteSccKey(TWCHEADER* h);
// Overwrites entry `to` with entry `from`; stitches are not changed.
int CopyKeyEntry(TWCHEADER* h, int from, int to);

// ---- merging, moving, swapping, replacing -------------------------------------------------------

// The top bit of the merge options: the merged entry is removed.
constexpr unsigned kMergeDeleteEntry = 0x8000;
// The previous choice of the "Merge Options" dialog.
extern std::uint16_t wMergeOptions;
// The stitch kinds (transfer kind bits) entry n has.
unsigned GetKeyEntryKinds(const TWCHEADER* h, int n);
// "Delete Merged Entry" is only possible while every kind the entry uses is selected.
unsigned FixMergeOptions(unsigned options, unsigned usedKinds);
// Makes the stitches of the selected kinds of `from` use `into`, removing `from` when the options
// say so.
int MergeKeyEntry(TWCHEADER* h, int from, int into, unsigned options);
int MoveKeyEntry(TWCHEADER* h, int from, int to);
// Exchanges two entries and their stitches; marks the chart as changed.
int SwapKeyEntries(TWCHEADER* h, int a, int b);
// Replaces entry n after FixKeyEntry. 0 when it equals the old entry; with an owner window, the
// first other entry that already has the new thread (4480) or symbol (4481) is asked about.
int ReplaceKeyEntry(HWND owner, TWCHEADER* h, int n, const KEYENTRY* entry);

// ---- queries ------------------------------------------------------------------------------------

// The first entry with exactly that colour; 0 when none.
int MatchColorToKey(const TWCHEADER* h, COLORREF colour);
// The first entry equal to `entry` in all 42 bytes.
int MatchEntryToKey(const TWCHEADER* h, const KEYENTRY* entry);
// Different symbol colours (1–4) among the entries that have stitches.
int GetSymColorQty(const TWCHEADER* h);

// ---- memory palettes, standard and default keys -------------------------------------------------

KEYENTRY* LockMemPal(MEMPAL* pal);
void UnlockMemPal(MEMPAL* pal);
// Releases the entries' drawing handles, then the palette.
void FreeMemPal(MEMPAL* pal);

// Appends the palette (up to 999 entries in all). With `renumber`, and a key that was not empty,
// each new entry takes symbol 20001 + its index in the key. Returns the number added.
int AddMemPalToKey(TWCHEADER* h, const MEMPAL* pal, bool renumber);
int StandardKey(TWCHEADER* h);
// Reads a palette file into a memory palette; the palette-file code installs it.
using PaletteFileReaderFn = int (*)(HWND owner, const std::string& path, MEMPAL* pal);
void SetKeyPaletteReader(PaletteFileReaderFn fn);
constexpr const char* kDefaultPaletteFile = "Default.Plt";
// The default palette file (the user's, else the installed one) when the "Palette" setting is 1
// and the file reads; otherwise the standard key. Returns the number of entries added.
int DefaultKey(HWND owner, TWCHEADER* h);

// Matches every entry to the nearest thread of the range; returns the number changed.
int MatchMemPal(MEMPAL* pal, int type, int brand);
// Converts the chart's whole key to one range, which becomes the chart's default.
int MatchColors(TWCHEADER* h, int type, int brand);
// Counts (and with `compact` removes) entries naming the same thread as an earlier one.
int ReduceMemPal(MEMPAL* pal, bool compact);

// ---- drawing handles ------------------------------------------------------------------------------

int InitializeKeyHandle(TWCHEADER* h, int index);
void ReleaseKeyHandle(TWCHEADER* h, int index);
void twReleaseSccKeyHandles(TWCHEADER* h);
// Every entry's handles and the painter's shared bitmaps.
void ReleaseKeyHandles(TWCHEADER* h);
int ReplaceKeyHandle(TWCHEADER* h, int index);
// Forgets the handles without freeing them (they belong to someone else).
void ResetKeyHandle(TWCHEADER* h, int index);
