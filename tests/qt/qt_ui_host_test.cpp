/*
 * Tests how QtUiHost maps message-box flags onto QMessageBox buttons, default buttons, icons and
 * answers, and how it resolves owner handles to widgets. It also covers the text, file and
 * progress dialogs and the wait cursor. Modal dialogs are driven by a ModalAnswer from the shell
 * fixture, made before the call that opens the dialog. Its timer then finds the dialog from inside
 * that dialog's own event loop, and clicks, accepts or rejects it. The checks therefore run on the
 * live dialog and on what the host call returns.
 */
#include <QAbstractButton>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QWidget>

#include <memory>

#include "chart/chartfile.h"
#include "qt/qt_ui_host.h"
#include "shell_fixture.h"

namespace {

using UiHostTest = QtShell;
using B = QMessageBox;

// One row: the flags given, and the buttons, default button and icon the box must then show.
struct BoxCase {
    unsigned flags;
    QMessageBox::StandardButtons buttons;
    QMessageBox::StandardButton defaultButton;
    QMessageBox::Icon icon;
};

TEST_F(UiHostTest, BoxesHaveTheButtonsAndIconsOfTheirFlags) {
    // Without MB_DEFBUTTON2 the first button of the set is the default; with it the second is,
    // such as No in Yes/No or Cancel in Retry/Cancel.
    const BoxCase cases[] = {
        {MB_OK, B::Ok, B::Ok, B::NoIcon},
        {MB_OKCANCEL | MB_ICONQUESTION, B::Ok | B::Cancel, B::Ok, B::Question},
        {MB_ABORTRETRYIGNORE | MB_ICONERROR, B::Abort | B::Retry | B::Ignore, B::Abort, B::Critical},
        {MB_YESNOCANCEL | MB_ICONWARNING, B::Yes | B::No | B::Cancel, B::Yes, B::Warning},
        {MB_YESNO | MB_ICONINFORMATION | MB_DEFBUTTON2, B::Yes | B::No, B::No, B::Information},
        {MB_RETRYCANCEL | MB_DEFBUTTON2, B::Retry | B::Cancel, B::Cancel, B::NoIcon},
        {0xE, B::Ok, B::Ok, B::NoIcon}, // an unknown type shows OK alone
    };
    for (const BoxCase& c : cases) {
        // A fresh box for every case, so nothing set by an earlier case carries over.
        QMessageBox box;
        ConfigureMessageBox(&box, c.flags);
        EXPECT_EQ(box.standardButtons(), c.buttons) << std::hex << c.flags;
        EXPECT_EQ(box.standardButton(box.defaultButton()), c.defaultButton) << std::hex << c.flags;
        EXPECT_EQ(box.icon(), c.icon) << std::hex << c.flags;
    }
}

TEST_F(UiHostTest, AnswersOfButtons) {
    EXPECT_EQ(MessageBoxAnswer(B::Ok, MB_OK), IDOK);
    EXPECT_EQ(MessageBoxAnswer(B::Cancel, MB_OKCANCEL), IDCANCEL);
    EXPECT_EQ(MessageBoxAnswer(B::Abort, MB_ABORTRETRYIGNORE), IDABORT);
    EXPECT_EQ(MessageBoxAnswer(B::Retry, MB_RETRYCANCEL), IDRETRY);
    EXPECT_EQ(MessageBoxAnswer(B::Ignore, MB_ABORTRETRYIGNORE), IDIGNORE);
    EXPECT_EQ(MessageBoxAnswer(B::Yes, MB_YESNO), IDYES);
    EXPECT_EQ(MessageBoxAnswer(B::No, MB_YESNO), IDNO);
    // Closed without a button: the safe answer of its kind.
    EXPECT_EQ(MessageBoxAnswer(B::NoButton, MB_YESNOCANCEL), SafeDefaultAnswer(MB_YESNOCANCEL));
    EXPECT_EQ(MessageBoxAnswer(B::NoButton, MB_OK), SafeDefaultAnswer(MB_OK));
}

TEST_F(UiHostTest, AModalBoxReturnsTheClickedButton) {
    QtUiHost host;
    QString shown;
    ModalAnswer answer([&shown](QWidget* w) {
        auto* box = qobject_cast<QMessageBox*>(w);
        ASSERT_NE(box, nullptr);
        shown = box->text();
        EXPECT_EQ(box->textFormat(), Qt::PlainText) << "paths are never read as markup";
        box->button(B::No)->click();
    });
    // The text holds markup, so a box that read it as rich text would show "a" in bold instead;
    // the text shown must equal the input exactly.
    EXPECT_EQ(host.MessageBox(nullptr, "Save <b>a</b>?", "", MB_YESNOCANCEL | MB_ICONQUESTION), IDNO);
    EXPECT_TRUE(answer.acted());
    EXPECT_EQ(shown.toStdString(), "Save <b>a</b>?");
}

TEST_F(UiHostTest, OwnersThatAreNoWidgets) {
    EXPECT_EQ(WidgetFromHwnd(nullptr), nullptr);
    EXPECT_EQ(WidgetFromHwnd(kNoWindowOwner), nullptr) << "the core's placeholder owner";
    auto w = std::make_unique<QWidget>();
    EXPECT_EQ(WidgetFromHwnd(HwndFromWidget(w.get())), w.get());
    // The handle is taken while the widget lives; once the widget is destroyed, the same handle
    // must resolve to null rather than to the freed widget.
    const HWND gone = HwndFromWidget(w.get());
    w.reset();
    EXPECT_EQ(WidgetFromHwnd(gone), nullptr) << "a widget that no longer exists";

    // A box for such an owner still shows.
    QtUiHost host;
    // Even with an owner that maps to no widget, the box opens and answers IDOK.
    ModalAnswer answer([](QWidget* w) { qobject_cast<QMessageBox*>(w)->button(B::Ok)->click(); });
    EXPECT_EQ(host.MessageBox(kNoWindowOwner, "x", "", MB_OK), IDOK);
}

TEST_F(UiHostTest, TextQuestionKeepsToItsLength) {
    QtUiHost host;
    int maxLength = -1;
    QLineEdit::EchoMode echo = QLineEdit::Normal;
    ModalAnswer answer([&](QWidget* w) {
        auto* dlg = qobject_cast<QInputDialog*>(w);
        ASSERT_NE(dlg, nullptr);
        QLineEdit* edit = dlg->findChild<QLineEdit*>();
        ASSERT_NE(edit, nullptr);
        maxLength = edit->maxLength();
        echo = edit->echoMode();
        // Typed around the field's limit, as pasted text might be.
        dlg->setTextValue(QString::fromUtf8("abcd\u00E9\u00E9"));
        // Accepting with text longer in bytes than the limit: "abcd" is 4 bytes, and the first é
        // would bring it to 6, past 5, so the cut falls before it.
        dlg->accept();
    });
    std::string typed;
    // Passing true as the fifth argument asks for a masked field, checked below as Password echo,
    // with a limit of 5.
    ASSERT_TRUE(host.AskText(nullptr, "Password:", "", 5, true, typed));
    EXPECT_EQ(maxLength, 5);
    EXPECT_EQ(echo, QLineEdit::Password);
    EXPECT_EQ(typed, "abcd") << "never half a character: \u00E9 takes two bytes";
}

TEST_F(UiHostTest, TextQuestionCancelled) {
    QtUiHost host;
    ModalAnswer answer([](QWidget* w) { qobject_cast<QDialog*>(w)->reject(); });
    std::string typed = "kept";
    // A rejected dialog returns false and leaves the caller's string as it was.
    EXPECT_FALSE(host.AskText(nullptr, "?", "initial", 10, false, typed));
    EXPECT_EQ(typed, "kept");
}

TEST_F(UiHostTest, FileDialog) {
    // Newline-separated filters become Qt's ";;"-joined form, and the trailing newline adds no
    // empty filter.
    EXPECT_EQ(FileDialogFilters("Chart Files (*.mqa)\nPalette Files (*.plt)\n").toStdString(),
              "Chart Files (*.mqa);;Palette Files (*.plt)");
    const std::string path = HomePath("new.mqa");
    QtUiHost host;
    QStringList filters;
    QFileDialog::AcceptMode mode = QFileDialog::AcceptOpen;
    ModalAnswer answer([&](QWidget* w) {
        auto* dlg = qobject_cast<QFileDialog*>(w);
        ASSERT_NE(dlg, nullptr);
        filters = dlg->nameFilters();
        mode = dlg->acceptMode();
        dlg->selectFile(QString::fromStdString(path));
        QMetaObject::invokeMethod(dlg, "accept");
    });
    std::string chosen;
    ASSERT_TRUE(
        host.ChooseFile(nullptr, true, "Save Chart", "Chart Files (*.mqa)", HomePath("x.mqa"), chosen));
    EXPECT_EQ(chosen, path);
    EXPECT_EQ(filters, QStringList{QStringLiteral("Chart Files (*.mqa)")});
    EXPECT_EQ(mode, QFileDialog::AcceptSave);
}

TEST_F(UiHostTest, ProgressCanBeCancelled) {
    QtUiHost host;
    EXPECT_TRUE(host.ProgressReport(10, "")) << "no progress window: nothing to cancel";
    host.ProgressBegin("Converting");
    ASSERT_NE(host.progressDialog(), nullptr);
    EXPECT_EQ(host.progressDialog()->windowModality(), Qt::ApplicationModal);
    EXPECT_TRUE(host.ProgressReport(25, "Step 1"));
    EXPECT_EQ(host.progressDialog()->value(), 25);
    EXPECT_EQ(host.progressDialog()->labelText().toStdString(), "Converting\nStep 1")
        << "the work stays named; the report is a second line";
    EXPECT_TRUE(host.ProgressReport(250, "")) << "out of range is clamped";
    EXPECT_EQ(host.progressDialog()->value(), 100);

    // Work that reports progress itself inside the first keeps one window.
    host.ProgressBegin("Inner");
    QProgressDialog* outer = host.progressDialog();
    host.ProgressEnd();
    EXPECT_EQ(host.progressDialog(), outer);

    // After cancel, every further report returns false until the window ends.
    host.progressDialog()->cancel();
    EXPECT_FALSE(host.ProgressReport(50, ""));
    EXPECT_FALSE(host.ProgressReport(60, "")) << "stays cancelled";
    // The closing End balances the first Begin and removes the window.
    host.ProgressEnd();
    EXPECT_EQ(host.progressDialog(), nullptr);
    host.ProgressEnd(); // one end too many does no harm
    EXPECT_EQ(host.progressDialog(), nullptr);
}

TEST_F(UiHostTest, WaitCursorIsBalanced) {
    {
        QtUiHost host;
        host.SetWaitCursor(true);
        // Each true adds one level; the three falses that follow bring the depth to 0 and no
        // lower.
        host.SetWaitCursor(true);
        EXPECT_EQ(host.waitCursorDepth(), 2);
        ASSERT_NE(QApplication::overrideCursor(), nullptr);
        EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
        host.SetWaitCursor(false);
        host.SetWaitCursor(false);
        host.SetWaitCursor(false);
        EXPECT_EQ(host.waitCursorDepth(), 0);
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
        // One level is left open when the host is destroyed.
        host.SetWaitCursor(true);
    }
    EXPECT_EQ(QApplication::overrideCursor(), nullptr) << "a host that goes takes its cursor along";
}

} // namespace
