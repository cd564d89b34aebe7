// Bead and tile textures. Both are lit from the upper left; a bead lies on its side with the hole
// across (h) or up and down (v), a tile sits in a bed of grout at the cell edge.
#include <algorithm>
#include <array>
#include <vector>

#include "mqrc/texture_parts.h"

namespace tex::parts {
namespace {

struct Vec {
    double x, y, z;
};
Vec Normalize(Vec v) {
    const double n = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    return {v.x / n, v.y / n, v.z / n};
}
double Dot(const Vec& a, const Vec& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

const Vec kLight = Normalize({-0.45, -0.55, 0.7});
const Vec kHalf = Normalize({kLight.x, kLight.y, kLight.z + 1});

// ---- beads --------------------------------------------------------------------------------------

struct BeadShape {
    double a, b;   // half length along the hole, half height across
    double pa, pb; // superellipse powers: 2 round, higher flatter
    double depth;
};

// Height of the bead's surface above the cell at (x along the hole, y across), or −1 outside.
double BeadHeight(const BeadShape& shape, double x, double y) {
    const double r = std::pow(std::fabs(x) / shape.a, shape.pa) + std::pow(std::fabs(y) / shape.b, shape.pb);
    return r >= 1 ? -1 : shape.depth * std::sqrt(1 - r);
}

struct BeadLook {
    std::string finish;
    BeadShape shape;
    bool vertical;
};

double Finish(const std::string& f, const Vec& n, double lx, double ly, double u, double v) {
    const double d = std::max(0.0, Dot(n, kLight));
    const double nh = std::max(0.0, Dot(n, kHalf));
    const double rim = 1 - n.z;
    const Vec refl = {2 * n.z * n.x, 2 * n.z * n.y, 2 * n.z * n.z - 1};
    const double env = 0.5 + 0.5 * std::sin(5 * refl.y + 2 * refl.x + 0.6);
    // The thread inside a see-through bead shows as a darker line along the hole.
    const double core = std::exp(-(ly * ly) / 0.004);
    if (f == "glossy") return 0.16 + 0.5 * d + 0.45 * std::pow(nh, 40);
    if (f == "opaque") return 0.14 + 0.54 * d + 0.22 * std::pow(nh, 14);
    if (f == "opaque-luster") return 0.16 + 0.46 * d + 0.2 * std::pow(nh, 10) + 0.22 * rim * rim + 0.1 * env;
    if (f == "transparent" || f == "transparent-luster") {
        double l = 0.4 + 0.16 * (1 - d) - 0.14 * core + 0.45 * std::pow(nh, 50);
        // Light focused through the glass brightens the side away from the lamp.
        l += 0.2 * std::exp(-((lx - 0.12) * (lx - 0.12) + (ly - 0.14) * (ly - 0.14)) / 0.01);
        if (f == "transparent-luster") l += 0.14 * rim + 0.12 * std::pow(nh, 6);
        return l;
    }
    if (f == "silverlined") {
        const double lining = Smooth(0.13, 0.09, std::fabs(ly));
        return 0.3 + 0.12 * d + 0.45 * lining * (0.7 + 0.3 * env) + 0.4 * std::pow(nh, 50);
    }
    if (f == "rainbow")
        return 0.16 + 0.46 * d + 0.4 * std::pow(nh, 40) +
               0.15 * std::sin(6.283 * (2.5 * lx + 1.5 * ly) + 4 * rim);
    if (f == "metallic") return 0.1 + 0.55 * env * env * (0.5 + 0.5 * d) + 0.35 * std::pow(nh, 30);
    if (f == "galvanized")
        return 0.12 + 0.5 * env * env * (0.5 + 0.5 * d) + 0.3 * std::pow(nh, 20) +
               0.16 * (CellNoise(u, v, 32, 5) - 0.5) +
               0.1 * (Hash(static_cast<int>(u * 64), static_cast<int>(v * 64), 6) - 0.5);
    if (f == "gold-luster") return 0.28 + 0.34 * d + 0.28 * std::pow(nh, 6) + 0.16 * rim + 0.08 * env;
    if (f == "ceylon") return 0.5 + 0.2 * d + 0.1 * std::pow(nh, 8) - 0.08 * rim;
    if (f == "fancy") {
        // Painted bands round the bead.
        const double band = Smooth(0.035, 0.02, std::fabs(std::fmod(std::fabs(lx) + 0.09, 0.18) - 0.09));
        return (0.16 + 0.5 * d) * (1 - 0.55 * band) + 0.4 * std::pow(nh, 40) + 0.12 * band * (ly > 0 ? 1 : 0);
    }
    if (f == "crystal") {
        // Cut facets: flat planes from a handful of fixed sites, with bright edges.
        static const std::array<std::array<double, 2>, 9> sites = {{{-0.3, -0.15},
                                                                    {-0.1, -0.2},
                                                                    {0.12, -0.18},
                                                                    {0.3, -0.1},
                                                                    {-0.25, 0.12},
                                                                    {0.0, 0.02},
                                                                    {0.22, 0.14},
                                                                    {-0.05, 0.22},
                                                                    {0.32, 0.2}}};
        double best = 1e9, second = 1e9;
        std::size_t which = 0;
        for (std::size_t i = 0; i < sites.size(); ++i) {
            const double dx = lx - sites[i][0], dy = ly - sites[i][1], dd = dx * dx + dy * dy;
            if (dd < best) {
                second = best;
                best = dd;
                which = i;
            } else if (dd < second) {
                second = dd;
            }
        }
        const double facet = Hash(static_cast<int>(which), 3, 17);
        const double edge = Smooth(0.012, 0.0, std::sqrt(second) - std::sqrt(best));
        return 0.22 + 0.32 * d + 0.3 * facet + 0.3 * edge + 0.3 * std::pow(nh, 40);
    }
    // Frosted: matte, fine grain, no shine.
    return 0.28 + 0.4 * d + 0.07 * (Hash(static_cast<int>(u * 96), static_cast<int>(v * 96), 9) - 0.5);
}

Shader Bead(const BeadLook& look) {
    return [=](double u, double v) {
        auto local = [&](double uu, double vv, double& x, double& y) {
            x = (look.vertical ? vv : uu) - 0.5;
            y = (look.vertical ? uu : vv) - 0.5;
        };
        double x, y;
        local(u, v, x, y);
        const double z = BeadHeight(look.shape, x, y);
        if (z < 0) {
            // Fabric under the bead, darker in its shadow down and to the right.
            double sx, sy;
            local(u - 0.05, v - 0.06, sx, sy);
            const double shadow =
                BeadHeight({look.shape.a * 1.08, look.shape.b * 1.1, look.shape.pa, look.shape.pb, 1}, sx,
                           sy) >= 0;
            return (0.18 + 0.05 * CellNoise(u, v, 8, 21)) * (shadow ? 0.55 : 1.0);
        }
        constexpr double e = 0.004;
        auto h = [&](double du, double dv) {
            double xx, yy;
            local(u + du, v + dv, xx, yy);
            return std::max(0.0, BeadHeight(look.shape, xx, yy));
        };
        const Vec n = Normalize({-(h(e, 0) - h(-e, 0)) / (2 * e), -(h(0, e) - h(0, -e)) / (2 * e), 1});
        // Finishes are patterned in the bead's own frame (x along the hole, y across it).
        return Finish(look.finish, n, x, y, u, v);
    };
}

// ---- tiles --------------------------------------------------------------------------------------

// Signed distance to a rounded square centred in the cell: negative inside.
double RoundedSquare(double u, double v, double half, double radius) {
    const double qx = std::fabs(u - 0.5) - (half - radius), qy = std::fabs(v - 0.5) - (half - radius);
    const double ox = std::max(qx, 0.0), oy = std::max(qy, 0.0);
    return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0) - radius;
}

// The level of `field` over the tile below which `share` of its area lies.
double Percentile(const std::function<double(double, double)>& field, double share) {
    std::vector<double> values;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            values.push_back(field(0.1 + 0.8 * (x + 0.5) / 64, 0.1 + 0.8 * (y + 0.5) / 64));
    std::sort(values.begin(), values.end());
    const std::size_t i = std::min(values.size() - 1, static_cast<std::size_t>(share * values.size()));
    return values[i];
}

// Periodic cell-wide Voronoi: distance to the nearest and second nearest of `count`² jittered sites.
void Voronoi(double u, double v, int count, std::uint32_t seed, double& first, double& second) {
    first = second = 1e9;
    const int cx = static_cast<int>(u * count), cy = static_cast<int>(v * count);
    for (int dy = -2; dy <= 2; ++dy)
        for (int dx = -2; dx <= 2; ++dx) {
            const int gx = cx + dx, gy = cy + dy;
            const int wx = ((gx % count) + count) % count, wy = ((gy % count) + count) % count;
            const double px = (gx + 0.15 + 0.7 * Hash(wx, wy, seed)) / count;
            const double py = (gy + 0.15 + 0.7 * Hash(wx, wy, seed + 1)) / count;
            const double d = std::hypot(u - px, v - py);
            if (d < first) {
                second = first;
                first = d;
            } else if (d < second) {
                second = d;
            }
        }
}

struct TileLook {
    std::string surface;
    double amount; // share of the surface, for "white" and "black"
};

Shader Tile(const TileLook& look) {
    const bool stone = look.surface == "stone";
    const double half = stone ? 0.41 : 0.425, radius = stone ? 0.12 : 0.05, bevel = stone ? 0.14 : 0.07;
    auto edgeOf = [=](double u, double v) {
        double sd = RoundedSquare(u, v, half, radius);
        if (stone) sd += 0.05 * (CellNoise(u, v, 6, 301) - 0.5);
        return sd;
    };
    std::function<double(double, double)> field;
    double threshold = 0;
    if (look.surface == "white") {
        // Marble: white veins, as wide as the share asks.
        field = [](double u, double v) {
            return 0.5 + 0.5 * std::sin(6.283185307179586 * (2 * u + v) + 5 * CellNoise(u, v, 4, 401) +
                                        2 * CellNoise(u, v, 8, 402));
        };
    } else if (look.surface == "black") {
        // Granite: dark grains.
        field = [](double u, double v) {
            return 0.6 * CellNoise(u, v, 14, 411) + 0.4 * CellNoise(u, v, 28, 412);
        };
    }
    if (field) {
        threshold = Percentile(field, 1 - look.amount);
    }
    return [=](double u, double v) {
        const double sd = edgeOf(u, v);
        if (sd >= 0) {
            // Grout: sandy, darkest against the tile.
            return (0.2 + 0.1 * (CellNoise(u, v, 48, 3) - 0.5)) * (0.65 + 0.35 * Smooth(0, 0.04, sd));
        }
        // The bevel tilts the surface outwards near the edge.
        constexpr double e = 0.003;
        const double gx = (edgeOf(u + e, v) - edgeOf(u - e, v)) / (2 * e);
        const double gy = (edgeOf(u, v + e) - edgeOf(u, v - e)) / (2 * e);
        const double tilt = 1.3 * Smooth(-bevel, 0, sd);
        const Vec n = Normalize({gx * tilt, gy * tilt, 1});
        const double light = Dot(n, kLight) - kLight.z; // 0 on the flat face
        const double gloss = std::exp(-((u - 0.33) * (u - 0.33) + (v - 0.3) * (v - 0.3)) / 0.015);
        const std::string& s = look.surface;
        double base;
        if (s == "glazed")
            base = 0.55 + 0.02 * (CellNoise(u, v, 4, 5) - 0.5) + 0.2 * gloss;
        else if (s == "glass") {
            // Small round bubbles caught in the glass.
            const int bx = static_cast<int>(u * 10), by = static_cast<int>(v * 10);
            const double cx = (bx + 0.25 + 0.5 * Hash(bx, by, 71)) / 10,
                         cy = (by + 0.25 + 0.5 * Hash(bx, by, 72)) / 10;
            const double bubble =
                Hash(bx, by, 7) > 0.75 ? Smooth(0.022, 0.012, std::hypot(u - cx, v - cy)) : 0;
            base = 0.52 + 0.12 * (CellNoise(u, v, 4, 8) - 0.5) + 0.18 * gloss + 0.18 * bubble;
        } else if (s == "stone")
            base = 0.54 + 0.12 * (CellNoise(u, v, 32, 9) - 0.5) + 0.1 * (CellNoise(u, v, 8, 10) - 0.5);
        else if (s == "speckled") {
            const double h = Hash(static_cast<int>(u * 28), static_cast<int>(v * 28), 11);
            base = 0.56 + 0.12 * gloss + (h < 0.12 ? -0.22 : 0) + (h > 0.94 ? 0.2 : 0);
        } else if (s == "crackle") {
            double f1, f2;
            Voronoi(u, v, 5, 12, f1, f2);
            base = 0.58 + 0.15 * gloss - 0.25 * Smooth(0.014, 0.004, f2 - f1);
        } else if (s == "mottled")
            base = 0.55 + 0.2 * (CellNoise(u, v, 5, 13) - 0.5) + 0.1 * (CellNoise(u, v, 10, 14) - 0.5) +
                   0.1 * gloss;
        else if (s == "streaked")
            base = 0.55 + 0.12 * std::sin(6.283185 * (3 * u + v) + 5 * CellNoise(u, v, 4, 15)) + 0.1 * gloss;
        else if (s == "white")
            base = Mix(0.52, 0.95, Smooth(threshold - 0.03, threshold + 0.03, field(u, v))) + 0.06 * gloss;
        else if (s == "black")
            base = Mix(0.56, 0.1, Smooth(threshold - 0.03, threshold + 0.03, field(u, v))) + 0.1 * gloss;
        else if (s == "metal-matte")
            base = 0.5 + 0.14 * (Noise(u * 64, v * 3, 64, 3, 16) - 0.5) +
                   0.06 * (Noise(u * 16, v * 24, 16, 24, 17) - 0.5);
        else // metal-shiny
            base =
                0.22 + 0.5 * Smooth(0.3, 0.7, 0.5 + 0.5 * std::sin(6.283185 * (u + v) + 0.8)) + 0.25 * gloss;
        const double relief = s.rfind("metal", 0) == 0 ? 1.3 : 0.9;
        return base + relief * light;
    };
}

} // namespace

bool BeadShader(const Params& params, Shader& shader, std::string& error) {
    for (const auto& kv : params)
        if (kv.first != "axis" && kv.first != "body" && kv.first != "finish") {
            error = "unknown parameter " + kv.first;
            return false;
        }
    std::string axis, body, finish;
    if (!Choice(params, "axis", {"h", "v"}, nullptr, axis, error) ||
        !Choice(params, "body", {"seed", "cylinder", "square"}, "seed", body, error) ||
        !Choice(params, "finish",
                {"glossy", "opaque", "opaque-luster", "transparent", "transparent-luster", "silverlined",
                 "rainbow", "metallic", "galvanized", "gold-luster", "ceylon", "fancy", "crystal", "frosted"},
                "glossy", finish, error))
        return false;
    BeadShape shape{0.4, 0.33, 2.4, 2, 0.33};
    if (body == "cylinder")
        shape = {0.4, 0.33, 10, 2, 0.33};
    else if (body == "square")
        shape = {0.37, 0.37, 8, 8, 0.22};
    shader = Bead({finish, shape, axis == "v"});
    return true;
}

bool TileShader(const Params& params, Shader& shader, std::string& error) {
    for (const auto& kv : params)
        if (kv.first != "surface" && kv.first != "amount") {
            error = "unknown parameter " + kv.first;
            return false;
        }
    std::string surface;
    if (!Choice(params, "surface",
                {"glazed", "glass", "stone", "speckled", "crackle", "mottled", "streaked", "white", "black",
                 "metal-matte", "metal-shiny"},
                nullptr, surface, error))
        return false;
    double amount = 0;
    const bool needsAmount = surface == "white" || surface == "black";
    auto it = params.find("amount");
    if (needsAmount != (it != params.end())) {
        error = needsAmount ? "surface=" + surface + " needs amount=PERCENT"
                            : "amount= is only for white and black";
        return false;
    }
    if (needsAmount) {
        const std::string& a = it->second;
        int pct = 0;
        bool ok = !a.empty() && a.size() <= 3;
        for (char c : a) {
            if (c < '0' || c > '9')
                ok = false;
            else
                pct = pct * 10 + (c - '0');
        }
        if (!ok || pct < 1 || pct > 99) {
            error = "amount must be 1 to 99";
            return false;
        }
        amount = pct / 100.0;
    }
    shader = Tile({surface, amount});
    return true;
}

} // namespace tex::parts
