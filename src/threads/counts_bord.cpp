#include <algorithm>
#include <cstdint>
#include <new>
#include <vector>

#include "platform/messages.h"
#include "threads/counts.h"
#include "threads/counts_lists.h"

using counts_detail::ForEachCell;
using counts_detail::ForEachRecord;
using counts_detail::IsFullStitchOf;

namespace {

// Rectangle edges may be anything a caller computed, so halving is done in 64 bits.
std::int64_t FloorHalf(std::int64_t v) {
    return v >= 0 ? v / 2 : -((-v + 1) / 2);
}
std::int64_t CeilHalf(std::int64_t v) {
    return -FloorHalf(-v);
}

// The cells wholly inside a rectangle of backstitch points, as half-open column and row ranges.
struct CellSpan {
    std::int64_t x0, x1, y0, y1;
    explicit CellSpan(const BORD& b)
        : x0(CeilHalf(b.left)), x1(FloorHalf(b.right)), y0(CeilHalf(b.top)), y1(FloorHalf(b.bottom)) {}
    bool Holds(std::int64_t x, std::int64_t y) const { return x0 <= x && x < x1 && y0 <= y && y < y1; }
};

bool IsPlainStitch(std::int16_t v) {
    return v != 0 && (static_cast<std::uint16_t>(v) & kCellKindMask) == 0;
}

bool TextPosInside(const BORD& b, const TEXTITEM& t) {
    return b.left <= t.left && t.left < b.right && b.top < t.bottom && t.bottom <= b.bottom;
}

// Where an item stands against the rectangle.
enum class Place { Inside, Intersect, Outside };

Place PlaceLine(const BORD& b, const BORDITEM& item) {
    if (LineInsideBord(b, item.x1, item.y1, item.x2, item.y2)) return Place::Inside;
    if (LineIntersectBord(b, item.x1, item.y1, item.x2, item.y2)) return Place::Intersect;
    return Place::Outside;
}

struct Box {
    std::int64_t l, t, r, b;
};
Box ItemBox(const BORDITEM& item) {
    // Copies first: the packed fields cannot be bound to references.
    const std::int64_t x1 = item.x1, y1 = item.y1, x2 = item.x2, y2 = item.y2;
    return {std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)};
}
bool SharesArea(const BORD& b, const Box& f) {
    return std::max<std::int64_t>(b.left, f.l) < std::min<std::int64_t>(b.right, f.r) &&
           std::max<std::int64_t>(b.top, f.t) < std::min<std::int64_t>(b.bottom, f.b);
}

// A frame's outline (an ellipse judged by its bounding box) misses the rectangle when they share
// no area or when the rectangle lies strictly within the frame.
Place PlaceBorder(const BORD& b, const BORDITEM& item) {
    if (item.Kind == kBorderLine) return PlaceLine(b, item);
    if (LineInsideBord(b, item.x1, item.y1, item.x2, item.y2)) return Place::Inside;
    const Box f = ItemBox(item);
    if (!SharesArea(b, f)) return Place::Outside;
    const bool enclosed = f.l < b.left && b.right < f.r && f.t < b.top && b.bottom < f.b;
    return enclosed ? Place::Outside : Place::Intersect;
}

Place PlaceLabel(const BORD& b, const BORDITEM& item) {
    if (LineInsideBord(b, item.x1, item.y1, item.x2, item.y2)) return Place::Inside;
    return SharesArea(b, ItemBox(item)) ? Place::Intersect : Place::Outside;
}

template <typename PlaceFn>
std::uint32_t CountPlaced(HGLOBAL block, std::size_t count, const BORD& b, Place want, PlaceFn place) {
    std::uint32_t c = 0;
    ForEachRecord<BORDITEM>(block, count, [&](const BORDITEM& item) {
        if (place(b, item) == want) ++c;
    });
    return c;
}

std::uint32_t CountBackstitches(const TWCHEADER* h, const BORD& b, Place want) {
    if (!h) return 0;
    std::uint32_t c = 0;
    ForEachRecord<BACKSTITCH>(h->hBackstitches, h->nBackstitches, [&](const BACKSTITCH& s) {
        BORDITEM line{0, s.x1, s.y1, s.x2, s.y2, {}};
        if (PlaceLine(b, line) == want) ++c;
    });
    return c;
}

std::uint32_t CountCells(const TWCHEADER* h, const BORD& b, bool inside) {
    const CellSpan span(b);
    std::uint32_t c = 0;
    ForEachCell(h, [&](std::int32_t x, std::int32_t y, std::int16_t v) {
        if (IsPlainStitch(v) && span.Holds(x, y) == inside) ++c;
    });
    return c;
}

std::uint32_t CountHalfItems(const TWCHEADER* h, const BORD& b, bool inside) {
    if (!h) return 0;
    const CellSpan span(b);
    std::uint32_t c = 0;
    ForEachRecord<HALFSTITCH>(h->hHalfstitches, h->nHalfstitches, [&](const HALFSTITCH& s) {
        if (span.Holds(s.pt.x, s.pt.y) == inside) ++c;
    });
    return c;
}

std::uint32_t CountExtras(const TWCHEADER* h, const BORD& b, bool inside) {
    if (!h) return 0;
    std::uint32_t c = 0;
    ForEachRecord<EXTRASTITCH>(h->hExtrastitches, h->nExtrastitches, [&](const EXTRASTITCH& e) {
        if ((PtInsideBord(b, e.x, e.y) != 0) == inside) ++c;
    });
    return c;
}

std::uint32_t CountTexts(const TWCHEADER* h, const BORD& b, bool inside) {
    if (!h) return 0;
    std::uint32_t c = 0;
    ForEachRecord<TEXTITEM>(h->hText, h->nText, [&](const TEXTITEM& t) {
        if (TextPosInside(b, t) == inside) ++c;
    });
    return c;
}

// Every entry's uses inside the rectangle; empty for a chart without a key.
std::vector<std::uint32_t> EntryUsesInBord(const TWCHEADER* h, const BORD& b) {
    std::vector<std::uint32_t> uses;
    if (!h || h->nKey == 0) return uses;
    const unsigned nKey = h->nKey;
    try {
        uses.assign(nKey, 0);
    } catch (const std::bad_alloc&) {
        MB_Error(233);
        return uses;
    }
    auto add = [&](unsigned k) {
        if (k >= 1 && k <= nKey) ++uses[k - 1];
    };
    const CellSpan span(b);
    ForEachCell(h, [&](std::int32_t x, std::int32_t y, std::int16_t v) {
        if (IsFullStitchOf(v, nKey) && span.Holds(x, y)) add(static_cast<unsigned>(v));
    });
    ForEachRecord<HALFSTITCH>(h->hHalfstitches, h->nHalfstitches, [&](const HALFSTITCH& s) {
        if (!span.Holds(s.pt.x, s.pt.y)) return;
        for (std::uint16_t k : s.KeyNo) add(k);
    });
    ForEachRecord<EXTRASTITCH>(h->hExtrastitches, h->nExtrastitches, [&](const EXTRASTITCH& e) {
        if (PtInsideBord(b, e.x, e.y)) add(e.wKeyNo);
    });
    ForEachRecord<BACKSTITCH>(h->hBackstitches, h->nBackstitches, [&](const BACKSTITCH& s) {
        if (LineInsideBord(b, s.x1, s.y1, s.x2, s.y2)) add(s.wKeyNo);
    });
    return uses;
}

} // namespace

std::uint32_t CountStitchesInsideBord(const TWCHEADER* h, const BORD& bord) {
    return CountCells(h, bord, true);
}
std::uint32_t CountStitchesOutsideBord(const TWCHEADER* h, const BORD& bord) {
    return CountCells(h, bord, false);
}
std::uint32_t CountHalfStitchesInsideBord(const TWCHEADER* h, const BORD& bord) {
    return CountHalfItems(h, bord, true);
}
std::uint32_t CountHalfStitchesOutsideBord(const TWCHEADER* h, const BORD& bord) {
    return CountHalfItems(h, bord, false);
}
std::uint32_t CountExtraStitchesInsideBord(const TWCHEADER* h, const BORD& bord) {
    return CountExtras(h, bord, true);
}
std::uint32_t CountExtraStitchesOutsideBord(const TWCHEADER* h, const BORD& bord) {
    return CountExtras(h, bord, false);
}
std::uint32_t CountTextInsideBord(const TWCHEADER* h, const BORD& bord) {
    return CountTexts(h, bord, true);
}
std::uint32_t CountTextOutsideBord(const TWCHEADER* h, const BORD& bord) {
    return CountTexts(h, bord, false);
}

std::uint32_t CountTotalTextInsideBord(const TWCHEADER* h, const BORD& bord) {
    if (!h) return 0;
    std::uint32_t c = 0;
    ForEachRecord<TEXTITEM>(h->hText, h->nText, [&](const TEXTITEM& t) {
        if (LineInsideBord(bord, t.left, t.top, t.right, t.bottom)) ++c;
    });
    return c;
}

std::uint32_t CountBackstitchesInsideBord(const TWCHEADER* h, const BORD& bord) {
    return CountBackstitches(h, bord, Place::Inside);
}
std::uint32_t CountBackstitchesIntersectBord(const TWCHEADER* h, const BORD& bord) {
    return CountBackstitches(h, bord, Place::Intersect);
}
std::uint32_t CountBackstitchesOutsideBord(const TWCHEADER* h, const BORD& bord) {
    return CountBackstitches(h, bord, Place::Outside);
}

std::uint32_t CountBordersInsideBord(const TWCHEADER* h, const BORD& bord) {
    return h ? CountPlaced(h->hBorders, h->nBorders, bord, Place::Inside, PlaceBorder) : 0;
}
std::uint32_t CountBordersIntersectBord(const TWCHEADER* h, const BORD& bord) {
    return h ? CountPlaced(h->hBorders, h->nBorders, bord, Place::Intersect, PlaceBorder) : 0;
}
std::uint32_t CountBordersOutsideBord(const TWCHEADER* h, const BORD& bord) {
    return h ? CountPlaced(h->hBorders, h->nBorders, bord, Place::Outside, PlaceBorder) : 0;
}

std::uint32_t CountLabelsInsideBord(const TWCHEADER* h, const BORD& bord) {
    return h ? CountPlaced(h->hLabels, h->nLabels, bord, Place::Inside, PlaceLabel) : 0;
}
std::uint32_t CountLabelsIntersectBord(const TWCHEADER* h, const BORD& bord) {
    return h ? CountPlaced(h->hLabels, h->nLabels, bord, Place::Intersect, PlaceLabel) : 0;
}
std::uint32_t CountLabelsOutsideBord(const TWCHEADER* h, const BORD& bord) {
    return h ? CountPlaced(h->hLabels, h->nLabels, bord, Place::Outside, PlaceLabel) : 0;
}

std::uint32_t CountKeyEntryInBord(const TWCHEADER* h, const BORD& bord, int n) {
    if (!h || n < 1 || n > h->nKey) {
        MB_Error(232);
        return 0;
    }
    std::vector<std::uint32_t> uses = EntryUsesInBord(h, bord);
    return static_cast<std::size_t>(n) <= uses.size() ? uses[n - 1] : 0;
}

int CountKeyEntriesInBord(const TWCHEADER* h, const BORD& bord) {
    std::vector<std::uint32_t> uses = EntryUsesInBord(h, bord);
    return static_cast<int>(std::count_if(uses.begin(), uses.end(), [](std::uint32_t u) { return u != 0; }));
}

int CountSymColorQtyInBord(const TWCHEADER* h, const BORD& bord) {
    std::vector<std::uint32_t> uses = EntryUsesInBord(h, bord);
    if (uses.empty() || !h->hKey) return 0;
    GlobalLockGuard<const KEYENTRY> key(h->hKey);
    bool seen[256] = {};
    int colours = 0;
    for (std::size_t i = 0; i < uses.size() && i < key.count(); ++i) {
        if (!uses[i] || seen[key[i].crSymNo]) continue;
        seen[key[i].crSymNo] = true;
        ++colours;
    }
    return colours;
}
