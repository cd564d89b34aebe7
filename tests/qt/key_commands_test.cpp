// The key commands as a person uses them: through the main window's dispatch on a chart that was
// written and opened, with the dialogs answered by scripts. Each change must come back exactly with
// Undo and go again with Redo, under the command's own name.
#include <QAction>
#include <QMenu>
#include <QTreeWidgetItem>

#include <cstring>
#include <string>
#include <vector>

#include "app/commands.h"
#include "app/key_commands_logic.h"
#include "chart/items.h"
#include "platform/messages.h"
#include "platform/string_ids.h"
#include "platform/string_ids_key.h"
#include "qt/key_commands.h"
#include "qt/key_dialogs.h"
#include "shell_fixture.h"
#include "threads/counts.h"
#include "threads/key_order.h"
#include "threads/key_symbols.h"
#include "threads/key_transfer.h"
#include "threads/thread_lib.h"
#include "threads/thread_types.h"

namespace {

// The main window's command numbers for Undo and Redo. They are dispatched and queried through
// Window().action like any key command.
constexpr unsigned kUndo = 101, kRedo = 102;

// Everything a key command may change, in a form a failure message can show.
struct ChartState {
    // Holds KeyChartFingerprint of the selected chart. The defaulted equality below requires it to
    // match along with both vectors, so two states are equal only when all three agree.
    std::uint64_t fingerprint = 0;
    // Catalogue numbers in key order, entry 1 first, as strings so a failure message can print
    // them.
    std::vector<std::string> catNos;
    // Cell values column by column: x is the outer loop and y the inner one, as State fills them.
    std::vector<std::uint16_t> cells;
    // Member-wise equality, so EXPECT_EQ can compare whole states in one check.
    bool operator==(const ChartState&) const = default;
};

std::string CatNo(const KEYENTRY& e) {
    return CatNoToString(e.Thread.CatNo);
}

// Entries are numbered from 1. A failed lookup records a non-fatal failure and returns the
// value-initialised entry, so the test goes on to fail its later checks instead of stopping here.
KEYENTRY Entry(int n) {
    KEYENTRY e{};
    EXPECT_TRUE(GetKeyEntry(GetSelectedChart(), n, &e)) << "entry " << n;
    return e;
}

// The catalogue number goes through StringToCatNo into its stored form; brand, type and colour are
// set as given.
PickedThread Thread(int brand, int type, const std::string& catNo, COLORREF colour) {
    PickedThread t;
    t.brand = brand;
    t.type = type;
    StringToCatNo(t.catNo, catNo);
    t.colour = colour;
    return t;
}

class KeyCommandsTest : public QtShell {
protected:
    // Clears the scripted dialogs, the choices the commands remember and the merge options before
    // the shell's own teardown. Without this, a test that changes wMergeOptions, or a remembered
    // order or palette choice, would set the starting state of later tests.
    void TearDown() override {
        SetKeyDialogs({});
        ResetKeyCommandChoices();
        wMergeOptions = kKindAll | kMergeDeleteEntry;
        QtShell::TearDown();
    }

    // Opens a chart of w x h cells over `key` entries and selects entry `choice`.
    void Open(int w, int h, int key, int choice = 1) {
        // The chart is written to disk and then opened, so each test works on a freshly loaded
        // chart.
        OpenChart(WriteChart("k.mqa", w, h, key));
        // A choice of 0 leaves no entry selected, for the tests that need the selection-dependent
        // commands disabled.
        if (choice) {
            ASSERT_EQ(SelectKeyChoice(GetSelectedChart(), choice), 1);
        }
        // Opening may set the save flag. Clearing it makes ExpectUndoRedo's EXPECT_TRUE(bNeedSave)
        // and ExpectNothingRecorded's EXPECT_FALSE report only what the command under test did.
        bNeedSave = false;
    }

    // Reads the chart that is selected now, so it can be called again after a command has replaced
    // or resized the key.
    static ChartState State() {
        ChartState s;
        const TWCHEADER* h = GetSelectedChart();
        s.fingerprint = KeyChartFingerprint(h);
        // Walks entries 1 through the current key count, so added or deleted entries change the
        // length of catNos.
        for (int n = 1; n <= GetKeyCount(h); ++n) s.catNos.push_back(CatNo(Entry(n)));
        for (int x = 0; x < h->wWidth; ++x)
            for (int y = 0; y < h->wHeight; ++y) s.cells.push_back(CurrentCell(x, y));
        return s;
    }

    // A change made outside the commands, recorded as an edit would be, so that undo starts after it.
    template <typename Fn> void Edit(Fn fn) {
        // The undo snapshot is taken before fn runs, so Undo of a later command stops at the
        // edited chart and does not go back past it.
        UpdateUndoAll();
        fn();
        twChartChanged(7021);
        // Cleared so that the edit itself does not satisfy a later check that a command marked the
        // chart for saving.
        bNeedSave = false;
    }

    // The Undo action's label, which the window sets to name the newest undo level.
    std::string UndoText() { return Window().action(kUndo)->text().toStdString(); }
    bool UndoEnabled() { return Window().action(kUndo)->isEnabled(); }

    // The command is the newest undo level; Undo brings `before` back and Redo `after`.
    void ExpectUndoRedo(unsigned command, const ChartState& before, const ChartState& after) {
        MainWindow& w = Window();
        EXPECT_TRUE(bNeedSave);
        std::string text;
        // Reads the command's menu text, which is the name the Undo label must carry.
        ASSERT_TRUE(twGetMenuItemText(command, text));
        ASSERT_TRUE(UndoEnabled());
        // Only the menu text before the first tab goes into the label, joined to the Undo string
        // by " - ". When there is no tab, find returns npos and substr keeps the whole text.
        EXPECT_EQ(UndoText(), twLoadStringNum(IDS_MENU_UNDO) + " - " + text.substr(0, text.find('\t')));
        // Undo comes first and Redo second. After both, the chart is back in `after`, so a test
        // may go on from the command's result.
        ASSERT_TRUE(w.DispatchCommand(kUndo));
        EXPECT_EQ(State(), before) << "undo of " << command;
        ASSERT_TRUE(w.DispatchCommand(kRedo));
        EXPECT_EQ(State(), after) << "redo of " << command;
    }

    // The command ran and changed nothing: no undo level, nothing to save.
    void ExpectNothingRecorded(const ChartState& before) {
        // UndoEnabled being false means no undo level at all, not just none from this command.
        // Tests therefore call this only before any command in them has recorded one.
        EXPECT_EQ(State(), before);
        EXPECT_FALSE(UndoEnabled());
        EXPECT_FALSE(bNeedSave);
    }

    // Each test fills in the scripted answers it needs. Script passes the current set to
    // SetKeyDialogs, and tests call it again after replacing a callback.
    KeyDialogs dialogs;
    void Script() { SetKeyDialogs(dialogs); }
};

// ---- thread colour ---------------------------------------------------------------------------------

TEST_F(KeyCommandsTest, ThreadColourReplacesTheSelectedEntry) {
    MainWindow& w = Window();
    // Three entries, "100", "101" and "102", with entry 2 selected.
    Open(6, 4, 3, 2);
    const KEYENTRY old = Entry(2);
    PickedThread shown;
    // Checks which command opened the picker and keeps what the picker was given. It then answers
    // 310 in black; returning true stands for OK.
    dialogs.thread = [&](HWND, unsigned command, PickedThread* t) {
        EXPECT_EQ(command, kCmdThreadColour);
        shown = *t;
        *t = Thread(2, 1, "310", RGB(0, 0, 0));
        return true;
    };
    Script();
    const ChartState before = State();
    ASSERT_TRUE(w.DispatchCommand(kCmdThreadColour));
    EXPECT_EQ(CatNoToString(shown.catNo), "101") << "the picker starts from the entry's thread";
    // Unary plus turns the field into a plain value. EXPECT_EQ takes its arguments by reference,
    // so it never binds to the struct member, and small integer types print as numbers.
    EXPECT_EQ(shown.colour, +old.crColor);
    const KEYENTRY now = Entry(2);
    EXPECT_EQ(CatNo(now), "310");
    EXPECT_EQ(+now.crColor, RGB(0, 0, 0));
    EXPECT_EQ(+now.wSym, +old.wSym) << "the symbol stays";
    // Only the selected entry changes; entry 1 keeps its thread.
    EXPECT_EQ(CatNo(Entry(1)), "100");
    const ChartState after = State();
    // A new thread for an entry leaves every cell's entry number as it was.
    EXPECT_EQ(after.cells, before.cells);
    // The key window shows the new thread.
    EXPECT_EQ(w.keyWindow()->topLevelItem(1)->text(KeyWindow::ColCatNo).toStdString(), "310");
    ExpectUndoRedo(kCmdThreadColour, before, after);
}

TEST_F(KeyCommandsTest, ThreadColourAsksAboutAThreadAnotherEntryHas) {
    MainWindow& w = Window();
    // Entry 3 is selected, and the script answers with entry 1's thread exactly.
    Open(6, 4, 3, 3);
    const KEYENTRY first = Entry(1);
    PickedThread same;
    same.brand = first.Thread.cBrand;
    same.type = first.Thread.cType;
    // Copies the stored catalogue-number bytes as they are, so the answer matches entry 1 without
    // going through a string.
    std::memcpy(same.catNo, first.Thread.CatNo, 8);
    same.colour = first.crColor;
    dialogs.thread = [&](HWND, unsigned, PickedThread* t) {
        *t = same;
        return true;
    };
    Script();
    const ChartState before = State();
    // The scripted message box answers No. The command must then stop with nothing changed.
    ui.answers = {IDNO};
    ASSERT_TRUE(w.DispatchCommand(kCmdThreadColour));
    ASSERT_EQ(ui.boxes.size(), 1u);
    // The question names entry 1 as the entry that already has this thread.
    EXPECT_EQ(ui.boxes[0].text, FormatNumbered(IDS_KEY_SAME_THREAD, {Arg(1u)}));
    ExpectNothingRecorded(before);

    // Answering Yes lets two entries share a thread, so entry 3 takes entry 1's "100".
    ui.answers = {IDYES};
    ASSERT_TRUE(w.DispatchCommand(kCmdThreadColour));
    EXPECT_EQ(CatNo(Entry(3)), "100");
    // `before` still holds, because the refused attempt recorded nothing.
    ExpectUndoRedo(kCmdThreadColour, before, State());
}

TEST_F(KeyCommandsTest, CancelledOrUnchangedRecordsNothing) {
    MainWindow& w = Window();
    Open(5, 5, 2, 1);
    const ChartState before = State();
    // Returning false stands for Cancel.
    dialogs.thread = [](HWND, unsigned, PickedThread*) { return false; };
    Script();
    ASSERT_TRUE(w.DispatchCommand(kCmdThreadColour));
    ExpectNothingRecorded(before);
    // The same thread again changes nothing either.
    dialogs.thread = [](HWND, unsigned, PickedThread*) { return true; };
    Script();
    ASSERT_TRUE(w.DispatchCommand(kCmdThreadColour));
    ExpectNothingRecorded(before);
    // Because the thread is the entry's own, the question about another entry having it is not
    // asked.
    EXPECT_TRUE(ui.boxes.empty());
}

TEST_F(KeyCommandsTest, CommandsFollowTheSelectionAndTheKeySize) {
    MainWindow& w = Window();
    // A single entry with no selection.
    Open(4, 4, 1, 0);
    EXPECT_FALSE(w.action(kCmdThreadColour)->isEnabled()) << "no entry selected";
    // A disabled command is refused by DispatchCommand with false. In the other tests it returns
    // true even when a dialog is cancelled.
    EXPECT_FALSE(w.DispatchCommand(kCmdDeleteEntry));
    EXPECT_TRUE(w.action(kCmdAddKeyEntry)->isEnabled());
    EXPECT_TRUE(w.action(kCmdKeyInfo)->isEnabled());
    EXPECT_FALSE(w.action(602)->isEnabled()) << "symbols wait for their drawing";
    EXPECT_FALSE(w.action(5011)->isEnabled());
    // The selection is changed outside the window, so the menus are rebuilt before the enabled
    // states are read again.
    SelectKeyChoice(GetSelectedChart(), 1);
    w.RebuildMenus();
    EXPECT_TRUE(w.action(kCmdThreadColour)->isEnabled());
    EXPECT_FALSE(w.action(kCmdSwapEntries)->isEnabled()) << "one entry cannot be swapped";
    EXPECT_FALSE(w.action(kCmdOrderKey)->isEnabled());
}

// ---- adding and deleting ------------------------------------------------------------------------------

TEST_F(KeyCommandsTest, AddKeyEntryAppendsTheChosenThread) {
    MainWindow& w = Window();
    Open(4, 4, 2, 1);
    // Done through Edit, so setting the brand is not part of the command's undo level.
    Edit([] { GetSelectedChart()->cThreadBrand = 1; }); // the chart's default brand starts the picker
    int shownBrand = 0;
    dialogs.thread = [&](HWND, unsigned command, PickedThread* t) {
        EXPECT_EQ(command, kCmdAddKeyEntry);
        // The picker starts from the chart's default brand, not from the selected entry's brand.
        shownBrand = t->brand;
        *t = Thread(1, 1, "403", RGB(5, 5, 5));
        return true;
    };
    Script();
    const ChartState before = State();
    ASSERT_TRUE(w.DispatchCommand(kCmdAddKeyEntry));
    EXPECT_EQ(shownBrand, 1);
    // The new entry is appended after the two existing ones.
    ASSERT_EQ(GetKeyCount(GetSelectedChart()), 3);
    EXPECT_EQ(CatNo(Entry(3)), "403");
    EXPECT_EQ(+Entry(3).wSym, 20003);
    // The added entry becomes the selection.
    EXPECT_EQ(GetKeyChoice(), 3);
    EXPECT_EQ(w.keyWindow()->topLevelItemCount(), 3);
    ExpectUndoRedo(kCmdAddKeyEntry, before, State());
}

TEST_F(KeyCommandsTest, AddEntriesInsertsAndRenumbersStitches) {
    MainWindow& w = Window();
    Open(3, 3, 2, 1);
    // Keeps a copy of the question as the dialog received it, before the script writes its answer.
    AddEntriesQuestion asked;
    dialogs.addEntries = [&](HWND, AddEntriesQuestion* q) {
        asked = *q;
        // Three new entries go in at position 2. Old entry 2 ("101") moves to 2 + 3 = 5, and entry
        // 1 stays where it is.
        q->position = 2;
        q->n = 3;
        return true;
    };
    Script();
    const ChartState before = State();
    ASSERT_TRUE(w.DispatchCommand(kCmdAddEntries));
    // count is the key size before the insert. Position 3 is one past the last entry, that is
    // count + 1.
    EXPECT_EQ(asked.count, 2);
    EXPECT_EQ(asked.position, 3) << "proposed: after the last entry";
    ASSERT_EQ(GetKeyCount(GetSelectedChart()), 5);
    EXPECT_EQ(CatNo(Entry(5)), "101");
    // Cell (1, 0) held entry 1, cell (1, 1) entry 2, now 5.
    EXPECT_EQ(CurrentCell(1, 0), 1);
    EXPECT_EQ(CurrentCell(1, 1), 5);
    ExpectUndoRedo(kCmdAddEntries, before, State());
}

TEST_F(KeyCommandsTest, DeleteEntryAsksAboutItsStitches) {
    MainWindow& w = Window();
    Open(6, 4, 3, 2);
    const ChartState before = State();
    // Counted before deleting; the message must give this number and the entry number 2.
    const std::uint32_t stitches = CountKeyEntryInChart(GetSelectedChart(), 2);
    // The first attempt is refused through the message box.
    ui.answers = {IDNO};
    ASSERT_TRUE(w.DispatchCommand(kCmdDeleteEntry));
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].text, FormatNumbered(IDS_KEY_DELETE_USED, {Arg(unsigned(stitches)), Arg(2u)}));
    ExpectNothingRecorded(before);

    ui.answers = {IDYES};
    ASSERT_TRUE(w.DispatchCommand(kCmdDeleteEntry));
    // With entry 2 gone, old entry 3 ("102") becomes entry 2.
    ASSERT_EQ(GetKeyCount(GetSelectedChart()), 2);
    EXPECT_EQ(CatNo(Entry(2)), "102");
    // (x + y) % 4: cells of entry 2 are empty, those of entry 3 now name entry 2.
    EXPECT_EQ(CurrentCell(2, 0), 0);
    EXPECT_EQ(CurrentCell(3, 0), 2);
    ExpectUndoRedo(kCmdDeleteEntry, before, State());
}

// ---- moving, swapping, copying, merging ------------------------------------------------------------------

TEST_F(KeyCommandsTest, MoveSwapAndCopy) {
    MainWindow& w = Window();
    Open(6, 4, 3, 1);
    std::vector<EntryQuestion> asked;
    // Captured by reference, so each later command's answer can be changed between dispatches.
    int answer = 3;
    dialogs.entry = [&](HWND, EntryQuestion* q) {
        asked.push_back(*q);
        q->to = answer;
        return true;
    };
    Script();

    ChartState before = State();
    // Entry 1 moves to position 3, and entries 2 and 3 move up one place each.
    ASSERT_TRUE(w.DispatchCommand(kCmdMoveEntry));
    EXPECT_EQ(State().catNos, (std::vector<std::string>{"101", "102", "100"}));
    EXPECT_EQ(CurrentCell(1, 0), 3) << "the stitches follow their thread";
    EXPECT_EQ(GetKeyChoice(), 3) << "the selection stays on its thread";
    ExpectUndoRedo(kCmdMoveEntry, before, State());

    // The move left the selection on entry 3, so it is set back to 1 before the swap.
    SelectKeyChoice(GetSelectedChart(), 1);
    answer = 2;
    // Swapping entries 1 and 2 of "101", "102", "100" gives "102", "101", "100".
    before = State();
    ASSERT_TRUE(w.DispatchCommand(kCmdSwapEntries));
    EXPECT_EQ(State().catNos, (std::vector<std::string>{"102", "101", "100"}));
    ExpectUndoRedo(kCmdSwapEntries, before, State());

    // Copying entry 1 over entry 3 gives "102", "101", "102".
    SelectKeyChoice(GetSelectedChart(), 1);
    answer = 3;
    before = State();
    ASSERT_TRUE(w.DispatchCommand(kCmdCopyEntry));
    EXPECT_EQ(State().catNos, (std::vector<std::string>{"102", "101", "102"}));
    // The cells of old entry 3 keep their number and now show the copied thread.
    EXPECT_EQ(State().cells, before.cells) << "copying leaves the stitches";
    ExpectUndoRedo(kCmdCopyEntry, before, State());

    // Each of the three commands asked once. asked holds copies taken before the script wrote
    // `to`, so its `to` values are the dialog's proposals.
    ASSERT_EQ(asked.size(), 3u);
    EXPECT_EQ(asked[0].command, kCmdMoveEntry);
    EXPECT_EQ(asked[0].from, 1);
    EXPECT_EQ(asked[0].count, 3);
    EXPECT_EQ(asked[1].to, 2) << "swap proposes the next entry";

    // The same entry, or one outside the key, does nothing.
    before = State();
    // The selection is entry 1 here, so 1 is the entry itself, 0 is below the key and 4 is past
    // its three entries. Each dispatch still returns true but changes nothing.
    for (int bad : {1, 0, 4}) {
        answer = bad;
        ASSERT_TRUE(w.DispatchCommand(kCmdSwapEntries));
        ASSERT_TRUE(w.DispatchCommand(kCmdCopyEntry));
    }
    EXPECT_EQ(State(), before);
}

TEST_F(KeyCommandsTest, MergeAsksTheOptionsAndRemembersThem) {
    MainWindow& w = Window();
    Open(6, 4, 3, 3);
    TWCHEADER* h = GetSelectedChart();
    // Full stitches of entry 3, the selected entry that will be merged into entry 1.
    const std::uint32_t cells3 = CountFullstitchKeyEntry(h, 3);
    dialogs.entry = [](HWND, EntryQuestion* q) {
        EXPECT_EQ(q->command, kCmdMergeEntries);
        q->to = 1;
        return true;
    };
    MergeOptionsQuestion asked;
    dialogs.mergeOptions = [&](HWND, MergeOptionsQuestion* q) {
        asked = *q;
        q->options = kKindAll | kMergeDeleteEntry;
        return true;
    };
    Script();
    // A deliberately different starting choice, to show the dialog opens with the remembered
    // options.
    wMergeOptions = kKindFrenchKnot;
    const ChartState before = State();
    const std::uint32_t cells1 = CountFullstitchKeyEntry(h, 1);
    ASSERT_TRUE(w.DispatchCommand(kCmdMergeEntries));
    EXPECT_EQ(asked.options, kKindFrenchKnot) << "the dialog starts from the previous choice";
    // This chart holds only full stitches, so the full-stitch kind is the only one reported as
    // used.
    EXPECT_EQ(asked.used, kKindFull);
    EXPECT_EQ(asked.stitches, cells3);
    EXPECT_EQ(asked.frenchKnots, 0u);
    EXPECT_EQ(asked.backstitches, 0u);
    // The answered options are stored for the next merge.
    EXPECT_EQ(wMergeOptions, kKindAll | kMergeDeleteEntry);
    // Fetched again after the command, as the tests do after key-changing commands, instead of
    // reusing the pointer taken before it.
    h = GetSelectedChart();
    ASSERT_EQ(GetKeyCount(h), 2);
    // Entry 3 is deleted and its full stitches are added to entry 1's.
    EXPECT_EQ(CountFullstitchKeyEntry(h, 1), cells1 + cells3);
    ExpectUndoRedo(kCmdMergeEntries, before, State());
}

TEST_F(KeyCommandsTest, MergeKeepsAnEntryWhoseStitchesStayBehind) {
    MainWindow& w = Window();
    Open(6, 4, 3, 2);
    TWCHEADER* h = GetSelectedChart();
    // Adds one backstitch on entry 2, outside the command's undo level.
    Edit([h] {
        BACKSTITCH b{};
        b.wKeyNo = 2;
        b.x2 = 2;
        b.y2 = 2;
        AddBackstitchRecord(h, b);
    });
    dialogs.entry = [](HWND, EntryQuestion* q) {
        q->to = 1;
        return true;
    };
    dialogs.mergeOptions = [](HWND, MergeOptionsQuestion* q) {
        EXPECT_EQ(q->used, kKindFull | kKindBackstitch);
        EXPECT_EQ(q->backstitches, 1u);
        // A script may ask for what the dialog would not allow: the entry must not go.
        q->options = kKindStitches | kMergeDeleteEntry;
        return true;
    };
    Script();
    const ChartState before = State();
    ASSERT_TRUE(w.DispatchCommand(kCmdMergeEntries));
    h = GetSelectedChart();
    // The merge moves the full stitches, but the backstitch stays on entry 2, so the delete is
    // skipped and the key still has three entries.
    EXPECT_EQ(GetKeyCount(h), 3) << "the backstitch still uses entry 2";
    EXPECT_EQ(CountFullstitchKeyEntry(h, 2), 0u);
    EXPECT_EQ(CountBackstitchKeyEntry(h, 2), 1u);
    // The delete bit is not remembered when it could not be honoured; only the moved kinds are
    // kept.
    EXPECT_EQ(wMergeOptions, kKindStitches);
    ExpectUndoRedo(kCmdMergeEntries, before, State());
}

TEST_F(KeyCommandsTest, MergeSeveralIntoTheSelectedEntry) {
    MainWindow& w = Window();
    // Four entries, with entry 2 as the target of the merge.
    Open(5, 5, 4, 2);
    TWCHEADER* h = GetSelectedChart();
    std::uint32_t total = 0;
    // The target's own full stitches plus those of the entries listed below: the total entry 1
    // must hold afterwards.
    for (int e : {1, 2, 4}) total += CountFullstitchKeyEntry(h, e);
    const std::uint32_t merged = CountNormalStitchesKeyEntry(h, 1) + CountNormalStitchesKeyEntry(h, 4);
    MergeSeveralQuestion asked;
    dialogs.mergeSeveral = [&](HWND, MergeSeveralQuestion* q) {
        asked = *q;
        // Entry 2 is the target and 9 is past the four entries, so only 4 and 1 are merged into 2.
        q->merged = {4, 1, 2, 9}; // the target and numbers beyond the key are left out
        return true;
    };
    MergeOptionsQuestion options;
    dialogs.mergeOptions = [&](HWND, MergeOptionsQuestion* q) {
        options = *q;
        q->options = kKindAll | kMergeDeleteEntry;
        return true;
    };
    Script();
    const ChartState before = State();
    ASSERT_TRUE(w.DispatchCommand(kCmdMergeSeveral));
    EXPECT_EQ(asked.into, 2);
    h = GetSelectedChart();
    EXPECT_EQ(options.stitches, merged) << "the counts of the entries that go";
    EXPECT_EQ(options.used, kKindFull);
    // Entries 1 and 4 are gone. The target, old entry 2 ("101"), becomes entry 1, and old entry 3
    // ("102") becomes entry 2.
    EXPECT_EQ(State().catNos, (std::vector<std::string>{"101", "102"}));
    EXPECT_EQ(CountFullstitchKeyEntry(h, 1), total);
    EXPECT_EQ(GetKeyChoice(), 1) << "the selection stays on its thread";
    ExpectUndoRedo(kCmdMergeSeveral, before, State());
}

// ---- whole-key commands ----------------------------------------------------------------------------------

TEST_F(KeyCommandsTest, OrderKeyRemembersItsChoice) {
    MainWindow& w = Window();
    // Ordering by catalogue number in reverse turns "100", "101", "102" into "102", "101", "100".
    Open(6, 4, 3, 1);
    std::vector<OrderChoice> asked;
    dialogs.order = [&](HWND, OrderChoice* c) {
        asked.push_back(*c);
        c->order = kOrderCatNo;
        c->reverse = true;
        return true;
    };
    Script();
    const ChartState before = State();
    ASSERT_TRUE(w.DispatchCommand(kCmdOrderKey));
    EXPECT_EQ(State().catNos, (std::vector<std::string>{"102", "101", "100"}));
    // Cell (1, 0) held entry 1 ("100"), which is now last.
    EXPECT_EQ(CurrentCell(1, 0), 3);
    const ChartState after = State();
    ExpectUndoRedo(kCmdOrderKey, before, after);
    // Ordered again the same way, nothing moves and nothing is recorded.
    ASSERT_TRUE(w.DispatchCommand(kCmdOrderKey));
    EXPECT_EQ(State(), after);
    ASSERT_EQ(asked.size(), 2u);
    // asked copies the choice before the script writes, so the second dialog's reverse flag is the
    // remembered one.
    EXPECT_TRUE(asked[1].reverse) << "the previous choice";
    // ExpectUndoRedo left the first order redone. A single Undo reaching `before` shows that the
    // second order added no level on top.
    ASSERT_TRUE(w.DispatchCommand(kUndo));
    EXPECT_EQ(State(), before) << "the second order made no level of its own";
}

TEST_F(KeyCommandsTest, MatchColoursConvertsTheKeyToOneRange) {
    MainWindow& w = Window();
    Open(4, 4, 3, 1);
    int shownBrand = -1, shownType = -1;
    dialogs.range = [&](HWND, unsigned command, int* brand, int* type) {
        EXPECT_EQ(command, kCmdMatchColours);
        // Records the brand and type the range dialog opened with, then answers brand 1, type 1.
        shownBrand = *brand;
        shownType = *type;
        *brand = 1;
        *type = 1;
        return true;
    };
    Script();
    const ChartState before = State();
    ASSERT_TRUE(w.DispatchCommand(kCmdMatchColours));
    EXPECT_EQ(shownBrand, 2) << "the chart's default brand";
    EXPECT_EQ(shownType, 1);
    // Every entry must end up in brand 1 and keep the number of the library thread nearest to its
    // colour.
    for (int n = 1; n <= 3; ++n) {
        const KEYENTRY e = Entry(n);
        EXPECT_EQ(+e.Thread.cBrand, 1) << n;
        LIBTHREAD t{};
        t.crColor = e.crColor;
        EXPECT_EQ(twMatchThreadToLib(1, 1, &t), 0) << "already the nearest thread";
        EXPECT_EQ(CatNoToString(t.CatNo), CatNo(e));
    }
    // The chart's default brand moves to the chosen range as well.
    EXPECT_EQ(+GetSelectedChart()->cThreadBrand, 1);
    ExpectUndoRedo(kCmdMatchColours, before, State());
}

TEST_F(KeyCommandsTest, DefaultThreadBrandOfTheChart) {
    MainWindow& w = Window();
    // No selection is needed, because the command applies to the whole chart.
    Open(4, 4, 2, 0);
    dialogs.range = [](HWND, unsigned command, int* brand, int* type) {
        EXPECT_EQ(command, kCmdDefaultBrand);
        EXPECT_EQ(*brand, 2);
        *brand = 6;
        *type = 1;
        return true;
    };
    Script();
    const ChartState before = State();
    ASSERT_TRUE(w.DispatchCommand(kCmdDefaultBrand));
    EXPECT_EQ(+GetSelectedChart()->cThreadBrand, 6);
    ExpectUndoRedo(kCmdDefaultBrand, before, State());
    // The brand is checked directly, since ChartState's vectors hold no brand.
    EXPECT_EQ(+GetSelectedChart()->cThreadBrand, 6);
    // Undo brings back the original brand 2.
    ASSERT_TRUE(w.DispatchCommand(kUndo));
    EXPECT_EQ(+GetSelectedChart()->cThreadBrand, 2);
}

TEST_F(KeyCommandsTest, MatchSymbolsOffersTwoModes) {
    MainWindow& w = Window();
    Open(6, 4, 3, 1);
    int mode = kMatchSymFillMissing;
    dialogs.matchSymbols = [&](HWND, int* m) {
        // The dialog opens on the default mode on both calls, so the fill-missing answer given
        // first is not remembered.
        EXPECT_EQ(*m, kMatchSymDefault);
        *m = mode;
        return true;
    };
    Script();
    const ChartState before = State();
    ASSERT_TRUE(w.DispatchCommand(kCmdMatchSymbols));
    // On this chart, fill-missing mode changes nothing and so records nothing.
    ExpectNothingRecorded(before);

    mode = kMatchSymDefault;
    std::vector<std::uint16_t> old;
    for (int n = 1; n <= 3; ++n) old.push_back(Entry(n).wSym);
    ASSERT_TRUE(w.DispatchCommand(kCmdMatchSymbols));
    std::vector<std::uint16_t> now;
    for (int n = 1; n <= 3; ++n) now.push_back(Entry(n).wSym);
    EXPECT_NE(now, old);
    ExpectUndoRedo(kCmdMatchSymbols, before, State());
}

TEST_F(KeyCommandsTest, TidyKeyRemovesUnusedEntries) {
    MainWindow& w = Window();
    Open(4, 4, 3, 1);
    // Entry 2 loses its stitches.
    Edit([] {
        // Every cell of entry 2 is moved to entry 1, which leaves entry 2 unused.
        for (int x = 0; x < 4; ++x)
            for (int y = 0; y < 4; ++y)
                if (CurrentCell(x, y) == 2) SetCurrentCell(x, y, 1);
    });
    const ChartState before = State();
    ui.answers = {IDYES};
    ASSERT_TRUE(w.DispatchCommand(kCmdTidyKey));
    ASSERT_EQ(ui.boxes.size(), 1u);
    // The question gives one unused entry, and the Yes answer removes it.
    EXPECT_EQ(ui.boxes[0].text, FormatNumbered(IDS_KEY_UNUSED, {Arg(1u)}));
    EXPECT_EQ(State().catNos, (std::vector<std::string>{"100", "102"}));
    ExpectUndoRedo(kCmdTidyKey, before, State());

    // Cleared so that only the second run's message is counted.
    ui.boxes.clear();
    const ChartState tidy = State();
    // Redo set the flag again, so it is cleared to test the second tidy alone.
    bNeedSave = false;
    ASSERT_TRUE(w.DispatchCommand(kCmdTidyKey));
    ASSERT_EQ(ui.boxes.size(), 1u);
    // With nothing unused, the box says the key is tidy and the chart is not marked for saving.
    EXPECT_EQ(ui.boxes[0].text, twLoadStringNum(IDS_KEY_TIDY));
    EXPECT_EQ(State(), tidy);
    EXPECT_FALSE(bNeedSave);
}

TEST_F(KeyCommandsTest, ThreadColoursFromTheLibrary) {
    MainWindow& w = Window();
    Open(4, 4, 2, 1);
    Edit([] {
        // The index counts from 0, so key[1] is entry 2. It is given a catalogue number and a
        // colour that does not belong to it.
        GlobalLockGuard<KEYENTRY> key(GetSelectedChart()->hKey);
        StringToCatNo(key[1].Thread.CatNo, "Ecru");
        key[1].crColor = RGB(1, 2, 3);
    });
    const ChartState before = State();
    // One box is answered Yes before the colours are changed.
    ui.answers = {IDYES};
    ASSERT_TRUE(w.DispatchCommand(kCmdThreadColours));
    ASSERT_EQ(ui.boxes.size(), 1u);
    // Entry 2 now has the library's colour for its number, replacing the one set above.
    EXPECT_EQ(+Entry(2).crColor, RGB(240, 234, 218));
    ExpectUndoRedo(kCmdThreadColours, before, State());
}

TEST_F(KeyCommandsTest, StitchStyleOfTheSelectedEntry) {
    MainWindow& w = Window();
    Open(4, 4, 2, 2);
    // The dialog opens with the entry's type and its current style 0, and is answered with style
    // 3.
    dialogs.stitchStyle = [](HWND, StitchStyleQuestion* q) {
        EXPECT_EQ(q->type, 1);
        EXPECT_EQ(q->style, 0);
        q->style = 3;
        return true;
    };
    Script();
    const ChartState before = State();
    ASSERT_TRUE(w.DispatchCommand(kCmdStitchStyle));
    EXPECT_EQ(+Entry(2).cStitchStyle, 3);
    ExpectUndoRedo(kCmdStitchStyle, before, State());
}

// ---- palettes and information
// -------------------------------------------------------------------------------

TEST_F(KeyCommandsTest, SaveKeyAsPaletteAndLoadItBack) {
    MainWindow& w = Window();
    Open(4, 4, 3, 1);
    const std::string pal = HomePath("k.plt");
    // The scripted answer to the save-file question.
    ui.files = {pal};
    ASSERT_TRUE(w.DispatchCommand(kCmdSavePalette));
    // Two file names were proposed, and the last one is derived from the chart's path.
    ASSERT_EQ(ui.proposed.size(), 2u);
    EXPECT_EQ(ui.proposed.back(), ProposePltFileName(HomePath("k.mqa")));
    EXPECT_EQ(ReadFile(pal).size(), 54u + 3u * 32u);
    // Saving writes a file only, so no undo level is made.
    EXPECT_FALSE(UndoEnabled()) << "saving a palette changes no chart";

    OpenPalChoice asked;
    dialogs.loadPalette = [&](HWND, OpenPalChoice* c) {
        asked = *c;
        c->source = kOpenPalFile;
        c->merge = true;
        return true;
    };
    Script();
    const ChartState before = State();
    ui.files = {pal};
    ASSERT_TRUE(w.DispatchCommand(kCmdLoadPalette));
    // The palette dialog starts from the chart's default brand and type.
    EXPECT_EQ(asked.brand, 2) << "the chart's default brand";
    EXPECT_EQ(asked.type, 1);
    // With merging, palette threads that match existing entries add nothing, and the key stays at
    // three.
    EXPECT_EQ(GetKeyCount(GetSelectedChart()), 3) << "the same threads were merged again";
    // Without merging the palette is appended.
    dialogs.loadPalette = [&](HWND, OpenPalChoice* c) {
        EXPECT_TRUE(c->merge) << "the previous choice";
        c->merge = false;
        return true;
    };
    Script();
    ui.files = {pal};
    ASSERT_TRUE(w.DispatchCommand(kCmdLoadPalette));
    // Without merging, all three palette threads are appended after the three existing entries.
    EXPECT_EQ(State().catNos, (std::vector<std::string>{"100", "101", "102", "100", "101", "102"}));
    // `before` was taken before the merged load, which changed nothing, so Undo of the appended
    // load goes back to it.
    ExpectUndoRedo(kCmdLoadPalette, before, State());
}

TEST_F(KeyCommandsTest, LoadPaletteFromARangeStopsAt999) {
    MainWindow& w = Window();
    Open(4, 4, 2, 1);
    dialogs.loadPalette = [&](HWND, OpenPalChoice* c) {
        c->source = kOpenPalRange;
        c->brand = 2;
        c->type = 1;
        return true;
    };
    Script();
    const ChartState before = State();
    ASSERT_TRUE(w.DispatchCommand(kCmdLoadPalette));
    // The number of threads in the range that the dialog answered.
    const int range = static_cast<int>(RangeThreads(2, 1).size());
    ASSERT_GT(range, 0);
    EXPECT_EQ(GetKeyCount(GetSelectedChart()), 2 + range);
    EXPECT_EQ(w.keyWindow()->topLevelItemCount(), 2 + range);
    const ChartState once = State();
    ExpectUndoRedo(kCmdLoadPalette, before, once);
    ASSERT_TRUE(w.DispatchCommand(kCmdLoadPalette));
    // A second load of the same range would double it, but the key never grows past
    // kMaxKeyEntries.
    EXPECT_EQ(GetKeyCount(GetSelectedChart()), std::min(2 + 2 * range, kMaxKeyEntries));
    // Add is checked only when the cap was reached, because the size of the range is not fixed
    // here.
    if (2 + 2 * range >= kMaxKeyEntries) {
        EXPECT_FALSE(w.action(kCmdAddKeyEntry)->isEnabled());
    }
}

TEST_F(KeyCommandsTest, KeyInformationShowsEveryEntry) {
    MainWindow& w = Window();
    Open(6, 4, 3, 0);
    KeyInfo shown;
    dialogs.keyInfo = [&](HWND, const KeyInfo& info) { shown = info; };
    Script();
    ASSERT_TRUE(w.DispatchCommand(kCmdKeyInfo));
    ASSERT_EQ(shown.rows.size(), 3u);
    // The chart puts entry (x + y) % 4 in each cell, with 0 as empty. On 6 x 4 cells each
    // remainder occurs 6 times, so each entry shows 6 stitches and the total is 18.
    int counts[4] = {};
    for (int x = 0; x < 6; ++x)
        for (int y = 0; y < 4; ++y) ++counts[(x + y) % 4];
    for (int n = 1; n <= 3; ++n) EXPECT_EQ(shown.rows[n - 1].stitches, unsigned(counts[n])) << n;
    // Empty cells, counts[0], are left out of the total.
    EXPECT_EQ(shown.total, unsigned(counts[1] + counts[2] + counts[3]));
    // Showing information records nothing and marks nothing for saving.
    EXPECT_FALSE(UndoEnabled());
    EXPECT_FALSE(bNeedSave);
}

// ---- the key window ---------------------------------------------------------------------------------------

TEST_F(KeyCommandsTest, KeyWindowShowsSkeinsAndOffersTheCommands) {
    MainWindow& w = Window();
    // A 20 x 20 chart gives enough stitches for the skein column to be filled.
    Open(20, 20, 2, 1);
    KeyWindow* key = w.keyWindow();
    const KeyInfo info = GetKeyInfo(GetSelectedChart());
    for (int n = 1; n <= 2; ++n)
        EXPECT_EQ(key->topLevelItem(n - 1)->text(KeyWindow::ColSkeins).toStdString(),
                  info.rows[n - 1].skeins);
    EXPECT_FALSE(info.rows[0].skeins.empty());

    std::unique_ptr<QMenu> menu = key->MakeContextMenu();
    int commands = 0;
    // Each command in the context menu must be enabled exactly when the window would accept it.
    // Separators are skipped.
    for (QAction* a : menu->actions()) {
        if (a->isSeparator()) continue;
        ++commands;
        const unsigned c = a->data().toUInt();
        EXPECT_EQ(a->isEnabled(), w.IsCommandEnabled(c)) << c;
    }
    EXPECT_GE(commands, 10);

    // A double click on a row selects it and asks for its thread.
    int asked = 0;
    dialogs.thread = [&](HWND, unsigned command, PickedThread*) {
        EXPECT_EQ(command, kCmdThreadColour);
        ++asked;
        // Cancelled, so the double click changes only the selection.
        return false;
    };
    Script();
    // Row 1 is entry 2.
    emit key->itemDoubleClicked(key->topLevelItem(1), 0);
    // Lets any queued handling of the signal run before the checks.
    QCoreApplication::processEvents();
    EXPECT_EQ(GetKeyChoice(), 2);
    EXPECT_EQ(asked, 1);
}

} // namespace
