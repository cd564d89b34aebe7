// The chart window's view state and the sizes of the windows it is shown in.
#pragma once

#include <cstdint>

struct POINT32 {
    std::int32_t x, y;
};

// View size codes.
constexpr std::uint16_t kViewSize17 = 1201;
constexpr std::uint16_t kViewSize10 = 1202;
constexpr std::uint16_t kViewSizeFit = 1203;
constexpr std::uint16_t kViewSizeTrue = 1204;
constexpr std::uint16_t kViewSizeFull = 1205;
constexpr std::uint16_t kViewSizeFitWidth = 1212;
constexpr std::uint16_t kViewSizeFitHeight = 1213;

// One per main window; undo keeps a copy with each step, so it holds values only.
struct Settings {
    float fCellWidth;
    float fCellHeight;
    std::uint16_t wViewSize;
    std::int32_t nOriginX; // column shown at the left edge
    std::int32_t nOriginY; // row shown at the top edge
    std::uint8_t cViewType;
    std::uint16_t wSelectedKey;
    bool bShowStitches;
    bool bShowItems;
    bool bShowImport;
    // Origins remembered per view size (1201, 1202, 1204, 1212, 1213) for the return from a fit view.
    POINT32 ptSavedOrigin[5];
    // What the full-screen view replaced.
    POINT32 ptFullOrigin;
    float fFullCellWidth;
    float fFullCellHeight;
};

extern Settings ViewSettings;
void ResetViewSettings();

// Client sizes of the chart window and of the full-screen view window, in pixels.
struct ChartWindowSize {
    std::int32_t width;
    std::int32_t height;
    std::int32_t fullWidth;
    std::int32_t fullHeight;
    std::int32_t scrollBarWidth;  // taken from the width when the chart is wider than the window
    std::int32_t scrollBarHeight; // taken from the height when it is taller
};
extern ChartWindowSize ChartWindow;
void ResetChartWindow();

// What the windows above do when the view changes; unset hooks are skipped.
struct ViewHooks {
    // Drawing handles to rebuild, every layer to repaint, rulers and chart window repainted.
    void (*viewChanged)() = nullptr;
    // After a change of view type: key choice window and palette buttons too.
    void (*viewTypeChanged)() = nullptr;
};
void SetViewHooks(const ViewHooks& hooks);
const ViewHooks& GetViewHooks();
