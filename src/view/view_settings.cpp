/*
 * Defines the view settings, chart window sizes and view hooks as globals, each with a function
 * that sets it; the hooks are reached only through SetViewHooks and GetViewHooks.
 */
#include "view/view_settings.h"

Settings ViewSettings;
ChartWindowSize ChartWindow;

namespace {
ViewHooks gHooks;
}

void ResetViewSettings() {
    // Assigning a value-initialised Settings first zeroes every field, including the origins and
    // saved origins, before the defaults below are set.
    ViewSettings = Settings{};
    ViewSettings.fCellWidth = 17.0f;
    ViewSettings.fCellHeight = 17.0f;
    ViewSettings.wViewSize = kViewSize17;
    ViewSettings.bShowStitches = true;
    ViewSettings.bShowItems = true;
    ViewSettings.bShowImport = true;
}

void ResetChartWindow() {
    ChartWindow = ChartWindowSize{800, 600, 1024, 768, 16, 16};
}

void SetViewHooks(const ViewHooks& hooks) {
    gHooks = hooks;
}

const ViewHooks& GetViewHooks() {
    return gHooks;
}

namespace {
// The globals start in their reset state.
struct InitViewGlobals {
    InitViewGlobals() {
        ResetViewSettings();
        ResetChartWindow();
    }
} gInitViewGlobals;
} // namespace
