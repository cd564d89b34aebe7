// The stitch shape tools: thick line (7041), rectangle outline (7042), filled rectangle (7043),
// ellipse outline (7044) and filled ellipse (7045), drawn in full stitches of the current key
// entry with the brush size LineSize.
//
// The press and the rubber band snap to grid points, or to cell centres for a thick line of odd
// size; Shift makes a square or a straight line, Ctrl draws from the centre. The release stitches
// the shape when its two ends differ.
#pragma once

#include <cstdint>

#include "chart/items.h"
#include "chart/records.h"
#include "edit/tool_state.h"
#include "view/view_settings.h"

// One press-move-release of a shape tool. Points are in the tool's lattice: chart points when
// `centres` (a thick line of odd size), grid points otherwise.
struct ShapeDrag {
    bool active = false;
    std::uint16_t tool = 0;
    bool centres = false;
    int size = 1;     // LineSize at the press
    POINT32 start{};  // the press point
    POINT32 end{};    // the current end
    POINT32 mirror{}; // the other end: the press point, or its mirror image from the centre
};

bool IsShapeTool(unsigned tool);

// The four corners of the band `size` cells wide around the line a-b (backstitch points), in
// backstitch units, going round: a's left side, b's left side, b's right side, a's right side.
// Nothing is added at the ends. A line of no length gives four times a.
void GetTrapezium(POINT32 a, POINT32 b, int size, double corners[4][2]);
// Whether backstitch point p lies in that band: its projection on the line lies between a and b
// (ends included) and its distance from the line is less than half the band. Exact for any
// coordinates; never for a line of no length.
bool PtInTrapezium(POINT32 a, POINT32 b, int size, POINT32 p);
// Whether the centre of cell (x, y) lies strictly inside the ellipse inscribed in the grid
// rectangle `g` (any corner order); never for a rectangle without height or width.
bool PtInChartEllipse(const BORD& g, std::int32_t x, std::int32_t y);

// Whether the shape tool covers cell (x, y): a line from a to b (chart points when the size is odd,
// grid points otherwise), or a rectangle or ellipse spanned by the grid points a and b.
bool ShapeCoversCell(unsigned tool, POINT32 a, POINT32 b, int size, std::int32_t x, std::int32_t y);
// The cells the shape may cover (inclusive, clipped to the chart); empty (right < left) when none.
BORD ShapeCellBounds(const TWCHEADER* h, unsigned tool, POINT32 a, POINT32 b, int size);

// Stitches the shape in key entry `key`: every covered cell of the chart that does not hold that
// entry already loses its stitch and takes it. Returns the number of cells changed; `changed`
// (may be nullptr) receives their bounding rectangle.
int DrawStitchShape(TWCHEADER* h, unsigned tool, POINT32 a, POINT32 b, int size, std::uint16_t key,
                    BORD* changed);

// The handlers of the edit window. The press and the moves change nothing but the drag (1 when
// the rubber band moved); the release stitches the shape in the current key entry and returns 1
// when the chart changed. The tool and the brush size are those at the press.
int Shape_LbDown(const TWCHEADER* h, POINT32 client, const ToolKeys& keys, ShapeDrag* drag);
int Shape_MMove(const TWCHEADER* h, POINT32 client, const ToolKeys& keys, ShapeDrag* drag);
int Shape_LbUp(TWCHEADER* h, ShapeDrag* drag);
