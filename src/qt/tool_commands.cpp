// The tool commands of the main window (7001-7151, 801, 981-998, 1222, 1223) and the dialogs of
// the random fill and the text tool.
#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFontComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>

#include <array>
#include <memory>
#include <string>

#include "app/commands.h"
#include "chart/current.h"
#include "edit/line_tools.h"
#include "edit/random_mix.h"
#include "edit/tool_choice.h"
#include "edit/tool_state.h"
#include "platform/settings.h"
#include "qt/command_groups.h"
#include "qt/main_window.h"
#include "qt/tool_box.h"
#include "threads/key.h"

namespace {

// The swap command, enabled only when the current tool is an edit tool.
constexpr unsigned kCmdSwapTool = 801;
constexpr const char* kOffsetHalfstitchSwitch = "OffsetHalfstitch";

bool Handles(unsigned command) {
    return IsToolCommand(command);
}

bool Enabled(unsigned command) {
    // Follows the same extra-version switch that decides whether the tool box offers this tool.
    if (command == kToolOffsetHalf) return IsExtraVersion(kOffsetHalfstitchSwitch);
    // Only a tool has a partner.
    if (command == kCmdSwapTool) return IsEditTool(wTool);
    // A view-size shortcut needs its view size (the full-screen view window is not built).
    if (const int size = ViewSizeOfShortcut(command))
        return MainWindow::IsDispatched(static_cast<unsigned>(size));
    return true;
}

void Run(MainWindow&, unsigned command) {
    // Every tool command goes to the selected chart marked as coming from the menu.
    ToolCommand(GetSelectedChart(), command, ToolSource::Menu);
}

// Returns an empty title when the command has no menu text, and removes every ampersand, doubled
// ones included.
QString Title(unsigned command) {
    std::string text;
    if (!twGetMenuItemText(command, text)) return QString();
    text = text.substr(0, text.find('\t'));
    QString q = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    q.remove(QLatin1Char('&'));
    return q;
}

HWND Owner(QWidget* w) {
    // The widget pointer is handed over where the core's dialogs take an owner window.
    return static_cast<HWND>(w);
}

} // namespace

const CommandGroup& ToolCommandGroup() {
    // Built once, on first use.
    static const CommandGroup group{Handles, Enabled, Run};
    return group;
}

// ---- the random fill's mix --------------------------------------------------------------------------

bool RandomMixDialog(QWidget* owner) {
    const TWCHEADER* h = GetSelectedChart();
    // Without a chart the key count is 0, so each key box allows only 0, which shows as a dash.
    const int nKey = h ? GetKeyCount(h) : 0;
    RandomMix mix;
    // The dialog starts from the stored mix and edits it in place; the key and share boxes only
    // mirror it.
    RandomMixLoad(&mix);

    QDialog dialog(owner);
    dialog.setObjectName(QStringLiteral("Roller_5"));
    dialog.setWindowTitle(Title(kToolFillRandom));
    QVBoxLayout layout(&dialog);
    QGridLayout grid;
    layout.addLayout(&grid);
    QLabel total;
    layout.addWidget(&total);
    QDialogButtonBox buttons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    layout.addWidget(&buttons);

    // The row widgets are held here and deleted before the dialog, which is declared earlier.
    std::array<std::unique_ptr<QLabel>, kRandomSlots> numbers;
    std::array<std::unique_ptr<QSpinBox>, kRandomSlots> keys, shares;
    // The total is computed from the mix itself, so it shows only the values the mix accepted.
    auto showTotal = [&] { total.setText(QStringLiteral("\u03A3 %1 %").arg(RandomMixTotal(mix))); };
    for (int row = 0; row < kRandomSlots; ++row) {
        numbers[row] = std::make_unique<QLabel>(QString::number(row + 1));
        keys[row] = std::make_unique<QSpinBox>();
        keys[row]->setObjectName(QStringLiteral("key%1").arg(row));
        keys[row]->setRange(0, nKey);
        keys[row]->setSpecialValueText(QStringLiteral("\u2013"));
        // A stored key beyond the current key count is shown as the last entry: stored 12 with 8
        // entries shows 8.
        keys[row]->setValue(std::min<int>(mix.keyNo[row], nKey));
        shares[row] = std::make_unique<QSpinBox>();
        shares[row]->setObjectName(QStringLiteral("percent%1").arg(row));
        shares[row]->setRange(0, 100);
        shares[row]->setSuffix(QStringLiteral(" %"));
        shares[row]->setValue(mix.percent[row]);
        // Rows are checked as they change; a refused change is put back.
        auto changed = [&, row] {
            // Both values of the row are checked together against the key count; the owner is
            // handed over for the core's own messages.
            if (!RandomMixSetRow(&mix, row, keys[row]->value(), shares[row]->value(), nKey, Owner(&dialog))) {
                // The blockers keep the restoring setValue calls from running this check again.
                const QSignalBlocker a(keys[row].get()), b(shares[row].get());
                keys[row]->setValue(mix.keyNo[row]);
                shares[row]->setValue(mix.percent[row]);
            }
            showTotal();
        };
        QObject::connect(keys[row].get(), &QSpinBox::valueChanged, &dialog, changed);
        QObject::connect(shares[row].get(), &QSpinBox::valueChanged, &dialog, changed);
        const int column = row < kRandomSlots / 2 ? 0 : 3;
        const int line = row % (kRandomSlots / 2);
        grid.addWidget(numbers[row].get(), line, column);
        grid.addWidget(keys[row].get(), line, column + 1);
        grid.addWidget(shares[row].get(), line, column + 2);
    }
    showTotal();
    QObject::connect(&buttons, &QDialogButtonBox::accepted, &dialog, [&] {
        // OK closes the dialog only when RandomMixOk accepts the whole mix; otherwise it stays
        // open.
        if (RandomMixOk(&mix, Owner(&dialog))) dialog.accept();
    });
    QObject::connect(&buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    return dialog.exec() == QDialog::Accepted;
}

// ---- the text tool ------------------------------------------------------------------------------------

bool TextToolDialog(QWidget* owner, TextToolEdit* edit) {
    QDialog dialog(owner);
    dialog.setObjectName(QStringLiteral("TextOptions"));
    dialog.setWindowTitle(Title(kToolText));
    QVBoxLayout layout(&dialog);
    QLineEdit text(QString::fromStdString(edit->text));
    text.setObjectName(QStringLiteral("text"));
    // The line edit cannot take more than the text tool's limit of characters.
    text.setMaxLength(static_cast<int>(kMaxTextToolChars));
    layout.addWidget(&text);
    QHBoxLayout row;
    layout.addLayout(&row);
    QFontComboBox face;
    face.setCurrentFont(QFont(QString::fromStdString(edit->face)));
    row.addWidget(&face);
    QSpinBox height;
    height.setRange(1, 255);
    // A stored height outside 1 to 255 is clamped, e.g. 0 shows as 1.
    height.setValue(std::clamp(edit->height, 1, 255));
    row.addWidget(&height);
    QCheckBox bold(QStringLiteral("B")), italic(QStringLiteral("I")), underline(QStringLiteral("U"));
    bold.setChecked(edit->bold);
    italic.setChecked(edit->italic);
    underline.setChecked(edit->underline);
    row.addWidget(&bold);
    row.addWidget(&italic);
    row.addWidget(&underline);
    QDialogButtonBox buttons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    layout.addWidget(&buttons);
    QObject::connect(&buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(&buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    // On Cancel the edit is left untouched.
    if (dialog.exec() != QDialog::Accepted) return false;
    edit->text = text.text().toStdString();
    // Stores the family of the chosen font, not the text typed into the box.
    edit->face = face.currentFont().family().toStdString();
    edit->height = height.value();
    edit->bold = bold.isChecked();
    edit->italic = italic.isChecked();
    edit->underline = underline.isChecked();
    return true;
}
