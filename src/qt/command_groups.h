// Groups of commands carried out outside the main window's own switch: the photo commands and the
// key commands. The main window asks each group whether it carries a command out, whether the
// command may run now and, when it may, hands it over.
#pragma once

class MainWindow;

struct CommandGroup {
    // Whether the group carries out this (canonical) command.
    bool (*handles)(unsigned command) = nullptr;
    // Whether it may run now; the main window has already checked that a chart is current when
    // the command needs one.
    bool (*enabled)(unsigned command) = nullptr;
    // Carries it out. The group refreshes what it changed through the core's hooks.
    void (*run)(MainWindow& window, unsigned command) = nullptr;
};

// Photo commands: 200, 201, 203, 204, 232, 241, 253 (qt/photo_commands.cpp).
const CommandGroup& PhotoCommandGroup();
// Key commands of the Key menu (qt/key_commands.cpp).
const CommandGroup& KeyCommandGroup();
// Tool choice and brush sizes: 7001-7151, 801, 981-998, 1222, 1223 (qt/tool_commands.cpp).
const CommandGroup& ToolCommandGroup();
// View types, grid display and accents, markings, chart view options (qt/view_commands.cpp).
const CommandGroup& ViewCommandGroup();
