#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/file.h"
#include "support/test_support.h"

class Files : public MqTest {};

TEST_F(Files, FileToMemReadsWholeFilesAndZeroTerminates) {
    std::string path = HomePath("a.txt");
    WriteFile(path, "hello");
    HGLOBAL h = 0;
    ASSERT_EQ(FileToMem(true, path, &h), 5u);
    ASSERT_NE(h, 0u);
    EXPECT_EQ(GlobalSize(h), 6u);
    {
        GlobalLockGuard<const char> p(h);
        EXPECT_STREQ(p.get(), "hello");
    }
    GlobalFree(h);
    EXPECT_TRUE(ui.boxes.empty());
}

TEST_F(Files, FileToMemRefusesEmptyMissingAndDirectories) {
    std::string empty = HomePath("empty");
    WriteFile(empty, "");
    HGLOBAL h = 1;
    EXPECT_EQ(FileToMem(false, empty, &h), 0u);
    EXPECT_EQ(h, 0u);
    EXPECT_EQ(FileToMem(false, HomePath("missing"), &h), 0u);
    EXPECT_EQ(FileToMem(true, home(), &h), 0u);
    ASSERT_EQ(ui.boxes.size(), 1u) << "only the reporting call shows a message";
    EXPECT_NE(ui.boxes[0].text.find(home()), std::string::npos) << "the message names the path";
}

TEST_F(Files, ExistenceAndSize) {
    std::string path = HomePath("f.bin");
    WriteFile(path, std::string(70000, 'x'));
    EXPECT_TRUE(FileExist(path));
    EXPECT_FALSE(FileExist(home()));
    EXPECT_TRUE(DirExist(home()));
    EXPECT_FALSE(DirExist(path));
    EXPECT_EQ(twGetFileSize(path), 70000u);
    EXPECT_EQ(twGetFileSize(""), 0u);
    EXPECT_EQ(twGetFileSize(HomePath("nope")), 0u);
}

TEST_F(Files, ReadAndWriteInPiecesRoundTripLargeData) {
    std::string path = HomePath("big.bin");
    std::vector<unsigned char> data(200000);
    for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<unsigned char>(i * 31 + 7);
    HFILE f = _lcreat(path);
    ASSERT_NE(f, HFILE_ERROR);
    EXPECT_EQ(lWrite(f, data.data(), data.size()), data.size());
    _lclose(f);
    f = _lopen(path, OF_READ);
    std::vector<unsigned char> back(data.size() + 10);
    EXPECT_EQ(lRead(f, back.data(), back.size()), data.size()) << "reading stops at the end of the file";
    _lclose(f);
    back.resize(data.size());
    EXPECT_EQ(back, data);
}

TEST_F(Files, SafeWriteReplacesOnlyWhenComplete) {
    std::string path = HomePath("chart.mqa");
    WriteFile(path, "old contents");
    ::chmod(path.c_str(), 0640);
    ASSERT_TRUE(SafeWriteFile(nullptr, path, "new", 3));
    EXPECT_EQ(ReadFile(path), "new");
    struct stat st {};
    ::stat(path.c_str(), &st);
    EXPECT_EQ(st.st_mode & 0777, 0640u) << "the file keeps its permissions";

    // An abandoned write leaves the old file and no temporary file behind.
    {
        SafeFile f;
        ASSERT_TRUE(f.Open(path));
        f.Write("partial", 7);
    }
    EXPECT_EQ(ReadFile(path), "new");
    int files = 0;
    for (auto& e : std::filesystem::directory_iterator(home())) files += e.is_regular_file();
    EXPECT_EQ(files, 1);
}

TEST_F(Files, SafeWriteFailuresAreReportedAndKeepTheOldFile) {
    // A directory that cannot be written: the file cannot be created.
    std::string dir = HomePath("locked");
    std::filesystem::create_directory(dir);
    std::string path = dir + "/x.mqa";
    WriteFile(path, "keep me");
    ::chmod(dir.c_str(), 0500);
    bool root = ::geteuid() == 0; // root writes anywhere; the failure is then simulated below
    if (!root) {
        EXPECT_FALSE(SafeWriteFile(HWND(1), path, "new", 3));
        EXPECT_EQ(ReadFile(path), "keep me");
        ASSERT_FALSE(ui.boxes.empty());
        EXPECT_NE(ui.boxes.back().text.find(path), std::string::npos);
    }
    ::chmod(dir.c_str(), 0700);

    // A full disk: writing to /dev/full fails, and the target is left alone.
    SafeFile f;
    ASSERT_TRUE(f.Open(path));
    int full = ::open("/dev/full", O_WRONLY);
    if (full >= 0) {
        ::dup2(full, f.handle());
        ::close(full);
        EXPECT_FALSE(f.Write("data", 4));
        EXPECT_TRUE(f.Failed());
        EXPECT_FALSE(f.Commit());
        EXPECT_EQ(ReadFile(path), "keep me");
    }
    // Writing over a directory fails at once.
    SafeFile g;
    EXPECT_FALSE(g.Open(dir));
    EXPECT_FALSE(SafeWriteFile(nullptr, "", "x", 1, false));
}
