/*
 * Keeps one small record file per running process in a shared folder under the configuration
 * directory, and reads them all back to count instances and to find charts held elsewhere. Until
 * RegisterInstance has written the file, SetInstanceChartPath only remembers the path. Each scan
 * through LiveRecords also deletes files whose process has ended or whose id now belongs to a
 * later process. Paths are normalised both before storing and before comparing, so two spellings
 * of one file match.
 */
#include "qt/instances.h"

#include <cerrno>
#include <csignal>
#include <fstream>
#include <sstream>
#include <unistd.h>

#include <filesystem>
#include <vector>

#include "platform/file.h"
#include "platform/paths.h"

namespace {

namespace fs = std::filesystem;

// At most this many bytes of a record are read, and anything after them is ignored.
constexpr std::size_t kMaxRecordBytes = 8192;

// One parsed record: pid from the file name, start time from the first line, chart path from the
// rest.
struct Record {
    long pid = 0;
    std::string start;
    std::string path;
};

// True only while this process's own file has been written; it decides whether that file is
// rewritten, removed and counted as self.
bool g_registered = false;
std::string g_chartPath;

std::string Folder() {
    return PathJoin(twGetConfigDir(), kInstancesFolder);
}

std::string OwnFile() {
    return PathJoin(Folder(), std::to_string(static_cast<long>(::getpid())));
}

// Field 22 of /proc/<pid>/stat (the start time in clock ticks): with the process id it names one
// process for good. "" where it cannot be read.
std::string StartTimeOf(long pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!in || !std::getline(in, line)) return {};
    // The command name in brackets may hold blanks; the fields after it are counted from field 3.
    const std::size_t close = line.rfind(')');
    if (close == std::string::npos) return {};
    std::istringstream fields(line.substr(close + 1));
    std::string field;
    // Reads fields 3 to 22 in turn, so `field` ends up holding field 22; running out of fields
    // earlier gives "".
    for (int i = 3; i <= 22; ++i)
        if (!(fields >> field)) return {};
    return field;
}

bool ParsePid(const std::string& name, long* pid) {
    // At most nine digits keeps v below 10^9, so it cannot overflow a long; names such as "0" or
    // "12a" are rejected.
    if (name.empty() || name.size() > 9) return false;
    long v = 0;
    for (char c : name) {
        if (c < '0' || c > '9') return false;
        v = v * 10 + (c - '0');
    }
    if (v <= 0) return false;
    *pid = v;
    return true;
}

bool ReadRecord(const fs::path& file, Record* r) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return false;
    std::string bytes(kMaxRecordBytes, '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    const std::size_t nl = bytes.find('\n');
    // Example: "123456\na/b.chart" gives start "123456" and path "a/b.chart"; with no newline the
    // whole text is the start and the path is empty.
    r->start = bytes.substr(0, nl);
    r->path = nl == std::string::npos ? std::string() : bytes.substr(nl + 1);
    return true;
}

bool IsAlive(const Record& r) {
    // Signal 0 only tests whether the process exists; EPERM means it exists under another user, so
    // only other failures count as dead.
    if (::kill(static_cast<pid_t>(r.pid), 0) != 0 && errno != EPERM) return false;
    const std::string now = StartTimeOf(r.pid);
    // An unknown start time on either side counts as alive; otherwise a different start time means
    // the id was reused.
    return r.start.empty() || now.empty() || now == r.start;
}

// The records of live instances; files of dead ones are removed on the way.
std::vector<Record> LiveRecords() {
    std::vector<Record> live;
    std::error_code ec;
    fs::directory_iterator it(Folder(), ec);
    if (ec) return live;
    for (const fs::directory_entry& e : it) {
        Record r;
        // Files whose names are not process ids are skipped and never deleted.
        if (!ParsePid(e.path().filename().string(), &r.pid)) continue;
        if (!ReadRecord(e.path(), &r)) continue;
        if (IsAlive(r)) {
            live.push_back(std::move(r));
        } else {
            std::error_code ignored;
            fs::remove(e.path(), ignored);
        }
    }
    return live;
}

bool WriteOwn() {
    std::error_code ec;
    fs::create_directories(Folder(), ec);
    const std::string bytes = StartTimeOf(static_cast<long>(::getpid())) + "\n" + g_chartPath;
    return SafeWriteFile(nullptr, OwnFile(), bytes.data(), bytes.size(), false);
}

std::string Normalised(const std::string& path) {
    std::error_code ec;
    fs::path p = fs::weakly_canonical(fs::path(path), ec);
    // On failure the path is kept as given.
    return ec ? path : p.string();
}

} // namespace

bool RegisterInstance() {
    g_registered = WriteOwn();
    return g_registered;
}

void UnregisterInstance() {
    if (!g_registered) return;
    std::error_code ec;
    fs::remove(OwnFile(), ec);
    g_registered = false;
    g_chartPath.clear();
}

int CountRunningInstances() {
    const long self = static_cast<long>(::getpid());
    // Self counts once from the flag, and its own file is skipped in the loop.
    int n = g_registered ? 1 : 0;
    for (const Record& r : LiveRecords())
        if (r.pid != self) ++n;
    return n;
}

void SetInstanceChartPath(const std::string& path) {
    const std::string normalised = path.empty() ? std::string() : Normalised(path);
    // The file is rewritten only when the path changes, and only once registered.
    if (normalised == g_chartPath) return;
    g_chartPath = normalised;
    if (g_registered) WriteOwn();
}

bool IsChartOpenInOtherInstance(const std::string& path) {
    if (path.empty()) return false;
    const std::string want = Normalised(path);
    const long self = static_cast<long>(::getpid());
    for (const Record& r : LiveRecords())
        if (r.pid != self && !r.path.empty() && r.path == want) return true;
    return false;
}
