// Error diffusion: the dithered colour of a cell and the Floyd–Steinberg spreading of its error.
#include <algorithm>
#include <cstring>

#include "convert/autoconvert.h"
#include "convert/colour.h"

namespace {

enum { kRed, kGreen, kBlue, kGrey };

int Clamp255(int v) {
    return std::clamp(v, 0, 255);
}

int TopByte(COLORREF c) {
    return static_cast<int>(c >> 24);
}

} // namespace

COLORREF GetColorWithDither(COLORREF colour, const DitherAcc* acc, int strength) {
    if (strength == 0 || !acc) return colour;
    const int r = Clamp255(GetRValue(colour) + acc->v[kRed] * strength / 100);
    const int g = Clamp255(GetGValue(colour) + acc->v[kGreen] * strength / 100);
    const int b = Clamp255(GetBValue(colour) + acc->v[kBlue] * strength / 100);
    return RGB(r, g, b);
}

COLORREF GetGreyWithDither(COLORREF colour, const DitherAcc* acc, int strength) {
    int v = COLORREFtoGREY(colour);
    if (strength != 0 && acc) v += acc->v[kGrey] * strength / 100;
    v = Clamp255(v);
    return RGB(v, v, v);
}

// ---- the accumulator rows ------------------------------------------------------------------------

DitherRows::~DitherRows() {
    if (block_) {
        if (acc_) GlobalUnlock(block_);
        GlobalFree(block_);
    }
}

bool DitherRows::Alloc(const BORD& rect) {
    rect_ = rect;
    width_ = std::max(0, rect.right - rect.left);
    block_ = GlobalAlloc(GHND, sizeof(DitherAcc) * 2 * static_cast<std::size_t>(std::max(1, width_)));
    if (!block_) return false;
    acc_ = static_cast<DitherAcc*>(GlobalLock(block_));
    return acc_ != nullptr;
}

DitherAcc* DitherRows::At(int x, int y) const {
    return acc_ + static_cast<std::size_t>((y - rect_.top) & 1) * width_ + (x - rect_.left);
}

void DitherRows::StartRow(int y) {
    // Row y + 1 takes the slot row y - 1 had; nothing reads that row any more.
    std::memset(static_cast<void*>(acc_ + static_cast<std::size_t>((y + 1 - rect_.top) & 1) * width_), 0,
                sizeof(DitherAcc) * static_cast<std::size_t>(width_));
}

int DitherError(COLORREF wanted, COLORREF chosen, DitherRows& buffer, const BORD& rect, int x, int y) {
    if (wanted == chosen) return 0;
    const int dR = GetRValue(wanted) - GetRValue(chosen), dG = GetGValue(wanted) - GetGValue(chosen);
    const int dB = GetBValue(wanted) - GetBValue(chosen), dY = TopByte(wanted) - TopByte(chosen);
    // Channel by channel: a difference array read back as a vector stalls on every call.
    auto spread = [&](int cx, int cy, int weight) {
        DitherAcc* a = buffer.At(cx, cy);
        a->v[kRed] += dR * weight / 16;
        a->v[kGreen] += dG * weight / 16;
        a->v[kBlue] += dB * weight / 16;
        a->v[kGrey] += dY * weight / 16;
    };
    const bool right = x + 1 < rect.right, below = y + 1 < rect.bottom;
    if (right) spread(x + 1, y, 7);
    if (x - 1 >= rect.left && below) spread(x - 1, y + 1, 3);
    if (below) spread(x, y + 1, 5);
    if (right && below) spread(x + 1, y + 1, 1);
    return 1;
}
