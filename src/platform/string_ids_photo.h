// Numbers of the language library's strings of the photo dialogs: the conversion wizard and the
// redo dialog, the picture's source and placing, the picture information and the redo reminder.
// The same form as platform/string_ids.h; the texts are in resources/strings/en/photo_dialogs.txt.
#pragma once

// --- Conversion wizard and redo dialog ---------------------------------------------------------

constexpr unsigned IDS_PHOTO_PAGE_TYPE = 7200;
constexpr unsigned IDS_PHOTO_PAGE_THREAD = 7201;
constexpr unsigned IDS_PHOTO_PAGE_SIZE = 7202;
constexpr unsigned IDS_PHOTO_PAGE_BACKGROUND = 7203;
constexpr unsigned IDS_PHOTO_PAGE_COLOURS = 7204;
constexpr unsigned IDS_PHOTO_REDO_INTRO = 7205;
constexpr unsigned IDS_PHOTO_TYPE_CROSS = 7210;
constexpr unsigned IDS_PHOTO_TYPE_TAPESTRY = 7211;
constexpr unsigned IDS_PHOTO_TYPE_RUG = 7212;
constexpr unsigned IDS_PHOTO_LABEL_STITCH = 7220;
constexpr unsigned IDS_PHOTO_LABEL_BRAND = 7221;
constexpr unsigned IDS_PHOTO_LABEL_TYPE = 7222;
constexpr unsigned IDS_PHOTO_LABEL_SIZE = 7223;
constexpr unsigned IDS_PHOTO_LABEL_WIDTH = 7224;
constexpr unsigned IDS_PHOTO_LABEL_HEIGHT = 7225;
constexpr unsigned IDS_PHOTO_LABEL_COUNT = 7226;
constexpr unsigned IDS_PHOTO_LABEL_MATERIAL = 7227;
constexpr unsigned IDS_PHOTO_LABEL_BACKGROUND = 7228;
constexpr unsigned IDS_PHOTO_LABEL_COLOURS = 7229;
constexpr unsigned IDS_PHOTO_LABEL_NUMBER = 7230;
constexpr unsigned IDS_PHOTO_LABEL_DETAIL = 7231;
constexpr unsigned IDS_PHOTO_LABEL_FLESH = 7232;
constexpr unsigned IDS_PHOTO_LABEL_FLESH_DETAIL = 7233;
constexpr unsigned IDS_PHOTO_SIZE_PREVIEW = 7234; // [%u %u] width and height in stitches
constexpr unsigned IDS_PHOTO_COUNT_ACROSS_DOWN = 7235;
constexpr unsigned IDS_PHOTO_BACK = 7240;
constexpr unsigned IDS_PHOTO_NEXT = 7241;
constexpr unsigned IDS_PHOTO_FINISH = 7242;

// --- Redo reminder -----------------------------------------------------------------------------

constexpr unsigned IDS_PHOTO_REMINDER_TEXT = 7250;
constexpr unsigned IDS_PHOTO_REMINDER_REDO = 7251;
constexpr unsigned IDS_PHOTO_REMINDER_NEVER = 7252;

// --- Where a picture comes from and how it is placed ---------------------------------------------

constexpr unsigned IDS_PHOTO_SOURCE_QUESTION = 7260;
constexpr unsigned IDS_PHOTO_SOURCE_FILE = 7261;
constexpr unsigned IDS_PHOTO_SOURCE_CLIPBOARD = 7262;
constexpr unsigned IDS_PHOTO_SOURCE_SCANNER = 7263;
constexpr unsigned IDS_PHOTO_PLACE_QUESTION = 7265;
constexpr unsigned IDS_PHOTO_PLACE_FIT = 7266;
constexpr unsigned IDS_PHOTO_PLACE_STRETCH = 7267;
constexpr unsigned IDS_PHOTO_PLACE_TRUE_SIZE = 7268;
constexpr unsigned IDS_PHOTO_TRUE_SIZE_INTRO = 7269; // [%.1f %.1f] width and height in mm
constexpr unsigned IDS_PHOTO_LABEL_LEFT = 7270;
constexpr unsigned IDS_PHOTO_LABEL_TOP = 7271;

// --- Picture information -----------------------------------------------------------------------

constexpr unsigned IDS_PHOTO_INFO_PICTURE = 7280;
constexpr unsigned IDS_PHOTO_INFO_FILE = 7281;
constexpr unsigned IDS_PHOTO_INFO_SOURCE = 7282;
constexpr unsigned IDS_PHOTO_INFO_PIXELS = 7283;
constexpr unsigned IDS_PHOTO_INFO_DEPTH = 7284;
constexpr unsigned IDS_PHOTO_INFO_PRINTED = 7285;
constexpr unsigned IDS_PHOTO_INFO_DATA = 7286;
constexpr unsigned IDS_PHOTO_INFO_DATE = 7287;
constexpr unsigned IDS_PHOTO_INFO_PLACE = 7288;
constexpr unsigned IDS_PHOTO_INFO_PIXELS_VALUE = 7290;  // [%u %u] width and height in pixels
constexpr unsigned IDS_PHOTO_INFO_DEPTH_VALUE = 7291;   // [%u] bits per pixel
constexpr unsigned IDS_PHOTO_INFO_PRINTED_VALUE = 7292; // [%.1f %.1f] width and height in mm
constexpr unsigned IDS_PHOTO_INFO_DATA_VALUE = 7293;    // [%u] bytes
constexpr unsigned IDS_PHOTO_INFO_PLACE_VALUE = 7294;   // [%d %d %d %d] first and last column and row
constexpr unsigned IDS_PHOTO_INFO_NOT_SAVED = 7295;
constexpr unsigned IDS_PHOTO_INFO_NO_PICTURE = 7296;
