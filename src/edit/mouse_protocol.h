// The edit window's mouse protocol, apart from the windowing system: which presses start a drag,
// which handler of the current tool runs on press, move and release, how a drag ends when the
// pointer leaves the chart, what follows a release (the key's count of used entries, the key
// window, undo), the selection tool, the zoom tools and the colour probe.
//
// The chart window feeds it client points (pixels of its client area, as the view's conversions
// take them) and the keys held; it keeps the pointer inside EditMouseState::confine while a drag
// runs and draws the rubber band the state describes.
#pragma once

#include <cstdint>

#include "chart/items.h"
#include "chart/records.h"
#include "edit/line_tools.h"
#include "edit/shape_tools.h"
#include "edit/stitch_tools.h"
#include "edit/tool_state.h"
#include "view/view_settings.h"

// A rubber-band rectangle of the selection tool, in backstitch points.
struct SelectionDrag {
    bool active = false;
    POINT32 anchor{}; // the fixed corner
    POINT32 end{};    // the corner that follows the pointer
};

struct EditMouseInput {
    POINT32 client{};          // the pointer, in client pixels
    ToolKeys keys;             // Shift, Ctrl and the keys that name a part of a cell
    bool alt = false;          // Alt held: presses are left to the menus
    bool insert = false;       // Insert held: the probe reads the picture under the cell
    bool overWindow = true;    // the pointer is over the chart window
    bool programActive = true; // the keyboard focus is in one of the program's windows
    bool helpMode = false;     // context help: presses show help instead
};

struct EditMouseState {
    bool dragging = false;
    std::uint16_t tool = 0; // the tool of the drag
    POINT32 press{};        // client point of the press
    POINT32 last{};         // the last client point handled
    bool changed = false;   // the chart changed during the drag
    // Client pixels the pointer is kept in during the drag, edges included.
    BORD confine{0, 0, -1, -1};
    StitchStroke stroke;
    LineToolDrag line;
    ShapeDrag shape;
    SelectionDrag select;
};

// What an event did (bits of the handlers' results).
constexpr int kMouseTaken = 1;     // the event belonged to the protocol
constexpr int kMouseChanged = 2;   // the chart changed
constexpr int kMouseBand = 4;      // the rubber band or the selection changed: repaint the overlay
constexpr int kMouseDragEnded = 8; // a drag ended: free the pointer
constexpr int kMouseView = 16;     // the view (cell size, scroll position) changed
constexpr int kMouseProbed = 32;   // the probe made a key entry current

struct EditMouseHooks {
    // The text tool's dialog (font, height, colour, style, string); true on OK.
    bool (*editText)(TextToolEdit* edit) = nullptr;
};
void SetEditMouseHooks(const EditMouseHooks& hooks);

// The client rectangle cut to the whole cells of the chart it shows, one pixel wider and higher
// (the pixel past the last whole cell still maps to that cell), edges included. Empty (right <
// left) without a chart.
void GetEditConfineRect(const TWCHEADER* h, BORD* r);

// Left button. A press is ignored in help mode, while the program has no focus, with Alt held, off
// the window or the chart, for a thread draw tool while no key entry is current, and during a drag;
// an unknown tool is internal error 582. A press that is taken starts the drag and runs the tool's
// press handler.
int EditMouse_LbDown(TWCHEADER* h, EditMouseState* m, const EditMouseInput& in);
// A move during a drag runs the tool's move handler; a move off the window or the chart ends the
// drag exactly as a release there would. Without a drag nothing happens (0).
int EditMouse_MMove(TWCHEADER* h, EditMouseState* m, const EditMouseInput& in);
// The release of a drag: a last move at the point when it is over the window, then the tool's
// release handler (internal error 583 for an unknown tool), then the key's count of used entries,
// the key window and undo. Without a drag nothing happens (0).
int EditMouse_LbUp(TWCHEADER* h, EditMouseState* m, const EditMouseInput& in);
// The pointer left the window: a drag ends as a release at the last point handled.
int EditMouse_Leave(TWCHEADER* h, EditMouseState* m);
// Right button (not during a drag): the colour probe.
int EditMouse_RbDown(TWCHEADER* h, EditMouseState* m, const EditMouseInput& in);
// A double click of the right button, or of the left one with Ctrl: the second probe mode, which
// probes and goes back to the last thread draw tool. 0 for any other double click (the window
// takes a left double click as a press).
int EditMouse_DblClk(TWCHEADER* h, EditMouseState* m, const EditMouseInput& in, bool right);

// The key entry of the cell under the client point: a full stitch's entry; for a partial cell the
// entry of the part under the pointer, or the first part that holds one; with `picture` and a
// picture attached under the cell, the entry nearest to the picture's colour there. 0 when there
// is none; otherwise it becomes the current entry.
int ColourProbe(TWCHEADER* h, POINT32 client, bool picture);

// Forgets a drag without finishing it (the chart went away).
void ResetEditMouse(EditMouseState* m);
