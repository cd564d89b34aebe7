// Flesh tones: the hue, saturation and lightness ranges of the six flesh settings.
#include "convert/autoconvert.h"
#include "convert/colour.h"

namespace {

struct FleshRange {
    float hueWrap, hueLow; // H >= hueWrap or H <= hueLow
    float satLow, satHigh;
    float lightLow, lightHigh;
};
constexpr FleshRange kFleshRanges[] = {
    {350, 25, 20, 70, 45, 95}, // 1
    {355, 25, 15, 70, 40, 85}, // 2
    {340, 15, 15, 60, 30, 85}, // 3
    {360, 25, 15, 65, 25, 85}, // 4
    {350, 25, 15, 65, 15, 85}, // 5
    {350, 25, 15, 65, 15, 85}, // 6
};

} // namespace

bool IsFleshTone(int fleshColor, COLORREF colour) {
    if (fleshColor < 1 || fleshColor > 6) return false;
    const FleshRange& r = kFleshRanges[fleshColor - 1];
    float h = 0, s = 0, l = 0;
    if (!csRGBtoHSL(static_cast<float>(GetRValue(colour)), static_cast<float>(GetGValue(colour)),
                    static_cast<float>(GetBValue(colour)), &h, &s, &l))
        return false;
    return (h >= r.hueWrap || h <= r.hueLow) && s >= r.satLow && s <= r.satHigh && l >= r.lightLow &&
           l <= r.lightHigh;
}
