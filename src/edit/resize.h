// Resizing a chart to a rectangle of its cells, the warning about what a smaller chart loses, and
// the resize that fits a photo chart to its conversion settings.
#pragma once

#include <cstdint>

#include "chart/items.h"
#include "chart/records.h"
#include "convert/pci.h"
#include "platform/ui.h"

// What the view adds to a resize of the current chart. Unset hooks are skipped.
struct ResizeHooks {
    // Moves the selection by (dx, dy) lattice units and clips it to `chart` (the new chart in
    // backstitch points); MoveSelectionForResize does the arithmetic.
    void (*moveSelection)(std::int32_t dx, std::int32_t dy, const BORD& chart) = nullptr;
    // The chart has a new size: scroll ranges, rulers and windows follow.
    void (*newSize)() = nullptr;
};
void SetResizeHooks(const ResizeHooks& hooks);

// The chart becomes the cells left..right-1 x top..bottom-1 of the old chart (the rectangle may
// reach beyond it on any side; new cells are empty). Everything moves with the cells and what
// falls outside is culled. A rectangle without positive width and height is internal error 301;
// one above 4000 cells a side is refused too. 0, with the chart unchanged, on refusal or when
// memory is short (the caller reports that).
int ResizeChart(TWCHEADER* h, std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom);

// A selection after its chart moved by (dx, dy) and was clipped to `chart`: inactive when nothing
// of it is left.
void MoveSelectionForResize(BORD* selection, bool* active, std::int32_t dx, std::int32_t dy,
                            const BORD& chart);

// What a resize to the rectangle would delete or cut.
struct ResizeLoss {
    std::uint32_t fullStitches = 0;
    std::uint32_t halfStitches = 0; // halfstitch items
    std::uint32_t extraStitches = 0;
    std::uint32_t backstitches = 0; // outside or crossing the new edge
    std::uint32_t borders = 0;      // outside or crossing
    std::uint32_t labels = 0;       // outside or crossing
    std::uint32_t texts = 0;        // removed, or running past the new right edge
    bool Any() const {
        return fullStitches || halfStitches || extraStitches || backstitches || borders || labels || texts;
    }
};
// Results of CountResizeLoss.
constexpr int kResizeOK = 1;
constexpr int kResizeTooSmall = 0;  // a side not positive
constexpr int kResizeTooLarge = -1; // a side above 4000
int CountResizeLoss(const TWCHEADER* h, std::int32_t left, std::int32_t top, std::int32_t right,
                    std::int32_t bottom, ResizeLoss* loss);
// Asks before a resize: a size out of range beeps and is refused (4493, 4490); a resize that
// would lose something asks (4494, with the stitch, half-stitch, backstitch, border, label and
// text counts), and No refuses. 1 to go ahead.
int ResizeChartWarning(HWND owner, const TWCHEADER* h, std::int32_t left, std::int32_t top,
                       std::int32_t right, std::int32_t bottom);

// After the conversion settings are chosen: the chart is resized from its top-left corner to the
// record's width and height, takes the record's count ratio and material counts, and import 1 is
// stretched over it. False (out of memory reported) when it could not be resized.
bool ResizeChartWithImport(HWND owner, TWCHEADER* h, const PCI* pci);
