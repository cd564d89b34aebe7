// Cell size for each view size, zooming and the scroll position of the chart window.
#pragma once

#include <cstdint>

#include "chart/records.h"
#include "view/view_settings.h"

// The cell size in pixels for a view size code (0 or an unknown code keeps the current size),
// limited by ConstrainXY. Returns 1, or 0 for an empty chart (17 x 17).
int GetGridSize(const TWCHEADER* h, int viewSize, float* cw, float* ch);
// Limits the size to 10/W x 10/H ... 64 x 64 pixels keeping the width-to-height ratio where it can;
// true when the ratio survived within 0.01.
bool ConstrainXY(const TWCHEADER* h, float* cw, float* ch);
// The cell size at which cols x rows cells fit the chart window less 4 pixels each way.
int GetGridSizeZoom(float ratio, int cols, int rows, float* cw, float* ch);

// Scroll targets of GetGridPosZoom.
constexpr int kPosTopLeft = 0;
constexpr int kPosBottomLeft = 1;
constexpr int kPosBottomRight = 2;
constexpr int kPosTopRight = 3;
constexpr int kPosPoint = 5; // the given backstitch point, clamped to the chart
// The scroll origin that shows the target (a backstitch point) at cell size cw x ch.
void GetGridPosZoom(const TWCHEADER* h, float cw, float ch, int mode, std::int32_t bx, std::int32_t by,
                    POINT32* origin);

// Zooms in (direction > 0) or out (< 0) by the square root of two; 0 does nothing.
void twViewZoom(const TWCHEADER* h, int direction);
void twViewZoomPt(const TWCHEADER* h, std::int32_t bx, std::int32_t by, int direction);

// Changes the view size code (see the remembered origins in Settings). Returns 1 when it changed.
int SetEditViewSize(const TWCHEADER* h, int code);
int SetEditViewType(int type);

// The cell at the window's centre, and back.
POINT32 OriginToCenter(const TWCHEADER* h);
POINT32 CenterToOrigin(const TWCHEADER* h, POINT32 centre);
