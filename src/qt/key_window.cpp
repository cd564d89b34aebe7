/*
 * Fills a tree widget with one row per key entry of the selected chart, taking each stitch count
 * from a locked count buffer and each skein quantity from the key. Clicks, current-row changes and
 * double clicks make the row's entry the key choice, and a double click also asks for the thread
 * colour command. Rebuild clears and refills the rows, then restores the choice through
 * ShowChoice; while either runs, showing_ is set so the selection changes the code makes itself
 * are not taken as user picks. Commands go to the main window through PostCommand, so they run
 * after the current event returns.
 */
#include "qt/key_window.h"

#include <QAction>
#include <QColor>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QIcon>
#include <QMenu>
#include <QPixmap>
#include <QScrollBar>
#include <QStringList>

#include <string>

#include "app/commands.h"
#include "app/key_commands_logic.h"
#include "chart/current.h"
#include "chart/document.h"
#include "edit/tool_choice.h"
#include "platform/memory.h"
#include "platform/messages.h"
#include "platform/string_ids.h"
#include "qt/main_window.h"
#include "qt/qt_text.h"
#include "threads/key.h"
#include "threads/quantity.h"
#include "threads/thread_types.h"

namespace {

constexpr int kSwatch = 16;
// Rows keep their 1-based entry number under this role on the number column; Clicked reads it
// back.
constexpr int kEntryRole = Qt::UserRole;
// A zero in kContextCommands marks a separator, not a command.
constexpr unsigned kSeparator = 0;
// The context menu: the key commands that act on the entry under the mouse first.
constexpr unsigned kContextCommands[] = {
    kCmdThreadColour, kCmdStitchStyle, kSeparator,       kCmdAddKeyEntry,  kCmdAddEntries, kCmdDeleteEntry,
    kCmdMoveEntry,    kCmdSwapEntries, kCmdMergeEntries, kCmdMergeSeveral, kCmdCopyEntry,  kSeparator,
    kCmdOrderKey,     kCmdTidyKey,     kSeparator,       kCmdKeyInfo,
};

// COLORREF holds red in the low byte, then green, then blue; 0x00336699 gives red 0x99, green
// 0x66, blue 0x33.
QIcon Swatch(COLORREF c) {
    QPixmap pm(kSwatch, kSwatch);
    pm.fill(QColor(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF),
                   static_cast<int>((c >> 16) & 0xFF)));
    return QIcon(pm);
}

// Brand 0 shows an empty cell; a brand with no word shows its number instead.
QString BrandText(int brand) {
    if (!brand) return {};
    std::string word;
    twThreadBrandWordToStr(brand, word);
    return word.empty() ? QString::number(brand) : ToQString(word);
}

} // namespace

KeyWindow::KeyWindow(QWidget* parent) : QTreeWidget(parent) {
    setColumnCount(ColumnCount);
    // The five labels follow the Column enum order, which the rows below also use.
    setHeaderLabels({ToQString(twLoadStringNum(IDS_COL_NUMBER)), ToQString(twLoadStringNum(IDS_COL_CATNO)),
                     ToQString(twLoadStringNum(IDS_COL_BRAND)), ToQString(twLoadStringNum(IDS_COL_STITCHES)),
                     ToQString(twLoadStringNum(IDS_COL_SKEINS))});
    setRootIsDecorated(false);
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setAllColumnsShowFocus(true);
    header()->setStretchLastSection(false);
    header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // Clicks and current-row changes, including keyboard moves, both pass through Clicked; the
    // ones raised by clear() or setCurrentItem are dropped there by showing_ or a null item.
    connect(this, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item, int) { Clicked(item); });
    connect(this, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* item, QTreeWidgetItem*) { Clicked(item); });
    // The row is made the choice first, so the posted thread colour command acts on the entry that
    // was double-clicked.
    connect(this, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item, int) {
        Clicked(item);
        Command(kCmdThreadColour);
    });
}

KeyWindow::~KeyWindow() = default;

void KeyWindow::Rebuild() {
    showing_ = true;
    // The scroll position and row count are taken before clear() resets them.
    const int scroll = verticalScrollBar() ? verticalScrollBar()->value() : 0;
    const int rowsBefore = topLevelItemCount();
    clear();
    const TWCHEADER* h = GetSelectedChart();
    const int n = h ? GetKeyCount(h) : 0;
    if (n > 0) {
        HGLOBAL counts = twCountStitches(h);
        QList<QTreeWidgetItem*> rows;
        rows.reserve(n);
        {
            GlobalLockGuard<const std::uint32_t> count(counts);
            for (int i = 1; i <= n; ++i) {
                KEYENTRY e{};
                // Reading stops at the first entry that cannot be fetched.
                if (!GetKeyEntry(h, i, &e)) break;
                const std::size_t at = static_cast<std::size_t>(i - 1);
                // A missing or too short count buffer gives the entry 0 stitches.
                const unsigned stitches = count && at < count.count() ? count[at] : 0u;
                const double skeins = RoundSkeinQtyTenths(GetKeyEntrySkeinQty(h, e, stitches));
                auto row = std::make_unique<QTreeWidgetItem>(QStringList{
                    QString::number(i), ToQString(CatNoToString(e.Thread.CatNo)), BrandText(e.Thread.cBrand),
                    QString::number(stitches), ToQString(SkeinQtyText(stitches, skeins, false))});
                row->setIcon(ColNumber, Swatch(e.crColor));
                row->setData(ColNumber, kEntryRole, i);
                row->setTextAlignment(ColStitches, Qt::AlignRight | Qt::AlignVCenter);
                row->setTextAlignment(ColSkeins, Qt::AlignRight | Qt::AlignVCenter);
                // The tree takes the rows over.
                rows.append(row.release());
            }
        }
        addTopLevelItems(rows);
        if (counts) twFreeCount(&counts);
    }
    // A key that kept its length keeps its place (an entry changed); another starts from the top.
    if (rowsBefore == n && verticalScrollBar())
        verticalScrollBar()->setValue(scroll);
    else
        scrollToTop();
    showing_ = false;
    ShowChoice(GetKeyChoice());
}

void KeyWindow::ShowChoice(int n) {
    showing_ = true;
    // Any n outside 1…row count, 0 included, leaves no current row; with 2 rows, n = 3 clears the
    // selection.
    QTreeWidgetItem* row = n >= 1 && n <= topLevelItemCount() ? topLevelItem(n - 1) : nullptr;
    setCurrentItem(row);
    if (!row) clearSelection();
    showing_ = false;
}

void KeyWindow::Clicked(QTreeWidgetItem* item) {
    if (showing_ || !item) return;
    const TWCHEADER* h = GetSelectedChart();
    if (!h) return;
    SelectKeyChoice(h, item->data(ColNumber, kEntryRole).toInt());
    // Picking a thread means drawing with it next.
    SelectLastStitchDrawTool(h);
}

// When the top-level window is not a MainWindow, the command is dropped.
void KeyWindow::Command(unsigned command) {
    // The key window sits in the main window's dock.
    if (auto* main = dynamic_cast<MainWindow*>(window())) main->PostCommand(command);
}

// A command not offered under the current menu options is left out; an offered one is greyed when
// no main window exists or it is disabled there.
std::unique_ptr<QMenu> KeyWindow::MakeContextMenu() {
    auto menu = std::make_unique<QMenu>(this);
    auto* main = dynamic_cast<MainWindow*>(window());
    for (unsigned command : kContextCommands) {
        if (command == kSeparator) {
            menu->addSeparator();
            continue;
        }
        if (!IsCommandOffered(command, ReadMenuOptions())) continue;
        std::string text;
        twGetMenuItemText(command, text);
        // Only the text before the tab is kept, dropping the accelerator part.
        QAction* a = menu->addAction(ToQString(text.substr(0, text.find('\t'))));
        a->setData(command);
        a->setEnabled(main && main->IsCommandEnabled(command));
        connect(a, &QAction::triggered, this, [this, command] { Command(command); });
    }
    return menu;
}

void KeyWindow::contextMenuEvent(QContextMenuEvent* event) {
    // The row under the mouse becomes the choice first; exec blocks until the menu closes, then
    // the menu is deleted.
    if (QTreeWidgetItem* item = itemAt(event->pos())) Clicked(item);
    std::unique_ptr<QMenu> menu = MakeContextMenu();
    menu->exec(event->globalPos());
}
