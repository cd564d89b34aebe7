/*
 * Tests the command table, menu definitions, accelerator table and feature flags that menus and
 * key handling are built from. Table tests walk CommandTable, MenuList and AcceleratorTable for
 * uniqueness and cross-references. Menu tests build the bar with twGetMainMenu from offer options,
 * recent-file paths and whether a chart is open, then search the MenuItem tree with Walk. Texts
 * are English unless a string loader supplies them; the fixture's loader reads a static map that
 * TearDown clears along with the loader.
 */
#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/commands.h"
#include "edit/tool_state.h"
#include "edit/undo.h"
#include "platform/messages.h"
#include "platform/string_ids.h"
#include "support/test_support.h"
#include "view/view_settings.h"

namespace {

// Texts a test language library holds.
std::map<unsigned, std::string>& LibraryTexts() {
    // A function-local static, so every test shares one map that TearDown empties; TestLoader
    // reports a miss for any id not in it.
    static std::map<unsigned, std::string> texts;
    return texts;
}
bool TestLoader(unsigned id, std::string& out) {
    auto it = LibraryTexts().find(id);
    if (it == LibraryTexts().end()) return false;
    out = it->second;
    return true;
}

class Commands : public MqTest {
protected:
    void TearDown() override {
        SetStringLoader(nullptr);
        LibraryTexts().clear();
        MqTest::TearDown();
    }
};

// Depth first, parent before children, so visit sees every item of every nested submenu.
void Walk(const std::vector<MenuItem>& items, const std::function<void(const MenuItem&)>& visit) {
    for (const MenuItem& item : items) {
        visit(item);
        Walk(item.children, visit);
    }
}

// Only command entries are collected; separators and submenus are skipped, and the set keeps a
// repeated command once.
std::set<unsigned> CommandsIn(const std::vector<MenuItem>& menu) {
    std::set<unsigned> out;
    Walk(menu, [&](const MenuItem& i) {
        if (i.kind == MenuEntryKind::Command) out.insert(i.command);
    });
    return out;
}

// The last match is kept; a command appears once, so the first and last are the same.
const MenuItem* FindItem(const std::vector<MenuItem>& menu, unsigned command) {
    const MenuItem* found = nullptr;
    Walk(menu, [&](const MenuItem& i) {
        if (i.kind == MenuEntryKind::Command && i.command == command) found = &i;
    });
    return found;
}

// Every offer switch on, so the built menu holds all optional items.
MenuOptions AllOptions() {
    MenuOptions o;
    o.newTools = o.exportSim = o.scale = o.scanner = o.stitchStyle = true;
    return o;
}

} // namespace

TEST_F(Commands, NumbersAreUniqueAndAliasesPointAtRealCommands) {
    std::set<unsigned> seen;
    // Each id must be listed once and found by FindCommand as that very entry; an alias must name
    // a real non-alias and carry empty English text.
    for (const CommandInfo& c : CommandTable()) {
        EXPECT_TRUE(seen.insert(c.id).second) << "command " << c.id << " twice";
        EXPECT_EQ(FindCommand(c.id), &c);
        if (c.alias) {
            const CommandInfo* target = FindCommand(c.alias);
            ASSERT_NE(target, nullptr) << c.id;
            EXPECT_EQ(target->alias, 0) << "an alias of an alias: " << c.id;
            EXPECT_EQ(twCanonicalCommand(c.id), c.alias);
            EXPECT_STREQ(c.english, "") << "an alias shares its command's text";
        }
        // Item texts are looked up at IDS_MENU_TEXT_BASE plus the command id, so every id must
        // stay below the menu title range.
        EXPECT_LT(IDS_MENU_TEXT_BASE + c.id, IDS_MENU_TITLE_BASE) << "text numbers must not overlap";
    }
    EXPECT_EQ(FindCommand(0), nullptr);
    EXPECT_EQ(FindCommand(9999), nullptr);
    EXPECT_EQ(FindCommand(65535), nullptr);
    // Aliases resolve to their target, 7502 to command 2 for example; a non-alias such as 3, or an
    // unknown number, maps to itself.
    EXPECT_EQ(twCanonicalCommand(7502), 2u);
    EXPECT_EQ(twCanonicalCommand(7501), 4u);
    EXPECT_EQ(twCanonicalCommand(7503), 204u);
    EXPECT_EQ(twCanonicalCommand(7504), 200u);
    EXPECT_EQ(twCanonicalCommand(11), 10u);
    EXPECT_EQ(twCanonicalCommand(6), 5u);
    EXPECT_EQ(twCanonicalCommand(971), 115u);
    EXPECT_EQ(twCanonicalCommand(3), 3u);
    EXPECT_EQ(twCanonicalCommand(12345), 12345u) << "an unknown number stays as it is";
}

TEST_F(Commands, EveryFixedCommandNumberIsKnown) {
    // Numbers fixed elsewhere, together with the ranges, view size codes and tool ids added below,
    // must each have a table entry.
    std::vector<unsigned> fixed = {
        1,   2,   3,   4,    5,    6,    10,   11,   12,   13,   30,   40,   50,   71,   80,  85,
        90,  101, 102, 111,  112,  113,  115,  121,  122,  129,  130,  131,  132,  133,  134, 141,
        142, 200, 201, 202,  203,  204,  232,  241,  253,  401,  406,  407,  430,  431,  441, 442,
        443, 451, 500, 518,  606,  624,  633,  634,  641,  642,  643,  710,  722,  723,  801, 971,
        972, 973, 977, 1013, 1014, 1015, 1220, 1221, 1222, 1223, 5011, 7501, 7502, 7503, 7504};
    for (unsigned n = 21; n <= 25; ++n) fixed.push_back(n);
    for (unsigned n = 151; n <= 154; ++n) fixed.push_back(n);
    for (unsigned n = 161; n <= 163; ++n) fixed.push_back(n);
    for (unsigned n = 651; n <= 656; ++n) fixed.push_back(n);
    for (unsigned n = 981; n <= 988; ++n) fixed.push_back(n);
    for (unsigned n = 991; n <= 998; ++n) fixed.push_back(n);
    for (unsigned n = 7003; n <= 7009; ++n) fixed.push_back(n);
    fixed.insert(fixed.end(), {kViewSize17, kViewSize10, kViewSizeFit, kViewSizeTrue, kViewSizeFull,
                               kViewSizeFitWidth, kViewSizeFitHeight});
    // Every tool the editing layer knows is a command.
    fixed.insert(fixed.end(), {kToolZoomIn,
                               kToolZoomOut,
                               kToolSelect,
                               kToolProbe,
                               kToolStitch,
                               kToolHalfDiagonal,
                               kToolHalfStraight,
                               kToolQuarter,
                               kToolOffsetStitch,
                               kToolOffsetHalf,
                               kToolEraseAll,
                               kToolEraseKey,
                               kToolThickLine,
                               kToolRectOutline,
                               kToolRectFilled,
                               kToolEllipseOutline,
                               kToolEllipseFilled,
                               kToolFill,
                               kToolFillRandom,
                               kToolFillErase,
                               kToolBackstitchGrid,
                               kToolBackstitchHalf,
                               kToolBackstitchCentre,
                               kToolFrenchKnot,
                               kToolOutlineSame,
                               kToolOutlineAny,
                               kToolBsEraseAll,
                               kToolBsEraseKey,
                               kToolCentreArrows,
                               kToolCentreLine,
                               kToolCentreErase,
                               kToolBorderLine,
                               kToolBorderRect,
                               kToolBorderEllipse,
                               kToolBorderErase,
                               kToolLabelRect,
                               kToolLabelRectFramed,
                               kToolLabelEllipse,
                               kToolLabelEllipseFramed,
                               kToolLabelErase,
                               kToolText,
                               kToolTextErase});
    for (unsigned n : fixed) EXPECT_NE(FindCommand(n), nullptr) << "command " << n;
}

TEST_F(Commands, MenusHoldEachCommandOnceAndEverySubmenuOnce) {
    auto menus = MenuList();
    // More menus than kTopMenus means submenus exist past the menu bar's own.
    ASSERT_GT(menus.size(), kTopMenus);
    std::map<unsigned, int> commandUses;
    std::vector<int> submenuUses(menus.size(), 0);
    // Counts how often each command and each submenu index is named across all menus.
    for (const MenuDef& m : menus) {
        EXPECT_STRNE(m.english, "");
        EXPECT_FALSE(m.entries.empty()) << m.english;
        for (const MenuEntry& e : m.entries) {
            if (e.kind == MenuEntryKind::Command) {
                ++commandUses[e.value];
                const CommandInfo* info = FindCommand(e.value);
                ASSERT_NE(info, nullptr) << "menu " << m.english << " names " << e.value;
                EXPECT_EQ(info->alias, 0) << "menus name the command itself, not an alias: " << e.value;
            } else if (e.kind == MenuEntryKind::Submenu) {
                // Submenus are referenced by index into MenuList, and only at or past kTopMenus.
                ASSERT_LT(e.value, menus.size());
                EXPECT_GE(e.value, kTopMenus) << "the menu bar's menus are not submenus";
                ++submenuUses[e.value];
            }
        }
    }
    for (auto [command, uses] : commandUses) EXPECT_EQ(uses, 1) << "command " << command;
    for (std::size_t i = kTopMenus; i < menus.size(); ++i)
        EXPECT_EQ(submenuUses[i], 1) << "submenu " << menus[i].english;
    // Menu items 21 to 25 are the recent files.
    for (unsigned n = 21; n <= 25; ++n) EXPECT_EQ(commandUses[n], 1);
}

TEST_F(Commands, EveryMenuCommandHasAText) {
    for (const MenuDef& m : MenuList())
        for (const MenuEntry& e : m.entries) {
            // Recent-file slots 21 to 25 are skipped because their text comes from the file list.
            if (e.kind != MenuEntryKind::Command || (e.value >= 21 && e.value <= 25)) continue;
            std::string text;
            EXPECT_TRUE(twGetMenuItemText(e.value, text)) << e.value;
            EXPECT_FALSE(text.empty()) << e.value;
            EXPECT_EQ(text.find('%'), std::string::npos) << "menu texts are not format strings: " << text;
        }
    // Starting with a stale value shows that a failed lookup empties the output.
    std::string text = "stale";
    EXPECT_FALSE(twGetMenuItemText(21, text)) << "a recent-file item has no fixed text";
    EXPECT_TRUE(text.empty());
    EXPECT_FALSE(twGetMenuItemText(4321, text));
}

TEST_F(Commands, AcceleratorsAreUniqueAndShownInTheMenu) {
    std::set<std::pair<char, bool>> keys;
    for (const Accelerator& a : AcceleratorTable()) {
        // A key with and without Ctrl counts as two keys.
        EXPECT_TRUE(keys.insert({a.key, a.ctrl}).second) << "key " << a.key << " twice";
        EXPECT_NE(FindCommand(a.command), nullptr) << a.command;
        if (a.ctrl) {
            EXPECT_TRUE(a.key >= 'A' && a.key <= 'Z') << "Ctrl keys are stored as capitals";
        }
    }
    std::string text;
    ASSERT_TRUE(twGetMenuItemText(3, text));
    // The menu text is the label, a tab, then the name of the command's first accelerator key.
    EXPECT_EQ(text, "Save\tCtrl+S");
    ASSERT_TRUE(twGetMenuItemText(7502, text));
    EXPECT_EQ(text, "Open...\tCtrl+O") << "an alias shows its command's text and shortcut";
    ASSERT_TRUE(twGetMenuItemText(101, text));
    EXPECT_EQ(text, "Undo\tCtrl+Z");
    ASSERT_TRUE(twGetMenuItemText(1220, text));
    EXPECT_EQ(text, "Zoom In\t+") << "the first key of a command is the one shown";
    ASSERT_TRUE(twGetMenuItemText(4, text));
    EXPECT_EQ(text, "Save As...") << "no shortcut, no tab";
}

TEST_F(Commands, TypedCharactersFollowTheAcceleratorTable) {
    // By the calls below, the later arguments are dragging, help mode and whether a selection
    // exists.
    auto key = [](int ch, bool ctrl = false) { return twProcessAccelerators(ch, ctrl, false, false, false); };
    EXPECT_EQ(key(' '), 801u);
    EXPECT_EQ(key('['), 1223u);
    EXPECT_EQ(key(']'), 1222u);
    // 29 is the control code of ']', so it maps the same as ']'.
    EXPECT_EQ(key(29), 1222u) << "Ctrl+] arrives as character 29";
    EXPECT_EQ(key('+'), 1220u);
    EXPECT_EQ(key('='), 1220u);
    EXPECT_EQ(key('-'), 1221u);
    EXPECT_EQ(key('_'), 1221u);
    const std::pair<char, unsigned> ctrl[] = {{'N', 1}, {'O', 2},   {'P', 304}, {'R', 204},
                                              {'S', 3}, {'Y', 102}, {'Z', 101}};
    for (auto [letter, command] : ctrl) {
        EXPECT_EQ(key(letter, true), command) << letter;
        EXPECT_EQ(key(letter - 'A' + 'a', true), command) << "lower case " << letter;
        // letter - 'A' + 1 is the control code a Ctrl chord types, e.g. 'S' gives 19, and it maps
        // like the Ctrl letter.
        EXPECT_EQ(key(letter - 'A' + 1), command) << "control character of " << letter;
        EXPECT_EQ(key(letter - 'A' + 'a'), 0u)
            << "the plain letter " << letter << " is typing, not a command";
    }
    // Q has no Ctrl binding, and the punctuation bindings are plain keys only, so adding Ctrl
    // gives 0.
    EXPECT_EQ(key('Q', true), 0u);
    EXPECT_EQ(key('+', true), 0u);
    EXPECT_EQ(key(' ', true), 0u);
    // Zero, negative and out-of-range values all give 0.
    EXPECT_EQ(key(0), 0u);
    EXPECT_EQ(key(-5), 0u);
    EXPECT_EQ(key(0xE9), 0u);
    EXPECT_EQ(key(0x10000), 0u);
    for (int ch : {27, 29, int{' '}, int{'['}, 'S' - 'A' + 1})
        EXPECT_EQ(twProcessAccelerators(ch, false, true, false, true), 0u) << "nothing during a drag: " << ch;
}

TEST_F(Commands, EscapeDependsOnHelpModeAndSelection) {
    // Escape leaves help mode first; otherwise it gives 132 with a selection and 1223 without.
    EXPECT_EQ(twProcessAccelerators(27, false, false, true, true), kLeaveHelpMode);
    EXPECT_EQ(twProcessAccelerators(27, false, false, false, true), 132u);
    EXPECT_EQ(twProcessAccelerators(27, false, false, false, false), 1223u);
    // F1 gives 1002, or 1004 with the first flag; Delete gives 133 only when both flags are set.
    EXPECT_EQ(KeyDownCommand(SpecialKey::F1, false, false), 1002u);
    EXPECT_EQ(KeyDownCommand(SpecialKey::F1, true, false), 1004u);
    EXPECT_EQ(KeyDownCommand(SpecialKey::Delete, true, true), 133u);
    EXPECT_EQ(KeyDownCommand(SpecialKey::Delete, true, false), 0u);
    EXPECT_EQ(KeyDownCommand(SpecialKey::Delete, false, true), 0u);
}

TEST_F(Commands, EveryFeatureHasOneFlag) {
    // One slot per Feature value below Count; each must be listed exactly once in kFeatureBuilt.
    std::vector<int> flags(static_cast<std::size_t>(Feature::Count), 0);
    for (const FeatureState& s : kFeatureBuilt) ++flags[static_cast<std::size_t>(s.feature)];
    for (std::size_t i = 0; i < flags.size(); ++i) EXPECT_EQ(flags[i], 1) << "feature " << i;
}

TEST_F(Commands, CommandsOfUnbuiltFeaturesAreUnavailable) {
    // Availability equals whether the command's feature is built; an unknown id is never
    // available.
    for (const CommandInfo& c : CommandTable())
        EXPECT_EQ(IsCommandAvailable(c.id), IsFeatureBuilt(c.feature)) << c.id;
    EXPECT_FALSE(IsCommandAvailable(9999));
    // What exists now.
    for (unsigned n :
         {1u,   2u,   3u,   4u,    10u,   12u,   30u,   40u,   50u,   61u,  101u, 200u, 201u,  204u, 401u,
          601u, 633u, 981u, 1201u, 1220u, 1222u, 7502u, 7011u, 7021u, 801u, 461u, 441u, 1206u, 1209u})
        EXPECT_TRUE(IsCommandAvailable(n)) << n;
    // Transforms besides resizing, the clipboard, printing, export, simulation.
    for (unsigned n :
         {111u, 113u, 141u, 161u, 402u, 406u, 301u, 304u, 311u, 500u, 501u, 977u, 1002u, 972u, 971u})
        EXPECT_FALSE(IsCommandAvailable(n)) << n;
}

TEST_F(Commands, TheBuiltMenuDisablesWhatCannotRun) {
    // Built with no options and no recent files, once without a chart and once with one.
    const auto noChart = twGetMainMenu({}, {}, false);
    const auto withChart = twGetMainMenu({}, {}, true);
    // The bar holds exactly the kTopMenus menu-bar menus, each a non-empty submenu.
    ASSERT_EQ(withChart.size(), kTopMenus);
    for (const MenuItem& top : withChart) {
        EXPECT_EQ(top.kind, MenuEntryKind::Submenu);
        EXPECT_FALSE(top.children.empty()) << top.text;
    }
    EXPECT_EQ(withChart[0].text, "File");
    EXPECT_EQ(withChart[kTopMenus - 1].text, "Help");

    auto enabled = [](const std::vector<MenuItem>& m, unsigned c) {
        const MenuItem* i = FindItem(m, c);
        EXPECT_NE(i, nullptr) << c;
        return i && i->enabled;
    };
    EXPECT_TRUE(enabled(noChart, 2)) << "Open needs no chart";
    EXPECT_FALSE(enabled(noChart, 3)) << "Save needs a chart";
    EXPECT_TRUE(enabled(withChart, 3));
    EXPECT_TRUE(enabled(withChart, 401));
    EXPECT_FALSE(enabled(withChart, 304)) << "printing is not built";
    EXPECT_FALSE(enabled(withChart, 111)) << "the clipboard is not built";
    EXPECT_TRUE(enabled(withChart, 7021)) << "tools are built";
    EXPECT_TRUE(enabled(withChart, 1206)) << "view types are painted";

    // Every item's state follows the table.
    Walk(withChart, [&](const MenuItem& i) {
        // With a chart open, every command item's enabled flag equals its availability.
        if (i.kind != MenuEntryKind::Command) return;
        EXPECT_EQ(i.enabled, IsCommandAvailable(i.command)) << i.command;
    });
    // A submenu whose items are all disabled is disabled itself; the menu bar's menus always open.
    int disabledSubmenus = 0;
    for (const MenuItem& top : withChart) {
        EXPECT_TRUE(top.enabled);
        Walk(top.children, [&](const MenuItem& i) {
            if (i.kind != MenuEntryKind::Submenu) return;
            // Only direct children are checked, so a submenu holding only disabled submenus is
            // itself disabled.
            bool any = std::any_of(i.children.begin(), i.children.end(),
                                   [](const MenuItem& c) { return c.enabled; });
            EXPECT_EQ(i.enabled, any) << i.text;
            disabledSubmenus += !i.enabled;
        });
    }
    EXPECT_GT(disabledSubmenus, 0) << "the tool submenus have nothing to offer yet";
}

TEST_F(Commands, ItemsNotOfferedAreRemoved) {
    // never lists items dropped from every built menu yet still in the command table; optional
    // lists items shown only when their offer switch is on.
    const std::vector<unsigned> never = {80, 642, 722, 723, 1013, 1014, 1015};
    const std::vector<unsigned> optional = {7006, 7007, 7013, 7014, 500, 518, 406, 407, 71, 606, 624};
    auto plain = CommandsIn(twGetMainMenu({}, {}, true));
    auto all = CommandsIn(twGetMainMenu(AllOptions(), {}, true));
    for (unsigned n : never) {
        EXPECT_EQ(plain.count(n), 0u) << n;
        EXPECT_EQ(all.count(n), 0u) << n << " is removed whatever the switches";
        EXPECT_NE(FindCommand(n), nullptr) << n << " stays known to the dispatcher";
    }
    for (unsigned n : optional) {
        EXPECT_EQ(plain.count(n), 0u) << n;
        EXPECT_EQ(all.count(n), 1u) << n;
    }
    // Each switch brings back its own items only.
    MenuOptions scale;
    // Scale alone adds exactly 406 and 407, so the set grows by two and no other optional item
    // appears.
    scale.scale = true;
    auto withScale = CommandsIn(twGetMainMenu(scale, {}, true));
    EXPECT_EQ(withScale.count(406), 1u);
    EXPECT_EQ(withScale.count(407), 1u);
    EXPECT_EQ(withScale.count(71), 0u);
    EXPECT_EQ(withScale.count(606), 0u);
    EXPECT_EQ(withScale.size(), plain.size() + 2);
    // Everything else in the menu data is offered.
    std::size_t inMenus = 0;
    // Non-recent command entries across the menu data, minus the never-offered ones, must equal
    // what the all-options menu offers.
    for (const MenuDef& m : MenuList())
        for (const MenuEntry& e : m.entries)
            if (e.kind == MenuEntryKind::Command && (e.value < 21 || e.value > 25)) ++inMenus;
    EXPECT_EQ(all.size(), inMenus - never.size());
}

TEST_F(Commands, OfferSwitchesHaveTheirNames) {
    // These names are the keys read from the OPTIONS section of TW_Extra.ini; Always has no
    // switch.
    EXPECT_STREQ(OfferSwitch(Offer::NewTools), "NewToolsVersion");
    EXPECT_STREQ(OfferSwitch(Offer::ExportSim), "Export Sim 888");
    EXPECT_STREQ(OfferSwitch(Offer::Scale), "ScaleVersion");
    EXPECT_STREQ(OfferSwitch(Offer::Scanner), "Scanner");
    EXPECT_STREQ(OfferSwitch(Offer::StitchStyle), "StitchStyleVersion");
    EXPECT_EQ(OfferSwitch(Offer::Always), nullptr);
    // Any non-zero value turns a switch on, here 1 and 2; 0 or a missing key leaves it off.
    WriteFile(HomePath("TW_Extra.ini"), "[OPTIONS]\nScaleVersion=1\nScanner=0\nExport Sim 888=2\n");
    MenuOptions o = ReadMenuOptions();
    EXPECT_TRUE(o.scale);
    EXPECT_FALSE(o.scanner);
    EXPECT_TRUE(o.exportSim);
    EXPECT_FALSE(o.newTools);
    EXPECT_FALSE(o.stitchStyle);
}

TEST_F(Commands, NoSeparatorIsLeftAtAnEndOrDoubled) {
    // All four combinations of no or all options and no or one recent file are checked.
    for (const MenuOptions& o : {MenuOptions{}, AllOptions()}) {
        for (const auto& recents : {std::vector<std::string>{}, std::vector<std::string>{"/a.mqa"}}) {
            Walk(twGetMainMenu(o, recents, false), [](const MenuItem& i) {
                if (i.kind != MenuEntryKind::Submenu) return;
                ASSERT_FALSE(i.children.empty()) << i.text;
                EXPECT_NE(i.children.front().kind, MenuEntryKind::Separator) << i.text;
                EXPECT_NE(i.children.back().kind, MenuEntryKind::Separator) << i.text;
                for (std::size_t k = 1; k < i.children.size(); ++k)
                    EXPECT_FALSE(i.children[k].kind == MenuEntryKind::Separator &&
                                 i.children[k - 1].kind == MenuEntryKind::Separator)
                        << i.text << " at " << k;
            });
        }
    }
    // Without recent files the File menu goes straight from the export items to Exit.
    const auto bar = twGetMainMenu({}, {}, false);
    // Without recent files the last three File entries are 501, a separator, then 90.
    const auto& file = bar[0].children;
    ASSERT_GE(file.size(), 3u);
    EXPECT_EQ(file.back().command, 90u);
    EXPECT_EQ(file[file.size() - 2].kind, MenuEntryKind::Separator);
    EXPECT_EQ(file[file.size() - 3].command, 501u);
}

TEST_F(Commands, RecentFileItemsTakeTheirTexts) {
    // The empty second record yields no item 22, and slots 24 and 25 have no record; texts are
    // kept as given, doubled ampersands included.
    const auto bar = twGetMainMenu({}, {"/charts/a.mqa", "", "/charts/R&&D.mqa"}, false);
    const MenuItem* first = FindItem(bar, 21);
    const MenuItem* third = FindItem(bar, 23);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(first->text, "/charts/a.mqa");
    EXPECT_EQ(third->text, "/charts/R&&D.mqa");
    EXPECT_TRUE(first->enabled);
    EXPECT_EQ(FindItem(bar, 22), nullptr) << "an empty record gives no item";
    EXPECT_EQ(FindItem(bar, 24), nullptr);
    EXPECT_EQ(FindItem(bar, 25), nullptr);
}

TEST_F(Commands, TextsComeFromTheLanguageLibraryWhenItHasThem) {
    // Library texts are keyed by IDS_MENU_TEXT_BASE plus command id for items and
    // IDS_MENU_TITLE_BASE plus menu index for titles.
    LibraryTexts()[IDS_MENU_TEXT_BASE + 3] = "Sichern";
    LibraryTexts()[IDS_MENU_TEXT_BASE + 2] = "Offnen...";
    LibraryTexts()[IDS_MENU_TITLE_BASE + 0] = "Datei";
    SetStringLoader(TestLoader);
    std::string text;
    ASSERT_TRUE(twGetMenuItemText(3, text));
    EXPECT_EQ(text, "Sichern\tCtrl+S");
    // 7502 reads command 2's library text, since an alias shares its target's text and shortcut.
    ASSERT_TRUE(twGetMenuItemText(7502, text));
    EXPECT_EQ(text, "Offnen...\tCtrl+O");
    ASSERT_TRUE(twGetMenuItemText(4, text));
    EXPECT_EQ(text, "Save As...") << "a text the library lacks stays English";
    // A title the library lacks stays English, and an index past the last menu gives an empty
    // title.
    EXPECT_EQ(MenuTitleText(0), "Datei");
    EXPECT_EQ(MenuTitleText(1), "Edit");
    EXPECT_EQ(MenuTitleText(MenuList().size()), "");
    EXPECT_EQ(twGetMainMenu({}, {}, true)[0].text, "Datei");
}

TEST_F(Commands, UndoDescribesCommandsByTheirMenuText) {
    std::string description;
    // The description is fetched through the lookup passed in, prefixed with a spaced dash, and
    // cut at the tab.
    twGetUndoMenuString(twGetMenuItemText, 7021, &description);
    EXPECT_EQ(description, " - Full Stitch");
    twGetUndoMenuString(twGetMenuItemText, 3, &description);
    EXPECT_EQ(description, " - Save") << "the shortcut after the tab is cut off";
    twGetUndoMenuString(twGetMenuItemText, 2005, &description);
    EXPECT_EQ(description, " - Order Key...") << "the ordering commands share item 621";
}
