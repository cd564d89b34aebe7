// The desktop program's command line: a chart path, or one of the switches "/o/" + path, "/n",
// "/p", "/t", "/g", "/h" + hand-over name.
//
// A switch is a slash and one letter, alone or (for the switches above) followed by a blank; "/o/"
// takes its path right after the second slash. So an absolute path such as "/home/ann/cat.mqa" or
// "/a b/cat.mqa" is a path and never a switch.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "chart/records.h"
#include "platform/ui.h"

enum class CommandLineKind {
    None,          // empty: nothing to do
    OpenChart,     // a path, or "/o/" + path
    HandOver,      // "/h": a chart handed over by another instance
    NewChart,      // "/n"
    NewFromPhoto,  // "/p"
    NewForTracing, // "/t"
    Ignored,       // "/g" and unknown switches
};

struct CommandLine {
    CommandLineKind kind = CommandLineKind::None;
    std::string path;       // the chart path, or the hand-over name
    bool viaSwitch = false; // the path came with "/o/"
};

// One command-line string: surrounding blanks and quotes are removed.
CommandLine ParseCommandLine(const std::string& line);
// The program's arguments: "/h" and "/o/" may take their operand as the next argument; otherwise
// the arguments joined by blanks are the line (an unquoted path with blanks arrives in pieces).
CommandLine ParseCommandArgs(const std::vector<std::string>& args);

// The command a switch posts (1, 200, 202); 0 for the others.
unsigned CommandLinePostedCommand(const CommandLine& cl);

// What OpenCommandLineFile needs from the windows above.
struct CommandLineHooks {
    // Another instance has this chart open.
    std::function<bool(const std::string& path)> isOpenElsewhere;
    // Posts a menu command to the main window.
    std::function<void(unsigned command)> postCommand;
    // Takes over a handed-over chart: its handle (0 when it cannot) and path.
    std::function<HTWC(const std::string& name, std::string* path)> takeHandOver;
};

// Carries out the command line. A chart that is read becomes current (under a new untitled name
// when another instance has it open; a plain path first asks 4197 with the "MDIVersion" switch on,
// and Cancel drops it), then ChartOpened follows. Returns 1 when a chart became current or a
// command was posted.
int OpenCommandLineFile(HWND owner, const CommandLine& cl, bool separateInstances,
                        const CommandLineHooks& hooks);
