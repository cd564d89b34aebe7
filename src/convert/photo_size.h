// The size of a chart made from a photo: the size modes of the conversion settings, the size a
// new photo chart starts with, and the stretching of the picture over the chart.
//
// Applying the chosen size to a chart that may already hold stitches needs the editing layer's
// resize, so ResizeChartWithImport lives in edit/resize.h.
#pragma once

#include <cstdint>

#include "chart/records.h"
#include "convert/pci.h"

// Size modes (wSizeMode). 0 to 6 are cell areas.
constexpr int kSizeModeArea2380 = 0;
constexpr int kSizeModeArea19000 = 3;
constexpr int kSizeModeArea152000 = 6;
constexpr int kSizeModeTyped = 11;    // the width and height the user typed
constexpr int kSizeModePhysical = 12; // the picture's physical size on the material
constexpr int kSizeModePixels = 13;   // one cell per pixel

// What the size rules need of a picture: pixels and millimetres.
struct PhotoPicture {
    std::int32_t width = 0;
    std::int32_t height = 0;
    double widthMm = 0;
    double heightMm = 0;
};

// A chart size in cells.
struct PhotoSize {
    std::int32_t width = 0;
    std::int32_t height = 0;
};

// The size given when a picture cannot be sized.
constexpr PhotoSize kPhotoSizeFallback{100, 100};

// Cells of an area mode (0 to 6); 0 for every other mode.
int GetHomePhotoConvertArea(int sizeMode);
// An area mode applied to a picture of `pictureSize` pixels on material of the given counts
// (cells per 100 mm): the picture's aspect on the material, each side rounded and at most 4000.
// False with 100 x 100 when a side comes out 0 (a mode without area, or an extreme aspect).
bool twGetPhotoConvertSize(int sizeMode, float countH, float countV, PhotoSize pictureSize, PhotoSize* size);
// Any mode for a picture. For the typed mode `size` holds the typed width and height on entry.
// Sides are at most 4000; a side of 0 (or no picture) gives 100 x 100 and false.
bool GetPhotoPictureConvertSize(const PhotoPicture& picture, float countH, float countV, int sizeMode,
                                PhotoSize* size);
// The same for import 1 of the chart. False with 100 x 100 when the chart has no picture.
bool GetPhotoConvertSize(const TWCHEADER* h, float countH, float countV, int sizeMode, PhotoSize* size);
// Pixel and physical size of import n; false when it has no picture.
bool GetPhotoPicture(const TWCHEADER* h, int n, PhotoPicture* picture);

// The size modes in list order, with the text of each entry.
struct PhotoSizeEntry {
    unsigned textId;
    int sizeMode;
};
extern const PhotoSizeEntry kPhotoSizeList[10];
// The mode of a list text; -1 when it is not one.
int PhotoSizeModeFromText(unsigned textId);

// The size a new chart from a picture of `pictureSize` pixels starts with: about 19000 cells in
// the picture's aspect (square for an unknown size), each side 1 to 4000.
PhotoSize twGetNewPhotoChartSize(PhotoSize pictureSize);
// Gives a chart that is still empty the new-photo size (count ratio 0, the material counts kept)
// and stretches import 1 over it. Its grid is replaced. False when memory is short.
bool SetNewPhotoChartSize(TWCHEADER* h);

// Places import n over the whole chart: position and view become (0, 0, 2W, 2H). False when the
// chart has no such import.
bool StretchImportOverChart(TWCHEADER* h, int n);
// The material counts a chart may take: NaN, infinite or non-positive counts become 14 to the
// inch, the rest is limited to 0.01 .. 1000 cells per 100 mm.
float SanePhotoCount(float count);
