// Material counts, strands and thread quantities.
//
// Material counts are cells per 100 mm, with 25.404 mm to the inch.
#pragma once

#include <cstdint>
#include <string>

#include "chart/records.h"

// ---- material counts ---------------------------------------------------------------------------

constexpr double kMmPerInch = 25.404;
constexpr double kMinMaterialCount = 0.01;
constexpr double kMaxMaterialCount = 1000.0;

double CountToPerInch(double count);
double CountToPerCm(double count);
double CountToPerMm(double count);
// Stored counts from the user's units, limited to 0.01...1000 (a value that is not a number gives
// the lower limit).
double CountFromPerInch(double perInch);
double CountFromPerCm(double perCm);
double CountFromPerMm(double perMm);
// The mean of the chart's horizontal and vertical counts, each limited as above; a count that is
// not a number reads as the default 14 per inch.
double GetChartMeanCount(const TWCHEADER* h);

// ---- strands -----------------------------------------------------------------------------------

// Strands to stitch with, by the count in cells per 100 mm: for the stranded types 1, 4 and 10 the
// user's choice per fabric count ("Strands8" ... "Strands22", limited to 1...6), else 1.
int GetDefaultStrands(int type, int style, double count);
// Default strands at the chart's mean count for the key's first stranded entry; 0 when none.
int GetStrandsOfThreadForChart(const TWCHEADER* h);

// ---- quantities ----------------------------------------------------------------------------------

// One brand and type as sold: strands in the thread and the length of a skein in millimetres, or
// for packets the number of pieces in one packet.
struct THREADINFO {
    std::uint16_t wStrands;
    std::uint32_t dwLength;
    std::uint8_t bPieces;
};
// Always fills the record (unlisted brands and types get the general figures); returns 1.
int GetThreadInfo(int brand, int type, THREADINFO* info);

// Skeins (or packets) needed for `stitches` stitches. Strands 0 means the default for the count;
// style 0 the type's default. 0 for no stitches or a count that is not a number.
double GetSkeinQty(int brand, int type, double count, int style, int strands, std::uint32_t stitches);
// The same for a key entry at the chart's mean count with default strands.
double GetKeyEntrySkeinQty(const TWCHEADER* h, const KEYENTRY& entry, std::uint32_t stitches);

// Rounded up to one decimal, as the key information shows it.
double RoundSkeinQtyTenths(double qty);
// Rounded up to a whole number when "Round Up Skeins" is on, else to one decimal, as the printed
// key shows it.
double RoundSkeinQtyForKey(double qty);
// The text shown for an entry: nothing when it has no stitches, else the rounded quantity with one
// decimal, or none when `whole`.
std::string SkeinQtyText(std::uint32_t stitches, double rounded, bool whole);
