#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <langinfo.h>
#include <locale.h>
#include <optional>

#include "platform/ini.h"
#include "platform/messages.h"
#include "platform/settings.h"
#include "support/test_support.h"

namespace {

// Points the data directory into the test's own directory so an installed TW_Extra.ini cannot
// leak into the results.
class SettingsTest : public MqTest {
protected:
    void SetUp() override {
        MqTest::SetUp();
        if (const char* d = std::getenv("MARQUETRINE_DATA")) savedData_ = d;
        data_ = HomePath("share");
        std::filesystem::create_directories(data_);
        ::setenv("MARQUETRINE_DATA", data_.c_str(), 1);
    }
    void TearDown() override {
        if (savedData_)
            ::setenv("MARQUETRINE_DATA", savedData_->c_str(), 1);
        else
            ::unsetenv("MARQUETRINE_DATA");
        MqTest::TearDown();
    }
    void User(const std::string& lines) const { WriteFile(HomePath(kUserIni), "[DEFAULTS]\n" + lines); }
    void Extra(const std::string& text) const { WriteFile(HomePath(kExtraIni), text); }
    void DataExtra(const std::string& text) const { WriteFile(data_ + "/" + kExtraIni, text); }
    std::string UserFile() const { return ReadFile(HomePath(kUserIni)); }

    std::string data_;
    std::optional<std::string> savedData_;
};

TEST_F(SettingsTest, BuiltinIntegers) {
    const std::pair<const char*, long> sample[] = {{"Language", 1},
                                                   {"Strands8", 4},
                                                   {"Strands10", 3},
                                                   {"Strands12", 3},
                                                   {"Strands14", 2},
                                                   {"Strands18", 2},
                                                   {"Strands22", 1},
                                                   {"Units", 2},
                                                   {"Ruler Units", 5},
                                                   {"Show Windows", 31},
                                                   {"Show Pal Buttons", 17},
                                                   {"View Size", 1201},
                                                   {"Palette Type", 8},
                                                   {"Chart Open View Size", 1203},
                                                   {"Print Justification", 34},
                                                   {"Print Palette Options", 327090181},
                                                   {"Print Page Info Opt", 13},
                                                   {"Max Ink Printed", 300},
                                                   {"Palette", 2052},
                                                   {"Dialog Texture", 0},
                                                   {"PrintOutline Thickness", 30},
                                                   {"Monitor Gamma Mode", 1},
                                                   {"DirMode CLP", 1},
                                                   {"WMF Res", 1},
                                                   {"print grid", 1}};
    for (auto [key, value] : sample) {
        EXPECT_EQ(GetDefaultInt(key), value) << key;
        EXPECT_TRUE(HasBuiltinDefaultInt(key)) << key;
    }
    EXPECT_TRUE(MB_ErrorLog().empty());
}

TEST_F(SettingsTest, UnknownKeysReportAndReadZero) {
    User("No Such Int=5\nNo Such Real=2.5\nNo Such Colour=77\n");
    EXPECT_FALSE(HasBuiltinDefaultInt("No Such Int"));
    EXPECT_EQ(GetDefaultInt("No Such Int"), 0);
    EXPECT_EQ(GetDefaultFloat("No Such Real"), 0.0);
    EXPECT_EQ(GetDefaultColorref("No Such Colour"), 0u);
    EXPECT_EQ(MB_ErrorLog(), (std::vector<unsigned>{511, 512, 513}));
}

TEST_F(SettingsTest, LookupOrderUserThenExtraThenBuiltin) {
    Extra("[DEFAULTS]\nSymbol Size=70\nUnits=-1\n");
    EXPECT_EQ(GetDefaultInt("Symbol Size"), 70);
    EXPECT_EQ(GetDefaultInt("Units"), 2);
    std::string extraBefore = ReadFile(HomePath(kExtraIni));
    ASSERT_TRUE(SetDefaultInt("Symbol Size", 40));
    EXPECT_EQ(GetDefaultInt("Symbol Size"), 40);
    EXPECT_EQ(ReadFile(HomePath(kExtraIni)), extraBefore);
    User("Symbol Size=-1\nUnits=junk\n"); // -1 and unreadable count as missing
    EXPECT_EQ(GetDefaultInt("Symbol Size"), 70);
    EXPECT_EQ(GetDefaultInt("Units"), 2);
}

TEST_F(SettingsTest, ExtraFileInDataDirectoryComesSecond) {
    DataExtra("[DEFAULTS]\nWash Percent=40\nSymbol Line=12\n[OPTIONS]\nMDIVersion=1\nScanner=1\n");
    Extra("[DEFAULTS]\nWash Percent=-1\nSymbol Line=15\n[OPTIONS]\nScanner=0\n");
    EXPECT_EQ(GetDefaultInt("Wash Percent"), 40);
    EXPECT_EQ(GetDefaultInt("Symbol Line"), 15);
    EXPECT_TRUE(IsExtraVersion("MDIVersion"));
    EXPECT_FALSE(IsExtraVersion("Scanner"));
    EXPECT_FALSE(IsExtraVersion("OldSim"));
}

TEST_F(SettingsTest, OptionsAreReadFromTheirSectionOnly) {
    User("MDIVersion=1\n");
    Extra("[DEFAULTS]\nMDIVersion=1\n[OPTIONS]\nNew Symbols=junk\nOldSim=2\n");
    EXPECT_FALSE(IsExtraVersion("MDIVersion"));
    EXPECT_FALSE(IsExtraVersion("New Symbols"));
    EXPECT_TRUE(IsExtraVersion("oldsim"));
}

TEST_F(SettingsTest, Reals) {
    EXPECT_DOUBLE_EQ(GetDefaultFloat("Printing Grid Size"), 2.5);
    EXPECT_DOUBLE_EQ(GetDefaultFloat("Count Vert"), 55.109432);
    EXPECT_DOUBLE_EQ(GetDefaultFloat("Test Montor Gamma"), 1.3);
    Extra("[DEFAULTS]\nMonitor Gamma K=2.0\n"); // reals come from the user's file only
    EXPECT_DOUBLE_EQ(GetDefaultFloat("Monitor Gamma K"), 1.3);
    ASSERT_TRUE(SetDefaultFloat("Monitor Gamma R", 2.71828));
    EXPECT_NE(UserFile().find("Monitor Gamma R=2.718\n"), std::string::npos);
    EXPECT_DOUBLE_EQ(GetDefaultFloat("Monitor Gamma R"), 2.718);
    ASSERT_TRUE(WriteIniFloat(kUserIni, kDefaultsSection, "x", -1.23456789));
    EXPECT_NE(UserFile().find("x=-1.234568\n"), std::string::npos);
    EXPECT_DOUBLE_EQ(GetIniFloat(kUserIni, kDefaultsSection, "x", 0), -1.234568);
    EXPECT_FALSE(SetDefaultFloat("Monitor Gamma G", NAN));
    User("Monitor Gamma G=\nMonitor Gamma B=abc\nMonitor Gamma K=nan\nCount Horiz=1e999\n"
         "Printing Grid Size= 3.5mm\n");
    EXPECT_DOUBLE_EQ(GetDefaultFloat("Monitor Gamma G"), 1.3);
    EXPECT_DOUBLE_EQ(GetDefaultFloat("Monitor Gamma B"), 1.3);
    EXPECT_DOUBLE_EQ(GetDefaultFloat("Monitor Gamma K"), 1.3);
    EXPECT_DOUBLE_EQ(GetDefaultFloat("Count Horiz"), 55.109432);
    EXPECT_DOUBLE_EQ(GetDefaultFloat("Printing Grid Size"), 3.5);
}

TEST_F(SettingsTest, Colours) {
    EXPECT_EQ(GetDefaultColorref("PrintOutline Color"), 0u);
    EXPECT_EQ(GetDefaultColorref("CtrMks Colorref"), 255u);
    EXPECT_EQ(GetDefaultGridColorref(), 0u);
    ASSERT_TRUE(SetDefaultColorref("CtrMks Colorref", 0x7F00FF00));
    EXPECT_EQ(GetDefaultColorref("CtrMks Colorref"), 0xFF00u);
    ASSERT_TRUE(SetDefaultGridColorref(0x123456));
    EXPECT_EQ(GetDefaultGridColorref(), 0x123456u);
    User("CtrMks Colorref=-5\nPrintOutline Color=16777216\nGrid Colorref=blue\n");
    EXPECT_EQ(GetDefaultColorref("CtrMks Colorref"), 255u);
    EXPECT_EQ(GetDefaultColorref("PrintOutline Color"), 0u);
    EXPECT_EQ(GetDefaultGridColorref(), 0u);
}

TEST_F(SettingsTest, Autosave) {
    auto read = [] {
        int on = -1, minutes = -1;
        GetDefaultAutosave(&on, &minutes);
        return std::pair(on, minutes);
    };
    EXPECT_EQ(read(), std::pair(0, 10));
    User("Autosave=1,0\n");
    EXPECT_EQ(read(), std::pair(1, 1));
    ASSERT_TRUE(SetDefaultAutosave(1, 25));
    EXPECT_EQ(read(), std::pair(1, 25));
    User("Autosave=x,-3\n");
    EXPECT_EQ(read(), std::pair(0, 1));
}

TEST_F(SettingsTest, AutoMarkingsAndScreenCalibration) {
    std::uint16_t m[3];
    GetDefaultAutoMarkings(m);
    EXPECT_EQ(m[0] * 100 + m[1] * 10 + m[2], 101);
    User("Auto Markings=0\nScreen Calibration=5, 6,,abc,300,-1,7x\n");
    GetDefaultAutoMarkings(m);
    EXPECT_EQ(m[0] * 100 + m[1] * 10 + m[2], 1);
    std::uint8_t cal[11];
    GetDefaultScreenCal(cal);
    const std::uint8_t want[11] = {5, 6, 20, 30, 40, 50, 60, 70, 80, 90, 100};
    for (int i = 0; i < 11; ++i) EXPECT_EQ(cal[i], want[i]) << i;
    const std::uint16_t set[3] = {0, 1, 0};
    ASSERT_TRUE(SetDefaultAutoMarkings(set));
    GetDefaultAutoMarkings(m);
    EXPECT_EQ(m[0] * 100 + m[1] * 10 + m[2], 10);
    const std::uint8_t calSet[11] = {255, 1, 2, 3, 4, 5, 6, 7, 8, 9, 0};
    ASSERT_TRUE(SetDefaultScreenCal(calSet));
    GetDefaultScreenCal(cal);
    for (int i = 0; i < 11; ++i) EXPECT_EQ(cal[i], calSet[i]) << i;
}

TEST_F(SettingsTest, ListItems) {
    User("L=4, -7 ,,x,5x,+9\n");
    const long want[] = {4, -7, 99, 99, 99, 9, 99};
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(GetIniListInt(kUserIni, kDefaultsSection, "L", i + 1, 99), want[i]) << i;
    EXPECT_EQ(GetIniListInt(kUserIni, kDefaultsSection, "L", 0, 99), 99);
    EXPECT_EQ(GetIniListInt(kUserIni, kDefaultsSection, "Absent", 1, 99), 99);
}

TEST_F(SettingsTest, NoticeEncoding) {
    EXPECT_EQ(EncodeNoticeText("a\\b\nc\r"), "a\\\\b\\nc\\r");
    EXPECT_EQ(DecodeNoticeText("a\\\\b\\nc\\r"), "a\\b\nc\r");
    EXPECT_EQ(DecodeNoticeText("C:\\q\\"), "C:\\q\\");
    const std::string tricky = "\\n is not a line break\\\r\n\\\\";
    EXPECT_EQ(DecodeNoticeText(EncodeNoticeText(tricky)), tricky);
}

TEST_F(SettingsTest, FileAttributesRoundTrip) {
    DefaultAttributes a;
    a.dwFlags = 0;
    GetDefaultFileAttributes(&a);
    EXPECT_EQ(a.dwFlags, 3u);
    EXPECT_EQ(a.wUseForNew, 0);
    DefaultAttributes b;
    b.dwFlags = 0x80000001u;
    b.wUseForNew = 1;
    b.password = std::string(31, 'p') + "XYZ";
    b.notice = " (c) Me\\You\r\nline 2 ";
    ASSERT_TRUE(SetDefaultFileAttributes(b));
    EXPECT_NE(UserFile().find("(c) Me\\\\You\\r\\nline 2"), std::string::npos);
    GetDefaultFileAttributes(&a);
    EXPECT_EQ(a.dwFlags, 0x80000001u);
    EXPECT_EQ(a.wUseForNew, 1);
    EXPECT_EQ(a.password, std::string(31, 'p'));
    EXPECT_EQ(a.notice, b.notice);
    b.notice = std::string(200, '\\'); // 400 stored characters: cut on whole escapes
    ASSERT_TRUE(SetDefaultFileAttributes(b));
    GetDefaultFileAttributes(&a);
    EXPECT_EQ(a.notice, std::string(127, '\\'));
    User("Chart Password=" + std::string(40, 'q') + "\n");
    GetDefaultFileAttributes(&a);
    EXPECT_EQ(a.password.size(), 31u);
}

TEST_F(SettingsTest, CopyrightNoticeText) {
    EXPECT_EQ(GetDefaultCopyrightNotice(), "");
    ASSERT_TRUE(SetDefaultCopyrightNotice("\"Quoted\" by me"));
    EXPECT_EQ(GetDefaultCopyrightNotice(), "\"Quoted\" by me");
    ASSERT_TRUE(SetDefaultCopyrightNotice(std::string(254, 'a') + "\xC3\xA9"));
    EXPECT_EQ(GetDefaultCopyrightNotice(), std::string(254, 'a')); // no half characters
    EXPECT_FALSE(SetDefaultCopyrightNotice("two\nlines"));
    EXPECT_EQ(GetDefaultCopyrightNotice(), std::string(254, 'a'));
    User("Copyright Notice=" + std::string(300, 'n') + "\n");
    EXPECT_EQ(GetDefaultCopyrightNotice().size(), 255u);
}

TEST_F(SettingsTest, NewChartSize) {
    TWCSIZE s{};
    GetDefaultNewChartSize(&s);
    EXPECT_EQ(s.wWidth, 40);
    EXPECT_EQ(s.wHeight, 40);
    EXPECT_EQ(s.wCountRatioID, 0);
    EXPECT_FLOAT_EQ(s.fCountX, 55.109432f);
    for (const char* bad : {"0,80", "4001,10", "100", "abc,def", "-5,5"}) {
        User(std::string("Chart Size=") + bad + "\nCount Horiz=-3\nCount Vert=1e300\n");
        GetDefaultNewChartSize(&s);
        EXPECT_EQ(s.wWidth * 10000 + s.wHeight, 400040) << bad;
        EXPECT_FLOAT_EQ(s.fCountX, 55.109432f) << bad;
        EXPECT_FLOAT_EQ(s.fCountY, 55.109432f) << bad;
    }
    TWCSIZE set{4000, 1, 2, 47.244f, 0.5f};
    ASSERT_TRUE(SetDefaultNewChartSize(set));
    std::string file = UserFile();
    for (const char* line :
         {"Chart Size=4000,1\n", "Count Ratio ID=2\n", "Count Horiz=47.244\n", "Count Vert=0.500\n"})
        EXPECT_NE(file.find(line), std::string::npos) << line;
    GetDefaultNewChartSize(&s);
    EXPECT_EQ(s.wWidth, 4000);
    EXPECT_EQ(s.wHeight, 1);
    EXPECT_EQ(s.wCountRatioID, 2);
    EXPECT_FLOAT_EQ(s.fCountX, 47.244f);
    EXPECT_FLOAT_EQ(s.fCountY, 0.5f);
}

TEST_F(SettingsTest, ThreadTypeBrandAndPalette) {
    EXPECT_EQ(twGetDefaultThreadType(), 1);
    User("Pal Type=0\nPal Brand=7\n");
    Extra("[DEFAULTS]\nPal Type=4\nPalette=12\n");
    EXPECT_EQ(twGetDefaultThreadType(), 4);
    EXPECT_EQ(twGetDefaultThreadBrand(), 2);
    EXPECT_EQ(twGetDefaultPalette(), 12);
    Extra("[DEFAULTS]\nPal Type=0\n");
    EXPECT_EQ(twGetDefaultThreadType(), 1);
    EXPECT_EQ(twGetDefaultPalette(), 3);
    EXPECT_EQ(GetDefaultInt("Palette"), 2052);
    ASSERT_TRUE(twSetDefaultThreadType(6));
    ASSERT_TRUE(twSetDefaultPalette(5));
    EXPECT_EQ(twGetDefaultThreadType(), 6);
    EXPECT_EQ(twGetDefaultPalette(), 5);
    EXPECT_EQ(GetDefaultInt("Palette"), 5);
}

TEST_F(SettingsTest, SmallAccessors) {
    EXPECT_EQ(GetDefaultUnits(), 2);
    EXPECT_EQ(GetDefaultGridOrigin(), 1);
    EXPECT_EQ(GetDefaultCountRatioID(), 0);
    ASSERT_TRUE(SetDefaultUnits(5));
    ASSERT_TRUE(SetDefaultGridOrigin(3));
    ASSERT_TRUE(SetDefaultCountRatioID(4));
    EXPECT_EQ(GetDefaultUnits(), 5);
    EXPECT_EQ(GetDefaultGridOrigin(), 3);
    EXPECT_EQ(GetDefaultCountRatioID(), 4);
    User("Grid Origin=9\nCount Ratio ID=70000\n");
    EXPECT_EQ(GetDefaultGridOrigin(), 1);
    EXPECT_EQ(GetDefaultCountRatioID(), 0);
}

TEST_F(SettingsTest, PrintUnitsFollowTheLocaleUnlessStored) {
    std::optional<std::string> saved;
    if (const char* v = std::getenv("LC_ALL")) saved = v;
    ::setenv("LC_ALL", "C", 1);
    EXPECT_EQ(GetDefaultPrintUnits(), 0);
    EXPECT_EQ(GetDefaultInt("Print Units"), 2);
    locale_t us = ::newlocale(LC_MEASUREMENT_MASK, "en_US.UTF-8", static_cast<locale_t>(nullptr));
    if (us) {
        ::freelocale(us);
        ::setenv("LC_ALL", "en_US.UTF-8", 1);
        EXPECT_EQ(GetDefaultPrintUnits(), 2);
    }
    User("Print Units=1\n");
    EXPECT_EQ(GetDefaultPrintUnits(), 1);
    if (saved)
        ::setenv("LC_ALL", saved->c_str(), 1);
    else
        ::unsetenv("LC_ALL");
}

TEST_F(SettingsTest, LowLevelLimitsAndRefusals) {
    User("Big=99999999999\nHuge=4294967295\nText=" + std::string(300, 't') + "\n");
    EXPECT_EQ(GetIniInt(kUserIni, kDefaultsSection, "Big", 0), 2147483647L);
    EXPECT_EQ(GetIniLong(kUserIni, kDefaultsSection, "Huge", 0), 4294967295L);
    EXPECT_EQ(GetIniString(kUserIni, kDefaultsSection, "Text", "").size(), 255u);
    EXPECT_EQ(GetIniString(kUserIni, kDefaultsSection, "Text", "", 10), "tttttttttt");
    ASSERT_TRUE(WriteIniString(kUserIni, kDefaultsSection, "Pad", "  both ends  "));
    EXPECT_EQ(GetIniString(kUserIni, kDefaultsSection, "Pad", ""), "  both ends  ");
    std::string before = UserFile();
    EXPECT_FALSE(WriteIniInt(kUserIni, kDefaultsSection, "a=b", 1));
    EXPECT_FALSE(WriteIniInt(kUserIni, kDefaultsSection, "a\nb", 1));
    EXPECT_FALSE(WriteIniInt(kUserIni, "bad]", "k", 1));
    EXPECT_FALSE(WriteIniString(kUserIni, kDefaultsSection, "k", "x\r\n[OPTIONS]\nMDIVersion=1"));
    EXPECT_EQ(UserFile(), before);
}

TEST_F(SettingsTest, FailedWritesAreReported) {
    std::filesystem::create_directories(HomePath(kUserIni)); // a directory where the file should be
    EXPECT_FALSE(SetDefaultInt("Units", 3));
    EXPECT_FALSE(SetDefaultFloat("Count Horiz", 40));
    EXPECT_FALSE(SetDefaultAutosave(1, 5));
    EXPECT_EQ(GetDefaultUnits(), 2);
}

} // namespace
