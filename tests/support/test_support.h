// Shared helpers of the unit tests: a fresh configuration directory per test, a scripted user
// interface, and a check that no memory block leaks.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/ui.h"

// A UiHost that answers from a queue and records what was shown.
class ScriptedUiHost : public UiHost {
public:
    struct Box {
        std::string text;
        std::string caption;
        unsigned flags;
    };
    std::deque<int> answers;       // next message box answers; empty: the safe default
    std::deque<std::string> texts; // next AskText answers; empty: cancelled
    std::vector<Box> boxes;
    std::vector<std::string> prompts;
    int beeps = 0;
    bool cancelProgress = false;
    std::vector<int> progress;

    int MessageBox(HWND, const std::string& text, const std::string& caption, unsigned flags) override;
    void Beep(unsigned) override { ++beeps; }
    bool AskText(HWND, const std::string& prompt, const std::string& initial, std::size_t maxLen, bool secret,
                 std::string& answer) override;
    std::deque<std::string> files;     // next ChooseFile answers; empty: cancelled
    std::vector<std::string> proposed; // what ChooseFile proposed
    bool ChooseFile(HWND, bool, const std::string&, const std::string&, const std::string& initial,
                    std::string& chosen) override {
        proposed.push_back(initial);
        if (files.empty()) return false;
        chosen = files.front();
        files.pop_front();
        return true;
    }
    void SetWaitCursor(bool) override {}
    void ProgressBegin(const std::string&) override {}
    bool ProgressReport(int percent, const std::string&) override {
        progress.push_back(percent);
        return !cancelProgress;
    }
    void ProgressEnd() override {}
    std::vector<std::string> initials; // what AskText was pre-filled with
};

// Keeps an environment variable's value and puts it back (or removes it) when it goes.
class EnvGuard {
public:
    explicit EnvGuard(const char* name);
    ~EnvGuard();
    EnvGuard(const EnvGuard&) = delete;
    EnvGuard& operator=(const EnvGuard&) = delete;

private:
    const char* name_;
    bool had_ = false;
    std::string saved_;
};

// What a program run from a test printed and returned.
struct CommandResult {
    int code = -1;
    std::string out;
    std::string err;
};

// Base fixture: MARQUETRINE_HOME points at a new empty directory, the scripted host is installed,
// internal error reports are reset, and at the end no memory block may be left behind.
class MqTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // Path of a file in the test's configuration directory.
    std::string HomePath(const std::string& name) const { return home_ + "/" + name; }
    const std::string& home() const { return home_; }
    void WriteFile(const std::string& path, const std::string& bytes) const;
    std::string ReadFile(const std::string& path) const;
    // Runs a shell command line (its standard error is captured through a file in the home folder).
    CommandResult RunCommand(const std::string& commandLine) const;
    // Runs a program with MARQUETRINE_HOME set to this test's home (and any further settings).
    CommandResult RunProgram(const std::string& program, const std::string& args,
                             const std::string& extraEnv = "") const;
    // Tests that deliberately keep blocks (global state) may lift the leak check.
    void AllowLeaks() { checkLeaks_ = false; }

    ScriptedUiHost ui;

private:
    std::string home_;
    std::size_t blocksAtStart_ = 0;
    bool checkLeaks_ = true;
};
