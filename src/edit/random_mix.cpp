/*
 * Keeps the random-fill mix in two places: a RandomMix that a dialog edits, and the globals
 * RRKeyNo and RRPercent that the fill uses. Load copies the globals into the dialog's mix and
 * Store copies them back. Row edits are checked against a 100 percent ceiling. OK folds the rows
 * together and stores them, and Preview draws cells from the dialog's mix with the fill's own
 * picker.
 */
#include "edit/random_mix.h"

#include <algorithm>

#include "edit/fill.h"
#include "platform/messages.h"
#include "platform/string_ids.h"

void RandomMixLoad(RandomMix* mix) {
    if (!mix) return;
    std::copy(RRKeyNo, RRKeyNo + kRandomSlots, mix->keyNo);
    std::copy(RRPercent, RRPercent + kRandomSlots, mix->percent);
}

void RandomMixStore(const RandomMix& mix) {
    std::copy(mix.keyNo, mix.keyNo + kRandomSlots, RRKeyNo);
    std::copy(mix.percent, mix.percent + kRandomSlots, RRPercent);
}

int RandomMixTotal(const RandomMix& mix) {
    int total = 0;
    // A row whose key entry is 0 adds nothing, even if it still holds a percentage.
    for (int i = 0; i < kRandomSlots; ++i)
        if (mix.keyNo[i]) total += mix.percent[i];
    return total;
}

int RandomMixSetRow(RandomMix* mix, int row, int keyNo, int percent, int nKey, HWND owner) {
    if (!mix || row < 0 || row >= kRandomSlots) return 0;
    if (keyNo < 0 || keyNo > nKey || keyNo > kMaxKeyEntries || percent < 0 || percent > 100) return 0;
    // The row's own current share is left out, so a row is checked against the others only. With
    // others at 70, setting this row to 30 gives 100 and is accepted.
    const int others = RandomMixTotal(*mix) - (mix->keyNo[row] ? mix->percent[row] : 0);
    // A row set to key entry 0 stops counting, so it is never refused.
    if (keyNo && others + percent > 100) {
        twMessageBoxNum(owner, IDS_RANDOM_ABOVE_100, MB_OK | MB_ICONEXCLAMATION);
        return 0;
    }
    mix->keyNo[row] = static_cast<std::uint16_t>(keyNo);
    mix->percent[row] = static_cast<std::uint16_t>(percent);
    return 1;
}

void RandomMixNormalise(RandomMix* mix) {
    if (!mix) return;
    struct Row {
        std::uint16_t key, pct;
    };
    Row rows[kRandomSlots] = {};
    int n = 0;
    for (int i = 0; i < kRandomSlots; ++i) {
        if (!mix->keyNo[i] || !mix->percent[i]) continue;
        Row* same = std::find_if(rows, rows + n, [&](const Row& r) { return r.key == mix->keyNo[i]; });
        // Rows for the same key entry add their shares, held below the uint16 limit.
        if (same != rows + n)
            same->pct = static_cast<std::uint16_t>(std::min(same->pct + mix->percent[i], 0xFFFF));
        else
            rows[n++] = {mix->keyNo[i], mix->percent[i]};
    }
    std::stable_sort(rows, rows + n, [](const Row& a, const Row& b) { return a.key < b.key; });
    // Slots past n come from the zero-initialised array, so the tail of the mix is emptied.
    for (int i = 0; i < kRandomSlots; ++i) {
        mix->keyNo[i] = rows[i].key;
        mix->percent[i] = rows[i].pct;
    }
}

int RandomMixOk(RandomMix* mix, HWND owner) {
    if (!mix) return 0;
    // The question is asked only when the total is short of 100.
    if (RandomMixTotal(*mix) < 100 &&
        twMessageBoxNum(owner, IDS_RANDOM_BELOW_100, MB_OKCANCEL | MB_ICONQUESTION) != IDOK)
        return 0;
    RandomMixNormalise(mix);
    RandomMixStore(*mix);
    return 1;
}

void RandomMixPreview(const RandomMix& mix, std::uint16_t* cells, std::size_t count) {
    if (!cells) return;
    // Each cell draws on its own from ToolRandom, so two previews of one mix can differ.
    for (std::size_t i = 0; i < count; ++i) cells[i] = RandomMixPick(ToolRandom(), mix.keyNo, mix.percent);
}
