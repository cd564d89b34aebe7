// The random-fill mix as the desktop's mix dialog edits it: twenty rows of a key entry number and
// a percentage. The dialog shows and edits a RandomMix and calls these functions; on OK the mix
// is normalised and becomes the one the random fill (tool 7052) uses.
#pragma once

#include <cstddef>
#include <cstdint>

#include "edit/tool_state.h"
#include "platform/ui.h"

struct RandomMix {
    std::uint16_t keyNo[kRandomSlots];   // 0: the row names no key entry
    std::uint16_t percent[kRandomSlots]; // 0..100
};

// The mix in use (RRKeyNo, RRPercent).
void RandomMixLoad(RandomMix* mix);
// Stores the mix as the one in use.
void RandomMixStore(const RandomMix& mix);
// The sum of the percentages of the rows that name a key entry.
int RandomMixTotal(const RandomMix& mix);
// Sets row `row` to key entry `keyNo` (0..nKey) and `percent` (0..100). A change that would bring
// the total above 100 is refused with message 4511. 1 when the row took the values.
int RandomMixSetRow(RandomMix* mix, int row, int keyNo, int percent, int nKey, HWND owner);
// Rows naming the same key entry become one with the sum of their percentages; rows without a
// key entry or without a share are emptied; the rest are sorted by key entry number, empty rows last.
void RandomMixNormalise(RandomMix* mix);
// The dialog's OK: with a total below 100 message 4510 asks whether to go on (Cancel: 0, the
// dialog stays open). Otherwise the mix is normalised, stored, and 1 returned.
int RandomMixOk(RandomMix* mix, HWND owner);
// Fills `cells` with key entry numbers (0 empty) drawn by the random fill's own rule.
void RandomMixPreview(const RandomMix& mix, std::uint16_t* cells, std::size_t count);
