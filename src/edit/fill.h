// Flood fills on the stitch grid: the fill tools and the region marking of the backstitch outline
// tool. Both mark cells in place (-1, and 0x9000 for partial cells) instead of keeping a visited
// set, and work only inside a rectangle of cells (normally the part visible in the window).
#pragma once

#include <cstdint>

#include "chart/items.h"
#include "chart/records.h"

// Region membership for tool `tool`: 7051-7053 and 7065 a cell equal to the seed's key entry
// number; 7066 both full stitches or both empty. Another tool is internal error 391 and gives 0.
int IsRollerPt(int tool, std::int16_t seed, std::int16_t cell);
// 1 when a 4-neighbour of (x, y) inside `cells` (inclusive) is marked (negative).
int IsNextToMarkedRollerPt(const TWCHEADER* h, const BORD& cells, std::int32_t x, std::int32_t y);
// Marks the connected region of the seed cell with -1 (used on a scratch copy of the chart by the
// outline tools 7065 and 7066). `cells` is an inclusive rectangle of chart points, or nullptr for
// the whole chart. 0 when the seed holds no full stitch of a key entry the key has, lies outside
// the rectangle, or the tool is not a fill or outline tool (internal error 391); the grid is then
// unchanged.
int twRollerFill(TWCHEADER* h, const BORD* cells, std::int32_t x, std::int32_t y, int tool);

// The fill tools' work (7051 current key entry, 7052 random mix, 7053 erase) from seed (x, y)
// inside the inclusive rectangle `cells`, with `keyChoice` the current key entry number. Partial
// cells join the region without carrying it further and change only the parts holding the seed's
// key entry. `changed` (may be nullptr) receives the bounding rectangle of the changed cells.
// Returns 1 when the chart changed; refusals leave it as it was.
int twFillRegion(TWCHEADER* h, const BORD& cells, std::int32_t x, std::int32_t y, int tool, int keyChoice,
                 BORD* changed);

// The random mix's choice for a draw r (taken modulo 99 first): walks the slots subtracting their
// percentages; the key entry number of the slot where the walk stops, or 0 past the last slot.
std::uint16_t RandomMixPick(std::uint32_t r, const std::uint16_t keyNo[20], const std::uint16_t percent[20]);

// How twRollerFill and twFillRegion grow a region. The two ways mark exactly the same cells; the
// sweeps need no memory and serve when the span stack cannot grow (tests select them directly).
enum class FillStrategy { Spans, Sweeps };
void SetFillStrategy(FillStrategy s);
