// Thread ranges: loading from the thread library, custom library files, look-ups, matching, tone
// reduction and loading ranges into keys and palettes.
#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>

#include <gtest/gtest.h>

#include "chart/current.h"
#include "chart/document.h"
#include "convert/colour.h"
#include "platform/messages.h"
#include "platform/settings.h"
#include "platform/string_ids.h"
#include "resources/archive.h"
#include "resources/library.h"
#include "support/test_support.h"
#include "threads/thread_lib.h"
#include "threads/thread_types.h"

namespace {

LIBTHREAD Lib(const char* catNo, int r, int g, int b) {
    LIBTHREAD t{};
    std::memcpy(t.CatNo, catNo, strnlen(catNo, 8));
    t.crColor = RGB(r, g, b);
    return t;
}

const LIBTHREAD kBlank{};

// The range header written out from its layout.
std::vector<std::uint8_t> HeaderBytes() {
    std::vector<std::uint8_t> b(52, 0);
    std::memcpy(b.data(), "BrindleWorksLtd", 16);
    std::memcpy(b.data() + 16, "Version  3.11", 13);
    std::memcpy(b.data() + 32, "LIB File", 8);
    b[48] = 200;
    b[50] = 200;
    return b;
}

std::vector<std::uint8_t> RangeBytes(const std::vector<LIBTHREAD>& threads) {
    std::vector<std::uint8_t> b = HeaderBytes();
    for (const LIBTHREAD& t : threads) {
        const auto* p = reinterpret_cast<const std::uint8_t*>(&t);
        b.insert(b.end(), p, p + sizeof t);
    }
    return b;
}

std::vector<std::uint8_t> BlockBytes(HGLOBAL h) {
    GlobalLockGuard<std::uint8_t> p(h);
    return std::vector<std::uint8_t>(p.get(), p.get() + p.bytes());
}

struct Thread {
    std::string catNo;
    COLORREF colour;
    bool operator==(const Thread&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Thread& t) {
    return os << "{" << t.catNo << ", " << std::hex << t.colour << std::dec << "}";
}

std::vector<Thread> Threads(HGLOBAL range) {
    std::vector<Thread> out;
    const int n = CountThreadResourceEntries(range);
    for (int i = 1; i <= n; ++i) {
        char c[8];
        GetThreadResourceEntryCatNo(range, i, c);
        out.push_back({CatNoToString(c), GetThreadResourceEntryCr(range, i)});
    }
    return out;
}

std::vector<Thread> Expect(std::initializer_list<LIBTHREAD> threads) {
    std::vector<Thread> out;
    for (const LIBTHREAD& t : threads) out.push_back({CatNoToString(t.CatNo), t.crColor});
    return out;
}

HGLOBAL MakeRange(std::initializer_list<LIBTHREAD> threads) {
    HGLOBAL h = 0;
    for (const LIBTHREAD& t : threads) EXPECT_EQ(AddThreadLibEntry(&h, t, t.crColor), 1);
    if (!h) h = NewThreadLib(0);
    return h;
}

} // namespace

// Thread libraries written by the test.
class ThreadLib : public MqTest {
protected:
    EnvGuard guard{"MARQUETRINE_DATA"};
    std::string data;
    mqr::ArchiveWriter lib;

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
    void AddRange(unsigned name, unsigned type, const std::vector<LIBTHREAD>& threads) {
        ASSERT_TRUE(lib.Add(mqr::Id(1000 + type), mqr::Id(name), RangeBytes(threads)));
    }
    void AddRaw(unsigned name, unsigned type, std::vector<std::uint8_t> bytes) {
        ASSERT_TRUE(lib.Add(mqr::Id(1000 + type), mqr::Id(name), std::move(bytes)));
    }
    void Open() {
        auto b = lib.Bytes();
        WriteFile(data + "/TW_Thr32.mqr", std::string(b.begin(), b.end()));
        TW_LoadStartupLibraries();
        ASSERT_TRUE(TW_IsLibraryLoaded(ResLib::Threads));
        ui.boxes.clear();
    }
    // A custom library file as the program writes it.
    void WriteCustom(int brand, int type, const std::vector<LIBTHREAD>& threads) {
        std::vector<LIBTHREAD> withBlank = threads;
        withBlank.push_back(kBlank);
        auto b = RangeBytes(withBlank);
        WriteFile(ThreadLibCustomPath(brand, type), std::string(b.begin(), b.end()));
    }
};

TEST_F(ThreadLib, ResourceCountStopsAtTheFirstBlankThread) {
    AddRange(7, 1, {Lib("A", 1, 2, 3), Lib("B", 4, 5, 6), kBlank, Lib("C", 7, 8, 9), kBlank, kBlank});
    Open();
    HGLOBAL h = twLoadThreadLibResource(7, 1);
    ASSERT_NE(h, 0u);
    EXPECT_EQ(GlobalSize(h), 52u + 12 * (2 + 3)) << "header and room for three spare threads";
    auto expected = RangeBytes({Lib("A", 1, 2, 3), Lib("B", 4, 5, 6), kBlank, kBlank, kBlank});
    EXPECT_EQ(BlockBytes(h), expected);
    EXPECT_EQ(CountThreadResourceEntries(h), 2);
    GlobalFree(h);
}

TEST_F(ThreadLib, GenericBrandCountsABlankFirstThread) {
    const std::vector<LIBTHREAD> threads = {kBlank, Lib("A", 1, 1, 1), Lib("B", 2, 2, 2), kBlank,
                                            Lib("C", 3, 3, 3)};
    AddRange(250, 250, threads);
    AddRange(7, 250, threads);
    Open();
    HGLOBAL generic = twLoadThreadLibResource(250, 250);
    ASSERT_NE(generic, 0u);
    EXPECT_EQ(GlobalSize(generic), 52u + 12 * (3 + 3));
    EXPECT_EQ(CountThreadResourceEntries(generic), 3);
    EXPECT_EQ(Threads(generic), Expect({kBlank, Lib("A", 1, 1, 1), Lib("B", 2, 2, 2)}));
    HGLOBAL other = twLoadThreadLibResource(7, 250);
    ASSERT_NE(other, 0u) << "an empty range is still a range";
    EXPECT_EQ(GlobalSize(other), 88u);
    EXPECT_EQ(CountThreadResourceEntries(other), 0);
    GlobalFree(generic);
    GlobalFree(other);
}

TEST_F(ThreadLib, MissingLibraryResourceOrMemoryGiveNoRange) {
    HGLOBAL h = twLoadThreadRange(2, 1);
    EXPECT_EQ(h, 0u) << "no library";
    AddRange(7, 1, {Lib("A", 1, 2, 3)});
    Open();
    EXPECT_EQ(twLoadThreadRange(7, 2), 0u);
    EXPECT_EQ(twLoadThreadRange(8, 1), 0u);
    EXPECT_EQ(twLoadThreadRange(7 + 256, 1), 0u) << "codes are one byte";
    EXPECT_EQ(twLoadThreadRange(-1, 1), 0u);
    GlobalFailAfter(0);
    EXPECT_EQ(twLoadThreadRange(7, 1), 0u);
    GlobalFailAfter(-1);
    EXPECT_TRUE(ui.boxes.empty()) << "look-ups report nothing";
    char catNo[8] = {'A'};
    COLORREF c = 0;
    EXPECT_EQ(twSelectThreadFromLib(1, 8, catNo, &c), 0);
    LIBTHREAD t = Lib("Q", 9, 9, 9);
    EXPECT_EQ(twMatchThreadToLib(1, 8, &t), -1);
    EXPECT_EQ(CatNoToString(t.CatNo), "Q");
}

TEST_F(ThreadLib, DamagedResourcesAreReadOnlyAsFarAsTheyGo) {
    auto badMaker = RangeBytes({Lib("A", 1, 2, 3)});
    badMaker[3] = 'x';
    AddRaw(7, 1, badMaker);
    auto shortHeader = HeaderBytes();
    shortHeader.resize(40);
    AddRaw(7, 2, shortHeader);
    auto cut = RangeBytes({Lib("A", 1, 2, 3), Lib("B", 4, 5, 6)});
    cut.resize(cut.size() - 3);
    AddRaw(7, 3, cut);
    AddRange(7, 4, {Lib("ABCDEFGH", 1, 2, 3), Lib("2", 4, 5, 6)}); // no terminator at all
    Open();
    EXPECT_EQ(twLoadThreadRange(7, 1), 0u);
    EXPECT_EQ(twLoadThreadRange(7, 2), 0u);
    HGLOBAL h = twLoadThreadRange(7, 3);
    ASSERT_NE(h, 0u);
    EXPECT_EQ(Threads(h), Expect({Lib("A", 1, 2, 3)}));
    GlobalFree(h);
    h = twLoadThreadRange(7, 4);
    ASSERT_NE(h, 0u);
    EXPECT_EQ(Threads(h), Expect({Lib("ABCDEFGH", 1, 2, 3), Lib("2", 4, 5, 6)}));
    GlobalFree(h);
}

TEST_F(ThreadLib, ToneResourcesAndReduction) {
    AddRange(7, 1, {Lib("K", 0, 0, 0), Lib("R", 255, 0, 0), Lib("G", 128, 128, 128)});
    AddRange(7 + 20000, 1, {Lib("W1", 200, 150, 100)});
    Open();
    HGLOBAL warm = twLoadThreadRangeTone(7, 1, 1);
    ASSERT_NE(warm, 0u);
    EXPECT_EQ(Threads(warm), Expect({Lib("W1", 200, 150, 100)})) << "the toned resource as it is";
    GlobalFree(warm);
    HGLOBAL grey = twLoadThreadRangeTone(7, 1, 2);
    ASSERT_NE(grey, 0u);
    EXPECT_EQ(GlobalSize(grey), 316u);
    EXPECT_EQ(Threads(grey), Expect({Lib("K", 0, 0, 0), Lib("G", 128, 128, 128)}))
        << "red is far from every grey";
    GlobalFree(grey);
    HGLOBAL plain = twLoadThreadRangeTone(7, 1, 0);
    ASSERT_NE(plain, 0u);
    EXPECT_EQ(CountThreadResourceEntries(plain), 3);
    GlobalFree(plain);
    EXPECT_EQ(twLoadThreadRangeTone(8, 1, 2), 0u);
}

TEST_F(ThreadLib, ReduceToGreyKeepsTheNearestThreadPerLightnessStep) {
    // Grey steps are round(i × 12.75): 0, 13, 26, 38, 51, 64, 77, 89, 102, 115, 128, 140, 153, …, 204, …
    HGLOBAL h = MakeRange({
        Lib("K1", 0, 0, 0),         // step 0, difference 0
        Lib("K2", 2, 2, 2),         // step 0 as well, but farther
        Lib("R", 255, 0, 0),        // nearest step is more than 300 away
        Lib("G1", 100, 100, 100),   // step 8 (102), 12
        Lib("G2", 101, 101, 101),   // step 8, 3: replaces G1
        Lib("G3", 101, 101, 101),   // equal to G2: the earlier stays
        Lib("M", 20, 20, 20),       // step 2 (26), 108
        Lib("E300", 143, 163, 163), // step 12 (153), exactly 300: kept
        Lib("F301", 220, 198, 207), // step 16 (204), 301: dropped
        Lib("W", 250, 250, 250),    // step 20 (255), 75
    });
    ASSERT_EQ(CountThreadResourceEntries(h), 10);
    HGLOBAL before = h;
    ASSERT_EQ(ReduceLibToTone(&h, 2), 1);
    EXPECT_NE(h, before) << "the input block is replaced";
    EXPECT_FALSE(GlobalIsBlock(before));
    EXPECT_EQ(GlobalSize(h), 316u);
    EXPECT_EQ(Threads(h), Expect({Lib("K1", 0, 0, 0), Lib("M", 20, 20, 20), Lib("G2", 101, 101, 101),
                                  Lib("E300", 143, 163, 163), Lib("W", 250, 250, 250)}));
    auto bytes = BlockBytes(h);
    EXPECT_TRUE(std::equal(bytes.begin(), bytes.begin() + 52, HeaderBytes().begin())) << "header kept";
    // Other tones fail and leave the range alone.
    HGLOBAL same = h;
    EXPECT_EQ(ReduceLibToTone(&h, 3), 0);
    EXPECT_EQ(ReduceLibToTone(&h, 0), 0);
    EXPECT_EQ(h, same);
    GlobalFree(h);
}

TEST_F(ThreadLib, ReduceToWarmTone) {
    // Hue 30, saturation 60, lightness 50 is (204, 128, 51).
    HGLOBAL h = MakeRange({Lib("Grey", 128, 128, 128), Lib("Warm", 204, 127, 52), Lib("Black", 0, 0, 0),
                           Lib("White", 255, 255, 255)});
    ASSERT_EQ(ReduceLibToTone(&h, 1), 1);
    EXPECT_EQ(Threads(h),
              Expect({Lib("Black", 0, 0, 0), Lib("Warm", 204, 127, 52), Lib("White", 255, 255, 255)}));
    GlobalFree(h);
    HGLOBAL empty = NewThreadLib(0);
    ASSERT_EQ(ReduceLibToTone(&empty, 2), 1);
    EXPECT_EQ(CountThreadResourceEntries(empty), 0);
    GlobalFree(empty);
    HGLOBAL none = 0;
    EXPECT_EQ(ReduceLibToTone(&none, 2), 0);
}

TEST_F(ThreadLib, EntriesByPosition) {
    HGLOBAL h = MakeRange({Lib("ABCDEFGH", 1, 2, 3), Lib("2", 4, 5, 6)});
    char c[9];
    c[8] = '#';
    EXPECT_EQ(GetThreadResourceEntryCatNo(h, 1, c), 1);
    EXPECT_EQ(std::memcmp(c, "ABCDEFGH", 8), 0);
    EXPECT_EQ(c[8], '#');
    EXPECT_EQ(GetThreadResourceEntryCr(h, 2), RGB(4, 5, 6));
    EXPECT_EQ(GetThreadResourceEntryCr(h, 0), 0u) << "entries count from 1";
    EXPECT_EQ(GetThreadResourceEntryCatNo(h, 0, c), 0);
    EXPECT_EQ(std::memcmp(c, "\0\0\0\0\0\0\0\0", 8), 0);
    EXPECT_EQ(GetThreadResourceEntryCatNo(h, 1000, c), 0) << "outside the block";
    EXPECT_EQ(GetThreadResourceEntryCr(h, -5), 0u);
    EXPECT_EQ(CountThreadResourceEntries(0), 0);
    GlobalFree(h);
}

TEST_F(ThreadLib, PositionByCatalogueNumberOrColour) {
    HGLOBAL h = MakeRange({Lib("Blanc", 1, 1, 1), Lib("", 9, 9, 9), Lib("310", 0, 0, 0), Lib("", 7, 7, 7),
                           Lib("ABCDEFGH", 5, 5, 5), Lib("310", 8, 8, 8)});
    auto pos = [&](const char* catNo, COLORREF c) {
        char n[8] = {};
        std::memcpy(n, catNo, strnlen(catNo, 8));
        return twGetThreadResourcePos(h, n, c);
    };
    EXPECT_EQ(pos("Blanc", 0), 1);
    EXPECT_EQ(pos("blanc", 0), 0) << "case-sensitive";
    EXPECT_EQ(pos("310", RGB(8, 8, 8)), 3) << "the first with the number, whatever its colour";
    EXPECT_EQ(pos("", RGB(7, 7, 7)), 4) << "an empty number looks for the colour";
    EXPECT_EQ(pos("", RGB(9, 9, 9)), 2);
    EXPECT_EQ(pos("", RGB(1, 1, 1)), 0);
    EXPECT_EQ(pos("ABCDEFGH", 0), 5);
    EXPECT_EQ(pos("31", 0), 0);
    KEYENTRY e{};
    std::memcpy(e.Thread.CatNo, "310", 3);
    EXPECT_EQ(GetThreadResourcePos(h, e), 3);
    e = KEYENTRY{};
    e.crColor = RGB(7, 7, 7);
    EXPECT_EQ(GetThreadResourcePos(h, e), 4);
    COLORREF c = 0;
    EXPECT_EQ(GetThreadLibEntryCrFromCatNo(h, "ABCDEFGH", &c), 1);
    EXPECT_EQ(c, RGB(5, 5, 5));
    EXPECT_EQ(IsCatnoInThreadLib(h, "Blanc\0\0\0"), 1);
    EXPECT_EQ(IsCatnoInThreadLib(h, "Ecru\0\0\0\0"), 0);
    GlobalFree(h);
}

TEST_F(ThreadLib, AddAndDeleteThreads) {
    HGLOBAL h = 0;
    ASSERT_EQ(AddThreadLibEntry(&h, Lib("A", 0, 0, 0), RGB(1, 1, 1)), 1);
    ASSERT_NE(h, 0u);
    EXPECT_EQ(GlobalSize(h), 88u) << "a new range has room for three threads";
    auto bytes = BlockBytes(h);
    EXPECT_TRUE(std::equal(bytes.begin(), bytes.begin() + 52, HeaderBytes().begin()));
    EXPECT_EQ(Threads(h), Expect({Lib("A", 1, 1, 1)})) << "the colour argument counts";
    // An existing number only changes colour.
    ASSERT_EQ(AddThreadLibEntry(&h, Lib("A", 0, 0, 0), RGB(2, 2, 2)), 1);
    EXPECT_EQ(Threads(h), Expect({Lib("A", 2, 2, 2)}));
    for (int i = 0; i < 6; ++i) {
        const std::string n = "N" + std::to_string(i);
        ASSERT_EQ(AddThreadLibEntry(&h, Lib(n.c_str(), 0, 0, 0), RGB(i, i, i)), 1);
    }
    EXPECT_EQ(CountThreadResourceEntries(h), 7);
    EXPECT_GE(GlobalSize(h), 52u + 12 * 9) << "two blank threads always follow";
    EXPECT_EQ(DeleteThreadLibEntry(h, "N2\0\0\0\0\0\0"), 1);
    EXPECT_EQ(Threads(h), Expect({Lib("A", 2, 2, 2), Lib("N0", 0, 0, 0), Lib("N1", 1, 1, 1),
                                  Lib("N3", 3, 3, 3), Lib("N4", 4, 4, 4), Lib("N5", 5, 5, 5)}));
    EXPECT_EQ(DeleteThreadLibEntry(h, "N5\0\0\0\0\0\0"), 1);
    EXPECT_EQ(DeleteThreadLibEntry(h, "N5\0\0\0\0\0\0"), 0);
    EXPECT_EQ(DeleteThreadLibEntry(h, "n4\0\0\0\0\0\0"), 0) << "case-sensitive";
    EXPECT_EQ(CountThreadResourceEntries(h), 5);
    // Growth that fails leaves the range as it was.
    HGLOBAL tight = NewThreadLib(0);
    for (int i = 0; i < 3; ++i)
        AddThreadLibEntry(&tight, Lib(std::to_string(i).c_str(), 1, 1, 1), RGB(1, 1, 1));
    GlobalFailAfter(0);
    EXPECT_EQ(AddThreadLibEntry(&tight, Lib("X", 1, 1, 1), RGB(1, 1, 1)), 0);
    GlobalFailAfter(-1);
    EXPECT_EQ(CountThreadResourceEntries(tight), 3);
    GlobalFree(tight);
    GlobalFree(h);
}

TEST_F(ThreadLib, CustomiseOverwritesOrAppends) {
    HGLOBAL range = MakeRange({Lib("A", 255, 0, 0), Lib("B", 0, 255, 0), Lib("C", 0, 0, 255)});
    HGLOBAL custom = MakeRange({Lib("B", 255, 255, 0), Lib("D", 255, 255, 255), Lib("a", 9, 9, 9)});
    EXPECT_EQ(CustomiseThreadLib(&range, custom), 3);
    EXPECT_EQ(Threads(range), Expect({Lib("A", 255, 0, 0), Lib("B", 255, 255, 0), Lib("C", 0, 0, 255),
                                      Lib("D", 255, 255, 255), Lib("a", 9, 9, 9)}));
    EXPECT_EQ(CustomiseThreadLib(&range, 0), 0);
    GlobalFree(range);
    GlobalFree(custom);
}

TEST_F(ThreadLib, CustomLibraryRoundTrip) {
    HGLOBAL range = MakeRange({Lib("310", 1, 2, 3), Lib("ABCDEFGH", 250, 251, 252)});
    ASSERT_EQ(twSaveThreadLibCustom(nullptr, range, 2, 1), 1);
    const std::string path = HomePath("Thread_002_001.Lib");
    EXPECT_EQ(ThreadLibCustomPath(2, 1), path);
    // The file: the fixed header, the threads and one blank thread.
    auto expected = RangeBytes({Lib("310", 1, 2, 3), Lib("ABCDEFGH", 250, 251, 252), kBlank});
    EXPECT_EQ(ReadFile(path), std::string(expected.begin(), expected.end()));
    HGLOBAL back = twLoadThreadLibCustom(2, 1);
    ASSERT_NE(back, 0u);
    EXPECT_EQ(GlobalSize(back), expected.size() + 36);
    EXPECT_EQ(Threads(back), Threads(range));
    GlobalFree(back);
    GlobalFree(range);
    // An empty range writes nothing, successfully.
    HGLOBAL empty = NewThreadLib(0);
    EXPECT_EQ(twSaveThreadLibCustom(nullptr, empty, 5, 14), 1);
    EXPECT_FALSE(std::filesystem::exists(HomePath("Thread_005_014.Lib")));
    EXPECT_EQ(twSaveThreadLibCustom(nullptr, 0, 5, 14), 1);
    GlobalFree(empty);
    EXPECT_EQ(ThreadLibCustomPath(250, 9), HomePath("Thread_250_009.Lib"));
}

TEST_F(ThreadLib, CustomLibraryThatCannotBeCreatedIsReported) {
    EnvGuard home("MARQUETRINE_HOME");
    WriteFile(HomePath("plain"), "x");
    ::setenv("MARQUETRINE_HOME", HomePath("plain/sub").c_str(), 1);
    HGLOBAL range = MakeRange({Lib("310", 1, 2, 3)});
    EXPECT_EQ(twSaveThreadLibCustom(nullptr, range, 2, 1), 0);
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].text.rfind(twLoadStringNum(IDS_FILE_CANNOT_CREATE) + "\n\n", 0), 0u);
    EXPECT_NE(ui.boxes[0].text.find("Thread_002_001.Lib"), std::string::npos);
    GlobalFree(range);
}

TEST_F(ThreadLib, BadCustomLibrariesAreIgnored) {
    AddRange(2, 1, {Lib("310", 0, 0, 0), Lib("Blanc", 252, 251, 248)});
    Open();
    ASSERT_TRUE(SetDefaultInt("Calibrate Threads", 1));
    const std::string good = [] {
        auto b = RangeBytes({Lib("310", 9, 9, 9), kBlank});
        return std::string(b.begin(), b.end());
    }();
    auto patched = [&](std::size_t at, char v) {
        std::string s = good;
        s[at] = v;
        return s;
    };
    const std::pair<std::string, std::string> bad[] = {
        {"wrong maker", patched(0, 'b')},
        {"no version", patched(24, 'x').replace(16, 16, std::string(16, 'v'))},
        {"newer, incompatible", patched(50, char(0x90)).replace(51, 1, 1, char(1))},
        {"a chart, not a library", std::string(good).replace(32, 8, "MQA File")},
        {"length not whole threads", good + "abc"},
        {"shorter than its header", good.substr(0, 51)},
        {"empty", ""},
    };
    for (const auto& [why, bytes] : bad) {
        WriteFile(ThreadLibCustomPath(2, 1), bytes);
        EXPECT_EQ(twLoadThreadLibCustom(2, 1), 0u) << why;
        HGLOBAL h = twLoadThreadRange(2, 1);
        ASSERT_NE(h, 0u) << why;
        EXPECT_EQ(Threads(h), Expect({Lib("310", 0, 0, 0), Lib("Blanc", 252, 251, 248)})) << why;
        GlobalFree(h);
    }
    EXPECT_TRUE(ui.boxes.empty()) << "ignored without a message";
    // Newer but still partially compatible files are read.
    std::string partial = good;
    partial[48] = char(0x90);
    partial[49] = char(1); // fully compatible only from 4.00
    WriteFile(ThreadLibCustomPath(2, 1), partial);
    HGLOBAL h = twLoadThreadLibCustom(2, 1);
    EXPECT_NE(h, 0u);
    GlobalFree(h);
}

TEST_F(ThreadLib, CustomLibraryIsMergedOnlyWhileCalibrating) {
    AddRange(2, 1, {Lib("310", 0, 0, 0), Lib("Blanc", 252, 251, 248)});
    Open();
    WriteCustom(2, 1, {Lib("Blanc", 255, 255, 255), Lib("New", 1, 2, 3)});
    HGLOBAL h = twLoadThreadRange(2, 1);
    EXPECT_EQ(Threads(h), Expect({Lib("310", 0, 0, 0), Lib("Blanc", 252, 251, 248)}));
    GlobalFree(h);
    ASSERT_TRUE(SetDefaultInt("Calibrate Threads", 1));
    h = twLoadThreadRange(2, 1);
    EXPECT_EQ(Threads(h), Expect({Lib("310", 0, 0, 0), Lib("Blanc", 255, 255, 255), Lib("New", 1, 2, 3)}));
    GlobalFree(h);
    // Other brands and types are not affected by this file.
    EXPECT_EQ(twLoadThreadRange(2, 2), 0u);
}

TEST_F(ThreadLib, SelectByCatalogueNumber) {
    AddRange(2, 1,
             {Lib("Blanc", 252, 251, 248), Lib("310", 0, 0, 0), Lib("", 5, 5, 5), Lib("Ecru", 1, 1, 1)});
    Open();
    char catNo[8] = {'b', 'L', 'A', 'N', 'C'};
    COLORREF c = 0;
    EXPECT_EQ(twSelectThreadFromLib(1, 2, catNo, &c), 1);
    EXPECT_EQ(std::memcmp(catNo, "Blanc\0\0\0", 8), 0) << "the range's own spelling";
    EXPECT_EQ(c, RGB(252, 251, 248));
    char ecru[8] = {'E', 'c', 'r', 'u'};
    c = 77;
    EXPECT_EQ(twSelectThreadFromLib(1, 2, ecru, &c), 0)
        << "the walk ends at the first thread without a number";
    EXPECT_EQ(c, 77u);
    char empty[8] = {};
    EXPECT_EQ(twSelectThreadFromLib(1, 2, empty, &c), 0);
}

TEST_F(ThreadLib, TypedNumberFoundThroughTheBrandPrefix) {
    AddRange(52, 208, {Lib("DB-300", 1, 1, 1), Lib("DB-310", 2, 2, 2), Lib("DB-12345", 3, 3, 3)});
    AddRange(52, 209, {Lib("310", 4, 4, 4), Lib("DB-310", 5, 5, 5)});
    AddRange(7, 1, {Lib("DB-310", 6, 6, 6)});
    Open();
    char catNo[8] = {'3', '1', '0'};
    COLORREF c = 0;
    EXPECT_EQ(twSelectApproxThreadFromLib(208, 52, catNo, &c), 1);
    EXPECT_EQ(std::memcmp(catNo, "DB-310\0\0", 8), 0);
    EXPECT_EQ(c, RGB(2, 2, 2));
    // The number itself wins over the prefixed one.
    char own[8] = {'3', '1', '0'};
    EXPECT_EQ(twSelectApproxThreadFromLib(209, 52, own, &c), 1);
    EXPECT_EQ(std::memcmp(own, "310\0\0\0\0\0", 8), 0);
    EXPECT_EQ(c, RGB(4, 4, 4));
    // Typed with the prefix in another case: the plain look-up finds it.
    char typed[8] = {'d', 'b', '-', '3', '0', '0'};
    EXPECT_EQ(twSelectApproxThreadFromLib(208, 52, typed, &c), 1);
    EXPECT_EQ(std::memcmp(typed, "DB-300\0\0", 8), 0);
    // Prefix and number together are cut to 8 characters.
    char eight[8] = {'1', '2', '3', '4', '5', '6', '7', '8'};
    EXPECT_EQ(twSelectApproxThreadFromLib(208, 52, eight, &c), 1);
    EXPECT_EQ(std::memcmp(eight, "DB-12345", 8), 0);
    // No prefix for this brand.
    char plain[8] = {'3', '1', '0'};
    EXPECT_EQ(twSelectApproxThreadFromLib(1, 7, plain, &c), 0);
    EXPECT_EQ(std::memcmp(plain, "310\0\0\0\0\0", 8), 0) << "unchanged when not found";
    char none[8] = {'9', '9', '9'};
    EXPECT_EQ(twSelectApproxThreadFromLib(208, 52, none, &c), 0);
    EXPECT_EQ(std::memcmp(none, "999\0\0\0\0\0", 8), 0);
}

TEST_F(ThreadLib, MatchPicksTheNearestAndTheEarlierOnATie) {
    AddRange(2, 1, {Lib("A", 10, 0, 0), Lib("B", 0, 10, 0), Lib("C", 0, 0, 10)});
    AddRange(2, 2, {});
    Open();
    LIBTHREAD t = Lib("old", 0, 0, 0);
    EXPECT_EQ(twMatchThreadToLib(1, 2, &t), 100);
    EXPECT_EQ(CatNoToString(t.CatNo), "A") << "three at the same difference: the first";
    EXPECT_EQ(+t.crColor, RGB(10, 0, 0));
    t = Lib("", 0, 9, 1);
    EXPECT_EQ(twMatchThreadToLib(1, 2, &t), 2);
    EXPECT_EQ(CatNoToString(t.CatNo), "B");
    EXPECT_EQ(+t.crColor, RGB(0, 10, 0));
    // The top byte of the colour is not part of the difference.
    t = Lib("", 0, 0, 10);
    t.crColor |= 0x01000000;
    EXPECT_EQ(twMatchThreadToLib(1, 2, &t), 0);
    EXPECT_EQ(CatNoToString(t.CatNo), "C");
    EXPECT_EQ(+t.crColor, RGB(0, 0, 10));
    // An empty range leaves the thread as it is.
    t = Lib("keep", 1, 2, 3);
    EXPECT_EQ(twMatchThreadToLib(2, 2, &t), INT_MAX);
    EXPECT_EQ(CatNoToString(t.CatNo), "keep");
}

TEST_F(ThreadLib, MatchWithoutTypeOrBrandClearsTheThread) {
    for (auto [type, brand] : {std::pair{0, 2}, {254, 2}, {1, 0}, {1, 254}}) {
        LIBTHREAD t = Lib("310", 1, 2, 3);
        t.crColor |= 0x05000000;
        EXPECT_EQ(twMatchThreadToLib(type, brand, &t), 0);
        EXPECT_EQ(std::memcmp(t.CatNo, "\0\0\0\0\0\0\0\0", 8), 0);
        EXPECT_EQ(+t.crColor, RGB(1, 2, 3)) << "the colour stays, without its top byte";
    }
}

TEST_F(ThreadLib, SameThread) {
    auto entry = [](int type, int brand, const char* catNo, COLORREF c) {
        KEYENTRY e{};
        e.Thread.cType = static_cast<std::uint8_t>(type);
        e.Thread.cBrand = static_cast<std::uint8_t>(brand);
        std::memcpy(e.Thread.CatNo, catNo, 8);
        e.crColor = c;
        return e;
    };
    const KEYENTRY a = entry(1, 2, "310\0\0\0\0\0", RGB(0, 0, 0));
    EXPECT_TRUE(AreThreadsSame(a, entry(1, 2, "310\0\0\0\0\0", RGB(9, 9, 9)))) << "the number decides";
    EXPECT_TRUE(AreThreadsSame(a, entry(1, 2, "310\0junk", RGB(0, 0, 0)))) << "texts, not bytes past the end";
    EXPECT_FALSE(AreThreadsSame(a, entry(1, 1, "310\0\0\0\0\0", RGB(0, 0, 0))));
    EXPECT_FALSE(AreThreadsSame(a, entry(3, 2, "310\0\0\0\0\0", RGB(0, 0, 0))));
    EXPECT_FALSE(AreThreadsSame(a, entry(1, 2, "3100\0\0\0\0", RGB(0, 0, 0))));
    EXPECT_FALSE(AreThreadsSame(entry(1, 2, "Blanc\0\0\0", 0), entry(1, 2, "blanc\0\0\0", 0)));
    EXPECT_TRUE(AreThreadsSame(entry(1, 2, "ABCDEFGH", 0), entry(1, 2, "ABCDEFGH", 0)));
    const KEYENTRY colourOnly = entry(1, 2, "\0\0\0\0\0\0\0\0", RGB(1, 2, 3));
    EXPECT_TRUE(AreThreadsSame(colourOnly, entry(7, 9, "\0xxxxxxx", RGB(1, 2, 3)))) << "colours only";
    EXPECT_FALSE(AreThreadsSame(colourOnly, entry(1, 2, "\0\0\0\0\0\0\0\0", RGB(1, 2, 4))));
    EXPECT_FALSE(AreThreadsSame(colourOnly, entry(1, 2, "\0\0\0\0\0\0\0\0", RGB(1, 2, 3) | 0x01000000)));
    EXPECT_FALSE(AreThreadsSame(colourOnly, entry(1, 2, "X\0\0\0\0\0\0\0", RGB(1, 2, 3))));
}

class ThreadLibKey : public ThreadLib {
protected:
    TWCHEADER h{};
    void TearDown() override {
        twFreeTwc(&h);
        ThreadLib::TearDown();
    }
    void Fill(int n) {
        h.nKey = static_cast<std::uint16_t>(n);
        ASSERT_TRUE(ReAllocKey(&h));
        GlobalLockGuard<KEYENTRY> key(h.hKey);
        for (int i = 0; i < n; ++i) {
            key[i].crColor = RGB(i % 256, 7, 7);
            key[i].wSym = static_cast<std::uint16_t>(30000 + i);
        }
    }
    KEYENTRY At(int n) {
        GlobalLockGuard<KEYENTRY> key(h.hKey);
        return key[n - 1];
    }
};

TEST_F(ThreadLibKey, RangeAppendedToTheKey) {
    AddRange(23, 212, {Lib("H01", 229, 236, 241), Lib("H02", 228, 228, 197), Lib("ABCDEFGH", 1, 2, 3)});
    Open();
    ASSERT_TRUE(twSetDefaultThreadType(3));
    Fill(2);
    EXPECT_EQ(twLoadLibToPal(&h, 212, 23), 3);
    ASSERT_EQ(+h.nKey, 5);
    EXPECT_EQ(+At(1).wSym, 30000) << "existing entries stay";
    EXPECT_EQ(+At(2).crColor, RGB(1, 7, 7));
    const char* numbers[] = {"H01", "H02", "ABCDEFGH"};
    const COLORREF colours[] = {RGB(229, 236, 241), RGB(228, 228, 197), RGB(1, 2, 3)};
    for (int i = 0; i < 3; ++i) {
        KEYENTRY expected{};
        expected.Thread.cType = 212;
        expected.Thread.cBrand = 23;
        std::memcpy(expected.Thread.CatNo, numbers[i], strnlen(numbers[i], 8));
        expected.crColor = colours[i];
        expected.wSym = static_cast<std::uint16_t>(20001 + i);
        expected.crSymNo = 1;
        expected.SymStyle = 1;
        const KEYENTRY got = At(3 + i);
        EXPECT_EQ(std::memcmp(&got, &expected, sizeof got), 0) << "entry " << 3 + i;
    }
    EXPECT_EQ(twLoadLibToPal(&h, 1, 23), -1) << "no such range";
    EXPECT_EQ(+h.nKey, 5);
}

TEST_F(ThreadLibKey, KeyNeverPassesNineHundredNinetyNineEntries) {
    AddRange(23, 212, {Lib("H01", 1, 1, 1), Lib("H02", 2, 2, 2), Lib("H03", 3, 3, 3)});
    AddRange(23, 213, {});
    Open();
    Fill(997);
    EXPECT_EQ(twLoadLibToPal(&h, 212, 23), 2);
    EXPECT_EQ(+h.nKey, 999);
    EXPECT_EQ(CatNoToString(At(999).Thread.CatNo), "H02");
    EXPECT_EQ(twLoadLibToPal(&h, 212, 23), 0);
    EXPECT_EQ(+h.nKey, 999);
    twFreeTwc(&h);
    h = TWCHEADER{};
    EXPECT_EQ(twLoadLibToPal(&h, 213, 23), 0) << "nothing to add";
    EXPECT_EQ(+h.nKey, 0);
}

TEST_F(ThreadLibKey, FailedGrowthLeavesTheKeyAlone) {
    AddRange(23, 212, {Lib("H01", 1, 1, 1)});
    Open();
    Fill(60);
    GlobalFailAfter(1); // the range is read, the key cannot grow
    EXPECT_EQ(twLoadLibToPal(&h, 212, 23), -1);
    GlobalFailAfter(-1);
    EXPECT_EQ(+h.nKey, 60);
}

TEST_F(ThreadLibKey, CurrentChartKey) {
    AddRange(23, 212, {Lib("H01", 1, 1, 1)});
    Open();
    twResetCurrentChart();
    EXPECT_EQ(twLoadLibToPal(&Options, 212, 23), 1);
    EXPECT_EQ(+Options.nKey, 1);
    twResetCurrentChart();
}

TEST_F(ThreadLibKey, RangeAsPalette) {
    AddRange(23, 212, {Lib("H01", 1, 1, 1), Lib("H02", 2, 2, 2)});
    Open();
    MEMPAL pal{};
    ASSERT_EQ(LoadThreadRangePlt(&pal, 212, 23), 1);
    ASSERT_EQ(+pal.nColors, 2);
    EXPECT_EQ(+pal.lpPal, nullptr) << "handed over unlocked";
    {
        GlobalLockGuard<KEYENTRY> e(pal.hPal);
        EXPECT_EQ(+e[0].wSym, 20001);
        EXPECT_EQ(+e[1].wSym, 20002);
        EXPECT_EQ(CatNoToString(e[1].Thread.CatNo), "H02");
        EXPECT_EQ(+e[1].Thread.cType, 212);
        EXPECT_EQ(+e[1].Thread.cBrand, 23);
        EXPECT_EQ(+e[1].crColor, RGB(2, 2, 2));
        EXPECT_EQ(+e[1].crSymNo, 1);
    }
    twFreeMemPal(&pal);
    EXPECT_EQ(LoadThreadRangePlt(&pal, 213, 23), 0);
    EXPECT_EQ(+pal.hPal, 0u);
}

TEST_F(ThreadLibKey, LibraryColoursUpdateTheKey) {
    AddRange(2, 1, {Lib("310", 0, 0, 0), Lib("Blanc", 252, 251, 248), Lib("Ecru", 240, 234, 218)});
    Open();
    Fill(6);
    auto set = [&](int n, int type, int brand, const char* catNo, COLORREF c) {
        GlobalLockGuard<KEYENTRY> key(h.hKey);
        KEYENTRY& e = key[n - 1];
        e.Thread.cType = static_cast<std::uint8_t>(type);
        e.Thread.cBrand = static_cast<std::uint8_t>(brand);
        std::memset(e.Thread.CatNo, 0, 8);
        std::memcpy(e.Thread.CatNo, catNo, std::strlen(catNo));
        e.crColor = c;
    };
    set(1, 1, 2, "310", RGB(5, 5, 5));        // differs
    set(2, 1, 2, "Ecru", RGB(240, 234, 218)); // same
    set(3, 1, 2, "blanc", RGB(1, 1, 1));      // found without regard to case
    set(4, 0, 2, "310", RGB(9, 9, 9));        // no type
    set(5, 1, 2, "", RGB(9, 9, 9));           // colour only
    set(6, 1, 2, "999", RGB(9, 9, 9));        // not in the range
    EXPECT_EQ(UpdatePalLibColors(&h, false), 2);
    EXPECT_EQ(+At(1).crColor, RGB(5, 5, 5)) << "counting changes nothing";
    EXPECT_EQ(UpdatePalLibColors(&h, true), 2);
    EXPECT_EQ(+At(1).crColor, RGB(0, 0, 0));
    EXPECT_EQ(+At(3).crColor, RGB(252, 251, 248));
    EXPECT_EQ(CatNoToString(At(3).Thread.CatNo), "blanc") << "only the colour is taken";
    EXPECT_EQ(+At(4).crColor, RGB(9, 9, 9));
    EXPECT_EQ(UpdatePalLibColors(&h, false), 0);
}

// The ranges of the built thread library.
class BuiltThreadLib : public MqTest {
protected:
    EnvGuard guard{"MARQUETRINE_DATA"};
    void SetUp() override {
        MqTest::SetUp();
        ::unsetenv("MARQUETRINE_DATA");
        ASSERT_TRUE(TW_LoadLanguageLibraries(1));
        TW_LoadStartupLibraries();
        ASSERT_TRUE(TW_IsLibraryLoaded(ResLib::Threads));
    }
    void TearDown() override {
        TW_FreeLibraries();
        MqTest::TearDown();
    }
};

TEST_F(BuiltThreadLib, RangesLoadWhole) {
    const struct {
        int brand, type, count;
    } ranges[] = {{2, 1, 504}, {1, 1, 445}, {6, 1, 369}, {23, 212, 92}};
    for (const auto& r : ranges) {
        HGLOBAL h = twLoadThreadRange(r.brand, r.type);
        ASSERT_NE(h, 0u) << r.brand;
        EXPECT_EQ(CountThreadResourceEntries(h), +r.count) << r.brand << "/" << r.type;
        EXPECT_EQ(GlobalSize(h), ThreadLibBytes(static_cast<std::size_t>(r.count)));
        GlobalFree(h);
    }
}

TEST_F(BuiltThreadLib, DmcLookUps) {
    char catNo[8] = {'b', 'l', 'a', 'n', 'c'};
    COLORREF c = 0;
    ASSERT_EQ(twSelectApproxThreadFromLib(1, 2, catNo, &c), 1);
    EXPECT_EQ(CatNoToString(catNo), "Blanc");
    EXPECT_EQ(c, RGB(252, 251, 248));
    LIBTHREAD t{};
    t.crColor = RGB(1, 1, 1);
    EXPECT_EQ(twMatchThreadToLib(1, 2, &t), 3);
    EXPECT_EQ(CatNoToString(t.CatNo), "310") << "black";
    // Loaded into a key, every thread of the range has its own symbol.
    TWCHEADER h{};
    EXPECT_EQ(twLoadLibToPal(&h, 1, 2), 504);
    {
        GlobalLockGuard<KEYENTRY> key(h.hKey);
        EXPECT_EQ(+key[503].wSym, 20001 + 503);
        EXPECT_EQ(CatNoToString(key[503].Thread.CatNo), "3895");
    }
    twFreeTwc(&h);
    // A grey version of the range: at most one thread per lightness step, darkest first.
    HGLOBAL grey = twLoadThreadRangeTone(2, 1, 2);
    ASSERT_NE(grey, 0u);
    const int n = CountThreadResourceEntries(grey);
    EXPECT_GT(n, 5);
    EXPECT_LE(n, 21);
    for (int i = 1; i <= n; ++i) {
        const COLORREF c = GetThreadResourceEntryCr(grey, i);
        std::uint32_t nearest = kMaxColorDifference;
        for (int v = 0; v <= 255; ++v) nearest = std::min(nearest, GetColorDifference(c, RGB(v, v, v)));
        EXPECT_LE(nearest, 300u) << "thread " << i;
    }
    GlobalFree(grey);
}
