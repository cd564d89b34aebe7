#include "platform/file.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/messages.h"
#include "platform/paths.h"

HFILE _lopen(const std::string& path, int mode) {
    if (path.empty()) return HFILE_ERROR;
    int flags = mode == OF_WRITE ? O_WRONLY : mode == OF_READWRITE ? O_RDWR : O_RDONLY;
    int fd = ::open(path.c_str(), flags | O_CLOEXEC);
    if (fd < 0) return HFILE_ERROR;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        errno = EISDIR;
        return HFILE_ERROR;
    }
    return fd;
}

HFILE _lcreat(const std::string& path) {
    if (path.empty()) return HFILE_ERROR;
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    return fd < 0 ? HFILE_ERROR : fd;
}

int _lclose(HFILE f) {
    return f < 0 ? -1 : ::close(f);
}

long long _llseek(HFILE f, long long offset, int origin) {
    int whence = origin == 1 ? SEEK_CUR : origin == 2 ? SEEK_END : SEEK_SET;
    off_t r = ::lseek(f, static_cast<off_t>(offset), whence);
    return r < 0 ? -1 : static_cast<long long>(r);
}

std::size_t lWrite(HFILE f, const void* data, std::size_t length) {
    const auto* p = static_cast<const std::uint8_t*>(data);
    std::size_t done = 0;
    while (done < length) {
        std::size_t piece = std::min<std::size_t>(length - done, 32767);
        ssize_t n = ::write(f, p + done, piece);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
    }
    return done;
}

std::size_t lRead(HFILE f, void* buffer, std::size_t length) {
    auto* p = static_cast<std::uint8_t*>(buffer);
    std::size_t done = 0;
    while (done < length) {
        std::size_t piece = std::min<std::size_t>(length - done, 65534);
        ssize_t n = ::read(f, p + done, piece);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
    }
    return done;
}

std::size_t FileToMem(bool report, const std::string& path, HGLOBAL* out) {
    *out = 0;
    HFILE f = _lopen(path, OF_READ);
    long long size = f == HFILE_ERROR ? -1 : _llseek(f, 0, 2);
    HGLOBAL h = 0;
    if (size > 0 && static_cast<unsigned long long>(size) < kMaxBlockBytes && _llseek(f, 0, 0) == 0) {
        h = GlobalAlloc(GHND, static_cast<std::size_t>(size) + 1);
        bool complete = false;
        if (h) {
            GlobalLockGuard<> p(h);
            complete = lRead(f, p.get(), static_cast<std::size_t>(size)) == static_cast<std::size_t>(size);
        }
        if (!complete && h) h = GlobalFree(h);
    }
    if (f != HFILE_ERROR) _lclose(f);
    if (!h) {
        if (report) twFileMessageBoxNum(nullptr, IDS_FILE_CANNOT_OPEN, path, MB_OK | MB_ICONWARNING);
        return 0;
    }
    *out = h;
    return static_cast<std::size_t>(size);
}

bool FileExist(const std::string& path) {
    struct stat st {};
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

bool DirExist(const std::string& path) {
    struct stat st {};
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::uint64_t twGetFileSize(const std::string& path) {
    struct stat st {};
    if (path.empty() || ::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return 0;
    return static_cast<std::uint64_t>(st.st_size);
}

// ---- SafeFile --------------------------------------------------------------------------------

SafeFile::~SafeFile() {
    if (fd_ != HFILE_ERROR) Abort();
}

void SafeFile::Fail() {
    if (!failed_) error_ = errno ? errno : EIO;
    failed_ = true;
}

bool SafeFile::Open(const std::string& path) {
    path_ = path;
    failed_ = false;
    error_ = 0;
    if (path.empty()) {
        error_ = ENOENT;
        failed_ = true;
        return false;
    }
    struct stat target {};
    bool exists = ::stat(path.c_str(), &target) == 0;
    if (exists && S_ISDIR(target.st_mode)) {
        error_ = EISDIR;
        failed_ = true;
        return false;
    }
    temp_ = path + ".tmp-XXXXXX";
    std::string tmpl = temp_;
    int fd = ::mkstemp(tmpl.data());
    if (fd < 0) {
        Fail();
        temp_.clear();
        return false;
    }
    temp_ = tmpl;
    // The new file gets the old file's permissions, or the usual ones for a new file.
    mode_t mode;
    if (exists) {
        mode = target.st_mode & 07777;
    } else {
        mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    ::fchmod(fd, mode);
    fd_ = fd;
    return true;
}

bool SafeFile::Write(const void* data, std::size_t length) {
    if (fd_ == HFILE_ERROR || failed_) return false;
    errno = 0;
    if (lWrite(fd_, data, length) != length) {
        if (errno == 0) errno = ENOSPC;
        Fail();
        return false;
    }
    return true;
}

long long SafeFile::Position() const {
    return fd_ == HFILE_ERROR ? -1 : _llseek(fd_, 0, 1);
}

bool SafeFile::Commit() {
    if (fd_ == HFILE_ERROR) return false;
    if (!failed_ && ::fsync(fd_) != 0) Fail();
    if (::close(fd_) != 0 && !failed_) Fail();
    fd_ = HFILE_ERROR;
    if (!failed_ && ::rename(temp_.c_str(), path_.c_str()) != 0) Fail();
    if (failed_) {
        ::unlink(temp_.c_str());
        temp_.clear();
        return false;
    }
    temp_.clear();
    // Make the rename itself durable.
    int dir = ::open(PathDirName(path_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

void SafeFile::Abort() {
    if (fd_ != HFILE_ERROR) ::close(fd_);
    fd_ = HFILE_ERROR;
    if (!temp_.empty()) ::unlink(temp_.c_str());
    temp_.clear();
}

void ReportSafeFileError(HWND owner, const SafeFile& file, bool created) {
    std::string detail = file.error() ? std::string("\n\n") + std::strerror(file.error()) : std::string();
    unsigned id = created ? IDS_FILE_WRITE_FAILED : IDS_FILE_CANNOT_CREATE;
    twMessageBox(owner, twLoadStringNum(id) + "\n\n" + file.path() + detail, MB_OK | MB_ICONWARNING);
}

bool SafeWriteFile(HWND owner, const std::string& path, const void* bytes, std::size_t length, bool report) {
    SafeFile file;
    if (!file.Open(path)) {
        if (report) ReportSafeFileError(owner, file, false);
        return false;
    }
    file.Write(bytes, length);
    if (!file.Commit()) {
        if (report) ReportSafeFileError(owner, file, true);
        return false;
    }
    return true;
}
