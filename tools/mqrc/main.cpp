// mqrc: compiles the resource libraries listed in the manifests.
//   mqrc MANIFEST_DIR SOURCE_DIR OUTPUT_DIR
// Every "*.txt" file of MANIFEST_DIR, in name order, holds lines LIBRARY KIND ARGUMENTS...; '#'
// starts a comment. Every library named gets a file, even when nothing is put into it.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "mqrc/kinds.h"
#include "platform/file.h"
#include "platform/paths.h"

bool ReadWholeFile(const std::string& path, std::vector<std::uint8_t>& bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

bool ReadLines(const std::string& path, std::vector<std::string>& lines) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return true;
}

bool CompileRaw(const CompileContext& ctx, mqr::ArchiveWriter& out, std::string& error) {
    if (ctx.args.size() != 3) {
        error = "raw needs TYPE NAME FILE";
        return false;
    }
    std::vector<std::uint8_t> bytes;
    if (!ReadWholeFile(PathJoin(ctx.sourceDir, ctx.args[2]), bytes)) {
        error = "cannot read " + ctx.args[2];
        return false;
    }
    if (!out.Add(ctx.args[0], ctx.args[1], std::move(bytes))) {
        error = "duplicate resource " + ctx.args[0] + " " + ctx.args[1];
        return false;
    }
    return true;
}

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: mqrc MANIFEST_DIR SOURCE_DIR OUTPUT_DIR\n");
        return 2;
    }
    const std::string manifestDir = argv[1], sourceDir = argv[2], outDir = argv[3];
    using Kind = bool (*)(const CompileContext&, mqr::ArchiveWriter&, std::string&);
    const std::map<std::string, Kind> kinds = {
        {"strings", CompileStrings},   {"threads", CompileThreads}, {"symbols", CompileSymbols},
        {"textures", CompileTextures}, {"cmyk", CompileCmyk},       {"bitmap", CompileBitmap},
        {"raw", CompileRaw},
    };
    std::vector<std::filesystem::path> manifests;
    std::error_code ec;
    for (auto& e : std::filesystem::directory_iterator(manifestDir, ec))
        if (e.path().extension() == ".txt") manifests.push_back(e.path());
    if (ec || manifests.empty()) {
        std::fprintf(stderr, "mqrc: no manifests in %s\n", manifestDir.c_str());
        return 1;
    }
    std::sort(manifests.begin(), manifests.end());
    std::map<std::string, mqr::ArchiveWriter> libs;
    for (const auto& path : manifests) {
        const std::string manifest = path.string();
        std::vector<std::string> lines;
        if (!ReadLines(manifest, lines)) {
            std::fprintf(stderr, "mqrc: cannot read %s\n", manifest.c_str());
            return 1;
        }
        int lineNo = 0;
        for (const std::string& raw : lines) {
            ++lineNo;
            std::string line = raw.substr(0, raw.find('#'));
            std::istringstream words(line);
            std::string lib, kind;
            if (!(words >> lib)) continue;
            CompileContext ctx{sourceDir, {}};
            words >> kind;
            for (std::string a; words >> a;) ctx.args.push_back(a);
            mqr::ArchiveWriter& out = libs[lib];
            if (kind.empty() || kind == "library") continue;
            auto it = kinds.find(kind);
            std::string error;
            if (it == kinds.end())
                error = "unknown kind " + kind;
            else if (!it->second(ctx, out, error) && error.empty())
                error = "failed";
            if (!error.empty()) {
                std::fprintf(stderr, "%s:%d: %s\n", manifest.c_str(), lineNo, error.c_str());
                return 1;
            }
        }
    }
    for (const auto& [name, writer] : libs) {
        std::vector<std::uint8_t> bytes = writer.Bytes();
        std::string path = PathJoin(outDir, name + ".mqr");
        if (!SafeWriteFile(nullptr, path, bytes.data(), bytes.size(), false)) {
            std::fprintf(stderr, "mqrc: cannot write %s\n", path.c_str());
            return 1;
        }
        std::printf("mqrc: %s: %zu resources, %zu bytes\n", path.c_str(), writer.Count(), bytes.size());
    }
    return 0;
}
