#include "app/command_line.h"

#include <cctype>
#include <string_view>

#include "app/shell.h"
#include "chart/current.h"
#include "chart/document.h"

namespace {

constexpr unsigned kCmdNew = 1;
constexpr unsigned kCmdPhoto = 200;
constexpr unsigned kCmdTrace = 202;
constexpr const char* kBlanks = " \t\r\n";

std::string Trim(const std::string& s) {
    const std::size_t b = s.find_first_not_of(kBlanks);
    if (b == std::string::npos) return {};
    return s.substr(b, s.find_last_not_of(kBlanks) - b + 1);
}

std::string Unquote(const std::string& s) {
    if (s.size() >= 2 && s.front() == '"' && s.back() == '"') return s.substr(1, s.size() - 2);
    return s;
}

// "/x" alone, a known switch followed by a blank, or "/o/…". An unknown letter with more after a
// blank is a path ("/a b/cat.mqa").
bool IsSwitch(const std::string& s) {
    if (s.size() < 2 || s[0] != '/' || !std::isalpha(static_cast<unsigned char>(s[1]))) return false;
    const char letter = static_cast<char>(std::tolower(static_cast<unsigned char>(s[1])));
    if (s.size() == 2) return true;
    if (s[2] == ' ' || s[2] == '\t') return std::string_view("ghnpt").find(letter) != std::string_view::npos;
    return letter == 'o' && s[2] == '/';
}

CommandLine Open(const std::string& path, bool viaSwitch) {
    CommandLine cl;
    if (path.empty()) {
        cl.kind = viaSwitch ? CommandLineKind::Ignored : CommandLineKind::None;
        return cl;
    }
    cl.kind = CommandLineKind::OpenChart;
    cl.path = path;
    cl.viaSwitch = viaSwitch;
    return cl;
}

CommandLine ParseSwitch(const std::string& s) {
    CommandLine cl;
    const char letter = static_cast<char>(std::tolower(static_cast<unsigned char>(s[1])));
    const std::string rest = s.size() > 2 ? s.substr(3) : std::string();
    switch (letter) {
    case 'o':
        if (s.size() > 2 && s[2] == '/') return Open(Unquote(Trim(rest)), true);
        cl.kind = CommandLineKind::Ignored;
        break;
    case 'h':
        cl.kind = CommandLineKind::HandOver;
        cl.path = Unquote(Trim(rest));
        break;
    case 'n':
        cl.kind = CommandLineKind::NewChart;
        break;
    case 'p':
        cl.kind = CommandLineKind::NewFromPhoto;
        break;
    case 't':
        cl.kind = CommandLineKind::NewForTracing;
        break;
    default:
        cl.kind = CommandLineKind::Ignored;
        break;
    }
    return cl;
}

} // namespace

CommandLine ParseCommandLine(const std::string& line) {
    std::string s = Unquote(Trim(line));
    if (s.empty()) return {};
    if (IsSwitch(s)) return ParseSwitch(s);
    return Open(s, false);
}

CommandLine ParseCommandArgs(const std::vector<std::string>& args) {
    if (args.empty()) return {};
    const std::string& first = args[0];
    if (args.size() == 1) {
        // One argument is exactly what the caller meant: no blanks or quotes to take off.
        if (first.size() > 3 && first.compare(0, 3, "/o/") == 0) return Open(first.substr(3), true);
        if (IsSwitch(first)) return ParseSwitch(first);
        return Open(first, false);
    }
    if (first == "/h" || first == "/H") {
        CommandLine cl;
        cl.kind = CommandLineKind::HandOver;
        cl.path = args[1];
        return cl;
    }
    std::string line = first;
    for (std::size_t i = 1; i < args.size(); ++i) line += " " + args[i];
    if (first == "/o/") return Open(line.substr(4), true);
    return ParseCommandLine(line);
}

unsigned CommandLinePostedCommand(const CommandLine& cl) {
    switch (cl.kind) {
    case CommandLineKind::NewChart:
        return kCmdNew;
    case CommandLineKind::NewFromPhoto:
        return kCmdPhoto;
    case CommandLineKind::NewForTracing:
        return kCmdTrace;
    default:
        return 0;
    }
}

int OpenCommandLineFile(HWND owner, const CommandLine& cl, bool separateInstances,
                        const CommandLineHooks& hooks) {
    switch (cl.kind) {
    case CommandLineKind::None:
    case CommandLineKind::Ignored:
        return 0;
    case CommandLineKind::NewChart:
    case CommandLineKind::NewFromPhoto:
    case CommandLineKind::NewForTracing:
        if (!hooks.postCommand) return 0;
        hooks.postCommand(CommandLinePostedCommand(cl));
        return 1;
    case CommandLineKind::HandOver: {
        if (!hooks.takeHandOver) return 0;
        std::string path;
        HTWC h = hooks.takeHandOver(cl.path, &path);
        if (!h || !twSelectTwc(h, path)) return 0;
        ChartOpened();
        return 1;
    }
    case CommandLineKind::OpenChart:
        break;
    }
    HTWC h = ReadChartFile_(owner, cl.path);
    if (!h) return 0;
    const bool elsewhere = hooks.isOpenElsewhere && hooks.isOpenElsewhere(cl.path);
    if (!cl.viaSwitch && !CheckFileIsNotOpen(owner, cl.path, separateInstances, elsewhere)) {
        twFreeHTwc(&h);
        return 0;
    }
    if (!twSelectTwc(h, elsewhere ? std::string() : cl.path)) return 0;
    ChartOpened();
    return 1;
}
