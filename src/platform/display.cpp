#include "platform/display.h"

#include <cmath>

namespace {

constexpr DisplayMetrics kDefaultMetrics{1920, 1080, 508.0, 285.75};
DisplayMetrics gMetrics = kDefaultMetrics;

bool PositiveFinite(double v) {
    return std::isfinite(v) && v > 0;
}

} // namespace

const DisplayMetrics& GetDisplayMetrics() {
    return gMetrics;
}

bool SetDisplayMetrics(const DisplayMetrics& metrics) {
    if (metrics.horzRes <= 0 || metrics.vertRes <= 0 || !PositiveFinite(metrics.horzSizeMm) ||
        !PositiveFinite(metrics.vertSizeMm))
        return false;
    gMetrics = metrics;
    return true;
}

bool SetDisplayDpi(double dpiX, double dpiY) {
    if (!PositiveFinite(dpiX) || !PositiveFinite(dpiY)) return false;
    DisplayMetrics m = gMetrics;
    m.horzSizeMm = m.horzRes * 25.4 / dpiX;
    m.vertSizeMm = m.vertRes * 25.4 / dpiY;
    return SetDisplayMetrics(m);
}

void ResetDisplayMetrics() {
    gMetrics = kDefaultMetrics;
}

double GetDisplayDpiX() {
    return gMetrics.horzRes * 254.0 / (gMetrics.horzSizeMm * 10.0);
}

double GetDisplayDpiY() {
    return gMetrics.vertRes * 254.0 / (gMetrics.vertSizeMm * 10.0);
}
