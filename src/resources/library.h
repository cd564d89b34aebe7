// The resource libraries the program opens at run time, and the calls that read them.
//
// Libraries are files "<name>.mqr" in the data directory. The language libraries and the thread,
// symbol and tool libraries are opened at start-up; the bitmap, simulation and colour libraries on
// their first use.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "resources/resbitmap.h"

enum class ResLib { Language, BaseLanguage, Threads, Symbols, Tools, Bitmaps, Simulation, Colours, Count };

// Resource types.
constexpr const char* kResString = "STRING";
constexpr const char* kResMenu = "MENU";
constexpr const char* kResBitmap = "BITMAP";
constexpr const char* kResCursor = "CURSOR";
constexpr const char* kResSymbol = "SYMBOL";
constexpr const char* kResSwop = "RGB_TO_SWOP";
constexpr const char* kResEuroscale = "RGB_TO_EUROSCALE";

constexpr std::size_t kMaxStringChars = 255;
constexpr std::size_t kCmykTableBytes = 11 * 11 * 11 * 4;

// File name of a library ("TW_Lan_1.mqr").
std::string ResLibFileName(ResLib lib, int language = 1);

// Opens the base language library and, for `language` other than 1, that language's library; then
// installs the string loader. False when neither could be opened: the caller shows
// "Can not load Language DLL." and stops.
bool TW_LoadLanguageLibraries(int language);
// Opens the thread, symbol and tool libraries, reporting any that is missing.
void TW_LoadStartupLibraries();
// Closes every library (and removes the string loader).
void TW_FreeLibraries();
bool TW_IsLibraryLoaded(ResLib lib);
// The message of the last library that could not be opened ("" when none failed).
std::string TW_LastLibraryError();

// String `id` of the chosen language, else of the base language (at most 255 characters, never
// cutting a character in two). Returns its length, 0 when there is none.
std::size_t TW_LoadString(unsigned id, std::string& text);
// A menu's source text, chosen language first.
bool TW_LoadMenu(const std::string& name, std::string& text);
// An interface bitmap, trying the name's variants in turn (errors 141, 142, 143).
bool TW_LoadBitmap(const std::string& name, ResBitmap* out);
// A simulation bitmap or "MASK_" texture (error 149).
bool TW_LoadSimBmp(const std::string& name, ResBitmap* out);
// A cursor: its hot spot and picture (error 144).
bool TW_LoadCursor(unsigned number, ResBitmap* out, int* hotX, int* hotY);
// The 16 × 16 picture of a symbol.
bool TW_LoadSymbolBitmap(unsigned symbol, ResBitmap* out);
// The vector shape text of a symbol.
bool TW_LoadSymbolShape(unsigned symbol, std::string& text);
// A thread range resource (brand, 1000 + type) as stored; nullptr when there is none.
const std::uint8_t* TW_FindThreadRange(unsigned brandName, unsigned type, std::size_t* size);
// A separation table ("RGB_TO_SWOP" or "RGB_TO_EUROSCALE", table number); nullptr when missing.
const std::uint8_t* TW_FindCmykTable(const char* kind, unsigned number);
// Every (type, name) pair of an opened library, in canonical form ("#1001", "#2"); empty when
// the library is not open.
std::vector<std::pair<std::string, std::string>> TW_ListResources(ResLib lib);

// What the interface bitmaps are chosen by: the display's colour depth and swapped mouse buttons.
void TW_SetDisplayBits(int bits);
void TW_SetMouseSwapped(bool swapped);
