// The chart's lattices and the conversions between them and the chart window's pixels.
//
// Chart points are cells (0..W-1), grid points cell corners (0..W), backstitch points the half-cell
// lattice (0..2W, odd values at cell centres). Client points are window pixels. Conversions read the
// view state `ViewSettings` and the window sizes `ChartWindow`. Results that do not fit 32 bits are
// saturated, so absurd input gives an absurd but defined answer.
#pragma once

#include <cstdint>

#include "chart/items.h"
#include "chart/records.h"
#include "view/view_settings.h"

void GetChartRect(const TWCHEADER* h, BORD* r);
void GetChartGridRect(const TWCHEADER* h, BORD* r);
void GetChartBackstitchRect(const TWCHEADER* h, BORD* r);

// The view's pixel offset: trunc(cell size x origin).
POINT32 GetViewPixelOffset();

POINT32 GridPtToClientPt(POINT32 g);
POINT32 ChartPtToClientPt(POINT32 c); // the cell's centre
POINT32 BackstitchPtToClientPt(POINT32 b);
// True only for a pixel inside the client area and a point inside the chart; the point is set
// either way.
bool ClientPtToChartPt(const TWCHEADER* h, POINT32 client, POINT32* c);
bool ClientPtToGridPt(const TWCHEADER* h, POINT32 client, POINT32* g);
bool ClientPtToBackstitchPt(const TWCHEADER* h, POINT32 client, POINT32* b);
POINT32 GridPtToBackstitchPt(POINT32 g);
POINT32 ChartPtToBackstitchPt(POINT32 c);

// Which part of the cell a pixel lies in, for the half and quarter stitch tools (7022, 7024:
// quadrants 0 top-left, 1 top-right, 2 bottom-right, 3 bottom-left; 7023: triangles 0 left, 1 top,
// 2 right, 3 bottom). Another tool is internal error 491 and returns false.
bool twClientPtToHalfstitchPt(const TWCHEADER* h, POINT32 client, POINT32* chartPt, int* part, int tool);

// Rectangles: both corners converted. Chart rectangles are inclusive cells; the others are
// rectangles of points. Forms without "NoClip" clip to the window (pixels) or the chart (lattices).
void ChartPtToClientRect(POINT32 c, BORD* client);
void GridRectToClientRect(const BORD& g, BORD* client);
void GridRectToClientRectNoClip(const BORD& g, BORD* client);
void BackstitchRectToClientRect(const BORD& b, BORD* client);
void BackstitchRectToClientRectNoClip(const BORD& b, BORD* client);
void ClientRectToChartRect(const TWCHEADER* h, const BORD& client, BORD* c);
void ClientRectToGridRect(const TWCHEADER* h, const BORD& client, BORD* g);
void ClientRectToBackstitchRect(const TWCHEADER* h, const BORD& client, BORD* b);
// The smallest grid rectangle holding the backstitch rectangle.
void BackstitchRectToGridRect(const TWCHEADER* h, const BORD& b, BORD* g);
// The cells whose centres lie inside the backstitch rectangle (empty: right < left).
void BackstitchBordToChartBord(const TWCHEADER* h, const BORD& b, BORD* c);

// Clamping into a lattice's valid range (coordinates kept in order).
void ClipChartRect(const TWCHEADER* h, BORD* r);
void ClipChartBord(const TWCHEADER* h, BORD* r);
void ClipGridRect(const TWCHEADER* h, BORD* r);
void ClipBackstitchRect(const TWCHEADER* h, BORD* r);
void ClipPtToRect(POINT32* p, const BORD& r);
// The part of the chart visible in the window, in each lattice (chart: inclusive cells).
void GetVisibleChartRect(const TWCHEADER* h, BORD* r);
void GetVisibleGridRect(const TWCHEADER* h, BORD* r);
void GetVisibleBackstitchRect(const TWCHEADER* h, BORD* r);
// Clipped to the chart and intersected with its visible part; may come out empty.
void ClipChartRectToScreen(const TWCHEADER* h, BORD* r);
void ClipGridRectToScreen(const TWCHEADER* h, BORD* r);
void ClipBackstitchRectToScreen(const TWCHEADER* h, BORD* r);

// User numbering: origin corner 1 top-left, 2 bottom-left, 3 bottom-right, 4 top-right (any other
// value reads as 1), plus the header's user offset.
POINT32 ChartPtToUserChartPt(const TWCHEADER* h, POINT32 c);
POINT32 GridPtToUserGridPt(const TWCHEADER* h, POINT32 g);
POINT32 UserChartPtToChartPt(const TWCHEADER* h, POINT32 u);
POINT32 UserGridPtToGridPt(const TWCHEADER* h, POINT32 u);
POINT32 BsPtToUserBsPt(const TWCHEADER* h, POINT32 b);
POINT32 UserBsPtToBsPt(const TWCHEADER* h, POINT32 u);
// Rectangles come back with left <= right and top <= bottom.
void BsRectToUserBsRect(const TWCHEADER* h, const BORD& b, BORD* u);
void UserGridRectToGridRect(const TWCHEADER* h, const BORD& u, BORD* g);

// Saturating conversion toward zero (NaN gives 0).
std::int32_t TruncToInt32(double v);
