#include "threads/key_transfer.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "chart/document.h"
#include "chart/items.h"
#include "chart/stitches.h"
#include "platform/messages.h"
#include "platform/string_ids.h"
#include "threads/key.h"

namespace {

// A cell names at most entry 4095, and so does every other reference after a transfer.
constexpr std::int64_t kMaxReference = kCellKeyMask;

struct Transfer {
    const std::int32_t* table;
    unsigned n;
    unsigned kinds;

    // The new reference of a stitch of `kind` naming entry e; 0 removes the stitch.
    unsigned Map(unsigned e, unsigned kind) const {
        if (e == 0 || e > n) return e;
        std::int64_t t = table[e - 1];
        if (kinds & kind) {
            if (t < 0) t = -t;
            return t > kMaxReference ? 0 : static_cast<unsigned>(t);
        }
        return t < 0 ? 0 : e;
    }
};

template <typename T> std::size_t ListCount(HGLOBAL block, std::uint16_t count) {
    return block ? std::min<std::size_t>(count, GlobalSize(block) / sizeof(T)) : 0;
}

void TransferCells(TWCHEADER* h, const Transfer& tr) {
    if (!h->hStitches) return;
    // One lookup per cell: every 16-bit value has its answer in the table. The kind bits of a
    // cell are kept; partial cells (their stitches are in items) and entry 0 stay as they are.
    std::vector<std::uint16_t> lut(65536);
    for (unsigned v = 0; v < 65536; ++v) {
        unsigned kind = v & kCellKindMask;
        unsigned e = v & kCellKeyMask;
        if (kind == kCellPartial || e == 0) {
            lut[v] = static_cast<std::uint16_t>(v);
            continue;
        }
        unsigned ne = tr.Map(e, kKindFull);
        lut[v] = static_cast<std::uint16_t>(ne ? (kind | ne) : 0);
    }
    GlobalLockGuard<std::uint16_t> grid(h->hStitches);
    const std::size_t cells = std::min<std::size_t>(std::size_t{h->wWidth} * h->wHeight, grid.count());
    std::uint16_t* g = grid.get();
    const std::uint16_t* map = lut.data();
    for (std::size_t i = 0; i < cells; ++i) g[i] = map[g[i]];
}

constexpr unsigned HalfstitchKind(std::uint8_t type) {
    return type == 1 ? kKindHalf1 : type == 2 ? kKindHalf2 : type == 3 ? kKindHalf3 : 0;
}

// Returns whether an item of an unknown type was met.
bool TransferHalfstitches(TWCHEADER* h, const Transfer& tr) {
    const std::size_t n = ListCount<HALFSTITCH>(h->hHalfstitches, h->nHalfstitches);
    if (!n) return false;
    bool unknown = false;
    std::size_t kept = 0;
    {
        GlobalLockGuard<HALFSTITCH> items(h->hHalfstitches);
        GlobalLockGuard<std::uint16_t> grid(h->hStitches);
        const std::size_t cells = std::min<std::size_t>(std::size_t{h->wWidth} * h->wHeight, grid.count());
        for (std::size_t i = 0; i < n; ++i) {
            HALFSTITCH item = items[i];
            unsigned kind = HalfstitchKind(item.Type);
            if (!kind) {
                unknown = true;
                items[kept++] = item;
                continue;
            }
            bool any = false;
            for (int p = 0; p < 4; ++p) {
                if (item.KeyNo[p]) item.KeyNo[p] = static_cast<std::uint16_t>(tr.Map(item.KeyNo[p], kind));
                any = any || item.KeyNo[p];
            }
            if (any) {
                items[kept++] = item;
                continue;
            }
            // The cell loses its last stitch with its item.
            if (twIsChartPt(h, item.pt.x, item.pt.y)) {
                std::size_t at = std::size_t(item.pt.x) * h->wHeight + std::size_t(item.pt.y);
                if (at < cells && grid[at] == kCellPartial) grid[at] = 0;
            }
        }
        if (kept < n) std::memset(&items[kept], 0, (n - kept) * sizeof(HALFSTITCH));
    }
    if (kept < h->nHalfstitches) {
        h->nHalfstitches = static_cast<std::uint16_t>(kept);
        twReAllocHalfstitch(h); // shrinking; a failure only leaves spare room
    }
    return unknown;
}

constexpr unsigned ExtraStitchKind(std::int16_t kind) {
    return kind == kExtraOffsetStitch || kind == kExtraOffsetHalfstitch ? kKindOffset
           : kind == kExtraFrenchKnot                                   ? kKindFrenchKnot
                                                                        : 0;
}

bool TransferExtraStitches(TWCHEADER* h, const Transfer& tr) {
    const std::size_t n = ListCount<EXTRASTITCH>(h->hExtrastitches, h->nExtrastitches);
    if (!n) return false;
    bool unknown = false;
    std::size_t kept = 0;
    {
        GlobalLockGuard<EXTRASTITCH> extras(h->hExtrastitches);
        for (std::size_t i = 0; i < n; ++i) {
            EXTRASTITCH e = extras[i];
            unsigned kind = ExtraStitchKind(e.Kind);
            if (!kind) {
                unknown = true;
                extras[kept++] = e;
                continue;
            }
            if (e.wKeyNo) {
                e.wKeyNo = static_cast<std::uint16_t>(tr.Map(e.wKeyNo, kind));
                if (!e.wKeyNo) continue;
            }
            extras[kept++] = e;
        }
        if (kept < n) std::memset(&extras[kept], 0, (n - kept) * sizeof(EXTRASTITCH));
    }
    if (kept < h->nExtrastitches) {
        h->nExtrastitches = static_cast<std::uint16_t>(kept);
        twReAllocExtraStitch(h);
    }
    return unknown;
}

void TransferBackstitches(TWCHEADER* h, const Transfer& tr) {
    const std::size_t n = ListCount<BACKSTITCH>(h->hBackstitches, h->nBackstitches);
    if (!n) return;
    std::size_t kept = 0;
    {
        GlobalLockGuard<BACKSTITCH> lines(h->hBackstitches);
        for (std::size_t i = 0; i < n; ++i) {
            BACKSTITCH b = lines[i];
            if (b.wKeyNo) {
                b.wKeyNo = static_cast<std::uint16_t>(tr.Map(b.wKeyNo, kKindBackstitch));
                if (!b.wKeyNo) continue;
            }
            lines[kept++] = b;
        }
        if (kept < n) std::memset(&lines[kept], 0, (n - kept) * sizeof(BACKSTITCH));
    }
    if (kept < h->nBackstitches) {
        h->nBackstitches = static_cast<std::uint16_t>(kept);
        twReAllocBackstitch(h);
    }
}

} // namespace

int StitchKeyTransfer(TWCHEADER* h, const std::int32_t* table, int n, unsigned kinds) {
    if (!h || n < 0 || (n > 0 && !table)) return 0;
    const Transfer tr{table, static_cast<unsigned>(n), kinds};
    try {
        TransferCells(h, tr);
    } catch (const std::bad_alloc&) {
        return 0;
    }
    bool unknown = TransferHalfstitches(h, tr);
    unknown = TransferExtraStitches(h, tr) || unknown;
    TransferBackstitches(h, tr);
    // Once per transfer, not once per item: a damaged chart may hold thousands.
    if (unknown) twMessageBoxNum(nullptr, IDS_UNKNOWN_STITCH_KIND, MB_OK | MB_ICONEXCLAMATION);
    return 1;
}

int KeyTransfer(TWCHEADER* h, const std::int32_t* table, int n, unsigned kinds) {
    if (!h || n < 0 || (n > 0 && !table)) return 0;
    const int count = GetKeyCount(h);
    std::vector<std::int32_t> t;
    std::vector<int> place; // new 1-based place of each old entry
    std::vector<KEYENTRY> rebuilt;
    std::vector<char> taken;
    try {
        t.resize(std::size_t(count));
        place.assign(std::size_t(count), 0);
        rebuilt.resize(std::size_t(count));
        taken.assign(std::size_t(count), 0);
    } catch (const std::bad_alloc&) {
        return 0;
    }
    for (int e = 0; e < count; ++e) {
        std::int32_t v = e < n ? table[e] : e + 1;
        t[e] = (v > count || v < -count) ? 0 : v;
    }

    int largest = 0;
    for (int e = 0; e < count; ++e) {
        int v = t[e];
        if (v >= 1 && !taken[v - 1]) {
            taken[v - 1] = 1;
            place[e] = v;
            largest = std::max(largest, v);
        }
    }
    int back = count;
    for (int e = 0; e < count; ++e) {
        if (place[e]) continue;
        while (back > 0 && taken[back - 1]) --back;
        place[e] = back;
        taken[back - 1] = 1;
    }

    if (!StitchKeyTransfer(h, t.data(), count, kinds)) return 0;

    const int oldChoice = GetKeyChoice();
    if (count) {
        GlobalLockGuard<KEYENTRY> key(h->hKey);
        for (int e = 0; e < count; ++e) rebuilt[place[e] - 1] = key[e];
        std::memcpy(key.get(), rebuilt.data(), std::size_t(count) * sizeof(KEYENTRY));
    }
    for (int i = largest; i < count; ++i) ReleaseKeyHandle(h, i);
    if (largest < count) {
        h->nKey = static_cast<std::uint16_t>(largest);
        ReAllocKey(h); // shrinking; a failure only leaves spare room
    }

    int choice = oldChoice;
    if (oldChoice >= 1 && oldChoice <= count) {
        const int e = oldChoice - 1;
        if (place[e] <= largest)
            choice = place[e];
        else if (t[e] < 0)
            choice = -t[e];
    }
    SetKeyChoice(h, choice);

    const KeyViewHooks& hooks = GetKeyViewHooks();
    if (hooks.keyChanged) hooks.keyChanged(largest != count);
    if (hooks.chartChanged) hooks.chartChanged();
    return 1;
}
