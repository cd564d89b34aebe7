// A colorimetric model of two offset printing conditions, used to compute the separation tables
// RGB → CMYK of the colour library. resources/cmyk/README.md describes the model and the sources
// of its constants.
//
// Table input: the "calibrated" RGB the PostScript writer passes (monitor values to the power 1.8),
// read as linear light of sRGB primaries. Colours are compared in CIELAB (D50), relative to the
// paper white, with the RGB black mapped onto the darkest neutral the press can print.
// Table output: printed tone values (after the press's dot gain) in percent; the program's own
// dot-gain setting turns them into plate values when it writes the file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace cmyk {

enum class Press { Swop, Euroscale };

struct Lab {
    double L, a, b;
};

// How black is generated: a table number of the colour library is one of these.
struct GcrMethod {
    int number;
    const char* name;
    double start;     // share of the grey component below which no black is printed
    double gamma;     // shape of the black curve above the start
    double blackEnd;  // black at the full grey component (pure black)
    bool neutralOnly; // black only where the colour is near neutral (under-colour removal)
};

// The black curves are functions of the whole grey component (the black that alone could replace
// the grey in a colour, 0..1); the methods differ in where black starts and how steeply it rises.
constexpr GcrMethod kGcrMethods[] = {
    {1, "UCR", 0.65, 2.9, 0.95, true},        {2, "light GCR", 0.55, 3.0, 0.95, false},
    {3, "medium GCR", 0.35, 2.7, 1.0, false}, {4, "heavy GCR", 0.15, 1.9, 1.0, false},
    {5, "maximum GCR", 0.0, 1.0, 1.0, false},
};

// Resource type of a press ("RGB_TO_SWOP", "RGB_TO_EUROSCALE").
const char* PressResourceType(Press press);
// The press named by a resource type (case-insensitive); false when there is none.
bool PressFromResourceType(const std::string& type, Press* press);
// Total ink limit of a press in percent.
int PressTotalInk(Press press);
// The method with that table number, or nullptr.
const GcrMethod* FindGcrMethod(int number);

// Colour of printed tone values (fractions 0..1, cyan, magenta, yellow, black), paper-relative.
Lab PrintedLab(Press press, const double ink[4]);
// Colour a table node (channels 0..1) asks for.
Lab NodeTarget(Press press, double r, double g, double b);
double DeltaE(const Lab& x, const Lab& y);

// One separation table: 11 × 11 × 11 nodes of cyan, magenta, yellow, black percent, node
// (r, g, b) at (r × 121 + g × 11 + b) × 4.
std::vector<std::uint8_t> BuildSeparationTable(Press press, const GcrMethod& method);

} // namespace cmyk
