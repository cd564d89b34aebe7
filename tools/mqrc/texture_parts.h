// Shared pieces of the texture generators (texture_gen.h): noise that repeats with the cell,
// small geometry helpers and the generators' entry points.
#pragma once

#include <cmath>
#include <cstdint>
#include <functional>
#include <string>

#include "mqrc/texture_gen.h"

namespace tex::parts {

// Lightness 0..1 of the cell point (u, v), both in [0, 1), v downwards.
using Shader = std::function<double(double u, double v)>;

inline double Clamp01(double x) {
    return x < 0 ? 0 : (x > 1 ? 1 : x);
}
inline double Smooth(double e0, double e1, double x) {
    const double t = Clamp01((x - e0) / (e1 - e0));
    return t * t * (3 - 2 * t);
}
inline double Mix(double a, double b, double t) {
    return a + (b - a) * t;
}

// A fixed hash of integer coordinates to [0, 1).
inline double Hash(int x, int y, std::uint32_t seed) {
    std::uint32_t h = static_cast<std::uint32_t>(x) * 0x8da6b343u ^
                      static_cast<std::uint32_t>(y) * 0xd8163841u ^ seed * 0xcb1ab31fu;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    return (h & 0xffffffu) / 16777216.0;
}

// Value noise on a lattice of `px` × `py` points that repeats with that period; (x, y) in
// lattice units. Result in [0, 1).
inline double Noise(double x, double y, int px, int py, std::uint32_t seed) {
    const double fx = std::floor(x), fy = std::floor(y);
    const double tx = x - fx, ty = y - fy;
    const double sx = tx * tx * tx * (tx * (tx * 6 - 15) + 10), sy = ty * ty * ty * (ty * (ty * 6 - 15) + 10);
    auto wrap = [](long v, int p) { return static_cast<int>(((v % p) + p) % p); };
    const long ix = static_cast<long>(fx), iy = static_cast<long>(fy);
    const int x0 = wrap(ix, px), x1 = wrap(ix + 1, px), y0 = wrap(iy, py), y1 = wrap(iy + 1, py);
    const double a = Mix(Hash(x0, y0, seed), Hash(x1, y0, seed), sx);
    const double b = Mix(Hash(x0, y1, seed), Hash(x1, y1, seed), sx);
    return Mix(a, b, sy);
}

// Noise over the cell that repeats with it: `period` lattice points across.
inline double CellNoise(double u, double v, int period, std::uint32_t seed) {
    return Noise(u * period, v * period, period, period, seed);
}

// Distance from (u, v) to the nearest cell corner.
inline double CornerDistance(double u, double v) {
    const double dx = std::fmin(u, 1 - u), dy = std::fmin(v, 1 - v);
    return std::sqrt(dx * dx + dy * dy);
}

// Where a point lies on a straight piece of thread from (x0, y0) to (x1, y1): t along (0..1),
// s across (−1..1 inside the half width), `inside` when within the half width.
struct Segment {
    double x0, y0, x1, y1, halfWidth;
    double endWidth = 1; // share of the half width left at the ends (a thread pulled into a hole)
};
struct SegmentHit {
    bool inside = false;
    double t = 0, s = 0, along = 0; // along: distance from the start in cell units
    double distance = 1e9;          // from the centre line
    double halfWidth = 0;           // at this point of the length
};
SegmentHit HitSegment(const Segment& seg, double u, double v);
// The same over the segment's copies in the eight neighbouring cells; the hit nearest the centre
// line wins.
SegmentHit HitSegmentTiled(const Segment& seg, double u, double v);

enum class Fibre { Cotton, Wool, Metallic };
// Lightness of a thread at a point of its length (`along`, cell units) and width (s, −1..1).
double ThreadShade(Fibre fibre, double along, double s, std::uint32_t seed);

bool StitchShader(const Params& params, Shader& shader, std::string& error);
bool BeadShader(const Params& params, Shader& shader, std::string& error);
bool TileShader(const Params& params, Shader& shader, std::string& error);
bool FabricShader(const Params& params, int slot, Shader& shader, std::string& error);

// The value of `key` in `params` (or `fallback`), checked against the allowed words.
bool Choice(const Params& params, const std::string& key, std::initializer_list<const char*> allowed,
            const char* fallback, std::string& value, std::string& error);

} // namespace tex::parts
