// Vector shapes of the chart symbols, and their rasterisation.
//
// A shape is text (the SYMBOL resources, resources/symbols/README.md): items separated by line
// ends or ';', each "fill PATH" (even-odd rule) or "stroke WIDTH PATH" (round ends and joins),
// in the unit square with y pointing down. A path is made of
//   M x y [x y ...]   start a subpath (further pairs are lines)
//   L x y [x y ...]   lines
//   A cx cy r a0 a1   circular arc from angle a0 to a1 (degrees, 0 = +x, 90 = +y), joined to the
//                     current point by a line
//   E cx cy rx ry     a whole ellipse as its own closed subpath
//   Z                 close the subpath
// Arcs and ellipses are turned into polygons when parsed, so every consumer (rasteriser,
// PostScript and PDF writers) sees only points.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "resources/resbitmap.h"

constexpr unsigned kFirstSymbol = 20001;
constexpr unsigned kSymbolCount = 500;    // 20001–20500
constexpr unsigned kSymbolCountNew = 520; // 20001–20520 with the "New Symbols" option
constexpr int kSymbolBitmapSide = 16;

// Limits that keep hostile text cheap to refuse.
constexpr std::size_t kMaxSymbolShapeText = 16384;
constexpr std::size_t kMaxSymbolItems = 64;
constexpr std::size_t kMaxSymbolPoints = 8192; // after arcs and ellipses are flattened
constexpr double kMaxSymbolStroke = 0.5;
constexpr int kMaxSymbolRenderSide = 1024;

struct SymbolPoint {
    double x = 0, y = 0;
};

struct SymbolSubpath {
    std::vector<SymbolPoint> points;
    bool closed = false;
};

struct SymbolItem {
    bool fill = true;
    double width = 0; // strokes: in units of the square, at the default line setting
    std::vector<SymbolSubpath> subpaths;
};

struct SymbolShape {
    std::vector<SymbolItem> items;
};

// Parses shape text. On failure returns false, leaves `out` empty and says why (with the item
// number) in `error`.
bool TW_ParseSymbolShape(const std::string& text, SymbolShape* out, std::string* error);

// Ink coverage of an N × N picture of the shape (the unit square stretched over it), 0 (paper)
// to 255 (ink), rows from the top. `lineScale` multiplies every stroke width (the "Symbol Line"
// setting relative to its default). Empty when N is outside 1…kMaxSymbolRenderSide.
std::vector<std::uint8_t> TW_RenderSymbolShape(const SymbolShape& shape, int side, double lineScale = 1.0);

// A 1-bit N × N bitmap of the shape: ink where at least half of a pixel is covered.
ResBitmap TW_SymbolShapeBitmap(const SymbolShape& shape, int side, double lineScale = 1.0);
