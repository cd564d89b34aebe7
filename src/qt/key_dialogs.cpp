/*
 * Qt dialogs that ask the questions of the Key menu commands. Each Ask function builds its dialog
 * over DialogParent(owner) and runs it modally with exec. It writes the answers back into the
 * question or choice only on OK, and returns false otherwise. Dialogs whose answer would be
 * meaningless override accept to beep and stay open. SetKeyDialogs stores a set of hooks that
 * GetKeyDialogs hands to the key commands, which call a hook instead of the matching dialog when
 * one is set; entry descriptions read the currently selected chart.
 */
#include "qt/key_dialogs.h"

#include <QApplication>
#include <QHeaderView>
#include <QIcon>
#include <QPushButton>

#include <algorithm>

#include "app/commands.h"
#include "app/thread_list.h"
#include "chart/current.h"
#include "platform/messages.h"
#include "platform/string_ids.h"
#include "platform/string_ids_key.h"
#include "qt/qt_text.h"
#include "qt/qt_ui_host.h"
#include "threads/key.h"
#include "threads/key_transfer.h"
#include "threads/thread_types.h"

namespace {

// Hooks returned by GetKeyDialogs; default-constructed until SetKeyDialogs replaces the whole set.
KeyDialogs g_dialogs;

// Side in pixels of the colour swatches in the lists and in the key information table.
constexpr int kSwatch = 16;
// kOrders and kOrderTexts share their index: row i holds the label and the explanation of order
// kOrders[i].
constexpr int kOrders[4] = {kOrderCatNo, kOrderRainbow, kOrderQuantity, kOrderShade};
constexpr unsigned kOrderTexts[4][2] = {
    {IDS_KEYDLG_ORDER_CATNO, IDS_KEYDLG_ORDER_CATNO_HOW},
    {IDS_KEYDLG_ORDER_RAINBOW, IDS_KEYDLG_ORDER_RAINBOW_HOW},
    {IDS_KEYDLG_ORDER_QUANTITY, IDS_KEYDLG_ORDER_QUANTITY_HOW},
    {IDS_KEYDLG_ORDER_SHADE, IDS_KEYDLG_ORDER_SHADE_HOW},
};

// "310  DMC" for an entry of the current chart, its colour for one without a catalogue number.
QString EntryText(int n, COLORREF* colour) {
    // A missing entry gives an empty text and leaves colour untouched, so callers preset it.
    KEYENTRY e{};
    if (!GetKeyEntry(GetSelectedChart(), n, &e)) return {};
    *colour = e.crColor & 0xFFFFFF;
    const std::string catNo = CatNoToString(e.Thread.CatNo);
    // The brand word is appended only when a brand is set.
    QString text = ToQString(catNo.empty() ? ColorHex(e.crColor) : catNo);
    if (e.Thread.cBrand) text += QStringLiteral("  ") + ToQString(BrandWordOrNumber(e.Thread.cBrand));
    return text;
}

void Buttons(QDialog* dlg, QDialogButtonBox* buttons) {
    // OK and Cancel go through accept and reject, so the overridden accept functions are reached
    // by the OK button.
    QObject::connect(buttons, &QDialogButtonBox::accepted, dlg, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dlg, &QDialog::reject);
}

} // namespace

void SetKeyDialogs(const KeyDialogs& dialogs) {
    g_dialogs = dialogs;
}

const KeyDialogs& GetKeyDialogs() {
    return g_dialogs;
}

// ---- entry ----------------------------------------------------------------------------------------

EntryDialog::EntryDialog(QWidget* parent, const EntryQuestion& q)
    : QDialog(parent), q_(q), layout_(this), buttons_(QDialogButtonBox::Ok | QDialogButtonBox::Cancel) {
    setWindowTitle(CommandTitle(q.command));
    unsigned prompt = IDS_KEYDLG_MOVE_TO;
    if (q.command == kCmdSwapEntries)
        prompt = IDS_KEYDLG_SWAP_WITH;
    else if (q.command == kCmdMergeEntries)
        prompt = IDS_KEYDLG_MERGE_INTO;
    else if (q.command == kCmdCopyEntry)
        prompt = IDS_KEYDLG_COPY_TO;
    // A negative `from` shows as 0 in the prompt.
    prompt_.setText(ToQString(FormatNumbered(prompt, {Arg(unsigned(std::max(q.from, 0)))})));
    // The range is at least 1..1, so an empty key still gives a valid spin box, and the proposal
    // is clamped into it. Example: count 5 and `to` 6 start the box at 5.
    box_.setRange(1, std::max(q.count, 1));
    box_.setValue(std::clamp(q.to, 1, std::max(q.count, 1)));
    layout_.addWidget(&prompt_);
    row_.addWidget(&box_);
    row_.addWidget(&what_, 1);
    layout_.addLayout(&row_);
    layout_.addWidget(&buttons_);
    // Describe runs once before the signal is connected, so the label shows the starting entry.
    Describe();
    connect(&box_, &QSpinBox::valueChanged, this, [this](int) { Describe(); });
    Buttons(this, &buttons_);
}

void EntryDialog::Describe() {
    COLORREF colour = 0;
    const QString text = EntryText(box_.value(), &colour);
    what_.setText(text);
    // The tooltip is changed only for a nonempty text.
    if (!text.isEmpty()) what_.setToolTip(text);
}

void EntryDialog::accept() {
    // Moving to its own place changes nothing; the other commands need a second entry.
    if (q_.command != kCmdMoveEntry && box_.value() == q_.from) {
        Ui().Beep(MB_BEEP_SIMPLE);
        return;
    }
    QDialog::accept();
}

bool AskEntry(HWND owner, EntryQuestion* q) {
    EntryDialog dlg(DialogParent(owner), *q);
    if (dlg.exec() != QDialog::Accepted) return false;
    // `to` is written only on OK; on cancel the question keeps its proposal.
    q->to = dlg.to();
    return true;
}

// ---- add entries ------------------------------------------------------------------------------------

AddEntriesDialog::AddEntriesDialog(QWidget* parent, const AddEntriesQuestion& q)
    : QDialog(parent), layout_(this), buttons_(QDialogButtonBox::Ok | QDialogButtonBox::Cancel) {
    setWindowTitle(CommandTitle(kCmdAddEntries));
    // Entries still allowed, never below 1, so the spin box range stays valid even when the key is
    // full.
    const int room = std::max(kMaxKeyEntries - q.count, 1);
    positionLabel_.setText(ToQString(FormatNumbered(IDS_KEYDLG_ADD_POSITION, {Arg(unsigned(q.count + 1))})));
    countLabel_.setText(ToQString(FormatNumbered(IDS_KEYDLG_ADD_COUNT, {Arg(unsigned(room))})));
    // Positions run to count + 1, the place after the last entry, which the label also shows.
    // Example: count 12 allows 1..13.
    position_.setRange(1, q.count + 1);
    position_.setValue(std::clamp(q.position, 1, q.count + 1));
    n_.setRange(1, room);
    n_.setValue(std::clamp(q.n, 1, room));
    layout_.addWidget(&positionLabel_);
    layout_.addWidget(&position_);
    layout_.addWidget(&countLabel_);
    layout_.addWidget(&n_);
    layout_.addWidget(&buttons_);
    Buttons(this, &buttons_);
}

bool AskAddEntries(HWND owner, AddEntriesQuestion* q) {
    AddEntriesDialog dlg(DialogParent(owner), *q);
    if (dlg.exec() != QDialog::Accepted) return false;
    q->position = dlg.positionBox()->value();
    q->n = dlg.countBox()->value();
    return true;
}

// ---- merge options ------------------------------------------------------------------------------------

MergeOptionsDialog::MergeOptionsDialog(QWidget* parent, const MergeOptionsQuestion& q)
    : QDialog(parent), used_(q.used), layout_(this), stitches_(LoadQString(IDS_KEYDLG_STITCHES)),
      knots_(LoadQString(IDS_KEYDLG_FRENCH_KNOTS)), backstitches_(LoadQString(IDS_KEYDLG_BACKSTITCHES)),
      delete_(LoadQString(IDS_KEYDLG_DELETE_MERGED)),
      buttons_(QDialogButtonBox::Ok | QDialogButtonBox::Cancel) {
    setWindowTitle(LoadQString(IDS_KEYDLG_MERGE_OPTIONS));
    // Parallel arrays: grid row i holds the box and the count of the same kind.
    QCheckBox* boxes[3] = {&stitches_, &knots_, &backstitches_};
    const std::uint32_t counts[3] = {q.stitches, q.frenchKnots, q.backstitches};
    for (int i = 0; i < 3; ++i) {
        counts_[i].setText(QString::number(counts[i]));
        counts_[i].setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        grid_.addWidget(boxes[i], i, 0);
        grid_.addWidget(&counts_[i], i, 1);
    }
    stitches_.setChecked(q.options & kKindStitches);
    knots_.setChecked(q.options & kKindFrenchKnot);
    backstitches_.setChecked(q.options & kKindBackstitch);
    // Delete starts from the stored option; Update below may then untick and disable it.
    delete_.setChecked(q.options & kMergeDeleteEntry);
    layout_.addLayout(&grid_);
    layout_.addWidget(&delete_);
    layout_.addWidget(&buttons_);
    Update();
    // Only the three kind boxes trigger Update; toggling delete changes nothing else.
    for (QCheckBox* b : boxes) connect(b, &QCheckBox::toggled, this, [this](bool) { Update(); });
    Buttons(this, &buttons_);
}

void MergeOptionsDialog::Update() {
    const unsigned kinds = options() & kKindAll;
    const bool allowed = FixMergeOptions(kinds | kMergeDeleteEntry, used_) & kMergeDeleteEntry;
    if (!allowed) delete_.setChecked(false);
    delete_.setEnabled(allowed);
}

unsigned MergeOptionsDialog::options() const {
    unsigned o = 0;
    if (stitches_.isChecked()) o |= kKindStitches;
    if (knots_.isChecked()) o |= kKindFrenchKnot;
    if (backstitches_.isChecked()) o |= kKindBackstitch;
    // A disabled delete box never adds kMergeDeleteEntry.
    if (delete_.isChecked() && delete_.isEnabled()) o |= kMergeDeleteEntry;
    return o;
}

bool AskMergeOptions(HWND owner, MergeOptionsQuestion* q) {
    MergeOptionsDialog dlg(DialogParent(owner), *q);
    if (dlg.exec() != QDialog::Accepted) return false;
    q->options = dlg.options();
    return true;
}

// ---- merge several ------------------------------------------------------------------------------------

MergeSeveralDialog::MergeSeveralDialog(QWidget* parent, const MergeSeveralQuestion& q)
    : QDialog(parent), layout_(this), buttons_(QDialogButtonBox::Ok | QDialogButtonBox::Cancel) {
    setWindowTitle(CommandTitle(kCmdMergeSeveral));
    prompt_.setText(
        ToQString(FormatNumbered(IDS_KEYDLG_MERGE_SEVERAL, {Arg(unsigned(std::max(q.into, 0)))})));
    prompt_.setWordWrap(true);
    list_.setIconSize(QSize(kSwatch, kSwatch));
    const int count = GetKeyCount(GetSelectedChart());
    for (int n = 1; n <= count; ++n) {
        COLORREF colour = 0;
        const QString text = QString::number(n) + QStringLiteral("  ") + EntryText(n, &colour);
        // The list owns each item; the entry number is kept in UserRole, so merged() does not
        // depend on the text.
        auto* item = new QListWidgetItem(QIcon(ColourSwatch(colour, kSwatch)), text, &list_);
        item->setData(Qt::UserRole, n);
        if (n == q.into) {
            // The target is listed but disabled and not checkable, so merged() never returns it.
            item->setFlags(item->flags() & ~(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable));
        } else {
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            // Entries in q.merged start ticked, so an earlier answer can be shown again.
            const bool ticked = std::find(q.merged.begin(), q.merged.end(), n) != q.merged.end();
            item->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
        }
    }
    layout_.addWidget(&prompt_);
    layout_.addWidget(&list_, 1);
    layout_.addWidget(&buttons_);
    resize(360, 420);
    Buttons(this, &buttons_);
}

std::vector<int> MergeSeveralDialog::merged() const {
    std::vector<int> out;
    for (int i = 0; i < list_.count(); ++i) {
        const QListWidgetItem* item = list_.item(i);
        // Only checkable, checked rows count, which leaves out the target.
        if ((item->flags() & Qt::ItemIsUserCheckable) && item->checkState() == Qt::Checked)
            out.push_back(item->data(Qt::UserRole).toInt());
    }
    return out;
}

void MergeSeveralDialog::accept() {
    // OK with nothing ticked beeps and keeps the dialog open, since a merge needs at least one
    // entry besides the target.
    if (merged().empty()) {
        Ui().Beep(MB_BEEP_SIMPLE);
        return;
    }
    QDialog::accept();
}

bool AskMergeSeveral(HWND owner, MergeSeveralQuestion* q) {
    MergeSeveralDialog dlg(DialogParent(owner), *q);
    if (dlg.exec() != QDialog::Accepted) return false;
    q->merged = dlg.merged();
    return true;
}

// ---- order -----------------------------------------------------------------------------------------------

OrderDialog::OrderDialog(QWidget* parent, const OrderChoice& c)
    : QDialog(parent), layout_(this), reverse_(LoadQString(IDS_KEYDLG_ORDER_REVERSE)),
      unusedLast_(LoadQString(IDS_KEYDLG_ORDER_UNUSED_LAST)),
      buttons_(QDialogButtonBox::Ok | QDialogButtonBox::Cancel) {
    setWindowTitle(CommandTitle(kCmdOrderKey));
    for (int i = 0; i < 4; ++i) {
        orders_[i].setText(LoadQString(kOrderTexts[i][0]));
        hows_[i].setText(LoadQString(kOrderTexts[i][1]));
        // Button ids are the order constants themselves, so checkedId in choice() returns the
        // order directly.
        group_.addButton(&orders_[i], kOrders[i]);
        grid_.addWidget(&orders_[i], i, 0);
        grid_.addWidget(&hows_[i], i, 1);
    }
    // An order that is not among the four buttons falls back to the first, catalogue number order.
    if (QRadioButton* b = orderButton(c.order))
        b->setChecked(true);
    else
        orders_[0].setChecked(true);
    reverse_.setChecked(c.reverse);
    unusedLast_.setChecked(c.unusedLast);
    layout_.addLayout(&grid_);
    layout_.addWidget(&reverse_);
    layout_.addWidget(&unusedLast_);
    layout_.addWidget(&buttons_);
    Buttons(this, &buttons_);
}

QRadioButton* OrderDialog::orderButton(int order) {
    for (int i = 0; i < 4; ++i)
        if (kOrders[i] == order) return &orders_[i];
    return nullptr;
}

OrderChoice OrderDialog::choice() const {
    OrderChoice c;
    c.order = group_.checkedId();
    c.reverse = reverse_.isChecked();
    c.unusedLast = unusedLast_.isChecked();
    return c;
}

bool AskOrder(HWND owner, OrderChoice* choice) {
    OrderDialog dlg(DialogParent(owner), *choice);
    if (dlg.exec() != QDialog::Accepted) return false;
    *choice = dlg.choice();
    return true;
}

// ---- match symbols ---------------------------------------------------------------------------------------

MatchSymbolsDialog::MatchSymbolsDialog(QWidget* parent, int mode)
    : QDialog(parent), layout_(this), buttons_(QDialogButtonBox::Ok | QDialogButtonBox::Cancel) {
    setWindowTitle(CommandTitle(kCmdMatchSymbols));
    modes_[0].setText(LoadQString(IDS_KEYDLG_SYMBOLS_DEFAULT));
    modes_[1].setText(LoadQString(IDS_KEYDLG_SYMBOLS_REARRANGE));
    modeButton(mode)->setChecked(true);
    layout_.addWidget(&modes_[0]);
    layout_.addWidget(&modes_[1]);
    layout_.addWidget(&buttons_);
    Buttons(this, &buttons_);
}

bool AskMatchSymbols(HWND owner, int* mode) {
    MatchSymbolsDialog dlg(DialogParent(owner), *mode);
    if (dlg.exec() != QDialog::Accepted) return false;
    *mode = dlg.mode();
    return true;
}

// ---- load palette ----------------------------------------------------------------------------------------

LoadPaletteDialog::LoadPaletteDialog(QWidget* parent, const OpenPalChoice& c)
    : QDialog(parent), layout_(this), range_(this, kPickThreads | kPickBeads, false),
      minimize_(LoadQString(IDS_KEYDLG_PAL_MINIMIZE)), merge_(LoadQString(IDS_KEYDLG_PAL_MERGE)),
      symbols_(LoadQString(IDS_KEYDLG_PAL_SYMBOLS)),
      buttons_(QDialogButtonBox::Ok | QDialogButtonBox::Cancel) {
    setWindowTitle(CommandTitle(kCmdLoadPalette));
    const unsigned texts[3] = {IDS_KEYDLG_PAL_FILE, IDS_KEYDLG_PAL_RANGE, IDS_KEYDLG_PAL_DEFAULT};
    for (int i = 0; i < 3; ++i) {
        sources_[i].setText(LoadQString(texts[i]));
        // Ids run from 1 to 3 in the order of the texts, and the range picker sits under the
        // second button.
        group_.addButton(&sources_[i], i + 1);
        layout_.addWidget(&sources_[i]);
        if (i == 1) layout_.addWidget(&range_);
    }
    PickedThread start;
    start.brand = c.brand;
    start.type = c.type;
    range_.SetThread(start);
    // The stored source is clamped between the file and default-key choices before its button is
    // checked.
    sourceButton(std::clamp(c.source, kOpenPalFile, kOpenPalDefaultKey))->setChecked(true);
    minimize_.setChecked(c.minimize);
    merge_.setChecked(c.merge);
    symbols_.setChecked(c.matchSymbols);
    layout_.addWidget(&minimize_);
    layout_.addWidget(&merge_);
    layout_.addWidget(&symbols_);
    layout_.addWidget(&buttons_);
    // The range picker is usable only while the range source is chosen; idToggled also fires for
    // the button being unticked, so the handler rereads checkedId.
    range_.setEnabled(group_.checkedId() == kOpenPalRange);
    connect(&group_, &QButtonGroup::idToggled, this,
            [this](int, bool) { range_.setEnabled(group_.checkedId() == kOpenPalRange); });
    Buttons(this, &buttons_);
}

OpenPalChoice LoadPaletteDialog::choice() const {
    OpenPalChoice c;
    // The path is not part of this dialog and stays empty here.
    c.source = group_.checkedId();
    c.brand = range_.brand();
    c.type = range_.type();
    c.minimize = minimize_.isChecked();
    c.merge = merge_.isChecked();
    c.matchSymbols = symbols_.isChecked();
    return c;
}

void LoadPaletteDialog::accept() {
    // A brand and type without a range would add nothing.
    if (group_.checkedId() == kOpenPalRange && !PaletteRangeExists(range_.brand(), range_.type())) {
        Ui().Beep(MB_BEEP_SIMPLE);
        return;
    }
    QDialog::accept();
}

bool AskLoadPalette(HWND owner, OpenPalChoice* choice) {
    LoadPaletteDialog dlg(DialogParent(owner), *choice);
    if (dlg.exec() != QDialog::Accepted) return false;
    // The caller's path is kept, because the dialog's answer carries none.
    const std::string path = choice->path;
    *choice = dlg.choice();
    choice->path = path;
    return true;
}

// ---- stitch style ----------------------------------------------------------------------------------------

StitchStyleDialog::StitchStyleDialog(QWidget* parent, const StitchStyleQuestion& q)
    : QDialog(parent), layout_(this), buttons_(QDialogButtonBox::Ok | QDialogButtonBox::Cancel) {
    setWindowTitle(CommandTitle(kCmdStitchStyle));
    // Only styles that IsStitchStyleOK allows for the thread type are listed, each with its style
    // number in UserRole.
    for (int style = 0; style <= kMaxStitchStyleWord; ++style) {
        if (!IsStitchStyleOK(q.type, style)) continue;
        std::string word;
        StitchStyleWordToStr(style, word, true);
        auto* item = new QListWidgetItem(ToQString(word), &list_);
        item->setData(Qt::UserRole, style);
        if (style == q.style) list_.setCurrentItem(item);
    }
    // When the current style is not listed, the first row is selected instead.
    if (!list_.currentItem() && list_.count()) list_.setCurrentRow(0);
    layout_.addWidget(&list_, 1);
    layout_.addWidget(&buttons_);
    // A double click accepts, like OK.
    connect(&list_, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem*) { accept(); });
    Buttons(this, &buttons_);
}

int StitchStyleDialog::style() const {
    const QListWidgetItem* item = list_.currentItem();
    // 0 when the list is empty and nothing is selected.
    return item ? item->data(Qt::UserRole).toInt() : 0;
}

bool AskStitchStyle(HWND owner, StitchStyleQuestion* q) {
    StitchStyleDialog dlg(DialogParent(owner), *q);
    if (dlg.exec() != QDialog::Accepted) return false;
    q->style = dlg.style();
    return true;
}

// ---- threads and ranges -----------------------------------------------------------------------------------

bool AskThread(HWND owner, unsigned command, PickedThread* thread) {
    ThreadDialog dlg(DialogParent(owner), command, true, false, *thread);
    if (dlg.exec() != QDialog::Accepted) return false;
    *thread = dlg.picker()->thread();
    return true;
}

bool AskRange(HWND owner, unsigned command, int* brand, int* type) {
    PickedThread start;
    start.brand = *brand;
    start.type = *type;
    // Matching colours needs a range to match to; the default brand may be any.
    ThreadDialog dlg(DialogParent(owner), command, false, command == kCmdMatchColours, start);
    if (dlg.exec() != QDialog::Accepted) return false;
    *brand = dlg.picker()->brand();
    *type = dlg.picker()->type();
    return true;
}

// ---- key information
// ---------------------------------------------------------------------------------------

KeyInfoDialog::KeyInfoDialog(QWidget* parent, const KeyInfo& info)
    : QDialog(parent), layout_(this), buttons_(QDialogButtonBox::Close) {
    setWindowTitle(CommandTitle(kCmdKeyInfo));
    table_.setColumnCount(ColumnCount);
    table_.setHeaderLabels({LoadQString(IDS_COL_NUMBER), LoadQString(IDS_COL_CATNO),
                            LoadQString(IDS_COL_BRAND), LoadQString(IDS_COL_TYPE),
                            LoadQString(IDS_COL_STITCHES), LoadQString(IDS_KEYDLG_FRENCH_KNOTS),
                            LoadQString(IDS_COL_SKEINS)});
    table_.setRootIsDecorated(false);
    table_.setUniformRowHeights(true);
    table_.setIconSize(QSize(kSwatch, kSwatch));
    table_.header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    QList<QTreeWidgetItem*> rows;
    for (const KeyInfoRow& r : info.rows) {
        // Entries without a catalogue number show their colour in hex, and French knots stay blank
        // when zero.
        auto* row = new QTreeWidgetItem(
            QStringList{QString::number(r.entry), ToQString(r.catNo.empty() ? ColorHex(r.colour) : r.catNo),
                        ToQString(r.brand), ToQString(r.type), QString::number(r.stitches),
                        r.frenchKnots ? QString::number(r.frenchKnots) : QString(), ToQString(r.skeins)});
        // The swatch goes in the number column; the number and count columns are aligned right.
        row->setIcon(ColNumber, QIcon(ColourSwatch(r.colour, kSwatch)));
        for (int c : {ColNumber, ColStitches, ColKnots, ColSkeins})
            row->setTextAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
        rows.append(row);
    }
    // Rows are built first and then added in one batch.
    table_.addTopLevelItems(rows);
    // Three lines: entries used out of all rows, the total, and the count per inch with one
    // decimal, such as 14.0.
    summary_.setText(
        ToQString(
            FormatNumbered(IDS_KEYINFO_USED, {Arg(unsigned(info.used)), Arg(unsigned(info.rows.size()))})) +
        QLatin1Char('\n') + ToQString(FormatNumbered(IDS_KEYINFO_TOTAL, {Arg(std::to_string(info.total))})) +
        QLatin1Char('\n') +
        ToQString(FormatNumbered(IDS_KEYINFO_COUNT,
                                 {Arg(QString::number(info.countPerInch, 'f', 1).toStdString())})));
    layout_.addWidget(&table_, 1);
    layout_.addWidget(&summary_);
    layout_.addWidget(&buttons_);
    resize(560, 480);
    Buttons(this, &buttons_);
}

void ShowKeyInfo(HWND owner, const KeyInfo& info) {
    KeyInfoDialog dlg(DialogParent(owner), info);
    // The result is ignored; the dialog has only a Close button.
    dlg.exec();
}
