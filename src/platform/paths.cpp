#include "platform/paths.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

#ifndef MQ_BUILD_DATA_DIR
#define MQ_BUILD_DATA_DIR ""
#endif

std::string PathJoin(const std::string& dir, const std::string& name) {
    if (dir.empty()) return name;
    if (dir.back() == '/') return dir + name;
    return dir + "/" + name;
}

std::string PathFileName(const std::string& path) {
    auto pos = path.find_last_of('/');
    return pos == std::string::npos ? path : path.substr(pos + 1);
}

std::string PathDirName(const std::string& path) {
    auto pos = path.find_last_of('/');
    if (pos == std::string::npos) return ".";
    if (pos == 0) return "/";
    return path.substr(0, pos);
}

std::string twGetConfigDir() {
    std::string dir;
    if (const char* home = std::getenv("MARQUETRINE_HOME"); home && *home) {
        dir = home;
    } else if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg) {
        dir = PathJoin(xdg, "marquetrine");
    } else if (const char* h = std::getenv("HOME"); h && *h) {
        dir = PathJoin(PathJoin(h, ".config"), "marquetrine");
    } else {
        dir = ".marquetrine";
    }
    std::error_code ec;
    fs::create_directories(dir, ec);
    return dir;
}

std::string twConfigPath(const std::string& name) {
    if (name.find('/') != std::string::npos) return name;
    return PathJoin(twGetConfigDir(), name);
}

std::string twGetExeDir() {
    std::error_code ec;
    auto exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec) return "";
    return exe.parent_path().string();
}

std::string twGetDataDir() {
    if (const char* data = std::getenv("MARQUETRINE_DATA"); data && *data) return data;
    std::error_code ec;
    std::string exeDir = twGetExeDir();
    if (!exeDir.empty()) {
        auto installed = fs::path(exeDir) / ".." / "share" / "marquetrine";
        if (fs::is_directory(installed, ec)) return fs::weakly_canonical(installed, ec).string();
    }
    return MQ_BUILD_DATA_DIR;
}
