// The conversion's progress report: stages bounded by milestones, and fractions inside a stage.
#include <algorithm>

#include "chart/current.h"
#include "convert/autoconvert.h"
#include "platform/messages.h"
#include "platform/string_ids.h"

namespace {

struct AbortState {
    bool open = false;
    bool cancelled = false;
    int stageStart = 0; // the previous milestone
    int stageEnd = 0;   // this stage's milestone
    int bar = -1;
    std::string text;
};
AbortState g_abort;

bool Report(int value) {
    if (!g_abort.open) return true;
    g_abort.bar = value;
    // Every report gives the host its chance to see a cancel, whether or not the bar moved.
    if (!Ui().ProgressReport(value, g_abort.text)) g_abort.cancelled = true;
    return !g_abort.cancelled;
}

} // namespace

bool twMakeAbortProc(HWND) {
    g_abort = AbortState{};
    g_abort.open = true;
    g_abort.text = szChartPath;
    Ui().ProgressBegin(twLoadStringNum(IDS_CONVERTING));
    SetAbortInc(0, 0);
    return true;
}

bool SetAbortInc(int level, int percent) {
    percent = std::clamp(percent, 0, 100);
    switch (level) {
    case 0:
        g_abort.stageStart = g_abort.stageEnd = 0;
        return Report(0);
    case 2:
        g_abort.stageStart = g_abort.stageEnd;
        g_abort.stageEnd = percent;
        return Report(g_abort.stageStart);
    case 3:
        return Report(g_abort.stageStart + (g_abort.stageEnd - g_abort.stageStart) * percent / 100);
    default:
        return Report(percent);
    }
}

void FreeAbortProc() {
    if (g_abort.open) Ui().ProgressEnd();
    g_abort = AbortState{};
}

bool IsAbortProcOpen() {
    return g_abort.open;
}

int GetAbortBarValue() {
    return g_abort.bar;
}
