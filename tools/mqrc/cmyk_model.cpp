#include "mqrc/cmyk_model.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>

namespace cmyk {
namespace {

struct Xyz {
    double X, Y, Z;
};

constexpr Xyz kD50 = {0.96422, 1.0, 0.82521};

// Solid colours of a printing condition, CIELAB D50 2°, as the condition's characterisation
// publishes them (rounded to whole units).
struct PressData {
    const char* resourceType;
    int totalInk; // percent
    Lab paper, c, m, y, k, my, cy, cm;
};

constexpr PressData kPresses[] = {
    // SWOP 2006 coated #3 (IDEAlliance), the characterisation still quoted for SWOP 2013.
    {"RGB_TO_SWOP",
     300,
     {93, 0, 0},
     {57, -37, -45},
     {48, 72, -3},
     {88, -5, 88},
     {18, 0, 0},
     {47, 66, 45},
     {52, -65, 25},
     {26, 18, -44}},
    // Coated offset on paper types 1 and 2 (ISO 12647-2, 2004 edition), the European process
    // colours that took over from the Euroscale ink set.
    {"RGB_TO_EUROSCALE",
     350,
     {95, 0, -2},
     {55, -37, -50},
     {48, 74, -3},
     {89, -5, 93},
     {16, 0, 0},
     {47, 68, 48},
     {50, -65, 27},
     {24, 22, -46}},
};

// Light reflected at the ink surface before it reaches the pigment, as a share of the paper white.
// It keeps overprints with black from becoming darker than real four-colour solids (about L* 6).
constexpr double kSurface = 0.006;

double LabF(double t) {
    constexpr double d = 6.0 / 29.0;
    return t > d * d * d ? std::cbrt(t) : t / (3 * d * d) + 4.0 / 29.0;
}
double LabFInverse(double t) {
    constexpr double d = 6.0 / 29.0;
    return t > d ? t * t * t : 3 * d * d * (t - 4.0 / 29.0);
}
Lab ToLab(const Xyz& v) {
    const double fx = LabF(v.X / kD50.X), fy = LabF(v.Y / kD50.Y), fz = LabF(v.Z / kD50.Z);
    return {116 * fy - 16, 500 * (fx - fy), 200 * (fy - fz)};
}
Xyz ToXyz(const Lab& c) {
    const double fy = (c.L + 16) / 116, fx = fy + c.a / 500, fz = fy - c.b / 200;
    return {kD50.X * LabFInverse(fx), kD50.Y * LabFInverse(fy), kD50.Z * LabFInverse(fz)};
}

// The sixteen Neugebauer primaries of a press, paper-relative XYZ (the paper is D50 white), indexed
// by bit 0 cyan, bit 1 magenta, bit 2 yellow, bit 3 black; and its black point.
struct PressModel {
    std::array<Xyz, 16> primary;
    double blackY;
    int totalInk;
};

// One light path through two ink films: what is left after the surface reflection is filtered by
// both.
Xyz Overprint(const Xyz& a, const Xyz& b) {
    auto one = [](double p, double q, double white) {
        const double s = kSurface * white;
        return s + (p - s) * (q - s) / (white - s);
    };
    return {one(a.X, b.X, kD50.X), one(a.Y, b.Y, kD50.Y), one(a.Z, b.Z, kD50.Z)};
}

double TotalOf(const double ink[4]) {
    return ink[0] + ink[1] + ink[2] + ink[3];
}

Xyz Mix(const PressModel& model, const double ink[4]) {
    Xyz sum{0, 0, 0};
    for (int i = 0; i < 16; ++i) {
        double w = 1;
        for (int j = 0; j < 4; ++j) w *= (i >> j & 1) ? ink[j] : 1 - ink[j];
        sum.X += w * model.primary[i].X;
        sum.Y += w * model.primary[i].Y;
        sum.Z += w * model.primary[i].Z;
    }
    return sum;
}

PressModel MakeModel(Press press) {
    const PressData& d = kPresses[static_cast<int>(press)];
    const Xyz paper = ToXyz(d.paper);
    auto relative = [&](const Lab& c) {
        Xyz v = ToXyz(c);
        return Xyz{v.X * kD50.X / paper.X, v.Y * kD50.Y / paper.Y, v.Z * kD50.Z / paper.Z};
    };
    PressModel m{};
    m.totalInk = d.totalInk;
    m.primary[0] = kD50;
    m.primary[1] = relative(d.c);
    m.primary[2] = relative(d.m);
    m.primary[4] = relative(d.y);
    m.primary[3] = relative(d.cm);
    m.primary[5] = relative(d.cy);
    m.primary[6] = relative(d.my);
    // No solid three-colour overprint is published with the solids above: it is the mean of the
    // three ways of printing one ink over a two-colour overprint.
    const Xyz cmy[3] = {Overprint(m.primary[3], m.primary[4]), Overprint(m.primary[5], m.primary[2]),
                        Overprint(m.primary[6], m.primary[1])};
    m.primary[7] = {(cmy[0].X + cmy[1].X + cmy[2].X) / 3, (cmy[0].Y + cmy[1].Y + cmy[2].Y) / 3,
                    (cmy[0].Z + cmy[1].Z + cmy[2].Z) / 3};
    const Xyz black = relative(d.k);
    for (int i = 0; i < 8; ++i) m.primary[8 + i] = i == 0 ? black : Overprint(m.primary[i], black);
    // The darkest tone within the ink limit, searched with full black; targets are mapped so that
    // RGB black lands a little above it, where a neutral can still be printed.
    double darkest = 1;
    const double room = d.totalInk / 100.0 - 1;
    for (int c = 0; c <= 50; ++c)
        for (int mg = 0; mg <= 50; ++mg)
            for (int y = 0; y <= 50; ++y) {
                const double ink[4] = {c / 50.0, mg / 50.0, y / 50.0, 1};
                if (ink[0] + ink[1] + ink[2] > room + 1e-9) continue;
                darkest = std::min(darkest, Mix(m, ink).Y);
            }
    m.blackY = darkest * 1.15;
    return m;
}

const PressModel& Model(Press press) {
    static const PressModel models[2] = {MakeModel(Press::Swop), MakeModel(Press::Euroscale)};
    return models[static_cast<int>(press)];
}

// Difference to a target in lightness, chroma and hue, hue counted double for chromatic targets:
// a colour outside the press gamut is clipped towards the nearest printable colour of about the
// same hue rather than the nearest in plain CIELAB. Inside the gamut the residual is zero anyway.
struct Target {
    Lab lab;
    double ca, sa, hueWeight;
};

Target MakeTarget(const Lab& lab) {
    const double chroma = std::hypot(lab.a, lab.b);
    Target t{lab, 1, 0, 1};
    if (chroma > 1e-6) {
        t.ca = lab.a / chroma;
        t.sa = lab.b / chroma;
        t.hueWeight = std::sqrt(1 + std::min(1.0, chroma / 10));
    }
    return t;
}

void Residual(const PressModel& model, const double ink[4], const Target& t, double r[3]) {
    const Lab c = ToLab(Mix(model, ink));
    const double da = c.a - t.lab.a, db = c.b - t.lab.b;
    r[0] = c.L - t.lab.L;
    r[1] = da * t.ca + db * t.sa;
    r[2] = (db * t.ca - da * t.sa) * t.hueWeight;
}

double Error2(const PressModel& model, const double ink[4], const Target& target) {
    double r[3];
    Residual(model, ink, target, r);
    return r[0] * r[0] + r[1] * r[1] + r[2] * r[2];
}

// Best cyan, magenta and yellow for a fixed black: damped Gauss-Newton inside the unit box, from
// `ink` as the starting point. Returns the squared colour error.
double SolveCmy(const PressModel& model, const Target& target, double ink[4]) {
    double err = Error2(model, ink, target);
    double lambda = 1e-3;
    for (int iter = 0; iter < 60 && err > 1e-10; ++iter) {
        double r[3];
        Residual(model, ink, target, r);
        double jac[3][3];
        for (int j = 0; j < 3; ++j) {
            double probe[4] = {ink[0], ink[1], ink[2], ink[3]};
            const double h = probe[j] > 0.5 ? -1e-5 : 1e-5;
            probe[j] += h;
            double r1[3];
            Residual(model, probe, target, r1);
            for (int k = 0; k < 3; ++k) jac[k][j] = (r1[k] - r[k]) / h;
        }
        double jtj[3][3], jtr[3];
        for (int i = 0; i < 3; ++i) {
            jtr[i] = 0;
            for (int k = 0; k < 3; ++k) jtr[i] += jac[k][i] * r[k];
            for (int j = 0; j < 3; ++j) {
                jtj[i][j] = 0;
                for (int k = 0; k < 3; ++k) jtj[i][j] += jac[k][i] * jac[k][j];
            }
        }
        bool improved = false;
        for (int tries = 0; tries < 8 && !improved; ++tries) {
            double a[3][4];
            for (int i = 0; i < 3; ++i) {
                for (int j = 0; j < 3; ++j) a[i][j] = jtj[i][j] + (i == j ? lambda * (jtj[i][i] + 1e-9) : 0);
                a[i][3] = -jtr[i];
            }
            // Gaussian elimination with partial pivoting on the 3 × 3 system.
            bool singular = false;
            for (int col = 0; col < 3 && !singular; ++col) {
                int pivot = col;
                for (int row = col + 1; row < 3; ++row)
                    if (std::fabs(a[row][col]) > std::fabs(a[pivot][col])) pivot = row;
                if (std::fabs(a[pivot][col]) < 1e-14) singular = true;
                for (int j = 0; j < 4; ++j) std::swap(a[col][j], a[pivot][j]);
                for (int row = col + 1; row < 3 && !singular; ++row) {
                    const double f = a[row][col] / a[col][col];
                    for (int j = col; j < 4; ++j) a[row][j] -= f * a[col][j];
                }
            }
            if (singular) {
                lambda *= 10;
                continue;
            }
            double step[3];
            for (int i = 2; i >= 0; --i) {
                double s = a[i][3];
                for (int j = i + 1; j < 3; ++j) s -= a[i][j] * step[j];
                step[i] = s / a[i][i];
            }
            double trial[4] = {ink[0], ink[1], ink[2], ink[3]};
            for (int i = 0; i < 3; ++i) trial[i] = std::clamp(ink[i] + step[i], 0.0, 1.0);
            const double e = Error2(model, trial, target);
            if (e < err) {
                const double moved = std::fabs(trial[0] - ink[0]) + std::fabs(trial[1] - ink[1]) +
                                     std::fabs(trial[2] - ink[2]);
                std::copy(trial, trial + 3, ink);
                err = e;
                lambda = std::max(lambda / 4, 1e-7);
                improved = true;
                if (moved < 1e-9) return err;
            } else {
                lambda *= 4;
            }
        }
        if (!improved) break;
    }
    return err;
}

// The best of a warm start and a coarse search, for a fixed black.
double SolveFresh(const PressModel& model, const Target& target, double ink[4], const double* warm) {
    double best[4] = {0, 0, 0, ink[3]};
    double bestErr = 1e300;
    for (int c = 0; c <= 5; ++c)
        for (int m = 0; m <= 5; ++m)
            for (int y = 0; y <= 5; ++y) {
                const double probe[4] = {c / 5.0, m / 5.0, y / 5.0, ink[3]};
                const double e = Error2(model, probe, target);
                if (e < bestErr) {
                    bestErr = e;
                    std::copy(probe, probe + 4, best);
                }
            }
    bestErr = SolveCmy(model, target, best);
    if (warm) {
        double other[4] = {warm[0], warm[1], warm[2], ink[3]};
        const double e = SolveCmy(model, target, other);
        if (e < bestErr - 1e-9) {
            bestErr = e;
            std::copy(other, other + 4, best);
        }
    }
    std::copy(best, best + 4, ink);
    return bestErr;
}

// What every method shares for a node: the colour asked for, the separation without black and the
// largest black that still matches the colour as well (the whole grey component).
struct NodeBase {
    Target target;
    double noBlack[4];
    double fullBlack;  // 0..1
    double fullInk[4]; // separation at that black
};

NodeBase SolveNode(Press press, const PressModel& model, double r, double g, double b) {
    NodeBase n{};
    n.target = MakeTarget(NodeTarget(press, r, g, b));
    n.noBlack[3] = 0;
    const double err0 = std::sqrt(SolveFresh(model, n.target, n.noBlack, nullptr));
    const double tolerance = err0 + 0.15;
    double lo = 0, hi = 1;
    std::copy(n.noBlack, n.noBlack + 4, n.fullInk);
    double probe[4] = {0, 0, 0, 1};
    if (std::sqrt(SolveFresh(model, n.target, probe, n.noBlack)) <= tolerance) {
        lo = 1;
        std::copy(probe, probe + 4, n.fullInk);
    }
    for (int step = 0; step < 14 && lo < 1; ++step) {
        const double mid = (lo + hi) / 2;
        double trial[4] = {n.fullInk[0], n.fullInk[1], n.fullInk[2], mid};
        if (std::sqrt(SolveFresh(model, n.target, trial, n.fullInk)) <= tolerance) {
            lo = mid;
            std::copy(trial, trial + 4, n.fullInk);
        } else {
            hi = mid;
        }
    }
    n.fullBlack = lo;
    return n;
}

const std::vector<NodeBase>& Nodes(Press press) {
    static std::map<int, std::vector<NodeBase>> cache;
    std::vector<NodeBase>& nodes = cache[static_cast<int>(press)];
    if (nodes.empty()) {
        const PressModel& model = Model(press);
        nodes.reserve(11 * 11 * 11);
        for (int r = 0; r <= 10; ++r)
            for (int g = 0; g <= 10; ++g)
                for (int b = 0; b <= 10; ++b)
                    nodes.push_back(SolveNode(press, model, r / 10.0, g / 10.0, b / 10.0));
    }
    return nodes;
}

double BlackFor(const GcrMethod& method, const NodeBase& n) {
    const double x = n.fullBlack;
    if (x <= method.start) return 0;
    double k = method.blackEnd * std::pow((x - method.start) / (1 - method.start), method.gamma);
    if (method.neutralOnly) {
        const double chroma = std::hypot(n.target.lab.a, n.target.lab.b);
        k *= std::clamp(1 - (chroma - 5) / 15, 0.0, 1.0);
    }
    return std::min(k, x);
}

// Separation of a node by a method, within the press's ink limit.
void Separate(const PressModel& model, const GcrMethod& method, const NodeBase& n, double ink[4]) {
    const double limit = model.totalInk / 100.0;
    ink[3] = BlackFor(method, n);
    SolveFresh(model, n.target, ink, n.noBlack);
    if (TotalOf(ink) <= limit) return;
    // More black lets the other inks fall; find the least black that keeps within the limit.
    double full[4] = {n.fullInk[0], n.fullInk[1], n.fullInk[2], 1};
    SolveFresh(model, n.target, full, n.fullInk);
    if (TotalOf(full) > limit) {
        const double scale = std::max(0.0, limit - 1) / (full[0] + full[1] + full[2]);
        for (int i = 0; i < 3; ++i) ink[i] = full[i] * scale;
        ink[3] = 1;
        return;
    }
    double lo = ink[3], hi = 1;
    std::copy(full, full + 4, ink);
    for (int step = 0; step < 14; ++step) {
        const double mid = (lo + hi) / 2;
        double trial[4] = {ink[0], ink[1], ink[2], mid};
        SolveFresh(model, n.target, trial, ink);
        if (TotalOf(trial) <= limit) {
            hi = mid;
            std::copy(trial, trial + 4, ink);
        } else {
            lo = mid;
        }
    }
}

} // namespace

const char* PressResourceType(Press press) {
    return kPresses[static_cast<int>(press)].resourceType;
}

bool PressFromResourceType(const std::string& type, Press* press) {
    std::string upper = type;
    for (char& ch : upper) ch = static_cast<char>(ch >= 'a' && ch <= 'z' ? ch - 32 : ch);
    for (Press p : {Press::Swop, Press::Euroscale})
        if (upper == PressResourceType(p)) {
            *press = p;
            return true;
        }
    return false;
}

int PressTotalInk(Press press) {
    return kPresses[static_cast<int>(press)].totalInk;
}

const GcrMethod* FindGcrMethod(int number) {
    for (const GcrMethod& m : kGcrMethods)
        if (m.number == number) return &m;
    return nullptr;
}

Lab PrintedLab(Press press, const double ink[4]) {
    double clamped[4];
    for (int i = 0; i < 4; ++i) clamped[i] = std::clamp(ink[i], 0.0, 1.0);
    return ToLab(Mix(Model(press), clamped));
}

Lab NodeTarget(Press press, double r, double g, double b) {
    // sRGB primaries adapted to D50 by the Bradford transform.
    const Xyz v = {0.4360747 * r + 0.3850649 * g + 0.1430804 * b,
                   0.2225045 * r + 0.7168786 * g + 0.0606169 * b,
                   0.0139322 * r + 0.0971045 * g + 0.7141733 * b};
    // Black point compensation: scale towards the white so that RGB black meets the press black.
    const double k = Model(press).blackY;
    return ToLab({v.X * (1 - k) + kD50.X * k, v.Y * (1 - k) + kD50.Y * k, v.Z * (1 - k) + kD50.Z * k});
}

double DeltaE(const Lab& x, const Lab& y) {
    return std::sqrt((x.L - y.L) * (x.L - y.L) + (x.a - y.a) * (x.a - y.a) + (x.b - y.b) * (x.b - y.b));
}

std::vector<std::uint8_t> BuildSeparationTable(Press press, const GcrMethod& method) {
    const PressModel& model = Model(press);
    const std::vector<NodeBase>& nodes = Nodes(press);
    std::vector<std::uint8_t> table;
    table.reserve(nodes.size() * 4);
    for (const NodeBase& n : nodes) {
        double ink[4];
        Separate(model, method, n, ink);
        int pct[4];
        for (int i = 0; i < 4; ++i)
            pct[i] = static_cast<int>(std::lround(std::clamp(ink[i], 0.0, 1.0) * 100));
        // Rounding must not carry the sum over the limit.
        while (pct[0] + pct[1] + pct[2] + pct[3] > model.totalInk) {
            int largest = 0;
            for (int i = 1; i < 3; ++i)
                if (pct[i] > pct[largest]) largest = i;
            --pct[largest];
        }
        for (int v : pct) table.push_back(static_cast<std::uint8_t>(v));
    }
    return table;
}

} // namespace cmyk
