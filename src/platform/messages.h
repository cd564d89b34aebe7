// Numbered messages and internal consistency reports.
//
// Every text the user sees is a numbered string of the language library. The platform layer does
// not know the libraries; the resource layer installs a loader at start-up. Until one is installed
// (or when a number has no text) a neutral text with the number is shown, so no message is lost.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/ui.h"

// Looks up string `id`; returns false when there is no such string.
using StringLoaderFn = bool (*)(unsigned id, std::string& out);
void SetStringLoader(StringLoaderFn loader);

// The text of string `id`, or a neutral stand-in naming the number.
std::string twLoadStringNum(unsigned id);
bool twHasString(unsigned id);

// One argument of a message text. Message texts come from a data file, so they are formatted by a
// checked formatter: a conversion that does not fit its argument, or a missing argument, prints
// the argument as it is (or nothing) instead of reading memory it should not.
using MsgArg = std::variant<long long, unsigned long long, double, std::string>;

// printf-like: %s %d %i %u %x %X %c %f %g %e %%, with flags, width and precision; %l and %h
// length modifiers are accepted and ignored.
std::string FormatMsg(std::string_view format, const std::vector<MsgArg>& args);

inline MsgArg Arg(int v) {
    return static_cast<long long>(v);
}
inline MsgArg Arg(long v) {
    return static_cast<long long>(v);
}
inline MsgArg Arg(long long v) {
    return v;
}
inline MsgArg Arg(unsigned v) {
    return static_cast<unsigned long long>(v);
}
inline MsgArg Arg(unsigned long v) {
    return static_cast<unsigned long long>(v);
}
inline MsgArg Arg(unsigned long long v) {
    return v;
}
inline MsgArg Arg(double v) {
    return v;
}
inline MsgArg Arg(const char* v) {
    return std::string(v ? v : "");
}
inline MsgArg Arg(const std::string& v) {
    return v;
}

// String `id` formatted with `args`.
std::string FormatNumbered(unsigned id, const std::vector<MsgArg>& args);
// Message box with string `id` (formatted with `args`) under the program's name.
int twMessageBoxNum(HWND owner, unsigned id, unsigned flags, const std::vector<MsgArg>& args = {});
// A message about a file: the text, two line feeds and the path.
int twFileMessageBoxNum(HWND owner, unsigned id, const std::string& path, unsigned flags,
                        const std::vector<MsgArg>& args = {});
// A message box with a literal text under the program's name.
int twMessageBox(HWND owner, const std::string& text, unsigned flags);

// Internal consistency failure number `n`. The first report of a run beeps three times and shows
// "Failed parameter Check #n"; later reports are silent. Every report is logged.
void MB_Error(unsigned n);
// What has been reported so far (for tests and diagnostics), and a reset.
const std::vector<unsigned>& MB_ErrorLog();
void MB_ErrorReset();
