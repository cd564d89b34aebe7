// Cell stitches: the stitch grid and the halfstitch items of partial cells.
//
// These are the lowest-level cell operations; the chart file reader culls with them and the
// editing tools build on them. Every function takes the chart header first and tolerates charts
// whose values are arbitrary (a file may be corrupt): points are checked against the chart, and
// list indexes against the block that really holds the list.
#pragma once

#include <cstdint>

#include "chart/records.h"

// 1 when 0 <= x < wWidth and 0 <= y < wHeight.
int twIsChartPt(const TWCHEADER* h, std::int32_t x, std::int32_t y);

// Empties a cell. A partial cell loses its item and reads as empty at once. Returns 0 when the
// point is outside the chart or the cell is already empty.
int twDeleteStitch(TWCHEADER* h, std::int32_t x, std::int32_t y);

// Index of the cell's halfstitch item (the first one naming it), or -1. A partial cell without
// an item is emptied, so a damaged cell repairs itself on its next lookup.
int twFindHalfstitchItem(TWCHEADER* h, std::int32_t x, std::int32_t y);

// 1 when the item has no part set, or when there is no item at that index.
int IsHalfstitchItemEmpty(const TWCHEADER* h, int index);

// Removes the item at `index`, closing the gap and shrinking the list. 0 for a bad index.
int twDeleteHalfstitchItem(TWCHEADER* h, int index);

// Removes the cell's item if it has one; 1 when an item was removed.
int twDeleteHalfstitchPt(TWCHEADER* h, std::int32_t x, std::int32_t y);

// Empties every cell naming a key entry the key does not have, and every cell of a kind this
// program never writes (top four bits neither 0 nor 7, negative values included). Partial cells
// are left to twCullHalfStitches. Returns the number of cells emptied.
int twCullStitches(TWCHEADER* h);

// Drops items outside the chart, items whose cell is not exactly 0x7000, empty items and every
// later item naming a cell already named; then empties every partial cell left without an item.
// Returns the number of items dropped plus the number of cells emptied.
int twCullHalfStitches(TWCHEADER* h);
