/*
 * Gives the shape tools exact integer cover tests and the drag handlers that feed them.
 * Coordinates are clamped by Lim and multiplied out in 128 bits. ShapeCellBounds narrows the cells
 * that DrawStitchShape tests with ShapeCoversCell, and each covered cell is set through
 * SetFullstitch. During a drag, Shape_LbDown snaps the press into a ShapeDrag and Shape_MMove
 * moves its end and mirror points under the Shift and Ctrl constraints. Shape_LbUp then draws from
 * mirror to end in the key entry that is current at release.
 */
#include "edit/shape_tools.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "chart/stitches.h"
#include "platform/memory.h"
#include "threads/key.h"
#include "view/coords.h"
#include "view/coords_tools.h"

namespace {

// Coordinates are brought into this range before any product is formed, so the exact tests below
// fit 128 bits; charts are far smaller.
constexpr std::int64_t kCoordLimit = std::int64_t{1} << 24;

using Wide = __int128;

std::int64_t Lim(std::int64_t v) {
    return std::clamp(v, -kCoordLimit, kCoordLimit);
}

bool SizeOk(int n) {
    return n >= kMinBrushSize && n <= kMaxBrushSize;
}

// The current key entry number, or 0 when none is current or the key lacks it.
std::uint16_t CurrentKey(const TWCHEADER* h) {
    const int k = GetKeyChoice();
    return (k >= 1 && k <= h->nKey) ? static_cast<std::uint16_t>(k) : 0;
}

bool ChartUsable(const TWCHEADER* h) {
    if (!h || !h->wWidth || !h->wHeight || !h->hStitches) return false;
    // The block must hold width * height cells, so the column-major indexing in DrawStitchShape
    // stays inside it.
    return GlobalSize(h->hStitches) / sizeof(std::uint16_t) >= std::size_t{h->wWidth} * h->wHeight;
}

// A thick line of odd size runs between cell centres, every other shape between grid points.
bool UsesCentres(unsigned tool, int size) {
    // A size 3 line runs through cell centres and a size 2 line along grid lines; rectangles and
    // ellipses always use grid points.
    return tool == kToolThickLine && (size & 1);
}

// A line end in backstitch units.
POINT32 LineEnd(POINT32 p, bool centres) {
    // A cell centre adds 1 after doubling: cell (3, 4) gives (7, 9).
    const std::int64_t x = Lim(p.x), y = Lim(p.y);
    return {static_cast<std::int32_t>(2 * x + (centres ? 1 : 0)),
            static_cast<std::int32_t>(2 * y + (centres ? 1 : 0))};
}

struct Rect64 {
    std::int64_t l, t, r, b;
};

Rect64 Normal(POINT32 a, POINT32 b) {
    const std::int64_t ax = Lim(a.x), ay = Lim(a.y), bx = Lim(b.x), by = Lim(b.y);
    return {std::min(ax, bx), std::min(ay, by), std::max(ax, bx), std::max(ay, by)};
}

bool InRect(const Rect64& r, std::int64_t x, std::int64_t y) {
    // Half-open: grid points l..r span the cells l..r-1.
    return x >= r.l && x < r.r && y >= r.t && y < r.b;
}

// Both sides exceed twice the size by more than one cell: the outline has a hole.
bool HasHole(const Rect64& r, int size) {
    // With size 2, a width of 5 fails (5 > 5 is false), so the whole rectangle is stitched; a
    // width of 6 leaves a hole.
    return r.r - r.l > 2 * size + 1 && r.b - r.t > 2 * size + 1;
}

Rect64 Shrunk(const Rect64& r, int size) {
    return {r.l + size, r.t + size, r.r - size, r.b - size};
}

bool InEllipse(const Rect64& g, std::int64_t x, std::int64_t y) {
    const Wide w = g.r - g.l, hgt = g.b - g.t;
    if (w == 0 || hgt == 0) return false;
    // Twice the offset of the cell centre from the ellipse centre. With l = 0, r = 4 and x = 0,
    // the centres are at 0.5 and 2, so a = -3.
    const Wide a = 2 * Wide{x} + 1 - g.l - g.r;
    const Wide c = 2 * Wide{y} + 1 - g.t - g.b;
    // (r - l)^2 > C^2 (r - l)^2 / (b - t)^2 + A^2, multiplied out by (b - t)^2.
    return w * w * hgt * hgt > c * c * w * w + a * a * hgt * hgt;
}

bool Same(POINT32 a, POINT32 b) {
    return a.x == b.x && a.y == b.y;
}

bool Snap(const TWCHEADER* h, bool centres, POINT32 client, POINT32* p) {
    // Odd thick lines snap to cells, every other shape to grid points.
    return centres ? ClientPtToChartPt(h, client, p) : ClientPtToGridPt(h, client, p);
}

} // namespace

bool IsShapeTool(unsigned tool) {
    return tool >= kToolThickLine && tool <= kToolEllipseFilled;
}

void GetTrapezium(POINT32 a, POINT32 b, int size, double corners[4][2]) {
    const double dx = double(b.x) - a.x, dy = double(b.y) - a.y;
    // A zero length leaves the normal at zero, so all four corners equal a.
    const double len = std::hypot(dx, dy);
    double nx = 0, ny = 0;
    if (len > 0) {
        // Half the band is `size` backstitch units (a cell is two).
        nx = -dy / len * size;
        ny = dx / len * size;
    }
    corners[0][0] = a.x + nx, corners[0][1] = a.y + ny;
    corners[1][0] = b.x + nx, corners[1][1] = b.y + ny;
    corners[2][0] = b.x - nx, corners[2][1] = b.y - ny;
    corners[3][0] = a.x - nx, corners[3][1] = a.y - ny;
}

bool PtInTrapezium(POINT32 a, POINT32 b, int size, POINT32 p) {
    const Wide ax = Lim(a.x), ay = Lim(a.y);
    const Wide dx = Lim(b.x) - ax, dy = Lim(b.y) - ay;
    const Wide vx = Lim(p.x) - ax, vy = Lim(p.y) - ay;
    const Wide len2 = dx * dx + dy * dy;
    // A line of no length, or a size of 0 or less, covers nothing.
    if (len2 == 0 || size <= 0) return false;
    const Wide along = vx * dx + vy * dy;
    // The dot product lies between 0 and len2 only when the projection falls on the segment, ends
    // included.
    if (along < 0 || along > len2) return false;
    const Wide cross = dx * vy - dy * vx;
    // The squared distance is below size^2, tested without a square root. For a = (0, 0), b = (10,
    // 0), size 2 and p = (5, 1): cross = 10, and 100 < 400, so p is inside.
    return cross * cross < Wide{size} * size * len2;
}

bool PtInChartEllipse(const BORD& g, std::int32_t x, std::int32_t y) {
    return InEllipse(Normal({g.left, g.top}, {g.right, g.bottom}), Lim(x), Lim(y));
}

bool ShapeCoversCell(unsigned tool, POINT32 a, POINT32 b, int size, std::int32_t x, std::int32_t y) {
    if (!SizeOk(size)) return false;
    const std::int64_t cx = Lim(x), cy = Lim(y);
    const Rect64 r = Normal(a, b);
    switch (tool) {
    case kToolThickLine: {
        const bool centres = UsesCentres(tool, size);
        // The cell's centre in the lattice is (2x + 1, 2y + 1).
        return PtInTrapezium(LineEnd(a, centres), LineEnd(b, centres), size,
                             {static_cast<std::int32_t>(2 * cx + 1), static_cast<std::int32_t>(2 * cy + 1)});
    }
    case kToolRectFilled:
        return InRect(r, cx, cy);
    case kToolRectOutline:
        return InRect(r, cx, cy) && !(HasHole(r, size) && InRect(Shrunk(r, size), cx, cy));
    case kToolEllipseFilled:
        return InEllipse(r, cx, cy);
    case kToolEllipseOutline:
        return InEllipse(r, cx, cy) && !(HasHole(r, size) && InEllipse(Shrunk(r, size), cx, cy));
    default:
        return false;
    }
}

BORD ShapeCellBounds(const TWCHEADER* h, unsigned tool, POINT32 a, POINT32 b, int size) {
    // An empty rectangle (right < left), which makes the caller's loops run zero times.
    BORD none{0, 0, -1, -1};
    if (!h || !h->wWidth || !h->wHeight || !IsShapeTool(tool) || !SizeOk(size)) return none;
    const Rect64 r = Normal(a, b);
    Rect64 cells;
    if (tool == kToolThickLine) {
        // The line's end box grows by half the size, rounded up: size 3 grows by 2 cells.
        const std::int64_t grow = (size + 1) / 2;
        cells = {r.l - grow, r.t - grow, r.r + grow, r.b + grow};
    } else {
        // Grid points l..r cover cells l..r-1.
        cells = {r.l, r.t, r.r - 1, r.b - 1};
    }
    cells.l = std::max<std::int64_t>(cells.l, 0);
    cells.t = std::max<std::int64_t>(cells.t, 0);
    cells.r = std::min<std::int64_t>(cells.r, h->wWidth - 1);
    cells.b = std::min<std::int64_t>(cells.b, h->wHeight - 1);
    if (cells.l > cells.r || cells.t > cells.b) return none;
    return {static_cast<std::int32_t>(cells.l), static_cast<std::int32_t>(cells.t),
            static_cast<std::int32_t>(cells.r), static_cast<std::int32_t>(cells.b)};
}

int DrawStitchShape(TWCHEADER* h, unsigned tool, POINT32 a, POINT32 b, int size, std::uint16_t key,
                    BORD* changed) {
    if (changed) *changed = {0, 0, -1, -1};
    if (!ChartUsable(h) || key == 0 || key > h->nKey) return 0;
    const BORD cells = ShapeCellBounds(h, tool, a, b, size);
    int n = 0;
    BORD area{0, 0, -1, -1};
    for (std::int32_t x = cells.left; x <= cells.right; ++x) {
        for (std::int32_t y = cells.top; y <= cells.bottom; ++y) {
            if (!ShapeCoversCell(tool, a, b, size, x, y)) continue;
            std::uint16_t value;
            {
                GlobalLockGuard<const std::uint16_t> grid(h->hStitches);
                // Column-major: cell (x, y) sits at x * wHeight + y. The lock is dropped before
                // SetFullstitch runs.
                value = grid[static_cast<std::size_t>(x) * h->wHeight + static_cast<std::size_t>(y)];
            }
            // Cells that already hold the key entry are neither changed nor counted.
            if (value == key) continue;
            // A cell that SetFullstitch refuses is neither counted nor added to `changed`.
            if (!SetFullstitch(h, x, y, key)) continue;
            // The first change starts the rectangle; each later one widens it.
            area = n == 0 ? BORD{x, y, x, y}
                          : BORD{std::min(area.left, x), std::min(area.top, y), std::max(area.right, x),
                                 std::max(area.bottom, y)};
            ++n;
        }
    }
    if (changed) *changed = area;
    return n;
}

int Shape_LbDown(const TWCHEADER* h, POINT32 client, const ToolKeys&, ShapeDrag* drag) {
    *drag = ShapeDrag{};
    if (!h || !IsShapeTool(wTool) || !SizeOk(LineSize)) return 0;
    const bool centres = UsesCentres(wTool, LineSize);
    POINT32 p;
    if (!Snap(h, centres, client, &p)) return 0;
    drag->active = true;
    drag->tool = wTool;
    drag->centres = centres;
    drag->size = LineSize;
    // End and mirror start at the press point, so a release without a move draws nothing.
    drag->start = drag->end = drag->mirror = p;
    return 0;
}

int Shape_MMove(const TWCHEADER* h, POINT32 client, const ToolKeys& keys, ShapeDrag* drag) {
    if (!h || !drag->active) return 0;
    POINT32 q;
    if (!Snap(h, drag->centres, client, &q)) return 0;
    const POINT32 oldEnd = drag->end, oldMirror = drag->mirror;
    drag->end = q;
    // The mirror is reset to the press point on each move, so the Ctrl constraint works from the
    // press point every time.
    drag->mirror = drag->start;
    // The constraint is chosen by the tool's lattice: grid rectangle, line through cell centres,
    // or line along grid points.
    if (keys.shift || keys.ctrl) {
        if (drag->tool != kToolThickLine)
            ConstrainGridRect(h, drag->start, &drag->end, &drag->mirror, keys.shift, keys.ctrl);
        else if (drag->centres)
            ConstrainChartLine(h, drag->start, &drag->end, &drag->mirror, keys.shift, keys.ctrl);
        else
            ConstrainGridLine(h, drag->start, &drag->end, &drag->mirror, keys.shift, keys.ctrl);
    }
    // 1 only when either end of the rubber band moved.
    return !Same(oldEnd, drag->end) || !Same(oldMirror, drag->mirror);
}

int Shape_LbUp(TWCHEADER* h, ShapeDrag* drag) {
    const bool wasActive = drag->active;
    // Any release ends the drag, even one that draws nothing.
    drag->active = false;
    if (!wasActive || !ChartUsable(h) || Same(drag->mirror, drag->end)) return 0;
    // The key entry is taken at release, unlike the tool and size, which were fixed at the press.
    const std::uint16_t key = CurrentKey(h);
    if (!key || !SizeOk(drag->size)) return 0;
    BORD changed;
    // Drawn from mirror to end, so a shape made with Ctrl spans the mirrored corner.
    const int n = DrawStitchShape(h, drag->tool, drag->mirror, drag->end, drag->size, key, &changed);
    if (n) ToolInvalidateChartRect(changed);
    return n > 0;
}
