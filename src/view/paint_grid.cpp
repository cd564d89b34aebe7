// The grid with its accent lines, and the centre marks.
#include <algorithm>
#include <cmath>
#include <vector>

#include "chart/items.h"
#include "platform/memory.h"
#include "view/coords.h"
#include "view/paint.h"
#include "view/paint_colour.h"
#include "view/paint_internal.h"

namespace {

// Both the automatic arrows in GetAutoCtrMark and the arrows of stored centre-arrow items use this
// length, so the two kinds of arrow are always the same size.
constexpr int kArrowLength = 6; // backstitch points, three cells

// Maps an accent level to its slot in cGridLine and the grid colours: 1 → 0, 2 → 1, 3 → 2, 5 →
// kGridChartEdge. Any other level is clamped into 1..3 first, so 0 gives slot 0 and 4 gives slot
// 2.
int LevelIndex(int level) {
    return level == 5 ? kGridChartEdge : std::clamp(level, 1, 3) - 1;
}

// A strip of width w centred on the line at `pos`: from pos - w/2 to pos - w/2 + w.
int StripStart(int pos, int w) {
    // Integer halving truncates, so an odd width puts its extra pixel after pos. For pos 10 and w
    // 3 the strip starts at 9 and covers pixels 9, 10 and 11.
    return pos - w / 2;
}

void FillStrip(DC& dc, bool vertical, int pos, int w, int from, int to, COLORREF c) {
    // A zero width or an empty or reversed span draws nothing.
    if (w <= 0 || to <= from) return;
    const int a = StripStart(pos, w);
    // A vertical strip runs along y from `from` to `to` and is w pixels wide in x. A horizontal
    // strip is the same with the axes swapped.
    const DcRect r = vertical ? DcRect{a, from, a + w, to} : DcRect{from, a, to, a + w};
    FillSolid(dc, r, c);
}

int MarkWidth(const TWCHEADER* h) {
    const double side = std::min(ViewSettings.fCellWidth, ViewSettings.fCellHeight);
    // Takes the percentage of the smaller cell side and adds 50 before dividing by 100 to round.
    // For 20% of 17: (340 + 50) / 100 = 3.9, which truncates to 3.
    const int w = TruncToInt32((h->cGridLine[kGridCentreMarks] * side + 50) / 100);
    // Never below one pixel, so centre marks stay visible at any zoom.
    return std::max(1, w);
}

void DrawArrow(DC& dc, const BORDITEM& m, COLORREF c) {
    const ClientPtF a = BackstitchPtToClientPtF(m.x1, m.y1);
    const ClientPtF b = BackstitchPtToClientPtF(m.x2, m.y2);
    // The base corners are the first point moved by (-dy, dx) / 3 and (dy, -dx) / 3. For a = (0,
    // 0) and b = (30, 0) the corners are (0, 10) and (0, -10), and the tip is (30, 0).
    const double dx = b.x - a.x, dy = b.y - a.y;
    // The base at the first point, a third of the length either side; the tip at the second.
    const DcPoint pts[3] = {{DcRound(a.x - dy / 3), DcRound(a.y + dx / 3)},
                            {DcRound(a.x + dy / 3), DcRound(a.y - dx / 3)},
                            {DcRound(b.x), DcRound(b.y)}};
    // With a null pen the triangle is filled by the brush alone, so no outline widens it.
    dc.SetPen(Pen::Null());
    dc.SetBrush(Brush::Solid(c));
    dc.Polygon(pts, 3);
}

void DrawCentreLine(DC& dc, const BORDITEM& m, int w, COLORREF c) {
    const POINT32 a = BackstitchPtToClientPt({m.x1, m.y1});
    const POINT32 b = BackstitchPtToClientPt({m.x2, m.y2});
    // Horizontal and vertical lines are drawn as strips centred the same way as grid lines, so
    // they sit exactly on the grid.
    if (a.y == b.y)
        FillStrip(dc, false, a.y, w, std::min(a.x, b.x), std::max(a.x, b.x), c);
    else if (a.x == b.x)
        FillStrip(dc, true, a.x, w, std::min(a.y, b.y), std::max(a.y, b.y), c);
    else {
        Pen pen = Pen::Solid(c, w);
        // Flat caps end a diagonal at its two points instead of running half the pen width past
        // them.
        pen.cap = PS_ENDCAP_FLAT;
        dc.SetPen(pen);
        dc.MoveTo(a.x, a.y);
        dc.LineTo(b.x, b.y);
    }
}

// A centre-arrow item marks its line with arrows where the line meets the chart's edges.
void DrawArrowItem(DC& dc, const TWCHEADER* h, const BORDITEM& m, COLORREF c) {
    // Backstitch points are two per cell, so the chart's far edges lie at 2 × wWidth and 2 ×
    // wHeight.
    const std::int32_t W2 = 2 * h->wWidth, H2 = 2 * h->wHeight;
    BORDITEM a{};
    a.Kind = kCenterArrows;
    // A horizontal item gets one arrow at the left edge and one at the right edge, each pointing
    // inward along its row. An item that is neither horizontal nor vertical gets no arrows.
    if (m.y1 == m.y2) {
        a.x1 = 0, a.y1 = m.y1, a.x2 = kArrowLength, a.y2 = m.y1;
        DrawArrow(dc, a, c);
        a.x1 = W2, a.x2 = W2 - kArrowLength;
        DrawArrow(dc, a, c);
    } else if (m.x1 == m.x2) {
        a.x1 = m.x1, a.y1 = 0, a.x2 = m.x1, a.y2 = kArrowLength;
        DrawArrow(dc, a, c);
        a.y1 = H2, a.y2 = H2 - kArrowLength;
        DrawArrow(dc, a, c);
    }
}

} // namespace

bool IsChartEdgeShown(const TWCHEADER* h) {
    // Bit 0 of cGridlineType switches the chart edge lines on.
    return h && (h->cGridlineType & 1);
}

int GetGridlineAccent(const TWCHEADER* h, int axis, int index) {
    if (!h) return 1;
    const int last = axis == 0 ? h->wWidth : h->wHeight;
    // Edge lines take level 5 only while edge lines are shown; otherwise they are accented like
    // any other line.
    if (IsChartEdgeShown(h) && (index == 0 || index == last)) return 5;
    // Accents are counted in user-grid coordinates, not in raw grid indices.
    const POINT32 user = GridPtToUserGridPt(h, axis == 0 ? POINT32{index, 0} : POINT32{0, index});
    const int v = axis == 0 ? user.x : user.y;
    // Vertical lines count columns, horizontal lines rows.
    const int minor = axis == 0 ? h->cGridAccent[2] : h->cGridAccent[0];
    const int major = axis == 0 ? h->cGridAccent[3] : h->cGridAccent[1];
    // Major is tested first, so a line that is a multiple of both takes level 3. With minor 5 and
    // major 10: 20 → 3, 15 → 2, 7 → 1. A zero accent skips its test, which also avoids a modulo by
    // zero.
    if (major && v % major == 0) return 3;
    if (minor && v % minor == 0) return 2;
    return 1;
}

int GetGridLineWidth(const TWCHEADER* h, int level, double cw, double ch, int viewSize) {
    // Only levels 1, 2, 3 and 5 have widths; anything else, or a null header, gives 0.
    if (!h || !((level >= 1 && level <= 3) || level == 5)) return 0;
    const int percent = h->cGridLine[LevelIndex(level)];
    const double side = std::min(cw, ch);
    if (!std::isfinite(side) || side <= 0) return 0;
    int w = TruncToInt32((percent * side + 50) / 100);
    // In the small view sizes a non-zero percentage that rounds to zero is raised to one pixel.
    // For 3% of a side of 10: (30 + 50) / 100 = 0.8 → 0, raised to 1 for level 1 at kViewSize10.
    const bool atLeastOne = (level == 1 && (viewSize == kViewSize17 || viewSize == kViewSize10)) ||
                            ((level == 2 || level == 3) && viewSize == kViewSize17);
    if (percent && w < 1 && atLeastOne) w = 1;
    return std::max(w, 0);
}

void PaintGrid(const TWCHEADER* h, DC& dc, const DcRect& rect) {
    // Nothing is painted for a chart with no columns or rows, or an empty update area.
    if (!h || !h->wWidth || !h->wHeight || rect.IsEmpty()) return;
    const double cw = ViewSettings.fCellWidth, ch = ViewSettings.fCellHeight;
    if (!std::isfinite(cw) || !std::isfinite(ch) || cw <= 0 || ch <= 0) return;
    // Indexed by level directly; slots 0 and 4 stay unused.
    int width[6] = {};
    for (int level : {1, 2, 3, 5}) width[level] = GetGridLineWidth(h, level, cw, ch, ViewSettings.wViewSize);
    const int widest = std::max({width[1], width[2], width[3], width[5]});
    // When edge lines are hidden this is 0, and lines stop exactly at the chart boundary.
    const int edge = IsChartEdgeShown(h) ? width[5] : 0;
    const POINT32 o = GetViewPixelOffset();
    const POINT32 c0 = GridPtToClientPt({0, 0});
    const POINT32 c1 = GridPtToClientPt({h->wWidth, h->wHeight});
    // Lines reach half an edge line beyond the chart, so they meet the edge lines in full.
    const int top = std::max(StripStart(c0.y, edge), rect.top);
    const int bottom = std::min(StripStart(c1.y, edge) + edge, rect.bottom);
    const int left = std::max(StripStart(c0.x, edge), rect.left);
    const int right = std::min(StripStart(c1.x, edge) + edge, rect.right);
    // Turns a client span into grid line indices. The span is widened by the widest line plus one
    // line on each side, then clamped to 0..count. Example: from 0, offset 0, widest 2, size 17
    // gives floor(-2 / 17) - 1 = -2, which clamps to 0.
    auto range = [widest](int from, int to, double size, int offset, int count, int* first, int* last) {
        *first =
            static_cast<int>(std::clamp(std::floor((from + offset - widest) / size) - 1, 0.0, double(count)));
        *last =
            static_cast<int>(std::clamp(std::ceil((to + offset + widest) / size) + 1, 0.0, double(count)));
    };
    int gx0, gx1, gy0, gy1;
    range(rect.left, rect.right, cw, o.x, h->wWidth, &gx0, &gx1);
    range(rect.top, rect.bottom, ch, o.y, h->wHeight, &gy0, &gy1);
    // Levels are painted from light to heavy, so at crossings heavier lines lie over lighter ones.
    // Each line is drawn only in the pass of its own level.
    for (int level : {1, 2, 3, 5}) {
        const int w = width[level];
        if (w <= 0) continue;
        const COLORREF c = CalibrateColor(GetGridColor(h, LevelIndex(level)));
        for (int gx = gx0; gx <= gx1; ++gx)
            if (GetGridlineAccent(h, 0, gx) == level)
                FillStrip(dc, true, GridPtToClientPt({gx, 0}).x, w, top, bottom, c);
        for (int gy = gy0; gy <= gy1; ++gy)
            if (GetGridlineAccent(h, 1, gy) == level)
                FillStrip(dc, false, GridPtToClientPt({0, gy}).y, w, left, right, c);
    }
}

void PaintGridStep(PaintContext& pc) {
    PaintGrid(pc.h, *pc.dc, pc.update);
}

// ---- centre marks ----------------------------------------------------------------------------------------

bool IsAutoArrowsOn(const TWCHEADER* h) {
    return h && h->wAutoMarkings1;
}
bool IsAutoCentreLinesOn(const TWCHEADER* h) {
    return h && h->wAutoMarkings2;
}
bool IsAutoEdgeNumbersOn(const TWCHEADER* h) {
    return h && h->wAutoMarkings3;
}

// Marks 1–4 are arrows at the left, top, right and bottom edges; 5 and 6 are the horizontal and
// vertical centre lines. The centre is (W, H) in backstitch points. For a 10 × 8 chart, mark 3
// runs from (20, 8) to (14, 8).
bool GetAutoCtrMark(const TWCHEADER* h, int n, BORDITEM* mark) {
    if (!h || !mark || n < 1 || n > 6) return false;
    const std::int32_t W = h->wWidth, H = h->wHeight;
    const std::int32_t pts[6][4] = {
        {0, H, kArrowLength, H},
        {W, 0, W, kArrowLength},
        {2 * W, H, 2 * W - kArrowLength, H},
        {W, 2 * H, W, 2 * H - kArrowLength},
        {0, H, 2 * W, H},
        {W, 0, W, 2 * H},
    };
    *mark = BORDITEM{};
    mark->Kind = n <= 4 ? kCenterArrows : kCenterLine;
    mark->x1 = pts[n - 1][0];
    mark->y1 = pts[n - 1][1];
    mark->x2 = pts[n - 1][2];
    mark->y2 = pts[n - 1][3];
    return true;
}

void PaintCentreMarks(PaintContext& pc) {
    DC& dc = *pc.dc;
    const COLORREF c = CalibrateColor(GetGridColor(pc.h, kGridCentreMarks));
    const int w = MarkWidth(pc.h);
    // The DC is saved because drawing the marks changes its pen and brush; it is restored at the
    // end.
    dc.SaveDC();
    BORDITEM m{};
    // Centre lines are drawn before arrows, so arrows lie on top of them.
    if (IsAutoCentreLinesOn(pc.h))
        for (int n = 5; n <= 6; ++n)
            if (GetAutoCtrMark(pc.h, n, &m)) DrawCentreLine(dc, m, w, c);
    if (IsAutoArrowsOn(pc.h))
        for (int n = 1; n <= 4; ++n)
            if (GetAutoCtrMark(pc.h, n, &m)) DrawArrow(dc, m, c);
    if (pc.h->hCentermarks && pc.h->nCentermarks) {
        GlobalLockGuard<const BORDITEM> marks(pc.h->hCentermarks);
        // The count is limited by both the header's count and the block's real size.
        const std::size_t count = marks ? std::min<std::size_t>(pc.h->nCentermarks, marks.count()) : 0;
        for (std::size_t i = 0; i < count; ++i) {
            // Clamping comes before any pixel arithmetic. A stored arrow item supplies only its
            // orientation and position; DrawArrowItem places the arrows at the chart edges.
            const BORDITEM item = ClampToLattice(pc.h, marks[i]);
            if (item.Kind == kCenterLine)
                DrawCentreLine(dc, item, w, c);
            else if (item.Kind == kCenterArrows)
                DrawArrowItem(dc, pc.h, item, c);
        }
    }
    dc.RestoreDC(-1);
}
