/*
 * Turns the chart window's mouse events into tool actions. A left press that passes the checks in
 * EditMouse_LbDown stores the tool, the press point and the confine rectangle in EditMouseState,
 * then runs that tool's press handler through Press. Moves run Move. A release, a move off the
 * chart or a leave all go through EndDrag, which makes a last move, runs Release, and then updates
 * the key's used count, the key window and undo. Every step returns kMouse bits that are ORed
 * together, so the window knows what to repaint or free. ColourProbe serves the probe tool, the
 * right button and double clicks.
 */
#include "edit/mouse_protocol.h"

#include <algorithm>

#include "chart/stitches.h"
#include "convert/colour.h"
#include "convert/import.h"
#include "edit/fill.h"
#include "edit/outline.h"
#include "edit/tool_choice.h"
#include "edit/undo.h"
#include "platform/memory.h"
#include "platform/messages.h"
#include "threads/counts.h"
#include "threads/key.h"
#include "view/coords.h"
#include "view/coords_size.h"

namespace {

constexpr unsigned kErrPressTool = 582;
constexpr unsigned kErrReleaseTool = 583;
constexpr std::uint16_t kToolSelectSecond = 7012;

// Set by SetEditMouseHooks. While editText is null, TextRelease does nothing and the text tool
// never changes the chart.
EditMouseHooks g_hooks;

// Inclusive at both ends, so each range check below counts both of the tools it names.
bool Between(unsigned v, unsigned lo, unsigned hi) {
    return v >= lo && v <= hi;
}

bool IsHalfTool(unsigned tool) {
    return Between(tool, kToolHalfDiagonal, kToolQuarter);
}
bool IsFillTool(unsigned tool) {
    return Between(tool, kToolFill, kToolFillErase);
}
bool IsOutlineTool(unsigned tool) {
    return tool == kToolOutlineSame || tool == kToolOutlineAny;
}
bool IsStitchEraser(unsigned tool) {
    return tool == kToolEraseAll || tool == kToolEraseKey;
}

// Tools after which the stitch counts may have changed: the key window shows them.
bool ChangesStitchCounts(unsigned tool) {
    return Between(tool, kToolStitch, kToolOffsetHalf) || IsStitchEraser(tool) || IsShapeTool(tool) ||
           IsFillTool(tool) || IsOutlineTool(tool);
}
// Tools after which the key's count of used entries is brought up to date.
bool ChangesKeyUse(unsigned tool) {
    // Includes every tool of ChangesStitchCounts. The backstitch, French knot and backstitch
    // eraser tools also refresh the used count, but they do not notify the key window.
    return ChangesStitchCounts(tool) || Between(tool, kToolBackstitchGrid, kToolFrenchKnot) ||
           tool == kToolBsEraseAll || tool == kToolBsEraseKey;
}

// True only for a 1-based key choice within the chart's key count. A choice of 0, or one past the
// count, means no entry is current.
bool HasCurrentKey(const TWCHEADER* h) {
    const int k = GetKeyChoice();
    return k >= 1 && k <= GetKeyCount(h);
}

bool Same(POINT32 a, POINT32 b) {
    return a.x == b.x && a.y == b.y;
}

// The pixels of one cell, as the client-to-chart conversion assigns them (it counts from x - 1).
BORD CellConfine(POINT32 cell) {
    const POINT32 a = GridPtToClientPt(cell);
    const POINT32 b = GridPtToClientPt({cell.x + 1, cell.y + 1});
    // Pixel a.x belongs to the previous cell and b.x to this one. For example, a cell starting at
    // pixel 10 with the next cell at 20 gives 11..20.
    BORD r{a.x + 1, a.y + 1, b.x, b.y};
    // The max(0, ...) keeps hi no lower than lo, as std::clamp requires, even for a zero-sized
    // window. Clamping right and bottom from left and top keeps the rectangle from turning
    // inverted.
    r.left = std::clamp(r.left, 0, std::max(0, ChartWindow.width - 1));
    r.top = std::clamp(r.top, 0, std::max(0, ChartWindow.height - 1));
    r.right = std::clamp(r.right, r.left, std::max(r.left, ChartWindow.width - 1));
    r.bottom = std::clamp(r.bottom, r.top, std::max(r.top, ChartWindow.height - 1));
    return r;
}

// ---- the selection tool ------------------------------------------------------------------------------

POINT32 SelectionPoint(const TWCHEADER* h, POINT32 client) {
    POINT32 g;
    // Clipping to the grid rectangle makes a drag past the chart's edge stick to its border
    // instead of leaving the chart.
    ClientPtToGridPt(h, client, &g);
    BORD grid;
    GetChartGridRect(h, &grid);
    ClipPtToRect(&g, grid);
    return GridPtToBackstitchPt(g);
}

// Moving or copying the selected area is not part of this tool yet: a press inside the selection
// with Shift or Ctrl is taken like any other press.
int SelectPress(const TWCHEADER* h, POINT32 client, SelectionDrag* s) {
    // anchor and end both start at the pressed point, so a press without a move gives a degenerate
    // rectangle.
    const POINT32 p = SelectionPoint(h, client);
    *s = SelectionDrag{true, p, p};
    // A press on a corner of the current selection resizes it from that corner. The opposite
    // corner becomes the anchor; for example, the top-left corner (i = 0) anchors at the
    // bottom-right one (i = 2).
    if (twSelection.active) {
        const BORD& r = twSelection.rect;
        const POINT32 corners[4] = {
            {r.left, r.top}, {r.right, r.top}, {r.right, r.bottom}, {r.left, r.bottom}};
        for (int i = 0; i < 4; ++i) {
            if (Same(p, corners[i])) {
                s->anchor = corners[(i + 2) % 4];
                return kMouseBand;
            }
        }
    }
    // Any other press drops the old selection and starts a new band.
    DropSelection();
    return kMouseBand;
}

int SelectMove(const TWCHEADER* h, POINT32 client, SelectionDrag* s) {
    if (!s->active) return 0;
    const POINT32 p = SelectionPoint(h, client);
    // Returns 0 when the backstitch point has not changed, so moves within one point cause no
    // overlay repaint.
    if (Same(p, s->end)) return 0;
    s->end = p;
    return kMouseBand;
}

int SelectRelease(SelectionDrag* s) {
    if (!s->active) return 0;
    // Cleared first, so later moves and releases of this drag return 0.
    s->active = false;
    // A rectangle with a different x and a different y becomes the selection; anything else
    // leaves none.
    SetSelection(BORD{s->anchor.x, s->anchor.y, s->end.x, s->end.y});
    return kMouseBand;
}

// ---- dispatch -------------------------------------------------------------------------------------

int Press(TWCHEADER* h, EditMouseState* m, const EditMouseInput& in) {
    const unsigned tool = m->tool;
    const POINT32 c = in.client;
    POINT32 b;
    // Handlers that only draw a band report kMouseBand whatever they did. Handlers that return
    // success report kMouseChanged.
    switch (tool) {
    case kToolZoomIn:
    case kToolZoomOut:
    case kToolHalfDiagonal:
    case kToolHalfStraight:
    case kToolQuarter:
    case kToolText:
        // These tools act only on the release.
        return 0;
    case kToolSelect:
        return SelectPress(h, c, &m->select);
    case kToolProbe:
        return ColourProbe(h, c, in.insert) ? kMouseProbed : 0;
    case kToolStitch:
        return Stitch_LbDown(h, &m->stroke, c) ? kMouseChanged : 0;
    case kToolOffsetStitch:
        // The offset tools hit-test in backstitch points rather than whole cells.
        ClientPtToBackstitchPt(h, c, &b);
        return OffsetStitch_Hit(h, b, in.keys) ? kMouseChanged : 0;
    case kToolOffsetHalf:
        ClientPtToBackstitchPt(h, c, &b);
        return OffsetHalfstitch_Hit(h, b, in.keys) ? kMouseChanged : 0;
    case kToolEraseAll:
    case kToolEraseKey:
        return StitchRubber_LbDown(h, &m->stroke, c, tool) ? kMouseChanged : 0;
    case kToolFill:
    case kToolFillRandom:
    case kToolFillErase:
        return Roller_LbDown(h, c, tool) ? kMouseChanged : 0;
    case kToolBackstitchGrid:
    case kToolBackstitchHalf:
    case kToolBackstitchCentre:
        Backstitch_LbDown(h, c, in.keys, &m->line);
        return kMouseBand;
    case kToolFrenchKnot:
        return FrenchKnot_LbDown(h, c) ? kMouseChanged : 0;
    case kToolOutlineSame:
    case kToolOutlineAny:
        return BS_Roller_LbDown(h, c) ? kMouseChanged : 0;
    case kToolBsEraseAll:
    case kToolBsEraseKey:
        return BsRubber_LbDown(h, c, &m->line) ? kMouseChanged : 0;
    case kToolCentreArrows:
    case kToolCentreLine:
        CenterMark_LbDown(h, c, in.keys, &m->line);
        return kMouseBand;
    case kToolCentreErase:
        return CenterRubber_Hit(h, c) ? kMouseChanged : 0;
    case kToolBorderLine:
    case kToolBorderRect:
    case kToolBorderEllipse:
        Border_LbDown(h, c, in.keys, &m->line);
        return kMouseBand;
    case kToolBorderErase:
        return BorderRubber_Hit(h, c) ? kMouseChanged : 0;
    case kToolLabelRect:
    case kToolLabelRectFramed:
    case kToolLabelEllipse:
    case kToolLabelEllipseFramed:
        Label_LbDown(h, c, in.keys, &m->line);
        return kMouseBand;
    case kToolLabelErase:
        return LabelRubber_Hit(h, c) ? kMouseChanged : 0;
    case kToolTextErase:
        return TextRubber_Hit(h, c) ? kMouseChanged : 0;
    default:
        // Shape tools have no case of their own. They are recognised here, before an unknown tool
        // is reported as an error.
        if (IsShapeTool(tool)) {
            Shape_LbDown(h, c, in.keys, &m->shape);
            return kMouseBand;
        }
        MB_Error(kErrPressTool);
        return 0;
    }
}

// The move handler of the drag's tool; tools that act only on the press or the release have none.
int Move(TWCHEADER* h, EditMouseState* m, const EditMouseInput& in) {
    const unsigned tool = m->tool;
    const POINT32 c = in.client;
    switch (tool) {
    case kToolSelect:
        return SelectMove(h, c, &m->select);
    case kToolProbe:
        return ColourProbe(h, c, in.insert) ? kMouseProbed : 0;
    case kToolStitch:
        return Stitch_MMove(h, &m->stroke, c) ? kMouseChanged : 0;
    case kToolEraseAll:
    case kToolEraseKey:
        return StitchRubber_MMove(h, &m->stroke, c, tool) ? kMouseChanged : 0;
    case kToolBackstitchGrid:
    case kToolBackstitchHalf:
    case kToolBackstitchCentre:
        return Backstitch_MMove(h, c, in.keys, &m->line) ? kMouseBand : 0;
    case kToolBsEraseAll:
    case kToolBsEraseKey:
        return BsRubber_MMove(h, c, &m->line) ? kMouseChanged : 0;
    case kToolCentreArrows:
    case kToolCentreLine:
        return CenterMark_MMove(h, c, in.keys, &m->line) ? kMouseBand : 0;
    case kToolCentreErase:
        // The erasers of centre marks, borders and labels act again at each point the pointer
        // crosses.
        return CenterRubber_Hit(h, c) ? kMouseChanged : 0;
    case kToolBorderLine:
    case kToolBorderRect:
    case kToolBorderEllipse:
        return Border_MMove(h, c, in.keys, &m->line) ? kMouseBand : 0;
    case kToolBorderErase:
        return BorderRubber_Hit(h, c) ? kMouseChanged : 0;
    case kToolLabelRect:
    case kToolLabelRectFramed:
    case kToolLabelEllipse:
    case kToolLabelEllipseFramed:
        return Label_MMove(h, c, in.keys, &m->line) ? kMouseBand : 0;
    case kToolLabelErase:
        return LabelRubber_Hit(h, c) ? kMouseChanged : 0;
    default:
        if (IsShapeTool(tool)) return Shape_MMove(h, c, in.keys, &m->shape) ? kMouseBand : 0;
        return 0;
    }
}

// Any of three steps can cancel without a change: TextTool_Begin at the press point, the hook's
// dialog, or TextTool_Apply. Only a successful apply reports a change.
int TextRelease(TWCHEADER* h, POINT32 press) {
    if (!g_hooks.editText) return 0;
    TextToolEdit edit;
    if (!TextTool_Begin(h, press, &edit)) return 0;
    if (!g_hooks.editText(&edit)) return 0;
    return TextTool_Apply(h, edit) ? kMouseChanged : 0;
}

int Release(TWCHEADER* h, EditMouseState* m, const EditMouseInput& in, POINT32 at) {
    const unsigned tool = m->tool;
    switch (tool) {
    case kToolZoomIn:
    case kToolZoomOut: {
        POINT32 b;
        // Zooms about the press point, not the release point, by one step in or out.
        ClientPtToBackstitchPt(h, m->press, &b);
        twViewZoomPt(h, b.x, b.y, tool == kToolZoomIn ? 1 : -1);
        return kMouseView;
    }
    case kToolSelect:
        return SelectRelease(&m->select);
    case kToolStitch:
        return Stitch_LbUp(&m->stroke) ? kMouseChanged : 0;
    case kToolHalfDiagonal:
    case kToolHalfStraight:
    case kToolQuarter:
        // Uses `at`, which EndDrag sets to the last handled point when the pointer is off the
        // window. During the drag, CellConfine keeps the pointer in the pressed cell.
        return Halfstitch_Hit(h, at, in.keys, static_cast<int>(tool)) ? kMouseChanged : 0;
    case kToolEraseAll:
    case kToolEraseKey:
        return StitchRubber_LbUp(&m->stroke) ? kMouseChanged : 0;
    case kToolBackstitchGrid:
    case kToolBackstitchHalf:
    case kToolBackstitchCentre:
        // The band bit is always set, so the overlay is cleared even when the line added nothing.
        return (Backstitch_LbUp(h, &m->line) ? kMouseChanged : 0) | kMouseBand;
    case kToolCentreArrows:
    case kToolCentreLine:
        return (CenterMark_LbUp(h, &m->line) ? kMouseChanged : 0) | kMouseBand;
    case kToolBorderLine:
    case kToolBorderRect:
    case kToolBorderEllipse:
        return (Border_LbUp(h, &m->line) ? kMouseChanged : 0) | kMouseBand;
    case kToolLabelRect:
    case kToolLabelRectFramed:
    case kToolLabelEllipse:
    case kToolLabelEllipseFramed:
        return (Label_LbUp(h, &m->line) ? kMouseChanged : 0) | kMouseBand;
    case kToolText:
        return TextRelease(h, m->press);
    // Tools that did their work on the press or the moves.
    case kToolProbe:
    case kToolOffsetStitch:
    case kToolOffsetHalf:
    case kToolFill:
    case kToolFillRandom:
    case kToolFillErase:
    case kToolFrenchKnot:
    case kToolOutlineSame:
    case kToolOutlineAny:
    case kToolBsEraseAll:
    case kToolBsEraseKey:
    case kToolCentreErase:
    case kToolBorderErase:
    case kToolLabelErase:
    case kToolTextErase:
        // Clears the line state that the backstitch erasers filled during the drag.
        m->line = LineToolDrag{};
        return 0;
    default:
        if (IsShapeTool(tool)) return (Shape_LbUp(h, &m->shape) ? kMouseChanged : 0) | kMouseBand;
        MB_Error(kErrReleaseTool);
        return 0;
    }
}

// The release and what follows it; `over` says whether the pointer is over the window at `at`.
int EndDrag(TWCHEADER* h, EditMouseState* m, const EditMouseInput& in, bool over) {
    // kMouseDragEnded is always set, so the window frees the pointer however the drag ended.
    int result = kMouseTaken | kMouseDragEnded;
    // Off the window, the release takes place at the last point handled rather than at the
    // reported one.
    const POINT32 at = over ? in.client : m->last;
    if (over) {
        // A final move at the release point lets a point that no move reached still take effect
        // before the release handler runs.
        EditMouseInput last = in;
        last.client = at;
        result |= Move(h, m, last);
        m->last = at;
    }
    // Cleared before Release, so a handler's state and this flag agree that the drag is over.
    m->dragging = false;
    result |= Release(h, m, in, at);
    const unsigned tool = m->tool;
    // A change during the moves counts even when the release itself changed nothing.
    const bool changed = m->changed || (result & kMouseChanged);
    if (changed) result |= kMouseChanged;

    // Checks h because EditMouse_MMove can end a drag with h null.
    if (changed && h && ChangesKeyUse(tool)) h->nKeyUsed = static_cast<std::uint16_t>(GetKeyUsedNo(h));
    if (changed && ChangesStitchCounts(tool) && GetKeyViewHooks().keyChanged)
        GetKeyViewHooks().keyChanged(false);

    // Undo: a stroke that changed nothing records nothing.
    if (tool == kToolSelect || tool == kToolSelectSecond) {
        twSettingsChanged();
    } else if (tool != kToolZoomIn && tool != kToolZoomOut && changed) {
        twChartChanged(tool);
        // The fill tools also take a full undo snapshot.
        if (IsFillTool(tool)) UpdateUndoAll();
    }
    m->changed = false;
    // Back to the empty rectangle, so the window stops confining the pointer.
    m->confine = BORD{0, 0, -1, -1};
    return result;
}

} // namespace

void SetEditMouseHooks(const EditMouseHooks& hooks) {
    g_hooks = hooks;
}

void GetEditConfineRect(const TWCHEADER* h, BORD* r) {
    *r = BORD{0, 0, -1, -1};
    // Leaves the empty rectangle when there is no chart, the chart has zero size, or the window
    // has no area.
    if (!h || !h->wWidth || !h->wHeight || ChartWindow.width <= 0 || ChartWindow.height <= 0) return;
    BORD v;
    GetVisibleChartRect(h, &v);
    // The last cell whose right and bottom edges lie within the window; at least the first one.
    std::int32_t col = v.right, row = v.bottom;
    while (col > v.left && GridPtToClientPt({col + 1, row}).x > ChartWindow.width) --col;
    while (row > v.top && GridPtToClientPt({col, row + 1}).y > ChartWindow.height) --row;
    // b is the client corner just past the last whole cell. This is the extra pixel that still
    // maps to that cell.
    const POINT32 a = GridPtToClientPt({v.left, v.top});
    const POINT32 b = GridPtToClientPt({col + 1, row + 1});
    // Clamped to the window. Right and bottom are never less than left and top.
    r->left = std::clamp(a.x, 0, ChartWindow.width - 1);
    r->top = std::clamp(a.y, 0, ChartWindow.height - 1);
    r->right = std::clamp(b.x, r->left, ChartWindow.width - 1);
    r->bottom = std::clamp(b.y, r->top, ChartWindow.height - 1);
}

int EditMouse_LbDown(TWCHEADER* h, EditMouseState* m, const EditMouseInput& in) {
    // Checks run before any state changes, so an ignored press leaves a running drag untouched.
    if (m->dragging || in.helpMode || !in.programActive || in.alt || !in.overWindow || !h) return 0;
    POINT32 cell;
    if (!ClientPtToChartPt(h, in.client, &cell)) return 0;
    // The tool is read from the global choice once, and m->tool holds it for the whole drag.
    const unsigned tool = wTool;
    if (!IsEditTool(tool)) {
        MB_Error(kErrPressTool);
        return 0;
    }
    // Thread draw tools need a current key entry to draw with.
    if (IsThreadDrawTool(tool) && !HasCurrentKey(h)) return 0;

    // All per-tool state is reset, so nothing from the previous drag reaches this one.
    m->dragging = true;
    m->tool = static_cast<std::uint16_t>(tool);
    m->press = m->last = in.client;
    m->changed = false;
    m->stroke = StitchStroke{};
    m->line = LineToolDrag{};
    m->shape = ShapeDrag{};
    m->select = SelectionDrag{};
    // The half and quarter stitch tools keep the pointer in the pressed cell until the release.
    if (IsHalfTool(tool))
        m->confine = CellConfine(cell);
    else
        GetEditConfineRect(h, &m->confine);

    // Runs after the state is set, because the handlers work on the members of m.
    const int result = Press(h, m, in);
    if (result & kMouseChanged) m->changed = true;
    return kMouseTaken | result;
}

int EditMouse_MMove(TWCHEADER* h, EditMouseState* m, const EditMouseInput& in) {
    if (!m->dragging) return 0;
    POINT32 cell;
    if (!in.overWindow || !h || !ClientPtToChartPt(h, in.client, &cell))
        return EndDrag(h, m, in, in.overWindow && h);
    const int result = Move(h, m, in);
    m->last = in.client;
    if (result & kMouseChanged) m->changed = true;
    return kMouseTaken | result;
}

int EditMouse_LbUp(TWCHEADER* h, EditMouseState* m, const EditMouseInput& in) {
    if (!m->dragging) return 0;
    return EndDrag(h, m, in, in.overWindow && h);
}

int EditMouse_Leave(TWCHEADER* h, EditMouseState* m) {
    if (!m->dragging) return 0;
    // The input is built from the last point with overWindow false, so EndDrag makes no final
    // move.
    EditMouseInput in;
    in.client = m->last;
    in.overWindow = false;
    return EndDrag(h, m, in, false);
}

int EditMouse_RbDown(TWCHEADER* h, EditMouseState* m, const EditMouseInput& in) {
    if (m->dragging || !h || in.helpMode || !in.overWindow) return 0;
    // The press counts as taken even when the probe finds no entry.
    return kMouseTaken | (ColourProbe(h, in.client, in.insert) ? kMouseProbed : 0);
}

int EditMouse_DblClk(TWCHEADER* h, EditMouseState* m, const EditMouseInput& in, bool right) {
    // A left double click without Ctrl returns 0.
    if (!right && !in.keys.ctrl) return 0;
    if (m->dragging || !h || in.helpMode || !in.overWindow) return 0;
    // When the probe finds nothing, the click is still taken, but the tool does not change.
    if (!ColourProbe(h, in.client, in.insert)) return kMouseTaken;
    SelectLastStitchDrawTool(h);
    return kMouseTaken | kMouseProbed;
}

int ColourProbe(TWCHEADER* h, POINT32 client, bool picture) {
    POINT32 c;
    // 0 when h is null, the point is off the chart, or there is no stitch grid.
    if (!h || !ClientPtToChartPt(h, client, &c) || !h->hStitches) return 0;
    const int count = GetKeyCount(h);
    int n = 0;
    // Reads the picture only with Insert held and at least one picture attached.
    if (picture && GetImportCount(h) > 0) {
        const COLORREF colour = GetCellImportAliasColor(h, nullptr, 0, c.x, c.y);
        // With no picture colour at the cell, n stays 0 and the probe returns 0.
        if (colour != kNoImportColor) n = GetClosestKeyColor(h, colour);
    } else {
        std::uint16_t value = 0;
        {
            GlobalLockGuard<const std::uint16_t> grid(h->hStitches);
            // The grid is stored by column: x = 2, y = 3 in a chart 10 high gives index 23. An
            // index past the grid leaves value 0.
            const std::size_t at = static_cast<std::size_t>(c.x) * h->wHeight + static_cast<std::size_t>(c.y);
            if (at < grid.count()) value = grid[at];
        }
        if ((value & kCellKindMask) == kCellPartial) {
            // A partial cell without its item reads as empty from here on.
            const int i = twFindHalfstitchItem(h, c.x, c.y);
            if (i >= 0) {
                HALFSTITCH item;
                {
                    GlobalLockGuard<const HALFSTITCH> items(h->hHalfstitches);
                    item = items[static_cast<std::size_t>(i)];
                }
                // The part under the pointer, classified as the tool of the item's type would.
                const int tool = item.Type == 1   ? kToolHalfDiagonal
                                 : item.Type == 2 ? kToolHalfStraight
                                                  : kToolQuarter;
                POINT32 at;
                int part = -1;
                twClientPtToHalfstitchPt(h, client, &at, &part, tool);
                // Uses the part under the pointer when it holds an entry. Otherwise it uses the
                // first of the four parts that holds one.
                if (part >= 0 && part < 4 && item.KeyNo[part]) {
                    n = item.KeyNo[part];
                } else {
                    for (int p = 0; p < 4 && !n; ++p) n = item.KeyNo[p];
                }
            }
        } else {
            n = value & kCellKeyMask;
        }
    }
    // Rejects 0 and any entry number above the key's count.
    if (n < 1 || n > count) return 0;
    SelectKeyChoice(h, n);
    // Picking a key entry is a snapshot point for undo.
    UpdateUndoAll();
    return n;
}

// Also returns confine to the empty rectangle, since that is the default.
void ResetEditMouse(EditMouseState* m) {
    *m = EditMouseState{};
}
