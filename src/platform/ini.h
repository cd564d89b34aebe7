// Private settings files: "[section]" headers and "key=value" lines.
//
// Sections and keys compare without regard to case; surrounding blanks are ignored and a value in
// matching quotes loses them. Every write goes straight to the file (through SafeFile), keeping the
// other lines as they were. A file name without a directory lives in the configuration directory.
#pragma once

#include <optional>
#include <string>

// The value under the key, or nothing when the file, section or key is missing.
std::optional<std::string> IniRead(const std::string& file, const std::string& section,
                                   const std::string& key);

std::string GetPrivateProfileString(const std::string& section, const std::string& key,
                                    const std::string& def, const std::string& file);
// Leading decimal integer of the value (with sign); the default when the key is missing or empty,
// 0 when the value does not start with a number.
long GetPrivateProfileInt(const std::string& section, const std::string& key, long def,
                          const std::string& file);
// value == nullptr removes the key; key == nullptr removes the whole section. False when the file
// cannot be written (nothing is lost: the old file stays).
bool WritePrivateProfileString(const char* section, const char* key, const char* value,
                               const std::string& file);

// Text to integer the way the settings files are read: optional blanks, sign, decimal digits.
std::optional<long> IniParseLong(const std::string& text);
