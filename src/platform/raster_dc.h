// A device context that draws into a Bitmap32 in plain C++: aliased lines (Bresenham, the end
// pixel left out), wide lines as filled outlines, polygons filled by scanlines at pixel centres
// (the same rule as PtInPolygon), rectangles, ellipses and arcs as polygons, every ROP2 mode, the
// mapping and the clip rectangle, and exact bit transfers through platform/bitmap.h.
//
// It has no fonts: text is measured by SimpleTextExtent and not drawn. The desktop program installs
// a Qt device context for bitmaps that need text (SetBitmapDCFactory); core tests and the
// command-line program paint with this one, so their pictures are the same on every machine.
#pragma once

#include <string_view>

#include "platform/dc.h"

// Text measure without fonts: every character (UTF-8 code point) is 3/5 of the cell height wide,
// or the font's width when it gives one; the cell height is |height| (12 when 0).
DcSize SimpleTextExtent(const Font& font, std::string_view text);
TextMetrics SimpleTextMetrics(const Font& font);

class RasterDC : public DC {
public:
    explicit RasterDC(Bitmap32& target);

    Bitmap32& Target() { return bmp_; }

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
    bool SetPixel(int x, int y, COLORREF c) override;
    bool TextOut(int x, int y, std::string_view text) override;
    DcSize GetTextExtent(std::string_view text) override;
    TextMetrics GetTextMetrics() override;
    bool BitBlt(int x, int y, int w, int h, const Bitmap32& src, int sx, int sy, std::uint32_t rop) override;
    bool StretchBlt(int x, int y, int w, int h, const Bitmap32& src, int sx, int sy, int sw, int sh,
                    std::uint32_t rop) override;
    bool PatBlt(int x, int y, int w, int h, std::uint32_t rop) override;
    DeviceCaps GetDeviceCaps() const override;

private:
    struct Paint;
    // The pixels that may be drawn: the bitmap cut to the clip rectangle.
    PixelRect Bounds() const;
    Paint BrushPaint(const Brush& brush, int rop2) const;
    Paint PenPaint() const;
    void Span(int y, long long x0, long long x1, const Paint& paint);
    void Plot(int x, int y, const Paint& paint);
    // Device-space drawing.
    void FillDevicePolygon(const DcPoint* pts, const int* counts, int polygons, const Paint& paint);
    void DeviceLine(DcPoint a, DcPoint b, bool lastPixel);
    void WideLine(double ax, double ay, double bx, double by, double width);
    void StrokeDevicePath(const DcPoint* pts, int n, bool closed);
    int DevicePenWidth() const;
    bool ArcShape(int kind, int left, int top, int right, int bottom, int xs, int ys, int xe, int ye);
    bool Transfer(int x, int y, int w, int h, const Bitmap32* src, int sx, int sy, int sw, int sh,
                  std::uint32_t rop);

    Bitmap32& bmp_;
};
