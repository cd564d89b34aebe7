// "marquetrine-cli threads", run as a user would run it, over the built libraries and over
// libraries written by the test.
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <sys/wait.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "resources/archive.h"
#include "support/test_support.h"

namespace {

using CliResult = CommandResult;

// The build keeps the libraries next to the executable's folder.
std::string BuiltDataDir() {
    return (std::filesystem::path(MQ_CLI_PATH).parent_path() / "share" / "marquetrine").string();
}

std::vector<std::uint8_t> RangeBytes(const std::vector<std::array<std::uint8_t, 12>>& threads) {
    std::vector<std::uint8_t> b(52, 0);
    std::memcpy(b.data(), "BrindleWorksLtd", 16);
    std::memcpy(b.data() + 16, "Version  3.11", 13);
    std::memcpy(b.data() + 32, "LIB File", 8);
    b[48] = 200;
    b[50] = 200;
    for (const auto& t : threads) b.insert(b.end(), t.begin(), t.end());
    return b;
}

std::array<std::uint8_t, 12> Thread(const char* catNo, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    std::array<std::uint8_t, 12> t{};
    std::memcpy(t.data(), catNo, strnlen(catNo, 8));
    t[8] = r;
    t[9] = g;
    t[10] = b;
    return t;
}

class ThreadsCli : public MqTest {
protected:
    CliResult Cmd(const std::string& args, const std::string& dataDir = BuiltDataDir()) {
        return RunProgram(MQ_CLI_PATH, args, "MARQUETRINE_DATA='" + dataDir + "'");
    }
    nlohmann::json Json(const CliResult& r) {
        nlohmann::json j = nlohmann::json::parse(r.out, nullptr, false);
        EXPECT_FALSE(j.is_discarded()) << r.out;
        return j;
    }
};

} // namespace

TEST_F(ThreadsCli, ListsEveryRangeWithWordsAndCounts) {
    CliResult r = Cmd("threads --json");
    ASSERT_EQ(r.code, 0) << r.err;
    nlohmann::json j = Json(r);
    const nlohmann::json expected = nlohmann::json::parse(R"({"ranges": [
        {"brand": 1, "brandName": "Anchor", "type": 1, "typeName": "Stranded cotton", "count": 445},
        {"brand": 2, "brandName": "DMC", "type": 1, "typeName": "Stranded cotton", "count": 504},
        {"brand": 6, "brandName": "Madeira", "type": 1, "typeName": "Stranded cotton", "count": 369},
        {"brand": 23, "brandName": "Hama", "type": 212, "typeName": "Midi fuse beads", "count": 92}]})");
    EXPECT_EQ(j, expected);

    CliResult text = Cmd("threads");
    ASSERT_EQ(text.code, 0) << text.err;
    EXPECT_NE(text.out.find("DMC"), std::string::npos);
    EXPECT_NE(text.out.find("504"), std::string::npos);
    EXPECT_NE(text.out.find("Midi fuse beads"), std::string::npos);
    EXPECT_EQ(std::count(text.out.begin(), text.out.end(), '\n'), 5) << "a heading and four ranges";

    nlohmann::json cotton = Json(Cmd("threads --type 1 --json"));
    ASSERT_EQ(cotton["ranges"].size(), 3u);
    for (const auto& range : cotton["ranges"]) EXPECT_EQ(range["type"], 1);
    EXPECT_EQ(Json(Cmd("threads --brand Hama --json"))["ranges"],
              nlohmann::json::array({expected["ranges"][3]}));
}

TEST_F(ThreadsCli, OneRangeAsJson) {
    CliResult r = Cmd("threads --brand 2 --type 1 --json");
    ASSERT_EQ(r.code, 0) << r.err;
    nlohmann::json j = Json(r);
    EXPECT_EQ(j["brand"], 2);
    EXPECT_EQ(j["type"], 1);
    EXPECT_EQ(j["brandName"], "DMC");
    const nlohmann::json& e = j["entries"];
    ASSERT_EQ(e.size(), 504u);
    EXPECT_EQ(e[0], nlohmann::json::parse(R"({"CatNo": "B5200", "color": "#ffffff"})"));
    EXPECT_EQ(e[1], nlohmann::json::parse(R"({"CatNo": "Blanc", "color": "#fcfbf8"})"));
    EXPECT_EQ(e[71], nlohmann::json::parse(R"({"CatNo": "310", "color": "#000000"})"));
    EXPECT_EQ(e[503], nlohmann::json::parse(R"({"CatNo": "3895", "color": "#a4a595"})"));
    // Words name brands and types as well as codes, without regard to case.
    CliResult byWords = Cmd("threads --brand dmc --type 'STRANDED COTTON' --json");
    ASSERT_EQ(byWords.code, 0) << byWords.err;
    EXPECT_EQ(byWords.out, r.out);
}

TEST_F(ThreadsCli, OneRangeAsText) {
    CliResult r = Cmd("threads --brand Hama --type 212");
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out.substr(0, r.out.find('\n')), "Hama, Midi fuse beads (brand 23, type 212): 92 threads");
    EXPECT_NE(r.out.find("\nH01       #e5ecf1\n"), std::string::npos);
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 93);
}

TEST_F(ThreadsCli, UnknownBrandsTypesAndRanges) {
    for (const char* args :
         {"threads --brand Foo", "threads --brand 0", "threads --brand 256", "threads --brand -2",
          "threads --type 'Tartan ribbon'", "threads --brand 2 --type 999"}) {
        CliResult r = Cmd(args);
        EXPECT_EQ(r.code, 1) << args;
        EXPECT_TRUE(r.out.empty()) << args;
        EXPECT_NE(r.err.find("no thread"), std::string::npos) << args << ": " << r.err;
    }
    CliResult foo = Cmd("threads --brand Foo --json");
    EXPECT_NE(foo.err.find("\"Foo\""), std::string::npos) << "the message names what was asked for";
    // Known codes and words that have no range.
    CliResult noRange = Cmd("threads --brand 2 --type 'Tapestry wool'");
    EXPECT_EQ(noRange.code, 1);
    EXPECT_NE(noRange.err.find("brand 2 type 2"), std::string::npos) << noRange.err;
    EXPECT_EQ(Cmd("threads --brand 3").code, 1);
}

TEST_F(ThreadsCli, WithoutTheLanguageLibraryTheProgramStops) {
    std::string empty = HomePath("nodata");
    std::filesystem::create_directory(empty);
    for (const char* args : {"threads", "new -o x.mqa"}) {
        CliResult r = Cmd(args, empty);
        EXPECT_EQ(r.code, 3) << args;
        EXPECT_NE(r.err.find("Can not load Language DLL."), std::string::npos) << r.err;
    }
    EXPECT_FALSE(std::filesystem::exists(HomePath("x.mqa")));
    CliResult help = Cmd("--help", empty);
    EXPECT_EQ(help.code, 0) << "help needs no libraries";
    EXPECT_NE(help.out.find("3 the language library"), std::string::npos);
}

TEST_F(ThreadsCli, OddAndDamagedRangesOfAnotherLibrary) {
    std::string data = HomePath("data");
    std::filesystem::create_directory(data);
    std::filesystem::copy_file(BuiltDataDir() + "/TW_Lan_1.mqr", data + "/TW_Lan_1.mqr");
    mqr::ArchiveWriter w;
    std::array<std::uint8_t, 12> blank{};
    ASSERT_TRUE(w.Add(
        "#1003", "#7",
        RangeBytes({Thread("ABCDEFGH", 1, 2, 3), blank, Thread("A\nB\x1b", 255, 128, 0), blank, blank})));
    auto damaged = RangeBytes({Thread("X", 1, 1, 1), blank, blank});
    damaged[33] = 'X';
    ASSERT_TRUE(w.Add("#1001", "#2", damaged));
    auto bytes = w.Bytes();
    WriteFile(data + "/TW_Thr32.mqr", std::string(bytes.begin(), bytes.end()));

    CliResult list = Cmd("threads --json", data);
    ASSERT_EQ(list.code, 0) << list.err;
    nlohmann::json j = Json(list);
    ASSERT_EQ(j["ranges"].size(), 1u) << "the damaged range is not offered";
    EXPECT_EQ(j["ranges"][0]["brand"], 7);
    EXPECT_EQ(j["ranges"][0]["type"], 3);
    EXPECT_EQ(j["ranges"][0]["brandName"], "") << "brand 7 has no word";
    EXPECT_EQ(j["ranges"][0]["typeName"], "Pearl cotton");
    EXPECT_EQ(j["ranges"][0]["count"], 3) << "one blank thread inside the range counts";

    CliResult one = Cmd("threads --brand 7 --type 3 --json", data);
    ASSERT_EQ(one.code, 0) << one.err;
    nlohmann::json e = Json(one)["entries"];
    ASSERT_EQ(e.size(), 3u);
    EXPECT_EQ(e[0]["CatNo"], "ABCDEFGH") << "all eight characters, and not a byte more";
    EXPECT_EQ(e[0]["color"], "#010203");
    EXPECT_EQ(e[1]["CatNo"], "");
    EXPECT_EQ(e[1]["color"], "#000000");
    EXPECT_EQ(e[2]["CatNo"], "A\nB\x1b");
    EXPECT_EQ(e[2]["color"], "#ff8000");

    CliResult text = Cmd("threads --brand 7 --type 3", data);
    ASSERT_EQ(text.code, 0) << text.err;
    EXPECT_NE(text.out.find("ABCDEFGH  #010203\n"), std::string::npos) << text.out;
    EXPECT_NE(text.out.find("A?B?      #ff8000\n"), std::string::npos) << "control bytes are not printed";
    EXPECT_EQ(text.out.find('\x1b'), std::string::npos);

    CliResult refused = Cmd("threads --brand 2 --type 1", data);
    EXPECT_EQ(refused.code, 1);
    EXPECT_NE(refused.err.find("no thread range"), std::string::npos);
}
