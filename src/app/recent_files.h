// The recent-file list "Recall.log" and the File menu items 21 to 25 it fills.
//
// Layout: the 52-byte file header (type "LOG File", both compatibility words 300), then five
// records of 270 bytes, each a zero-terminated path padded with zeros, the most recent first. A
// record that is a bare file name stands for that name in the "Charts" folder of the configuration
// directory.
#pragma once

#include <array>
#include <cstddef>
#include <string>

#include "platform/ui.h"

constexpr const char* kRecallFile = "Recall.log";
constexpr const char* kRecallFileType = "LOG File";
constexpr std::size_t kRecentCount = 5;
constexpr std::size_t kRecallRecordBytes = 270;
constexpr std::size_t kRecallHeaderBytes = 52;
constexpr std::size_t kRecallFileBytes = kRecallHeaderBytes + kRecentCount * kRecallRecordBytes;
constexpr unsigned kFirstRecentCommand = 21;

using RecentList = std::array<std::string, kRecentCount>;

// The stored list with bare names completed. A record that is not a usable path (no terminator,
// control characters) reads as empty, and a path met a second time is dropped, so the list holds
// each path once, most recent first, empty places last. False, with an empty list, when the file
// is missing, short, not of this kind, or its header is not fully compatible.
bool ReadRecentFiles(RecentList* list);

// After a chart was opened or saved under a name: the path moves to the top of the list (an
// untitled chart is not recorded). Returns 1 when the list was written; 0 when the path cannot be
// recorded (untitled, too long for a record, holding control characters) or the write failed,
// which is reported to `owner` when there is one. A damaged list is replaced by a new one.
int UpdateLogFile(HWND owner, const std::string& path);

// The texts of the menu items 21 to 25: each path with its ampersands doubled so that they show;
// empty texts when the list is missing or damaged.
RecentList twUpdateLogMenu();
std::string RecentMenuText(const std::string& path);
// The path of a recent-file menu item: its doubled ampersands halved.
std::string RecallPathFromMenuText(const std::string& text);

// The path recorded for a bare file name.
std::string RecentBareNamePath(const std::string& name);
