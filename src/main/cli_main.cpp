// marquetrine-cli: the chart tools without windows.
#include <cstdio>
#include <string>

#include <CLI/CLI.hpp>

#include "app/chart_info.h"
#include "app/convert_cli.h"
#include "app/palette_cli.h"
#include "app/thread_list.h"
#include "chart/chartfile.h"
#include "chart/document.h"
#include "platform/console_ui.h"
#include "platform/messages.h"
#include "platform/settings.h"
#include "platform/string_ids.h"
#include "qt/imagelib_qt.h"
#include "resources/library.h"
#include "threads/palette.h"

namespace {

// Exit codes beyond the reader's 10 + result.
constexpr int kExitUsage = 1;
constexpr int kExitWriteFailed = 2;
constexpr int kExitNoLanguage = 3;

double FileVersionOf(const std::string& path) {
    HFILE f = _lopen(path, OF_READ);
    if (f == HFILE_ERROR) return 0;
    double version = 0;
    int status = 0;
    GetChartFileVersion(f, &version, &status);
    _lclose(f);
    return version;
}

// Reads a chart for a command; prints the reader's message and returns the exit code on failure.
int ReadChart(const std::string& path, HTWC* out) {
    int result = twReadTWCFile(kNoWindowOwner, path, out, 0);
    if (result == kReadOk) return 0;
    if (result == kReadPartial) {
        twMsgReadError(kNoWindowOwner, result, path);
        return 0;
    }
    if (ReadResultMessageId(result))
        twMsgReadError(kNoWindowOwner, result, path);
    else
        std::fprintf(stderr, "%s: %s is not a chart file.\n", kProgramName, path.c_str());
    return 10 + result;
}

int CmdNew(const std::string& out, int width, int height) {
    if (width > kMaxChartSide) {
        twMessageBoxNum(nullptr, IDS_CHART_TOO_WIDE, MB_OK | MB_ICONWARNING, {Arg(kMaxChartSide)});
        return kExitUsage;
    }
    if (height > kMaxChartSide) {
        twMessageBoxNum(nullptr, IDS_CHART_TOO_HIGH, MB_OK | MB_ICONWARNING, {Arg(kMaxChartSide)});
        return kExitUsage;
    }
    HTWC h = twNewHTWC();
    if (!h) {
        std::fprintf(stderr, "%s: not enough memory for a new chart.\n", kProgramName);
        return kExitWriteFailed;
    }
    int ok = 1;
    {
        GlobalLockGuard<TWCHEADER> p(h);
        if (width > 0 || height > 0) {
            TWCSIZE size{static_cast<std::uint16_t>(width > 0 ? width : p->wWidth),
                         static_cast<std::uint16_t>(height > 0 ? height : p->wHeight), p->wCountRatioID,
                         p->fCountX, p->fCountY};
            if (!twSetTwcSize(p.get(), &size)) {
                std::fprintf(stderr, "%s: not enough memory for a chart of that size.\n", kProgramName);
                ok = 0;
            }
        }
        if (ok) ok = twWriteTWC(kNoWindowOwner, p.get(), out);
    }
    twFreeHTwc(&h);
    return ok ? 0 : kExitWriteFailed;
}

int CmdInfo(const std::string& path, bool asJson) {
    HTWC h = 0;
    if (int code = ReadChart(path, &h)) return code;
    double version = FileVersionOf(path);
    {
        GlobalLockGuard<const TWCHEADER> p(h);
        if (asJson)
            std::puts(ChartToJson(p.get(), version)
                          .dump(2, ' ', false, nlohmann::json::error_handler_t::replace)
                          .c_str());
        else
            std::fputs(ChartToText(p.get(), version).c_str(), stdout);
    }
    twFreeHTwc(&h);
    return 0;
}

int CmdResave(const std::string& in, const std::string& out) {
    HTWC h = 0;
    if (int code = ReadChart(in, &h)) return code;
    int ok;
    {
        GlobalLockGuard<const TWCHEADER> p(h);
        ok = twWriteTWC(kNoWindowOwner, p.get(), out);
    }
    twFreeHTwc(&h);
    return ok ? 0 : kExitWriteFailed;
}

int CmdThreads(const std::string& brandText, const std::string& typeText, bool asJson) {
    unsigned brand = 0, type = 0;
    if (!brandText.empty() && !ParseThreadBrand(brandText, &brand)) {
        std::fprintf(stderr, "%s: there is no thread brand \"%s\".\n", kProgramName, brandText.c_str());
        return kExitUsage;
    }
    if (!typeText.empty() && !ParseThreadType(typeText, &type)) {
        std::fprintf(stderr, "%s: there is no thread type \"%s\".\n", kProgramName, typeText.c_str());
        return kExitUsage;
    }
    auto print = [asJson](const nlohmann::json& j, const std::string& text) {
        if (asJson)
            std::puts(j.dump(2, ' ', false, nlohmann::json::error_handler_t::replace).c_str());
        else
            std::fputs(text.c_str(), stdout);
    };
    if (brand && type) {
        std::vector<ThreadRangeEntry> entries;
        if (!ReadThreadRangeEntries(brand, type, entries)) {
            std::fprintf(stderr, "%s: there is no thread range of brand %u type %u.\n", kProgramName, brand,
                         type);
            return kExitUsage;
        }
        print(ThreadRangeToJson(brand, type, entries), ThreadRangeToText(brand, type, entries));
        return 0;
    }
    std::vector<ThreadRangeSummary> ranges = ListThreadRangeSummaries(brand, type);
    if (ranges.empty() && (brand || type)) {
        std::fprintf(stderr, "%s: there is no thread range of %s %u.\n", kProgramName,
                     brand ? "brand" : "type", brand ? brand : type);
        return kExitUsage;
    }
    print(ThreadRangesToJson(ranges), ThreadRangesToText(ranges));
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    CLI::App app{
        "Marquetrine chart tools: make, describe and convert stitch charts without the desktop program."};
    app.require_subcommand(1);
    app.footer(
        "Exit codes: 0 success; 1 bad arguments; 2 the file could not be written; 3 the language library "
        "could not be loaded; 10 + n a chart could not be read (n: 2 cannot open, 3 not a chart, 5 damaged "
        "or cut short, 6 out of memory or unsupported, 8 made by a newer program).");
    bool yes = false;
    app.add_flag("--yes", yes, "Answer yes to every question");

    std::string newOut;
    int width = 0, height = 0;
    auto* cmdNew = app.add_subcommand("new", "Make a new empty chart with your default settings");
    cmdNew->add_option("-o,--output", newOut, "Chart file to write")->required();
    cmdNew->add_option("--width", width, "Width in cells (1 to 4000)")->check(CLI::Range(1, 1000000));
    cmdNew->add_option("--height", height, "Height in cells (1 to 4000)")->check(CLI::Range(1, 1000000));

    std::string infoPath;
    bool json = false;
    auto* cmdInfo = app.add_subcommand("info", "Describe a chart: header, key, lists and stitch counts");
    cmdInfo->add_option("file", infoPath, "Chart file")->required();
    cmdInfo->add_flag("--json", json, "Print one JSON object");

    std::string resaveIn, resaveOut;
    auto* cmdResave =
        app.add_subcommand("resave", "Read a chart of any readable version and write the current format");
    cmdResave->add_option("input", resaveIn, "Chart file to read")->required();
    cmdResave->add_option("-o,--output", resaveOut, "Chart file to write")->required();

    std::string threadsBrand, threadsType;
    bool threadsJson = false;
    auto* cmdThreads = app.add_subcommand(
        "threads", "List the thread ranges of the thread library, or the threads of one brand and type");
    cmdThreads->add_option("--brand", threadsBrand, "Brand code or word (for example 2 or DMC)");
    cmdThreads->add_option("--type", threadsType, "Type code or word (for example 1 or \"Stranded cotton\")");
    cmdThreads->add_flag("--json", threadsJson, "Print one JSON object");

    ConvertOptions conv;
    auto* cmdConvert = app.add_subcommand(
        "convert",
        "Turn a picture into a chart of real threads, as the photo wizard does, and print its key");
    cmdConvert->add_option("picture", conv.picture, "Picture file (PNG, JPEG, BMP, GIF, TIFF, ...)")
        ->required();
    cmdConvert->add_option("-o,--output", conv.output, "Chart file to write")->required();
    cmdConvert->add_option("--style", conv.style, "Conversion type: cross (default), tapestry or rug");
    cmdConvert->add_option("--brand", conv.brand, "Thread brand, code or word (default 2, DMC)");
    cmdConvert->add_option("--type", conv.type, "Thread type, code or word (default 1, stranded cotton)");
    auto* optColours = cmdConvert
                           ->add_option("--colours,--colors", conv.colours,
                                        "Number of colours (default 30; 0 with --reuse-key: the key's only)")
                           ->check(CLI::Range(0, 999));
    cmdConvert->add_option("--tone", conv.tone, "A monochrome chart: grey or warm")->excludes(optColours);
    cmdConvert->add_option("--reuse-key", conv.reuseKey,
                           "Chart whose key is used first, topped up from the range");
    auto* optSizeMode =
        cmdConvert
            ->add_option("--size-mode", conv.sizeMode,
                         "Chart size: 0..6 areas of 2380 to 152000 cells (default 3: 19000), 12 the "
                         "picture's printed size on the material, 13 one cell per pixel")
            ->check(CLI::IsMember({0, 1, 2, 3, 4, 5, 6, 11, 12, 13}));
    cmdConvert->add_option("--size", conv.size, "Chart size in cells, WIDTHxHEIGHT (size mode 11)")
        ->excludes(optSizeMode);
    cmdConvert->add_option("--count", conv.count, "Material count in cells per inch (default 14)")
        ->check(CLI::Range(0.5, 100.0));
    cmdConvert->add_option("--detail", conv.detail, "Design detail 0 (finest) to 5 (default 1)")
        ->check(CLI::Range(0, 5));
    cmdConvert->add_option("--flesh", conv.flesh, "Flesh tones 0 (off, default) to 6")
        ->check(CLI::Range(0, 6));
    cmdConvert->add_option("--flesh-detail", conv.fleshDetail, "Detail of flesh tones 0 to 5 (default 1)")
        ->check(CLI::Range(0, 5));
    cmdConvert->add_option("--background", conv.background,
                           "keep (default), white or black (leave cells of that colour empty), or corner "
                           "(the colour of the picture's top-left pixel)");
    cmdConvert->add_option("--png", conv.png, "Also write a preview picture, 8 x 8 pixels a cell");
    cmdConvert->footer(
        "Exit codes: 0 success; 1 bad arguments or a refused setting; 2 the chart or the preview could not "
        "be "
        "written; 3 the language library is missing; 4 the picture could not be read; 5 the picture could "
        "not be converted (too few threads, "
        "not enough memory); 6 cancelled; 10 + n the --reuse-key chart could not be read.");

    std::string paletteChart, paletteFile;
    auto* cmdPalette =
        app.add_subcommand("palette", "Save a chart's key as a palette file, or add a palette to a chart");
    cmdPalette->require_subcommand(1);
    cmdPalette->footer(
        "Exit codes: 0 success; 2 the file could not be written; 10 + n the chart or the palette "
        "could not be read (n: 1 no such palette file, 2 cannot open, 3 not a chart or not a palette, "
        "4 or 5 damaged or cut short, 6 out of memory or unsupported, 7 palette of a very early "
        "version, 8 made by a newer program).");
    auto* cmdPaletteSave =
        cmdPalette->add_subcommand("save", "Write the chart's key as a palette file (.plt)");
    cmdPaletteSave->add_option("chart", paletteChart, "Chart file")->required();
    cmdPaletteSave->add_option("-o,--output", paletteFile, "Palette file to write")->required();
    auto* cmdPaletteAdd = cmdPalette->add_subcommand(
        "add", "Add a palette's entries to a chart's key (up to 999) and save the chart");
    cmdPaletteAdd->add_option("palette", paletteFile, "Palette file (.plt)")->required();
    cmdPaletteAdd->add_option("chart", paletteChart, "Chart file, saved in place")->required();

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        int code = app.exit(e);
        return code == 0 ? 0 : kExitUsage;
    }
    ConsoleUiHost console(yes);
    SetUiHost(&console);
    if (!TW_LoadLanguageLibraries(static_cast<int>(GetDefaultInt("Language")))) {
        std::fprintf(stderr, "Can not load Language DLL.\n");
        SetUiHost(nullptr);
        return kExitNoLanguage;
    }
    TW_LoadStartupLibraries();
    InstallDefaultPalette();
    InstallQtImageLibrary();
    int code = kExitUsage;
    if (*cmdNew)
        code = CmdNew(newOut, width, height);
    else if (*cmdInfo)
        code = CmdInfo(infoPath, json);
    else if (*cmdResave)
        code = CmdResave(resaveIn, resaveOut);
    else if (*cmdConvert) {
        conv.assumeYes = yes;
        code = CmdConvert(conv);
    } else if (*cmdThreads)
        code = CmdThreads(threadsBrand, threadsType, threadsJson);
    else if (*cmdPaletteSave)
        code = CmdPaletteSave(paletteChart, paletteFile);
    else if (*cmdPaletteAdd)
        code = CmdPaletteAdd(paletteFile, paletteChart);
    TW_FreeLibraries();
    SetUiHost(nullptr);
    return code;
}
