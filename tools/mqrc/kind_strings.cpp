// Strings: every "*.txt" file of a folder; lines "NUMBER TEXT" where TEXT may use \n, \r, \t and
// \\; blank lines and lines starting with '#' are skipped. A number may appear only once.
#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>

#include "mqrc/kinds.h"
#include "platform/paths.h"

namespace {
std::string Unescape(const std::string& s, bool* ok) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '\\') {
            out += s[i];
            continue;
        }
        if (++i >= s.size()) {
            *ok = false;
            return out;
        }
        switch (s[i]) {
        case 'n':
            out += '\n';
            break;
        case 'r':
            out += '\r';
            break;
        case 't':
            out += '\t';
            break;
        case '\\':
            out += '\\';
            break;
        default:
            *ok = false;
        }
    }
    return out;
}
} // namespace

bool CompileStrings(const CompileContext& ctx, mqr::ArchiveWriter& out, std::string& error) {
    if (ctx.args.size() != 1) {
        error = "strings needs a folder";
        return false;
    }
    namespace fs = std::filesystem;
    std::vector<fs::path> files;
    std::error_code ec;
    for (auto& e : fs::directory_iterator(PathJoin(ctx.sourceDir, ctx.args[0]), ec))
        if (e.path().extension() == ".txt") files.push_back(e.path());
    if (ec) {
        error = "cannot read folder " + ctx.args[0];
        return false;
    }
    std::sort(files.begin(), files.end());
    std::map<unsigned, std::string> where;
    for (const fs::path& file : files) {
        std::vector<std::string> lines;
        if (!ReadLines(file.string(), lines)) {
            error = "cannot read " + file.string();
            return false;
        }
        for (std::size_t n = 0; n < lines.size(); ++n) {
            const std::string& line = lines[n];
            std::string at = file.filename().string() + ":" + std::to_string(n + 1);
            std::size_t i = 0;
            while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i]))) ++i;
            if (i == line.size() || line[i] == '#') continue;
            unsigned long id = 0;
            std::size_t digits = 0;
            while (i < line.size() && std::isdigit(static_cast<unsigned char>(line[i])) && digits < 6) {
                id = id * 10 + (line[i++] - '0');
                ++digits;
            }
            if (!digits || i >= line.size() || !std::isspace(static_cast<unsigned char>(line[i]))) {
                error = at + ": expected a number, a blank and the text";
                return false;
            }
            while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i]))) ++i;
            bool ok = true;
            std::string text = Unescape(line.substr(i), &ok);
            if (!ok) {
                error = at + ": bad escape";
                return false;
            }
            if (text.size() > 255) {
                error = at + ": longer than 255 bytes";
                return false;
            }
            if (where.count(id)) {
                error = at + ": string " + std::to_string(id) + " already given at " + where[id];
                return false;
            }
            where[id] = at;
            out.Add("STRING", mqr::Id(static_cast<unsigned>(id)),
                    std::vector<std::uint8_t>(text.begin(), text.end()));
        }
    }
    return true;
}
