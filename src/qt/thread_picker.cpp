/*
 * Builds a thread chooser widget: brand and type combos and, in thread mode, a list of the chosen
 * range with colour swatches, a catalogue-number field, a large swatch, a colour button and a
 * status line; otherwise only the combos show. The choice lives in thread_ and hasThread_; list
 * clicks, range refills and the colour dialog set it through Choose, typing sets it directly, and
 * each path then calls the changed callback. filling_ is raised while code refills or reselects
 * widgets, so the signal handlers skip those changes. ThreadDialog accepts only with a chosen
 * thread, or, without threads, with an existing range when one is required.
 */
#include "qt/thread_picker.h"
#include "qt/qt_text.h"

#include <QColor>
#include <QColorDialog>
#include <QIcon>
#include <QPixmap>

#include <cstring>

#include "app/commands.h"
#include "platform/messages.h"
#include "platform/string_ids.h"
#include "platform/string_ids_key.h"
#include "platform/ui.h"
#include "threads/palette.h"
#include "threads/thread_types.h"

namespace {

constexpr int kSwatchSide = 16;
constexpr int kBigSwatch = 32;

// COLORREF keeps red in the low byte, green next and blue in the third, so 0x0000FF is pure red.
QColor ToQColor(COLORREF c) {
    return QColor(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF),
                  static_cast<int>((c >> 16) & 0xFF));
}

COLORREF FromQColor(const QColor& c) {
    return RGB(static_cast<unsigned>(c.red()), static_cast<unsigned>(c.green()),
               static_cast<unsigned>(c.blue()));
}

} // namespace

QPixmap ColourSwatch(COLORREF colour, int side) {
    QPixmap pm(side, side);
    pm.fill(ToQColor(colour));
    return pm;
}

// ---- the picker ---------------------------------------------------------------------------------

ThreadPicker::ThreadPicker(QWidget* parent, int flags, bool threads)
    : QWidget(parent), flags_(flags), threads_(threads), layout_(this),
      brandLabel_(ToQString(twLoadStringNum(IDS_COL_BRAND))),
      typeLabel_(ToQString(twLoadStringNum(IDS_COL_TYPE))),
      numberLabel_(ToQString(twLoadStringNum(IDS_COL_CATNO))),
      colour_(ToQString(twLoadStringNum(IDS_KEYDLG_COLOUR))) {
    layout_.setContentsMargins(0, 0, 0, 0);
    codes_.addWidget(&brandLabel_);
    codes_.addWidget(&brand_, 1);
    codes_.addWidget(&typeLabel_);
    codes_.addWidget(&type_, 1);
    layout_.addLayout(&codes_);
    number_.setMaxLength(static_cast<int>(kCatNoLen));
    swatch_.setFixedSize(kBigSwatch, kBigSwatch);
    numberRow_.addWidget(&numberLabel_);
    numberRow_.addWidget(&number_, 1);
    numberRow_.addWidget(&swatch_);
    numberRow_.addWidget(&colour_);
    list_.setIconSize(QSize(kSwatchSide, kSwatchSide));
    list_.setViewMode(QListView::ListMode);
    list_.setUniformItemSizes(true);
    list_.setSelectionMode(QAbstractItemView::SingleSelection);
    status_.setWordWrap(true);
    // Only thread mode lays out the list, number row and status; otherwise they are hidden.
    if (threads_) {
        layout_.addWidget(&list_, 1);
        layout_.addLayout(&numberRow_);
        layout_.addWidget(&status_);
    } else {
        for (QWidget* w :
             std::initializer_list<QWidget*>{&list_, &numberLabel_, &number_, &swatch_, &colour_, &status_})
            w->hide();
    }
    // Code 0 selects the first offered brand and type unless 0 is itself offered; FillThreads then
    // loads that range.
    FillBrands(0);
    FillTypes(0);
    FillThreads();

    // A new brand rebuilds the types, keeping the current type code when it is still offered, then
    // reloads the range.
    connect(&brand_, &QComboBox::currentIndexChanged, this, [this](int) {
        if (filling_) return;
        FillTypes(type());
        FillThreads();
    });
    connect(&type_, &QComboBox::currentIndexChanged, this, [this](int) {
        if (!filling_) FillThreads();
    });
    connect(&list_, &QListWidget::currentItemChanged, this,
            [this](QListWidgetItem* item, QListWidgetItem*) { Clicked(item); });
    connect(&number_, &QLineEdit::textEdited, this, [this](const QString& text) { Typed(text); });
    connect(&colour_, &QPushButton::clicked, this, [this] { ChooseColour(); });
}

int ThreadPicker::brand() const {
    // An empty combo (index -1) reads as code 0.
    return brand_.currentIndex() >= 0 ? brand_.currentData().toInt() : 0;
}

int ThreadPicker::type() const {
    return type_.currentIndex() >= 0 ? type_.currentData().toInt() : 0;
}

void ThreadPicker::FillBrands(int current) {
    filling_ = true;
    brand_.clear();
    for (int code : PickerBrandCodes(flags_, current))
        brand_.addItem(ToQString(BrandWordOrNumber(code)), code);
    // Each item carries its code as data, so findData finds the entry by code.
    const int at = brand_.findData(current);
    // As SetThreadBrandComboID: the first brand when the code is not offered.
    brand_.setCurrentIndex(at >= 0 ? at : 0);
    filling_ = false;
}

void ThreadPicker::FillTypes(int current) {
    filling_ = true;
    type_.clear();
    for (int code : PickerTypeCodes(flags_, brand(), current))
        type_.addItem(ToQString(TypeWordOrNumber(code)), code);
    const int at = type_.findData(current);
    type_.setCurrentIndex(at >= 0 ? at : 0);
    filling_ = false;
}

void ThreadPicker::FillThreads() {
    filling_ = true;
    list_.clear();
    range_.clear();
    if (threads_) {
        // range_ matches the list row for row, which Clicked and ShowRow rely on.
        range_ = RangeThreads(brand(), type());
        for (const PickedThread& t : range_)
            list_.addItem(new QListWidgetItem(QIcon(ColourSwatch(t.colour, kSwatchSide)),
                                              ToQString(CatNoToString(t.catNo))));
        status_.setText(range_.empty() ? ToQString(twLoadStringNum(IDS_KEYDLG_NO_RANGE)) : QString());
    }
    filling_ = false;
    // The brand and type are part of the choice; a thread of another range is not.
    PickedThread t = thread_;
    t.brand = brand();
    t.type = type();
    bool has = hasThread_;
    // A numbered thread is looked up again in the new range and either replaced by the match or
    // dropped; with no number the previous hasThread_ stands, so a colour-only choice survives a
    // brand change.
    if (threads_ && !IsCatNoEmpty(t.catNo)) {
        PickedThread found;
        has = FindRangeThread(t.brand, t.type, CatNoToString(t.catNo), &found);
        if (has) t = found;
    }
    Choose(t, has);
    if (has) ShowRow(t.catNo);
}

void ThreadPicker::SetThread(const PickedThread& t) {
    FillBrands(t.brand);
    FillTypes(t.type);
    thread_ = t;
    thread_.brand = brand();
    thread_.type = type();
    // Set first so FillThreads keeps a thread without a number; a numbered one stays chosen only
    // if the new range has it.
    hasThread_ = true;
    FillThreads();
    if (IsCatNoEmpty(t.catNo)) {
        Choose(thread_, true);
    } else if (!hasThread_) {
        // A number the range does not have is shown, so the person sees why nothing is chosen.
        number_.setText(ToQString(CatNoToString(t.catNo)));
        if (!range_.empty()) status_.setText(ToQString(twLoadStringNum(IDS_KEYDLG_NOT_IN_RANGE)));
    }
}

void ThreadPicker::ShowRow(const char catNo[8]) {
    // Selecting under filling_ stops currentItemChanged from calling Clicked and choosing again;
    // no match leaves the selection as it was.
    filling_ = true;
    for (std::size_t i = 0; i < range_.size(); ++i)
        if (std::memcmp(range_[i].catNo, catNo, kCatNoLen) == 0) {
            list_.setCurrentRow(static_cast<int>(i));
            list_.scrollToItem(list_.item(static_cast<int>(i)));
            break;
        }
    filling_ = false;
}

void ThreadPicker::Choose(const PickedThread& t, bool has) {
    thread_ = t;
    hasThread_ = has;
    // Without a thread the number field keeps its text, so a typed or unmatched number stays in
    // view; only the swatch clears.
    if (has) {
        number_.setText(ToQString(CatNoToString(t.catNo)));
        swatch_.setPixmap(ColourSwatch(t.colour, kBigSwatch));
    } else {
        swatch_.clear();
    }
    if (changed) changed();
}

void ThreadPicker::Clicked(QListWidgetItem* item) {
    if (filling_ || !item) return;
    const int row = list_.row(item);
    // Rejects a row outside range_.
    if (row < 0 || static_cast<std::size_t>(row) >= range_.size()) return;
    status_.clear();
    Choose(range_[static_cast<std::size_t>(row)], true);
}

void ThreadPicker::Typed(const QString& text) {
    const std::string typed = text.trimmed().toStdString();
    PickedThread found;
    // A match updates the state and swatch directly instead of through Choose, leaving the typed
    // field alone rather than rewriting it.
    if (FindRangeThread(brand(), type(), typed, &found)) {
        status_.clear();
        ShowRow(found.catNo);
        thread_ = found;
        hasThread_ = true;
        swatch_.setPixmap(ColourSwatch(found.colour, kBigSwatch));
        if (changed) changed();
        return;
    }
    // No match: the row is deselected quietly, the status explains unless the field is empty, and
    // the choice becomes brand and type with no thread.
    filling_ = true;
    list_.setCurrentRow(-1);
    filling_ = false;
    status_.setText(typed.empty() ? QString() : ToQString(twLoadStringNum(IDS_KEYDLG_NOT_IN_RANGE)));
    PickedThread none;
    none.brand = brand();
    none.type = type();
    thread_ = none;
    hasThread_ = false;
    swatch_.clear();
    if (changed) changed();
}

void ThreadPicker::ChooseColour() {
    QColorDialog dlg(ToQColor(thread_.colour), this);
    dlg.setOption(QColorDialog::DontUseNativeDialog);
    if (dlg.exec() != QDialog::Accepted) return;
    // A colour from the dialog is a thread of its own, with no catalogue number and no list row.
    PickedThread t;
    t.brand = brand();
    t.type = type();
    t.colour = FromQColor(dlg.selectedColor());
    filling_ = true;
    list_.setCurrentRow(-1);
    filling_ = false;
    status_.clear();
    Choose(t, true);
    // Cleared after Choose, which has just written the new thread's number text into the field.
    number_.clear();
}

// ---- the dialog ---------------------------------------------------------------------------------

ThreadDialog::ThreadDialog(QWidget* parent, unsigned command, bool threads, bool needRange,
                           const PickedThread& start)
    : QDialog(parent), threads_(threads), needRange_(needRange), layout_(this),
      picker_(this, kPickGenericThread | kPickThreads | kPickBeads, threads),
      buttons_(QDialogButtonBox::Ok | QDialogButtonBox::Cancel) {
    setWindowTitle(CommandTitle(command));
    picker_.SetThread(start);
    layout_.addWidget(&picker_, 1);
    layout_.addWidget(&buttons_);
    if (threads) resize(420, 480);
    connect(&buttons_, &QDialogButtonBox::accepted, this, &ThreadDialog::accept);
    connect(&buttons_, &QDialogButtonBox::rejected, this, &ThreadDialog::reject);
    // A double-click accepts through the same checks as Ok.
    connect(picker_.list(), &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem*) { accept(); });
}

void ThreadDialog::accept() {
    // Thread mode needs a chosen thread and otherwise prompts, beeps and stays open; without
    // threads, needRange_ demands an existing palette range for the brand and type.
    if (threads_) {
        if (!picker_.hasThread()) {
            picker_.status()->setText(ToQString(twLoadStringNum(IDS_KEYDLG_PICK_THREAD)));
            Ui().Beep(MB_BEEP_SIMPLE);
            return;
        }
    } else if (needRange_ && !PaletteRangeExists(picker_.brand(), picker_.type())) {
        Ui().Beep(MB_BEEP_SIMPLE);
        return;
    }
    QDialog::accept();
}
