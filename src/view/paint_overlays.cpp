// What lies over the cells: labels (blanked, their cells painted again), offset stitches, borders,
// backstitches, French knots, the stitch outlines of view 64, and text.
#include <algorithm>
#include <cmath>
#include <string_view>
#include <vector>

#include "chart/items.h"
#include "chart/stitches.h"
#include "platform/memory.h"
#include "view/backstitch_draw.h"
#include "view/coords.h"
#include "view/paint_colour.h"
#include "view/paint_internal.h"

namespace {

// Labels are blanked to this colour before their cells are painted again.
constexpr COLORREF kWhite = 0xFFFFFF;
// PaintFrenchKnots never draws a knot narrower than 3 pixels.
constexpr double kKnotDiameter = 0.6; // of the smaller cell side
// Text taller than any screen is drawn at this height (a damaged chart may ask for more).
constexpr double kMaxTextPixels = 4096;

double CellSide(const PaintContext& pc) {
    return std::min(pc.cw, pc.ch);
}

// The corners are sorted first, so the rectangle is never inverted whichever way round the item's
// points are stored.
DcRect ClientRectOf(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2) {
    const POINT32 a = BackstitchPtToClientPt({std::min(x1, x2), std::min(y1, y2)});
    const POINT32 b = BackstitchPtToClientPt({std::max(x1, x2), std::max(y1, y2)});
    return {a.x, a.y, b.x, b.y};
}

// An overlap test in which only `a` grows by the margin. It is strict, so with margin 0 the
// rectangles a.right = 10 and b.left = 10 do not meet.
bool Meets(const DcRect& a, const DcRect& b, int margin) {
    return a.left - margin < b.right && b.left < a.right + margin && a.top - margin < b.bottom &&
           b.top < a.bottom + margin;
}

// Items of one list, copied out of their block (lists are short next to the grid).
template <typename T> std::vector<T> ListItems(HGLOBAL block, std::size_t count) {
    std::vector<T> out;
    // An empty list comes back for a null block, a zero count, a failed lock or a failed
    // allocation.
    if (!block || !count) return out;
    GlobalLockGuard<const T> items(block);
    if (!items) return out;
    // A count larger than the block holds is cut to the block's size, so a damaged header never
    // reads past it.
    count = std::min(count, items.count());
    try {
        out.assign(items.get(), items.get() + count);
    } catch (const std::bad_alloc&) {
        out.clear();
    }
    return out;
}

struct Ellipse {
    double cx, cy, rx, ry; // backstitch points
};

bool CellInEllipse(const PaintContext&, int x, int y, const void* data) {
    const auto* e = static_cast<const Ellipse*>(data);
    if (e->rx <= 0 || e->ry <= 0) return false;
    // The centre of cell x is at backstitch point 2x + 1. With cx 10 and rx 4, cell 6 has its
    // centre at 13 and dx = 0.75, so it counts as inside when dy² ≤ 0.4375.
    const double dx = (2 * x + 1 - e->cx) / e->rx, dy = (2 * y + 1 - e->cy) / e->ry;
    return dx * dx + dy * dy <= 1;
}

void DrawFrame(DC& dc, std::int16_t kind, const BORDITEM& b, int w, COLORREF c) {
    Pen pen = Pen::Solid(c, w);
    dc.SetPen(pen);
    // A null brush leaves the inside of a frame unpainted.
    dc.SetBrush(Brush::Null());
    if (kind == kBorderLine) {
        const POINT32 p = BackstitchPtToClientPt({b.x1, b.y1});
        const POINT32 q = BackstitchPtToClientPt({b.x2, b.y2});
        dc.MoveTo(p.x, p.y);
        dc.LineTo(q.x, q.y);
        return;
    }
    const DcRect r = ClientRectOf(b.x1, b.y1, b.x2, b.y2);
    // Ellipse kinds are drawn in the sorted rectangle; every other kind reaching here is drawn as
    // a rectangle.
    if (kind == kBorderEllipse || kind == kLabelEllipseFramed)
        dc.Ellipse(r.left, r.top, r.right, r.bottom);
    else
        dc.Rectangle(r.left, r.top, r.right, r.bottom);
}

COLORREF FillColour(const PaintContext& pc, const KEYENTRY& e) {
    const int percent = GetViewWashPercent(pc.h, pc.view);
    // The top byte is masked off; any wash below 100% is applied before calibration.
    const COLORREF c = e.crColor & 0xFFFFFF;
    return CalibrateColor(percent < 100 ? GetColorWash(c, percent) : c);
}

void PaintBackstitches(PaintContext& pc) {
    const auto lines = ListItems<BACKSTITCH>(pc.h->hBackstitches, pc.h->nBackstitches);
    const double s = CellSide(pc);
    // The base pen width is cGridLine[kGridBackstitch] percent of the smaller cell side; centre
    // backstitches are drawn twice as wide.
    const double base = s * pc.h->cGridLine[kGridBackstitch] * 0.01;
    const bool symbols = IsSymbolView(pc.view);
    // The margin allows for the pen reaching past the line's end points and is capped at 1e6 so
    // the int conversion cannot overflow.
    const int margin = static_cast<int>(std::min(1e6, 2 * (s + base))) + 2;
    for (const BACKSTITCH& b : lines) {
        const KEYENTRY* e = pc.Entry(b.wKeyNo);
        // Lines whose key number names no entry, or whose points are not valid backstitch points,
        // are skipped.
        if (!e || !twIsBackstitchPt(pc.h, b.x1, b.y1) || !twIsBackstitchPt(pc.h, b.x2, b.y2)) continue;
        if (!Meets(ClientRectOf(b.x1, b.y1, b.x2, b.y2), pc.update, margin)) continue;
        const double w = b.Kind == kBackstitchCentre ? 2 * base : base;
        // Symbol views take the key's backstitch colour and the entry's line style; other views
        // use the entry's own colour with style 0.
        const COLORREF colour = symbols ? CalibrateColor(GetBackstitchCOLORREF(pc.h, b.wKeyNo))
                                        : CalibrateColor(e->crColor & 0xFFFFFF);
        DrawBackstitchLine(*pc.dc, BackstitchPtToClientPtF(b.x1, b.y1), BackstitchPtToClientPtF(b.x2, b.y2),
                           s, w, symbols ? e->BsStyle : 0, b.Kind, colour);
    }
}

void PaintFrenchKnots(PaintContext& pc, const std::vector<EXTRASTITCH>& extras) {
    // For a side of 17 the diameter is 10.2 pixels; below 5 pixels of side the 3-pixel floor
    // applies.
    const double d = std::max(3.0, CellSide(pc) * kKnotDiameter);
    const int margin = static_cast<int>(std::min(1e6, d)) + 1;
    for (const EXTRASTITCH& x : extras) {
        const KEYENTRY* e = pc.Entry(x.wKeyNo);
        if (x.Kind != kExtraFrenchKnot || !e || !twIsBackstitchPt(pc.h, x.x, x.y)) continue;
        const ClientPtF p = BackstitchPtToClientPtF(x.x, x.y);
        const DcRect r{DcRound(p.x - d / 2), DcRound(p.y - d / 2), DcRound(p.x + d / 2),
                       DcRound(p.y + d / 2)};
        if (!Meets(r, pc.update, margin)) continue;
        COLORREF fill, edge;
        // Symbol views fill a knot with its symbol colour and edge it with calibrated black. Other
        // views edge it with a shade 40 darker than its fill.
        if (IsSymbolView(pc.view)) {
            fill = CalibrateColor(ColorIDBYTEtoCOLORREF(e->crSymNo));
            edge = CalibrateColor(0);
        } else {
            fill = CalibrateColor(e->crColor & 0xFFFFFF);
            edge = CalibrateColor(GetColorShade(e->crColor & 0xFFFFFF, 40));
        }
        pc.dc->SetPen(Pen::Solid(edge));
        pc.dc->SetBrush(Brush::Solid(fill));
        pc.dc->Ellipse(r.left, r.top, r.right + 1, r.bottom + 1);
    }
}

// View 64: lines between cells of different stitches and around the stitched area.
void PaintStitchOutlines(PaintContext& pc) {
    if (!pc.HasCells()) return;
    // wOutlineThickness is a percentage of the smaller cell side, with a floor of one pixel.
    const int w = std::max(1, TruncToInt32(CellSide(pc) * pc.h->wOutlineThickness / 100));
    const COLORREF ink = CalibrateColor(pc.h->crOutline & 0xFFFFFF);
    const int keyCount = pc.KeyCount();
    auto look = [&](int x, int y) -> int {
        if (x < 0 || y < 0 || x >= pc.width || y >= pc.height) return 0;
        const std::uint16_t v = pc.Cell(x, y);
        // Each cell gets a class: the entry number for a full cell, kCellPartial for any partial
        // cell, and 0 for anything else or for a cell outside the chart. An edge is drawn wherever
        // the class changes.
        return IsFullCell(v, keyCount) ? v : IsPartialCell(v) ? kCellPartial : 0;
    };
    auto edgeX = [&](int gx, int top, int bottom) {
        const int x = GridPtToClientPt({gx, 0}).x - w / 2;
        // Strips are centred on the grid line and stretched by w / 2 at both ends, so edges
        // meeting at a corner join without a gap.
        FillSolid(*pc.dc, {x, top - w / 2, x + w, bottom - w / 2 + w}, ink);
    };
    auto edgeY = [&](int gy, int left, int right) {
        const int y = GridPtToClientPt({0, gy}).y - w / 2;
        FillSolid(*pc.dc, {left - w / 2, y, right - w / 2 + w, y + w}, ink);
    };
    for (int y = pc.cells.top; y <= pc.cells.bottom; ++y) {
        for (int x = pc.cells.left; x <= pc.cells.right; ++x) {
            const int v = look(x, y);
            const DcRect r = pc.CellRect(x, y);
            // Only the right and lower neighbours are compared, so each shared edge is drawn once.
            // Stitched cells on the last column or row still get their outer edge, because beyond
            // the chart counts as 0.
            if (v != look(x + 1, y)) edgeX(x + 1, r.top, r.bottom);
            if (v != look(x, y + 1)) edgeY(y + 1, r.left, r.right);
            // The left and top chart edges have no cell before them in the loop, so they are drawn
            // here for stitched cells.
            if (x == 0 && v) edgeX(0, r.top, r.bottom);
            if (y == 0 && v) edgeY(0, r.left, r.right);
        }
    }
}

} // namespace

void DrawBackstitchLine(DC& dc, ClientPtF a, ClientPtF b, double s, double w, int style, int kind,
                        COLORREF colour) {
    // The pen width is held to at least one pixel.
    Backstitch(&dc, kDrawTargetScreen, a.x, a.y, b.x, b.y, s, std::max(w, 1.0), style, kind, colour);
}

void PaintLabels(PaintContext& pc) {
    const auto labels = ListItems<BORDITEM>(pc.h->hLabels, pc.h->nLabels);
    DC& dc = *pc.dc;
    for (const BORDITEM& item : labels) {
        const BORDITEM l = ClampToLattice(pc.h, item);
        const DcRect r = ClientRectOf(l.x1, l.y1, l.x2, l.y2);
        if (r.IsEmpty() || !Meets(r, pc.update, 0)) continue;
        const bool ellipse = l.Kind == kLabelEllipse || l.Kind == kLabelEllipseFramed;
        dc.SaveDC();
        // Clipping to the label keeps the blanking and the repainted cells inside its rectangle.
        dc.IntersectClipRect(r);
        if (ellipse) {
            dc.SetPen(Pen::Null());
            dc.SetBrush(Brush::Solid(kWhite));
            dc.Ellipse(r.left, r.top, r.right + 1, r.bottom + 1);
        } else {
            FillSolid(dc, r, kWhite);
        }
        if (ViewSettings.bShowStitches) {
            const std::int32_t x1 = l.x1, y1 = l.y1, x2 = l.x2, y2 = l.y2;
            const BORD bs{std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)};
            BORD cells{};
            BackstitchBordToChartBord(pc.h, bs, &cells);
            // Cells are limited to pc.cells, because CellRect is only valid for visible cells.
            cells.left = std::max(cells.left, pc.cells.left);
            cells.top = std::max(cells.top, pc.cells.top);
            cells.right = std::min(cells.right, pc.cells.right);
            cells.bottom = std::min(cells.bottom, pc.cells.bottom);
            const Ellipse shape{(bs.left + bs.right) / 2.0, (bs.top + bs.bottom) / 2.0,
                                (bs.right - bs.left) / 2.0, (bs.bottom - bs.top) / 2.0};
            // Elliptical labels repaint only the cells whose centres lie inside the ellipse;
            // rectangular labels repaint every cell.
            for (int y = cells.top; y <= cells.bottom; ++y)
                for (int x = cells.left; x <= cells.right; ++x)
                    if (!ellipse || CellInEllipse(pc, x, y, &shape)) PaintCell(pc, x, y);
            if (cells.right >= cells.left && cells.bottom >= cells.top)
                PaintHalfStitchesIn(pc, cells, ellipse ? CellInEllipse : nullptr, &shape);
        }
        dc.RestoreDC(-1);
    }
}

void PaintOffsetStitches(PaintContext& pc) {
    const auto extras = ListItems<EXTRASTITCH>(pc.h->hExtrastitches, pc.h->nExtrastitches);
    DC& dc = *pc.dc;
    // The colour and outline views fill offset stitches with the entry's washed colour. Other
    // views copy the entry's cached drawing, but only when cells are more than a pixel wide.
    const bool filled = pc.view == kViewColour || pc.view == kViewOutline;
    for (const EXTRASTITCH& x : extras) {
        if (x.Kind != kExtraOffsetStitch && x.Kind != kExtraOffsetHalfstitch) continue;
        const KEYENTRY* e = pc.Entry(x.wKeyNo);
        if (!e || !twIsBackstitchPt(pc.h, x.x, x.y)) continue;
        // The square spans one backstitch point either side of the stitch's point, which is one
        // cell in size and straddles the cells around it.
        const DcRect r = ClientRectOf(x.x - 1, x.y - 1, x.x + 1, x.y + 1);
        if (r.IsEmpty() || !Meets(r, pc.update, 0)) continue;
        dc.SaveDC();
        dc.IntersectClipRect(r);
        if (x.Kind == kExtraOffsetStitch) {
            if (filled) {
                FillSolid(dc, r, FillColour(pc, *e));
            } else if (pc.cw > 1 && pc.ch > 1) {
                if (const Bitmap32* bmp = pc.Handle(x.wKeyNo))
                    dc.BitBlt(r.left, r.top, r.Width(), r.Height(), *bmp, 0, 0, SRCCOPY);
            }
        } else {
            // An offset half stitch covers the lower-left half of its square.
            TWCPOINT pts[4];
            GetHalfstitchPolygon(1, 3, BORD{r.left, r.top, r.right, r.bottom}, pts);
            DcPoint poly[4];
            for (int i = 0; i < 4; ++i) poly[i] = {pts[i].x, pts[i].y};
            dc.SetPen(Pen::Solid(CalibrateColor(GetGridColor(pc.h, kGridLines))));
            dc.SetBrush(CreateBkBrushFromKey(pc.h, pc.view, x.wKeyNo - 1));
            dc.Polygon(poly, 4);
        }
        dc.RestoreDC(-1);
    }
}

void PaintBorders(PaintContext& pc) {
    // Borders use the chart-edge line width with a floor of one pixel, so they show even when edge
    // lines would round to nothing.
    const int w = std::max(1, GetGridLineWidth(pc.h, 5, pc.cw, pc.ch, ViewSettings.wViewSize));
    const COLORREF c = CalibrateColor(GetGridColor(pc.h, kGridChartEdge));
    DC& dc = *pc.dc;
    dc.SaveDC();
    for (const BORDITEM& b : ListItems<BORDITEM>(pc.h->hBorders, pc.h->nBorders))
        if (b.Kind == kBorderLine || b.Kind == kBorderRect || b.Kind == kBorderEllipse)
            DrawFrame(dc, b.Kind, b, w, c);
    for (const BORDITEM& l : ListItems<BORDITEM>(pc.h->hLabels, pc.h->nLabels))
        if (l.Kind == kLabelRectFramed || l.Kind == kLabelEllipseFramed) DrawFrame(dc, l.Kind, l, w, c);
    dc.RestoreDC(-1);
}

void PaintLines(PaintContext& pc) {
    DC& dc = *pc.dc;
    dc.SaveDC();
    // Outlines are drawn only in the outline view and only when stitches are shown; backstitches
    // and knots need bShowItems.
    if (pc.view == kViewOutline && ViewSettings.bShowStitches) PaintStitchOutlines(pc);
    if (ViewSettings.bShowItems) {
        PaintBackstitches(pc);
        PaintFrenchKnots(pc, ListItems<EXTRASTITCH>(pc.h->hExtrastitches, pc.h->nExtrastitches));
    }
    dc.RestoreDC(-1);
}

void PaintText(PaintContext& pc) {
    const auto texts = ListItems<TEXTITEM>(pc.h->hText, pc.h->nText);
    DC& dc = *pc.dc;
    dc.SaveDC();
    dc.SetBkMode(TRANSPARENT);
    // Bottom-left alignment lets TextOut place the text at the item's left and bottom.
    dc.SetTextAlign(TA_LEFT | TA_BOTTOM);
    for (const TEXTITEM& t : texts) {
        if (!t.hString || !t.wLen || !twIsBackstitchPt(pc.h, t.left, t.bottom)) continue;
        GlobalLockGuard<const char> str(t.hString);
        if (!str) continue;
        // The text ends at wLen, at the end of the block or at the first NUL, whichever comes
        // first.
        const std::size_t limit = std::min<std::size_t>(t.wLen, str.count());
        const std::string_view text(str.get(), std::find(str.get(), str.get() + limit, '\0') - str.get());
        if (text.empty()) continue;
        const ClientPtF top = BackstitchPtToClientPtF(t.left, t.top);
        const ClientPtF bottom = BackstitchPtToClientPtF(t.left, t.bottom);
        double height = bottom.y - top.y;
        // With no positive top-to-bottom span, the height falls back to cHeight cells; text under
        // one pixel high is skipped.
        if (height <= 0) height = t.cHeight * pc.ch;
        if (height < 1) continue;
        Font f;
        const char* face = t.lf.lfFaceName;
        // The face name is read no further than its array or its first NUL; an empty name falls
        // back to Times New Roman.
        f.face.assign(face, std::find(face, face + sizeof t.lf.lfFaceName, '\0'));
        if (f.face.empty()) f.face = "Times New Roman";
        f.height = DcRound(std::min(height, kMaxTextPixels));
        f.weight = t.lf.lfWeight > 0 ? t.lf.lfWeight : FW_NORMAL;
        f.italic = t.lf.lfItalic != 0;
        f.underline = t.lf.lfUnderline != 0;
        f.strikeOut = t.lf.lfStrikeOut != 0;
        dc.SetFont(f);
        dc.SetTextColor(CalibrateColor(ColorIDBYTEtoCOLORREF(t.cColor)));
        dc.TextOut(DcRound(top.x), DcRound(bottom.y), text);
    }
    dc.RestoreDC(-1);
}
