#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

#include "chart/chartfile.h"
#include "chart/cull.h"
#include "chart/document.h"
#include "chart/imports.h"
#include "platform/messages.h"
#include "platform/string_ids.h"

namespace {

long RoundHalfAway(double v) {
    return std::lround(v);
}

// Whether [offset, offset + bytes) lies inside the file.
bool Inside(std::uint64_t offset, std::uint64_t bytes, std::uint64_t fileSize) {
    return offset <= fileSize && bytes <= fileSize - offset;
}

int ReadAt(HFILE f, std::uint64_t offset, void* into, std::size_t bytes) {
    if (!bytes) return 1;
    if (_llseek(f, static_cast<long long>(offset), 0) != static_cast<long long>(offset)) return 0;
    return lRead(f, into, bytes) == bytes;
}

} // namespace

bool IsChartMaker(const char maker[16]) {
    char m[17] = {};
    std::memcpy(m, maker, 16);
    return std::strcmp(m, kChartMaker) == 0 || std::strcmp(m, kChartMakerOld) == 0;
}

double ChartFileVersion(const FILEHEADER& fh) {
    if (!IsChartMaker(fh.szMaker)) return 0;
    std::string digits;
    for (int i = 0; i < 16; ++i) {
        char c = fh.szVersion[i];
        if ((c >= '0' && c <= '9') || c == '.') {
            digits += c;
        } else if (!digits.empty()) {
            break;
        }
    }
    if (digits.empty()) return 0;
    // Only the leading number counts: "3.11.2" reads as 3.11.
    char* end = nullptr;
    double v = std::strtod(digits.c_str(), &end);
    if (!std::isfinite(v) || v < 1.0) return 0;
    return v;
}

bool GetChartFileVersion(HFILE f, double* version, int* status) {
    *version = 0;
    *status = kReadNotChart;
    FILEHEADER fh{};
    bool whole = _llseek(f, 0, 0) == 0 && lRead(f, &fh, sizeof fh) == sizeof fh;
    _llseek(f, 0, 0);
    if (!whole) return false;
    double v = ChartFileVersion(fh);
    if (v <= 0) return false;
    *version = v;
    double full = v >= 2.0 ? fh.wFullCompat / 100.0 : v;
    double partial = v >= 2.0 ? fh.wPartialCompat / 100.0 : v;
    const long program = RoundHalfAway(1000 * kProgramFileVersion);
    if (RoundHalfAway(1000 * partial) > program)
        *status = kReadIncompatible;
    else if (RoundHalfAway(1000 * full) > program)
        *status = kReadPartial;
    else
        *status = kReadOk;
    return true;
}

int twReadChartFile3(HFILE f, std::uint64_t fileSize, HTWC* out, unsigned mask) {
    *out = 0;
    FILEHEADER fh{};
    TWCHEADER h{};
    if (!ReadAt(f, 0, &fh, sizeof fh) || lRead(f, &h, sizeof h) != sizeof h) return kReadShort;

    if (mask) {
        if (!(mask & kMaskImports)) h.nImports = 0;
        if (!(mask & kMaskHalfstitches)) h.nHalfstitches = h.nExtrastitches = 0;
        if (!(mask & kMaskCentermarks)) h.nCentermarks = 0;
        if (!(mask & kMaskLabels)) h.nLabels = 0;
        if (!(mask & kMaskBorders)) h.nBorders = 0;
        if (!(mask & kMaskBackstitches)) h.nBackstitches = 0;
        if (!(mask & kMaskText)) h.nText = 0;
    }
    h.nImports = std::min<std::uint16_t>(h.nImports, 1);
    // Charts larger than the editor allows, or keys longer than a key can be, are refused.
    if (h.wWidth > kMaxChartSide || h.wHeight > kMaxChartSide || h.nKey > kMaxKeyEntries)
        return kReadNoMemory;

    const HGLOBAL* at = TwcSlots(&h);
    const std::uint64_t gridBytes = std::uint64_t{h.wWidth} * h.wHeight * 2;
    struct Section {
        std::uint64_t offset, bytes;
    };
    const Section sections[] = {
        {at[0], gridBytes},
        {at[2], 16ull * h.nHalfstitches},
        {at[1], 32ull * h.nKey},
        {at[4], 16ull * h.nBackstitches},
        {at[5], 16ull * h.nCentermarks},
        {at[6], 16ull * h.nBorders},
        {at[7], 16ull * h.nLabels},
        {at[11], 16ull * h.nExtrastitches},
        {at[8], 64ull * h.nText},
        {at[13], h.bAttributes ? sizeof(ATTRIBUTES) : 0u},
        {at[12], h.nScriptLen},
        {at[14], h.bPCI ? sizeof(PCIBLOCK) : 0u},
        {at[10], h.nImports ? sizeof(IMPORTLINK) : 0u},
        {at[9], h.nNotesLen},
    };
    for (const Section& s : sections)
        if (s.bytes && !Inside(s.offset, s.bytes, fileSize)) return kReadShort;

    HTWC hTwc = GlobalAlloc(GHND, sizeof(TWCHEADER));
    if (!hTwc) return kReadNoMemory;
    TWCHEADER copy = h;
    TWCHandlesClear(&copy);
    // File-form blocks: n + 1 records of the file size.
    struct Want {
        HGLOBAL* slot;
        std::uint64_t bytes;
    };
    const Want wants[] = {
        {&copy.hStitches, gridBytes},
        {&copy.hHalfstitches, 16ull * (h.nHalfstitches + 1u)},
        {&copy.hKey, 32ull * (h.nKey + 1u)},
        {&copy.hBackstitches, 16ull * (h.nBackstitches + 1u)},
        {&copy.hCentermarks, 16ull * (h.nCentermarks + 1u)},
        {&copy.hBorders, 16ull * (h.nBorders + 1u)},
        {&copy.hLabels, 16ull * (h.nLabels + 1u)},
        {&copy.hExtrastitches, 16ull * (h.nExtrastitches + 1u)},
        {&copy.hText, sizeof(TEXTITEM3_32) * (h.nText + 1ull)},
        {&copy.hNotes, h.nNotesLen + 1ull},
        {&copy.hGalleryScript, h.nScriptLen + 1ull},
        {&copy.hAttributes, sizeof(ATTRIBUTES)},
        {&copy.hPCI, sizeof(PCIBLOCK)},
        {&copy.hImports, sizeof(IMPORTLINK) * (h.nImports + 1ull)},
    };
    bool ok = true;
    for (const Want& w : wants) {
        *w.slot = GlobalAlloc(GHND, static_cast<std::size_t>(w.bytes));
        if (!*w.slot) ok = false;
    }
    {
        GlobalLockGuard<TWCHEADER> p(hTwc);
        *p.get() = copy;
    }
    auto fail = [&](int code) {
        twFreeFileFormTwc(&hTwc);
        return code;
    };
    if (!ok) return fail(kReadNoMemory);

    auto read = [&](HGLOBAL block, std::uint64_t offset, std::uint64_t bytes) {
        if (!bytes) return true;
        GlobalLockGuard<> p(block);
        return ReadAt(f, offset, p.get(), static_cast<std::size_t>(bytes)) != 0;
    };
    if (!read(copy.hStitches, at[0], gridBytes) ||
        !read(copy.hHalfstitches, at[2], 16ull * h.nHalfstitches) ||
        !read(copy.hKey, at[1], 32ull * h.nKey) ||
        !read(copy.hBackstitches, at[4], 16ull * h.nBackstitches) ||
        !read(copy.hCentermarks, at[5], 16ull * h.nCentermarks) ||
        !read(copy.hBorders, at[6], 16ull * h.nBorders) || !read(copy.hLabels, at[7], 16ull * h.nLabels) ||
        !read(copy.hExtrastitches, at[11], 16ull * h.nExtrastitches) ||
        (h.bAttributes && !read(copy.hAttributes, at[13], sizeof(ATTRIBUTES))) ||
        !read(copy.hGalleryScript, at[12], h.nScriptLen) ||
        (h.bPCI && !read(copy.hPCI, at[14], sizeof(PCIBLOCK))) ||
        !read(copy.hImports, at[10], h.nImports ? sizeof(IMPORTLINK) : 0) ||
        !read(copy.hNotes, at[9], h.nNotesLen))
        return fail(kReadShort);

    if (h.nImports) {
        // A link's run-time handles mean nothing outside the program that wrote them.
        GlobalLockGuard<IMPORTLINK> link(copy.hImports);
        ClearImportRuntime(link.get());
        link->szPath[sizeof link->szPath - 1] = '\0';
    }

    if (h.nText) {
        // The 64-byte records, then each string in entry order.
        std::vector<TEXTITEM3> records(h.nText);
        if (!ReadAt(f, at[8], records.data(), records.size() * sizeof(TEXTITEM3))) return fail(kReadShort);
        std::uint64_t pos = at[8] + 64ull * h.nText;
        GlobalLockGuard<TEXTITEM3_32> text(copy.hText);
        for (std::size_t i = 0; i < h.nText; ++i) {
            text[i].t = records[i];
            text[i].hString = 0;
        }
        for (std::size_t i = 0; i < h.nText; ++i) {
            std::uint64_t len = records[i].wLen;
            if (!Inside(pos, len, fileSize)) return fail(kReadShort);
            HGLOBAL s = GlobalAlloc(GHND, static_cast<std::size_t>(len) + 1);
            if (!s) return fail(kReadNoMemory);
            text[i].hString = s;
            GlobalLockGuard<> p(s);
            if (!ReadAt(f, pos, p.get(), static_cast<std::size_t>(len))) return fail(kReadShort);
            pos += len;
        }
    }
    *out = hTwc;
    return kReadOk;
}

int twReadTWCFile(HWND, const std::string& path, HTWC* out, unsigned mask) {
    *out = 0;
    HFILE f = _lopen(path, OF_READ);
    if (f == HFILE_ERROR) return kReadCannotOpen;
    long long size = _llseek(f, 0, 2);
    if (size < static_cast<long long>(sizeof(FILEHEADER))) {
        _lclose(f);
        return size < 0 ? kReadCannotOpen : kReadNotChart;
    }
    double version = 0;
    int status = kReadNotChart;
    GetChartFileVersion(f, &version, &status);
    if (status == kReadNotChart || status == kReadIncompatible) {
        _lclose(f);
        return status;
    }
    // Only the versions below 3 need other readers; a huge version number must not overflow.
    int major = version < 3.0 ? static_cast<int>(version) : 3;
    HTWC h = 0;
    int result;
    if (major == 1 || major == 2) {
        // Files of versions 1 and 2 need the legacy readers.
        result = kReadNoMemory;
    } else {
        result = twReadChartFile3(f, static_cast<std::uint64_t>(size), &h, mask);
    }
    _lclose(f);
    if (result != kReadOk) return result;
    if (!UpdateTwcFile(h, &version)) {
        twFreeFileFormTwc(&h);
        return kReadNoMemory;
    }
    {
        GlobalLockGuard<TWCHEADER> p(h);
        twCullChart(p.get());
    }
    *out = h;
    return status == kReadPartial ? kReadPartial : kReadOk;
}

unsigned ReadResultMessageId(int code) {
    switch (code) {
    case kReadNoPaletteFile:
        return IDS_FILE_NOT_FOUND;
    case kReadCannotOpen:
        return IDS_FILE_CANNOT_OPEN;
    case kReadShort:
        return IDS_FILE_TOO_SHORT;
    case kReadNoMemory:
        return IDS_FILE_NO_MEMORY;
    case kReadOldPalette:
        return IDS_PALETTE_TOO_OLD;
    case kReadIncompatible:
        return IDS_FILE_INCOMPATIBLE;
    case kReadPartial:
        return IDS_FILE_PARTLY_COMPATIBLE;
    default:
        return 0;
    }
}

void twFileErrorMessage(HWND owner, const std::string& path, unsigned textId) {
    twFileMessageBoxNum(owner, textId, path, MB_OK | MB_ICONWARNING);
}

void twMsgReadError(HWND owner, int code, const std::string& path) {
    unsigned id = ReadResultMessageId(code);
    if (id) twFileErrorMessage(owner, path, id);
}

std::string GetBackupFileName(const std::string& path, const char* ext) {
    // The extension is a point among the last four characters (and after the last directory).
    std::size_t n = path.size();
    std::size_t slash = path.find_last_of('/');
    for (std::size_t back = 1; back <= 4 && back <= n; ++back) {
        std::size_t i = n - back;
        if (slash != std::string::npos && i <= slash) break;
        if (path[i] == '.') return path.substr(0, i) + ext;
    }
    return path + ext;
}

namespace {
// The backup keeps the old file under the new name while the chart file itself stays in place, so
// that a save that then fails still leaves the chart where the user saved it.
bool KeepCopyAs(const std::string& from, const std::string& to) {
    std::error_code ec;
    std::filesystem::remove(to, ec);
    if (::link(from.c_str(), to.c_str()) == 0) return true;
    return std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing, ec) && !ec;
}
} // namespace

bool MakeLastSaveBackup(const std::string& path) {
    if (!FileExist(path)) return false;
    return KeepCopyAs(path, GetBackupFileName(path, ".sav"));
}

bool MakeSessionBackup(const std::string& path, long long sessionStart) {
    bool chartExists = FileExist(path);
    std::string from = chartExists ? path : GetBackupFileName(path, ".sav");
    struct stat st {};
    if (::stat(from.c_str(), &st) != 0) return false;
    if (static_cast<long long>(st.st_mtime) >= sessionStart) return false;
    std::string to = GetBackupFileName(path, ".ses");
    if (chartExists) return KeepCopyAs(from, to);
    std::error_code ec;
    std::filesystem::rename(from, to, ec);
    return !ec;
}
