// A UiHost for a program without windows: messages go to standard error, questions take the safe
// default answer unless the user said yes to everything.
#pragma once

#include "platform/ui.h"

class ConsoleUiHost : public UiHost {
public:
    explicit ConsoleUiHost(bool assumeYes = false, bool showProgress = true)
        : assumeYes_(assumeYes), showProgress_(showProgress) {}
    int MessageBox(HWND, const std::string& text, const std::string& caption, unsigned flags) override;
    void Beep(unsigned) override {}
    bool AskText(HWND, const std::string& prompt, const std::string& initial, std::size_t maxLen, bool secret,
                 std::string& answer) override;
    bool ChooseFile(HWND, bool, const std::string&, const std::string&, const std::string&,
                    std::string&) override {
        return false; // no dialogs here: paths come on the command line
    }
    void SetWaitCursor(bool) override {}
    void ProgressBegin(const std::string& title) override;
    bool ProgressReport(int percent, const std::string& text) override;
    void ProgressEnd() override;

private:
    bool assumeYes_;
    bool showProgress_;
    int lastPercent_ = -1;
};
