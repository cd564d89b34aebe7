// The cell stitch tools: full-stitch brush (7021), half and quarter stitches (7022-7024), offset
// stitches (7025, 7026), erasers (7031, 7032) and fills (7051-7053).
//
// Each action takes the chart, the point and the held keys, draws with the current key entry
// (GetKeyChoice), limits itself to the part of the chart visible in the window (ViewSettings,
// ChartWindow), asks for repaints through ToolInvalidate*, and returns whether the chart changed.
// Points outside the chart, brush sizes outside 1..8 and damaged charts change nothing.
#pragma once

#include "chart/items.h"
#include "chart/records.h"
#include "edit/tool_state.h"
#include "view/view_settings.h"

// One press-move-release stroke of the brush or the eraser: the desktop keeps one and routes the
// mouse events to the functions below.
struct StitchStroke {
    bool active = false;
    POINT32 last{0, 0}; // the cell of the previous event (may lie outside the chart)
    bool changed = false;
    bool touched = false;
    BORD area{0, 0, -1, -1}; // cells changed during the stroke
};

// Full-stitch brush: a LineSize square of the current key entry centred on chart point `cell`.
bool Stitch_Hit(TWCHEADER* h, POINT32 cell);
// Starts a stroke when the client point is on a chart cell, stamping at once.
bool Stitch_LbDown(TWCHEADER* h, StitchStroke* s, POINT32 client);
// On entering a new cell: with a one-cell brush the cells between the previous and the new cell
// are stamped first, so a fast drag leaves no gaps; then the new cell.
bool Stitch_MMove(TWCHEADER* h, StitchStroke* s, POINT32 client);
// Ends the stroke and repaints what it changed; true when it changed anything.
bool Stitch_LbUp(StitchStroke* s);

// Half (7022 diagonal, 7023 straight) and quarter (7024) stitch at the release point: the part is
// where in the cell the point lies, or the one a held key names. Shift empties the cell first.
// Other tools (7026's release included) do nothing.
bool Halfstitch_Hit(TWCHEADER* h, POINT32 client, const ToolKeys& keys, int tool);

// Offset stitches at backstitch point `b`: a cell centre becomes a full stitch, any other point
// an extra stitch over the cells it overlaps. The offset stitch tool (7025) clears those cells
// first, the offset half stitch tool (7026) only with Shift.
bool OffsetStitch_Hit(TWCHEADER* h, POINT32 b, const ToolKeys& keys);
bool OffsetHalfstitch_Hit(TWCHEADER* h, POINT32 b, const ToolKeys& keys);

// Eraser at a client point: 7031 everything, 7032 only the current key entry. Offset stitches
// under the eraser go first; a one-cell eraser that took one leaves the cells alone.
bool StitchRubber_Hit(TWCHEADER* h, POINT32 client, int tool);
// The eraser acts on the press and again each time the pointer enters another cell.
bool StitchRubber_LbDown(TWCHEADER* h, StitchStroke* s, POINT32 client, int tool);
bool StitchRubber_MMove(TWCHEADER* h, StitchStroke* s, POINT32 client, int tool);
bool StitchRubber_LbUp(StitchStroke* s);

// Fill tools (7051, 7052, 7053) from the cell under the client point, over the visible cells.
bool Roller_LbDown(TWCHEADER* h, POINT32 client, int tool);
