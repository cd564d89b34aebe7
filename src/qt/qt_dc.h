// The drawing interface on QPainter: chart windows (inside paintEvent), QImage, QPrinter and PDF
// writers, and our Bitmap32 (painted in place through a QImage over its pixels).
//
// Drawing is aliased, as the program always drew. The mapping becomes the painter's world
// transform, so pens, fonts and shapes scale with it; the clip is kept in device pixels.
//
// ROP2 modes and bit transfers:
// - On the raster paint engine (QImage, Bitmap32, widgets on the raster backing store) every
//   ROP2 mode is the matching composition mode, and every ternary raster operation is exact: the
//   source is stretched to device pixels in plain C++ (the same nearest-pixel rule as Bitmap32),
//   and for each pixel the result (D AND A) XOR B, with A and B worked out from P and S, is painted
//   as an AND pass and an XOR pass.
// - Printers and PDF have no raster operations. A transfer whose result does not depend on the
//   destination (SRCCOPY and the symbol operations with a brush) is exact; otherwise the pixels the
//   operation leaves alone stay transparent and the rest are worked out against white paper.
//   ROP2 modes paint the colour they would give on white.
#pragma once

#include <QImage>
#include <QPainter>
#include <QTransform>

#include <memory>
#include <string_view>

#include "platform/dc.h"

class QPaintDevice;

class QtDC : public DC {
public:
    // Begins a painter of its own on the device (which must outlive it).
    explicit QtDC(QPaintDevice* device);
    // Paints through a painter that is already active (a widget's paintEvent); the painter's state
    // is restored when this goes.
    explicit QtDC(QPainter* painter);
    // Paints into the bitmap's own pixels.
    explicit QtDC(Bitmap32& bmp);
    ~QtDC() override;

    // False when the painter could not begin (no device, a null image).
    bool IsValid() const { return p_ != nullptr && p_->isActive(); }
    QPainter* Painter() { return p_; }
    void SetAntialiasing(bool on);
    // Draws as on paper (no raster operations) whatever the device: for print previews and tests.
    void SetPaperMode(bool on) { paperMode_ = on; }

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

protected:
    void StateChanged() override;

private:
    void Init();
    bool RasterOps() const;
    // Sets pen, brush and composition for an outline and/or fill under the ROP2 mode; false when
    // the mode draws nothing (R2_NOP).
    bool PrepareShape(bool usePen, bool useBrush);
    void ResetComposition();
    QBrush MakeBrush(const Brush& brush) const;
    QFont MakeFont() const;
    bool Transfer(int x, int y, int w, int h, const Bitmap32* src, int sx, int sy, int sw, int sh,
                  std::uint32_t rop);
    bool TransferExact(int dx, int dy, int dw, int dh, const Bitmap32* src, int sx, int sy, int sw, int sh,
                       std::uint32_t rop);
    bool TransferOnPaper(int x, int y, int w, int h, const Bitmap32* src, int sx, int sy, int sw, int sh,
                         std::uint32_t rop);
    bool ArcShape(int kind, int left, int top, int right, int bottom, int xs, int ys, int xe, int ye);

    std::unique_ptr<QImage> image_; // over a Bitmap32's pixels
    std::unique_ptr<QPainter> own_;
    QPainter* p_ = nullptr;
    bool borrowed_ = false;
    bool paperMode_ = false;
    QTransform base_;
};

// Makes CreateBitmapDC (platform/dc.h) paint bitmaps through Qt, with text. Needs a
// QGuiApplication for fonts.
void InstallQtBitmapDC();
