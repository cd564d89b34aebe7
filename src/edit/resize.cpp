/*
 * Resizes a chart in stages. ResizeChart first builds the new stitch grid from the part of the old
 * one that it keeps. It then shifts every item list so that the new top-left cell becomes the
 * origin, swaps in the new grid and clips the lines that cross the new edge. Anything still
 * outside is left to twCullChart. CountResizeLoss predicts what that removes, and
 * ResizeChartWarning puts those counts to the user. Hooks set through SetResizeHooks let the view
 * follow a resize of the selected chart. ResizeChartWithImport sizes a chart to its photo
 * conversion record.
 */
#include "edit/resize.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <limits>

#include "chart/cull.h"
#include "chart/current.h"
#include "chart/document.h"
#include "convert/photo_size.h"
#include "edit/undo.h"
#include "platform/messages.h"
#include "platform/string_ids.h"

namespace {

// Passed to MB_Error when the rectangle has no area.
constexpr unsigned kErrResizeEmpty = 301;

// Copied in by SetResizeHooks; both pointers stay null until then.
ResizeHooks g_hooks;

// Clamps instead of wrapping: INT32_MAX + 10 stays INT32_MAX.
std::int32_t Saturate(std::int64_t v) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, std::numeric_limits<std::int32_t>::min(),
                                                              std::numeric_limits<std::int32_t>::max()));
}

std::int32_t Shift(std::int32_t v, std::int64_t d) {
    return Saturate(std::int64_t{v} + d);
}

// Calls `f` on every record of a list, never beyond what its block holds.
template <typename T, typename F> void ForEachRecord(HGLOBAL block, std::uint16_t count, F f) {
    if (!block || !count) return;
    GlobalLockGuard<T> recs(block);
    if (!recs) return;
    const std::size_t n = std::min<std::size_t>(count, recs.count());
    for (std::size_t i = 0; i < n; ++i) f(recs[i]);
}

template <typename T> void ShiftLine(T& rec, std::int64_t dx, std::int64_t dy) {
    rec.x1 = Shift(rec.x1, dx);
    rec.y1 = Shift(rec.y1, dy);
    rec.x2 = Shift(rec.x2, dx);
    rec.y2 = Shift(rec.y2, dy);
}

// A packed record's rectangle (left, top, right, bottom), copied out and back: its fields may sit
// at odd addresses.
void ShiftRect(void* rect, std::int64_t dx, std::int64_t dy) {
    std::int32_t r[4];
    std::memcpy(r, rect, sizeof r);
    r[0] = Shift(r[0], dx);
    r[1] = Shift(r[1], dy);
    r[2] = Shift(r[2], dx);
    r[3] = Shift(r[3], dy);
    std::memcpy(rect, r, sizeof r);
}

// Cuts a line to its piece inside the chart where it crosses the edge. Doing this in place (the
// cull would append the pieces) keeps the resize from needing memory once the grid is made.
template <typename T> void ClipLine(T& rec, const BORD& chart) {
    TWLINE seg[3];
    // A split into fewer than two pieces leaves the line as it is; otherwise piece 1 replaces it.
    if (SplitLineAtBord(rec.x1, rec.y1, rec.x2, rec.y2, chart, seg) < 2) return;
    rec.x1 = seg[1].x1;
    rec.y1 = seg[1].y1;
    rec.x2 = seg[1].x2;
    rec.y2 = seg[1].y2;
}

// Copies the part of the old grid the new one shows.
void CopyCells(const TWCHEADER* h, std::int16_t* cells, std::int64_t left, std::int64_t top,
               std::int64_t width, std::int64_t height) {
    // The grid is column-major: cell (x, y) sits at x * oldH + y, in the old chart and in the new
    // one alike.
    const std::int64_t oldW = h->wWidth, oldH = h->wHeight;
    if (!h->hStitches || !oldW || !oldH) return;
    GlobalLockGuard<const std::int16_t> old(h->hStitches);
    if (!old) return;
    const std::int64_t have = static_cast<std::int64_t>(old.count());
    // The rows of the new chart that the old one has. With top = -2, height = 5 and oldH = 4, y0 =
    // 0 and y1 = 3, and they land 2 rows down in the new column.
    const std::int64_t y0 = std::max<std::int64_t>(top, 0), y1 = std::min<std::int64_t>(top + height, oldH);
    if (y0 >= y1) return;
    for (std::int64_t i = 0; i < width; ++i) {
        const std::int64_t x = i + left;
        if (x < 0 || x >= oldW) continue;
        const std::int64_t from = x * oldH + y0;
        // Capping at `have` keeps a block shorter than width * height from being read past its
        // end.
        const std::int64_t n = std::min(y1 - y0, have - from);
        if (n <= 0) continue;
        // Column i of the new grid starts at i * height; each cell is two bytes.
        std::memcpy(cells + i * height + (y0 - top), old.get() + from, static_cast<std::size_t>(n) * 2);
    }
}

BORD LatticeBord(std::int64_t l, std::int64_t t, std::int64_t r, std::int64_t b) {
    // Lattice coordinates are doubled cell coordinates, so a chart 10 cells wide spans 0..20.
    return BORD{Saturate(2 * l), Saturate(2 * t), Saturate(2 * r), Saturate(2 * b)};
}

bool IsCurrentChart(const TWCHEADER* h) {
    return h && h == GetSelectedChart();
}

} // namespace

void SetResizeHooks(const ResizeHooks& hooks) {
    g_hooks = hooks;
}

int ResizeChart(TWCHEADER* h, std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom) {
    if (!h) return 0;
    // Computed in 64 bits so that right - left cannot overflow even for extreme int32 values.
    const std::int64_t width = std::int64_t{right} - left;
    const std::int64_t height = std::int64_t{bottom} - top;
    if (width <= 0 || height <= 0) {
        MB_Error(kErrResizeEmpty);
        return 0;
    }
    // Refused without a message; an empty rectangle reports internal error 301 instead.
    if (width > kMaxChartSide || height > kMaxChartSide) return 0;

    // The only allocation: everything after it works in place, so a failure leaves the chart alone.
    HGLOBAL grid = GlobalAlloc(GHND, static_cast<std::size_t>(width * height) * 2);
    if (!grid) return 0;
    {
        // GHND zero-fills the block, so new cells the old chart does not reach stay 0, which is
        // empty.
        GlobalLockGuard<std::int16_t> cells(grid);
        CopyCells(h, cells.get(), left, top, width, height);
    }

    // The new origin is (left, top): with left = 3, a half stitch at x = 5 moves to x = 2.
    const std::int64_t dx = -std::int64_t{left}, dy = -std::int64_t{top};
    ForEachRecord<HALFSTITCH>(h->hHalfstitches, h->nHalfstitches, [&](HALFSTITCH& r) {
        r.pt.x = Shift(r.pt.x, dx);
        r.pt.y = Shift(r.pt.y, dy);
    });
    // Every list except the half stitches is in lattice units, so the shift is doubled: with left
    // = 3, a backstitch end at x = 10 moves to x = 4.
    const std::int64_t lx = 2 * dx, ly = 2 * dy;
    ForEachRecord<BACKSTITCH>(h->hBackstitches, h->nBackstitches,
                              [&](BACKSTITCH& r) { ShiftLine(r, lx, ly); });
    ForEachRecord<BORDITEM>(h->hBorders, h->nBorders, [&](BORDITEM& r) { ShiftLine(r, lx, ly); });
    ForEachRecord<BORDITEM>(h->hLabels, h->nLabels, [&](BORDITEM& r) { ShiftLine(r, lx, ly); });
    ForEachRecord<BORDITEM>(h->hCentermarks, h->nCentermarks, [&](BORDITEM& r) { ShiftLine(r, lx, ly); });
    ForEachRecord<EXTRASTITCH>(h->hExtrastitches, h->nExtrastitches, [&](EXTRASTITCH& r) {
        r.x = Shift(r.x, lx);
        r.y = Shift(r.y, ly);
    });
    ForEachRecord<TEXTITEM>(h->hText, h->nText, [&](TEXTITEM& r) {
        r.left = Shift(r.left, lx);
        r.right = Shift(r.right, lx);
        r.top = Shift(r.top, ly);
        r.bottom = Shift(r.bottom, ly);
    });
    ForEachRecord<IMPORTLINK>(h->hImports, h->nImports, [&](IMPORTLINK& r) {
        auto* bytes = reinterpret_cast<std::uint8_t*>(&r);
        ShiftRect(bytes + offsetof(IMPORTLINK, rcPos), lx, ly);
        ShiftRect(bytes + offsetof(IMPORTLINK, rcView), lx, ly);
    });

    // The old grid is freed only after every shift is done, since nothing after the allocation can
    // fail.
    if (h->hStitches) GlobalFree(h->hStitches);
    h->hStitches = grid;
    h->wWidth = static_cast<std::uint16_t>(width);
    h->wHeight = static_cast<std::uint16_t>(height);

    // Built after the new size is set, in lattice units: 0..2 * width by 0..2 * height.
    const BORD chart = LatticeBord(0, 0, width, height);
    ForEachRecord<BACKSTITCH>(h->hBackstitches, h->nBackstitches, [&](BACKSTITCH& r) { ClipLine(r, chart); });
    ForEachRecord<BORDITEM>(h->hBorders, h->nBorders, [&](BORDITEM& r) {
        // Only line-kind border and centre records are cut here; the others are left to the cull.
        if (r.Kind == kBorderLine) ClipLine(r, chart);
    });
    ForEachRecord<BORDITEM>(h->hCentermarks, h->nCentermarks, [&](BORDITEM& r) {
        if (r.Kind == kCenterLine) ClipLine(r, chart);
    });
    twCullChart(h);

    // The hooks and the undo reset run only when the chart is the selected one.
    if (IsCurrentChart(h)) {
        // The offset is passed in lattice units, the same units as `chart`.
        if (g_hooks.moveSelection) g_hooks.moveSelection(Saturate(lx), Saturate(ly), chart);
        twResetUndoEnable();
        if (g_hooks.newSize) g_hooks.newSize();
    }
    return 1;
}

void MoveSelectionForResize(BORD* selection, bool* active, std::int32_t dx, std::int32_t dy,
                            const BORD& chart) {
    // An inactive selection is not touched.
    if (!selection || !active || !*active) return;
    BORD s{Shift(selection->left, dx), Shift(selection->top, dy), Shift(selection->right, dx),
           Shift(selection->bottom, dy)};
    s.left = std::max(s.left, chart.left);
    s.top = std::max(s.top, chart.top);
    s.right = std::min(s.right, chart.right);
    s.bottom = std::min(s.bottom, chart.bottom);
    *selection = s;
    // Once the clip leaves nothing, for example when the selection lay wholly left of the new
    // chart, the selection becomes inactive.
    if (s.right <= s.left || s.bottom <= s.top) *active = false;
}

// Checks the size exactly as ResizeChart does. A null chart passes those checks and reports no
// losses.
int CountResizeLoss(const TWCHEADER* h, std::int32_t left, std::int32_t top, std::int32_t right,
                    std::int32_t bottom, ResizeLoss* loss) {
    const std::int64_t width = std::int64_t{right} - left;
    const std::int64_t height = std::int64_t{bottom} - top;
    if (width <= 0 || height <= 0) return kResizeTooSmall;
    if (width > kMaxChartSide || height > kMaxChartSide) return kResizeTooLarge;
    ResizeLoss n;
    if (h) {
        const auto outsideCell = [&](std::int64_t x, std::int64_t y) {
            return x < left || x >= right || y < top || y >= bottom;
        };
        const std::int64_t oldW = h->wWidth, oldH = h->wHeight;
        if (h->hStitches && oldW && oldH) {
            GlobalLockGuard<const std::int16_t> cells(h->hStitches);
            const std::int64_t have =
                std::min<std::int64_t>(oldW * oldH, static_cast<std::int64_t>(cells.count()));
            for (std::int64_t i = 0; i < have; ++i) {
                const std::int16_t v = cells[static_cast<std::size_t>(i)];
                // Only values 1..nKey count as stitches. Index i maps back to x = i / oldH and y =
                // i % oldH; with oldH = 4, i = 9 is cell (2, 1).
                if (v > 0 && v <= h->nKey && outsideCell(i / oldH, i % oldH)) ++n.fullStitches;
            }
        }
        const BORD bord = LatticeBord(left, top, right, bottom);
        ForEachRecord<const HALFSTITCH>(h->hHalfstitches, h->nHalfstitches, [&](const HALFSTITCH& r) {
            // Half stitch points are in cells, so they are tested against the cell rectangle, not
            // the lattice one.
            if (outsideCell(r.pt.x, r.pt.y)) ++n.halfStitches;
        });
        // An extra stitch on the new edge is culled too.
        ForEachRecord<const EXTRASTITCH>(h->hExtrastitches, h->nExtrastitches, [&](const EXTRASTITCH& r) {
            if (!PtInsideBord(bord, r.x, r.y)) ++n.extraStitches;
        });
        ForEachRecord<const BACKSTITCH>(h->hBackstitches, h->nBackstitches, [&](const BACKSTITCH& r) {
            if (!LineInsideBord(bord, r.x1, r.y1, r.x2, r.y2)) ++n.backstitches;
        });
        ForEachRecord<const BORDITEM>(h->hBorders, h->nBorders, [&](const BORDITEM& r) {
            if (!LineInsideBord(bord, r.x1, r.y1, r.x2, r.y2)) ++n.borders;
        });
        ForEachRecord<const BORDITEM>(h->hLabels, h->nLabels, [&](const BORDITEM& r) {
            if (!LineInsideBord(bord, r.x1, r.y1, r.x2, r.y2)) ++n.labels;
        });
        // A text is kept by its left-bottom corner; one cut by the new right edge is counted too.
        ForEachRecord<const TEXTITEM>(h->hText, h->nText, [&](const TEXTITEM& r) {
            if (!PtInBord(bord, r.left, r.bottom) || r.right > bord.right) ++n.texts;
        });
    }
    // `loss` may be null, in which case only the size check is reported.
    if (loss) *loss = n;
    return kResizeOK;
}

int ResizeChartWarning(HWND owner, const TWCHEADER* h, std::int32_t left, std::int32_t top,
                       std::int32_t right, std::int32_t bottom) {
    ResizeLoss loss;
    const int result = CountResizeLoss(h, left, top, right, bottom, &loss);
    if (result != kResizeOK) {
        Ui().Beep(MB_ICONEXCLAMATION);
        twMessageBoxNum(owner, result == kResizeTooSmall ? IDS_SIZE_TOO_SMALL : IDS_SIZE_TOO_LARGE,
                        MB_OK | MB_ICONEXCLAMATION);
        return 0;
    }
    if (!loss.Any()) return 1;
    const int answer =
        twMessageBoxNum(owner, IDS_RESIZE_LOSES, MB_YESNO | MB_ICONQUESTION,
                        {Arg(loss.fullStitches + loss.extraStitches), Arg(loss.halfStitches),
                         Arg(loss.backstitches), Arg(loss.borders), Arg(loss.labels), Arg(loss.texts)});
    return answer == IDYES ? 1 : 0;
}

bool ResizeChartWithImport(HWND owner, TWCHEADER* h, const PCI* pci) {
    if (!h || !pci) return false;
    const int width = pci->wChartWidth, height = pci->wChartHeight;
    // The size is checked here first, so a failed ResizeChart is put down to memory.
    if (width < 1 || height < 1 || width > kMaxChartSide || height > kMaxChartSide) return false;
    if (!ResizeChart(h, 0, 0, width, height)) {
        twMessageBoxNum(owner, IDS_NO_MEMORY, MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    // The count settings are applied only once the resize has succeeded.
    h->wCountRatioID = pci->wCountRatio;
    h->fCountX = SanePhotoCount(pci->fCountH);
    h->fCountY = SanePhotoCount(pci->fCountV);
    StretchImportOverChart(h, 1);
    return true;
}
