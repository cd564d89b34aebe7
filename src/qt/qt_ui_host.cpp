/*
 * Answers the core's UI requests with Qt widgets: message boxes built from Windows-style flags, a
 * text prompt, an open or save file dialog, the beep, a wait cursor and a progress window with
 * Cancel. Every dialog opens over the widget Parent picks from the owner handle, falling back
 * through the active modal widget, the main window and the active window. Wait-cursor and progress
 * calls nest: depth counters make only the outermost ProgressEnd close the window, and the
 * destructor pops every override cursor this host still holds.
 */
#include "qt/qt_ui_host.h"
#include "qt/qt_text.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QCursor>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QLineEdit>
#include <QStringList>
#include <QWidget>

#include <algorithm>
#include <climits>
#include <vector>

namespace {

// MessageBoxAnswer searches this table in order; a button missing from it gets the flags' safe
// answer instead.
struct ButtonAnswer {
    QMessageBox::StandardButton button;
    int answer;
};
constexpr ButtonAnswer kAnswers[] = {
    {QMessageBox::Ok, IDOK},       {QMessageBox::Cancel, IDCANCEL}, {QMessageBox::Abort, IDABORT},
    {QMessageBox::Retry, IDRETRY}, {QMessageBox::Ignore, IDIGNORE}, {QMessageBox::Yes, IDYES},
    {QMessageBox::No, IDNO},
};

// The buttons of a box type, left to right.
std::vector<QMessageBox::StandardButton> ButtonsOf(unsigned flags) {
    using B = QMessageBox;
    // Only the type bits choose the buttons; any type not listed gives a single Ok.
    switch (flags & MB_TYPEMASK) {
    case MB_OKCANCEL:
        return {B::Ok, B::Cancel};
    case MB_ABORTRETRYIGNORE:
        return {B::Abort, B::Retry, B::Ignore};
    case MB_YESNOCANCEL:
        return {B::Yes, B::No, B::Cancel};
    case MB_YESNO:
        return {B::Yes, B::No};
    case MB_RETRYCANCEL:
        return {B::Retry, B::Cancel};
    default:
        return {B::Ok};
    }
}

QMessageBox::Icon IconOf(unsigned flags) {
    switch (flags & MB_ICONMASK) {
    case MB_ICONHAND:
        return QMessageBox::Critical;
    case MB_ICONQUESTION:
        return QMessageBox::Question;
    case MB_ICONEXCLAMATION:
        return QMessageBox::Warning;
    case MB_ICONASTERISK:
        return QMessageBox::Information;
    default:
        return QMessageBox::NoIcon;
    }
}

// At most `maxLen` bytes without cutting a character in two.
std::string CutUtf8(std::string s, std::size_t maxLen) {
    if (s.size() <= maxLen) return s;
    // Steps back past UTF-8 continuation bytes (10xxxxxx) so the cut falls before a lead byte: "é"
    // is C3 A9, so with maxLen 1 s[1] is A9, n drops to 0 and the result is empty.
    std::size_t n = maxLen;
    while (n > 0 && (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80) --n;
    s.resize(n);
    return s;
}

} // namespace

QWidget* WidgetFromHwnd(HWND owner) {
    if (!owner || !qApp) return nullptr;
    // A handle equal to no live widget's pointer, such as a placeholder or a destroyed window,
    // gives nullptr.
    const QWidgetList all = QApplication::allWidgets();
    for (QWidget* w : all)
        if (static_cast<HWND>(w) == owner) return w;
    return nullptr;
}

void ConfigureMessageBox(QMessageBox* box, unsigned flags) {
    const std::vector<QMessageBox::StandardButton> buttons = ButtonsOf(flags);
    QMessageBox::StandardButtons set;
    for (QMessageBox::StandardButton b : buttons) set |= b;
    box->setStandardButtons(set);
    box->setIcon(IconOf(flags));
    // MB_DEFBUTTON2 moves the default only when a second button exists: MB_YESNO with it defaults
    // to No, MB_OK with it stays on Ok.
    const std::size_t def = (flags & MB_DEFBUTTON2) && buttons.size() > 1 ? 1 : 0;
    box->setDefaultButton(buttons[def]);
    // Escape answers as closing the box would: Cancel where there is one, else the only button.
    if (set & QMessageBox::Cancel)
        box->setEscapeButton(QMessageBox::Cancel);
    else if (buttons.size() == 1)
        box->setEscapeButton(buttons[0]);
}

int MessageBoxAnswer(QMessageBox::StandardButton clicked, unsigned flags) {
    for (const ButtonAnswer& a : kAnswers)
        if (a.button == clicked) return a.answer;
    return SafeDefaultAnswer(flags);
}

QString FileDialogFilters(const std::string& filters) {
    QStringList list;
    // Each non-empty line becomes one trimmed filter, so "Charts (*.mqa)\nAll (*)" gives "Charts
    // (*.mqa);;All (*)".
    for (const QString& f : ToQString(filters).split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        list << f.trimmed();
    return list.join(QStringLiteral(";;"));
}

QtUiHost::QtUiHost() = default;

QtUiHost::~QtUiHost() {
    // The window goes first; then the loop pops each override cursor this host pushed.
    progress_.reset();
    while (waitDepth_ > 0) SetWaitCursor(false);
}

QWidget* QtUiHost::Parent(HWND owner) const {
    // A hidden owner (the main window behind the start page) would hide the box's place.
    QWidget* w = WidgetFromHwnd(owner);
    // Order: a visible owner, the active modal widget so the box sits over an open dialog, the
    // visible main window, the active window; last, the hidden owner or nullptr.
    if (w && w->isVisible()) return w;
    if (QWidget* modal = QApplication::activeModalWidget()) return modal;
    if (main_ && main_->isVisible()) return main_.data();
    if (QWidget* active = QApplication::activeWindow()) return active;
    return w;
}

int QtUiHost::MessageBox(HWND owner, const std::string& text, const std::string& caption, unsigned flags) {
    QMessageBox box(Parent(owner));
    box.setWindowTitle(ToQString(caption.empty() ? std::string(kProgramName) : caption));
    // Paths and notices are shown as they are, never read as markup.
    box.setTextFormat(Qt::PlainText);
    box.setText(ToQString(text));
    ConfigureMessageBox(&box, flags);
    box.exec();
    // standardButton gives NoButton when no standard button was clicked, and MessageBoxAnswer
    // turns that into the safe answer.
    return MessageBoxAnswer(box.standardButton(box.clickedButton()), flags);
}

// The kind is ignored; every request gives the same application beep.
void QtUiHost::Beep(unsigned) {
    QApplication::beep();
}

bool QtUiHost::AskText(HWND owner, const std::string& prompt, const std::string& initial, std::size_t maxLen,
                       bool secret, std::string& answer) {
    QInputDialog dlg(Parent(owner));
    dlg.setWindowTitle(QString::fromLatin1(kProgramName));
    dlg.setInputMode(QInputDialog::TextInput);
    dlg.setLabelText(ToQString(prompt));
    dlg.setTextEchoMode(secret ? QLineEdit::Password : QLineEdit::Normal);
    dlg.setTextValue(ToQString(CutUtf8(initial, maxLen)));
    // setMaxLength counts QString characters while maxLen counts UTF-8 bytes, so the text is cut
    // to maxLen bytes again after the dialog; the min keeps a huge maxLen within int.
    if (QLineEdit* edit = dlg.findChild<QLineEdit*>())
        edit->setMaxLength(static_cast<int>(std::min<std::size_t>(maxLen, INT_MAX)));
    if (dlg.exec() != QDialog::Accepted) return false;
    answer = CutUtf8(dlg.textValue().toStdString(), maxLen);
    return true;
}

bool QtUiHost::ChooseFile(HWND owner, bool save, const std::string& title, const std::string& filters,
                          const std::string& initial, std::string& chosen) {
    QFileDialog dlg(Parent(owner), ToQString(title));
    dlg.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dlg.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    const QString nameFilters = FileDialogFilters(filters);
    if (!nameFilters.isEmpty()) dlg.setNameFilters(nameFilters.split(QStringLiteral(";;")));
    if (!initial.empty()) {
        // A directory becomes the start folder; for a file, an absolute path opens its folder and
        // the name is preselected, while a relative name is only preselected in the dialog's own
        // start folder.
        const QFileInfo info(QFile::decodeName(initial.c_str()));
        if (info.isDir()) {
            dlg.setDirectory(info.absoluteFilePath());
        } else {
            if (info.isAbsolute()) dlg.setDirectory(info.absolutePath());
            dlg.selectFile(info.fileName());
        }
    }
    if (dlg.exec() != QDialog::Accepted) return false;
    const QStringList files = dlg.selectedFiles();
    if (files.isEmpty()) return false;
    // File names are bytes in the system's encoding.
    chosen = QFile::encodeName(files.front()).toStdString();
    return true;
}

void QtUiHost::SetWaitCursor(bool on) {
    if (on) {
        // Each "on" pushes one override cursor; an "off" at depth 0 is ignored, so surplus offs
        // never pop cursors pushed elsewhere.
        QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
        ++waitDepth_;
    } else if (waitDepth_ > 0) {
        QApplication::restoreOverrideCursor();
        --waitDepth_;
    }
}

void QtUiHost::ProgressBegin(const std::string& title) {
    progressTitle_ = title;
    // A nested begin only relabels the open window; the first begin creates it.
    if (progressDepth_++ > 0) {
        if (progress_) progress_->setLabelText(ToQString(title));
        return;
    }
    progress_ = std::make_unique<QProgressDialog>(ToQString(title), QString(), 0, 100, Parent(nullptr));
    progress_->setWindowTitle(QString::fromLatin1(kProgramName));
    // Events are pumped at every report: the rest of the program must not take commands meanwhile.
    progress_->setWindowModality(Qt::ApplicationModal);
    progress_->setCancelButtonText(QCoreApplication::translate("QProgressDialog", "Cancel"));
    // The window stays up at 100% until ProgressEnd and shows at once instead of after Qt's usual
    // delay.
    progress_->setAutoClose(false);
    progress_->setAutoReset(false);
    progress_->setMinimumDuration(0);
    progress_->setValue(0);
}

bool QtUiHost::ProgressReport(int percent, const std::string& text) {
    // With no window open, a report still pumps events and never reports a cancel.
    if (!progress_) {
        QCoreApplication::processEvents();
        return true;
    }
    // The text of the work stays; what a report names (the chart, a step) is a second line.
    if (!text.empty())
        progress_->setLabelText(ToQString(progressTitle_.empty() ? text : progressTitle_ + "\n" + text));
    progress_->setValue(std::clamp(percent, 0, 100));
    QCoreApplication::processEvents();
    return !progress_->wasCanceled();
}

void QtUiHost::ProgressEnd() {
    // An unmatched ProgressEnd is ignored; only the outermost one destroys the window.
    if (progressDepth_ == 0) return;
    if (--progressDepth_ == 0) progress_.reset();
}
