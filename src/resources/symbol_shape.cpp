#include "resources/symbol_shape.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <new>

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kEps = 1e-9;
constexpr double kArcStepDegrees = 5.0;
constexpr int kEllipseSegments = 72;
constexpr double kMaxAngle = 720.0;

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r';
}

// The words of one item.
std::vector<std::string_view> SplitWords(std::string_view item) {
    std::vector<std::string_view> words;
    std::size_t i = 0;
    while (i < item.size()) {
        while (i < item.size() && IsSpace(item[i])) ++i;
        std::size_t start = i;
        while (i < item.size() && !IsSpace(item[i])) ++i;
        if (i > start) words.push_back(item.substr(start, i - start));
    }
    return words;
}

// A word shown in an error message: printable and short.
std::string Quote(std::string_view word) {
    std::string s;
    for (char c : word.substr(0, 16)) s += (c >= 0x21 && c <= 0x7E) ? c : '?';
    if (word.size() > 16) s += "...";
    return "\"" + s + "\"";
}

bool ParseNumber(std::string_view word, double* value) {
    const char* first = word.data();
    const char* last = first + word.size();
    if (first != last && *first == '+') ++first;
    double v = 0;
    auto [ptr, ec] = std::from_chars(first, last, v);
    if (ec != std::errc() || ptr != last || !std::isfinite(v)) return false;
    *value = v;
    return true;
}

class ItemParser {
public:
    ItemParser(const std::vector<std::string_view>& words, SymbolItem* item, std::size_t* points)
        : words_(words), item_(item), points_(points) {}

    // Reads the path from word `pos` on; false with `error` set when it is wrong.
    bool Parse(std::size_t pos, std::string* error) {
        pos_ = pos;
        while (pos_ < words_.size()) {
            std::string_view cmd = words_[pos_++];
            bool ok = false;
            if (cmd == "M")
                ok = Move();
            else if (cmd == "L")
                ok = Line();
            else if (cmd == "A")
                ok = Arc();
            else if (cmd == "E")
                ok = Ellipse();
            else if (cmd == "Z")
                ok = Close();
            else
                error_ = "unknown command " + Quote(cmd);
            if (!ok) {
                *error = error_.empty() ? "bad " + std::string(cmd) + " command" : error_;
                return false;
            }
        }
        if (item_->subpaths.empty()) {
            *error = "the path is empty";
            return false;
        }
        for (const SymbolSubpath& sp : item_->subpaths) {
            if (item_->fill && sp.points.size() < 3) {
                *error = "a filled subpath needs at least 3 points";
                return false;
            }
        }
        return true;
    }

private:
    bool NumbersAvailable() const {
        double v;
        return pos_ < words_.size() && ParseNumber(words_[pos_], &v);
    }
    bool Number(double* v) {
        if (pos_ >= words_.size() || !ParseNumber(words_[pos_], v)) {
            error_ = pos_ < words_.size() ? "not a number: " + Quote(words_[pos_]) : "a number is missing";
            return false;
        }
        ++pos_;
        return true;
    }
    bool AddPoint(double x, double y) {
        if (x < -kEps || y < -kEps || x > 1 + kEps || y > 1 + kEps) {
            error_ = "a point lies outside the unit square";
            return false;
        }
        if (++*points_ > kMaxSymbolPoints) {
            error_ = "too many points";
            return false;
        }
        item_->subpaths.back().points.push_back({std::clamp(x, 0.0, 1.0), std::clamp(y, 0.0, 1.0)});
        return true;
    }
    bool Pairs(bool needOne) {
        bool any = false;
        while (NumbersAvailable()) {
            double x, y;
            if (!Number(&x) || !Number(&y) || !AddPoint(x, y)) return false;
            any = true;
        }
        if (needOne && !any) error_ = "a point is missing";
        return any || !needOne;
    }
    bool Move() {
        item_->subpaths.emplace_back();
        open_ = true;
        return Pairs(true);
    }
    bool Line() {
        if (!open_) {
            error_ = "L needs a current point (M first)";
            return false;
        }
        return Pairs(true);
    }
    bool Arc() {
        double cx, cy, r, a0, a1;
        if (!Number(&cx) || !Number(&cy) || !Number(&r) || !Number(&a0) || !Number(&a1)) return false;
        if (r <= 0 || r > 1) {
            error_ = "an arc radius must be above 0 and at most 1";
            return false;
        }
        if (std::fabs(a0) > kMaxAngle || std::fabs(a1) > kMaxAngle || std::fabs(a1 - a0) > 360.0 + kEps) {
            error_ = "arc angles must lie within 720 degrees and span at most 360";
            return false;
        }
        if (!open_) {
            item_->subpaths.emplace_back();
            open_ = true;
        }
        int steps = std::max(2, static_cast<int>(std::ceil(std::fabs(a1 - a0) / kArcStepDegrees)));
        for (int i = 0; i <= steps; ++i) {
            double a = (a0 + (a1 - a0) * i / steps) * kPi / 180.0;
            if (!AddPoint(cx + r * std::cos(a), cy + r * std::sin(a))) return false;
        }
        return true;
    }
    bool Ellipse() {
        double cx, cy, rx, ry;
        if (!Number(&cx) || !Number(&cy) || !Number(&rx) || !Number(&ry)) return false;
        if (rx <= 0 || ry <= 0) {
            error_ = "ellipse radii must be above 0";
            return false;
        }
        item_->subpaths.emplace_back();
        item_->subpaths.back().closed = true;
        open_ = false;
        for (int i = 0; i < kEllipseSegments; ++i) {
            double a = 2 * kPi * i / kEllipseSegments;
            if (!AddPoint(cx + rx * std::cos(a), cy + ry * std::sin(a))) return false;
        }
        return true;
    }
    bool Close() {
        if (!open_) {
            error_ = "Z without an open subpath";
            return false;
        }
        item_->subpaths.back().closed = true;
        open_ = false;
        return true;
    }

    const std::vector<std::string_view>& words_;
    SymbolItem* item_;
    std::size_t* points_;
    std::size_t pos_ = 0;
    bool open_ = false;
    std::string error_;
};

bool ParseShape(const std::string& text, SymbolShape* out, std::string* error) {
    if (text.size() > kMaxSymbolShapeText) {
        *error = "the shape text is too long";
        return false;
    }
    std::size_t points = 0;
    std::size_t start = 0;
    int itemNo = 0;
    while (start <= text.size()) {
        std::size_t end = text.find_first_of(";\n", start);
        if (end == std::string::npos) end = text.size();
        std::vector<std::string_view> words = SplitWords(std::string_view(text).substr(start, end - start));
        start = end + 1;
        if (words.empty()) continue;
        ++itemNo;
        std::string why;
        if (out->items.size() >= kMaxSymbolItems) {
            why = "too many items";
        } else {
            SymbolItem item;
            std::size_t pos = 1;
            if (words[0] == "fill") {
                item.fill = true;
            } else if (words[0] == "stroke") {
                item.fill = false;
                if (words.size() < 2 || !ParseNumber(words[1], &item.width) || item.width <= 0 ||
                    item.width > kMaxSymbolStroke) {
                    why = "a stroke needs a width above 0 and at most 0.5";
                }
                pos = 2;
            } else {
                why = "an item starts with fill or stroke, not " + Quote(words[0]);
            }
            if (why.empty() && ItemParser(words, &item, &points).Parse(pos, &why)) {
                out->items.push_back(std::move(item));
                continue;
            }
        }
        *error = "item " + std::to_string(itemNo) + ": " + why;
        return false;
    }
    if (out->items.empty()) {
        *error = "the shape has no items";
        return false;
    }
    return true;
}

// Supersampled ink mask of side side × samples, one byte per sample.
class Mask {
public:
    Mask(int side, int samples) : n_(side * samples), s_(samples), bits_(std::size_t(n_) * n_, 0) {}
    int rows() const { return n_; }
    // Sample row r lies at pixel y (r + 0.5) / samples.
    double RowY(int r) const { return (r + 0.5) / s_; }
    int RowAt(double y) const {
        return static_cast<int>(std::floor(std::clamp(y, -1.0, double(n_) / s_ + 1.0) * s_));
    }
    // Inks the samples of row r whose centres lie in [x0, x1).
    void Span(int r, double x0, double x1) {
        int i0 = std::max(0, static_cast<int>(std::ceil(x0 * s_ - 0.5)));
        int i1 = std::min(n_, static_cast<int>(std::ceil(x1 * s_ - 0.5)));
        if (i0 < i1)
            std::fill(bits_.begin() + std::ptrdiff_t(r) * n_ + i0,
                      bits_.begin() + std::ptrdiff_t(r) * n_ + i1, 1);
    }
    std::vector<std::uint8_t> Coverage(int side) const {
        std::vector<std::uint8_t> out(std::size_t(side) * side, 0);
        const int total = s_ * s_;
        for (int py = 0; py < side; ++py) {
            for (int px = 0; px < side; ++px) {
                int count = 0;
                for (int j = 0; j < s_; ++j) {
                    const std::uint8_t* row = &bits_[std::size_t(py * s_ + j) * n_ + std::size_t(px) * s_];
                    for (int i = 0; i < s_; ++i) count += row[i];
                }
                out[std::size_t(py) * side + px] =
                    static_cast<std::uint8_t>((count * 255 + total / 2) / total);
            }
        }
        return out;
    }

private:
    int n_, s_;
    std::vector<std::uint8_t> bits_;
};

// Even-odd fill of all subpaths of an item together (each closed implicitly).
void FillItem(const SymbolItem& item, double scale, Mask& mask) {
    struct Edge {
        double x0, y0, x1, y1;
    };
    std::vector<Edge> edges;
    for (const SymbolSubpath& sp : item.subpaths) {
        const std::size_t n = sp.points.size();
        for (std::size_t i = 0; i < n; ++i) {
            const SymbolPoint& a = sp.points[i];
            const SymbolPoint& b = sp.points[(i + 1) % n];
            if (a.y != b.y) edges.push_back({a.x * scale, a.y * scale, b.x * scale, b.y * scale});
        }
    }
    std::vector<double> xs;
    for (int r = 0; r < mask.rows(); ++r) {
        const double y = mask.RowY(r);
        xs.clear();
        for (const Edge& e : edges) {
            // Half-open in y so that a vertex is counted once.
            if ((e.y0 <= y && y < e.y1) || (e.y1 <= y && y < e.y0))
                xs.push_back(e.x0 + (y - e.y0) * (e.x1 - e.x0) / (e.y1 - e.y0));
        }
        std::sort(xs.begin(), xs.end());
        for (std::size_t i = 0; i + 1 < xs.size(); i += 2) mask.Span(r, xs[i], xs[i + 1]);
    }
}

// The x interval where row y meets the capsule around segment a–b of half-width h.
bool CapsuleSpan(SymbolPoint a, SymbolPoint b, double h, double y, double* lo, double* hi) {
    bool any = false;
    auto take = [&](double l, double r) {
        if (l > r) return;
        *lo = any ? std::min(*lo, l) : l;
        *hi = any ? std::max(*hi, r) : r;
        any = true;
    };
    for (const SymbolPoint& c : {a, b}) {
        double dy = y - c.y;
        if (std::fabs(dy) <= h) {
            double dx = std::sqrt(h * h - dy * dy);
            take(c.x - dx, c.x + dx);
        }
    }
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double len = std::hypot(dx, dy);
    if (len > kEps) {
        // Points x on the row with 0 <= dot <= len² and |cross| <= h·len, both linear in x.
        double l = -1e300, r = 1e300;
        auto within = [&](double k, double c, double low, double high) {
            // low <= k·x + c <= high
            if (std::fabs(k) < kEps) {
                if (c < low || c > high) l = 1, r = 0;
                return;
            }
            double x0 = (low - c) / k, x1 = (high - c) / k;
            if (x0 > x1) std::swap(x0, x1);
            l = std::max(l, x0);
            r = std::min(r, x1);
        };
        within(dx, -dx * a.x + dy * (y - a.y), 0, len * len);
        within(-dy, dx * (y - a.y) + dy * a.x, -h * len, h * len);
        take(l, r);
    }
    return any;
}

void StrokeItem(const SymbolItem& item, double scale, double lineScale, Mask& mask) {
    const double h = item.width * lineScale * scale / 2;
    if (h <= 0) return;
    for (const SymbolSubpath& sp : item.subpaths) {
        std::vector<SymbolPoint> pts;
        for (const SymbolPoint& p : sp.points) pts.push_back({p.x * scale, p.y * scale});
        if (sp.closed && pts.size() > 2) pts.push_back(pts.front());
        if (pts.size() == 1) pts.push_back(pts.front());
        for (std::size_t i = 0; i + 1 < pts.size(); ++i) {
            const SymbolPoint a = pts[i], b = pts[i + 1];
            const double top = std::min(a.y, b.y) - h, bottom = std::max(a.y, b.y) + h;
            const int r0 = std::max(0, mask.RowAt(top)), r1 = std::min(mask.rows() - 1, mask.RowAt(bottom));
            for (int r = r0; r <= r1; ++r) {
                const double y = mask.RowY(r);
                double lo, hi;
                if (CapsuleSpan(a, b, h, y, &lo, &hi)) mask.Span(r, lo, hi);
            }
        }
    }
}

int SamplesFor(int side) {
    return side <= 32 ? 16 : side <= 128 ? 8 : side <= 512 ? 4 : 2;
}

} // namespace

bool TW_ParseSymbolShape(const std::string& text, SymbolShape* out, std::string* error) {
    *out = SymbolShape{};
    std::string why;
    bool ok = false;
    try {
        ok = ParseShape(text, out, &why);
    } catch (const std::bad_alloc&) {
        why = "out of memory";
    }
    if (!ok) {
        *out = SymbolShape{};
        if (error) *error = why;
    }
    return ok;
}

std::vector<std::uint8_t> TW_RenderSymbolShape(const SymbolShape& shape, int side, double lineScale) {
    if (side < 1 || side > kMaxSymbolRenderSide || !std::isfinite(lineScale) || lineScale < 0) return {};
    try {
        Mask mask(side, SamplesFor(side));
        for (const SymbolItem& item : shape.items) {
            if (item.fill)
                FillItem(item, side, mask);
            else
                StrokeItem(item, side, lineScale, mask);
        }
        return mask.Coverage(side);
    } catch (const std::bad_alloc&) {
        return {};
    }
}

ResBitmap TW_SymbolShapeBitmap(const SymbolShape& shape, int side, double lineScale) {
    ResBitmap bmp;
    std::vector<std::uint8_t> cover = TW_RenderSymbolShape(shape, side, lineScale);
    if (cover.empty()) return bmp;
    bmp.width = bmp.height = side;
    bmp.bits = 1;
    bmp.pixels.assign(bmp.Stride() * side, 0);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
            if (cover[std::size_t(y) * side + x] >= 128)
                bmp.pixels[y * bmp.Stride() + x / 8] |= 0x80 >> (x % 8);
    return bmp;
}
