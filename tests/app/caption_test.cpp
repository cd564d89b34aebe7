/*
 * Tests the window caption built from a chart path and two flags, and CaptionChartName, which
 * strips the folder and the last extension. With the first flag the program name is dropped; with
 * the second the full file name comes first and the program name after, and the first flag then
 * has no effect.
 */
#include <string>

#include <gtest/gtest.h>

#include "app/caption.h"

TEST(Caption, NamesTheChartAfterTheProgram) {
    EXPECT_EQ(twCaptionText("/home/ann/Cat.mqa", false, false), "Marquetrine  -  Cat");
    EXPECT_EQ(twCaptionText("/home/ann/Cat.mqa", true, false), "Cat") << "minimised: the name alone";
    EXPECT_EQ(twCaptionText("", false, false), "Marquetrine  -  'Untitled'");
    EXPECT_EQ(twCaptionText("", true, false), "'Untitled'");
    EXPECT_EQ(twCaptionText("Untitled 3", false, false), "Marquetrine  -  Untitled 3");
}

TEST(Caption, OnlyTheLastExtensionGoes) {
    EXPECT_EQ(CaptionChartName("/c/my.chart.v2.mqa"), "my.chart.v2");
    // Only a dot after the last slash counts, so the folder's dot leaves noext whole; a leading
    // dot is kept and a trailing one removed.
    EXPECT_EQ(CaptionChartName("/c.d/noext"), "noext") << "a dot in a folder name is no extension";
    EXPECT_EQ(CaptionChartName("/c/.hidden"), ".hidden");
    EXPECT_EQ(CaptionChartName("/c/trailing."), "trailing");
    EXPECT_EQ(CaptionChartName("bare.mqa"), "bare");
    EXPECT_EQ(CaptionChartName(""), "'Untitled'");
}

TEST(Caption, SeparateInstancesShowTheFileName) {
    EXPECT_EQ(twCaptionText("/home/ann/Cat.mqa", false, true), "Cat.mqa  -  Marquetrine");
    EXPECT_EQ(twCaptionText("/home/ann/Cat.mqa", true, true), "Cat.mqa  -  Marquetrine");
    EXPECT_EQ(twCaptionText("", false, true), "Marquetrine");
    EXPECT_EQ(twCaptionText("Untitled 2", false, true), "Untitled 2  -  Marquetrine");
}

TEST(Caption, ControlCharactersOfAFileNameDoNotReachTheTitle) {
    // Newline, tab and DEL each become a question mark; here the tab sits just before the
    // extension, which is then cut, leaving the final ?.
    EXPECT_EQ(twCaptionText("/c/two\nlines\t.mqa", false, false), "Marquetrine  -  two?lines?");
    EXPECT_EQ(twCaptionText(std::string("/c/a\x7F"
                                        "b.mqa"),
                            false, true),
              "a?b.mqa  -  Marquetrine");
    EXPECT_EQ(twCaptionText("/c/Caf\xC3\xA9.mqa", false, false), "Marquetrine  -  Caf\xC3\xA9")
        << "other characters are kept as they are";
}
