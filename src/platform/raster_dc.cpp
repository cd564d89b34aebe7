#include "platform/raster_dc.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <memory>
#include <new>
#include <numbers>
#include <vector>

// ---- polygon filling -------------------------------------------------------------------------------
//
// Vertices are fixed-point with 8 fraction bits. Pixel (x, y) is inside when its centre
// (x + 0.5, y + 0.5) is inside under the fill rule. An edge counts on a row when exactly one end
// lies at or above the centre line, so every row sees each crossing once.

namespace {

constexpr int kFrac = 8;
constexpr std::int64_t kOne = std::int64_t{1} << kFrac;
constexpr std::int64_t kHalf = kOne / 2;
// Keeps every product below the 128-bit range with room to spare.
constexpr std::int64_t kFixedLimit = std::int64_t{1} << 40;

struct Fixed {
    std::int64_t x, y;
};

Fixed ToFixed(double x, double y) {
    auto f = [](double v) {
        if (std::isnan(v)) return std::int64_t{0};
        const double s = std::clamp(v * static_cast<double>(kOne), -static_cast<double>(kFixedLimit),
                                    static_cast<double>(kFixedLimit));
        return static_cast<std::int64_t>(std::llround(s));
    };
    return {f(x), f(y)};
}

Fixed ToFixed(DcPoint p) {
    return {std::int64_t{p.x} * kOne, std::int64_t{p.y} * kOne};
}

struct Crossing {
    std::int64_t t; // pixels x < t lie left of the crossing
    int dir;
};

std::int64_t CeilDiv(__int128 n, __int128 d) { // d > 0
    __int128 q = n / d;
    if (n % d > 0) ++q;
    const __int128 lim = std::int64_t{1} << 50;
    return static_cast<std::int64_t>(std::clamp(q, -lim, lim));
}

// Crossings of row y (its centre line) with the closed polygons, unsorted.
void RowCrossings(const Fixed* pts, const int* counts, int polygons, int y, std::vector<Crossing>& out) {
    out.clear();
    const std::int64_t py = std::int64_t{y} * kOne + kHalf;
    const Fixed* poly = pts;
    for (int k = 0; k < polygons; ++k) {
        const int n = counts[k];
        for (int i = 0; i < n; ++i) {
            Fixed a = poly[i], b = poly[(i + 1) % n];
            if ((a.y <= py) == (b.y <= py)) continue;
            int dir = 1;
            if (a.y > b.y) std::swap(a, b), dir = -1;
            const __int128 dy = b.y - a.y;
            // Centre x + 0.5 lies left of the crossing X when (x * one + half) < X.
            const __int128 num = (__int128{a.x} - kHalf) * dy + __int128{py - a.y} * (b.x - a.x);
            out.push_back({CeilDiv(num, dy * kOne), dir});
        }
        poly += n;
    }
}

bool Inside(int sum, int fillMode) {
    return fillMode == WINDING ? sum != 0 : (sum & 1) != 0;
}

// Calls span(x0, x1) for every run of inside pixels of row y (x1 excluded).
template <typename SpanFn> void FillRow(std::vector<Crossing>& cr, int fillMode, SpanFn&& span) {
    if (cr.size() < 2) return;
    std::sort(cr.begin(), cr.end(), [](const Crossing& a, const Crossing& b) { return a.t < b.t; });
    int total = 0;
    for (const Crossing& c : cr) total += fillMode == WINDING ? c.dir : 1;
    int sum = total;
    for (std::size_t i = 0; i + 1 < cr.size(); ++i) {
        sum -= fillMode == WINDING ? cr[i].dir : 1;
        if (Inside(sum, fillMode) && cr[i].t < cr[i + 1].t) span(cr[i].t, cr[i + 1].t);
    }
}

bool ValidCounts(const int* counts, int polygons, long long* total) {
    *total = 0;
    if (!counts || polygons <= 0) return false;
    for (int i = 0; i < polygons; ++i) {
        if (counts[i] < 0) return false;
        *total += counts[i];
    }
    return true;
}

} // namespace

bool PtInPolygon(DcPoint p, const DcPoint* pts, int n, int fillMode) {
    if (!pts || n < 3) return false;
    std::vector<Fixed> f;
    std::vector<Crossing> cr;
    try {
        f.reserve(static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i) f.push_back(ToFixed(pts[i]));
        RowCrossings(f.data(), &n, 1, p.y, cr);
    } catch (const std::bad_alloc&) {
        return false;
    }
    int sum = 0;
    for (const Crossing& c : cr)
        if (c.t > p.x) sum += fillMode == WINDING ? c.dir : 1;
    return Inside(sum, fillMode);
}

// ---- text without fonts ------------------------------------------------------------------------------

TextMetrics SimpleTextMetrics(const Font& font) {
    TextMetrics m;
    const long long h = font.height == 0 ? 12 : std::llabs(static_cast<long long>(font.height));
    m.height = static_cast<int>(std::min<long long>(h, INT_MAX));
    m.ascent = static_cast<int>(m.height * 4LL / 5);
    m.descent = m.height - m.ascent;
    m.averageCharWidth =
        font.width > 0 ? font.width : static_cast<int>(std::max<long long>(1, (h * 3 + 2) / 5));
    return m;
}

DcSize SimpleTextExtent(const Font& font, std::string_view text) {
    long long chars = 0;
    for (unsigned char c : text)
        if ((c & 0xC0) != 0x80) ++chars;
    const TextMetrics m = SimpleTextMetrics(font);
    return {static_cast<int>(std::min<long long>(chars * m.averageCharWidth, INT_MAX)), m.height};
}

// ---- the device context --------------------------------------------------------------------------------

struct RasterDC::Paint {
    bool none = false;
    int rop2 = R2_COPYPEN;
    std::uint32_t solid = 0;
    std::shared_ptr<const Bitmap32> pattern; // tiled from the device origin
    bool skipBackground = false;             // hatch in TRANSPARENT mode: only the lines
};

RasterDC::RasterDC(Bitmap32& target) : bmp_(target) {}

PixelRect RasterDC::Bounds() const {
    PixelRect r{0, 0, bmp_.Width(), bmp_.Height()};
    if (State().clipped) {
        r.left = std::max(r.left, State().clip.left);
        r.top = std::max(r.top, State().clip.top);
        r.right = std::min(r.right, State().clip.right);
        r.bottom = std::min(r.bottom, State().clip.bottom);
    }
    return r;
}

RasterDC::Paint RasterDC::BrushPaint(const Brush& brush, int rop2) const {
    Paint p;
    p.rop2 = rop2;
    if (rop2 == R2_NOP || brush.style == BS_NULL) {
        p.none = true;
    } else if (brush.style == BS_HATCHED) {
        // In TRANSPARENT mode the gaps get a colour unlike the lines, and are skipped.
        const bool opaque = State().bkMode == OPAQUE;
        const COLORREF back = opaque ? State().bkColour : (brush.colour ^ 0xFFFFFF);
        auto bmp = std::make_shared<Bitmap32>(MakeHatchBitmap(brush.hatch, brush.colour, back));
        if (bmp->IsNull()) {
            p.none = true;
        } else {
            p.pattern = std::move(bmp);
            p.skipBackground = !opaque;
            p.solid = PixelFromColor(brush.colour);
        }
    } else if (brush.style == BS_PATTERN) {
        if (!brush.pattern || brush.pattern->IsNull())
            p.none = true;
        else
            p.pattern = brush.pattern;
    } else {
        p.solid = PixelFromColor(brush.colour);
    }
    return p;
}

RasterDC::Paint RasterDC::PenPaint() const {
    Paint p;
    p.rop2 = State().rop2;
    p.none = State().pen.style == PS_NULL || p.rop2 == R2_NOP;
    p.solid = PixelFromColor(State().pen.colour);
    return p;
}

void RasterDC::Span(int y, long long x0, long long x1, const Paint& paint) {
    const PixelRect b = Bounds();
    if (paint.none || y < b.top || y >= b.bottom) return;
    x0 = std::max<long long>(x0, b.left);
    x1 = std::min<long long>(x1, b.right);
    if (x0 >= x1) return;
    std::uint32_t* row = bmp_.Row(y);
    if (!paint.pattern) {
        if (paint.rop2 == R2_COPYPEN) {
            std::fill(row + x0, row + x1, paint.solid);
            return;
        }
        for (long long x = x0; x < x1; ++x) row[x] = EvalRop2(paint.rop2, paint.solid, row[x]) | kPixelOpaque;
        return;
    }
    const Bitmap32& pat = *paint.pattern;
    const std::uint32_t* prow = pat.Row(y % pat.Height());
    for (long long x = x0; x < x1; ++x) {
        const std::uint32_t p = prow[x % pat.Width()];
        if (paint.skipBackground && p != paint.solid) continue;
        row[x] = EvalRop2(paint.rop2, p, row[x]) | kPixelOpaque;
    }
}

void RasterDC::Plot(int x, int y, const Paint& paint) {
    Span(y, x, static_cast<long long>(x) + 1, paint);
}

void RasterDC::FillDevicePolygon(const DcPoint* pts, const int* counts, int polygons, const Paint& paint) {
    long long total = 0;
    if (paint.none || !pts || !ValidCounts(counts, polygons, &total) || total < 3) return;
    std::vector<Fixed> f;
    std::vector<Crossing> cr;
    try {
        f.reserve(static_cast<std::size_t>(total));
        for (long long i = 0; i < total; ++i) f.push_back(ToFixed(pts[i]));
    } catch (const std::bad_alloc&) {
        return;
    }
    std::int64_t minY = f[0].y, maxY = f[0].y;
    for (const Fixed& p : f) minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
    const PixelRect b = Bounds();
    const std::int64_t y0 = std::max<std::int64_t>(b.top, minY / kOne - 1);
    const std::int64_t y1 = std::min<std::int64_t>(b.bottom, maxY / kOne + 1);
    const int mode = State().polyFillMode;
    for (std::int64_t y = y0; y < y1; ++y) {
        try {
            RowCrossings(f.data(), counts, polygons, static_cast<int>(y), cr);
        } catch (const std::bad_alloc&) {
            return;
        }
        FillRow(cr, mode, [&](std::int64_t a, std::int64_t c) { Span(static_cast<int>(y), a, c, paint); });
    }
}

int RasterDC::DevicePenWidth() const {
    const Pen& pen = State().pen;
    if (pen.width <= 0) return 1;
    return std::max(1, DcRound(pen.width * std::fabs(ScaleX())));
}

namespace {

// Cosmetic dash patterns in pixels: on, off, on, off...
struct DashPattern {
    int n;
    int len[6];
};
constexpr DashPattern kDashes[] = {
    {2, {18, 6}},            // PS_DASH
    {2, {3, 3}},             // PS_DOT
    {4, {9, 6, 3, 6}},       // PS_DASHDOT
    {6, {9, 3, 3, 3, 3, 3}}, // PS_DASHDOTDOT
};

// Whether pixel i of a dashed line is on.
bool DashOn(const DashPattern& d, long long i) {
    int total = 0;
    for (int k = 0; k < d.n; ++k) total += d.len[k];
    long long pos = i % total;
    for (int k = 0; k < d.n; ++k) {
        if (pos < d.len[k]) return (k & 1) == 0;
        pos -= d.len[k];
    }
    return false;
}

} // namespace

namespace {

// Calls f(x, y, i) for the pixels of the line from a to b (step i from a), the end pixel only when
// `lastPixel`, walking only the steps whose pixel may lie inside `bd`.
template <typename F> void LinePixels(DcPoint a, DcPoint b, bool lastPixel, const PixelRect& bd, F&& f) {
    const long long dx = static_cast<long long>(b.x) - a.x, dy = static_cast<long long>(b.y) - a.y;
    const long long adx = std::llabs(dx), ady = std::llabs(dy);
    const bool xMajor = adx >= ady;
    const long long n = xMajor ? adx : ady; // steps along the major axis
    const long long count = lastPixel ? n + 1 : n;
    if (count <= 0) return;
    const long long amaj = std::max(n, 1LL), amin = xMajor ? ady : adx;
    const int smaj = (xMajor ? dx : dy) < 0 ? -1 : 1, smin = (xMajor ? dy : dx) < 0 ? -1 : 1;
    const long long maj0 = xMajor ? a.x : a.y, min0 = xMajor ? a.y : a.x;
    const long long lo = xMajor ? bd.left : bd.top, hi = xMajor ? bd.right : bd.bottom;
    const long long mlo = xMajor ? bd.top : bd.left, mhi = xMajor ? bd.bottom : bd.right;
    long long i0 = 0, i1 = count;
    if (smaj > 0) {
        i0 = std::max(i0, lo - maj0);
        i1 = std::min(i1, hi - maj0);
    } else {
        i0 = std::max(i0, maj0 - hi + 1);
        i1 = std::min(i1, maj0 - lo + 1);
    }
    for (long long i = i0; i < i1; ++i) {
        // The minor coordinate rounded to the nearest, halves towards the end.
        const long long off = static_cast<long long>((__int128{2} * i * amin + amaj) / (__int128{2} * amaj));
        const long long mj = maj0 + smaj * i, mn = min0 + smin * off;
        if (mn < mlo || mn >= mhi) continue;
        f(static_cast<int>(xMajor ? mj : mn), static_cast<int>(xMajor ? mn : mj), i);
    }
}

} // namespace

void RasterDC::DeviceLine(DcPoint a, DcPoint b, bool lastPixel) {
    const Paint pen = PenPaint();
    if (pen.none) return;
    const Pen& p = State().pen;
    const bool dashed = p.style >= PS_DASH && p.style <= PS_DASHDOTDOT && p.width <= 1;
    Paint gap = pen;
    gap.solid = PixelFromColor(State().bkColour);
    const bool drawGaps = dashed && State().bkMode == OPAQUE;
    LinePixels(a, b, lastPixel, Bounds(), [&](int x, int y, long long i) {
        if (!dashed || DashOn(kDashes[p.style - PS_DASH], i))
            Plot(x, y, pen);
        else if (drawGaps)
            Plot(x, y, gap);
    });
}

void RasterDC::WideLine(double ax, double ay, double bx, double by, double width) {
    const Paint pen = PenPaint();
    if (pen.none) return;
    // Pixel indices to pixel-centre coordinates.
    ax += 0.5, ay += 0.5, bx += 0.5, by += 0.5;
    const double h = width / 2;
    const int cap = State().pen.cap;
    std::vector<Fixed> poly;
    const double dx = bx - ax, dy = by - ay, len = std::hypot(dx, dy);
    double ux = 1, uy = 0;
    if (len > 0) ux = dx / len, uy = dy / len;
    const double vx = -uy, vy = ux;
    try {
        if (cap == PS_ENDCAP_ROUND) {
            const int steps = std::clamp(static_cast<int>(std::ceil(h * 2)), 4, 64);
            const double base = std::atan2(vy, vx);
            for (int k = 0; k <= steps; ++k) { // around b from +v through +u to -v
                const double t = base - std::numbers::pi * k / steps;
                poly.push_back(ToFixed(bx + h * std::cos(t), by + h * std::sin(t)));
            }
            for (int k = 0; k <= steps; ++k) { // around a from -v through -u to +v
                const double t = base + std::numbers::pi - std::numbers::pi * k / steps;
                poly.push_back(ToFixed(ax + h * std::cos(t), ay + h * std::sin(t)));
            }
        } else {
            if (len == 0 && cap == PS_ENDCAP_FLAT) return;
            const double e = cap == PS_ENDCAP_SQUARE ? h : 0;
            const double sx = ax - ux * e, sy = ay - uy * e, ex = bx + ux * e, ey = by + uy * e;
            poly.push_back(ToFixed(sx + vx * h, sy + vy * h));
            poly.push_back(ToFixed(ex + vx * h, ey + vy * h));
            poly.push_back(ToFixed(ex - vx * h, ey - vy * h));
            poly.push_back(ToFixed(sx - vx * h, sy - vy * h));
        }
    } catch (const std::bad_alloc&) {
        return;
    }
    const int n = static_cast<int>(poly.size());
    std::int64_t minY = poly[0].y, maxY = poly[0].y;
    for (const Fixed& p : poly) minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
    const PixelRect b = Bounds();
    const std::int64_t y0 = std::max<std::int64_t>(b.top, minY / kOne - 1);
    const std::int64_t y1 = std::min<std::int64_t>(b.bottom, maxY / kOne + 1);
    std::vector<Crossing> cr;
    for (std::int64_t y = y0; y < y1; ++y) {
        try {
            RowCrossings(poly.data(), &n, 1, static_cast<int>(y), cr);
        } catch (const std::bad_alloc&) {
            return;
        }
        FillRow(cr, WINDING, [&](std::int64_t a, std::int64_t c) { Span(static_cast<int>(y), a, c, pen); });
    }
}

void RasterDC::StrokeDevicePath(const DcPoint* pts, int n, bool closed) {
    if (n < 1 || State().pen.style == PS_NULL) return;
    const int w = DevicePenWidth();
    const int segments = closed ? n : n - 1;
    if (w <= 1) {
        for (int i = 0; i < segments; ++i) DeviceLine(pts[i], pts[(i + 1) % n], false);
        return;
    }
    for (int i = 0; i < segments; ++i) {
        const DcPoint a = pts[i], b = pts[(i + 1) % n];
        WideLine(a.x, a.y, b.x, b.y, w);
    }
}

bool RasterDC::LineTo(int x, int y) {
    const DcPoint from = LPtoDP(GetCurrentPosition()), to = LPtoDP({x, y});
    MoveTo(x, y);
    const DcPoint path[2] = {from, to};
    StrokeDevicePath(path, 2, false);
    return true;
}

bool RasterDC::Polyline(const DcPoint* pts, int n) {
    if (!pts || n < 2) return false;
    std::vector<DcPoint> d;
    try {
        d.reserve(static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i) d.push_back(LPtoDP(pts[i]));
    } catch (const std::bad_alloc&) {
        return false;
    }
    StrokeDevicePath(d.data(), n, false);
    return true;
}

bool RasterDC::Polygon(const DcPoint* pts, int n) {
    return PolyPolygon(pts, &n, 1);
}

bool RasterDC::PolyPolygon(const DcPoint* pts, const int* counts, int polygons) {
    long long total = 0;
    if (!pts || !ValidCounts(counts, polygons, &total)) return false;
    for (int i = 0; i < polygons; ++i)
        if (counts[i] < 2) return false;
    std::vector<DcPoint> d;
    try {
        d.reserve(static_cast<std::size_t>(total));
        for (long long i = 0; i < total; ++i) d.push_back(LPtoDP(pts[i]));
    } catch (const std::bad_alloc&) {
        return false;
    }
    FillDevicePolygon(d.data(), counts, polygons, BrushPaint(State().brush, State().rop2));
    const DcPoint* p = d.data();
    for (int i = 0; i < polygons; ++i) {
        StrokeDevicePath(p, counts[i], true);
        p += counts[i];
    }
    return true;
}

bool RasterDC::Rectangle(int left, int top, int right, int bottom) {
    const DcRect r = MapRectToDevice(*this, {left, top, right, bottom});
    const bool pen = State().pen.style != PS_NULL;
    const int w = pen ? DevicePenWidth() : 0;
    const Paint brush = BrushPaint(State().brush, State().rop2);
    const Paint penPaint = PenPaint();
    // The outer edge of the outline: centred on the border pixels, or inside them for
    // PS_INSIDEFRAME.
    long long ol = r.left, ot = r.top, orr = r.right, ob = r.bottom;
    if (pen && State().pen.style != PS_INSIDEFRAME && w > 1) {
        const int in = w / 2, out = w - 1 - in;
        ol -= in, ot -= in, orr += out, ob += out;
    }
    const long long il = ol + w, it = ot + w, ir = orr - w, ib = ob - w;
    // Interior first, then the frame as four strips that do not overlap.
    const long long fl = pen ? il : r.left, ft = pen ? it : r.top, fr = pen ? ir : r.right,
                    fb = pen ? ib : r.bottom;
    const PixelRect b = Bounds();
    for (long long y = std::max<long long>(ft, b.top); y < std::min<long long>(fb, b.bottom); ++y)
        Span(static_cast<int>(y), fl, fr, brush);
    if (!pen || orr <= ol || ob <= ot) return true;
    for (long long y = std::max<long long>(ot, b.top); y < std::min<long long>(ob, b.bottom); ++y) {
        if (y < it || y >= ib || il >= ir) {
            Span(static_cast<int>(y), ol, orr, penPaint);
        } else {
            Span(static_cast<int>(y), ol, std::min(il, orr), penPaint);
            Span(static_cast<int>(y), std::max(ir, il), orr, penPaint);
        }
    }
    return true;
}

namespace {

int ArcSteps(double rx, double ry) {
    const double perimeter = 2 * std::numbers::pi * std::max(std::fabs(rx), std::fabs(ry));
    return std::clamp(static_cast<int>(perimeter / 3), 16, 720);
}

} // namespace

bool RasterDC::Ellipse(int left, int top, int right, int bottom) {
    const DcRect r = MapRectToDevice(*this, {left, top, right, bottom});
    if (r.IsEmpty()) return true;
    const double rx = (static_cast<double>(r.right) - r.left) / 2,
                 ry = (static_cast<double>(r.bottom) - r.top) / 2;
    const int quarter = std::max(4, ArcSteps(rx, ry) / 4);
    // One quarter is computed and mirrored, so the shape is exactly symmetric. The fill runs
    // through pixel corners, the outline through pixel indices (inside the rectangle).
    const std::int64_t sumX = (std::int64_t{r.left} + r.right) * kOne,
                       sumY = (std::int64_t{r.top} + r.bottom) * kOne;
    const long long outX = static_cast<long long>(r.left) + r.right - 1,
                    outY = static_cast<long long>(r.top) + r.bottom - 1;
    std::vector<Fixed> q;
    std::vector<DcPoint> oq;
    std::vector<Fixed> fill;
    std::vector<DcPoint> outline;
    try {
        for (int k = 0; k <= quarter; ++k) {
            const double t = std::numbers::pi / 2 * k / quarter;
            const Fixed f =
                ToFixed(sumX / 2.0 / kOne + rx * std::cos(t), sumY / 2.0 / kOne + ry * std::sin(t));
            q.push_back(f);
            oq.push_back({static_cast<int>(std::floor(outX / 2.0 + (rx - 0.5) * std::cos(t) + 0.5)),
                          static_cast<int>(std::floor(outY / 2.0 + (ry - 0.5) * std::sin(t) + 0.5))});
        }
        for (int k = 0; k <= quarter; ++k) fill.push_back(q[k]);
        for (int k = quarter; k >= 0; --k) fill.push_back({sumX - q[k].x, q[k].y});
        for (int k = 0; k <= quarter; ++k) fill.push_back({sumX - q[k].x, sumY - q[k].y});
        for (int k = quarter; k >= 0; --k) fill.push_back({q[k].x, sumY - q[k].y});
        for (int k = 0; k <= quarter; ++k) outline.push_back(oq[k]);
        for (int k = quarter; k >= 0; --k) outline.push_back({static_cast<int>(outX - oq[k].x), oq[k].y});
        for (int k = 0; k <= quarter; ++k)
            outline.push_back({static_cast<int>(outX - oq[k].x), static_cast<int>(outY - oq[k].y)});
        for (int k = quarter; k >= 0; --k) outline.push_back({oq[k].x, static_cast<int>(outY - oq[k].y)});
    } catch (const std::bad_alloc&) {
        return false;
    }
    const int steps = static_cast<int>(fill.size());
    const Paint brush = BrushPaint(State().brush, State().rop2);
    if (!brush.none) {
        const PixelRect b = Bounds();
        std::vector<Crossing> cr;
        try {
            cr.reserve(static_cast<std::size_t>(steps));
        } catch (const std::bad_alloc&) {
            return false;
        }
        // An ellipse crosses a row at most twice, so the reserve covers every row.
        for (long long y = std::max<long long>(r.top, b.top); y < std::min<long long>(r.bottom, b.bottom);
             ++y) {
            RowCrossings(fill.data(), &steps, 1, static_cast<int>(y), cr);
            FillRow(cr, ALTERNATE,
                    [&](std::int64_t a, std::int64_t c) { Span(static_cast<int>(y), a, c, brush); });
        }
    }
    outline.erase(std::unique(outline.begin(), outline.end(),
                              [](DcPoint a, DcPoint b) { return a.x == b.x && a.y == b.y; }),
                  outline.end());
    while (outline.size() > 1 && outline.front().x == outline.back().x &&
           outline.front().y == outline.back().y)
        outline.pop_back();
    const Pen& pen = State().pen;
    if (DevicePenWidth() > 1 || (pen.style >= PS_DASH && pen.style <= PS_DASHDOTDOT)) {
        StrokeDevicePath(outline.data(), static_cast<int>(outline.size()), true);
        return true;
    }
    const Paint penPaint = PenPaint();
    if (penPaint.none) return true;
    // A thin outline: the pixels of one quarter and their mirror images, each drawn once.
    const PixelRect b = Bounds();
    const PixelRect xs[2] = {{b.left, 0, b.right, 0},
                             {static_cast<int>(std::clamp<long long>(outX - b.right + 1, INT_MIN, INT_MAX)),
                              0, static_cast<int>(std::clamp<long long>(outX - b.left + 1, INT_MIN, INT_MAX)),
                              0}};
    const PixelRect ys[2] = {
        {0, b.top, 0, b.bottom},
        {0, static_cast<int>(std::clamp<long long>(outY - b.bottom + 1, INT_MIN, INT_MAX)), 0,
         static_cast<int>(std::clamp<long long>(outY - b.top + 1, INT_MIN, INT_MAX))}};
    std::vector<DcPoint> pixels;
    try {
        for (int k = 0; k < quarter; ++k)
            for (const PixelRect& xr : xs)
                for (const PixelRect& yr : ys)
                    LinePixels(oq[k], oq[k + 1], k + 1 == quarter, {xr.left, yr.top, xr.right, yr.bottom},
                               [&](int x, int y, long long) {
                                   pixels.push_back({x, y});
                                   pixels.push_back({static_cast<int>(outX - x), y});
                                   pixels.push_back({static_cast<int>(outX - x), static_cast<int>(outY - y)});
                                   pixels.push_back({x, static_cast<int>(outY - y)});
                               });
    } catch (const std::bad_alloc&) {
        return false;
    }
    std::sort(pixels.begin(), pixels.end(),
              [](DcPoint a, DcPoint c) { return a.y != c.y ? a.y < c.y : a.x < c.x; });
    pixels.erase(std::unique(pixels.begin(), pixels.end(),
                             [](DcPoint a, DcPoint c) { return a.x == c.x && a.y == c.y; }),
                 pixels.end());
    for (const DcPoint& px : pixels) Plot(px.x, px.y, penPaint);
    return true;
}

// kind: 0 arc, 1 pie, 2 chord.
bool RasterDC::ArcShape(int kind, int left, int top, int right, int bottom, int xs, int ys, int xe, int ye) {
    const DcRect r = MapRectToDevice(*this, {left, top, right, bottom});
    if (r.IsEmpty()) return true;
    const double cx = (static_cast<double>(r.left) + r.right - 1) / 2,
                 cy = (static_cast<double>(r.top) + r.bottom - 1) / 2;
    const double rx = (static_cast<double>(r.right) - r.left - 1) / 2,
                 ry = (static_cast<double>(r.bottom) - r.top - 1) / 2;
    const DcPoint s = LPtoDP({xs, ys}), e = LPtoDP({xe, ye});
    // Angles as seen on the screen (y grows downwards), counter-clockwise from start to end.
    const double a0 = std::atan2(-(s.y - cy), s.x - cx);
    double a1 = std::atan2(-(e.y - cy), e.x - cx);
    if (a1 <= a0) a1 += 2 * std::numbers::pi;
    const int steps = std::max(2, static_cast<int>(ArcSteps(rx, ry) * (a1 - a0) / (2 * std::numbers::pi)));
    std::vector<DcPoint> pts;
    try {
        if (kind == 1) pts.push_back({DcRound(cx), DcRound(cy)});
        for (int k = 0; k <= steps; ++k) {
            const double t = a0 + (a1 - a0) * k / steps;
            pts.push_back({DcRound(cx + rx * std::cos(t)), DcRound(cy - ry * std::sin(t))});
        }
    } catch (const std::bad_alloc&) {
        return false;
    }
    const int n = static_cast<int>(pts.size());
    if (kind != 0) FillDevicePolygon(pts.data(), &n, 1, BrushPaint(State().brush, State().rop2));
    StrokeDevicePath(pts.data(), n, kind != 0);
    return true;
}

bool RasterDC::Arc(int left, int top, int right, int bottom, int xs, int ys, int xe, int ye) {
    return ArcShape(0, left, top, right, bottom, xs, ys, xe, ye);
}
bool RasterDC::Pie(int left, int top, int right, int bottom, int xs, int ys, int xe, int ye) {
    return ArcShape(1, left, top, right, bottom, xs, ys, xe, ye);
}
bool RasterDC::Chord(int left, int top, int right, int bottom, int xs, int ys, int xe, int ye) {
    return ArcShape(2, left, top, right, bottom, xs, ys, xe, ye);
}

bool RasterDC::FillRect(const DcRect& rect, const Brush& brush) {
    const DcRect r = MapRectToDevice(*this, rect);
    const Paint paint = BrushPaint(brush, R2_COPYPEN);
    const PixelRect b = Bounds();
    for (long long y = std::max<long long>(r.top, b.top); y < std::min<long long>(r.bottom, b.bottom); ++y)
        Span(static_cast<int>(y), r.left, r.right, paint);
    return true;
}

bool RasterDC::SetPixel(int x, int y, COLORREF c) {
    const DcPoint d = LPtoDP({x, y});
    const PixelRect b = Bounds();
    if (d.x < b.left || d.x >= b.right || d.y < b.top || d.y >= b.bottom) return false;
    return bmp_.SetPixel(d.x, d.y, c);
}

bool RasterDC::TextOut(int, int, std::string_view) {
    return true;
}

DcSize RasterDC::GetTextExtent(std::string_view text) {
    return SimpleTextExtent(State().font, text);
}

TextMetrics RasterDC::GetTextMetrics() {
    return SimpleTextMetrics(State().font);
}

bool RasterDC::Transfer(int x, int y, int w, int h, const Bitmap32* src, int sx, int sy, int sw, int sh,
                        std::uint32_t rop) {
    // The destination block in device pixels, from the exact mapping of both corners.
    const int dx0 = DcRound(MapX(x)), dy0 = DcRound(MapY(y));
    const int dx1 = DcRound(MapX(static_cast<double>(x) + w)),
              dy1 = DcRound(MapY(static_cast<double>(y) + h));
    const long long dw = static_cast<long long>(dx1) - dx0, dh = static_cast<long long>(dy1) - dy0;
    if (dw < INT_MIN || dw > INT_MAX || dh < INT_MIN || dh > INT_MAX) return false;

    BltPattern pat;
    std::shared_ptr<const Bitmap32> hold;
    const Brush& brush = State().brush;
    if (brush.style == BS_SOLID) {
        pat.colour = brush.colour;
    } else if (brush.style == BS_HATCHED) {
        hold = std::make_shared<Bitmap32>(MakeHatchBitmap(brush.hatch, brush.colour, State().bkColour));
        pat.pattern = hold.get();
    } else if (brush.style == BS_PATTERN) {
        pat.pattern = brush.pattern.get();
    }
    const PixelRect clip = Bounds();
    if (!src) return ::PatBlt(bmp_, dx0, dy0, static_cast<int>(dw), static_cast<int>(dh), rop, pat, &clip);
    if (dw == sw && dh == sh && sw > 0 && sh > 0)
        return ::BitBlt(bmp_, dx0, dy0, sw, sh, src, sx, sy, rop, pat, &clip);
    return ::StretchBlt(bmp_, dx0, dy0, static_cast<int>(dw), static_cast<int>(dh), src, sx, sy, sw, sh, rop,
                        pat, &clip);
}

bool RasterDC::BitBlt(int x, int y, int w, int h, const Bitmap32& src, int sx, int sy, std::uint32_t rop) {
    if (w <= 0 || h <= 0) return true;
    return Transfer(x, y, w, h, &src, sx, sy, w, h, rop);
}

bool RasterDC::StretchBlt(int x, int y, int w, int h, const Bitmap32& src, int sx, int sy, int sw, int sh,
                          std::uint32_t rop) {
    return Transfer(x, y, w, h, &src, sx, sy, sw, sh, rop);
}

bool RasterDC::PatBlt(int x, int y, int w, int h, std::uint32_t rop) {
    if (RopUsesSource(rop)) return false;
    return Transfer(x, y, w, h, nullptr, 0, 0, 0, 0, rop);
}

DeviceCaps RasterDC::GetDeviceCaps() const {
    DeviceCaps caps;
    caps.technology = DT_RASDISPLAY;
    caps.memoryBitmap = true;
    caps.horzRes = bmp_.Width();
    caps.vertRes = bmp_.Height();
    caps.horzSizeMm = bmp_.Width() * 25.4 / caps.logPixelsX;
    caps.vertSizeMm = bmp_.Height() * 25.4 / caps.logPixelsY;
    caps.rasterOps = true;
    return caps;
}
