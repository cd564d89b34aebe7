#include <gtest/gtest.h>

#include "platform/messages.h"
#include "support/test_support.h"

namespace {
bool TestLoader(unsigned id, std::string& out) {
    switch (id) {
    case 100:
        out = "Width %u is more than %u.";
        return true;
    case 101:
        out = "Only %s here %d";
        return true;
    default:
        return false;
    }
}
} // namespace

TEST(FormatMsg, ConversionsFlagsAndPercent) {
    EXPECT_EQ(FormatMsg("%d%% of %s", {Arg(50), Arg("cells")}), "50% of cells");
    EXPECT_EQ(FormatMsg("[%5d|%-4s|%.2f|%03u|%x]", {Arg(42), Arg("ab"), Arg(3.14159), Arg(7u), Arg(255)}),
              "[   42|ab  |3.14|007|ff]");
    EXPECT_EQ(FormatMsg("%.3s", {Arg("abcdef")}), "abc");
    EXPECT_EQ(FormatMsg("%ld and %hu", {Arg(1L), Arg(2u)}), "1 and 2");
    EXPECT_EQ(FormatMsg("%c", {Arg(65)}), "A");
}

TEST(FormatMsg, MismatchedOrMissingArgumentsAreSafe) {
    // A text whose conversions do not fit the arguments must never read what is not there.
    EXPECT_EQ(FormatMsg("%s and %s", {Arg("one")}), "one and ");
    EXPECT_EQ(FormatMsg("%d", {Arg("text")}), "text");
    EXPECT_EQ(FormatMsg("%s", {Arg(12)}), "12");
    EXPECT_EQ(FormatMsg("%n %p %", {Arg(1)}), "%n %p %");
    // Widths past three digits are not conversions; the text stays as written.
    EXPECT_EQ(FormatMsg("%999999999d", {Arg(1)}), "%999999999d");
    EXPECT_EQ(FormatMsg("%999d", {Arg(1)}).size(), 999u);
}

class Messages : public MqTest {
protected:
    void TearDown() override {
        SetStringLoader(nullptr);
        MqTest::TearDown();
    }
};

TEST_F(Messages, NumberedBoxesUseTheLoaderOrANeutralText) {
    twMessageBoxNum(nullptr, 4188, MB_OK);
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_NE(ui.boxes[0].text.find("4188"), std::string::npos);
    EXPECT_EQ(ui.boxes[0].caption, "Marquetrine");

    SetStringLoader(TestLoader);
    twMessageBoxNum(nullptr, 100, MB_OK, {Arg(5000u), Arg(4000u)});
    EXPECT_EQ(ui.boxes.back().text, "Width 5000 is more than 4000.");
    twFileMessageBoxNum(nullptr, 101, "/tmp/a.mqa", MB_OK, {Arg("cats"), Arg(3)});
    EXPECT_EQ(ui.boxes.back().text, "Only cats here 3\n\n/tmp/a.mqa");
}

TEST_F(Messages, InternalErrorsShowOnceAndAreAllLogged) {
    MB_Error(211);
    MB_Error(212);
    MB_Error(213);
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].text, "Failed parameter Check #211");
    EXPECT_EQ(ui.boxes[0].flags & MB_ICONMASK, MB_ICONERROR);
    EXPECT_EQ(ui.beeps, 3);
    EXPECT_EQ(MB_ErrorLog(), (std::vector<unsigned>{211, 212, 213}));
}
