// Colour arithmetic: the colour difference every nearest-thread search uses, grey levels, RGB and
// HSL, percent RGB, CMYK, CIE XYZ/Lab/Luv, gamma, the colour wheel and table-driven separation.
#pragma once

#include <cstdint>

#include "chart/records.h"

// Colour systems of ConvertColorSystem.
enum ColorSystem : int {
    kCsNone = 0,
    kCsHSL = 1,
    kCsPercentRGB = 2,
    kCsRGB = 3,
    kCsRGB2 = 4,
    kCsCMYK = 5,
    kCsXYZ = 6,
    kCsLAB = 7,
    kCsLUV = 8,
};
// The colour system the user chose for display.
extern int wColorSystem;

// (Δred)² + (Δgreen)² + (Δblue)²; the top byte is ignored. 0..195075.
inline std::uint32_t GetColorDifference(COLORREF a, COLORREF b) {
    int dr = int(a & 0xFF) - int(b & 0xFF);
    int dg = int((a >> 8) & 0xFF) - int((b >> 8) & 0xFF);
    int db = int((a >> 16) & 0xFF) - int((b >> 16) & 0xFF);
    return static_cast<std::uint32_t>(dr * dr + dg * dg + db * db);
}
constexpr std::uint32_t kMaxColorDifference = 195075;
int GetColorDifferencePercent(COLORREF a, COLORREF b);
inline int COLORREFtoGREY(COLORREF c) {
    return (2 * int(c & 0xFF) + 5 * int((c >> 8) & 0xFF) + int((c >> 16) & 0xFF)) / 8;
}
COLORREF MixCOLORREF(COLORREF a, COLORREF b);

// The 1-based key entry whose colour is nearest (0 for an empty key); the other entry nearest to
// entry n (1 when none was found in a non-empty key).
int GetClosestKeyColor(const TWCHEADER* h, COLORREF colour);
int GetClosestKeyPos(const TWCHEADER* h, int n);

// RGB 0..255 ↔ hue 0..360, saturation and lightness 0..100. The outputs of csRGBtoHSL must hold
// values on entry: hue and saturation keep them where they are undefined.
bool csRGBtoHSL(float R, float G, float B, float* H, float* S, float* L);
bool csHSLtoRGB(float H, float S, float L, float* R, float* G, float* B);
bool HSLtoCOLORREF(float H, float S, float L, COLORREF* colour);
bool csRGBtorgb(float R, float G, float B, float* r, float* g, float* b);
bool csrgbtoRGB(float r, float g, float b, float* R, float* G, float* B);
bool csRGBtoRGB(float R, float G, float B, float* r, float* g, float* b);
bool csRGBtoCMYK(float R, float G, float B, float* C, float* M, float* Y, float* K);
bool csCMYKtoRGB(float C, float M, float Y, float K, float* R, float* G, float* B);
// sRGB (D65 white) to CIE XYZ (0..100), L*a*b* and L*u*v*.
bool csRGBtoXYZ(float R, float G, float B, float* X, float* Y, float* Z);
bool csRGBtoLAB(float R, float G, float B, float* L, float* a, float* b);
bool csRGBtoLUV(float R, float G, float B, float* L, float* u, float* v);
// Converts four values between colour systems; `out4` may be null except for CMYK output.
bool ConvertColorSystem(int from, float in1, float in2, float in3, float in4, int to, float* out1,
                        float* out2, float* out3, float* out4);

int GammaCorrection(int value, float gamma);
COLORREF GammaColorref(COLORREF colour, float gammaRed, float gammaGreen, float gammaBlue);
bool RGBmToRGBc(float r, float g, float b, float gamma, float* ro, float* go, float* bo);
bool RGBcToRGBm(float r, float g, float b, float gamma, float* ro, float* go, float* bo);

// The monitor gamma settings.
struct MONITORGAMMA {
    std::uint16_t wMode;
    float fRed, fGreen, fBlue, fBlack;
};
void twGetDefaultMonitorGamma(MONITORGAMMA* gamma);
bool twSetDefaultMonitorGamma(const MONITORGAMMA& gamma);

// The colour of key entry n becomes the mix of its neighbours' ("Cant Do!" for the first and
// last entries). Returns whether it changed anything.
bool MixPltColor(TWCHEADER* h, int n);

// The colour wheel in a rectangle (only its size counts): hue 0 at the top, clockwise.
struct RECT32 {
    std::int32_t left, top, right, bottom;
};
bool HSLtoPt(float H, float S, const RECT32& rect, std::int32_t* x, std::int32_t* y);
bool PtToHSL(const RECT32& rect, std::int32_t x, std::int32_t y, float* H, float* S);

inline float BetweenPoints(float a, float b, float t) {
    return a + (b - a) * t;
}
// Trilinear interpolation of one channel (0 cyan … 3 black) of a separation table.
float BetweenCube(const std::uint8_t* table, const int lo[3], const int hi[3], const float frac[3],
                  int channel);
float RemoveDotGain(float tint, float gain);
// r, g, b in 0..1 to C, M, Y, K fractions through separation table `table`.
bool RGBcToCMYKi(float r, float g, float b, float* C, float* M, float* Y, float* K, int table, int maxInk,
                 bool euroscale, float dotGain);
