#include "chart/items.h"

#include <algorithm>
#include <cstring>

#include "chart/document.h"
#include "chart/item_lists.h"
#include "platform/messages.h"

using namespace item_lists;

namespace {

constexpr unsigned kErrZeroLengthLine = 562;
constexpr unsigned kErrExtraStitchGrow = 531;
constexpr std::size_t kMaxTextLen = 65534; // the length word counts the terminator too

template <typename T> void SetLine(T& rec, const TWLINE& line) {
    rec.x1 = line.x1;
    rec.y1 = line.y1;
    rec.x2 = line.x2;
    rec.y2 = line.y2;
}

// Splits every record the filter accepts; pieces are appended and examined in turn as the pass
// reaches them. The pieces are plain appends: merging duplicates here would shift the records
// the pass is walking.
template <typename T, typename Filter>
int SplitList(TWCHEADER* h, const ListDesc<T>& list, const BORD& bord, Filter wants) {
    if (!h) return 0;
    int split = 0;
    for (std::size_t i = 0; i < Count(h, list); ++i) {
        T rec = Read(h, list, i);
        if (!wants(rec)) continue;
        TWLINE seg[3];
        int result = SplitLineAtBord(rec.x1, rec.y1, rec.x2, rec.y2, bord, seg);
        if (result < 2) continue;
        T pieces[2] = {rec, rec};
        SetLine(pieces[0], seg[0]);
        SetLine(pieces[1], seg[1]);
        if (!Append(h, list, pieces, result == 2 ? 1 : 2)) return ~split;
        SetLine(rec, result == 2 ? seg[1] : seg[2]);
        Write(h, list, i, rec);
        ++split;
    }
    return split;
}

std::int32_t Clamp(std::int32_t v, std::int64_t hi) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, 0, hi));
}

void ClampToLattice(BORDITEM& rec, std::int64_t w, std::int64_t hgt) {
    rec.x1 = Clamp(rec.x1, w);
    rec.y1 = Clamp(rec.y1, hgt);
    rec.x2 = Clamp(rec.x2, w);
    rec.y2 = Clamp(rec.y2, hgt);
}

BORD ChartBord(const TWCHEADER* h) {
    return BORD{0, 0, 2 * std::int32_t{h->wWidth}, 2 * std::int32_t{h->wHeight}};
}

int AppendBordItem(TWCHEADER* h, const ListDesc<BORDITEM>& list, std::int16_t kind, std::int32_t x1,
                   std::int32_t y1, std::int32_t x2, std::int32_t y2, bool normalise) {
    if (!h) return 0;
    BORDITEM rec{};
    rec.Kind = kind;
    rec.x1 = normalise ? std::min(x1, x2) : x1;
    rec.y1 = normalise ? std::min(y1, y2) : y1;
    rec.x2 = normalise ? std::max(x1, x2) : x2;
    rec.y2 = normalise ? std::max(y1, y2) : y2;
    return Append(h, list, &rec, 1);
}

} // namespace

int twIsBackstitchPt(const TWCHEADER* h, std::int32_t x, std::int32_t y) {
    if (!h) return 0;
    return x >= 0 && y >= 0 && x <= 2 * std::int32_t{h->wWidth} && y <= 2 * std::int32_t{h->wHeight};
}

// ---- backstitches ---------------------------------------------------------------------------------

int IsSameLine(const BACKSTITCH& a, const BACKSTITCH& b) {
    if (a.x1 == b.x1 && a.y1 == b.y1 && a.x2 == b.x2 && a.y2 == b.y2) return 1;
    return a.x1 == b.x2 && a.y1 == b.y2 && a.x2 == b.x1 && a.y2 == b.y1;
}

int twAddBackstitch(TWCHEADER* h, std::uint16_t keyNo, std::int32_t x1, std::int32_t y1, std::int32_t x2,
                    std::int32_t y2, std::uint8_t kind) {
    if (!h) return 0;
    if (x1 == x2 && y1 == y2) {
        MB_Error(kErrZeroLengthLine);
        return 1;
    }
    BACKSTITCH rec{};
    rec.wKeyNo = keyNo;
    rec.x1 = x1;
    rec.y1 = y1;
    rec.x2 = x2;
    rec.y2 = y2;
    rec.Kind = kind;
    const std::size_t n = Count(h, kBackstitches);
    if (n) {
        GlobalLockGuard<BACKSTITCH> lines(h->hBackstitches);
        for (std::size_t i = n; i-- > 0;) {
            if (!IsSameLine(lines[i], rec)) continue;
            // The newest line with these ends gives way; moving the rest down and writing the new
            // line last needs no growth, so it cannot fail half way.
            std::memmove(&lines[i], &lines[i + 1], (n - i - 1) * sizeof(BACKSTITCH));
            lines[n - 1] = rec;
            h->nBackstitches = static_cast<std::uint16_t>(n);
            return 1;
        }
    }
    return Append(h, kBackstitches, &rec, 1);
}

int twDeleteBackstitch(TWCHEADER* h, int index) {
    return DeleteAt(h, kBackstitches, index);
}

int twCullBackstitch(TWCHEADER* h) {
    if (!h) return 0;
    twSplitBackstitchAtBord(h, ChartBord(h));
    const unsigned nKey = h->nKey;
    return Cull(h, kBackstitches, [&](BACKSTITCH& rec) {
        return twIsBackstitchPt(h, rec.x1, rec.y1) && twIsBackstitchPt(h, rec.x2, rec.y2) &&
               (rec.x1 != rec.x2 || rec.y1 != rec.y2) && rec.wKeyNo >= 1 && rec.wKeyNo <= nKey;
    });
}

// ---- extra stitches ---------------------------------------------------------------------------------

int twAddExtraStitch(TWCHEADER* h, std::int16_t kind, std::uint16_t keyNo, std::int32_t x, std::int32_t y) {
    if (!h) return 0;
    const std::size_t n = Count(h, kExtraStitches);
    if (n) {
        GlobalLockGuard<EXTRASTITCH> extras(h->hExtrastitches);
        for (std::size_t i = 0; i < n; ++i) {
            if (extras[i].Kind == kind && extras[i].x == x && extras[i].y == y) {
                extras[i].wKeyNo = keyNo;
                return 1;
            }
        }
    }
    EXTRASTITCH rec{};
    rec.Kind = kind;
    rec.x = x;
    rec.y = y;
    rec.wKeyNo = keyNo;
    if (Append(h, kExtraStitches, &rec, 1)) return 1;
    MB_Error(kErrExtraStitchGrow);
    return 0;
}

int twDeleteExtraStitch(TWCHEADER* h, int index) {
    return DeleteAt(h, kExtraStitches, index);
}

int twCullExtraStitch(TWCHEADER* h) {
    if (!h) return 0;
    const std::int32_t w = 2 * std::int32_t{h->wWidth};
    const std::int32_t hgt = 2 * std::int32_t{h->wHeight};
    const unsigned nKey = h->nKey;
    return Cull(h, kExtraStitches, [&](EXTRASTITCH& rec) {
        return rec.wKeyNo >= 1 && rec.wKeyNo <= nKey && rec.x >= 1 && rec.x < w && rec.y >= 1 && rec.y < hgt;
    });
}

// ---- borders, centre marks, labels ------------------------------------------------------------------

int twAddBorder(TWCHEADER* h, std::int16_t kind, std::int32_t x1, std::int32_t y1, std::int32_t x2,
                std::int32_t y2) {
    return AppendBordItem(h, kBorders, kind, x1, y1, x2, y2, kind != kBorderLine);
}

int twDeleteBorder(TWCHEADER* h, int index) {
    return DeleteAt(h, kBorders, index);
}

int twCullBorders(TWCHEADER* h) {
    if (!h) return 0;
    twSplitBorderAtBord(h, ChartBord(h));
    const std::int64_t w = 2 * std::int64_t{h->wWidth};
    const std::int64_t hgt = 2 * std::int64_t{h->wHeight};
    return Cull(h, kBorders, [&](BORDITEM& rec) {
        if (rec.Kind == kBorderLine && !twIsBackstitchPt(h, rec.x1, rec.y1) &&
            !twIsBackstitchPt(h, rec.x2, rec.y2)) {
            rec.x1 = rec.x2;
            rec.y1 = rec.y2;
        }
        ClampToLattice(rec, w, hgt);
        if (rec.Kind == kBorderLine) return rec.x1 != rec.x2 || rec.y1 != rec.y2;
        if (rec.Kind == kBorderRect || rec.Kind == kBorderEllipse)
            return rec.x1 != rec.x2 && rec.y1 != rec.y2;
        return true;
    });
}

int twAddCenterMark(TWCHEADER* h, std::int16_t kind, std::int32_t x1, std::int32_t y1, std::int32_t x2,
                    std::int32_t y2) {
    return AppendBordItem(h, kCenterMarks, kind, x1, y1, x2, y2, false);
}

int twDeleteCenterMark(TWCHEADER* h, int index) {
    return DeleteAt(h, kCenterMarks, index);
}

int twCullCenterMarks(TWCHEADER* h) {
    if (!h) return 0;
    twSplitCenterMarkAtBord(h, ChartBord(h));
    const std::int64_t w = 2 * std::int64_t{h->wWidth};
    const std::int64_t hgt = 2 * std::int64_t{h->wHeight};
    return Cull(h, kCenterMarks, [&](BORDITEM& rec) {
        if (!twIsBackstitchPt(h, rec.x1, rec.y1) && !twIsBackstitchPt(h, rec.x2, rec.y2)) return false;
        ClampToLattice(rec, w, hgt);
        return rec.x1 != rec.x2 || rec.y1 != rec.y2;
    });
}

int twAddLabel(TWCHEADER* h, std::int16_t kind, std::int32_t x1, std::int32_t y1, std::int32_t x2,
               std::int32_t y2) {
    return AppendBordItem(h, kLabels, kind, x1, y1, x2, y2, true);
}

int twDeleteLabel(TWCHEADER* h, int index) {
    return DeleteAt(h, kLabels, index);
}

int twCullLabels(TWCHEADER* h) {
    if (!h) return 0;
    const std::int64_t w = 2 * std::int64_t{h->wWidth};
    const std::int64_t hgt = 2 * std::int64_t{h->wHeight};
    return Cull(h, kLabels, [&](BORDITEM& rec) {
        ClampToLattice(rec, w, hgt);
        return rec.x1 != rec.x2 && rec.y1 != rec.y2;
    });
}

// ---- text ---------------------------------------------------------------------------------------------

int AddText(TWCHEADER* h, const TEXTITEM* item) {
    if (!item) return 0;
    if (h && Append(h, kTexts, item, 1)) return 1;
    // The item was handed over with its string; a text that cannot be kept takes it along.
    if (item->hString) GlobalFree(item->hString);
    return 0;
}

int AddTextString(TWCHEADER* h, std::int32_t left, std::int32_t bottom, std::uint8_t height,
                  std::uint8_t color, const char* text, bool bold, bool underline, bool italic) {
    if (!h || !text) return 0;
    const std::size_t len = strnlen(text, kMaxTextLen + 1);
    if (len == 0 || len > kMaxTextLen) return 0;
    TEXTITEM item{};
    std::memcpy(item.lf.lfFaceName, "Times New Roman", sizeof("Times New Roman"));
    item.lf.lfWeight = bold ? 700 : 400;
    item.lf.lfItalic = italic ? 1 : 0;
    item.lf.lfUnderline = underline ? 1 : 0;
    item.lf.lfQuality = 1;
    item.cHeight = height;
    item.cColor = color;
    item.wLen = static_cast<std::uint16_t>(len + 1);
    item.left = left;
    item.bottom = bottom;
    // Laid out as the text tool lays out a new text, so the rectangle can be hit.
    item.top = static_cast<std::int32_t>(
        std::max<std::int64_t>(std::int64_t{bottom} - 2 * std::int64_t{height}, INT32_MIN));
    item.right = 2 * std::int32_t{h->wWidth};
    item.hString = GlobalAlloc(GHND, std::size_t{item.wLen} + 1);
    if (!item.hString) return 0;
    {
        GlobalLockGuard<char> s(item.hString);
        std::memcpy(s.get(), text, len);
    }
    return AddText(h, &item);
}

int twDeleteText(TWCHEADER* h, int index) {
    if (!h || index < 0 || static_cast<std::size_t>(index) >= Count(h, kTexts)) return 0;
    TEXTITEM item = Read(h, kTexts, static_cast<std::size_t>(index));
    if (item.hString) GlobalFree(item.hString);
    return DeleteAt(h, kTexts, index);
}

int twCullText(TWCHEADER* h) {
    if (!h) return 0;
    return Cull(h, kTexts, [&](TEXTITEM& rec) {
        // The block holds the string and one spare byte; a shorter one would be read past its end.
        bool keep = twIsBackstitchPt(h, rec.left, rec.bottom) && rec.wLen != 0 && rec.hString &&
                    GlobalIsBlock(rec.hString) && GlobalSize(rec.hString) >= rec.wLen;
        if (keep) {
            GlobalLockGuard<char> s(rec.hString);
            s[rec.wLen - 1u] = '\0';
        } else if (rec.hString) {
            GlobalFree(rec.hString);
        }
        return keep;
    });
}

int IsPtInTextRect(const TWCHEADER* h, std::int32_t x, std::int32_t y) {
    if (!h) return 0;
    const std::size_t n = Count(h, kTexts);
    if (!n) return 0;
    GlobalLockGuard<const TEXTITEM> texts(h->hText);
    for (std::size_t i = 0; i < n; ++i) {
        const TEXTITEM& t = texts[i];
        if (t.left <= x && x < t.right && t.top < y && y <= t.bottom) return static_cast<int>(i + 1);
    }
    return 0;
}

// ---- splitting ------------------------------------------------------------------------------------

int twSplitBackstitchAtBord(TWCHEADER* h, const BORD& bord) {
    return SplitList(h, kBackstitches, bord, [](const BACKSTITCH&) { return true; });
}

int twSplitBorderAtBord(TWCHEADER* h, const BORD& bord) {
    return SplitList(h, kBorders, bord, [](const BORDITEM& rec) { return rec.Kind == kBorderLine; });
}

int twSplitCenterMarkAtBord(TWCHEADER* h, const BORD& bord) {
    return SplitList(h, kCenterMarks, bord, [](const BORDITEM& rec) { return rec.Kind == kCenterLine; });
}

// ---- geometry -------------------------------------------------------------------------------------

namespace {

int Sign(std::int64_t v) {
    return (v > 0) - (v < 0);
}

// The lattice point nearest the crossing of the line (a1, b1)-(a2, b2) with the line a = at, for
// `at` strictly between a1 and a2. In unsigned 64 bits: |at - a1| < |a2 - a1| <= 2^32 - 1, so the
// product and the rounding half stay below 2^64 even for coordinates at the ends of int32.
std::int64_t CrossingAt(std::int64_t a1, std::int64_t b1, std::int64_t a2, std::int64_t b2, std::int64_t at) {
    const std::uint64_t da = static_cast<std::uint64_t>(a2 > a1 ? a2 - a1 : a1 - a2);
    const std::uint64_t db = static_cast<std::uint64_t>(b2 > b1 ? b2 - b1 : b1 - b2);
    const std::uint64_t off = static_cast<std::uint64_t>(at > a1 ? at - a1 : a1 - at);
    const std::uint64_t q = (off * db + da / 2) / da;
    return b1 + Sign(b2 - b1) * static_cast<std::int64_t>(q);
}

bool StrictlyBetween(std::int64_t v, std::int64_t a, std::int64_t b) {
    return std::min(a, b) < v && v < std::max(a, b);
}

} // namespace

int SplitLineAtBord(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2, const BORD& bord,
                    TWLINE seg[3]) {
    seg[0] = seg[1] = seg[2] = TWLINE{};
    if (LineInsideBord(bord, x1, y1, x2, y2)) {
        seg[1] = TWLINE{x1, y1, x2, y2};
        return 1;
    }
    const std::int64_t l = bord.left, t = bord.top, r = bord.right, b = bord.bottom;
    const bool vertical = x1 == x2;
    const int slope = Sign(std::int64_t{x2} - x1) * Sign(std::int64_t{y2} - y1);

    struct Edge {
        bool isVertical;  // a left or right edge (x fixed)
        std::int64_t at;  // its x (vertical) or y
        bool firstEndOut; // the end beyond this edge is (x1, y1)
        bool cornerLow;   // a crossing exactly on the top (left) corner counts
        bool cornerHigh;  // a crossing exactly on the bottom (right) corner counts
    };
    // Left, top, right, bottom. A crossing on a corner counts once, on the edge the line passes
    // the corner in its direction of travel.
    const Edge edges[4] = {
        {true, l, x1 < l, slope >= 0, slope <= 0},
        {false, t, y1 < t, vertical, vertical},
        {true, r, x1 > r, slope <= 0, slope >= 0},
        {false, b, y1 > b, vertical, vertical},
    };
    int crossings = 0;
    bool firstOut = false; // the first crossing's outside end is (x1, y1)
    for (const Edge& e : edges) {
        std::int64_t cx, cy;
        bool counts;
        if (e.isVertical) {
            if (!StrictlyBetween(e.at, x1, x2)) continue;
            cx = e.at;
            cy = CrossingAt(x1, y1, x2, y2, e.at);
            counts = (t < cy && cy < b) || (cy == t && e.cornerLow) || (cy == b && e.cornerHigh);
        } else {
            if (!StrictlyBetween(e.at, y1, y2)) continue;
            cy = e.at;
            cx = CrossingAt(y1, x1, y2, x2, e.at);
            counts = (l < cx && cx < r) || (cx == l && e.cornerLow) || (cx == r && e.cornerHigh);
        }
        // Rounding can put a crossing on a corner the line only passes near; such a second
        // crossing would leave through the end it came in by and lose the inside end, so it does
        // not count.
        if (!counts || (crossings == 1 && e.firstEndOut == firstOut)) continue;
        // The crossing lies between the ends, so it fits in 32 bits.
        const auto mx = static_cast<std::int32_t>(cx);
        const auto my = static_cast<std::int32_t>(cy);
        const TWLINE outEnd = e.firstEndOut ? TWLINE{x1, y1, x2, y2} : TWLINE{x2, y2, x1, y1};
        if (crossings == 0) {
            seg[0] = TWLINE{outEnd.x1, outEnd.y1, mx, my};
            seg[1] = TWLINE{mx, my, outEnd.x2, outEnd.y2};
            firstOut = e.firstEndOut;
            crossings = 1;
        } else {
            seg[1].x2 = mx;
            seg[1].y2 = my;
            seg[2] = TWLINE{mx, my, outEnd.x1, outEnd.y1};
            return 3;
        }
    }
    return crossings ? 2 : 0;
}

int PtInBord(const BORD& bord, std::int32_t x, std::int32_t y) {
    return bord.left <= x && x <= bord.right && bord.top <= y && y <= bord.bottom;
}

int PtInsideBord(const BORD& bord, std::int32_t x, std::int32_t y) {
    return bord.left < x && x < bord.right && bord.top < y && y < bord.bottom;
}

int LineInsideBord(const BORD& bord, std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2) {
    return PtInBord(bord, x1, y1) && PtInBord(bord, x2, y2);
}

int BordInsideBord(const BORD& outer, const BORD& inner) {
    return outer.right > outer.left && outer.bottom > outer.top && PtInBord(outer, inner.left, inner.top) &&
           PtInBord(outer, inner.right, inner.bottom);
}

int LineIntersectBord(const BORD& bord, std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2) {
    TWLINE seg[3];
    return SplitLineAtBord(x1, y1, x2, y2, bord, seg) >= 2;
}

int LineIntersectRect(const BORD& rect, std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2) {
    const std::int32_t minX = std::min(x1, x2), maxX = std::max(x1, x2);
    const std::int32_t minY = std::min(y1, y2), maxY = std::max(y1, y2);
    if (x1 == x2) return rect.left <= x1 && x1 < rect.right && minY < rect.bottom && maxY >= rect.top;
    if (y1 == y2) return rect.top <= y1 && y1 < rect.bottom && minX < rect.right && maxX >= rect.left;
    return minX < rect.right && maxX >= rect.left && minY < rect.bottom && maxY >= rect.top;
}
