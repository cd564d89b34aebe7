#include "app/caption.h"

#include "platform/paths.h"
#include "platform/ui.h"

namespace {

// A file name may hold line breaks and other control characters; a caption must not.
std::string Printable(std::string s) {
    for (char& c : s) {
        auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F) c = '?';
    }
    return s;
}

} // namespace

std::string CaptionChartName(const std::string& path) {
    if (path.empty()) return "'Untitled'";
    std::string name = PathFileName(path);
    // A leading dot starts a hidden name, not an extension.
    std::size_t dot = name.rfind('.');
    if (dot != std::string::npos && dot > 0) name.resize(dot);
    return Printable(name);
}

std::string twCaptionText(const std::string& path, bool minimised, bool separateInstances) {
    if (separateInstances) {
        if (path.empty()) return kProgramName;
        return Printable(PathFileName(path)) + kCaptionSeparator + kProgramName;
    }
    const std::string name = CaptionChartName(path);
    return minimised ? name : std::string(kProgramName) + kCaptionSeparator + name;
}
