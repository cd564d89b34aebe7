// Shared set-up of the view tests: a fresh view state, an 800 x 600 chart window, a 96 dpi display.
#pragma once

#include <cstring>

#include "chart/records.h"
#include "platform/display.h"
#include "support/test_support.h"
#include "view/view_settings.h"

class ViewTest : public MqTest {
protected:
    void SetUp() override {
        MqTest::SetUp();
        ResetViewSettings();
        ResetChartWindow();
        ResetDisplayMetrics();
        SetViewHooks({});
    }
    void TearDown() override {
        ResetViewSettings();
        ResetChartWindow();
        ResetDisplayMetrics();
        SetViewHooks({});
        MqTest::TearDown();
    }

    // A header only: the view never touches the component blocks.
    static TWCHEADER Chart(int w, int h, int corner = 1, int offX = 0, int offY = 0) {
        TWCHEADER hdr;
        std::memset(&hdr, 0, sizeof hdr);
        hdr.wWidth = static_cast<std::uint16_t>(w);
        hdr.wHeight = static_cast<std::uint16_t>(h);
        hdr.wGridOrigin = static_cast<std::uint16_t>(corner);
        hdr.nUserOffsetX = static_cast<std::int16_t>(offX);
        hdr.nUserOffsetY = static_cast<std::int16_t>(offY);
        hdr.fCountX = 55.109432f;
        hdr.fCountY = 55.109432f;
        return hdr;
    }

    static void View(float cw, float ch, int originX = 0, int originY = 0) {
        ViewSettings.fCellWidth = cw;
        ViewSettings.fCellHeight = ch;
        ViewSettings.nOriginX = originX;
        ViewSettings.nOriginY = originY;
    }

    static void Window(int w, int h, int scrollBar = 16) {
        ChartWindow.width = w;
        ChartWindow.height = h;
        ChartWindow.scrollBarWidth = scrollBar;
        ChartWindow.scrollBarHeight = scrollBar;
    }
};
