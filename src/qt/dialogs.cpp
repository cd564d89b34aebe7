/*
 * Builds the Qt dialogs that answer the core's questions about a new chart: its size, its palette
 * source with a thread brand and type, and the start page. Each dialog copies its input and lets
 * the user edit it. It checks the values in accept and stays open when they are refused. The Ask
 * functions copy the result back only on acceptance, so a cancelled dialog leaves the caller's
 * value untouched. The start page runs actions its caller supplies and closes once a chart is
 * current.
 */
#include "qt/dialogs.h"

#include <QApplication>
#include <QPushButton>
#include <QString>

#include <cctype>

#include "app/commands.h"
#include "chart/current.h"
#include "chart/records.h"
#include "platform/memory.h"
#include "platform/messages.h"
#include "platform/string_ids.h"
#include "qt/file_commands.h"
#include "qt/qt_text.h"
#include "qt/qt_ui_host.h"
#include "threads/thread_lib.h"
#include "threads/thread_types.h"

namespace {

constexpr unsigned kCmdNew = 1;
constexpr unsigned kCmdChartSize = 401;
constexpr int kSizeBoxMax = 99999; // room to type a size the check then refuses
// Palette sources in the order of the dialog's buttons and their texts; the button group's ids are
// these values, so a button is found from a source and back.
constexpr int kSources[] = {kNewPalStandard, kNewPalRange, kNewPalFile, kNewPalCurrent, kNewPalDefault};

// "21  The standard palette" without its number: the buttons say it with their position.
QString WithoutNumber(const std::string& text) {
    // Leading digits go, then spaces; a text without a leading number comes back whole, one of
    // digits and spaces only comes back empty.
    std::size_t i = 0;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) ++i;
    while (i < text.size() && text[i] == ' ') ++i;
    return ToQString(text.substr(i));
}

} // namespace

// ---- chart size ---------------------------------------------------------------------------------

ChartSizeDialog::ChartSizeDialog(QWidget* parent, const TWCSIZE& size)
    : QDialog(parent), size_(size), layout_(this), times_(QStringLiteral("\u00D7")),
      buttons_(QDialogButtonBox::Ok | QDialogButtonBox::Cancel) {
    setWindowTitle(CommandTitle(kCmdChartSize));
    for (QSpinBox* box : {&width_, &height_}) {
        // The boxes take up to 99999 with accelerated stepping; the real limits are checked on OK.
        box->setRange(0, kSizeBoxMax);
        box->setAccelerated(true);
    }
    width_.setValue(size.wWidth);
    height_.setValue(size.wHeight);
    row_.addWidget(&width_);
    row_.addWidget(&times_);
    row_.addWidget(&height_);
    layout_.addLayout(&row_);
    layout_.addWidget(&buttons_);
    connect(&buttons_, &QDialogButtonBox::accepted, this, &ChartSizeDialog::accept);
    connect(&buttons_, &QDialogButtonBox::rejected, this, &ChartSizeDialog::reject);
}

QPushButton* ChartSizeDialog::okButton() {
    return buttons_.button(QDialogButtonBox::Ok);
}

void ChartSizeDialog::accept() {
    // A size the check refuses leaves the dialog open; the check is given this dialog's window as
    // owner.
    if (!CheckNewChartSize(HwndFromWidget(this), width_.value(), height_.value())) return;
    QDialog::accept();
}

TWCSIZE ChartSizeDialog::size() const {
    // Starts from the size passed in, so its other fields come back unchanged.
    TWCSIZE s = size_;
    // Only values the check accepted get here, so they fit 16 bits.
    s.wWidth = static_cast<std::uint16_t>(width_.value());
    s.wHeight = static_cast<std::uint16_t>(height_.value());
    return s;
}

bool AskChartSizeDialog(HWND owner, TWCSIZE* size) {
    // *size is written only when the dialog is accepted.
    ChartSizeDialog dlg(DialogParent(owner), *size);
    if (dlg.exec() != QDialog::Accepted) return false;
    *size = dlg.size();
    return true;
}

// ---- palette of a new chart -----------------------------------------------------------------------

NewPaletteDialog::NewPaletteDialog(QWidget* parent, const NewPalChoice& choice)
    : QDialog(parent), choice_(choice), layout_(this),
      buttons_(QDialogButtonBox::Ok | QDialogButtonBox::Cancel) {
    setWindowTitle(CommandTitle(kCmdNew));
    // The texts must stay in the order of kSources; the current and default entries carry the
    // count, brand and type of their palettes.
    const QString texts[] = {
        WithoutNumber(twLoadStringNum(IDS_NEWPAL_STANDARD)),
        WithoutNumber(twLoadStringNum(IDS_NEWPAL_RANGE)),
        WithoutNumber(twLoadStringNum(IDS_NEWPAL_FILE)),
        WithoutNumber(FormatNumbered(IDS_NEWPAL_CURRENT, {Arg(choice.currentCount),
                                                          Arg(PaletteCodeWord(choice.currentBrand, true)),
                                                          Arg(PaletteCodeWord(choice.currentType, false))})),
        WithoutNumber(FormatNumbered(IDS_NEWPAL_DEFAULT, {Arg(choice.defaultCount),
                                                          Arg(PaletteCodeWord(choice.defaultBrand, true)),
                                                          Arg(PaletteCodeWord(choice.defaultType, false))})),
    };
    // Button i gets id kSources[i] in the group, which is how accept and EnableRange read the
    // choice.
    for (int i = 0; i < 5; ++i) {
        sources_[i].setText(texts[i]);
        group_.addButton(&sources_[i], kSources[i]);
        layout_.addWidget(&sources_[i]);
    }
    // The current and default sources can be picked only when the choice offers them.
    sources_[3].setEnabled(choice.currentOffered);
    sources_[4].setEnabled(choice.defaultOffered);

    for (int code : GetThreadBrandComboCodes(kPickThreads))
        brand_.addItem(ToQString(PaletteCodeWord(code, true)), code);
    const int brandAt = brand_.findData(choice.brand);
    // The brand combo's data are brand codes; a brand not in the list falls back to the first
    // entry, and the types are then filled for the brand actually shown.
    brand_.setCurrentIndex(brandAt >= 0 ? brandAt : 0);
    FillTypes(brand_.currentData().toInt(), choice.type);
    rangeRow_.addWidget(&brand_);
    rangeRow_.addWidget(&type_);
    layout_.addLayout(&rangeRow_);
    layout_.addWidget(&buttons_);

    // The source passed in is checked only if its button is enabled, otherwise the standard
    // palette: a current source that is not offered shows as standard.
    if (QAbstractButton* b = group_.button(choice.source); b && b->isEnabled())
        b->setChecked(true);
    else
        sources_[0].setChecked(true);
    // Runs after a button is checked, since it reads the group's checked id.
    EnableRange();

    connect(&group_, &QButtonGroup::idToggled, this, [this](int, bool) { EnableRange(); });
    // A new brand refills the types and keeps the type shown when the new brand has it.
    connect(&brand_, &QComboBox::currentIndexChanged, this,
            [this](int) { FillTypes(brand_.currentData().toInt(), type_.currentData().toInt()); });
    connect(&buttons_, &QDialogButtonBox::accepted, this, &NewPaletteDialog::accept);
    connect(&buttons_, &QDialogButtonBox::rejected, this, &NewPaletteDialog::reject);
}

QRadioButton* NewPaletteDialog::sourceButton(int source) {
    // Null for a value not in kSources.
    for (int i = 0; i < 5; ++i)
        if (kSources[i] == source) return &sources_[i];
    return nullptr;
}

QPushButton* NewPaletteDialog::okButton() {
    return buttons_.button(QDialogButtonBox::Ok);
}

void NewPaletteDialog::FillTypes(int brand, int type) {
    type_.clear();
    for (int code : GetThreadTypeComboCodes(kPickThreads, brand))
        type_.addItem(ToQString(PaletteCodeWord(code, false)), code);
    const int at = type_.findData(type);
    type_.setCurrentIndex(at >= 0 ? at : 0);
}

void NewPaletteDialog::EnableRange() {
    const int source = group_.checkedId();
    // Brand and type only matter for the standard palette and a thread range.
    const bool range = source == kNewPalStandard || source == kNewPalRange;
    brand_.setEnabled(range);
    type_.setEnabled(range);
}

void NewPaletteDialog::accept() {
    NewPalChoice c = choice_;
    c.source = group_.checkedId();
    // Other sources keep the brand and type passed in.
    if (c.source == kNewPalStandard || c.source == kNewPalRange) {
        c.brand = brand_.currentData().toInt();
        c.type = type_.currentData().toInt();
        // A brand and type without a thread range cannot give a palette.
        if (!PaletteRangeExists(c.brand, c.type)) {
            Ui().Beep(MB_BEEP_SIMPLE);
            return;
        }
    }
    // choice_ changes only on success, so a refused OK leaves the dialog's result as before.
    choice_ = c;
    QDialog::accept();
}

bool AskNewPaletteDialog(HWND owner, NewPalChoice* choice) {
    // *choice is written only when the dialog is accepted.
    NewPaletteDialog dlg(DialogParent(owner), *choice);
    if (dlg.exec() != QDialog::Accepted) return false;
    *choice = dlg.choice();
    return true;
}

// ---- start page -------------------------------------------------------------------------------------

StartPage::StartPage(QWidget* parent, Actions actions)
    : QDialog(parent), actions_(std::move(actions)), layout_(this),
      title_(QString::fromLatin1(kProgramName)) {
    setWindowTitle(QString::fromLatin1(kProgramName));
    // The title uses the default font at twice its point size, in bold.
    QFont big = title_.font();
    big.setPointSizeF(big.pointSizeF() * 2);
    big.setBold(true);
    title_.setFont(big);
    title_.setAlignment(Qt::AlignCenter);
    layout_.addWidget(&title_);
    // One button per entry, with texts from consecutive string ids starting at IDS_START_FIRST in
    // entry order.
    for (int i = 0; i < EntryCount; ++i) {
        const auto e = static_cast<Entry>(i);
        auto button = std::make_unique<QPushButton>(
            QString::fromStdString(twLoadStringNum(IDS_START_FIRST + static_cast<unsigned>(i))));
        // Exit is always enabled; without an available callback every entry is.
        button->setEnabled(e == Exit || !actions_.available || actions_.available(e));
        // No button becomes the dialog's default, so Enter presses none of them.
        button->setAutoDefault(false);
        connect(button.get(), &QPushButton::clicked, this, [this, e] { Choose(e); });
        layout_.addWidget(button.get());
        buttons_.push_back(std::move(button));
    }
}

StartPage::~StartPage() = default;

QPushButton* StartPage::button(Entry e) {
    // An entry out of range gives null.
    return e >= 0 && e < EntryCount ? buttons_[static_cast<std::size_t>(e)].get() : nullptr;
}

void StartPage::Choose(Entry e) {
    if (e == Exit) {
        reject();
        return;
    }
    // An entry that has become unavailable is ignored.
    if (actions_.available && !actions_.available(e)) return;
    if (actions_.run) actions_.run(e);
    // Success is judged by a current chart rather than by the action, so an action that made no
    // chart leaves the page open.
    if (GetSelectedChart()) {
        accept();
        return;
    }
    // Otherwise availability is asked again for each entry but Exit, since the action may have
    // changed what is enabled; without an available callback nothing changes.
    for (int i = 0; i < EntryCount; ++i)
        if (i != Exit && actions_.available)
            buttons_[static_cast<std::size_t>(i)]->setEnabled(actions_.available(static_cast<Entry>(i)));
}
