// The key window: one row per key entry with its colour, catalogue number, brand and stitch count.
// Clicking a row makes that entry the selected one.
#pragma once

#include <QTreeWidget>

class KeyWindow : public QTreeWidget {
public:
    enum Column { ColNumber, ColCatNo, ColBrand, ColStitches, ColumnCount };

    explicit KeyWindow(QWidget* parent = nullptr);

    // Rows from the current chart's key and its stitch counts.
    void Rebuild();
    // Marks entry n (1-based; 0 none) without selecting it again.
    void ShowChoice(int n);

private:
    void Clicked(QTreeWidgetItem* item);
    bool showing_ = false;
};
