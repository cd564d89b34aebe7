/*
 * Builds the vertical tool bar of tool groups and brush-size controls, and connects the core's
 * tool hooks to the chart window. The constructor calls AddGroup for each list of tools; tools
 * that are not offered are dropped. Each group that keeps a tool gets a checkable button and a
 * drop-down, and every drop-down action joins one exclusive action group. Refresh reads the
 * current tool wTool and the brush sizes and updates every button, action and the size label.
 * RefreshToolBox reaches it through g_box, which the constructor sets and the destructor clears;
 * InstallToolWindowHooks stores the chart area that the hook functions forward to.
 */
#include "qt/tool_box.h"

#include <QAction>
#include <QActionGroup>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QToolButton>

#include <algorithm>
#include <string>

#include "app/commands.h"
#include "chart/current.h"
#include "edit/mouse_protocol.h"
#include "edit/tool_choice.h"
#include "edit/tool_state.h"
#include "platform/settings.h"
#include "qt/chart_area.h"
#include "qt/main_window.h"

namespace {

// The size label's text is the menu text of the first size command plus the size minus one, so
// each set of size commands must be numbered consecutively from these first ones.
constexpr unsigned kCmdBrushUp = 1222, kCmdBrushDown = 1223;
constexpr unsigned kCmdFirstLineSize = 981, kCmdFirstRubberSize = 991;
constexpr const char* kOffsetHalfstitchSwitch = "OffsetHalfstitch";

// QPointer becomes null by itself once the ToolBox is destroyed, so RefreshToolBox after that does
// nothing.
QPointer<ToolBox> g_box;
ChartArea* g_hookArea = nullptr;

// Falls back to the command number as text when the command has no menu text.
QString MenuText(unsigned command) {
    std::string text;
    if (!twGetMenuItemText(command, text)) return QString::number(command);
    // Drops the shortcut after the tab; when there is no tab, find gives npos and the whole text
    // is kept, e.g. "&Stitch\tS" becomes "&Stitch".
    text = text.substr(0, text.find('\t'));
    // Menu texts mark their access keys; a button shows the plain text.
    QString q = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    // A doubled ampersand stands for a literal one, so it is parked as \x01 while single
    // access-key ampersands are removed, then put back: "Fill && &Erase" becomes "Fill & Erase".
    q.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    q.remove(QLatin1Char('&'));
    q.replace(QStringLiteral("\x01"), QStringLiteral("&"));
    return q;
}

// The tool box chooses on its own account: the menu's extras (the random-mix dialog) stay out.
void Choose(unsigned command, ToolSource source) {
    ToolCommand(GetSelectedChart(), command, source);
}

bool Offered(unsigned tool, const MenuOptions& options) {
    // The offset half-stitch tool depends only on its extra-version switch, not on the menu
    // options.
    if (tool == kToolOffsetHalf) return IsExtraVersion(kOffsetHalfstitchSwitch);
    return IsCommandOffered(tool, options);
}

} // namespace

ToolBox::ToolBox(QWidget* parent) : QToolBar(parent) {
    setObjectName(QStringLiteral("twTools"));
    setWindowTitle(MenuText(kToolStitch));
    setOrientation(Qt::Vertical);
    setToolButtonStyle(Qt::ToolButtonTextOnly);
    // The group has no parent and is owned here; being exclusive, checking one drop-down action
    // unchecks the others across all groups.
    exclusive_ = std::make_unique<QActionGroup>(nullptr);
    exclusive_->setExclusive(true);

    // The order of these calls is the order of the buttons; a group with no offered tool adds no
    // button, but the separators are added anyway.
    AddGroup({kToolZoomIn, kToolZoomOut}, false);
    AddGroup({kToolSelect}, false);
    AddGroup({kToolProbe}, false);
    AddGroup(
        {kToolStitch, kToolHalfDiagonal, kToolHalfStraight, kToolQuarter, kToolOffsetStitch, kToolOffsetHalf},
        false);
    AddGroup({kToolThickLine, kToolRectOutline, kToolRectFilled, kToolEllipseOutline, kToolEllipseFilled},
             false);
    // Only the fill group gets the extra random-mix item.
    AddGroup({kToolFill, kToolFillRandom, kToolFillErase}, true);
    AddGroup({kToolEraseAll, kToolEraseKey}, false);
    addSeparator();
    AddGroup({kToolBackstitchGrid, kToolBackstitchHalf, kToolBackstitchCentre, kToolFrenchKnot,
              kToolOutlineSame, kToolOutlineAny},
             false);
    AddGroup({kToolBsEraseAll, kToolBsEraseKey}, false);
    addSeparator();
    AddGroup({kToolCentreArrows, kToolCentreLine, kToolCentreErase}, false);
    AddGroup({kToolBorderLine, kToolBorderRect, kToolBorderEllipse, kToolBorderErase}, false);
    AddGroup(
        {kToolLabelRect, kToolLabelRectFramed, kToolLabelEllipse, kToolLabelEllipseFramed, kToolLabelErase},
        false);
    AddGroup({kToolText, kToolTextErase}, false);
    addSeparator();

    size_ = std::make_unique<QLabel>();
    size_->setAlignment(Qt::AlignCenter);
    addWidget(size_.get());
    // The size buttons send the brush-size commands through the same Choose path as the tools.
    larger_ = addAction(QStringLiteral("+"), [] { Choose(kCmdBrushUp, ToolSource::ToolBox); });
    larger_->setToolTip(MenuText(kCmdBrushUp));
    smaller_ = addAction(QStringLiteral("\u2212"), [] { Choose(kCmdBrushDown, ToolSource::ToolBox); });
    smaller_->setToolTip(MenuText(kCmdBrushDown));

    // Refresh uses size_, larger_ and smaller_, so it can only run after they are made.
    g_box = this;
    Refresh();
}

ToolBox::~ToolBox() {
    // Clears the pointer only while it still points at this box, so a newer box stays reachable.
    if (g_box == this) g_box = nullptr;
}

void ToolBox::AddGroup(std::vector<unsigned> tools, bool mixItem) {
    const MenuOptions options = ReadMenuOptions();
    tools.erase(std::remove_if(tools.begin(), tools.end(), [&](unsigned t) { return !Offered(t, options); }),
                tools.end());
    // No tool left means no menu and no button for this group.
    if (tools.empty()) return;
    Group g;
    g.tools = tools;
    g.menu = std::make_unique<QMenu>();
    for (unsigned t : tools) {
        QAction* a = g.menu->addAction(MenuText(t), [t] { Choose(t, ToolSource::ToolBox); });
        a->setCheckable(true);
        exclusive_->addAction(a);
        // Recorded so Refresh can check the current tool's item and toolAction can find it.
        actions_.emplace_back(t, a);
    }
    if (mixItem) {
        // The random fill with its mix dialog.
        g.menu->addSeparator();
        // This item is not checkable and not in the exclusive group; it chooses the random fill
        // with ToolBoxOptions as the source, unlike the plain item above.
        g.menu->addAction(MenuText(kToolFillRandom) + QStringLiteral("\u2026"),
                          [] { Choose(kToolFillRandom, ToolSource::ToolBoxOptions); });
    }
    g.button = std::make_unique<QToolButton>();
    g.button->setCheckable(true);
    g.button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    g.button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // A one-tool group without the mix item gets no drop-down; the button alone chooses its tool.
    if (tools.size() > 1 || mixItem) {
        g.button->setMenu(g.menu.get());
        g.button->setPopupMode(QToolButton::MenuButtonPopup);
    }
    // The "tool" property is what a click chooses; it starts at the group's first tool and Refresh
    // moves it to the group's current or last shown tool.
    g.button->setProperty("tool", tools.front());
    QToolButton* button = g.button.get();
    // The tool is read from the property when clicked, so the click follows Refresh's changes.
    connect(button, &QToolButton::clicked, button, [button] {
        Choose(button->property("tool").toUInt(), ToolSource::ToolBox);
        // A click on the current tool keeps the button down.
        RefreshToolBox();
    });
    addWidget(button);
    // The button and menu sit behind unique_ptrs, so the button pointer captured above stays valid
    // when groups_ grows.
    groups_.push_back(std::move(g));
}

// The current tool when it belongs to the group, else the tool already shown: with wTool set to
// the fill eraser the fill group shows it, and it keeps showing it after the user picks Select.
unsigned ToolBox::ShownTool(const Group& g) const {
    if (std::find(g.tools.begin(), g.tools.end(), wTool) != g.tools.end()) return wTool;
    return g.button->property("tool").toUInt();
}

void ToolBox::Refresh() {
    for (Group& g : groups_) {
        const unsigned shown = ShownTool(g);
        g.button->setProperty("tool", shown);
        g.button->setText(MenuText(shown));
        g.button->setChecked(shown == wTool);
    }
    for (const auto& [tool, action] : actions_) action->setChecked(tool == wTool);
    // The eraser's size for a stitch eraser, the brush's otherwise.
    const bool eraser = IsStitchEraseTool(wTool);
    // Clamped so the offset stays within the size commands; e.g. a stitch eraser with RubberSize 2
    // shows the text of kCmdFirstRubberSize + 1.
    const int n = std::clamp(eraser ? RubberSize : LineSize, kMinBrushSize, kMaxBrushSize);
    size_->setText(
        MenuText((eraser ? kCmdFirstRubberSize : kCmdFirstLineSize) + static_cast<unsigned>(n - 1)));
    // Only stitch drawing and stitch erasing tools have a size; for the others the label and both
    // buttons are disabled.
    const bool sized = eraser || IsStitchDrawTool(wTool);
    size_->setEnabled(sized);
    larger_->setEnabled(sized);
    smaller_->setEnabled(sized);
}

// The first group that holds the tool; null when the tool was not offered and so has no group.
QToolButton* ToolBox::groupButton(unsigned tool) const {
    for (const Group& g : groups_)
        if (std::find(g.tools.begin(), g.tools.end(), tool) != g.tools.end()) return g.button.get();
    return nullptr;
}

QAction* ToolBox::toolAction(unsigned tool) const {
    for (const auto& [t, a] : actions_)
        if (t == tool) return a;
    return nullptr;
}

std::unique_ptr<ToolBox> CreateToolBox(MainWindow& window) {
    auto box = std::make_unique<ToolBox>(&window);
    return box;
}

// Does nothing while no tool box exists.
void RefreshToolBox() {
    if (g_box) g_box->Refresh();
}

// ---- hooks -----------------------------------------------------------------------------------------------

namespace {

void HookToolChanged() {
    // The tool box is refreshed even when no chart area is installed.
    if (g_hookArea) g_hookArea->ToolChanged();
    RefreshToolBox();
}

void HookRandomMix() {
    // With no installed area the dialog opens without an owner.
    RandomMixDialog(g_hookArea ? g_hookArea->window() : nullptr);
}

void HookSelectionChanged() {
    if (g_hookArea) g_hookArea->viewport()->update();
}

bool HookEditText(TextToolEdit* edit) {
    // The edit is changed only when the dialog returns true.
    return TextToolDialog(g_hookArea ? g_hookArea->window() : nullptr, edit);
}

} // namespace

void InstallToolWindowHooks(ChartArea* area) {
    // Only one area is served at a time; installing again replaces the area and both hook sets.
    g_hookArea = area;
    ToolChoiceHooks tools;
    tools.toolChanged = HookToolChanged;
    tools.randomMixDialog = HookRandomMix;
    tools.selectionChanged = HookSelectionChanged;
    SetToolChoiceHooks(tools);
    EditMouseHooks mouse;
    mouse.editText = HookEditText;
    SetEditMouseHooks(mouse);
}

void RemoveToolWindowHooks(ChartArea* area) {
    // An area other than the installed one is ignored, so a closing window cannot remove the hooks
    // of the window installed after it.
    if (g_hookArea != area) return;
    g_hookArea = nullptr;
    SetToolChoiceHooks({});
    SetEditMouseHooks({});
}
