// The default palette of new charts and the palette question of the new-chart command.
#include "chart/chartfile.h"
#include "platform/file.h"
#include "platform/ini.h"
#include "platform/messages.h"
#include "platform/paths.h"
#include "platform/settings.h"
#include "threads/key.h"
#include "threads/palette.h"
#include "threads/palette_ask.h"
#include "threads/thread_lib.h"

namespace {

NewPalDialogFn g_newPalDialog = nullptr;

// An installation default: TW_Extra.ini beside the user's settings, else in the data directory;
// -1 counts as missing, as it does for the other installation defaults.
int ExtraDefault(const char* key) {
    if (IniRead(kExtraIni, kDefaultsSection, key)) {
        const long n = GetIniInt(kExtraIni, kDefaultsSection, key, 0);
        if (n != -1) return static_cast<int>(n);
    }
    const std::string dataDir = twGetDataDir();
    if (dataDir.empty()) return 0;
    const long n = GetIniInt(PathJoin(dataDir, kExtraIni), kDefaultsSection, key, 0);
    return n == -1 ? 0 : static_cast<int>(n);
}

int StandardMatched(MEMPAL* pal, int type, int brand) {
    if (!GetStdMemPal(pal)) return 0;
    MatchMemPal(pal, type, brand);
    ReduceMemPal(pal, true);
    return 1;
}

int RangePalette(MEMPAL* pal, int type, int brand) {
    if (LoadThreadRangePlt(pal, type, brand)) return 1;
    twFreeMemPal(pal);
    return 0;
}

int FallbackPalette(MEMPAL* pal) {
    const int brand = ExtraDefault("Pal Brand");
    const int type = ExtraDefault("Pal Type");
    if (brand && type && RangePalette(pal, type, brand)) return 1;
    return GetStdMemPal(pal);
}

// Reads a palette file, reporting a failure; 1 on success.
int ReadReported(HWND owner, const std::string& path, MEMPAL* pal) {
    const int result = twReadPltFile(path, pal);
    if (result == kReadOk) return 1;
    twMsgPltReadError(owner, result, path);
    return 0;
}

bool IsOffered(const NewPalChoice& c) {
    switch (c.source) {
    case kNewPalStandard:
    case kNewPalRange:
    case kNewPalFile:
        return true;
    case kNewPalCurrent:
        return c.currentOffered;
    case kNewPalDefault:
        return c.defaultOffered;
    default:
        return false;
    }
}

// The default palette file reader the key uses: silent, since the key falls back to the standard
// palette.
int ReadPaletteForKey(HWND, const std::string& path, MEMPAL* pal) {
    return twReadPltFile(path, pal) == kReadOk ? 1 : 0;
}

} // namespace

int twGetDefaultPlt(MEMPAL* pal) {
    *pal = MEMPAL{};
    const int type = twGetDefaultThreadType();
    const int brand = twGetDefaultThreadBrand();
    switch (twGetDefaultPalette()) {
    case 1: {
        const std::string path = GetDefaultPltPath();
        if (!path.empty() && twReadPltFile(path, pal) == kReadOk) return 1;
        break;
    }
    case 3:
        return StandardMatched(pal, type, brand);
    case 4:
        if (RangePalette(pal, type, brand)) return 1;
        break;
    default:
        break;
    }
    return FallbackPalette(pal);
}

void InstallDefaultPalette() {
    SetDefaultPaletteProvider(twGetDefaultPlt);
    SetKeyPaletteReader(ReadPaletteForKey);
}

NewPalChoice GetNewPalQuestion() {
    NewPalChoice q;
    q.brand = twGetDefaultThreadBrand();
    q.type = twGetDefaultThreadType();
    q.currentCount = GetCurrentPaletteInfo(&q.currentBrand, &q.currentType);
    q.currentOffered = q.currentCount > 0;
    const int setting = twGetDefaultPalette();
    const std::string defaultPath = setting == 1 ? GetDefaultPltPath() : std::string();
    if (!defaultPath.empty()) {
        q.defaultOffered = true;
        MEMPAL pal{};
        if (twReadPltFile(defaultPath, &pal) == kReadOk)
            q.defaultCount = GetPaletteInfo(&pal, &q.defaultBrand, &q.defaultType);
        twFreeMemPal(&pal);
    }
    if (setting == 1 && q.defaultOffered)
        q.source = kNewPalDefault;
    else if (setting == 2 && q.currentOffered)
        q.source = kNewPalCurrent;
    else if (setting == 4)
        q.source = kNewPalRange;
    else
        q.source = kNewPalStandard;
    return q;
}

int GetNewPltFromChoice(HWND owner, const NewPalChoice& choice, MEMPAL* pal) {
    *pal = MEMPAL{};
    switch (choice.source) {
    case kNewPalStandard:
        return StandardMatched(pal, choice.type, choice.brand);
    case kNewPalRange:
        return RangePalette(pal, choice.type, choice.brand);
    case kNewPalFile: {
        std::string path;
        if (!Ui().ChooseFile(owner, false, "Open Palette", kPaletteFilter, "", path)) return 0;
        return ReadReported(owner, path, pal);
    }
    case kNewPalCurrent:
        return twGetCurrentPlt(pal);
    case kNewPalDefault: {
        const std::string path = GetDefaultPltPath();
        return ReadReported(owner, path.empty() ? twConfigPath(kDefaultPltName) : path, pal);
    }
    default:
        MB_Error(312);
        return 0;
    }
}

int twAskNewPlt(HWND owner, MEMPAL* pal) {
    *pal = MEMPAL{};
    NewPalChoice choice = GetNewPalQuestion();
    const bool chosen = g_newPalDialog ? g_newPalDialog(owner, &choice) : AskNewPalText(owner, &choice);
    if (!chosen) return 0;
    if (!IsOffered(choice)) {
        MB_Error(311);
        return 0;
    }
    SetDefaultInt("NewPal Source", choice.source);
    return GetNewPltFromChoice(owner, choice, pal);
}

void SetNewPalDialog(NewPalDialogFn fn) {
    g_newPalDialog = fn;
}
