// The simulation view's pictures: thread and fabric textures of the simulation library ("MASK_…"),
// scaled to a cell and tinted by the lightness-preserving rule, and the eleven shared fabric slots.
#pragma once

#include <string>

#include "chart/records.h"
#include "platform/bitmap.h"

// Recolours every pixel by its lightness: the colour's hue, its saturation (lessened for light
// pixels) and a lightness that follows the pixel's (mid grey gives the colour itself). With
// `oldRule` the older lightness rule is used. False for a null bitmap.
bool ColorizeBitmap(Bitmap32* bmp, COLORREF colour, bool oldRule = false);

// A texture loaded, scaled to cx x cy (averaging when it shrinks) and tinted. Null when the
// texture is missing or the size is not positive (parameter checks 386-389, 382-385).
Bitmap32 twMakeThreadSim4(int cx, int cy, COLORREF colour, const std::string& name);
Bitmap32 MakeMaterialSim4(int cx, int cy, COLORREF colour, const std::string& name);
// The thread texture of key entry `entryNo` (1-based) of the chart, or of `entry` when the number
// is 0 (check 381 when neither is given).
Bitmap32 GetSymHandleSimulation4(int cx, int cy, int entryNo, const KEYENTRY* entry, const TWCHEADER* h);

// ---- the shared fabric slots --------------------------------------------------------------------

constexpr int kMaterialSlots = 11;
// Fills slots 0-2 (all eleven with "High Sim") with the chart fabric's texture at cx x cy, tinted
// with the material colour after the screen calibration. Returns the number of slots filled.
int InitializeMaterialHandles(const TWCHEADER* h, int cx, int cy, bool highSim);
// Slot i, or null when it is empty.
const Bitmap32* GetMaterialHandle(int slot);
void ReleaseMaterialHandles();
// The slot an empty cell shows: 1 when column and row have the same parity, else 2; with `random`
// (0-4, "High Sim") 2 * random + 1 or 2 * random + 2.
int twGetMaterialBmpIndex(int x, int y, int random = -1);
