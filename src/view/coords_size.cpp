#include "view/coords_size.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/display.h"
#include "platform/settings.h"
#include "view/coords.h"

namespace {

constexpr double kMaxCell = 64.0;
constexpr double kMmPerInch = 25.404;
constexpr double kDefaultCount = 55.109432;

double Count(float c) {
    return std::isfinite(c) && c > 0 ? c : kDefaultCount;
}

// Horizontal over vertical material count.
double FabricRatio(const TWCHEADER* h) {
    return Count(h->fCountX) / Count(h->fCountY);
}

double Sane(double v, double fallback) {
    return std::isfinite(v) && v > 0 ? v : fallback;
}

// Doubles out of float range would be undefined as floats.
float ToFloat(double v) {
    if (std::isnan(v)) return std::numeric_limits<float>::quiet_NaN();
    return static_cast<float>(
        std::clamp<double>(v, -std::numeric_limits<float>::max(), std::numeric_limits<float>::max()));
}

void ViewHooksChanged() {
    if (GetViewHooks().viewChanged) GetViewHooks().viewChanged();
}

int RememberedIndex(int code) {
    switch (code) {
    case kViewSize17:
        return 0;
    case kViewSize10:
        return 1;
    case kViewSizeTrue:
        return 2;
    case kViewSizeFitWidth:
        return 3;
    case kViewSizeFitHeight:
        return 4;
    default:
        return -1;
    }
}

bool IsFitView(int code) {
    return code == kViewSizeFit || code == kViewSizeFull;
}

// Whole visible cells at the current size.
std::int64_t VisibleCells(std::int32_t pixels, float cell) {
    double v = std::floor(std::max(0, pixels) / Sane(cell, 1.0));
    return static_cast<std::int64_t>(std::min(v, 1e9));
}

} // namespace

bool ConstrainXY(const TWCHEADER* h, float* cw, float* ch) {
    double w = h && h->wWidth ? h->wWidth : 1;
    double hh = h && h->wHeight ? h->wHeight : 1;
    double minX = 10.0 / w, minY = 10.0 / hh;
    double x = Sane(*cw, minX), y = Sane(*ch, minY);
    double ratio = x / y;
    x = std::clamp(x, minX, kMaxCell);
    y = std::clamp(y, minY, kMaxCell);
    x = std::clamp(y * ratio, minX, kMaxCell);
    y = std::clamp(x / ratio, minY, kMaxCell);
    *cw = ToFloat(x);
    *ch = ToFloat(y);
    return std::fabs(x / y - ratio) <= 0.01;
}

int GetGridSize(const TWCHEADER* h, int viewSize, float* cw, float* ch) {
    if (!h || h->wWidth == 0 || h->wHeight == 0) {
        *cw = *ch = 17.0f;
        return 0;
    }
    double resX = GetDisplayDpiX(), resY = GetDisplayDpiY();
    double a = FabricRatio(h);
    double W = h->wWidth, H = h->wHeight;
    double x = ViewSettings.fCellWidth, y = ViewSettings.fCellHeight;
    switch (viewSize) {
    case kViewSize17:
    case kViewSize10:
        x = y = viewSize == kViewSize17 ? 17.0 : 10.0;
        if (a < 1) x /= a;
        if (a > 1) y *= a;
        break;
    case kViewSizeTrue: {
        long screenWidth = GetIniInt(kUserIni, kDefaultsSection, "Screen Width", 0);
        if (screenWidth > 0) {
            double scale = GetDisplayMetrics().horzSizeMm / static_cast<double>(screenWidth);
            resX *= scale;
            resY *= scale;
        }
        x = resX / (Count(h->fCountX) * kMmPerInch * 0.01);
        y = resY / (Count(h->fCountY) * kMmPerInch * 0.01);
        break;
    }
    case kViewSizeFit:
    case kViewSizeFull:
    case kViewSizeFitWidth:
    case kViewSizeFitHeight: {
        bool full = viewSize == kViewSizeFull;
        double wp = (full ? ChartWindow.fullWidth : ChartWindow.width) - 1.0;
        double hp = (full ? ChartWindow.fullHeight : ChartWindow.height) - 1.0;
        double m;
        if (viewSize == kViewSizeFitWidth) {
            m = wp / (W * resX) * a;
        } else if (viewSize == kViewSizeFitHeight) {
            m = hp / (H * resY);
        } else {
            double byWidth = a * wp / (resX * W);
            m = hp / (H * resY) > byWidth ? byWidth : hp / (resY * H);
        }
        x = m * resX / a;
        y = m * resY;
        break;
    }
    default:
        break;
    }
    *cw = ToFloat(x);
    *ch = ToFloat(y);
    ConstrainXY(h, cw, ch);
    return 1;
}

int GetGridSizeZoom(float ratio, int cols, int rows, float* cw, float* ch) {
    if (!std::isfinite(ratio) || ratio <= 0 || cols <= 0 || rows <= 0) return 0;
    double w = ChartWindow.width - 4.0, hp = ChartWindow.height - 4.0;
    if (w <= 0 || hp <= 0) return 0;
    double x = std::min(w / cols, (hp / rows) / ratio);
    *cw = ToFloat(x);
    *ch = ToFloat(ratio * x);
    return 1;
}

void GetGridPosZoom(const TWCHEADER* h, float cw, float ch, int mode, std::int32_t bx, std::int32_t by,
                    POINT32* origin) {
    double W = h ? h->wWidth : 0, H = h ? h->wHeight : 0;
    double x, y;
    switch (mode) {
    case kPosTopLeft:
        x = 0, y = 0;
        break;
    case kPosBottomLeft:
        x = 0, y = 2 * H;
        break;
    case kPosBottomRight:
        x = 2 * W, y = 2 * H;
        break;
    case kPosTopRight:
        x = 2 * W, y = 0;
        break;
    case kPosPoint:
        x = std::clamp<double>(bx, 0, 2 * W);
        y = std::clamp<double>(by, 0, 2 * H);
        break;
    default:
        x = W, y = H;
        break;
    }
    double cx = Sane(cw, 1.0), cy = Sane(ch, 1.0);
    // Where the chart does not fit, a scroll bar's width is lost to the view that way.
    double width = ChartWindow.width, height = ChartWindow.height;
    if (W * cx > width) width -= ChartWindow.scrollBarWidth;
    if (H * cy > height) height -= ChartWindow.scrollBarHeight;
    double cols = std::max(0.0, width) / cx, rows = std::max(0.0, height) / cy;
    auto pos = [](double target, double visible, double side) {
        if (target + visible < 2 * side) return std::floor(std::max(0.0, target / 2 - visible / 2) + 0.5);
        return std::ceil(std::max(0.0, side - visible));
    };
    origin->x = TruncToInt32(pos(x, cols, W));
    origin->y = TruncToInt32(pos(y, rows, H));
}

void twViewZoomPt(const TWCHEADER* h, std::int32_t bx, std::int32_t by, int direction) {
    if (direction == 0 || !h) return;
    double f = direction > 0 ? std::sqrt(2.0) : 1.0 / std::sqrt(2.0);
    float x = ToFloat(ViewSettings.fCellWidth * f);
    float y = ToFloat(ViewSettings.fCellHeight * f);
    float w17, h17, w10, h10;
    GetGridSize(h, kViewSize17, &w17, &h17);
    GetGridSize(h, kViewSize10, &w10, &h10);
    int code = 0;
    if (y > 0.9 * h17 && y < 1.2 * h17) code = kViewSize17;
    if (y > 0.8 * h10 && y < 1.1 * h10) code = kViewSize10;
    ViewSettings.fCellWidth = x;
    ViewSettings.fCellHeight = y;
    GetGridSize(h, code, &x, &y);
    ViewSettings.fCellWidth = x;
    ViewSettings.fCellHeight = y;
    ViewSettings.wViewSize = static_cast<std::uint16_t>(code);
    POINT32 origin;
    GetGridPosZoom(h, x, y, kPosPoint, bx, by, &origin);
    ViewSettings.nOriginX = origin.x;
    ViewSettings.nOriginY = origin.y;
    ViewHooksChanged();
}

void twViewZoom(const TWCHEADER* h, int direction) {
    if (direction == 0 || !h) return;
    POINT32 b;
    ClientPtToBackstitchPt(h, {ChartWindow.width, ChartWindow.height}, &b);
    twViewZoomPt(h, b.x, b.y, direction);
}

POINT32 OriginToCenter(const TWCHEADER* h) {
    std::int64_t W = h ? h->wWidth : 0, H = h ? h->wHeight : 0;
    std::int64_t x = ViewSettings.nOriginX + VisibleCells(ChartWindow.width, ViewSettings.fCellWidth) / 2;
    std::int64_t y = ViewSettings.nOriginY + VisibleCells(ChartWindow.height, ViewSettings.fCellHeight) / 2;
    return {static_cast<std::int32_t>(std::clamp<std::int64_t>(x, 0, W)),
            static_cast<std::int32_t>(std::clamp<std::int64_t>(y, 0, H))};
}

POINT32 CenterToOrigin(const TWCHEADER* h, POINT32 centre) {
    std::int64_t W = h ? h->wWidth : 0, H = h ? h->wHeight : 0;
    std::int64_t vc = VisibleCells(ChartWindow.width, ViewSettings.fCellWidth);
    std::int64_t vr = VisibleCells(ChartWindow.height, ViewSettings.fCellHeight);
    std::int64_t x = std::min<std::int64_t>(centre.x - vc / 2, W - vc);
    std::int64_t y = std::min<std::int64_t>(centre.y - vr / 2, H - vr);
    return {static_cast<std::int32_t>(std::clamp<std::int64_t>(x, 0, W)),
            static_cast<std::int32_t>(std::clamp<std::int64_t>(y, 0, H))};
}

int SetEditViewSize(const TWCHEADER* h, int code) {
    int old = ViewSettings.wViewSize;
    if (code == old && code != kViewSizeTrue && code != kViewSizeFull) return 0;
    if (code < 0 || code > 0xFFFF) return 0;
    POINT32 current{ViewSettings.nOriginX, ViewSettings.nOriginY};
    if (int i = RememberedIndex(old); i >= 0) ViewSettings.ptSavedOrigin[i] = current;
    if (code == kViewSizeFull && old != kViewSizeFull) {
        ViewSettings.ptFullOrigin = current;
        ViewSettings.fFullCellWidth = ViewSettings.fCellWidth;
        ViewSettings.fFullCellHeight = ViewSettings.fCellHeight;
    }
    POINT32 centre = OriginToCenter(h);
    float cw, ch;
    GetGridSize(h, code, &cw, &ch);
    ViewSettings.fCellWidth = cw;
    ViewSettings.fCellHeight = ch;
    ViewSettings.wViewSize = static_cast<std::uint16_t>(code);
    POINT32 origin{0, 0};
    if (IsFitView(code)) {
        origin = {0, 0};
    } else if (int i = RememberedIndex(code); i >= 0 && IsFitView(old)) {
        origin = ViewSettings.ptSavedOrigin[i];
    } else {
        origin = CenterToOrigin(h, centre);
    }
    ViewSettings.nOriginX = origin.x;
    ViewSettings.nOriginY = origin.y;
    ViewHooksChanged();
    return 1;
}

int SetEditViewType(int type) {
    if (type < 0 || type > 0xFF || type == ViewSettings.cViewType) return 0;
    ViewSettings.cViewType = static_cast<std::uint8_t>(type);
    ViewHooksChanged();
    if (GetViewHooks().viewTypeChanged) GetViewHooks().viewTypeChanged();
    return 1;
}
