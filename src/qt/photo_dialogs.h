// The photo dialogs of the desktop program: the conversion wizard and the combined redo dialog
// (both driving the page logic of convert/wizard.h), where an imported picture comes from and how
// it is placed, the picture information, and the reminder that a conversion can be redone.
#pragma once

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <functional>

#include "chart/items.h"
#include "chart/records.h"
#include "convert/wizard.h"
#include "platform/ui.h"

// The controls of the wizard's five pages. The wizard shows one page at a time; the redo dialog
// shows them all at once, with the conversion type as a stitch list limited by the thread type.
class PhotoSettingsControls {
public:
    explicit PhotoSettingsControls(bool redo);
    PhotoSettingsControls(const PhotoSettingsControls&) = delete;
    PhotoSettingsControls& operator=(const PhotoSettingsControls&) = delete;

    // The widget of a page (kWizPage*).
    QWidget* page(int page);
    // Shows the values. `keyReused` offers the colour choice "only the key's threads".
    void Load(const PhotoWizardValues& v, const PhotoPicture& picture, bool keyReused);
    // Writes the controls of one page (-1: every page) into the values; what the controls do not
    // show (the material, a count left as it was) keeps its value.
    void Take(int page, PhotoWizardValues* v) const;

    QRadioButton* typeButton(int style);
    QComboBox* styleBox() { return &style_; }
    QComboBox* brandBox() { return &brand_; }
    QComboBox* typeBox() { return &type_; }
    QComboBox* sizeBox() { return &size_; }
    QSpinBox* widthBox() { return &width_; }
    QSpinBox* heightBox() { return &height_; }
    QDoubleSpinBox* countAcrossBox() { return &countH_; }
    QDoubleSpinBox* countDownBox() { return &countV_; }
    QLabel* sizePreview() { return &preview_; }
    QLabel* materialText() { return &material_; }
    QComboBox* backgroundBox() { return &background_; }
    QComboBox* colourBox() { return &colour_; }
    QSpinBox* numberBox() { return &number_; }
    QComboBox* detailBox() { return &detail_; }
    QComboBox* fleshBox() { return &flesh_; }
    QComboBox* fleshDetailBox() { return &fleshDetail_; }
    QLabel* fleshDetailLabel() { return &fleshDetailLabel_; }

private:
    void FillTypes(int brand, int type);
    void FillStyles(int type, int style);
    void SizeChanged();
    void ColourChanged();
    void FleshChanged();

    bool redo_;
    PhotoPicture picture_;
    PhotoWizardValues loaded_;
    QWidget pages_[5];
    QVBoxLayout typeLayout_;
    QFormLayout threadLayout_, sizeLayout_, backgroundLayout_, colourLayout_;
    QLabel questions_[5];
    QButtonGroup typeGroup_;
    QRadioButton types_[3];
    QLabel styleLabel_, brandLabel_, typeLabel_, sizeLabel_, widthLabel_, heightLabel_, countLabel_,
        materialLabel_, backgroundLabel_, colourLabel_, numberLabel_, detailLabel_, fleshLabel_,
        fleshDetailLabel_;
    QComboBox style_, brand_, type_, size_;
    QSpinBox width_, height_;
    QWidget countRow_;
    QHBoxLayout countLayout_;
    QDoubleSpinBox countH_, countV_;
    QLabel countWords_;
    QLabel material_, preview_;
    QComboBox background_, colour_;
    QSpinBox number_;
    QComboBox detail_, flesh_, fleshDetail_;
};

// The wizard: Back, Next (Finish on the last page) and Cancel over PhotoWizardNext/Back/Cancel.
// A value a page refuses is reported and the page stays.
class PhotoWizardDialog : public QDialog {
public:
    PhotoWizardDialog(QWidget* parent, PhotoWizard* wizard);
    // Enter goes on to the next page.
    void accept() override;
    void reject() override;

    int page() const { return PhotoWizardPage(*wizard_); }
    PhotoSettingsControls& controls() { return controls_; }
    QPushButton* backButton() { return &back_; }
    QPushButton* nextButton() { return &next_; }
    QPushButton* cancelButton();

private:
    void ShowPage();
    void Next();
    void Back();

    PhotoWizard* wizard_;
    QVBoxLayout layout_;
    QStackedWidget stack_;
    PhotoSettingsControls controls_;
    QDialogButtonBox buttons_;
    QPushButton back_;
    QPushButton next_;
};
// The wizard hook of the photo commands.
bool RunPhotoWizardDialog(HWND owner, PhotoWizard* wizard);

// Every setting of a conversion on one page; OK refuses what the wizard's pages would refuse.
class PhotoRedoDialog : public QDialog {
public:
    PhotoRedoDialog(QWidget* parent, const PCI& pci, const PhotoPicture& picture);
    void accept() override;

    const PCI& pci() const { return pci_; }
    PhotoSettingsControls& controls() { return controls_; }
    QPushButton* okButton();

private:
    PCI pci_;
    PhotoPicture picture_;
    PhotoWizardValues values_;
    QVBoxLayout layout_;
    QLabel intro_;
    PhotoSettingsControls controls_;
    QDialogButtonBox buttons_;
};
// The redo dialog hook of the photo commands.
bool RunPhotoRedoDialog(HWND owner, PCI* pci, const PhotoPicture& picture);

// Where the picture comes from: a file, the clipboard or a scanner (those not available greyed).
class ImportSourceDialog : public QDialog {
public:
    ImportSourceDialog(QWidget* parent, bool clipboardReady, bool scannerReady);
    QRadioButton* sourceButton(int source);
    QPushButton* okButton();
    int source() const { return group_.checkedId(); }

private:
    QVBoxLayout layout_;
    QLabel question_;
    QButtonGroup group_;
    QRadioButton sources_[3];
    QDialogButtonBox buttons_;
};
// The chooseSource hook of ImportHooks: the source, or -1 when cancelled.
int ChooseImportSourceDialog(HWND owner, bool clipboardReady, bool scannerReady);

// The place of a picture given at its true size: left, top, width and height in stitches.
class ImportTrueSizeDialog : public QDialog {
public:
    ImportTrueSizeDialog(QWidget* parent, const TWCHEADER* h, int n);
    QSpinBox* leftBox() { return &left_; }
    QSpinBox* topBox() { return &top_; }
    QSpinBox* widthBox() { return &width_; }
    QSpinBox* heightBox() { return &height_; }
    QPushButton* okButton();
    // The position rectangle in backstitch coordinates.
    BORD position() const;

private:
    QVBoxLayout layout_;
    QLabel intro_;
    QFormLayout form_;
    QSpinBox left_, top_, width_, height_;
    QDialogButtonBox buttons_;
};

// How the picture is placed: fit inside, stretch, or true size (which asks for the place; when
// that is cancelled this dialog stays).
class ImportPlaceDialog : public QDialog {
public:
    ImportPlaceDialog(QWidget* parent, TWCHEADER* h, int n, int currentMode);
    void accept() override;
    QRadioButton* modeButton(int mode);
    QPushButton* okButton();
    int mode() const { return group_.checkedId(); }

private:
    TWCHEADER* h_;
    int n_;
    QVBoxLayout layout_;
    QLabel question_;
    QButtonGroup group_;
    QRadioButton modes_[3];
    QDialogButtonBox buttons_;
};
// The chooseSize hook of ImportHooks: kImportFit, kImportStretch or kImportTrueSize (the position
// rectangle then set), -1 when cancelled.
int ChooseImportSizeDialog(HWND owner, TWCHEADER* h, int n, int currentMode);

// What the chart's pictures are: file, source, size, depth, printed size, data, date and place.
class PictureInfoDialog : public QDialog {
public:
    PictureInfoDialog(QWidget* parent, const TWCHEADER* h);
    // The chooser of the picture shown (hidden when the chart has one picture).
    QComboBox* pictureBox() { return &picture_; }
    // The text shown beside a row label (IDS_PHOTO_INFO_*); empty when the row is hidden.
    QString rowText(unsigned label) const;

private:
    void ShowPicture(int n);

    static constexpr int kRows = 8;
    const TWCHEADER* h_;
    QVBoxLayout layout_;
    QFormLayout form_;
    QLabel pictureLabel_;
    QComboBox picture_;
    QLabel labels_[kRows];
    QLabel values_[kRows];
    QDialogButtonBox buttons_;
};
void ShowPictureInfoDialog(HWND owner, const TWCHEADER* h);

// The small window at the bottom right of the main window after a conversion: its redo button
// runs `redo`; ticking "do not show again" switches the reminder off (message 4531) and closes it.
class RedoReminder : public QDialog {
public:
    RedoReminder(QWidget* mainWindow, std::function<void()> redo);
    // Beside the main window's bottom right corner.
    void Place(QWidget* mainWindow);

    QPushButton* redoButton() { return &redo_; }
    QCheckBox* neverBox() { return &never_; }
    QPushButton* closeButton();

private:
    std::function<void()> onRedo_;
    QVBoxLayout layout_;
    QLabel text_;
    QCheckBox never_;
    QHBoxLayout row_;
    QPushButton redo_;
    QDialogButtonBox buttons_;
};
