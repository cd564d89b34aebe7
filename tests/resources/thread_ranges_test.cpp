// Thread range resources: the ranges and words of the built libraries, and reading ranges whose
// bytes are damaged.
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>

#include <gtest/gtest.h>

#include "resources/archive.h"
#include "resources/library.h"
#include "resources/thread_ranges.h"
#include "support/test_support.h"

namespace {

struct Row {
    std::string catNo;
    std::uint32_t color;
};

// A source table "catno,name,red,green,blue" read independently of the resource compiler.
std::vector<Row> ReadTable(const std::string& file) {
    std::vector<Row> rows;
    const char* src = std::getenv("MQ_SOURCE_DIR");
    if (!src) return rows;
    std::ifstream in(std::string(src) + "/resources/threads/" + file);
    std::string line;
    std::getline(in, line);
    while (std::getline(in, line)) {
        std::stringstream s(line);
        std::string cell[5];
        for (std::string& c : cell) std::getline(s, c, ',');
        rows.push_back({cell[0], std::uint32_t(std::stoi(cell[2])) | std::uint32_t(std::stoi(cell[3])) << 8 |
                                     std::uint32_t(std::stoi(cell[4])) << 16});
    }
    return rows;
}

std::string CatNoOf(const ThreadRangeRes& r, std::size_t i) {
    char c[kCatNoChars];
    TW_GetThreadRangeResCatNo(r, i, c);
    return std::string(c, strnlen(c, kCatNoChars));
}

// Range bytes written from the layout: header, then the given 12-byte threads as they are.
std::vector<std::uint8_t> RangeBytes(const std::vector<std::vector<std::uint8_t>>& threads) {
    std::vector<std::uint8_t> b(52, 0);
    std::memcpy(b.data(), "BrindleWorksLtd", 16);
    std::memcpy(b.data() + 16, "Version  3.11", 13);
    std::memcpy(b.data() + 32, "LIB File", 8);
    b[48] = 200;
    b[50] = 200;
    for (const auto& t : threads) {
        EXPECT_EQ(t.size(), 12u);
        b.insert(b.end(), t.begin(), t.end());
    }
    return b;
}

std::vector<std::uint8_t> Thread(const char* catNo, std::uint8_t r, std::uint8_t g, std::uint8_t b,
                                 std::uint8_t zero = 0) {
    std::vector<std::uint8_t> t(12, 0);
    std::memcpy(t.data(), catNo, strnlen(catNo, 8));
    t[8] = r;
    t[9] = g;
    t[10] = b;
    t[11] = zero;
    return t;
}

const std::vector<std::uint8_t> kBlank(12, 0);

ThreadRangeRes Res(const std::vector<std::uint8_t>& b) {
    return {b.data(), b.size()};
}

} // namespace

// The libraries as built from resources/.
class BuiltThreadRanges : public MqTest {
protected:
    EnvGuard guard{"MARQUETRINE_DATA"};
    void SetUp() override {
        MqTest::SetUp();
        ::unsetenv("MARQUETRINE_DATA");
        ASSERT_TRUE(TW_LoadLanguageLibraries(1));
        TW_LoadStartupLibraries();
        ASSERT_TRUE(TW_IsLibraryLoaded(ResLib::Threads)) << TW_LastLibraryError();
    }
    void TearDown() override {
        TW_FreeLibraries();
        MqTest::TearDown();
    }
    // The whole range equals its source table, entry by entry and in order.
    void ExpectRangeIsTable(unsigned brand, unsigned type, const std::string& table, std::size_t rows) {
        ThreadRangeRes r;
        ASSERT_TRUE(TW_GetThreadRangeRes(brand, type, &r)) << brand << "/" << type;
        std::vector<Row> expected = ReadTable(table);
        ASSERT_EQ(expected.size(), rows) << "run through ctest, which gives MQ_SOURCE_DIR";
        ASSERT_EQ(TW_CountThreadRangeRes(r), rows);
        for (std::size_t i = 1; i <= rows; ++i) {
            EXPECT_EQ(CatNoOf(r, i), expected[i - 1].catNo) << table << " entry " << i;
            EXPECT_EQ(TW_GetThreadRangeResCr(r, i), expected[i - 1].color) << table << " entry " << i;
        }
        // Two blank threads close the range.
        EXPECT_EQ(r.size, 52 + 12 * (rows + 2));
    }
};

TEST_F(BuiltThreadRanges, DefaultRangeIsTheCompleteDmcCottonRange) {
    ThreadRangeRes r;
    ASSERT_TRUE(TW_GetThreadRangeRes(2, 1, &r));
    ASSERT_EQ(TW_CountThreadRangeRes(r), 504u);
    EXPECT_EQ(CatNoOf(r, 1), "B5200");
    EXPECT_EQ(TW_GetThreadRangeResCr(r, 1), 0xFFFFFFu);
    EXPECT_EQ(CatNoOf(r, 2), "Blanc");
    EXPECT_EQ(TW_GetThreadRangeResCr(r, 2), 0xF8FBFCu) << "252,251,248 with red in the low byte";
    EXPECT_EQ(CatNoOf(r, 4), "01") << "the 2017 colours keep their leading zero";
    EXPECT_EQ(CatNoOf(r, 71), "309");
    EXPECT_EQ(TW_GetThreadRangeResCr(r, 71), 0x4A4ABAu) << "the corrected 186,74,74";
    EXPECT_EQ(CatNoOf(r, 72), "310");
    EXPECT_EQ(TW_GetThreadRangeResCr(r, 72), 0u) << "black is a real thread, not a terminator";
    EXPECT_EQ(CatNoOf(r, 504), "3895");
    EXPECT_EQ(TW_GetThreadRangeResCr(r, 504), 0x95A5A4u);
    // The CatNo field is 8 bytes with NUL padding.
    char raw[kCatNoChars];
    ASSERT_TRUE(TW_GetThreadRangeResCatNo(r, 1, raw));
    EXPECT_EQ(std::memcmp(raw, "B5200\0\0\0", 8), 0);
    EXPECT_FALSE(TW_GetThreadRangeResCatNo(r, 507, raw)) << "past the two blank threads";
    ExpectRangeIsTable(2, 1, "dmc_stranded_cotton.csv", 504);
}

TEST_F(BuiltThreadRanges, OtherRangesMatchTheirTables) {
    ExpectRangeIsTable(1, 1, "anchor_stranded_cotton.csv", 445);
    ExpectRangeIsTable(6, 1, "madeira_stranded_cotton.csv", 369);
    ExpectRangeIsTable(23, 212, "hama_midi_beads.csv", 92);
    ThreadRangeRes r;
    ASSERT_TRUE(TW_GetThreadRangeRes(1, 1, &r));
    EXPECT_EQ(CatNoOf(r, 273), "403");
    EXPECT_EQ(TW_GetThreadRangeResCr(r, 273), 0u);
}

TEST_F(BuiltThreadRanges, MissingRangesAndCodes) {
    ThreadRangeRes r{reinterpret_cast<const std::uint8_t*>("x"), 1};
    EXPECT_FALSE(TW_GetThreadRangeRes(2, 2, &r));
    EXPECT_EQ(r.bytes, nullptr);
    EXPECT_EQ(r.size, 0u);
    EXPECT_FALSE(TW_GetThreadRangeRes(0, 1, &r));
    EXPECT_FALSE(TW_GetThreadRangeRes(2, 0, &r));
    EXPECT_FALSE(TW_GetThreadRangeRes(2 + 256, 1, &r)) << "codes are one byte";
    EXPECT_FALSE(TW_GetThreadRangeRes(2, 1 + 256, &r));
    EXPECT_EQ(TW_CountThreadRangeRes(r), 0u);
}

TEST_F(BuiltThreadRanges, WordsOfBrandsTypesAndStyles) {
    std::string s;
    const std::pair<unsigned, const char*> words[] = {{5001, "Anchor"},          {5002, "DMC"},
                                                      {5006, "Madeira"},         {5023, "Hama"},
                                                      {6001, "Stranded cotton"}, {6212, "Midi fuse beads"},
                                                      {6254, "Unknown type"},    {3104, "Half stitch (\\)"}};
    for (const auto& [id, word] : words) {
        TW_LoadString(id, s);
        EXPECT_EQ(s, word) << id;
    }
    for (unsigned id : {5250u, 5251u, 5254u}) EXPECT_GT(TW_LoadString(id, s), 0u) << id;
    for (unsigned style = 0; style <= 10; ++style) EXPECT_GT(TW_LoadString(3100 + style, s), 0u) << style;
    // Every type of every family has a word.
    const std::pair<unsigned, unsigned> families[] = {
        {1, 49},    {51, 64},   {69, 74},   {79, 103},  {111, 113}, {121, 127}, {130, 136},
        {140, 146}, {150, 167}, {171, 172}, {174, 193}, {201, 227}, {230, 244}};
    const std::set<unsigned> notTypes = {43};
    for (const auto& [from, to] : families)
        for (unsigned t = from; t <= to; ++t)
            if (!notTypes.count(t)) {
                EXPECT_GT(TW_LoadString(6000 + t, s), 0u) << "type " << t;
            }
    // A word is turned back into its code by the first equal word, so no two may be equal.
    for (const auto& [first, last] : {std::pair{3100u, 3110u}, {5000u, 5255u}, {6000u, 6255u}}) {
        std::set<std::string> seen;
        for (unsigned id = first; id <= last; ++id)
            if (TW_LoadString(id, s)) {
                EXPECT_TRUE(seen.insert(s).second) << id << " repeats " << s;
            }
    }
}

// Counting and reading range bytes directly.
class ThreadRangeBytes : public MqTest {};

TEST_F(ThreadRangeBytes, OneBlankInsideCountsTwoEndTheRange) {
    auto b = RangeBytes(
        {Thread("A1", 1, 2, 3), kBlank, Thread("A3", 4, 5, 6), kBlank, kBlank, Thread("X", 9, 9, 9)});
    ThreadRangeRes r = Res(b);
    EXPECT_EQ(TW_CountThreadRangeRes(r), 3u);
    EXPECT_EQ(CatNoOf(r, 2), "");
    EXPECT_EQ(TW_GetThreadRangeResCr(r, 2), 0u);
    EXPECT_EQ(CatNoOf(r, 3), "A3");
    EXPECT_EQ(TW_GetThreadRangeResCr(r, 3), 0x060504u);
}

TEST_F(ThreadRangeBytes, WhatMakesAThreadBlank) {
    // Only the first CatNo byte and the four colour bytes decide.
    auto firstByteOnly = Thread("", 0, 0, 0);
    firstByteOnly[1] = 'Z';
    EXPECT_EQ(TW_CountThreadRangeRes(Res(RangeBytes({Thread("A", 1, 1, 1), firstByteOnly, kBlank}))), 1u);
    // A colour without a catalogue number is a thread.
    EXPECT_EQ(TW_CountThreadRangeRes(Res(RangeBytes({Thread("", 255, 0, 0), kBlank, kBlank}))), 1u);
    // So is one whose fourth colour byte is set.
    EXPECT_EQ(TW_CountThreadRangeRes(Res(RangeBytes({Thread("", 0, 0, 0, 7), kBlank, kBlank}))), 1u);
    EXPECT_EQ(
        TW_CountThreadRangeRes(Res(RangeBytes({Thread("", 0, 0, 0, 7), Thread("", 0, 0, 0, 7), kBlank}))),
        2u);
    // Black with a catalogue number is not blank.
    EXPECT_EQ(TW_CountThreadRangeRes(Res(RangeBytes({Thread("310", 0, 0, 0), kBlank, kBlank}))), 1u);
    EXPECT_EQ(TW_CountThreadRangeRes(Res(RangeBytes({kBlank, kBlank, Thread("A", 1, 1, 1)}))), 0u);
}

TEST_F(ThreadRangeBytes, TheEndOfTheResourceEndsTheRange) {
    EXPECT_EQ(TW_CountThreadRangeRes(Res(RangeBytes({}))), 0u);
    EXPECT_EQ(TW_CountThreadRangeRes(Res(RangeBytes({Thread("A", 1, 1, 1), Thread("B", 2, 2, 2)}))), 2u)
        << "no terminator at all";
    EXPECT_EQ(TW_CountThreadRangeRes(Res(RangeBytes({Thread("A", 1, 1, 1), kBlank}))), 1u)
        << "one blank thread at the very end closes the range";
    EXPECT_EQ(TW_CountThreadRangeRes(Res(RangeBytes({kBlank}))), 0u);
    // A thread cut short is not read, however its bytes look.
    auto b = RangeBytes({Thread("A", 1, 1, 1), Thread("B", 2, 2, 2)});
    b.resize(b.size() - 1);
    ThreadRangeRes cut = Res(b);
    EXPECT_EQ(TW_CountThreadRangeRes(cut), 1u);
    char c[kCatNoChars];
    EXPECT_FALSE(TW_GetThreadRangeResCatNo(cut, 2, c));
    EXPECT_EQ(std::memcmp(c, "\0\0\0\0\0\0\0\0", 8), 0);
    EXPECT_EQ(TW_GetThreadRangeResCr(cut, 2), 0u);
    EXPECT_EQ(TW_GetThreadRangeResCr(cut, 0), 0u) << "entries are counted from 1";
    EXPECT_FALSE(TW_GetThreadRangeResCatNo(cut, 0, c));
    // Fewer bytes than a header hold no threads.
    EXPECT_EQ(TW_CountThreadRangeRes(ThreadRangeRes{b.data(), 51}), 0u);
    EXPECT_EQ(TW_CountThreadRangeRes(ThreadRangeRes{}), 0u);
    EXPECT_EQ(TW_GetThreadRangeResCr(ThreadRangeRes{}, 1), 0u);
}

TEST_F(ThreadRangeBytes, EightCharacterCatalogueNumbersHaveNoTerminator) {
    auto b = RangeBytes({Thread("ABCDEFGH", 0x11, 0x22, 0x33), kBlank, kBlank});
    ThreadRangeRes r = Res(b);
    ASSERT_EQ(TW_CountThreadRangeRes(r), 1u);
    char out[kCatNoChars + 1];
    out[kCatNoChars] = '#';
    ASSERT_TRUE(TW_GetThreadRangeResCatNo(r, 1, out));
    EXPECT_EQ(std::memcmp(out, "ABCDEFGH", 8), 0);
    EXPECT_EQ(out[kCatNoChars], '#') << "exactly 8 bytes are written";
    EXPECT_EQ(TW_GetThreadRangeResCr(r, 1), 0x332211u) << "the colour follows the 8 CatNo bytes";
}

TEST_F(ThreadRangeBytes, HeaderCheck) {
    auto good = RangeBytes({Thread("A", 1, 1, 1), kBlank, kBlank});
    EXPECT_TRUE(TW_IsThreadRangeHeaderOK(good.data(), good.size()));
    EXPECT_TRUE(TW_IsThreadRangeHeaderOK(good.data(), 52)) << "an empty range is still a range";
    EXPECT_FALSE(TW_IsThreadRangeHeaderOK(good.data(), 51));
    EXPECT_FALSE(TW_IsThreadRangeHeaderOK(nullptr, 100));
    for (std::size_t at : {0u, 14u, 15u, 32u, 39u, 40u}) {
        auto bad = good;
        bad[at] ^= 0x20;
        EXPECT_FALSE(TW_IsThreadRangeHeaderOK(bad.data(), bad.size())) << "byte " << at;
    }
    auto otherVersion = good;
    otherVersion[25] = '9';
    EXPECT_TRUE(TW_IsThreadRangeHeaderOK(otherVersion.data(), otherVersion.size()))
        << "only maker and kind count";
}

// Libraries written by the test, with damaged and odd resources among good ones.
class ThreadLibraryResources : public MqTest {
protected:
    EnvGuard guard{"MARQUETRINE_DATA"};
    std::string data;
    void SetUp() override {
        MqTest::SetUp();
        data = HomePath("data");
        std::filesystem::create_directory(data);
        ::setenv("MARQUETRINE_DATA", data.c_str(), 1);
    }
    void TearDown() override {
        TW_FreeLibraries();
        MqTest::TearDown();
    }
    void Load(const mqr::ArchiveWriter& w) {
        auto b = w.Bytes();
        WriteFile(data + "/TW_Thr32.mqr", std::string(b.begin(), b.end()));
        TW_LoadStartupLibraries();
        ASSERT_TRUE(TW_IsLibraryLoaded(ResLib::Threads));
    }
};

TEST_F(ThreadLibraryResources, DamagedAndForeignResourcesAreNotRanges) {
    mqr::ArchiveWriter w;
    auto good = RangeBytes({Thread("ABCDEFGH", 1, 2, 3), Thread("2", 4, 5, 6), kBlank, kBlank});
    auto badMaker = good;
    badMaker[0] = 'X';
    auto badKind = good;
    std::memcpy(badKind.data() + 32, "PAL File", 8);
    auto cutHeader = std::vector<std::uint8_t>(good.begin(), good.begin() + 40);
    auto cutEntry = std::vector<std::uint8_t>(good.begin(), good.begin() + 52 + 12 + 5);
    ASSERT_TRUE(w.Add("#1003", "#7", good));
    ASSERT_TRUE(w.Add("#1001", "#9", badMaker));
    ASSERT_TRUE(w.Add("#1001", "#10", badKind));
    ASSERT_TRUE(w.Add("#1001", "#11", cutHeader));
    ASSERT_TRUE(w.Add("#1001", "#12", cutEntry));
    ASSERT_TRUE(w.Add("#1001", "#20007", good)) << "a toned range";
    ASSERT_TRUE(w.Add("#1000", "#7", good)) << "type 0";
    ASSERT_TRUE(w.Add("#1256", "#7", good)) << "type 256";
    ASSERT_TRUE(w.Add("#1001", "#0", good));
    ASSERT_TRUE(w.Add("#1001", "#256", good));
    ASSERT_TRUE(w.Add("#1001", "#7x", good));
    ASSERT_TRUE(w.Add("#1001", "7", good));
    ASSERT_TRUE(w.Add("STRING", "#7", good));
    Load(w);

    std::vector<ThreadRangeId> ids = TW_ListThreadRanges();
    ASSERT_EQ(ids.size(), 2u);
    EXPECT_EQ(ids[0].brand, 7u);
    EXPECT_EQ(ids[0].type, 3u);
    EXPECT_EQ(ids[1].brand, 12u);
    EXPECT_EQ(ids[1].type, 1u);

    ThreadRangeRes r;
    EXPECT_FALSE(TW_GetThreadRangeRes(9, 1, &r));
    EXPECT_FALSE(TW_GetThreadRangeRes(10, 1, &r));
    EXPECT_FALSE(TW_GetThreadRangeRes(11, 1, &r));
    ASSERT_TRUE(TW_GetThreadRangeRes(12, 1, &r));
    EXPECT_EQ(TW_CountThreadRangeRes(r), 1u) << "the thread cut short is not read";
    ASSERT_TRUE(TW_GetThreadRangeRes(7, 3, &r));
    ASSERT_EQ(TW_CountThreadRangeRes(r), 2u);
    EXPECT_EQ(CatNoOf(r, 1), "ABCDEFGH");
    EXPECT_EQ(TW_GetThreadRangeResCr(r, 2), 0x060504u);
}

TEST_F(ThreadLibraryResources, NoLibraryNoRanges) {
    TW_LoadStartupLibraries();
    EXPECT_FALSE(TW_IsLibraryLoaded(ResLib::Threads));
    EXPECT_TRUE(TW_ListThreadRanges().empty());
    ThreadRangeRes r;
    EXPECT_FALSE(TW_GetThreadRangeRes(2, 1, &r));
    EXPECT_FALSE(ui.boxes.empty()) << "the missing library is reported at start-up";
}
