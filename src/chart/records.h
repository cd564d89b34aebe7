// The chart document's records, byte for byte. These layouts are the chart file's too, so every
// size and offset is checked at compile time.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/memory.h"

using COLORREF = std::uint32_t;
using HTWC = HGLOBAL;

constexpr COLORREF RGB(int r, int g, int b) {
    return static_cast<COLORREF>((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16));
}
constexpr int GetRValue(COLORREF c) {
    return c & 0xFF;
}
constexpr int GetGValue(COLORREF c) {
    return (c >> 8) & 0xFF;
}
constexpr int GetBValue(COLORREF c) {
    return (c >> 16) & 0xFF;
}

// Cell values of the stitch grid.
constexpr std::int16_t kCellEmpty = 0;
constexpr std::uint16_t kCellPartial = 0x7000;
constexpr std::uint16_t kCellKindMask = 0xF000;
constexpr std::uint16_t kCellKeyMask = 0x0FFF;
constexpr int kMaxChartSide = 4000;
constexpr int kMaxKeyEntries = 999;
constexpr std::uint32_t kMaxListCount = 65535;

#pragma pack(push, 1)

// The 270-byte chart header. In memory the fifteen slots hold block handles; in a file, offsets.
struct TWCHEADER {
    std::uint16_t wWidth;             // 0
    std::uint16_t wHeight;            // 2
    std::uint16_t nBackstitches;      // 4
    std::uint16_t wReserved6;         // 6
    std::uint16_t wGridTypeV2;        // 8
    std::uint16_t wSectionMarks[8];   // 10
    std::uint16_t wReserved26;        // 26
    std::uint16_t nKey;               // 28
    std::uint16_t bPCI;               // 30
    std::uint16_t wReserved32;        // 32
    std::uint16_t wSectionMark9;      // 34
    std::uint16_t nCentermarks;       // 36
    std::uint16_t nBorders;           // 38
    std::uint16_t nLabels;            // 40
    std::uint16_t nText;              // 42
    std::uint16_t nNotesLen;          // 44
    std::uint16_t nKeyUsed;           // 46
    std::uint16_t nSymColors;         // 48
    std::uint16_t wReserved50;        // 50
    std::uint16_t nImports;           // 52
    std::uint8_t cReserved54[8];      // 54
    std::uint16_t wCountRatioID;      // 62
    std::uint8_t cReserved64;         // 64
    std::uint8_t bAttributes;         // 65
    std::uint8_t cReserved66[8];      // 66
    std::uint16_t wReserved74;        // 74
    std::uint16_t wAutoMarkings3;     // 76
    std::uint16_t wAutoMarkings2;     // 78
    std::uint16_t wAutoMarkings1;     // 80
    std::uint16_t nHalfstitches;      // 82
    std::uint16_t nExtrastitches;     // 84
    std::uint16_t nScriptLen;         // 86
    std::uint8_t cThreadType;         // 88
    std::uint8_t cThreadBrand;        // 89
    std::uint8_t cWashPercent;        // 90
    std::uint8_t cWashBackstitch;     // 91
    std::uint8_t cGridShade[6];       // 92
    std::uint8_t cGridLine[6];        // 98
    std::uint8_t cGridColorID;        // 104
    std::uint8_t cGridlineType;       // 105
    std::int16_t nUserOffsetX;        // 106
    std::int16_t nUserOffsetY;        // 108
    std::uint16_t wGridOrigin;        // 110
    std::uint8_t cGridAccent[4];      // 112
    COLORREF crBackground;            // 116
    HGLOBAL hStitches;                // 120 slot 1
    HGLOBAL hKey;                     // 124 slot 2
    HGLOBAL hHalfstitches;            // 128 slot 3
    HGLOBAL hSlot4;                   // 132 slot 4, never a component
    HGLOBAL hBackstitches;            // 136 slot 5
    HGLOBAL hCentermarks;             // 140 slot 6
    HGLOBAL hBorders;                 // 144 slot 7
    HGLOBAL hLabels;                  // 148 slot 8
    HGLOBAL hText;                    // 152 slot 9
    HGLOBAL hNotes;                   // 156 slot 10
    HGLOBAL hImports;                 // 160 slot 11
    HGLOBAL hExtrastitches;           // 164 slot 12
    HGLOBAL hGalleryScript;           // 168 slot 13
    HGLOBAL hAttributes;              // 172 slot 14
    HGLOBAL hPCI;                     // 176 slot 15
    COLORREF crGrid;                  // 180
    COLORREF crCenterMarks;           // 184
    std::uint16_t wOutlineWash;       // 188
    std::uint16_t wOutlineBackstitch; // 190
    std::uint16_t wOutlineThickness;  // 192
    COLORREF crOutline;               // 194
    std::uint8_t cReserved198[8];     // 198
    std::uint8_t cStampstitch[4];     // 206
    std::uint8_t cSymbolLine;         // 210
    std::uint8_t cSymbolSize;         // 211
    std::uint16_t wReserved212;       // 212
    std::uint16_t wPrintOption;       // 214
    std::uint8_t cGridOffsetStep;     // 216
    std::uint8_t cReserved217;        // 217
    std::uint16_t wGridOffsets[4];    // 218
    float fCountX;                    // 226
    float fCountY;                    // 230
    std::uint8_t cMaterial;           // 234
    std::uint8_t cReserved235;        // 235
    char szMaterialColor[10];         // 236
    std::uint32_t dwPrintOutput;      // 246
    std::uint16_t wPrintGrid;         // 250
    std::uint16_t wPrintRegister;     // 252
    float fPrintGridSize;             // 254
    std::uint16_t wPrintSizeMode;     // 258
    std::uint8_t cReserved260[10];    // 260
};

// The fifteen handle slots as an array (slot n at index n - 1).
inline HGLOBAL* TwcSlots(TWCHEADER* h) {
    return &h->hStitches;
}
inline const HGLOBAL* TwcSlots(const TWCHEADER* h) {
    return &h->hStitches;
}
constexpr int kTwcSlots = 15;

// A thread: type, brand and catalogue number (8 bytes, not necessarily zero-terminated).
struct THREAD {
    std::uint8_t cType;
    std::uint8_t cBrand;
    char CatNo[8];
};

// One key entry in memory.
struct KEYENTRY {
    THREAD Thread;
    COLORREF crColor;
    std::uint16_t wSym;
    std::uint8_t crSymNo;
    std::uint8_t SymStyle;
    std::uint32_t hSym1;
    std::uint8_t BsStyle;
    std::uint8_t cStitchStyle;
    std::uint8_t cBsOptions;
    std::uint8_t FrenchKnotStyle;
    std::uint32_t hSym2;
    std::uint32_t hSym3;
    std::uint32_t hSym4;
    std::uint32_t hSym5;
};

struct TWCPOINT {
    std::int32_t x;
    std::int32_t y;
};

struct HALFSTITCH {
    std::uint16_t KeyNo[4];
    TWCPOINT pt;
    std::uint8_t Type;
    std::uint8_t cExtra[3];
};

struct BACKSTITCH {
    std::uint16_t wKeyNo;
    std::int32_t x1, y1, x2, y2;
    std::uint8_t Kind;
    std::uint8_t cUnused;
    std::uint16_t wUnused[2];
};

// Centre marks, borders and labels share one shape.
struct BORDITEM {
    std::int16_t Kind;
    std::int32_t x1, y1, x2, y2;
    std::uint8_t cUnused[6];
};
using CENTERMARK = BORDITEM;
using BORDER = BORDITEM;
using LABEL = BORDITEM;

struct EXTRASTITCH {
    std::int16_t Kind;
    std::int32_t x, y;
    std::uint16_t wKeyNo;
    std::uint8_t cUnused[8];
};

// The 32-bit logical font.
struct LOGFONT32 {
    std::int32_t lfHeight;
    std::int32_t lfWidth;
    std::int32_t lfEscapement;
    std::int32_t lfOrientation;
    std::int32_t lfWeight;
    std::uint8_t lfItalic;
    std::uint8_t lfUnderline;
    std::uint8_t lfStrikeOut;
    std::uint8_t lfCharSet;
    std::uint8_t lfOutPrecision;
    std::uint8_t lfClipPrecision;
    std::uint8_t lfQuality;
    std::uint8_t lfPitchAndFamily;
    char lfFaceName[32];
};

struct TEXTITEM {
    LOGFONT32 lf;
    std::uint8_t cHeight;
    std::uint8_t cColor;
    std::uint16_t wLen; // bytes of the string, its terminating zero included
    std::int32_t left, top, right, bottom;
    HGLOBAL hString;
};

struct ATTRIBUTES {
    std::uint32_t dwFlags;
    std::uint16_t wUseForNew;
    std::uint8_t cUnused[26];
    char szPassword[32];
    char szNotice[256];
};

struct IMPORTLINK {
    std::uint16_t wSize;       // 0: 335
    HGLOBAL hBitmap;           // 2: the picture's bitmap block
    std::uint32_t lpBitmap;    // 6: its locked view (run time)
    std::uint32_t hScreenBmp;  // 10
    std::uint32_t hScreenPal;  // 14
    std::uint32_t hScreenBmp2; // 18
    std::uint32_t hScreenPal2; // 22
    std::int32_t rcPos[4];     // 26: where the whole picture lies, backstitch points
    std::int32_t rcView[4];    // 42: where it is shown and converted
    std::uint16_t wSource;     // 58: 0 file, 1 clipboard, 2 scanner
    std::uint16_t wFileMark;   // 60
    char szPath[261];          // 62
    std::uint16_t wColorBits;  // 323
    std::uint32_t dwDataSize;  // 325
    std::uint32_t dwDateTime;  // 329
    std::uint16_t wSpare;      // 333
};

// The photo-conversion settings record; its fields belong to the conversion code.
struct PCIBLOCK {
    std::uint8_t bytes[547];
};

// ---- file forms ---------------------------------------------------------------------------------

struct FILEHEADER {
    char szMaker[16];
    char szVersion[16];
    char szType[16];
    std::uint16_t wFullCompat;
    std::uint16_t wPartialCompat;
};

struct HALFSTITCH3 {
    std::uint16_t KeyNo[4];
    std::int16_t x, y;
    std::uint8_t Type;
    std::uint8_t cZero[3];
};

struct KEYENTRY3 {
    THREAD Thread;
    COLORREF crColor;
    std::uint16_t wSym;
    std::uint8_t crSymNo;
    std::uint8_t SymStyle;
    std::uint16_t wZero;
    std::uint8_t BsStyle;
    std::uint8_t cStitchStyle;
    std::uint8_t cBsOptions;
    std::uint8_t FrenchKnotStyle;
    std::uint8_t cZero[8];
};

struct BACKSTITCH3 {
    std::uint16_t wKeyNo;
    std::int16_t x1, y1, x2, y2;
    std::uint8_t Kind;
    std::uint8_t cZero[5];
};

struct BORDITEM3 {
    std::int16_t Kind;
    std::int16_t x1, y1, x2, y2;
    std::uint8_t cZero[6];
};

struct EXTRASTITCH3 {
    std::int16_t Kind;
    std::int16_t x, y;
    std::uint16_t wKeyNo;
    std::uint8_t cZero[8];
};

struct LOGFONT16 {
    std::int16_t lfHeight;
    std::int16_t lfWidth;
    std::int16_t lfEscapement;
    std::int16_t lfOrientation;
    std::int16_t lfWeight;
    std::uint8_t lfItalic;
    std::uint8_t lfUnderline;
    std::uint8_t lfStrikeOut;
    std::uint8_t lfCharSet;
    std::uint8_t lfOutPrecision;
    std::uint8_t lfClipPrecision;
    std::uint8_t lfQuality;
    std::uint8_t lfPitchAndFamily;
    char lfFaceName[32];
};

struct TEXTITEM3 {
    LOGFONT16 lf;
    std::uint8_t cHeight;
    std::uint8_t cColor;
    std::uint16_t wLen;
    std::int16_t left, top, right, bottom;
    std::uint16_t wZero;
};

// A file text record widened with room for its string block while a file is being read.
struct TEXTITEM3_32 {
    TEXTITEM3 t;
    HGLOBAL hString;
};

#pragma pack(pop)

static_assert(sizeof(TWCHEADER) == 270);
static_assert(offsetof(TWCHEADER, nKey) == 28);
static_assert(offsetof(TWCHEADER, nImports) == 52);
static_assert(offsetof(TWCHEADER, wCountRatioID) == 62);
static_assert(offsetof(TWCHEADER, bAttributes) == 65);
static_assert(offsetof(TWCHEADER, wAutoMarkings3) == 76);
static_assert(offsetof(TWCHEADER, nScriptLen) == 86);
static_assert(offsetof(TWCHEADER, cThreadType) == 88);
static_assert(offsetof(TWCHEADER, cGridShade) == 92);
static_assert(offsetof(TWCHEADER, cGridColorID) == 104);
static_assert(offsetof(TWCHEADER, nUserOffsetX) == 106);
static_assert(offsetof(TWCHEADER, wGridOrigin) == 110);
static_assert(offsetof(TWCHEADER, cGridAccent) == 112);
static_assert(offsetof(TWCHEADER, crBackground) == 116);
static_assert(offsetof(TWCHEADER, hStitches) == 120);
static_assert(offsetof(TWCHEADER, hPCI) == 176);
static_assert(offsetof(TWCHEADER, crGrid) == 180);
static_assert(offsetof(TWCHEADER, wOutlineWash) == 188);
static_assert(offsetof(TWCHEADER, crOutline) == 194);
static_assert(offsetof(TWCHEADER, cStampstitch) == 206);
static_assert(offsetof(TWCHEADER, cSymbolLine) == 210);
static_assert(offsetof(TWCHEADER, wPrintOption) == 214);
static_assert(offsetof(TWCHEADER, wGridOffsets) == 218);
static_assert(offsetof(TWCHEADER, fCountX) == 226);
static_assert(offsetof(TWCHEADER, cMaterial) == 234);
static_assert(offsetof(TWCHEADER, szMaterialColor) == 236);
static_assert(offsetof(TWCHEADER, dwPrintOutput) == 246);
static_assert(offsetof(TWCHEADER, fPrintGridSize) == 254);
static_assert(offsetof(TWCHEADER, wPrintSizeMode) == 258);
static_assert(offsetof(TWCHEADER, cReserved260) == 260);
static_assert(sizeof(KEYENTRY) == 42);
static_assert(offsetof(KEYENTRY, hSym1) == 18 && offsetof(KEYENTRY, hSym2) == 26);
static_assert(sizeof(HALFSTITCH) == 20);
static_assert(sizeof(BACKSTITCH) == 24);
static_assert(sizeof(BORDITEM) == 24);
static_assert(sizeof(EXTRASTITCH) == 20);
static_assert(sizeof(LOGFONT32) == 60);
static_assert(sizeof(TEXTITEM) == 84);
static_assert(sizeof(ATTRIBUTES) == 320);
static_assert(sizeof(IMPORTLINK) == 335);
static_assert(offsetof(IMPORTLINK, rcPos) == 26 && offsetof(IMPORTLINK, wSource) == 58);
static_assert(offsetof(IMPORTLINK, wFileMark) == 60 && offsetof(IMPORTLINK, szPath) == 62);
static_assert(offsetof(IMPORTLINK, wColorBits) == 323 && offsetof(IMPORTLINK, wSpare) == 333);
static_assert(sizeof(PCIBLOCK) == 547);
static_assert(sizeof(FILEHEADER) == 52);
static_assert(sizeof(HALFSTITCH3) == 16);
static_assert(sizeof(KEYENTRY3) == 32);
static_assert(sizeof(BACKSTITCH3) == 16);
static_assert(sizeof(BORDITEM3) == 16);
static_assert(sizeof(EXTRASTITCH3) == 16);
static_assert(sizeof(TEXTITEM3) == 64);
