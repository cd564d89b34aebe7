// The automatic conversion of a chart's imported picture into full stitches of real threads.
//
// The candidate threads form a test key: a count and a block of 42-byte key entries whose four
// trailing run-time slots serve as working fields while the conversion runs. Test key indices are
// 1-based wherever a search returns one; 0 means none.
//
// The cell map has one word per chart cell, column by column (x * height + y): 0 not assigned,
// 0xFFFF excluded, 1..n a test key index. Samples and error accumulators cover only the picture
// rectangle, column by column relative to it.
#pragma once

#include <cstdint>

#include "chart/items.h"
#include "chart/records.h"
#include "convert/pci.h"
#include "platform/ui.h"

class ImportDC;

// Results of AutoConvert.
constexpr int kAcDone = 0;
constexpr int kAcCancelled = 1;
constexpr int kAcNoMemory = -1;
constexpr int kAcTooFewThreads = -2;

// Entry states (the hSym4 slot).
constexpr std::uint32_t kTkRemoved = 0;
constexpr std::uint32_t kTkCandidate = 1;
constexpr std::uint32_t kTkFixed = 2;

constexpr std::uint16_t kCellExcluded = 0xFFFF;
// The nearest-colour searches start above the largest possible difference.
constexpr std::uint32_t kTkNoDistance = 3 * 255 * 255 + 1;

// ---- working fields ----------------------------------------------------------------------------
// Packed fields are read and written by value only.
inline bool TkFlesh(const KEYENTRY& e) {
    return e.hSym2 != 0;
}
inline std::int32_t TkQty(const KEYENTRY& e) {
    return static_cast<std::int32_t>(e.hSym3);
}
inline void TkSetQty(KEYENTRY& e, std::int64_t q) {
    e.hSym3 = static_cast<std::uint32_t>(static_cast<std::int32_t>(q));
}
inline std::uint32_t TkState(const KEYENTRY& e) {
    return e.hSym4;
}
inline std::uint32_t TkMergedInto(const KEYENTRY& e) {
    return e.hSym5;
}

// ---- the test key --------------------------------------------------------------------------------

// The candidate threads for the conversion (tone range, thread range, or the chart's key as fixed
// entries topped up from the range), with flesh tones flagged. False when none could be had; the
// caller frees *testKey whatever the result.
bool twGetPcKey(const PCI& pci, const TWCHEADER* h, int* count, HGLOBAL* testKey);
// Appends the threads of the range of that brand, type and tone. False (nothing added) when the
// range is missing or empty or memory is short.
bool pcAddThreadsInLibToTest(int* count, HGLOBAL* testKey, int threadType, int threadBrand, int tone,
                             int stitchStyle);
// Appends a copy of every chart key entry, fixed (state 2) when `allFixed`, else candidates.
bool pcGetAllKeyEntries(const TWCHEADER* h, int* count, HGLOBAL* testKey, bool allFixed);
// Sets every entry's flesh flag; returns the number flagged.
int twMarkFleshColorsInTestKey(KEYENTRY* testKey, int count, int fleshColor);

// Nearest entry with state != 0 by colour difference (lowest index on ties); 0 when none.
int GetClosestTestKeyColor(const KEYENTRY* testKey, int count, COLORREF colour);
// The same among flesh-flagged entries, falling back to GetClosestTestKeyColor.
int GetClosestTestKeyFlesh(const KEYENTRY* testKey, int count, COLORREF colour);
// Nearest entry with state != 0 by grey level.
int GetClosestTestKeyGray(const KEYENTRY* testKey, int count, COLORREF colour);
// Smallest quantity among candidates; 2147483647 when there is none.
std::int32_t GetSmallestTestKeyQty(const KEYENTRY* testKey, int count);
// Entries with state != 0.
int GetTestKeyQtyUsed(const KEYENTRY* testKey, int count);

// ---- test key reduction --------------------------------------------------------------------------

// Candidates that received no cell are removed.
void CullTestKey(KEYENTRY* testKey, int count);
// Flesh tones count ten times, other entries half (rounded up).
void FavourFleshTones(KEYENTRY* testKey, int count, int fleshColor);
// Merges the candidate with the fewest cells into its nearest remaining entry. False when there is
// no candidate, or when the candidate is the last entry left (it is then kept).
bool ReduceTestKey(KEYENTRY* testKey, int count);
// One pass merging pairs within colour difference 10 (1 for flesh tones when a flesh colour is set).
void CullTestKeyEntriesThatAreTooClose(KEYENTRY* testKey, int count, int fleshColor);
// Applies the reduction rule of wPalSize; `chartCells` is the whole chart's cell count.
void ReduceTestKeyByPalSize(KEYENTRY* testKey, int count, const PCI& pci, std::uint64_t chartCells);
// Keeps only the entries with state != 0, in order; *count becomes the number kept.
void MinimiseTestKey(int* count, HGLOBAL testKey);

// ---- flesh tones and tones ------------------------------------------------------------------------

// Whether the colour lies in the hue, saturation and lightness ranges of flesh setting 1..6.
bool IsFleshTone(int fleshColor, COLORREF colour);
// Hue and saturation of tone 1 (warm brown) and 2 (grey); false for other tones.
bool pcGetToneHL(int tone, float* hue, float* saturation);

// ---- dithering -------------------------------------------------------------------------------------

// Four accumulators per cell: red, green, blue, grey.
struct DitherAcc {
    std::int32_t v[4];
};
// The colour plus strength percent of the accumulated error, each channel clamped to 0..255.
COLORREF GetColorWithDither(COLORREF colour, const DitherAcc* acc, int strength);
// The same on the grey level; the result is a grey colour.
COLORREF GetGreyWithDither(COLORREF colour, const DitherAcc* acc, int strength);

// Error accumulators of one filling pass. Error only ever flows to the right and to the next row,
// so two rows are kept and the row two below reuses the row above.
class DitherRows {
public:
    DitherRows() = default;
    ~DitherRows();
    DitherRows(const DitherRows&) = delete;
    DitherRows& operator=(const DitherRows&) = delete;
    // False when the memory cannot be had.
    bool Alloc(const BORD& rect);
    explicit operator bool() const { return acc_ != nullptr; }
    // Accumulators of cell (x, y) for y the current row or the next.
    DitherAcc* At(int x, int y) const;
    // Moves on to row y (rows must come in order): the row that becomes y + 1 is cleared.
    void StartRow(int y);

private:
    HGLOBAL block_ = 0;
    DitherAcc* acc_ = nullptr;
    BORD rect_{};
    int width_ = 0;
};
// Spreads the error of `chosen` against `wanted` Floyd–Steinberg fashion from cell (x, y) within
// the rectangle; 0 when the two are equal (nothing spread), else 1.
int DitherError(COLORREF wanted, COLORREF chosen, DitherRows& buffer, const BORD& rect, int x, int y);

// ---- cell steps --------------------------------------------------------------------------------------
// Each returns false only when the user cancels. `rect` is the picture rectangle in cells (right
// and bottom exclusive), within the chart.

// The picture's cells, from import n's view rectangle: halves truncated toward zero, clipped to the
// chart. False when the import has no rectangle.
bool GetPictureRect(const TWCHEADER* h, int n, BORD* rect);

bool acMarkUsedCells(const TWCHEADER* h, const BORD& rect, std::uint16_t* cellMap);
bool acMarkBackground(const TWCHEADER* h, const PCI& pci, const ImportDC& dc, const BORD& rect,
                      std::uint16_t* cellMap);
bool acPixilate(const TWCHEADER* h, const PCI& pci, const ImportDC& dc, const BORD& rect,
                const std::uint16_t* cellMap, COLORREF* samples);
// A filling pass: every cell not excluded gets its nearest entry (with error diffusion when the
// PCI asks for it). False also when an error buffer cannot be had.
bool acFillCells(const PCI& pci, std::uint16_t* cellMap, int chartHeight, KEYENTRY* testKey, int count,
                 const COLORREF* samples, const BORD& rect);
bool acCountTestKeyStitches(int chartHeight, const BORD& rect, const std::uint16_t* cellMap,
                            KEYENTRY* testKey, int count);
bool acUnmarkCells(int chartHeight, const BORD& rect, std::uint16_t* cellMap);

// ---- into the chart ------------------------------------------------------------------------------------

// Appends the test key to the chart key with fresh symbols. False when the key cannot grow.
bool AddTestKeyToChartKey(TWCHEADER* h, const KEYENTRY* testKey, int count);
// Empty cells with an assigned entry get key entry offset + index.
void AddTestStitchesToChartStitches(TWCHEADER* h, const std::uint16_t* cellMap, int offset);
// The chart's default threads and material from the PCI.
void acSetThreads(TWCHEADER* h, const PCI& pci);
// The whole transfer. Either everything is added or the chart is left as it was (false).
bool TransferTestChartToChart(HWND owner, TWCHEADER* h, const PCI& pci, const std::uint16_t* cellMap,
                              const KEYENTRY* testKey, int count);

// ---- single stitches ----------------------------------------------------------------------------------

// A full stitch none of whose eight neighbours holds the same word.
bool IsSingleStitch(const TWCHEADER* h, int x, int y);
// Gives a single stitch its nearest-coloured neighbour's word when the switches allow it for its
// tone. True when the cell was considered for merging.
bool twMergeSingleStitch(TWCHEADER* h, int x, int y, int cullSingles, int cullFleshSingles, int fleshColor);
// Merges the single stitches from the chart's origin to the rectangle's right and bottom edges.
// False when both switches leave nothing to do.
bool twCullSingleStitchesFlesh(TWCHEADER* h, const BORD& rect, int cullSingles, int cullFleshSingles,
                               int fleshColor);

// ---- progress ------------------------------------------------------------------------------------------

// Opens the progress report (message 4450 and the chart path) and resets it.
bool twMakeAbortProc(HWND owner);
// Level 2 starts a stage ending at `percent`; level 3 reports the fraction done inside it; level 0
// resets. False once the user has cancelled.
bool SetAbortInc(int level, int percent);
void FreeAbortProc();
// Whether a progress report is open, and the last bar value shown (tests).
bool IsAbortProcOpen();
int GetAbortBarValue();

// ---- the conversion ---------------------------------------------------------------------------------

// Set after every completed conversion.
extern bool bPhotoconverted;
// The view resets the edit window after a conversion (default zoom, scroll origin, sizes).
using PhotoconvertViewFn = void (*)(TWCHEADER* h);
void SetPhotoconvertViewHook(PhotoconvertViewFn fn);

// Converts import pci.wImport into stitches: kAcDone, kAcCancelled, kAcNoMemory (memory, a missing
// picture, or a transfer that could not be made) or kAcTooFewThreads. On any result but kAcDone
// the chart's key and stitches are as they were.
int AutoConvert(HWND owner, TWCHEADER* h, const PCI& pci);
