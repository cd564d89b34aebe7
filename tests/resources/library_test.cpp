#include <cstdlib>
#include <cstring>
#include <filesystem>

#include <gtest/gtest.h>

#include "platform/messages.h"
#include "resources/archive.h"
#include "resources/library.h"
#include "resources/resbitmap.h"
#include "support/test_support.h"

namespace {

std::vector<std::uint8_t> Text(const std::string& s) {
    return {s.begin(), s.end()};
}

std::vector<std::uint8_t> Bitmap(int w, int h, int bits, std::uint8_t fill) {
    ResBitmap b;
    b.width = w;
    b.height = h;
    b.bits = bits;
    b.pixels.assign(b.Stride() * h, fill);
    return SerializeResBitmap(b);
}

} // namespace

class Archives : public MqTest {};

TEST_F(Archives, WriterAndReaderAgree) {
    mqr::ArchiveWriter w;
    ASSERT_TRUE(w.Add("STRING", "#4188", Text("Cannot open")));
    ASSERT_TRUE(w.Add("BITMAP", "Mask_CX", Bitmap(4, 4, 8, 200)));
    EXPECT_FALSE(w.Add("string", "#4188", Text("again"))) << "identifiers ignore case";
    mqr::Archive a;
    ASSERT_TRUE(a.Load(w.Bytes()));
    EXPECT_EQ(a.Count(), 2u);
    std::size_t size;
    const std::uint8_t* p = a.Find("String", "#4188", &size);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(p), size), "Cannot open");
    EXPECT_TRUE(a.Has("bitmap", "MASK_cx"));
    EXPECT_EQ(a.Find("STRING", "#4189", &size), nullptr);
    EXPECT_EQ(size, 0u);
}

TEST_F(Archives, ExactLayout) {
    mqr::ArchiveWriter w;
    w.Add("T", "#1", Text("xy"));
    std::vector<std::uint8_t> b = w.Bytes();
    const std::vector<std::uint8_t> expected = {'M', 'Q', 'R', '1', 1, 0,   0,   0, 1, 0,   0,
                                                0,   18,  0,   0,   0, 'x', 'y', 1, 0, 'T', 2,
                                                0,   '#', '1', 16,  0, 0,   0,   2, 0, 0,   0};
    EXPECT_EQ(b, expected);
}

TEST_F(Archives, DamagedArchivesAreRefused) {
    mqr::ArchiveWriter w;
    w.Add("STRING", "#1", Text("one"));
    w.Add("STRING", "#2", Text("two"));
    const std::vector<std::uint8_t> good = w.Bytes();
    mqr::Archive a;
    ASSERT_TRUE(a.Load(good));
    // Every truncation fails cleanly.
    for (std::size_t n = 0; n < good.size(); ++n) {
        EXPECT_FALSE(a.Load(std::vector<std::uint8_t>(good.begin(), good.begin() + n))) << n;
        EXPECT_FALSE(a.IsOpen());
    }
    auto patched = [&](std::size_t at, std::uint8_t v) {
        std::vector<std::uint8_t> b = good;
        b[at] = v;
        return b;
    };
    EXPECT_FALSE(a.Load(patched(0, 'X')));
    EXPECT_EQ(a.error(), mqr::OpenError::NotArchive);
    EXPECT_FALSE(a.Load(patched(4, 2)));
    EXPECT_EQ(a.error(), mqr::OpenError::Version);
    EXPECT_FALSE(a.Load(patched(8, 0xFF)));
    EXPECT_EQ(a.error(), mqr::OpenError::Truncated) << "a count the file cannot hold";
    EXPECT_FALSE(a.Load(patched(12, 0xF0)));
    // An entry whose data lies past the end.
    std::size_t dir = good[12];
    EXPECT_FALSE(a.Load(patched(dir + 2 + 6 + 2 + 2 + 4, 0xFF)));
    EXPECT_EQ(a.error(), mqr::OpenError::BadEntry);
    // Two entries with one name.
    std::vector<std::uint8_t> dup = good;
    std::size_t second = dir + 2 + 6 + 2 + 2 + 8;
    dup[second + 2 + 6 + 2 + 1] = '1';
    EXPECT_FALSE(a.Load(dup));
    EXPECT_EQ(a.error(), mqr::OpenError::Duplicate);
    // Control characters in a name.
    EXPECT_FALSE(a.Load(patched(dir + 2, 1)));
    EXPECT_EQ(a.error(), mqr::OpenError::BadEntry);
}

TEST_F(Archives, BitmapsAndPictures) {
    ResBitmap b;
    const std::vector<std::uint8_t> one = Bitmap(10, 3, 1, 0);
    ASSERT_TRUE(ParseResBitmap(one.data(), one.size(), &b));
    EXPECT_EQ(b.Stride(), 2u);
    EXPECT_FALSE(ParseResBitmap(one.data(), one.size() - 1, &b)) << "rows cut short";
    std::vector<std::uint8_t> bad = one;
    bad[8] = 7;
    EXPECT_FALSE(ParseResBitmap(bad.data(), bad.size(), &b)) << "no such depth";

    std::string pbm = "P1\n# a comment\n3 2\n1 0 1\n010\n";
    ASSERT_TRUE(ParsePnm({pbm.begin(), pbm.end()}, &b, nullptr));
    EXPECT_EQ(b.bits, 1);
    EXPECT_TRUE(b.Ink(0, 0));
    EXPECT_FALSE(b.Ink(1, 0));
    EXPECT_TRUE(b.Ink(1, 1));
    std::string pgm = "P5 2 1 100\n";
    pgm += static_cast<char>(100);
    pgm += static_cast<char>(50);
    ASSERT_TRUE(ParsePnm({pgm.begin(), pgm.end()}, &b, nullptr));
    EXPECT_EQ(b.Grey(0, 0), 255);
    EXPECT_EQ(b.Grey(1, 0), 127);
    std::string error;
    std::string cut = "P6 4 4 255\nabc";
    EXPECT_FALSE(ParsePnm({cut.begin(), cut.end()}, &b, &error));
    EXPECT_FALSE(error.empty());
    std::string huge = "P5 99999 99999 255\n";
    EXPECT_FALSE(ParsePnm({huge.begin(), huge.end()}, &b, &error));
}

// The run-time calls, over libraries made for each test.
class Libraries : public MqTest {
protected:
    std::string data;
    void SetUp() override {
        MqTest::SetUp();
        data = HomePath("data");
        std::filesystem::create_directory(data);
        ::setenv("MARQUETRINE_DATA", data.c_str(), 1);
    }
    void TearDown() override {
        TW_FreeLibraries();
        TW_SetDisplayBits(32);
        TW_SetMouseSwapped(false);
        ::unsetenv("MARQUETRINE_DATA");
        MqTest::TearDown();
    }
    void Write(const std::string& file, const mqr::ArchiveWriter& w) {
        auto b = w.Bytes();
        WriteFile(data + "/" + file, std::string(b.begin(), b.end()));
    }
};

TEST_F(Libraries, MissingLanguageLibraryStopsTheProgram) {
    EXPECT_FALSE(TW_LoadLanguageLibraries(1));
    EXPECT_FALSE(TW_IsLibraryLoaded(ResLib::BaseLanguage));
    EXPECT_TRUE(ui.boxes.empty()) << "the caller shows the message";
}

TEST_F(Libraries, StringsComeFromTheChosenLanguageThenTheBase) {
    mqr::ArchiveWriter base, french;
    base.Add("STRING", "#100", Text("Open"));
    base.Add("STRING", "#101", Text("Save"));
    base.Add("STRING", "#102", Text(std::string(300, 'a')));
    french.Add("STRING", "#100", Text("Ouvrir"));
    Write("TW_Lan_1.mqr", base);
    Write("TW_Lan_2.mqr", french);
    ASSERT_TRUE(TW_LoadLanguageLibraries(2));
    std::string s;
    EXPECT_EQ(TW_LoadString(100, s), 6u);
    EXPECT_EQ(s, "Ouvrir");
    EXPECT_EQ(TW_LoadString(101, s), 4u);
    EXPECT_EQ(s, "Save");
    EXPECT_EQ(TW_LoadString(102, s), 255u) << "at most 255 characters";
    EXPECT_EQ(TW_LoadString(999, s), 0u);
    EXPECT_TRUE(s.empty());
    // Numbered messages now show the texts.
    twMessageBoxNum(nullptr, 101, MB_OK);
    EXPECT_EQ(ui.boxes.back().text, "Save");
}

TEST_F(Libraries, LongStringsAreNeverCutInsideACharacter) {
    mqr::ArchiveWriter base;
    std::string text(254, 'a');
    text += "\xC3\xA9\xC3\xA9"; // two two-byte characters across the limit
    base.Add("STRING", "#1", Text(text));
    Write("TW_Lan_1.mqr", base);
    ASSERT_TRUE(TW_LoadLanguageLibraries(1));
    std::string s;
    EXPECT_EQ(TW_LoadString(1, s), 254u);
}

TEST_F(Libraries, OtherMissingLibrariesAreReportedByName) {
    mqr::ArchiveWriter base;
    Write("TW_Lan_1.mqr", base);
    ASSERT_TRUE(TW_LoadLanguageLibraries(1));
    TW_LoadStartupLibraries();
    ASSERT_EQ(ui.boxes.size(), 3u);
    EXPECT_NE(ui.boxes[0].text.find("TW_Thr32.mqr"), std::string::npos);
    EXPECT_NE(ui.boxes[1].text.find("TW_Sym32.mqr"), std::string::npos);
    EXPECT_NE(ui.boxes[2].text.find("TW_Tls32.mqr"), std::string::npos);
    // Thread look-ups then find nothing.
    std::size_t size = 1;
    EXPECT_EQ(TW_FindThreadRange(2, 1, &size), nullptr);
    EXPECT_EQ(size, 0u);
    ResBitmap b;
    EXPECT_FALSE(TW_LoadSymbolBitmap(20001, &b));
}

TEST_F(Libraries, DamagedLibraryIsReportedAndNotUsed) {
    WriteFile(data + "/TW_Thr32.mqr", "MQR1 this is not a real directory");
    TW_LoadStartupLibraries();
    EXPECT_FALSE(TW_IsLibraryLoaded(ResLib::Threads));
    ASSERT_FALSE(ui.boxes.empty());
    EXPECT_NE(ui.boxes[0].text.find("TW_Thr32.mqr"), std::string::npos);
    EXPECT_NE(TW_LastLibraryError().find("TW_Tls32.mqr"), std::string::npos) << "the last one that failed";
}

TEST_F(Libraries, BitmapNameFallbacks) {
    mqr::ArchiveWriter bmp;
    bmp.Add("BITMAP", "TPS_TOOL", Bitmap(2, 2, 8, 1));
    bmp.Add("BITMAP", "L_PEN", Bitmap(2, 2, 8, 2));
    bmp.Add("BITMAP", "PEN", Bitmap(2, 2, 8, 3));
    bmp.Add("BITMAP", "TC_BRUSH", Bitmap(2, 2, 8, 4));
    bmp.Add("BITMAP", "BRUSH", Bitmap(2, 2, 8, 5));
    Write("TW_Bmp32.mqr", bmp);
    ResBitmap b;
    ASSERT_TRUE(TW_LoadBitmap("TOOL", &b));
    EXPECT_EQ(b.pixels[0], 1);
    ASSERT_TRUE(TW_LoadBitmap("pen", &b));
    EXPECT_EQ(b.pixels[0], 3) << "the left-handed picture only for swapped buttons";
    TW_SetMouseSwapped(true);
    ASSERT_TRUE(TW_LoadBitmap("PEN", &b));
    EXPECT_EQ(b.pixels[0], 2);
    ASSERT_TRUE(TW_LoadBitmap("BRUSH", &b));
    EXPECT_EQ(b.pixels[0], 4);
    TW_SetDisplayBits(8);
    ASSERT_TRUE(TW_LoadBitmap("BRUSH", &b));
    EXPECT_EQ(b.pixels[0], 5) << "colour pictures need 16 bits or more";
    EXPECT_FALSE(TW_LoadBitmap("NONE", &b));
    EXPECT_FALSE(TW_LoadBitmap("", &b));
    EXPECT_EQ(MB_ErrorLog(), (std::vector<unsigned>{143, 141}));
}

TEST_F(Libraries, MissingBitmapLibraryAndSimulationAndCursors) {
    ResBitmap b;
    EXPECT_FALSE(TW_LoadBitmap("X", &b));
    EXPECT_EQ(MB_ErrorLog().back(), 142u);
    mqr::ArchiveWriter sim, tools;
    sim.Add("BITMAP", "MASK_CX", Bitmap(8, 8, 8, 100));
    sim.Add("BITMAP", "TC_MASK_BH", Bitmap(8, 8, 8, 50));
    Write("TW_Sim32.mqr", sim);
    std::vector<std::uint8_t> cursor = {3, 0, 5, 0};
    auto pic = Bitmap(16, 16, 1, 0xFF);
    cursor.insert(cursor.end(), pic.begin(), pic.end());
    tools.Add("CURSOR", "#7001", cursor);
    tools.Add("CURSOR", "#7501", std::vector<std::uint8_t>{1, 0, 1, 0});
    Write("TW_Tls32.mqr", tools);
    TW_LoadStartupLibraries();
    ASSERT_TRUE(TW_LoadSimBmp("MASK_CX", &b));
    EXPECT_EQ(b.Grey(0, 0), 100);
    ASSERT_TRUE(TW_LoadSimBmp("MASK_BH", &b));
    EXPECT_EQ(b.Grey(0, 0), 50);
    EXPECT_FALSE(TW_LoadSimBmp("MASK_NONE", &b));
    EXPECT_EQ(MB_ErrorLog().back(), 149u);
    int hx = 0, hy = 0;
    ASSERT_TRUE(TW_LoadCursor(7001, &b, &hx, &hy));
    EXPECT_EQ(hx, 3);
    EXPECT_EQ(hy, 5);
    TW_SetMouseSwapped(true);
    ASSERT_TRUE(TW_LoadCursor(7001, &b, &hx, &hy)) << "a damaged left-handed cursor falls back";
    EXPECT_FALSE(TW_LoadCursor(7002, &b, &hx, &hy));
    EXPECT_EQ(MB_ErrorLog().back(), 144u);
}

TEST_F(Libraries, ThreadRangesAndColourTables) {
    mqr::ArchiveWriter thr, clr;
    thr.Add("#1001", "#2", Text("range"));
    thr.Add("#1001", "#20002", Text("sepia"));
    clr.Add("RGB_TO_SWOP", "#3", std::vector<std::uint8_t>(kCmykTableBytes, 7));
    clr.Add("RGB_TO_SWOP", "#4", std::vector<std::uint8_t>(100, 7));
    Write("TW_Thr32.mqr", thr);
    Write("TW_Clr32.mqr", clr);
    TW_LoadStartupLibraries();
    std::size_t size;
    ASSERT_NE(TW_FindThreadRange(2, 1, &size), nullptr);
    EXPECT_EQ(size, 5u);
    EXPECT_NE(TW_FindThreadRange(20002, 1, &size), nullptr);
    EXPECT_EQ(TW_FindThreadRange(2, 2, &size), nullptr);
    EXPECT_NE(TW_FindCmykTable(kResSwop, 3), nullptr);
    EXPECT_EQ(TW_FindCmykTable(kResSwop, 4), nullptr) << "a table of the wrong size is not used";
    EXPECT_EQ(TW_FindCmykTable(kResEuroscale, 3), nullptr);
}

TEST_F(Libraries, MenusComeFromTheChosenLanguageThenTheBase) {
    mqr::ArchiveWriter base, other;
    base.Add("MENU", "MAIN", Text("&File"));
    base.Add("MENU", "KEY", Text("&Key"));
    other.Add("MENU", "MAIN", Text("&Fichier"));
    Write("TW_Lan_1.mqr", base);
    Write("TW_Lan_3.mqr", other);
    ASSERT_TRUE(TW_LoadLanguageLibraries(3));
    std::string text;
    ASSERT_TRUE(TW_LoadMenu("main", text));
    EXPECT_EQ(text, "&Fichier");
    ASSERT_TRUE(TW_LoadMenu("KEY", text));
    EXPECT_EQ(text, "&Key");
    EXPECT_FALSE(TW_LoadMenu("NONE", text));
}

TEST_F(Libraries, AMissingChosenLanguageFallsBackToTheBase) {
    mqr::ArchiveWriter base;
    base.Add("STRING", "#7", Text("seven"));
    Write("TW_Lan_1.mqr", base);
    ASSERT_TRUE(TW_LoadLanguageLibraries(4));
    std::string s;
    EXPECT_EQ(TW_LoadString(7, s), 5u);
}
