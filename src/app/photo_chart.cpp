#include "app/photo_chart.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "chart/current.h"
#include "chart/document.h"
#include "convert/autoconvert.h"
#include "convert/import.h"
#include "edit/resize.h"
#include "edit/undo.h"
#include "platform/messages.h"
#include "platform/settings.h"
#include "platform/string_ids.h"
#include "platform/string_ids_photo.h"
#include "threads/key.h"
#include "threads/key_order.h"

namespace {

constexpr const char* kSeparateInstances = "MDIVersion";
constexpr const char* kFindPictureTitle = "Import Picture";
constexpr unsigned kWarning = MB_OK | MB_ICONWARNING;

PhotoCommandHooks g_hooks;

// A chart handle freed on every way out unless it is handed on.
class OwnedChart {
public:
    explicit OwnedChart(HTWC h) : h_(h) {}
    ~OwnedChart() { twFreeHTwc(&h_); }
    OwnedChart(const OwnedChart&) = delete;
    OwnedChart& operator=(const OwnedChart&) = delete;
    explicit operator bool() const { return h_ != 0; }
    HTWC get() const { return h_; }
    HTWC release() {
        HTWC h = h_;
        h_ = 0;
        return h;
    }

private:
    HTWC h_ = 0;
};

// The progress report names the current chart; a chart that is not current yet has no name.
class ChartPathScope {
public:
    explicit ChartPathScope(const std::string& path) : saved_(szChartPath) { szChartPath = path; }
    ~ChartPathScope() { szChartPath = saved_; }
    ChartPathScope(const ChartPathScope&) = delete;
    ChartPathScope& operator=(const ChartPathScope&) = delete;

private:
    std::string saved_;
};

void NoMemory(HWND owner) {
    twMessageBoxNum(owner, IDS_NO_MEMORY, kWarning);
}

// The file of import n, empty when it came from elsewhere and was never saved.
std::string ImportFilePath(const TWCHEADER* h, int n) {
    if (n < 1 || n > GetImportCount(h)) return {};
    GlobalLockGuard<const IMPORTLINK> links(h->hImports);
    if (!links) return {};
    const IMPORTLINK& link = links[static_cast<std::size_t>(n - 1)];
    if (link.wSource != kImportFromFile) return {};
    return std::string(link.szPath, strnlen(link.szPath, sizeof link.szPath));
}

void SetPciImportFile(PCI* pci, const std::string& path) {
    std::memset(pci->szImportFile, 0, sizeof pci->szImportFile);
    if (path.size() < sizeof pci->szImportFile) std::memcpy(pci->szImportFile, path.data(), path.size());
}

std::string PciImportFile(const PCI& pci) {
    return std::string(pci.szImportFile, strnlen(pci.szImportFile, sizeof pci.szImportFile));
}

bool IsFile(const std::string& path) {
    std::error_code ec;
    return !path.empty() && std::filesystem::is_regular_file(path, ec);
}

// A redone chart keeps its author's protection.
bool KeepAttributes(TWCHEADER* dst, const TWCHEADER* src) {
    if (!src->bAttributes || !src->hAttributes) return true;
    HGLOBAL block = GlobalAlloc(GHND, sizeof(ATTRIBUTES));
    if (!block) return false;
    {
        GlobalLockGuard<ATTRIBUTES> d(block);
        GlobalLockGuard<const ATTRIBUTES> s(src->hAttributes);
        if (!d || !s || s.bytes() < sizeof(ATTRIBUTES)) {
            GlobalFree(block);
            return true;
        }
        std::memcpy(d.get(), s.get(), sizeof(ATTRIBUTES));
    }
    if (dst->hAttributes) GlobalFree(dst->hAttributes);
    dst->hAttributes = block;
    dst->bAttributes = 1;
    return true;
}

// After a converted chart took the current chart's place.
void Converted(HWND owner, unsigned command) {
    twChartChanged(command);
    if (g_hooks.chartConverted) g_hooks.chartConverted();
    if (IsRedoReminderOn() && g_hooks.redoReminder) g_hooks.redoReminder(owner);
}

bool RunWizard(HWND owner, PhotoWizard* w) {
    return g_hooks.wizard && g_hooks.wizard(owner, w);
}

std::int32_t FloorHalf(std::int32_t v) {
    return v >= 0 ? v / 2 : -((1 - v) / 2);
}

} // namespace

void SetPhotoCommandHooks(const PhotoCommandHooks& hooks) {
    g_hooks = hooks;
}

bool IsPhotoCommandEnabled(unsigned command, const TWCHEADER* h) {
    switch (command) {
    case kIdmPhotoNew:
        return true;
    case kIdmPhotoImport:
        return h != nullptr;
    case kIdmPhotoConvert:
    case kIdmPhotoDelete:
    case kIdmPhotoInfo:
        return GetImportCount(h) > 0;
    case kIdmPhotoRedo:
        // Without a stored record the command says why it cannot run (4231).
        return h && ((h->bPCI && h->hPCI) || GetImportCount(h) > 0);
    case kIdmPhotoReduceKey:
        return h && GetKeyCount(h) > 0;
    default:
        return false;
    }
}

// ---- shared pieces ----------------------------------------------------------------------------------

HTWC NewPhotoChart(HWND owner, std::uint16_t source, const std::string& path) {
    OwnedChart chart(twNewHTWC());
    if (!chart) {
        NoMemory(owner);
        return 0;
    }
    {
        GlobalLockGuard<TWCHEADER> h(chart.get());
        twDeleteTwcKey(h.get());
        if (!ImportSrc(owner, h.get(), source, path)) return 0;
        if (!SetNewPhotoChartSize(h.get())) {
            NoMemory(owner);
            return 0;
        }
    }
    return chart.release();
}

int ConvertPhotoChart(HWND owner, TWCHEADER* h, const PCI& pci) {
    const int result = AutoConvert(owner, h, pci);
    if (result != kAcDone) return result;
    return twSetChartPCI(&pci, h) ? kAcDone : kAcNoMemory;
}

void ReportPhotoConversion(HWND owner, int result) {
    if (result == kAcNoMemory) NoMemory(owner);
}

// ---- the commands -----------------------------------------------------------------------------------

int IdmPhotoNewChart(HWND owner) {
    if (UseFurtherInstance(IsExtraVersion(kSeparateInstances))) {
        const std::vector<std::string> args = FurtherInstanceArgs(kIdmPhotoNew, {});
        return g_hooks.startInstance && g_hooks.startInstance(args) ? 1 : 0;
    }
    const SaveFn save = [] { return g_hooks.save && g_hooks.save(); };
    const SaveFn saveAs = [] { return g_hooks.saveAs && g_hooks.saveAs(); };
    if (!twAskToSave(owner, save, saveAs)) return 0;
    if (GetSelectedChart()) UpdateUndoAll();

    PCI pci;
    twGetDefaultPCI(&pci);
    const std::string file = PciImportFile(pci);
    OwnedChart chart(NewPhotoChart(owner, file.empty() ? kImportAskSource : kImportFromFile, file));
    if (!chart) return 0;
    {
        GlobalLockGuard<TWCHEADER> h(chart.get());
        SetPciImportFile(&pci, ImportFilePath(h.get(), 1));
        pci.wImport = 1;
        PhotoPicture picture;
        GetPhotoPicture(h.get(), 1, &picture);
        PhotoWizard w;
        PhotoWizardStart(&w, pci, picture, 0);
        if (!RunWizard(owner, &w)) return 0;
        pci = w.pci;
        if (!ResizeChartWithImport(owner, h.get(), &pci)) return 0;
        // The chart with its picture and no stitches yet is what Undo goes back to.
        OwnedChart kept(twCopyTwc(h.get(), kImportClearView, false));
        if (!kept) {
            NoMemory(owner);
            return 0;
        }
        int result;
        {
            ChartPathScope unnamed{std::string()};
            result = ConvertPhotoChart(owner, h.get(), pci);
        }
        if (result != kAcDone) {
            ReportPhotoConversion(owner, result);
            return 0;
        }
        // Both charts are complete: from here on nothing can fail.
        HTWC unconverted = kept.release();
        if (!twSelectTwc(unconverted, std::string())) {
            twFreeHTwc(&unconverted);
            return 0;
        }
    }
    ChartCreated();
    UpdateUndoAll();
    twSwapTwc(chart.release());
    twSetSystemOptions(&Options);
    Converted(owner, kIdmPhotoNew);
    return 1;
}

int IdmPhotoImport(HWND owner) {
    TWCHEADER* h = GetSelectedChart();
    if (!h) return 0;
    UpdateUndoAll();
    if (!Import(owner, h)) return 0;
    twChartChanged(kIdmPhotoImport);
    return 1;
}

int IdmPhotoConvert(HWND owner) {
    TWCHEADER* h = GetSelectedChart();
    if (!h || GetImportCount(h) == 0) return 0;
    UpdateUndoAll();
    PCI pci;
    twGetChartPCI(&pci, h);
    // The size page and the resize that follows it place import 1.
    pci.wImport = 1;
    const std::string file = ImportFilePath(h, 1);
    PhotoPicture picture;
    if (!GetPhotoPicture(h, 1, &picture)) {
        twShowLTErrorMsg(owner, kPicErrFileNotFound, file);
        return 0;
    }
    SetPciImportFile(&pci, file);
    PhotoWizard w;
    PhotoWizardStart(&w, pci, picture, GetKeyCount(h));
    if (!RunWizard(owner, &w)) return 0;
    pci = w.pci;

    OwnedChart work(twCopyTwc(h, kImportClearView, false));
    if (!work) {
        NoMemory(owner);
        return 0;
    }
    {
        GlobalLockGuard<TWCHEADER> c(work.get());
        if (!ResizeChartWithImport(owner, c.get(), &pci)) return 0;
        const int result = ConvertPhotoChart(owner, c.get(), pci);
        if (result != kAcDone) {
            ReportPhotoConversion(owner, result);
            return 0;
        }
    }
    twSwapTwc(work.release());
    Converted(owner, kIdmPhotoConvert);
    return 1;
}

int IdmPhotoRedo(HWND owner) {
    TWCHEADER* h = GetSelectedChart();
    if (!h) return 0;
    UpdateUndoAll();
    if (!h->bPCI || !h->hPCI) {
        twMessageBoxNum(owner, IDS_NO_CONVERSION_TO_REDO, MB_OK | MB_ICONINFORMATION);
        return 0;
    }
    PCI pci;
    twGetChartPCI(&pci, h);
    std::string file = PciImportFile(pci);
    if (!IsFile(file)) {
        if (twMessageBoxNum(owner, IDS_PHOTO_FILE_MISSING, MB_OKCANCEL | MB_ICONQUESTION) != IDOK) return 0;
        std::string chosen;
        if (!Ui().ChooseFile(owner, false, kFindPictureTitle, TWL_PictureFileFilter(), file, chosen) ||
            chosen.empty())
            return 0;
        file = chosen;
    }
    OwnedChart fresh(NewPhotoChart(owner, kImportFromFile, file));
    if (!fresh) return 0;
    {
        GlobalLockGuard<TWCHEADER> c(fresh.get());
        if (!KeepAttributes(c.get(), h)) {
            NoMemory(owner);
            return 0;
        }
        SetPciImportFile(&pci, ImportFilePath(c.get(), 1));
        pci.wImport = 1;
        PhotoPicture picture;
        GetPhotoPicture(c.get(), 1, &picture);
        if (!g_hooks.redoDialog || !g_hooks.redoDialog(owner, &pci, picture)) return 0;
        if (!ResizeChartWithImport(owner, c.get(), &pci)) return 0;
        const int result = ConvertPhotoChart(owner, c.get(), pci);
        if (result != kAcDone) {
            ReportPhotoConversion(owner, result);
            return 0;
        }
    }
    twSwapTwc(fresh.release());
    twSetSystemOptions(&Options);
    Converted(owner, kIdmPhotoRedo);
    return 1;
}

int IdmPhotoReduceKey(HWND owner) {
    TWCHEADER* h = GetSelectedChart();
    if (!h || GetKeyCount(h) == 0) return 0;
    UpdateUndoAll();
    if (RationalizeKeyPC(owner, h) <= 0) return 0;
    twKeyChanged(kIdmPhotoReduceKey);
    return 1;
}

int IdmPhotoDelete(HWND) {
    TWCHEADER* h = GetSelectedChart();
    if (!h) return 0;
    UpdateUndoAll();
    if (twDeleteImport(h, 0) == 0) return 0;
    twChartChanged(kIdmPhotoDelete);
    return 1;
}

bool IsRedoReminderOn() {
    return GetDefaultInt(kMsgRedoPhoto) != 0;
}

void RedoReminderOff(HWND owner) {
    SetDefaultInt(kMsgRedoPhoto, 0);
    twMessageBoxNum(owner, IDS_REDO_REMINDER_OFF, MB_OK | MB_ICONINFORMATION);
}

bool TrueSizeImportRect(const TWCHEADER* h, int n, BORD* rect) {
    double widthMm = 0, heightMm = 0;
    if (!rect || !GetImportScanSize(h, n, &widthMm, &heightMm)) return false;
    const auto cells = [](double mm, float count) {
        const double c = std::round(mm * SanePhotoCount(count) / 100.0);
        return static_cast<std::int32_t>(std::clamp(c, 1.0, 2.0 * kMaxChartSide));
    };
    const std::int32_t w = cells(widthMm, h->fCountX), hh = cells(heightMm, h->fCountY);
    const std::int32_t left = FloorHalf(std::int32_t{h->wWidth} - w);
    const std::int32_t top = FloorHalf(std::int32_t{h->wHeight} - hh);
    *rect = {2 * left, 2 * top, 2 * (left + w), 2 * (top + hh)};
    return true;
}

// ---- picture information ------------------------------------------------------------------------------

bool GetPictureInfo(const TWCHEADER* h, int n, PictureInfo* info) {
    if (!info || n < 1 || n > GetImportCount(h)) return false;
    PictureInfo r;
    BORD pos{};
    {
        GlobalLockGuard<const IMPORTLINK> links(h->hImports);
        if (!links) return false;
        const IMPORTLINK& link = links[static_cast<std::size_t>(n - 1)];
        r.source = link.wSource;
        r.path = std::string(link.szPath, strnlen(link.szPath, sizeof link.szPath));
        r.bits = link.wColorBits;
        r.dataSize = link.dwDataSize;
        r.dateTime = link.dwDateTime;
    }
    r.hasPicture = GetImportPixelSize(h, n, &r.width, &r.height);
    if (r.hasPicture) GetImportScanSize(h, n, &r.widthMm, &r.heightMm);
    if (GetImportPosRect(h, n, &pos)) {
        r.firstColumn = FloorHalf(pos.left) + 1;
        r.lastColumn = FloorHalf(pos.right + 1);
        r.firstRow = FloorHalf(pos.top) + 1;
        r.lastRow = FloorHalf(pos.bottom + 1);
    }
    *info = r;
    return true;
}

std::vector<PictureInfoRow> PictureInfoRows(const PictureInfo& info) {
    std::vector<PictureInfoRow> rows;
    rows.push_back(
        {IDS_PHOTO_INFO_FILE, info.path.empty() ? twLoadStringNum(IDS_PHOTO_INFO_NOT_SAVED) : info.path});
    const unsigned source = info.source == kImportFromClipboard ? IDS_PHOTO_SOURCE_CLIPBOARD
                            : info.source == kImportFromScanner ? IDS_PHOTO_SOURCE_SCANNER
                                                                : IDS_PHOTO_SOURCE_FILE;
    rows.push_back({IDS_PHOTO_INFO_SOURCE, twLoadStringNum(source)});
    if (info.hasPicture) {
        rows.push_back({IDS_PHOTO_INFO_PIXELS,
                        FormatNumbered(IDS_PHOTO_INFO_PIXELS_VALUE, {Arg(info.width), Arg(info.height)})});
        rows.push_back({IDS_PHOTO_INFO_PRINTED, FormatNumbered(IDS_PHOTO_INFO_PRINTED_VALUE,
                                                               {Arg(info.widthMm), Arg(info.heightMm)})});
    } else {
        rows.push_back({IDS_PHOTO_INFO_PIXELS, twLoadStringNum(IDS_PHOTO_INFO_NO_PICTURE)});
    }
    rows.push_back({IDS_PHOTO_INFO_DEPTH, FormatNumbered(IDS_PHOTO_INFO_DEPTH_VALUE, {Arg(info.bits)})});
    rows.push_back({IDS_PHOTO_INFO_DATA, FormatNumbered(IDS_PHOTO_INFO_DATA_VALUE, {Arg(info.dataSize)})});
    rows.push_back({IDS_PHOTO_INFO_DATE, DosDateTimeText(info.dateTime)});
    rows.push_back({IDS_PHOTO_INFO_PLACE,
                    FormatNumbered(IDS_PHOTO_INFO_PLACE_VALUE, {Arg(info.firstColumn), Arg(info.lastColumn),
                                                                Arg(info.firstRow), Arg(info.lastRow)})});
    return rows;
}

std::string DosDateTimeText(std::uint32_t dosDateTime) {
    const unsigned date = dosDateTime >> 16, time = dosDateTime & 0xFFFF;
    const unsigned year = 1980 + (date >> 9), month = (date >> 5) & 15, day = date & 31;
    const unsigned hour = time >> 11, minute = (time >> 5) & 63;
    if (month < 1 || month > 12 || day < 1 || hour > 23 || minute > 59) return {};
    char text[32];
    std::snprintf(text, sizeof text, "%04u-%02u-%02u %02u:%02u", year, month, day, hour, minute);
    return text;
}
