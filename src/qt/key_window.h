// The key window: one row per key entry with its colour, catalogue number, brand, stitch count and
// the skeins to buy. Clicking a row makes that entry the selected one; a double click changes its
// thread, and the context menu offers the key commands.
#pragma once

#include <QTreeWidget>

#include <memory>

class QMenu;

class KeyWindow : public QTreeWidget {
public:
    enum Column { ColNumber, ColCatNo, ColBrand, ColStitches, ColSkeins, ColumnCount };

    explicit KeyWindow(QWidget* parent = nullptr);
    ~KeyWindow() override;

    // Rows from the current chart's key and its stitch counts.
    void Rebuild();
    // Marks entry n (1-based; 0 none) without selecting it again.
    void ShowChoice(int n);
    // The context menu as it would open now (its items enabled as the commands are).
    std::unique_ptr<QMenu> MakeContextMenu();

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void Clicked(QTreeWidgetItem* item);
    void Command(unsigned command);
    bool showing_ = false;
};
