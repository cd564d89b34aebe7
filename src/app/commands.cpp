#include "app/commands.h"

#include <algorithm>
#include <cctype>

#include "platform/messages.h"
#include "platform/settings.h"
#include "platform/string_ids.h"

namespace {

using F = Feature;

constexpr CommandInfo C(std::uint16_t id, Feature f, bool chart, const char* text) {
    return {id, f, Offer::Always, chart, 0, text};
}
constexpr CommandInfo O(std::uint16_t id, Feature f, Offer offer, bool chart, const char* text) {
    return {id, f, offer, chart, 0, text};
}
// Another number for an existing command (accelerators, tool bar).
constexpr CommandInfo A(std::uint16_t id, Feature f, bool chart, std::uint16_t alias) {
    return {id, f, Offer::Always, chart, alias, ""};
}

// Sorted by number. Where a range of numbers carries a list of commands without fixing which is
// which, the numbers within the range are ours.
constexpr CommandInfo kCommands[] = {
    C(1, F::Shell, false, "New Chart..."),
    C(2, F::ChartFile, false, "Open..."),
    C(3, F::ChartFile, true, "Save"),
    C(4, F::ChartFile, true, "Save As..."),
    C(5, F::ChartModel, false, "Close"),
    A(6, F::ChartModel, false, 5),
    C(10, F::ChartFile, true, "Revert"),
    A(11, F::ChartFile, true, 10),
    C(12, F::ChartFile, true, "Revert to Last Save"),
    C(13, F::ChartFile, true, "Revert to Last Session"),
    C(21, F::Shell, false, ""),
    C(22, F::Shell, false, ""),
    C(23, F::Shell, false, ""),
    C(24, F::Shell, false, ""),
    C(25, F::Shell, false, ""),
    C(30, F::Shell, false, "Auto-save"),
    C(40, F::ChartModel, true, "Chart Information..."),
    C(50, F::Key, true, "Key Information..."),
    C(61, F::Settings, false, "Start-up and Saving..."),
    C(62, F::Settings, false, "Chart Size..."),
    C(63, F::Settings, false, "Palette..."),
    C(64, F::Settings, false, "Screen..."),
    C(65, F::Settings, false, "Printing..."),
    C(66, F::Settings, false, "Warnings..."),
    C(67, F::Settings, false, "Tools..."),
    C(68, F::Settings, false, "Undo..."),
    C(69, F::Settings, false, "File Attributes..."),
    O(71, F::Settings, Offer::Scanner, false, "Scanner Source..."),
    C(72, F::Settings, false, "Grid..."),
    C(73, F::Settings, false, "Grid Marks..."),
    C(74, F::Settings, false, "Shop Details..."),
    C(75, F::Settings, false, "Symbol Options..."),
    C(76, F::Settings, false, "Symbols on Colour..."),
    C(77, F::Settings, false, "Folders..."),
    C(78, F::Settings, false, "Text..."),
    C(79, F::Settings, false, "Stamp Stitch Options..."),
    O(80, F::Settings, Offer::Never, false, "More Preferences..."),
    C(81, F::Settings, false, "Key Sheet..."),
    C(82, F::Settings, false, "Strands and Skeins..."),
    C(83, F::Settings, false, "Printer Memory..."),
    C(84, F::Settings, false, "Stitch Outlines..."),
    C(85, F::ChartModel, true, "Chart Attributes..."),
    C(90, F::Shell, false, "Exit"),
    C(101, F::Undo, true, "Undo"),
    C(102, F::Undo, true, "Redo"),
    C(111, F::Transforms, true, "Cut"),
    C(112, F::Transforms, true, "Copy"),
    C(113, F::Transforms, true, "Paste"),
    C(115, F::Programs, false, "Clipboard Viewer"),
    C(121, F::Transforms, true, "Copy to File..."),
    C(122, F::Transforms, true, "Paste from File..."),
    C(129, F::Transforms, true, "Select Area"),
    C(130, F::Transforms, true, "Paste Options..."),
    C(131, F::Transforms, true, "Select All"),
    C(132, F::Transforms, true, "Deselect"),
    C(133, F::Transforms, true, "Delete Selection"),
    C(134, F::Transforms, true, "Crop to Selection"),
    C(141, F::Transforms, true, "Flip Horizontally"),
    C(142, F::Transforms, true, "Flip Vertically"),
    C(151, F::Transforms, true, "Mirror Left"),
    C(152, F::Transforms, true, "Mirror Right"),
    C(153, F::Transforms, true, "Mirror Top"),
    C(154, F::Transforms, true, "Mirror Bottom"),
    C(161, F::Transforms, true, "Rotate 90 Degrees"),
    C(162, F::Transforms, true, "Rotate 270 Degrees"),
    C(163, F::Transforms, true, "Rotate 180 Degrees"),
    C(200, F::Conversion, false, "New Chart from Photo..."),
    C(201, F::Import, true, "Import Picture..."),
    C(202, F::Import, false, "New Chart for Tracing..."),
    C(203, F::Conversion, true, "Convert Picture..."),
    C(204, F::Conversion, true, "Redo Photo Conversion..."),
    C(232, F::Key, true, "Reduce Key to Converted Threads"),
    C(241, F::Import, true, "Delete Picture"),
    C(253, F::Import, true, "Picture Information..."),
    C(301, F::Printing, true, "Print Chart and Notes..."),
    C(302, F::Printing, true, "Print Key Sheet..."),
    C(303, F::Printing, true, "Print Chart..."),
    C(304, F::Printing, true, "Print..."),
    C(305, F::Printing, true, "Print Everything..."),
    C(311, F::Printing, false, "Printer Setup..."),
    C(312, F::Printing, false, "Page Setup..."),
    C(401, F::Resize, true, "Chart Size..."),
    C(402, F::Transforms, true, "Insert Column"),
    C(403, F::Transforms, true, "Insert Row"),
    C(404, F::Transforms, true, "Delete Column"),
    C(405, F::Transforms, true, "Delete Row"),
    O(406, F::Transforms, Offer::Scale, true, "Scale..."),
    O(407, F::Transforms, Offer::Scale, true, "Scale to Count..."),
    C(408, F::Transforms, true, "Expand..."),
    C(409, F::Transforms, true, "Size to..."),
    C(410, F::Transforms, true, "Size to Design"),
    C(430, F::Key, true, "Change Thread Colours..."),
    C(431, F::Key, false, "Default Thread Brand..."),
    C(441, F::Painting, true, "Automatic Centre Arrows"),
    C(442, F::Painting, true, "Automatic Centre Marks"),
    C(443, F::Painting, true, "Automatic Edge Numbers"),
    C(451, F::Key, true, "Add Key Entry..."),
    C(461, F::Painting, true, "Show Grid"),
    C(462, F::Painting, true, "Grid Offset..."),
    C(463, F::Painting, true, "Grid Accents..."),
    O(500, F::Export, Offer::ExportSim, true, "Export Simulation..."),
    C(501, F::Export, true, "Export Picture..."),
    O(518, F::Export, Offer::ExportSim, true, "Export Simulation Options..."),
    C(601, F::Key, true, "Thread Colour..."),
    C(602, F::Key, true, "Symbol..."),
    C(603, F::Key, true, "Symbol Style..."),
    C(604, F::Key, true, "Backstitch Style..."),
    C(605, F::Key, true, "French Knot Style..."),
    O(606, F::Key, Offer::StitchStyle, true, "Stitch Style..."),
    C(610, F::Key, true, "Add Key Entries..."),
    C(611, F::Key, true, "Delete Key Entry"),
    C(612, F::Key, true, "Move Key Entry..."),
    C(613, F::Key, true, "Swap Key Entries..."),
    C(614, F::Key, true, "Merge Key Entries..."),
    C(615, F::Key, true, "Merge Several Entries..."),
    C(616, F::Key, true, "Copy Key Entry..."),
    C(620, F::Key, true, "Match Colours"),
    C(621, F::Key, true, "Order Key..."),
    C(622, F::Key, true, "Match Symbols"),
    C(623, F::Key, true, "Tidy Key"),
    O(624, F::Key, Offer::StitchStyle, true, "Match Stitch Styles"),
    C(633, F::Palette, true, "Save Key as Palette..."),
    C(634, F::Palette, true, "Load Palette..."),
    C(641, F::Painting, true, "Chart Symbol Options..."),
    O(642, F::Painting, Offer::Never, true, "Chart Stamp Stitch Options..."),
    C(643, F::Painting, true, "Chart Stitch Outline Options..."),
    C(651, F::Painting, true, "Key to Start"),
    C(652, F::Painting, true, "Key Page Back"),
    C(653, F::Painting, true, "Key Step Back"),
    C(654, F::Painting, true, "Key Step On"),
    C(655, F::Painting, true, "Key Page On"),
    C(656, F::Painting, true, "Key to End"),
    C(700, F::Painting, true, "View Options..."),
    C(701, F::Tools, false, "Tool Box"),
    C(702, F::Shell, false, "Key Window"),
    C(704, F::Shell, false, "Window Colours..."),
    C(705, F::Painting, true, "Refresh"),
    C(706, F::Shell, false, "Arrange Windows"),
    C(710, F::View, true, "Cursor Position"),
    C(711, F::View, false, "Rulers"),
    C(720, F::Settings, false, "Screen Colour Calibration..."),
    C(721, F::View, false, "Screen Size Calibration..."),
    O(722, F::View, Offer::Never, false, "Screen Options..."),
    O(723, F::View, Offer::Never, false, "Window Options..."),
    C(801, F::Tools, true, "Previous Tool"),
    A(971, F::Programs, false, 115),
    C(972, F::Programs, false, "Chart Size Calculator"),
    C(973, F::Programs, false, "Thread Quantity Calculator"),
    C(977, F::Gallery, false, "Gallery"),
    C(978, F::Gallery, false, "Gallery Options..."),
    C(979, F::Gallery, false, "Gallery Script..."),
    C(981, F::Stitches, false, "1 Cell"),
    C(982, F::Stitches, false, "2 Cells"),
    C(983, F::Stitches, false, "3 Cells"),
    C(984, F::Stitches, false, "4 Cells"),
    C(985, F::Stitches, false, "5 Cells"),
    C(986, F::Stitches, false, "6 Cells"),
    C(987, F::Stitches, false, "7 Cells"),
    C(988, F::Stitches, false, "8 Cells"),
    C(991, F::Stitches, false, "1 Cell"),
    C(992, F::Stitches, false, "2 Cells"),
    C(993, F::Stitches, false, "3 Cells"),
    C(994, F::Stitches, false, "4 Cells"),
    C(995, F::Stitches, false, "5 Cells"),
    C(996, F::Stitches, false, "6 Cells"),
    C(997, F::Stitches, false, "7 Cells"),
    C(998, F::Stitches, false, "8 Cells"),
    C(1000, F::Help, false, "What's This?"),
    C(1002, F::Help, false, "Help Topics"),
    C(1004, F::Help, false, "Help on an Item"),
    C(1006, F::Help, false, "User Manual"),
    C(1012, F::Shell, false, "About Marquetrine"),
    O(1013, F::Help, Offer::Never, false, "Registration..."),
    O(1014, F::Help, Offer::Never, false, "Updates..."),
    O(1015, F::Help, Offer::Never, false, "Web Site"),
    // English is always loaded; the other languages have no library yet.
    C(1021, F::Shell, false, "English"),
    C(1050, F::Diagnostics, false, "System Information..."),
    C(1060, F::Diagnostics, false, "System Test..."),
    C(1201, F::View, true, "Large Cells"),
    C(1202, F::View, true, "Small Cells"),
    C(1203, F::View, true, "Whole Chart"),
    C(1204, F::View, true, "True Size"),
    C(1205, F::View, true, "Full Screen"),
    C(1206, F::Painting, true, "Colour"),
    C(1207, F::Painting, true, "Symbols"),
    C(1208, F::Painting, true, "Symbols on Colour"),
    C(1209, F::Painting, true, "Simulation"),
    C(1210, F::Painting, true, "Stamp Stitch"),
    C(1211, F::Painting, true, "Stitch Outlines"),
    C(1212, F::View, true, "Fit Width"),
    C(1213, F::View, true, "Fit Height"),
    C(1220, F::View, true, "Zoom In"),
    C(1221, F::View, true, "Zoom Out"),
    C(1222, F::Stitches, false, "Larger Brush"),
    C(1223, F::Stitches, false, "Smaller Brush"),
    C(5011, F::Key, true, "Replace Symbols"),
    C(7001, F::Tools, true, "Zoom In Tool"),
    C(7002, F::Tools, true, "Zoom Out Tool"),
    C(7003, F::Tools, true, "Zoom to Large Cells"),
    C(7004, F::Tools, true, "Zoom to Small Cells"),
    C(7005, F::Tools, true, "Zoom to True Size"),
    O(7006, F::Tools, Offer::NewTools, true, "Zoom to Width"),
    O(7007, F::Tools, Offer::NewTools, true, "Zoom to Height"),
    C(7008, F::Tools, true, "Zoom to Whole Chart"),
    C(7009, F::Tools, true, "Zoom to Full Screen"),
    C(7011, F::Tools, true, "Select"),
    O(7013, F::Tools, Offer::NewTools, true, "Select by Colour"),
    O(7014, F::Tools, Offer::NewTools, true, "Colour Probe"),
    C(7021, F::Tools, true, "Full Stitch"),
    C(7022, F::Tools, true, "Diagonal Half Stitch"),
    C(7023, F::Tools, true, "Straight Half Stitch"),
    C(7024, F::Tools, true, "Quarter Stitch"),
    C(7025, F::Tools, true, "Offset Stitch"),
    C(7026, F::Tools, true, "Offset Half Stitch"),
    C(7031, F::Tools, true, "Eraser"),
    C(7032, F::Tools, true, "Eraser for Current Thread"),
    C(7041, F::Tools, true, "Thick Line"),
    C(7042, F::Tools, true, "Rectangle"),
    C(7043, F::Tools, true, "Filled Rectangle"),
    C(7044, F::Tools, true, "Ellipse"),
    C(7045, F::Tools, true, "Filled Ellipse"),
    C(7051, F::Tools, true, "Fill"),
    C(7052, F::Tools, true, "Random Fill"),
    C(7053, F::Tools, true, "Erase by Filling"),
    C(7061, F::Tools, true, "Backstitch"),
    C(7062, F::Tools, true, "Fine Backstitch"),
    C(7063, F::Tools, true, "Centre to Centre Backstitch"),
    C(7064, F::Tools, true, "French Knot"),
    C(7065, F::Tools, true, "Outline One Colour"),
    C(7066, F::Tools, true, "Outline All Stitches"),
    C(7071, F::Tools, true, "Backstitch Eraser"),
    C(7072, F::Tools, true, "Backstitch Eraser for Current Thread"),
    C(7081, F::Tools, true, "Centre Arrows"),
    C(7082, F::Tools, true, "Centre Line"),
    C(7091, F::Tools, true, "Centre Mark Eraser"),
    C(7101, F::Tools, true, "Border Line"),
    C(7102, F::Tools, true, "Border Rectangle"),
    C(7103, F::Tools, true, "Border Ellipse"),
    C(7111, F::Tools, true, "Border Eraser"),
    C(7121, F::Tools, true, "Label"),
    C(7122, F::Tools, true, "Framed Label"),
    C(7123, F::Tools, true, "Round Label"),
    C(7124, F::Tools, true, "Framed Round Label"),
    C(7131, F::Tools, true, "Label Eraser"),
    C(7141, F::Tools, true, "Text"),
    C(7151, F::Tools, true, "Text Eraser"),
    A(7501, F::ChartFile, true, 4),
    A(7502, F::ChartFile, false, 2),
    A(7503, F::Conversion, true, 204),
    A(7504, F::Conversion, false, 200),
};

constexpr bool SortedAndUnique() {
    for (std::size_t i = 1; i < std::size(kCommands); ++i)
        if (kCommands[i - 1].id >= kCommands[i].id) return false;
    return true;
}
// FindCommand searches by halves.
static_assert(SortedAndUnique());

// ---- menus --------------------------------------------------------------------------------------

constexpr MenuEntry Cmd(std::uint16_t c) {
    return {MenuEntryKind::Command, c};
}
constexpr MenuEntry Sub(std::uint16_t m) {
    return {MenuEntryKind::Submenu, m};
}
constexpr MenuEntry kSep{MenuEntryKind::Separator, 0};

enum : std::uint16_t {
    kMenuFile,
    kMenuEdit,
    kMenuChart,
    kMenuPhoto,
    kMenuKey,
    kMenuView,
    kMenuTools,
    kMenuOptions,
    kMenuHelp,
    kMenuPrint,
    kMenuMirror,
    kMenuRotate,
    kMenuViewType,
    kMenuMarkings,
    kMenuZoomTools,
    kMenuStitchTools,
    kMenuShapeTools,
    kMenuFillTools,
    kMenuEraserTools,
    kMenuBackstitchTools,
    kMenuMarkTools,
    kMenuBorderTools,
    kMenuLabelTools,
    kMenuTextTools,
    kMenuBrushSize,
    kMenuEraserSize,
    kMenuLanguage,
};

constexpr MenuEntry kFile[] = {Cmd(1),          Cmd(2),   kSep,     Cmd(5),   Cmd(3),  Cmd(4),  kSep,
                               Cmd(10),         Cmd(12),  Cmd(13),  kSep,     Cmd(30), kSep,    Cmd(304),
                               Sub(kMenuPrint), Cmd(501), Cmd(500), Cmd(518), kSep,    Cmd(21), Cmd(22),
                               Cmd(23),         Cmd(24),  Cmd(25),  kSep,     Cmd(90)};
constexpr MenuEntry kEdit[] = {Cmd(101), Cmd(102), kSep,     Cmd(111), Cmd(112), Cmd(113),
                               Cmd(130), kSep,     Cmd(121), Cmd(122), kSep,     Cmd(129),
                               Cmd(131), Cmd(132), Cmd(133), Cmd(134), kSep,     Cmd(115)};
constexpr MenuEntry kChart[] = {Cmd(401), Cmd(402), Cmd(403),         Cmd(404),         Cmd(405), kSep,
                                Cmd(406), Cmd(407), Cmd(408),         Cmd(409),         Cmd(410), kSep,
                                Cmd(141), Cmd(142), Sub(kMenuMirror), Sub(kMenuRotate), kSep,     Cmd(40),
                                Cmd(85)};
constexpr MenuEntry kPhoto[] = {Cmd(200), Cmd(202), kSep, Cmd(201), Cmd(203),
                                Cmd(204), Cmd(232), kSep, Cmd(241), Cmd(253)};
constexpr MenuEntry kKey[] = {Cmd(50),  kSep,     Cmd(451), Cmd(601), Cmd(602), Cmd(603), Cmd(604), Cmd(605),
                              Cmd(606), kSep,     Cmd(610), Cmd(611), Cmd(612), Cmd(613), Cmd(614), Cmd(615),
                              Cmd(616), Cmd(621), kSep,     Cmd(620), Cmd(622), Cmd(623), Cmd(624), Cmd(5011),
                              kSep,     Cmd(430), Cmd(431), kSep,     Cmd(633), Cmd(634)};
constexpr MenuEntry kView[] = {
    Cmd(1201), Cmd(1202), Cmd(1203),          Cmd(1204), Cmd(1205),          Cmd(1212), Cmd(1213),
    kSep,      Cmd(1220), Cmd(1221),          kSep,      Sub(kMenuViewType), kSep,      Cmd(461),
    Cmd(462),  Cmd(463),  Sub(kMenuMarkings), kSep,      Cmd(641),           Cmd(642),  Cmd(643),
    kSep,      Cmd(700),  Cmd(701),           Cmd(702),  Cmd(710),           Cmd(711),  kSep,
    Cmd(704),  Cmd(705),  Cmd(706),           kSep,      Cmd(720),           Cmd(721),  Cmd(722),
    Cmd(723)};
constexpr MenuEntry kTools[] = {Sub(kMenuZoomTools),
                                kSep,
                                Cmd(7011),
                                Cmd(7013),
                                Cmd(7014),
                                kSep,
                                Sub(kMenuStitchTools),
                                Sub(kMenuShapeTools),
                                Sub(kMenuFillTools),
                                Sub(kMenuEraserTools),
                                Sub(kMenuBackstitchTools),
                                Sub(kMenuMarkTools),
                                Sub(kMenuBorderTools),
                                Sub(kMenuLabelTools),
                                Sub(kMenuTextTools),
                                kSep,
                                Cmd(801),
                                kSep,
                                Sub(kMenuBrushSize),
                                Sub(kMenuEraserSize)};
constexpr MenuEntry kOptions[] = {Cmd(61), Cmd(62), Cmd(63), Cmd(64),           Cmd(65), Cmd(66), Cmd(67),
                                  Cmd(68), Cmd(69), Cmd(71), Cmd(72),           Cmd(73), Cmd(74), Cmd(75),
                                  Cmd(76), Cmd(77), Cmd(78), Cmd(79),           Cmd(80), Cmd(81), Cmd(82),
                                  Cmd(83), Cmd(84), kSep,    Sub(kMenuLanguage)};
constexpr MenuEntry kHelp[] = {Cmd(1002), Cmd(1000), Cmd(1004), Cmd(1006), kSep, Cmd(977),  Cmd(978),
                               Cmd(979),  kSep,      Cmd(972),  Cmd(973),  kSep, Cmd(1050), Cmd(1060),
                               kSep,      Cmd(1013), Cmd(1014), Cmd(1015), kSep, Cmd(1012)};
constexpr MenuEntry kPrint[] = {Cmd(301), Cmd(302), Cmd(303), Cmd(305), kSep, Cmd(311), Cmd(312)};
constexpr MenuEntry kMirror[] = {Cmd(151), Cmd(152), Cmd(153), Cmd(154)};
constexpr MenuEntry kRotate[] = {Cmd(161), Cmd(162), Cmd(163)};
constexpr MenuEntry kViewType[] = {Cmd(1206), Cmd(1207), Cmd(1208), Cmd(1209), Cmd(1210), Cmd(1211)};
constexpr MenuEntry kMarkings[] = {Cmd(441), Cmd(442), Cmd(443)};
constexpr MenuEntry kZoomTools[] = {Cmd(7001), Cmd(7002), kSep,      Cmd(7003), Cmd(7004),
                                    Cmd(7005), Cmd(7006), Cmd(7007), Cmd(7008), Cmd(7009)};
constexpr MenuEntry kStitchTools[] = {Cmd(7021), Cmd(7022), Cmd(7023), Cmd(7024), Cmd(7025), Cmd(7026)};
constexpr MenuEntry kShapeTools[] = {Cmd(7041), Cmd(7042), Cmd(7043), Cmd(7044), Cmd(7045)};
constexpr MenuEntry kFillTools[] = {Cmd(7051), Cmd(7052), Cmd(7053)};
constexpr MenuEntry kEraserTools[] = {Cmd(7031), Cmd(7032), kSep, Cmd(7071), Cmd(7072)};
constexpr MenuEntry kBackstitchTools[] = {Cmd(7061), Cmd(7062), Cmd(7063), Cmd(7064), Cmd(7065), Cmd(7066)};
constexpr MenuEntry kMarkTools[] = {Cmd(7081), Cmd(7082), Cmd(7091)};
constexpr MenuEntry kBorderTools[] = {Cmd(7101), Cmd(7102), Cmd(7103), Cmd(7111)};
constexpr MenuEntry kLabelTools[] = {Cmd(7121), Cmd(7122), Cmd(7123), Cmd(7124), Cmd(7131)};
constexpr MenuEntry kTextTools[] = {Cmd(7141), Cmd(7151)};
constexpr MenuEntry kBrushSize[] = {Cmd(981), Cmd(982), Cmd(983), Cmd(984),  Cmd(985), Cmd(986),
                                    Cmd(987), Cmd(988), kSep,     Cmd(1222), Cmd(1223)};
constexpr MenuEntry kEraserSize[] = {Cmd(991), Cmd(992), Cmd(993), Cmd(994),
                                     Cmd(995), Cmd(996), Cmd(997), Cmd(998)};
constexpr MenuEntry kLanguage[] = {Cmd(1021)};

// In the order of the enumeration above.
constexpr MenuDef kMenus[] = {
    {"File", kFile},
    {"Edit", kEdit},
    {"Chart", kChart},
    {"Photo", kPhoto},
    {"Key", kKey},
    {"View", kView},
    {"Tools", kTools},
    {"Preferences", kOptions},
    {"Help", kHelp},
    {"Print", kPrint},
    {"Mirror", kMirror},
    {"Rotate", kRotate},
    {"View Type", kViewType},
    {"Automatic Markings", kMarkings},
    {"Zoom", kZoomTools},
    {"Stitches", kStitchTools},
    {"Shapes", kShapeTools},
    {"Fills", kFillTools},
    {"Erasers", kEraserTools},
    {"Backstitches", kBackstitchTools},
    {"Centre Marks", kMarkTools},
    {"Borders", kBorderTools},
    {"Labels", kLabelTools},
    {"Text", kTextTools},
    {"Brush Size", kBrushSize},
    {"Eraser Size", kEraserSize},
    {"Language", kLanguage},
};
static_assert(std::size(kMenus) == kMenuLanguage + 1);

constexpr Accelerator kAccelerators[] = {
    {' ', false, 801, "Space"}, {'[', false, 1223, "["},    {']', false, 1222, "]"},
    {'+', false, 1220, "+"},    {'=', false, 1220, "="},    {'-', false, 1221, "-"},
    {'_', false, 1221, "_"},    {'N', true, 1, "Ctrl+N"},   {'O', true, 2, "Ctrl+O"},
    {'P', true, 304, "Ctrl+P"}, {'R', true, 204, "Ctrl+R"}, {'S', true, 3, "Ctrl+S"},
    {'Y', true, 102, "Ctrl+Y"}, {'Z', true, 101, "Ctrl+Z"},
};

constexpr unsigned kEsc = 27;
constexpr unsigned kCtrlCloseBracket = 29;
constexpr unsigned kCmdDeselect = 132;
constexpr unsigned kCmdDeleteSelection = 133;
constexpr unsigned kCmdBrushUp = 1222;
constexpr unsigned kCmdBrushDown = 1223;
constexpr unsigned kCmdHelp = 1002;
constexpr unsigned kCmdHelpMode = 1004;
constexpr unsigned kFirstRecent = 21;
constexpr unsigned kLastRecent = 25;

const char* ShortcutOf(unsigned command) {
    for (const Accelerator& a : kAccelerators)
        if (a.command == command) return a.shown;
    return nullptr;
}

void DropStraySeparators(std::vector<MenuItem>& items) {
    std::vector<MenuItem> kept;
    kept.reserve(items.size());
    for (MenuItem& item : items) {
        bool separator = item.kind == MenuEntryKind::Separator;
        if (separator && (kept.empty() || kept.back().kind == MenuEntryKind::Separator)) continue;
        kept.push_back(std::move(item));
    }
    if (!kept.empty() && kept.back().kind == MenuEntryKind::Separator) kept.pop_back();
    items = std::move(kept);
}

std::vector<MenuItem> BuildMenu(std::size_t index, const MenuOptions& options,
                                const std::vector<std::string>& recentTexts, bool chartOpen, int depth) {
    std::vector<MenuItem> items;
    // The menu data has no cycles; the limit guards against a mistake in it.
    if (index >= std::size(kMenus) || depth > 4) return items;
    for (const MenuEntry& e : kMenus[index].entries) {
        MenuItem item;
        item.kind = e.kind;
        switch (e.kind) {
        case MenuEntryKind::Separator:
            break;
        case MenuEntryKind::Submenu:
            item.children = BuildMenu(e.value, options, recentTexts, chartOpen, depth + 1);
            if (item.children.empty()) continue;
            item.text = MenuTitleText(e.value);
            item.enabled = std::any_of(item.children.begin(), item.children.end(),
                                       [](const MenuItem& c) { return c.enabled; });
            break;
        case MenuEntryKind::Command: {
            const CommandInfo* info = FindCommand(e.value);
            if (!info || !IsCommandOffered(e.value, options)) continue;
            item.command = e.value;
            if (e.value >= kFirstRecent && e.value <= kLastRecent) {
                std::size_t slot = e.value - kFirstRecent;
                if (slot >= recentTexts.size() || recentTexts[slot].empty()) continue;
                item.text = recentTexts[slot];
            } else if (!twGetMenuItemText(e.value, item.text)) {
                continue;
            }
            item.enabled = IsCommandAvailable(e.value) && (!info->needsChart || chartOpen);
            break;
        }
        }
        items.push_back(std::move(item));
    }
    DropStraySeparators(items);
    return items;
}

} // namespace

const char* OfferSwitch(Offer offer) {
    switch (offer) {
    case Offer::NewTools:
        return "NewToolsVersion";
    case Offer::ExportSim:
        return "Export Sim 888";
    case Offer::Scale:
        return "ScaleVersion";
    case Offer::Scanner:
        return "Scanner";
    case Offer::StitchStyle:
        return "StitchStyleVersion";
    case Offer::Always:
    case Offer::Never:
        break;
    }
    return nullptr;
}

std::span<const CommandInfo> CommandTable() {
    return kCommands;
}

const CommandInfo* FindCommand(unsigned command) {
    auto it = std::lower_bound(std::begin(kCommands), std::end(kCommands), command,
                               [](const CommandInfo& c, unsigned n) { return c.id < n; });
    return it != std::end(kCommands) && it->id == command ? &*it : nullptr;
}

unsigned twCanonicalCommand(unsigned command) {
    const CommandInfo* info = FindCommand(command);
    return info && info->alias ? info->alias : command;
}

bool IsCommandAvailable(unsigned command) {
    const CommandInfo* info = FindCommand(command);
    return info && IsFeatureBuilt(info->feature);
}

std::span<const MenuDef> MenuList() {
    return kMenus;
}

MenuOptions ReadMenuOptions() {
    MenuOptions o;
    o.newTools = IsExtraVersion(OfferSwitch(Offer::NewTools));
    o.exportSim = IsExtraVersion(OfferSwitch(Offer::ExportSim));
    o.scale = IsExtraVersion(OfferSwitch(Offer::Scale));
    o.scanner = IsExtraVersion(OfferSwitch(Offer::Scanner));
    o.stitchStyle = IsExtraVersion(OfferSwitch(Offer::StitchStyle));
    return o;
}

bool IsCommandOffered(unsigned command, const MenuOptions& options) {
    const CommandInfo* info = FindCommand(command);
    if (!info) return false;
    switch (info->offer) {
    case Offer::Always:
        return true;
    case Offer::Never:
        return false;
    case Offer::NewTools:
        return options.newTools;
    case Offer::ExportSim:
        return options.exportSim;
    case Offer::Scale:
        return options.scale;
    case Offer::Scanner:
        return options.scanner;
    case Offer::StitchStyle:
        return options.stitchStyle;
    }
    return false;
}

bool twGetMenuItemText(unsigned command, std::string& text) {
    text.clear();
    const unsigned canonical = twCanonicalCommand(command);
    const CommandInfo* info = FindCommand(canonical);
    if (!info) return false;
    const unsigned id = IDS_MENU_TEXT_BASE + canonical;
    if (twHasString(id))
        text = twLoadStringNum(id);
    else
        text = info->english;
    if (text.empty()) return false;
    if (const char* shown = ShortcutOf(canonical)) text += std::string("\t") + shown;
    return true;
}

std::string MenuTitleText(std::size_t menuIndex) {
    if (menuIndex >= std::size(kMenus)) return {};
    const unsigned id = IDS_MENU_TITLE_BASE + static_cast<unsigned>(menuIndex);
    return twHasString(id) ? twLoadStringNum(id) : std::string(kMenus[menuIndex].english);
}

std::vector<MenuItem> twGetMainMenu(const MenuOptions& options, const std::vector<std::string>& recentTexts,
                                    bool chartOpen) {
    std::vector<MenuItem> bar;
    for (std::size_t i = 0; i < kTopMenus; ++i) {
        MenuItem top;
        top.kind = MenuEntryKind::Submenu;
        top.text = MenuTitleText(i);
        top.children = BuildMenu(i, options, recentTexts, chartOpen, 0);
        top.enabled = true;
        bar.push_back(std::move(top));
    }
    return bar;
}

std::span<const Accelerator> AcceleratorTable() {
    return kAccelerators;
}

unsigned twProcessAccelerators(int ch, bool ctrl, bool dragging, bool helpMode, bool hasSelection) {
    if (dragging) return 0;
    if (ch == static_cast<int>(kEsc)) {
        if (helpMode) return kLeaveHelpMode;
        return hasSelection ? kCmdDeselect : kCmdBrushDown;
    }
    if (ch == static_cast<int>(kCtrlCloseBracket)) return kCmdBrushUp;
    if (ch >= 1 && ch <= 26) {
        ch = 'A' + ch - 1;
        ctrl = true;
    }
    if (ch <= 0 || ch > 0x7E) return 0;
    if (ctrl) ch = std::toupper(ch);
    for (const Accelerator& a : kAccelerators)
        if (a.key == ch && a.ctrl == ctrl) return a.command;
    return 0;
}

unsigned KeyDownCommand(SpecialKey key, bool ctrl, bool hasSelection) {
    switch (key) {
    case SpecialKey::F1:
        return ctrl ? kCmdHelpMode : kCmdHelp;
    case SpecialKey::Delete:
        return ctrl && hasSelection ? kCmdDeleteSelection : 0;
    }
    return 0;
}
