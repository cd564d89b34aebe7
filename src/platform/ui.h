// What the core asks of the user interface: message boxes, a beep, a text question, progress.
//
// The desktop program answers through Qt, the command-line program through the console, tests
// through a scripted host. The core never touches a window; HWND is passed through untouched.
#pragma once

#include <cstdint>
#include <string>

using HWND = void*;

// Message box buttons, icons and answers, with the values the code has always used.
constexpr unsigned MB_OK = 0x0;
constexpr unsigned MB_OKCANCEL = 0x1;
constexpr unsigned MB_ABORTRETRYIGNORE = 0x2;
constexpr unsigned MB_YESNOCANCEL = 0x3;
constexpr unsigned MB_YESNO = 0x4;
constexpr unsigned MB_RETRYCANCEL = 0x5;
constexpr unsigned MB_TYPEMASK = 0xF;
constexpr unsigned MB_ICONHAND = 0x10;
constexpr unsigned MB_ICONERROR = MB_ICONHAND;
constexpr unsigned MB_ICONQUESTION = 0x20;
constexpr unsigned MB_ICONEXCLAMATION = 0x30;
constexpr unsigned MB_ICONWARNING = MB_ICONEXCLAMATION;
constexpr unsigned MB_ICONASTERISK = 0x40;
constexpr unsigned MB_ICONINFORMATION = MB_ICONASTERISK;
constexpr unsigned MB_ICONMASK = 0xF0;
constexpr unsigned MB_DEFBUTTON2 = 0x100;

constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDABORT = 3;
constexpr int IDRETRY = 4;
constexpr int IDIGNORE = 5;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

// Beep kinds (the icon value of the matching message box; 0xFFFFFFFF a plain beep).
constexpr unsigned MB_BEEP_SIMPLE = 0xFFFFFFFFu;

constexpr const char* kProgramName = "Marquetrine";

class UiHost {
public:
    virtual ~UiHost() = default;
    virtual int MessageBox(HWND owner, const std::string& text, const std::string& caption,
                           unsigned flags) = 0;
    virtual void Beep(unsigned kind) = 0;
    // A one-line text question (the chart password, for one). Returns false when cancelled.
    // `secret` hides the typed characters; `maxLen` limits the answer.
    virtual bool AskText(HWND owner, const std::string& prompt, const std::string& initial,
                         std::size_t maxLen, bool secret, std::string& answer) = 0;
    // A file dialog. `filters` holds "Description (*.ext)" entries separated by "\n"; `initial`
    // proposes a path (may be empty). Returns false when cancelled.
    virtual bool ChooseFile(HWND owner, bool save, const std::string& title, const std::string& filters,
                            const std::string& initial, std::string& chosen) = 0;
    virtual void SetWaitCursor(bool on) = 0;
    // Progress of long work: returns false once the user has cancelled.
    virtual void ProgressBegin(const std::string& title) = 0;
    virtual bool ProgressReport(int percent, const std::string& text) = 0;
    virtual void ProgressEnd() = 0;
};

// The host in use (a console host until another is installed).
UiHost& Ui();
// Installs a host (nullptr restores the console host). The caller keeps ownership.
void SetUiHost(UiHost* host);

// The answer a box gets when nobody can be asked: the safe choice for its buttons.
int SafeDefaultAnswer(unsigned flags);
