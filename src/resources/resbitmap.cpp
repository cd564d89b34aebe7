#include "resources/resbitmap.h"

#include <cctype>
#include <cstring>

namespace {
std::uint16_t Read16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}
void Put16(std::vector<std::uint8_t>& b, int v) {
    b.push_back(static_cast<std::uint8_t>(v));
    b.push_back(static_cast<std::uint8_t>(v >> 8));
}
} // namespace

bool ResBitmap::Ink(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return false;
    if (bits == 1) return (pixels[y * Stride() + x / 8] >> (7 - x % 8)) & 1;
    return Grey(x, y) < 128;
}

int ResBitmap::Grey(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return 255;
    const std::uint8_t* row = pixels.data() + y * Stride();
    switch (bits) {
    case 1:
        return ((row[x / 8] >> (7 - x % 8)) & 1) ? 0 : 255;
    case 8:
        return row[x];
    case 24:
        return (2 * row[3 * x] + 5 * row[3 * x + 1] + row[3 * x + 2]) / 8;
    default:
        return (2 * row[4 * x] + 5 * row[4 * x + 1] + row[4 * x + 2]) / 8;
    }
}

bool ParseResBitmap(const std::uint8_t* data, std::size_t size, ResBitmap* out) {
    *out = ResBitmap{};
    if (!data || size < 12 || std::memcmp(data, "MQBM", 4) != 0) return false;
    ResBitmap b;
    b.width = Read16(data + 4);
    b.height = Read16(data + 6);
    b.bits = Read16(data + 8);
    if (b.width < 1 || b.height < 1 || b.width > kMaxResBitmapSide || b.height > kMaxResBitmapSide)
        return false;
    if (b.bits != 1 && b.bits != 8 && b.bits != 24 && b.bits != 32) return false;
    std::size_t bytes = b.Stride() * b.height;
    if (size - 12 < bytes) return false;
    b.pixels.assign(data + 12, data + 12 + bytes);
    *out = std::move(b);
    return true;
}

std::vector<std::uint8_t> SerializeResBitmap(const ResBitmap& b) {
    std::vector<std::uint8_t> out = {'M', 'Q', 'B', 'M'};
    Put16(out, b.width);
    Put16(out, b.height);
    Put16(out, b.bits);
    Put16(out, 0);
    out.insert(out.end(), b.pixels.begin(), b.pixels.end());
    return out;
}

namespace {

struct PnmReader {
    const std::vector<std::uint8_t>& f;
    std::size_t pos = 2;
    bool Token(long* v) {
        for (;;) {
            while (pos < f.size() && std::isspace(f[pos])) ++pos;
            if (pos < f.size() && f[pos] == '#') {
                while (pos < f.size() && f[pos] != '\n') ++pos;
                continue;
            }
            break;
        }
        if (pos >= f.size() || !std::isdigit(f[pos])) return false;
        long n = 0;
        while (pos < f.size() && std::isdigit(f[pos])) {
            if (n > 1000000) return false;
            n = n * 10 + (f[pos++] - '0');
        }
        *v = n;
        return true;
    }
};

} // namespace

bool ParsePnm(const std::vector<std::uint8_t>& file, ResBitmap* out, std::string* error) {
    auto fail = [&](const char* why) {
        if (error) *error = why;
        *out = ResBitmap{};
        return false;
    };
    if (file.size() < 3 || file[0] != 'P' || file[1] < '1' || file[1] > '6')
        return fail("not a netpbm picture");
    int kind = file[1] - '0';
    PnmReader r{file};
    long w, h, maxval = 1;
    if (!r.Token(&w) || !r.Token(&h)) return fail("no size");
    if (kind != 1 && kind != 4 && !r.Token(&maxval)) return fail("no maximum value");
    if (w < 1 || h < 1 || w > kMaxResBitmapSide || h > kMaxResBitmapSide) return fail("size out of range");
    if (maxval < 1 || maxval > 255) return fail("only 8-bit pictures are supported");
    ResBitmap b;
    b.width = static_cast<int>(w);
    b.height = static_cast<int>(h);
    b.bits = (kind == 1 || kind == 4) ? 1 : (kind == 2 || kind == 5) ? 8 : 24;
    b.pixels.assign(b.Stride() * b.height, 0);
    const int channels = b.bits == 24 ? 3 : 1;
    auto scale = [maxval](long v) { return static_cast<std::uint8_t>(v * 255 / maxval); };
    if (kind <= 3) {
        for (int y = 0; y < b.height; ++y)
            for (int x = 0; x < b.width; ++x)
                for (int c = 0; c < channels; ++c) {
                    long v;
                    if (kind == 1) {
                        // Plain PBM digits need no blanks between them.
                        while (r.pos < file.size() && file[r.pos] != '0' && file[r.pos] != '1') ++r.pos;
                        if (r.pos >= file.size()) return fail("cut short");
                        v = file[r.pos++] - '0';
                        if (v) b.pixels[y * b.Stride() + x / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
                    } else {
                        if (!r.Token(&v) || v > maxval) return fail("bad sample");
                        b.pixels[y * b.Stride() + x * channels + c] = scale(v);
                    }
                }
    } else {
        ++r.pos; // the single blank after the header
        std::size_t need = kind == 4 ? b.Stride() * b.height : std::size_t(b.width) * b.height * channels;
        if (r.pos > file.size() || file.size() - r.pos < need) return fail("cut short");
        if (kind == 4) {
            std::memcpy(b.pixels.data(), file.data() + r.pos, need);
        } else {
            for (std::size_t i = 0; i < need; ++i)
                b.pixels[i] = scale(file[r.pos + i] > maxval ? maxval : file[r.pos + i]);
        }
    }
    *out = std::move(b);
    return true;
}
