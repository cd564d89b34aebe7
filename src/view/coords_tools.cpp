#include "view/coords_tools.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <limits>

#include "edit/tool_state.h"
#include "view/coords.h"

namespace {

// Brush and eraser sizes beyond this cover any chart anyway.
constexpr std::int64_t kMaxToolSize = 1 << 20;

struct Lattice {
    BORD valid;   // inclusive point range
    BORD visible; // the part shown in the window
};

std::int32_t Sat(std::int64_t v) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, std::numeric_limits<std::int32_t>::min(),
                                                              std::numeric_limits<std::int32_t>::max()));
}

std::int64_t Sign(std::int64_t v) {
    return (v > 0) - (v < 0);
}

Lattice ChartLattice(const TWCHEADER* h) {
    Lattice l;
    GetChartRect(h, &l.valid);
    l.valid.right = std::max(0, l.valid.right - 1);
    l.valid.bottom = std::max(0, l.valid.bottom - 1);
    GetVisibleChartRect(h, &l.visible);
    return l;
}

Lattice GridLattice(const TWCHEADER* h) {
    Lattice l;
    GetChartGridRect(h, &l.valid);
    GetVisibleGridRect(h, &l.visible);
    return l;
}

Lattice BackstitchLattice(const TWCHEADER* h) {
    Lattice l;
    GetChartBackstitchRect(h, &l.valid);
    GetVisibleBackstitchRect(h, &l.visible);
    return l;
}

// Room from s to the edge in direction `sign` (never negative).
std::int64_t Room(std::int64_t s, std::int64_t sign, std::int32_t lo, std::int32_t hi) {
    std::int64_t room = sign > 0 ? hi - s : s - lo;
    return std::max<std::int64_t>(0, room);
}

// A 45 degree diagonal of length d in the directions of dx, dy, shortened to stay in `area`.
POINT32 Diagonal(POINT32 start, std::int64_t dx, std::int64_t dy, const BORD& area) {
    std::int64_t d = std::max(std::llabs(dx), std::llabs(dy));
    std::int64_t sx = Sign(dx), sy = Sign(dy);
    if (sx) d = std::min(d, Room(start.x, sx, area.left, area.right));
    if (sy) d = std::min(d, Room(start.y, sy, area.top, area.bottom));
    return {Sat(start.x + sx * d), Sat(start.y + sy * d)};
}

// Scales end - start so that both start + v and start - v lie in `area`, keeping its direction.
void Symmetric(POINT32 start, POINT32* end, POINT32* mirror, const BORD& area) {
    std::int64_t d[2] = {std::int64_t{end->x} - start.x, std::int64_t{end->y} - start.y};
    std::int64_t s[2] = {start.x, start.y};
    std::int64_t lo[2] = {area.left, area.top}, hi[2] = {area.right, area.bottom};
    std::int64_t num = 1, den = 1;
    for (int i = 0; i < 2; ++i) {
        if (d[i] == 0) continue;
        std::int64_t lim = std::max<std::int64_t>(0, std::min(hi[i] - s[i], s[i] - lo[i]));
        std::int64_t ad = std::llabs(d[i]);
        if (lim * den < num * ad) num = lim, den = ad;
    }
    std::int64_t vx = d[0] * num / den, vy = d[1] * num / den;
    *end = {Sat(s[0] + vx), Sat(s[1] + vy)};
    *mirror = {Sat(s[0] - vx), Sat(s[1] - vy)};
}

void ConstrainLine(const Lattice& l, POINT32 start, POINT32* end, POINT32* mirror, bool constrain,
                   bool fromCentre) {
    if (constrain) {
        std::int64_t dx = std::int64_t{end->x} - start.x, dy = std::int64_t{end->y} - start.y;
        if (std::llabs(dx) >= 2 * std::llabs(dy)) {
            end->y = start.y;
            ClipPtToRect(end, l.visible);
            end->y = start.y;
        } else if (std::llabs(dy) >= 2 * std::llabs(dx)) {
            end->x = start.x;
            ClipPtToRect(end, l.visible);
            end->x = start.x;
        } else {
            *end = Diagonal(start, dx, dy, l.visible);
        }
    }
    if (fromCentre)
        Symmetric(start, end, mirror, l.valid);
    else
        *mirror = start;
}

void ConstrainRect(const Lattice& l, POINT32 start, POINT32* end, POINT32* mirror, bool constrain,
                   bool fromCentre) {
    if (constrain) {
        std::int64_t dx = std::int64_t{end->x} - start.x, dy = std::int64_t{end->y} - start.y;
        *end = dx == 0 || dy == 0 ? start : Diagonal(start, dx, dy, l.visible);
    }
    if (!fromCentre) {
        *mirror = start;
    } else if (constrain) {
        Symmetric(start, end, mirror, l.valid);
    } else {
        *mirror = {Sat(2 * std::int64_t{start.x} - end->x), Sat(2 * std::int64_t{start.y} - end->y)};
        ClipPtToRect(mirror, l.valid);
        *end = {Sat(2 * std::int64_t{start.x} - mirror->x), Sat(2 * std::int64_t{start.y} - mirror->y)};
    }
}

std::int64_t ToolSize(std::int32_t size) {
    return std::clamp<std::int64_t>(size, 1, kMaxToolSize);
}

} // namespace

void ConstrainChartLine(const TWCHEADER* h, POINT32 start, POINT32* end, POINT32* mirror, bool constrain,
                        bool fromCentre) {
    ConstrainLine(ChartLattice(h), start, end, mirror, constrain, fromCentre);
}
void ConstrainGridLine(const TWCHEADER* h, POINT32 start, POINT32* end, POINT32* mirror, bool constrain,
                       bool fromCentre) {
    ConstrainLine(GridLattice(h), start, end, mirror, constrain, fromCentre);
}
void ConstrainBackstitch(const TWCHEADER* h, POINT32 start, POINT32* end, POINT32* mirror, bool constrain,
                         bool fromCentre) {
    ConstrainLine(BackstitchLattice(h), start, end, mirror, constrain, fromCentre);
}
void ConstrainChartRect(const TWCHEADER* h, POINT32 start, POINT32* end, POINT32* mirror, bool constrain,
                        bool fromCentre) {
    ConstrainRect(ChartLattice(h), start, end, mirror, constrain, fromCentre);
}
void ConstrainGridRect(const TWCHEADER* h, POINT32 start, POINT32* end, POINT32* mirror, bool constrain,
                       bool fromCentre) {
    ConstrainRect(GridLattice(h), start, end, mirror, constrain, fromCentre);
}
void ConstrainBackstitchRect(const TWCHEADER* h, POINT32 start, POINT32* end, POINT32* mirror, bool constrain,
                             bool fromCentre) {
    ConstrainRect(BackstitchLattice(h), start, end, mirror, constrain, fromCentre);
}

void ConstrainCenterLine(POINT32 a, POINT32* b) {
    if (std::llabs(std::int64_t{b->x} - a.x) >= std::llabs(std::int64_t{b->y} - a.y))
        b->y = a.y;
    else
        b->x = a.x;
}

void GetToolBSRect(const TWCHEADER* h, POINT32 p, BORD* r) {
    std::int64_t m = ToolSize(RubberSize);
    *r = {Sat(p.x - m), Sat(p.y - m), Sat(p.x + m), Sat(p.y + m)};
    ClipBackstitchRectToScreen(h, r);
}

int GetToolChartRect(const TWCHEADER* h, int tool, POINT32 p, BORD* r) {
    std::int64_t W = h ? h->wWidth : 0, H = h ? h->wHeight : 0;
    switch (tool) {
    case 7021: {
        std::int64_t n = ToolSize(LineSize);
        std::int64_t left = p.x - (n - 1) / 2, top = p.y - (n - 1) / 2;
        *r = {Sat(left), Sat(top), Sat(left + n - 1), Sat(top + n - 1)};
        ClipChartRectToScreen(h, r);
        return kToolRectChart;
    }
    case 7022:
    case 7023:
    case 7024:
        *r = {p.x, p.y, p.x, p.y};
        ClipChartRectToScreen(h, r);
        return kToolRectChart;
    case 7025:
    case 7064:
        if (p.x <= 0 || p.y <= 0 || p.x >= 2 * W || p.y >= 2 * H)
            *r = {p.x, p.y, p.x, p.y};
        else
            *r = {p.x - 1, p.y - 1, p.x + 1, p.y + 1};
        ClipBackstitchRectToScreen(h, r);
        return kToolRectBackstitch;
    case 7031:
    case 7032: {
        std::int64_t m = ToolSize(RubberSize);
        std::int64_t left = p.x - (m - 1) / 2, top = p.y - m / 2;
        *r = {Sat(left), Sat(top), Sat(left + m - 1), Sat(top + m - 1)};
        ClipChartRectToScreen(h, r);
        return kToolRectChart;
    }
    case 7071:
    case 7072:
    case 7091:
    case 7111:
    case 7131:
        GetToolBSRect(h, p, r);
        return kToolRectBackstitch;
    default:
        *r = {p.x, p.y, p.x, p.y};
        return kToolRectNone;
    }
}
