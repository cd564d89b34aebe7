#include "platform/recording_dc.h"

#include <cstdio>
#include <utility>

#include "platform/raster_dc.h"

namespace {

constexpr const char* kDrawingOps[] = {"LineTo",    "Polyline",   "Polygon",  "PolyPolygon", "Rectangle",
                                       "Ellipse",   "Arc",        "Pie",      "Chord",       "FillRect",
                                       "FrameRect", "InvertRect", "SetPixel", "TextOut",     "ExtTextOut",
                                       "BitBlt",    "StretchBlt", "PatBlt"};

std::string Hex(COLORREF c) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "#%06x", static_cast<unsigned>(c & 0xFFFFFF));
    return buf;
}

std::string PenText(const Pen& p) {
    static const char* const names[] = {"solid",      "dash", "dot",        "dashdot",
                                        "dashdotdot", "null", "insideframe"};
    const std::string style =
        p.style >= 0 && p.style <= PS_INSIDEFRAME ? names[p.style] : std::to_string(p.style);
    return style + "/" + std::to_string(p.width) + "/" + Hex(p.colour);
}

std::string BrushText(const Brush& b) {
    switch (b.style) {
    case BS_SOLID:
        return "solid/" + Hex(b.colour);
    case BS_NULL:
        return "null";
    case BS_HATCHED:
        return "hatch" + std::to_string(b.hatch) + "/" + Hex(b.colour);
    case BS_PATTERN:
        return b.pattern ? "pattern/" + std::to_string(b.pattern->Width()) + "x" +
                               std::to_string(b.pattern->Height())
                         : "pattern/none";
    default:
        return "style" + std::to_string(b.style);
    }
}

} // namespace

bool DcCall::Draws() const {
    for (const char* name : kDrawingOps)
        if (op == name) return true;
    return false;
}

std::string DcCall::Describe() const {
    std::string s = op;
    for (const DcPoint& p : points) s += " (" + std::to_string(p.x) + "," + std::to_string(p.y) + ")";
    for (long long v : values) s += " " + std::to_string(v);
    if (!text.empty()) s += " \"" + text + "\"";
    if (Draws()) {
        s += " pen=" + PenText(pen) + " brush=" + BrushText(brush) + " rop2=" + std::to_string(rop2);
        if (op == "TextOut" || op == "ExtTextOut")
            s += " font=" + font.face + "/" + std::to_string(font.height) + " text=" + Hex(textColour);
    }
    return s;
}

namespace {
DeviceCaps ScreenCaps() {
    DeviceCaps caps;
    caps.technology = DT_RASDISPLAY;
    caps.horzRes = 1920;
    caps.vertRes = 1080;
    caps.horzSizeMm = 1920 * 25.4 / 96;
    caps.vertSizeMm = 1080 * 25.4 / 96;
    return caps;
}
} // namespace

RecordingDC::RecordingDC() : caps_(ScreenCaps()) {}
RecordingDC::RecordingDC(const DeviceCaps& caps) : caps_(caps) {}

DcCall& RecordingDC::Record(std::string op, std::vector<DcPoint> points, std::vector<long long> values) {
    static DcCall scratch;
    if (nested_ > 0) return scratch;
    DcCall c;
    c.op = std::move(op);
    c.points = std::move(points);
    c.values = std::move(values);
    const DcState& s = State();
    c.pen = s.pen;
    c.brush = s.brush;
    c.font = s.font;
    c.textColour = s.textColour;
    c.bkColour = s.bkColour;
    c.bkMode = s.bkMode;
    c.rop2 = s.rop2;
    c.textAlign = s.textAlign;
    calls.push_back(std::move(c));
    return calls.back();
}

std::vector<DcCall> RecordingDC::Drawing() const {
    std::vector<DcCall> out;
    for (const DcCall& c : calls)
        if (c.Draws()) out.push_back(c);
    return out;
}

std::vector<DcCall> RecordingDC::Named(std::string_view op) const {
    std::vector<DcCall> out;
    for (const DcCall& c : calls)
        if (c.op == op) out.push_back(c);
    return out;
}

std::string RecordingDC::Dump() const {
    std::string s;
    for (const DcCall& c : calls) s += c.Describe() + "\n";
    return s;
}

// ---- state ----------------------------------------------------------------------------------------

Pen RecordingDC::SetPen(const Pen& pen) {
    Pen old = DC::SetPen(pen);
    Record("SetPen");
    return old;
}
Brush RecordingDC::SetBrush(const Brush& brush) {
    Brush old = DC::SetBrush(brush);
    Record("SetBrush");
    return old;
}
Font RecordingDC::SetFont(const Font& font) {
    Font old = DC::SetFont(font);
    Record("SetFont");
    return old;
}
COLORREF RecordingDC::SetTextColor(COLORREF c) {
    const COLORREF old = DC::SetTextColor(c);
    Record("SetTextColor", {}, {static_cast<long long>(c)});
    return old;
}
COLORREF RecordingDC::SetBkColor(COLORREF c) {
    const COLORREF old = DC::SetBkColor(c);
    Record("SetBkColor", {}, {static_cast<long long>(c)});
    return old;
}
int RecordingDC::SetBkMode(int mode) {
    const int old = DC::SetBkMode(mode);
    Record("SetBkMode", {}, {mode});
    return old;
}
int RecordingDC::SetROP2(int mode) {
    const int old = DC::SetROP2(mode);
    Record("SetROP2", {}, {mode});
    return old;
}
unsigned RecordingDC::SetTextAlign(unsigned align) {
    const unsigned old = DC::SetTextAlign(align);
    Record("SetTextAlign", {}, {align});
    return old;
}
int RecordingDC::SetPolyFillMode(int mode) {
    const int old = DC::SetPolyFillMode(mode);
    Record("SetPolyFillMode", {}, {mode});
    return old;
}
int RecordingDC::SetMapMode(int mode) {
    const int old = DC::SetMapMode(mode);
    Record("SetMapMode", {}, {mode});
    return old;
}
DcPoint RecordingDC::SetWindowOrg(int x, int y) {
    const DcPoint old = DC::SetWindowOrg(x, y);
    Record("SetWindowOrg", {{x, y}});
    return old;
}
DcPoint RecordingDC::SetViewportOrg(int x, int y) {
    const DcPoint old = DC::SetViewportOrg(x, y);
    Record("SetViewportOrg", {{x, y}});
    return old;
}
bool RecordingDC::SetWindowExt(int cx, int cy) {
    const bool ok = DC::SetWindowExt(cx, cy);
    Record("SetWindowExt", {}, {cx, cy});
    return ok;
}
bool RecordingDC::SetViewportExt(int cx, int cy) {
    const bool ok = DC::SetViewportExt(cx, cy);
    Record("SetViewportExt", {}, {cx, cy});
    return ok;
}
bool RecordingDC::IntersectClipRect(const DcRect& r) {
    const bool ok = DC::IntersectClipRect(r);
    Record("IntersectClipRect", {{r.left, r.top}, {r.right, r.bottom}});
    return ok;
}
void RecordingDC::SelectClipRect(const DcRect* r) {
    ++nested_; // the base intersects through the virtual call
    DC::SelectClipRect(r);
    --nested_;
    if (r)
        Record("SelectClipRect", {{r->left, r->top}, {r->right, r->bottom}});
    else
        Record("SelectClipRect");
}
int RecordingDC::SaveDC() {
    const int level = DC::SaveDC();
    Record("SaveDC", {}, {level});
    return level;
}
bool RecordingDC::RestoreDC(int level) {
    const bool ok = DC::RestoreDC(level);
    Record("RestoreDC", {}, {level});
    return ok;
}
DcPoint RecordingDC::MoveTo(int x, int y) {
    const DcPoint old = DC::MoveTo(x, y);
    Record("MoveTo", {{x, y}});
    return old;
}

// ---- drawing ----------------------------------------------------------------------------------------

bool RecordingDC::LineTo(int x, int y) {
    const DcPoint from = GetCurrentPosition();
    DC::MoveTo(x, y);
    Record("LineTo", {from, {x, y}});
    return true;
}

bool RecordingDC::Polyline(const DcPoint* pts, int n) {
    if (!pts || n < 2) return false;
    Record("Polyline", std::vector<DcPoint>(pts, pts + n));
    return true;
}

bool RecordingDC::Polygon(const DcPoint* pts, int n) {
    if (!pts || n < 2) return false;
    Record("Polygon", std::vector<DcPoint>(pts, pts + n));
    return true;
}

bool RecordingDC::PolyPolygon(const DcPoint* pts, const int* counts, int polygons) {
    if (!pts || !counts || polygons <= 0) return false;
    long long total = 0;
    std::vector<long long> values;
    for (int i = 0; i < polygons; ++i) {
        if (counts[i] < 2) return false;
        total += counts[i];
        values.push_back(counts[i]);
    }
    Record("PolyPolygon", std::vector<DcPoint>(pts, pts + total), std::move(values));
    return true;
}

bool RecordingDC::Rectangle(int left, int top, int right, int bottom) {
    Record("Rectangle", {{left, top}, {right, bottom}});
    return true;
}

bool RecordingDC::Ellipse(int left, int top, int right, int bottom) {
    Record("Ellipse", {{left, top}, {right, bottom}});
    return true;
}

bool RecordingDC::Arc(int left, int top, int right, int bottom, int xs, int ys, int xe, int ye) {
    Record("Arc", {{left, top}, {right, bottom}, {xs, ys}, {xe, ye}});
    return true;
}

bool RecordingDC::Pie(int left, int top, int right, int bottom, int xs, int ys, int xe, int ye) {
    Record("Pie", {{left, top}, {right, bottom}, {xs, ys}, {xe, ye}});
    return true;
}

bool RecordingDC::Chord(int left, int top, int right, int bottom, int xs, int ys, int xe, int ye) {
    Record("Chord", {{left, top}, {right, bottom}, {xs, ys}, {xe, ye}});
    return true;
}

bool RecordingDC::FillRect(const DcRect& r, const Brush& brush) {
    // The brush given, not the one selected, is what the record shows.
    DcCall& c = Record("FillRect", {{r.left, r.top}, {r.right, r.bottom}});
    if (nested_ == 0) c.brush = brush;
    return true;
}

bool RecordingDC::FrameRect(const DcRect& r, const Brush& brush) {
    DcCall& c = Record("FrameRect", {{r.left, r.top}, {r.right, r.bottom}});
    if (nested_ == 0) c.brush = brush;
    return true;
}

bool RecordingDC::InvertRect(const DcRect& r) {
    Record("InvertRect", {{r.left, r.top}, {r.right, r.bottom}});
    return true;
}

bool RecordingDC::SetPixel(int x, int y, COLORREF c) {
    Record("SetPixel", {{x, y}}, {static_cast<long long>(c)});
    return true;
}

bool RecordingDC::TextOut(int x, int y, std::string_view text) {
    Record("TextOut", {{x, y}}).text = std::string(text);
    return true;
}

bool RecordingDC::ExtTextOut(int x, int y, unsigned options, const DcRect* rect, std::string_view text) {
    std::vector<DcPoint> pts{{x, y}};
    if (rect) {
        pts.push_back({rect->left, rect->top});
        pts.push_back({rect->right, rect->bottom});
    }
    Record("ExtTextOut", std::move(pts), {options}).text = std::string(text);
    return true;
}

DcSize RecordingDC::GetTextExtent(std::string_view text) {
    return SimpleTextExtent(State().font, text);
}

TextMetrics RecordingDC::GetTextMetrics() {
    return SimpleTextMetrics(State().font);
}

bool RecordingDC::BitBlt(int x, int y, int w, int h, const Bitmap32& src, int sx, int sy, std::uint32_t rop) {
    Record("BitBlt", {{x, y}, {sx, sy}}, {w, h, src.Width(), src.Height(), rop});
    return true;
}

bool RecordingDC::StretchBlt(int x, int y, int w, int h, const Bitmap32& src, int sx, int sy, int sw, int sh,
                             std::uint32_t rop) {
    Record("StretchBlt", {{x, y}, {sx, sy}}, {w, h, sw, sh, src.Width(), src.Height(), rop});
    return true;
}

bool RecordingDC::PatBlt(int x, int y, int w, int h, std::uint32_t rop) {
    Record("PatBlt", {{x, y}}, {w, h, rop});
    return true;
}
