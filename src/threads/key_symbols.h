// The symbols the key hands out: free symbols, the default symbol sequence, old symbol numbers,
// how light a symbol looks, and matching symbols to colours.
#pragma once

#include <cstdint>

#include "chart/records.h"
#include "resources/symbol_shape.h"

// 500 symbols, or 520 with the extras switch "New Symbols".
int GetSymbolCount();
inline int GetLastSymbol() {
    return static_cast<int>(kFirstSymbol) + GetSymbolCount() - 1;
}

// The first symbol from max(start, 20001) up that no entry uses; when none is free (or start lies
// beyond the last symbol) 20001 + (start - 20001) modulo the symbol count.
int GetNextUnusedSym(const TWCHEADER* h, int start);
// Whether any entry has this symbol number (style and colour are not compared).
bool IsSymbolUsed(const TWCHEADER* h, int symbol);

// The i-th default symbol: its number, style (1, 5, 3, 4) and colour number (1–4).
void SymIntToData(int i, std::uint16_t* symbol, std::uint8_t* style, std::uint8_t* colour);
// Symbols of the older set (30001–30150) as current symbols; other numbers are returned unchanged.
int ConvertOldSymbolNumber(int symbol);

// How light the symbol looks in the given style and symbol colour: 0 (all ink) to 4096 (none).
int GetSymbolLuminosity(int symbol, int style, int colour);

// Modes of AutoMatchSym.
constexpr int kMatchSymDefault = 1;     // default symbols for all entries
constexpr int kMatchSymRearrange = 2;   // the key's own symbols, rearranged
constexpr int kMatchSymFillMissing = 3; // keep symbols, give default symbols to entries without
// Gives dark colours dense symbols and light colours light ones. Returns 1 when any entry's
// symbol changed (always in mode 1), 0 otherwise or when refused.
int AutoMatchSym(TWCHEADER* h, int mode);
