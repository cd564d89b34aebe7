#include <climits>

#include "platform/ini.h"
#include "support/test_support.h"

namespace {

class IniTest : public MqTest {
protected:
    std::string Path() const { return HomePath("t.ini"); }
};

TEST_F(IniTest, SectionsAndKeysIgnoreCaseAndBlanks) {
    WriteFile(Path(), "; comment=1\nstray=0\n[ Defaults ]\n  UNITS  =  3  \nq=\"  in quotes  \"\n"
                      "s='x'\nodd=\"x'\n[Other]\nunits=9\n");
    EXPECT_EQ(IniRead("t.ini", "defaults", "units"), "3");
    EXPECT_EQ(IniRead("t.ini", "DEFAULTS", "q"), "  in quotes  ");
    EXPECT_EQ(IniRead("t.ini", "DEFAULTS", "s"), "x");
    EXPECT_EQ(IniRead("t.ini", "DEFAULTS", "odd"), "\"x'");
    EXPECT_EQ(IniRead("t.ini", "other", "UNITS"), "9");
    EXPECT_FALSE(IniRead("t.ini", "DEFAULTS", "stray"));
    EXPECT_FALSE(IniRead("t.ini", "DEFAULTS", "; comment"));
    EXPECT_FALSE(IniRead("t.ini", "Missing", "units"));
    EXPECT_EQ(IniRead(Path(), "DEFAULTS", "units"), "3"); // a full path is taken as it is
}

TEST_F(IniTest, IntegersReadTheLeadingNumber) {
    WriteFile(Path(), "[S]\na=12abc\nb=abc\nc=\nd= -7\ne=+5\nf=99999999999999999999999\n");
    EXPECT_EQ(GetPrivateProfileInt("S", "a", 4, "t.ini"), 12);
    EXPECT_EQ(GetPrivateProfileInt("S", "b", 4, "t.ini"), 0);
    EXPECT_EQ(GetPrivateProfileInt("S", "c", 4, "t.ini"), 4);
    EXPECT_EQ(GetPrivateProfileInt("S", "d", 4, "t.ini"), -7);
    EXPECT_EQ(GetPrivateProfileInt("S", "e", 4, "t.ini"), 5);
    EXPECT_EQ(GetPrivateProfileInt("S", "f", 4, "t.ini"), LONG_MAX);
    EXPECT_EQ(GetPrivateProfileInt("S", "none", 4, "t.ini"), 4);
    EXPECT_FALSE(IniParseLong("-"));
    EXPECT_FALSE(IniParseLong(""));
}

TEST_F(IniTest, MissingFileGivesDefaults) {
    EXPECT_FALSE(IniRead("absent.ini", "S", "k"));
    EXPECT_EQ(GetPrivateProfileString("S", "k", "dflt", "absent.ini"), "dflt");
    EXPECT_EQ(GetPrivateProfileInt("S", "k", 17, "absent.ini"), 17);
}

TEST_F(IniTest, WriteChangesOnlyItsLine) {
    WriteFile(Path(), "; top comment\n[A]\nk=1\n; inside\nother = keep\n\n[B]\nk=2\n");
    ASSERT_TRUE(WritePrivateProfileString("a", "K", "5", "t.ini"));
    EXPECT_EQ(ReadFile(Path()), "; top comment\n[A]\nK=5\n; inside\nother = keep\n\n[B]\nk=2\n");
    ASSERT_TRUE(WritePrivateProfileString("A", "new", "6", "t.ini"));
    EXPECT_EQ(ReadFile(Path()), "; top comment\n[A]\nK=5\n; inside\nother = keep\nnew=6\n\n[B]\nk=2\n");
    ASSERT_TRUE(WritePrivateProfileString("C", "x", "y", "t.ini"));
    EXPECT_EQ(IniRead("t.ini", "C", "x"), "y");
    EXPECT_EQ(IniRead("t.ini", "B", "k"), "2");
}

TEST_F(IniTest, DeletesKeysAndSections) {
    WriteFile(Path(), "[A]\nk=1\nj=2\n[B]\nk=3\n");
    ASSERT_TRUE(WritePrivateProfileString("A", "k", nullptr, "t.ini"));
    EXPECT_EQ(ReadFile(Path()), "[A]\nj=2\n[B]\nk=3\n");
    ASSERT_TRUE(WritePrivateProfileString("A", nullptr, nullptr, "t.ini"));
    EXPECT_EQ(ReadFile(Path()), "[B]\nk=3\n");
    EXPECT_TRUE(WritePrivateProfileString("Z", "k", nullptr, "t.ini")); // nothing to delete
    EXPECT_FALSE(WritePrivateProfileString(nullptr, "k", "v", "t.ini"));
}

TEST_F(IniTest, NewFileAndCrlfFiles) {
    ASSERT_TRUE(WritePrivateProfileString("S", "k", "v", "fresh.ini"));
    EXPECT_EQ(ReadFile(HomePath("fresh.ini")), "[S]\nk=v\n");
    WriteFile(Path(), "[S]\r\nk=v1\r\nn=12\r\n");
    EXPECT_EQ(IniRead("t.ini", "S", "k"), "v1");
    EXPECT_EQ(GetPrivateProfileInt("S", "n", 0, "t.ini"), 12);
    ASSERT_TRUE(WritePrivateProfileString("S", "k", "v2", "t.ini"));
    EXPECT_EQ(IniRead("t.ini", "S", "k"), "v2");
    EXPECT_EQ(IniRead("t.ini", "S", "n"), "12");
}

TEST_F(IniTest, GarbageDoesNotCrash) {
    std::string junk;
    unsigned x = 12345;
    for (int i = 0; i < (1 << 20); ++i) {
        x = x * 1103515245u + 12345u;
        junk += static_cast<char>(x >> 24);
    }
    WriteFile(Path(), junk);
    EXPECT_EQ(GetPrivateProfileString("S", "k", "d", "t.ini"), "d");
    ASSERT_TRUE(WritePrivateProfileString("S", "k", "v", "t.ini"));
    EXPECT_EQ(IniRead("t.ini", "S", "k"), "v");
    WriteFile(Path(), std::string(5u << 20, '[') + "\n[S]\nk=v\n");
    EXPECT_FALSE(IniRead("t.ini", "S", "k")); // far too big to be a settings file
}

TEST_F(IniTest, UnwritableTargetFails) {
    EXPECT_FALSE(WritePrivateProfileString("S", "k", "v", HomePath("no/such/dir.ini")));
}

} // namespace

TEST_F(IniTest, WritingNeverReplacesAFileItCouldNotRead) {
    std::string path = HomePath("Big.ini");
    std::string big(5u << 20, 'x');
    WriteFile(path, big);
    EXPECT_FALSE(WritePrivateProfileString("S", "k", "v", "Big.ini"));
    EXPECT_EQ(ReadFile(path).size(), big.size());
}
