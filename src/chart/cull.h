// Culling: bringing a chart that may be damaged or out of step with its key back to a state every
// other part of the program can rely on. The chart file reader runs it after loading; resizing and
// scaling run it too.
#pragma once

#include "chart/records.h"

// Culls stitches, halfstitches, extra stitches, backstitches, borders, labels, centre marks, text
// and imports, in that order; lines are first split at the chart's edge so that their inside pieces
// survive. Returns the number of things removed or emptied.
int twCullChart(TWCHEADER* h);

// Drops import links that are not of this version's layout (their size word is not 335) and makes
// sure every kept link's path is zero-terminated. Returns the number of links dropped.
int twCullImports(TWCHEADER* h);
