#include "threads/key_symbols.h"

#include <algorithm>
#include <map>
#include <new>
#include <vector>

#include "convert/colour.h"
#include "platform/settings.h"
#include "resources/library.h"
#include "threads/key.h"

namespace {

// The first hundred default symbols, as offsets from 20000: the clearest shapes first.
constexpr std::uint8_t kDefaultOrder[100] = {
    2,  1,  3,  4,  6,  7,  30, 15, 17, 23, 20, 31, 9,  16, 12,  32, 28, 27, 51, 18, 26, 19, 22, 21, 11,
    8,  13, 10, 40, 39, 52, 36, 37, 14, 35, 42, 34, 25, 33, 41,  45, 44, 5,  43, 55, 56, 54, 65, 24, 38,
    46, 97, 47, 81, 48, 49, 57, 50, 72, 82, 80, 86, 79, 68, 96,  67, 66, 71, 62, 61, 87, 78, 98, 69, 29,
    88, 89, 53, 91, 60, 77, 95, 85, 99, 70, 84, 83, 90, 59, 100, 76, 94, 64, 93, 75, 63, 92, 74, 58, 73,
};
constexpr std::uint8_t kDefaultStyles[4] = {1, 5, 3, 4};

// Symbols 30001–30150 of the older set, as offsets from 20000.
constexpr std::uint16_t kOldSymbols[150] = {
    43,  28,  22,  103, 14,  4,   44,  101, 485, 51,  96,  515, 52,  53,  322, //
    99,  483, 36,  380, 42,  178, 519, 20,  37,  11,  54,  411, 507, 47,  486, //
    145, 55,  26,  176, 29,  104, 49,  3,   97,  56,  57,  58,  216, 323, 59,  //
    60,  296, 469, 61,  13,  5,   10,  501, 302, 177, 109, 19,  325, 416, 17,  //
    504, 62,  63,  41,  64,  8,   508, 65,  336, 27,  468, 31,  434, 484, 66,  //
    215, 50,  168, 487, 67,  500, 502, 35,  290, 98,  32,  9,   23,  284, 15,  //
    68,  110, 337, 127, 2,   30,  297, 186, 435, 151, 410, 214, 503, 144, 69,  //
    70,  150, 12,  334, 195, 24,  211, 505, 414, 21,  40,  108, 72,  520, 512, //
    74,  6,   16,  339, 335, 91,  1,   75,  76,  288, 77,  105, 509, 417, 324, //
    38,  156, 78,  506, 286, 79,  25,  80,  81,  482, 83,  84,  18,  33,  39,  //
};
constexpr int kFirstOldSymbol = 30001;

constexpr int kLumSide = 64;
constexpr int kLumPixels = kLumSide * kLumSide; // 4096

// White pixels of the symbol's picture stretched to 64 × 64; -1 when there is no symbol.
int SymbolWhitePixels(int symbol) {
    if (symbol <= 0) return -1;
    if (symbol >= 30000 && symbol < 32000) symbol = ConvertOldSymbolNumber(symbol);
    ResBitmap bmp;
    if (!TW_LoadSymbolBitmap(static_cast<unsigned>(symbol), &bmp) || bmp.width < 1 || bmp.height < 1)
        return -1;
    int white = 0;
    for (int y = 0; y < kLumSide; ++y) {
        const int sy = y * bmp.height / kLumSide;
        for (int x = 0; x < kLumSide; ++x)
            if (bmp.Grey(x * bmp.width / kLumSide, sy) == 255) ++white;
    }
    return white;
}

int LuminosityFromWhite(int white, int style, int colour) {
    if (white < 0) return kLumPixels;
    const int ink = kLumPixels - white;
    int l;
    switch (style) {
    case 2:
        l = white / 2;
        break;
    case 3:
        l = white + ink / 2;
        break;
    case 4:
        l = ink + white / 2;
        break;
    case 5:
        l = ink;
        break;
    case 6:
        l = ink / 2;
        break;
    default:
        l = white;
        break;
    }
    if (colour >= 2 && colour <= 4) l += (kLumPixels - l) * COLORREFtoGREY(GetcrSym(colour)) / 255;
    return l;
}

} // namespace

int GetSymbolCount() {
    return static_cast<int>(IsExtraVersion("New Symbols") ? kSymbolCountNew : kSymbolCount);
}

int GetNextUnusedSym(const TWCHEADER* h, int start) {
    const int first = static_cast<int>(kFirstSymbol);
    const int symbols = GetSymbolCount();
    const int last = first + symbols - 1;
    const int from = std::max(start, first);
    if (from <= last) {
        std::vector<char> used(std::size_t(symbols), 0);
        const int count = GetKeyCount(h);
        if (count) {
            GlobalLockGuard<const KEYENTRY> key(h->hKey);
            for (int i = 0; i < count; ++i) {
                int s = key[std::size_t(i)].wSym;
                if (s >= first && s <= last) used[std::size_t(s - first)] = 1;
            }
        }
        for (int s = from; s <= last; ++s)
            if (!used[std::size_t(s - first)]) return s;
    }
    return first + (from - first) % symbols;
}

bool IsSymbolUsed(const TWCHEADER* h, int symbol) {
    const int count = GetKeyCount(h);
    if (!count) return false;
    GlobalLockGuard<const KEYENTRY> key(h->hKey);
    for (int i = 0; i < count; ++i)
        if (key[std::size_t(i)].wSym == symbol) return true;
    return false;
}

namespace {
void DefaultSymbol(int i, int symbols, std::uint16_t* symbol, std::uint8_t* style, std::uint8_t* colour) {
    if (i < 0) i = 0;
    const int sym = i < 100 ? 20000 + kDefaultOrder[i] : static_cast<int>(kFirstSymbol) + i % symbols;
    if (symbol) *symbol = static_cast<std::uint16_t>(sym);
    if (style) *style = kDefaultStyles[(i / symbols) % 4];
    if (colour) *colour = static_cast<std::uint8_t>(1 + (i / symbols / 4) % 4);
}
} // namespace

void SymIntToData(int i, std::uint16_t* symbol, std::uint8_t* style, std::uint8_t* colour) {
    DefaultSymbol(i, GetSymbolCount(), symbol, style, colour);
}

int ConvertOldSymbolNumber(int symbol) {
    const int at = symbol - kFirstOldSymbol;
    if (at < 0 || at >= static_cast<int>(std::size(kOldSymbols))) return symbol;
    return 20000 + kOldSymbols[at];
}

int GetSymbolLuminosity(int symbol, int style, int colour) {
    return LuminosityFromWhite(SymbolWhitePixels(symbol), style, colour);
}

namespace {

struct SymbolChoice {
    std::uint16_t sym = 0;
    std::uint8_t style = 0;
    std::uint8_t colour = 0;
    int lum = kLumPixels;
};

struct SymbolRecord {
    int entry = 0;
    int grey = 0;
    bool fixed = false;
    SymbolChoice symbol;
};

bool SameSymbol(const SymbolChoice& a, const KEYENTRY& e) {
    return a.sym == e.wSym && a.style == e.SymStyle && a.colour == e.crSymNo;
}

} // namespace

int AutoMatchSym(TWCHEADER* h, int mode) {
    const int count = GetKeyCount(h);
    const int symbols = GetSymbolCount();
    const int limit = 16 * symbols;
    if (!count || count > limit || mode < kMatchSymDefault || mode > kMatchSymFillMissing) return 0;
    std::vector<KEYENTRY> entries;
    std::vector<SymbolRecord> recs;
    std::vector<SymbolChoice> free;
    try {
        entries.resize(std::size_t(count));
        recs.resize(std::size_t(count));
        free.reserve(std::size_t(count));
    } catch (const std::bad_alloc&) {
        return 0;
    }
    ReleaseKeyHandles(h);
    {
        GlobalLockGuard<const KEYENTRY> key(h->hKey);
        std::copy(key.get(), key.get() + count, entries.begin());
    }

    int nextDefault = 0;
    auto takeDefault = [&](SymbolChoice* out) {
        for (;;) {
            DefaultSymbol(nextDefault++, symbols, &out->sym, &out->style, &out->colour);
            if (mode != kMatchSymFillMissing || nextDefault > limit) return;
            bool taken = std::any_of(entries.begin(), entries.end(),
                                     [&](const KEYENTRY& e) { return SameSymbol(*out, e); });
            if (!taken) return;
        }
    };

    std::map<int, int> whiteBySymbol;
    for (int i = 0; i < count; ++i) {
        const KEYENTRY& e = entries[std::size_t(i)];
        SymbolRecord& r = recs[std::size_t(i)];
        r.entry = i;
        r.grey = COLORREFtoGREY(e.crColor);
        const bool hasSymbol = e.wSym != 0;
        if (mode == kMatchSymDefault || (mode == kMatchSymFillMissing && !hasSymbol)) {
            takeDefault(&r.symbol);
        } else {
            r.symbol.sym = e.wSym;
            r.symbol.style = e.SymStyle;
            r.symbol.colour = e.crSymNo;
            r.fixed = mode == kMatchSymRearrange ? !hasSymbol : true;
        }
        auto [it, added] = whiteBySymbol.try_emplace(r.symbol.sym, 0);
        if (added) it->second = SymbolWhitePixels(r.symbol.sym);
        r.symbol.lum = LuminosityFromWhite(it->second, r.symbol.style, r.symbol.colour);
    }

    std::stable_sort(recs.begin(), recs.end(),
                     [](const SymbolRecord& a, const SymbolRecord& b) { return a.grey < b.grey; });
    for (const SymbolRecord& r : recs)
        if (!r.fixed) free.push_back(r.symbol);
    std::stable_sort(free.begin(), free.end(),
                     [](const SymbolChoice& a, const SymbolChoice& b) { return a.lum < b.lum; });
    std::size_t next = 0;
    for (SymbolRecord& r : recs)
        if (!r.fixed) r.symbol = free[next++];

    bool changed = false;
    {
        GlobalLockGuard<KEYENTRY> key(h->hKey);
        for (const SymbolRecord& r : recs) {
            KEYENTRY& e = key[std::size_t(r.entry)];
            if (SameSymbol(r.symbol, e)) continue;
            e.wSym = r.symbol.sym;
            e.SymStyle = r.symbol.style;
            e.crSymNo = r.symbol.colour;
            changed = true;
        }
    }
    if (changed || mode == kMatchSymDefault) {
        const KeyViewHooks& hooks = GetKeyViewHooks();
        if (hooks.markModified) hooks.markModified();
        if (hooks.keyChanged) hooks.keyChanged(false);
        if (hooks.chartChanged) hooks.chartChanged();
        return 1;
    }
    return 0;
}
