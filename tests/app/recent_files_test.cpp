/*
 * Tests the recent-files list, a binary file in the home folder with a 52-byte header and five
 * fixed 270-byte zero-padded path records, newest first. The helpers build the expected bytes
 * separately from the program, so a test can compare the written file byte for byte with Log().
 * Record goes through UpdateLogFile with no owner window and expects 1. List reads back through
 * ReadRecentFiles and expects success. A missing or malformed file makes the read return false
 * with an empty list. The last test covers the menu form of each path, with ampersands doubled,
 * and its reverse for recall.
 */
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/commands.h"
#include "app/recent_files.h"
#include "support/test_support.h"

namespace {

// A field of `n` bytes, zero-padded.
std::string Field(const std::string& s, std::size_t n) {
    // substr cuts the string to n bytes and resize pads it with NUL. So Field("abc", 5) gives
    // "abc\0\0", and a string of n or more bytes keeps only its first n bytes with no terminator.
    std::string f = s.substr(0, n);
    f.resize(n, '\0');
    return f;
}

// Encodes the value low byte first, so 300 (0x012C) becomes the bytes 0x2C then 0x01.
std::string Word(std::uint16_t v) {
    return std::string{static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)};
}

// The list as the layout describes it, written independently of the program.
std::string Header(const std::string& type = "LOG File", std::uint16_t full = 300,
                   std::uint16_t partial = 300) {
    // Three 16-byte text fields plus two 2-byte words give the 52-byte header that the size check
    // relies on (3*16 + 2*2 = 52). AListThatIsNotOneIsReplaced varies the type field and the words
    // full and partial to build headers the reader must reject.
    return Field("BrindleWorksLtd", 16) + Field("Version  3.11", 16) + Field(type, 16) + Word(full) +
           Word(partial);
}
std::string Log(const std::vector<std::string>& records, const std::string& header = Header()) {
    std::string bytes = header;
    // Always writes exactly five records. Entries that are not given become all-NUL records, and
    // entries past the fifth are ignored.
    for (std::size_t i = 0; i < 5; ++i) bytes += Field(i < records.size() ? records[i] : "", 270);
    return bytes;
}

// Each helper wraps one call together with its expected outcome, so an unexpected failure is
// reported at the test that made the call.
class RecentFiles : public MqTest {
protected:
    std::string LogPath() const { return HomePath(kRecallFile); }
    RecentList List() const {
        RecentList list;
        EXPECT_TRUE(ReadRecentFiles(&list));
        return list;
    }
    // A null owner means no window to report to. The path is streamed into the failure text so the
    // failing record can be identified.
    void Record(const std::string& path) { EXPECT_EQ(UpdateLogFile(nullptr, path), 1) << path; }
};

} // namespace

TEST_F(RecentFiles, ANewListHasTheExactLayout) {
    RecentList list;
    // Before anything is recorded no list file exists, so the read fails.
    EXPECT_FALSE(ReadRecentFiles(&list));
    EXPECT_EQ(twUpdateLogMenu(), RecentList{}) << "a missing list empties the five items";
    Record("/charts/cat.mqa");
    const std::string bytes = ReadFile(LogPath());
    // 52 header bytes plus 5 * 270 record bytes is 1402 bytes in all.
    EXPECT_EQ(bytes.size(), 52u + 5 * 270u);
    EXPECT_EQ(bytes, Log({"/charts/cat.mqa"}));
}

TEST_F(RecentFiles, TheLatestComesFirstAndAPathIsListedOnce) {
    Record("/c/a.mqa");
    Record("/c/b.mqa");
    Record("/c/c.mqa");
    EXPECT_EQ(List(), (RecentList{"/c/c.mqa", "/c/b.mqa", "/c/a.mqa", "", ""}));
    // Recording a path that is already listed moves it to the front and closes its old gap, rather
    // than adding a duplicate.
    Record("/c/a.mqa");
    EXPECT_EQ(List(), (RecentList{"/c/a.mqa", "/c/c.mqa", "/c/b.mqa", "", ""}));
    Record("/c/a.mqa");
    EXPECT_EQ(List(), (RecentList{"/c/a.mqa", "/c/c.mqa", "/c/b.mqa", "", ""})) << "already first: no change";
    EXPECT_EQ(ReadFile(LogPath()), Log({"/c/a.mqa", "/c/c.mqa", "/c/b.mqa"}));
}

TEST_F(RecentFiles, OnlyTheFiveLatestAreKept) {
    for (int i = 1; i <= 7; ++i) Record("/c/" + std::to_string(i) + ".mqa");
    // Seven records go into five slots, so the two oldest, 1.mqa and 2.mqa, fall off the end.
    EXPECT_EQ(List(), (RecentList{"/c/7.mqa", "/c/6.mqa", "/c/5.mqa", "/c/4.mqa", "/c/3.mqa"}));
    // The last one moved up drops nothing else.
    Record("/c/3.mqa");
    // 3.mqa was fifth, so moving it to the front shifts 7 through 4 down by one, and the list
    // stays full.
    EXPECT_EQ(List(), (RecentList{"/c/3.mqa", "/c/7.mqa", "/c/6.mqa", "/c/5.mqa", "/c/4.mqa"}));
}

TEST_F(RecentFiles, PathsDifferingInCaseAreDifferentFiles) {
    Record("/c/Cat.mqa");
    Record("/c/cat.mqa");
    // Matching is byte-exact, so both spellings are kept as separate entries.
    EXPECT_EQ(List(), (RecentList{"/c/cat.mqa", "/c/Cat.mqa", "", "", ""}));
}

TEST_F(RecentFiles, WhatCannotBeRecordedLeavesTheListAlone) {
    Record("/c/a.mqa");
    const std::string before = ReadFile(LogPath());
    // Each rejected path returns 0, changes nothing in the file and shows no box, as the checks
    // below confirm.
    EXPECT_EQ(UpdateLogFile(nullptr, "Untitled 3"), 0) << "an untitled chart";
    EXPECT_EQ(UpdateLogFile(nullptr, ""), 0);
    EXPECT_EQ(UpdateLogFile(nullptr, "/c/line\nbreak.mqa"), 0);
    EXPECT_EQ(UpdateLogFile(nullptr, "/c/tab\t.mqa"), 0);
    // "/" plus 269 bytes is 270 bytes, which fills the whole record. The longest accepted path is
    // therefore 269 bytes, tried below.
    EXPECT_EQ(UpdateLogFile(nullptr, "/" + std::string(269, 'x')), 0) << "no room for the terminator";
    EXPECT_EQ(ReadFile(LogPath()), before);
    EXPECT_TRUE(ui.boxes.empty());

    const std::string longest = "/" + std::string(268, 'y');
    Record(longest);
    EXPECT_EQ(List()[0], longest);
}

TEST_F(RecentFiles, UntitledChartsCreateNoList) {
    EXPECT_EQ(UpdateLogFile(nullptr, "Untitled 1"), 0);
    // A refused path must not create the list file either.
    EXPECT_FALSE(std::filesystem::exists(LogPath()));
}

TEST_F(RecentFiles, BareNamesAreInTheChartsFolder) {
    // The first record holds a bare name. RecentBareNamePath places it in the Charts folder under
    // home, and List returns that expanded path.
    WriteFile(LogPath(), Log({"cat.mqa", "/c/dog.mqa"}));
    const std::string cat = home() + "/Charts/cat.mqa";
    EXPECT_EQ(RecentBareNamePath("cat.mqa"), cat);
    EXPECT_EQ(List(), (RecentList{cat, "/c/dog.mqa", "", "", ""}));
    // Opening that chart by its full path moves the entry instead of adding a second one.
    Record("/c/dog.mqa");
    Record(cat);
    // Recording dog gives {dog, cat}. Recording cat by its full path matches the bare entry and
    // gives {cat, dog}, so there are still only two entries.
    EXPECT_EQ(List(), (RecentList{cat, "/c/dog.mqa", "", "", ""}));
}

TEST_F(RecentFiles, ChartsThatNoLongerExistStayListed) {
    Record(HomePath("gone.mqa"));
    // The menu texts are built from the list without checking that the chart exists, so a missing
    // chart still gets an item.
    EXPECT_EQ(twUpdateLogMenu()[0], HomePath("gone.mqa")) << "recalling it reports the missing file";
}

TEST_F(RecentFiles, DamagedRecordsAreDroppedAndTheRestCloseUp) {
    const std::string unterminated(270, 'z');
    const std::string control = std::string("/c/bad\x01name.mqa");
    // On reading, the unterminated record and the one with a control byte are dropped, and the
    // second copy of /c/a.mqa is dropped as a duplicate. The survivors move up, leaving {a, b}.
    WriteFile(LogPath(), Log({unterminated, "/c/a.mqa", control, "/c/a.mqa", "/c/b.mqa"}));
    EXPECT_EQ(List(), (RecentList{"/c/a.mqa", "/c/b.mqa", "", "", ""}));
    // Empty records between entries also close up.
    WriteFile(LogPath(), Log({"", "/c/a.mqa", "", "/c/b.mqa"}));
    EXPECT_EQ(List(), (RecentList{"/c/a.mqa", "/c/b.mqa", "", "", ""}));
    Record("/c/n.mqa");
    // Recording after reading a damaged list writes back the cleaned list, so the gaps are gone
    // from the file too.
    EXPECT_EQ(ReadFile(LogPath()), Log({"/c/n.mqa", "/c/a.mqa", "/c/b.mqa"}));
}

TEST_F(RecentFiles, AListThatIsNotOneIsReplaced) {
    const std::vector<std::string> damaged = {
        "",                                              // empty file
        Header(),                                        // header only
        Log({"/c/a.mqa"}).substr(0, 52 + 270 * 2),       // cut short
        Log({"/c/a.mqa"}, Header("MQA File")),           // another kind of file
        Log({"/c/a.mqa"}, Header("LOG File", 400, 300)), // from a newer, not fully compatible program
        Log({"/c/a.mqa"}, Header("LOG File", 400, 400)), // not even partly compatible
        std::string(52 + 5 * 270, '\xFF'),               // noise
        Log({"/c/a.mqa"}, Field("SomebodyElse", 16) + Header().substr(16)),
    };
    // For each damaged file the read fails with an empty list and the menu gets five empty items.
    // The next record then replaces the file with a fresh one-entry list.
    for (std::size_t i = 0; i < damaged.size(); ++i) {
        WriteFile(LogPath(), damaged[i]);
        RecentList list;
        EXPECT_FALSE(ReadRecentFiles(&list)) << "case " << i;
        EXPECT_EQ(list, RecentList{}) << "case " << i;
        EXPECT_EQ(twUpdateLogMenu(), RecentList{}) << "case " << i;
        Record("/c/new.mqa");
        EXPECT_EQ(ReadFile(LogPath()), Log({"/c/new.mqa"})) << "case " << i;
    }
}

TEST_F(RecentFiles, ExtraBytesAfterTheRecordsAreIgnored) {
    // Adds one mebibyte after the five records. Only the header and the records are read, so the
    // trailing bytes make no difference.
    WriteFile(LogPath(), Log({"/c/a.mqa"}) + std::string(1 << 20, 'q'));
    EXPECT_EQ(List(), (RecentList{"/c/a.mqa", "", "", "", ""}));
}

TEST_F(RecentFiles, AFolderInThePlaceOfTheListIsNoList) {
    // A directory at the list's path makes both reading and writing fail.
    std::filesystem::create_directory(LogPath());
    RecentList list;
    EXPECT_FALSE(ReadRecentFiles(&list));
    EXPECT_EQ(UpdateLogFile(nullptr, "/c/a.mqa"), 0) << "a failed write is not success";
    EXPECT_TRUE(ui.boxes.empty()) << "nobody to tell without an owner";
    int owner = 0;
    // With a non-null owner the failed write is reported in exactly one box, whose text contains
    // the list's path.
    EXPECT_EQ(UpdateLogFile(&owner, "/c/a.mqa"), 0);
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_NE(ui.boxes[0].text.find(LogPath()), std::string::npos) << ui.boxes[0].text;
}

TEST_F(RecentFiles, AmpersandsAreDoubledForTheMenuAndHalvedForRecall) {
    // Every ampersand is doubled, so "&&" becomes four ampersands.
    EXPECT_EQ(RecentMenuText("/c/R&D.mqa"), "/c/R&&D.mqa");
    EXPECT_EQ(RecentMenuText("&&"), "&&&&");
    EXPECT_EQ(RecallPathFromMenuText("/c/R&&D.mqa"), "/c/R&D.mqa");
    EXPECT_EQ(RecallPathFromMenuText("a&b"), "a&b") << "a single ampersand stays";
    // Pairs are halved from the left: "&&" becomes "&" and the lone "&" after it stays, so a&&&b
    // gives a&&b.
    EXPECT_EQ(RecallPathFromMenuText("a&&&b"), "a&&b");
    EXPECT_EQ(RecallPathFromMenuText("&"), "&");
    // Recall exactly undoes the menu form for every sample, including lone and odd runs of
    // ampersands.
    for (const std::string p : {"", "&", "&&", "&&&", "/x&/y&&z&", "/plain.mqa"})
        EXPECT_EQ(RecallPathFromMenuText(RecentMenuText(p)), p);

    Record("/c/Salt & Pepper.mqa");
    const RecentList texts = twUpdateLogMenu();
    EXPECT_EQ(texts[0], "/c/Salt && Pepper.mqa");
    // Builds the main menu from the recent texts and looks among the first menu's children for the
    // item with the first recent-file command. Its text must recall the original path.
    const auto bar = twGetMainMenu({}, {texts.begin(), texts.end()}, false);
    bool found = false;
    for (const MenuItem& item : bar[0].children)
        if (item.command == kFirstRecentCommand) {
            found = true;
            EXPECT_EQ(RecallPathFromMenuText(item.text), "/c/Salt & Pepper.mqa");
        }
    EXPECT_TRUE(found);
}
