// Chart files: writing the current format and reading any readable version.
#pragma once

#include <cstdint>
#include <string>

#include "chart/records.h"
#include "platform/file.h"
#include "platform/ui.h"

// Results of the chart (and palette) readers.
enum : int {
    kReadOk = 0,
    kReadNoPaletteFile = 1,
    kReadCannotOpen = 2,
    kReadNotChart = 3,
    kReadBadCount = 4,
    kReadShort = 5,
    kReadNoMemory = 6,
    kReadOldPalette = 7,
    kReadIncompatible = 8,
    kReadPartial = 9,
};

// Component mask bits of the reader (0 reads everything).
constexpr unsigned kMaskImports = 1;
constexpr unsigned kMaskHalfstitches = 2; // with the extra stitches
constexpr unsigned kMaskCentermarks = 8;
constexpr unsigned kMaskLabels = 16;
constexpr unsigned kMaskBorders = 32;
constexpr unsigned kMaskBackstitches = 64;
constexpr unsigned kMaskText = 128;

constexpr double kProgramFileVersion = 3.11;
constexpr const char* kChartMaker = "BrindleWorksLtd";
constexpr const char* kChartMakerOld = "Tapisorwell";
constexpr const char* kChartVersionText = "Version  3.11";
constexpr const char* kChartFileType = "MQA File";
constexpr std::uint32_t kGridOffset = 52 + 270;

// The owner passed by programs without windows, so that file errors are still reported.
inline HWND const kNoWindowOwner = reinterpret_cast<HWND>(1);

// Writes a chart (the header of an in-memory chart) to `path` in the current format. The old
// file is replaced only when the new one is complete; a failure is reported (when an owner is
// given) and returns 0.
int twWriteTWC(HWND owner, const TWCHEADER* h, const std::string& path);
int twWriteHTWC(HWND owner, HTWC hTwc, const std::string& path);
// Writes a chart whose lists are already in their file forms.
int twWriteTWC3(HWND owner, TWCHEADER* fileForm, const std::string& path);

int twReadTWCFile(HWND owner, const std::string& path, HTWC* out, unsigned mask);
// Reads the file header at the start of `f`. Status: 3 no version, 8 not even partially
// compatible, 9 partially compatible, 0 fully compatible. Leaves the position at 0.
bool GetChartFileVersion(HFILE f, double* version, int* status);
// Version of a file header: 0 when the maker is not ours or the version text holds no number.
double ChartFileVersion(const FILEHEADER& fh);
bool IsChartMaker(const char maker[16]);
// Reads a version-3 file of `fileSize` bytes into a chart whose lists are in the file forms.
int twReadChartFile3(HFILE f, std::uint64_t fileSize, HTWC* out, unsigned mask);

int UpdateTwcFile(HTWC hTwc, double* version);
int UpdateTwcFile3(TWCHEADER* h, double* version);
int ConvertTwcFile3to32bit(TWCHEADER* h);
int FixTwcFile(TWCHEADER* h);
int ConvertTwcFile32bitto3(TWCHEADER* h);
void FixOldDmcKeyEntries(TWCHEADER* h);
// One key entry between the in-memory and the file form (drawing handles are never carried).
void CopyKeyEntry3from32bit(KEYENTRY3* to, const KEYENTRY* from);
void CopyKeyEntry32bitfrom3(KEYENTRY* to, const KEYENTRY3* from);
// Frees a chart whose lists are in the file forms.
void twFreeFileFormTwc(HTWC* hTwc);

// The old grid and centre-mark colour codes: 1 black, 2 red, 3 green, 4 blue.
COLORREF ColorIDToColorref(int id);
// The grid accent as the old grid type code.
std::uint16_t GridAccentToV2(const std::uint8_t accent[4]);

// Message of a reader result, with the path (nothing for results 0 and 3).
void twMsgReadError(HWND owner, int code, const std::string& path);
void twFileErrorMessage(HWND owner, const std::string& path, unsigned textId);
unsigned ReadResultMessageId(int code);

// Back-up names: name.ext becomes name.sav / name.ses.
std::string GetBackupFileName(const std::string& path, const char* ext);
// Before a save: the chart file becomes its ".sav" (an older one is replaced).
bool MakeLastSaveBackup(const std::string& path);
// At the first save of a session: a chart file older than the session start becomes ".ses".
bool MakeSessionBackup(const std::string& path, long long sessionStart);
