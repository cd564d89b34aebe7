#include "resources/archive.h"

#include <cctype>
#include <cstring>

#include "platform/file.h"

namespace mqr {

namespace {

// An archive larger than this is not one of ours.
constexpr std::uint64_t kMaxArchiveBytes = 256u << 20;

std::uint32_t Read32(const std::uint8_t* p) {
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
           std::uint32_t(p[3]) << 24;
}
std::uint16_t Read16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}
void Put32(std::vector<std::uint8_t>& b, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
void Put16(std::vector<std::uint8_t>& b, std::uint16_t v) {
    b.push_back(static_cast<std::uint8_t>(v));
    b.push_back(static_cast<std::uint8_t>(v >> 8));
}
bool Printable(std::string_view s) {
    for (char c : s)
        if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) > 0x7E) return false;
    return !s.empty();
}

} // namespace

std::string Id(unsigned number) {
    std::string id = std::to_string(number);
    id.insert(id.begin(), '#'); // not "#" + ...: GCC 12 warns falsely (-Wrestrict) on that at -O3
    return id;
}

std::string Canonical(std::string_view id) {
    std::string s(id);
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

const char* OpenErrorText(OpenError e) {
    switch (e) {
    case OpenError::None:
        return "no error";
    case OpenError::Missing:
        return "the file does not exist";
    case OpenError::Unreadable:
        return "the file cannot be read";
    case OpenError::NotArchive:
        return "the file is not a resource library";
    case OpenError::Version:
        return "the resource library is of a newer format";
    case OpenError::Truncated:
        return "the resource library is cut short";
    case OpenError::BadEntry:
        return "the resource library's directory is damaged";
    case OpenError::Duplicate:
        return "the resource library names one resource twice";
    }
    return "unknown error";
}

bool Archive::Fail(OpenError e) {
    error_ = e;
    open_ = false;
    bytes_.clear();
    index_.clear();
    return false;
}

bool Archive::Open(const std::string& path) {
    path_ = path;
    if (!FileExist(path)) return Fail(OpenError::Missing);
    std::uint64_t size = twGetFileSize(path);
    if (size > kMaxArchiveBytes) return Fail(OpenError::NotArchive);
    HFILE f = _lopen(path, OF_READ);
    if (f == HFILE_ERROR) return Fail(OpenError::Unreadable);
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    std::size_t got = lRead(f, bytes.data(), bytes.size());
    _lclose(f);
    if (got != bytes.size()) return Fail(OpenError::Unreadable);
    return Load(std::move(bytes));
}

bool Archive::Load(std::vector<std::uint8_t> bytes) {
    bytes_ = std::move(bytes);
    index_.clear();
    const std::uint64_t n = bytes_.size();
    if (n < kHeaderBytes || std::memcmp(bytes_.data(), kMagic, 4) != 0) return Fail(OpenError::NotArchive);
    if (Read32(&bytes_[4]) != kVersion) return Fail(OpenError::Version);
    const std::uint32_t count = Read32(&bytes_[8]);
    std::uint64_t pos = Read32(&bytes_[12]);
    if (pos < kHeaderBytes || pos > n) return Fail(OpenError::Truncated);
    // Every entry takes at least 14 bytes of directory: a count the file cannot hold is refused
    // before anything is built from it.
    if (count > (n - pos) / 14) return Fail(OpenError::Truncated);
    for (std::uint32_t i = 0; i < count; ++i) {
        std::string ids[2];
        for (std::string& id : ids) {
            if (pos + 2 > n) return Fail(OpenError::Truncated);
            std::uint16_t len = Read16(&bytes_[pos]);
            pos += 2;
            if (pos + len > n) return Fail(OpenError::Truncated);
            id.assign(reinterpret_cast<const char*>(&bytes_[pos]), len);
            pos += len;
            if (!Printable(id)) return Fail(OpenError::BadEntry);
        }
        if (pos + 8 > n) return Fail(OpenError::Truncated);
        Span span{Read32(&bytes_[pos]), Read32(&bytes_[pos + 4])};
        pos += 8;
        if (span.offset < kHeaderBytes || std::uint64_t{span.offset} + span.size > n)
            return Fail(OpenError::BadEntry);
        auto key = std::make_pair(Canonical(ids[0]), Canonical(ids[1]));
        if (!index_.emplace(key, span).second) return Fail(OpenError::Duplicate);
    }
    error_ = OpenError::None;
    open_ = true;
    return true;
}

const std::uint8_t* Archive::Find(std::string_view type, std::string_view name, std::size_t* size) const {
    if (size) *size = 0;
    if (!open_) return nullptr;
    auto it = index_.find({Canonical(type), Canonical(name)});
    if (it == index_.end()) return nullptr;
    if (size) *size = it->second.size;
    return bytes_.data() + it->second.offset;
}

bool Archive::Has(std::string_view type, std::string_view name) const {
    return open_ && index_.count({Canonical(type), Canonical(name)}) != 0;
}

std::vector<std::pair<std::string, std::string>> Archive::Entries() const {
    std::vector<std::pair<std::string, std::string>> out;
    for (const auto& [key, span] : index_) out.push_back(key);
    return out;
}

bool ArchiveWriter::Add(std::string_view type, std::string_view name, std::vector<std::uint8_t> data) {
    return entries_.emplace(std::make_pair(Canonical(type), Canonical(name)), std::move(data)).second;
}

std::vector<std::uint8_t> ArchiveWriter::Bytes() const {
    std::vector<std::uint8_t> out(kHeaderBytes, 0);
    std::memcpy(out.data(), kMagic, 4);
    std::vector<std::pair<std::uint32_t, std::uint32_t>> spans;
    for (const auto& [key, data] : entries_) {
        spans.emplace_back(static_cast<std::uint32_t>(out.size()), static_cast<std::uint32_t>(data.size()));
        out.insert(out.end(), data.begin(), data.end());
    }
    std::uint32_t dir = static_cast<std::uint32_t>(out.size());
    std::size_t i = 0;
    for (const auto& [key, data] : entries_) {
        for (const std::string* id : {&key.first, &key.second}) {
            Put16(out, static_cast<std::uint16_t>(id->size()));
            out.insert(out.end(), id->begin(), id->end());
        }
        Put32(out, spans[i].first);
        Put32(out, spans[i].second);
        ++i;
    }
    std::vector<std::uint8_t> head;
    Put32(head, kVersion);
    Put32(head, static_cast<std::uint32_t>(entries_.size()));
    Put32(head, dir);
    std::memcpy(out.data() + 4, head.data(), 12);
    return out;
}

} // namespace mqr
