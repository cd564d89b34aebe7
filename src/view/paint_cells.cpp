// The cells: the background under the chart, imported pictures, full cells (the single-bitmap fast
// path for small cells, else one fill or one copy of the key handle per cell) and partial cells
// drawn part by part.
#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "chart/stitches.h"
#include "convert/colour.h"
#include "convert/import.h"
#include "platform/memory.h"
#include "platform/messages.h"
#include "view/coords.h"
#include "view/paint_colour.h"
#include "view/paint_internal.h"
#include "view/paint_sim.h"
#include "view/paint_symbols.h"

namespace {

constexpr COLORREF kWhite = 0xFFFFFF;
constexpr unsigned kErrMissingHandle = 325;
constexpr unsigned kErrMissingFabric = 326;
constexpr unsigned kErrQuickBitmap = 372;
constexpr unsigned kErrQuickPaint = 321;
// Cells whose larger side is at most this many pixels may take the single-bitmap path, as checked
// in UsesQuickPaint.
constexpr double kQuickPaintCell = 6;

// The chart's pixels (right and bottom excluded) cut to the update rectangle.
DcRect ChartPixels(const PaintContext& pc) {
    // Grid point (width, height) is the far corner of the last cell, so b gives the exclusive
    // right and bottom. Both corners are then clamped into pc.update, which leaves an empty
    // rectangle when the chart lies outside it.
    const POINT32 a = GridPtToClientPt({0, 0});
    const POINT32 b = GridPtToClientPt({pc.width, pc.height});
    return {std::max(a.x, pc.update.left), std::max(a.y, pc.update.top), std::min(b.x, pc.update.right),
            std::min(b.y, pc.update.bottom)};
}

// Screen colour of each entry for the fast path and the filled views (index = entry number).
std::vector<std::uint32_t> EntryPixels(const PaintContext& pc, int percent) {
    // Slot 0 is never written and stays 0, so an entry number can index the vector directly. The
    // size follows KeyCount at the time of the call.
    std::vector<std::uint32_t> px(static_cast<std::size_t>(pc.KeyCount()) + 1);
    for (int n = 1; n <= pc.KeyCount(); ++n) {
        // Only the low 24 bits are used. A percent of 100 or more leaves the colour unwashed, and
        // each result is calibrated before it becomes a device pixel.
        const COLORREF c = pc.Entry(n)->crColor & 0xFFFFFF;
        px[static_cast<std::size_t>(n)] =
            PixelFromColor(CalibrateColor(percent < 100 ? GetColorWash(c, percent) : c));
    }
    return px;
}

bool UsesQuickPaint(const PaintContext& pc) {
    // The larger cell side decides: with cw 4 and ch 7 the cell counts as 7, which is over the
    // limit, so the slow path is taken.
    const double cell = std::max(pc.cw, pc.ch);
    if (cell > kQuickPaintCell) return false;
    // Any shown import sends painting to the slow path, whatever the cell size.
    if (ViewSettings.bShowImport && GetImportCount(pc.h) > 0) return false;
    switch (pc.view) {
    case kViewColour:
    case kViewOutline:
        return true;
    // Symbols-on-colour and simulation need even smaller cells, under 3 and under 2 pixels. A
    // 2.5-pixel cell is therefore quick in the first view but not the second, and every other view
    // always takes the slow path.
    case kViewSymbolsOnColour:
        return cell < 3;
    case kViewSimulation:
        return cell < 2;
    default:
        return false;
    }
}

// The fast path: one bitmap of the area, every pixel the colour of the cell it lies in.
bool QuickPaintStitches(PaintContext& pc) {
    const DcRect r = ChartPixels(pc);
    // Nothing to draw counts as success, so PaintStitches does not fall back to the slow path.
    if (r.IsEmpty() || !pc.HasCells()) return true;
    Bitmap32 bmp = Bitmap32::Create(r.Width(), r.Height());
    std::vector<int> colOf, rowOf;
    std::vector<std::uint32_t> entries;
    // An allocation failure here, a null bitmap, or a failed BitBlt at the end all return false,
    // which makes PaintStitches repaint through SlowPaintStitches.
    try {
        colOf.resize(static_cast<std::size_t>(r.Width()));
        rowOf.resize(static_cast<std::size_t>(r.Height()));
        entries = EntryPixels(pc, GetViewWashPercent(pc.h, pc.view));
    } catch (const std::bad_alloc&) {
        MB_Error(kErrQuickBitmap);
        return false;
    }
    if (bmp.IsNull()) {
        MB_Error(kErrQuickBitmap);
        MB_Error(kErrQuickPaint);
        return false;
    }
    // Each pixel belongs to the cell whose edges enclose it, the same cells the slow path fills.
    auto map = [](const std::vector<int>& edges, int first, int from, std::vector<int>& out) {
        std::size_t c = 0;
        for (std::size_t i = 0; i < out.size(); ++i) {
            const int p = from + static_cast<int>(i);
            while (c + 2 < edges.size() && edges[c + 1] <= p) ++c;
            out[i] = first + static_cast<int>(c);
        }
    };
    map(pc.xs, pc.cells.left, r.left, colOf);
    map(pc.ys, pc.cells.top, r.top, rowOf);
    const std::uint32_t material = PixelFromColor(ChartBackgroundColour(pc.h, pc.view));
    const int keyCount = pc.KeyCount();
    // The grid is stored column by column, with pc.height values per column. A column whose values
    // would run past gridCount keeps a null pointer.
    std::vector<const std::uint16_t*> columns(colOf.size(), nullptr);
    for (std::size_t i = 0; i < colOf.size(); ++i) {
        const std::size_t at = static_cast<std::size_t>(colOf[i]) * static_cast<std::size_t>(pc.height);
        if (at + static_cast<std::size_t>(pc.height) <= pc.gridCount) columns[i] = pc.grid + at;
    }
    for (int y = 0; y < bmp.Height(); ++y) {
        std::uint32_t* row = bmp.Row(y);
        const auto cy = static_cast<std::size_t>(rowOf[static_cast<std::size_t>(y)]);
        for (int x = 0; x < bmp.Width(); ++x) {
            const std::uint16_t* col = columns[static_cast<std::size_t>(x)];
            // A null column reads as 0, and any value that is not a full cell is painted in the
            // background material colour.
            const std::uint16_t v = col ? col[cy] : 0;
            row[x] = IsFullCell(v, keyCount) ? entries[v] : material;
        }
    }
    // The BitBlt result is returned, so a failed copy also triggers the slow path.
    return pc.dc->BitBlt(r.left, r.top, r.Width(), r.Height(), bmp, 0, 0, SRCCOPY);
}

void FabricCell(PaintContext& pc, int x, int y, const DcRect& r, bool* reported) {
    // With high simulation the fabric tile varies per cell through CellVariant(x, y, 7); otherwise
    // -1 is passed as the variant.
    const int slot = twGetMaterialBmpIndex(x, y, pc.highSim ? CellVariant(x, y, 7) : -1);
    const Bitmap32* fabric = GetMaterialHandle(slot);
    // A missing tile falls back to slot 1 for odd slots and slot 2 for even ones. The error is
    // raised only when that also fails, and at most once per flag.
    if (!fabric) fabric = GetMaterialHandle(slot % 2 ? 1 : 2);
    if (fabric) {
        pc.dc->BitBlt(r.left, r.top, r.Width(), r.Height(), *fabric, 0, 0, SRCCOPY);
    } else if (!*reported) {
        *reported = true;
        MB_Error(kErrMissingFabric);
    }
}

// One full cell; `fills` holds the colours of the filled views.
void FullCell(PaintContext& pc, int x, int y, std::uint16_t v, const DcRect& r,
              const std::vector<std::uint32_t>& fills, bool* reported) {
    // The filled views only fill with the precomputed colour, so fills must already hold entry v;
    // no bitmap is used.
    if (pc.view == kViewColour || pc.view == kViewOutline) {
        FillSolid(*pc.dc, r, ColorFromPixel(fills[v]));
        return;
    }
    // In the other views a cell one pixel wide or high draws nothing, not even background.
    if (pc.cw <= 1 || pc.ch <= 1) return;
    // Under high simulation, CellVariant(x, y, 3) picks a variant per cell; otherwise variant 0 is
    // used.
    const Bitmap32* bmp = pc.Handle(v, pc.highSim ? CellVariant(x, y, 3) : 0);
    if (bmp) {
        pc.dc->BitBlt(r.left, r.top, r.Width(), r.Height(), *bmp, 0, 0, SRCCOPY);
        return;
    }
    // Without a handle, the cell gets background when fillEmpty is set, and the error is raised
    // once through the shared flag.
    if (pc.fillEmpty) FillSolid(*pc.dc, r, ChartBackgroundColour(pc.h, pc.view));
    if (!*reported) {
        *reported = true;
        MB_Error(kErrMissingHandle);
    }
}

void SlowPaintStitches(PaintContext& pc) {
    if (!pc.HasCells()) return;
    const bool filled = pc.view == kViewColour || pc.view == kViewOutline;
    // Tiny cells show no pictures; only the fabric of the simulation view is drawn in them.
    if (!filled && pc.view != kViewSimulation && (pc.cw <= 1 || pc.ch <= 1)) {
        if (pc.fillEmpty) PaintChartBackground(pc);
        return;
    }
    // Only the filled views need the entry colours. If building them fails, nothing has been
    // painted yet, so the area becomes plain background.
    std::vector<std::uint32_t> fills;
    try {
        if (filled) fills = EntryPixels(pc, GetViewWashPercent(pc.h, pc.view));
    } catch (const std::bad_alloc&) {
        if (pc.fillEmpty) PaintChartBackground(pc);
        return;
    }
    // Empty cells get fabric only in simulation with cells over one pixel each way. Elsewhere they
    // are filled with background only when fillEmpty is set.
    const bool fabric = pc.view == kViewSimulation && pc.cw > 1 && pc.ch > 1;
    const COLORREF background = ChartBackgroundColour(pc.h, pc.view);
    // Each flag is shared across the whole loop, so a missing handle or fabric tile is reported
    // once per paint, not once per cell.
    bool missingHandle = false, missingFabric = false;
    const int keyCount = pc.KeyCount();
    // cells is an inclusive range, hence the <= bounds.
    for (int y = pc.cells.top; y <= pc.cells.bottom; ++y) {
        for (int x = pc.cells.left; x <= pc.cells.right; ++x) {
            const std::uint16_t v = pc.Cell(x, y);
            const DcRect r = pc.CellRect(x, y);
            // Cells whose screen rectangle is empty are skipped.
            if (r.IsEmpty()) continue;
            if (IsFullCell(v, keyCount))
                FullCell(pc, x, y, v, r, fills, &missingHandle);
            else if (fabric)
                FabricCell(pc, x, y, r, &missingFabric);
            else if (pc.fillEmpty)
                FillSolid(*pc.dc, r, background);
        }
    }
}

// ---- partial cells ---------------------------------------------------------------------------------

// The square of the cell's corner that a diagonal half's symbol goes in.
DcRect CornerQuarter(const DcRect& r, int part) {
    // Part 0 gives the top-left quarter, 1 the top-right, 2 the bottom-right, and anything else
    // the bottom-left. For r from (0,0) to (10,10), part 2 is (5,5)-(10,10).
    const int mx = (r.left + r.right) / 2, my = (r.top + r.bottom) / 2;
    switch (part) {
    case 0:
        return {r.left, r.top, mx, my};
    case 1:
        return {mx, r.top, r.right, my};
    case 2:
        return {mx, my, r.right, r.bottom};
    default:
        return {r.left, my, mx, r.bottom};
    }
}

void StampHalfstitch(PaintContext& pc, const HALFSTITCH& item, const DcRect& r) {
    // The cell is cleared to white first, so types other than 1 appear as a blank white cell.
    FillSolid(*pc.dc, r, kWhite);
    if (item.Type != 1) return;
    // Lightest thread first, so the darkest lies on top.
    int order[4] = {0, 1, 2, 3};
    // A part with no entry scores -1, sorts last and is skipped in the drawing loop. stable_sort
    // keeps part order among equal greys.
    auto grey = [&](int p) {
        const KEYENTRY* e = pc.Entry(item.KeyNo[p]);
        return e ? COLORREFtoGREY(e->crColor & 0xFFFFFF) : -1;
    };
    std::stable_sort(order, order + 4, [&](int a, int b) { return grey(a) > grey(b); });
    // The stampstitch size percent is clamped to 0-100 and scales the stroke box about the cell
    // centre. A 20-pixel cell starting at 0 with size 80 gives a 16-pixel box from 2 to 18.
    const int size = pc.h->cStampstitch[2];
    const double sw = r.Width() * std::clamp(size, 0, 100) / 100.0,
                 sh = r.Height() * std::clamp(size, 0, 100) / 100.0;
    const double cx = (r.left + r.right) / 2.0, cy = (r.top + r.bottom) / 2.0;
    const int l = DcRound(cx - sw / 2), t = DcRound(cy - sh / 2), rr = DcRound(cx + sw / 2),
              b = DcRound(cy + sh / 2);
    // The stroke widths are derived from the cell's smaller side.
    const StampStrokes s = GetStampstitchStrokes(pc.h, std::min(r.Width(), r.Height()), true);
    for (int p : order) {
        const KEYENTRY* e = pc.Entry(item.KeyNo[p]);
        if (!e) continue;
        const COLORREF thread = CalibrateColor(e->crColor & 0xFFFFFF);
        // Parts 0 and 2 lie either side of the rising diagonal, 1 and 3 of the falling one.
        const bool rising = p == 0 || p == 2;
        for (int stroke = 0; stroke < 2; ++stroke) {
            const double w = stroke ? s.second : s.first;
            const StampInk ink = stroke ? s.secondInk : s.firstInk;
            // A stroke of zero or negative width is skipped, and any other is at least one pixel
            // wide. Ink that is neither thread nor white is black (0).
            if (w <= 0) continue;
            Pen pen = Pen::Solid(ink == StampInk::Thread  ? thread
                                 : ink == StampInk::White ? kWhite
                                                          : 0,
                                 std::max(1, DcRound(w)));
            pen.cap = PS_ENDCAP_FLAT;
            pc.dc->SetPen(pen);
            // The rising diagonal runs from the bottom-left to the top-right of the stroke box;
            // the falling one runs from top-left to bottom-right.
            pc.dc->MoveTo(l, rising ? b : t);
            pc.dc->LineTo(rr, rising ? t : b);
        }
    }
}

void DrawHalfstitchCell(PaintContext& pc, const HALFSTITCH& item, const DcRect& r) {
    DC& dc = *pc.dc;
    dc.SaveDC();
    // The clip keeps polygons, symbols and lines inside the cell. Both return paths restore the DC
    // state saved just before.
    dc.IntersectClipRect(r);
    if (pc.view == kViewStampstitch) {
        StampHalfstitch(pc, item, r);
        dc.RestoreDC(-1);
        return;
    }
    const BORD cell{r.left, r.top, r.right, r.bottom};
    DcPoint polys[4][4];
    bool used[4] = {};
    for (int p = 0; p < 4; ++p) {
        const int n = item.KeyNo[p];
        TWCPOINT pts[4];
        // A part is drawn only when its entry exists and the type gives it a polygon. used records
        // the drawn parts for the split lines below.
        if (!pc.Entry(n) || !GetHalfstitchPolygon(item.Type, p, cell, pts)) continue;
        used[p] = true;
        for (int i = 0; i < 4; ++i) polys[p][i] = {pts[i].x, pts[i].y};
        dc.SetPen(Pen::Null());
        // The brush functions take 0-based indexes, hence n - 1, while pc.Entry takes the entry
        // number.
        dc.SetBrush(CreateBkBrushFromKey(pc.h, pc.view, n - 1));
        dc.Polygon(polys[p], 4);
        if (!IsSymbolView(pc.view)) continue;
        DcRect part;
        // For type 1 the symbol goes in the part's corner quarter; other types use the rectangle
        // from GetHalfstitchRect.
        if (item.Type == 1) {
            part = CornerQuarter(r, p);
        } else {
            BORD b{};
            GetHalfstitchRect(item.Type, p, cell, &b);
            part = {b.left, b.top, b.right, b.bottom};
        }
        // If no bitmap exists for the part's size, the part shows no symbol.
        if (const Bitmap32* bmp = GetPartDrawing(pc, n, part.Width(), part.Height()))
            dc.BitBlt(part.left, part.top, part.Width(), part.Height(), *bmp, 0, 0, SRCCOPY);
    }
    // The lines between the parts go on top, so each part's edge shows.
    dc.SetPen(Pen::Solid(CalibrateColor(GetGridColor(pc.h, kGridLines))));
    // A type 1 diagonal or a type 2 midline is drawn only when a part on one of its sides was
    // painted. Type 3 always gets both midlines, and other types get none.
    const bool firstSplit = used[0] || used[2], secondSplit = used[1] || used[3];
    const int mx = (r.left + r.right) / 2, my = (r.top + r.bottom) / 2;
    auto line = [&dc](int x1, int y1, int x2, int y2) {
        dc.MoveTo(x1, y1);
        dc.LineTo(x2, y2);
    };
    if (item.Type == 1) {
        if (firstSplit) line(r.left, r.bottom, r.right, r.top);
        if (secondSplit) line(r.left, r.top, r.right, r.bottom);
    } else if (item.Type == 2) {
        if (firstSplit) line(mx, r.top, mx, r.bottom);
        if (secondSplit) line(r.left, my, r.right, my);
    } else if (item.Type == 3) {
        line(mx, r.top, mx, r.bottom);
        line(r.left, my, r.right, my);
    }
    dc.RestoreDC(-1);
}

} // namespace

COLORREF ChartBackgroundColour(const TWCHEADER* h, int view) {
    // The symbols and stampstitch views use plain uncalibrated white; the others use the chart's
    // background colour after calibration.
    if (view == kViewSymbols || view == kViewStampstitch) return kWhite;
    return CalibrateColor(h->crBackground & 0xFFFFFF);
}

void PaintChartBackground(PaintContext& pc) {
    // Only the chart's area within the update rectangle is filled.
    const DcRect r = ChartPixels(pc);
    FillSolid(*pc.dc, r, ChartBackgroundColour(pc.h, pc.view));
}

void PaintImports(PaintContext& pc) {
    // Imports are numbered from 1.
    const int count = GetImportCount(pc.h);
    for (int n = 1; n <= count; ++n) {
        BORD pos{}, shown{};
        // pos is where the picture lies in backstitch coordinates, and shown is the part to
        // display. If either lookup fails or pos has no width or height, the import is skipped.
        if (!GetImportPosRect(pc.h, n, &pos) || !GetImportViewRect(pc.h, n, &shown)) continue;
        if (pos.right <= pos.left || pos.bottom <= pos.top) continue;
        const ImportDC pic = GetImportDC(pc.h, n, false);
        if (!pic) continue;
        const ClientPtF a = BackstitchPtToClientPtF(shown.left, shown.top);
        const ClientPtF b = BackstitchPtToClientPtF(shown.right, shown.bottom);
        // This is the shown rectangle in client pixels, clamped to the update area.
        const DcRect r{std::max(DcRound(a.x), pc.update.left), std::max(DcRound(a.y), pc.update.top),
                       std::min(DcRound(b.x), pc.update.right), std::min(DcRound(b.y), pc.update.bottom)};
        if (r.IsEmpty()) continue;
        // A failed bitmap or table allocation skips only this import.
        Bitmap32 bmp = Bitmap32::Create(r.Width(), r.Height());
        if (bmp.IsNull()) continue;
        std::vector<int> px, py;
        try {
            px.resize(static_cast<std::size_t>(r.Width()));
            py.resize(static_cast<std::size_t>(r.Height()));
        } catch (const std::bad_alloc&) {
            continue;
        }
        // Pixel centres back to backstitch points, then into the picture.
        const POINT32 o = GetViewPixelOffset();
        // half is the pixel size of half a cell, one backstitch step. With cw 10, pixel 47 and no
        // offset, bs = 47.5 / 5 = 9.5. With pos.left 8, pos.right 12 and a 100-pixel-wide picture,
        // 1.5 * 100 / 4 = 37.5, which floors to picture column 37.
        auto map = [](int p, double offset, double half, double lo, double hi, int size) {
            const double bs = (p + 0.5 + offset) / half;
            return static_cast<int>(std::floor((bs - lo) * size / (hi - lo)));
        };
        for (int i = 0; i < r.Width(); ++i)
            px[static_cast<std::size_t>(i)] =
                map(r.left + i, o.x, pc.cw / 2, pos.left, pos.right, pic.width());
        for (int j = 0; j < r.Height(); ++j)
            py[static_cast<std::size_t>(j)] =
                map(r.top + j, o.y, pc.ch / 2, pos.top, pos.bottom, pic.height());
        const std::uint32_t blank = PixelFromColor(ChartBackgroundColour(pc.h, pc.view));
        for (int j = 0; j < r.Height(); ++j) {
            std::uint32_t* row = bmp.Row(j);
            for (int i = 0; i < r.Width(); ++i) {
                const COLORREF c =
                    pic.Pixel(px[static_cast<std::size_t>(i)], py[static_cast<std::size_t>(j)]);
                // Picture pixels that report kNoImportColor show the background colour.
                row[i] = c == kNoImportColor ? blank : PixelFromColor(c);
            }
        }
        pc.dc->BitBlt(r.left, r.top, r.Width(), r.Height(), bmp, 0, 0, SRCCOPY);
    }
}

void PaintStitches(PaintContext& pc) {
    // The fast path is tried only when UsesQuickPaint allows it; if it fails, the slow path paints
    // the same area.
    if (UsesQuickPaint(pc) && QuickPaintStitches(pc)) return;
    SlowPaintStitches(pc);
}

void PaintHalfStitches(PaintContext& pc) {
    // This covers all visible cells, with no filter.
    PaintHalfStitchesIn(pc, pc.cells, nullptr, nullptr);
}

void PaintHalfStitchesIn(PaintContext& pc, const BORD& within,
                         bool (*keep)(const PaintContext&, int, int, const void*), const void* data) {
    // Nothing is drawn without a half-stitch list, or when both cell sides are one pixel or less.
    if (!pc.HasCells() || !pc.h->hHalfstitches || !pc.h->nHalfstitches) return;
    if (pc.cw <= 1 && pc.ch <= 1) return;
    GlobalLockGuard<const HALFSTITCH> items(pc.h->hHalfstitches);
    if (!items) return;
    // The header's count is capped by what the locked block holds.
    const std::size_t count = std::min<std::size_t>(pc.h->nHalfstitches, items.count());
    // within is narrowed to the visible cells, so items outside the view are skipped before any
    // grid lookup.
    const BORD b{std::max(within.left, pc.cells.left), std::max(within.top, pc.cells.top),
                 std::min(within.right, pc.cells.right), std::min(within.bottom, pc.cells.bottom)};
    for (std::size_t i = 0; i < count; ++i) {
        const HALFSTITCH item = items[i];
        const std::int32_t x = item.pt.x, y = item.pt.y;
        if (x < b.left || x > b.right || y < b.top || y > b.bottom) continue;
        // Only cells marked partial in the grid get their half-stitch drawn. keep, when given, can
        // reject more cells using data.
        if (!IsPartialCell(pc.Cell(x, y))) continue;
        if (keep && !keep(pc, x, y, data)) continue;
        const DcRect r = pc.CellRect(x, y);
        if (!r.IsEmpty()) DrawHalfstitchCell(pc, item, r);
    }
}

void PaintCell(PaintContext& pc, int x, int y) {
    const std::uint16_t v = pc.Cell(x, y);
    // Only full cells are repainted here; partial and empty cells are left as they are.
    if (!IsFullCell(v, pc.KeyCount())) return;
    const DcRect r = pc.CellRect(x, y);
    if (r.IsEmpty()) return;
    std::vector<std::uint32_t> fills;
    if (pc.view == kViewColour || pc.view == kViewOutline) {
        // Only slot v is set, which is the only slot FullCell reads.
        fills.assign(static_cast<std::size_t>(pc.KeyCount()) + 1, 0);
        const COLORREF c = pc.Entry(v)->crColor & 0xFFFFFF;
        const int percent = GetViewWashPercent(pc.h, pc.view);
        fills[v] = PixelFromColor(CalibrateColor(percent < 100 ? GetColorWash(c, percent) : c));
    }
    // Because the flag starts as already reported, a missing handle here never shows an error
    // message.
    bool reported = true;
    FullCell(pc, x, y, v, r, fills, &reported);
}
