// The palette commands of the command-line program: a chart's key saved as a palette file, and a
// palette file added to a chart's key.
#pragma once

#include <string>

// Exit codes: 0 done; 2 the file could not be written; 10 + n the chart or the palette could not
// be read (n the reader's result).
int CmdPaletteSave(const std::string& chartPath, const std::string& paletteOut);
// Adds the palette's entries (up to 999 in the key) and saves the chart in place. Prints how many
// entries were added.
int CmdPaletteAdd(const std::string& palettePath, const std::string& chartPath);
