// Resource archives (".mqr"): a directory of (type, name) → bytes, checked whole when opened.
//
// Layout (little-endian):
//   0   char[4]  "MQR1"
//   4   uint32   format version (1)
//   8   uint32   number of entries
//   12  uint32   offset of the directory
//   16  ...      entry data
//   directory: per entry uint16 type length, type bytes, uint16 name length, name bytes,
//              uint32 data offset, uint32 data size
// Identifiers are ASCII and compared without regard to case; a numeric identifier is written
// "#" followed by its decimal value ("#1001").
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace mqr {

constexpr char kMagic[4] = {'M', 'Q', 'R', '1'};
constexpr std::uint32_t kVersion = 1;
constexpr std::size_t kHeaderBytes = 16;

// "#1001" for a number.
std::string Id(unsigned number);
// Upper-cased form under which identifiers are compared.
std::string Canonical(std::string_view id);

// Why an archive was refused.
enum class OpenError { None, Missing, Unreadable, NotArchive, Version, Truncated, BadEntry, Duplicate };
const char* OpenErrorText(OpenError e);

class Archive {
public:
    // Reads and checks the whole file. On failure the archive is empty and error() says why.
    bool Open(const std::string& path);
    // Checks and adopts bytes already in memory (used by tests and fuzzing).
    bool Load(std::vector<std::uint8_t> bytes);
    bool IsOpen() const { return open_; }
    OpenError error() const { return error_; }
    const std::string& path() const { return path_; }

    // The bytes of a resource, or nullptr (size 0) when there is none.
    const std::uint8_t* Find(std::string_view type, std::string_view name, std::size_t* size) const;
    bool Has(std::string_view type, std::string_view name) const;
    std::size_t Count() const { return index_.size(); }
    // Every (type, name) pair, in canonical form.
    std::vector<std::pair<std::string, std::string>> Entries() const;

private:
    struct Span {
        std::uint32_t offset, size;
    };
    bool Fail(OpenError e);
    std::vector<std::uint8_t> bytes_;
    std::map<std::pair<std::string, std::string>, Span> index_;
    std::string path_;
    OpenError error_ = OpenError::None;
    bool open_ = false;
};

// Builds an archive (the resource compiler's half).
class ArchiveWriter {
public:
    // False when the (type, name) pair is already there.
    bool Add(std::string_view type, std::string_view name, std::vector<std::uint8_t> data);
    std::vector<std::uint8_t> Bytes() const;
    std::size_t Count() const { return entries_.size(); }

private:
    std::map<std::pair<std::string, std::string>, std::vector<std::uint8_t>> entries_;
};

} // namespace mqr
