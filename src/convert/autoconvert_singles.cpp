// Single-stitch culling: a lone stitch takes the thread of its nearest-coloured neighbour.
#include <algorithm>

#include "convert/autoconvert.h"
#include "convert/colour.h"
#include "threads/key.h"

namespace {

// The stitch grid with its bounds, locked for one visit.
class Grid {
public:
    explicit Grid(const TWCHEADER* h) : h_(h), lock_(h->hStitches) {
        cells_ = std::min(lock_.count(), static_cast<std::size_t>(h->wWidth) * h->wHeight);
    }
    bool Inside(int x, int y) const {
        return x >= 0 && y >= 0 && x < h_->wWidth && y < h_->wHeight && Index(x, y) < cells_;
    }
    std::uint16_t Get(int x, int y) const { return lock_[Index(x, y)]; }
    void Set(int x, int y, std::uint16_t v) { lock_[Index(x, y)] = v; }

private:
    std::size_t Index(int x, int y) const {
        return static_cast<std::size_t>(x) * h_->wHeight + static_cast<std::size_t>(y);
    }
    const TWCHEADER* h_;
    GlobalLockGuard<std::uint16_t> lock_;
    std::size_t cells_ = 0;
};

bool IsStitch(std::uint16_t s) {
    return s != 0 && s != kCellPartial;
}

bool IsSingle(const Grid& g, int x, int y) {
    const std::uint16_t s = g.Get(x, y);
    if (!IsStitch(s)) return false;
    for (int nx = x - 1; nx <= x + 1; ++nx)
        for (int ny = y - 1; ny <= y + 1; ++ny)
            if ((nx != x || ny != y) && g.Inside(nx, ny) && g.Get(nx, ny) == s) return false;
    return true;
}

// Colour of key entry k; a cell naming no entry (a damaged chart) has none.
bool EntryColour(const KEYENTRY* key, int keyCount, int k, COLORREF* colour) {
    if (k < 1 || k > keyCount) return false;
    *colour = key[k - 1].crColor;
    return true;
}

bool MergeSingle(const TWCHEADER* h, Grid& g, int x, int y, int cullSingles, int cullFleshSingles,
                 int fleshColor) {
    const std::uint16_t s = g.Get(x, y);
    const int k = s & kCellKeyMask;
    const int keyCount = GetKeyCount(h);
    GlobalLockGuard<const KEYENTRY> key(h->hKey);
    COLORREF colour;
    if (!key || !EntryColour(key.get(), keyCount, k, &colour)) return false;
    const bool flesh = IsFleshTone(fleshColor, colour);
    if (!((flesh && cullFleshSingles != 0) || (!flesh && cullSingles != 0))) return false;
    std::uint32_t best = kTkNoDistance;
    std::uint16_t word = static_cast<std::uint16_t>(k);
    for (int nx = x - 1; nx <= x + 1; ++nx)
        for (int ny = y - 1; ny <= y + 1; ++ny) {
            if ((nx == x && ny == y) || !g.Inside(nx, ny)) continue;
            const std::uint16_t n = g.Get(nx, ny);
            COLORREF c;
            if (!IsStitch(n) || !EntryColour(key.get(), keyCount, n & kCellKeyMask, &c)) continue;
            const std::uint32_t d = GetColorDifference(c, colour);
            if (d < best) {
                best = d;
                word = n;
            }
        }
    g.Set(x, y, word);
    return true;
}

} // namespace

bool IsSingleStitch(const TWCHEADER* h, int x, int y) {
    Grid g(h);
    return g.Inside(x, y) && IsSingle(g, x, y);
}

bool twMergeSingleStitch(TWCHEADER* h, int x, int y, int cullSingles, int cullFleshSingles, int fleshColor) {
    Grid g(h);
    return g.Inside(x, y) && MergeSingle(h, g, x, y, cullSingles, cullFleshSingles, fleshColor);
}

bool twCullSingleStitchesFlesh(TWCHEADER* h, const BORD& rect, int cullSingles, int cullFleshSingles,
                               int fleshColor) {
    if (cullSingles == 0 && (cullFleshSingles == 0 || fleshColor == 0)) return false;
    Grid g(h);
    const int right = std::min<int>(rect.right, h->wWidth), bottom = std::min<int>(rect.bottom, h->wHeight);
    for (int x = 0; x < right; ++x)
        for (int y = 0; y < bottom; ++y)
            if (g.Inside(x, y) && IsSingle(g, x, y))
                MergeSingle(h, g, x, y, cullSingles, cullFleshSingles, fleshColor);
    return true;
}
