// The dialogs of the key commands. Each is asked through KeyDialogs: a member left empty shows the
// real dialog, tests put their answers in its place.
#pragma once

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QRadioButton>
#include <QSpinBox>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "app/key_commands_logic.h"
#include "platform/ui.h"
#include "qt/thread_picker.h"
#include "threads/key_order.h"
#include "threads/palette.h"

// ---- what the dialogs ask -------------------------------------------------------------------------

// Move, swap, merge and copy: the other entry.
struct EntryQuestion {
    unsigned command = 0;
    int from = 0;  // the selected entry
    int count = 0; // entries in the key
    int to = 0;    // the answer, 1…count
};
struct AddEntriesQuestion {
    int count = 0;    // entries in the key
    int position = 0; // 1…count + 1: the new entries go before it
    int n = 1;        // 1…999 - count
};
struct MergeOptionsQuestion {
    unsigned options = 0; // transfer kinds and kMergeDeleteEntry; the previous choice on entry
    unsigned used = 0;    // the kinds the merged entry (entries) use
    std::uint32_t stitches = 0, frenchKnots = 0, backstitches = 0;
};
struct MergeSeveralQuestion {
    int into = 0;
    std::vector<int> merged; // the answer
};
struct OrderChoice {
    int order = kOrderCatNo;
    bool reverse = false;
    bool unusedLast = false;
};
struct StitchStyleQuestion {
    int type = 0;
    int style = 0;
};

struct KeyDialogs {
    // 451 and 601: a thread.
    std::function<bool(HWND, unsigned command, PickedThread*)> thread;
    // 431 and 620: a brand and type.
    std::function<bool(HWND, unsigned command, int* brand, int* type)> range;
    std::function<bool(HWND, EntryQuestion*)> entry;
    std::function<bool(HWND, AddEntriesQuestion*)> addEntries;
    std::function<bool(HWND, MergeOptionsQuestion*)> mergeOptions;
    std::function<bool(HWND, MergeSeveralQuestion*)> mergeSeveral;
    std::function<bool(HWND, OrderChoice*)> order;
    std::function<bool(HWND, int* mode)> matchSymbols;
    std::function<bool(HWND, OpenPalChoice*)> loadPalette;
    std::function<bool(HWND, StitchStyleQuestion*)> stitchStyle;
    std::function<void(HWND, const KeyInfo&)> keyInfo;
};
void SetKeyDialogs(const KeyDialogs& dialogs);
const KeyDialogs& GetKeyDialogs();

// The real dialogs, as the empty members show them.
bool AskThread(HWND owner, unsigned command, PickedThread* thread);
bool AskRange(HWND owner, unsigned command, int* brand, int* type);
bool AskEntry(HWND owner, EntryQuestion* q);
bool AskAddEntries(HWND owner, AddEntriesQuestion* q);
bool AskMergeOptions(HWND owner, MergeOptionsQuestion* q);
bool AskMergeSeveral(HWND owner, MergeSeveralQuestion* q);
bool AskOrder(HWND owner, OrderChoice* choice);
bool AskMatchSymbols(HWND owner, int* mode);
bool AskLoadPalette(HWND owner, OpenPalChoice* choice);
bool AskStitchStyle(HWND owner, StitchStyleQuestion* q);
void ShowKeyInfo(HWND owner, const KeyInfo& info);

// ---- the dialogs --------------------------------------------------------------------------------

// One number of another key entry, with what that entry is.
class EntryDialog : public QDialog {
public:
    EntryDialog(QWidget* parent, const EntryQuestion& q);
    void accept() override;
    QSpinBox* entryBox() { return &box_; }
    QLabel* description() { return &what_; }
    int to() const { return box_.value(); }

private:
    void Describe();
    EntryQuestion q_;
    QVBoxLayout layout_;
    QLabel prompt_;
    QHBoxLayout row_;
    QSpinBox box_;
    QLabel what_;
    QDialogButtonBox buttons_;
};

class AddEntriesDialog : public QDialog {
public:
    AddEntriesDialog(QWidget* parent, const AddEntriesQuestion& q);
    QSpinBox* positionBox() { return &position_; }
    QSpinBox* countBox() { return &n_; }

private:
    QVBoxLayout layout_;
    QLabel positionLabel_, countLabel_;
    QSpinBox position_, n_;
    QDialogButtonBox buttons_;
};

// "Merge Options": which stitches move, and whether the merged entry goes.
class MergeOptionsDialog : public QDialog {
public:
    MergeOptionsDialog(QWidget* parent, const MergeOptionsQuestion& q);
    QCheckBox* stitchesBox() { return &stitches_; }
    QCheckBox* frenchKnotsBox() { return &knots_; }
    QCheckBox* backstitchesBox() { return &backstitches_; }
    QCheckBox* deleteBox() { return &delete_; }
    QLabel* countLabel(int i) { return &counts_[i]; }
    unsigned options() const;

private:
    void Update();
    unsigned used_;
    QVBoxLayout layout_;
    QGridLayout grid_;
    QCheckBox stitches_, knots_, backstitches_, delete_;
    QLabel counts_[3];
    QDialogButtonBox buttons_;
};

// The entries to merge into the selected one, ticked in a list of the key.
class MergeSeveralDialog : public QDialog {
public:
    MergeSeveralDialog(QWidget* parent, const MergeSeveralQuestion& q);
    void accept() override;
    QListWidget* list() { return &list_; }
    std::vector<int> merged() const;

private:
    QVBoxLayout layout_;
    QLabel prompt_;
    QListWidget list_;
    QDialogButtonBox buttons_;
};

class OrderDialog : public QDialog {
public:
    OrderDialog(QWidget* parent, const OrderChoice& c);
    QRadioButton* orderButton(int order);
    QCheckBox* reverseBox() { return &reverse_; }
    QCheckBox* unusedLastBox() { return &unusedLast_; }
    OrderChoice choice() const;

private:
    QVBoxLayout layout_;
    QGridLayout grid_;
    QButtonGroup group_;
    QRadioButton orders_[4];
    QLabel hows_[4];
    QCheckBox reverse_, unusedLast_;
    QDialogButtonBox buttons_;
};

class MatchSymbolsDialog : public QDialog {
public:
    MatchSymbolsDialog(QWidget* parent, int mode);
    QRadioButton* modeButton(int mode) { return mode == 2 ? &modes_[1] : &modes_[0]; }
    int mode() const { return modes_[1].isChecked() ? 2 : 1; }

private:
    QVBoxLayout layout_;
    QRadioButton modes_[2];
    QDialogButtonBox buttons_;
};

// Load Palette: a palette file, a range or the default key, and the three options.
class LoadPaletteDialog : public QDialog {
public:
    LoadPaletteDialog(QWidget* parent, const OpenPalChoice& c);
    void accept() override;
    QRadioButton* sourceButton(int source) { return &sources_[source - 1]; }
    ThreadPicker* rangePicker() { return &range_; }
    QCheckBox* minimizeBox() { return &minimize_; }
    QCheckBox* mergeBox() { return &merge_; }
    QCheckBox* symbolsBox() { return &symbols_; }
    OpenPalChoice choice() const;

private:
    QVBoxLayout layout_;
    QButtonGroup group_;
    QRadioButton sources_[3];
    ThreadPicker range_;
    QCheckBox minimize_, merge_, symbols_;
    QDialogButtonBox buttons_;
};

// The stitch styles the entry's type allows.
class StitchStyleDialog : public QDialog {
public:
    StitchStyleDialog(QWidget* parent, const StitchStyleQuestion& q);
    QListWidget* list() { return &list_; }
    int style() const;

private:
    QVBoxLayout layout_;
    QListWidget list_;
    QDialogButtonBox buttons_;
};

// Key Information: every entry with its stitches and the skeins to buy.
class KeyInfoDialog : public QDialog {
public:
    KeyInfoDialog(QWidget* parent, const KeyInfo& info);
    enum Column { ColNumber, ColCatNo, ColBrand, ColType, ColStitches, ColKnots, ColSkeins, ColumnCount };
    QTreeWidget* table() { return &table_; }
    QLabel* summary() { return &summary_; }

private:
    QVBoxLayout layout_;
    QTreeWidget table_;
    QLabel summary_;
    QDialogButtonBox buttons_;
};
