#include "view/paint.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "convert/import.h"
#include "platform/memory.h"
#include "platform/settings.h"
#include "view/coords.h"
#include "view/paint_colour.h"
#include "view/paint_internal.h"

unsigned PaintInfo = kLayerAll;

namespace {

// The views whose grid the user hid, one bit per view type in this order.
constexpr int kGridViews[] = {kViewColour,     kViewSymbols,     kViewSymbolsOnColour,
                              kViewSimulation, kViewStampstitch, kViewOutline};
constexpr const char* kGridHiddenKey = "Grid Hidden Views";
bool g_gridLoaded = false;
unsigned g_gridHidden = 0;

int GridViewBit(int view) {
    for (std::size_t i = 0; i < std::size(kGridViews); ++i)
        if (kGridViews[i] == view) return 1 << i;
    return 0;
}

// The cells that may touch the pixel columns [from, to) on an axis of `count` cells.
void CellSpan(double size, std::int32_t offset, int from, int to, int count, std::int32_t* first,
              std::int32_t* last) {
    const double a = std::floor((from + static_cast<double>(offset)) / size) - 1;
    const double b = std::floor((to + static_cast<double>(offset)) / size) + 1;
    *first = static_cast<std::int32_t>(std::clamp(a, 0.0, static_cast<double>(count - 1)));
    *last = static_cast<std::int32_t>(std::clamp(b, -1.0, static_cast<double>(count - 1)));
}

bool SetUpContext(PaintContext& pc, DC& dc, TWCHEADER* h, const DcRect& update) {
    pc.dc = &dc;
    pc.h = h;
    pc.view = IsPaintableView(ViewSettings.cViewType) ? ViewSettings.cViewType : kViewColour;
    pc.cw = ViewSettings.fCellWidth;
    pc.ch = ViewSettings.fCellHeight;
    pc.update = update;
    pc.width = h->wWidth;
    pc.height = h->wHeight;
    if (!std::isfinite(pc.cw) || !std::isfinite(pc.ch) || pc.cw <= 0 || pc.ch <= 0) return false;
    const POINT32 o = GetViewPixelOffset();
    CellSpan(pc.cw, o.x, update.left, update.right, pc.width, &pc.cells.left, &pc.cells.right);
    CellSpan(pc.ch, o.y, update.top, update.bottom, pc.height, &pc.cells.top, &pc.cells.bottom);
    try {
        if (pc.HasCells()) {
            pc.xs.resize(static_cast<std::size_t>(pc.cells.right - pc.cells.left + 2));
            pc.ys.resize(static_cast<std::size_t>(pc.cells.bottom - pc.cells.top + 2));
            for (std::size_t i = 0; i < pc.xs.size(); ++i)
                pc.xs[i] = GridPtToClientPt({pc.cells.left + static_cast<std::int32_t>(i), 0}).x;
            for (std::size_t i = 0; i < pc.ys.size(); ++i)
                pc.ys[i] = GridPtToClientPt({0, pc.cells.top + static_cast<std::int32_t>(i)}).y;
        }
        const int count = GetKeyCount(h);
        pc.key.resize(static_cast<std::size_t>(count));
        for (int n = 1; n <= count; ++n) GetKeyEntry(h, n, &pc.key[static_cast<std::size_t>(n - 1)]);
        pc.handles.assign(static_cast<std::size_t>(count) + 1, {});
        pc.handleTried.assign(static_cast<std::size_t>(count) + 1, 0);
    } catch (const std::bad_alloc&) {
        return false;
    }
    pc.highSim = pc.view == kViewSimulation && IsExtraVersion("High Sim");
    return true;
}

} // namespace

int CellVariant(int x, int y, int salt) {
    std::uint32_t v = static_cast<std::uint32_t>(x) * 0x9E3779B1u ^
                      static_cast<std::uint32_t>(y) * 0x85EBCA77u ^
                      static_cast<std::uint32_t>(salt) * 0xC2B2AE3Du;
    v ^= v >> 15;
    v *= 0x2C1B3C6Du;
    v ^= v >> 12;
    return static_cast<int>(v % 5);
}

BORDITEM ClampToLattice(const TWCHEADER* h, BORDITEM item) {
    const std::int32_t w = 2 * h->wWidth, hgt = 2 * h->wHeight;
    // Packed fields are read into values first; std::clamp would bind references to them.
    auto clamp = [](std::int32_t v, std::int32_t hi) { return std::clamp<std::int32_t>(v, 0, hi); };
    item.x1 = clamp(item.x1, w);
    item.x2 = clamp(item.x2, w);
    item.y1 = clamp(item.y1, hgt);
    item.y2 = clamp(item.y2, hgt);
    return item;
}

void FillSolid(DC& dc, const DcRect& r, COLORREF c) {
    if (r.IsEmpty()) return;
    const Brush old = dc.SetBrush(Brush::Solid(c));
    dc.PatBlt(r.left, r.top, r.Width(), r.Height(), PATCOPY);
    dc.SetBrush(old);
}

ClientPtF BackstitchPtToClientPtF(std::int32_t bx, std::int32_t by) {
    const POINT32 o = GetViewPixelOffset();
    return {bx * static_cast<double>(ViewSettings.fCellWidth) / 2 - o.x,
            by * static_cast<double>(ViewSettings.fCellHeight) / 2 - o.y};
}

const Bitmap32* PaintContext::Handle(int n, int variant) {
    if (n < 1 || n > KeyCount()) return nullptr;
    const auto i = static_cast<std::size_t>(n);
    if (!handleTried[i]) {
        handleTried[i] = 1;
        InitializeKeyHandle(h, n - 1);
        KEYENTRY e{};
        // A drawing made before the entry last changed is made again.
        if (GetKeyEntry(h, n, &e) && e.hSym1 && !IsKeyHandleCurrent(e.hSym1, e)) {
            ReplaceKeyHandle(h, n - 1);
            GetKeyEntry(h, n, &e);
        }
        if (e.hSym1) {
            const std::uint32_t ids[5] = {e.hSym1, e.hSym2, e.hSym3, e.hSym4, e.hSym5};
            for (std::size_t k = 0; k < 5; ++k) handles[i][k] = GetBitmapFromHandle(ids[k]);
        }
    }
    const Bitmap32* b = handles[i][static_cast<std::size_t>(std::clamp(variant, 0, 4))];
    return b ? b : handles[i][0];
}

void EditPaint(DC& dc, TWCHEADER* h, const DcRect& update, unsigned layers) {
    if (!h || !h->wWidth || !h->wHeight || update.IsEmpty()) return;
    // The key handles need the painter's hooks; windows that set their own hooks may leave them out.
    if (GetKeyViewHooks().makeHandles != GetKeyHandle) {
        KeyViewHooks hooks = GetKeyViewHooks();
        InstallPaintKeyHooks(&hooks);
        SetKeyViewHooks(hooks);
    }
    PaintContext pc;
    if (!SetUpContext(pc, dc, h, update)) return;
    EnsurePaintCaches(h, pc.view);
    GlobalLockGuard<const std::uint16_t> grid(h->hStitches);
    pc.grid = grid.get();
    pc.gridCount = grid ? grid.count() : 0;

    dc.SaveDC();
    dc.IntersectClipRect(update);
    const bool items = ViewSettings.bShowItems;
    const bool imports = (layers & kLayerImport) && ViewSettings.bShowImport && GetImportCount(h) > 0;
    const bool stitches = (layers & kLayerStitches) && ViewSettings.bShowStitches;
    pc.fillEmpty = stitches && !imports;
    if ((layers & (kLayerImport | kLayerStitches)) && !pc.fillEmpty) PaintChartBackground(pc);
    if (imports) PaintImports(pc);
    if (stitches) {
        PaintStitches(pc);
        PaintHalfStitches(pc);
    }
    const bool grid_ = IsGridShown(pc.view);
    if ((layers & kLayerGrid) && grid_) PaintGridStep(pc);
    if (items) {
        if ((layers & kLayerCentreMarks) && grid_) PaintCentreMarks(pc);
        if (layers & kLayerLabels) PaintLabels(pc);
        if ((layers & kLayerGrid) && ViewSettings.bShowStitches) PaintOffsetStitches(pc);
        if (layers & kLayerBorders) PaintBorders(pc);
    }
    if (layers & kLayerLines) PaintLines(pc);
    if (items && (layers & kLayerText)) PaintText(pc);
    dc.RestoreDC(-1);
}

// ---- grid display per view ----------------------------------------------------------------------------

bool IsGridShown(int view) {
    if (!g_gridLoaded) ReloadGridShown();
    const int bit = GridViewBit(IsPaintableView(view) ? view : kViewColour);
    return !(g_gridHidden & static_cast<unsigned>(bit));
}

void SetGridShown(int view, bool shown) {
    if (!g_gridLoaded) ReloadGridShown();
    const auto bit = static_cast<unsigned>(GridViewBit(view));
    if (!bit) return;
    g_gridHidden = shown ? g_gridHidden & ~bit : g_gridHidden | bit;
    WriteIniInt(kUserIni, kDefaultsSection, kGridHiddenKey, static_cast<long>(g_gridHidden));
}

void ReloadGridShown() {
    const long v = GetIniInt(kUserIni, kDefaultsSection, kGridHiddenKey, 0);
    g_gridHidden = static_cast<unsigned>(v) & 0x3F;
    g_gridLoaded = true;
}
