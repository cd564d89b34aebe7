/*
 * Adds, places, deletes and reloads the pictures attached to a chart, with the chart's link block
 * (h->hImports, counted by h->nImports) as the state every function shares. A new import goes
 * through ImportSrcFrom: AcquirePicture gets a bitmap from a file, the clipboard or a scanner,
 * twAdjustNewImport puts its rows top first and may shrink it, AddImport hands its block to a new
 * link, and AdjustImportRect places it. Links are numbered from 1 and hold both a position and a
 * view rectangle in backstitch coordinates. The rectangle accessors and GetLinkGeom lock the link
 * block briefly for each read or write.
 */
#include "convert/import.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <new>
#include <vector>

#include "chart/document.h"
#include "chart/imports.h"
#include "convert/import_link.h"
#include "platform/messages.h"

// The size mode chosen last in the size dialog, offered as the start value the next time; only
// ImportSrcFrom changes it.
int wImportSizeMode = kImportFit;

namespace {

using namespace importlink;

// Set by SetImportHooks; every member may be null and each use checks it first.
ImportHooks g_hooks;

constexpr unsigned kWarning = MB_OK | MB_ICONWARNING;

bool SameBord(const BORD& a, const BORD& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

BORD UnionBord(const BORD& a, const BORD& b) {
    return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
            std::max(a.bottom, b.bottom)};
}

// Computes a * b / c rounded to nearest for non-negative values, in 64 bits so a product of pixel
// counts and half-sizes does not overflow; e.g. (100, 100, 400) gives (10000 + 200) / 400 = 25.
std::int64_t RoundDiv(std::int64_t a, std::int64_t b, std::int64_t c) {
    return (a * b + c / 2) / c;
}

// DOS date in the high word, time in the low word.
std::uint32_t DosDateTime(std::time_t t) {
    std::tm tm{};
    // Times before 1980 cannot be stored in the DOS fields, so they and a failed conversion give
    // the earliest DOS date (year 0, month 1, day 1, midnight).
    if (!localtime_r(&t, &tm) || tm.tm_year < 80) return (1u << 5 | 1u) << 16; // 1 January 1980
    std::uint32_t date =
        static_cast<std::uint32_t>((tm.tm_year - 80) << 9 | (tm.tm_mon + 1) << 5 | tm.tm_mday);
    // Seconds are stored halved in five bits; e.g. 13:45:30 gives 13 << 11 | 45 << 5 | 15 = 28079.
    std::uint32_t time = static_cast<std::uint32_t>(tm.tm_hour << 11 | tm.tm_min << 5 | tm.tm_sec / 2);
    return date << 16 | time;
}

bool FileSizeAndTime(const char* path, std::uint32_t* size, std::uint32_t* dateTime) {
    namespace fs = std::filesystem;
    std::error_code ec;
    auto bytes = fs::file_size(path, ec);
    if (ec) return false;
    auto written = fs::last_write_time(path, ec);
    if (ec) return false;
    // The file clock is converted to the system clock before time_t, because last_write_time's
    // clock need not match time().
    auto sys = std::chrono::file_clock::to_sys(written);
    *size = static_cast<std::uint32_t>(std::min<std::uintmax_t>(bytes, 0xFFFFFFFFu));
    *dateTime = DosDateTime(std::chrono::system_clock::to_time_t(
        std::chrono::time_point_cast<std::chrono::system_clock::duration>(sys)));
    return true;
}

std::string LinkPath(const IMPORTLINK& link) {
    // The stored path need not be zero-terminated, so strnlen stops at the field's end.
    return std::string(link.szPath, strnlen(link.szPath, sizeof link.szPath));
}

void SetLinkPath(IMPORTLINK* link, const std::string& path) {
    std::memset(link->szPath, 0, sizeof link->szPath);
    // Copies at most one byte less than the field, so the zeroed last byte always terminates the
    // path; callers reject longer paths before this.
    std::memcpy(link->szPath, path.data(), std::min(path.size(), sizeof link->szPath - 1));
}

// Offers a clipboard or scanner picture for saving; on success the link becomes a file import.
void OfferSave(HWND owner, IMPORTLINK* link, const BITMAPHANDLE* bmp) {
    std::string chosen;
    if (!Ui().ChooseFile(
            owner, true, "Save Picture",
            "PNG picture (*.png)\nJPEG picture (*.jpg)\nBMP picture (*.bmp)\nTIFF picture (*.tif)\n"
            "WebP picture (*.webp)",
            "", chosen) ||
        chosen.empty())
        return;
    // A name with no known extension gets ".png", which then also picks the format below.
    if (TWL_FormatFromExtension(chosen.c_str()) == kPicFormatAuto) chosen += ".png";
    // The path must fit the link's field with its terminator; otherwise the picture stays unsaved
    // and the link keeps its clipboard or scanner source.
    if (chosen.size() >= sizeof link->szPath) {
        twShowLTErrorMsg(owner, kPicErrFileWrite, chosen);
        return;
    }
    std::int32_t format = TWL_FormatFromExtension(chosen.c_str());
    // 90 for the lossy formats; 0 leaves the other writers at their default.
    int quality = (format == kPicFormatJpeg || format == kPicFormatWebp) ? 90 : 0;
    int rc = TWL_SaveBitmap(chosen.c_str(), bmp, format, 24, quality);
    if (rc != kPicOk) {
        twShowLTErrorMsg(owner, rc, chosen);
        return;
    }
    // Only after a successful write does the link name the file, so a reloaded chart can find the
    // picture again.
    link->wSource = kImportFromFile;
    SetLinkPath(link, chosen);
}

// Loads the picture of a new import into `bmp`; false (after any message) when there is none.
bool AcquirePicture(HWND owner, IMPORTLINK* link, const std::string& path, BITMAPHANDLE* bmp) {
    int rc = kPicOk;
    std::string file = path;
    // The default branch handles kImportFromFile, the only other source ImportSrcFrom lets
    // through.
    switch (link->wSource) {
    case kImportFromClipboard: {
        int ready = TWL_ClipboardReady();
        if (ready != kClipboardPicture) {
            twMessageBoxNum(owner, ready == kClipboardEmpty ? IDS_CLIPBOARD_EMPTY : IDS_CLIPBOARD_WRONG_KIND,
                            kWarning);
            return false;
        }
        rc = TWL_CopyFromClipboard(bmp);
        break;
    }
    case kImportFromScanner:
        if (!TWL_IsTwainAvailable()) {
            twMessageBoxNum(owner, IDS_NO_SCANNER, kWarning);
            return false;
        }
        rc = TWL_TwainAcquire(owner, bmp);
        // A cancelled scan returns quietly; the two other scanner failures show their own messages
        // here, so the common error report below never sees them.
        if (rc == kPicErrCancelled) return false;
        if (rc == kPicErrScanner) {
            twMessageBoxNum(owner, IDS_SCANNER_PROBLEM, kWarning);
            return false;
        }
        if (rc != kPicOk) {
            twMessageBoxNum(owner, IDS_SCANNER_FAILED, kWarning);
            return false;
        }
        break;
    default:
        // A path given by the caller skips the open dialog; an empty or cancelled choice adds
        // nothing.
        if (file.empty() &&
            (!Ui().ChooseFile(owner, false, "Import Picture", TWL_PictureFileFilter(), "", file) ||
             file.empty()))
            return false;
        if (file.size() >= sizeof link->szPath) {
            twShowLTErrorMsg(owner, kPicErrFileNotFound, file);
            return false;
        }
        // The path is stored before loading so the link names the file even if the load then
        // fails.
        SetLinkPath(link, file);
        rc = TWL_LoadBitmap(file.c_str(), bmp, 0, kOrderRGB);
        break;
    }
    if (rc != kPicOk) {
        // Only a file import names its path in the message; clipboard failures get the general
        // text.
        twShowLTErrorMsg(owner, rc, link->wSource == kImportFromFile ? file : std::string());
        return false;
    }
    // Pictures not from a file are offered for saving; declining still imports the picture.
    if (link->wSource != kImportFromFile) OfferSave(owner, link, bmp);
    return true;
}

bool ImportSrcFrom(HWND owner, TWCHEADER* h, std::uint16_t source, const std::string& path,
                   bool fromCommand) {
    if (!h) return false;
    // The old pictures go only once the new one is in: a failed import loses nothing.
    int replace = 0;
    // The user is asked first, but the old imports are counted here and deleted only at the end,
    // after the new one has been added and placed.
    if (GetImportCount(h) > 0 &&
        twMessageBoxNum(owner, IDS_IMPORT_REPLACE, MB_YESNO | MB_ICONQUESTION) == IDYES)
        replace = GetImportCount(h);

    if (source == kImportAskSource) {
        if (g_hooks.chooseSource) {
            int chosen = g_hooks.chooseSource(owner, TWL_ClipboardReady() == kClipboardPicture,
                                              TWL_IsTwainAvailable());
            if (chosen < 0) return false;
            source = static_cast<std::uint16_t>(chosen);
        } else {
            source = kImportFromFile;
        }
    }
    // Any value beyond the scanner, including a hook answer out of range, adds nothing.
    if (source > kImportFromScanner) return false;

    IMPORTLINK link;
    FillDefaultImportStruct(&link);
    link.wSource = source;
    // Without a selection the picture is placed over the whole chart, each cell being two
    // backstitch units wide and high.
    BORD rect{0, 0, 2 * h->wWidth, 2 * h->wHeight};
    BORD selection;
    if (g_hooks.selection && g_hooks.selection(h, &selection)) rect = selection;
    SetLinkRect(link, false, rect);
    SetLinkRect(link, true, rect);

    BITMAPHANDLE bmp;
    if (!AcquirePicture(owner, &link, path, &bmp)) return false;
    int rc = twAdjustNewImport(owner, &bmp);
    // 0 means the user cancelled the reduction (no message); a negative code is shown; either way
    // the bitmap is freed here because AddImport never took it.
    if (rc != 1) {
        if (rc < 0) twShowLTErrorMsg(owner, rc);
        TWL_FreeBitmap(&bmp);
        return false;
    }
    if (!AddImport(h, &link, &bmp)) {
        TWL_FreeBitmap(&bmp);
        return false;
    }
    int n = GetImportCount(h);
    int mode = kImportFit;
    // The size question is asked only for the main window's command; ImportSrc callers always get
    // kImportFit.
    if (fromCommand && g_hooks.chooseSize) {
        mode = g_hooks.chooseSize(owner, h, n, wImportSizeMode);
        if (mode < 0) {
            // Cancelling the size dialog removes the import just appended, which is the last one,
            // n.
            twDeleteImport(h, n);
            return false;
        }
        // Answers other than fit or stretch count as true size, the mode the dialog sets up
        // itself.
        if (mode != kImportFit && mode != kImportStretch) mode = kImportTrueSize;
        wImportSizeMode = mode;
    }
    AdjustImportRect(owner, h, n, mode);
    // The new import was appended after the old ones, so deleting number 1 `replace` times removes
    // exactly the old ones and leaves the new one as import 1.
    for (int i = 0; i < replace; ++i) twDeleteImport(h, 1);
    if (g_hooks.repaint) g_hooks.repaint();
    return true;
}

} // namespace

int GetImportCount(const TWCHEADER* h) {
    if (!h || !h->nImports || !h->hImports) return 0;
    // A count larger than the block can hold is cut to what the block holds, so callers never
    // index past it.
    return static_cast<int>(std::min<std::size_t>(h->nImports, GlobalSize(h->hImports) / sizeof(IMPORTLINK)));
}

void SetImportHooks(const ImportHooks& hooks) {
    g_hooks = hooks;
}

void FillDefaultImportStruct(IMPORTLINK* link) {
    std::memset(link, 0, sizeof *link);
    link->wSize = sizeof(IMPORTLINK);
}

bool Import(HWND owner, TWCHEADER* h) {
    return ImportSrcFrom(owner, h, kImportAskSource, {}, true);
}

bool ImportSrc(HWND owner, TWCHEADER* h, std::uint16_t source, const std::string& path) {
    return ImportSrcFrom(owner, h, source, path, false);
}

void twShowLTErrorMsg(HWND owner, int code, const std::string& path) {
    // Success, positive values and a cancelled scan show nothing.
    if (code >= 0 || code == kPicErrCancelled) return;
    // Codes far out of range fall back to the general text rather than wrapping around.
    unsigned id = code >= -999 ? IDS_PICTURE_ERROR + static_cast<unsigned>(-code) : IDS_PICTURE_ERROR;
    if (!twHasString(id) || twLoadStringNum(id).empty()) id = IDS_PICTURE_ERROR;
    if (path.empty())
        twMessageBoxNum(owner, id, kWarning);
    else
        twFileMessageBoxNum(owner, id, path, kWarning);
}

int twAdjustNewImport(HWND owner, BITMAPHANDLE* bmp) {
    if (!TWL_IsValidBitmap(bmp)) return kPicErrInvalid;
    // The display is at least 16 bits deep (start-up refuses less), so no colour reduction here.
    if (bmp->ViewPerspective != kTopLeft) {
        int rc = TWL_ChangeBitmapViewPerspective(bmp, kTopLeft);
        if (rc != kPicOk) return rc;
    }
    const std::uint64_t pixels = std::uint64_t(bmp->Width) * std::uint64_t(bmp->Height);
    // A picture at or below kImportReducePixels goes in unchanged.
    if (pixels <= kImportReducePixels) return 1;
    // Without an owner window the reduction is made without asking.
    int answer = owner ? twMessageBoxNum(owner, IDS_IMPORT_REDUCE, MB_YESNOCANCEL | MB_ICONQUESTION) : IDYES;
    if (answer == IDCANCEL) return 0;
    // Any answer other than Yes or Cancel keeps the picture at full size.
    if (answer != IDYES) return 1;
    // Both sides shrink by the square root of the pixel ratio, so the product comes near the
    // limit; e.g. 4000 × 4000 has factor sqrt(4e6 / 16e6) = 0.5, giving 2000 × 2000.
    const double factor = std::sqrt(static_cast<double>(kImportReducePixels) / static_cast<double>(pixels));
    int width = std::max(1, static_cast<int>(bmp->Width * factor));
    int height = std::max(1, static_cast<int>(bmp->Height * factor));
    int rc = TWL_SizeBitmap(bmp, width, height, kSizeResample);
    return rc == kPicOk ? 1 : rc;
}

bool AddImport(TWCHEADER* h, const IMPORTLINK* link, BITMAPHANDLE* bmp) {
    if (!h || !link || !TWL_IsValidBitmap(bmp)) return false;
    const int count = GetImportCount(h);
    // A count that disagrees with nImports means the block is shorter than the header claims, and
    // appending would write past it.
    if (count >= 65535 || count != h->nImports) return false;
    // The count is raised before ReAllocImports, which sizes the block from nImports; a refused
    // retry restores it.
    h->nImports = static_cast<std::uint16_t>(count + 1);
    while (!ReAllocImports(h)) {
        if (twMessageBoxNum(nullptr, IDS_NO_MEMORY, MB_RETRYCANCEL | MB_ICONWARNING) != IDRETRY) {
            h->nImports = static_cast<std::uint16_t>(count);
            return false;
        }
    }
    IMPORTLINK rec;
    std::memcpy(&rec, link, sizeof rec);
    rec.wSize = sizeof(IMPORTLINK);
    rec.wFileMark = 0;
    rec.szPath[sizeof rec.szPath - 1] = '\0';
    // Lock markers and screen handles are cleared because none of them belongs to the new bitmap.
    rec.lpBitmap = rec.hScreenBmp = rec.hScreenPal = rec.hScreenBmp2 = rec.hScreenPal2 = 0;
    rec.hBitmap = bmp->hData;
    rec.wColorBits = static_cast<std::uint16_t>(bmp->BitsPerPixel);
    std::uint32_t size = 0, when = 0;
    // A file import records the file's size and time; otherwise, or when the file cannot be read,
    // the row bytes and the present time stand in.
    if (rec.wSource == kImportFromFile && rec.szPath[0] && FileSizeAndTime(rec.szPath, &size, &when)) {
        rec.dwDataSize = size;
        rec.dwDateTime = when;
    } else {
        rec.dwDataSize = bmp->Size;
        rec.dwDateTime = DosDateTime(std::time(nullptr));
    }
    {
        // The block's own record is what the chart reads from now on.
        GlobalLockGuard<std::uint8_t> block(bmp->hData);
        // The record copy at the block's start is rewritten so it matches the bitmap after any
        // perspective change or resize.
        std::memcpy(block.get(), bmp, kBitmapRecordBytes);
    }
    {
        GlobalLockGuard<IMPORTLINK> links(h->hImports);
        std::memcpy(&links[count], &rec, sizeof rec);
    }
    // The chart now owns the block: the emptied record keeps a later TWL_FreeBitmap by the caller
    // from freeing it.
    std::memset(bmp, 0, sizeof *bmp);
    bmp->uStructSize = kBitmapRecordBytes;
    return true;
}

int twDeleteImport(TWCHEADER* h, int n) {
    const int count = GetImportCount(h);
    if (count == 0) return 0;
    // n equal to count is the last import; 0 selects all of them.
    if (n < 0 || n > count) {
        MB_Error(11);
        return 0;
    }
    int deleted = 0;
    {
        GlobalLockGuard<IMPORTLINK> links(h->hImports);
        if (n == 0) {
            for (int i = 0; i < count; ++i) FreeImpLink(&links[i]);
            deleted = count;
        } else {
            FreeImpLink(&links[n - 1]);
            // Later links move down one place, so import numbers above n drop by one; the freed
            // last slot is zeroed.
            std::memmove(&links[n - 1], &links[n], sizeof(IMPORTLINK) * static_cast<std::size_t>(count - n));
            std::memset(&links[count - 1], 0, sizeof(IMPORTLINK));
            deleted = 1;
        }
    }
    h->nImports = static_cast<std::uint16_t>(count - deleted);
    // Its result is ignored because the block is only shrinking.
    ReAllocImports(h); // shrinking; the larger block serves as well when it fails
    return deleted;
}

bool twLockImports(TWCHEADER* h, IMPORTLINK** links, bool withBitmaps) {
    if (!links) return false;
    *links = nullptr;
    const int count = GetImportCount(h);
    if (count == 0) return false;
    auto* p = static_cast<IMPORTLINK*>(GlobalLock(h->hImports));
    if (!p) return false;
    if (withBitmaps) {
        for (int i = 0; i < count; ++i) {
            // lpBitmap marks which pictures this lock holds (a pointer does not fit the field).
            if (p[i].hBitmap && !p[i].lpBitmap && GlobalLock(p[i].hBitmap)) p[i].lpBitmap = 1;
        }
    }
    *links = p;
    return true;
}

void twUnlockImports(TWCHEADER* h, IMPORTLINK** links, bool withBitmaps) {
    if (!links || !*links || !h) return;
    if (withBitmaps) {
        const int count = GetImportCount(h);
        for (int i = 0; i < count; ++i) {
            // Only pictures this lock marked are unlocked; the mark is cleared on every link
            // either way.
            if ((*links)[i].lpBitmap) GlobalUnlock((*links)[i].hBitmap);
            (*links)[i].lpBitmap = 0;
        }
    }
    GlobalUnlock(h->hImports);
    *links = nullptr;
}

// ---- rectangles ---------------------------------------------------------------------------------

namespace {

bool GetRect(const TWCHEADER* h, int n, bool view, BORD* rect) {
    if (!rect) return false;
    const int count = GetImportCount(h);
    // n = 0 with imports present gives the union of all rectangles; no imports gives false.
    if (n < 0 || n > count || count == 0) return false;
    LinkGeom g;
    if (n > 0) {
        if (!GetLinkGeom(h, n, &g)) return false;
        *rect = view ? g.view : g.pos;
        return true;
    }
    for (int i = 1; i <= count; ++i) {
        if (!GetLinkGeom(h, i, &g)) return false;
        const BORD& r = view ? g.view : g.pos;
        *rect = i == 1 ? r : UnionBord(*rect, r);
    }
    return true;
}

bool SetRect(TWCHEADER* h, int n, bool view, const BORD& rect) {
    if (n < 1 || n > GetImportCount(h)) return false;
    GlobalLockGuard<IMPORTLINK> links(h->hImports);
    SetLinkRect(links[n - 1], view, rect);
    return true;
}

} // namespace

bool GetImportPosRect(const TWCHEADER* h, int n, BORD* rect) {
    return GetRect(h, n, false, rect);
}

bool SetImportPosRect(TWCHEADER* h, int n, const BORD& rect) {
    return SetRect(h, n, false, rect);
}

bool GetImportViewRect(const TWCHEADER* h, int n, BORD* rect) {
    return GetRect(h, n, true, rect);
}

bool SetImportViewRect(TWCHEADER* h, int n, const BORD& rect) {
    return SetRect(h, n, true, rect);
}

bool AdjustImportRect(HWND owner, TWCHEADER* h, int n, int mode) {
    LinkGeom g;
    int W = 0, H = 0;
    if (!GetLinkGeom(h, n, &g) || !GetImportPixelSize(h, n, &W, &H)) return false;
    BORD pos = g.pos, view = g.view;
    // w and hh are half-sizes so the picture can be centred on cx, cy with whole units.
    const std::int64_t w = (pos.right - pos.left) / 2, hh = (pos.bottom - pos.top) / 2;
    if (w <= 0 || hh <= 0) return false;
    const std::int32_t cx = pos.left + static_cast<std::int32_t>(w);
    const std::int32_t cy = pos.top + static_cast<std::int32_t>(hh);
    // True when the rectangle is relatively narrower than the picture (w / hh < W / H), so the
    // width bounds a fitted picture; e.g. 200 × 100 units with a 400 × 100 picture: 100 · 100 <
    // 400 · 50.
    const bool widthLimits = w * H < std::int64_t{W} * hh;
    switch (mode) {
    case kImportFit:
        if (widthLimits) {
            // Keeps the width and sets the half height from the picture's ratio; in the example
            // above half = 25, so top and bottom become cy - 25 and cy + 25.
            auto half = static_cast<std::int32_t>(RoundDiv(w, H, W));
            pos.top = cy - half;
            pos.bottom = cy + half;
        } else {
            auto half = static_cast<std::int32_t>(RoundDiv(hh, W, H));
            pos.left = cx - half;
            pos.right = cx + half;
        }
        // With fit the whole picture shows, so the view equals the new position.
        view = pos;
        break;
    case kImportFill:
        // The view keeps the old rectangle while the picture grows past it; in the example half =
        // RoundDiv(400, 50, 100) = 200, so the picture spans cx - 200 to cx + 200.
        view = pos;
        if (widthLimits) {
            auto half = static_cast<std::int32_t>(RoundDiv(W, hh, H));
            pos.left = cx - half;
            pos.right = cx + half;
        } else {
            auto half = static_cast<std::int32_t>(RoundDiv(w, H, W));
            pos.top = cy - half;
            pos.bottom = cy + half;
        }
        break;
    case kImportStretch:
        view = pos;
        break;
    case kImportTrueSize: {
        BORD cut{std::max(view.left, pos.left), std::max(view.top, pos.top), std::min(view.right, pos.right),
                 std::min(view.bottom, pos.bottom)};
        // A picture moved off its old view is shown where it now lies.
        view = (cut.left < cut.right && cut.top < cut.bottom) ? cut : pos;
        // The chart's extent in backstitch units; a view beyond it is kept only when the user
        // agrees.
        const std::int32_t cw = 2 * h->wWidth, ch = 2 * h->wHeight;
        if ((view.left < 0 || view.top < 0 || view.right > cw || view.bottom > ch) &&
            twMessageBoxNum(owner, IDS_IMPORT_BEYOND_CHART, MB_YESNO | MB_ICONQUESTION) != IDYES) {
            view = {std::clamp(view.left, 0, cw), std::clamp(view.top, 0, ch), std::clamp(view.right, 0, cw),
                    std::clamp(view.bottom, 0, ch)};
        }
        break;
    }
    default:
        return false;
    }
    bool changed = false;
    // Only the rectangles that differ are written, and the result reports whether any write
    // happened.
    if (!SameBord(pos, g.pos)) changed = SetImportPosRect(h, n, pos) || changed;
    if (!SameBord(view, g.view)) changed = SetImportViewRect(h, n, view) || changed;
    return changed;
}

// ---- charts read from files ---------------------------------------------------------------------

int twReloadImports(TWCHEADER* h) {
    const int count = GetImportCount(h);
    int reloaded = 0;
    for (int i = 0; i < count; ++i) {
        std::string path;
        {
            GlobalLockGuard<const IMPORTLINK> links(h->hImports);
            // Only file imports still without a picture are reloaded; the link block is unlocked
            // again before the slow file load.
            if (links[i].hBitmap || links[i].wSource != kImportFromFile) continue;
            path = LinkPath(links[i]);
        }
        if (path.empty()) continue;
        BITMAPHANDLE bmp;
        if (TWL_LoadBitmap(path.c_str(), &bmp, 0, kOrderRGB) != kPicOk) continue;
        if (TWL_ChangeBitmapViewPerspective(&bmp, kTopLeft) != kPicOk) {
            TWL_FreeBitmap(&bmp);
            continue;
        }
        GlobalLockGuard<IMPORTLINK> links(h->hImports);
        links[i].hBitmap = bmp.hData;
        // The new block is not locked by anyone, so any old lock marker is cleared.
        links[i].lpBitmap = 0;
        ++reloaded;
    }
    return reloaded;
}

namespace importlink {

BORD LinkRect(const IMPORTLINK& link, bool view) {
    // The bytes of rcPos or rcView are copied into a BORD; the assert keeps the two sizes equal so
    // the copy neither overruns nor falls short.
    static_assert(sizeof(BORD) == sizeof link.rcPos);
    BORD b;
    std::memcpy(&b,
                reinterpret_cast<const char*>(&link) +
                    (view ? offsetof(IMPORTLINK, rcView) : offsetof(IMPORTLINK, rcPos)),
                sizeof b);
    return b;
}

void SetLinkRect(IMPORTLINK& link, bool view, const BORD& b) {
    std::memcpy(reinterpret_cast<char*>(&link) +
                    (view ? offsetof(IMPORTLINK, rcView) : offsetof(IMPORTLINK, rcPos)),
                &b, sizeof b);
}

bool GetLinkGeom(const TWCHEADER* h, int n, LinkGeom* out) {
    // Imports are numbered from 1; 0 and numbers beyond the count give false and leave *out
    // unchanged.
    if (n < 1 || n > GetImportCount(h)) return false;
    GlobalLockGuard<const IMPORTLINK> links(h->hImports);
    if (!links) return false;
    const IMPORTLINK& link = links[n - 1];
    out->pos = LinkRect(link, false);
    out->view = LinkRect(link, true);
    out->bitmap = link.hBitmap;
    return true;
}

} // namespace importlink
