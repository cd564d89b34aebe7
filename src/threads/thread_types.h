// The vocabulary of threads: type families, stitch styles, the brands and types offered for choice,
// the words of codes, catalogue numbers and their brand prefixes, and the physical size of beads
// and tiles.
//
// Type and brand codes are one byte in a key entry (0 none, 254 unknown) and are passed as int.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "chart/records.h"
#include "platform/settings.h"

constexpr int kNoType = 0;
constexpr int kUnknownType = 254;
constexpr int kNoBrand = 0;
constexpr int kUnknownBrand = 254;
constexpr int kGenericThreadBrand = 250;
constexpr int kGenericFabricBrand = 251;

// ---- type families ------------------------------------------------------------------------------
bool IsBeadType(int type);
bool IsTileType(int type);
bool IsMetallicThreadType(int type);
bool IsSilkThreadType(int type);
bool IsRayonThreadType(int type);
bool IsCottonThreadType(int type);
bool IsEmbroideryWoolThreadType(int type);
bool IsTapestryWoolThreadType(int type);
bool IsRugWoolThreadType(int type);
bool IsKnittingWoolThreadType(int type);
bool IsWoolThreadType(int type);
bool IsThreadType(int type);
bool IsCanvas(int type);
bool IsAida(int type);
bool IsLinen(int type);
bool IsMaterial(int type);
// 100 for canvas, 161 for 161–167, 121 for every other code.
int GetBasicMaterialType(int type);
// The first key entry (from 1) whose type is stranded (1, 4 or 10); `found` becomes 1. 0 and 0
// when there is none.
int IsStrandedThreadUsed(const TWCHEADER* h, int* found);

// ---- stitch styles ------------------------------------------------------------------------------
constexpr int kMaxStitchStyle = 15;
constexpr int kMaxStitchStyleWord = 10;
// The short mark shown in lists ("" for styles without one).
const char* GetStitchStyleSymbol(int style);
// The simulation code of a style ("X", "XR", "D", …); style 0 and unknown styles give "".
const char* GetStitchStyleSimCode(int style);
bool IsStitchStyleOK(int type, int style);
int GetDefaultStitchStyle(int type);
// Clears a style its type does not allow; true when it changed the entry.
bool FixKeyEntry(KEYENTRY* entry);

// ---- words and codes ----------------------------------------------------------------------------
constexpr unsigned ThreadBrandIDTtoIDST(int brand) {
    return 5000u + static_cast<unsigned>(brand);
}
constexpr int ThreadBrandIDSTtoIDT(unsigned id) {
    return static_cast<int>(id) - 5000;
}
constexpr unsigned ThreadTypeIDTtoIDST(int type) {
    return 6000u + static_cast<unsigned>(type);
}
constexpr int ThreadTypeIDSTtoIDT(unsigned id) {
    return static_cast<int>(id) - 6000;
}
// The word of a code ("" when the language library has none). Returns the length.
std::size_t twThreadBrandWordToStr(int brand, std::string& text);
std::size_t twThreadTypeWordToStr(int type, std::string& text);
// The string number of a word (exact, case-sensitive): empty text gives code 0, no match 254.
unsigned twThreadBrandStrToIDST(const std::string& text);
unsigned twThreadTypeStrToIDST(const std::string& text);
int twThreadBrandStrToWord(const std::string& text);
int twThreadTypeStrToWord(const std::string& text);
// The style's word, optionally after its mark and five blanks; 0 (and "") for styles above 10.
int StitchStyleWordToStr(int style, std::string& text, bool withMark);

// ---- the brands and types offered for choice ----------------------------------------------------
constexpr int kPickGenericFabric = 1;
constexpr int kPickGenericThread = 2;
constexpr int kPickFabrics = 8;
constexpr int kPickThreads = 16; // threads and tiles
constexpr int kPickBeads = 32;
// The extras switch that offers brand 96's older tile types 51–53.
constexpr const char* kExtraTileTypesSwitch = "Extra Tile Types";

// The brand codes of the brand picker, in the order shown.
std::vector<int> GetThreadBrandComboCodes(int flags);
// The type codes a brand offers, in the order shown (fabric, then bead, then thread and tile
// types, as the flags allow).
std::vector<int> GetThreadTypeComboCodes(int flags, int brand);

// ---- catalogue numbers --------------------------------------------------------------------------
constexpr std::size_t kCatNoLen = 8;
void CopyCatNo(char* dst, const char* src);
// Copies 8 bytes and writes a NUL at position 8 of the 9-byte `dst`.
void CopyCatNoWithNull(char* dst, const char* src);
// The number as text (up to 8 characters, up to its first NUL).
std::string CatNoToString(const char* catNo);
// Fills the 8-byte field from text (longer text is cut, shorter is NUL-padded).
void StringToCatNo(char* catNo, const std::string& text);
bool IsCatNoEmpty(const char* catNo);
// Case-insensitive comparison of two 8-byte fields; <0, 0, >0 like a string comparison.
int CmpiCatNo(const char* a, const char* b);
// "Black" / "White" (any case) become the printed words; 1 when replaced.
int twTranslateCatNo(std::string& text);
// The text a brand's catalogue numbers begin with; 0 and "" when it has none.
int GetThreadRangePrefix(int type, int brand, std::string& prefix);
// No brand has a suffix: always 0 and "".
int GetThreadRangeSuffix(int type, int brand, std::string& suffix);

// ---- product sizes ------------------------------------------------------------------------------
constexpr float kDefaultProductMm = 1.8146f; // 14 to the inch
// The size of one bead or tile in mm and the count ratio code. -1: no fixed size (outputs keep
// 1.8146 and 0); 0: a fixed size; 1: a fixed size the new chart remembers.
int GetTileRangeSize(int brand, int type, float* width, float* height, int* ratio);
// The material count a new chart takes for a brand and type (cells per 100 mm); `size` is left
// alone when the result is -1.
int twGetChartSizeCount(int brand, int type, TWCSIZE* size);
