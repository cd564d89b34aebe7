#include "app/palette_cli.h"

#include <cstdio>
#include <filesystem>

#include "chart/chartfile.h"
#include "chart/current.h"
#include "platform/ui.h"
#include "threads/key.h"
#include "threads/palette.h"

namespace {

constexpr int kExitWriteFailed = 2;
constexpr int kExitReadBase = 10;

// Reads a chart; on failure prints the reader's message and returns the exit code.
int ReadChartForCommand(const std::string& path, HTWC* out) {
    const int result = twReadTWCFile(kNoWindowOwner, path, out, 0);
    if (result == kReadOk) return 0;
    if (ReadResultMessageId(result)) twMsgReadError(kNoWindowOwner, result, path);
    if (result == kReadPartial) return 0;
    if (!ReadResultMessageId(result))
        std::fprintf(stderr, "%s: %s is not a chart file.\n", kProgramName, path.c_str());
    return kExitReadBase + result;
}

int ReadPaletteForCommand(const std::string& path, MEMPAL* pal) {
    const int result = twReadPltFile(path, pal);
    if (result == kReadOk) return 0;
    if (PltReadResultMessageId(result))
        twMsgPltReadError(kNoWindowOwner, result, path);
    else if (result == kReadBadCount)
        std::fprintf(stderr, "%s: %s has no entry count; it is cut short.\n", kProgramName, path.c_str());
    else
        std::fprintf(stderr, "%s: %s is not a palette file.\n", kProgramName, path.c_str());
    return kExitReadBase + result;
}

// A relative name such as "Untitled.mqa" must not pass for an untitled chart.
std::string AbsolutePath(const std::string& path) {
    std::error_code ec;
    std::filesystem::path p = std::filesystem::absolute(path, ec);
    return ec ? path : p.string();
}

} // namespace

int CmdPaletteSave(const std::string& chartPath, const std::string& paletteOut) {
    HTWC h = 0;
    if (int code = ReadChartForCommand(chartPath, &h)) return code;
    int ok;
    {
        GlobalLockGuard<const TWCHEADER> p(h);
        ok = WritePlt(kNoWindowOwner, p.get(), paletteOut);
    }
    twFreeHTwc(&h);
    return ok ? 0 : kExitWriteFailed;
}

int CmdPaletteAdd(const std::string& palettePath, const std::string& chartPath) {
    HTWC h = 0;
    if (int code = ReadChartForCommand(chartPath, &h)) return code;
    MEMPAL pal{};
    if (int code = ReadPaletteForCommand(palettePath, &pal)) {
        twFreeHTwc(&h);
        return code;
    }
    const int offered = pal.nColors;
    // The chart becomes current as it is: the user's display settings are not put into it.
    if (!twSwapTwc(h)) {
        twFreeMemPal(&pal);
        return kExitReadBase + kReadNoMemory;
    }
    bChartSelected = true;
    szChartPath = AbsolutePath(chartPath);
    int code = 0;
    const int added = AddPltToKey(kNoWindowOwner, &Options, &pal, palettePath);
    if (added < 0) {
        code = kExitReadBase + kReadNoMemory;
    } else {
        std::printf("Added %d of %d palette entries; the key holds %d.\n", added, offered,
                    GetKeyCount(&Options));
        if (!WriteChartFile(kNoWindowOwner, &Options, false)) code = kExitWriteFailed;
    }
    twResetCurrentChart();
    ResetKeyChoice();
    return code;
}
