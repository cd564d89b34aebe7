// The key handles (each entry's drawing of a whole cell for the current view and cell size), the
// drawings of cell parts, and the shared fabric pictures: made on first use, and released together
// as soon as anything they show has changed.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <map>
#include <new>
#include <string>

#include "chart/document.h"
#include "platform/memory.h"
#include "platform/settings.h"
#include "view/paint.h"
#include "view/paint_colour.h"
#include "view/paint_internal.h"
#include "view/paint_sim.h"
#include "view/paint_symbols.h"

namespace {

// Everything a cached drawing depends on besides the key entry itself.
struct CacheState {
    int cellW = 0, cellH = 0;
    int view = 0;
    std::uint8_t wash = 0, washBackstitch = 0;
    std::uint16_t outlineWash = 0;
    std::uint8_t symbolSize = 0, symbolLine = 0;
    std::uint8_t stamp[4] = {};
    COLORREF material = 0;
    std::uint8_t materialType = 0;
    std::uint8_t cal[11] = {};
    bool highSim = false;

    bool operator==(const CacheState& o) const {
        return cellW == o.cellW && cellH == o.cellH && view == o.view && wash == o.wash &&
               washBackstitch == o.washBackstitch && outlineWash == o.outlineWash &&
               symbolSize == o.symbolSize && symbolLine == o.symbolLine &&
               std::equal(stamp, stamp + 4, o.stamp) && material == o.material &&
               materialType == o.materialType && std::equal(cal, cal + 11, o.cal) && highSim == o.highSim;
    }
};

bool g_valid = false;
CacheState g_state;

// What each live drawing shows, so a drawing whose entry has changed since is never used.
std::map<HBITMAP, std::string>& Owners() {
    static std::map<HBITMAP, std::string> owners;
    return owners;
}

// Drawings of cell parts (half and quarter stitches, offset half stitches) by what they show.
std::map<std::string, Bitmap32>& PartCache() {
    static std::map<std::string, Bitmap32> cache;
    return cache;
}

int CellSide(float v) {
    if (!std::isfinite(v) || v <= 1) return 1;
    return static_cast<int>(std::min(4096.0f, std::ceil(v)));
}

CacheState CurrentState(const TWCHEADER* h, int view) {
    CacheState s;
    s.cellW = CellSide(ViewSettings.fCellWidth);
    s.cellH = CellSide(ViewSettings.fCellHeight);
    s.view = view;
    s.wash = h->cWashPercent;
    s.washBackstitch = h->cWashBackstitch;
    s.outlineWash = h->wOutlineWash;
    s.symbolSize = h->cSymbolSize;
    s.symbolLine = h->cSymbolLine;
    std::memcpy(s.stamp, h->cStampstitch, 4);
    s.material = h->crBackground;
    s.materialType = h->cMaterial;
    GetScreenCalibration(s.cal);
    s.highSim = view == kViewSimulation && IsExtraVersion("High Sim");
    return s;
}

void ReleaseShared() {
    ReleaseMaterialHandles();
    PartCache().clear();
    // The fabric pictures come back with the next paint.
    g_valid = false;
}

void ReleaseHandle(std::uint32_t handle) {
    DeleteBitmapHandle(handle);
    Owners().erase(handle);
}

// A chart being freed takes its drawings with it, whether or not the windows are still there.
void ReleaseChartHandles(TWCHEADER* h) {
    if (!h || !h->hKey) return;
    GlobalLockGuard<KEYENTRY> key(h->hKey);
    for (std::size_t i = 0; i < key.count(); ++i) {
        KEYENTRY& e = key[i];
        for (std::uint32_t handle : {e.hSym1, e.hSym2, e.hSym3, e.hSym4, e.hSym5})
            if (handle) ReleaseHandle(handle);
        ClearKeyEntryHandles(&e);
    }
}

} // namespace

void InstallPaintKeyHooks(KeyViewHooks* hooks) {
    hooks->makeHandles = GetKeyHandle;
    hooks->releaseHandle = ReleaseHandle;
    hooks->releaseShared = ReleaseShared;
    SetKeyHandleReleaseHook(ReleaseChartHandles);
}

int GetKeyHandle(const TWCHEADER* h, int index, KEYENTRY* entry) {
    const int view = IsPaintableView(ViewSettings.cViewType) ? ViewSettings.cViewType : kViewColour;
    if (!h || !entry || view == kViewColour) return 0;
    const int w = CellSide(ViewSettings.fCellWidth), hgt = CellSide(ViewSettings.fCellHeight);
    // The switch is a file read; a paint has read it already.
    const bool variants = view == kViewSimulation &&
                          (g_valid && g_state.view == view ? g_state.highSim : IsExtraVersion("High Sim"));
    // The handle fields sit unaligned in the packed entry: collected here, stored at the end.
    std::uint32_t made[5] = {};
    KEYENTRY e = *entry;
    const COLORREF colour = entry->crColor;
    std::string look;
    try {
        look = EntryLook(*entry);
    } catch (const std::bad_alloc&) {
        return 0;
    }
    (void)index;
    for (int k = 0; k < (variants ? 5 : 1); ++k) {
        // Variants differ a little in lightness, as threads of one skein do.
        if (k > 0)
            e.crColor =
                k % 2 ? GetColorHighlight(colour, 2 * ((k + 1) / 2)) : GetColorShade(colour, 2 * (k / 2));
        Bitmap32 bmp = twGetSymHandle(w, hgt, 0, &e, view, h, false);
        if (bmp.IsNull()) break;
        const HBITMAP handle = CreateBitmapHandle(std::move(bmp));
        if (!handle) break;
        try {
            Owners()[handle] = look;
        } catch (const std::bad_alloc&) {
            ReleaseHandle(handle);
            break;
        }
        made[k] = handle;
    }
    entry->hSym1 = made[0];
    entry->hSym2 = made[1];
    entry->hSym3 = made[2];
    entry->hSym4 = made[3];
    entry->hSym5 = made[4];
    return entry->hSym1 ? 1 : 0;
}

void MarkKeyHandlesInvalid() {
    g_valid = false;
}

void ReleasePaintCaches(TWCHEADER* h) {
    ReleaseChartHandles(h);
    ReleaseShared();
    g_valid = false;
}

void EnsurePaintCaches(TWCHEADER* h, int view) {
    const CacheState now = CurrentState(h, view);
    if (g_valid && now == g_state) return;
    ReleasePaintCaches(h);
    g_state = now;
    g_valid = true;
    if (view == kViewSimulation) InitializeMaterialHandles(h, now.cellW, now.cellH, now.highSim);
}

std::string EntryLook(const KEYENTRY& e) {
    std::string s(reinterpret_cast<const char*>(&e), offsetof(KEYENTRY, hSym1));
    s.push_back(static_cast<char>(e.cStitchStyle));
    return s;
}

bool IsKeyHandleCurrent(HBITMAP handle, const KEYENTRY& e) {
    auto it = Owners().find(handle);
    return it != Owners().end() && it->second == EntryLook(e);
}

const Bitmap32* GetPartDrawing(PaintContext& pc, int n, int w, int h) {
    const KEYENTRY* e = pc.Entry(n);
    if (w < 1 || h < 1 || !e) return nullptr;
    auto& cache = PartCache();
    std::string key;
    try {
        key = EntryLook(*e) + std::to_string(w) + "x" + std::to_string(h);
        auto it = cache.find(key);
        if (it == cache.end())
            it = cache.emplace(key, twGetSymHandle(w, h, 0, e, pc.view, pc.h, false)).first;
        return it->second.IsNull() ? nullptr : &it->second;
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
