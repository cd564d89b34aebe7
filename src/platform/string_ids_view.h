// Numbers of the language library's strings of the view commands' dialogs.
//
// The same rules as in platform/string_ids.h: every number is named here and only here; none of
// these texts is formatted.
#pragma once

// --- Grid accents (463) ----------------------------------------------------------------------------

constexpr unsigned IDS_VIEWDLG_ACCENT_SET = 7400;
constexpr unsigned IDS_VIEWDLG_ACCENT_NONE = 7401;
constexpr unsigned IDS_VIEWDLG_ACCENT_5 = 7402;
constexpr unsigned IDS_VIEWDLG_ACCENT_10 = 7403;
constexpr unsigned IDS_VIEWDLG_ACCENT_5_10 = 7404;
constexpr unsigned IDS_VIEWDLG_ACCENT_12 = 7405;
constexpr unsigned IDS_VIEWDLG_ACCENT_15 = 7406;
constexpr unsigned IDS_VIEWDLG_ACCENT_CUSTOM = 7407;
constexpr unsigned IDS_VIEWDLG_ROW_MINOR = 7410;
constexpr unsigned IDS_VIEWDLG_ROW_MAJOR = 7411;
constexpr unsigned IDS_VIEWDLG_COLUMN_MINOR = 7412;
constexpr unsigned IDS_VIEWDLG_COLUMN_MAJOR = 7413;

// --- Grid offset (462) -----------------------------------------------------------------------------

constexpr unsigned IDS_VIEWDLG_COUNT_FROM = 7420;
constexpr unsigned IDS_VIEWDLG_CORNER_FIRST = 7421; // the four corners 7421-7424 in corner order
constexpr unsigned IDS_VIEWDLG_CORNER_BL = 7422;
constexpr unsigned IDS_VIEWDLG_CORNER_BR = 7423;
constexpr unsigned IDS_VIEWDLG_CORNER_TR = 7424;
constexpr unsigned IDS_VIEWDLG_ADD_COLUMNS = 7425;
constexpr unsigned IDS_VIEWDLG_ADD_ROWS = 7426;

// --- Symbol and stitch outline options (641, 643) -------------------------------------------------

constexpr unsigned IDS_VIEWDLG_SYMBOL_SIZE = 7430;
constexpr unsigned IDS_VIEWDLG_SYMBOL_LINE = 7431;
constexpr unsigned IDS_VIEWDLG_WASH = 7432;
constexpr unsigned IDS_VIEWDLG_AUTO_INVERT = 7433;
constexpr unsigned IDS_VIEWDLG_OUTLINE_THICKNESS = 7441;
constexpr unsigned IDS_VIEWDLG_OUTLINE_COLOUR = 7442;
