// The program's commands: their numbers, menu texts, menus, keyboard accelerators, and whether the
// code that carries each out exists yet.
//
// Every menu, accelerator and tool command is a number. The windowing layer turns the menu data
// below into its menus and sends the numbers back to the dispatcher. A command whose feature is not
// built yet stays in the menu, disabled: it never runs a stand-in action.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

// What a command needs to exist in the program. Later work flips the flag in kFeatureBuilt.
enum class Feature : std::uint8_t {
    Shell,       // start-up, files list, captions, auto-save, the main window itself
    Settings,    // preference pages over the settings store
    ChartModel,  // chart information and attributes
    ChartFile,   // open, save, revert
    Palette,     // palette files
    Key,         // key entries, symbols, thread brands
    Import,      // pictures attached to a chart
    Conversion,  // photo conversion
    Stitches,    // brush and eraser sizes
    Undo,        // undo and redo
    Resize,      // chart size
    Transforms,  // flips, mirrors, rotations, rows and columns, selection and the clipboard
    Tools,       // choosing a tool and the mouse protocol of the edit window
    View,        // view sizes, zoom, rulers, cursor position
    Painting,    // view types, grid display, markings, key window drawing
    Printing,    // chart pages, key sheets, printer and page set-up
    Export,      // pictures and documents
    Help,        // help files and help mode
    Gallery,     // the gallery slide show
    Programs,    // external helper programs (clipboard viewer, calculators)
    Diagnostics, // system information and system test
    Languages,   // language libraries other than English
    Count
};

// Whether the feature is built; one line per feature.
struct FeatureState {
    Feature feature;
    bool built;
};
inline constexpr FeatureState kFeatureBuilt[] = {
    {Feature::Shell, true},      {Feature::Settings, true},   {Feature::ChartModel, true},
    {Feature::ChartFile, true},  {Feature::Palette, true},    {Feature::Key, true},
    {Feature::Import, true},     {Feature::Conversion, true}, {Feature::Stitches, true},
    {Feature::Undo, true},       {Feature::Resize, true},     {Feature::Transforms, false},
    {Feature::Tools, true},      {Feature::View, true},       {Feature::Painting, true},
    {Feature::Printing, false},  {Feature::Export, false},    {Feature::Help, false},
    {Feature::Gallery, false},   {Feature::Programs, false},  {Feature::Diagnostics, false},
    {Feature::Languages, false},
};
constexpr bool IsFeatureBuilt(Feature f) {
    for (const FeatureState& s : kFeatureBuilt)
        if (s.feature == f) return s.built;
    return false;
}

// When a command's menu item is offered: always, never, or only with an optional switch of the
// installation ("OPTIONS" in "TW_Extra.ini"). The command stays known to the dispatcher either way.
enum class Offer : std::uint8_t { Always, Never, NewTools, ExportSim, Scale, Scanner, StitchStyle };
// The optional switch behind an offer; nullptr for Always and Never.
const char* OfferSwitch(Offer offer);

struct CommandInfo {
    std::uint16_t id;
    Feature feature;
    Offer offer;
    bool needsChart;     // does nothing without a current chart
    std::uint16_t alias; // the command this one stands for (0: itself); it shares its text
    const char* english; // menu text when the language library has none ("" for alias-only commands)
};

std::span<const CommandInfo> CommandTable();
// The row of a command; nullptr for a number that is no command.
const CommandInfo* FindCommand(unsigned command);
// The command a number stands for (7502 is Open, 11 is Revert, 971 the clipboard viewer).
unsigned twCanonicalCommand(unsigned command);
// Known and its feature built.
bool IsCommandAvailable(unsigned command);

// ---- menus ------------------------------------------------------------------------------------

enum class MenuEntryKind : std::uint8_t { Command, Separator, Submenu };
struct MenuEntry {
    MenuEntryKind kind;
    std::uint16_t value; // command number, or the index of the submenu in MenuList()
};
struct MenuDef {
    const char* english; // title
    std::span<const MenuEntry> entries;
};
// Every menu; the first kTopMenus are the menu bar, in order, the rest are submenus.
std::span<const MenuDef> MenuList();
constexpr std::size_t kTopMenus = 9;

// The optional switches that remove menu items.
struct MenuOptions {
    bool newTools = false;
    bool exportSim = false;
    bool scale = false;
    bool scanner = false;
    bool stitchStyle = false;
};
// From the installation's optional switches.
MenuOptions ReadMenuOptions();
bool IsCommandOffered(unsigned command, const MenuOptions& options);

// One item of a built menu.
struct MenuItem {
    MenuEntryKind kind = MenuEntryKind::Command;
    unsigned command = 0;
    std::string text; // with '&' doubled where it must show; a tab and the shortcut after the text
    bool enabled = false;
    std::vector<MenuItem> children; // of a submenu
};

// The menu text of a command with its shortcut after a tab; false for a number without a text.
// Fits the undo layer's MenuItemTextFn.
bool twGetMenuItemText(unsigned command, std::string& text);
std::string MenuTitleText(std::size_t menuIndex);

// Builds the main menu: the items not offered are removed (with separators left doubled or at an
// end), the recent-file items 21 to 25 take `recentTexts` (empty ones are left out), and an item is
// enabled when its command is available and, for commands that need one, a chart is current.
std::vector<MenuItem> twGetMainMenu(const MenuOptions& options, const std::vector<std::string>& recentTexts,
                                    bool chartOpen);

// ---- accelerators -----------------------------------------------------------------------------

struct Accelerator {
    char key;  // the character typed (a letter in upper case for Ctrl combinations)
    bool ctrl; // typed with Ctrl held
    std::uint16_t command;
    const char* shown; // the shortcut as the menu shows it
};
std::span<const Accelerator> AcceleratorTable();

// Leaving help mode is an action of its own, not a command.
constexpr unsigned kLeaveHelpMode = 0xFFFF;
// The command of a typed character: `ch` as delivered (Ctrl+letter may arrive as the control
// character 1–26), whether Ctrl was held, and the state that changes Esc. 0 when none applies,
// and always 0 during a drag.
unsigned twProcessAccelerators(int ch, bool ctrl, bool dragging, bool helpMode, bool hasSelection);

// Keys that are not characters.
enum class SpecialKey : std::uint8_t { F1, Delete };
// F1 gives 1002 (Ctrl+F1 1004); Ctrl+Delete with a selection 133; otherwise 0.
unsigned KeyDownCommand(SpecialKey key, bool ctrl, bool hasSelection);
