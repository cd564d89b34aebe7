// What the painting steps share: one paint's view of the chart (cell edges in pixels, the locked
// stitch grid, the key entries and their drawings) and the steps themselves.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "chart/items.h"
#include "chart/records.h"
#include "platform/bitmap.h"
#include "platform/dc.h"
#include "view/paint.h"

struct PaintContext {
    DC* dc = nullptr;
    TWCHEADER* h = nullptr;
    int view = 1;
    double cw = 17, ch = 17;
    DcRect update;
    // Cells that may touch `update` (inclusive; right < left when none).
    BORD cells{0, 0, -1, -1};
    // Client x of the grid line left of column cells.left + i (i = 0 … columns); likewise y.
    std::vector<int> xs, ys;
    int width = 0, height = 0; // the chart's
    const std::uint16_t* grid = nullptr;
    std::size_t gridCount = 0;
    std::vector<KEYENTRY> key; // index = entry number - 1
    bool highSim = false;
    // The stitches layer paints every cell, the empty ones in the background colour, so the
    // background is not painted first (each pixel is written once).
    bool fillEmpty = false;
    // Drawings of entries by entry number (0 unused), up to five variants; looked up on first use.
    std::vector<std::array<const Bitmap32*, 5>> handles;
    std::vector<char> handleTried;

    bool HasCells() const { return cells.right >= cells.left && cells.bottom >= cells.top; }
    // The cell's pixels (right and bottom excluded); only for visible cells.
    DcRect CellRect(int x, int y) const {
        return {xs[static_cast<std::size_t>(x - cells.left)], ys[static_cast<std::size_t>(y - cells.top)],
                xs[static_cast<std::size_t>(x - cells.left + 1)],
                ys[static_cast<std::size_t>(y - cells.top + 1)]};
    }
    std::uint16_t Cell(int x, int y) const {
        const std::size_t at =
            static_cast<std::size_t>(x) * static_cast<std::size_t>(height) + static_cast<std::size_t>(y);
        return at < gridCount ? grid[at] : 0;
    }
    int KeyCount() const { return static_cast<int>(key.size()); }
    const KEYENTRY* Entry(int n) const {
        return n >= 1 && n <= KeyCount() ? &key[static_cast<std::size_t>(n - 1)] : nullptr;
    }
    // The cached drawing of entry n (variant 0-4; variant 0 when the entry has only one).
    const Bitmap32* Handle(int n, int variant = 0);
};

// A border, label or centre mark with its points clamped into the chart's lattice, as culling leaves
// them, so that no pixel arithmetic overflows on a damaged chart.
BORDITEM ClampToLattice(const TWCHEADER* h, BORDITEM item);

// A rectangle in one colour. A pattern transfer rather than FillRect: it costs one clip per
// rectangle, not one per row, and grid lines are many thin rectangles.
void FillSolid(DC& dc, const DcRect& r, COLORREF c);

// A full stitch cell: non-zero with its top four bits clear, naming an entry of the key.
inline bool IsFullCell(std::uint16_t v, int keyCount) {
    return v != 0 && (v & kCellKindMask) == 0 && v <= keyCount;
}
inline bool IsPartialCell(std::uint16_t v) {
    return (v & kCellKindMask) == kCellPartial;
}

// A repeatable stand-in for the random choices of "High Sim": the same cell always shows the same
// variant, so a repaint never changes the picture.
int CellVariant(int x, int y, int salt);

// Double-precision client point of a backstitch point (the conversions of view/coords.h truncate).
struct ClientPtF {
    double x, y;
};
ClientPtF BackstitchPtToClientPtF(std::int32_t bx, std::int32_t by);

// ---- the steps (paint_cells.cpp, paint_grid.cpp, paint_overlays.cpp, paint_handles.cpp) -------------

// Step 1: key handles and fabric pictures rebuilt when what they show has changed.
void EnsurePaintCaches(TWCHEADER* h, int view);
// The colour behind the cells: calibrated material colour, or white in views 2 and 32.
COLORREF ChartBackgroundColour(const TWCHEADER* h, int view);
void PaintChartBackground(PaintContext& pc);
void PaintImports(PaintContext& pc);
void PaintStitches(PaintContext& pc);
void PaintHalfStitches(PaintContext& pc);
// The partial cells among `within` (chart points, inclusive) for which `keep` (when given) holds.
void PaintHalfStitchesIn(PaintContext& pc, const BORD& within,
                         bool (*keep)(const PaintContext&, int, int, const void*), const void* data);
// One cell as the stitches layer paints it (labels paint cells again).
void PaintCell(PaintContext& pc, int x, int y);
void PaintGridStep(PaintContext& pc);
void PaintCentreMarks(PaintContext& pc);
void PaintLabels(PaintContext& pc);
void PaintOffsetStitches(PaintContext& pc);
void PaintBorders(PaintContext& pc);
void PaintLines(PaintContext& pc);
void PaintText(PaintContext& pc);

// What a drawing of an entry shows (thread, colour, symbol); a handle made for another look is
// stale.
std::string EntryLook(const KEYENTRY& e);
bool IsKeyHandleCurrent(HBITMAP handle, const KEYENTRY& e);
// The entry's drawing at w x h for a part of a cell, cached until the caches are released.
const Bitmap32* GetPartDrawing(PaintContext& pc, int n, int w, int h);

// A backstitch line between two client points: cell side s, pen width w (pixels), line style,
// backstitch kind (kind 1 lines are shortened at both ends).
void DrawBackstitchLine(DC& dc, ClientPtF a, ClientPtF b, double s, double w, int style, int kind,
                        COLORREF colour);
