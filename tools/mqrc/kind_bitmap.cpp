// A netpbm picture as a bitmap resource.  bitmap TYPE NAME FILE
#include "mqrc/kinds.h"
#include "platform/paths.h"
#include "resources/resbitmap.h"

bool CompileBitmap(const CompileContext& ctx, mqr::ArchiveWriter& out, std::string& error) {
    if (ctx.args.size() != 3) {
        error = "bitmap needs TYPE NAME FILE";
        return false;
    }
    std::vector<std::uint8_t> file;
    if (!ReadWholeFile(PathJoin(ctx.sourceDir, ctx.args[2]), file)) {
        error = "cannot read " + ctx.args[2];
        return false;
    }
    ResBitmap bmp;
    std::string why;
    if (!ParsePnm(file, &bmp, &why)) {
        error = ctx.args[2] + ": " + why;
        return false;
    }
    if (!out.Add(ctx.args[0], ctx.args[1], SerializeResBitmap(bmp))) {
        error = "duplicate resource " + ctx.args[1];
        return false;
    }
    return true;
}
