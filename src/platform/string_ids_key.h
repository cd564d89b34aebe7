// Numbers of the language library's strings of the key commands' dialogs and questions.
//
// The same rules as in platform/string_ids.h: every number is named here and only here, and a
// comment that starts with conversions in brackets gives the arguments the text is formatted with.
#pragma once

// --- Thread picker -----------------------------------------------------------------------------

constexpr unsigned IDS_KEYDLG_NOT_IN_RANGE = 4700; // the typed number is not in the range
constexpr unsigned IDS_KEYDLG_COLOUR = 4701;       // button: a colour without a catalogue number
constexpr unsigned IDS_KEYDLG_NO_RANGE = 4702;     // the brand and type have no thread range
constexpr unsigned IDS_KEYDLG_PICK_THREAD = 4703;  // Thread Colour and Add Key Entry: no thread chosen

// --- Entry questions -----------------------------------------------------------------------------

constexpr unsigned IDS_KEYDLG_MOVE_TO = 4710;       // [%u] the entry moved
constexpr unsigned IDS_KEYDLG_SWAP_WITH = 4711;     // [%u] the selected entry
constexpr unsigned IDS_KEYDLG_MERGE_INTO = 4712;    // [%u] the entry merged
constexpr unsigned IDS_KEYDLG_COPY_TO = 4713;       // [%u] the entry copied
constexpr unsigned IDS_KEYDLG_ADD_POSITION = 4714;  // [%u] the number after the last entry
constexpr unsigned IDS_KEYDLG_ADD_COUNT = 4715;     // [%u] the most entries that can be added
constexpr unsigned IDS_KEYDLG_MERGE_SEVERAL = 4716; // [%u] the entry the ticked entries go into

// --- Merge options -------------------------------------------------------------------------------

constexpr unsigned IDS_KEYDLG_MERGE_OPTIONS = 4720;
constexpr unsigned IDS_KEYDLG_STITCHES = 4721;
constexpr unsigned IDS_KEYDLG_FRENCH_KNOTS = 4722;
constexpr unsigned IDS_KEYDLG_BACKSTITCHES = 4723;
constexpr unsigned IDS_KEYDLG_DELETE_MERGED = 4724;

// --- Order -------------------------------------------------------------------------------------

constexpr unsigned IDS_KEYDLG_ORDER_CATNO = 4730;
constexpr unsigned IDS_KEYDLG_ORDER_CATNO_HOW = 4731;
constexpr unsigned IDS_KEYDLG_ORDER_RAINBOW = 4732;
constexpr unsigned IDS_KEYDLG_ORDER_RAINBOW_HOW = 4733;
constexpr unsigned IDS_KEYDLG_ORDER_QUANTITY = 4734;
constexpr unsigned IDS_KEYDLG_ORDER_QUANTITY_HOW = 4735;
constexpr unsigned IDS_KEYDLG_ORDER_SHADE = 4736;
constexpr unsigned IDS_KEYDLG_ORDER_SHADE_HOW = 4737;
constexpr unsigned IDS_KEYDLG_ORDER_REVERSE = 4738;
constexpr unsigned IDS_KEYDLG_ORDER_UNUSED_LAST = 4739;

// --- Match symbols -------------------------------------------------------------------------------

constexpr unsigned IDS_KEYDLG_SYMBOLS_DEFAULT = 4740;
constexpr unsigned IDS_KEYDLG_SYMBOLS_REARRANGE = 4741;

// --- Load palette --------------------------------------------------------------------------------

constexpr unsigned IDS_KEYDLG_PAL_FILE = 4745;
constexpr unsigned IDS_KEYDLG_PAL_RANGE = 4746;
constexpr unsigned IDS_KEYDLG_PAL_DEFAULT = 4747;
constexpr unsigned IDS_KEYDLG_PAL_MINIMIZE = 4748;
constexpr unsigned IDS_KEYDLG_PAL_MERGE = 4749;
constexpr unsigned IDS_KEYDLG_PAL_SYMBOLS = 4750;

// --- Thread colours from the library -------------------------------------------------------------

constexpr unsigned IDS_KEY_LIB_COLOURS_DIFFER = 4755; // [%u] entries; Yes gives them the library colours
constexpr unsigned IDS_KEY_LIB_COLOURS_SAME = 4756;

// --- Key information -----------------------------------------------------------------------------

constexpr unsigned IDS_KEYINFO_USED = 4760;  // [%u %u] entries with stitches, entries
constexpr unsigned IDS_KEYINFO_TOTAL = 4761; // [%s] stitches of all entries
constexpr unsigned IDS_KEYINFO_COUNT = 4762; // [%s] fabric count per inch
