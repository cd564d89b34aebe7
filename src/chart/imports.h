// Bookkeeping of the pictures behind charts.
//
// A picture block is shared by every chart copied from the one that imported it (undo levels,
// for one) and is freed when its last user lets go.
#pragma once

#include "chart/records.h"

// Zeroes a link's 24 bytes of run-time handles (bitmap block, its view, screen bitmaps, palettes).
void ClearImportRuntime(IMPORTLINK* link);

void ImpBitmapAddRef(HGLOBAL hBitmap);
// Drops one use; frees the block when it was the last.
void ImpBitmapRelease(HGLOBAL hBitmap);
int ImpBitmapUsers(HGLOBAL hBitmap);

// The view layer releases screen bitmaps and palettes made for a link through this hook.
using ImpScreenReleaseFn = void (*)(IMPORTLINK* link);
void SetImpScreenReleaseHook(ImpScreenReleaseFn fn);
