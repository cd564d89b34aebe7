// Where the program keeps its files.
//
// The configuration directory holds what the user's settings and lists: the settings files,
// "Recall.log", custom thread libraries. The data directory holds the shipped resource libraries.
#pragma once

#include <string>

// $MARQUETRINE_HOME, else $XDG_CONFIG_HOME/marquetrine, else ~/.config/marquetrine. Created on
// first use (creation failures surface when a file is written there).
std::string twGetConfigDir();
// The configuration directory joined with a file name; a name that already holds a directory
// separator is returned as it is.
std::string twConfigPath(const std::string& name);
// $MARQUETRINE_DATA, else <executable dir>/../share/marquetrine, else the build tree's data.
std::string twGetDataDir();
// Directory of the running executable ("" when unknown).
std::string twGetExeDir();

std::string PathJoin(const std::string& dir, const std::string& name);
// The file name without its directory.
std::string PathFileName(const std::string& path);
std::string PathDirName(const std::string& path);
