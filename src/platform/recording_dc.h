// A device context that draws nothing and records every call, for tests of drawing code: the
// operation, its points in logical units, its other numbers, and the pen, brush, font and modes in
// force when it was made. Text is measured like the RasterDC (SimpleTextExtent).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/dc.h"

struct DcCall {
    std::string op;                // the method's name: "LineTo", "Polygon", "SetPen", ...
    std::vector<DcPoint> points;   // logical points; a rectangle is its two corners
    std::vector<long long> values; // other numbers in argument order (counts, sizes, codes, modes)
    std::string text;
    // The state after the call.
    Pen pen;
    Brush brush;
    Font font;
    COLORREF textColour = 0;
    COLORREF bkColour = 0;
    int bkMode = 0;
    int rop2 = 0;
    unsigned textAlign = 0;

    // Whether the call puts anything on the device.
    bool Draws() const;
    // One line, for failure messages: "LineTo (0,0) (10,5) pen=solid/2/#0000ff rop2=13".
    std::string Describe() const;
};

class RecordingDC : public DC {
public:
    // A 1920 x 1080 screen at 96 pixels per inch unless told otherwise.
    RecordingDC();
    explicit RecordingDC(const DeviceCaps& caps);

    std::vector<DcCall> calls;
    void Clear() { calls.clear(); }
    // The calls that draw, or that have this name.
    std::vector<DcCall> Drawing() const;
    std::vector<DcCall> Named(std::string_view op) const;
    // Every call described, one per line.
    std::string Dump() const;

    Pen SetPen(const Pen& pen) override;
    Brush SetBrush(const Brush& brush) override;
    Font SetFont(const Font& font) override;
    COLORREF SetTextColor(COLORREF c) override;
    COLORREF SetBkColor(COLORREF c) override;
    int SetBkMode(int mode) override;
    int SetROP2(int mode) override;
    unsigned SetTextAlign(unsigned align) override;
    int SetPolyFillMode(int mode) override;
    int SetMapMode(int mode) override;
    DcPoint SetWindowOrg(int x, int y) override;
    DcPoint SetViewportOrg(int x, int y) override;
    bool SetWindowExt(int cx, int cy) override;
    bool SetViewportExt(int cx, int cy) override;
    bool IntersectClipRect(const DcRect& r) override;
    void SelectClipRect(const DcRect* r) override;
    int SaveDC() override;
    bool RestoreDC(int level) override;
    DcPoint MoveTo(int x, int y) override;

    bool LineTo(int x, int y) override;
    bool Polyline(const DcPoint* pts, int n) override;
    bool Polygon(const DcPoint* pts, int n) override;
    bool PolyPolygon(const DcPoint* pts, const int* counts, int polygons) override;
    bool Rectangle(int left, int top, int right, int bottom) override;
    bool Ellipse(int left, int top, int right, int bottom) override;
    bool Arc(int left, int top, int right, int bottom, int xs, int ys, int xe, int ye) override;
    bool Pie(int left, int top, int right, int bottom, int xs, int ys, int xe, int ye) override;
    bool Chord(int left, int top, int right, int bottom, int xs, int ys, int xe, int ye) override;
    bool FillRect(const DcRect& r, const Brush& brush) override;
    bool FrameRect(const DcRect& r, const Brush& brush) override;
    bool InvertRect(const DcRect& r) override;
    bool SetPixel(int x, int y, COLORREF c) override;
    bool TextOut(int x, int y, std::string_view text) override;
    bool ExtTextOut(int x, int y, unsigned options, const DcRect* rect, std::string_view text) override;
    DcSize GetTextExtent(std::string_view text) override;
    TextMetrics GetTextMetrics() override;
    bool BitBlt(int x, int y, int w, int h, const Bitmap32& src, int sx, int sy, std::uint32_t rop) override;
    bool StretchBlt(int x, int y, int w, int h, const Bitmap32& src, int sx, int sy, int sw, int sh,
                    std::uint32_t rop) override;
    bool PatBlt(int x, int y, int w, int h, std::uint32_t rop) override;
    DeviceCaps GetDeviceCaps() const override { return caps_; }

private:
    DcCall& Record(std::string op, std::vector<DcPoint> points = {}, std::vector<long long> values = {});
    DeviceCaps caps_;
    // Composite calls record themselves, not the primitives they are built from.
    int nested_ = 0;
};
