// The thread under the mouse, for the colour probe.
#include <algorithm>
#include <cmath>
#include <vector>

#include "chart/items.h"
#include "chart/stitches.h"
#include "platform/memory.h"
#include "threads/key.h"
#include "view/coords.h"
#include "view/paint.h"

namespace {

void SetResult(const TWCHEADER* h, int n, const BORD& r, COLORREF* colour, BORD* rect) {
    KEYENTRY e{};
    if (colour) *colour = GetKeyEntry(h, n, &e) ? (e.crColor & 0xFFFFFF) : 0;
    if (rect) *rect = r;
}

BORD Ordered(POINT32 a, POINT32 b) {
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

} // namespace

// Returns the key number of the thread drawn at a client point, checking backstitches, then French
// knots, then the cell. Returns -2 when the header is null or the point maps to no chart cell, and
// 0 when nothing is found there. The colour is written as 24-bit RGB.
int GetScreenColorThread(TWCHEADER* h, POINT32 client, COLORREF* colour, BORD* rect) {
    POINT32 cell{};
    if (!h || !ClientPtToChartPt(h, client, &cell)) return -2;
    const double cw = ViewSettings.fCellWidth, ch = ViewSettings.fCellHeight;
    const std::int32_t left = TruncToInt32(client.x - cw / 2), top = TruncToInt32(client.y - ch / 2);
    // The probe is a cell-sized box centred on the mouse, so a line passing near the point also
    // counts; e.g. cells 20 x 20 at client (100, 50) give {90, 40, 110, 60}.
    const BORD probe{left, top, TruncToInt32(left + cw), TruncToInt32(top + ch)};
    const int keyCount = GetKeyCount(h);

    // Backstitches, newest (drawn on top) first.
    if (h->hBackstitches && h->nBackstitches) {
        GlobalLockGuard<const BACKSTITCH> lines(h->hBackstitches);
        // The count is clamped to the locked block's size, so a recorded count larger than the
        // block cannot read past it; a failed lock gives 0 and skips the loop.
        const std::size_t count = lines ? std::min<std::size_t>(h->nBackstitches, lines.count()) : 0;
        for (std::size_t i = count; i-- > 0;) {
            const BACKSTITCH b = lines[i];
            // Key numbers outside 1 to the key count are skipped rather than reported.
            if (b.wKeyNo < 1 || b.wKeyNo > keyCount) continue;
            if (!twIsBackstitchPt(h, b.x1, b.y1) || !twIsBackstitchPt(h, b.x2, b.y2)) continue;
            const POINT32 p = BackstitchPtToClientPt({b.x1, b.y1});
            const POINT32 q = BackstitchPtToClientPt({b.x2, b.y2});
            if (PtInBord(probe, p.x, p.y) || PtInBord(probe, q.x, q.y) ||
                LineIntersectBord(probe, p.x, p.y, q.x, q.y)) {
                // The reported rectangle is the line's bounding box with its corners put in order.
                SetResult(h, b.wKeyNo, Ordered(p, q), colour, rect);
                return b.wKeyNo;
            }
        }
    }

    // French knots on the nearest backstitch point, then half a cell up and left of it.
    POINT32 bp{};
    ClientPtToBackstitchPt(h, client, &bp);
    if (h->hExtrastitches && h->nExtrastitches) {
        GlobalLockGuard<const EXTRASTITCH> extras(h->hExtrastitches);
        const std::size_t count = extras ? std::min<std::size_t>(h->nExtrastitches, extras.count()) : 0;
        // The exact nearest backstitch point is tried first, then the point one step up and left.
        for (const POINT32 at : {bp, POINT32{bp.x - 1, bp.y - 1}}) {
            for (std::size_t i = count; i-- > 0;) {
                const EXTRASTITCH x = extras[i];
                if (x.Kind != kExtraFrenchKnot || x.x != at.x || x.y != at.y) continue;
                if (x.wKeyNo < 1 || x.wKeyNo > keyCount) continue;
                const POINT32 c = BackstitchPtToClientPt({x.x, x.y});
                // The knot's rectangle is a cell-sized box centred on it.
                const std::int32_t rx = TruncToInt32(cw / 2), ry = TruncToInt32(ch / 2);
                SetResult(h, x.wKeyNo, {c.x - rx, c.y - ry, c.x + rx, c.y + ry}, colour, rect);
                return x.wKeyNo;
            }
        }
    }

    // The cell, or the part of a partial cell under the point.
    std::uint16_t v = 0;
    {
        GlobalLockGuard<const std::uint16_t> grid(h->hStitches);
        // The stitch grid is stored column by column; e.g. with wHeight 100, cell (3, 7) is index
        // 307.
        const std::size_t at =
            static_cast<std::size_t>(cell.x) * h->wHeight + static_cast<std::size_t>(cell.y);
        // An index outside the grid, or a failed lock, leaves v at 0, an empty cell.
        if (grid && at < grid.count()) v = grid[at];
    }
    POINT32 a = GridPtToClientPt(cell), b = GridPtToClientPt({cell.x + 1, cell.y + 1});
    const BORD cellRect{a.x, a.y, b.x, b.y};
    int n = 0;
    if ((v & kCellKindMask) == kCellPartial) {
        const int item = twFindHalfstitchItem(h, cell.x, cell.y);
        if (item >= 0) {
            GlobalLockGuard<const HALFSTITCH> items(h->hHalfstitches);
            const HALFSTITCH hs = items[static_cast<std::size_t>(item)];
            // The first part whose polygon contains the point wins; parts with no key or with no
            // polygon for this type are skipped.
            for (int p = 0; p < 4 && !n; ++p) {
                TWCPOINT pts[4];
                if (!hs.KeyNo[p] || hs.KeyNo[p] > keyCount ||
                    !GetHalfstitchPolygon(hs.Type, p, cellRect, pts))
                    continue;
                DcPoint poly[4];
                for (int i = 0; i < 4; ++i) poly[i] = {pts[i].x, pts[i].y};
                if (PtInPolygon({client.x, client.y}, poly, 4)) n = hs.KeyNo[p];
            }
        }
    } else {
        // A full cell holds its key number in the masked bits; a number beyond the key count is
        // treated as empty.
        n = v & kCellKeyMask;
        if (n > keyCount) n = 0;
    }
    // When nothing is found, colour and rect are left untouched.
    if (n) SetResult(h, n, cellRect, colour, rect);
    return n;
}
