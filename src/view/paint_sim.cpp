/*
 * Builds the simulation view's pictures. A texture is loaded once per name from the library and
 * reduced to grey levels. It is then box-averaged to the cell size and recoloured through HSL, so
 * that its lightness follows the texture. MakeSim runs load, scale and tint in that order and
 * reports a separate error number for each failed step; the thread and material wrappers differ
 * only in those numbers. Fabric pictures live in a file-level array of slots:
 * InitializeMaterialHandles refills it after releasing it, and a pointer from GetMaterialHandle
 * stays valid until the next release or initialisation.
 */
#include "view/paint_sim.h"

#include <algorithm>
#include <array>
#include <map>
#include <new>
#include <vector>

#include "convert/colour.h"
#include "platform/messages.h"
#include "platform/settings.h"
#include "resources/library.h"
#include "threads/key.h"
#include "threads/sim_names.h"
#include "view/paint_colour.h"

namespace {

// The largest texture side made (cells are at most 64 pixels).
constexpr int kMaxTextureSide = 1024;

// Loaded textures by name; the library's bytes do not change while the program runs. Missing
// names are remembered too, so a missing texture is reported once.
std::map<std::string, ResBitmap>& TextureCache() {
    // The cache is created on first use, and entries are never removed.
    static std::map<std::string, ResBitmap> cache;
    return cache;
}

const ResBitmap* LoadTexture(const std::string& name) {
    auto& cache = TextureCache();
    auto it = cache.find(name);
    if (it == cache.end()) {
        ResBitmap bmp;
        // A failed load is cached as an empty bitmap of width 0, so later lookups return null
        // without trying the library again.
        if (!TW_LoadSimBmp(name, &bmp)) bmp = ResBitmap{};
        try {
            it = cache.emplace(name, std::move(bmp)).first;
        } catch (const std::bad_alloc&) {
            // When memory runs out, nothing is cached, so the next call tries again.
            return nullptr;
        }
    }
    return it->second.width > 0 ? &it->second : nullptr;
}

// The texture's grey levels averaged over the source block of each destination pixel (nearest
// pixel where it grows).
Bitmap32 ScaleGrey(const ResBitmap& src, int cx, int cy) {
    Bitmap32 out = Bitmap32::Create(cx, cy);
    if (out.IsNull()) return out;
    std::vector<int> grey;
    try {
        // Converting the whole texture to grey once avoids recomputing Grey for every destination
        // pixel that shares a source pixel.
        grey.resize(static_cast<std::size_t>(src.width) * static_cast<std::size_t>(src.height));
    } catch (const std::bad_alloc&) {
        return Bitmap32{};
    }
    for (int y = 0; y < src.height; ++y)
        for (int x = 0; x < src.width; ++x)
            grey[static_cast<std::size_t>(y) * src.width + x] = src.Grey(x, y);
    // span maps destination index i to the source range [a, b) in proportion. For example, source
    // 64 and destination 16 with i = 3 give [12, 16). Source 16 and destination 64 with i = 5 give
    // a = 1, and b is forced to 2, one pixel.
    auto span = [](int i, int dst, int srcSide, int* a, int* b) {
        *a = static_cast<int>(std::int64_t{i} * srcSide / dst);
        *b = std::max(*a + 1, static_cast<int>(std::int64_t{i + 1} * srcSide / dst));
    };
    for (int y = 0; y < cy; ++y) {
        int y0, y1;
        span(y, cy, src.height, &y0, &y1);
        std::uint32_t* row = out.Row(y);
        for (int x = 0; x < cx; ++x) {
            int x0, x1;
            span(x, cx, src.width, &x0, &x1);
            int sum = 0;
            for (int sy = y0; sy < y1; ++sy)
                for (int sx = x0; sx < x1; ++sx) sum += grey[static_cast<std::size_t>(sy) * src.width + sx];
            // The divisor is at least 1, because span always gives b > a.
            const int g = sum / ((y1 - y0) * (x1 - x0));
            row[x] = PixelFromColor(RGB(g, g, g));
        }
    }
    return out;
}

Bitmap32 MakeSim(int cx, int cy, COLORREF colour, const std::string& name, unsigned errSize, unsigned errLoad,
                 unsigned errScale, unsigned errTint) {
    // Sizes are checked before any loading, so a bad size never fills the cache.
    if (cx < 1 || cy < 1 || cx > kMaxTextureSide || cy > kMaxTextureSide) {
        MB_Error(errSize);
        return Bitmap32{};
    }
    const ResBitmap* tex = LoadTexture(name);
    if (!tex) {
        MB_Error(errLoad);
        return Bitmap32{};
    }
    Bitmap32 bmp = ScaleGrey(*tex, cx, cy);
    if (bmp.IsNull()) {
        MB_Error(errScale);
        return bmp;
    }
    // A failed tint is reported, but the grey bitmap is still returned.
    if (!ColorizeBitmap(&bmp, colour, IsExtraVersion("OldSimColor"))) MB_Error(errTint);
    return bmp;
}

// lc is the colour's lightness and lp the pixel's, both 0-100; lp = 50 gives lc under both rules.
// With the new rule, lc 60 and lp 75 give 100 - 40 * 25 * 0.02 = 80.
double TintLightness(double lc, double lp, bool oldRule) {
    if (!oldRule) {
        if (lc > 50) return lp >= 50 ? 100 - (100 - lc) * (100 - lp) * 0.02 : lc * lp * 0.02;
        return lp > 50 ? lc + (lp - 50) : lc * lp * 0.02;
    }
    if (lc >= 50) return lc + (100 - lc) * (lp - 50) * 0.02;
    if (lc >= 33) return lc + (lp - 50);
    // With the old rule, a colour lightness of 18 to below 33 uses 0.025 and darker ones use 1/30;
    // e.g. lc 20 and lp 90 give 20 + 40 * 20 * 0.025 = 40.
    const double k = lc >= 18 ? 0.025 : 1.0 / 30;
    return lc + (lp - 50) * lc * k;
}

// A null bitmap marks an empty slot.
std::array<Bitmap32, kMaterialSlots> g_material;

} // namespace

bool ColorizeBitmap(Bitmap32* bmp, COLORREF colour, bool oldRule) {
    if (!bmp || bmp->IsNull()) return false;
    float h = 0, s = 0, lc = 0;
    csRGBtoHSL(static_cast<float>(GetRValue(colour)), static_cast<float>(GetGValue(colour)),
               static_cast<float>(GetBValue(colour)), &h, &s, &lc);
    // A pixel's lightness is (max + min) / 2 of its channels, so its result depends on that sum only.
    std::array<std::uint32_t, 511> lut{};
    // The sum of max and min ranges over 0-510, hence 511 entries; made marks which ones have been
    // computed, so each lightness is converted once per call.
    std::array<bool, 511> made{};
    for (int y = 0; y < bmp->Height(); ++y) {
        std::uint32_t* row = bmp->Row(y);
        for (int x = 0; x < bmp->Width(); ++x) {
            const COLORREF c = ColorFromPixel(row[x]);
            const int r = GetRValue(c), g = GetGValue(c), b = GetBValue(c);
            const int sum = std::max({r, g, b}) + std::min({r, g, b});
            const auto i = static_cast<std::size_t>(sum);
            if (!made[i]) {
                // lp is the HSL lightness in percent; e.g. grey 128 gives sum 256 and lp ≈ 50.2.
                const double lp = sum * 50.0 / 255;
                // Above lightness 55, saturation scales from 1 at 55 down to 0.2 at 100; e.g. lp
                // 77.5 gives (22.5 * 0.8 / 45) + 0.2 = 0.6.
                const double su = lp > 55 ? s * ((100 - lp) * 0.8 / 45 + 0.2) : s;
                const double l = std::clamp(TintLightness(lc, lp, oldRule), 0.0, 100.0);
                float R = 0, G = 0, B = 0;
                csHSLtoRGB(h, static_cast<float>(std::clamp(su, 0.0, 100.0)), static_cast<float>(l), &R, &G,
                           &B);
                // Each channel is clamped to 0-255 and truncated.
                auto byte = [](float v) { return static_cast<int>(std::clamp(v, 0.0f, 255.0f)); };
                lut[i] = PixelFromColor(RGB(byte(R), byte(G), byte(B)));
                made[i] = true;
            }
            row[x] = lut[i];
        }
    }
    return true;
}

Bitmap32 twMakeThreadSim4(int cx, int cy, COLORREF colour, const std::string& name) {
    return MakeSim(cx, cy, colour, name, 386, 387, 388, 389);
}

Bitmap32 MakeMaterialSim4(int cx, int cy, COLORREF colour, const std::string& name) {
    return MakeSim(cx, cy, colour, name, 382, 383, 384, 385);
}

Bitmap32 GetSymHandleSimulation4(int cx, int cy, int entryNo, const KEYENTRY* entry, const TWCHEADER* h) {
    KEYENTRY e{};
    // A positive entry number wins over entry; a failed key lookup is error 381, as is giving
    // neither.
    if (entryNo > 0) {
        if (!GetKeyEntry(h, entryNo, &e)) {
            MB_Error(381);
            return Bitmap32{};
        }
    } else if (entry) {
        e = *entry;
    } else {
        MB_Error(381);
        return Bitmap32{};
    }
    std::string name;
    twGetThreadResString(name, e);
    // The 24-bit thread colour is calibrated for the screen before tinting.
    return twMakeThreadSim4(cx, cy, CalibrateColor(e.crColor & 0xFFFFFF), name);
}

int InitializeMaterialHandles(const TWCHEADER* h, int cx, int cy, bool highSim) {
    // Releasing first means a slot whose texture fails stays empty rather than keeping an older
    // picture.
    ReleaseMaterialHandles();
    if (!h) return 0;
    std::string base;
    GetMaterialResString(base, h->cMaterial);
    const COLORREF colour = CalibrateColor(h->crBackground & 0xFFFFFF);
    // Without highSim, only slots 0-2 are filled, and the rest stay empty after the release.
    const int slots = highSim ? kMaterialSlots : 3;
    int made = 0;
    for (int i = 0; i < slots; ++i) {
        g_material[static_cast<std::size_t>(i)] =
            MakeMaterialSim4(cx, cy, colour, base + "_" + std::to_string(i));
        if (!g_material[static_cast<std::size_t>(i)].IsNull()) ++made;
    }
    return made;
}

const Bitmap32* GetMaterialHandle(int slot) {
    if (slot < 0 || slot >= kMaterialSlots) return nullptr;
    const Bitmap32& b = g_material[static_cast<std::size_t>(slot)];
    return b.IsNull() ? nullptr : &b;
}

void ReleaseMaterialHandles() {
    for (Bitmap32& b : g_material) b = Bitmap32{};
}

int twGetMaterialBmpIndex(int x, int y, int random) {
    // same is true when column and row have the same parity; e.g. (2, 4) gives 1 and (1, 2) gives
    // 2.
    const bool same = (x % 2 == 0) == (y % 2 == 0);
    if (random < 0) return same ? 1 : 2;
    // random modulo 5 picks one of five slot pairs; e.g. random 3 with the same parity gives 7.
    return 2 * (random % 5) + (same ? 1 : 2);
}
