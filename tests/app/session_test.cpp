/*
 * Tests the session record kept in an INI section. StartSession uses the instance count and the
 * time to start a new session, continue one that ended within five seconds, or skip the record.
 * EndSession stamps the end time. The untitled-chart counter lives in the same record, so
 * GetNextUntitledFileName restarts at "Untitled 1" with each new session. Stored and Has read the
 * INI directly, so the tests check what was written as well as the returned outcome.
 */
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "app/session.h"
#include "chart/current.h"
#include "platform/ini.h"
#include "support/test_support.h"

namespace {

class Session : public MqTest {
protected:
    long Stored(const char* key, long def = -1) const {
        // Reads through the INI call, which gives def when the key is absent.
        return GetPrivateProfileInt(kSessionSection, key, def, kLogIni);
    }
    bool Has(const char* key) const { return IniRead(kLogIni, kSessionSection, key).has_value(); }
};

} // namespace

TEST_F(Session, FirstStartOpensASession) {
    EXPECT_EQ(StartSession(1, 1'700'000'000), SessionStart::Started);
    EXPECT_EQ(Stored(kSessionStartKey), 1'700'000'000);
    EXPECT_EQ(Stored(kUnnamedFilesKey), 0);
    EXPECT_FALSE(Has(kSessionEndKey));
    EXPECT_EQ(GetSessionStart(), 1'700'000'000) << "the chart layer reads the same record";
}

TEST_F(Session, UntitledNamesCountWithinASessionAndRestartWithTheNext) {
    ASSERT_EQ(StartSession(1, 1000), SessionStart::Started);
    EXPECT_EQ(GetNextUntitledFileName(), "Untitled 1");
    EXPECT_EQ(GetNextUntitledFileName(), "Untitled 2");
    ASSERT_TRUE(EndSession(1, 2000));
    EXPECT_EQ(Stored(kSessionEndKey), 2000);

    // Back within five seconds: the same session goes on.
    EXPECT_EQ(StartSession(1, 2004), SessionStart::Continued);
    EXPECT_EQ(Stored(kSessionStartKey), 1000) << "the old start is kept";
    EXPECT_FALSE(Has(kSessionEndKey)) << "the end is taken away while the session runs";
    // The counter goes on from 2 because the session continued.
    EXPECT_EQ(GetNextUntitledFileName(), "Untitled 3");

    // Five seconds or more: a new session.
    ASSERT_TRUE(EndSession(1, 3000));
    // 3005 - 3000 = 5 seconds, which is not within the window. A new session starts at 3005 and
    // the counter resets.
    EXPECT_EQ(StartSession(1, 3005), SessionStart::Started);
    EXPECT_EQ(Stored(kSessionStartKey), 3005);
    EXPECT_EQ(GetNextUntitledFileName(), "Untitled 1");
}

TEST_F(Session, AStaleCounterRestartsWithANewSession) {
    // The record ended at 20 and the start is at 100000, far outside the window, so the old
    // counter of 7 is not carried over.
    WriteFile(HomePath(kLogIni), "[SESSION]\nSession Start=10\nSession End=20\nUnnamed Files=7\n");
    EXPECT_EQ(StartSession(1, 100000), SessionStart::Started);
    EXPECT_EQ(GetNextUntitledFileName(), "Untitled 1");
}

TEST_F(Session, AnotherRunningInstanceOwnsTheRecord) {
    const std::string record = "[SESSION]\nSession Start=10\nSession End=20\nUnnamed Files=4\n";
    WriteFile(HomePath(kLogIni), record);
    // With an instance count above 1 the start is skipped at any time. EndSession still reports
    // success and leaves the file byte for byte unchanged.
    EXPECT_EQ(StartSession(2, 21), SessionStart::Skipped);
    EXPECT_EQ(StartSession(5, 100000), SessionStart::Skipped);
    EXPECT_TRUE(EndSession(2, 30));
    EXPECT_EQ(ReadFile(HomePath(kLogIni)), record) << "nothing is touched while others run";
    // As the only instance at 21, one second after the recorded end of 20, the session continues.
    EXPECT_EQ(StartSession(1, 21), SessionStart::Continued);
}

TEST_F(Session, DamagedValuesNeverOverflow) {
    // A far-future end continues once (it is removed as it is read), then sessions start normally.
    WriteFile(HomePath(kLogIni), "[SESSION]\nSession Start=1\nSession End=9223372036854775807\n");
    EXPECT_EQ(StartSession(1, 50), SessionStart::Continued);
    EXPECT_EQ(StartSession(1, 60), SessionStart::Started);

    WriteFile(HomePath(kLogIni), "[SESSION]\nSession End=99999999999999999999999999\n");
    EXPECT_EQ(StartSession(1, 50), SessionStart::Continued) << "an overlong number reads as the largest";

    WriteFile(HomePath(kLogIni), "[SESSION]\nSession End=-9223372036854775808\n");
    // now minus end is about 2.2e17 seconds, which is far outside the window, so a new session
    // starts, and the subtraction must not overflow.
    EXPECT_EQ(StartSession(1, -9'000'000'000'000'000'000LL), SessionStart::Started);

    WriteFile(HomePath(kLogIni), "[SESSION]\nSession End=yesterday\nUnnamed Files=x\n");
    // Values that are not numbers give a new session, and the counter is written back as 0.
    EXPECT_EQ(StartSession(1, 50), SessionStart::Started);
    EXPECT_EQ(Stored(kUnnamedFilesKey), 0);
}

TEST_F(Session, AnEndThatCannotBeWrittenIsReported) {
    // A directory in place of the INI file makes the end-time write fail.
    std::filesystem::create_directory(HomePath(kLogIni));
    EXPECT_FALSE(EndSession(1, 10));
    EXPECT_TRUE(EndSession(2, 10)) << "with others running nothing needs writing";
}

TEST_F(Session, TheClockIsInSecondsSince1970) {
    // Only a plausible range of seconds is checked, since the exact time cannot be known.
    const long long now = twTimeNow();
    EXPECT_GT(now, 1'600'000'000);
    EXPECT_LT(now, 4'000'000'000);
}
