#include "resources/library.h"

#include <array>

#include "platform/messages.h"
#include "platform/paths.h"
#include "resources/archive.h"

namespace {

constexpr std::size_t kLibs = static_cast<std::size_t>(ResLib::Count);
std::array<mqr::Archive, kLibs> g_libs;
std::array<bool, kLibs> g_tried{};
std::string g_lastError;
int g_language = 1;
int g_displayBits = 32;
bool g_mouseSwapped = false;

mqr::Archive& Lib(ResLib lib) {
    return g_libs[static_cast<std::size_t>(lib)];
}

bool OpenLib(ResLib lib, bool report) {
    auto i = static_cast<std::size_t>(lib);
    g_tried[i] = true;
    std::string path = PathJoin(twGetDataDir(), ResLibFileName(lib, g_language));
    if (g_libs[i].Open(path)) return true;
    g_lastError = path + ": " + mqr::OpenErrorText(g_libs[i].error());
    if (report) {
        twMessageBox(nullptr,
                     "The resource library " + ResLibFileName(lib, g_language) + " could not be loaded.\n\n" +
                         g_lastError,
                     MB_OK | MB_ICONERROR);
    }
    return false;
}

// Libraries opened on first use are tried once.
mqr::Archive* OnDemand(ResLib lib) {
    auto i = static_cast<std::size_t>(lib);
    if (!g_libs[i].IsOpen() && !g_tried[i]) OpenLib(lib, true);
    return g_libs[i].IsOpen() ? &g_libs[i] : nullptr;
}

bool LoadStringFor(unsigned id, std::string& out) {
    return TW_LoadString(id, out) > 0;
}

bool FindBitmap(const mqr::Archive& lib, const std::string& name, ResBitmap* out) {
    std::size_t size;
    const std::uint8_t* p = lib.Find(kResBitmap, name, &size);
    return p && ParseResBitmap(p, size, out);
}

} // namespace

std::string ResLibFileName(ResLib lib, int language) {
    switch (lib) {
    case ResLib::Language:
        return "TW_Lan_" + std::to_string(language) + ".mqr";
    case ResLib::BaseLanguage:
        return "TW_Lan_1.mqr";
    case ResLib::Threads:
        return "TW_Thr32.mqr";
    case ResLib::Symbols:
        return "TW_Sym32.mqr";
    case ResLib::Tools:
        return "TW_Tls32.mqr";
    case ResLib::Bitmaps:
        return "TW_Bmp32.mqr";
    case ResLib::Simulation:
        return "TW_Sim32.mqr";
    default:
        return "TW_Clr32.mqr";
    }
}

bool TW_LoadLanguageLibraries(int language) {
    g_language = language > 0 ? language : 1;
    bool base = OpenLib(ResLib::BaseLanguage, false);
    bool chosen = g_language != 1 && OpenLib(ResLib::Language, false);
    if (!base && !chosen) return false;
    SetStringLoader(LoadStringFor);
    return true;
}

void TW_LoadStartupLibraries() {
    for (ResLib lib : {ResLib::Threads, ResLib::Symbols, ResLib::Tools}) OpenLib(lib, true);
}

void TW_FreeLibraries() {
    for (auto& lib : g_libs) lib = mqr::Archive{};
    g_tried.fill(false);
    g_lastError.clear();
    SetStringLoader(nullptr);
}

bool TW_IsLibraryLoaded(ResLib lib) {
    return Lib(lib).IsOpen();
}
std::string TW_LastLibraryError() {
    return g_lastError;
}

std::size_t TW_LoadString(unsigned id, std::string& text) {
    text.clear();
    std::size_t size = 0;
    const std::uint8_t* p = Lib(ResLib::Language).Find(kResString, mqr::Id(id), &size);
    if (!p) p = Lib(ResLib::BaseLanguage).Find(kResString, mqr::Id(id), &size);
    if (!p) return 0;
    if (size > kMaxStringChars) {
        size = kMaxStringChars;
        while (size > 0 && (p[size] & 0xC0) == 0x80) --size; // not inside a UTF-8 character
    }
    text.assign(reinterpret_cast<const char*>(p), size);
    return text.size();
}

bool TW_LoadMenu(const std::string& name, std::string& text) {
    std::size_t size = 0;
    const std::uint8_t* p = Lib(ResLib::Language).Find(kResMenu, name, &size);
    if (!p) p = Lib(ResLib::BaseLanguage).Find(kResMenu, name, &size);
    if (!p) return false;
    text.assign(reinterpret_cast<const char*>(p), size);
    return true;
}

bool TW_LoadBitmap(const std::string& name, ResBitmap* out) {
    *out = ResBitmap{};
    if (name.empty()) {
        MB_Error(141);
        return false;
    }
    mqr::Archive* lib = OnDemand(ResLib::Bitmaps);
    if (!lib) {
        MB_Error(142);
        return false;
    }
    const bool colour = g_displayBits >= 16;
    struct Try {
        std::string name;
        bool when;
    };
    const Try tries[] = {
        {"TPS_" + name, colour},
        {"PS_" + name, true},
        {"LTC_" + name, g_mouseSwapped && colour},
        {"L_" + name, g_mouseSwapped},
        {"TC_" + name + "_Corvane", colour},
        {"TC_" + name, colour},
        {name, true},
    };
    for (const Try& t : tries)
        if (t.when && FindBitmap(*lib, t.name, out)) return true;
    MB_Error(143);
    return false;
}

bool TW_LoadSimBmp(const std::string& name, ResBitmap* out) {
    *out = ResBitmap{};
    mqr::Archive* lib = OnDemand(ResLib::Simulation);
    if (lib && ((g_displayBits >= 16 && FindBitmap(*lib, "TC_" + name, out)) || FindBitmap(*lib, name, out)))
        return true;
    MB_Error(149);
    return false;
}

bool TW_LoadCursor(unsigned number, ResBitmap* out, int* hotX, int* hotY) {
    *out = ResBitmap{};
    const mqr::Archive& lib = Lib(ResLib::Tools);
    for (unsigned n : {g_mouseSwapped ? number + 500 : number, number}) {
        std::size_t size;
        const std::uint8_t* p = lib.Find(kResCursor, mqr::Id(n), &size);
        // A cursor is its hot spot (two uint16) and its picture.
        if (p && size >= 4 && ParseResBitmap(p + 4, size - 4, out)) {
            *hotX = p[0] | p[1] << 8;
            *hotY = p[2] | p[3] << 8;
            return true;
        }
    }
    MB_Error(144);
    return false;
}

bool TW_LoadSymbolBitmap(unsigned symbol, ResBitmap* out) {
    return FindBitmap(Lib(ResLib::Symbols), mqr::Id(symbol), out);
}

bool TW_LoadSymbolShape(unsigned symbol, std::string& text) {
    std::size_t size;
    const std::uint8_t* p = Lib(ResLib::Symbols).Find(kResSymbol, mqr::Id(symbol), &size);
    if (!p) return false;
    text.assign(reinterpret_cast<const char*>(p), size);
    return true;
}

const std::uint8_t* TW_FindThreadRange(unsigned brandName, unsigned type, std::size_t* size) {
    return Lib(ResLib::Threads).Find(mqr::Id(1000 + type), mqr::Id(brandName), size);
}

const std::uint8_t* TW_FindCmykTable(const char* kind, unsigned number) {
    mqr::Archive* lib = OnDemand(ResLib::Colours);
    if (!lib) return nullptr;
    std::size_t size;
    const std::uint8_t* p = lib->Find(kind, mqr::Id(number), &size);
    return p && size == kCmykTableBytes ? p : nullptr;
}

std::vector<std::pair<std::string, std::string>> TW_ListResources(ResLib lib) {
    return Lib(lib).Entries();
}

void TW_SetDisplayBits(int bits) {
    g_displayBits = bits;
}
void TW_SetMouseSwapped(bool swapped) {
    g_mouseSwapped = swapped;
}
