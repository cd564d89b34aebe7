// marquetrine-cli: the chart tools without windows.
#include <cstdio>
#include <string>

#include <CLI/CLI.hpp>

#include "app/chart_info.h"
#include "chart/chartfile.h"
#include "chart/document.h"
#include "platform/console_ui.h"
#include "platform/messages.h"

namespace {

// Exit codes beyond the reader's 10 + result.
constexpr int kExitUsage = 1;
constexpr int kExitWriteFailed = 2;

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
        twMessageBoxNum(nullptr, 4491, MB_OK | MB_ICONWARNING, {Arg(kMaxChartSide)});
        return kExitUsage;
    }
    if (height > kMaxChartSide) {
        twMessageBoxNum(nullptr, 4492, MB_OK | MB_ICONWARNING, {Arg(kMaxChartSide)});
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

} // namespace

int main(int argc, char** argv) {
    CLI::App app{
        "Marquetrine chart tools: make, describe and convert stitch charts without the desktop program."};
    app.require_subcommand(1);
    app.footer(
        "Exit codes: 0 success; 1 bad arguments; 2 the file could not be written; 10 + n a chart could not "
        "be "
        "read (n: 2 cannot open, 3 not a chart, 5 damaged or cut short, 6 out of memory or unsupported, "
        "8 made by a newer program).");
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

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        int code = app.exit(e);
        return code == 0 ? 0 : kExitUsage;
    }
    ConsoleUiHost console(yes);
    SetUiHost(&console);
    int code = kExitUsage;
    if (*cmdNew)
        code = CmdNew(newOut, width, height);
    else if (*cmdInfo)
        code = CmdInfo(infoPath, json);
    else if (*cmdResave)
        code = CmdResave(resaveIn, resaveOut);
    SetUiHost(nullptr);
    return code;
}
