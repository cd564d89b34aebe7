// The drawing interface: a device context with the operations chart painting, printing and export
// use. Implementations: the Qt one (screen, QImage, printer), a plain C++ one that draws into a
// Bitmap32 (platform/raster_dc.h) and one that records every call for tests
// (platform/recording_dc.h).
//
// The base class keeps the state every device shares (pen, brush, font, colours, modes, mapping,
// clipping, current position, saved states); implementations draw. Coordinates are logical units,
// turned into device pixels by the mapping below; pens, brushes and fonts are values, selected by
// copying them in, so nothing has to be released.
#pragma once

#include <climits>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/bitmap.h"

struct DcPoint {
    int x = 0, y = 0;
};
struct DcSize {
    int cx = 0, cy = 0;
};
// Right and bottom are excluded where pixels are filled (FillRect, bit transfers, clipping).
struct DcRect {
    int left = 0, top = 0, right = 0, bottom = 0;
    // Saturated: the corners may lie anywhere in the int range.
    int Width() const { return Saturate(static_cast<long long>(right) - left); }
    int Height() const { return Saturate(static_cast<long long>(bottom) - top); }
    bool IsEmpty() const { return right <= left || bottom <= top; }

private:
    static int Saturate(long long v) {
        return v > INT_MAX ? INT_MAX : v < INT_MIN ? INT_MIN : static_cast<int>(v);
    }
};

// Rounds a computed coordinate to the nearest integer, halves away from zero, saturated to the
// int range (NaN gives 0), as every drawing routine does before it calls the device.
int DcRound(double v);

// ---- pens, brushes, fonts ------------------------------------------------------------------------

constexpr int PS_SOLID = 0;
constexpr int PS_DASH = 1;
constexpr int PS_DOT = 2;
constexpr int PS_DASHDOT = 3;
constexpr int PS_DASHDOTDOT = 4;
constexpr int PS_NULL = 5;
constexpr int PS_INSIDEFRAME = 6; // solid, kept inside the bounds of rectangles and ellipses

constexpr int PS_ENDCAP_ROUND = 0;
constexpr int PS_ENDCAP_SQUARE = 1;
constexpr int PS_ENDCAP_FLAT = 2;
constexpr int PS_JOIN_ROUND = 0;
constexpr int PS_JOIN_BEVEL = 1;
constexpr int PS_JOIN_MITER = 2;

// Width in logical units; 0 is one device pixel whatever the mapping. The dashed styles apply to
// pens of width 0 or 1 only; wider pens draw solid, as the platform's pens did.
struct Pen {
    int style = PS_SOLID;
    int width = 0;
    COLORREF colour = 0;
    int cap = PS_ENDCAP_ROUND;
    int join = PS_JOIN_ROUND;

    static Pen Solid(COLORREF c, int w = 0) { return {PS_SOLID, w, c, PS_ENDCAP_ROUND, PS_JOIN_ROUND}; }
    static Pen Null() { return {PS_NULL, 0, 0, PS_ENDCAP_ROUND, PS_JOIN_ROUND}; }
};

constexpr int BS_SOLID = 0;
constexpr int BS_NULL = 1;
constexpr int BS_HATCHED = 2;
constexpr int BS_PATTERN = 3;

constexpr int HS_HORIZONTAL = 0; // -----
constexpr int HS_VERTICAL = 1;   // |||||
constexpr int HS_FDIAGONAL = 2;  // \\\\\ (top left to bottom right)
constexpr int HS_BDIAGONAL = 3;  // ///// (bottom left to top right)
constexpr int HS_CROSS = 4;      // +++++
constexpr int HS_DIAGCROSS = 5;  // xxxxx

// Hatch lines take the brush colour; between them the background colour shows in OPAQUE mode.
// A pattern brush tiles its bitmap in device pixels from the device origin.
struct Brush {
    int style = BS_SOLID;
    COLORREF colour = 0xFFFFFF;
    int hatch = HS_HORIZONTAL;
    std::shared_ptr<const Bitmap32> pattern;

    static Brush Solid(COLORREF c) { return {BS_SOLID, c, HS_HORIZONTAL, nullptr}; }
    static Brush Null() { return {BS_NULL, 0, HS_HORIZONTAL, nullptr}; }
    static Brush Hatched(int hatch, COLORREF c) { return {BS_HATCHED, c, hatch, nullptr}; }
    // A null bitmap gives a null brush when drawing.
    static Brush Pattern(std::shared_ptr<const Bitmap32> bmp) { return {BS_PATTERN, 0, 0, std::move(bmp)}; }
};

// The 8 x 8 pixel picture of a hatch (lines `colour`, the rest `background`); null for an unknown
// hatch style.
Bitmap32 MakeHatchBitmap(int hatch, COLORREF colour, COLORREF background);

constexpr int FW_NORMAL = 400;
constexpr int FW_BOLD = 700;

// Height in logical units: below 0 the character height (em size), above 0 the cell height
// (ascent plus descent), 0 a default of 12 device pixels. Escapement in tenths of a degree,
// counter-clockwise. Width 0 keeps the face's proportions.
struct Font {
    std::string face = "Arial";
    int height = 0;
    int width = 0;
    int escapement = 0;
    int weight = FW_NORMAL;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
};

struct TextMetrics {
    int height = 0; // ascent + descent
    int ascent = 0;
    int descent = 0;
    int averageCharWidth = 0;
};

// ---- modes ----------------------------------------------------------------------------------------

constexpr int TRANSPARENT = 1;
constexpr int OPAQUE = 2;

constexpr int ALTERNATE = 1; // even-odd rule
constexpr int WINDING = 2;   // non-zero winding rule

constexpr unsigned TA_LEFT = 0;
constexpr unsigned TA_RIGHT = 2;
constexpr unsigned TA_CENTER = 6;
constexpr unsigned TA_TOP = 0;
constexpr unsigned TA_BOTTOM = 8;
constexpr unsigned TA_BASELINE = 24;
constexpr unsigned kTaHorzMask = 6;
constexpr unsigned kTaVertMask = 24;

constexpr unsigned ETO_OPAQUE = 2;
constexpr unsigned ETO_CLIPPED = 4;

constexpr unsigned DT_LEFT = 0;
constexpr unsigned DT_CENTER = 1;
constexpr unsigned DT_RIGHT = 2;
constexpr unsigned DT_TOP = 0;
constexpr unsigned DT_VCENTER = 4;
constexpr unsigned DT_BOTTOM = 8;
constexpr unsigned DT_SINGLELINE = 0x20;
constexpr unsigned DT_NOCLIP = 0x100;

constexpr int MM_TEXT = 1;        // one logical unit is one pixel; origins still apply
constexpr int MM_ANISOTROPIC = 8; // window extent maps onto viewport extent, each axis alone

// ---- device ---------------------------------------------------------------------------------------

constexpr int DT_RASDISPLAY = 1; // screen or memory bitmap
constexpr int DT_RASPRINTER = 2;
constexpr int DT_METAFILE = 5; // a recording, a vector file

struct DeviceCaps {
    int technology = DT_RASDISPLAY;
    bool memoryBitmap = false;             // draws into a Bitmap32
    int horzRes = 0, vertRes = 0;          // device pixels
    double horzSizeMm = 0, vertSizeMm = 0; // physical size
    int logPixelsX = 96, logPixelsY = 96;  // pixels per inch
    bool rasterOps = true;                 // ROP2 modes and raster operations are exact
};

// Everything SaveDC keeps.
struct DcState {
    Pen pen;
    Brush brush;
    Font font;
    COLORREF textColour = 0;
    COLORREF bkColour = 0xFFFFFF;
    int bkMode = OPAQUE;
    int rop2 = R2_COPYPEN;
    unsigned textAlign = TA_LEFT | TA_TOP;
    int polyFillMode = ALTERNATE;
    int mapMode = MM_TEXT;
    DcPoint windowOrg, viewportOrg;
    DcSize windowExt{1, 1}, viewportExt{1, 1};
    bool clipped = false;
    DcRect clip; // device pixels, when clipped
    DcPoint current;
};

class DC {
public:
    virtual ~DC();
    DC(const DC&) = delete;
    DC& operator=(const DC&) = delete;

    // -- state. Setters return the previous value. Implementations that override one call the base.
    virtual Pen SetPen(const Pen& pen);
    virtual Brush SetBrush(const Brush& brush);
    virtual Font SetFont(const Font& font);
    virtual COLORREF SetTextColor(COLORREF c);
    virtual COLORREF SetBkColor(COLORREF c);
    virtual int SetBkMode(int mode);               // TRANSPARENT or OPAQUE; others refused (0)
    virtual int SetROP2(int mode);                 // R2_*; others refused (0)
    virtual unsigned SetTextAlign(unsigned align); // TA_*
    virtual int SetPolyFillMode(int mode);         // ALTERNATE or WINDING; others refused (0)
    const DcState& State() const { return state_; }
    const Pen& GetPen() const { return state_.pen; }
    const Brush& GetBrush() const { return state_.brush; }
    const Font& GetFont() const { return state_.font; }

    // -- mapping: device = (logical - windowOrg) * viewportExt / windowExt + viewportOrg, each axis
    // alone; extents count only in MM_ANISOTROPIC. A zero extent is refused (returns false).
    virtual int SetMapMode(int mode); // MM_TEXT or MM_ANISOTROPIC; others refused (0)
    virtual DcPoint SetWindowOrg(int x, int y);
    virtual DcPoint SetViewportOrg(int x, int y);
    virtual bool SetWindowExt(int cx, int cy);
    virtual bool SetViewportExt(int cx, int cy);
    DcPoint LPtoDP(DcPoint p) const;
    DcPoint DPtoLP(DcPoint p) const;
    // Device pixels per logical unit on each axis (negative when an axis is flipped).
    double ScaleX() const;
    double ScaleY() const;
    // Exact mapping of a logical point, before rounding.
    double MapX(double x) const;
    double MapY(double y) const;

    // -- clipping (rectangles in logical units, kept in device pixels)
    virtual bool IntersectClipRect(const DcRect& r); // false when the clip area became empty
    virtual void SelectClipRect(const DcRect* r);    // null removes the clip
    // The clip area cut to the device's extent, in logical units; false (and the device's extent)
    // when there is no clip.
    bool GetClipBox(DcRect* r) const;
    // Saves the whole state; returns the new depth (1 for the first save).
    virtual int SaveDC();
    // Restores the state saved at `level` (negative: that many steps back) and drops later saves.
    virtual bool RestoreDC(int level);

    // -- lines and shapes. Outlines use the pen, interiors the brush, both under the ROP2 mode.
    virtual DcPoint MoveTo(int x, int y); // returns the previous position
    DcPoint GetCurrentPosition() const { return state_.current; }
    virtual bool LineTo(int x, int y) = 0; // the end pixel is not drawn
    virtual bool Polyline(const DcPoint* pts, int n) = 0;
    virtual bool Polygon(const DcPoint* pts, int n) = 0;
    // `counts[i]` points for polygon i; one fill over all polygons under the fill mode.
    virtual bool PolyPolygon(const DcPoint* pts, const int* counts, int polygons) = 0;
    // The brush fills the rectangle (right and bottom excluded); the pen draws along its edge.
    virtual bool Rectangle(int left, int top, int right, int bottom) = 0;
    virtual bool Ellipse(int left, int top, int right, int bottom) = 0;
    // Arcs of the ellipse in the rectangle, counter-clockwise from the ray towards (xs, ys) to the
    // ray towards (xe, ye). Pie closes through the centre, Chord by a straight line; both fill.
    virtual bool Arc(int left, int top, int right, int bottom, int xs, int ys, int xe, int ye) = 0;
    virtual bool Pie(int left, int top, int right, int bottom, int xs, int ys, int xe, int ye) = 0;
    virtual bool Chord(int left, int top, int right, int bottom, int xs, int ys, int xe, int ye) = 0;
    // Fills with the given brush (not the selected one), no outline, always copying (no ROP2).
    virtual bool FillRect(const DcRect& r, const Brush& brush) = 0;
    // A one-unit frame inside the rectangle in the brush.
    virtual bool FrameRect(const DcRect& r, const Brush& brush);
    virtual bool InvertRect(const DcRect& r);
    virtual bool SetPixel(int x, int y, COLORREF c) = 0;

    // -- text, in the selected font and text colour; OPAQUE mode fills the text box with the
    // background colour first. Strings are UTF-8.
    virtual bool TextOut(int x, int y, std::string_view text) = 0;
    // ETO_OPAQUE fills `rect` with the background colour, ETO_CLIPPED clips the text to it.
    virtual bool ExtTextOut(int x, int y, unsigned options, const DcRect* rect, std::string_view text);
    // Size of a single line of text in logical units.
    virtual DcSize GetTextExtent(std::string_view text) = 0;
    virtual TextMetrics GetTextMetrics() = 0;
    // One line placed in the rectangle by DT_LEFT/CENTER/RIGHT and DT_TOP/VCENTER/BOTTOM, clipped
    // to it unless DT_NOCLIP. Returns the text height.
    int DrawText(std::string_view text, const DcRect& r, unsigned format);

    // -- bit transfers of memory bitmaps. The destination block is in logical units, the source
    // block in pixels of `src`; P is the selected brush. Sizes that differ stretch (nearest pixel).
    virtual bool BitBlt(int x, int y, int w, int h, const Bitmap32& src, int sx, int sy,
                        std::uint32_t rop) = 0;
    virtual bool StretchBlt(int x, int y, int w, int h, const Bitmap32& src, int sx, int sy, int sw, int sh,
                            std::uint32_t rop) = 0;
    virtual bool PatBlt(int x, int y, int w, int h, std::uint32_t rop) = 0;

    virtual DeviceCaps GetDeviceCaps() const = 0;

protected:
    DC() = default;
    DcState& MutableState() { return state_; }
    // Called after anything that changes how logical units map or the clip (set, saved, restored).
    virtual void StateChanged() {}

private:
    DcState state_;
    std::vector<DcState> saved_;
};

// The device rectangle of a logical rectangle (corners mapped, then ordered).
DcRect MapRectToDevice(const DC& dc, const DcRect& r);

// Whether pixel (x, y) lies in the region of a polygon with these vertices: the pixel's centre
// (x + 0.5, y + 0.5) is inside under the fill mode (ALTERNATE or WINDING). Exact for any int
// coordinates; fewer than 3 points hold nothing.
bool PtInPolygon(DcPoint p, const DcPoint* pts, int n, int fillMode = ALTERNATE);

// A device context drawing into a memory bitmap; the bitmap must outlive it and keep its size.
// The desktop program installs one that renders text; the default is the plain C++ RasterDC.
// Null when the bitmap is null.
using BitmapDCFactory = std::unique_ptr<DC> (*)(Bitmap32& bmp);
void SetBitmapDCFactory(BitmapDCFactory factory); // null restores the default
std::unique_ptr<DC> CreateBitmapDC(Bitmap32& bmp);
