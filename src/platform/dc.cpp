#include "platform/dc.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <new>
#include <utility>

#include "platform/raster_dc.h"

int DcRound(double v) {
    if (std::isnan(v)) return 0;
    if (v >= static_cast<double>(INT_MAX)) return INT_MAX;
    if (v <= static_cast<double>(INT_MIN)) return INT_MIN;
    return static_cast<int>(std::lround(v));
}

Bitmap32 MakeHatchBitmap(int hatch, COLORREF colour, COLORREF background) {
    if (hatch < HS_HORIZONTAL || hatch > HS_DIAGCROSS) return Bitmap32();
    Bitmap32 bmp = Bitmap32::Create(8, 8, background);
    if (bmp.IsNull()) return bmp;
    for (int i = 0; i < 8; ++i) {
        if (hatch == HS_HORIZONTAL || hatch == HS_CROSS) bmp.SetPixel(i, 0, colour);
        if (hatch == HS_VERTICAL || hatch == HS_CROSS) bmp.SetPixel(0, i, colour);
        if (hatch == HS_FDIAGONAL || hatch == HS_DIAGCROSS) bmp.SetPixel(i, i, colour);
        if (hatch == HS_BDIAGONAL || hatch == HS_DIAGCROSS) bmp.SetPixel(7 - i, i, colour);
    }
    return bmp;
}

DC::~DC() = default;

Pen DC::SetPen(const Pen& pen) {
    Pen old = state_.pen;
    state_.pen = pen;
    return old;
}

Brush DC::SetBrush(const Brush& brush) {
    Brush old = state_.brush;
    state_.brush = brush;
    return old;
}

Font DC::SetFont(const Font& font) {
    Font old = state_.font;
    state_.font = font;
    return old;
}

COLORREF DC::SetTextColor(COLORREF c) {
    return std::exchange(state_.textColour, c & 0xFFFFFF);
}

COLORREF DC::SetBkColor(COLORREF c) {
    return std::exchange(state_.bkColour, c & 0xFFFFFF);
}

int DC::SetBkMode(int mode) {
    if (mode != TRANSPARENT && mode != OPAQUE) return 0;
    return std::exchange(state_.bkMode, mode);
}

int DC::SetROP2(int mode) {
    if (mode < R2_BLACK || mode > R2_WHITE) return 0;
    return std::exchange(state_.rop2, mode);
}

unsigned DC::SetTextAlign(unsigned align) {
    return std::exchange(state_.textAlign, align & (kTaHorzMask | kTaVertMask));
}

int DC::SetPolyFillMode(int mode) {
    if (mode != ALTERNATE && mode != WINDING) return 0;
    return std::exchange(state_.polyFillMode, mode);
}

// ---- mapping ----------------------------------------------------------------------------------------

int DC::SetMapMode(int mode) {
    if (mode != MM_TEXT && mode != MM_ANISOTROPIC) return 0;
    const int old = std::exchange(state_.mapMode, mode);
    StateChanged();
    return old;
}

DcPoint DC::SetWindowOrg(int x, int y) {
    const DcPoint old = std::exchange(state_.windowOrg, DcPoint{x, y});
    StateChanged();
    return old;
}

DcPoint DC::SetViewportOrg(int x, int y) {
    const DcPoint old = std::exchange(state_.viewportOrg, DcPoint{x, y});
    StateChanged();
    return old;
}

bool DC::SetWindowExt(int cx, int cy) {
    if (cx == 0 || cy == 0) return false;
    state_.windowExt = {cx, cy};
    StateChanged();
    return true;
}

bool DC::SetViewportExt(int cx, int cy) {
    if (cx == 0 || cy == 0) return false;
    state_.viewportExt = {cx, cy};
    StateChanged();
    return true;
}

double DC::ScaleX() const {
    if (state_.mapMode != MM_ANISOTROPIC) return 1.0;
    return static_cast<double>(state_.viewportExt.cx) / state_.windowExt.cx;
}

double DC::ScaleY() const {
    if (state_.mapMode != MM_ANISOTROPIC) return 1.0;
    return static_cast<double>(state_.viewportExt.cy) / state_.windowExt.cy;
}

double DC::MapX(double x) const {
    return (x - state_.windowOrg.x) * ScaleX() + state_.viewportOrg.x;
}

double DC::MapY(double y) const {
    return (y - state_.windowOrg.y) * ScaleY() + state_.viewportOrg.y;
}

DcPoint DC::LPtoDP(DcPoint p) const {
    return {DcRound(MapX(p.x)), DcRound(MapY(p.y))};
}

DcPoint DC::DPtoLP(DcPoint p) const {
    return {DcRound((p.x - static_cast<double>(state_.viewportOrg.x)) / ScaleX() + state_.windowOrg.x),
            DcRound((p.y - static_cast<double>(state_.viewportOrg.y)) / ScaleY() + state_.windowOrg.y)};
}

DcRect MapRectToDevice(const DC& dc, const DcRect& r) {
    const DcPoint a = dc.LPtoDP({r.left, r.top}), b = dc.LPtoDP({r.right, r.bottom});
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

// ---- clipping and saved states ------------------------------------------------------------------------

bool DC::IntersectClipRect(const DcRect& r) {
    DcRect d = MapRectToDevice(*this, r);
    if (state_.clipped) {
        d.left = std::max(d.left, state_.clip.left);
        d.top = std::max(d.top, state_.clip.top);
        d.right = std::min(d.right, state_.clip.right);
        d.bottom = std::min(d.bottom, state_.clip.bottom);
    }
    if (d.IsEmpty()) d = {0, 0, 0, 0};
    state_.clipped = true;
    state_.clip = d;
    StateChanged();
    return !d.IsEmpty();
}

void DC::SelectClipRect(const DcRect* r) {
    state_.clipped = false;
    if (r) {
        IntersectClipRect(*r);
        return;
    }
    StateChanged();
}

bool DC::GetClipBox(DcRect* r) const {
    // The clip never reaches past the device's surface.
    const DeviceCaps caps = GetDeviceCaps();
    DcRect d{0, 0, caps.horzRes, caps.vertRes};
    if (state_.clipped) {
        d.left = std::max(d.left, state_.clip.left), d.top = std::max(d.top, state_.clip.top);
        d.right = std::min(d.right, state_.clip.right), d.bottom = std::min(d.bottom, state_.clip.bottom);
        if (d.IsEmpty()) d = {0, 0, 0, 0};
    }
    if (r) {
        const DcPoint a = DPtoLP({d.left, d.top}), b = DPtoLP({d.right, d.bottom});
        *r = {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
    }
    return state_.clipped;
}

int DC::SaveDC() {
    saved_.push_back(state_);
    return static_cast<int>(saved_.size());
}

bool DC::RestoreDC(int level) {
    const long depth = static_cast<long>(saved_.size());
    const long index = level < 0 ? depth + level : static_cast<long>(level) - 1;
    if (level == 0 || index < 0 || index >= depth) return false;
    state_ = saved_[static_cast<std::size_t>(index)];
    saved_.resize(static_cast<std::size_t>(index));
    StateChanged();
    return true;
}

// ---- shapes and text built from the primitives -----------------------------------------------------

DcPoint DC::MoveTo(int x, int y) {
    return std::exchange(state_.current, DcPoint{x, y});
}

bool DC::FrameRect(const DcRect& r, const Brush& brush) {
    if (r.IsEmpty()) return true;
    bool ok = FillRect({r.left, r.top, r.right, r.top + 1}, brush);
    if (r.Height() > 1) ok = FillRect({r.left, r.bottom - 1, r.right, r.bottom}, brush) && ok;
    if (r.Height() > 2) {
        ok = FillRect({r.left, r.top + 1, r.left + 1, r.bottom - 1}, brush) && ok;
        if (r.Width() > 1) ok = FillRect({r.right - 1, r.top + 1, r.right, r.bottom - 1}, brush) && ok;
    }
    return ok;
}

bool DC::InvertRect(const DcRect& r) {
    // Cut to the visible area first: a width and height cannot span the whole int range.
    DcRect box, c = r;
    GetClipBox(&box);
    c.left = std::max(c.left, box.left), c.top = std::max(c.top, box.top);
    c.right = std::min(c.right, box.right), c.bottom = std::min(c.bottom, box.bottom);
    if (c.IsEmpty()) return true;
    return PatBlt(c.left, c.top, c.Width(), c.Height(), DSTINVERT);
}

bool DC::ExtTextOut(int x, int y, unsigned options, const DcRect* rect, std::string_view text) {
    bool ok = true;
    if (rect && (options & ETO_OPAQUE)) ok = FillRect(*rect, Brush::Solid(state_.bkColour));
    if (rect && (options & ETO_CLIPPED)) {
        const int level = SaveDC();
        IntersectClipRect(*rect);
        ok = TextOut(x, y, text) && ok;
        RestoreDC(level);
        return ok;
    }
    return TextOut(x, y, text) && ok;
}

int DC::DrawText(std::string_view text, const DcRect& r, unsigned format) {
    const DcSize size = GetTextExtent(text);
    long long x = r.left, y = r.top;
    if (format & DT_RIGHT)
        x = static_cast<long long>(r.right) - size.cx;
    else if (format & DT_CENTER)
        x = (static_cast<long long>(r.left) + r.right - size.cx) / 2;
    if (format & DT_BOTTOM)
        y = static_cast<long long>(r.bottom) - size.cy;
    else if (format & DT_VCENTER)
        y = (static_cast<long long>(r.top) + r.bottom - size.cy) / 2;
    const int level = SaveDC();
    SetTextAlign(TA_LEFT | TA_TOP);
    if (!(format & DT_NOCLIP)) IntersectClipRect(r);
    TextOut(static_cast<int>(std::clamp<long long>(x, INT_MIN, INT_MAX)),
            static_cast<int>(std::clamp<long long>(y, INT_MIN, INT_MAX)), text);
    RestoreDC(level);
    return size.cy;
}

// ---- memory device contexts ----------------------------------------------------------------------------

namespace {
BitmapDCFactory g_factory = nullptr;
}

void SetBitmapDCFactory(BitmapDCFactory factory) {
    g_factory = factory;
}

std::unique_ptr<DC> CreateBitmapDC(Bitmap32& bmp) {
    if (bmp.IsNull()) return nullptr;
    if (g_factory) return g_factory(bmp);
    try {
        return std::make_unique<RasterDC>(bmp);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
