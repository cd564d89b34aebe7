/*
 * Tests the registry of running program instances. Each instance keeps one record file, named
 * after its process id, in the home's instances folder. The record's first line holds the process
 * start time and its second line the canonical path of the open chart. Counting removes records
 * whose process is gone or whose start time no longer matches, and leaves unrelated files alone. A
 * chart counts as open elsewhere only when another live record holds its path. TearDown
 * unregisters, so no record outlives a test.
 */
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "qt/instances.h"
#include "support/test_support.h"

namespace {

namespace fs = std::filesystem;

class Instances : public MqTest {
protected:
    void TearDown() override {
        UnregisterInstance();
        MqTest::TearDown();
    }
    std::string Record(long pid) const {
        return HomePath(std::string(kInstancesFolder) + "/" + std::to_string(pid));
    }
    // Field 22 of the process's stat line: its start time.
    static std::string StartTime(long pid) {
        std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
        std::string line;
        std::getline(in, line);
        std::istringstream fields(line.substr(line.rfind(')') + 1));
        std::string f;
        for (int i = 3; i <= 22; ++i) fields >> f;
        return f;
    }
    static std::string Canonical(const std::string& p) { return fs::weakly_canonical(p).string(); }
};

TEST_F(Instances, CountsTheLiveAndForgetsTheDead) {
    EXPECT_EQ(CountRunningInstances(), 0);
    ASSERT_TRUE(RegisterInstance());
    EXPECT_EQ(CountRunningInstances(), 1);
    EXPECT_TRUE(fs::exists(Record(::getpid())));

    // The record's start time does not matter, because no process has this id.
    const long dead = 999999999; // above any process id the system hands out
    WriteFile(Record(dead), "12345\n/x.mqa");
    WriteFile(HomePath(std::string(kInstancesFolder) + "/notes.txt"), "not an instance");
    EXPECT_EQ(CountRunningInstances(), 1);
    EXPECT_FALSE(fs::exists(Record(dead))) << "a record of a process that is gone is removed";
    EXPECT_TRUE(fs::exists(HomePath(std::string(kInstancesFolder) + "/notes.txt")))
        << "other files are left alone";

    const long parent = ::getppid();
    const std::string chart = HomePath("x.mqa");
    // The parent process is really running, and its real start time makes this record live.
    WriteFile(Record(parent), StartTime(parent) + "\n" + Canonical(chart));
    EXPECT_EQ(CountRunningInstances(), 2);
    EXPECT_TRUE(IsChartOpenInOtherInstance(chart));
    EXPECT_FALSE(IsChartOpenInOtherInstance(HomePath("y.mqa")));
    EXPECT_FALSE(IsChartOpenInOtherInstance(""));

    // The same process id started at another time is another process: the record is stale.
    WriteFile(Record(parent), "1\n" + Canonical(chart));
    EXPECT_EQ(CountRunningInstances(), 1);
    EXPECT_FALSE(fs::exists(Record(parent)));
    EXPECT_FALSE(IsChartOpenInOtherInstance(chart));
}

TEST_F(Instances, OwnChartIsNotElsewhere) {
    ASSERT_TRUE(RegisterInstance());
    const std::string chart = HomePath("z.mqa");
    SetInstanceChartPath(chart);
    EXPECT_FALSE(IsChartOpenInOtherInstance(chart));
    const std::string stored = ReadFile(Record(::getpid()));
    // The second line holds the canonical chart path. Clearing leaves that line empty and keeps
    // the record.
    EXPECT_EQ(stored.substr(stored.find('\n') + 1), Canonical(chart));
    SetInstanceChartPath("");
    const std::string cleared = ReadFile(Record(::getpid()));
    EXPECT_EQ(cleared.substr(cleared.find('\n') + 1), "");
    UnregisterInstance();
    EXPECT_FALSE(fs::exists(Record(::getpid())));
    EXPECT_EQ(CountRunningInstances(), 0);
}

TEST_F(Instances, ADamagedRecordIsHarmless) {
    ASSERT_TRUE(RegisterInstance());
    const long parent = ::getppid();
    // No start time, a huge path: counted as live (it cannot be told apart), never read past its cap.
    WriteFile(Record(parent), "\n" + std::string(100000, 'x'));
    EXPECT_EQ(CountRunningInstances(), 2);
    EXPECT_FALSE(IsChartOpenInOtherInstance(std::string(100000, 'x')));
}

} // namespace
