// Cell stitches: the stitch grid and the halfstitch items of partial cells.
//
// These are the lowest-level cell operations; the chart file reader culls with them and the
// editing tools build on them. Every function takes the chart header first and tolerates charts
// whose values are arbitrary (a file may be corrupt): points are checked against the chart, and
// list indexes against the block that really holds the list.
#pragma once

#include <cstdint>

#include "chart/items.h"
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

// ---- placing and removing stitches (implemented in stitches_edit.cpp) ----------------------------

// Stores a full stitch of key entry `keyNo` (0 empties the cell); a partial cell loses its item
// first. 0 outside the chart or for an entry the key lacks; otherwise 1 when the cell value changed.
int SetFullstitch(TWCHEADER* h, std::int32_t x, std::int32_t y, std::uint16_t keyNo);
// 1 when the cell's full stitch or any part of its item is key entry `keyNo` (never for 0).
int IsPtKeyRef(TWCHEADER* h, std::int32_t x, std::int32_t y, std::uint16_t keyNo);
// Removes one use of `keyNo` from the cell (the first part holding it, or the full stitch); a
// partial cell left with no part is emptied. 1 when something was removed.
int DeleteStitchKeyref(TWCHEADER* h, std::int32_t x, std::int32_t y, std::uint16_t keyNo);
// Merges a partial stitch into the chart: a full stitch already there keeps the parts the new one
// leaves uncovered; an item of the same type takes the new parts (types 1 and 2 dropping the other
// split), one of another type is replaced. `item` may be altered. 0 when it sets no part, names a
// point outside the chart, a type other than 1-3 or an entry the key lacks, or the list cannot
// grow (no message; the chart is then unchanged).
int AddHalfstitch(TWCHEADER* h, HALFSTITCH* item);
void CopyHalfstitch(HALFSTITCH* dst, const HALFSTITCH* src);
// Empties every cell lying wholly inside the rectangle of backstitch points (cell x when
// left <= 2x and 2x + 2 <= right); returns the number of cells that were not empty.
int DeleteStitchesInsideBord(TWCHEADER* h, const BORD& bord);

// The polygon / bounding rectangle of part `part` of a cell of partial-stitch type `type`, given
// the cell's rectangle (top above bottom). Triangles (type 1) repeat their third point as the
// fourth, so every shape is drawn as four points. 0 for a type or part without a shape.
int GetHalfstitchPolygon(int type, int part, const BORD& cell, TWCPOINT pts[4]);
int GetHalfstitchRect(int type, int part, const BORD& cell, BORD* out);
