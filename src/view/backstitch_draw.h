// The drawing of one backstitch line in any of the 45 line styles, for the chart window, the
// printers, picture export and the key sheet's sample lines.
//
// The geometry is computed once as a list of shapes in output units (doubles), which a device
// context draws (`Backstitch`) and which the PostScript and PDF writer can turn into operators.
#pragma once

#include <vector>

#include "platform/dc.h"

// Drawing targets: where a drawing routine sends its output.
constexpr int kDrawTargetScreen = 0;
constexpr int kDrawTargetPrinter = 1;
constexpr int kDrawTargetMemory = 2; // metafile or memory bitmap
constexpr int kDrawTargetPsFile = 3;
constexpr int kDrawTargetPdfFile = 4;
constexpr int kDrawTargetPsText = 5;
constexpr int kDrawTargetPdfText = 6;

inline bool IsDeviceTarget(int target) {
    return target >= kDrawTargetScreen && target <= kDrawTargetMemory;
}
inline bool IsPostScriptTarget(int target) {
    return target == kDrawTargetPsFile || target == kDrawTargetPsText;
}

constexpr int kBackstitchStyleCount = 45; // 0..44; any other style draws as 0 (a plain line)

// Lines this far out are cut to the square of that size around the origin first; no device
// reaches it.
constexpr double kBackstitchMaxCoord = 1e8;
// A style whose marks would pass this number on one line (dashes of a hair-thin pen on a very
// long line) draws the plain line instead.
constexpr int kBackstitchMaxMarks = 10000;

struct BsPoint {
    double x = 0, y = 0;
};

struct BsShape {
    enum Type { kLine, kCircle, kPolygon };
    Type type = kLine;
    std::vector<BsPoint> pts; // line: the two ends; circle: the centre; polygon: the corners
    double radius = 0;        // circles
    bool stroked = false;     // an outline (a line is always stroked)
    double penWidth = 0;      // 0 with `stroked`: one device pixel
    COLORREF penColour = 0;
    bool filled = false;
    COLORREF fillColour = 0;
    int fillPattern = 0; // 1..3: the standard fill pattern in fillColour on white
};

// The shapes of one line from (x1, y1) to (x2, y2) in output units, drawn in order, with cell size
// s, pen width w, line style, backstitch kind (1: centre to centre, shortened) and drawing target.
// Returns 1 with the shapes (none for a zero-length line, s < 0.001, w < 0.00001, styles 24 and
// 25, or a centre line too short to survive its shortening); 0 for coordinates or sizes that are
// not finite numbers.
int BackstitchShapes(double x1, double y1, double x2, double y2, double s, double w, int style, int kind,
                     int target, COLORREF colour, std::vector<BsShape>* out);

// Draws the line on a device (targets 0-2) with its own pens and brushes; the device's state is
// the same afterwards. 0 for a missing device, another target or the failures above.
int Backstitch(DC* dc, int target, double x1, double y1, double x2, double y2, double s, double w, int style,
               int kind, COLORREF colour);

// The 8 x 8 standard fill pattern n (1..3) of styles 44, 43 and 42: `colour` on white. Null for
// another n.
Bitmap32 BackstitchFillPattern(int n, COLORREF colour);
