#include "convert/colour.h"

#include <algorithm>
#include <cmath>

#include "platform/messages.h"
#include "platform/settings.h"
#include "resources/library.h"

int wColorSystem = kCsRGB;

namespace {

constexpr float kPi = 3.1415927f;

// Range check with a report: NaN counts as outside.
bool Outside(float v, float lo, float hi) {
    return !(v >= lo && v <= hi);
}
float Clamp(float v, float lo, float hi) {
    return std::isnan(v) ? lo : std::clamp(v, lo, hi);
}

// Reports `check` and clamps when a channel lies outside 0..255; false when it did.
bool CheckRGB(float& R, float& G, float& B, unsigned check) {
    if (Outside(R, 0, 255) || Outside(G, 0, 255) || Outside(B, 0, 255)) {
        MB_Error(check);
        R = Clamp(R, 0, 255);
        G = Clamp(G, 0, 255);
        B = Clamp(B, 0, 255);
        return false;
    }
    return true;
}

} // namespace

int GetColorDifferencePercent(COLORREF a, COLORREF b) {
    return static_cast<int>(std::lround(100.0 * std::sqrt(GetColorDifference(a, b) / 195075.0)));
}

COLORREF MixCOLORREF(COLORREF a, COLORREF b) {
    return RGB((GetRValue(a) + GetRValue(b)) / 2, (GetGValue(a) + GetGValue(b)) / 2,
               (GetBValue(a) + GetBValue(b)) / 2);
}

int GetClosestKeyColor(const TWCHEADER* h, COLORREF colour) {
    if (!h || !h->nKey || !h->hKey) return 0;
    GlobalLockGuard<const KEYENTRY> key(h->hKey);
    std::size_t n = std::min<std::size_t>(h->nKey, key.count());
    std::uint32_t best = 2147483647u;
    int found = 0;
    for (std::size_t i = 0; i < n; ++i) {
        std::uint32_t d = GetColorDifference(key[i].crColor, colour);
        if (d < best) {
            best = d;
            found = static_cast<int>(i) + 1;
        }
    }
    return found;
}

int GetClosestKeyPos(const TWCHEADER* h, int entry) {
    if (!h || !h->nKey || !h->hKey) return 0;
    GlobalLockGuard<const KEYENTRY> key(h->hKey);
    std::size_t n = std::min<std::size_t>(h->nKey, key.count());
    if (entry < 1 || static_cast<std::size_t>(entry) > n) return 1;
    COLORREF colour = key[entry - 1].crColor;
    std::uint32_t best = 2147483647u;
    int found = 1;
    for (std::size_t i = 0; i < n; ++i) {
        if (static_cast<int>(i) + 1 == entry) continue;
        std::uint32_t d = GetColorDifference(key[i].crColor, colour);
        if (d < best) {
            best = d;
            found = static_cast<int>(i) + 1;
        }
    }
    return found;
}

bool csRGBtoHSL(float R, float G, float B, float* H, float* S, float* L) {
    CheckRGB(R, G, B, 23);
    if (Outside(*H, 0, 360) || Outside(*S, 0, 100) || Outside(*L, 0, 100)) {
        MB_Error(24);
        *H = Clamp(*H, 0, 360);
        *S = Clamp(*S, 0, 100);
        *L = Clamp(*L, 0, 100);
    }
    float r = R * 100.0f / 255.0f, g = G * 100.0f / 255.0f, b = B * 100.0f / 255.0f;
    if (Outside(r, 0, 100) || Outside(g, 0, 100) || Outside(b, 0, 100)) {
        MB_Error(25);
        return false;
    }
    float sorted[3] = {r, g, b};
    std::sort(sorted, sorted + 3);
    const float lo = sorted[0], mid = sorted[1], hi = sorted[2];
    float l = (hi + lo) / 2;
    float s = *S;
    if (!(l <= 0.001f || l >= 99.999f))
        s = l > 50 ? (hi - lo) * 100 / (200 - hi - lo) : (hi - lo) * 100 / (hi + lo);
    float f = (l > 0 && l < 100 && s > 0 && hi >= lo + 0.001f) ? (mid - lo) / (hi - lo) : 0;
    float h6 = f * 60;
    if (Outside(h6, 0, 60)) MB_Error(27);
    float hue = *H;
    if (!(l <= 0 || l >= 100 || s <= 0)) {
        if (r == g && g == b)
            hue = 0;
        else if (r >= g && g >= b)
            hue = h6;
        else if (g >= r && r >= b)
            hue = 120 - h6;
        else if (g >= b && b >= r)
            hue = 120 + h6;
        else if (b >= g && g >= r)
            hue = 240 - h6;
        else if (b >= r && r >= g)
            hue = 240 + h6;
        else
            hue = 360 - h6;
    }
    *H = Clamp(hue, 0, 360);
    *S = Clamp(s, 0, 100);
    *L = Clamp(l, 0, 100);
    return true;
}

bool csHSLtoRGB(float H, float S, float L, float* R, float* G, float* B) {
    if (Outside(H, 0, 360) || Outside(S, 0, 100) || Outside(L, 0, 100)) {
        MB_Error(21);
        H = Clamp(H, 0, 360);
        S = Clamp(S, 0, 100);
        L = Clamp(L, 0, 100);
    }
    float l = L / 100, s = S / 100;
    float g = std::fabs(2 * (H / 120 - std::round(H / 120)));
    float hi, lo;
    if (l > 0.5f) {
        hi = l + s - l * s;
        lo = l - s + l * s;
    } else {
        hi = l + l * s;
        lo = l - l * s;
    }
    float mid = lo + g * (hi - lo);
    float r, gr, b;
    if (H < 60)
        r = hi, gr = mid, b = lo;
    else if (H < 120)
        r = mid, gr = hi, b = lo;
    else if (H < 180)
        r = lo, gr = hi, b = mid;
    else if (H < 240)
        r = lo, gr = mid, b = hi;
    else if (H < 300)
        r = mid, gr = lo, b = hi;
    else
        r = hi, gr = lo, b = mid;
    *R = r * 255;
    *G = gr * 255;
    *B = b * 255;
    return true;
}

bool HSLtoCOLORREF(float H, float S, float L, COLORREF* colour) {
    float r, g, b;
    if (!csHSLtoRGB(H, S, L, &r, &g, &b)) return false;
    auto byte = [](float v) { return static_cast<int>(std::clamp<long>(std::lround(v), 0, 255)); };
    *colour = RGB(byte(r), byte(g), byte(b));
    return true;
}

bool csRGBtorgb(float R, float G, float B, float* r, float* g, float* b) {
    CheckRGB(R, G, B, 28);
    constexpr float k = 0.3921568627450981f;
    *r = R * k;
    *g = G * k;
    *b = B * k;
    return true;
}

bool csrgbtoRGB(float r, float g, float b, float* R, float* G, float* B) {
    if (Outside(r, 0, 100) || Outside(g, 0, 100) || Outside(b, 0, 100)) {
        MB_Error(33);
        r = Clamp(r, 0, 100);
        g = Clamp(g, 0, 100);
        b = Clamp(b, 0, 100);
    }
    *R = r * 2.55f;
    *G = g * 2.55f;
    *B = b * 2.55f;
    return true;
}

bool csRGBtoRGB(float R, float G, float B, float* r, float* g, float* b) {
    CheckRGB(R, G, B, 29);
    *r = R;
    *g = G;
    *b = B;
    return true;
}

bool csRGBtoCMYK(float R, float G, float B, float* C, float* M, float* Y, float* K) {
    CheckRGB(R, G, B, 34);
    float c = ((255 - R) * 20 + 25) / 51, m = ((255 - G) * 20 + 25) / 51, y = ((255 - B) * 20 + 25) / 51;
    float k = std::min({c, m, y});
    *C = c - k;
    *M = m - k;
    *Y = y - k;
    *K = k;
    return true;
}

bool csCMYKtoRGB(float C, float M, float Y, float K, float* R, float* G, float* B) {
    if (Outside(C, 0, 100) || Outside(M, 0, 100) || Outside(Y, 0, 100) || Outside(K, 0, 100)) {
        MB_Error(35);
        C = Clamp(C, 0, 100);
        M = Clamp(M, 0, 100);
        Y = Clamp(Y, 0, 100);
        K = Clamp(K, 0, 100);
    }
    auto one = [K](float x) { return std::min(255.0f, ((100 - std::min(100.0f, x + K)) * 51 + 10) * 0.05f); };
    *R = one(C);
    *G = one(M);
    *B = one(Y);
    return true;
}

namespace {

// sRGB to XYZ (0..100) with the D65 white.
void Xyz(float R, float G, float B, double* X, double* Y, double* Z) {
    auto lin = [](float c) {
        double v = c / 255.0;
        return 100.0 * (v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4));
    };
    double r = lin(R), g = lin(G), b = lin(B);
    *X = 0.4124564 * r + 0.3575761 * g + 0.1804375 * b;
    *Y = 0.2126729 * r + 0.7151522 * g + 0.0721750 * b;
    *Z = 0.0193339 * r + 0.1191920 * g + 0.9503041 * b;
}
constexpr double kWhiteX = 95.047, kWhiteY = 100.0, kWhiteZ = 108.883;

} // namespace

bool csRGBtoXYZ(float R, float G, float B, float* X, float* Y, float* Z) {
    CheckRGB(R, G, B, 30);
    double x, y, z;
    Xyz(R, G, B, &x, &y, &z);
    *X = static_cast<float>(x);
    *Y = static_cast<float>(y);
    *Z = static_cast<float>(z);
    return true;
}

bool csRGBtoLAB(float R, float G, float B, float* L, float* a, float* b) {
    CheckRGB(R, G, B, 31);
    double x, y, z;
    Xyz(R, G, B, &x, &y, &z);
    auto f = [](double t) { return t > 216.0 / 24389.0 ? std::cbrt(t) : (24389.0 / 27.0 * t + 16) / 116; };
    double fx = f(x / kWhiteX), fy = f(y / kWhiteY), fz = f(z / kWhiteZ);
    *L = static_cast<float>(116 * fy - 16);
    *a = static_cast<float>(500 * (fx - fy));
    *b = static_cast<float>(200 * (fy - fz));
    return true;
}

bool csRGBtoLUV(float R, float G, float B, float* L, float* u, float* v) {
    if (!CheckRGB(R, G, B, 32)) {
        *L = *u = *v = 0;
        return false;
    }
    double x, y, z;
    Xyz(R, G, B, &x, &y, &z);
    double yr = y / kWhiteY;
    double l = yr > 216.0 / 24389.0 ? 116 * std::cbrt(yr) - 16 : 24389.0 / 27.0 * yr;
    double d = x + 15 * y + 3 * z, dw = kWhiteX + 15 * kWhiteY + 3 * kWhiteZ;
    double up = d > 0 ? 4 * x / d : 0, vp = d > 0 ? 9 * y / d : 0;
    double uw = 4 * kWhiteX / dw, vw = 9 * kWhiteY / dw;
    *L = static_cast<float>(l);
    *u = static_cast<float>(13 * l * (up - uw));
    *v = static_cast<float>(13 * l * (vp - vw));
    return true;
}

bool ConvertColorSystem(int from, float in1, float in2, float in3, float in4, int to, float* o1, float* o2,
                        float* o3, float* o4) {
    if (from < 0 || from > 8 || to < 0 || to > 8) return false;
    if (from == kCsNone || to == kCsNone) {
        *o1 = in1;
        *o2 = in2;
        *o3 = in3;
        if (o4) *o4 = in4;
        return true;
    }
    float R = 0, G = 0, B = 0;
    switch (from) {
    case kCsHSL:
        csHSLtoRGB(in1, in2, in3, &R, &G, &B);
        break;
    case kCsPercentRGB:
        csrgbtoRGB(in1, in2, in3, &R, &G, &B);
        break;
    case kCsRGB:
    case kCsRGB2:
        R = in1;
        G = in2;
        B = in3;
        break;
    case kCsCMYK:
        csCMYKtoRGB(in1, in2, in3, in4, &R, &G, &B);
        break;
    default: // the CIE systems are shown, not entered
        break;
    }
    if (o4) *o4 = 0;
    switch (to) {
    case kCsHSL:
        *o1 = *o2 = *o3 = 0;
        return csRGBtoHSL(R, G, B, o1, o2, o3);
    case kCsPercentRGB:
        return csRGBtorgb(R, G, B, o1, o2, o3);
    case kCsCMYK:
        return o4 && csRGBtoCMYK(R, G, B, o1, o2, o3, o4);
    case kCsXYZ:
        return csRGBtoXYZ(R, G, B, o1, o2, o3);
    case kCsLAB:
        return csRGBtoLAB(R, G, B, o1, o2, o3);
    case kCsLUV:
        return csRGBtoLUV(R, G, B, o1, o2, o3);
    default:
        *o1 = R;
        *o2 = G;
        *o3 = B;
        return true;
    }
}

int GammaCorrection(int value, float gamma) {
    if (!(gamma >= 0.1f)) return 0;
    if (value <= 0 || value >= 255) return std::clamp(value, 0, 255);
    return static_cast<int>(std::lround(255.0 * std::pow(value / 255.0, 1.0 / gamma)));
}

COLORREF GammaColorref(COLORREF c, float gr, float gg, float gb) {
    return RGB(GammaCorrection(GetRValue(c), gr), GammaCorrection(GetGValue(c), gg),
               GammaCorrection(GetBValue(c), gb));
}

bool RGBmToRGBc(float r, float g, float b, float gamma, float* ro, float* go, float* bo) {
    if (Outside(r, 0, 1) || Outside(g, 0, 1) || Outside(b, 0, 1)) {
        *ro = *go = *bo = 0;
        return false;
    }
    *ro = std::pow(r, gamma);
    *go = std::pow(g, gamma);
    *bo = std::pow(b, gamma);
    return true;
}

bool RGBcToRGBm(float r, float g, float b, float gamma, float* ro, float* go, float* bo) {
    if (Outside(r, 0, 1) || Outside(g, 0, 1) || Outside(b, 0, 1)) {
        *ro = *go = *bo = 0;
        return false;
    }
    auto one = [gamma](float x) { return x > 0.0005f ? std::exp(std::log(x) / gamma) : 0.0f; };
    *ro = one(r);
    *go = one(g);
    *bo = one(b);
    return true;
}

void twGetDefaultMonitorGamma(MONITORGAMMA* gamma) {
    gamma->wMode = static_cast<std::uint16_t>(GetDefaultInt("Monitor Gamma Mode"));
    gamma->fRed = static_cast<float>(GetDefaultFloat("Monitor Gamma R"));
    gamma->fGreen = static_cast<float>(GetDefaultFloat("Monitor Gamma G"));
    gamma->fBlue = static_cast<float>(GetDefaultFloat("Monitor Gamma B"));
    gamma->fBlack = static_cast<float>(GetDefaultFloat("Monitor Gamma K"));
}

bool twSetDefaultMonitorGamma(const MONITORGAMMA& g) {
    return SetDefaultInt("Monitor Gamma Mode", g.wMode) && SetDefaultFloat("Monitor Gamma R", g.fRed) &&
           SetDefaultFloat("Monitor Gamma G", g.fGreen) && SetDefaultFloat("Monitor Gamma B", g.fBlue) &&
           SetDefaultFloat("Monitor Gamma K", g.fBlack);
}

bool MixPltColor(TWCHEADER* h, int n) {
    if (!h || n <= 1 || n >= h->nKey || !h->hKey) {
        twMessageBox(nullptr, "Cant Do!", MB_OK | MB_ICONWARNING);
        return false;
    }
    GlobalLockGuard<KEYENTRY> key(h->hKey);
    key[n - 1].crColor = MixCOLORREF(key[n - 2].crColor, key[n].crColor);
    return true;
}

bool HSLtoPt(float H, float S, const RECT32& rect, std::int32_t* x, std::int32_t* y) {
    if (Outside(H, 0, 360) || Outside(S, 0, 100)) {
        MB_Error(36);
        H = Clamp(H, 0, 360);
        S = Clamp(S, 0, 100);
    }
    std::int32_t w = rect.right - rect.left, h = rect.bottom - rect.top;
    if (w == 0) return false;
    float a = H * kPi / 180;
    float halfW = static_cast<float>(w / 2), halfH = static_cast<float>(h / 2);
    *x = static_cast<std::int32_t>(halfW + S * std::sin(a) * halfW / 100);
    *y = static_cast<std::int32_t>(halfH - S * halfW * std::cos(a) * h / (w * 100.0f));
    return true;
}

bool PtToHSL(const RECT32& rect, std::int32_t x, std::int32_t y, float* H, float* S) {
    if (x == 0 && y == 0) return false;
    std::int32_t w = rect.right - rect.left, h = rect.bottom - rect.top;
    if (w == 0 || h == 0) return false;
    float dx = static_cast<float>(x - w / 2);
    float dy = -static_cast<float>(y - h / 2) * w / h;
    float hue;
    if (dy != 0)
        hue = std::atan(dx / dy) * 180 / kPi;
    else
        hue = dx > 0 ? 90.0f : dx == 0 ? 0.0f : 270.0f;
    if (dy < 0) hue += 180;
    if (hue < 0) hue += 360;
    *H = std::min(hue, 359.99f);
    double ix = std::trunc(dx), iy = std::trunc(dy);
    *S = static_cast<float>(std::min(100.0, std::sqrt(ix * ix + iy * iy) * 200 / w));
    return true;
}

float BetweenCube(const std::uint8_t* t, const int lo[3], const int hi[3], const float frac[3], int channel) {
    auto node = [&](int r, int g, int b) {
        return static_cast<float>(t[(r * 121 + g * 11 + b) * 4 + channel]);
    };
    float e[2][2];
    for (int gi = 0; gi < 2; ++gi)
        for (int bi = 0; bi < 2; ++bi) {
            int g = gi ? hi[1] : lo[1], b = bi ? hi[2] : lo[2];
            e[gi][bi] = BetweenPoints(node(lo[0], g, b), node(hi[0], g, b), frac[0]);
        }
    float fLow = BetweenPoints(e[0][0], e[1][0], frac[1]);
    float fHigh = BetweenPoints(e[0][1], e[1][1], frac[1]);
    return BetweenPoints(fLow, fHigh, frac[2]);
}

float RemoveDotGain(float t, float gain) {
    if (Outside(t, 0, 100) || Outside(gain, 0, 40)) return 0;
    float e = 1 + gain * 0.001f;
    float k = 50 / std::pow(gain + 50, e);
    if (t > 85) {
        float p = k * std::pow(85.0f, e);
        return p + (t - 85) * (100 - p) / 15;
    }
    return k * std::pow(t, e);
}

bool RGBcToCMYKi(float r, float g, float b, float* C, float* M, float* Y, float* K, int table, int /*maxInk*/,
                 bool euroscale, float dotGain) {
    if (Outside(r, 0, 1) || Outside(g, 0, 1) || Outside(b, 0, 1) || table == 0) return false;
    const std::uint8_t* t =
        TW_FindCmykTable(euroscale ? kResEuroscale : kResSwop, static_cast<unsigned>(table));
    if (!t) return false;
    int lo[3], hi[3];
    float frac[3];
    const float c[3] = {r, g, b};
    for (int i = 0; i < 3; ++i) {
        lo[i] = std::min(10, static_cast<int>(10 * c[i]));
        hi[i] = lo[i] > 8 ? 10 : lo[i] + 1;
        frac[i] = 10 * c[i] - lo[i];
    }
    float* out[4] = {C, M, Y, K};
    for (int ch = 0; ch < 4; ++ch)
        *out[ch] = RemoveDotGain(BetweenCube(t, lo, hi, frac, ch), dotGain) * 0.01f;
    return true;
}
