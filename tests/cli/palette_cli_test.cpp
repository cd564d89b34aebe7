// "marquetrine-cli palette save" and "palette add", run as a user would run them.
#include <array>
#include <cstdio>
#include <cstring>
#include <string>
#include <sys/wait.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "support/test_support.h"

namespace {

using CliOut = CommandResult;

void Put16(std::string& b, unsigned v) {
    b += static_cast<char>(v & 0xFF);
    b += static_cast<char>((v >> 8) & 0xFF);
}

std::string Field(const std::string& text, std::size_t size) {
    std::string t = text;
    t.resize(size, '\0');
    return t;
}

// A palette file from the layout: header, count, 32-byte entries (type 1, brand 2, catalogue
// number "Pn", colour n).
std::string Palette(int n, const std::string& version = "Version  3.11", unsigned partial = 200,
                    int claimed = -1) {
    std::string b = Field("BrindleWorksLtd", 16) + Field(version, 16) + Field("PLT File", 16);
    Put16(b, 200);
    Put16(b, partial);
    Put16(b, static_cast<unsigned>(claimed < 0 ? n : claimed));
    for (int i = 0; i < n; ++i) {
        std::string e(32, '\0');
        e[0] = 1;
        e[1] = 2;
        std::string cat = "P" + std::to_string(i);
        std::memcpy(&e[2], cat.data(), std::min<std::size_t>(cat.size(), 8));
        e[10] = static_cast<char>(i & 0xFF);
        e[11] = static_cast<char>((i >> 8) & 0xFF);
        e[14] = static_cast<char>(0x21); // symbol 20001
        e[15] = static_cast<char>(0x4E);
        e[16] = 1;
        e[17] = 1;
        b += e;
    }
    return b;
}

class PaletteCli : public MqTest {
protected:
    void SetUp() override {
        MqTest::SetUp();
        Settings("Palette=2\n"); // new charts get the standard palette
    }
    void Settings(const std::string& lines) const {
        WriteFile(HomePath("Marquetrine.ini"), "[DEFAULTS]\n" + lines);
    }
    CliOut Cmd(const std::string& args) { return RunProgram(MQ_CLI_PATH, args); }
    std::string Q(const std::string& s) const { return "'" + s + "'"; }
    std::string NewChart(const std::string& name) {
        const std::string path = HomePath(name);
        CliOut r = Cmd("new -o " + Q(path) + " --width 10 --height 10");
        EXPECT_EQ(r.code, 0) << r.err;
        return path;
    }
    nlohmann::json Info(const std::string& chart) {
        CliOut r = Cmd("info --json " + Q(chart));
        EXPECT_EQ(r.code, 0) << r.err;
        return nlohmann::json::parse(r.out, nullptr, false);
    }
};

} // namespace

TEST_F(PaletteCli, SaveWritesTheChartsKey) {
    const std::string chart = NewChart("a.mqa");
    const std::string plt = HomePath("a.plt");
    CliOut r = Cmd("palette save " + Q(chart) + " -o " + Q(plt));
    ASSERT_EQ(r.code, 0) << r.err;
    const std::string bytes = ReadFile(plt);
    ASSERT_EQ(bytes.size(), 54u + 50 * 32);
    EXPECT_EQ(bytes.substr(0, 16), Field("BrindleWorksLtd", 16));
    EXPECT_EQ(bytes.substr(16, 16), Field("Version  3.11", 16));
    EXPECT_EQ(bytes.substr(32, 16), Field("PLT File", 16));
    EXPECT_EQ(bytes.substr(48, 6), std::string("\xC8\x00\xC8\x00\x32\x00", 6));
    // Entry 9 of the standard palette is pure red with symbol 20009.
    const std::string e = bytes.substr(54 + 8 * 32, 32);
    EXPECT_EQ(e.substr(10, 4), std::string("\xFF\x00\x00\x00", 4));
    EXPECT_EQ(e.substr(14, 2), std::string("\x29\x4E", 2));
}

TEST_F(PaletteCli, AddAppendsThePaletteAndSavesTheChart) {
    const std::string chart = NewChart("a.mqa");
    WriteFile(HomePath("p.plt"), Palette(3));
    CliOut r = Cmd("palette add " + Q(HomePath("p.plt")) + " " + Q(chart));
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "Added 3 of 3 palette entries; the key holds 53.\n");
    nlohmann::json j = Info(chart);
    ASSERT_EQ(j["nKey"], 53);
    EXPECT_EQ(j["key"][50]["CatNo"], "P0");
    EXPECT_EQ(j["key"][52]["crColor"], 2);
    EXPECT_EQ(j["key"][8]["crColor"], 255) << "the chart's own entries stay";
    EXPECT_EQ(j["wWidth"], 10);
}

TEST_F(PaletteCli, SavedPaletteAddsToAnotherChart) {
    const std::string from = NewChart("from.mqa");
    ASSERT_EQ(Cmd("palette save " + Q(from) + " -o " + Q(HomePath("std.plt"))).code, 0);
    Settings("Palette=4\n");
    const std::string to = NewChart("to.mqa");
    ASSERT_EQ(Info(to)["nKey"], 504) << "the default palette is the default range";
    CliOut r = Cmd("palette add " + Q(HomePath("std.plt")) + " " + Q(to));
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "Added 50 of 50 palette entries; the key holds 554.\n");
    nlohmann::json j = Info(to);
    EXPECT_EQ(j["key"][504 + 8]["crColor"], 255);
    EXPECT_EQ(j["key"][504]["wSym"], 20001);
}

TEST_F(PaletteCli, TheKeyStopsAt999) {
    Settings("Palette=4\n");
    const std::string chart = NewChart("big.mqa");
    WriteFile(HomePath("p.plt"), Palette(600));
    CliOut r = Cmd("palette add " + Q(HomePath("p.plt")) + " " + Q(chart));
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "Added 495 of 600 palette entries; the key holds 999.\n");
    r = Cmd("palette add " + Q(HomePath("p.plt")) + " " + Q(chart));
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "Added 0 of 600 palette entries; the key holds 999.\n");
    nlohmann::json j = Info(chart);
    EXPECT_EQ(j["nKey"], 999);
    EXPECT_EQ(j["key"][998]["CatNo"], "P494");
}

TEST_F(PaletteCli, UnreadablePalettesLeaveTheChartAlone) {
    const std::string chart = NewChart("a.mqa");
    const std::string before = ReadFile(chart);
    struct Case {
        std::string name, bytes;
        int code;
        std::string message;
    };
    const Case cases[] = {
        {"missing.plt", "", 11, "does not exist"},
        {"chart.plt", ReadFile(chart), 13, "is not a palette file"},
        {"nocount.plt", Palette(0).substr(0, 53), 14, "has no entry count"},
        {"short.plt", Palette(2, "Version  3.11", 200, 40), 15, "shorter than its number of entries"},
        {"huge.plt", Palette(1, "Version  3.11", 200, 65535), 15, "shorter than its number of entries"},
        {"old.plt", Palette(1, "Version  0.9"), 17, "very early version"},
        {"nodigits.plt", Palette(1, "Version"), 17, "very early version"},
        {"newer.plt", Palette(1, "Version  5.0", 320), 18, "newer version"},
    };
    for (const Case& c : cases) {
        const std::string path = HomePath(c.name);
        if (!c.bytes.empty()) WriteFile(path, c.bytes);
        CliOut r = Cmd("palette add " + Q(path) + " " + Q(chart));
        EXPECT_EQ(r.code, c.code) << c.name << ": " << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.name << ": " << r.err;
        EXPECT_NE(r.err.find(path), std::string::npos) << c.name << ": the path is named";
        EXPECT_TRUE(r.out.empty()) << c.name;
    }
    EXPECT_EQ(ReadFile(chart), before);
}

TEST_F(PaletteCli, UnreadableChartsAndFailedWrites) {
    WriteFile(HomePath("p.plt"), Palette(1));
    CliOut r = Cmd("palette add " + Q(HomePath("p.plt")) + " " + Q(HomePath("none.mqa")));
    EXPECT_EQ(r.code, 12) << r.err;
    r = Cmd("palette save " + Q(HomePath("p.plt")) + " -o " + Q(HomePath("x.plt")));
    // The chart reader ignores the type field: a palette reads as a chart cut short.
    EXPECT_EQ(r.code, 15) << r.err;
    EXPECT_NE(r.err.find("too short"), std::string::npos) << r.err;

    const std::string chart = NewChart("a.mqa");
    const std::string target = HomePath("no/dir/x.plt");
    r = Cmd("palette save " + Q(chart) + " -o " + Q(target));
    EXPECT_EQ(r.code, 2);
    EXPECT_NE(r.err.find("could not be created"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(target), std::string::npos) << r.err;
}

TEST_F(PaletteCli, Usage) {
    EXPECT_EQ(Cmd("palette").code, 1);
    EXPECT_EQ(Cmd("palette save " + Q(HomePath("a.mqa"))).code, 1) << "the output is required";
    EXPECT_EQ(Cmd("palette add " + Q(HomePath("p.plt"))).code, 1) << "the chart is required";
    CliOut help = Cmd("palette add --help");
    EXPECT_EQ(help.code, 0);
    EXPECT_NE(help.out.find("999"), std::string::npos);
}

TEST_F(PaletteCli, NewChartsTakeTheDefaultPalette) {
    Settings("");
    nlohmann::json j = Info(NewChart("d.mqa"));
    ASSERT_GT(j["nKey"].get<int>(), 20);
    ASSERT_LT(j["nKey"].get<int>(), 50) << "the standard palette matched to DMC and reduced";
    for (const auto& e : j["key"]) EXPECT_EQ(e["brand"], 2);
}
