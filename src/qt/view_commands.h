// The view commands: view types (1206-1211), the grid (461-463), the automatic markings (441-443),
// the chart's symbol and stitch-outline options (641, 643) and Refresh (705). The group is
// ViewCommandGroup (qt/command_groups.h); the dialogs can be replaced for tests.
#pragma once

#include <cstdint>
#include <functional>

#include "chart/records.h"
#include "platform/ui.h"

constexpr unsigned kCmdAutoArrows = 441;
constexpr unsigned kCmdAutoCentreLines = 442;
constexpr unsigned kCmdAutoEdgeNumbers = 443;
constexpr unsigned kCmdShowGrid = 461;
constexpr unsigned kCmdGridOffset = 462;
constexpr unsigned kCmdGridAccents = 463;
constexpr unsigned kCmdSymbolOptions = 641;
constexpr unsigned kCmdOutlineOptions = 643;
constexpr unsigned kCmdRefresh = 705;
constexpr unsigned kCmdViewColour = 1206; // through 1211: the view types below, in order
constexpr unsigned kCmdViewOutline = 1211;

// The view type of a view-type command (0 for another command), and back.
int ViewTypeOfCommand(unsigned command);
unsigned CommandOfViewType(int view);

// Where the user numbers rows and columns from: corner 1-4 and the offsets added.
struct GridOffsetChoice {
    int corner = 1;
    int offsetX = 0, offsetY = 0;
};
// Row minor, row major, column minor, column major intervals.
struct GridAccentChoice {
    std::uint8_t accent[4] = {};
};
struct SymbolOptionsChoice {
    int size = 50, line = 10, wash = 100;
    bool autoInvert = true;
};
struct OutlineOptionsChoice {
    int wash = 50, thickness = 30;
    COLORREF colour = 0;
};

// Empty members show the real dialogs.
struct ViewDialogs {
    std::function<bool(HWND, GridOffsetChoice*)> gridOffset;
    std::function<bool(HWND, GridAccentChoice*)> gridAccents;
    std::function<bool(HWND, SymbolOptionsChoice*)> symbolOptions;
    std::function<bool(HWND, OutlineOptionsChoice*)> outlineOptions;
};
void SetViewDialogs(const ViewDialogs& dialogs);

// The real dialogs.
bool AskGridOffset(HWND owner, GridOffsetChoice* choice);
bool AskGridAccents(HWND owner, GridAccentChoice* choice);
bool AskSymbolOptions(HWND owner, SymbolOptionsChoice* choice);
bool AskOutlineOptions(HWND owner, OutlineOptionsChoice* choice);

// The chart's current values and their application (clamped into each field's range). Apply
// returns whether anything changed.
GridOffsetChoice GetGridOffsetChoice(const TWCHEADER* h);
bool ApplyGridOffset(TWCHEADER* h, const GridOffsetChoice& c);
GridAccentChoice GetGridAccentChoice(const TWCHEADER* h);
bool ApplyGridAccents(TWCHEADER* h, const GridAccentChoice& c);
SymbolOptionsChoice GetSymbolOptionsChoice(const TWCHEADER* h);
bool ApplySymbolOptions(TWCHEADER* h, const SymbolOptionsChoice& c);
OutlineOptionsChoice GetOutlineOptionsChoice(const TWCHEADER* h);
bool ApplyOutlineOptions(TWCHEADER* h, const OutlineOptionsChoice& c);
// Whether a toggle command's item is on now (441-443, 461).
bool IsViewCommandChecked(unsigned command);
