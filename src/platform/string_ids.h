// Numbers of the language library's strings.
//
// Every string number the code uses is named here and only here, so that a number is found by one
// search and the resource tests can check that each has a text. Code passes these names, never a
// bare number, to twMessageBoxNum, twFileMessageBoxNum, twLoadStringNum, FormatNumbered,
// TW_LoadString and twFileErrorMessage.
//
// A comment that starts with conversions in brackets ([%s %u]) gives, in order, the arguments the
// text is formatted with; the text must hold exactly these conversions (the kind matters: text,
// whole number or real number). Every other text takes no arguments and holds no '%' at all, because
// some are shown without formatting. A message about a file is shown as its text, two line feeds
// and the path, so its text does not name the file itself.
//
// Numbers formed at run time have a base named *_BASE here; the tests check their whole range.
#pragma once

// --- Files: charts, palettes, recent work -------------------------------------------------------

constexpr unsigned IDS_FILE_WRITE_FAILED = 4186;      // file; not saved completely, the old file is kept
constexpr unsigned IDS_FILE_CANNOT_CREATE = 4187;     // file
constexpr unsigned IDS_FILE_CANNOT_OPEN = 4188;       // file
constexpr unsigned IDS_FILE_TOO_SHORT = 4189;         // file; shorter than its headers
constexpr unsigned IDS_FILE_INCOMPATIBLE = 4190;      // file; made by a newer, incompatible version
constexpr unsigned IDS_FILE_PARTLY_COMPATIBLE = 4191; // file; opened, but newer than the program
constexpr unsigned IDS_FILE_NO_MEMORY = 4192;         // file; out of memory or a failed conversion
constexpr unsigned IDS_FILE_NOT_FOUND = 4193;         // file
constexpr unsigned IDS_FILE_NOT_A_CHART = 4199;       // file; opened as a chart
constexpr unsigned IDS_AUTOSAVE_REMINDER = 4194;      // [%s %u] chart path or 'Untitled', minutes
constexpr unsigned IDS_PALETTE_TOO_OLD = 4195;        // file; palette version below 1.0
constexpr unsigned IDS_PHOTO_FILE_MISSING = 4196;     // redo: the picture is gone; OK looks for it
constexpr unsigned IDS_FILE_ALREADY_OPEN = 4197;      // file; open in another window; OK opens a copy
constexpr unsigned IDS_PALETTE_TOO_SHORT = 4198;      // file; fewer palette entries than its count says
constexpr unsigned IDS_SAVE_CHANGES_UNTITLED = 4270;  // Yes, No, Cancel
constexpr unsigned IDS_SAVE_CHANGES = 4271;           // [%s] file name without directory
constexpr unsigned IDS_REVERT_UNCHANGED = 4410;
constexpr unsigned IDS_REVERT_DISCARD = 4411;   // OK, Cancel
constexpr unsigned IDS_REVERT_NO_BACKUP = 4412; // file
constexpr unsigned IDS_REVERT_DONE = 4413;

// --- Chart protection (followed by three line feeds and the chart's notice) ----------------------

constexpr unsigned IDS_WRONG_PASSWORD = 4340;
constexpr unsigned IDS_PASSWORD_NEEDED = 4401;
constexpr unsigned IDS_PROTECTED_REFUSED = 4404;

// --- Memory, undo, clipboard -------------------------------------------------------------------

constexpr unsigned IDS_NO_MEMORY = 4120;       // Retry and Cancel, or OK
constexpr unsigned IDS_NO_MEMORY_ITEMS = 4121; // items or key entries not added; Retry and Cancel, or OK
constexpr unsigned IDS_UNDO_OFF = 4122;
constexpr unsigned IDS_MENU_UNDO = 4123; // the Undo menu item, before the command's description
constexpr unsigned IDS_MENU_REDO = 4124; // the Redo menu item
constexpr unsigned IDS_CLIPBOARD_EMPTY = 4125;
constexpr unsigned IDS_CLIPBOARD_WRONG_KIND = 4126;
constexpr unsigned IDS_CLIPBOARD_BUSY = 4127;
constexpr unsigned IDS_CLIPBOARD_VIEWER_FAILED = 4128;

// --- A program or library that cannot be started, by the platform's load result ------------------

constexpr unsigned IDS_EXEC_NO_RESOURCES = 4141;       // [%s] file name; result 0
constexpr unsigned IDS_EXEC_FILE_NOT_FOUND = 4142;     // [%s] 2
constexpr unsigned IDS_EXEC_PATH_NOT_FOUND = 4143;     // [%s] 3
constexpr unsigned IDS_EXEC_ACCESS_DENIED = 4144;      // [%s] 5
constexpr unsigned IDS_EXEC_NO_MEMORY = 4145;          // [%s] 8
constexpr unsigned IDS_EXEC_WRONG_VERSION = 4146;      // [%s] 10
constexpr unsigned IDS_EXEC_BAD_FORMAT = 4147;         // [%s] 11
constexpr unsigned IDS_EXEC_OTHER_SYSTEM = 4148;       // [%s] 12
constexpr unsigned IDS_EXEC_OLD_PROGRAM = 4149;        // [%s] 13
constexpr unsigned IDS_EXEC_UNKNOWN_TYPE = 4150;       // [%s] 14
constexpr unsigned IDS_EXEC_OLD_MODE = 4151;           // [%s] 15
constexpr unsigned IDS_EXEC_COMPRESSED = 4152;         // [%s] 19
constexpr unsigned IDS_EXEC_BAD_LIBRARY = 4153;        // [%s] 20
constexpr unsigned IDS_EXEC_NEEDS_NEWER_SYSTEM = 4154; // [%s] 21
constexpr unsigned IDS_EXEC_FAILED = 4155;             // [%s] any other result

// --- Chart size, transforms, paste -------------------------------------------------------------

constexpr unsigned IDS_PASTE_BEYOND_AREA = 4117; // Yes pastes all, No clips to the area, Cancel
constexpr unsigned IDS_MARGIN_NOT_NUMBER = 4118;
constexpr unsigned IDS_PASTE_BEYOND_CHART = 4119; // Yes enlarges the chart, No clips, Cancel
constexpr unsigned IDS_PICTURE_TOO_BIG_FOR_SIZE = 4181;
constexpr unsigned IDS_ROTATE_NOT_SQUARE = 4320;
constexpr unsigned IDS_SIZE_TOO_LARGE = 4490;
constexpr unsigned IDS_CHART_TOO_WIDE = 4491; // [%u] the largest width
constexpr unsigned IDS_CHART_TOO_HIGH = 4492; // [%u] the largest height
constexpr unsigned IDS_SIZE_TOO_SMALL = 4493;
// What a smaller size would delete: stitches (full and extra), half stitches, backstitches,
// borders, labels, texts.
constexpr unsigned IDS_RESIZE_LOSES = 4494; // [%u %u %u %u %u %u]

// --- Pictures ----------------------------------------------------------------------------------

constexpr unsigned IDS_IMPORT_REPLACE = 4180;      // Yes removes the chart's pictures, No keeps them
constexpr unsigned IDS_IMPORT_BEYOND_CHART = 4182; // Yes keeps the picture as placed, No clips it
constexpr unsigned IDS_IMPORT_REDUCE = 4185;       // Yes reduces, No keeps, Cancel stops
constexpr unsigned IDS_NO_SCANNER = 4200;
constexpr unsigned IDS_SCANNER_PROBLEM = 4201;
constexpr unsigned IDS_SCANNER_FAILED = 4202;
// The image library's failure code c < 0 has the text IDS_PICTURE_ERROR - c; this text itself
// stands in when that one is empty.
constexpr unsigned IDS_PICTURE_ERROR = 4800;

// Result codes of the image library: 1 success, a negative number a failure.
constexpr int kPicOk = 1;
constexpr int kPicErrFailed = -1;
constexpr int kPicErrNoMemory = -2;
constexpr int kPicErrFileNotFound = -3;
constexpr int kPicErrFileOpen = -4;
constexpr int kPicErrFileRead = -5;
constexpr int kPicErrFormat = -6;
constexpr int kPicErrDamaged = -7;
constexpr int kPicErrFileWrite = -8;
constexpr int kPicErrTooLarge = -9;
constexpr int kPicErrInvalid = -10;
constexpr int kPicErrColourDepth = -11;
constexpr int kPicErrClipboard = -12;
constexpr int kPicErrNoLibrary = -13;
constexpr int kPicErrScanner = -83;   // the scanner's own failure (shown as IDS_SCANNER_PROBLEM)
constexpr int kPicErrCancelled = -90; // the user cancelled a scan (shown as nothing)
inline constexpr int kPicErrors[] = {kPicErrFailed,    kPicErrNoMemory, kPicErrFileNotFound, kPicErrFileOpen,
                                     kPicErrFileRead,  kPicErrFormat,   kPicErrDamaged,      kPicErrFileWrite,
                                     kPicErrTooLarge,  kPicErrInvalid,  kPicErrColourDepth,  kPicErrClipboard,
                                     kPicErrNoLibrary, kPicErrScanner,  kPicErrCancelled};

// --- Photo conversion --------------------------------------------------------------------------

constexpr unsigned IDS_COLOURS_ZERO = 4116;
constexpr unsigned IDS_NO_CONVERSION_TO_REDO = 4231;
constexpr unsigned IDS_TOO_FEW_THREADS = 4232;
constexpr unsigned IDS_FEW_THREADS = 4233; // OK converts, Cancel stops
constexpr unsigned IDS_CONVERTING = 4450;  // progress window
constexpr unsigned IDS_REDO_REMINDER_OFF = 4531;

// Chart size list.
constexpr unsigned IDS_SIZE_PHYSICAL = 2018;
constexpr unsigned IDS_SIZE_PIXELS = 2019;
constexpr unsigned IDS_SIZE_AREA_2380 = 2020;
constexpr unsigned IDS_SIZE_AREA_4750 = 2021;
constexpr unsigned IDS_SIZE_AREA_9500 = 2022;
constexpr unsigned IDS_SIZE_AREA_19000 = 2023;
constexpr unsigned IDS_SIZE_AREA_38000 = 2024;
constexpr unsigned IDS_SIZE_AREA_76000 = 2025;
constexpr unsigned IDS_SIZE_AREA_152000 = 2026;
constexpr unsigned IDS_SIZE_TYPED = 2029;

// Colour-mode list.
constexpr unsigned IDS_COLOURS_GREY = 3520;
constexpr unsigned IDS_COLOURS_WARM = 3521;
constexpr unsigned IDS_COLOURS_TYPED = 3522;
constexpr unsigned IDS_COLOURS_KEY_ONLY = 3523;
constexpr unsigned IDS_COLOURS_5 = 3524;
constexpr unsigned IDS_COLOURS_10 = 3525;
constexpr unsigned IDS_COLOURS_15 = 3526;
constexpr unsigned IDS_COLOURS_20 = 3527;
constexpr unsigned IDS_COLOURS_25 = 3528;
constexpr unsigned IDS_COLOURS_30 = 3529;
constexpr unsigned IDS_COLOURS_35 = 3530;
constexpr unsigned IDS_COLOURS_40 = 3531;
constexpr unsigned IDS_COLOURS_50 = 3532;
constexpr unsigned IDS_COLOURS_70 = 3533;
constexpr unsigned IDS_COLOURS_100 = 3534;

// Design and flesh detail lists, levels 0 to 5.
constexpr unsigned IDS_DETAIL_0 = 3540;
constexpr unsigned IDS_DETAIL_1 = 3541;
constexpr unsigned IDS_DETAIL_2 = 3542;
constexpr unsigned IDS_DETAIL_3 = 3543;
constexpr unsigned IDS_DETAIL_4 = 3544;
constexpr unsigned IDS_DETAIL_5 = 3545;

// Background list.
constexpr unsigned IDS_BACKGROUND_KEEP = 3550;
constexpr unsigned IDS_BACKGROUND_WHITE = 3551;
constexpr unsigned IDS_BACKGROUND_BLACK = 3552;

// Flesh-colour list, values 0 to 6.
constexpr unsigned IDS_FLESH_0 = 3560;
constexpr unsigned IDS_FLESH_1 = 3561;
constexpr unsigned IDS_FLESH_2 = 3562;
constexpr unsigned IDS_FLESH_3 = 3563;
constexpr unsigned IDS_FLESH_4 = 3564;
constexpr unsigned IDS_FLESH_5 = 3565;
constexpr unsigned IDS_FLESH_6 = 3566;

// --- Threads and key ---------------------------------------------------------------------------

constexpr unsigned IDS_STITCH_STYLE_WORD_BASE = 3100; // + stitch style 0 to 10
constexpr unsigned IDS_BRAND_WORD_BASE = 5000;        // + brand code
constexpr unsigned IDS_TYPE_WORD_BASE = 6000;         // + type code
constexpr unsigned IDS_CATNO_BLACK = 2071;            // printed for the catalogue number "Black"
constexpr unsigned IDS_CATNO_WHITE = 2072;            // printed for the catalogue number "White"
constexpr unsigned IDS_CALIBRATION_SAVE = 4350;       // Yes saves
constexpr unsigned IDS_CATNO_EMPTY = 4380;
constexpr unsigned IDS_CATNO_EXISTS = 4383;
constexpr unsigned IDS_UNKNOWN_STITCH_KIND = 4430;
constexpr unsigned IDS_KEY_EMPTY = 4460;
constexpr unsigned IDS_KEY_UNUSED = 4461;     // [%u] unused entries; Yes removes them
constexpr unsigned IDS_KEY_DUPLICATES = 4462; // [%u] duplicate entries; Yes merges them
constexpr unsigned IDS_KEY_TIDY = 4463;
constexpr unsigned IDS_KEY_SAME_THREAD = 4480; // [%u] the entry that already has the thread
constexpr unsigned IDS_KEY_SAME_SYMBOL = 4481; // [%u] the entry that already has the symbol
constexpr unsigned IDS_KEY_DELETE_USED = 4482; // [%u %u] stitch count, entry number; Yes deletes

// --- Palettes: the questions asked where no dialog is installed --------------------------------

constexpr unsigned IDS_NEWPAL_ASK = 4600;
constexpr unsigned IDS_NEWPAL_STANDARD = 4601;
constexpr unsigned IDS_NEWPAL_RANGE = 4602;
constexpr unsigned IDS_NEWPAL_FILE = 4603;
constexpr unsigned IDS_NEWPAL_CURRENT = 4604; // [%u %s %s] entries, brand, type
constexpr unsigned IDS_NEWPAL_DEFAULT = 4605; // [%u %s %s] entries, brand, type
constexpr unsigned IDS_PALETTE_NO_BRAND = 4606;
constexpr unsigned IDS_PALETTE_NO_TYPE = 4607;
constexpr unsigned IDS_PALETTE_MIXED_BRANDS = 4608;
constexpr unsigned IDS_PALETTE_MIXED_TYPES = 4609;
constexpr unsigned IDS_OPENPAL_ASK = 4610;

// The start page's choices, in StartPage::Entry order, and the display check.
constexpr unsigned IDS_START_FIRST = 4620;
constexpr unsigned IDS_DISPLAY_TOO_FEW_COLOURS = 4629;

// --- Editing -----------------------------------------------------------------------------------

constexpr unsigned IDS_RANDOM_BELOW_100 = 4510; // OK, Cancel
constexpr unsigned IDS_RANDOM_ABOVE_100 = 4511;

// --- Program shell -----------------------------------------------------------------------------

constexpr unsigned IDS_COLOUR_SCHEME_RESET = 4210; // Yes, No
constexpr unsigned IDS_NO_TIMER = 4330;            // Retry, Cancel

// --- Printing and export -----------------------------------------------------------------------

constexpr unsigned IDS_PAGE = 4010; // "Page" 3 "of" 12
constexpr unsigned IDS_PAGE_OF = 4011;
constexpr unsigned IDS_PAGE_POSITION = 4012; // followed by the page position, C:4
constexpr unsigned IDS_KEY_TITLE = 4020;
constexpr unsigned IDS_SHOPPING_LIST_TITLE = 4021;
// Key sheet column headings.
constexpr unsigned IDS_COL_NUMBER = 4026;
constexpr unsigned IDS_COL_COLOUR = 4027;
constexpr unsigned IDS_COL_SYMBOL = 4028;
constexpr unsigned IDS_COL_BACKSTITCH = 4029;
constexpr unsigned IDS_COL_CATNO = 4031;
constexpr unsigned IDS_COL_TYPE = 4032;
constexpr unsigned IDS_COL_BRAND = 4033;
constexpr unsigned IDS_COL_RUG_PACKS = 106;
constexpr unsigned IDS_COL_SKEINS = 107;
constexpr unsigned IDS_COL_PACKS = 108; // beads and tiles
constexpr unsigned IDS_COL_BEADS = 109;
constexpr unsigned IDS_COL_STITCHES = 111;
constexpr unsigned IDS_COL_TILES = 112;

constexpr unsigned IDS_EPS_FONTS_UNKNOWN = 4159; // OK, Cancel
constexpr unsigned IDS_EPS_FONTS_SPACES = 4160;  // OK, Cancel
constexpr unsigned IDS_EXPORTING = 4452;         // progress window
constexpr unsigned IDS_EXPORT_TEMP_FILE = 52;    // file
constexpr unsigned IDS_EXPORT_TARGET_FILE = 53;  // file
constexpr unsigned IDS_DRAW_FAILED = 351;
constexpr unsigned IDS_BITMAP_CANNOT_MAKE = 355;
constexpr unsigned IDS_DRAW_INCOMPLETE = 357;
constexpr unsigned IDS_PRINT_PAGE_REFUSED = 501;
constexpr unsigned IDS_PREVIEW_UNKNOWN_KIND = 591;
constexpr unsigned IDS_PREVIEW_BITMAP = 592;
constexpr unsigned IDS_PREVIEW_TIFF = 593;
constexpr unsigned IDS_PREVIEW_APPEND = 594;
constexpr unsigned IDS_PREVIEW_NO_BITMAP = 595;
constexpr unsigned IDS_PREVIEW_FROM_DEVICE = 596;
constexpr unsigned IDS_PREVIEW_SAVE_MEMORY = 597;
constexpr unsigned IDS_PREVIEW_EMPTY = 598;

// Menu texts: command n has IDS_MENU_TEXT_BASE + n; menu titles IDS_MENU_TITLE_BASE + their index in
// the menu list.
constexpr unsigned IDS_MENU_TEXT_BASE = 30000;
constexpr unsigned IDS_MENU_TITLE_BASE = 39000;
