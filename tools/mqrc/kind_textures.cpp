// Simulation textures from a source list (resources/textures/README.md).  textures FILE
//
// FILE: "size N" once, before the textures, then lines NAME GENERATOR KEY=VALUE...; '#' starts a
// comment. The fabric generator makes NAME_0 … NAME_10, one texture per fabric slot. Every texture
// becomes an 8-bit BITMAP resource of N × N pixels.
#include <sstream>

#include "mqrc/kinds.h"
#include "mqrc/texture_gen.h"
#include "platform/paths.h"
#include "resources/library.h"
#include "resources/resbitmap.h"

namespace {

bool AddTexture(mqr::ArchiveWriter& out, const std::string& name, int size, std::vector<std::uint8_t> grey,
                std::string& error) {
    ResBitmap bmp;
    bmp.width = bmp.height = size;
    bmp.bits = 8;
    bmp.pixels = std::move(grey);
    if (!out.Add(kResBitmap, name, SerializeResBitmap(bmp))) {
        error = "duplicate texture " + name;
        return false;
    }
    return true;
}

bool ValidName(const std::string& name) {
    if (name.empty() || name.size() > 64) return false;
    for (char c : name)
        if (c <= ' ' || c > '~') return false;
    return true;
}

} // namespace

bool CompileTextures(const CompileContext& ctx, mqr::ArchiveWriter& out, std::string& error) {
    if (ctx.args.size() != 1) {
        error = "textures needs FILE";
        return false;
    }
    std::vector<std::string> lines;
    if (!ReadLines(PathJoin(ctx.sourceDir, ctx.args[0]), lines)) {
        error = "cannot read " + ctx.args[0];
        return false;
    }
    int size = 0;
    int lineNo = 0;
    for (const std::string& raw : lines) {
        ++lineNo;
        const std::string where = ctx.args[0] + ":" + std::to_string(lineNo) + ": ";
        std::istringstream words(raw.substr(0, raw.find('#')));
        std::string name, generator;
        if (!(words >> name)) continue;
        if (name == "size") {
            std::string extra;
            if (size != 0 || !(words >> size) || size < 4 || size > 1024 || (words >> extra)) {
                error = where + "one \"size N\" line, N from 4 to 1024";
                return false;
            }
            continue;
        }
        if (size == 0) {
            error = where + "\"size N\" must come first";
            return false;
        }
        if (!ValidName(name) || !(words >> generator)) {
            error = where + "expected NAME GENERATOR KEY=VALUE...";
            return false;
        }
        tex::Params params;
        for (std::string word; words >> word;) {
            const std::size_t eq = word.find('=');
            if (eq == std::string::npos || eq == 0 || eq + 1 == word.size() ||
                !params.emplace(word.substr(0, eq), word.substr(eq + 1)).second) {
                error = where + "bad parameter " + word;
                return false;
            }
        }
        const bool fabric = generator == "fabric";
        for (int slot = 0; slot < (fabric ? tex::kFabricSlots : 1); ++slot) {
            std::vector<std::uint8_t> grey;
            std::string why;
            if (!tex::RenderTexture(generator, params, size, slot, grey, why)) {
                error = where + why;
                return false;
            }
            const std::string resName = fabric ? name + "_" + std::to_string(slot) : name;
            if (!AddTexture(out, resName, size, std::move(grey), why)) {
                error = where + why;
                return false;
            }
        }
    }
    if (size == 0) {
        error = ctx.args[0] + ": no textures";
        return false;
    }
    return true;
}
