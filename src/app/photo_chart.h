// The Photo menu's commands on the current chart, without windows: a new chart from a photo,
// importing a picture, converting it, redoing the conversion, reducing the key to the converted
// threads and deleting the picture; and what the picture information shows. The dialogs come from
// the windows through hooks.
//
// Every command takes an undo snapshot first and reports the change once it succeeded. The
// conversions build and convert a chart of their own and put it in place of the current chart
// only when the conversion succeeded, so a cancel or a failure at any step leaves the current
// chart exactly as it was.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "app/shell.h"
#include "chart/items.h"
#include "chart/records.h"
#include "convert/pci.h"
#include "convert/photo_size.h"
#include "convert/wizard.h"
#include "platform/ui.h"

constexpr unsigned kIdmPhotoNew = 200;
constexpr unsigned kIdmPhotoImport = 201;
constexpr unsigned kIdmPhotoConvert = 203;
constexpr unsigned kIdmPhotoRedo = 204;
constexpr unsigned kIdmPhotoReduceKey = 232;
constexpr unsigned kIdmPhotoDelete = 241;
constexpr unsigned kIdmPhotoInfo = 253;

// The setting that switches the redo reminder on (not 0) or off.
constexpr const char* kMsgRedoPhoto = "Msg Redo Photo";

struct PhotoCommandHooks {
    // Runs the wizard from its first page; true when it was finished (the settings are in w->pci).
    std::function<bool(HWND owner, PhotoWizard* w)> wizard;
    // The combined redo dialog on *pci; true when accepted (*pci then holds the new settings).
    std::function<bool(HWND owner, PCI* pci, const PhotoPicture& picture)> redoDialog;
    // The reminder that the conversion can be redone.
    std::function<void(HWND owner)> redoReminder;
    // A converted chart took the current chart's place: the view starts afresh.
    std::function<void()> chartConverted;
    // Saving, for the question before a new chart replaces the current one.
    SaveFn save;
    SaveFn saveAs;
    // Starts a further instance of the program with these arguments (the "MDIVersion" switch).
    std::function<bool(const std::vector<std::string>& args)> startInstance;
};
void SetPhotoCommandHooks(const PhotoCommandHooks& hooks);

// Whether a photo command may run on the chart `h` (nullptr: no chart is current).
bool IsPhotoCommandEnabled(unsigned command, const TWCHEADER* h);

// Each returns 1 when the chart changed and 0 when the command was cancelled, refused or failed.
int IdmPhotoNewChart(HWND owner);
int IdmPhotoImport(HWND owner);
int IdmPhotoConvert(HWND owner);
int IdmPhotoRedo(HWND owner);
int IdmPhotoReduceKey(HWND owner);
int IdmPhotoDelete(HWND owner);

bool IsRedoReminderOn();
// "Do not show again" of the reminder: the setting goes to 0 and message 4531 says so.
void RedoReminderOff(HWND owner);

// ---- the pieces every conversion of a picture into a new chart shares ------------------------------

// A chart for converting a picture: the user's preferences, an empty key (the conversion chooses
// from the whole thread range), the picture from `source` (kImportAskSource asks; a file `path` may
// be given) sized to about 19000 stitches in the picture's shape and stretched over the chart.
// 0 when no picture could be had (the reason was shown) or memory is short (reported).
HTWC NewPhotoChart(HWND owner, std::uint16_t source, const std::string& path);
// Converts import pci.wImport of a chart already sized to the record, and stores the record in the
// chart: kAcDone or the conversion's failure (kAcNoMemory also when the record cannot be stored).
int ConvertPhotoChart(HWND owner, TWCHEADER* h, const PCI& pci);
// Tells the user about a conversion that failed for want of memory; the other results have been
// reported by the conversion itself or need no word.
void ReportPhotoConversion(HWND owner, int result);

// Where the true-size placing starts: the picture's printed size at the chart's material count
// (each side 1 to 8000 stitches), centred on the chart, in backstitch coordinates. False when
// import n has no picture.
bool TrueSizeImportRect(const TWCHEADER* h, int n, BORD* rect);

// ---- picture information --------------------------------------------------------------------------

struct PictureInfo {
    std::string path; // empty for a picture never saved to a file
    int source = 0;   // kImportFromFile, kImportFromClipboard, kImportFromScanner
    bool hasPicture = false;
    int width = 0, height = 0; // pixels
    int bits = 0;
    double widthMm = 0, heightMm = 0;
    std::uint32_t dataSize = 0;
    std::uint32_t dateTime = 0; // DOS date in the high word, time in the low word
    // Columns and rows the picture lies over, counted from 1 (the last ones included).
    std::int32_t firstColumn = 0, lastColumn = 0, firstRow = 0, lastRow = 0;
};
// Import n's information; false when the chart has no import n.
bool GetPictureInfo(const TWCHEADER* h, int n, PictureInfo* info);

struct PictureInfoRow {
    unsigned label; // string number of the row's label
    std::string text;
};
std::vector<PictureInfoRow> PictureInfoRows(const PictureInfo& info);
// "2024-05-01 13:45"; empty for a date that is none.
std::string DosDateTimeText(std::uint32_t dosDateTime);
