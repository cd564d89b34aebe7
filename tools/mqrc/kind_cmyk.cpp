// Separation tables computed from the press model (cmyk_model.h, resources/cmyk/README.md).
//   cmyk TYPE TABLE...
// TYPE is RGB_TO_SWOP or RGB_TO_EUROSCALE; each TABLE is a black-generation method's number
// (1 UCR, 2 light, 3 medium, 4 heavy, 5 maximum GCR) and becomes the resource "#TABLE".
#include "mqrc/cmyk_model.h"
#include "mqrc/kinds.h"

bool CompileCmyk(const CompileContext& ctx, mqr::ArchiveWriter& out, std::string& error) {
    if (ctx.args.size() < 2) {
        error = "cmyk needs TYPE TABLE...";
        return false;
    }
    cmyk::Press press;
    if (!cmyk::PressFromResourceType(ctx.args[0], &press)) {
        error = "cmyk: unknown table type " + ctx.args[0] + " (RGB_TO_SWOP or RGB_TO_EUROSCALE)";
        return false;
    }
    for (std::size_t i = 1; i < ctx.args.size(); ++i) {
        const std::string& arg = ctx.args[i];
        int number = 0;
        bool digits = !arg.empty() && arg.size() <= 5;
        for (char c : arg) {
            if (c < '0' || c > '9')
                digits = false;
            else
                number = number * 10 + (c - '0');
        }
        const cmyk::GcrMethod* method = digits ? cmyk::FindGcrMethod(number) : nullptr;
        if (!method) {
            error = "cmyk: no black-generation method numbered " + arg;
            return false;
        }
        if (!out.Add(cmyk::PressResourceType(press), mqr::Id(static_cast<unsigned>(number)),
                     cmyk::BuildSeparationTable(press, *method))) {
            error = "duplicate resource " + std::string(cmyk::PressResourceType(press)) + " " + arg;
            return false;
        }
    }
    return true;
}
