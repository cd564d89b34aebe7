// Choosing the edit window's tool: the tool groups, the tool remembered for each group, the
// partner tool of "Previous Tool" (801), the brush sizes (981-998, 1222, 1223), and the selection
// that choosing most tools drops.
//
// The windows take part only through ToolChoiceHooks: they redraw the brush outline, cursor and
// tool box when told, and open the random-mix dialog when asked.
#pragma once

#include <cstdint>

#include "chart/items.h"
#include "chart/records.h"
#include "edit/tool_state.h"

// ---- tool groups ----------------------------------------------------------------------------------

bool IsStitchDrawTool(unsigned tool);    // 7021-7026, 7041-7045, 7051, 7052
bool IsBkStitchDrawTool(unsigned tool);  // 7061-7066
bool IsThreadDrawTool(unsigned tool);    // stitch draw and backstitch draw
bool IsCtrDrawTool(unsigned tool);       // 7081, 7082
bool IsBorderDrawTool(unsigned tool);    // 7101-7103
bool IsLabelDrawTool(unsigned tool);     // 7121-7124
bool IsStitchEraseTool(unsigned tool);   // 7031, 7032, 7053
bool IsBkStitchEraseTool(unsigned tool); // 7071, 7072
bool IsThreadEraseTool(unsigned tool);   // stitch erase and backstitch erase
// A tool number the edit window has handlers for (7001-7151 without the view-size shortcuts).
bool IsEditTool(unsigned tool);

// ---- remembered tools -------------------------------------------------------------------------------

extern std::uint16_t wLastThreadDrawTool;
extern std::uint16_t wLastStitchDrawTool;
extern std::uint16_t wLastBsDrawTool;
extern std::uint16_t wLastCtrDrawTool;
extern std::uint16_t wLastBorderDrawTool;
extern std::uint16_t wLastLabelDrawTool;
extern std::uint16_t wLastStitchEraseTool;
extern std::uint16_t wLastBsEraseTool;

// Records the tool as the last of its group (and as the last thread draw tool).
void SetLastTool(unsigned tool);
// The partner of a tool: draw <-> erase, zoom in <-> out, text <-> text eraser. An unknown tool is
// internal error 431 and gives 0.
unsigned SwapTool(unsigned tool);

// ---- the selection --------------------------------------------------------------------------------

// The selected area of the chart in backstitch points (left < right, top < bottom when active).
struct ChartSelection {
    bool active = false;
    BORD rect{0, 0, 0, 0};
};
extern ChartSelection twSelection;
// Drops the selection (the windows repaint it away).
void DropSelection();
// Makes `rect` (backstitch points, any corner order) the selection; a rectangle without width or
// height drops it instead. True when a selection is active afterwards.
bool SetSelection(const BORD& rect);

// ---- choosing ---------------------------------------------------------------------------------------

// How a tool was chosen: the menu (or an accelerator), a plain click in the tool box, the tool
// box's options request, or on the program's own account (swap, key window).
enum class ToolSource { Menu, ToolBox, ToolBoxOptions, Program };

struct ToolChoiceHooks {
    // The tool or a brush size changed: brush outline, cursor, tool box and size box.
    void (*toolChanged)() = nullptr;
    // The random-mix dialog for tool 7052 (it stores the mix itself).
    void (*randomMixDialog)() = nullptr;
    // The selection appeared, changed or went.
    void (*selectionChanged)() = nullptr;
};
void SetToolChoiceHooks(const ToolChoiceHooks& hooks);

// Makes `tool` current: the last tool of its group, key entry 1 current for a thread tool when
// none is and the key has entries, the random-mix dialog for 7052 from the menu or the tool box's
// options, the selection dropped for tools other than 7001, 7002, 7011 and 7012, and a snapshot
// for undo. `h` is the current chart or nullptr. 0 for a number that is no edit tool.
int ChooseTool(const TWCHEADER* h, unsigned tool, ToolSource source);
// Chooses the last thread draw tool (a key entry was picked in the key window).
int SelectLastStitchDrawTool(const TWCHEADER* h);

// Brush commands: 981-988 set LineSize to 1-8, 991-998 RubberSize to 1-8; 1222 grows the brush of
// the current tool (LineSize for a stitch draw tool, RubberSize for a stitch erase tool) by one up
// to 8, 1223 shrinks it down to 1. 1 when the command is one of these.
int BrushSizeCommand(unsigned command);

// Every command of the tool group: tools 7001-7151 (7003-7009 choose 7001 and a view size), 801,
// 981-998, 1222 and 1223. 1 when the command was carried out.
int ToolCommand(const TWCHEADER* h, unsigned command, ToolSource source);
// Whether ToolCommand knows the command.
bool IsToolCommand(unsigned command);
// The view size of shortcuts 7003-7009 (1201, 1202, 1204, 1212, 1213, 1203, 1205); 0 otherwise.
int ViewSizeOfShortcut(unsigned command);

// Start-up values: remembered tools as at start-up, no selection, no hooks.
void ResetToolChoice();
