// Texture rendering and the stitch textures (crosses, half stitches, knitting, rug pile).
#include "mqrc/texture_gen.h"

#include <algorithm>
#include <set>

#include "mqrc/texture_parts.h"

namespace tex::parts {

bool Choice(const Params& params, const std::string& key, std::initializer_list<const char*> allowed,
            const char* fallback, std::string& value, std::string& error) {
    auto it = params.find(key);
    if (it == params.end()) {
        if (!fallback) {
            error = "missing " + key + "=";
            return false;
        }
        value = fallback;
        return true;
    }
    for (const char* a : allowed)
        if (it->second == a) {
            value = it->second;
            return true;
        }
    error = "unknown " + key + "=" + it->second;
    return false;
}

SegmentHit HitSegment(const Segment& seg, double u, double v) {
    SegmentHit hit;
    const double dx = seg.x1 - seg.x0, dy = seg.y1 - seg.y0;
    const double len = std::sqrt(dx * dx + dy * dy);
    const double t = ((u - seg.x0) * dx + (v - seg.y0) * dy) / (len * len);
    const double perp = ((v - seg.y0) * dx - (u - seg.x0) * dy) / len;
    const double tc = Clamp01(t);
    const double hw =
        seg.halfWidth * (seg.endWidth + (1 - seg.endWidth) * std::pow(std::sin(3.141592653589793 * tc), 0.6));
    const double cx = seg.x0 + tc * dx - u, cy = seg.y0 + tc * dy - v;
    // Round ends: the thread turns into the fabric (or the loop) at both ends.
    hit.distance = std::sqrt(cx * cx + cy * cy);
    hit.t = tc;
    hit.along = tc * len;
    hit.s = (t >= 0 && t <= 1 ? perp : (perp < 0 ? -hit.distance : hit.distance)) / hw;
    hit.inside = hit.distance < hw;
    hit.halfWidth = hw;
    return hit;
}

SegmentHit HitSegmentTiled(const Segment& seg, double u, double v) {
    SegmentHit best;
    for (int oy = -1; oy <= 1; ++oy)
        for (int ox = -1; ox <= 1; ++ox) {
            const SegmentHit h = HitSegment(
                {seg.x0 + ox, seg.y0 + oy, seg.x1 + ox, seg.y1 + oy, seg.halfWidth, seg.endWidth}, u, v);
            if (h.distance < best.distance) best = h;
        }
    return best;
}

double ThreadShade(Fibre fibre, double along, double s, std::uint32_t seed) {
    constexpr double kTwoPi = 6.283185307179586;
    s = std::clamp(s, -1.0, 1.0);
    switch (fibre) {
    case Fibre::Cotton: {
        // Two strands side by side, each a twisted ply.
        const int strand = s < 0 ? 0 : 1;
        const double sp = (s < 0 ? s + 0.5 : s - 0.5) * 2;
        const double n = std::sqrt(std::max(0.0, 1 - sp * sp));
        const double ridge = 0.5 + 0.5 * std::cos(kTwoPi * (along * 9 + sp * 0.45 + strand * 0.5));
        const double fib = Noise(along * 60, (s + 1) * 4, 4096, 4096, seed);
        return 0.2 + 0.36 * n + 0.18 * n * ridge + 0.12 * std::pow(n, 10) * ridge + 0.05 * (fib - 0.5);
    }
    case Fibre::Wool: {
        // One soft, hairy yarn with a slow twist.
        const double n = std::sqrt(std::max(0.0, 1 - s * s));
        const double ridge = 0.5 + 0.5 * std::cos(kTwoPi * (along * 5 + s * 0.6));
        const double fib = Noise(along * 45, (s + 1) * 6, 4096, 4096, seed);
        const double hair = Noise(along * 90, (s + 1) * 12, 4096, 4096, seed + 1);
        return 0.22 + 0.4 * n + 0.1 * n * ridge + 0.12 * (fib - 0.5) + 0.08 * (hair - 0.5);
    }
    case Fibre::Metallic: {
        // Three fine strands with sharp highlights and glints.
        const double x = (s + 1) / 2 * 3;
        const int strand = std::min(2, static_cast<int>(x));
        const double sp = (x - strand) * 2 - 1;
        const double n = std::sqrt(std::max(0.0, 1 - sp * sp));
        const double ridge = 0.5 + 0.5 * std::cos(kTwoPi * (along * 14 + sp * 0.3 + strand / 3.0));
        const double glint = Hash(static_cast<int>(along * 30), strand, seed) > 0.82 ? std::pow(n, 4) : 0;
        return 0.14 + 0.22 * n + 0.5 * std::pow(n, 12) * (0.4 + 0.6 * ridge) + 0.25 * glint * ridge;
    }
    }
    return 0.5;
}

namespace {

bool KnownKeys(const Params& params, std::initializer_list<const char*> keys, std::string& error) {
    for (const auto& [key, value] : params) {
        bool known = false;
        for (const char* k : keys) known = known || key == k;
        if (!known) {
            error = "unknown parameter " + key;
            return false;
        }
    }
    return true;
}

// Wool has a fuzzy edge: the covered part of the nominal width changes along the yarn.
double CoveredEdge(Fibre fibre, double along, double s) {
    if (fibre != Fibre::Wool) return 1;
    return 0.84 + 0.16 * Noise(along * 55, s < 0 ? 3 : 9, 4096, 4096, 77);
}

Shader CrossOrHalf(Fibre fibre, bool cross, bool reversed) {
    double width = fibre == Fibre::Wool ? 0.5 : (fibre == Fibre::Metallic ? 0.3 : 0.42);
    if (!cross) width *= fibre == Fibre::Wool ? 1.25 : 1.08;
    const double ends = fibre == Fibre::Wool ? 0.55 : 0.4;
    const Segment rising{0, 1, 1, 0, width / 2, ends}, falling{0, 0, 1, 1, width / 2, ends};
    // The top leg of a cross runs "\" (reversed: "/"); a half stitch is "/" (reversed: "\").
    const Segment top = cross ? (reversed ? rising : falling) : (reversed ? falling : rising);
    const Segment bottom = reversed ? falling : rising;
    // A leg bulges between the holes it is pulled into.
    auto bulge = [](double t) { return 0.68 + 0.32 * std::pow(std::sin(3.141592653589793 * t), 0.7); };
    return [=](double u, double v) {
        const double hole = 0.3 + 0.7 * Smooth(0.02, 0.14, CornerDistance(u, v));
        const SegmentHit ht = HitSegmentTiled(top, u, v);
        const double topEdge = CoveredEdge(fibre, ht.along, ht.s);
        double out;
        if (ht.inside && std::fabs(ht.s) < topEdge) {
            out = ThreadShade(fibre, ht.along, ht.s / topEdge, 11) * bulge(ht.t);
        } else {
            const double clear = ht.distance - ht.halfWidth * topEdge;
            const SegmentHit hb = cross ? HitSegmentTiled(bottom, u, v) : SegmentHit{};
            const double bottomEdge = CoveredEdge(fibre, hb.along, hb.s);
            if (hb.inside && std::fabs(hb.s) < bottomEdge) {
                out = ThreadShade(fibre, hb.along, hb.s / bottomEdge, 5) * bulge(hb.t) *
                      (0.45 + 0.55 * Smooth(0, 0.1, clear));
            } else {
                // Fabric seen between the legs, in the thread's shadow.
                const double nearest = cross ? std::min(clear, hb.distance - hb.halfWidth) : clear;
                out = (0.17 + 0.05 * CellNoise(u, v, 8, 7)) * (0.6 + 0.4 * Smooth(0, 0.08, nearest));
            }
        }
        return out * hole;
    };
}

// A column of knitted "V" loops; horizontal knitting is the same turned by a quarter.
Shader Knit(Fibre fibre, bool horizontal) {
    const double hw = fibre == Fibre::Wool ? 0.2 : (fibre == Fibre::Metallic ? 0.14 : 0.17);
    const Segment left{0.15, -0.1, 0.48, 0.9, hw}, right{0.85, -0.1, 0.52, 0.9, hw};
    return [=](double u, double v) {
        if (horizontal) std::swap(u, v);
        const SegmentHit hl = HitSegmentTiled(left, u, v), hr = HitSegmentTiled(right, u, v);
        auto height = [](const SegmentHit& h) {
            return h.inside ? std::sqrt(std::max(0.0, 1 - h.s * h.s)) : -1.0;
        };
        const double zl = height(hl), zr = height(hr);
        if (zl < 0 && zr < 0) {
            const double nearest = std::min(hl.distance, hr.distance) - hw;
            return (0.14 + 0.04 * CellNoise(u, v, 8, 3)) * (0.75 + 0.25 * Smooth(0, 0.06, nearest));
        }
        const SegmentHit& h = zr >= zl ? hr : hl;
        // Each loop passes behind the one above at its top and into the one below at its foot.
        const double ends = (0.55 + 0.45 * Smooth(0, 0.22, h.t)) * (0.75 + 0.25 * Smooth(1, 0.85, h.t));
        return ThreadShade(fibre, h.along, h.s, zr >= zl ? 21 : 23) * ends;
    };
}

// Cut pile: tufts of yarn ends standing close, in rows that are offset by half a tuft.
Shader Rug(Fibre fibre) {
    static constexpr double kTufts[4][2] = {{0.25, 0.0}, {0.75, 0.0}, {0.0, 0.5}, {0.5, 0.5}};
    return [=](double u, double v) {
        double best = -1e9, second = -1e9, bx = 0, by = 0;
        int which = 0;
        for (int oy = -1; oy <= 1; ++oy)
            for (int ox = -1; ox <= 1; ++ox)
                for (int k = 0; k < 4; ++k) {
                    const double dx = (u - kTufts[k][0] - ox) / 0.3, dy = (v - kTufts[k][1] - oy) / 0.27;
                    const double h = 1 - dx * dx - dy * dy;
                    if (h > best) {
                        second = best;
                        best = h;
                        bx = dx;
                        by = dy;
                        which = k;
                    } else if (h > second) {
                        second = h;
                    }
                }
        // Fibre tips: fine grain over every tuft, coarser clumps, and a crevice where tufts meet.
        const double tips = CellNoise(u, v, 32, 31 + which), clumps = CellNoise(u, v, 12, 41 + which);
        const double dome = std::sqrt(std::max(0.0, best));
        const double crevice = Smooth(0, 0.35, best - second);
        double out = 0.12 + 0.3 * dome + 0.22 * crevice - 0.08 * (bx + by) * dome + 0.24 * (tips - 0.5) +
                     0.14 * (clumps - 0.5);
        if (fibre == Fibre::Wool) out += 0.08 * (CellNoise(u, v, 64, 51) - 0.5);
        if (fibre == Fibre::Metallic && Hash(static_cast<int>(u * 24), static_cast<int>(v * 24), 61) > 0.8)
            out += 0.3 * dome;
        return out;
    };
}

} // namespace

bool StitchShader(const Params& params, Shader& shader, std::string& error) {
    std::string shape, material;
    if (!KnownKeys(params, {"shape", "material"}, error) ||
        !Choice(params, "shape",
                {"cross", "cross-reversed", "half", "half-reversed", "knit-h", "knit-v", "rug"}, nullptr,
                shape, error) ||
        !Choice(params, "material", {"cotton", "wool", "metallic"}, "cotton", material, error))
        return false;
    const Fibre fibre =
        material == "wool" ? Fibre::Wool : (material == "metallic" ? Fibre::Metallic : Fibre::Cotton);
    if (shape == "cross" || shape == "cross-reversed")
        shader = CrossOrHalf(fibre, true, shape == "cross-reversed");
    else if (shape == "half" || shape == "half-reversed")
        shader = CrossOrHalf(fibre, false, shape == "half-reversed");
    else if (shape == "knit-h" || shape == "knit-v")
        shader = Knit(fibre, shape == "knit-h");
    else
        shader = Rug(fibre);
    return true;
}

} // namespace tex::parts

namespace tex {

bool RenderTexture(const std::string& generator, const Params& params, int size, int slot,
                   std::vector<std::uint8_t>& grey, std::string& error) {
    using namespace parts;
    if (size < 4 || size > 1024) {
        error = "texture size must be 4 to 1024";
        return false;
    }
    Shader shader;
    bool ok;
    if (generator == "stitch")
        ok = StitchShader(params, shader, error);
    else if (generator == "bead")
        ok = BeadShader(params, shader, error);
    else if (generator == "tile")
        ok = TileShader(params, shader, error);
    else if (generator == "fabric")
        ok = FabricShader(params, slot, shader, error);
    else {
        error = "unknown generator " + generator;
        ok = false;
    }
    if (!ok) return false;
    // Four by four samples a pixel smooth the edges of threads, beads and tiles.
    constexpr int kSamples = 4;
    grey.assign(static_cast<std::size_t>(size) * size, 0);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            double sum = 0;
            for (int sy = 0; sy < kSamples; ++sy)
                for (int sx = 0; sx < kSamples; ++sx)
                    sum += Clamp01(
                        shader((x + (sx + 0.5) / kSamples) / size, (y + (sy + 0.5) / kSamples) / size));
            grey[static_cast<std::size_t>(y) * size + x] =
                static_cast<std::uint8_t>(std::lround(255 * sum / (kSamples * kSamples)));
        }
    return true;
}

} // namespace tex
