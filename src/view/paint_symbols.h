// A key entry's drawing in one cell: its symbol in one of the six styles (from the 16 x 16 bitmaps,
// or from the vector shapes in cells above 40 pixels), its simulation texture, its stamp-stitch
// cross, or its flat colour, as each view shows it.
#pragma once

#include "chart/records.h"
#include "platform/bitmap.h"
#include "platform/dc.h"

// Cells larger than this both ways draw symbols from their vector shapes.
constexpr int kVectorSymbolCell = 40;

// The symbol alone, black on white, in a width x height picture: the vector shape in a centred
// square of side min(width, height) * sizePercent / 100 with lines linePercent of that side (when
// both sides exceed 40 pixels and not `large`), else the 16 x 16 bitmap, unscaled and centred when
// a side is 16-18 pixels, otherwise stretched to a centred square of side min * 16 / 20. Symbols
// 30000-31999 are translated from the older numbering; a symbol without a picture leaves it white.
// Null when a side is below 1.
Bitmap32 GetSymbolPicture(int symbol, int width, int height, int sizePercent, int linePercent, bool large);

// The drawing of a key entry (number `entryNo` of the chart, or `entry` when the number is 0) at
// width x height in a view: the simulation texture (view 8), the stamp-stitch cross (32), or the
// background (style background, colour, washed colour or white) with the symbol combined by its
// style's raster operation in the symbol views. Colours are calibrated for the screen. Null for a
// bad size, a missing entry or a view that draws no cell pictures.
Bitmap32 twGetSymHandle(int width, int height, int entryNo, const KEYENTRY* entry, int view,
                        const TWCHEADER* h, bool large);
// Draws the entry into the rectangle: view 1 fills it with the colour, views 2, 3, 8, 32 and 64 copy
// twGetSymHandle at the rectangle's size; any other view is internal error 611.
bool twDrawSym(DC& dc, const DcRect& r, int entryNo, const KEYENTRY* entry, int view, const TWCHEADER* h,
               bool large);

// Draws a symbol's vector shape through the device in a size x size square at (left, top), in
// the colour `ink`, with lines linePercent of the side (the shapes are made for 10). False when
// the symbol has no shape.
bool twPrintSymbol(DC& dc, int symbol, int left, int top, int size, int linePercent, COLORREF ink);

// ---- stamp stitches --------------------------------------------------------------------------------

// Both diagonals of the square `r` with a pen `width` wide.
void DrawStampstitchCross(DC& dc, const DcRect& r, double width, COLORREF colour);
// One cell of the stamp-stitch view: white (one pixel beyond the rectangle on each side), then the
// cross in the centred square of the chart's size percent with the strokes of its style. `screen`
// rounds the first stroke up and thins the second as the screen needs.
void DrawStampstitchInRect(DC& dc, const DcRect& r, COLORREF colour, const TWCHEADER* h, bool screen);
// The strokes of a stamp-stitch cell whose smaller side is `side` pixels. The first stroke is in
// the thread colour or black; the second (none when its width is 0) in the thread colour, black or
// white.
enum class StampInk { Thread, Black, White };
struct StampStrokes {
    double first = 0;
    StampInk firstInk = StampInk::Thread;
    double second = 0;
    StampInk secondInk = StampInk::Black;
};
StampStrokes GetStampstitchStrokes(const TWCHEADER* h, int side, bool screen);
