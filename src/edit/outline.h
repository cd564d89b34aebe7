// The backstitch outline tools (7065 a region of one key entry, 7066 a region of any stitches):
// the clicked region is marked on a scratch copy of the chart and outlined with backstitches.
#pragma once

#include <cstdint>

#include "chart/items.h"
#include "chart/records.h"
#include "view/view_settings.h"

// Adds a one-cell backstitch (key entry `keyNo`, kind 0) along every side of a marked (negative)
// cell whose neighbour is unmarked or outside the chart. `cells` is an inclusive rectangle of chart
// points holding the marks, or nullptr for the whole chart. Returns the number of lines added;
// stops at the first line the list cannot take.
int BackstitchTrace(TWCHEADER* h, const BORD* cells, std::uint16_t keyNo);

// Press of tool `wTool` (7065 or 7066) at a client point: outlines the region of the clicked cell
// within the visible cells in the current key entry. Returns 1 when lines were added.
int BS_Roller_LbDown(TWCHEADER* h, POINT32 client);
