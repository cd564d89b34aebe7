// The review sheets drawn by mqsheets: each reads the built libraries from the data directory and
// writes a PNG into the resource folder. Each returns 0 on success, else a non-zero exit code
// after printing why.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "mqrc/png.h"

int SymbolSheet(const std::string& dataDir, const std::string& resDir);
int TextureSheet(const std::string& dataDir, const std::string& resDir);
