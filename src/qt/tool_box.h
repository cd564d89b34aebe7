// The tool box: one checkable button per tool group showing the group's current or last tool, a
// drop-down of the group's tools, and the brush size of the current tool with buttons to change
// it. Also the windows' side of choosing tools: the hooks the core calls and the tools' dialogs.
#pragma once

#include <QToolBar>

#include <memory>
#include <vector>

class ChartArea;
class MainWindow;
class QAction;
class QActionGroup;
class QLabel;
class QMenu;
class QToolButton;
struct TextToolEdit;

class ToolBox : public QToolBar {
public:
    explicit ToolBox(QWidget* parent = nullptr);
    ~ToolBox() override;
    ToolBox(const ToolBox&) = delete;
    ToolBox& operator=(const ToolBox&) = delete;

    // Marks the current tool and shows the brush size.
    void Refresh();

    // The button of the group holding `tool`, and the drop-down item of `tool` (tests).
    QToolButton* groupButton(unsigned tool) const;
    QAction* toolAction(unsigned tool) const;
    QLabel* sizeLabel() const { return size_.get(); }
    QAction* largerAction() const { return larger_; }
    QAction* smallerAction() const { return smaller_; }

private:
    struct Group {
        std::vector<unsigned> tools;
        std::unique_ptr<QMenu> menu;
        std::unique_ptr<QToolButton> button;
    };
    void AddGroup(std::vector<unsigned> tools, bool mixItem);
    unsigned ShownTool(const Group& g) const;

    std::unique_ptr<QActionGroup> exclusive_;
    std::vector<Group> groups_;
    std::vector<std::pair<unsigned, QAction*>> actions_; // owned by the groups' menus
    std::unique_ptr<QLabel> size_;
    QAction* larger_ = nullptr;  // owned by the tool bar
    QAction* smaller_ = nullptr; // owned by the tool bar
};

// The tool box of a main window. The window adds it with addToolBar (left side) and keeps it
// until it closes.
std::unique_ptr<ToolBox> CreateToolBox(MainWindow& window);
// Refreshes the tool box, when there is one.
void RefreshToolBox();

// What the core asks of the windows around tools (the tool or size changed, the random-mix dialog,
// the selection, the text dialog). The chart window installs them while it lives.
void InstallToolWindowHooks(ChartArea* area);
void RemoveToolWindowHooks(ChartArea* area);

// The random fill's mix (tool 7052): twenty rows of a key entry and a percentage. True on OK.
bool RandomMixDialog(QWidget* owner);
// The text tool's options: font face, height in cells, bold, italic, underline, the text. True on OK.
bool TextToolDialog(QWidget* owner, TextToolEdit* edit);
