// The main window's caption.
#pragma once

#include <string>

constexpr const char* kCaptionSeparator = "  -  ";

// The chart's file name without folder and extension; 'Untitled' (in single quotes) without a path.
std::string CaptionChartName(const std::string& path);
// "Marquetrine  -  name", or the name alone while minimised. With the "MDIVersion" switch
// (`separateInstances`): the file name with its extension, "  -  Marquetrine", or "Marquetrine"
// alone without a path. Control characters of a file name show as '?'.
std::string twCaptionText(const std::string& path, bool minimised, bool separateInstances);
