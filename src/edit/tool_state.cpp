/*
 * Holds the shared tool state: the current tool, brush and eraser sizes, and the random fill's key
 * and percent slots. It also keeps one random generator and the paint hook through which tools ask
 * for repaints. ResetEditTools returns all of it to start-up values, and through ResetToolChoice
 * the tool choice too.
 */
#include "edit/tool_state.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <random>

#include "edit/tool_choice.h"
#include "edit/undo.h"

std::uint16_t wTool = kToolStitch;
int LineSize = 1;
int RubberSize = 1;
std::uint16_t RRKeyNo[kRandomSlots] = {};
std::uint16_t RRPercent[kRandomSlots] = {};

namespace {

std::mt19937& Rng() {
    // Seeded once from the steady clock on first use; SeedToolRandom replaces the seed to give a
    // repeatable sequence.
    static std::mt19937 rng(
        static_cast<std::uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
    return rng;
}

ToolPaintHooks g_paint;

} // namespace

void ResetRndRoller() {
    for (int i = 0; i < kRandomSlots; ++i) RRKeyNo[i] = RRPercent[i] = 0;
}

void ResetEditTools() {
    wTool = kToolStitch;
    LineSize = 1;
    RubberSize = 1;
    ResetRndRoller();
    Rng().seed(static_cast<std::uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
    g_paint = {};
    ResetToolChoice();
}

void InstallToolHooks(UndoHooks* hooks) {
    // Lets undo clear the random fill's slots.
    hooks->resetRandomFill = ResetRndRoller;
}

void SeedToolRandom(std::uint32_t seed) {
    Rng().seed(seed);
}

std::uint32_t ToolRandom() {
    return static_cast<std::uint32_t>(Rng()());
}

void SetToolPaintHooks(const ToolPaintHooks& hooks) {
    g_paint = hooks;
}

void ToolInvalidateBackstitchRect(const BORD& r) {
    if (g_paint.invalidateBackstitchRect) g_paint.invalidateBackstitchRect(r);
}

void ToolInvalidateChartRect(const BORD& cells) {
    // A cell (x, y) spans lattice 2x..2x+2; clipped cells are far from overflowing.
    auto twice = [](std::int32_t v, int add) {
        std::int64_t r = std::int64_t{v} * 2 + add;
        return static_cast<std::int32_t>(std::clamp<std::int64_t>(r, INT32_MIN, INT32_MAX));
    };
    // For example, cells {3, 4, 5, 6} become lattice {6, 8, 12, 14}.
    BORD b{twice(cells.left, 0), twice(cells.top, 0), twice(cells.right, 2), twice(cells.bottom, 2)};
    ToolInvalidateBackstitchRect(b);
}
