// Sorting the key and tidying it: removing unused entries and merging duplicates.
#pragma once

#include <cstdint>

#include "chart/records.h"
#include "platform/ui.h"

// Orders of OrderKey.
constexpr int kOrderQuantity = 1; // most stitches first
constexpr int kOrderRainbow = 3;  // red to blue, greys last
constexpr int kOrderShade = 4;    // light to dark
constexpr int kOrderCatNo = 5;    // catalogue numbers, numbers by value

// Sorts the key stably (entries that compare equal keep their order); `reverse` turns the result
// round; `unusedLast` then moves the entries without stitches behind the others. Stitches follow.
// Returns 1 when any entry moved.
int OrderKey(TWCHEADER* h, int order, bool reverse, bool unusedLast);

// 1 when catalogue number a (8 bytes, not necessarily zero-terminated) goes before b or equals it:
// case is ignored, other characters go before digits and digits before letters, and runs of
// digits compare by value ("2" before "10", "A9" before "A10").
int CatNoOrder(const char* a, const char* b);

// The rainbow key of a colour: hue bucket × 65536 + (100 - lightness); greys in bucket 12.
std::uint32_t COLORREFtoRainbowDWORD(COLORREF colour);

// Removes every entry without stitches; returns the number removed.
int MinimizePlt(TWCHEADER* h);
// Merges the entries naming the same thread into the first of each group; returns the number
// removed.
int MergeCommomPltColors(TWCHEADER* h);
// Entries that MergeCommomPltColors would remove.
int CountDuplicateKeyEntries(const TWCHEADER* h);
// Entries without stitches.
int CountUnusedKeyEntries(const TWCHEADER* h);

// Asks whether to remove unused entries (4461) and merge duplicates (4462); says so when the key
// is empty (4460) or already tidy (4463). Returns the number of entries removed.
int RationalizeKey(HWND owner, TWCHEADER* h);
// The same after a photo conversion: the first question has Cancel, which stops; no message for
// an empty or tidy key.
int RationalizeKeyPC(HWND owner, TWCHEADER* h);
