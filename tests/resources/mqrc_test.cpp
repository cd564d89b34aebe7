// The resource compiler refuses wrong sources with a message naming the place.
#include <cstdio>
#include <filesystem>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include "resources/archive.h"
#include "resources/library.h"
#include "support/test_support.h"

class Mqrc : public MqTest {
protected:
    std::string src, out;
    void SetUp() override {
        MqTest::SetUp();
        src = HomePath("src");
        out = HomePath("out");
        std::filesystem::create_directories(src + "/manifest");
        std::filesystem::create_directories(src + "/strings");
        std::filesystem::create_directories(out);
    }
    // Runs the compiler; returns its exit code and puts what it said into `said`.
    int Run(std::string& said) {
        std::string cmd =
            std::string("'") + MQ_MQRC_PATH + "' '" + src + "/manifest' '" + src + "' '" + out + "' 2>&1";
        FILE* p = ::popen(cmd.c_str(), "r");
        char buf[512];
        said.clear();
        while (std::fgets(buf, sizeof buf, p)) said += buf;
        int status = ::pclose(p);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
};

TEST_F(Mqrc, BuildsStringsAndThreadRanges) {
    WriteFile(src + "/manifest/a.txt",
              "TW_Lan_1 strings strings\nTW_Thr32 threads t.csv 2 1\nTW_Bmp32 library\n");
    WriteFile(src + "/strings/x.txt", "# comment\n100 One\\ttab\n101 Two lines\\nhere\n");
    WriteFile(src + "/t.csv", "catno,name,red,green,blue\n310,Black,0,0,0\nABCDEFGH,Long,1,2,3\n");
    std::string said;
    ASSERT_EQ(Run(said), 0) << said;
    mqr::Archive lan, thr, bmp;
    ASSERT_TRUE(lan.Open(out + "/TW_Lan_1.mqr"));
    ASSERT_TRUE(thr.Open(out + "/TW_Thr32.mqr"));
    ASSERT_TRUE(bmp.Open(out + "/TW_Bmp32.mqr")) << "a library with nothing in it still exists";
    std::size_t n;
    const std::uint8_t* p = lan.Find("STRING", "#100", &n);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(p), n), "One\ttab");
    p = thr.Find("#1001", "#2", &n);
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(n, 52u + 2 * 12 + 24);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(p + 52), 3), "310");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(p + 64), 8), "ABCDEFGH");
    EXPECT_EQ(p[72], 1);
}

TEST_F(Mqrc, WrongSourcesAreRefusedWithTheirPlace) {
    struct Case {
        std::string manifest, strings, csv, expect;
    };
    const Case cases[] = {
        {"L strings strings\n", "100 a\n100 b\n", "", "already given"},
        {"L strings strings\n", "100 bad\\q\n", "", "bad escape"},
        {"L strings strings\n", "abc\n", "", "expected a number"},
        {"L strings strings\n", "100 " + std::string(256, 'x') + "\n", "", "255"},
        {"L frobnicate x\n", "", "", "unknown kind"},
        {"L threads t.csv 2 1\n", "", "catno,name,red,green,blue\n1,a,300,0,0\n", "colours 0 to 255"},
        {"L threads t.csv 2 1\n", "", "catno,name,red,green,blue\n123456789,a,1,0,0\n", "1 to 8 characters"},
        {"L threads t.csv 2 1\n", "", "catno,name,red,green,blue\n1,a,1,0,0\n1,b,2,0,0\n", "twice"},
        {"L threads t.csv 2 1\n", "", "wrong header\n", "first line"},
        {"L threads t.csv 0 1\n", "", "catno,name,red,green,blue\n", "1 to 255"},
        {"L bitmap BITMAP X missing.pbm\n", "", "", "cannot read"},
    };
    for (const Case& c : cases) {
        WriteFile(src + "/manifest/a.txt", c.manifest);
        WriteFile(src + "/strings/x.txt", c.strings);
        WriteFile(src + "/t.csv", c.csv);
        std::string said;
        EXPECT_NE(Run(said), 0) << c.expect;
        EXPECT_NE(said.find(c.expect), std::string::npos) << said;
        EXPECT_NE(said.find("a.txt:1"), std::string::npos) << "the manifest line is named: " << said;
    }
}
