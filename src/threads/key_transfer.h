// Renumbering the key: a transfer table says, for every old entry number, its new number, and
// every stitch component follows.
//
// table[e - 1] is the new number of old entry e. A value below 1 means the entry goes away: 0
// drops its stitches, -n moves the stitches of the selected kinds to entry n and drops the rest.
#pragma once

#include <cstdint>

#include "chart/records.h"

// Stitch kinds a transfer applies to.
constexpr unsigned kKindFull = 1;        // full-stitch cells
constexpr unsigned kKindHalf1 = 2;       // halfstitch items of type 1 (diagonal half)
constexpr unsigned kKindHalf2 = 4;       // type 2 (straight half)
constexpr unsigned kKindHalf3 = 8;       // type 3 (quarter)
constexpr unsigned kKindOffset = 16;     // extra stitches of kind 1 (and offset half stitches, 3)
constexpr unsigned kKindBackstitch = 32; // backstitches
constexpr unsigned kKindFrenchKnot = 64; // extra stitches of kind 2
constexpr unsigned kKindStitches = kKindFull | kKindHalf1 | kKindHalf2 | kKindHalf3 | kKindOffset;
constexpr unsigned kKindAll = kKindStitches | kKindBackstitch | kKindFrenchKnot;

// Applies the table (entries 1…n; higher entries are left alone) to the stitch grid, the
// halfstitch items, the extra stitches and the backstitches. Stitches of a selected kind take
// |table[e - 1]| and go when that is 0; stitches of other kinds go only when the value is
// negative. Halfstitch items left without a reference are deleted with their partial cells.
// Items of a kind this program does not know are left alone (message 4430).
int StitchKeyTransfer(TWCHEADER* h, const std::int32_t* table, int n, unsigned kinds);

// StitchKeyTransfer, then the key itself: an entry with value v >= 1 moves to place v (when two
// claim one place the first wins and the other is treated as going away); entries going away fill
// the places from the end; entries above the largest value used are deleted. Values beyond the
// key count as 0. The selected entry stays on its thread, follows its stitches to |v| when its
// entry goes with v < 0, and otherwise stays within the key. Entries beyond n keep their places.
int KeyTransfer(TWCHEADER* h, const std::int32_t* table, int n, unsigned kinds);
