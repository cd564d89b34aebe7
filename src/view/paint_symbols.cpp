/*
 * Turns a key entry into the pixels of one chart cell for each view. GetSymbolPicture draws the
 * symbol black on white, from a cached vector shape in large cells or from a cached one-bit bitmap
 * otherwise. twGetSymHandle fills a cell with the view's background and merges that picture by the
 * entry's symbol style through a raster operation; twDrawSym copies the result to a device, or
 * fills the rectangle directly in the colour view. twPrintSymbol strokes the vector shape through
 * the device itself. The stamp-stitch functions draw a cross of up to two stacked diagonal
 * strokes, with widths taken from the chart's stamp-stitch settings.
 */
#include "view/paint_symbols.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <new>
#include <vector>

#include "platform/messages.h"
#include "platform/raster_dc.h"
#include "resources/library.h"
#include "resources/symbol_shape.h"
#include "threads/key.h"
#include "threads/key_symbols.h"
#include "view/paint_colour.h"
#include "view/paint_sim.h"

namespace {

constexpr COLORREF kWhite = 0xFFFFFF;
constexpr COLORREF kBlack = 0;
constexpr unsigned kErrDrawSymView = 611;
constexpr int kDefaultSymbolLine = 10; // the shapes' stroke widths are made for this setting

int ResolveSymbol(int symbol) {
    // Numbers 30000-31999 are translated from the older numbering; all others pass through
    // unchanged.
    if (symbol >= 30000 && symbol < 32000) return ConvertOldSymbolNumber(symbol);
    return symbol;
}

// Pictures and shapes by symbol number; an empty entry remembers that the library has none.
const ResBitmap* SymbolBitmap(int symbol) {
    static std::map<int, ResBitmap> cache;
    auto it = cache.find(symbol);
    if (it == cache.end()) {
        ResBitmap bmp;
        // Symbols of 0 or below are not looked up and are cached as empty.
        if (symbol <= 0 || !TW_LoadSymbolBitmap(static_cast<unsigned>(symbol), &bmp)) bmp = ResBitmap{};
        try {
            it = cache.emplace(symbol, std::move(bmp)).first;
        } catch (const std::bad_alloc&) {
            // When memory runs out, the symbol is not cached, so a later call loads it again.
            return nullptr;
        }
    }
    return it->second.width > 0 ? &it->second : nullptr;
}

const SymbolShape* SymbolShapeOf(int symbol) {
    static std::map<int, SymbolShape> cache;
    auto it = cache.find(symbol);
    if (it == cache.end()) {
        SymbolShape shape;
        std::string text, error;
        // A load or parse failure is cached as an empty shape; the parse error text is discarded.
        if (symbol <= 0 || !TW_LoadSymbolShape(static_cast<unsigned>(symbol), text) ||
            !TW_ParseSymbolShape(text, &shape, &error))
            shape = SymbolShape{};
        try {
            it = cache.emplace(symbol, std::move(shape)).first;
        } catch (const std::bad_alloc&) {
            return nullptr;
        }
    }
    // A shape with no items counts as missing.
    return it->second.items.empty() ? nullptr : &it->second;
}

// Ink of a one-bit picture onto `pic` with its top-left at (x, y), stretched to w x h.
void PutInk(Bitmap32& pic, const ResBitmap& src, int x, int y, int w, int h) {
    const std::uint32_t ink = PixelFromColor(kBlack);
    for (int j = 0; j < h; ++j) {
        const int py = y + j;
        // Rows and columns falling outside pic are skipped, so a picture offset off the cell is
        // clipped.
        if (py < 0 || py >= pic.Height()) continue;
        // The nearest source row is used; e.g. source height 16 stretched to 32 maps j = 5 to row
        // 2.
        const int sy = static_cast<int>(std::int64_t{j} * src.height / h);
        std::uint32_t* row = pic.Row(py);
        for (int i = 0; i < w; ++i) {
            const int px = x + i;
            if (px < 0 || px >= pic.Width()) continue;
            // Only ink pixels are written; the rest keep whatever pic already holds.
            if (src.Ink(static_cast<int>(std::int64_t{i} * src.width / w), sy)) row[px] = ink;
        }
    }
}

int SymbolPercent(const TWCHEADER* h, bool size) {
    // Without a header, the size is 50 percent and the line is the default setting.
    if (!h) return size ? 50 : kDefaultSymbolLine;
    return size ? h->cSymbolSize : h->cSymbolLine;
}

// Step 2 of a symbol drawing: the colour under the symbol.
COLORREF CellBackground(const TWCHEADER* h, const KEYENTRY& e, int view) {
    const COLORREF colour = e.crColor & 0xFFFFFF;
    const COLORREF sym = ColorIDBYTEtoCOLORREF(e.crSymNo);
    const int style = e.SymStyle;
    switch (view) {
    case kViewSymbols:
        return GetSymBackgroundCOLORREF(style, sym);
    case kViewSymbolsOnColour:
        // Styles 2, 4, 5 and 6 keep their style background on the colour view; the other styles
        // get the colour washed by the chart's wash percent.
        if (style == 2 || style == 4 || style == 5 || style == 6) return GetSymBackgroundCOLORREF(style, sym);
        return GetColorWash(colour, h ? h->cWashPercent : 100);
    case kViewColour:
        return colour;
    case kViewOutline:
        return GetColorWash(colour, h ? h->wOutlineWash : 100);
    default:
        // Views not listed get a white background.
        return kWhite;
    }
}

// Step 4: the style's raster operation puts the black-on-white picture onto the background.
void CombineSymbol(Bitmap32& cell, const Bitmap32& pic, const KEYENTRY& e, int view, const TWCHEADER* h) {
    const COLORREF rawSym = ColorIDBYTEtoCOLORREF(e.crSymNo);
    const COLORREF c = CalibrateColor(rawSym);
    // OR-ing 0x808080 sets the top bit of each channel, giving a lighter tint; e.g. 0x102030
    // becomes 0x90A0B0.
    const COLORREF t = CalibrateColor(rawSym | 0x808080);
    const int w = cell.Width(), hgt = cell.Height();
    switch (e.SymStyle) {
    case 2:
        // Styles 2 and 6 replace the background with the picture coloured by c and t, with the two
        // swapped between the styles.
        cell = ColorizeMask(pic, c, t);
        break;
    case 3:
        BitBlt(cell, 0, 0, w, hgt, &pic, 0, 0, kRopPSDPxax, BltPattern{t});
        break;
    case 4:
        BitBlt(cell, 0, 0, w, hgt, &pic, 0, 0, kRopPSno, BltPattern{t});
        break;
    case 5:
        BitBlt(cell, 0, 0, w, hgt, &pic, 0, 0, kRopPSno, BltPattern{c});
        break;
    case 6:
        cell = ColorizeMask(pic, t, c);
        break;
    default: {
        // Styles other than 2-6 use white ink when the symbol is auto-inverted, and a different
        // raster operation in the symbols view than in the others.
        const COLORREF ink = IsSymAutoinverted(h, e, view) ? kWhite : c;
        const std::uint32_t rop = view == kViewSymbols ? kRopPSo : kRopPSDPxax;
        BitBlt(cell, 0, 0, w, hgt, &pic, 0, 0, rop, BltPattern{ink});
        break;
    }
    }
}

} // namespace

Bitmap32 GetSymbolPicture(int symbol, int width, int height, int sizePercent, int linePercent, bool large) {
    Bitmap32 pic = Bitmap32::Create(width, height, kWhite);
    if (pic.IsNull()) return pic;
    symbol = ResolveSymbol(symbol);
    const int smaller = std::min(width, height);
    if (width > kVectorSymbolCell && height > kVectorSymbolCell && !large) {
        const SymbolShape* shape = SymbolShapeOf(symbol);
        // The vector side is the smaller side times the clamped percent, computed in 64 bits; e.g.
        // 60 x 50 at 50 percent gives 25.
        const int side = static_cast<int>(std::int64_t{smaller} * std::clamp(sizePercent, 0, 100) / 100);
        if (!shape || side < 1) return pic;
        const ResBitmap ink = TW_SymbolShapeBitmap(
            *shape, side, std::max(linePercent, 0) / static_cast<double>(kDefaultSymbolLine));
        // The square is centred; e.g. 60 x 50 with side 25 is placed at (17, 12).
        if (ink.width > 0) PutInk(pic, ink, (width - side) / 2, (height - side) / 2, side, side);
        return pic;
    }
    const ResBitmap* bmp = SymbolBitmap(symbol);
    if (!bmp) return pic;
    // The bitmap is drawn at its own size when either side is within two pixels above its native
    // side.
    auto unscaled = [](int v) { return v >= kSymbolBitmapSide && v <= kSymbolBitmapSide + 2; };
    if (unscaled(width) || unscaled(height)) {
        PutInk(pic, *bmp, (width - bmp->width) / 2, (height - bmp->height) / 2, bmp->width, bmp->height);
    } else {
        // Otherwise it is stretched to four fifths of the smaller side; e.g. 30 gives 24, and a
        // side of 1 gives 0, which draws nothing.
        const int side = smaller * 16 / 20;
        if (side >= 1) PutInk(pic, *bmp, (width - side) / 2, (height - side) / 2, side, side);
    }
    return pic;
}

Bitmap32 twGetSymHandle(int width, int height, int entryNo, const KEYENTRY* entry, int view,
                        const TWCHEADER* h, bool large) {
    // Non-positive sizes give a null picture before any key lookup.
    if (width < 1 || height < 1) return Bitmap32{};
    KEYENTRY e{};
    if (entryNo > 0) {
        if (!GetKeyEntry(h, entryNo, &e)) return Bitmap32{};
    } else if (entry) {
        e = *entry;
    } else {
        return Bitmap32{};
    }
    // The copied entry is passed with number 0, so the simulation uses it without a second key
    // lookup.
    if (view == kViewSimulation) return GetSymHandleSimulation4(width, height, 0, &e, h);
    if (view == kViewStampstitch) {
        Bitmap32 bmp = Bitmap32::Create(width, height, kWhite);
        if (bmp.IsNull()) return bmp;
        RasterDC dc(bmp);
        // The stamp-stitch cross is drawn with screen stroke rounding and the calibrated thread
        // colour.
        DrawStampstitchInRect(dc, {0, 0, width, height}, CalibrateColor(e.crColor & 0xFFFFFF), h, true);
        return bmp;
    }
    Bitmap32 cell = Bitmap32::Create(width, height, CalibrateColor(CellBackground(h, e, view)));
    // Views that are not symbol views get the calibrated background alone.
    if (cell.IsNull() || !IsSymbolView(view)) return cell;
    const Bitmap32 pic =
        GetSymbolPicture(e.wSym, width, height, SymbolPercent(h, true), SymbolPercent(h, false), large);
    // If the symbol picture cannot be made, the result is null rather than the bare background.
    if (pic.IsNull()) return Bitmap32{};
    CombineSymbol(cell, pic, e, view, h);
    return cell;
}

bool twDrawSym(DC& dc, const DcRect& r, int entryNo, const KEYENTRY* entry, int view, const TWCHEADER* h,
               bool large) {
    // An empty rectangle counts as success without drawing anything.
    if (r.IsEmpty()) return true;
    // The colour view fills the rectangle directly, without building a picture.
    if (view == kViewColour) {
        KEYENTRY e{};
        if (entryNo > 0) {
            if (!GetKeyEntry(h, entryNo, &e)) return false;
        } else if (entry) {
            e = *entry;
        } else {
            return false;
        }
        return dc.FillRect(r, Brush::Solid(CalibrateColor(e.crColor & 0xFFFFFF)));
    }
    if (!IsPaintableView(view)) {
        MB_Error(kErrDrawSymView);
        return false;
    }
    const Bitmap32 bmp = twGetSymHandle(r.Width(), r.Height(), entryNo, entry, view, h, large);
    if (bmp.IsNull()) return false;
    return dc.BitBlt(r.left, r.top, r.Width(), r.Height(), bmp, 0, 0, SRCCOPY);
}

bool twPrintSymbol(DC& dc, int symbol, int left, int top, int size, int linePercent, COLORREF ink) {
    const SymbolShape* shape = SymbolShapeOf(ResolveSymbol(symbol));
    if (!shape || size < 1) return false;
    // Stroke widths are scaled relative to the default line setting, as in GetSymbolPicture.
    const double scale = std::max(linePercent, 0) / static_cast<double>(kDefaultSymbolLine);
    std::vector<DcPoint> pts;
    std::vector<int> counts;
    auto at = [&](const SymbolPoint& p) {
        // Shape points are in a unit square scaled by size; e.g. (0.5, 0.25) with size 40 at (10,
        // 20) lands at (30, 30).
        return DcPoint{DcRound(left + p.x * size), DcRound(top + p.y * size)};
    };
    // Saving the device state keeps the pen, brush and fill mode changes from outlasting the call;
    // it is restored on both the normal and the out-of-memory exit.
    dc.SaveDC();
    // Alternate filling makes the inner subpaths of a filled item cut holes.
    dc.SetPolyFillMode(ALTERNATE);
    try {
        for (const SymbolItem& item : shape->items) {
            pts.clear();
            counts.clear();
            if (item.fill) {
                for (const SymbolSubpath& sp : item.subpaths) {
                    for (const SymbolPoint& p : sp.points) pts.push_back(at(p));
                    // PolyPolygon needs the point count of each subpath to split the flat point
                    // list.
                    counts.push_back(static_cast<int>(sp.points.size()));
                }
                dc.SetPen(Pen::Null());
                dc.SetBrush(Brush::Solid(ink));
                dc.PolyPolygon(pts.data(), counts.data(), static_cast<int>(counts.size()));
                continue;
            }
            // The pen width is the item's width times size times scale, and at least 1; e.g. 0.05
            // * 40 * 1.5 = 3.
            Pen pen = Pen::Solid(ink, std::max(1, DcRound(item.width * size * scale)));
            dc.SetPen(pen);
            dc.SetBrush(Brush::Solid(ink));
            for (const SymbolSubpath& sp : item.subpaths) {
                pts.clear();
                for (const SymbolPoint& p : sp.points) pts.push_back(at(p));
                if (pts.size() == 1) {
                    // A one-point stroke is a round dot as wide as the line.
                    const int r = std::max(1, pen.width / 2);
                    dc.SetPen(Pen::Null());
                    // The ellipse's right and bottom edges are exclusive, hence the + 1 that keeps
                    // the dot centred.
                    dc.Ellipse(pts[0].x - r, pts[0].y - r, pts[0].x + r + 1, pts[0].y + r + 1);
                    dc.SetPen(pen);
                    continue;
                }
                // A closed subpath repeats its first point, so Polyline draws the closing edge.
                if (sp.closed) pts.push_back(pts.front());
                dc.Polyline(pts.data(), static_cast<int>(pts.size()));
            }
        }
    } catch (const std::bad_alloc&) {
        dc.RestoreDC(-1);
        return false;
    }
    dc.RestoreDC(-1);
    return true;
}

// ---- stamp stitches ------------------------------------------------------------------------------------

StampStrokes GetStampstitchStrokes(const TWCHEADER* h, int side, bool screen) {
    StampStrokes s;
    const int style = h ? h->cStampstitch[0] : 2;
    const int line = h ? h->cStampstitch[1] : 30;
    const int frame = h ? h->cStampstitch[3] : 2;
    // The first stroke is line percent of the side; on the screen it is rounded up.
    s.first = line * static_cast<double>(side) / 100;
    if (screen) s.first = std::ceil(s.first);
    // Styles 0 and 1 draw the first stroke in the thread colour; the others draw it in black.
    s.firstInk = style == 0 || style == 1 ? StampInk::Thread : StampInk::Black;
    switch (style) {
    case 1:
        // Style 1 adds a black stroke, frame percent wide, over the thread-coloured one.
        s.second = frame * static_cast<double>(side) / 100;
        s.secondInk = StampInk::Black;
        break;
    case 2:
    case 4:
        s.second = (line - 2.0 * frame) * side / 100;
        s.secondInk = style == 2 ? StampInk::Thread : StampInk::White;
        break;
    default:
        // Other styles draw no second stroke.
        s.second = 0;
        break;
    }
    if (screen) {
        s.second = std::max(0.0, std::floor(s.second));
        // Thin strokes keep some of the dark edge visible on the screen.
        if (style == 2) {
            if (s.first <= 2)
                s.second = s.first;
            else if (s.first <= 3)
                s.second = s.first - 1;
            else if (s.first <= 4)
                s.second = 2;
            else if (s.first <= 6)
                s.second = std::min(s.second, 3.0);
            else if (s.first <= 7)
                s.second = std::min(s.second, 4.0);
        }
    }
    return s;
}

void DrawStampstitchCross(DC& dc, const DcRect& r, double width, COLORREF colour) {
    if (width <= 0 || r.IsEmpty()) return;
    Pen pen = Pen::Solid(colour, std::max(1, DcRound(width)));
    // Flat caps stop the strokes at the square's corners instead of running past them.
    pen.cap = PS_ENDCAP_FLAT;
    // The previous pen is kept and restored after both diagonals.
    const Pen old = dc.SetPen(pen);
    dc.MoveTo(r.left, r.top);
    dc.LineTo(r.right, r.bottom);
    dc.MoveTo(r.left, r.bottom);
    dc.LineTo(r.right, r.top);
    dc.SetPen(old);
}

void DrawStampstitchInRect(DC& dc, const DcRect& r, COLORREF colour, const TWCHEADER* h, bool screen) {
    // The white fill reaches one pixel past the rectangle, covering the edges of any earlier
    // drawing.
    dc.FillRect({r.left - 1, r.top - 1, r.right + 1, r.bottom + 1}, Brush::Solid(kWhite));
    const int size = h ? h->cStampstitch[2] : 90;
    // The size percent defaults to 90 and is clamped to 0-100.
    const double sw = r.Width() * std::clamp(size, 0, 100) / 100.0;
    const double sh = r.Height() * std::clamp(size, 0, 100) / 100.0;
    const double cx = (r.left + r.right) / 2.0, cy = (r.top + r.bottom) / 2.0;
    // The square is centred in the rectangle; e.g. {0, 0, 20, 20} at 90 percent gives {1, 1, 19,
    // 19}.
    const DcRect square{DcRound(cx - sw / 2), DcRound(cy - sh / 2), DcRound(cx + sw / 2),
                        DcRound(cy + sh / 2)};
    // Stroke widths are based on the smaller side, so non-square cells do not get strokes too
    // thick for them.
    const StampStrokes s = GetStampstitchStrokes(h, std::min(r.Width(), r.Height()), screen);
    auto inkOf = [colour](StampInk ink) {
        return ink == StampInk::Thread ? colour : ink == StampInk::White ? kWhite : kBlack;
    };
    DrawStampstitchCross(dc, square, s.first, inkOf(s.firstInk));
    // The second stroke is drawn over the first, and only when it has a positive width.
    if (s.second > 0) DrawStampstitchCross(dc, square, s.second, inkOf(s.secondInk));
}
