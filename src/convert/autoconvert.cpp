// AutoConvert: the stages of the conversion, from the picture and the test key to stitches.
#include "convert/autoconvert.h"

#include <algorithm>

#include "convert/import.h"
#include "platform/messages.h"
#include "platform/string_ids.h"

// Set only on the last step of AutoConvert, after the transfer, the culling and the view hook;
// nothing in this file clears it.
bool bPhotoconverted = false;

namespace {

// The milestones of the progress bar, one per stage.
constexpr int kMsMarkUsed = 5;
// Each milestone is the end percent of the stage that SetAbortInc level 2 starts, so the bar
// climbs 5, 10, 25, 66, 70, 75, 90, 91, 95; no stage is started after the transfer.
constexpr int kMsBackground = 10;
constexpr int kMsPixilate = 25;
constexpr int kMsFirstPass = 66;
constexpr int kMsCount = 70;
constexpr int kMsCull = 75;
constexpr int kMsSecondPass = 90;
constexpr int kMsUnmark = 91;
constexpr int kMsTransfer = 95;

// With 2 to 5 threads the user is asked to confirm; a count of 4 shows the question and Cancel
// returns kAcCancelled, while 6 goes on without asking.
constexpr int kFewThreads = 5;

// Null until SetPhotoconvertViewHook is called; AutoConvert calls it only on success.
PhotoconvertViewFn g_viewHook = nullptr;

// The working blocks, freed on every way out.
class Work {
public:
    // Each handle is freed only when non-zero, so a testKey that twGetPcKey left behind is
    // released on every early return too.
    ~Work() {
        for (HGLOBAL* b : {&testKey, &cellMap, &samples})
            if (*b) GlobalFree(*b);
    }
    HGLOBAL testKey = 0, cellMap = 0, samples = 0;
    // The number of entries in testKey; MinimiseTestKey lowers it between the two filling passes.
    int count = 0;
};

// Closes the progress report on every way out.
class AbortGuard {
public:
    ~AbortGuard() { Close(); }
    void Open(HWND owner) { open_ = twMakeAbortProc(owner); }
    // Clearing open_ lets AutoConvert close the report early without the destructor freeing it a
    // second time.
    void Close() {
        if (open_) FreeAbortProc();
        open_ = false;
    }

private:
    bool open_ = false;
};

// Everything between opening the progress report and the transfer; the chart is only read.
int ConvertCells(const TWCHEADER* h, const PCI& pci, const ImportDC& dc, const BORD& rect, Work& w) {
    // Both blocks stay locked for the whole function, while the test key is locked in two separate
    // scopes so that it is unlocked while MinimiseTestKey works on the handle itself.
    GlobalLockGuard<std::uint16_t> cellMap(w.cellMap);
    GlobalLockGuard<COLORREF> samples(w.samples);
    if (!cellMap || !samples) return kAcNoMemory;
    const int height = h->wHeight;

    // Stitched cells are excluded first, because acMarkBackground only looks at cells still 0 and
    // acPixilate skips excluded ones.
    if (!SetAbortInc(2, kMsMarkUsed) || !acMarkUsedCells(h, rect, cellMap.get())) return kAcCancelled;
    if (!SetAbortInc(2, kMsBackground)) return kAcCancelled;
    // With wRemoveBackground 0 the step is skipped, but its progress stage is still started.
    if (pci.wRemoveBackground != 0 && !acMarkBackground(h, pci, dc, rect, cellMap.get())) return kAcCancelled;
    if (!SetAbortInc(2, kMsPixilate) || !acPixilate(h, pci, dc, rect, cellMap.get(), samples.get()))
        return kAcCancelled;
    {
        GlobalLockGuard<KEYENTRY> key(w.testKey);
        if (!key) return kAcNoMemory;
        if (!SetAbortInc(2, kMsFirstPass) ||
            !acFillCells(pci, cellMap.get(), height, key.get(), w.count, samples.get(), rect))
            return kAcCancelled;
        // The filling pass adds to whatever quantities the entries held, so the counts are redone
        // from the map alone before the reduction reads them.
        if (!SetAbortInc(2, kMsCount) ||
            !acCountTestKeyStitches(height, rect, cellMap.get(), key.get(), w.count))
            return kAcCancelled;
        if (!SetAbortInc(2, kMsCull)) return kAcCancelled;
        CullTestKey(key.get(), w.count);
        if (pci.wFleshColor != 0) FavourFleshTones(key.get(), w.count, pci.wFleshColor);
        ReduceTestKeyByPalSize(key.get(), w.count, pci, static_cast<std::uint64_t>(h->wWidth) * h->wHeight);
    }
    // Compacting renumbers the entries, so the indices the first pass wrote into the cell map no
    // longer match; the second pass reassigns every cell with the reduced key.
    MinimiseTestKey(&w.count, w.testKey);
    {
        GlobalLockGuard<KEYENTRY> key(w.testKey);
        if (!key) return kAcNoMemory;
        if (!SetAbortInc(2, kMsSecondPass) ||
            !acFillCells(pci, cellMap.get(), height, key.get(), w.count, samples.get(), rect))
            return kAcCancelled;
    }
    // Excluded cells go back to 0, leaving the transfer only 0 or a test key index.
    if (!SetAbortInc(2, kMsUnmark) || !acUnmarkCells(height, rect, cellMap.get())) return kAcCancelled;
    return kAcDone;
}

} // namespace

void SetPhotoconvertViewHook(PhotoconvertViewFn fn) {
    g_viewHook = fn;
}

int AutoConvert(HWND owner, TWCHEADER* h, const PCI& pci) {
    if (!h) return kAcNoMemory;
    ImportDC dc = GetImportDC(h, pci.wImport);
    BORD rect{};
    // A missing picture or rectangle is reported as kAcNoMemory.
    if (!dc || !GetPictureRect(h, pci.wImport, &rect)) return kAcNoMemory;

    Work w;
    // The result is not checked; the count alone decides, and Work frees the block either way.
    twGetPcKey(pci, h, &w.count, &w.testKey);
    if (w.count < 2) {
        twMessageBoxNum(owner, IDS_TOO_FEW_THREADS, MB_OK | MB_ICONWARNING);
        return kAcTooFewThreads;
    }
    if (w.count <= kFewThreads &&
        twMessageBoxNum(owner, IDS_FEW_THREADS, MB_OKCANCEL | MB_ICONQUESTION) == IDCANCEL)
        return kAcCancelled;

    // Counted in size_t so a large chart cannot overflow int.
    const std::size_t chartCells = static_cast<std::size_t>(h->wWidth) * h->wHeight;
    const std::size_t pictureCells =
        static_cast<std::size_t>(rect.right - rect.left) * static_cast<std::size_t>(rect.bottom - rect.top);
    // An empty chart or picture still gets blocks, so every step can lock them.
    w.cellMap = GlobalAlloc(GHND, std::max<std::size_t>(1, chartCells) * sizeof(std::uint16_t));
    // GHND zero-fills, so every cell starts as 0 (not assigned).
    w.samples = w.cellMap ? GlobalAlloc(GHND, std::max<std::size_t>(1, pictureCells) * sizeof(COLORREF)) : 0;
    if (!w.cellMap || !w.samples || !w.testKey) return kAcNoMemory;

    AbortGuard progress;
    progress.Open(owner);
    // From here on AbortGuard closes the report on every early return.
    if (int result = ConvertCells(h, pci, dc, rect, w); result != kAcDone) return result;

    if (!SetAbortInc(2, kMsTransfer)) return kAcCancelled;
    {
        GlobalLockGuard<const std::uint16_t> cellMap(w.cellMap);
        GlobalLockGuard<const KEYENTRY> key(w.testKey);
        // After minimising, the count may be 0, and then a failed key lock is accepted.
        if (!cellMap || (w.count && !key)) return kAcNoMemory;
        if (!TransferTestChartToChart(owner, h, pci, cellMap.get(), key.get(), w.count)) return kAcNoMemory;
    }
    twCullSingleStitchesFlesh(h, rect, pci.wCullSingles, pci.wFleshCullSingles, pci.wFleshColor);

    // The report is closed and the picture's device context let go before the import may be
    // deleted and the view reset.
    progress.Close();
    dc = ImportDC();
    if (pci.dwDeleteImport != 0) twDeleteImport(h, 0);
    if (g_viewHook) g_viewHook(h);
    bPhotoconverted = true;
    return kAcDone;
}
