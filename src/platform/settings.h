// The user's settings and remembered defaults.
//
// Integer defaults are looked up in "Marquetrine.ini", then "TW_Extra.ini" (the installation
// defaults, never written), then the built-in table; reals and colours only in "Marquetrine.ini"
// and the built-in tables. All user keys live in section "DEFAULTS". Asking for a key that has no
// built-in default is a programming error (internal errors 511, 512, 513) and reads as 0.
#pragma once

#include <cstdint>
#include <string>

constexpr const char* kUserIni = "Marquetrine.ini";
constexpr const char* kExtraIni = "TW_Extra.ini";
constexpr const char* kDefaultsSection = "DEFAULTS";
constexpr const char* kOptionsSection = "OPTIONS";

#pragma pack(push, 1)
// Size of a new chart: cells, count ratio identifier, material counts in cells per 10 cm.
struct TWCSIZE {
    std::uint16_t wWidth;
    std::uint16_t wHeight;
    std::uint16_t wCountRatioID;
    float fCountX;
    float fCountY;
};
#pragma pack(pop)
static_assert(sizeof(TWCSIZE) == 14);

// The attributes given to new charts.
struct DefaultAttributes {
    std::uint32_t dwFlags = 3;
    std::uint16_t wUseForNew = 0;
    std::string password; // at most 31 characters
    std::string notice;   // with "\\", "\n", "\r" already decoded
};

constexpr double kDefaultMaterialCount = 55.109432; // 14 cells per inch of 25.404 mm, per 10 cm

// ---- low level: one file, section and key -----------------------------------------------------
long GetIniInt(const std::string& file, const std::string& section, const std::string& key, long def);
long GetIniLong(const std::string& file, const std::string& section, const std::string& key, long def);
double GetIniFloat(const std::string& file, const std::string& section, const std::string& key, double def);
std::string GetIniString(const std::string& file, const std::string& section, const std::string& key,
                         const std::string& def, std::size_t maxLen = 255);
// Item `item` (from 1) of a comma-separated list; `def` when the list is shorter or the item is
// not an integer.
long GetIniListInt(const std::string& file, const std::string& section, const std::string& key, int item,
                   long def);
bool WriteIniInt(const std::string& file, const std::string& section, const std::string& key, long value);
bool WriteIniLong(const std::string& file, const std::string& section, const std::string& key, long value);
// Written with 6 fractional digits.
bool WriteIniFloat(const std::string& file, const std::string& section, const std::string& key, double value);
bool WriteIniString(const std::string& file, const std::string& section, const std::string& key,
                    const std::string& value);

// ---- defaults ---------------------------------------------------------------------------------
long GetDefaultInt(const std::string& key);
bool SetDefaultInt(const std::string& key, long value);
double GetDefaultFloat(const std::string& key);
// Written with 3 fractional digits.
bool SetDefaultFloat(const std::string& key, double value);
std::uint32_t GetDefaultColorref(const std::string& key);
bool SetDefaultColorref(const std::string& key, std::uint32_t colour);
// Whether the key has a built-in default (no error is reported).
bool HasBuiltinDefaultInt(const std::string& key);

void GetDefaultAutosave(int* on, int* minutes);
bool SetDefaultAutosave(int on, int minutes);
void GetDefaultAutoMarkings(std::uint16_t markings[3]);
bool SetDefaultAutoMarkings(const std::uint16_t markings[3]);
void GetDefaultScreenCal(std::uint8_t cal[11]);
bool SetDefaultScreenCal(const std::uint8_t cal[11]);
void GetDefaultFileAttributes(DefaultAttributes* attributes);
bool SetDefaultFileAttributes(const DefaultAttributes& attributes);
std::string GetDefaultCopyrightNotice();
bool SetDefaultCopyrightNotice(const std::string& notice);
void GetDefaultNewChartSize(TWCSIZE* size);
bool SetDefaultNewChartSize(const TWCSIZE& size);
void GetDefaultMaterialCount(float* countX, float* countY);
bool SetDefaultMaterialCount(float countX, float countY);
std::uint32_t GetDefaultGridColorref();
bool SetDefaultGridColorref(std::uint32_t colour);
int GetDefaultCountRatioID();
bool SetDefaultCountRatioID(int id);
int GetDefaultGridOrigin();
bool SetDefaultGridOrigin(int origin);
int twGetDefaultThreadType();
bool twSetDefaultThreadType(int type);
int twGetDefaultThreadBrand();
int twGetDefaultPalette();
bool twSetDefaultPalette(int palette);
int GetDefaultUnits();
bool SetDefaultUnits(int units);
// "Print Units": the stored value, else 2 where the system measures in inches, else 0.
int GetDefaultPrintUnits();

// Optional behaviour switches: section "OPTIONS" of "TW_Extra.ini"; off unless nonzero.
bool IsExtraVersion(const std::string& key);

// Turns the stored form of "Copyright Notice Screen" into text and back ("\\", "\n", "\r").
std::string DecodeNoticeText(const std::string& stored);
std::string EncodeNoticeText(const std::string& text);
