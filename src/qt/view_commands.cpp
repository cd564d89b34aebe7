// The view commands. View types and the grid's display are view settings (no undo level, the
// chart is not changed); markings, grid numbering and accents and the chart's symbol and outline
// options are stored in the chart, so each records one undo level when, and only when, it changed.
#include "qt/view_commands.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QPushButton>
#include <QSpinBox>

#include <algorithm>
#include <limits>

#include "app/commands.h"
#include "chart/current.h"
#include "edit/undo.h"
#include "platform/messages.h"
#include "platform/string_ids_view.h"
#include "qt/command_groups.h"
#include "qt/main_window.h"
#include "qt/qt_text.h"
#include "view/coords_size.h"
#include "view/paint.h"
#include "view/paint_colour.h"
#include "view/view_settings.h"

namespace {

// Dialogs that, when set, replace the built-in Ask functions in RunDialog.
ViewDialogs g_dialogs;

// Indexed by command minus kCmdViewColour, so this order must match the order of the view commands
// from kCmdViewColour to kCmdViewOutline.
constexpr int kViewTypes[] = {kViewColour,     kViewSymbols,     kViewSymbolsOnColour,
                              kViewSimulation, kViewStampstitch, kViewOutline};
// The accent sets of the dialog's list, in order; the last is the custom one.
constexpr int kAccentTypes[] = {0, 1, 2, 3, 6, 7, kAccentCustom};
// Parallel to kAccentTypes: the same index gives a set and its text.
constexpr unsigned kAccentTexts[] = {IDS_VIEWDLG_ACCENT_NONE,  IDS_VIEWDLG_ACCENT_5,  IDS_VIEWDLG_ACCENT_10,
                                     IDS_VIEWDLG_ACCENT_5_10,  IDS_VIEWDLG_ACCENT_12, IDS_VIEWDLG_ACCENT_15,
                                     IDS_VIEWDLG_ACCENT_CUSTOM};
constexpr int kMaxSymbolLine = 50;

// A dialog with a form and OK and Cancel.
struct FormDialog {
    QDialog dlg;
    // The form is attached to dlg as it is built, so dlg must stay declared before form.
    QFormLayout form{&dlg};
    QDialogButtonBox buttons{QDialogButtonBox::Ok | QDialogButtonBox::Cancel};

    // The owner handle is taken back as the widget it was made from.
    FormDialog(HWND owner, unsigned command) : dlg(static_cast<QWidget*>(owner)) {
        dlg.setWindowTitle(CommandTitle(command));
        QObject::connect(&buttons, &QDialogButtonBox::accepted, &dlg, &QDialog::accept);
        QObject::connect(&buttons, &QDialogButtonBox::rejected, &dlg, &QDialog::reject);
    }
    // The buttons are added as the last row, so every field must be added before Run is called.
    bool Run() {
        form.addRow(&buttons);
        return dlg.exec() == QDialog::Accepted;
    }
};

void Spin(QSpinBox& box, int lo, int hi, int value) {
    box.setRange(lo, hi);
    box.setValue(std::clamp(value, lo, hi));
}

// Carries out a change of the chart with its undo level; repaints when it changed.
template <typename Fn> void ChangeChart(MainWindow& window, unsigned command, Fn change) {
    TWCHEADER* h = GetSelectedChart();
    if (!h) return;
    UpdateUndoAll();
    if (!change(h)) return;
    twChartChanged(command);
    window.RefreshChart();
}

// Reads the chart's values, asks through the installed dialog when one is set and through the
// built-in one otherwise, and applies the answer as one chart change; a cancel changes nothing.
template <typename Choice, typename Get, typename Ask, typename Apply>
void RunDialog(MainWindow& window, unsigned command, Get get, const std::function<bool(HWND, Choice*)>& hook,
               Ask ask, Apply apply) {
    TWCHEADER* h = GetSelectedChart();
    if (!h) return;
    Choice c = get(h);
    if (!(hook ? hook(window.hwnd(), &c) : ask(window.hwnd(), &c))) return;
    ChangeChart(window, command, [&](TWCHEADER* chart) { return apply(chart, c); });
}

// Turns one automatic marking on or off.
void ToggleMarking(TWCHEADER* h, unsigned command) {
    switch (command) {
    case kCmdAutoArrows:
        h->wAutoMarkings1 = h->wAutoMarkings1 ? 0 : 1;
        break;
    case kCmdAutoCentreLines:
        h->wAutoMarkings2 = h->wAutoMarkings2 ? 0 : 1;
        break;
    default:
        h->wAutoMarkings3 = h->wAutoMarkings3 ? 0 : 1;
        break;
    }
}

bool Handles(unsigned command) {
    switch (command) {
    case kCmdAutoArrows:
    case kCmdAutoCentreLines:
    case kCmdAutoEdgeNumbers:
    case kCmdShowGrid:
    case kCmdGridOffset:
    case kCmdGridAccents:
    case kCmdSymbolOptions:
    case kCmdOutlineOptions:
    case kCmdRefresh:
        return true;
    default:
        // Every view-type command is handled as well.
        return ViewTypeOfCommand(command) != 0;
    }
}

bool Enabled(unsigned) {
    // Every view command needs a selected chart.
    return GetSelectedChart() != nullptr;
}

void Run(MainWindow& window, unsigned command) {
    TWCHEADER* h = GetSelectedChart();
    if (!h) return;
    if (const int view = ViewTypeOfCommand(command)) {
        // A view type is a setting, not a chart change: no undo level, and the settings are
        // flagged only when the type really changed.
        if (SetEditViewType(view)) twSettingsChanged();
        return;
    }
    switch (command) {
    case kCmdAutoArrows:
    case kCmdAutoCentreLines:
    case kCmdAutoEdgeNumbers:
        ChangeChart(window, command, [command](TWCHEADER* chart) {
            ToggleMarking(chart, command);
            // A toggle always changes the chart, so it always records an undo level.
            return true;
        });
        break;
    case kCmdShowGrid: {
        // The grid is shown or hidden per view type; in a view that cannot be painted, the colour
        // view's grid is toggled instead.
        const int view = IsPaintableView(ViewSettings.cViewType) ? ViewSettings.cViewType : kViewColour;
        SetGridShown(view, !IsGridShown(view));
        // Only the display changes, so the chart area is told and no undo level is made.
        window.chartArea()->ViewChanged();
        break;
    }
    case kCmdGridOffset:
        RunDialog<GridOffsetChoice>(window, command, GetGridOffsetChoice, g_dialogs.gridOffset, AskGridOffset,
                                    ApplyGridOffset);
        break;
    case kCmdGridAccents:
        RunDialog<GridAccentChoice>(window, command, GetGridAccentChoice, g_dialogs.gridAccents,
                                    AskGridAccents, ApplyGridAccents);
        break;
    case kCmdSymbolOptions:
        RunDialog<SymbolOptionsChoice>(window, command, GetSymbolOptionsChoice, g_dialogs.symbolOptions,
                                       AskSymbolOptions, ApplySymbolOptions);
        break;
    case kCmdOutlineOptions:
        RunDialog<OutlineOptionsChoice>(window, command, GetOutlineOptionsChoice, g_dialogs.outlineOptions,
                                        AskOutlineOptions, ApplyOutlineOptions);
        break;
    case kCmdRefresh:
        // Every drawing made again, from the settings as they are now.
        ReloadScreenCalibration();
        // The cached drawings are dropped so the repaint builds them from the reloaded
        // calibration.
        ReleasePaintCaches(h);
        window.RefreshChart();
        break;
    default:
        break;
    }
}

} // namespace

const CommandGroup& ViewCommandGroup() {
    static const CommandGroup group{Handles, Enabled, Run};
    return group;
}

void SetViewDialogs(const ViewDialogs& dialogs) {
    g_dialogs = dialogs;
}

int ViewTypeOfCommand(unsigned command) {
    // Commands outside the range of view commands give 0.
    if (command < kCmdViewColour || command > kCmdViewOutline) return 0;
    return kViewTypes[command - kCmdViewColour];
}

unsigned CommandOfViewType(int view) {
    for (std::size_t i = 0; i < std::size(kViewTypes); ++i)
        if (kViewTypes[i] == view) return kCmdViewColour + static_cast<unsigned>(i);
    // 0 for a view type that has no command.
    return 0;
}

bool IsViewCommandChecked(unsigned command) {
    const TWCHEADER* h = GetSelectedChart();
    // View types are checked from the settings, markings from the chart, and the grid from the
    // current view type.
    if (const int view = ViewTypeOfCommand(command)) return ViewSettings.cViewType == view;
    switch (command) {
    case kCmdAutoArrows:
        return IsAutoArrowsOn(h);
    case kCmdAutoCentreLines:
        return IsAutoCentreLinesOn(h);
    case kCmdAutoEdgeNumbers:
        return IsAutoEdgeNumbersOn(h);
    case kCmdShowGrid:
        return IsGridShown(ViewSettings.cViewType);
    default:
        return false;
    }
}

// ---- the chart's values ------------------------------------------------------------------------------

GridOffsetChoice GetGridOffsetChoice(const TWCHEADER* h) {
    GridOffsetChoice c;
    // A stored corner outside 1 to 4 is read as 1.
    c.corner = h->wGridOrigin >= 1 && h->wGridOrigin <= 4 ? h->wGridOrigin : 1;
    c.offsetX = h->nUserOffsetX;
    c.offsetY = h->nUserOffsetY;
    return c;
}

bool ApplyGridOffset(TWCHEADER* h, const GridOffsetChoice& c) {
    // The offsets are stored as 16-bit numbers, so larger choices are clamped: 40000 is stored as
    // 32767.
    constexpr int lo = std::numeric_limits<std::int16_t>::min(),
                  hi = std::numeric_limits<std::int16_t>::max();
    const auto corner = static_cast<std::uint16_t>(std::clamp(c.corner, 1, 4));
    const auto x = static_cast<std::int16_t>(std::clamp(c.offsetX, lo, hi));
    const auto y = static_cast<std::int16_t>(std::clamp(c.offsetY, lo, hi));
    // The comparison is made after clamping, so a choice that clamps to the stored values is no
    // change.
    if (corner == h->wGridOrigin && x == h->nUserOffsetX && y == h->nUserOffsetY) return false;
    h->wGridOrigin = corner;
    h->nUserOffsetX = x;
    h->nUserOffsetY = y;
    return true;
}

GridAccentChoice GetGridAccentChoice(const TWCHEADER* h) {
    GridAccentChoice c;
    std::copy(h->cGridAccent, h->cGridAccent + 4, c.accent);
    return c;
}

bool ApplyGridAccents(TWCHEADER* h, const GridAccentChoice& c) {
    // The four accent intervals change together or not at all.
    if (std::equal(c.accent, c.accent + 4, h->cGridAccent)) return false;
    std::copy(c.accent, c.accent + 4, h->cGridAccent);
    return true;
}

SymbolOptionsChoice GetSymbolOptionsChoice(const TWCHEADER* h) {
    SymbolOptionsChoice c;
    c.size = h->cSymbolSize;
    c.line = h->cSymbolLine;
    c.wash = h->cWashPercent;
    // Auto-invert is one bit of a byte that holds other values too.
    c.autoInvert = (h->cWashBackstitch & kAutoInvertBit) != 0;
    return c;
}

bool ApplySymbolOptions(TWCHEADER* h, const SymbolOptionsChoice& c) {
    const auto size = static_cast<std::uint8_t>(std::clamp(c.size, 1, 100));
    const auto line = static_cast<std::uint8_t>(std::clamp(c.line, 1, kMaxSymbolLine));
    const auto wash = static_cast<std::uint8_t>(std::clamp(c.wash, 0, 100));
    // Only the auto-invert bit is set or cleared; the byte's other bits are kept.
    const auto bits = static_cast<std::uint8_t>(c.autoInvert ? h->cWashBackstitch | kAutoInvertBit
                                                             : h->cWashBackstitch & ~kAutoInvertBit);
    if (size == h->cSymbolSize && line == h->cSymbolLine && wash == h->cWashPercent &&
        bits == h->cWashBackstitch)
        return false;
    h->cSymbolSize = size;
    h->cSymbolLine = line;
    h->cWashPercent = wash;
    h->cWashBackstitch = bits;
    return true;
}

OutlineOptionsChoice GetOutlineOptionsChoice(const TWCHEADER* h) {
    OutlineOptionsChoice c;
    c.wash = h->wOutlineWash;
    c.thickness = h->wOutlineThickness;
    // Only the low 24 bits, the three colour bytes, are offered for editing.
    c.colour = h->crOutline & 0xFFFFFF;
    return c;
}

bool ApplyOutlineOptions(TWCHEADER* h, const OutlineOptionsChoice& c) {
    const auto wash = static_cast<std::uint16_t>(std::clamp(c.wash, 0, 100));
    const auto thickness = static_cast<std::uint16_t>(std::clamp(c.thickness, 0, 100));
    const COLORREF colour = c.colour & 0xFFFFFF;
    if (wash == h->wOutlineWash && thickness == h->wOutlineThickness && colour == h->crOutline) return false;
    h->wOutlineWash = wash;
    h->wOutlineThickness = thickness;
    h->crOutline = colour;
    return true;
}

// ---- the dialogs -------------------------------------------------------------------------------------

bool AskGridOffset(HWND owner, GridOffsetChoice* choice) {
    FormDialog d(owner, kCmdGridOffset);
    QComboBox corner;
    // The corner texts must be numbered consecutively; the list index is the corner minus one.
    for (unsigned id = IDS_VIEWDLG_CORNER_FIRST; id <= IDS_VIEWDLG_CORNER_TR; ++id)
        corner.addItem(LoadQString(id));
    corner.setCurrentIndex(std::clamp(choice->corner, 1, 4) - 1);
    QSpinBox x, y;
    Spin(x, std::numeric_limits<std::int16_t>::min(), std::numeric_limits<std::int16_t>::max(),
         choice->offsetX);
    Spin(y, std::numeric_limits<std::int16_t>::min(), std::numeric_limits<std::int16_t>::max(),
         choice->offsetY);
    d.form.addRow(LoadQString(IDS_VIEWDLG_COUNT_FROM), &corner);
    d.form.addRow(LoadQString(IDS_VIEWDLG_ADD_COLUMNS), &x);
    d.form.addRow(LoadQString(IDS_VIEWDLG_ADD_ROWS), &y);
    if (!d.Run()) return false;
    choice->corner = corner.currentIndex() + 1;
    choice->offsetX = x.value();
    choice->offsetY = y.value();
    return true;
}

bool AskGridAccents(HWND owner, GridAccentChoice* choice) {
    FormDialog d(owner, kCmdGridAccents);
    QComboBox set;
    for (unsigned id : kAccentTexts) set.addItem(LoadQString(id));
    QSpinBox boxes[4];
    const unsigned labels[4] = {IDS_VIEWDLG_ROW_MINOR, IDS_VIEWDLG_ROW_MAJOR, IDS_VIEWDLG_COLUMN_MINOR,
                                IDS_VIEWDLG_COLUMN_MAJOR};
    d.form.addRow(LoadQString(IDS_VIEWDLG_ACCENT_SET), &set);
    for (int i = 0; i < 4; ++i) {
        Spin(boxes[i], 0, 255, choice->accent[i]);
        d.form.addRow(LoadQString(labels[i]), &boxes[i]);
    }
    // Starts on the set whose intervals match the chart's four values.
    const int type = GetGridAccentType(choice->accent);
    set.setCurrentIndex(static_cast<int>(std::find(std::begin(kAccentTypes), std::end(kAccentTypes), type) -
                                         std::begin(kAccentTypes)));
    // A named set fills the intervals; editing an interval makes the set custom.
    bool filling = false;
    // A set the intervals cannot be read for leaves the boxes as they are; the flag stops the
    // boxes' own handler from choosing a set while they are being filled.
    QObject::connect(&set, &QComboBox::currentIndexChanged, &d.dlg, [&](int i) {
        std::uint8_t a[4];
        if (i < 0 || !GetGridAccentIntervals(kAccentTypes[i], a)) return;
        filling = true;
        for (int k = 0; k < 4; ++k) boxes[k].setValue(a[k]);
        filling = false;
    });
    for (QSpinBox& b : boxes)
        QObject::connect(&b, &QSpinBox::valueChanged, &d.dlg, [&](int) {
            if (filling) return;
            std::uint8_t a[4];
            for (int k = 0; k < 4; ++k) a[k] = static_cast<std::uint8_t>(boxes[k].value());
            const int t = GetGridAccentType(a);
            set.setCurrentIndex(static_cast<int>(
                std::find(std::begin(kAccentTypes), std::end(kAccentTypes), t) - std::begin(kAccentTypes)));
        });
    if (!d.Run()) return false;
    // The boxes' range of 0 to 255 keeps the narrowing to a byte exact.
    for (int i = 0; i < 4; ++i) choice->accent[i] = static_cast<std::uint8_t>(boxes[i].value());
    return true;
}

bool AskSymbolOptions(HWND owner, SymbolOptionsChoice* choice) {
    FormDialog d(owner, kCmdSymbolOptions);
    QSpinBox size, line, wash;
    Spin(size, 1, 100, choice->size);
    Spin(line, 1, kMaxSymbolLine, choice->line);
    Spin(wash, 0, 100, choice->wash);
    QCheckBox invert(LoadQString(IDS_VIEWDLG_AUTO_INVERT));
    invert.setChecked(choice->autoInvert);
    d.form.addRow(LoadQString(IDS_VIEWDLG_SYMBOL_SIZE), &size);
    d.form.addRow(LoadQString(IDS_VIEWDLG_SYMBOL_LINE), &line);
    d.form.addRow(LoadQString(IDS_VIEWDLG_WASH), &wash);
    d.form.addRow(&invert);
    if (!d.Run()) return false;
    choice->size = size.value();
    choice->line = line.value();
    choice->wash = wash.value();
    choice->autoInvert = invert.isChecked();
    return true;
}

bool AskOutlineOptions(HWND owner, OutlineOptionsChoice* choice) {
    FormDialog d(owner, kCmdOutlineOptions);
    QSpinBox wash, thickness;
    Spin(wash, 0, 100, choice->wash);
    Spin(thickness, 0, 100, choice->thickness);
    // The colour is kept locally and reaches the choice only on OK.
    COLORREF colour = choice->colour;
    QPushButton pick(LoadQString(IDS_VIEWDLG_OUTLINE_COLOUR));
    auto show = [&] {
        // The chosen colour is shown as a wide left border of the button.
        pick.setStyleSheet(QStringLiteral("QPushButton { border-left: 16px solid %1; }")
                               .arg(QColor(GetRValue(colour), GetGValue(colour), GetBValue(colour)).name()));
    };
    show();
    QObject::connect(&pick, &QPushButton::clicked, &d.dlg, [&] {
        const QColor c =
            QColorDialog::getColor(QColor(GetRValue(colour), GetGValue(colour), GetBValue(colour)), &d.dlg,
                                   LoadQString(IDS_VIEWDLG_OUTLINE_COLOUR));
        // Cancelling the colour dialog gives an invalid colour, which keeps the previous one.
        if (!c.isValid()) return;
        colour = RGB(c.red(), c.green(), c.blue());
        show();
    });
    d.form.addRow(LoadQString(IDS_VIEWDLG_WASH), &wash);
    d.form.addRow(LoadQString(IDS_VIEWDLG_OUTLINE_THICKNESS), &thickness);
    d.form.addRow(&pick);
    if (!d.Run()) return false;
    choice->wash = wash.value();
    choice->thickness = thickness.value();
    choice->colour = colour;
    return true;
}
