// The convert command of the command-line program: a picture becomes a chart the way the desktop
// program's "new chart from a photo" makes one, with the wizard's pages answered from options.
#pragma once

#include <string>

#include "chart/records.h"

// What the command line asked for; unset values keep the wizard's defaults.
struct ConvertOptions {
    std::string picture;
    std::string output;
    std::string style;      // "cross", "tapestry" or "rug"
    std::string brand;      // code or word
    std::string type;       // code or word
    int colours = -1;       // -1 unset
    std::string tone;       // "grey" or "warm"
    std::string reuseKey;   // chart whose key comes first
    int sizeMode = -1;      // 0..6, 11, 12, 13
    std::string size;       // "WxH": the typed size
    double count = 0;       // cells per inch, 0 unset
    int detail = -1;        // 0..5
    int flesh = -1;         // 0..6
    int fleshDetail = -1;   // 0..5
    std::string background; // "keep", "white", "black" or "corner"
    std::string png;        // preview picture
    bool assumeYes = false;
};

// Exit codes of the command.
constexpr int kConvertOk = 0;
constexpr int kConvertUsage = 1;
constexpr int kConvertWriteFailed = 2;
constexpr int kConvertBadPicture = 4;
constexpr int kConvertFailed = 5;    // too few threads, or memory
constexpr int kConvertCancelled = 6; // a question was answered with Cancel
constexpr int kConvertReadBase = 10; // + the chart reader's result, for --reuse-key

// Runs the command: shows progress on standard error, prints the key on standard output, and
// writes the chart (and the preview) only when the conversion succeeded.
int CmdConvert(const ConvertOptions& options);

// The preview of a chart: each cell an 8 × 8 block of its thread's colour, empty cells in the
// material colour. False when the picture would be too large or could not be written.
constexpr int kPreviewCellPixels = 8;
bool WriteChartPreviewPng(const TWCHEADER* h, const std::string& path);
