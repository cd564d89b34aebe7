// Painting the chart window: the layers of the chart (imported picture, stitches, grid, centre
// marks, labels, extra stitches, borders, backstitches, text) in the current view type, at the
// view's cell size and scroll position (ViewSettings), onto any device context whose logical units
// are the chart window's client pixels.
//
// Drawings of whole cells are cached per key entry (the key handles, threads/key.h) and the fabric
// pictures of the simulation view are shared; both are rebuilt by themselves whenever the cell
// size, the view type, the screen calibration or a chart setting they show changes.
#pragma once

#include <cstdint>

#include "chart/items.h"
#include "chart/records.h"
#include "platform/dc.h"
#include "threads/key.h"
#include "view/view_settings.h"

// Layer bits (PaintInfo's low byte).
constexpr unsigned kLayerImport = 1;
constexpr unsigned kLayerStitches = 2;
constexpr unsigned kLayerGrid = 4; // with the extra stitches of kinds 1 and 3
constexpr unsigned kLayerCentreMarks = 8;
constexpr unsigned kLayerLabels = 16;
constexpr unsigned kLayerBorders = 32;
constexpr unsigned kLayerLines = 64; // backstitches, French knots, stitch outlines
constexpr unsigned kLayerText = 128;
constexpr unsigned kLayerAll = 255;

// The layers the next paint of the chart window draws; set to everything before a full repaint.
extern unsigned PaintInfo;

// Paints the part of the chart that lies in `update` (client pixels; nothing outside it is
// touched): step by step as the layer mask says, the picture and stitch layers over the chart's
// material colour (white in the symbol and stamp-stitch views, the fabric in the simulation
// view). Pixels outside the chart are left alone apart from the outer half of the chart-edge grid
// lines. Installs the painter's key-handle hooks when the key hooks lack them.
void EditPaint(DC& dc, TWCHEADER* h, const DcRect& update, unsigned layers = kLayerAll);

// ---- grid -------------------------------------------------------------------------------------------

// Accent level of grid line `index` (axis 0: the vertical line left of column `index`; 1: the
// horizontal line above row `index`): 5 for the chart's first and last lines when the chart-edge
// option is on, otherwise 3, 2 or 1 by the major and minor intervals of its user coordinate.
int GetGridlineAccent(const TWCHEADER* h, int axis, int index);
// The chart-edge option: bit 0 of the gridline type byte.
bool IsChartEdgeShown(const TWCHEADER* h);
// Width in pixels of a grid line of accent level 1, 2, 3 or 5 (0: not painted) at cell size cw x ch
// in view size `viewSize`.
int GetGridLineWidth(const TWCHEADER* h, int level, double cw, double ch, int viewSize);
// Paints the grid lines that cross `rect` (client pixels).
void PaintGrid(const TWCHEADER* h, DC& dc, const DcRect& rect);

// Whether the grid is shown in a view type (each view remembers its own choice, kept in the user's
// settings; shown until hidden).
bool IsGridShown(int view);
void SetGridShown(int view, bool shown);
// Reads the choices from the settings again (another user's settings, tests).
void ReloadGridShown();

// ---- centre marks --------------------------------------------------------------------------------------

// Automatic mark n (1-6) of a chart: arrows 1-4 at the left, top, right and bottom edges (kind 871),
// centre lines 5 and 6 (kind 872), in backstitch points. False for another n.
bool GetAutoCtrMark(const TWCHEADER* h, int n, BORDITEM* mark);
// The chart's automatic markings: arrows, centre lines and edge numbers (header words).
bool IsAutoArrowsOn(const TWCHEADER* h);
bool IsAutoCentreLinesOn(const TWCHEADER* h);
bool IsAutoEdgeNumbersOn(const TWCHEADER* h);

// ---- key handles and shared pictures -------------------------------------------------------------------

// Fills the drawing fields of the hooks the windows install with SetKeyViewHooks (makeHandles,
// releaseHandle, releaseShared) and has a chart that is freed release its entries' drawings.
void InstallPaintKeyHooks(KeyViewHooks* hooks);
// The drawing of entry `index` (0-based) for the current view at the current cell size rounded up
// (five variants in the simulation view with "High Sim"); no drawing in the colour view. 1 when
// made.
int GetKeyHandle(const TWCHEADER* h, int index, KEYENTRY* entry);
// Marks every key handle and shared picture for rebuilding at the next paint.
void MarkKeyHandlesInvalid();
// Releases the current chart's key handles and the shared pictures now (closing, shutting down).
void ReleasePaintCaches(TWCHEADER* h);

// ---- the thread under the mouse ------------------------------------------------------------------

// The key entry shown at a client point: the newest backstitch with an end in, or crossing, the
// probe square (one cell, centred on the point), then a French knot on the nearest backstitch point
// or half a cell up and left of it, then the cell (the part under the point in a partial cell).
// -2 when the point is outside the chart, 0 when nothing is there. `colour` and `rect` (client
// pixels, the area to highlight) may be null.
int GetScreenColorThread(TWCHEADER* h, POINT32 client, COLORREF* colour, BORD* rect);
