// Fabric textures: one cell of Aida, evenweave linen, mono, double (Penelope) and interlock canvas.
//
// Threads cross at fixed points; along its length a thread rises over a crossing and dips under
// the next, the height following a cosine between crossings so that it is at mid height on the cell
// edges. Where a warp and a weft thread overlap the higher one is seen. Slot 0 is the plain cell;
// slots 2c+1 and 2c+2 carry irregularity c (thread-to-thread shade, slubs) in the two weave phases,
// phase B being phase A with every crossing turned over.
#include <algorithm>
#include <vector>

#include "mqrc/texture_parts.h"

namespace tex::parts {
namespace {

constexpr double kPi = 3.141592653589793;

struct Thread {
    double pos;       // centre across the cell, 0..1
    double halfWidth; // cell units
    int group;        // crossing index: threads of one group go over and under together
};

struct Weave {
    std::vector<Thread> threads;   // the same set runs both ways
    std::vector<double> crossings; // crossing positions of the groups, ascending
    double hole;                   // lightness seen through a gap
    double slub;                   // how much a thread's width varies along it (0..1)
    bool aidaBlocks;               // deepen the holes at the cell corners
};

Weave MakeWeave(const std::string& kind) {
    if (kind == "aida")
        return {{{0.17, 0.104, 0}, {0.39, 0.104, 1}, {0.61, 0.104, 2}, {0.83, 0.104, 3}},
                {0.17, 0.39, 0.61, 0.83},
                0.16,
                0.0,
                true};
    if (kind == "linen") return {{{0.25, 0.165, 0}, {0.75, 0.165, 1}}, {0.25, 0.75}, 0.2, 0.22, false};
    if (kind == "mono") return {{{0.5, 0.2, 0}}, {0.5}, 0.1, 0.05, false};
    // Double canvas: pairs of threads cross as one.
    return {{{0.4, 0.085, 0}, {0.6, 0.085, 0}}, {0.5}, 0.1, 0.05, false};
}

// Height (−1 under … 1 over) of a thread of group `g` running along a line, at coordinate x along
// it, for a weave whose crossings sit at `crossings` (repeated every cell).
double Height(const std::vector<double>& crossings, int g, double x) {
    const int n = static_cast<int>(crossings.size());
    const double cell = std::floor(x);
    const double f = x - cell;
    int j = -1;
    while (j + 1 < n && crossings[static_cast<std::size_t>(j + 1)] <= f) ++j;
    auto at = [&](int k) {
        const int q = ((k % n) + n) % n;
        return crossings[static_cast<std::size_t>(q)] + cell + std::floor(static_cast<double>(k) / n);
    };
    const double a = at(j), b = at(j + 1);
    const double tau = (x - a) / (b - a);
    const int k = j + static_cast<int>(cell) * n;
    const double sign = ((g + k) % 2 == 0) ? 1 : -1;
    return sign * std::cos(kPi * tau);
}

struct Variation {
    bool on;
    std::uint32_t seed;
    double phase; // 1 phase A, −1 phase B
};

// Zero at both cell edges, so that irregular cells still join their neighbours.
double Envelope(double x) {
    const double s = std::sin(kPi * (x - std::floor(x)));
    return s * s;
}

double ThreadLight(double s, double h, double fibre) {
    const double n = std::sqrt(std::max(0.0, 1 - s * s));
    return 0.16 + 0.38 * n + 0.26 * (h + 1) / 2 + 0.08 * (fibre - 0.5);
}

Shader WovenFabric(const Weave& weave, const Variation& var) {
    return [=](double u, double v) {
        // Best cover by a vertical thread (running along v) and by a horizontal one (along u).
        auto cover = [&](double across, double along, int dir, double& light, double& height) {
            bool found = false;
            double bestZ = -1e9;
            for (int o = -1; o <= 1; ++o)
                for (std::size_t i = 0; i < weave.threads.size(); ++i) {
                    const Thread& t = weave.threads[i];
                    const int id = static_cast<int>(i) + 16 * dir;
                    double hw = t.halfWidth;
                    if (weave.slub > 0)
                        hw *= 1 + weave.slub * (Noise(along * 6, id, 6, 64, var.seed + 5) - 0.5) *
                                      Envelope(along) * (var.on ? 1.6 : 1.0);
                    const double s = (across - (t.pos + o)) / hw;
                    if (std::fabs(s) >= 1) continue;
                    // Over/under: warp up where weft down; phase B turns every crossing over.
                    const double h =
                        (dir == 0 ? 1 : -1) * var.phase * Height(weave.crossings, t.group, along);
                    const double z = h + 0.6 * std::sqrt(1 - s * s);
                    if (z <= bestZ) continue;
                    bestZ = z;
                    found = true;
                    double fib = Noise(along * 40, (s + 1) * 3 + id * 7, 40, 1024, 91);
                    double l = ThreadLight(s, h, fib);
                    if (var.on)
                        l *= 1 + (0.1 * (Hash(id, 0, var.seed) - 0.5) +
                                  0.1 * (Noise(along * 5, id, 5, 64, var.seed + 9) - 0.5)) *
                                     Envelope(along);
                    light = l;
                    height = z;
                }
            return found;
        };
        double lv = 0, zv = 0, lh = 0, zh = 0;
        const bool vert = cover(u, v, 0, lv, zv);
        const bool horz = cover(v, u, 1, lh, zh);
        double out;
        if (vert && horz)
            out = zv >= zh ? lv : lh;
        else if (vert)
            out = lv;
        else if (horz)
            out = lh;
        else
            out = weave.hole + 0.05 * CellNoise(u, v, 8, 13);
        // The lower thread at a crossing lies in the shadow of the upper one.
        if (vert && horz) out *= 0.85 + 0.15 * Smooth(0, 0.5, std::fabs(zv - zh));
        if (weave.aidaBlocks) {
            // Blocks of threads parted by shallow grooves, with a hole where grooves meet.
            const double edge = std::min(std::min(u, 1 - u), std::min(v, 1 - v));
            out *= (0.3 + 0.7 * Smooth(0.05, 0.17, CornerDistance(u, v))) *
                   (0.72 + 0.28 * Smooth(0, 0.07, edge));
        }
        return out;
    };
}

// Interlock canvas: each vertical is a twisted pair that locks round a single horizontal thread.
Shader Interlock(const Variation& var) {
    return [=](double u, double v) {
        const double twist = 0.085 * std::cos(2 * kPi * v);
        const double lock = 0.3 * std::exp(-((v - 0.5) * (v - 0.5)) / 0.01);
        const double pairHeight = 0.5 * var.phase * std::cos(2 * kPi * (v - 0.25));
        struct Strand {
            double x, h;
        };
        const Strand strands[2] = {{0.5 + twist, pairHeight + lock}, {0.5 - twist, -pairHeight - lock}};
        double out = -1, bestZ = -1e9;
        for (int o = -1; o <= 1; ++o) {
            for (int k = 0; k < 2; ++k) {
                const double s = (u - strands[k].x - o) / 0.075;
                if (std::fabs(s) >= 1) continue;
                const double z = strands[k].h + 0.6 * std::sqrt(1 - s * s);
                if (z > bestZ) {
                    bestZ = z;
                    double l = ThreadLight(s, strands[k].h, Noise(v * 40, k * 5 + 1, 40, 64, 71));
                    if (var.on) l *= 1 + 0.1 * (Hash(k, 1, var.seed) - 0.5) * Envelope(v);
                    out = l;
                }
            }
            const double s = (v - 0.5 - o) / 0.13;
            if (std::fabs(s) < 1) {
                const double z = 0.6 * std::sqrt(1 - s * s);
                if (z > bestZ) {
                    bestZ = z;
                    double l = ThreadLight(s, 0, Noise(u * 40, 3, 40, 64, 73));
                    if (var.on) l *= 1 + 0.1 * (Hash(2, 1, var.seed) - 0.5) * Envelope(u);
                    out = l;
                }
            }
        }
        if (out < 0) return 0.1 + 0.05 * CellNoise(u, v, 8, 17);
        return out;
    };
}

} // namespace

bool FabricShader(const Params& params, int slot, Shader& shader, std::string& error) {
    for (const auto& kv : params)
        if (kv.first != "weave") {
            error = "unknown parameter " + kv.first;
            return false;
        }
    std::string weave;
    if (!Choice(params, "weave", {"aida", "linen", "mono", "double", "interlock"}, nullptr, weave, error))
        return false;
    if (slot < 0 || slot >= kFabricSlots) {
        error = "fabric slot out of range";
        return false;
    }
    Variation var{slot > 0, static_cast<std::uint32_t>(1000 + (slot - 1) / 2),
                  slot > 0 && slot % 2 == 0 ? -1.0 : 1.0};
    shader = weave == "interlock" ? Interlock(var) : WovenFabric(MakeWeave(weave), var);
    return true;
}

} // namespace tex::parts
