// Small file routines used everywhere, and the one safe way to write a file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/memory.h"
#include "platform/string_ids.h"
#include "platform/ui.h"

using HFILE = int;
constexpr HFILE HFILE_ERROR = -1;

constexpr int OF_READ = 0;
constexpr int OF_WRITE = 1;
constexpr int OF_READWRITE = 2;

// Opens a regular file (a directory or device is refused).
HFILE _lopen(const std::string& path, int mode);
HFILE _lcreat(const std::string& path);
int _lclose(HFILE f);
// origin: 0 start, 1 current, 2 end. Returns the new position or -1.
long long _llseek(HFILE f, long long offset, int origin);

// Writes in pieces of at most 32 767 bytes until all is written or a write fails; returns the
// number of bytes written.
std::size_t lWrite(HFILE f, const void* data, std::size_t length);
// Reads in pieces of at most 65 534 bytes until done, end of file, or an error; returns bytes read.
std::size_t lRead(HFILE f, void* buffer, std::size_t length);

// Reads a whole file into a new block of size + 1 bytes, zero-terminated. Returns the file size;
// 0 for an empty or unreadable file (with the cannot-open message when `report` is set).
std::size_t FileToMem(bool report, const std::string& path, HGLOBAL* out);

bool FileExist(const std::string& path);
bool DirExist(const std::string& path);
// Size in bytes; 0 when the path is empty or cannot be opened.
std::uint64_t twGetFileSize(const std::string& path);

// Writes a file so that the old one survives any failure: the bytes go to a temporary file in the
// same directory, which is flushed to disk and renamed over the target only when all is written.
class SafeFile {
public:
    SafeFile() = default;
    ~SafeFile();
    SafeFile(const SafeFile&) = delete;
    SafeFile& operator=(const SafeFile&) = delete;

    // Creates the temporary file; false (with errno kept) when that is not possible.
    bool Open(const std::string& path);
    HFILE handle() const { return fd_; }
    // Writes everything or records the failure.
    bool Write(const void* data, std::size_t length);
    long long Position() const;
    bool Failed() const { return failed_; }
    // Flushes, closes and renames over the target. False when anything failed; the target is then
    // unchanged and the temporary file removed.
    bool Commit();
    // Gives up: removes the temporary file.
    void Abort();
    const std::string& path() const { return path_; }
    int error() const { return error_; }

private:
    void Fail();
    std::string path_;
    std::string temp_;
    HFILE fd_ = HFILE_ERROR;
    bool failed_ = false;
    int error_ = 0;
};

// Writes `bytes` to `path` through SafeFile. When `owner` is given, a failure is reported with the
// matching file-error message and the path.
bool SafeWriteFile(HWND owner, const std::string& path, const void* bytes, std::size_t length,
                   bool report = true);
// The file-error message for a failed SafeFile (cannot create, or cannot write completely).
void ReportSafeFileError(HWND owner, const SafeFile& file, bool created);
