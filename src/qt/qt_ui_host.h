// The desktop program's answers to the core's questions: message boxes, file dialogs, a text
// question, progress with Cancel, the beep and the wait cursor, all through Qt widgets.
#pragma once

#include <QMessageBox>
#include <QPointer>
#include <QProgressDialog>

#include <memory>
#include <string>

#include "platform/ui.h"

class QWidget;

// The window an HWND stands for: a live widget of this program, or nullptr (the core passes
// placeholders such as kNoWindowOwner that are no widget at all).
QWidget* WidgetFromHwnd(HWND owner);
inline HWND HwndFromWidget(QWidget* w) {
    return static_cast<HWND>(w);
}

// The buttons, icon and default button of a box with Windows-style flags.
void ConfigureMessageBox(QMessageBox* box, unsigned flags);
// The answer (IDOK, IDYES, ...) of a clicked button; the safe answer for the flags when the box was
// closed without one.
int MessageBoxAnswer(QMessageBox::StandardButton clicked, unsigned flags);
// "Chart Files (*.mqa)\nAll (*)" in the form of QFileDialog's name filters.
QString FileDialogFilters(const std::string& filters);

class QtUiHost : public UiHost {
public:
    QtUiHost();
    ~QtUiHost() override;
    QtUiHost(const QtUiHost&) = delete;
    QtUiHost& operator=(const QtUiHost&) = delete;

    // The parent of dialogs whose owner is not a widget.
    void SetMainWindow(QWidget* w) { main_ = w; }

    int MessageBox(HWND owner, const std::string& text, const std::string& caption, unsigned flags) override;
    void Beep(unsigned kind) override;
    bool AskText(HWND owner, const std::string& prompt, const std::string& initial, std::size_t maxLen,
                 bool secret, std::string& answer) override;
    bool ChooseFile(HWND owner, bool save, const std::string& title, const std::string& filters,
                    const std::string& initial, std::string& chosen) override;
    void SetWaitCursor(bool on) override;
    void ProgressBegin(const std::string& title) override;
    bool ProgressReport(int percent, const std::string& text) override;
    void ProgressEnd() override;

    // The progress window while long work runs (nullptr otherwise).
    QProgressDialog* progressDialog() const { return progress_.get(); }
    int waitCursorDepth() const { return waitDepth_; }

private:
    QWidget* Parent(HWND owner) const;

    QPointer<QWidget> main_;
    std::unique_ptr<QProgressDialog> progress_;
    int progressDepth_ = 0;
    std::string progressTitle_;
    int waitDepth_ = 0;
};
