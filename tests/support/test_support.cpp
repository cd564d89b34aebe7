#include "support/test_support.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/wait.h>

#include "edit/tool_state.h"
#include "platform/memory.h"
#include "platform/messages.h"
#include "view/view_settings.h"

int ScriptedUiHost::MessageBox(HWND, const std::string& text, const std::string& caption, unsigned flags) {
    boxes.push_back({text, caption, flags});
    if (answers.empty()) return SafeDefaultAnswer(flags);
    int a = answers.front();
    answers.pop_front();
    return a;
}

bool ScriptedUiHost::AskText(HWND, const std::string& prompt, const std::string& initial, std::size_t maxLen,
                             bool, std::string& answer) {
    prompts.push_back(prompt);
    initials.push_back(initial);
    if (texts.empty()) return false;
    answer = texts.front().substr(0, maxLen);
    texts.pop_front();
    return true;
}

void MqTest::SetUp() {
    namespace fs = std::filesystem;
    std::string tmpl = (fs::temp_directory_path() / "mqtest-XXXXXX").string();
    char* dir = ::mkdtemp(tmpl.data());
    ASSERT_NE(dir, nullptr);
    home_ = dir;
    ::setenv("MARQUETRINE_HOME", home_.c_str(), 1);
    SetUiHost(&ui);
    MB_ErrorReset();
    ResetViewSettings();
    ResetChartWindow();
    ResetEditTools();
    SeedToolRandom(1);
    GlobalFailAfter(-1);
    blocksAtStart_ = GlobalLiveBlocks();
}

void MqTest::TearDown() {
    GlobalFailAfter(-1);
    if (checkLeaks_) {
        EXPECT_EQ(GlobalLiveBlocks(), blocksAtStart_) << "memory blocks leaked";
    }
    SetUiHost(nullptr);
    MB_ErrorReset();
    std::error_code ec;
    std::filesystem::remove_all(home_, ec);
}

void MqTest::WriteFile(const std::string& path, const std::string& bytes) const {
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string MqTest::ReadFile(const std::string& path) const {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

CommandResult MqTest::RunCommand(const std::string& commandLine) const {
    const std::string errPath = HomePath("stderr.txt");
    CommandResult r;
    FILE* p = ::popen((commandLine + " 2>'" + errPath + "'").c_str(), "r");
    EXPECT_NE(p, nullptr);
    if (!p) return r;
    std::array<char, 4096> buf{};
    std::size_t n;
    while ((n = std::fread(buf.data(), 1, buf.size(), p)) > 0) r.out.append(buf.data(), n);
    int status = ::pclose(p);
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.err = ReadFile(errPath);
    return r;
}

CommandResult MqTest::RunProgram(const std::string& program, const std::string& args,
                                 const std::string& extraEnv) const {
    return RunCommand("MARQUETRINE_HOME='" + home() + "' " + extraEnv + " '" + program + "' " + args);
}

EnvGuard::EnvGuard(const char* name) : name_(name) {
    if (const char* v = std::getenv(name)) {
        had_ = true;
        saved_ = v;
    }
}

EnvGuard::~EnvGuard() {
    if (had_)
        ::setenv(name_, saved_.c_str(), 1);
    else
        ::unsetenv(name_);
}
