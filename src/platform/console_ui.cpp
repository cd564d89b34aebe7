#include "platform/console_ui.h"

#include <cstdio>

int SafeDefaultAnswer(unsigned flags) {
    switch (flags & MB_TYPEMASK) {
    case MB_OK:
        return IDOK;
    case MB_OKCANCEL:
    case MB_RETRYCANCEL:
    case MB_YESNOCANCEL:
        return IDCANCEL;
    case MB_ABORTRETRYIGNORE:
        return IDABORT;
    case MB_YESNO:
        return IDNO;
    default:
        return IDCANCEL;
    }
}

static int YesAnswer(unsigned flags) {
    switch (flags & MB_TYPEMASK) {
    case MB_YESNO:
    case MB_YESNOCANCEL:
        return IDYES;
    case MB_RETRYCANCEL:
        return IDCANCEL; // retrying without a person in the loop would never end
    case MB_ABORTRETRYIGNORE:
        return IDABORT;
    default:
        return IDOK;
    }
}

int ConsoleUiHost::MessageBox(HWND, const std::string& text, const std::string& caption, unsigned flags) {
    const char* kind = "";
    switch (flags & MB_ICONMASK) {
    case MB_ICONERROR:
        kind = "error: ";
        break;
    case MB_ICONWARNING:
        kind = "warning: ";
        break;
    default:
        break;
    }
    std::fprintf(stderr, "%s: %s%s\n", caption.c_str(), kind, text.c_str());
    return assumeYes_ ? YesAnswer(flags) : SafeDefaultAnswer(flags);
}

bool ConsoleUiHost::AskText(HWND, const std::string& prompt, const std::string&, std::size_t, bool,
                            std::string&) {
    std::fprintf(stderr, "%s: %s (cannot ask here; cancelled)\n", kProgramName, prompt.c_str());
    return false;
}

void ConsoleUiHost::ProgressBegin(const std::string& title) {
    lastPercent_ = -1;
    if (showProgress_) std::fprintf(stderr, "%s\n", title.c_str());
}

bool ConsoleUiHost::ProgressReport(int percent, const std::string& text) {
    if (showProgress_ && percent / 10 != lastPercent_ / 10) {
        std::fprintf(stderr, "  %3d%% %s\n", percent, text.c_str());
        lastPercent_ = percent;
    }
    return true;
}

void ConsoleUiHost::ProgressEnd() {
    lastPercent_ = -1;
}

namespace {
ConsoleUiHost g_console;
UiHost* g_host = nullptr;
} // namespace

UiHost& Ui() {
    return g_host ? *g_host : g_console;
}
void SetUiHost(UiHost* host) {
    g_host = host;
}
