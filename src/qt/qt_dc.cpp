/*
 * Puts the program's GDI-style drawing interface on a QPainter, for a paint device, a painter
 * handed in, or a memory bitmap painted in place. StateChanged rebuilds the painter's transform
 * and clip from State() on top of base_, the painter's transform when this object was made. Each
 * shape call runs PrepareShape to turn the pen, brush, background and ROP2 mode into Qt settings,
 * draws, then calls ResetComposition. Bit transfers take one of two paths. On the raster engine
 * they do exact ternary raster operations as an AND pass and an XOR pass over the destination.
 * Otherwise TransferOnPaper paints what each operation would give on white paper.
 * InstallQtBitmapDC registers this class as the maker of memory-bitmap DCs.
 */
#include "qt/qt_dc.h"

#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainterPath>
#include <QPolygon>

#include <algorithm>
#include <climits>
#include <cmath>
#include <new>
#include <numbers>
#include <vector>

#include "platform/raster_dc.h"

namespace {

// The paper colour that destination-reading operations are worked out against when the device
// cannot do raster operations.
constexpr COLORREF kWhite = 0xFFFFFF;

// COLORREF keeps red in the low byte, then green, then blue; e.g. 0x0000FF gives pure red. The top
// byte is dropped.
QColor ToQColor(COLORREF c) {
    return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

// Uses the view's explicit length, so the text need not be null-terminated.
QString ToQString(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Wraps the bitmap's pixels without copying them. The QImage is only usable while bmp keeps its
// buffer, so anything that outlives the call (pattern brushes) takes a copy().
QImage ToQImage(const Bitmap32& bmp) {
    return QImage(reinterpret_cast<const uchar*>(bmp.Bits()), bmp.Width(), bmp.Height(),
                  static_cast<qsizetype>(bmp.StrideBytes()), QImage::Format_RGB32);
}

// The composition mode of a ROP2 mode that needs the destination (0 for the ones that do not).
bool Rop2Composition(int mode, QPainter::CompositionMode* out) {
    // Each case maps a GDI pen/destination operation to the Qt raster operation with the pen as
    // source. Modes that are not listed, such as R2_COPYPEN or R2_BLACK, return false and are
    // painted with SourceOver in a colour worked out by PrepareShape.
    switch (mode) {
    case R2_NOTMERGEPEN:
        *out = QPainter::RasterOp_NotSourceAndNotDestination;
        return true;
    case R2_MASKNOTPEN:
        *out = QPainter::RasterOp_NotSourceAndDestination;
        return true;
    case R2_MASKPENNOT:
        *out = QPainter::RasterOp_SourceAndNotDestination;
        return true;
    case R2_NOT:
        *out = QPainter::RasterOp_NotDestination;
        return true;
    case R2_XORPEN:
        *out = QPainter::RasterOp_SourceXorDestination;
        return true;
    case R2_NOTMASKPEN:
        *out = QPainter::RasterOp_NotSourceOrNotDestination;
        return true;
    case R2_MASKPEN:
        *out = QPainter::RasterOp_SourceAndDestination;
        return true;
    case R2_NOTXORPEN:
        *out = QPainter::RasterOp_NotSourceXorDestination;
        return true;
    case R2_MERGENOTPEN:
        *out = QPainter::RasterOp_NotSourceOrDestination;
        return true;
    case R2_MERGEPENNOT:
        *out = QPainter::RasterOp_SourceOrNotDestination;
        return true;
    case R2_MERGEPEN:
        *out = QPainter::RasterOp_SourceOrDestination;
        return true;
    default:
        return false;
    }
}

} // namespace

// ---- construction -----------------------------------------------------------------------------------

QtDC::QtDC(QPaintDevice* device) {
    // When there is no device or begin() fails, p_ stays null. Init then leaves the DC invalid,
    // and the drawing calls return false.
    if (device) {
        own_ = std::make_unique<QPainter>();
        if (own_->begin(device)) p_ = own_.get();
    }
    Init();
}

// A borrowed painter's state is saved here and restored in the destructor, so the transform, clip,
// pen and brush set by this DC do not stay on the owner's painter.
QtDC::QtDC(QPainter* painter) : p_(painter), borrowed_(painter != nullptr) {
    if (p_) p_->save();
    Init();
}

// The QImage shares bmp's pixels, so painting writes straight into the bitmap; bmp must outlive
// this DC and keep its buffer.
QtDC::QtDC(Bitmap32& bmp) {
    if (!bmp.IsNull()) {
        image_ = std::make_unique<QImage>(reinterpret_cast<uchar*>(bmp.Bits()), bmp.Width(), bmp.Height(),
                                          static_cast<qsizetype>(bmp.StrideBytes()), QImage::Format_RGB32);
        own_ = std::make_unique<QPainter>();
        if (own_->begin(image_.get())) p_ = own_.get();
    }
    Init();
}

// The borrowed painter gets back the state saved in the constructor; an owned painter is ended so
// its device or image is finished.
QtDC::~QtDC() {
    if (borrowed_ && p_) p_->restore();
    if (own_ && own_->isActive()) own_->end();
}

// base_ holds the painter's transform as it was handed over (identity for an owned painter), and
// every later mapping is composed onto it. Antialiasing is off so that lines and fills land on
// whole pixels.
void QtDC::Init() {
    if (!IsValid()) {
        p_ = nullptr;
        return;
    }
    base_ = p_->worldTransform();
    p_->setRenderHint(QPainter::Antialiasing, false);
    p_->setRenderHint(QPainter::SmoothPixmapTransform, false);
    StateChanged();
}

// No other call resets this hint, so the setting holds until it is changed again.
void QtDC::SetAntialiasing(bool on) {
    if (p_) p_->setRenderHint(QPainter::Antialiasing, on);
}

// paperMode_ forces the paper path even on a raster engine.
bool QtDC::RasterOps() const {
    // Vector engines (PDF) claim the feature but do not carry it out; only the raster engine does.
    return !paperMode_ && p_ && p_->paintEngine() && p_->paintEngine()->type() == QPaintEngine::Raster &&
           p_->paintEngine()->hasFeature(QPaintEngine::RasterOpModes);
}

// Must run after any change to the mapping or the clip, since drawing uses only what was set here.
// Example: windowOrg.x 10, viewportOrg.x 100, scale 2 give a translation of 100 - 10*2 = 80, so
// logical x 15 lands on 15*2 + 80 = 110 = (15 - 10)*2 + 100.
void QtDC::StateChanged() {
    if (!p_) return;
    const DcState& s = State();
    // device = (logical - windowOrg) * scale + viewportOrg
    const double sx = ScaleX(), sy = ScaleY();
    const QTransform map(sx, 0, 0, sy, s.viewportOrg.x - s.windowOrg.x * sx,
                         s.viewportOrg.y - s.windowOrg.y * sy);
    // The clip is set in device pixels: Qt keeps it where the transform of the moment puts it.
    p_->setWorldTransform(base_);
    if (s.clipped) {
        // Cut to a little more than the device first, so that no corner overflows.
        const long long w = p_->device()->width(), h = p_->device()->height();
        // Clamping in long long keeps the cast to int from overflowing; e.g. a clip right edge of
        // INT_MAX on an 800-pixel-wide device becomes 801. An inverted clip gives width or height
        // 0, so nothing is drawn.
        const long long l = std::clamp<long long>(s.clip.left, -1, w + 1),
                        r = std::clamp<long long>(s.clip.right, -1, w + 1);
        const long long t = std::clamp<long long>(s.clip.top, -1, h + 1),
                        b = std::clamp<long long>(s.clip.bottom, -1, h + 1);
        p_->setClipRect(QRect(static_cast<int>(l), static_cast<int>(t),
                              static_cast<int>(std::max(0LL, r - l)), static_cast<int>(std::max(0LL, b - t))),
                        Qt::ReplaceClip);
    } else {
        p_->setClipping(false);
    }
    // QTransform applies the left factor first: logical points go through the mapping and then
    // through base_.
    p_->setWorldTransform(map * base_);
}

// ---- pens and brushes ------------------------------------------------------------------------------

QBrush QtDC::MakeBrush(const Brush& brush) const {
    // Styles other than solid, hatched and pattern (a hollow brush, for one) give no brush, and
    // callers then draw no fill.
    switch (brush.style) {
    case BS_SOLID:
        return QBrush(ToQColor(brush.colour));
    case BS_HATCHED:
    case BS_PATTERN: {
        QImage tex;
        if (brush.style == BS_HATCHED) {
            const Bitmap32 hatch = MakeHatchBitmap(brush.hatch, brush.colour, State().bkColour);
            if (hatch.IsNull()) return QBrush(Qt::NoBrush);
            // Converting to ARGB32 gives every pixel full alpha, so rgb() of the line colour
            // compares equal to hatch pixels of that colour.
            tex = ToQImage(hatch).convertToFormat(QImage::Format_ARGB32);
            // In transparent mode, every pixel that is not exactly the line colour becomes fully
            // transparent. If the background colour equals the line colour, nothing is cleared.
            if (State().bkMode == TRANSPARENT) {
                const QRgb line = ToQColor(brush.colour).rgb();
                for (int y = 0; y < tex.height(); ++y) {
                    auto* row = reinterpret_cast<QRgb*>(tex.scanLine(y));
                    for (int x = 0; x < tex.width(); ++x)
                        if (row[x] != line) row[x] = 0;
                }
            }
        } else {
            if (!brush.pattern || brush.pattern->IsNull()) return QBrush(Qt::NoBrush);
            // copy() detaches the texture from the pattern bitmap's buffer.
            tex = ToQImage(*brush.pattern).copy();
        }
        QBrush b(tex);
        // Patterns stay in device pixels whatever the mapping.
        if (p_) b.setTransform(p_->worldTransform().inverted());
        return b;
    }
    default:
        return QBrush(Qt::NoBrush);
    }
}

// Needs p_ set; every caller has checked it first.
void QtDC::ResetComposition() {
    p_->setCompositionMode(QPainter::CompositionMode_SourceOver);
}

// Returns whether anything is to be drawn. R2_NOP returns false at once and leaves the painter as
// it was.
bool QtDC::PrepareShape(bool usePen, bool useBrush) {
    if (!p_) return false;
    const DcState& s = State();
    const int mode = s.rop2;
    if (mode == R2_NOP) return false;
    QPainter::CompositionMode comp = QPainter::CompositionMode_SourceOver;
    const bool raster = Rop2Composition(mode, &comp) && RasterOps();
    // Without raster operations a mode paints what it would give on white paper; the modes that
    // do not read the destination are the same everywhere.
    auto colour = [&](COLORREF c) -> COLORREF {
        if (raster) return c;
        return ColorFromPixel(EvalRop2(mode, PixelFromColor(c), PixelFromColor(kWhite)));
    };
    if (!raster) comp = QPainter::CompositionMode_SourceOver;

    QPen pen(Qt::NoPen);
    const Pen& dp = s.pen;
    if (usePen && dp.style != PS_NULL) {
        pen = QPen(ToQColor(colour(dp.colour)));
        // Width 0 gives Qt's cosmetic pen, one device pixel wide at any scale.
        pen.setWidthF(dp.width <= 0 ? 0.0 : dp.width);
        Qt::PenStyle style = Qt::SolidLine;
        // Only thin pens get dashes; wider pens are drawn solid whatever their style.
        if (dp.width <= 1) {
            if (dp.style == PS_DASH) style = Qt::DashLine;
            if (dp.style == PS_DOT) style = Qt::DotLine;
            if (dp.style == PS_DASHDOT) style = Qt::DashDotLine;
            if (dp.style == PS_DASHDOTDOT) style = Qt::DashDotDotLine;
        }
        pen.setStyle(style);
        // Thin lines leave out their last pixel, as the platform's did.
        const bool thin = dp.width <= 1;
        pen.setCapStyle(thin || dp.cap == PS_ENDCAP_FLAT ? Qt::FlatCap
                        : dp.cap == PS_ENDCAP_SQUARE     ? Qt::SquareCap
                                                         : Qt::RoundCap);
        pen.setJoinStyle(dp.join == PS_JOIN_BEVEL   ? Qt::BevelJoin
                         : dp.join == PS_JOIN_MITER ? Qt::MiterJoin
                                                    : Qt::RoundJoin);
    }
    p_->setPen(pen);
    QBrush brush(Qt::NoBrush);
    if (useBrush) {
        Brush b = s.brush;
        // Pattern brushes keep their own pixels; only solid and hatched colours go through the
        // mode.
        if (b.style == BS_SOLID || b.style == BS_HATCHED) b.colour = colour(b.colour);
        brush = MakeBrush(b);
    }
    p_->setBrush(brush);
    // Background mode and colour are set on every shape, because the state may have changed since
    // the last call.
    p_->setBackgroundMode(s.bkMode == OPAQUE ? Qt::OpaqueMode : Qt::TransparentMode);
    p_->setBackground(QBrush(ToQColor(s.bkColour)));
    p_->setCompositionMode(comp);
    // When there is neither a pen nor a brush, callers skip the draw but still reset the
    // composition.
    return pen.style() != Qt::NoPen || brush.style() != Qt::NoBrush;
}

// ---- lines and shapes ---------------------------------------------------------------------------------

bool QtDC::LineTo(int x, int y) {
    // The current position moves to (x, y) first, even when the DC is invalid or the mode is
    // R2_NOP.
    const DcPoint from = GetCurrentPosition();
    MoveTo(x, y);
    if (!p_) return false;
    if (PrepareShape(true, false)) p_->drawLine(QPoint(from.x, from.y), QPoint(x, y));
    ResetComposition();
    return true;
}

bool QtDC::Polyline(const DcPoint* pts, int n) {
    // Fewer than two points draws nothing, returns false and leaves the current position alone.
    if (!p_ || !pts || n < 2) return false;
    QPolygon poly;
    for (int i = 0; i < n; ++i) poly << QPoint(pts[i].x, pts[i].y);
    if (PrepareShape(true, false)) p_->drawPolyline(poly);
    ResetComposition();
    return true;
}

bool QtDC::Polygon(const DcPoint* pts, int n) {
    // The single count is passed by address as a one-polygon list.
    return PolyPolygon(pts, &n, 1);
}

// Any polygon with fewer than two points makes the whole call return false before anything is
// drawn. pts holds the polygons back to back, and p advances by each count.
bool QtDC::PolyPolygon(const DcPoint* pts, const int* counts, int polygons) {
    if (!p_ || !pts || !counts || polygons <= 0) return false;
    QPainterPath path;
    path.setFillRule(State().polyFillMode == WINDING ? Qt::WindingFill : Qt::OddEvenFill);
    const DcPoint* p = pts;
    for (int k = 0; k < polygons; ++k) {
        if (counts[k] < 2) return false;
        QPolygonF poly;
        for (int i = 0; i < counts[k]; ++i) poly << QPointF(p[i].x, p[i].y);
        // Repeating the first point and closing the subpath gives the outline its closing edge.
        poly << poly.first();
        path.addPolygon(poly);
        path.closeSubpath();
        p += counts[k];
    }
    if (PrepareShape(true, true)) p_->drawPath(path);
    ResetComposition();
    return true;
}

namespace {

// The rectangle a shape's outline runs along: the border pixels, or inside them for
// PS_INSIDEFRAME pens.
QRectF OutlineRect(const DcState& s, int left, int top, int right, int bottom) {
    // The corners may come in either order. GDI leaves out the right and bottom edges, so
    // (0,0,10,10) gives QRectF(0,0,9,9), whose one-pixel outline covers pixels 0 to 9.
    const double l = std::min(left, right), r = std::max(left, right);
    const double t = std::min(top, bottom), b = std::max(top, bottom);
    QRectF rect(l, t, r - l - 1, b - t - 1);
    // For an inside-frame pen of width 5, h is 2 and the rectangle shrinks by 2 on each side, so
    // the stroke stays inside the box.
    if (s.pen.style == PS_INSIDEFRAME && s.pen.width > 1) {
        const double h = (s.pen.width - 1) / 2.0;
        rect.adjust(h, h, -h, -h);
    }
    return rect;
}

// In doubles: the corners may lie anywhere in the int range.
QRectF FillRectOf(int left, int top, int right, int bottom) {
    const double l = std::min(left, right), r = std::max(left, right);
    const double t = std::min(top, bottom), b = std::max(top, bottom);
    // The fill covers exactly left to right-1; e.g. (0,0,10,10) fills a 10 by 10 block.
    return QRectF(l, t, r - l, b - t);
}

} // namespace

bool QtDC::Rectangle(int left, int top, int right, int bottom) {
    if (!p_) return false;
    // With a null pen there is no outline to leave room for, so the brush fills the whole box
    // instead of the outline rectangle.
    if (State().pen.style == PS_NULL) {
        if (PrepareShape(false, true)) p_->drawRect(FillRectOf(left, top, right, bottom));
    } else if (PrepareShape(true, true)) {
        p_->drawRect(OutlineRect(State(), left, top, right, bottom));
    }
    ResetComposition();
    return true;
}

bool QtDC::Ellipse(int left, int top, int right, int bottom) {
    if (!p_) return false;
    // Same split as Rectangle: a null pen fills the full box, any other pen draws along the
    // outline rectangle.
    if (State().pen.style == PS_NULL) {
        if (PrepareShape(false, true)) p_->drawEllipse(FillRectOf(left, top, right, bottom));
    } else if (PrepareShape(true, true)) {
        p_->drawEllipse(OutlineRect(State(), left, top, right, bottom));
    }
    ResetComposition();
    return true;
}

// kind 0 draws an arc with no brush, 1 a pie, 2 a chord. The start and end points only give
// directions from the box's centre.
bool QtDC::ArcShape(int kind, int left, int top, int right, int bottom, int xs, int ys, int xe, int ye) {
    if (!p_) return false;
    const QRectF rect = OutlineRect(State(), left, top, right, bottom);
    const QPointF c = rect.center();
    // Angles as seen with y growing downwards, counter-clockwise from start to end.
    const double a0 = std::atan2(-(ys - c.y()), xs - c.x()) * 180 / std::numbers::pi;
    double span = std::atan2(-(ye - c.y()), xe - c.x()) * 180 / std::numbers::pi - a0;
    // Equal start and end directions give a span of 360, a full ellipse.
    if (span <= 0) span += 360;
    const int start16 = static_cast<int>(std::lround(a0 * 16)),
              span16 = static_cast<int>(std::lround(span * 16));
    if (PrepareShape(true, kind != 0)) {
        if (kind == 0) p_->drawArc(rect, start16, span16);
        if (kind == 1) p_->drawPie(rect, start16, span16);
        if (kind == 2) p_->drawChord(rect, start16, span16);
    }
    ResetComposition();
    return true;
}

bool QtDC::Arc(int left, int top, int right, int bottom, int xs, int ys, int xe, int ye) {
    return ArcShape(0, left, top, right, bottom, xs, ys, xe, ye);
}
bool QtDC::Pie(int left, int top, int right, int bottom, int xs, int ys, int xe, int ye) {
    return ArcShape(1, left, top, right, bottom, xs, ys, xe, ye);
}
bool QtDC::Chord(int left, int top, int right, int bottom, int xs, int ys, int xe, int ye) {
    return ArcShape(2, left, top, right, bottom, xs, ys, xe, ye);
}

// Paints with the brush argument rather than the selected one, with no pen and no ROP, always in
// SourceOver.
bool QtDC::FillRect(const DcRect& r, const Brush& brush) {
    if (!p_) return false;
    ResetComposition();
    p_->setBackgroundMode(State().bkMode == OPAQUE ? Qt::OpaqueMode : Qt::TransparentMode);
    p_->setBackground(QBrush(ToQColor(State().bkColour)));
    const QBrush b = MakeBrush(brush);
    if (b.style() != Qt::NoBrush) p_->fillRect(FillRectOf(r.left, r.top, r.right, r.bottom), b);
    return true;
}

// The logical point is mapped to the device, and one 1 by 1 rectangle is drawn under base_ alone,
// so exactly one device pixel changes whatever the scale. The mode is not applied. The world
// transform is restored afterwards.
bool QtDC::SetPixel(int x, int y, COLORREF c) {
    if (!p_) return false;
    const DcPoint d = LPtoDP({x, y});
    const QTransform keep = p_->worldTransform();
    p_->setWorldTransform(base_);
    ResetComposition();
    p_->fillRect(QRect(d.x, d.y, 1, 1), ToQColor(c));
    p_->setWorldTransform(keep);
    return true;
}

// ---- text -----------------------------------------------------------------------------------------------

QFont QtDC::MakeFont() const {
    const Font& f = State().font;
    QFont font(QString::fromStdString(f.face));
    font.setStyleStrategy(QFont::PreferDefault);
    int px = 12;
    // A negative height is the character height in pixels; INT_MIN is caught because negating it
    // overflows.
    if (f.height < 0) px = f.height == INT_MIN ? 32767 : -f.height;
    if (f.height > 0) px = f.height;
    // Height 0 picks a 12-pixel font on the device: at scale 2, px is 6 logical units, which the
    // transform turns back into 12.
    if (f.height == 0 && std::fabs(ScaleY()) > 0) px = std::max(1, DcRound(12 / std::fabs(ScaleY())));
    px = std::clamp(px, 1, 32767);
    font.setPixelSize(px);
    // A positive height is the cell height. Example: px 20 with a metrics height of 23 becomes
    // 20*20/23, about 17.
    if (f.height > 0) {
        // A cell height: the size whose ascent plus descent is that height.
        const QFontMetricsF m(font);
        if (m.height() > 0)
            font.setPixelSize(std::clamp(DcRound(px * static_cast<double>(px) / m.height()), 1, 32767));
    }
    // The weight is clamped to Qt's 1 to 1000 scale; 0 or less means normal.
    font.setWeight(f.weight <= 0 ? QFont::Normal : static_cast<QFont::Weight>(std::clamp(f.weight, 1, 1000)));
    font.setItalic(f.italic);
    font.setUnderline(f.underline);
    font.setStrikeOut(f.strikeOut);
    // A width sets the stretch as a percentage of the average character width; e.g. width 6
    // against an average of 8 gives 75.
    if (f.width > 0) {
        const QFontMetricsF m(font);
        if (m.averageCharWidth() > 0)
            font.setStretch(std::clamp(DcRound(f.width * 100.0 / m.averageCharWidth()), 1, 4000));
    }
    return font;
}

bool QtDC::TextOut(int x, int y, std::string_view text) {
    if (!p_) return false;
    const QFont font = MakeFont();
    const QString s = ToQString(text);
    // Metrics are taken for the painter's device so that they match its resolution.
    const QFontMetricsF m(font, p_->device());
    const double width = m.horizontalAdvance(s);
    const unsigned align = State().textAlign;
    // By default the point is the top of the text, so the baseline sits one ascent lower. With
    // TA_CENTER and a width of 40, dx is -20.
    double dx = 0, dy = m.ascent();
    if ((align & kTaHorzMask) == TA_RIGHT) dx = -width;
    if ((align & kTaHorzMask) == TA_CENTER) dx = -width / 2;
    if ((align & kTaVertMask) == TA_BOTTOM) dy = -m.descent();
    if ((align & kTaVertMask) == TA_BASELINE) dy = 0;
    p_->save();
    ResetComposition();
    p_->translate(x, y);
    // Escapement is in tenths of a degree. It is negated because Qt turns clockwise when y grows
    // downwards.
    if (State().font.escapement) p_->rotate(-State().font.escapement / 10.0);
    // The opaque box covers the ascent and descent of the text, in the rotated frame, under the
    // glyphs.
    if (State().bkMode == OPAQUE)
        p_->fillRect(QRectF(dx, dy - m.ascent(), width, m.ascent() + m.descent()),
                     ToQColor(State().bkColour));
    p_->setFont(font);
    p_->setPen(ToQColor(State().textColour));
    p_->drawText(QPointF(dx, dy), s);
    // restore() takes back the translation, rotation, font and pen set for this call.
    p_->restore();
    return true;
}

DcSize QtDC::GetTextExtent(std::string_view text) {
    // Without a painter the size comes from the plain estimate, so callers still get a measure.
    if (!p_) return SimpleTextExtent(State().font, text);
    const QFontMetricsF m(MakeFont(), p_->device());
    // The height is ascent plus descent, without leading.
    return {DcRound(m.horizontalAdvance(ToQString(text))), DcRound(m.ascent() + m.descent())};
}

TextMetrics QtDC::GetTextMetrics() {
    if (!p_) return SimpleTextMetrics(State().font);
    const QFontMetricsF m(MakeFont(), p_->device());
    TextMetrics t;
    t.ascent = DcRound(m.ascent());
    t.descent = DcRound(m.descent());
    t.height = t.ascent + t.descent;
    t.averageCharWidth = DcRound(m.averageCharWidth());
    return t;
}

// ---- bit transfers --------------------------------------------------------------------------------------

namespace {

// The brush word P at a pixel: solid, or a picture tiled from (0, 0).
struct PatternSource {
    std::uint32_t solid = 0;
    std::shared_ptr<const Bitmap32> pattern;

    // The double modulo wraps negative coordinates; e.g. x -1 on an 8-wide pattern reads column
    // ((-1 % 8) + 8) % 8 = 7.
    std::uint32_t At(long long x, long long y) const {
        if (!pattern) return solid;
        const long long w = pattern->Width(), h = pattern->Height();
        return pattern->Row(static_cast<int>(((y % h) + h) % h))[((x % w) + w) % w];
    }
};

// Any brush style other than solid, hatched or pattern gives solid 0 and no pattern. Hatches carry
// the background colour baked in.
PatternSource MakePatternSource(const DcState& s) {
    PatternSource p;
    const Brush& b = s.brush;
    if (b.style == BS_SOLID) p.solid = PixelFromColor(b.colour);
    if (b.style == BS_HATCHED) {
        auto hatch = std::make_shared<Bitmap32>(MakeHatchBitmap(b.hatch, b.colour, s.bkColour));
        if (!hatch->IsNull()) p.pattern = std::move(hatch);
    }
    if (b.style == BS_PATTERN && b.pattern && !b.pattern->IsNull()) p.pattern = b.pattern;
    return p;
}

} // namespace

bool QtDC::Transfer(int x, int y, int w, int h, const Bitmap32* src, int sx, int sy, int sw, int sh,
                    std::uint32_t rop) {
    if (!p_) return false;
    // An operation that reads the source needs a real bitmap; one that does not ignores src.
    if (RopUsesSource(rop) && (!src || src->IsNull())) return false;
    if (!RopUsesSource(rop)) src = nullptr;
    // A zero size draws nothing and counts as success.
    if (w == 0 || h == 0) return true;
    if (!RasterOps()) return TransferOnPaper(x, y, w, h, src, sx, sy, sw, sh, rop);
    // The size is the difference of the two mapped corners, so blocks that meet in logical units
    // also meet on the device. A negative w or h survives as a negative device size.
    const int dx0 = DcRound(MapX(x)), dy0 = DcRound(MapY(y));
    const long long dw = static_cast<long long>(DcRound(MapX(static_cast<double>(x) + w))) - dx0;
    const long long dh = static_cast<long long>(DcRound(MapY(static_cast<double>(y) + h))) - dy0;
    // A mapped size outside the int range is refused.
    if (dw < INT_MIN || dw > INT_MAX || dh < INT_MIN || dh > INT_MAX) return false;
    return TransferExact(dx0, dy0, static_cast<int>(dw), static_cast<int>(dh), src, sx, sy, sw, sh, rop);
}

// dx and dy are in the coordinates of the painter handed in, that is before base_.
bool QtDC::TransferExact(int dx, int dy, int dw, int dh, const Bitmap32* src, int sx, int sy, int sw, int sh,
                         std::uint32_t rop) {
    // Same-size SRCCOPY draws straight from the source, cut to its bounds; e.g. sx -5 starts the
    // read at column 0 and draws it 5 pixels further right. The painter's clip from StateChanged
    // still applies.
    if (src && rop == SRCCOPY && dw == sw && dh == sh && dw > 0 && dh > 0) {
        // A plain copy (every cell of the chart window): the source's own pixels, no scratch.
        const QRect from = QRect(sx, sy, dw, dh).intersected(QRect(0, 0, src->Width(), src->Height()));
        if (from.isEmpty()) return true;
        const QTransform keep = p_->worldTransform();
        p_->setWorldTransform(base_);
        p_->setCompositionMode(QPainter::CompositionMode_Source);
        p_->drawImage(QPoint(dx + from.x() - sx, dy + from.y() - sy), ToQImage(*src), from);
        ResetComposition();
        p_->setWorldTransform(keep);
        return true;
    }
    // The device pixels touched: the block, cut to the device and the clip.
    long long l = std::min<long long>(dx, static_cast<long long>(dx) + dw);
    long long r = std::max<long long>(dx, static_cast<long long>(dx) + dw);
    long long t = std::min<long long>(dy, static_cast<long long>(dy) + dh);
    long long b = std::max<long long>(dy, static_cast<long long>(dy) + dh);
    // The device's surface in the coordinates of the painter handed to us.
    const QRect dev = base_.inverted().mapRect(QRect(0, 0, p_->device()->width(), p_->device()->height()));
    l = std::max<long long>(l, dev.left()), t = std::max<long long>(t, dev.top());
    r = std::min<long long>(r, static_cast<long long>(dev.right()) + 1);
    b = std::min<long long>(b, static_cast<long long>(dev.bottom()) + 1);
    const DcState& s = State();
    if (s.clipped) {
        l = std::max<long long>(l, s.clip.left), t = std::max<long long>(t, s.clip.top);
        r = std::min<long long>(r, s.clip.right), b = std::min<long long>(b, s.clip.bottom);
    }
    if (l >= r || t >= b) return true;
    int cl = static_cast<int>(l), ct = static_cast<int>(t), cw = static_cast<int>(r - l),
        ch = static_cast<int>(b - t);

    // The operation as (D AND A) XOR B: which passes it needs follows from its table alone.
    const std::uint8_t table = RopIndex(rop);
    bool needAnd = false, needXor = false;
    // lo == hi means the result ignores D, so an AND pass must clear it; lo != 0 means an XOR pass
    // must set or flip bits. SRCCOPY needs both, DSTINVERT needs only the XOR, and SRCPAINT needs
    // both.
    for (int ps = 0; ps < 4; ++ps) {
        const int lo = (table >> (2 * ps)) & 1, hi = (table >> (2 * ps + 1)) & 1; // d = 0, d = 1
        needAnd = needAnd || lo == hi;
        needXor = needXor || lo != 0;
    }
    const PatternSource pat = MakePatternSource(s);
    const QTransform keep = p_->worldTransform();
    p_->setWorldTransform(base_);

    // With neither a source nor a pattern, a and b are single colours. zero ^ one is the AND mask
    // and zero the XOR value.
    if (!src && !pat.pattern) {
        // One colour for each pass.
        const std::uint32_t zero = EvalRop3(rop, pat.solid, 0, 0),
                            one = EvalRop3(rop, pat.solid, 0, 0xFFFFFFFFu);
        const QRect rect(cl, ct, cw, ch);
        // An operation that ignores the destination is just zero painted over it.
        if (!RopUsesDest(rop)) {
            p_->setCompositionMode(QPainter::CompositionMode_Source);
            p_->fillRect(rect, QColor::fromRgb(zero | kPixelOpaque));
        } else if (needAnd) {
            p_->setCompositionMode(QPainter::RasterOp_SourceAndDestination);
            p_->fillRect(rect, QColor::fromRgb((zero ^ one) | kPixelOpaque));
        }
        if (RopUsesDest(rop) && needXor) {
            p_->setCompositionMode(QPainter::RasterOp_SourceXorDestination);
            p_->fillRect(rect, QColor::fromRgb(zero | kPixelOpaque));
        }
        ResetComposition();
        p_->setWorldTransform(keep);
        return true;
    }

    // The source at device resolution. A top byte of 0 marks pixels without a source; they form
    // a rectangle (the stretch maps rows and columns monotonically), the only part transferred.
    Bitmap32 block = Bitmap32::Create(cw, ch);
    bool ok = !block.IsNull();
    if (ok && src) {
        // The scratch is cleared to 0 so that any pixel left with top byte 0 got nothing from the
        // stretch. The stretch is placed at the block's offset from the cut corner.
        std::fill(block.Bits(), block.Bits() + static_cast<std::size_t>(cw) * ch, 0u);
        ok = ::StretchBlt(block, static_cast<int>(dx - l), static_cast<int>(dy - t), dw, dh, src, sx, sy, sw,
                          sh, SRCCOPY);
        int x0 = cw, x1 = -1, y0 = ch, y1 = -1;
        for (int y = 0; ok && y < ch; ++y) {
            const std::uint32_t* row = block.Row(y);
            for (int x = 0; x < cw; ++x)
                if (row[x] >> 24) {
                    x0 = std::min(x0, x), x1 = std::max(x1, x);
                    // Rows are scanned downwards, so the last row found is the bottom one.
                    y0 = std::min(y0, y), y1 = y;
                }
        }
        // When no pixel came from the source there is nothing to transfer, and only the transform
        // is restored.
        if (x1 < 0) {
            p_->setWorldTransform(keep);
            return ok;
        }
        cl += x0, ct += y0;
        cw = x1 - x0 + 1, ch = y1 - y0 + 1;
        // Moves the used rectangle to the scratch's origin, so that cl and ct match pixel (0,0).
        if (x0 || y0) ::BitBlt(block, 0, 0, cw, ch, &block, x0, y0, SRCCOPY);
    }
    // f(P, S, 0) and f(P, S, 1) by the bitmap transfers themselves, the brush aligned to the device.
    BltPattern bp{ColorFromPixel(pat.solid), pat.pattern.get(), -cl, -ct};
    const Bitmap32* source = src ? &block : nullptr;
    // Against an all-zero destination the operation gives b. Against all ones it gives f(P,S,1),
    // and XOR with zero then leaves the AND mask a.
    Bitmap32 zero = Bitmap32::Create(cw, ch, 0), one;
    ok = ok && !zero.IsNull() && ::BitBlt(zero, 0, 0, cw, ch, source, 0, 0, rop, bp);
    if (ok && needAnd) {
        one = Bitmap32::Create(cw, ch, 0xFFFFFF);
        ok = !one.IsNull() && ::BitBlt(one, 0, 0, cw, ch, source, 0, 0, rop, bp) &&
             ::BitBlt(one, 0, 0, cw, ch, &zero, 0, 0, SRCINVERT);
    }
    if (ok) {
        // The AND pass must run before the XOR pass, as in (D AND a) XOR b.
        if (!RopUsesDest(rop)) {
            p_->setCompositionMode(QPainter::CompositionMode_Source);
            p_->drawImage(QPoint(cl, ct), ToQImage(zero), QRect(0, 0, cw, ch));
        } else {
            if (needAnd) {
                p_->setCompositionMode(QPainter::RasterOp_SourceAndDestination);
                p_->drawImage(QPoint(cl, ct), ToQImage(one), QRect(0, 0, cw, ch));
            }
            if (needXor) {
                p_->setCompositionMode(QPainter::RasterOp_SourceXorDestination);
                p_->drawImage(QPoint(cl, ct), ToQImage(zero), QRect(0, 0, cw, ch));
            }
        }
    }
    ResetComposition();
    p_->setWorldTransform(keep);
    // Returns false when a scratch bitmap could not be made or a blit failed; the painter's
    // transform is restored either way.
    return ok;
}

// The destination cannot be read here, so each pixel's result is worked out against white: (white
// AND a) XOR zero. Pixels where the operation keeps D unchanged become transparent, so what lies
// beneath shows. Example: SRCAND over a white source pixel is transparent, over a black one opaque
// black.
bool QtDC::TransferOnPaper(int x, int y, int w, int h, const Bitmap32* src, int sx, int sy, int sw, int sh,
                           std::uint32_t rop) {
    const PatternSource pat = MakePatternSource(State());
    const QRectF target = QRectF(x, y, w, h).normalized();
    if (!src) {
        // Without a source, one 8 x 8 tile (or one colour) says it all.
        QImage tile(8, 8, QImage::Format_ARGB32);
        for (int j = 0; j < 8; ++j)
            for (int i = 0; i < 8; ++i) {
                const std::uint32_t p = pat.At(i, j);
                const std::uint32_t zero = EvalRop3(rop, p, 0, 0) & 0xFFFFFF;
                const std::uint32_t a = (zero ^ EvalRop3(rop, p, 0, 0xFFFFFFFFu)) & 0xFFFFFF;
                tile.setPixel(i, j, (a == 0xFFFFFF && zero == 0) ? 0u : (kPixelOpaque | (a ^ zero)));
            }
        QBrush b(tile);
        // Cancelling the world transform keeps the tile in device pixels, as in MakeBrush.
        b.setTransform(p_->worldTransform().inverted());
        ResetComposition();
        p_->fillRect(target, b);
        return true;
    }
    // The source block (mirrored when the signs of the sizes differ), worked out against white.
    long long bx = sx, by = sy, bw = sw, bh = sh;
    // A negative source size moves the origin to the other corner; the mirroring is applied after
    // the loop.
    if (bw < 0) bx += bw, bw = -bw;
    if (bh < 0) by += bh, bh = -bh;
    if (bw == 0 || bh == 0) return true;
    // The size limits keep the scratch image within bitmap bounds before it is allocated.
    if (bw > kMaxBitmapSide || bh > kMaxBitmapSide || bw * bh > kMaxBitmapPixels) return false;
    QImage img(static_cast<int>(bw), static_cast<int>(bh), QImage::Format_ARGB32);
    if (img.isNull()) return false;
    for (int j = 0; j < bh; ++j) {
        auto* out = reinterpret_cast<std::uint32_t*>(img.scanLine(j));
        for (int i = 0; i < bw; ++i) {
            const long long px = bx + i, py = by + j;
            // Clamping keeps coordinates beyond the int range from wrapping inside the bitmap;
            // they count as outside, and outside pixels stay transparent.
            if (!src->Contains(static_cast<int>(std::clamp<long long>(px, -1, INT_MAX)),
                               static_cast<int>(std::clamp<long long>(py, -1, INT_MAX)))) {
                out[i] = 0;
                continue;
            }
            const std::uint32_t s = src->Row(static_cast<int>(py))[px];
            const std::uint32_t p = pat.At(px, py);
            const std::uint32_t zero = EvalRop3(rop, p, s, 0) & 0xFFFFFF;
            const std::uint32_t a = (zero ^ EvalRop3(rop, p, s, 0xFFFFFFFFu)) & 0xFFFFFF;
            // (white AND a) XOR zero; pixels the operation passes through stay transparent.
            out[i] = (a == 0xFFFFFF && zero == 0) ? 0u : (kPixelOpaque | (a ^ zero));
        }
    }
    // Mirroring happens only when exactly one of the two sizes is negative; e.g. w -10 with sw 10
    // flips across.
    const bool flipX = (w < 0) != (sw < 0), flipY = (h < 0) != (sh < 0);
    if (flipX || flipY) img = img.mirrored(flipX, flipY);
    ResetComposition();
    p_->drawImage(target, img);
    return true;
}

bool QtDC::BitBlt(int x, int y, int w, int h, const Bitmap32& src, int sx, int sy, std::uint32_t rop) {
    // A size of zero or less draws nothing and reports only whether the DC is valid, so BitBlt
    // cannot mirror, unlike StretchBlt.
    if (w <= 0 || h <= 0) return p_ != nullptr;
    return Transfer(x, y, w, h, &src, sx, sy, w, h, rop);
}

bool QtDC::StretchBlt(int x, int y, int w, int h, const Bitmap32& src, int sx, int sy, int sw, int sh,
                      std::uint32_t rop) {
    return Transfer(x, y, w, h, &src, sx, sy, sw, sh, rop);
}

bool QtDC::PatBlt(int x, int y, int w, int h, std::uint32_t rop) {
    // A pattern transfer cannot use an operation that reads a source.
    if (RopUsesSource(rop)) return false;
    return Transfer(x, y, w, h, nullptr, 0, 0, w, h, rop);
}

DeviceCaps QtDC::GetDeviceCaps() const {
    DeviceCaps caps;
    // An invalid DC returns the default caps.
    if (!p_ || !p_->device()) return caps;
    const QPaintDevice* d = p_->device();
    caps.horzRes = d->width();
    caps.vertRes = d->height();
    caps.horzSizeMm = d->widthMM();
    caps.vertSizeMm = d->heightMM();
    caps.logPixelsX = d->logicalDpiX();
    caps.logPixelsY = d->logicalDpiY();
    caps.memoryBitmap = d->devType() == QInternal::Image;
    // Printers report as raster printers and QPicture as a metafile; any other device reports as a
    // raster display.
    caps.technology = d->devType() == QInternal::Printer   ? DT_RASPRINTER
                      : d->devType() == QInternal::Picture ? DT_METAFILE
                                                           : DT_RASDISPLAY;
    caps.rasterOps = RasterOps();
    return caps;
}

// ---- memory bitmaps ---------------------------------------------------------------------------------------

void InstallQtBitmapDC() {
    // Returns null when the bitmap is empty or the painter cannot begin on it, so callers must
    // check the result.
    SetBitmapDCFactory([](Bitmap32& bmp) -> std::unique_ptr<DC> {
        // Fonts need the application object; without one the plain C++ device serves.
        if (!QGuiApplication::instance()) return std::make_unique<RasterDC>(bmp);
        auto dc = std::make_unique<QtDC>(bmp);
        if (!dc->IsValid()) return nullptr;
        return dc;
    });
}
