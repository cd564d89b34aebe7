// The thread picker: a brand and a type, the threads of that range with their colours and
// catalogue numbers, a box where typing a catalogue number finds the thread, and a colour button
// for a thread that is only a colour. Without the list it picks a brand and type only.
#pragma once

#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <functional>
#include <vector>

#include "app/key_commands_logic.h"

class ThreadPicker : public QWidget {
public:
    // `flags` as the brand picker takes them (kPickThreads, ...); `threads` shows the range.
    ThreadPicker(QWidget* parent, int flags, bool threads);

    // Shows this thread (its brand and type are offered even where the rules leave them out).
    void SetThread(const PickedThread& thread);
    // The brand and type chosen, and the thread when one is (hasThread).
    PickedThread thread() const { return thread_; }
    bool hasThread() const { return hasThread_; }
    int brand() const;
    int type() const;

    QComboBox* brandBox() { return &brand_; }
    QComboBox* typeBox() { return &type_; }
    QListWidget* list() { return &list_; }
    QLineEdit* numberEdit() { return &number_; }
    QPushButton* colourButton() { return &colour_; }
    QLabel* status() { return &status_; }

    // Called whenever the choice changes.
    std::function<void()> changed;

private:
    void FillBrands(int current);
    void FillTypes(int current);
    void FillThreads();
    void Typed(const QString& text);
    void Clicked(QListWidgetItem* item);
    void ChooseColour();
    void Choose(const PickedThread& t, bool has);
    void ShowRow(const char catNo[8]);

    int flags_;
    bool threads_;
    bool filling_ = false;
    PickedThread thread_;
    bool hasThread_ = false;
    std::vector<PickedThread> range_; // the list's threads, row by row
    QVBoxLayout layout_;
    QHBoxLayout codes_;
    QLabel brandLabel_, typeLabel_;
    QComboBox brand_, type_;
    QListWidget list_;
    QHBoxLayout numberRow_;
    QLabel numberLabel_;
    QLineEdit number_;
    QPushButton colour_;
    QLabel swatch_;
    QLabel status_;
};

// A dialog around the picker. With the list, OK needs a thread; without it, OK needs a brand
// and type that have a range when `needRange` says so.
class ThreadDialog : public QDialog {
public:
    ThreadDialog(QWidget* parent, unsigned command, bool threads, bool needRange, const PickedThread& start);
    void accept() override;

    ThreadPicker* picker() { return &picker_; }
    QPushButton* okButton() { return buttons_.button(QDialogButtonBox::Ok); }

private:
    bool threads_;
    bool needRange_;
    QVBoxLayout layout_;
    ThreadPicker picker_;
    QDialogButtonBox buttons_;
};

// A swatch picture of a colour (red in the low byte).
QPixmap ColourSwatch(COLORREF colour, int side);
