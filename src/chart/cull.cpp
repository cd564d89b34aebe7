#include "chart/cull.h"

#include "chart/document.h"
#include "chart/item_lists.h"
#include "chart/items.h"
#include "chart/stitches.h"

using namespace item_lists;

namespace {
constexpr std::uint16_t kImportLinkSize = sizeof(IMPORTLINK);
} // namespace

int twCullImports(TWCHEADER* h) {
    if (!h) return 0;
    return Cull(h, kImports, [](IMPORTLINK& link) {
        if (link.wSize != kImportLinkSize) {
            FreeImpLink(&link);
            return false;
        }
        link.szPath[sizeof(link.szPath) - 1] = '\0';
        return true;
    });
}

int twCullChart(TWCHEADER* h) {
    if (!h) return 0;
    int removed = twCullStitches(h);
    removed += twCullHalfStitches(h);
    removed += twCullExtraStitch(h);
    removed += twCullBackstitch(h);
    removed += twCullBorders(h);
    removed += twCullLabels(h);
    removed += twCullCenterMarks(h);
    removed += twCullText(h);
    removed += twCullImports(h);
    return removed;
}
