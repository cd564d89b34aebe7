/*
 * Builds the Qt dialogs for converting a picture into a chart and for importing pictures.
 * PhotoSettingsControls holds five pages of settings and is shared by the wizard, which shows one
 * page at a time with its question and type radio buttons, and by the redo dialog, which shows
 * every page at once with a style list. Load fills the controls from PhotoWizardValues with
 * signals blocked and then refreshes the dependent controls; Take writes one page, or all of them,
 * back. The wizard takes the current page before each step and leaves the choice of page to the
 * core, while the Run and Choose functions each run one modal dialog and report false or -1 on
 * cancel. The redo reminder is a modeless tool window placed at the main window's bottom right.
 */
#include "qt/photo_dialogs.h"

#include <QApplication>
#include <QSignalBlocker>
#include <QString>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <utility>

#include "app/commands.h"
#include "app/photo_chart.h"
#include "convert/import.h"
#include "platform/messages.h"
#include "platform/string_ids_photo.h"
#include "qt/qt_text.h"
#include "qt/qt_ui_host.h"
#include "threads/palette.h"
#include "threads/quantity.h"
#include "threads/thread_types.h"

namespace {

constexpr int kSizeBoxMax = 99999; // room to type a size the page then refuses
constexpr int kNumberBoxMax = 999; // a key holds at most 999 threads
constexpr int kPlaceBoxMax = 8000; // a picture may lie partly beyond the largest chart
// Counts are shown per inch, from half a thread to 254 threads per inch.
constexpr double kCountPerInchMin = 0.5;
constexpr double kCountPerInchMax = 254.0;
constexpr int kPages = 5;

// Each entry keeps its value as item data, so Select and Chosen work by value, not by position.
void Fill(QComboBox* box, const std::vector<ListEntry>& list) {
    box->clear();
    for (const ListEntry& e : list) box->addItem(LoadQString(e.textId), e.value);
}

// A value not in the list makes findData return -1, which clears the choice; Chosen then gives its
// `keep`.
void Select(QComboBox* box, int value) {
    box->setCurrentIndex(box->findData(value));
}

// The value of the chosen entry; `keep` when nothing is chosen.
int Chosen(const QComboBox& box, int keep) {
    return box.currentIndex() >= 0 ? box.currentData().toInt() : keep;
}

// Any style other than tapestry and rug gets the cross-stitch text.
unsigned StyleText(int style) {
    switch (style) {
    case kPhotoStyleTapestry:
        return IDS_PHOTO_TYPE_TAPESTRY;
    case kPhotoStyleRug:
        return IDS_PHOTO_TYPE_RUG;
    default:
        return IDS_PHOTO_TYPE_CROSS;
    }
}

// Material counts are kept per 100 mm and shown per inch, to a tenth.
double PerInch(float count) {
    // Per inch is count × kMmPerInch / 100; multiplying by 10 before rounding keeps one decimal.
    // Taking kMmPerInch as 25.4, 55 per 100 mm gives 55 × 2.54 = 139.7, rounded to 140, shown as
    // 14.0.
    return std::round(double(count) * kMmPerInch / 10.0) / 10.0;
}
// No rounding here, so 14.0 becomes about 55.118, not the 55 it came from; Take avoids that trip
// for an unchanged box.
float Per100Mm(double perInch) {
    return static_cast<float>(perInch * 100.0 / kMmPerInch);
}

// The brand word only where IsMaterialBrandShown allows it, then the type, then the catalogue
// number after a comma when there is one.
QString MaterialText(const PhotoWizardValues& v) {
    std::string text;
    if (IsMaterialBrandShown(v.materialBrand)) text = PaletteCodeWord(v.materialBrand, true) + " ";
    text += PaletteCodeWord(v.materialType, false);
    if (!v.materialCatNo.empty()) text += ", " + v.materialCatNo;
    return ToQString(text);
}

} // namespace

// ---- the pages' controls ---------------------------------------------------------------------------

PhotoSettingsControls::PhotoSettingsControls(bool redo) : redo_(redo) {
    // Question texts in the order of the pages they head.
    const unsigned questions[kPages] = {IDS_PHOTO_PAGE_TYPE, IDS_PHOTO_PAGE_THREAD, IDS_PHOTO_PAGE_SIZE,
                                        IDS_PHOTO_PAGE_BACKGROUND, IDS_PHOTO_PAGE_COLOURS};
    for (int p = 0; p < kPages; ++p) {
        questions_[p].setText(LoadQString(questions[p]));
        questions_[p].setWordWrap(true);
        // The redo dialog asks no questions: it shows the settings.
        questions_[p].setVisible(!redo);
    }
    const std::pair<QLabel*, unsigned> labels[] = {
        {&styleLabel_, IDS_PHOTO_LABEL_STITCH},
        {&brandLabel_, IDS_PHOTO_LABEL_BRAND},
        {&typeLabel_, IDS_PHOTO_LABEL_TYPE},
        {&sizeLabel_, IDS_PHOTO_LABEL_SIZE},
        {&widthLabel_, IDS_PHOTO_LABEL_WIDTH},
        {&heightLabel_, IDS_PHOTO_LABEL_HEIGHT},
        {&countLabel_, IDS_PHOTO_LABEL_COUNT},
        {&materialLabel_, IDS_PHOTO_LABEL_MATERIAL},
        {&backgroundLabel_, IDS_PHOTO_LABEL_BACKGROUND},
        {&colourLabel_, IDS_PHOTO_LABEL_COLOURS},
        {&numberLabel_, IDS_PHOTO_LABEL_NUMBER},
        {&detailLabel_, IDS_PHOTO_LABEL_DETAIL},
        {&fleshLabel_, IDS_PHOTO_LABEL_FLESH},
        {&fleshDetailLabel_, IDS_PHOTO_LABEL_FLESH_DETAIL},
    };
    for (const auto& [label, id] : labels) label->setText(LoadQString(id));

    // Type.
    pages_[kWizPageType].setLayout(&typeLayout_);
    typeLayout_.addWidget(&questions_[kWizPageType]);
    // The redo dialog picks the style from a list refilled per thread type by FillStyles. The
    // wizard uses radio buttons whose group ids are the style values, so checkedId gives the style
    // directly.
    if (redo) {
        typeLayout_.addWidget(&styleLabel_);
        typeLayout_.addWidget(&style_);
    } else {
        const std::vector<int> styles = GetPhotoTypeStyles();
        // At most three buttons exist, so any further styles are not offered.
        for (std::size_t i = 0; i < styles.size() && i < 3; ++i) {
            types_[i].setText(LoadQString(StyleText(styles[i])));
            typeGroup_.addButton(&types_[i], styles[i]);
            typeLayout_.addWidget(&types_[i]);
        }
    }
    typeLayout_.addStretch();

    // Threads.
    pages_[kWizPageThread].setLayout(&threadLayout_);
    threadLayout_.addRow(&questions_[kWizPageThread]);
    // Brands are listed once here; Load adds a brand the list lacks.
    for (int code : GetPhotoThreadBrands()) brand_.addItem(ToQString(PaletteCodeWord(code, true)), code);
    threadLayout_.addRow(&brandLabel_, &brand_);
    threadLayout_.addRow(&typeLabel_, &type_);

    // Size.
    pages_[kWizPageSize].setLayout(&sizeLayout_);
    sizeLayout_.addRow(&questions_[kWizPageSize]);
    Fill(&size_, GetPhotoSizeList());
    for (QSpinBox* box : {&width_, &height_}) {
        box->setRange(0, kSizeBoxMax);
        box->setAccelerated(true);
    }
    // One decimal matches PerInch's rounding, which lets Take tell an untouched count from an
    // edited one.
    for (QDoubleSpinBox* box : {&countH_, &countV_}) {
        box->setRange(kCountPerInchMin, kCountPerInchMax);
        box->setDecimals(1);
        box->setSingleStep(1.0);
    }
    countWords_.setText(LoadQString(IDS_PHOTO_COUNT_ACROSS_DOWN));
    // The two counts and their words share one form row; zero margins keep it aligned with the
    // other fields.
    countRow_.setLayout(&countLayout_);
    countLayout_.setContentsMargins(0, 0, 0, 0);
    countLayout_.addWidget(&countH_);
    countLayout_.addWidget(&countV_);
    countLayout_.addWidget(&countWords_);
    preview_.setWordWrap(true);
    sizeLayout_.addRow(&sizeLabel_, &size_);
    sizeLayout_.addRow(&widthLabel_, &width_);
    sizeLayout_.addRow(&heightLabel_, &height_);
    sizeLayout_.addRow(&countLabel_, &countRow_);
    sizeLayout_.addRow(&materialLabel_, &material_);
    sizeLayout_.addRow(&preview_);

    // Background.
    pages_[kWizPageBackground].setLayout(&backgroundLayout_);
    backgroundLayout_.addRow(&questions_[kWizPageBackground]);
    Fill(&background_, GetBackgroundList());
    backgroundLayout_.addRow(&backgroundLabel_, &background_);

    // Colours and detail.
    pages_[kWizPageColours].setLayout(&colourLayout_);
    colourLayout_.addRow(&questions_[kWizPageColours]);
    number_.setRange(0, kNumberBoxMax);
    Fill(&detail_, GetDesignDetailList());
    Fill(&flesh_, GetFleshColorList());
    Fill(&fleshDetail_, GetFleshDetailList());
    colourLayout_.addRow(&colourLabel_, &colour_);
    colourLayout_.addRow(&numberLabel_, &number_);
    colourLayout_.addRow(&detailLabel_, &detail_);
    colourLayout_.addRow(&fleshLabel_, &flesh_);
    colourLayout_.addRow(&fleshDetailLabel_, &fleshDetail_);

    // A new brand refills the types, keeping the current type where it still fits; in the redo
    // dialog that also refills the styles.
    QObject::connect(&brand_, &QComboBox::currentIndexChanged, &brand_,
                     [this](int) { FillTypes(Chosen(brand_, 0), Chosen(type_, 0)); });
    // Only the redo dialog has a style list, so the wizard ignores type changes here.
    QObject::connect(&type_, &QComboBox::currentIndexChanged, &type_, [this](int) {
        if (redo_) FillStyles(Chosen(type_, 0), Chosen(style_, loaded_.style));
    });
    // Any change to size mode, width, height or counts recomputes the preview and whether the
    // typed size may be edited.
    QObject::connect(&size_, &QComboBox::currentIndexChanged, &size_, [this](int) { SizeChanged(); });
    for (QSpinBox* box : {&width_, &height_})
        QObject::connect(box, &QSpinBox::valueChanged, box, [this](int) { SizeChanged(); });
    for (QDoubleSpinBox* box : {&countH_, &countV_})
        QObject::connect(box, &QDoubleSpinBox::valueChanged, box, [this](double) { SizeChanged(); });
    QObject::connect(&colour_, &QComboBox::currentIndexChanged, &colour_, [this](int) { ColourChanged(); });
    QObject::connect(&flesh_, &QComboBox::currentIndexChanged, &flesh_, [this](int) { FleshChanged(); });
}

QWidget* PhotoSettingsControls::page(int page) {
    // Null for a page index outside 0 to 4.
    return page >= 0 && page < kPages ? &pages_[page] : nullptr;
}

QRadioButton* PhotoSettingsControls::typeButton(int style) {
    // Null for a style that has no button, which covers every style in the redo dialog.
    return qobject_cast<QRadioButton*>(typeGroup_.button(style));
}

// loaded_ is the baseline that SizeChanged builds its preview from and the fallback Chosen uses.
// Signals stay blocked while controls are filled, so no handler reads half-filled controls; the
// three handlers then run once at the end.
void PhotoSettingsControls::Load(const PhotoWizardValues& v, const PhotoPicture& picture, bool keyReused) {
    picture_ = picture;
    loaded_ = v;
    {
        const QSignalBlocker blocks[] = {
            QSignalBlocker(style_),  QSignalBlocker(brand_),      QSignalBlocker(type_),
            QSignalBlocker(size_),   QSignalBlocker(width_),      QSignalBlocker(height_),
            QSignalBlocker(countH_), QSignalBlocker(countV_),     QSignalBlocker(background_),
            QSignalBlocker(colour_), QSignalBlocker(number_),     QSignalBlocker(detail_),
            QSignalBlocker(flesh_),  QSignalBlocker(fleshDetail_)};
        // The button is found by the style's type, since the buttons carry the styles
        // GetPhotoTypeStyles lists.
        if (QAbstractButton* b = typeGroup_.button(PhotoTypeOfStyle(v.style))) b->setChecked(true);
        // A brand missing from the list is added so it can still be shown and kept; brand 0 is
        // left unselected.
        if (brand_.findData(v.brand) < 0 && v.brand != 0)
            brand_.addItem(ToQString(PaletteCodeWord(v.brand, true)), v.brand);
        Select(&brand_, v.brand);
        FillTypes(v.brand, v.type);
        // A type the brand does not offer is added after FillTypes and chosen explicitly, because
        // FillTypes chose KeepPhotoThreadType's answer.
        if (type_.findData(v.type) < 0 && v.type != 0) {
            type_.addItem(ToQString(PaletteCodeWord(v.type, false)), v.type);
            Select(&type_, v.type);
        }
        // Needed again: the FillStyles inside FillTypes ran before a type could be added and used
        // the style list's old choice rather than v.style.
        if (redo_) FillStyles(Chosen(type_, v.type), v.style);
        Select(&size_, v.sizeMode);
        width_.setValue(v.width);
        height_.setValue(v.height);
        countH_.setValue(PerInch(v.countH));
        countV_.setValue(PerInch(v.countV));
        material_.setText(MaterialText(v));
        Select(&background_, v.background);
        // The colour modes depend on whether the key is reused, so the list is rebuilt on each
        // Load.
        Fill(&colour_, GetColourModeList(keyReused));
        Select(&colour_, v.colourMode);
        // The number is clamped to 999, and a negative one shows as 30.
        number_.setValue(v.number >= 0 ? std::min(v.number, kNumberBoxMax) : 30);
        Select(&detail_, v.designDetail);
        Select(&flesh_, v.fleshColor);
        Select(&fleshDetail_, v.fleshDetail);
    }
    // Runs after the blockers above are released, so the preview, number box and flesh detail row
    // match the loaded values.
    SizeChanged();
    ColourChanged();
    FleshChanged();
}

// A negative page takes every page. Where a list has no choice, Chosen keeps the value already in
// `v`.
void PhotoSettingsControls::Take(int page, PhotoWizardValues* v) const {
    const bool all = page < 0;
    if (all || page == kWizPageType) {
        // With no radio button checked, checkedId is -1 and the style stays as it was.
        if (redo_)
            v->style = Chosen(style_, v->style);
        else if (typeGroup_.checkedId() > 0)
            v->style = typeGroup_.checkedId();
    }
    if (all || page == kWizPageThread) {
        v->brand = Chosen(brand_, v->brand);
        v->type = Chosen(type_, v->type);
    }
    if (all || page == kWizPageSize) {
        v->sizeMode = Chosen(size_, v->sizeMode);
        v->width = width_.value();
        v->height = height_.value();
        // A count shown as it was keeps its exact value (and the count ratio).
        if (std::abs(countH_.value() - PerInch(v->countH)) > 1e-6 ||
            std::abs(countV_.value() - PerInch(v->countV)) > 1e-6) {
            v->countH = Per100Mm(countH_.value());
            v->countV = Per100Mm(countV_.value());
            v->countRatio = 0;
        }
    }
    if (all || page == kWizPageBackground) v->background = Chosen(background_, v->background);
    if (all || page == kWizPageColours) {
        v->colourMode = Chosen(colour_, v->colourMode);
        // The number is taken only when the colour mode uses it; otherwise the earlier number
        // survives.
        if (IsColourNumberEnabled(v->colourMode)) v->number = number_.value();
        v->designDetail = Chosen(detail_, v->designDetail);
        v->fleshColor = Chosen(flesh_, v->fleshColor);
        v->fleshDetail = Chosen(fleshDetail_, v->fleshDetail);
    }
}

// The type list is refilled under a blocker so the type handler does not fire mid-fill; the styles
// are refilled once the block is released.
void PhotoSettingsControls::FillTypes(int brand, int type) {
    {
        const QSignalBlocker block(type_);
        type_.clear();
        for (int code : GetPhotoThreadTypes(brand))
            type_.addItem(ToQString(PaletteCodeWord(code, false)), code);
        Select(&type_, KeepPhotoThreadType(brand, type));
    }
    if (redo_) FillStyles(Chosen(type_, type), Chosen(style_, loaded_.style));
}

// Styles are matched by type of style, and the first entry is chosen when there is no match.
void PhotoSettingsControls::FillStyles(int type, int style) {
    const QSignalBlocker block(style_);
    style_.clear();
    std::vector<int> styles = GetRedoStitchStyles(type);
    // A type that allows none of the three keeps the style it was converted with.
    if (styles.empty()) styles.push_back(PhotoTypeOfStyle(style));
    for (int s : styles) style_.addItem(LoadQString(StyleText(s)), s);
    const int at = style_.findData(PhotoTypeOfStyle(style));
    style_.setCurrentIndex(at >= 0 ? at : 0);
}

// The preview works on a copy of loaded_ with only the size page taken, so loaded_ and the
// wizard's values stay untouched. Width and height are editable only in modes where the size is
// typed.
void PhotoSettingsControls::SizeChanged() {
    const int mode = Chosen(size_, loaded_.sizeMode);
    width_.setEnabled(IsPhotoSizeTyped(mode));
    height_.setEnabled(IsPhotoSizeTyped(mode));
    PhotoWizardValues v = loaded_;
    Take(kWizPageSize, &v);
    const PhotoSize s = PhotoWizardSizePreview(v, picture_);
    preview_.setText(ToQString(FormatNumbered(IDS_PHOTO_SIZE_PREVIEW, {Arg(s.width), Arg(s.height)})));
}

void PhotoSettingsControls::ColourChanged() {
    number_.setEnabled(IsColourNumberEnabled(Chosen(colour_, loaded_.colourMode)));
}

void PhotoSettingsControls::FleshChanged() {
    // The flesh detail row is shown only when the chosen flesh colour calls for it.
    const bool shown = IsFleshDetailShown(Chosen(flesh_, loaded_.fleshColor));
    fleshDetailLabel_.setVisible(shown);
    fleshDetail_.setVisible(shown);
}

// ---- the wizard -------------------------------------------------------------------------------------

PhotoWizardDialog::PhotoWizardDialog(QWidget* parent, PhotoWizard* wizard)
    : QDialog(parent), wizard_(wizard), layout_(this), controls_(false), buttons_(QDialogButtonBox::Cancel) {
    // All five pages sit in the stack; the core's wizard state picks which one shows. Back and
    // Next are action-role buttons, so they neither accept nor reject the dialog.
    setWindowTitle(CommandTitle(kIdmPhotoConvert));
    for (int p = 0; p < kPages; ++p) stack_.addWidget(controls_.page(p));
    layout_.addWidget(&stack_);
    back_.setText(LoadQString(IDS_PHOTO_BACK));
    buttons_.addButton(&back_, QDialogButtonBox::ActionRole);
    buttons_.addButton(&next_, QDialogButtonBox::ActionRole);
    next_.setDefault(true);
    layout_.addWidget(&buttons_);
    connect(&back_, &QPushButton::clicked, this, [this] { Back(); });
    connect(&next_, &QPushButton::clicked, this, [this] { Next(); });
    connect(&buttons_, &QDialogButtonBox::rejected, this, &PhotoWizardDialog::reject);
    ShowPage();
}

QPushButton* PhotoWizardDialog::cancelButton() {
    return buttons_.button(QDialogButtonBox::Cancel);
}

void PhotoWizardDialog::accept() {
    // Any accept, such as Enter on the default button, steps forward instead of closing; only Next
    // closes, when the core reports the end.
    Next();
}

void PhotoWizardDialog::reject() {
    // The core is told first, then the dialog closes.
    PhotoWizardCancel(wizard_);
    QDialog::reject();
}

// An out-of-range page leaves the dialog as it is. Every control is reloaded from the wizard's
// values, so anything the core changed between pages shows; a positive `extra` counts as a reused
// key.
void PhotoWizardDialog::ShowPage() {
    const int p = PhotoWizardPage(*wizard_);
    if (p < 0 || p >= kPages) return;
    controls_.Load(wizard_->values, wizard_->picture, wizard_->extra > 0);
    stack_.setCurrentIndex(p);
    back_.setEnabled(!PhotoWizardIsFirstPage(*wizard_));
    next_.setText(LoadQString(PhotoWizardIsLastPage(*wizard_) ? IDS_PHOTO_FINISH : IDS_PHOTO_NEXT));
}

void PhotoWizardDialog::Next() {
    // Only the current page is taken, so pages not yet shown cannot overwrite values.
    controls_.Take(PhotoWizardPage(*wizard_), &wizard_->values);
    if (PhotoWizardNext(HwndFromWidget(this), wizard_) == kWizardFinished) {
        QDialog::accept();
        return;
    }
    ShowPage();
}

void PhotoWizardDialog::Back() {
    // Taking the page before going back keeps its edits.
    controls_.Take(PhotoWizardPage(*wizard_), &wizard_->values);
    PhotoWizardBack(HwndFromWidget(this), wizard_);
    ShowPage();
}

bool RunPhotoWizardDialog(HWND owner, PhotoWizard* wizard) {
    if (!wizard) return false;
    PhotoWizardDialog dlg(DialogParent(owner), wizard);
    // True only when the dialog was accepted and the core reports the wizard finished; a null
    // wizard gives false without a dialog.
    return dlg.exec() == QDialog::Accepted && wizard->result == kWizardFinished;
}

// ---- the redo dialog ----------------------------------------------------------------------------------

PhotoRedoDialog::PhotoRedoDialog(QWidget* parent, const PCI& pci, const PhotoPicture& picture)
    : QDialog(parent), pci_(pci), picture_(picture), layout_(this), controls_(true),
      buttons_(QDialogButtonBox::Ok | QDialogButtonBox::Cancel) {
    setWindowTitle(CommandTitle(kIdmPhotoRedo));
    intro_.setText(LoadQString(IDS_PHOTO_REDO_INTRO));
    intro_.setWordWrap(true);
    layout_.addWidget(&intro_);
    // All five pages are stacked in one column, with size placed before threads.
    for (int p : {kWizPageType, kWizPageSize, kWizPageThread, kWizPageBackground, kWizPageColours})
        layout_.addWidget(controls_.page(p));
    layout_.addWidget(&buttons_);
    LoadPhotoWizardValues(pci_, &values_);
    // The typed size starts from the size the current choice gives.
    if (values_.width <= 0 || values_.height <= 0) {
        const PhotoSize s = PhotoWizardSizePreview(values_, picture_);
        values_.width = s.width;
        values_.height = s.height;
    }
    controls_.Load(values_, picture_, false);
    connect(&buttons_, &QDialogButtonBox::accepted, this, &PhotoRedoDialog::accept);
    connect(&buttons_, &QDialogButtonBox::rejected, this, &PhotoRedoDialog::reject);
}

QPushButton* PhotoRedoDialog::okButton() {
    return buttons_.button(QDialogButtonBox::Ok);
}

void PhotoRedoDialog::accept() {
    PhotoWizardValues v = values_;
    controls_.Take(-1, &v);
    PCI next = pci_;
    // A refused change keeps the dialog open and leaves pci_ and values_ as they were.
    if (!ApplyPhotoRedoValues(HwndFromWidget(this), &next, v, picture_)) return;
    pci_ = next;
    values_ = v;
    QDialog::accept();
}

bool RunPhotoRedoDialog(HWND owner, PCI* pci, const PhotoPicture& picture) {
    if (!pci) return false;
    PhotoRedoDialog dlg(DialogParent(owner), *pci, picture);
    // The caller's chart settings are written only on acceptance.
    if (dlg.exec() != QDialog::Accepted) return false;
    *pci = dlg.pci();
    return true;
}

// ---- where the picture comes from -------------------------------------------------------------------

ImportSourceDialog::ImportSourceDialog(QWidget* parent, bool clipboardReady, bool scannerReady)
    : QDialog(parent), layout_(this), buttons_(QDialogButtonBox::Ok | QDialogButtonBox::Cancel) {
    setWindowTitle(CommandTitle(kIdmPhotoImport));
    question_.setText(LoadQString(IDS_PHOTO_SOURCE_QUESTION));
    layout_.addWidget(&question_);
    // Radio ids are the source constants. File is always enabled and starts checked; clipboard and
    // scanner are enabled only when ready.
    const unsigned texts[3] = {IDS_PHOTO_SOURCE_FILE, IDS_PHOTO_SOURCE_CLIPBOARD, IDS_PHOTO_SOURCE_SCANNER};
    const int sources[3] = {kImportFromFile, kImportFromClipboard, kImportFromScanner};
    for (int i = 0; i < 3; ++i) {
        sources_[i].setText(LoadQString(texts[i]));
        group_.addButton(&sources_[i], sources[i]);
        layout_.addWidget(&sources_[i]);
    }
    sources_[1].setEnabled(clipboardReady);
    sources_[2].setEnabled(scannerReady);
    sources_[0].setChecked(true);
    layout_.addWidget(&buttons_);
    connect(&buttons_, &QDialogButtonBox::accepted, this, &ImportSourceDialog::accept);
    connect(&buttons_, &QDialogButtonBox::rejected, this, &ImportSourceDialog::reject);
}

QRadioButton* ImportSourceDialog::sourceButton(int source) {
    return qobject_cast<QRadioButton*>(group_.button(source));
}

QPushButton* ImportSourceDialog::okButton() {
    return buttons_.button(QDialogButtonBox::Ok);
}

int ChooseImportSourceDialog(HWND owner, bool clipboardReady, bool scannerReady) {
    ImportSourceDialog dlg(DialogParent(owner), clipboardReady, scannerReady);
    // -1 when cancelled.
    if (dlg.exec() != QDialog::Accepted) return -1;
    return dlg.source();
}

// ---- how it is placed -----------------------------------------------------------------------------------

ImportTrueSizeDialog::ImportTrueSizeDialog(QWidget* parent, const TWCHEADER* h, int n)
    : QDialog(parent), layout_(this), buttons_(QDialogButtonBox::Ok | QDialogButtonBox::Cancel) {
    setWindowTitle(LoadQString(IDS_PHOTO_PLACE_TRUE_SIZE));
    double widthMm = 0, heightMm = 0;
    // The picture's scanned size in millimetres is shown in the intro.
    GetImportScanSize(h, n, &widthMm, &heightMm);
    intro_.setText(ToQString(FormatNumbered(IDS_PHOTO_TRUE_SIZE_INTRO, {Arg(widthMm), Arg(heightMm)})));
    intro_.setWordWrap(true);
    layout_.addWidget(&intro_);
    // Left and top may be negative, down to -8000; width and height are at least 1.
    for (QSpinBox* box : {&left_, &top_}) box->setRange(-kPlaceBoxMax, kPlaceBoxMax);
    for (QSpinBox* box : {&width_, &height_}) box->setRange(1, kPlaceBoxMax);
    // The rectangle is in half units: it starts as the whole chart, 2 × wWidth by 2 × wHeight,
    // TrueSizeImportRect adjusts it, and the boxes show halves. Integer division truncates toward
    // zero, so 7 shows as 3 and -7 as -3.
    BORD r{0, 0, 2 * h->wWidth, 2 * h->wHeight};
    TrueSizeImportRect(h, n, &r);
    left_.setValue(r.left / 2);
    top_.setValue(r.top / 2);
    width_.setValue((r.right - r.left) / 2);
    height_.setValue((r.bottom - r.top) / 2);
    form_.addRow(LoadQString(IDS_PHOTO_LABEL_LEFT), &left_);
    form_.addRow(LoadQString(IDS_PHOTO_LABEL_TOP), &top_);
    form_.addRow(LoadQString(IDS_PHOTO_LABEL_WIDTH), &width_);
    form_.addRow(LoadQString(IDS_PHOTO_LABEL_HEIGHT), &height_);
    layout_.addLayout(&form_);
    layout_.addWidget(&buttons_);
    connect(&buttons_, &QDialogButtonBox::accepted, this, &ImportTrueSizeDialog::accept);
    connect(&buttons_, &QDialogButtonBox::rejected, this, &ImportTrueSizeDialog::reject);
}

QPushButton* ImportTrueSizeDialog::okButton() {
    return buttons_.button(QDialogButtonBox::Ok);
}

BORD ImportTrueSizeDialog::position() const {
    // The reverse of the constructor: left 5 and width 20 give left 10 and right 50 in half units.
    const std::int32_t l = left_.value(), t = top_.value();
    return {2 * l, 2 * t, 2 * (l + width_.value()), 2 * (t + height_.value())};
}

ImportPlaceDialog::ImportPlaceDialog(QWidget* parent, TWCHEADER* h, int n, int currentMode)
    : QDialog(parent), h_(h), n_(n), layout_(this),
      buttons_(QDialogButtonBox::Ok | QDialogButtonBox::Cancel) {
    setWindowTitle(CommandTitle(kIdmPhotoImport));
    question_.setText(LoadQString(IDS_PHOTO_PLACE_QUESTION));
    layout_.addWidget(&question_);
    const unsigned texts[3] = {IDS_PHOTO_PLACE_FIT, IDS_PHOTO_PLACE_STRETCH, IDS_PHOTO_PLACE_TRUE_SIZE};
    const int modes[3] = {kImportFit, kImportStretch, kImportTrueSize};
    for (int i = 0; i < 3; ++i) {
        modes_[i].setText(LoadQString(texts[i]));
        group_.addButton(&modes_[i], modes[i]);
        layout_.addWidget(&modes_[i]);
    }
    // Any mode other than fit and stretch was a true size.
    const int preselect =
        currentMode == kImportFit || currentMode == kImportStretch ? currentMode : kImportTrueSize;
    // Any mode other than fit or stretch preselects true size.
    group_.button(preselect)->setChecked(true);
    layout_.addWidget(&buttons_);
    connect(&buttons_, &QDialogButtonBox::accepted, this, &ImportPlaceDialog::accept);
    connect(&buttons_, &QDialogButtonBox::rejected, this, &ImportPlaceDialog::reject);
}

QRadioButton* ImportPlaceDialog::modeButton(int mode) {
    return qobject_cast<QRadioButton*>(group_.button(mode));
}

QPushButton* ImportPlaceDialog::okButton() {
    return buttons_.button(QDialogButtonBox::Ok);
}

void ImportPlaceDialog::accept() {
    // For true size the placement dialog opens first; cancelling it keeps this dialog open, and
    // accepting stores the rectangle before closing.
    if (mode() == kImportTrueSize) {
        ImportTrueSizeDialog place(this, h_, n_);
        if (place.exec() != QDialog::Accepted) return;
        SetImportPosRect(h_, n_, place.position());
    }
    QDialog::accept();
}

int ChooseImportSizeDialog(HWND owner, TWCHEADER* h, int n, int currentMode) {
    // -1 for a null header or on cancel.
    if (!h) return -1;
    ImportPlaceDialog dlg(DialogParent(owner), h, n, currentMode);
    if (dlg.exec() != QDialog::Accepted) return -1;
    return dlg.mode();
}

// ---- picture information ---------------------------------------------------------------------------------

namespace {
// Row labels in display order; the static_assert ties their count to kRows.
constexpr unsigned kInfoRows[] = {IDS_PHOTO_INFO_FILE,    IDS_PHOTO_INFO_SOURCE, IDS_PHOTO_INFO_PIXELS,
                                  IDS_PHOTO_INFO_PRINTED, IDS_PHOTO_INFO_DEPTH,  IDS_PHOTO_INFO_DATA,
                                  IDS_PHOTO_INFO_DATE,    IDS_PHOTO_INFO_PLACE};
} // namespace

PictureInfoDialog::PictureInfoDialog(QWidget* parent, const TWCHEADER* h)
    : QDialog(parent), h_(h), layout_(this), buttons_(QDialogButtonBox::Close) {
    static_assert(std::size(kInfoRows) == kRows);
    setWindowTitle(CommandTitle(kIdmPhotoInfo));
    const int count = GetImportCount(h);
    pictureLabel_.setText(LoadQString(IDS_PHOTO_INFO_PICTURE));
    // Pictures are numbered from 1, and the selector shows only when there is more than one.
    for (int i = 1; i <= count; ++i) picture_.addItem(QString::number(i), i);
    form_.addRow(&pictureLabel_, &picture_);
    pictureLabel_.setVisible(count > 1);
    picture_.setVisible(count > 1);
    for (int r = 0; r < kRows; ++r) {
        labels_[r].setText(LoadQString(kInfoRows[r]));
        // Values are plain text the user can select and copy.
        values_[r].setTextInteractionFlags(Qt::TextSelectableByMouse);
        values_[r].setTextFormat(Qt::PlainText);
        form_.addRow(&labels_[r], &values_[r]);
    }
    layout_.addLayout(&form_);
    layout_.addWidget(&buttons_);
    connect(&picture_, &QComboBox::currentIndexChanged, this,
            [this](int) { ShowPicture(picture_.currentData().toInt()); });
    connect(&buttons_, &QDialogButtonBox::rejected, this, &PictureInfoDialog::reject);
    ShowPicture(1);
}

// When GetPictureInfo fails, every row hides. Otherwise each row shows only if PictureInfoRows
// produced its label; a label produced twice shows its last text.
void PictureInfoDialog::ShowPicture(int n) {
    PictureInfo info;
    const bool known = GetPictureInfo(h_, n, &info);
    const std::vector<PictureInfoRow> rows = known ? PictureInfoRows(info) : std::vector<PictureInfoRow>{};
    for (int r = 0; r < kRows; ++r) {
        const PictureInfoRow* row = nullptr;
        for (const PictureInfoRow& x : rows)
            if (x.label == kInfoRows[r]) row = &x;
        values_[r].setText(row ? ToQString(row->text) : QString());
        labels_[r].setVisible(row != nullptr);
        values_[r].setVisible(row != nullptr);
    }
}

QString PictureInfoDialog::rowText(unsigned label) const {
    // Empty for an unknown label or a hidden row; isVisibleTo answers even before the dialog is
    // shown.
    for (int r = 0; r < kRows; ++r)
        if (kInfoRows[r] == label) return values_[r].isVisibleTo(this) ? values_[r].text() : QString();
    return {};
}

void ShowPictureInfoDialog(HWND owner, const TWCHEADER* h) {
    // No dialog when the chart holds no imported picture.
    if (GetImportCount(h) == 0) return;
    PictureInfoDialog dlg(DialogParent(owner), h);
    dlg.exec();
}

// ---- the redo reminder
// -------------------------------------------------------------------------------------

RedoReminder::RedoReminder(QWidget* mainWindow, std::function<void()> redo)
    : QDialog(nullptr, Qt::Tool), onRedo_(std::move(redo)), layout_(this), buttons_(QDialogButtonBox::Close) {
    // No parent and modeless; the main window serves only for the owner handle and placement.
    setWindowTitle(QString::fromLatin1(kProgramName));
    setModal(false);
    text_.setText(LoadQString(IDS_PHOTO_REMINDER_TEXT));
    text_.setWordWrap(true);
    never_.setText(LoadQString(IDS_PHOTO_REMINDER_NEVER));
    redo_.setText(LoadQString(IDS_PHOTO_REMINDER_REDO));
    layout_.addWidget(&text_);
    layout_.addWidget(&never_);
    row_.addWidget(&redo_);
    row_.addStretch();
    row_.addWidget(&buttons_);
    layout_.addLayout(&row_);
    const HWND owner = HwndFromWidget(mainWindow);
    // Hidden, not deleted, before the redo runs, so ActiveRedoReminder still returns it.
    connect(&redo_, &QPushButton::clicked, this, [this] {
        hide();
        if (onRedo_) onRedo_();
    });
    // Ticking turns the reminder off and hides it; unticking does nothing.
    connect(&never_, &QCheckBox::toggled, this, [this, owner](bool on) {
        if (!on) return;
        RedoReminderOff(owner);
        hide();
    });
    // Close only hides the reminder.
    connect(&buttons_, &QDialogButtonBox::rejected, this, &RedoReminder::hide);
    Place(mainWindow);
}

QPushButton* RedoReminder::closeButton() {
    return buttons_.button(QDialogButtonBox::Close);
}

void RedoReminder::Place(QWidget* mainWindow) {
    // The size is fixed first so width and height are right for placement: 16 pixels inside the
    // main window frame's bottom-right corner. A null window leaves the position alone.
    adjustSize();
    if (!mainWindow) return;
    const QRect frame = mainWindow->frameGeometry();
    constexpr int kMargin = 16;
    move(frame.right() - width() - kMargin, frame.bottom() - height() - kMargin);
}
