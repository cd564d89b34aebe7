// What the drawing tools do to the points the mouse gives them: straight and diagonal lines,
// squares, drawing from the centre, and the area a tool touches.
#pragma once

#include "chart/items.h"
#include "chart/records.h"
#include "view/view_settings.h"

// `end` and `mirror` are in and out. With `constrain` the line becomes horizontal, vertical or a 45
// degree diagonal kept inside the visible chart; with `fromCentre` `start` is the centre and
// `mirror` the other end, both pulled in to the chart; otherwise mirror = start.
void ConstrainChartLine(const TWCHEADER* h, POINT32 start, POINT32* end, POINT32* mirror, bool constrain,
                        bool fromCentre);
void ConstrainGridLine(const TWCHEADER* h, POINT32 start, POINT32* end, POINT32* mirror, bool constrain,
                       bool fromCentre);
void ConstrainBackstitch(const TWCHEADER* h, POINT32 start, POINT32* end, POINT32* mirror, bool constrain,
                         bool fromCentre);
// The same for rectangles: with `constrain` a square (collapsed to the start when dx or dy is 0).
void ConstrainChartRect(const TWCHEADER* h, POINT32 start, POINT32* end, POINT32* mirror, bool constrain,
                        bool fromCentre);
void ConstrainGridRect(const TWCHEADER* h, POINT32 start, POINT32* end, POINT32* mirror, bool constrain,
                       bool fromCentre);
void ConstrainBackstitchRect(const TWCHEADER* h, POINT32 start, POINT32* end, POINT32* mirror, bool constrain,
                             bool fromCentre);
// Makes a-b horizontal or vertical, along the larger difference (horizontal on a tie).
void ConstrainCenterLine(POINT32 a, POINT32* b);

// Lattice of a footprint.
constexpr int kToolRectNone = 0;
constexpr int kToolRectChart = 1;      // inclusive cells
constexpr int kToolRectBackstitch = 2; // backstitch points

// The area tool `tool` affects at `p` (a chart point, or a backstitch point for the offset stitch,
// French knot and eraser tools), limited to the visible chart. Returns the lattice, or
// kToolRectNone for a tool without a footprint.
int GetToolChartRect(const TWCHEADER* h, int tool, POINT32 p, BORD* r);
// The 2m x 2m half-cell square around backstitch point p (m the tool size).
void GetToolBSRect(const TWCHEADER* h, POINT32 p, BORD* r);
