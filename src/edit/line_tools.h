// The tools that draw and erase line and overlay items: backstitches (7061-7063), French knots
// (7064), centre marks (7081, 7082), borders (7101-7103), labels (7121-7124), their erasers (7071,
// 7072, 7091, 7111, 7131), and the text tool and text eraser (7141, 7151).
//
// Each handler takes the chart, the client point of the mouse event and the keys held, reads the
// current tool `wTool`, the view state for what is visible and GetKeyChoice() for the current key
// entry, asks for repaints with ToolInvalidateBackstitchRect, and returns 1 when it changed the
// chart. The desktop program only routes mouse events here and draws the rubber band the drag
// state describes.
#pragma once

#include <cstdint>
#include <string>

#include "chart/items.h"
#include "chart/records.h"
#include "edit/tool_state.h"
#include "view/view_settings.h"

// One press-move-release of a drawing tool.
struct LineToolDrag {
    bool active = false;
    std::uint16_t tool = 0;
    // In the tool's own lattice (grid, backstitch or chart points): the press point, the current
    // end, and the other end of what is drawn (the press point, or its mirror image when drawing
    // from the centre).
    POINT32 start{};
    POINT32 end{};
    POINT32 mirror{};
    // The rubber band in backstitch points, from (x1, y1) to (x2, y2): the line, or two opposite
    // corners of the frame or label.
    TWLINE band{};
    // The last lattice point an eraser acted at.
    POINT32 lastHit{};
};

// ---- backstitches: 7061 on grid points, 7062 on backstitch points, 7063 centre to centre -------

// The direction and symmetry rules of the backstitch tools, in one lattice whose valid points are
// `valid` and whose visible part is `visible`: with `straight` the line becomes horizontal,
// vertical or a 45 degree diagonal kept in the visible part; with `mirrored` it is mirrored about
// the start point, the mirror end pulled in to `valid` along the line. `end` is in and out,
// `mirror` receives the other end.
void ConstrainBackstitchLine(const BORD& valid, const BORD& visible, POINT32 start, POINT32* end,
                             POINT32* mirror, bool straight, bool mirrored);

// A press starts the drag (drag->active) without changing the chart; a move never changes it and
// returns 1 when the rubber band moved; the release adds the item and returns 1 when it did. The
// desktop hands the release point to the move handler before calling the release handler. Unknown
// tools are internal errors 501, 502 and 503.
int Backstitch_LbDown(const TWCHEADER* h, POINT32 client, const ToolKeys& keys, LineToolDrag* drag);
int Backstitch_MMove(const TWCHEADER* h, POINT32 client, const ToolKeys& keys, LineToolDrag* drag);
// Adds the line in the current key entry (kind 1 for tool 7063) when its ends differ.
int Backstitch_LbUp(TWCHEADER* h, LineToolDrag* drag);

// ---- French knots (7064) --------------------------------------------------------------------------

// One knot in the current key entry at the nearest backstitch point, which must not lie on the
// chart's outer edge.
int FrenchKnot_LbDown(TWCHEADER* h, POINT32 client);

// ---- centre marks (7081, 7082), borders (7101-7103), labels (7121-7124) -------------------------

int CenterMark_LbDown(const TWCHEADER* h, POINT32 client, const ToolKeys& keys, LineToolDrag* drag);
int CenterMark_MMove(const TWCHEADER* h, POINT32 client, const ToolKeys& keys, LineToolDrag* drag);
int CenterMark_LbUp(TWCHEADER* h, LineToolDrag* drag);
// Frames follow ConstrainGridRect while Shift (square) or Ctrl (from the centre) is held.
int Border_LbDown(const TWCHEADER* h, POINT32 client, const ToolKeys& keys, LineToolDrag* drag);
int Border_MMove(const TWCHEADER* h, POINT32 client, const ToolKeys& keys, LineToolDrag* drag);
int Border_LbUp(TWCHEADER* h, LineToolDrag* drag);
int Label_LbDown(const TWCHEADER* h, POINT32 client, const ToolKeys& keys, LineToolDrag* drag);
int Label_MMove(const TWCHEADER* h, POINT32 client, const ToolKeys& keys, LineToolDrag* drag);
int Label_LbUp(TWCHEADER* h, LineToolDrag* drag);

// ---- erasers ------------------------------------------------------------------------------------

// Backstitch eraser (7071 any key entry, 7072 the current one). The press acts at once; a move acts
// again only when the pointer reaches another backstitch point.
int BsRubber_LbDown(TWCHEADER* h, POINT32 client, LineToolDrag* drag);
int BsRubber_MMove(TWCHEADER* h, POINT32 client, LineToolDrag* drag);
// One hit of the backstitch eraser around backstitch point p.
int BsRubber_Hit(TWCHEADER* h, POINT32 p);
// Border (7111), centre mark (7091) and label (7131) erasers at a client point.
int BorderRubber_Hit(TWCHEADER* h, POINT32 client);
int CenterRubber_Hit(TWCHEADER* h, POINT32 client);
int LabelRubber_Hit(TWCHEADER* h, POINT32 client);
// Text eraser (7151): deletes the text whose rectangle holds the point.
int TextRubber_Hit(TWCHEADER* h, POINT32 client);

// ---- text (7141) ----------------------------------------------------------------------------------

constexpr std::size_t kMaxTextToolChars = 1000;

// What the text options dialog edits, and the text it edits.
struct TextToolEdit {
    int index = -1;  // the existing text being edited (0-based), or -1 for a new one
    TEXTITEM item{}; // font and rectangle; its string block is not used here
    std::string face;
    int height = 2;         // cells, 1 to 255
    std::uint8_t color = 0; // entry of the dialog's colour list
    bool bold = false;
    bool italic = false;
    bool underline = false;
    std::string text;
};

// Starts the text tool at a client point: snaps to the nearest grid point, refuses the top row of
// grid points, and fills `edit` from the text whose rectangle holds the point or as a new text
// collapsed to the point. Returns 0 when refused.
int TextTool_Begin(const TWCHEADER* h, POINT32 client, TextToolEdit* edit);
// The dialog's OK: an edited text is rewritten (or deleted when its string became empty), a new
// one is appended. Returns 1 when the chart changed.
int TextTool_Apply(TWCHEADER* h, const TextToolEdit& edit);
