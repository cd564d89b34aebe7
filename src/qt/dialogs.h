// The dialogs of the File commands and of start-up: the chart size of a new chart, the palette of
// a new chart, and the start page.
#pragma once

#include <QButtonGroup>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <functional>
#include <memory>
#include <vector>

#include "platform/settings.h"
#include "platform/ui.h"
#include "threads/palette.h"

class QPushButton;

// Width and height of a new chart. OK refuses a size over 4000 cells either way (messages 4491
// and 4492) or under 1, and the dialog stays open.
class ChartSizeDialog : public QDialog {
public:
    ChartSizeDialog(QWidget* parent, const TWCSIZE& size);
    void accept() override;

    QSpinBox* widthBox() { return &width_; }
    QSpinBox* heightBox() { return &height_; }
    QPushButton* okButton();
    // The size with the typed width and height.
    TWCSIZE size() const;

private:
    TWCSIZE size_;
    QVBoxLayout layout_;
    QHBoxLayout row_;
    QSpinBox width_;
    QLabel times_;
    QSpinBox height_;
    QDialogButtonBox buttons_;
};
// The askChartSize hook of the File commands.
bool AskChartSizeDialog(HWND owner, TWCSIZE* size);

// The palette question of New: five sources (21 to 25), the brand and type for 21 and 22. Sources
// 24 and 25 are offered only when the question says so.
class NewPaletteDialog : public QDialog {
public:
    NewPaletteDialog(QWidget* parent, const NewPalChoice& choice);
    void accept() override;

    QRadioButton* sourceButton(int source);
    QComboBox* brandBox() { return &brand_; }
    QComboBox* typeBox() { return &type_; }
    QPushButton* okButton();
    const NewPalChoice& choice() const { return choice_; }

private:
    void FillTypes(int brand, int type);
    void EnableRange();

    NewPalChoice choice_;
    QVBoxLayout layout_;
    QButtonGroup group_;
    QRadioButton sources_[5];
    QHBoxLayout rangeRow_;
    QComboBox brand_;
    QComboBox type_;
    QDialogButtonBox buttons_;
};
// Installed with SetNewPalDialog.
bool AskNewPaletteDialog(HWND owner, NewPalChoice* choice);

// The start page: what to begin with. An entry runs its action inside the page; the page ends with
// success once a chart is current, and without it on Exit.
class StartPage : public QDialog {
public:
    enum Entry { NewChart, NewChartAsk, NewFromPhoto, Open, MostRecent, Gallery, Exit, EntryCount };
    struct Actions {
        // Whether an entry may be chosen now.
        std::function<bool(Entry)> available;
        // Carries the entry out; the page ends when a chart is current afterwards.
        std::function<void(Entry)> run;
    };
    StartPage(QWidget* parent, Actions actions);
    ~StartPage() override;

    QPushButton* button(Entry e);

private:
    void Choose(Entry e);

    Actions actions_;
    QVBoxLayout layout_;
    QLabel title_;
    std::vector<std::unique_ptr<QPushButton>> buttons_;
};
