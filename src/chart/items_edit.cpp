#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <new>
#include <unordered_map>
#include <vector>

#include "chart/document.h"
#include "chart/item_lists.h"
#include "chart/items.h"
#include "chart/stitches.h"
#include "platform/messages.h"

using namespace item_lists;

namespace {

constexpr unsigned kErrZeroLengthLine = 562;

// A line's ends in a fixed order, so that both directions of one line meet.
struct LineKey {
    std::int32_t ax, ay, bx, by;
    bool operator==(const LineKey&) const = default;
};

LineKey KeyOf(const BACKSTITCH& b) {
    const bool firstIsA = b.x1 < b.x2 || (b.x1 == b.x2 && b.y1 <= b.y2);
    return firstIsA ? LineKey{b.x1, b.y1, b.x2, b.y2} : LineKey{b.x2, b.y2, b.x1, b.y1};
}

struct LineKeyHash {
    std::size_t operator()(const LineKey& k) const {
        std::uint64_t a =
            (std::uint64_t{static_cast<std::uint32_t>(k.ax)} << 32) | static_cast<std::uint32_t>(k.ay);
        std::uint64_t b =
            (std::uint64_t{static_cast<std::uint32_t>(k.bx)} << 32) | static_cast<std::uint32_t>(k.by);
        std::uint64_t h = a * 0x9E3779B97F4A7C15ull;
        h ^= b + 0x632BE59BD9B4E019ull + (h << 6) + (h >> 2);
        return static_cast<std::size_t>(h ^ (h >> 29));
    }
};

struct SourceLine {
    std::size_t last;     // index of the line's last occurrence in the source
    bool claimed = false; // the newest destination line with these ends has been matched
};

// Replaces the list by `lines`: grows first, so that a failure leaves the list as it was.
int StoreLines(TWCHEADER* h, const std::vector<BACKSTITCH>& lines) {
    const std::size_t have = Count(h, kBackstitches);
    const auto want = static_cast<std::uint16_t>(lines.size());
    if (lines.size() > have || !h->hBackstitches) {
        const std::uint16_t before = h->nBackstitches;
        h->nBackstitches = want;
        if (!twReAllocBackstitch(h)) {
            h->nBackstitches = before;
            return 0;
        }
    }
    {
        GlobalLockGuard<BACKSTITCH> p(h->hBackstitches);
        if (!lines.empty()) std::memcpy(p.get(), lines.data(), lines.size() * sizeof(BACKSTITCH));
        const std::size_t room = p.count();
        if (room > lines.size()) std::memset(&p[lines.size()], 0, (room - lines.size()) * sizeof(BACKSTITCH));
    }
    h->nBackstitches = want;
    // Shrinking cannot lose anything; a failed shrink only keeps spare room.
    if (lines.size() < have) twReAllocBackstitch(h);
    return 1;
}

std::int32_t Sat(std::int64_t v) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, std::numeric_limits<std::int32_t>::min(),
                                                              std::numeric_limits<std::int32_t>::max()));
}

// Drops the records `gone` picks and returns how many went (damaged counts are repaired too).
template <typename T, typename Gone> int DropWhere(TWCHEADER* h, const ListDesc<T>& list, Gone gone) {
    const std::size_t before = Count(h, list);
    Cull(h, list, [&](T& rec) { return !gone(rec); });
    return static_cast<int>(before - std::min<std::size_t>(before, h->*list.count));
}

} // namespace

int twCopyBackstitch(TWCHEADER* dst, const TWCHEADER* src) {
    if (!dst || !src) return 0;
    const std::size_t nSrc = Count(src, kBackstitches);
    if (nSrc == 0) return 0;
    try {
        std::vector<BACKSTITCH> in;
        {
            GlobalLockGuard<const BACKSTITCH> p(src->hBackstitches);
            in.assign(p.get(), p.get() + nSrc);
        }
        std::vector<BACKSTITCH> out;
        {
            const std::size_t nDst = Count(dst, kBackstitches);
            GlobalLockGuard<const BACKSTITCH> p(dst->hBackstitches);
            if (nDst) out.assign(p.get(), p.get() + nDst);
        }
        // Line by line, each source line takes the place of the newest line with its ends, which is
        // the destination's newest such line for the first one and the source's own earlier copy
        // for the rest. So the destination loses its newest line of each source key, and of each
        // key only the source's last line stays, in source order.
        std::unordered_map<LineKey, SourceLine, LineKeyHash> keys;
        keys.reserve(nSrc);
        for (std::size_t i = 0; i < nSrc; ++i) {
            const BACKSTITCH& b = in[i];
            if (b.x1 == b.x2 && b.y1 == b.y2) {
                MB_Error(kErrZeroLengthLine);
                continue;
            }
            keys[KeyOf(b)].last = i;
        }
        std::vector<bool> drop(out.size(), false);
        for (std::size_t i = out.size(); i-- > 0;) {
            auto it = keys.find(KeyOf(out[i]));
            if (it == keys.end() || it->second.claimed) continue;
            it->second.claimed = true;
            drop[i] = true;
        }
        std::size_t kept = 0;
        for (std::size_t i = 0; i < out.size(); ++i)
            if (!drop[i]) out[kept++] = out[i];
        out.resize(kept);
        for (std::size_t i = 0; i < nSrc; ++i) {
            const BACKSTITCH& b = in[i];
            if (b.x1 == b.x2 && b.y1 == b.y2) continue;
            if (keys.find(KeyOf(b))->second.last != i) continue;
            BACKSTITCH rec{};
            rec.wKeyNo = b.wKeyNo;
            rec.x1 = b.x1;
            rec.y1 = b.y1;
            rec.x2 = b.x2;
            rec.y2 = b.y2;
            rec.Kind = b.Kind;
            out.push_back(rec);
        }
        if (out.size() > kMaxListCount) return 0;
        return StoreLines(dst, out) ? static_cast<int>(nSrc) : 0;
    } catch (const std::bad_alloc&) {
        return 0;
    }
}

int DeleteChartRect(TWCHEADER* h, const BORD& bord, BordInvalidateFn invalidate) {
    if (!h || bord.left > bord.right || bord.top > bord.bottom) return 0;
    int deleted = DeleteStitchesInsideBord(h, bord);

    deleted +=
        DropWhere(h, kExtraStitches, [&](const EXTRASTITCH& e) { return PtInsideBord(bord, e.x, e.y); });

    // A failed split leaves the line whole; it then stays unless it lies wholly inside.
    twSplitBackstitchAtBord(h, bord);
    deleted += DropWhere(h, kBackstitches,
                         [&](const BACKSTITCH& b) { return LineInsideBord(bord, b.x1, b.y1, b.x2, b.y2); });

    twSplitBorderAtBord(h, bord);
    deleted += DropWhere(h, kBorders,
                         [&](const BORDITEM& b) { return LineInsideBord(bord, b.x1, b.y1, b.x2, b.y2); });

    if (bord.right > bord.left && bord.bottom > bord.top)
        deleted += DropWhere(h, kLabels, [&](const BORDITEM& b) { return PtInBord(bord, b.x1, b.y1); });

    twSplitCenterMarkAtBord(h, bord);
    deleted += DropWhere(h, kCenterMarks,
                         [&](const BORDITEM& b) { return LineInsideBord(bord, b.x1, b.y1, b.x2, b.y2); });

    deleted += DropWhere(h, kTexts, [&](const TEXTITEM& t) {
        const bool gone =
            bord.left <= t.left && t.left < bord.right && bord.top < t.bottom && t.bottom <= bord.bottom;
        if (gone) {
            if (t.hString) GlobalFree(t.hString);
            if (invalidate) invalidate(BORD{t.left, t.top, t.right, t.bottom});
        }
        return gone;
    });

    if (deleted && invalidate) {
        invalidate(BORD{Sat(std::int64_t{bord.left} - 1), Sat(std::int64_t{bord.top} - 1),
                        Sat(std::int64_t{bord.right} + 1), Sat(std::int64_t{bord.bottom} + 1)});
    }
    return deleted;
}
