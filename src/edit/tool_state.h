// What the drawing tools share: the current tool, the brush sizes, the random-fill mix, the keys
// held during a mouse event, and the way a tool asks the windows to repaint.
//
// The tool actions themselves take the chart, the point and these values, and read the view state
// (ViewSettings, ChartWindow) for what is visible; the desktop program only routes mouse events.
#pragma once

#include <cstdint>

#include "chart/items.h"
#include "chart/records.h"

struct UndoHooks;

// Tool numbers (menu commands).
constexpr std::uint16_t kToolZoomIn = 7001;
constexpr std::uint16_t kToolZoomOut = 7002;
constexpr std::uint16_t kToolSelect = 7011;
constexpr std::uint16_t kToolProbe = 7014;
constexpr std::uint16_t kToolStitch = 7021;
constexpr std::uint16_t kToolHalfDiagonal = 7022;
constexpr std::uint16_t kToolHalfStraight = 7023;
constexpr std::uint16_t kToolQuarter = 7024;
constexpr std::uint16_t kToolOffsetStitch = 7025;
constexpr std::uint16_t kToolOffsetHalf = 7026;
constexpr std::uint16_t kToolEraseAll = 7031;
constexpr std::uint16_t kToolEraseKey = 7032;
constexpr std::uint16_t kToolThickLine = 7041;
constexpr std::uint16_t kToolRectOutline = 7042;
constexpr std::uint16_t kToolRectFilled = 7043;
constexpr std::uint16_t kToolEllipseOutline = 7044;
constexpr std::uint16_t kToolEllipseFilled = 7045;
constexpr std::uint16_t kToolFill = 7051;
constexpr std::uint16_t kToolFillRandom = 7052;
constexpr std::uint16_t kToolFillErase = 7053;
constexpr std::uint16_t kToolBackstitchGrid = 7061;
constexpr std::uint16_t kToolBackstitchHalf = 7062;
constexpr std::uint16_t kToolBackstitchCentre = 7063;
constexpr std::uint16_t kToolFrenchKnot = 7064;
constexpr std::uint16_t kToolOutlineSame = 7065;
constexpr std::uint16_t kToolOutlineAny = 7066;
constexpr std::uint16_t kToolBsEraseAll = 7071;
constexpr std::uint16_t kToolBsEraseKey = 7072;
constexpr std::uint16_t kToolCentreArrows = 7081;
constexpr std::uint16_t kToolCentreLine = 7082;
constexpr std::uint16_t kToolCentreErase = 7091;
constexpr std::uint16_t kToolBorderLine = 7101;
constexpr std::uint16_t kToolBorderRect = 7102;
constexpr std::uint16_t kToolBorderEllipse = 7103;
constexpr std::uint16_t kToolBorderErase = 7111;
constexpr std::uint16_t kToolLabelRect = 7121;
constexpr std::uint16_t kToolLabelRectFramed = 7122;
constexpr std::uint16_t kToolLabelEllipse = 7123;
constexpr std::uint16_t kToolLabelEllipseFramed = 7124;
constexpr std::uint16_t kToolLabelErase = 7131;
constexpr std::uint16_t kToolText = 7141;
constexpr std::uint16_t kToolTextErase = 7151;

constexpr int kMinBrushSize = 1;
constexpr int kMaxBrushSize = 8;
constexpr int kRandomSlots = 20;

extern std::uint16_t wTool;
extern int LineSize;   // stitch brush, cells
extern int RubberSize; // eraser, cells
// The random-fill mix, slot by slot: key entry numbers (0 empty) and percentages.
extern std::uint16_t RRKeyNo[kRandomSlots];
extern std::uint16_t RRPercent[kRandomSlots];

// Empties the random-fill mix (the key changed).
void ResetRndRoller();
// Start-up values: tool 7021, sizes 1, an empty mix, the random source reseeded.
void ResetEditTools();
// Puts ResetRndRoller into the hooks the shell is about to install with SetUndoHooks.
void InstallToolHooks(UndoHooks* hooks);

// The random source of the random fill: a fixed sequence after SeedToolRandom (tests), seeded from
// the clock at start-up.
void SeedToolRandom(std::uint32_t seed);
std::uint32_t ToolRandom();

// Keys held during a mouse event. The held-key bits override the part a half stitch goes to.
constexpr std::uint32_t kHeldNumpad1 = 1u << 1;
constexpr std::uint32_t kHeldNumpad2 = 1u << 2;
constexpr std::uint32_t kHeldNumpad3 = 1u << 3;
constexpr std::uint32_t kHeldNumpad4 = 1u << 4;
constexpr std::uint32_t kHeldNumpad6 = 1u << 6;
constexpr std::uint32_t kHeldNumpad7 = 1u << 7;
constexpr std::uint32_t kHeldNumpad8 = 1u << 8;
constexpr std::uint32_t kHeldNumpad9 = 1u << 9;
constexpr std::uint32_t kHeldHome = 1u << 10;
constexpr std::uint32_t kHeldEnd = 1u << 11;
constexpr std::uint32_t kHeldPageUp = 1u << 12;
constexpr std::uint32_t kHeldPageDown = 1u << 13;
constexpr std::uint32_t kHeldLeft = 1u << 14;
constexpr std::uint32_t kHeldUp = 1u << 15;
constexpr std::uint32_t kHeldRight = 1u << 16;
constexpr std::uint32_t kHeldDown = 1u << 17;

struct ToolKeys {
    bool shift = false;
    bool ctrl = false;
    std::uint32_t held = 0; // kHeld* bits
};

// What a tool asks of the windows; unset hooks are skipped.
struct ToolPaintHooks {
    // Repaint the chart window over a rectangle of backstitch points (edges included).
    void (*invalidateBackstitchRect)(const BORD& r) = nullptr;
};
void SetToolPaintHooks(const ToolPaintHooks& hooks);
// Asks for a repaint of a rectangle of backstitch points / of inclusive chart cells.
void ToolInvalidateBackstitchRect(const BORD& r);
void ToolInvalidateChartRect(const BORD& cells);
