// The real dialogs of the key commands, opened by the commands themselves and answered the way a
// person would: choosing, typing and clicking OK.
#include <QColorDialog>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "app/key_commands_logic.h"
#include "platform/messages.h"
#include "platform/string_ids.h"
#include "platform/string_ids_key.h"
#include "qt/key_commands.h"
#include "qt/key_dialogs.h"
#include "qt/thread_picker.h"
#include "shell_fixture.h"
#include "threads/counts.h"
#include "threads/key_transfer.h"
#include "threads/thread_lib.h"
#include "threads/thread_types.h"

namespace {

// Answers the modal dialogs that open one after another, each with its own action. An action that
// leaves its dialog open (a refused OK) is not run again for it.
class ModalChain {
public:
    // Polls every 5 ms for the active modal widget, and acts once on each new one in turn. It
    // stops after the last action, or after 4000 ticks, about 20 seconds. It must be built before
    // the command is dispatched: the dialog's exec blocks the test, and only this timer, running
    // inside the dialog's event loop, can answer it.
    explicit ModalChain(std::vector<std::function<void(QWidget*)>> acts) : acts_(std::move(acts)) {
        timer_.setInterval(5);
        QObject::connect(&timer_, &QTimer::timeout, &timer_, [this] {
            QWidget* modal = QApplication::activeModalWidget();
            // A QPointer comparison, so a new dialog created at the address of a destroyed one
            // does not count as the same dialog. A refused OK leaves the same widget active, so it
            // is not acted on again.
            if (modal && modal != last_.data() && next_ < acts_.size()) {
                last_ = modal;
                acts_[next_++](modal);
            }
            if (next_ == acts_.size() || ++tries_ > 4000) timer_.stop();
        });
        timer_.start();
    }
    // How many actions have run; a test compares it with the number of dialogs it expects.
    std::size_t acted() const { return next_; }

private:
    std::vector<std::function<void(QWidget*)>> acts_;
    QTimer timer_;
    QPointer<QWidget> last_;
    std::size_t next_ = 0;
    int tries_ = 0;
};

// The dialog as its class, or nullptr after closing what came instead (so no test waits).
template <typename D> D* As(QWidget* w) {
    auto* d = dynamic_cast<D*>(w);
    EXPECT_NE(d, nullptr) << "another dialog came";
    // Closing the unexpected dialog ends its exec, so the command returns instead of waiting.
    if (!d) w->close();
    return d;
}

void Ok(QDialog* d) {
    // Clicking the button box's OK goes through the dialog's own checks, so a dialog can refuse
    // it. Without such a button the dialog is accepted directly.
    auto* box = d->findChild<QDialogButtonBox*>();
    if (box && box->button(QDialogButtonBox::Ok))
        box->button(QDialogButtonBox::Ok)->click();
    else
        d->accept();
}

std::string CatNo(int n) {
    KEYENTRY e{};
    GetKeyEntry(GetSelectedChart(), n, &e);
    return CatNoToString(e.Thread.CatNo);
}

// Maps a code to a combo row through its item data. findData gives -1 when the code is absent, and
// setCurrentIndex(-1) leaves nothing selected.
int ComboIndex(QComboBox* box, int code) {
    return box->findData(code);
}

class KeyDialogsTest : public QtShell {
protected:
    // The same reset as in the key commands fixture, so remembered choices do not pass between
    // dialog tests.
    void TearDown() override {
        SetKeyDialogs({});
        ResetKeyCommandChoices();
        wMergeOptions = kKindAll | kMergeDeleteEntry;
        QtShell::TearDown();
    }
    // Unlike the commands fixture, this Open leaves the save flag as opening left it, because
    // these tests do not check it.
    void Open(int w, int h, int key, int choice) {
        OpenChart(WriteChart("d.mqa", w, h, key));
        if (choice) {
            ASSERT_EQ(SelectKeyChoice(GetSelectedChart(), choice), 1);
        }
    }
};

// ---- the thread picker ----------------------------------------------------------------------------

TEST_F(KeyDialogsTest, ThreadColourDialogFindsATypedNumber) {
    MainWindow& w = Window();
    // Entry 2 is selected, and its brand 2, type 1 range fills the picker.
    Open(4, 4, 2, 2);
    const std::vector<PickedThread> dmc = RangeThreads(2, 1);
    PickedThread dmc310;
    ASSERT_TRUE(FindRangeThread(2, 1, "310", &dmc310));
    int rows = -1;
    std::string brandShown, current;
    ModalChain chain({[&](QWidget* m) {
        auto* dlg = As<ThreadDialog>(m);
        if (!dlg) return;
        ThreadPicker* p = dlg->picker();
        brandShown = p->brandBox()->currentText().toStdString();
        rows = p->list()->count();
        // Clears the number field first, so the typed text is the whole number.
        p->numberEdit()->clear();
        QTest::keyClicks(p->numberEdit(), "310");
        current = p->list()->currentItem() ? p->list()->currentItem()->text().toStdString() : "";
        dlg->okButton()->click();
    }});
    ASSERT_TRUE(w.DispatchCommand(kCmdThreadColour));
    EXPECT_EQ(chain.acted(), 1u);
    EXPECT_EQ(brandShown, BrandWordOrNumber(2)) << "the entry's brand";
    // The list shows every thread of the entry's range.
    EXPECT_EQ(rows, static_cast<int>(dmc.size()));
    EXPECT_EQ(current, "310") << "typing found the row";
    KEYENTRY e{};
    ASSERT_TRUE(GetKeyEntry(GetSelectedChart(), 2, &e));
    EXPECT_EQ(CatNoToString(e.Thread.CatNo), "310");
    // The entry takes the range thread's colour along with its number.
    EXPECT_EQ(+e.crColor, dmc310.colour);
    // Command 101, the Undo command in the key commands tests, is enabled after the change.
    EXPECT_TRUE(w.action(101)->isEnabled());
}

TEST_F(KeyDialogsTest, PickerFollowsTheBrandRulesAndKeepsTheEntrysOwn) {
    // A picker built directly, with no command, to check its rules alone.
    ThreadPicker p(nullptr, kPickGenericThread | kPickThreads | kPickBeads, true);
    const std::vector<int> rules = GetThreadBrandComboCodes(kPickGenericThread | kPickThreads | kPickBeads);
    // The brand combo lists the rule codes first, in their order, and may hold more items after
    // them.
    ASSERT_GE(p.brandBox()->count(), static_cast<int>(rules.size()));
    for (std::size_t i = 0; i < rules.size(); ++i)
        EXPECT_EQ(p.brandBox()->itemData(static_cast<int>(i)).toInt(), rules[i]) << i;

    // An entry of a brand the rules leave out keeps it.
    PickedThread odd;
    // Brand 77 is not among the rule codes.
    odd.brand = 77;
    odd.type = 1;
    odd.colour = RGB(9, 9, 9);
    p.SetThread(odd);
    // The entry's brand is kept even though the rules leave it out; with no range, the list stays
    // empty.
    EXPECT_EQ(p.brand(), 77);
    EXPECT_EQ(p.type(), 1);
    EXPECT_TRUE(p.hasThread()) << "a colour without a number is a thread";
    EXPECT_EQ(p.list()->count(), 0);
    EXPECT_EQ(p.status()->text().toStdString(), twLoadStringNum(IDS_KEYDLG_NO_RANGE));

    // Anchor's range: typing finds numbers without regard to case; other text finds nothing.
    p.brandBox()->setCurrentIndex(ComboIndex(p.brandBox(), 1));
    ASSERT_EQ(p.brand(), 1);
    p.typeBox()->setCurrentIndex(ComboIndex(p.typeBox(), 1));
    EXPECT_EQ(p.list()->count(), static_cast<int>(RangeThreads(1, 1).size()));
    p.numberEdit()->clear();
    QTest::keyClicks(p.numberEdit(), "nothing");
    // Text matching no number leaves no thread chosen and no row current.
    EXPECT_FALSE(p.hasThread());
    EXPECT_EQ(p.status()->text().toStdString(), twLoadStringNum(IDS_KEYDLG_NOT_IN_RANGE));
    EXPECT_EQ(p.list()->currentRow(), -1);

    // Clicking a row chooses it.
    p.list()->setCurrentRow(3);
    ASSERT_TRUE(p.hasThread());
    const std::vector<PickedThread> anchor = RangeThreads(1, 1);
    EXPECT_EQ(CatNoToString(p.thread().catNo), CatNoToString(anchor[3].catNo));
    EXPECT_EQ(p.numberEdit()->text().toStdString(), CatNoToString(anchor[3].catNo));
    EXPECT_TRUE(p.status()->text().isEmpty());

    // Another brand without that number leaves nothing chosen.
    p.brandBox()->setCurrentIndex(ComboIndex(p.brandBox(), 20));
    EXPECT_FALSE(p.hasThread());
}

TEST_F(KeyDialogsTest, ThreadDialogNeedsAThreadAndTakesAColour) {
    PickedThread start;
    start.brand = 2;
    start.type = 1;
    StringToCatNo(start.catNo, "310");
    // Opens on thread 310 of brand 2, type 1, which the picker shows as chosen.
    ThreadDialog dlg(nullptr, kCmdThreadColour, true, false, start);
    ThreadPicker* p = dlg.picker();
    ASSERT_TRUE(p->hasThread());
    EXPECT_EQ(CatNoToString(p->thread().catNo), "310");
    p->numberEdit()->clear();
    QTest::keyClicks(p->numberEdit(), "zz");
    // With text that matches no thread, accept is refused with one beep and a prompt in the status
    // line.
    dlg.accept();
    EXPECT_NE(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(ui.beeps, 1);
    EXPECT_EQ(p->status()->text().toStdString(), twLoadStringNum(IDS_KEYDLG_PICK_THREAD));

    // Built before the click, because the colour dialog runs modally inside the click.
    ModalChain chain({[](QWidget* m) {
        auto* c = As<QColorDialog>(m);
        if (!c) return;
        c->setCurrentColor(QColor(10, 20, 30));
        c->accept();
    }});
    p->colourButton()->click();
    EXPECT_EQ(chain.acted(), 1u);
    ASSERT_TRUE(p->hasThread());
    // A colour chosen this way has no catalogue number but still counts as a thread, and the brand
    // stays 2.
    EXPECT_EQ(CatNoToString(p->thread().catNo), "");
    EXPECT_EQ(p->thread().colour, RGB(10, 20, 30));
    EXPECT_EQ(p->thread().brand, 2);
    // Now accept succeeds, because a thread is chosen.
    dlg.accept();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
}

TEST_F(KeyDialogsTest, MatchColoursNeedsARange) {
    MainWindow& w = Window();
    Open(4, 4, 2, 1);
    int refused = -1;
    ModalChain chain({[&](QWidget* m) {
        auto* dlg = As<ThreadDialog>(m);
        if (!dlg) return;
        ThreadPicker* p = dlg->picker();
        // The list is hidden, since this command asks only for a brand and type.
        EXPECT_TRUE(p->list()->isHidden()) << "a brand and type only";
        p->brandBox()->setCurrentIndex(ComboIndex(p->brandBox(), 20));
        dlg->okButton()->click();
        // Still visible after OK means the choice was refused.
        refused = dlg->isVisible() ? 1 : 0;
        p->brandBox()->setCurrentIndex(ComboIndex(p->brandBox(), 1));
        p->typeBox()->setCurrentIndex(ComboIndex(p->typeBox(), 1));
        dlg->okButton()->click();
    }});
    ASSERT_TRUE(w.DispatchCommand(kCmdMatchColours));
    EXPECT_EQ(refused, 1) << "brand 20 has no range to match to";
    EXPECT_EQ(ui.beeps, 1);
    KEYENTRY e{};
    ASSERT_TRUE(GetKeyEntry(GetSelectedChart(), 1, &e));
    // The entry and the chart's default brand both take the second choice, brand 1.
    EXPECT_EQ(+e.Thread.cBrand, 1);
    EXPECT_EQ(+GetSelectedChart()->cThreadBrand, 1);
}

// ---- entries ----------------------------------------------------------------------------------------------

TEST_F(KeyDialogsTest, SwapDialogWantsAnotherEntry) {
    MainWindow& w = Window();
    // Three entries, with entry 2 selected.
    Open(4, 4, 3, 2);
    int max = 0;
    std::string described;
    ModalChain chain({[&](QWidget* m) {
        auto* dlg = As<EntryDialog>(m);
        if (!dlg) return;
        // The spin box allows only entries of the key, so its maximum is the key count, 3.
        max = dlg->entryBox()->maximum();
        EXPECT_EQ(dlg->entryBox()->value(), 3) << "the next entry is proposed";
        dlg->entryBox()->setValue(2);
        Ok(dlg);
        // OK with the selected entry's own number keeps the dialog open.
        EXPECT_TRUE(dlg->isVisible()) << "an entry cannot swap with itself";
        dlg->entryBox()->setValue(1);
        described = dlg->description()->text().toStdString();
        Ok(dlg);
    }});
    ASSERT_TRUE(w.DispatchCommand(kCmdSwapEntries));
    EXPECT_EQ(max, 3);
    // The description starts with entry 1's number; rfind from position 0 tests for a prefix.
    EXPECT_EQ(described.rfind("100", 0), 0u) << described;
    EXPECT_EQ(CatNo(1), "101");
    EXPECT_EQ(CatNo(2), "100");
}

TEST_F(KeyDialogsTest, AddEntriesDialogKeepsToTheRoomLeft) {
    MainWindow& w = Window();
    Open(4, 4, 3, 1);
    int maxPosition = 0, maxCount = 0;
    ModalChain chain({[&](QWidget* m) {
        auto* dlg = As<AddEntriesDialog>(m);
        if (!dlg) return;
        // Position may go one past the last entry, 3 + 1 = 4.
        maxPosition = dlg->positionBox()->maximum();
        // The count may fill the key up to kMaxKeyEntries, which with three entries leaves
        // kMaxKeyEntries - 3.
        maxCount = dlg->countBox()->maximum();
        dlg->positionBox()->setValue(1);
        dlg->countBox()->setValue(2);
        Ok(dlg);
    }});
    ASSERT_TRUE(w.DispatchCommand(kCmdAddEntries));
    EXPECT_EQ(maxPosition, 4);
    EXPECT_EQ(maxCount, kMaxKeyEntries - 3);
    ASSERT_EQ(GetKeyCount(GetSelectedChart()), 5);
    // Two entries go in at position 1 with no catalogue number, so old entry 1 ("100") becomes
    // entry 3.
    EXPECT_EQ(CatNo(1), "");
    EXPECT_EQ(CatNo(3), "100");
}

TEST_F(KeyDialogsTest, MergeOptionsDeleteOnlyWhileEveryUsedKindMoves) {
    MergeOptionsQuestion q;
    q.options = kKindAll | kMergeDeleteEntry;
    // Full stitches and backstitches are used; French knots are not.
    q.used = kKindFull | kKindBackstitch;
    q.stitches = 12;
    q.frenchKnots = 0;
    q.backstitches = 3;
    MergeOptionsDialog dlg(nullptr, q);
    EXPECT_EQ(dlg.windowTitle().toStdString(), twLoadStringNum(IDS_KEYDLG_MERGE_OPTIONS));
    // Label 0 shows the stitch count and label 2 the backstitch count.
    EXPECT_EQ(dlg.countLabel(0)->text(), QStringLiteral("12"));
    EXPECT_EQ(dlg.countLabel(2)->text(), QStringLiteral("3"));
    // The delete box is offered only while every used kind is ticked to move.
    EXPECT_TRUE(dlg.deleteBox()->isEnabled());
    EXPECT_EQ(dlg.options(), kKindAll | kMergeDeleteEntry);

    dlg.backstitchesBox()->setChecked(false);
    // Unticking a used kind disables the delete box and clears it, so the option bit goes too.
    EXPECT_FALSE(dlg.deleteBox()->isEnabled());
    EXPECT_FALSE(dlg.deleteBox()->isChecked());
    EXPECT_EQ(dlg.options(), kKindStitches | kKindFrenchKnot);
    // French knots are not used: leaving them out does not stop the delete.
    dlg.backstitchesBox()->setChecked(true);
    dlg.frenchKnotsBox()->setChecked(false);
    EXPECT_TRUE(dlg.deleteBox()->isEnabled());
    // Re-ticking enables the box again but does not tick it back.
    EXPECT_FALSE(dlg.deleteBox()->isChecked()) << "cleared stays cleared";
    dlg.deleteBox()->setChecked(true);
    EXPECT_EQ(dlg.options(), kKindStitches | kKindBackstitch | kMergeDeleteEntry);

    // Starting from a choice that leaves a used kind behind, the box starts cleared and disabled.
    q.options = kKindStitches | kMergeDeleteEntry;
    MergeOptionsDialog second(nullptr, q);
    EXPECT_FALSE(second.deleteBox()->isEnabled());
    // The delete bit asked for is dropped, because the box starts cleared and disabled.
    EXPECT_EQ(second.options(), kKindStitches);
}

TEST_F(KeyDialogsTest, MergeThroughBothDialogs) {
    MainWindow& w = Window();
    // Entry 3 is selected and is merged into entry 1.
    Open(6, 4, 3, 3);
    const std::uint32_t cells = CountNormalStitchesKeyEntry(GetSelectedChart(), 3);
    std::string count;
    ModalChain chain({[](QWidget* m) {
                          auto* dlg = As<EntryDialog>(m);
                          if (!dlg) return;
                          dlg->entryBox()->setValue(1);
                          Ok(dlg);
                      },
                      [&](QWidget* m) {
                          auto* dlg = As<MergeOptionsDialog>(m);
                          if (!dlg) return;
                          count = dlg->countLabel(0)->text().toStdString();
                          // The fixture's teardown sets the remembered options to include the
                          // delete, so the box starts ticked.
                          EXPECT_TRUE(dlg->deleteBox()->isChecked()) << "the previous choice";
                          Ok(dlg);
                      }});
    ASSERT_TRUE(w.DispatchCommand(kCmdMergeEntries));
    EXPECT_EQ(chain.acted(), 2u);
    // The count label shows the selected entry's normal stitches.
    EXPECT_EQ(count, std::to_string(cells));
    EXPECT_EQ(GetKeyCount(GetSelectedChart()), 2);
}

TEST_F(KeyDialogsTest, MergeSeveralTicksEntries) {
    MainWindow& w = Window();
    // Four entries, with entry 1 as the target.
    Open(5, 5, 4, 1);
    int rows = 0;
    bool targetTickable = true;
    ModalChain chain({[&](QWidget* m) {
                          auto* dlg = As<MergeSeveralDialog>(m);
                          if (!dlg) return;
                          rows = dlg->list()->count();
                          // Row 0, the target itself, cannot be ticked.
                          targetTickable = dlg->list()->item(0)->flags() & Qt::ItemIsUserCheckable;
                          Ok(dlg);
                          // OK with nothing ticked is refused.
                          EXPECT_TRUE(dlg->isVisible()) << "nothing ticked";
                          // Rows 2 and 3 are entries 3 and 4, which are merged into entry 1.
                          dlg->list()->item(2)->setCheckState(Qt::Checked);
                          dlg->list()->item(3)->setCheckState(Qt::Checked);
                          Ok(dlg);
                      },
                      [](QWidget* m) {
                          if (auto* dlg = As<MergeOptionsDialog>(m)) Ok(dlg);
                      }});
    ASSERT_TRUE(w.DispatchCommand(kCmdMergeSeveral));
    EXPECT_EQ(rows, 4);
    EXPECT_FALSE(targetTickable);
    EXPECT_EQ(chain.acted(), 2u);
    ASSERT_EQ(GetKeyCount(GetSelectedChart()), 2);
    // Entries 1 and 2 remain, with their own numbers.
    EXPECT_EQ(CatNo(1), "100");
    EXPECT_EQ(CatNo(2), "101");
}

// ---- whole key --------------------------------------------------------------------------------------------

TEST_F(KeyDialogsTest, OrderDialogTexts) {
    MainWindow& w = Window();
    Open(6, 4, 3, 1);
    std::vector<std::string> texts;
    ModalChain chain({[&](QWidget* m) {
        auto* dlg = As<OrderDialog>(m);
        if (!dlg) return;
        for (int order : {kOrderCatNo, kOrderRainbow, kOrderQuantity, kOrderShade})
            texts.push_back(dlg->orderButton(order)->text().toStdString());
        texts.push_back(dlg->reverseBox()->text().toStdString());
        texts.push_back(dlg->unusedLastBox()->text().toStdString());
        // Catalogue order is the default. Ticking reverse gives "102" first and "100" last.
        EXPECT_TRUE(dlg->orderButton(kOrderCatNo)->isChecked());
        dlg->reverseBox()->setChecked(true);
        Ok(dlg);
    }});
    ASSERT_TRUE(w.DispatchCommand(kCmdOrderKey));
    EXPECT_EQ(texts, (std::vector<std::string>{"Catalogue No.", "Rainbow", "Quantity used", "Shade",
                                               "Reverse Order", "Unused entries last"}));
    EXPECT_EQ(CatNo(1), "102");
    EXPECT_EQ(CatNo(3), "100");
}

TEST_F(KeyDialogsTest, MatchSymbolsDialogRearranges) {
    MainWindow& w = Window();
    Open(6, 4, 3, 1);
    std::vector<std::uint16_t> before;
    for (int n = 1; n <= 3; ++n) {
        KEYENTRY e{};
        GetKeyEntry(GetSelectedChart(), n, &e);
        before.push_back(e.wSym);
    }
    ModalChain chain({[](QWidget* m) {
        auto* dlg = As<MatchSymbolsDialog>(m);
        if (!dlg) return;
        // Mode 1 is preselected, and the script switches to mode 2.
        EXPECT_TRUE(dlg->modeButton(1)->isChecked());
        dlg->modeButton(2)->setChecked(true);
        Ok(dlg);
    }});
    ASSERT_TRUE(w.DispatchCommand(kCmdMatchSymbols));
    std::vector<std::uint16_t> after;
    for (int n = 1; n <= 3; ++n) {
        KEYENTRY e{};
        GetKeyEntry(GetSelectedChart(), n, &e);
        after.push_back(e.wSym);
    }
    // Mode 2 hands the key's own symbols round.
    std::vector<std::uint16_t> a = before, b = after;
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    EXPECT_EQ(a, b);
}

TEST_F(KeyDialogsTest, LoadPaletteDialogTakesARange) {
    MainWindow& w = Window();
    Open(4, 4, 2, 1);
    ModalChain chain({[](QWidget* m) {
        auto* dlg = As<LoadPaletteDialog>(m);
        if (!dlg) return;
        EXPECT_TRUE(dlg->sourceButton(kOpenPalFile)->isChecked());
        // The range picker is disabled while the palette source is a file.
        EXPECT_FALSE(dlg->rangePicker()->isEnabled());
        dlg->sourceButton(kOpenPalRange)->setChecked(true);
        EXPECT_TRUE(dlg->rangePicker()->isEnabled());
        ThreadPicker* p = dlg->rangePicker();
        p->brandBox()->setCurrentIndex(ComboIndex(p->brandBox(), 20));
        Ok(dlg);
        // Brand 20 has no range, so OK is refused with a beep.
        EXPECT_TRUE(dlg->isVisible()) << "no range of that brand";
        p->brandBox()->setCurrentIndex(ComboIndex(p->brandBox(), 23));
        p->typeBox()->setCurrentIndex(ComboIndex(p->typeBox(), 212));
        dlg->mergeBox()->setChecked(true);
        Ok(dlg);
    }});
    ASSERT_TRUE(w.DispatchCommand(kCmdLoadPalette));
    EXPECT_EQ(ui.beeps, 1);
    // With merging ticked, all of the range's threads were still appended, so none of them matched
    // the two existing entries.
    EXPECT_EQ(GetKeyCount(GetSelectedChart()), 2 + static_cast<int>(RangeThreads(23, 212).size()));
    KEYENTRY e{};
    ASSERT_TRUE(GetKeyEntry(GetSelectedChart(), 3, &e));
    // Entry 3, the first appended one, is of brand 23.
    EXPECT_EQ(+e.Thread.cBrand, 23);
}

TEST_F(KeyDialogsTest, StitchStyleDialogListsTheAllowedStyles) {
    MainWindow& w = Window();
    Open(4, 4, 2, 1);
    int rows = 0;
    ModalChain chain({[&](QWidget* m) {
        auto* dlg = As<StitchStyleDialog>(m);
        if (!dlg) return;
        rows = dlg->list()->count();
        EXPECT_EQ(dlg->style(), 0);
        // Row 4 gives style 4, so rows follow the style numbers in order.
        dlg->list()->setCurrentRow(4);
        Ok(dlg);
    }});
    ASSERT_TRUE(w.DispatchCommand(kCmdStitchStyle));
    EXPECT_EQ(rows, 9) << "styles 0 to 8 for stranded cotton";
    KEYENTRY e{};
    ASSERT_TRUE(GetKeyEntry(GetSelectedChart(), 1, &e));
    EXPECT_EQ(+e.cStitchStyle, 4);
}

TEST_F(KeyDialogsTest, KeyInformationDialog) {
    MainWindow& w = Window();
    Open(6, 4, 3, 0);
    int rows = 0;
    std::string summary, stitches;
    ModalChain chain({[&](QWidget* m) {
        auto* dlg = As<KeyInfoDialog>(m);
        if (!dlg) return;
        rows = dlg->table()->topLevelItemCount();
        // On this 6 x 4 chart, entry 1 has 6 stitches, since the cells hold (x + y) % 4.
        stitches = dlg->table()->topLevelItem(0)->text(KeyInfoDialog::ColStitches).toStdString();
        summary = dlg->summary()->text().toStdString();
        // Rejecting closes the dialog, which changes nothing.
        dlg->reject();
    }});
    ASSERT_TRUE(w.DispatchCommand(kCmdKeyInfo));
    EXPECT_EQ(rows, 3);
    EXPECT_EQ(stitches, std::to_string(CountKeyEntryInChart(GetSelectedChart(), 1)));
    // The summary text must contain the used-entries line, formatted with 3 and 3.
    EXPECT_NE(summary.find(FormatNumbered(IDS_KEYINFO_USED, {Arg(3u), Arg(3u)})), std::string::npos)
        << summary;
}

} // namespace
