#include "platform/ini.h"

#include <cctype>
#include <climits>
#include <strings.h>
#include <unistd.h>
#include <vector>

#include "platform/file.h"
#include "platform/paths.h"

namespace {

// Settings files are small; anything past this size is not a settings file and is not read.
constexpr std::size_t kMaxIniBytes = 4u << 20;

std::string Trim(const std::string& s) {
    std::size_t b = 0, e = s.size();
    while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
    return s.substr(b, e - b);
}

bool SameName(const std::string& a, const std::string& b) {
    return a.size() == b.size() && ::strncasecmp(a.c_str(), b.c_str(), a.size()) == 0;
}

// Reads the lines of a settings file; `readable` is false when the file exists but cannot be read
// whole (too large, no permission), so that a write never replaces what it could not see.
std::vector<std::string> ReadLines(const std::string& path, bool* readable = nullptr) {
    std::vector<std::string> lines;
    if (readable) *readable = true;
    std::uint64_t bytes = twGetFileSize(path);
    if (bytes > kMaxIniBytes) {
        if (readable) *readable = false;
        return lines;
    }
    HGLOBAL h = 0;
    std::size_t size = FileToMem(false, path, &h);
    if (!h) {
        if (readable && (bytes > 0 || (FileExist(path) && ::access(path.c_str(), R_OK) != 0)))
            *readable = false;
        return lines;
    }
    {
        GlobalLockGuard<char> p(h);
        std::string cur;
        for (std::size_t i = 0; i < size; ++i) {
            char c = p[i];
            if (c == '\n') {
                if (!cur.empty() && cur.back() == '\r') cur.pop_back();
                lines.push_back(std::move(cur));
                cur.clear();
            } else if (c != '\0') {
                cur += c;
            }
        }
        if (!cur.empty()) {
            if (cur.back() == '\r') cur.pop_back();
            lines.push_back(std::move(cur));
        }
    }
    GlobalFree(h);
    return lines;
}

// "[name]" → name; otherwise nothing.
std::optional<std::string> SectionName(const std::string& line) {
    std::string t = Trim(line);
    if (t.size() < 2 || t.front() != '[') return std::nullopt;
    auto close = t.find(']');
    if (close == std::string::npos) return std::nullopt;
    return Trim(t.substr(1, close - 1));
}

// "key=value" → key; otherwise nothing. Comment lines (';') are not keys.
std::optional<std::string> KeyName(const std::string& line) {
    std::string t = Trim(line);
    if (t.empty() || t[0] == ';' || t[0] == '[') return std::nullopt;
    auto eq = t.find('=');
    if (eq == std::string::npos) return std::nullopt;
    return Trim(t.substr(0, eq));
}

std::string ValueOf(const std::string& line) {
    std::string v = Trim(line.substr(line.find('=') + 1));
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        v = v.substr(1, v.size() - 2);
    return v;
}

struct Where {
    long section = -1; // line index of the header
    long end = -1;     // one past the section's last line
    long key = -1;     // line index of the key
};

Where Locate(const std::vector<std::string>& lines, const std::string& section, const std::string& key) {
    Where w;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (auto name = SectionName(lines[i])) {
            if (w.section >= 0) {
                w.end = static_cast<long>(i);
                return w;
            }
            if (SameName(*name, section)) w.section = static_cast<long>(i);
            continue;
        }
        if (w.section >= 0 && w.key < 0 && !key.empty()) {
            if (auto k = KeyName(lines[i]); k && SameName(*k, key)) w.key = static_cast<long>(i);
        }
    }
    if (w.section >= 0) w.end = static_cast<long>(lines.size());
    return w;
}

} // namespace

std::optional<long> IniParseLong(const std::string& text) {
    std::size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    bool neg = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) neg = text[i++] == '-';
    if (i >= text.size() || !std::isdigit(static_cast<unsigned char>(text[i]))) return std::nullopt;
    long long v = 0;
    bool overflow = false;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) {
        int d = text[i] - '0';
        if (v > (LLONG_MAX - d) / 10)
            overflow = true;
        else
            v = v * 10 + d;
        ++i;
    }
    if (overflow) return neg ? LONG_MIN : LONG_MAX;
    if (neg) v = -v;
    if (v > LONG_MAX) v = LONG_MAX;
    if (v < LONG_MIN) v = LONG_MIN;
    return static_cast<long>(v);
}

std::optional<std::string> IniRead(const std::string& file, const std::string& section,
                                   const std::string& key) {
    auto lines = ReadLines(twConfigPath(file));
    Where w = Locate(lines, section, key);
    if (w.key < 0) return std::nullopt;
    return ValueOf(lines[static_cast<std::size_t>(w.key)]);
}

std::string GetPrivateProfileString(const std::string& section, const std::string& key,
                                    const std::string& def, const std::string& file) {
    auto v = IniRead(file, section, key);
    return v ? *v : def;
}

long GetPrivateProfileInt(const std::string& section, const std::string& key, long def,
                          const std::string& file) {
    auto v = IniRead(file, section, key);
    if (!v || v->empty()) return def;
    return IniParseLong(*v).value_or(0);
}

bool WritePrivateProfileString(const char* section, const char* key, const char* value,
                               const std::string& file) {
    if (!section) return false;
    std::string path = twConfigPath(file);
    bool readable = true;
    auto lines = ReadLines(path, &readable);
    if (!readable) return false;
    Where w = Locate(lines, section, key ? key : "");
    if (!key) {
        if (w.section < 0) return true;
        lines.erase(lines.begin() + w.section, lines.begin() + w.end);
    } else if (!value) {
        if (w.key < 0) return true;
        lines.erase(lines.begin() + w.key);
    } else {
        std::string line = std::string(key) + "=" + value;
        if (w.key >= 0) {
            lines[static_cast<std::size_t>(w.key)] = line;
        } else if (w.section >= 0) {
            // After the section's last non-blank line.
            long at = w.end;
            while (at > w.section + 1 && Trim(lines[static_cast<std::size_t>(at - 1)]).empty()) --at;
            lines.insert(lines.begin() + at, line);
        } else {
            if (!lines.empty() && !Trim(lines.back()).empty()) lines.emplace_back();
            lines.push_back(std::string("[") + section + "]");
            lines.push_back(line);
        }
    }
    std::string text;
    for (const auto& l : lines) {
        text += l;
        text += '\n';
    }
    return SafeWriteFile(nullptr, path, text.data(), text.size(), false);
}
