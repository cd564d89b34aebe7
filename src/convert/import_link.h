// Reading and writing the rectangles of an import link; shared by the import and sampling code.
#pragma once

#include "chart/items.h"
#include "chart/records.h"

namespace importlink {

// The parts of a link the mapping needs, copied out so no block stays locked.
struct LinkGeom {
    BORD pos;
    BORD view;
    HGLOBAL bitmap;
};

// The rectangles sit unaligned in the packed link, so they are copied, never pointed at.
BORD LinkRect(const IMPORTLINK& link, bool view);
void SetLinkRect(IMPORTLINK& link, bool view, const BORD& b);
// False for an import number the chart does not have.
bool GetLinkGeom(const TWCHEADER* h, int n, LinkGeom* out);

} // namespace importlink
