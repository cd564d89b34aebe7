#include "chart/current.h"

#include <cstring>
#include <strings.h>

#include <algorithm>
#include <vector>

#include "chart/chartfile.h"
#include "chart/document.h"
#include "platform/ini.h"
#include "platform/messages.h"
#include "platform/paths.h"
#include "platform/settings.h"
#include "platform/string_ids.h"

TWCHEADER Options{};
bool bChartSelected = false;
std::string szChartPath;

namespace {
ChartSelectHooks g_hooks;

std::string Field(const char* text, std::size_t size) {
    return std::string(text, strnlen(text, size));
}
} // namespace

void SetChartSelectHooks(const ChartSelectHooks& hooks) {
    g_hooks = hooks;
}

TWCHEADER* GetSelectedChart() {
    return bChartSelected ? &Options : nullptr;
}

int twSwapTwc(HTWC hTwc) {
    TWCHEADER incoming;
    {
        GlobalLockGuard<TWCHEADER> h(hTwc);
        if (!h || h.bytes() < sizeof(TWCHEADER)) {
            twMessageBox(nullptr, "Error lptwcNew==0", MB_OK | MB_ICONERROR);
            twMessageBox(nullptr, "htwc " + std::to_string(hTwc), MB_OK | MB_ICONERROR);
            return 0;
        }
        incoming = *h.get();
        TWCHandlesClear(h.get());
    }
    // The blocks change owner without being copied.
    twFreeTwc(&Options);
    Options = incoming;
    GlobalFree(hTwc);
    return 1;
}

void twSetSystemOptions(TWCHEADER* h) {
    h->crGrid = GetDefaultGridColorref();
    ApplyUserGridSettings(h);
    h->wGridOrigin = static_cast<std::uint16_t>(GetDefaultGridOrigin());
    h->cSymbolSize = static_cast<std::uint8_t>(GetDefaultInt("Symbol Size"));
    h->cSymbolLine = static_cast<std::uint8_t>(GetDefaultInt("Symbol Line"));
    h->cWashPercent = static_cast<std::uint8_t>(GetDefaultInt("Wash Percent"));
    h->cWashBackstitch = static_cast<std::uint8_t>(GetDefaultInt("Wash Backstitch"));
    SetGridOptions(h->cGridlineType, h->cGridShade, h->cGridLine);
}

std::string GetNextUntitledFileName() {
    long n = GetPrivateProfileInt("SESSION", "Unnamed Files", 0, "Log.ini");
    // A counter edited by hand (or damaged) starts again rather than overflowing.
    n = (n < 0 || n >= 999999) ? 1 : n + 1;
    WritePrivateProfileString("SESSION", "Unnamed Files", std::to_string(n).c_str(), "Log.ini");
    return "Untitled " + std::to_string(n);
}

bool IsUntitledFileName(const std::string& path) {
    return path.empty() || path.rfind("Untitled", 0) == 0;
}

int twSelectTwc(HTWC hTwc, const std::string& path) {
    if (!twSwapTwc(hTwc)) return 0;
    bChartSelected = true;
    szChartPath = IsUntitledFileName(path) ? GetNextUntitledFileName() : path;
    twSetSystemOptions(&Options);
    if (g_hooks.resetUndo) g_hooks.resetUndo();
    if (g_hooks.refreshMenus) g_hooks.refreshMenus();
    if (g_hooks.updateCaption) g_hooks.updateCaption();
    if (g_hooks.showChartWindow) g_hooks.showChartWindow(true);
    return 1;
}

void twDeselectTwc() {
    if (g_hooks.showChartWindow) g_hooks.showChartWindow(false);
    bChartSelected = false;
    twFreeTwc(&Options);
    szChartPath.clear();
    if (g_hooks.freeUndo) g_hooks.freeUndo();
    if (g_hooks.updateCaption) g_hooks.updateCaption();
    if (g_hooks.refreshMenus) g_hooks.refreshMenus();
}

void twResetCurrentChart() {
    twFreeTwc(&Options);
    Options = TWCHEADER{};
    bChartSelected = false;
    szChartPath.clear();
}

ATTRIBUTES GetChartAttributes(const TWCHEADER* h) {
    ATTRIBUTES a{};
    a.dwFlags = 3;
    if (h && h->bAttributes && h->hAttributes) {
        GlobalLockGuard<const ATTRIBUTES> p(h->hAttributes);
        if (p && p.bytes() >= sizeof(ATTRIBUTES)) a = *p;
    }
    a.szPassword[sizeof a.szPassword - 1] = '\0';
    a.szNotice[sizeof a.szNotice - 1] = '\0';
    return a;
}

namespace {

bool AskPassword(HWND owner, const ATTRIBUTES& a) {
    std::string password = Field(a.szPassword, sizeof a.szPassword);
    DefaultAttributes def;
    GetDefaultFileAttributes(&def);
    std::string initial =
        (!password.empty() && strcasecmp(def.password.c_str(), password.c_str()) == 0) ? password : "";
    for (;;) {
        std::string answer;
        if (!Ui().AskText(owner, "Chart password:", initial, 31, true, answer)) return false;
        if (answer.size() > 31) answer.resize(31);
        if (strcasecmp(answer.c_str(), password.c_str()) == 0) return true;
        Ui().Beep(MB_BEEP_SIMPLE);
        twMessageBoxNum(owner, IDS_WRONG_PASSWORD, MB_OK | MB_ICONWARNING);
        initial.clear();
    }
}

// One tested bit: true when the command may go on.
bool TestBit(HWND owner, const ATTRIBUTES& a, std::uint32_t bit) {
    if (!(a.dwFlags & bit)) return true;
    std::string notice = Field(a.szNotice, sizeof a.szNotice);
    switch (bit) {
    case kAttrPasswordSave:
    case kAttrPasswordSaveAs:
        twMessageBox(owner, twLoadStringNum(IDS_PASSWORD_NEEDED) + "\n\n\n" + notice,
                     MB_OK | MB_ICONINFORMATION);
        return AskPassword(owner, a);
    case kAttrNoCopy:
    case kAttrNoPrint:
        twMessageBox(owner, twLoadStringNum(IDS_PROTECTED_REFUSED) + "\n\n\n" + notice,
                     MB_OK | MB_ICONWARNING);
        return false;
    default:
        return twMessageBox(owner, notice, MB_OKCANCEL | MB_ICONINFORMATION) != IDCANCEL;
    }
}

} // namespace

bool twTestChartAttributes(HWND owner, const TWCHEADER* h, ChartGuard command) {
    ATTRIBUTES a = GetChartAttributes(h);
    std::uint32_t first = 0, second = 0;
    switch (command) {
    case ChartGuard::Save:
        first = kAttrPasswordSave;
        second = kAttrNoticeSave;
        break;
    case ChartGuard::SaveAs:
        first = kAttrPasswordSaveAs;
        second = kAttrNoticeSaveAs;
        break;
    case ChartGuard::Copy:
        first = kAttrNoCopy;
        second = kAttrNoticeCopy;
        break;
    case ChartGuard::Print:
        first = kAttrNoPrint;
        second = kAttrNoticePrint;
        break;
    }
    return TestBit(owner, a, first) && TestBit(owner, a, second);
}

void twShowChartNoticeOnOpen(HWND owner, const TWCHEADER* h) {
    ATTRIBUTES a = GetChartAttributes(h);
    if (a.dwFlags & kAttrNoticeOnOpen)
        twMessageBox(owner, Field(a.szNotice, sizeof a.szNotice), MB_OK | MB_ICONINFORMATION);
}

// ---- reading and saving the current chart ------------------------------------------------------

HTWC ReadChartFile_(HWND owner, const std::string& path) {
    Ui().SetWaitCursor(true);
    HTWC h = 0;
    int result = twReadTWCFile(owner, path, &h, 0);
    Ui().SetWaitCursor(false);
    twMsgReadError(owner, result, path);
    // The reader stays silent about a file that is no chart (palette readers rely on that); a
    // person who chose the file to open as a chart is told why nothing opened.
    if (result == kReadNotChart) twFileErrorMessage(owner, path, IDS_FILE_NOT_A_CHART);
    if (result != kReadOk && result != kReadPartial) return 0;
    return h;
}

int ReadAndSelectChartFile(HWND owner, const std::string& path, bool keepPath) {
    HTWC h = ReadChartFile_(owner, path);
    if (!h) return 0;
    return twSelectTwc(h, keepPath ? path : szChartPath);
}

long long GetSessionStart() {
    return GetPrivateProfileInt("SESSION", "Session Start", 0, "Log.ini");
}

namespace {
// Charts saved in this session already (their session backup is made once).
std::vector<std::string>& SavedThisSession() {
    static std::vector<std::string> saved;
    return saved;
}
} // namespace

int WriteChartFile(HWND owner, TWCHEADER* h, bool ask) {
    if (!h) return 0;
    std::string path = szChartPath;
    if (ask || IsUntitledFileName(path)) {
        std::string proposal;
        if (GetChartAttributes(h).dwFlags & kAttrPasswordSave)
            proposal.clear();
        else if (IsUntitledFileName(path))
            proposal = (path.empty() ? std::string("Untitled") : path) + ".mqa";
        else
            proposal = path;
        std::string chosen;
        if (!Ui().ChooseFile(owner, true, "Save Chart", "Chart Files (*.mqa)", proposal, chosen)) return 0;
        if (PathFileName(chosen).find('.') == std::string::npos) chosen += ".mqa";
        path = chosen;
    }
    auto& saved = SavedThisSession();
    bool firstSave = std::find(saved.begin(), saved.end(), path) == saved.end();
    if (firstSave && GetDefaultInt("Backup Last Session")) MakeSessionBackup(path, GetSessionStart());
    if (GetDefaultInt("Backup Last Save")) MakeLastSaveBackup(path);
    if (!twWriteTWC(owner ? owner : kNoWindowOwner, h, path)) return 0;
    if (firstSave) saved.push_back(path);
    if (h == &Options) szChartPath = path;
    return 1;
}
