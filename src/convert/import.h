// Pictures attached to a chart (imports): adding, placing and deleting them, the mapping between
// chart cells and picture pixels, and the four ways of taking one colour per cell.
//
// Imports are numbered from 1; 0 means "the import under the cell" for the mapping and sampling
// functions and "all imports" for the rectangle getters and twDeleteImport. Rectangles are in
// backstitch coordinates (half cells): cell x spans 2x to 2x + 2.
#pragma once

#include <cstdint>
#include <string>

#include "chart/items.h"
#include "chart/records.h"
#include "convert/imagelib.h"
#include "platform/ui.h"

constexpr std::uint16_t kImportFromFile = 0;
constexpr std::uint16_t kImportFromClipboard = 1;
constexpr std::uint16_t kImportFromScanner = 2;
constexpr std::uint16_t kImportAskSource = 0xFFFF;

// A pixel or cell colour that could not be read.
constexpr COLORREF kNoImportColor = 0xFFFFFFFF;

// Pictures with more pixels are offered a reduction to about this many.
constexpr std::uint64_t kImportReducePixels = 4'000'000;

// Modes of AdjustImportRect.
constexpr int kImportFit = 1;      // the whole picture inside the rectangle
constexpr int kImportFill = 2;     // the picture covers the rectangle, the view stays it
constexpr int kImportStretch = 3;  // the picture is stretched to the rectangle
constexpr int kImportTrueSize = 4; // the position rectangle is kept; the view is clipped to it

// Methods of GetCellImportColor.
constexpr int kSampleExact = 0;
constexpr int kSampleMean = 1;
constexpr int kSampleMajority = 2;

// What the user interface adds to an import. Unset members: the file is asked for with the file
// dialog, the size dialog answers with the current mode, there is no selection, nothing repaints.
struct ImportHooks {
    // The "Import_Source" dialog: the chosen source, or -1 when cancelled.
    int (*chooseSource)(HWND owner, bool clipboardReady, bool scannerReady) = nullptr;
    // The "Import_Size" dialog for import n: kImportFit, kImportStretch or kImportTrueSize, -1
    // when cancelled. For true size it sets the import's position rectangle itself (the
    // "Import_True_Size" dialog, which can use GetImportScanSize).
    int (*chooseSize)(HWND owner, TWCHEADER* h, int n, int currentMode) = nullptr;
    // The active selection rectangle in backstitch coordinates, false when none.
    bool (*selection)(const TWCHEADER* h, BORD* rect) = nullptr;
    void (*repaint)() = nullptr;
};
void SetImportHooks(const ImportHooks& hooks);
// The size mode the "Import_Size" dialog starts from (kImportFit until the user picks another).
extern int wImportSizeMode;

// The number of imports really present (the count, never more than the block holds).
int GetImportCount(const TWCHEADER* h);

// A new link: all zero but the record size.
void FillDefaultImportStruct(IMPORTLINK* link);

// The import command of the main window: asks for the source and for the placing.
bool Import(HWND owner, TWCHEADER* h);
// Adds a picture from `source` (kImportAskSource asks); `path` may name the file for a file import
// (empty: the open dialog asks). Placed with kImportFit. False when nothing was added.
bool ImportSrc(HWND owner, TWCHEADER* h, std::uint16_t source, const std::string& path);

// Shows the message of an image library result as a warning (nothing for success or a cancelled
// scan); with a path, as a message about that file.
void twShowLTErrorMsg(HWND owner, int code, const std::string& path = {});
// Readies a freshly loaded picture: rows top first, and the reduction question (4185) for pictures
// above 4,000,000 pixels. 1 to go on, 0 when the user cancelled, a negative code on failure.
int twAdjustNewImport(HWND owner, BITMAPHANDLE* bmp);
// Appends a link for the picture. On success the chart owns the bitmap and *bmp is emptied; on
// failure *bmp is untouched. The link's colour bits, data size and date come from the bitmap and,
// for a file import, from the file.
bool AddImport(TWCHEADER* h, const IMPORTLINK* link, BITMAPHANDLE* bmp);
// Deletes import n (0: all); the number deleted. n beyond the count: check 11, nothing deleted.
int twDeleteImport(TWCHEADER* h, int n);

// Locks the link block (and, with `withBitmaps`, every picture block); *links is valid until the
// matching unlock. False when the chart has no imports.
bool twLockImports(TWCHEADER* h, IMPORTLINK** links, bool withBitmaps);
void twUnlockImports(TWCHEADER* h, IMPORTLINK** links, bool withBitmaps);

// Rectangles of import n; with n = 0 the getters give the union over all imports.
bool GetImportPosRect(const TWCHEADER* h, int n, BORD* rect);
bool SetImportPosRect(TWCHEADER* h, int n, const BORD& rect);
bool GetImportViewRect(const TWCHEADER* h, int n, BORD* rect);
bool SetImportViewRect(TWCHEADER* h, int n, const BORD& rect);

// Fits the picture of import n to its position rectangle (Modes above). True when a rectangle
// changed.
bool AdjustImportRect(HWND owner, TWCHEADER* h, int n, int mode);

// Width and height in pixels; false when the import has no picture.
bool GetImportPixelSize(const TWCHEADER* h, int n, int* width, int* height);
// Physical size in millimetres from the resolution (unknown resolution: max(w, h) / 12 dots per
// inch when above 74, else 75).
bool GetImportScanSize(const TWCHEADER* h, int n, double* widthMm, double* heightMm);
// Height / width; 1 when unknown.
double ImportAspectRatio(const TWCHEADER* h, int n);

class ImportDC;
// The locked picture of import n; an empty object for import 0, beyond the count, or an import
// without picture (check 252 when `report`; 253 for a damaged picture block).
ImportDC GetImportDC(const TWCHEADER* h, int n, bool report = true);

// The locked picture of one import: what a drawing context holding the picture used to be. A
// conversion makes one and passes it to every sampling call, so the picture is locked once. The
// picture block stays alive while this object lives, even if the import is deleted meanwhile.
class ImportDC {
public:
    ImportDC() = default;
    ImportDC(ImportDC&&) noexcept = default;
    ImportDC& operator=(ImportDC&& o) noexcept;

    explicit operator bool() const { return static_cast<bool>(bits_); }
    int import() const { return import_; }
    int width() const { return bits_.width(); }
    int height() const { return bits_.height(); }
    const BitmapBits& bits() const { return bits_; }
    // kNoImportColor outside the picture.
    COLORREF Pixel(int px, int py) const {
        return bits_.Inside(px, py) ? bits_.Pixel(px, py) : kNoImportColor;
    }

private:
    friend ImportDC GetImportDC(const TWCHEADER* h, int n, bool report);
    struct BlockRef {
        HGLOBAL block = 0;
        BlockRef() = default;
        explicit BlockRef(HGLOBAL b);
        ~BlockRef();
        BlockRef(BlockRef&& o) noexcept : block(o.block) { o.block = 0; }
        BlockRef& operator=(BlockRef&& o) noexcept;
    };
    BlockRef ref_; // declared first: released after the lock
    BitmapBits bits_;
    int import_ = 0;
};

// One pixel of import n (not 0): from `dc` when it holds that import, else from the picture
// block. kNoImportColor outside the picture or without one.
COLORREF GetImportPixel(const TWCHEADER* h, const ImportDC* dc, int n, int px, int py);

// ---- cells and pixels ---------------------------------------------------------------------------

// The pixel under the centre of cell (x, y); false when it lies outside the picture.
bool ChartPointToImportPoint(const TWCHEADER* h, int n, int x, int y, int* px, int* py);
// The same spread over 0..W-1 × 0..H-1; false outside the picture. *n = 0 looks the import up and
// returns its number there.
bool ChartPtToImportPt(const TWCHEADER* h, int* n, int x, int y, int* px, int* py);
// The cell's pixel rectangle, edges included, clipped to the picture.
bool ChartPointToImportBord(const TWCHEADER* h, int n, int x, int y, BORD* b);
// Clamps each coordinate to 0..size - 1.
void ClipImportBord(int width, int height, BORD* b);
// The highest-numbered import whose view rectangle holds the cell; 0 if none.
int GetImportAtChartPt(const TWCHEADER* h, int x, int y);
// With n = 0 as GetImportAtChartPt; else n when import n's view holds the cell, 0 otherwise.
int ChartPtInImport(const TWCHEADER* h, int n, int x, int y);

// Cell sampling; `dc` may be null (a picture lock is then taken for the call). kNoImportColor when
// no import covers the cell or it has no picture.
COLORREF GetCellImportAliasColor(const TWCHEADER* h, const ImportDC* dc, int n, int x, int y);
COLORREF GetCellImportMeanColor(const TWCHEADER* h, const ImportDC* dc, int n, int x, int y);
COLORREF GetCellImportMedianColor(const TWCHEADER* h, const ImportDC* dc, int n, int x, int y);
COLORREF GetCellImportColor(const TWCHEADER* h, const ImportDC* dc, int n, int x, int y, int method);

// After a chart has been read from a file: each file import gets its picture again from its path.
// An import whose file is missing or unreadable stays without picture. The number reloaded.
int twReloadImports(TWCHEADER* h);
