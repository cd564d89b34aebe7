// Thread ranges: a CSV table "catno,name,red,green,blue" (with that header line) becomes the range
// of one brand and type, in table order: the 52-byte range header, 12 bytes a thread, and two
// blank threads at the end.  threads FILE BRAND TYPE [RESOURCE_NAME]
#include <cstring>
#include <set>
#include <sstream>

#include "mqrc/kinds.h"
#include "platform/paths.h"

namespace {
std::vector<std::string> SplitCsv(const std::string& line) {
    std::vector<std::string> cells;
    std::stringstream s(line);
    for (std::string cell; std::getline(s, cell, ',');) cells.push_back(cell);
    if (!line.empty() && line.back() == ',') cells.emplace_back();
    return cells;
}
bool ParseByte(const std::string& s, std::uint8_t* v) {
    if (s.empty() || s.size() > 3) return false;
    int n = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return false;
        n = n * 10 + (c - '0');
    }
    if (n > 255) return false;
    *v = static_cast<std::uint8_t>(n);
    return true;
}
} // namespace

bool CompileThreads(const CompileContext& ctx, mqr::ArchiveWriter& out, std::string& error) {
    if (ctx.args.size() != 3 && ctx.args.size() != 4) {
        error = "threads needs FILE BRAND TYPE [RESOURCE_NAME]";
        return false;
    }
    int brand = std::atoi(ctx.args[1].c_str()), type = std::atoi(ctx.args[2].c_str());
    if (brand < 1 || brand > 255 || type < 1 || type > 255) {
        error = "brand and type are 1 to 255";
        return false;
    }
    std::vector<std::string> lines;
    if (!ReadLines(PathJoin(ctx.sourceDir, ctx.args[0]), lines) || lines.empty()) {
        error = "cannot read " + ctx.args[0];
        return false;
    }
    if (lines[0] != "catno,name,red,green,blue") {
        error = ctx.args[0] + ": the first line must be catno,name,red,green,blue";
        return false;
    }
    std::vector<std::uint8_t> range(52, 0);
    std::memcpy(range.data(), "BrindleWorksLtd", 15);
    std::memcpy(range.data() + 16, "Version  3.11", 13);
    std::memcpy(range.data() + 32, "LIB File", 8);
    range[48] = 200;
    range[50] = 200;
    std::set<std::string> seen;
    for (std::size_t n = 1; n < lines.size(); ++n) {
        if (lines[n].empty()) continue;
        std::vector<std::string> c = SplitCsv(lines[n]);
        std::string at = ctx.args[0] + ":" + std::to_string(n + 1) + ": ";
        std::uint8_t rgb[3];
        if (c.size() != 5 || !ParseByte(c[2], &rgb[0]) || !ParseByte(c[3], &rgb[1]) ||
            !ParseByte(c[4], &rgb[2])) {
            error = at + "expected catno,name,red,green,blue with colours 0 to 255";
            return false;
        }
        if (c[0].empty() || c[0].size() > 8) {
            error = at + "a catalogue number has 1 to 8 characters";
            return false;
        }
        if (!seen.insert(c[0]).second) {
            error = at + "catalogue number " + c[0] + " appears twice";
            return false;
        }
        std::uint8_t entry[12] = {};
        std::memcpy(entry, c[0].data(), c[0].size());
        std::memcpy(entry + 8, rgb, 3);
        range.insert(range.end(), entry, entry + 12);
    }
    range.resize(range.size() + 24, 0);
    std::string name = ctx.args.size() == 4 ? ctx.args[3] : mqr::Id(static_cast<unsigned>(brand));
    if (!out.Add(mqr::Id(1000 + static_cast<unsigned>(type)), name, std::move(range))) {
        error = "the range of brand " + ctx.args[1] + " type " + ctx.args[2] + " is given twice";
        return false;
    }
    return true;
}
