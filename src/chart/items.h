// Line and overlay items on the half-cell lattice: backstitches, extra stitches, borders, centre
// marks, labels and text, with the geometry their editing and culling need.
//
// Each list is an unsorted block of records plus a count in the header. Adding raises the count
// and grows the block (asking Retry/Cancel while memory is short); deleting closes the gap and
// shrinks the block. Records are addressed by index, so loops that delete walk from the end.
#pragma once

#include <cstdint>

#include "chart/records.h"

// A rectangle of lattice points (or of any one kind of point), edges included where a test says so.
struct BORD {
    std::int32_t left, top, right, bottom;
};

// One piece of a line.
struct TWLINE {
    std::int32_t x1, y1, x2, y2;
};

// Item kinds.
constexpr std::uint8_t kBackstitchLattice = 0; // drawn between lattice points
constexpr std::uint8_t kBackstitchCentre = 1;  // drawn from cell centre to cell centre
constexpr std::int16_t kExtraOffsetStitch = 1;
constexpr std::int16_t kExtraFrenchKnot = 2;
constexpr std::int16_t kExtraOffsetHalfstitch = 3;
constexpr std::int16_t kBorderLine = 891;
constexpr std::int16_t kBorderRect = 892;
constexpr std::int16_t kBorderEllipse = 893;
constexpr std::int16_t kCenterArrows = 871;
constexpr std::int16_t kCenterLine = 872;
constexpr std::int16_t kLabelRect = 911;
constexpr std::int16_t kLabelRectFramed = 912;
constexpr std::int16_t kLabelEllipse = 913;
constexpr std::int16_t kLabelEllipseFramed = 914;

// 1 for 0 <= x <= 2 * wWidth and 0 <= y <= 2 * wHeight (the outer edge included).
int twIsBackstitchPt(const TWCHEADER* h, std::int32_t x, std::int32_t y);

// ---- backstitches ---------------------------------------------------------------------------------

// 1 when the two lines have the same ends, in either order.
int IsSameLine(const BACKSTITCH& a, const BACKSTITCH& b);
// Adds a line at the end of the list, replacing any line with the same ends. A zero-length line is
// an internal error (562) and adds nothing, yet reports success.
int twAddBackstitch(TWCHEADER* h, std::uint16_t keyNo, std::int32_t x1, std::int32_t y1, std::int32_t x2,
                    std::int32_t y2, std::uint8_t kind);
int twDeleteBackstitch(TWCHEADER* h, int index);
// Splits lines at the chart's edge, then drops lines that leave the lattice, have no length or name
// a key entry the key lacks. Returns the number of records dropped.
int twCullBackstitch(TWCHEADER* h);

// ---- extra stitches ---------------------------------------------------------------------------------

// An extra stitch of the same kind at the same point only takes the new key entry. Failure to grow
// the list is internal error 531.
int twAddExtraStitch(TWCHEADER* h, std::int16_t kind, std::uint16_t keyNo, std::int32_t x, std::int32_t y);
int twDeleteExtraStitch(TWCHEADER* h, int index);
// Drops extra stitches naming no key entry or lying on or beyond the chart's outer edge.
int twCullExtraStitch(TWCHEADER* h);

// ---- borders, centre marks, labels ------------------------------------------------------------------

// Frames (every kind but the line 891) are stored with (x1, y1) the smaller corner.
int twAddBorder(TWCHEADER* h, std::int16_t kind, std::int32_t x1, std::int32_t y1, std::int32_t x2,
                std::int32_t y2);
int twDeleteBorder(TWCHEADER* h, int index);
int twCullBorders(TWCHEADER* h);

int twAddCenterMark(TWCHEADER* h, std::int16_t kind, std::int32_t x1, std::int32_t y1, std::int32_t x2,
                    std::int32_t y2);
int twDeleteCenterMark(TWCHEADER* h, int index);
int twCullCenterMarks(TWCHEADER* h);

int twAddLabel(TWCHEADER* h, std::int16_t kind, std::int32_t x1, std::int32_t y1, std::int32_t x2,
               std::int32_t y2);
int twDeleteLabel(TWCHEADER* h, int index);
int twCullLabels(TWCHEADER* h);

// ---- text ---------------------------------------------------------------------------------------------

// Appends a copy of the item, which hands over its string block; when the list cannot grow the
// string block is freed and 0 returned.
int AddText(TWCHEADER* h, const TEXTITEM* item);
// A text in the program's default font, its left and bottom at the given lattice point and running
// to the chart's right edge. 0 for an empty or overlong string.
int AddTextString(TWCHEADER* h, std::int32_t left, std::int32_t bottom, std::uint8_t height,
                  std::uint8_t color, const char* text, bool bold, bool underline, bool italic);
// Removes the text and frees its string block.
int twDeleteText(TWCHEADER* h, int index);
// Drops texts placed off the lattice or without a usable string, freeing their string blocks.
int twCullText(TWCHEADER* h);
// 1-based index of the first text whose rectangle holds the point (left <= x < right,
// top < y <= bottom), or 0.
int IsPtInTextRect(const TWCHEADER* h, std::int32_t x, std::int32_t y);

// ---- splitting and geometry ------------------------------------------------------------------------

// Cuts the line A-B at the edges of `bord`. seg[1] is always the inside piece; seg[0] and seg[2] are
// outside pieces. Returns 1 when the line lies inside (seg[1] is the line), 2 after one crossing
// (seg[0] and seg[1]), 3 after two (all three), 0 when the line is outside or only touches.
int SplitLineAtBord(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2, const BORD& bord,
                    TWLINE seg[3]);

// Split every line of a list that crosses the edge of `bord` (borders: only lines 891; centre
// marks: only centre lines 872). Return the number split, or its complement (~n) when a piece
// could not be added.
int twSplitBackstitchAtBord(TWCHEADER* h, const BORD& bord);
int twSplitBorderAtBord(TWCHEADER* h, const BORD& bord);
int twSplitCenterMarkAtBord(TWCHEADER* h, const BORD& bord);

int PtInBord(const BORD& bord, std::int32_t x, std::int32_t y);     // edges included
int PtInsideBord(const BORD& bord, std::int32_t x, std::int32_t y); // edges excluded
int LineInsideBord(const BORD& bord, std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2);
// `outer` has positive width and height and holds both corners of `inner`.
int BordInsideBord(const BORD& outer, const BORD& inner);
int LineIntersectBord(const BORD& bord, std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2);
// The rectangle is half-open: [left, right) x [top, bottom).
int LineIntersectRect(const BORD& rect, std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2);

// ---- editing across the lists (items_edit.cpp) ------------------------------------------------------

// Asked to repaint a rectangle of backstitch points; may be null.
using BordInvalidateFn = void (*)(const BORD& r);

// Adds every backstitch of `src` to `dst` with the result of twAddBackstitch line by line: a line
// replaces the newest one with the same ends, and zero-length lines are internal error 562. The
// lines go in at once, so the copy either happens whole or, when `dst` cannot grow (or would pass
// 65 535 lines), not at all. Returns the source's count, or 0 when nothing was copied.
int twCopyBackstitch(TWCHEADER* dst, const TWCHEADER* src);

// Deletes everything inside a rectangle of backstitch points: whole cells, extra stitches strictly
// inside, the inside pieces of backstitches, border lines and centre lines (which are split at its
// edge), frames and marks wholly inside, labels whose first corner is inside and texts whose
// left-bottom point is. Returns the number of things deleted. `invalidate` is asked to repaint
// each deleted text and, when anything went, the rectangle grown by one lattice unit. A rectangle
// with its corners the wrong way round deletes nothing.
int DeleteChartRect(TWCHEADER* h, const BORD& bord, BordInvalidateFn invalidate = nullptr);
