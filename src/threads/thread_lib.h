// Thread ranges: the catalogue numbers and colours of one brand and type, loaded from the thread
// library or the user's custom library files, looked up by catalogue number or by colour, and
// loaded into a palette or the chart's key.
//
// A range is a movable block owned by the caller: a 52-byte header ("BrindleWorksLtd",
// "Version  3.11", "LIB File", 200, 200), 12-byte library threads numbered from 1, and blank
// threads after the last. Blocks made here hold room for three spare threads.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "chart/document.h"
#include "chart/records.h"
#include "platform/ui.h"

#pragma pack(push, 1)
// One thread of a range: the catalogue number (8 bytes, not necessarily NUL-terminated) and the
// colour (red in the low byte, top byte 0).
struct LIBTHREAD {
    char CatNo[8];
    COLORREF crColor;
};
#pragma pack(pop)
static_assert(sizeof(LIBTHREAD) == 12);

constexpr std::size_t kLibHeaderBytes = 52;
constexpr int kToneNames[3] = {0, 20000, 10000}; // added to the brand for toned resources

// The block size of a range with room for `count` threads and three spare.
constexpr std::size_t ThreadLibBytes(std::size_t count) {
    return kLibHeaderBytes + sizeof(LIBTHREAD) * (count + 3);
}

// ---- loading ------------------------------------------------------------------------------------
// The resource named `brandName` (a brand, or brand + 10000 / 20000 for toned ranges) of type
// 1000 + `type`, copied into a new block. 0 when there is no library, resource or memory.
HGLOBAL twLoadThreadLibResource(int brandName, int type);
// The resource range, with the custom library merged in while "Calibrate Threads" is on.
HGLOBAL twLoadThreadRange(int brand, int type);
// Tone 0 plain, 1 warm, 2 grey: the toned resource, else the plain range reduced to the tone.
HGLOBAL twLoadThreadRangeTone(int brand, int type, int tone);
// A new empty range (header and blank threads) with room for `count` threads.
HGLOBAL NewThreadLib(std::size_t count);
// Blanks the two threads after the first `count` (as far as the block holds them).
int TerminateThreadLib(HGLOBAL range, int count);

// ---- reading ------------------------------------------------------------------------------------
// Threads before the first two consecutive blank ones.
int CountThreadResourceEntries(HGLOBAL range);
// Thread i (from 1); 0 and 8 NULs when there is none.
int GetThreadResourceEntryCatNo(HGLOBAL range, int i, char catNo[8]);
COLORREF GetThreadResourceEntryCr(HGLOBAL range, int i);
// Position (from 1) of the first thread with the catalogue number (case-sensitive); for an empty
// number, of the first thread without one whose colour is `colour`. 0 when not found.
int twGetThreadResourcePos(HGLOBAL range, const char* catNo, COLORREF colour);
int GetThreadResourcePos(HGLOBAL range, const KEYENTRY& entry);
int GetThreadLibEntryCrFromCatNo(HGLOBAL range, const char* catNo, COLORREF* colour);
int IsCatnoInThreadLib(HGLOBAL range, const char* catNo);

// ---- editing ------------------------------------------------------------------------------------
// Replaces the colour of the thread with that number, or appends the thread (creating the range
// when `*range` is 0). 1 on success.
int AddThreadLibEntry(HGLOBAL* range, const LIBTHREAD& thread, COLORREF colour);
// Removes the first thread with the number; 1 when one was removed.
int DeleteThreadLibEntry(HGLOBAL range, const char* catNo);
// Each custom thread overwrites the first thread with its number or is appended. Returns how many
// threads were changed or added (when memory runs out, the rest are left out).
int CustomiseThreadLib(HGLOBAL* range, HGLOBAL custom);
// Keeps, for each of 21 lightness steps of the tone, the nearest thread within a colour difference
// of 300; the range becomes those threads, darkest first. 0 for tones other than 1 and 2.
int ReduceLibToTone(HGLOBAL* range, int tone);

// ---- custom library files -----------------------------------------------------------------------
// "Thread_BBB_TTT.Lib" in the configuration directory.
std::string ThreadLibCustomPath(int brand, int type);
// 0 when the file is missing or its header or length is not that of a library of ours.
HGLOBAL twLoadThreadLibCustom(int brand, int type);
// Writes the range's threads (nothing for an empty range). 0 after a reported failure.
int twSaveThreadLibCustom(HWND owner, HGLOBAL range, int brand, int type);

// ---- selecting ----------------------------------------------------------------------------------
// Looks the number up without regard to case; on success writes the range's spelling into
// `catNo` (8 bytes) and the colour into `colour`.
int twSelectThreadFromLib(int type, int brand, char* catNo, COLORREF* colour);
// The same, then with the brand's prefix before the typed number.
int twSelectApproxThreadFromLib(int type, int brand, char* catNo, COLORREF* colour);
// The range thread nearest in colour (the earlier one on a tie) replaces `thread`. Returns the
// difference; 0 (and a cleared thread) for no or unknown type or brand; -1 when there is no range;
// INT32_MAX for an empty range.
int twMatchThreadToLib(int type, int brand, LIBTHREAD* thread);
bool AreThreadsSame(const KEYENTRY& a, const KEYENTRY& b);

// ---- whole ranges into palettes and keys --------------------------------------------------------
// Appends the range to the chart's key (up to 999 entries in all). Returns how many were added,
// -1 when the range (or memory) is missing. The caller selects entry 1 and repaints the key.
int twLoadLibToPal(TWCHEADER* h, int type, int brand);
// A palette of the range's threads; 0 when the range or memory is missing.
int LoadThreadRangePlt(MEMPAL* pal, int type, int brand);
// Counts the key entries whose colour differs from their library thread's, and with `apply` gives
// them the library colour.
int UpdatePalLibColors(TWCHEADER* h, bool apply);
