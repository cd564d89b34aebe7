// The box lists and grey table behind the test key's nearest-entry searches.
#include "convert/nearest.h"

#include <algorithm>
#include <cstdlib>

#include "convert/autoconvert.h"
#include "convert/colour.h"

namespace {

using Chunk = TestKeySearch::Chunk;

// Boxes of 8 levels a side, 32 an axis. Their lists are drawn from the lists of the 4 × 4 × 4
// times larger boxes holding them: an entry nearest to a colour of the small box is nearest to a
// colour of the large one, and any entry's farthest-corner distance bounds the nearest distance.
constexpr int kFineShift = TestKeySearch::kFineShift;
constexpr int kCoarseShift = 5;
constexpr std::uint32_t kFineBoxes = 1u << (3 * (8 - kFineShift));
constexpr std::uint32_t kCoarseBoxes = 1u << (3 * (8 - kCoarseShift));
constexpr std::uint32_t kScanAll = TestKeySearch::kScanAll;
constexpr int kIndexBits = TestKeySearch::kIndexBits;
constexpr std::uint32_t kIndexMask = TestKeySearch::kIndexMask;
// List chunks per search: 1 MB. A picture's colours rarely need a third of it; past it the
// remaining boxes scan the whole key, as a very uneven key could otherwise take the cube times
// the key.
constexpr std::uint32_t kMaxListChunks = (1u << 20) / sizeof(Chunk);
constexpr int kGreyLevels = 256;

// Scan's words: distance << 12 | index, compared as signed 32-bit numbers.
static_assert((std::uint64_t{kMaxColorDifference} << kIndexBits | kIndexMask) < (std::uint64_t{1} << 31));

std::uint32_t CoarseBox(COLORREF c) {
    constexpr int bits = 8 - kCoarseShift;
    return ((c & 0xFF) >> kCoarseShift) << (2 * bits) | (((c >> 8) & 0xFF) >> kCoarseShift) << bits |
           ((c >> 16) & 0xFF) >> kCoarseShift;
}

int Chunks(int n) {
    return (n + 3) / 4;
}

void PutLane(Chunk* chunks, int i, std::uint32_t rg, std::uint32_t bi) {
    chunks[i / 4].rg[i % 4] = rg;
    chunks[i / 4].bi[i % 4] = bi;
}

// Fills the last chunk of an n-entry list with copies of its last entry.
void PadLanes(Chunk* chunks, int n) {
    const Chunk& last = chunks[(n - 1) / 4];
    const std::uint32_t rg = last.rg[(n - 1) % 4], bi = last.bi[(n - 1) % 4];
    for (int i = n; i % 4 != 0; ++i) PutLane(chunks, i, rg, bi);
}

// Squared distance from v to the nearest and to the farthest level of [lo, hi].
int Near(int v, int lo, int hi) {
    const int d = v < lo ? lo - v : v > hi ? v - hi : 0;
    return d * d;
}
int Far(int v, int lo, int hi) {
    const int d = std::max(std::abs(v - lo), std::abs(v - hi));
    return d * d;
}

// Largest list the pairwise pass below looks at; longer lists (keys of many equal colours) keep
// what the distance bound left.
constexpr std::uint32_t kMaxPairwise = 64;

// Removes, keeping the order, the entries another entry on the list is strictly nearer to at
// every colour of the box [lo, lo + side]³: they can neither be nearest nor tie there. The
// difference of the two squared distances, 2p·(e − f) + |f|² − |e|², is linear in p, so its
// largest value over the box is at a corner. Returns the new length.
std::uint32_t DropOutshone(Chunk* list, std::uint32_t length, int r0, int g0, int b0, int side) {
    if (length < 2 || length > kMaxPairwise) return length;
    int c[kMaxPairwise][3];
    std::uint32_t rg[kMaxPairwise], bi[kMaxPairwise];
    for (std::uint32_t i = 0; i < length; ++i) {
        rg[i] = list[i / 4].rg[i % 4];
        bi[i] = list[i / 4].bi[i % 4];
        c[i][0] = static_cast<int>(rg[i] & 0xFFFF);
        c[i][1] = static_cast<int>(rg[i] >> 16);
        c[i][2] = static_cast<int>(bi[i] & 0xFFFF);
    }
    const int lo[3] = {r0, g0, b0};
    auto outshone = [&](std::uint32_t e) {
        for (std::uint32_t f = 0; f < length; ++f) {
            int most = 0;
            for (int k = 0; k < 3; ++k) {
                const int a = 2 * (c[e][k] - c[f][k]);
                most += std::max(a * lo[k], a * (lo[k] + side)) + c[f][k] * c[f][k] - c[e][k] * c[e][k];
            }
            if (most < 0) return true;
        }
        return false;
    };
    bool gone[kMaxPairwise];
    for (std::uint32_t e = 0; e < length; ++e) gone[e] = outshone(e);
    std::uint32_t kept = 0;
    for (std::uint32_t e = 0; e < length; ++e)
        if (!gone[e]) PutLane(list, static_cast<int>(kept++), rg[e], bi[e]);
    return kept;
}

// Up to two chunks of entries are scanned as they are, as fast as a box lookup.
constexpr int kDirectScan = 8;

std::uint32_t PoolCapacity(int n) {
    if (n <= kDirectScan) return 0;
    return static_cast<std::uint32_t>(
        std::min<std::uint64_t>(kMaxListChunks, std::uint64_t{kFineBoxes + kCoarseBoxes} * Chunks(n)));
}
std::size_t SubsetBytes(int n) {
    const std::size_t entries = sizeof(Chunk) * static_cast<std::size_t>(Chunks(n));
    if (n <= kDirectScan) return entries;
    return entries + sizeof(Chunk) * PoolCapacity(n) + sizeof(std::uint32_t) * (kFineBoxes + kCoarseBoxes);
}

} // namespace

TestKeySearch::~TestKeySearch() {
    if (block_) {
        if (base_) GlobalUnlock(block_);
        GlobalFree(block_);
    }
}

void TestKeySearch::Build(const KEYENTRY* testKey, int count) {
    key_ = testKey;
    count_ = std::max(0, count);
    if (count_ > static_cast<int>(kIndexMask)) return; // the searches scan the key
    int active = 0, flesh = 0;
    for (int i = 0; i < count_; ++i) {
        if (TkState(testKey[i]) == kTkRemoved) continue;
        ++active;
        flesh += TkFlesh(testKey[i]);
    }
    // Chunks first, for their alignment.
    const std::size_t greyBytes = sizeof(std::uint16_t) * kGreyLevels;
    block_ = GlobalAlloc(GHND, SubsetBytes(active) + SubsetBytes(flesh) + greyBytes);
    base_ = block_ ? static_cast<std::uint8_t*>(GlobalLock(block_)) : nullptr;
    if (!base_) return;

    std::uint8_t* p = base_;
    auto place = [&p](Subset& s, int n) -> Chunk* {
        s.n = n;
        if (n == 0) return nullptr;
        auto* entries = reinterpret_cast<Chunk*>(p);
        s.entries = entries;
        p += sizeof(Chunk) * Chunks(n);
        if (n <= kDirectScan) return entries;
        s.pool = reinterpret_cast<Chunk*>(p);
        s.capacity = PoolCapacity(n);
        p += sizeof(Chunk) * s.capacity;
        s.fine = reinterpret_cast<std::uint32_t*>(p);
        p += sizeof(std::uint32_t) * kFineBoxes;
        s.coarse = reinterpret_cast<std::uint32_t*>(p);
        p += sizeof(std::uint32_t) * kCoarseBoxes;
        return entries;
    };
    Chunk* allOut = place(all_, active);
    Chunk* fleshOut = place(flesh_, flesh);
    auto* grey = reinterpret_cast<std::uint16_t*>(p);
    int nAll = 0, nFlesh = 0;
    for (int i = 0; i < count_; ++i) {
        const KEYENTRY& k = testKey[i];
        if (TkState(k) == kTkRemoved) continue;
        const COLORREF c = k.crColor;
        const std::uint32_t rg = static_cast<std::uint32_t>(GetRValue(c) | GetGValue(c) << 16);
        const std::uint32_t bi = static_cast<std::uint32_t>(GetBValue(c) | (i + 1) << 16);
        PutLane(allOut, nAll++, rg, bi);
        if (TkFlesh(k)) PutLane(fleshOut, nFlesh++, rg, bi);
    }
    if (nAll) PadLanes(allOut, nAll);
    if (nFlesh) PadLanes(fleshOut, nFlesh);

    // Grey levels: the linear search once per level.
    for (int level = 0; level < kGreyLevels; ++level) {
        const COLORREF c = static_cast<COLORREF>(level) * 0x010101;
        grey[level] = static_cast<std::uint16_t>(GetClosestTestKeyGray(testKey, count_, c));
    }
    grey_ = grey;
}

// Lists from `from` (n entries, key order) those that may be nearest to a colour of the box of
// side 1 << shift whose lowest corner is `corner`: the list's word for the box table.
std::uint32_t TestKeySearch::List(Subset& s, const Chunk* from, int n, int shift, COLORREF corner) {
    const int r0 = GetRValue(corner), g0 = GetGValue(corner), b0 = GetBValue(corner);
    const int side = (1 << shift) - 1;
    const int r1 = r0 + side, g1 = g0 + side, b1 = b0 + side;
    auto entry = [from](int i, int* r, int* g, int* b) {
        const std::uint32_t rg = from[i / 4].rg[i % 4], bi = from[i / 4].bi[i % 4];
        *r = static_cast<int>(rg & 0xFFFF);
        *g = static_cast<int>(rg >> 16);
        *b = static_cast<int>(bi & 0xFFFF);
    };
    int bound = INT32_MAX;
    for (int i = 0; i < n; ++i) {
        int r, g, b;
        entry(i, &r, &g, &b);
        bound = std::min(bound, Far(r, r0, r1) + Far(g, g0, g1) + Far(b, b0, b1));
    }
    Chunk* out = s.pool + s.used;
    const std::uint32_t room = 4 * (s.capacity - s.used);
    std::uint32_t length = 0;
    for (int i = 0; i < n; ++i) {
        int r, g, b;
        entry(i, &r, &g, &b);
        if (Near(r, r0, r1) + Near(g, g0, g1) + Near(b, b0, b1) > bound) continue;
        if (length == room) return kScanAll; // the pool is spent
        PutLane(out, static_cast<int>(length++), from[i / 4].rg[i % 4], from[i / 4].bi[i % 4]);
    }
    // The entry that sets the bound is always listed.
    length = DropOutshone(out, length, r0, g0, b0, side);
    PadLanes(out, static_cast<int>(length));
    const std::uint32_t first = s.used;
    s.used += static_cast<std::uint32_t>(Chunks(static_cast<int>(length)));
    s.listed += length;
    return first << kIndexBits | length;
}

std::uint32_t TestKeySearch::ListBox(Subset& s, COLORREF colour) {
    constexpr COLORREF coarseCorner = 0x010101 * ((0xFF << kCoarseShift) & 0xFF);
    constexpr COLORREF fineCorner = 0x010101 * ((0xFF << kFineShift) & 0xFF);
    std::uint32_t& coarse = s.coarse[CoarseBox(colour)];
    if (coarse == 0) coarse = List(s, s.entries, s.n, kCoarseShift, colour & coarseCorner);
    const Chunk* from = s.entries;
    int n = s.n;
    if (coarse != kScanAll) {
        from = s.pool + (coarse >> kIndexBits);
        n = static_cast<int>(coarse & kIndexMask);
    }
    std::uint32_t list = List(s, from, n, kFineShift, colour & fineCorner);
    if ((list & kIndexMask) == 1) {
        // One entry owns the box: the word names it and the pool takes the chunk back.
        s.used -= 1;
        list = (s.pool[s.used].bi[0] >> 16) << kIndexBits | 1;
    }
    return s.fine[FineBox(colour)] = list;
}

int TestKeySearch::Find(Subset& s, COLORREF colour) {
    if (!s.fine) return Scan(s.entries, s.n, colour);
    std::uint32_t list = s.fine[FineBox(colour)];
    if (list == 0) list = ListBox(s, colour);
    if (list == kScanAll) return Scan(s.entries, s.n, colour);
    return FromList(s, list, colour);
}

int TestKeySearch::ColorSlow(COLORREF colour) {
    if (!base_) return GetClosestTestKeyColor(key_, count_, colour);
    return all_.n ? Find(all_, colour) : 0;
}

int TestKeySearch::FleshSlow(COLORREF colour) {
    if (!base_) return GetClosestTestKeyFlesh(key_, count_, colour);
    return flesh_.n ? Find(flesh_, colour) : Color(colour);
}

int TestKeySearch::Gray(COLORREF colour) const {
    if (!grey_) return GetClosestTestKeyGray(key_, count_, colour);
    return grey_[COLORREFtoGREY(colour)];
}
