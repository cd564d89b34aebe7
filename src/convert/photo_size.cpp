/*
 * Turns a size mode, a picture and material counts into a chart size in cells. Area modes 0 to 6
 * spread a fixed cell count from kAreas over the picture's aspect as it appears on the material,
 * the physical mode converts millimetres to cells, the pixel mode uses one cell per pixel and the
 * typed mode keeps the caller's numbers. Finish caps each result and substitutes
 * kPhotoSizeFallback for an empty one. A new photo chart instead takes about kNewChartArea cells,
 * after which SetNewPhotoChartSize culls the chart and stretches import 1 over it.
 */
#include "convert/photo_size.h"

#include <algorithm>
#include <cmath>

#include "chart/cull.h"
#include "chart/document.h"
#include "convert/import.h"
#include "platform/settings.h"
#include "platform/string_ids.h"

namespace {

// Cells per area mode, indexed by the mode.
constexpr int kAreas[] = {2380, 4750, 9500, 19000, 38000, 76000, 152000};
constexpr double kNewChartArea = 19000;
constexpr float kMinCount = 0.01f;
constexpr float kMaxCount = 1000.0f;

// Rejects NaN, infinities, zero and negative counts.
bool UsableCount(float c) {
    return std::isfinite(c) && c > 0;
}

// A side in cells from a real: 0 for nothing usable (NaN, below one half), else rounded half away
// from zero and at most 4000.
std::int32_t RoundSide(double v) {
    // Written as a negated comparison so that NaN, for which every comparison is false, also gives
    // 0.
    if (!(v >= 0.5)) return 0;
    return static_cast<std::int32_t>(std::lround(std::min(v, double{kMaxChartSide})));
}

// The same truncating (the physical size counts whole cells).
std::int32_t TruncSide(double v) {
    if (!(v >= 1)) return 0;
    return static_cast<std::int32_t>(std::min(v, double{kMaxChartSide}));
}

// Both sides must be positive or the whole size becomes the fall-back and the result is false;
// otherwise each side is capped at kMaxChartSide.
bool Finish(PhotoSize s, PhotoSize* size) {
    if (s.width <= 0 || s.height <= 0) {
        *size = kPhotoSizeFallback;
        return false;
    }
    size->width = std::min(s.width, kMaxChartSide);
    size->height = std::min(s.height, kMaxChartSide);
    return true;
}

} // namespace

const PhotoSizeEntry kPhotoSizeList[10] = {
    {IDS_SIZE_PHYSICAL, kSizeModePhysical},
    {IDS_SIZE_PIXELS, kSizeModePixels},
    {IDS_SIZE_AREA_2380, 0},
    {IDS_SIZE_AREA_4750, 1},
    {IDS_SIZE_AREA_9500, 2},
    {IDS_SIZE_AREA_19000, 3},
    {IDS_SIZE_AREA_38000, 4},
    {IDS_SIZE_AREA_76000, 5},
    {IDS_SIZE_AREA_152000, 6},
    {IDS_SIZE_TYPED, kSizeModeTyped},
};

int PhotoSizeModeFromText(unsigned textId) {
    for (const PhotoSizeEntry& e : kPhotoSizeList)
        if (e.textId == textId) return e.sizeMode;
    return -1;
}

int GetHomePhotoConvertArea(int sizeMode) {
    if (sizeMode < 0 || sizeMode >= static_cast<int>(std::size(kAreas))) return 0;
    return kAreas[sizeMode];
}

bool twGetPhotoConvertSize(int sizeMode, float countH, float countV, PhotoSize pictureSize, PhotoSize* size) {
    if (!size) return false;
    const double area = GetHomePhotoConvertArea(sizeMode);
    double f = 1;
    if (pictureSize.width > 0 && pictureSize.height > 0 && UsableCount(countH) && UsableCount(countV))
        f = (static_cast<double>(pictureSize.height) / pictureSize.width) * (double{countV} / countH);
    // The sides keep width × height near the area and height / width = f. Mode 3 with a 400 × 300
    // picture and equal counts: f = 0.75, width √25333 gives 159, height √14250 gives 119. A mode
    // without an area gives 0 × 0 and so the fall-back.
    PhotoSize s{RoundSide(std::sqrt(area / f)), RoundSide(std::sqrt(area * f))};
    return Finish(s, size);
}

bool GetPhotoPictureConvertSize(const PhotoPicture& picture, float countH, float countV, int sizeMode,
                                PhotoSize* size) {
    if (!size) return false;
    if (picture.width <= 0 || picture.height <= 0) return Finish(PhotoSize{}, size);
    switch (sizeMode) {
    case kSizeModeTyped:
        // The typed size arrives in *size and is only checked and capped.
        return Finish(*size, size);
    case kSizeModePixels:
        return Finish(PhotoSize{picture.width, picture.height}, size);
    case kSizeModePhysical: {
        // One unusable count makes both the default: a mixed pair would distort the picture.
        if (!UsableCount(countH) || !UsableCount(countV)) countH = countV = float(kDefaultMaterialCount);
        // Millimetres times cells per 100 mm over 100: 200 mm at 14 to the inch (55.109) gives
        // 110.2, truncated to 110.
        PhotoSize s{TruncSide(picture.widthMm * countH * 0.01), TruncSide(picture.heightMm * countV * 0.01)};
        return Finish(s, size);
    }
    default:
        return twGetPhotoConvertSize(sizeMode, countH, countV, PhotoSize{picture.width, picture.height},
                                     size);
    }
}

bool GetPhotoPicture(const TWCHEADER* h, int n, PhotoPicture* picture) {
    if (!h || !picture) return false;
    PhotoPicture p;
    // *picture is written only when both sizes are found.
    if (!GetImportPixelSize(h, n, &p.width, &p.height)) return false;
    if (!GetImportScanSize(h, n, &p.widthMm, &p.heightMm)) return false;
    *picture = p;
    return true;
}

bool GetPhotoConvertSize(const TWCHEADER* h, float countH, float countV, int sizeMode, PhotoSize* size) {
    if (!size) return false;
    PhotoPicture picture;
    if (!GetPhotoPicture(h, 1, &picture)) {
        *size = kPhotoSizeFallback;
        return false;
    }
    return GetPhotoPictureConvertSize(picture, countH, countV, sizeMode, size);
}

PhotoSize twGetNewPhotoChartSize(PhotoSize pictureSize) {
    double a = 1;
    if (pictureSize.width > 0 && pictureSize.height > 0)
        a = static_cast<double>(pictureSize.height) / pictureSize.width;
    // A 100 × 100 picture, or none, gives √19000, rounded to 138 × 138.
    PhotoSize s{RoundSide(std::sqrt(kNewChartArea / a)), RoundSide(std::sqrt(kNewChartArea * a))};
    // A very wide or tall picture can round a side to 0, which is raised to 1: an aspect of 100000
    // gives a width of √0.19, rounded to 0, then 1.
    s.width = std::max(s.width, 1);
    s.height = std::max(s.height, 1);
    return s;
}

bool SetNewPhotoChartSize(TWCHEADER* h) {
    if (!h) return false;
    PhotoSize picture;
    // A chart without a readable pixel size gets the square size.
    if (!GetImportPixelSize(h, 1, &picture.width, &picture.height)) picture = PhotoSize{};
    const PhotoSize s = twGetNewPhotoChartSize(picture);
    TWCSIZE size{};
    size.wWidth = static_cast<std::uint16_t>(s.width);
    size.wHeight = static_cast<std::uint16_t>(s.height);
    // Count ratio 0 and the chart's own material counts.
    size.wCountRatioID = 0;
    size.fCountX = h->fCountX;
    size.fCountY = h->fCountY;
    // When the resize fails nothing is culled or stretched.
    if (!twSetTwcSize(h, &size)) return false;
    // Whatever a fresh chart may carry must agree with the new grid.
    twCullChart(h);
    // The stretch's result is not checked; true reports only the resize.
    StretchImportOverChart(h, 1);
    return true;
}

bool StretchImportOverChart(TWCHEADER* h, int n) {
    if (!h || n < 1 || n > h->nImports) return false;
    const BORD chart{0, 0, 2 * std::int32_t{h->wWidth}, 2 * std::int32_t{h->wHeight}};
    // The view rectangle is set only when setting the position succeeded.
    return SetImportPosRect(h, n, chart) && SetImportViewRect(h, n, chart);
}

float SanePhotoCount(float count) {
    if (!UsableCount(count)) return float(kDefaultMaterialCount);
    return std::clamp(count, kMinCount, kMaxCount);
}
