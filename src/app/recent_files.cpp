/*
 * Keeps the recent-file list as a fixed-size file: ReadRecentFiles turns records into paths, Tidy
 * drops empties and repeats, and UpdateLogFile puts a path first and rewrites the whole file. The
 * menu helpers double and halve ampersands so paths show literally.
 */
#include "app/recent_files.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "chart/chartfile.h"
#include "chart/current.h"
#include "platform/file.h"
#include "platform/paths.h"

namespace {

FILEHEADER RecallHeader() {
    FILEHEADER fh{};
    std::memcpy(fh.szMaker, kChartMaker, std::strlen(kChartMaker));
    std::memcpy(fh.szVersion, kChartVersionText, std::strlen(kChartVersionText));
    std::memcpy(fh.szType, kRecallFileType, std::strlen(kRecallFileType));
    fh.wFullCompat = 300;
    fh.wPartialCompat = 300;
    return fh;
}
// Records start at kRecallHeaderBytes, so the header must fill exactly that many bytes.
static_assert(sizeof(FILEHEADER) == kRecallHeaderBytes);

bool HasControlCharacters(const std::string& s) {
    return std::any_of(s.begin(), s.end(), [](char c) {
        auto u = static_cast<unsigned char>(c);
        return u < 0x20 || u == 0x7F;
    });
}

// A path a record can hold and the menu can show.
bool IsRecordablePath(const std::string& path) {
    // Length must stay below the record size so at least one zero byte remains as terminator.
    return !path.empty() && path.size() < kRecallRecordBytes && !HasControlCharacters(path);
}

// One record as a path; empty when it holds none.
std::string RecordPath(const char* record) {
    // strnlen stops at the record's end, so an unterminated record never reads into the next one.
    const std::size_t length = strnlen(record, kRecallRecordBytes);
    // Without a terminator the record was cut or is not ours.
    if (length == kRecallRecordBytes) return {};
    std::string path(record, length);
    if (!IsRecordablePath(path)) return {};
    // A name without '/' is completed in the Charts folder; since writing stores the completed
    // path, the next write records the full path.
    if (path.find('/') == std::string::npos) path = RecentBareNamePath(path);
    return path;
}

// Each path once, in order, empty places last.
RecentList Tidy(const std::vector<std::string>& paths) {
    RecentList list;
    std::size_t n = 0;
    for (const std::string& p : paths) {
        // Example: {"a","","b","a","c","d","e","f"} gives a, b, c, d, e; "f" does not fit.
        if (n == kRecentCount) break;
        if (p.empty() || std::find(list.begin(), list.begin() + n, p) != list.begin() + n) continue;
        list[n++] = p;
    }
    return list;
}

} // namespace

std::string RecentBareNamePath(const std::string& name) {
    return PathJoin(PathJoin(twGetConfigDir(), "Charts"), name);
}

bool ReadRecentFiles(RecentList* list) {
    *list = RecentList{};
    HFILE f = _lopen(twConfigPath(kRecallFile), OF_READ);
    if (f == HFILE_ERROR) return false;
    double version = 0;
    int status = 0;
    std::vector<char> bytes(kRecallFileBytes, 0);
    const bool ok = GetChartFileVersion(f, &version, &status) && status == kReadOk &&
                    lRead(f, bytes.data(), bytes.size()) == bytes.size();
    _lclose(f);
    if (!ok) return false;
    FILEHEADER fh;
    std::memcpy(&fh, bytes.data(), sizeof fh);
    // The type must match exactly: same length and same bytes, so a longer type starting with "LOG
    // File" is refused.
    if (strnlen(fh.szType, sizeof fh.szType) != std::strlen(kRecallFileType) ||
        std::memcmp(fh.szType, kRecallFileType, std::strlen(kRecallFileType)) != 0)
        return false;
    std::vector<std::string> paths;
    for (std::size_t i = 0; i < kRecentCount; ++i)
        paths.push_back(RecordPath(bytes.data() + kRecallHeaderBytes + i * kRecallRecordBytes));
    *list = Tidy(paths);
    return true;
}

int UpdateLogFile(HWND owner, const std::string& path) {
    if (IsUntitledFileName(path) || !IsRecordablePath(path)) return 0;
    RecentList old;
    // A failed read leaves an empty list, so a missing or damaged file is simply replaced.
    ReadRecentFiles(&old);
    // The new path goes first; Tidy then drops its older copy and anything beyond five.
    std::vector<std::string> paths{path};
    paths.insert(paths.end(), old.begin(), old.end());
    const RecentList list = Tidy(paths);

    std::vector<char> bytes(kRecallFileBytes, 0);
    const FILEHEADER fh = RecallHeader();
    std::memcpy(bytes.data(), &fh, sizeof fh);
    // The buffer is zero-filled and every path is shorter than a record, so each record stays
    // terminated and padded; empty places stay all zero.
    for (std::size_t i = 0; i < kRecentCount; ++i)
        std::memcpy(bytes.data() + kRecallHeaderBytes + i * kRecallRecordBytes, list[i].data(),
                    list[i].size());
    // Errors are shown only when an owner window is given.
    return SafeWriteFile(owner, twConfigPath(kRecallFile), bytes.data(), bytes.size(), owner != nullptr) ? 1
                                                                                                         : 0;
}

std::string RecentMenuText(const std::string& path) {
    std::string text;
    text.reserve(path.size());
    for (char c : path) {
        text += c;
        // Example: "A&B" becomes "A&&B".
        if (c == '&') text += '&';
    }
    return text;
}

std::string RecallPathFromMenuText(const std::string& text) {
    std::string path;
    path.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        path += text[i];
        // Example: "A&&B" gives "A&B"; a single '&' is kept as it is.
        if (text[i] == '&' && i + 1 < text.size() && text[i + 1] == '&') ++i;
    }
    return path;
}

RecentList twUpdateLogMenu() {
    RecentList list;
    ReadRecentFiles(&list);
    for (std::string& s : list) s = RecentMenuText(s);
    return list;
}
