#include <cmath>

#include <gtest/gtest.h>

#include "convert/colour.h"
#include "platform/messages.h"
#include "resources/library.h"
#include "support/chart_builder.h"
#include "support/test_support.h"

class Colour : public MqTest {};

TEST_F(Colour, DifferenceGreyAndMix) {
    EXPECT_EQ(GetColorDifference(RGB(0, 0, 0), RGB(255, 255, 255)), 195075u);
    EXPECT_EQ(GetColorDifference(RGB(10, 20, 30) | 0x7F000000u, RGB(10, 20, 30)), 0u)
        << "the top byte is ignored";
    EXPECT_EQ(GetColorDifference(RGB(1, 2, 3), RGB(4, 6, 15)), 9u + 16u + 144u);
    EXPECT_EQ(GetColorDifferencePercent(RGB(0, 0, 0), RGB(255, 255, 255)), 100);
    EXPECT_EQ(GetColorDifferencePercent(RGB(9, 9, 9), RGB(9, 9, 9)), 0);
    EXPECT_EQ(COLORREFtoGREY(RGB(255, 255, 255)), 255);
    EXPECT_EQ(COLORREFtoGREY(RGB(8, 0, 0)), 2);
    EXPECT_EQ(COLORREFtoGREY(RGB(0, 8, 0)), 5);
    EXPECT_EQ(MixCOLORREF(RGB(0, 255, 9), RGB(255, 0, 10)), RGB(127, 127, 9));
}

TEST_F(Colour, HslEdgeCases) {
    COLORREF c;
    ASSERT_TRUE(HSLtoCOLORREF(0, 100, 50, &c));
    EXPECT_EQ(c, RGB(255, 0, 0));
    ASSERT_TRUE(HSLtoCOLORREF(120, 100, 50, &c));
    EXPECT_EQ(c, RGB(0, 255, 0));
    float r, g, b;
    ASSERT_TRUE(csHSLtoRGB(240, 100, 25, &r, &g, &b));
    EXPECT_FLOAT_EQ(b, 127.5f);
    ASSERT_TRUE(HSLtoCOLORREF(240, 100, 25, &c));
    EXPECT_EQ(c, RGB(0, 0, 128)) << "half rounds away from zero";

    float h = 0, s = 0, l = 0;
    ASSERT_TRUE(csRGBtoHSL(128, 128, 128, &h, &s, &l));
    EXPECT_EQ(h, 0);
    EXPECT_EQ(s, 0);
    h = 200, s = 37;
    ASSERT_TRUE(csRGBtoHSL(128, 128, 128, &h, &s, &l));
    EXPECT_EQ(h, 200) << "grey keeps the caller's hue";
    h = 10, s = 42;
    ASSERT_TRUE(csRGBtoHSL(0, 0, 0, &h, &s, &l));
    EXPECT_EQ(s, 42) << "black keeps the caller's saturation";
    EXPECT_EQ(l, 0);
    ASSERT_TRUE(csRGBtoHSL(255, 255, 255, &h, &s, &l));
    EXPECT_EQ(s, 42);
    EXPECT_FLOAT_EQ(l, 100);
    EXPECT_TRUE(MB_ErrorLog().empty());
}

TEST_F(Colour, HslRoundTripsOverTheCube) {
    for (int R = 0; R < 256; R += 15)
        for (int G = 0; G < 256; G += 17)
            for (int B = 0; B < 256; B += 51) {
                float h = 0, s = 0, l = 0, r, g, b;
                ASSERT_TRUE(csRGBtoHSL(R, G, B, &h, &s, &l));
                ASSERT_TRUE(csHSLtoRGB(h, s, l, &r, &g, &b));
                ASSERT_NEAR(r, R, 0.05) << R << "," << G << "," << B;
                ASSERT_NEAR(g, G, 0.05);
                ASSERT_NEAR(b, B, 0.05);
            }
    EXPECT_TRUE(MB_ErrorLog().empty()) << "no range check fires for colours inside the cube";
}

TEST_F(Colour, RangeChecksReportAndClamp) {
    float h = 0, s = 0, l = 0;
    EXPECT_TRUE(csRGBtoHSL(300, -4, 20, &h, &s, &l));
    ASSERT_FALSE(MB_ErrorLog().empty());
    EXPECT_EQ(MB_ErrorLog()[0], 23u);
    h = 500;
    csRGBtoHSL(1, 2, 3, &h, &s, &l);
    EXPECT_EQ(MB_ErrorLog().back(), 24u);
    float r, g, b;
    csHSLtoRGB(NAN, 50, 50, &r, &g, &b);
    EXPECT_EQ(MB_ErrorLog().back(), 21u);
    float c, m, y, k;
    csRGBtoCMYK(-1, 0, 0, &c, &m, &y, &k);
    EXPECT_EQ(MB_ErrorLog().back(), 34u);
    csCMYKtoRGB(101, 0, 0, 0, &r, &g, &b);
    EXPECT_EQ(MB_ErrorLog().back(), 35u);
    EXPECT_EQ(ui.boxes.size(), 1u) << "only the first report is shown";
}

TEST_F(Colour, CmykRules) {
    float c, m, y, k;
    csRGBtoCMYK(255, 255, 255, &c, &m, &y, &k);
    EXPECT_NEAR(k, 25.0f / 51, 1e-6);
    EXPECT_EQ(c, 0);
    EXPECT_EQ(m, 0);
    csRGBtoCMYK(255, 0, 0, &c, &m, &y, &k);
    EXPECT_NEAR(c, 0, 1e-5);
    EXPECT_NEAR(m, 100, 1e-5);
    EXPECT_NEAR(k, 25.0f / 51, 1e-5);
    float r, g, b;
    csCMYKtoRGB(0, 0, 0, 0, &r, &g, &b);
    EXPECT_FLOAT_EQ(r, 255);
    csCMYKtoRGB(50, 0, 100, 0, &r, &g, &b);
    EXPECT_FLOAT_EQ(r, 128.0f); // (100 - 50) * 2.55 + 0.5
    EXPECT_FLOAT_EQ(b, 0.5f);
}

TEST_F(Colour, CieConversionsOfKnownColours) {
    float L, a, b;
    csRGBtoLAB(255, 255, 255, &L, &a, &b);
    EXPECT_NEAR(L, 100, 0.01);
    EXPECT_NEAR(a, 0, 0.01);
    EXPECT_NEAR(b, 0, 0.01);
    csRGBtoLAB(255, 0, 0, &L, &a, &b);
    EXPECT_NEAR(L, 53.24, 0.05);
    EXPECT_NEAR(a, 80.09, 0.1);
    EXPECT_NEAR(b, 67.20, 0.1);
    float X, Y, Z;
    csRGBtoXYZ(255, 255, 255, &X, &Y, &Z);
    EXPECT_NEAR(X, 95.047, 0.01);
    EXPECT_NEAR(Y, 100.0, 0.01);
    float u, v;
    EXPECT_TRUE(csRGBtoLUV(0, 0, 255, &L, &u, &v));
    EXPECT_NEAR(L, 32.30, 0.05);
    EXPECT_NEAR(u, -9.40, 0.1);
    EXPECT_NEAR(v, -130.34, 0.2);
    EXPECT_FALSE(csRGBtoLUV(300, 0, 0, &L, &u, &v));
    EXPECT_EQ(MB_ErrorLog().back(), 32u);
}

TEST_F(Colour, ConvertColorSystem) {
    float o1, o2, o3, o4 = 9;
    ASSERT_TRUE(ConvertColorSystem(kCsHSL, 0, 100, 50, 0, kCsRGB, &o1, &o2, &o3, &o4));
    EXPECT_FLOAT_EQ(o1, 255);
    EXPECT_EQ(o4, 0) << "the fourth output is cleared";
    EXPECT_FALSE(ConvertColorSystem(kCsRGB, 1, 2, 3, 0, kCsCMYK, &o1, &o2, &o3, nullptr))
        << "CMYK needs four";
    ASSERT_TRUE(ConvertColorSystem(kCsCMYK, 0, 0, 0, 100, kCsPercentRGB, &o1, &o2, &o3, nullptr));
    EXPECT_NEAR(o1, 0.5 / 2.55, 1e-4);
    ASSERT_TRUE(ConvertColorSystem(kCsNone, 1, 2, 3, 4, kCsHSL, &o1, &o2, &o3, &o4));
    EXPECT_EQ(o4, 4);
    ASSERT_TRUE(ConvertColorSystem(kCsLAB, 50, 20, 20, 0, kCsRGB, &o1, &o2, &o3, nullptr));
    EXPECT_EQ(o1, 0) << "CIE systems are not entered";
    EXPECT_FALSE(ConvertColorSystem(9, 0, 0, 0, 0, kCsRGB, &o1, &o2, &o3, nullptr));
    EXPECT_FALSE(ConvertColorSystem(kCsRGB, 0, 0, 0, 0, 9, &o1, &o2, &o3, nullptr));
}

TEST_F(Colour, Gamma) {
    for (float gamma : {0.1f, 1.0f, 1.8f, 3.0f}) {
        EXPECT_EQ(GammaCorrection(0, gamma), 0);
        EXPECT_EQ(GammaCorrection(255, gamma), 255);
    }
    EXPECT_EQ(GammaCorrection(128, 0.05f), 0);
    EXPECT_EQ(GammaCorrection(128, 1.0f), 128);
    EXPECT_EQ(GammaCorrection(64, 2.0f), 128); // 255 * sqrt(64/255) = 127.7
    EXPECT_EQ(GammaColorref(RGB(64, 255, 0), 2, 2, 2), RGB(128, 255, 0));
    float r, g, b;
    EXPECT_FALSE(RGBmToRGBc(1.1f, 0, 0, 1.8f, &r, &g, &b));
    EXPECT_EQ(r, 0);
    ASSERT_TRUE(RGBmToRGBc(0.5f, 1, 0, 2, &r, &g, &b));
    EXPECT_FLOAT_EQ(r, 0.25f);
    ASSERT_TRUE(RGBcToRGBm(0.25f, 0.0004f, 1, 2, &r, &g, &b));
    EXPECT_FLOAT_EQ(r, 0.5f);
    EXPECT_EQ(g, 0) << "tiny values read as 0";
    MONITORGAMMA mg{};
    twGetDefaultMonitorGamma(&mg);
    EXPECT_EQ(mg.wMode, 1);
    EXPECT_FLOAT_EQ(mg.fRed, 1.3f);
    mg.fBlue = 2.2f;
    ASSERT_TRUE(twSetDefaultMonitorGamma(mg));
    MONITORGAMMA back{};
    twGetDefaultMonitorGamma(&back);
    EXPECT_FLOAT_EQ(back.fBlue, 2.2f);
}

TEST_F(Colour, ColourWheel) {
    RECT32 rect{0, 0, 200, 100};
    std::int32_t x, y;
    ASSERT_TRUE(HSLtoPt(0, 100, rect, &x, &y));
    EXPECT_EQ(x, 100);
    EXPECT_EQ(y, 0) << "hue 0 at the top";
    ASSERT_TRUE(HSLtoPt(90, 100, rect, &x, &y));
    EXPECT_EQ(x, 200);
    EXPECT_EQ(y, 50);
    float h, s;
    ASSERT_TRUE(PtToHSL(rect, 150, 50, &h, &s));
    EXPECT_FLOAT_EQ(h, 90);
    EXPECT_FLOAT_EQ(s, 50);
    ASSERT_TRUE(PtToHSL(rect, 100, 75, &h, &s));
    EXPECT_FLOAT_EQ(h, 180);
    ASSERT_TRUE(PtToHSL(rect, 50, 50, &h, &s));
    EXPECT_FLOAT_EQ(h, 270);
    EXPECT_FALSE(PtToHSL(rect, 0, 0, &h, &s));
    HSLtoPt(400, 100, rect, &x, &y);
    EXPECT_EQ(MB_ErrorLog().back(), 36u);
}

TEST_F(Colour, DotGainAndInterpolation) {
    EXPECT_NEAR(RemoveDotGain(70, 20), 50, 1e-3) << "what prints as 50 % after 20 points of gain";
    EXPECT_NEAR(RemoveDotGain(100, 20), 100, 1e-3);
    EXPECT_EQ(RemoveDotGain(101, 20), 0);
    EXPECT_EQ(RemoveDotGain(50, 41), 0);
    EXPECT_NEAR(RemoveDotGain(50, 0), 50, 1e-4);
    std::vector<std::uint8_t> table(1331 * 4);
    for (int r = 0; r <= 10; ++r)
        for (int g = 0; g <= 10; ++g)
            for (int b = 0; b <= 10; ++b)
                table[(r * 121 + g * 11 + b) * 4 + 2] = static_cast<std::uint8_t>(r * 10);
    int lo[3] = {3, 0, 0}, hi[3] = {4, 1, 1};
    float frac[3] = {0.5f, 0.3f, 0.9f};
    EXPECT_FLOAT_EQ(BetweenCube(table.data(), lo, hi, frac, 2), 35);
}

TEST_F(Colour, KeyLookUpsAndMixing) {
    TestChart c = MakeChart(2, 2, 4);
    {
        GlobalLockGuard<KEYENTRY> key(c->hKey);
        key[0].crColor = RGB(0, 0, 0);
        key[1].crColor = RGB(100, 100, 100);
        key[2].crColor = RGB(100, 100, 100);
        key[3].crColor = RGB(200, 0, 50);
    }
    EXPECT_EQ(GetClosestKeyColor(c.Header(), RGB(99, 99, 99)), 2) << "the lower entry wins a tie";
    EXPECT_EQ(GetClosestKeyPos(c.Header(), 2), 3);
    EXPECT_EQ(GetClosestKeyPos(c.Header(), 1), 2);
    ASSERT_TRUE(MixPltColor(c.Header(), 2));
    {
        GlobalLockGuard<const KEYENTRY> key(c->hKey);
        EXPECT_EQ(+key[1].crColor, RGB(50, 50, 50));
    }
    EXPECT_FALSE(MixPltColor(c.Header(), 1));
    EXPECT_FALSE(MixPltColor(c.Header(), 4));
    ASSERT_EQ(ui.boxes.size(), 2u);
    EXPECT_EQ(ui.boxes[0].text, "Cant Do!");
    TestChart empty = MakeChart(1, 1, 0);
    EXPECT_EQ(GetClosestKeyColor(empty.Header(), 0), 0);
}

TEST_F(Colour, SeparationThroughTheBuiltTables) {
    float c, m, y, k;
    ASSERT_TRUE(RGBcToCMYKi(1, 1, 1, &c, &m, &y, &k, 3, 300, false, 0));
    EXPECT_NEAR(c + m + y + k, 0, 1e-6) << "white paper needs no ink";
    ASSERT_TRUE(RGBcToCMYKi(1, 0, 0, &c, &m, &y, &k, 3, 300, false, 0));
    EXPECT_GT(m, 0.9f);
    EXPECT_GT(y, 0.9f);
    EXPECT_LT(c, 0.1f);
    ASSERT_TRUE(RGBcToCMYKi(0, 0, 0, &c, &m, &y, &k, 3, 300, true, 0));
    EXPECT_GT(k, 0.9f);
    float c2, m2, y2, k2;
    ASSERT_TRUE(RGBcToCMYKi(0.5f, 0.5f, 0.5f, &c, &m, &y, &k, 3, 300, false, 0));
    ASSERT_TRUE(RGBcToCMYKi(0.5f, 0.5f, 0.5f, &c2, &m2, &y2, &k2, 3, 300, false, 20));
    EXPECT_LT(k2, k) << "dot gain is taken out of the tints";
    EXPECT_FALSE(RGBcToCMYKi(0.5f, 0.5f, 0.5f, &c, &m, &y, &k, 0, 300, false, 0)) << "table 0";
    EXPECT_FALSE(RGBcToCMYKi(1.5f, 0.5f, 0.5f, &c, &m, &y, &k, 3, 300, false, 0));
    EXPECT_FALSE(RGBcToCMYKi(0.5f, 0.5f, 0.5f, &c, &m, &y, &k, 99, 300, false, 0)) << "no such table";
    TW_FreeLibraries();
}
