// The File commands on the current chart: New, Open, the recent files, Save, Save As, Close and
// Revert. The dialogs they need beyond the UiHost's (the chart size question) and the start of a
// further instance come from the windows through hooks, so this file needs no window code.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/settings.h"
#include "platform/ui.h"

constexpr const char* kChartFilter = "Chart Files (*.mqa)";

struct FileCommandHooks {
    // The chart size of a new chart, starting from `size`; false when cancelled.
    std::function<bool(HWND owner, TWCSIZE* size)> askChartSize;
    // Starts a further instance of the program with these arguments; false (reported) when it
    // could not be started.
    std::function<bool(const std::vector<std::string>& args)> startInstance;
    // Another instance holds the chart at this path.
    std::function<bool(const std::string& path)> isOpenElsewhere;
};
void SetFileCommandHooks(const FileCommandHooks& hooks);

// A size the chart size question may accept: 1 to 4000 cells each way. Otherwise the matching
// message (too wide 4491, too high 4492, too small 4493) is shown and false returned.
bool CheckNewChartSize(HWND owner, long width, long height);

// Each returns 1 when it did what was asked and 0 when it was cancelled, refused or failed (the
// current chart then stays as it was).

// New with questions: asks to save, asks for the palette and the size, makes an untitled chart.
int IdmFileNew(HWND owner);
// New from the user's defaults (the start page's quick choice): no question at all.
int NewDefaultChart(HWND owner);
int IdmFileOpen(HWND owner);
// Recent-file item 21 to 25 whose menu text is `menuText`.
int IdmFileRecall(HWND owner, unsigned item, const std::string& menuText);
int IdmFileSave(HWND owner);
int IdmFileSaveAs(HWND owner);
// Asks to save, then releases the chart.
int IdmFileClose(HWND owner);
// Reloads the chart from its file after the user agrees to lose the changes.
int IdmFileRevert(HWND owner);
// Revert to the last save (12, the ".sav" copy) or to the last session (13, ".ses"): the copy
// becomes the chart under the chart's own name, still to be saved.
constexpr unsigned kCmdRevertToSave = 12;
constexpr unsigned kCmdRevertToSession = 13;
int IdmFileRevertBackup(HWND owner, unsigned command);
