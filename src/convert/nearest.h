// Fast answers to the test key's nearest-entry searches, always the entry the linear scans of
// GetClosestTestKeyColor, GetClosestTestKeyFlesh and GetClosestTestKeyGray return (lowest index on
// ties), for the per-cell work of a filling pass.
//
// The colour cube is cut into 32 × 32 × 32 boxes. The first query falling in a box lists the
// entries that can be nearest to some colour inside it: those no farther from the box than the
// smallest farthest-corner distance of any entry, less those another listed entry is strictly
// nearer to everywhere in the box. Every entry at the least distance from a colour in the box
// stays on the list, kept in key order, so the nearest on the list, lowest index first, is the
// entry the scan of the whole key finds. A handful of entries is scanned without boxes, and grey
// searches use a table of the 256 grey levels.
#pragma once

#include <algorithm>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "chart/records.h"

class TestKeySearch {
public:
    TestKeySearch() = default;
    ~TestKeySearch();
    TestKeySearch(const TestKeySearch&) = delete;
    TestKeySearch& operator=(const TestKeySearch&) = delete;

    // Takes the entries' colours, states and flesh flags as they are now; those must not change
    // while the search is used (quantities may), and the key must stay where it is. Without
    // memory for the tables the searches scan the key.
    void Build(const KEYENTRY* testKey, int count);

    // As GetClosestTestKeyColor, GetClosestTestKeyFlesh and GetClosestTestKeyGray. The first two
    // run once per cell on a chain where each cell waits for the one before: the common case is
    // inline.
    int Color(COLORREF colour) {
        const int found = Listed(all_, colour);
        return found >= 0 ? found : ColorSlow(colour);
    }
    int Flesh(COLORREF colour) {
        const int found = Listed(flesh_, colour);
        return found >= 0 ? found : FleshSlow(colour);
    }
    int Gray(COLORREF colour) const;

    // Whether the tables could be had, and the list entries handed out so far (tests, benchmarks).
    bool Indexed() const { return base_ != nullptr; }
    std::uint32_t ListEntries() const { return all_.listed + flesh_.listed; }

    // Four entries side by side: red | green << 16, and blue | 1-based key index << 16.
    struct Chunk {
        std::uint32_t rg[4];
        std::uint32_t bi[4];
    };
    // The 1-based index of the nearest of n entries, lowest index on ties; 0 when n is 0.
    static int Scan(const Chunk* chunks, int n, COLORREF colour);

    static constexpr int kFineShift = 3; // boxes of 8 levels a side
    // List lengths and key indices take 12 bits: a test key never holds more entries than a cell
    // value names.
    static constexpr int kIndexBits = 12;
    static constexpr std::uint32_t kIndexMask = (1u << kIndexBits) - 1;
    static constexpr std::uint32_t kScanAll = 0xFFFFFFFF;

private:
    // The entries of one search (all entries with state != 0, or those also flesh flagged), its
    // box tables and the pool their lists are taken from. A list's last chunk is filled up with
    // copies of its last entry, which change no answer.
    struct Subset {
        const Chunk* entries = nullptr;
        int n = 0;
        // Per box: 0 not listed yet, kScanAll to scan every entry, the entry << 12 | 1 when one
        // entry owns the box, else first chunk << 12 | length. None for a handful of entries.
        std::uint32_t* fine = nullptr;
        std::uint32_t* coarse = nullptr;
        Chunk* pool = nullptr;
        std::uint32_t used = 0, capacity = 0; // chunks
        std::uint32_t listed = 0;             // entries
    };

    static std::uint32_t FineBox(COLORREF c) {
        constexpr int bits = 8 - kFineShift;
        return ((c & 0xFF) >> kFineShift) << (2 * bits) | (((c >> 8) & 0xFF) >> kFineShift) << bits |
               ((c >> 16) & 0xFF) >> kFineShift;
    }
    // The answer from the colour's box list (or from the few entries), or -1 when the box has no
    // list yet, scans everything, or the subset is empty or was never made.
    static int Listed(const Subset& s, COLORREF colour) {
        if (!s.fine) return s.entries ? Scan(s.entries, s.n, colour) : -1;
        const std::uint32_t list = s.fine[FineBox(colour)];
        if (list == 0 || list == kScanAll) return -1;
        return FromList(s, list, colour);
    }
    static int FromList(const Subset& s, std::uint32_t list, COLORREF colour) {
        const int length = static_cast<int>(list & kIndexMask);
        if (length == 1) return static_cast<int>(list >> kIndexBits);
        return Scan(s.pool + (list >> kIndexBits), length, colour);
    }
    int ColorSlow(COLORREF colour);
    int FleshSlow(COLORREF colour);
    static int Find(Subset& s, COLORREF colour);
    static std::uint32_t List(Subset& s, const Chunk* from, int n, int shift, COLORREF corner);
    static std::uint32_t ListBox(Subset& s, COLORREF colour);

    const KEYENTRY* key_ = nullptr;
    int count_ = 0;
    std::uint32_t block_ = 0;
    std::uint8_t* base_ = nullptr;
    const std::uint16_t* grey_ = nullptr;
    Subset all_, flesh_;
};

inline int TestKeySearch::Scan(const Chunk* chunks, int n, COLORREF colour) {
    if (n <= 0) return 0;
    const int r = colour & 0xFF, g = (colour >> 8) & 0xFF, b = (colour >> 16) & 0xFF;
    // The distance and the index in one word: the smallest word is the nearest entry and, among
    // equally near ones, the lowest index (a distance takes at most 18 bits).
#if defined(__SSE2__)
    // Per lane: (red, green) and (blue, index) differences as 16-bit pairs; the index half is
    // masked out of the blue product.
    const __m128i qrg = _mm_set1_epi32(r | g << 16), qb = _mm_set1_epi32(b);
    const __m128i low = _mm_set1_epi32(0xFFFF);
    auto min32 = [](__m128i v, __m128i w) {
        const __m128i less = _mm_cmplt_epi32(w, v);
        return _mm_or_si128(_mm_and_si128(less, w), _mm_andnot_si128(less, v));
    };
    auto words = [&](const Chunk& chunk) {
        const __m128i rg = _mm_loadu_si128(reinterpret_cast<const __m128i*>(chunk.rg));
        const __m128i bi = _mm_loadu_si128(reinterpret_cast<const __m128i*>(chunk.bi));
        const __m128i drg = _mm_sub_epi16(rg, qrg), db = _mm_sub_epi16(bi, qb);
        const __m128i d = _mm_add_epi32(_mm_madd_epi16(drg, drg), _mm_madd_epi16(db, _mm_and_si128(db, low)));
        return _mm_or_si128(_mm_slli_epi32(d, kIndexBits), _mm_srli_epi32(bi, 16));
    };
    // Most lists fit one chunk.
    __m128i best = words(chunks[0]);
    for (int c = 1, end = (n + 3) / 4; c < end; ++c) best = min32(best, words(chunks[c]));
    best = min32(best, _mm_shuffle_epi32(best, _MM_SHUFFLE(1, 0, 3, 2)));
    best = min32(best, _mm_shuffle_epi32(best, _MM_SHUFFLE(2, 3, 0, 1)));
    return static_cast<int>(static_cast<std::uint32_t>(_mm_cvtsi128_si32(best)) & kIndexMask);
#else
    std::uint32_t best = 0xFFFFFFFF;
    for (int i = 0; i < n; ++i) {
        const std::uint32_t rg = chunks[i / 4].rg[i % 4], bi = chunks[i / 4].bi[i % 4];
        const int dr = int(rg & 0xFFFF) - r, dg = int(rg >> 16) - g, db = int(bi & 0xFFFF) - b;
        const auto d = static_cast<std::uint32_t>(dr * dr + dg * dg + db * db);
        best = std::min(best, d << kIndexBits | bi >> 16);
    }
    return static_cast<int>(best & kIndexMask);
#endif
}
