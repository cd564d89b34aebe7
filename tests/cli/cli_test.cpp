// The command-line program, run as a user would run it.
#include <array>
#include <cstdio>
#include <filesystem>
#include <sys/wait.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "support/test_support.h"

namespace {

using CliRun = CommandResult;

} // namespace

class Cli : public MqTest {
protected:
    CliRun Cmd(const std::string& args) { return RunProgram(MQ_CLI_PATH, args); }
    std::string Q(const std::string& s) { return "'" + s + "'"; }
};

TEST_F(Cli, NewThenInfoAsJson) {
    std::string chart = HomePath("new.mqa");
    CliRun made = Cmd("new -o " + Q(chart) + " --width 60 --height 25");
    ASSERT_EQ(made.code, 0) << made.err;
    CliRun info = Cmd("info --json " + Q(chart));
    ASSERT_EQ(info.code, 0) << info.err;
    nlohmann::json j = nlohmann::json::parse(info.out);
    EXPECT_DOUBLE_EQ(j["version"].get<double>(), 3.11);
    EXPECT_EQ(j["wWidth"], 60);
    EXPECT_EQ(j["wHeight"], 25);
    // The default palette: the standard colours matched to the default brand and type.
    ASSERT_GT(j["nKey"].get<int>(), 10);
    EXPECT_LE(j["nKey"].get<int>(), 50);
    EXPECT_EQ(j["crBackground"], 0xFFFFFF);
    EXPECT_EQ(j["cGridAccent"], nlohmann::json::array({0, 10, 0, 10}));
    EXPECT_NEAR(j["fCountX"].get<double>(), 55.1094, 1e-3);
    ASSERT_EQ(j["key"].size(), j["nKey"].get<std::size_t>());
    for (const auto& e : j["key"]) {
        EXPECT_EQ(e["brand"], 2);
        EXPECT_EQ(e["type"], 1);
        EXPECT_FALSE(e["CatNo"].get<std::string>().empty()) << "every entry names a real thread";
    }
    EXPECT_TRUE(j["attributes"].is_null());
    EXPECT_TRUE(j["pci"].is_null());
    EXPECT_EQ(j["stitchCounts"].size(), j["nKey"].get<std::size_t>());
    for (const char* list :
         {"halfstitches", "backstitches", "centermarks", "borders", "labels", "extrastitches", "text"})
        EXPECT_TRUE(j[list].is_array() && j[list].empty()) << list;
}

TEST_F(Cli, InfoAsTextAndResave) {
    std::string chart = HomePath("a.mqa"), copy = HomePath("b.mqa");
    ASSERT_EQ(Cmd("new -o " + Q(chart)).code, 0);
    CliRun info = Cmd("info " + Q(chart));
    ASSERT_EQ(info.code, 0);
    EXPECT_NE(info.out.find("40 x 40 cells"), std::string::npos);
    EXPECT_NE(info.out.find("crCenterMarks"), std::string::npos);
    ASSERT_EQ(Cmd("resave " + Q(chart) + " -o " + Q(copy)).code, 0);
    EXPECT_EQ(ReadFile(chart), ReadFile(copy));
}

TEST_F(Cli, UnreadableChartsExitWithTenPlusTheResult) {
    CliRun missing = Cmd("info " + Q(HomePath("missing.mqa")));
    EXPECT_EQ(missing.code, 12);
    EXPECT_NE(missing.err.find("missing.mqa"), std::string::npos);
    WriteFile(HomePath("text.mqa"), "this is not a chart, just some words in a file");
    CliRun notChart = Cmd("info " + Q(HomePath("text.mqa")));
    EXPECT_EQ(notChart.code, 13);
    EXPECT_NE(notChart.err.find("not a chart"), std::string::npos);
    std::string chart = HomePath("c.mqa");
    ASSERT_EQ(Cmd("new -o " + Q(chart)).code, 0);
    std::string bytes = ReadFile(chart);
    WriteFile(chart, bytes.substr(0, 400));
    EXPECT_EQ(Cmd("info --json " + Q(chart)).code, 15);
    EXPECT_EQ(Cmd("resave " + Q(chart) + " -o " + Q(HomePath("d.mqa"))).code, 15);
    EXPECT_FALSE(std::filesystem::exists(HomePath("d.mqa")));
}

TEST_F(Cli, PartiallyCompatibleChartsAreReadWithAWarning) {
    std::string chart = HomePath("p.mqa");
    ASSERT_EQ(Cmd("new -o " + Q(chart)).code, 0);
    std::string bytes = ReadFile(chart);
    bytes[48] = static_cast<char>(320 & 0xFF); // full compatibility 3.20
    bytes[49] = static_cast<char>(320 >> 8);
    WriteFile(chart, bytes);
    CliRun info = Cmd("info --json " + Q(chart));
    EXPECT_EQ(info.code, 0);
    EXPECT_FALSE(info.err.empty());
    EXPECT_EQ(nlohmann::json::parse(info.out)["wWidth"], 40);
}

TEST_F(Cli, BadArgumentsAndFailedWrites) {
    EXPECT_EQ(Cmd("").code, 1);
    EXPECT_EQ(Cmd("frobnicate").code, 1);
    EXPECT_EQ(Cmd("new").code, 1) << "the output is required";
    CliRun wide = Cmd("new -o " + Q(HomePath("w.mqa")) + " --width 4001");
    EXPECT_EQ(wide.code, 1);
    EXPECT_NE(wide.err.find("wide"), std::string::npos) << "the message for too wide a chart";
    EXPECT_NE(wide.err.find("4000"), std::string::npos) << "the limit is passed to the message";
    EXPECT_FALSE(std::filesystem::exists(HomePath("w.mqa")));
    CliRun noDir = Cmd("new -o " + Q(HomePath("no/dir/x.mqa")));
    EXPECT_EQ(noDir.code, 2);
    EXPECT_NE(noDir.err.find("no/dir/x.mqa"), std::string::npos);
    EXPECT_EQ(Cmd("--help").code, 0);
}
