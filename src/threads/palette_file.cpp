// Palette files: reading any readable version, writing the current one.
#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "chart/chartfile.h"
#include "chart/current.h"
#include "platform/file.h"
#include "platform/messages.h"
#include "platform/paths.h"
#include "platform/string_ids.h"
#include "threads/key.h"
#include "threads/key_symbols.h"
#include "threads/palette.h"

namespace {

bool IsPaletteType(const char type[16]) {
    char t[17] = {};
    std::memcpy(t, type, 16);
    return std::strcmp(t, kPaletteFileType) == 0;
}

// Closes the file on every way out.
struct FileCloser {
    HFILE f;
    ~FileCloser() {
        if (f != HFILE_ERROR) _lclose(f);
    }
};

// Version 2 knew the old symbol numbers and no stitch styles.
void UpgradeEntries2to3(std::vector<KEYENTRY3>& entries) {
    for (KEYENTRY3& e : entries) {
        e.wSym = static_cast<std::uint16_t>(ConvertOldSymbolNumber(e.wSym));
        e.cStitchStyle = 0;
    }
}

int ReadEntries(HFILE f, std::uint64_t fileSize, double version, MEMPAL* pal) {
    std::uint16_t count = 0;
    if (_llseek(f, kPaletteCountOffset, 0) != static_cast<long long>(kPaletteCountOffset) ||
        lRead(f, &count, sizeof count) != sizeof count)
        return kReadBadCount;
    const bool v1 = version < 2.0;
    const std::uint64_t entryBytes = v1 ? kPaletteEntryBytes1 : sizeof(KEYENTRY3);
    if (std::uint64_t{count} * entryBytes > fileSize - kPaletteEntriesOffset) return kReadShort;
    // The 25-byte entries of version 1 have no conversion here.
    if (v1) return kReadNoMemory;
    std::vector<KEYENTRY3> entries;
    try {
        entries.resize(count);
    } catch (const std::bad_alloc&) {
        return kReadNoMemory;
    }
    if (count && lRead(f, entries.data(), count * sizeof(KEYENTRY3)) != count * sizeof(KEYENTRY3))
        return kReadShort;
    if (version < 3.0) UpgradeEntries2to3(entries);
    if (!AllocMemPal(pal, count)) return kReadNoMemory;
    GlobalLockGuard<KEYENTRY> out(pal->hPal);
    for (std::size_t i = 0; i < count; ++i) CopyKeyEntry32bitfrom3(&out[i], &entries[i]);
    return kReadOk;
}

} // namespace

int twReadPltFile(const std::string& path, MEMPAL* pal) {
    *pal = MEMPAL{};
    if (!FileExist(path)) return kReadNoPaletteFile;
    FileCloser file{_lopen(path, OF_READ)};
    if (file.f == HFILE_ERROR) return kReadCannotOpen;
    const long long size = _llseek(file.f, 0, 2);
    if (size < 0) return kReadCannotOpen;

    FILEHEADER fh{};
    if (_llseek(file.f, 0, 0) != 0 || lRead(file.f, &fh, sizeof fh) != sizeof fh ||
        !IsChartMaker(fh.szMaker) || !IsPaletteType(fh.szType))
        return kReadNotChart;
    double version = 0;
    int status = kReadNotChart;
    // The maker is ours, so no version means a version text below 1.0 or without digits.
    if (!GetChartFileVersion(file.f, &version, &status)) return kReadOldPalette;
    if (status == kReadIncompatible) return kReadIncompatible;
    if (version >= 4.0) {
        // A later format that still calls itself readable: nothing of it is understood.
        return AllocMemPal(pal, 0) ? kReadOk : kReadNoMemory;
    }
    int result = ReadEntries(file.f, static_cast<std::uint64_t>(size), version, pal);
    if (result != kReadOk) twFreeMemPal(pal);
    return result;
}

unsigned PltReadResultMessageId(int code) {
    if (code == kReadShort) return IDS_PALETTE_TOO_SHORT;
    return ReadResultMessageId(code);
}

void twMsgPltReadError(HWND owner, int code, const std::string& path) {
    if (unsigned id = PltReadResultMessageId(code)) twFileErrorMessage(owner, path, id);
}

int WritePlt(HWND owner, const TWCHEADER* h, const std::string& path) {
    if (!h || path.empty()) return 0;
    const int n = GetKeyCount(h);
    std::vector<std::uint8_t> bytes;
    try {
        bytes.resize(kPaletteEntriesOffset + std::size_t(n) * sizeof(KEYENTRY3));
    } catch (const std::bad_alloc&) {
        twMessageBoxNum(owner, IDS_NO_MEMORY, MB_OK | MB_ICONWARNING);
        return 0;
    }
    FILEHEADER fh{};
    std::strncpy(fh.szMaker, kChartMaker, sizeof fh.szMaker);
    std::strncpy(fh.szVersion, kChartVersionText, sizeof fh.szVersion);
    std::strncpy(fh.szType, kPaletteFileType, sizeof fh.szType);
    fh.wFullCompat = kPaletteCompat;
    fh.wPartialCompat = kPaletteCompat;
    std::memcpy(bytes.data(), &fh, sizeof fh);
    const std::uint16_t count = static_cast<std::uint16_t>(n);
    std::memcpy(bytes.data() + kPaletteCountOffset, &count, sizeof count);
    if (n) {
        GlobalLockGuard<const KEYENTRY> key(h->hKey);
        for (int i = 0; i < n; ++i) {
            KEYENTRY3 e;
            CopyKeyEntry3from32bit(&e, &key[std::size_t(i)]);
            std::memcpy(bytes.data() + kPaletteEntriesOffset + std::size_t(i) * sizeof e, &e, sizeof e);
        }
    }
    Ui().SetWaitCursor(true);
    const bool ok = SafeWriteFile(owner, path, bytes.data(), bytes.size());
    Ui().SetWaitCursor(false);
    return ok ? 1 : 0;
}

std::string ProposePltFileName(const std::string& chartPath) {
    if (chartPath.empty() || IsUntitledFileName(chartPath)) return {};
    return GetBackupFileName(chartPath, ".plt");
}

int WritePltFile(HWND owner, const TWCHEADER* h, const std::string& chartPath) {
    if (!h) return 0;
    std::string chosen;
    if (!Ui().ChooseFile(owner, true, "Save Palette", kPaletteFilter, ProposePltFileName(chartPath), chosen))
        return 0;
    if (PathFileName(chosen).find('.') == std::string::npos) chosen += ".plt";
    return WritePlt(owner, h, chosen);
}

std::string GetDefaultPltPath() {
    std::string user = twConfigPath(kDefaultPltName);
    if (FileExist(user)) return user;
    const std::string dataDir = twGetDataDir();
    if (dataDir.empty()) return {};
    std::string shipped = PathJoin(dataDir, kDefaultPltName);
    return FileExist(shipped) ? shipped : std::string();
}
