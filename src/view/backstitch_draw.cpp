#include "view/backstitch_draw.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>

namespace {

constexpr COLORREF kWhite = 0xFFFFFF;
constexpr COLORREF kBlack = 0x000000;

// Cuts the line to the square |x|, |y| <= limit (Liang-Barsky); false when nothing is left.
bool ClipToSquare(double& x1, double& y1, double& x2, double& y2, double limit) {
    const double dx = x2 - x1, dy = y2 - y1;
    double t0 = 0, t1 = 1;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {x1 + limit, limit - x1, y1 + limit, limit - y1};
    for (int i = 0; i < 4; ++i) {
        if (p[i] == 0) {
            if (q[i] < 0) return false;
            continue;
        }
        const double t = q[i] / p[i];
        if (p[i] < 0)
            t0 = std::max(t0, t);
        else
            t1 = std::min(t1, t);
    }
    if (t0 > t1) return false;
    const double ax = x1 + t0 * dx, ay = y1 + t0 * dy;
    x2 = x1 + t1 * dx, y2 = y1 + t1 * dy;
    x1 = ax, y1 = ay;
    return true;
}

// The frame of one line: start A, unit vector u along it, normal v, length L, midpoint M.
struct Frame {
    double ax, ay, ux, uy, vx, vy, len, mx, my;

    BsPoint At(double along, double across = 0) const {
        return {ax + ux * along + vx * across, ay + uy * along + vy * across};
    }
    BsPoint FromMid(double along, double across = 0) const {
        return {mx + ux * along + vx * across, my + uy * along + vy * across};
    }
};

class Builder {
public:
    Builder(const Frame& f, double w, COLORREF c, std::vector<BsShape>& out)
        : f_(f), w_(w), c_(c), out_(out) {}

    void Line(BsPoint a, BsPoint b, double width, COLORREF colour) {
        BsShape s;
        s.type = BsShape::kLine;
        s.pts = {a, b};
        s.stroked = true;
        s.penWidth = width;
        s.penColour = colour;
        out_.push_back(std::move(s));
    }
    void Line(BsPoint a, BsPoint b) { Line(a, b, w_, c_); }
    void Plain() { Line(f_.At(0), f_.At(f_.len)); }

    // A circle outlined with the pen, filled white (open) or in the colour.
    void Circle(BsPoint centre, double radius, bool open) {
        BsShape s;
        s.type = BsShape::kCircle;
        s.pts = {centre};
        s.radius = radius;
        s.stroked = true;
        s.penWidth = w_;
        s.penColour = c_;
        s.filled = true;
        s.fillColour = open ? kWhite : c_;
        out_.push_back(std::move(s));
    }
    void Disc(BsPoint centre, double radius, COLORREF colour) {
        BsShape s;
        s.type = BsShape::kCircle;
        s.pts = {centre};
        s.radius = radius;
        s.filled = true;
        s.fillColour = colour;
        out_.push_back(std::move(s));
    }

    // The rectangle from `from` to `to` along the line, `half` to each side.
    BsShape Band(double from, double to, double half) const {
        BsShape s;
        s.type = BsShape::kPolygon;
        s.pts = {f_.At(from, half), f_.At(to, half), f_.At(to, -half), f_.At(from, -half)};
        return s;
    }
    void FilledBand(double from, double to, double half, COLORREF colour) {
        BsShape s = Band(from, to, half);
        s.filled = true;
        s.fillColour = colour;
        out_.push_back(std::move(s));
    }
    // A bar across the line at `along` from the midpoint.
    void Bar(double along, double halfLength, double halfWidth, COLORREF colour) {
        BsShape s;
        s.type = BsShape::kPolygon;
        s.pts = {f_.FromMid(along - halfWidth, halfLength), f_.FromMid(along + halfWidth, halfLength),
                 f_.FromMid(along + halfWidth, -halfLength), f_.FromMid(along - halfWidth, -halfLength)};
        s.filled = true;
        s.fillColour = colour;
        out_.push_back(std::move(s));
    }
    void Push(BsShape s) { out_.push_back(std::move(s)); }

private:
    const Frame& f_;
    double w_;
    COLORREF c_;
    std::vector<BsShape>& out_;
};

// Offsets from the midpoint of the marks of styles 6-23: one at M; two at M -/+ s/2 when s < L;
// M and, when 2s < L, M -/+ s.
std::vector<double> MarkOffsets(int column, double s, double len) {
    switch (column) {
    case 0:
        return {0};
    case 1:
        if (s < len) return {-0.5 * s, 0.5 * s};
        return {};
    default:
        if (2 * s < len) return {-s, 0, s};
        return {0};
    }
}

// Offsets from the midpoint spaced `step` apart, symmetric, within |offset| <= reach.
bool SpacedOffsets(double step, double reach, std::vector<double>* out) {
    out->clear();
    if (reach < 0) return true;
    if (step <= 0) return false;
    const double k = std::floor(reach / step + 1e-9);
    if (k > kBackstitchMaxMarks / 2) return false;
    for (int j = -static_cast<int>(k); j <= static_cast<int>(k); ++j) out->push_back(j * step);
    return true;
}

// Dashes of styles 1-5: mark lengths in turn, each followed by a gap of 2w, the last cut at L.
// False when there would be too many.
bool Dashes(Builder& b, const Frame& f, int style, double w) {
    const double dash = 2 * w, dot = 1, gap = 2 * w;
    std::vector<double> marks;
    switch (style) {
    case 1:
        marks = {dash};
        break;
    case 2:
        marks = {dot};
        break;
    case 3:
        marks = {dot, dash};
        break;
    case 4:
        marks = {dot, dash, dash};
        break;
    default:
        marks = {dash, dot, dot};
        break;
    }
    double period = 0;
    for (double m : marks) period += m + gap;
    if (f.len / period * static_cast<double>(marks.size()) > kBackstitchMaxMarks) return false;
    double pos = 0;
    for (std::size_t i = 0; pos < f.len; i = (i + 1) % marks.size()) {
        b.Line(f.At(pos), f.At(std::min(pos + marks[i], f.len)));
        pos += marks[i] + gap;
    }
    return true;
}

} // namespace

int BackstitchShapes(double x1, double y1, double x2, double y2, double s, double w, int style, int kind,
                     int target, COLORREF colour, std::vector<BsShape>* out) {
    if (!out) return 0;
    out->clear();
    for (double v : {x1, y1, x2, y2, s, w})
        if (!std::isfinite(v)) return 0;
    if (style < 0 || style >= kBackstitchStyleCount) style = 0;
    colour &= 0xFFFFFF;
    if ((x1 == x2 && y1 == y2) || s < 0.001 || w < 0.00001) return 1;
    if (!ClipToSquare(x1, y1, x2, y2, kBackstitchMaxCoord)) return 1;

    const bool diagonal = x1 != x2 && y1 != y2;
    double len = std::hypot(x2 - x1, y2 - y1);
    if (len <= 0) return 1;
    Frame f{x1, y1, (x2 - x1) / len, (y2 - y1) / len, 0, 0, len, 0, 0};
    f.vx = -f.uy;
    f.vy = f.ux;
    if (kind == 1) {
        const double cut = s * 0.125 + w * 0.5;
        if (len <= 2 * cut) return 1;
        f.ax += f.ux * cut;
        f.ay += f.uy * cut;
        f.len = len - 2 * cut;
    }
    f.mx = f.ax + f.ux * f.len / 2;
    f.my = f.ay + f.uy * f.len / 2;

    if (style != 0 || kind == 1) {
        if (diagonal && style < 34) {
            const bool wide = (style >= 9 && style <= 11) || style == 26 || (style >= 28 && style <= 30);
            s *= wide ? 0.9 : 0.8;
        }
        if (IsPostScriptTarget(target)) s *= 0.95;
    }
    const double r = IsPostScriptTarget(target) ? 0.4 - w / (2 * s) : 0.4;
    const double L = f.len;

    try {
        Builder b(f, w, colour, *out);
        if (style == 0) {
            b.Plain();
        } else if (style <= 5) {
            if (!Dashes(b, f, style, w)) {
                out->clear();
                b.Plain();
            }
        } else if (style <= 23) {
            const int group = (style - 6) / 3, column = (style - 6) % 3;
            b.Plain();
            const double t = 0.3 * s;
            for (double at : MarkOffsets(column, s, L)) {
                const BsPoint p = f.FromMid(at);
                switch (group) {
                case 0: // tick across
                    b.Line(f.FromMid(at, -t), f.FromMid(at, t));
                    break;
                case 1:
                    b.Circle(p, r * s, true);
                    break;
                case 3:
                    b.Circle(p, r * s, false);
                    break;
                default:
                    if (group == 2 || group == 4) b.Line(f.FromMid(at - t, -t), f.FromMid(at + t, t));
                    if (group == 2 || group == 5) b.Line(f.FromMid(at - t, t), f.FromMid(at + t, -t));
                    break;
                }
            }
        } else if (style <= 25) {
            // nothing is drawn
        } else if (style <= 33) {
            const bool open = style % 2 == 0;
            const double radius = style <= 29 ? 0.35 * s : r * s;
            const double half = 0.35 * s - w / 2;
            const bool band = style != 30 && style != 31;
            if (band && half > 0) {
                BsShape s2 = b.Band(0, L, half);
                s2.stroked = true;
                s2.penWidth = w;
                s2.penColour = colour;
                s2.filled = true;
                s2.fillColour = open ? kWhite : colour;
                b.Push(std::move(s2));
            } else {
                b.Plain();
            }
            b.Circle(f.At(0), radius, open);
            b.Circle(f.At(L), radius, open);
            if (style >= 28) {
                std::vector<double> at;
                if (!SpacedOffsets(s, L / 2 - 2 * radius, &at)) at.clear();
                for (double a : at) b.Circle(f.FromMid(a), radius, open);
            }
        } else if (style == 34) {
            const double o = 0.15 * s + w / 4;
            b.Line(f.At(0, o), f.At(L, o), w / 2, kBlack);
            b.Line(f.At(0, -o), f.At(L, -o), w / 2, kBlack);
        } else {
            // The solid band: the line widened to the pen width and extended by it at both ends.
            if (style >= 42) {
                BsShape band = b.Band(-w, L + w, w / 2);
                band.filled = true;
                band.fillColour = colour;
                band.fillPattern = 45 - style; // 42 -> 3, 43 -> 2, 44 -> 1
                band.stroked = true;
                band.penWidth = 0;
                band.penColour = colour;
                b.Push(std::move(band));
            } else {
                b.FilledBand(-w, L + w, w / 2, colour);
            }
            if (style == 36 || style == 38 || style == 40) b.FilledBand(0, L, w / 4, kWhite);
            std::vector<double> at;
            const double step = (style == 39 || style == 40) ? s / 2 : s;
            if (style >= 35 && style <= 40 && !SpacedOffsets(step, L / 2, &at)) at.clear();
            for (double a : at) {
                if (style == 35) b.Disc(f.FromMid(a), w, colour);
                if (style == 36) b.Disc(f.FromMid(a), w / 2, colour);
                if (style == 37 || style == 39) b.Bar(a, w / 2, w / 8, kWhite);
                if (style == 38 || style == 40) b.Bar(a, w / 4, w / 8, colour);
            }
        }
    } catch (const std::bad_alloc&) {
        out->clear();
        return 0;
    }
    return 1;
}

Bitmap32 BackstitchFillPattern(int n, COLORREF colour) {
    if (n < 1 || n > 3) return Bitmap32();
    Bitmap32 bmp = Bitmap32::Create(8, 8, kWhite);
    if (bmp.IsNull()) return bmp;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            bool ink = false;
            if (n == 1) ink = (x + y) % 4 == 0;         // fine diagonal lines
            if (n == 2) ink = x % 4 == 0 || y % 4 == 0; // grid
            if (n == 3) ink = (x + y) % 2 == 0;         // half tone
            if (ink) bmp.SetPixel(x, y, colour);
        }
    return bmp;
}

namespace {

DcPoint Round(BsPoint p) {
    return {DcRound(p.x), DcRound(p.y)};
}

} // namespace

int Backstitch(DC* dc, int target, double x1, double y1, double x2, double y2, double s, double w, int style,
               int kind, COLORREF colour) {
    if (!dc || !IsDeviceTarget(target)) return 0;
    std::vector<BsShape> shapes;
    if (!BackstitchShapes(x1, y1, x2, y2, s, w, style, kind, target, colour, &shapes)) return 0;
    if (shapes.empty()) return 1;
    const int level = dc->SaveDC();
    int ok = 1;
    try {
        std::vector<DcPoint> pts;
        for (const BsShape& sh : shapes) {
            const int penWidth = sh.penWidth > 0 ? std::max(DcRound(sh.penWidth), 0) : 0;
            dc->SetPen(sh.stroked ? Pen::Solid(sh.penColour, penWidth) : Pen::Null());
            Brush brush = Brush::Null();
            if (sh.filled && sh.fillPattern)
                brush = Brush::Pattern(
                    std::make_shared<const Bitmap32>(BackstitchFillPattern(sh.fillPattern, sh.fillColour)));
            else if (sh.filled)
                brush = Brush::Solid(sh.fillColour);
            dc->SetBrush(brush);
            switch (sh.type) {
            case BsShape::kLine: {
                const DcPoint a = Round(sh.pts[0]), b = Round(sh.pts[1]);
                if (a.x != b.x || a.y != b.y) {
                    dc->MoveTo(a.x, a.y);
                    dc->LineTo(b.x, b.y);
                } else if (penWidth <= 1) {
                    // A dot whose ends round together still shows, as the round pen's dot would.
                    dc->SetPixel(a.x, a.y, sh.penColour);
                } else {
                    dc->SetPen(Pen::Null());
                    dc->SetBrush(Brush::Solid(sh.penColour));
                    const int lo = penWidth / 2, hi = penWidth - lo;
                    dc->Ellipse(a.x - lo, a.y - lo, a.x + hi, a.y + hi);
                }
                break;
            }
            case BsShape::kCircle: {
                const BsPoint c = sh.pts[0];
                dc->Ellipse(DcRound(c.x - sh.radius), DcRound(c.y - sh.radius), DcRound(c.x + sh.radius),
                            DcRound(c.y + sh.radius));
                break;
            }
            case BsShape::kPolygon:
                pts.clear();
                for (const BsPoint& p : sh.pts) pts.push_back(Round(p));
                dc->Polygon(pts.data(), static_cast<int>(pts.size()));
                break;
            }
        }
    } catch (const std::bad_alloc&) {
        ok = 0;
    }
    dc->RestoreDC(level);
    return ok;
}
