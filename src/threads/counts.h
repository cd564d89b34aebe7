// How much each key entry is used: over the whole chart, by kind of stitch, and against a
// rectangle of backstitch points.
//
// The whole-chart count array itself (twAllocCount, twCountStitches, twFreeCount) belongs to the
// chart document. References to entries the key does not have are never counted. An entry number
// outside the key is internal error 232 and counts 0.
#pragma once

#include <cstdint>

#include "chart/items.h"
#include "chart/records.h"

// ---- the whole chart ---------------------------------------------------------------------------

// Count array of French knots (extra stitches of kind 2) only; 0 for an empty key (or error 233).
HGLOBAL twCountFrenchKnots(const TWCHEADER* h);

// Entry n's counter in twCountStitches.
std::uint32_t CountKeyEntryInChart(const TWCHEADER* h, int n);
// 1 at the first use of entry n: a full-stitch cell, a halfstitch reference, a backstitch or an
// extra stitch.
int IsKeyEntryInChart(const TWCHEADER* h, int n);
// Number of entries with a non-zero count (all stitches; French knots only).
int GetKeyUsedNo(const TWCHEADER* h);
int GetFrenchKnotKeyUsedNo(const TWCHEADER* h);

// ---- one entry, by kind ------------------------------------------------------------------------

// Cells whose low 12 bits equal n.
std::uint32_t CountFullstitchKeyEntry(const TWCHEADER* h, int n);
// References to n among the four parts of every halfstitch item.
std::uint32_t CountHalfstitchKeyEntry(const TWCHEADER* h, int n);
// Extra stitches of kind 1 (offset stitches) and of kind 2 (French knots).
std::uint32_t CountOffsetStitchKeyEntry(const TWCHEADER* h, int n);
std::uint32_t CountFrenchKnotKeyEntry(const TWCHEADER* h, int n);
std::uint32_t CountBackstitchKeyEntry(const TWCHEADER* h, int n);
// Full + halfstitch + offset stitches.
std::uint32_t CountNormalStitchesKeyEntry(const TWCHEADER* h, int n);

// ---- against a rectangle in backstitch points ----------------------------------------------------
//
// A cell is inside when its column runs from ceil(left / 2) to below floor(right / 2) and its row
// from ceil(top / 2) to below floor(bottom / 2). Points of extra stitches are inside when strictly
// inside; a text's position is its left and bottom (left <= x < right, top < y <= bottom). Inside,
// Intersect and Outside split every list between them.

// Non-empty cells without stitch-kind bits.
std::uint32_t CountStitchesInsideBord(const TWCHEADER* h, const BORD& bord);
std::uint32_t CountStitchesOutsideBord(const TWCHEADER* h, const BORD& bord);
// Halfstitch items by their cell.
std::uint32_t CountHalfStitchesInsideBord(const TWCHEADER* h, const BORD& bord);
std::uint32_t CountHalfStitchesOutsideBord(const TWCHEADER* h, const BORD& bord);
std::uint32_t CountExtraStitchesInsideBord(const TWCHEADER* h, const BORD& bord);
std::uint32_t CountExtraStitchesOutsideBord(const TWCHEADER* h, const BORD& bord);
std::uint32_t CountTextInsideBord(const TWCHEADER* h, const BORD& bord);
std::uint32_t CountTextOutsideBord(const TWCHEADER* h, const BORD& bord);
// Texts whose whole rectangle lies inside, edges included.
std::uint32_t CountTotalTextInsideBord(const TWCHEADER* h, const BORD& bord);

// Backstitches: both ends inside (edges included); crossing the edge; the rest.
std::uint32_t CountBackstitchesInsideBord(const TWCHEADER* h, const BORD& bord);
std::uint32_t CountBackstitchesIntersectBord(const TWCHEADER* h, const BORD& bord);
std::uint32_t CountBackstitchesOutsideBord(const TWCHEADER* h, const BORD& bord);
// Border lines as backstitches; a frame intersects when its outline passes through the inside.
std::uint32_t CountBordersInsideBord(const TWCHEADER* h, const BORD& bord);
std::uint32_t CountBordersIntersectBord(const TWCHEADER* h, const BORD& bord);
std::uint32_t CountBordersOutsideBord(const TWCHEADER* h, const BORD& bord);
// Labels are areas: they intersect when they share some area with the rectangle.
std::uint32_t CountLabelsInsideBord(const TWCHEADER* h, const BORD& bord);
std::uint32_t CountLabelsIntersectBord(const TWCHEADER* h, const BORD& bord);
std::uint32_t CountLabelsOutsideBord(const TWCHEADER* h, const BORD& bord);

// Entry n's full-stitch cells, halfstitch references and extra stitches inside, and its
// backstitches with both ends inside.
std::uint32_t CountKeyEntryInBord(const TWCHEADER* h, const BORD& bord, int n);
// Entries with such uses, and the number of different symbol colours among them.
int CountKeyEntriesInBord(const TWCHEADER* h, const BORD& bord);
int CountSymColorQtyInBord(const TWCHEADER* h, const BORD& bord);
