/*
 * Keeps the edit window's tool choice. It groups tool numbers by range checks, remembers the last
 * tool of each group in the wLast* globals, picks the partner tool for the swap command and holds
 * the chart selection. ChooseTool is the single path for a tool change: it sets wTool, records the
 * group's last tool, makes a key entry current for thread tools, notifies the windows through the
 * hooks, drops the selection unless the tool keeps it, and takes an undo snapshot. ToolCommand
 * sends commands to brush sizes, the swap, view-size shortcuts or ChooseTool. Hooks that are not
 * set are skipped.
 */
#include "edit/tool_choice.h"

#include <algorithm>

#include "edit/undo.h"
#include "platform/messages.h"
#include "platform/settings.h"
#include "threads/key.h"
#include "view/coords_size.h"

// These start-up values are repeated in ResetToolChoice; the two must stay equal.
std::uint16_t wLastThreadDrawTool = kToolStitch;
std::uint16_t wLastStitchDrawTool = kToolStitch;
std::uint16_t wLastBsDrawTool = kToolBackstitchGrid;
std::uint16_t wLastCtrDrawTool = kToolCentreArrows;
std::uint16_t wLastBorderDrawTool = kToolBorderLine;
std::uint16_t wLastLabelDrawTool = kToolLabelRectFramed;
std::uint16_t wLastStitchEraseTool = kToolEraseAll;
std::uint16_t wLastBsEraseTool = kToolBsEraseAll;

ChartSelection twSelection;

namespace {

constexpr unsigned kErrSwapTool = 431;
constexpr unsigned kCmdSwapTool = 801;
// Both ranges hold eight commands, which BrushSizeCommand maps to sizes 1..8 by their offset from
// the first.
constexpr unsigned kCmdLineSizeFirst = 981, kCmdLineSizeLast = 988;
constexpr unsigned kCmdRubberSizeFirst = 991, kCmdRubberSizeLast = 998;
constexpr unsigned kCmdBrushUp = 1222, kCmdBrushDown = 1223;
constexpr unsigned kToolSelectSecond = 7012; // the second selection tool keeps the selection too
// ViewSizeOfShortcut indexes kShortcutViewSizes by command minus the first shortcut, so this range
// and the array's seven entries must stay the same length.
constexpr unsigned kFirstViewShortcut = 7003, kLastViewShortcut = 7009;
constexpr const char* kOffsetHalfstitchSwitch = "OffsetHalfstitch";

// The view sizes of shortcuts 7003-7009, in order.
constexpr int kShortcutViewSizes[] = {kViewSize17,        kViewSize10,  kViewSizeTrue, kViewSizeFitWidth,
                                      kViewSizeFitHeight, kViewSizeFit, kViewSizeFull};

// Every tool the edit window has handlers for.
constexpr std::uint16_t kEditTools[] = {
    kToolZoomIn,
    kToolZoomOut,
    kToolSelect,
    kToolProbe,
    kToolStitch,
    kToolHalfDiagonal,
    kToolHalfStraight,
    kToolQuarter,
    kToolOffsetStitch,
    kToolOffsetHalf,
    kToolEraseAll,
    kToolEraseKey,
    kToolThickLine,
    kToolRectOutline,
    kToolRectFilled,
    kToolEllipseOutline,
    kToolEllipseFilled,
    kToolFill,
    kToolFillRandom,
    kToolFillErase,
    kToolBackstitchGrid,
    kToolBackstitchHalf,
    kToolBackstitchCentre,
    kToolFrenchKnot,
    kToolOutlineSame,
    kToolOutlineAny,
    kToolBsEraseAll,
    kToolBsEraseKey,
    kToolCentreArrows,
    kToolCentreLine,
    kToolCentreErase,
    kToolBorderLine,
    kToolBorderRect,
    kToolBorderEllipse,
    kToolBorderErase,
    kToolLabelRect,
    kToolLabelRectFramed,
    kToolLabelEllipse,
    kToolLabelEllipseFramed,
    kToolLabelErase,
    kToolText,
    kToolTextErase,
};

// Empty until SetToolChoiceHooks; each hook is checked for null before it is called.
ToolChoiceHooks g_hooks;

bool Between(unsigned v, unsigned lo, unsigned hi) {
    return v >= lo && v <= hi;
}

void ToolChanged() {
    if (g_hooks.toolChanged) g_hooks.toolChanged();
}

void SelectionChanged() {
    if (g_hooks.selectionChanged) g_hooks.selectionChanged();
}

bool KeepsSelection(unsigned tool) {
    return tool == kToolZoomIn || tool == kToolZoomOut || tool == kToolSelect || tool == kToolSelectSecond;
}

int Grow(int size, int by) {
    // For example, LineSize 8 grown by 1 stays 8, and 1 shrunk by 1 stays 1.
    return std::clamp(size + by, kMinBrushSize, kMaxBrushSize);
}

} // namespace

bool IsStitchDrawTool(unsigned tool) {
    // The ranges rely on the numeric order of the tool constants, so a constant placed inside a
    // range joins the group. The erasing fill is left out here and counted as a stitch erase tool.
    return Between(tool, kToolStitch, kToolOffsetHalf) || Between(tool, kToolThickLine, kToolEllipseFilled) ||
           tool == kToolFill || tool == kToolFillRandom;
}
bool IsBkStitchDrawTool(unsigned tool) {
    return Between(tool, kToolBackstitchGrid, kToolOutlineAny);
}
bool IsThreadDrawTool(unsigned tool) {
    return IsStitchDrawTool(tool) || IsBkStitchDrawTool(tool);
}
bool IsCtrDrawTool(unsigned tool) {
    return tool == kToolCentreArrows || tool == kToolCentreLine;
}
bool IsBorderDrawTool(unsigned tool) {
    return Between(tool, kToolBorderLine, kToolBorderEllipse);
}
bool IsLabelDrawTool(unsigned tool) {
    return Between(tool, kToolLabelRect, kToolLabelEllipseFramed);
}
bool IsStitchEraseTool(unsigned tool) {
    return tool == kToolEraseAll || tool == kToolEraseKey || tool == kToolFillErase;
}
bool IsBkStitchEraseTool(unsigned tool) {
    return tool == kToolBsEraseAll || tool == kToolBsEraseKey;
}
bool IsThreadEraseTool(unsigned tool) {
    return IsStitchEraseTool(tool) || IsBkStitchEraseTool(tool);
}
bool IsEditTool(unsigned tool) {
    // A linear search of kEditTools; only tools listed there are accepted by ChooseTool and
    // SetLastTool.
    return std::find(std::begin(kEditTools), std::end(kEditTools), tool) != std::end(kEditTools);
}

void SetLastTool(unsigned tool) {
    if (!IsEditTool(tool)) return;
    const auto t = static_cast<std::uint16_t>(tool);
    // Set apart from the else-if chain below, so a stitch or backstitch draw tool fills two slots.
    // Zoom, select, probe and text tools fill none.
    if (IsThreadDrawTool(tool)) wLastThreadDrawTool = t;
    if (IsStitchDrawTool(tool))
        wLastStitchDrawTool = t;
    else if (IsBkStitchDrawTool(tool))
        wLastBsDrawTool = t;
    else if (IsCtrDrawTool(tool))
        wLastCtrDrawTool = t;
    else if (IsBorderDrawTool(tool))
        wLastBorderDrawTool = t;
    else if (IsLabelDrawTool(tool))
        wLastLabelDrawTool = t;
    else if (IsStitchEraseTool(tool))
        wLastStitchEraseTool = t;
    else if (IsBkStitchEraseTool(tool))
        wLastBsEraseTool = t;
}

unsigned SwapTool(unsigned tool) {
    // The group checks run before the switch, so the erasing fill, a stitch erase tool, swaps to
    // the last stitch draw tool. Selecting maps to itself, and the probe goes to the last thread
    // draw tool.
    if (IsStitchDrawTool(tool)) return wLastStitchEraseTool;
    if (IsBkStitchDrawTool(tool)) return wLastBsEraseTool;
    if (IsCtrDrawTool(tool)) return kToolCentreErase;
    if (IsBorderDrawTool(tool)) return kToolBorderErase;
    if (IsLabelDrawTool(tool)) return kToolLabelErase;
    if (IsStitchEraseTool(tool)) return wLastStitchDrawTool;
    if (IsBkStitchEraseTool(tool)) return wLastBsDrawTool;
    switch (tool) {
    case kToolZoomIn:
        return kToolZoomOut;
    case kToolZoomOut:
        return kToolZoomIn;
    case kToolSelect:
        return kToolSelect;
    case kToolProbe:
        return wLastThreadDrawTool;
    case kToolCentreErase:
        return wLastCtrDrawTool;
    case kToolBorderErase:
        return wLastBorderDrawTool;
    case kToolLabelErase:
        return wLastLabelDrawTool;
    case kToolText:
        return kToolTextErase;
    case kToolTextErase:
        return kToolText;
    default:
        // Any other tool raises error kErrSwapTool and gives 0, which ToolCommand treats as
        // nothing done.
        MB_Error(kErrSwapTool);
        return 0;
    }
}

// ---- the selection --------------------------------------------------------------------------------

void DropSelection() {
    // Without an active selection the hook is not called, so repeated drops do not repaint.
    if (!twSelection.active) return;
    twSelection = ChartSelection{};
    SelectionChanged();
}

bool SetSelection(const BORD& r) {
    // The corners are normalised, so {5, 8, 2, 3} becomes {2, 3, 5, 8}.
    BORD n{std::min(r.left, r.right), std::min(r.top, r.bottom), std::max(r.left, r.right),
           std::max(r.top, r.bottom)};
    // A zero width or height leaves no area, so it drops any existing selection.
    if (n.left == n.right || n.top == n.bottom) {
        DropSelection();
        return false;
    }
    twSelection.active = true;
    twSelection.rect = n;
    SelectionChanged();
    return true;
}

// ---- choosing ---------------------------------------------------------------------------------------

void SetToolChoiceHooks(const ToolChoiceHooks& hooks) {
    g_hooks = hooks;
}

int ChooseTool(const TWCHEADER* h, unsigned tool, ToolSource source) {
    if (!IsEditTool(tool)) return 0;
    wTool = static_cast<std::uint16_t>(tool);
    SetLastTool(tool);
    if ((IsThreadDrawTool(tool) || IsThreadEraseTool(tool)) && h) {
        const int choice = GetKeyChoice();
        // Key entry 1 is chosen only when the current choice is out of range and the key has
        // entries. An empty key leaves the choice as it is.
        if ((choice < 1 || choice > GetKeyCount(h)) && GetKeyCount(h) > 0) SelectKeyChoice(h, 1);
    }
    // The windows are told before the random-mix dialog opens, so the new tool shows while the
    // dialog is up.
    ToolChanged();
    // A plain tool box click or a choice made by the program does not open the dialog.
    if (tool == kToolFillRandom && (source == ToolSource::Menu || source == ToolSource::ToolBoxOptions) &&
        g_hooks.randomMixDialog)
        g_hooks.randomMixDialog();
    if (!KeepsSelection(tool)) DropSelection();
    // The undo snapshot is taken last, after the tool and selection have settled.
    UpdateUndoAll();
    return 1;
}

int SelectLastStitchDrawTool(const TWCHEADER* h) {
    return ChooseTool(h, wLastThreadDrawTool, ToolSource::Program);
}

int BrushSizeCommand(unsigned command) {
    if (Between(command, kCmdLineSizeFirst, kCmdLineSizeLast)) {
        // For example, command 983 gives LineSize 3.
        LineSize = static_cast<int>(command - kCmdLineSizeFirst) + 1;
    } else if (Between(command, kCmdRubberSizeFirst, kCmdRubberSizeLast)) {
        RubberSize = static_cast<int>(command - kCmdRubberSizeFirst) + 1;
    } else if (command == kCmdBrushUp || command == kCmdBrushDown) {
        const int by = command == kCmdBrushUp ? 1 : -1;
        // If the current tool is neither a stitch draw nor a stitch erase tool, neither size
        // changes. The command still counts as handled and the windows are still told.
        if (IsStitchDrawTool(wTool))
            LineSize = Grow(LineSize, by);
        else if (IsStitchEraseTool(wTool))
            RubberSize = Grow(RubberSize, by);
    } else {
        return 0;
    }
    ToolChanged();
    return 1;
}

int ViewSizeOfShortcut(unsigned command) {
    if (!Between(command, kFirstViewShortcut, kLastViewShortcut)) return 0;
    // For example, 7005 is index 2, which gives kViewSizeTrue.
    return kShortcutViewSizes[command - kFirstViewShortcut];
}

bool IsToolCommand(unsigned command) {
    return IsEditTool(command) || ViewSizeOfShortcut(command) != 0 || command == kCmdSwapTool ||
           Between(command, kCmdLineSizeFirst, kCmdLineSizeLast) ||
           Between(command, kCmdRubberSizeFirst, kCmdRubberSizeLast) || command == kCmdBrushUp ||
           command == kCmdBrushDown;
}

int ToolCommand(const TWCHEADER* h, unsigned command, ToolSource source) {
    // Brush commands are tried first and never reach ChooseTool.
    if (BrushSizeCommand(command)) return 1;
    if (command == kCmdSwapTool) {
        const unsigned partner = SwapTool(wTool);
        // The partner is chosen on the program's account: swapping to the random fill does not
        // open its dialog.
        return partner ? ChooseTool(h, partner, ToolSource::Program) : 0;
    }
    if (const int size = ViewSizeOfShortcut(command)) {
        // The shortcut chooses the zoom-in tool with the caller's source. The view size is set
        // only when a chart is open, and the command counts as handled either way.
        ChooseTool(h, kToolZoomIn, source);
        if (h) {
            SetEditViewSize(h, size);
            twSettingsChanged();
        }
        return 1;
    }
    // The offset half stitch is a tool of the extras only.
    if (command == kToolOffsetHalf && !IsExtraVersion(kOffsetHalfstitchSwitch)) return 0;
    return ChooseTool(h, command, source);
}

void ResetToolChoice() {
    wLastThreadDrawTool = kToolStitch;
    wLastStitchDrawTool = kToolStitch;
    wLastBsDrawTool = kToolBackstitchGrid;
    wLastCtrDrawTool = kToolCentreArrows;
    wLastBorderDrawTool = kToolBorderLine;
    wLastLabelDrawTool = kToolLabelRectFramed;
    wLastStitchEraseTool = kToolEraseAll;
    wLastBsEraseTool = kToolBsEraseAll;
    twSelection = ChartSelection{};
    // The hooks are cleared too, so the windows must install them again after a reset.
    g_hooks = {};
}
