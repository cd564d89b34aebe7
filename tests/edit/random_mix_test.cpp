/*
 * Checks the editing rules for a random mix of key entries and percentages. RandomMixSetRow edits
 * one row and refuses any total above 100. RandomMixNormalise merges, sorts and empties rows.
 * RandomMixOk stores the mix into the RRKeyNo and RRPercent arrays in use, asking first when the
 * total falls short, and RandomMixPreview fills cells by the percentages. The ui fixture records
 * every message box and feeds queued answers, so each test sees exactly what the user was shown.
 */
#include "edit/random_mix.h"

#include <vector>

#include <gtest/gtest.h>

#include "platform/messages.h"
#include "platform/string_ids.h"
#include "support/test_support.h"

namespace {

class RandomMixTest : public MqTest {
protected:
    // Pairs every slot, empty ones included, so a comparison also proves that unused slots were
    // cleared.
    static std::vector<std::pair<int, int>> Rows(const RandomMix& m) {
        std::vector<std::pair<int, int>> out;
        for (int i = 0; i < kRandomSlots; ++i) out.emplace_back(m.keyNo[i], m.percent[i]);
        return out;
    }
    // Pads the expected leading rows with {0, 0} up to kRandomSlots, so an expectation names only
    // the filled rows.
    static std::vector<std::pair<int, int>> Expect(std::vector<std::pair<int, int>> head) {
        head.resize(kRandomSlots, {0, 0});
        return head;
    }
};

TEST_F(RandomMixTest, RowThatWouldPassOneHundredIsRefused) {
    RandomMix m{};
    EXPECT_EQ(RandomMixSetRow(&m, 0, 2, 60, 5, nullptr), 1);
    // Row 0 holds 60, so 50 more would make 110. That is refused with one box and the row stays at
    // zero, while 40 brings the total to exactly 100.
    EXPECT_EQ(RandomMixSetRow(&m, 1, 3, 50, 5, nullptr), 0);
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].text, twLoadStringNum(IDS_RANDOM_ABOVE_100));
    EXPECT_EQ(ui.boxes[0].caption, kProgramName);
    EXPECT_EQ(m.keyNo[1], 0);
    EXPECT_EQ(m.percent[1], 0);
    EXPECT_EQ(RandomMixSetRow(&m, 1, 3, 40, 5, nullptr), 1);
    EXPECT_EQ(RandomMixTotal(m), 100);
    // A row's own share does not count against its new value.
    EXPECT_EQ(RandomMixSetRow(&m, 0, 4, 60, 5, nullptr), 1);
    // With row 0 at 30 and row 1 at 40 the total is 70, and no further box was shown.
    EXPECT_EQ(RandomMixSetRow(&m, 0, 4, 30, 5, nullptr), 1);
    EXPECT_EQ(RandomMixTotal(m), 70);
    EXPECT_EQ(ui.boxes.size(), 1u);
}

TEST_F(RandomMixTest, RowsWithoutAKeyEntryDoNotCount) {
    RandomMix m{};
    // Row 0 has key 0, so its 100 is not counted and row 1 can take another 100.
    EXPECT_EQ(RandomMixSetRow(&m, 0, 0, 100, 5, nullptr), 1);
    EXPECT_EQ(RandomMixSetRow(&m, 1, 1, 100, 5, nullptr), 1);
    EXPECT_EQ(RandomMixTotal(m), 100);
    EXPECT_EQ(RandomMixSetRow(&m, 0, 2, 100, 5, nullptr), 0) << "naming an entry makes it count";
    EXPECT_TRUE(ui.boxes.size() == 1u);
}

TEST_F(RandomMixTest, BadRowValuesAreRefusedQuietly) {
    RandomMix m{};
    // A slot out of range, key 6 or -2 against the 5 passed here, a percentage above 100 or below
    // 0, and a null mix all return 0 without any box.
    EXPECT_EQ(RandomMixSetRow(&m, -1, 1, 10, 5, nullptr), 0);
    EXPECT_EQ(RandomMixSetRow(&m, kRandomSlots, 1, 10, 5, nullptr), 0);
    EXPECT_EQ(RandomMixSetRow(&m, 0, 6, 10, 5, nullptr), 0);
    EXPECT_EQ(RandomMixSetRow(&m, 0, -2, 10, 5, nullptr), 0);
    EXPECT_EQ(RandomMixSetRow(&m, 0, 1, 101, 5, nullptr), 0);
    EXPECT_EQ(RandomMixSetRow(&m, 0, 1, -1, 5, nullptr), 0);
    EXPECT_EQ(RandomMixSetRow(nullptr, 0, 1, 10, 5, nullptr), 0);
    EXPECT_TRUE(ui.boxes.empty());
    EXPECT_EQ(RandomMixTotal(m), 0);
}

TEST_F(RandomMixTest, NormaliseMergesSortsAndEmpties) {
    RandomMix m{};
    // Keys 7 and 3 appear twice and merge to 15 and 30. The key 0 row and the zero-percent row
    // drop out, slot 19 shows that the last slots are read too, and the result is sorted by key.
    const int rows[][2] = {{7, 10}, {0, 15}, {3, 20}, {7, 5}, {2, 0}, {1, 30}, {3, 10}};
    for (int i = 0; i < 7; ++i) {
        m.keyNo[i] = static_cast<std::uint16_t>(rows[i][0]);
        m.percent[i] = static_cast<std::uint16_t>(rows[i][1]);
    }
    m.keyNo[19] = 5;
    m.percent[19] = 1;
    RandomMixNormalise(&m);
    EXPECT_EQ(Rows(m), Expect({{1, 30}, {3, 30}, {5, 1}, {7, 15}}));
}

TEST_F(RandomMixTest, OkBelowOneHundredAsksAndCancelKeepsTheDialogOpen) {
    // Preloading the mix in use shows whether a cancelled OK leaves it alone.
    RRKeyNo[0] = 9;
    RRPercent[0] = 100;
    RandomMix m{};
    m.keyNo[0] = 4;
    m.percent[0] = 20;
    m.keyNo[1] = 2;
    m.percent[1] = 30;
    // The rows total 50, so OK asks with OK/Cancel before storing anything.
    ui.answers.push_back(IDCANCEL);
    EXPECT_EQ(RandomMixOk(&m, nullptr), 0);
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].text, twLoadStringNum(IDS_RANDOM_BELOW_100));
    EXPECT_EQ(ui.boxes[0].flags & MB_TYPEMASK, MB_OKCANCEL);
    EXPECT_EQ(RRKeyNo[0], 9) << "the mix in use is untouched";
    EXPECT_EQ(m.keyNo[0], 4) << "the rows stay as typed";

    ui.answers.push_back(IDOK);
    // Accepting stores the normalised mix: keys sorted to 2 then 4, and the rest zero.
    EXPECT_EQ(RandomMixOk(&m, nullptr), 1);
    EXPECT_EQ(RRKeyNo[0], 2);
    EXPECT_EQ(RRPercent[0], 30);
    EXPECT_EQ(RRKeyNo[1], 4);
    EXPECT_EQ(RRPercent[1], 20);
    EXPECT_EQ(RRKeyNo[2], 0);
}

TEST_F(RandomMixTest, OkAtOneHundredStoresWithoutAsking) {
    RandomMix m{};
    m.keyNo[3] = 6;
    m.percent[3] = 100;
    EXPECT_EQ(RandomMixOk(&m, nullptr), 1);
    EXPECT_TRUE(ui.boxes.empty());
    EXPECT_EQ(RRKeyNo[0], 6);
    EXPECT_EQ(RRPercent[0], 100);
    // Loading back gives the stored row in slot 0, not slot 3 where it was typed.
    RandomMix back{};
    RandomMixLoad(&back);
    EXPECT_EQ(Rows(back), Expect({{6, 100}}));
}

TEST_F(RandomMixTest, PreviewFollowsTheFillRule) {
    RandomMix m{};
    std::uint16_t cells[400];
    m.keyNo[0] = 2;
    m.percent[0] = 100;
    RandomMixPreview(m, cells, 400);
    for (std::uint16_t c : cells) ASSERT_EQ(c, 2);

    // At 50 percent each cell is chosen at random, so the check asks only for more than 140 of 400
    // on each side rather than an exact split.
    m.percent[0] = 50;
    RandomMixPreview(m, cells, 400);
    int two = 0, empty = 0;
    for (std::uint16_t c : cells) {
        ASSERT_TRUE(c == 0 || c == 2);
        (c == 2 ? two : empty)++;
    }
    EXPECT_GT(two, 140);
    EXPECT_GT(empty, 140);

    RandomMix none{};
    RandomMixPreview(none, cells, 400);
    for (std::uint16_t c : cells) ASSERT_EQ(c, 0);
    // A null buffer must only return.
    RandomMixPreview(m, nullptr, 400);
}

} // namespace
