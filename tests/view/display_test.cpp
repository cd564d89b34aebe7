#include <limits>

#include <gtest/gtest.h>

#include "platform/display.h"

namespace {

class DisplayTest : public ::testing::Test {
protected:
    void TearDown() override { ResetDisplayMetrics(); }
};

TEST_F(DisplayTest, DefaultsTo96) {
    ResetDisplayMetrics();
    EXPECT_DOUBLE_EQ(GetDisplayDpiX(), 96.0);
    EXPECT_DOUBLE_EQ(GetDisplayDpiY(), 96.0);
}

TEST_F(DisplayTest, ResolutionComesFromPixelsAndMillimetres) {
    ASSERT_TRUE(SetDisplayMetrics({2540, 1270, 254.0, 254.0}));
    EXPECT_DOUBLE_EQ(GetDisplayDpiX(), 254.0);
    EXPECT_DOUBLE_EQ(GetDisplayDpiY(), 127.0);
}

TEST_F(DisplayTest, DpiKeepsThePixels) {
    ASSERT_TRUE(SetDisplayDpi(120, 72));
    EXPECT_NEAR(GetDisplayDpiX(), 120.0, 1e-9);
    EXPECT_NEAR(GetDisplayDpiY(), 72.0, 1e-9);
    EXPECT_EQ(GetDisplayMetrics().horzRes, 1920);
    EXPECT_NEAR(GetDisplayMetrics().horzSizeMm, 406.4, 1e-9);
}

TEST_F(DisplayTest, BadValuesAreRefused) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_FALSE(SetDisplayDpi(0, 96));
    EXPECT_FALSE(SetDisplayDpi(96, nan));
    EXPECT_FALSE(SetDisplayDpi(-96, 96));
    EXPECT_FALSE(SetDisplayMetrics({0, 1080, 508, 286}));
    EXPECT_FALSE(SetDisplayMetrics({1920, 1080, 0, 286}));
    EXPECT_FALSE(SetDisplayMetrics({1920, 1080, 508, std::numeric_limits<double>::infinity()}));
    EXPECT_DOUBLE_EQ(GetDisplayDpiX(), 96.0);
    EXPECT_DOUBLE_EQ(GetDisplayDpiY(), 96.0);
}

} // namespace
