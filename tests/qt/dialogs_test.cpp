/*
 * Exercises the Qt dialogs by themselves: the chart size dialog's limits, the new-palette
 * question's sources, and the start page's buttons, some built directly and some reached through
 * the functions that run them modally. Results are read from the dialog and from the fixture's ui
 * record, which collects message boxes, beeps and prompts and supplies scripted answers such as
 * the files an open dialog returns. The start page acts on the main window through
 * StartPageActions, so its buttons open or create charts in the program's shared state.
 */
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "platform/messages.h"
#include "platform/settings.h"
#include "qt/desktop_app.h"
#include "qt/dialogs.h"
#include "shell_fixture.h"
#include "threads/thread_lib.h"

namespace {

using DialogsTest = QtShell;

// The count fields get values a test can recognise, so the dialog can be shown to pass them
// through unchanged.
TWCSIZE Size(int w, int h) {
    TWCSIZE s{};
    s.wWidth = static_cast<std::uint16_t>(w);
    s.wHeight = static_cast<std::uint16_t>(h);
    s.wCountRatioID = 3;
    s.fCountX = 55.0f;
    s.fCountY = 60.0f;
    return s;
}

TEST_F(DialogsTest, ChartSizeStaysOpenOnASizeItRefuses) {
    ChartSizeDialog dlg(nullptr, Size(40, 40));
    EXPECT_EQ(dlg.widthBox()->value(), 40);
    dlg.show();
    // 4001 is one past the 4000 limit the messages name; OK then leaves the dialog open and
    // Rejected, with one message recorded.
    dlg.widthBox()->setValue(4001);
    dlg.okButton()->click();
    EXPECT_TRUE(dlg.isVisible()) << "the dialog stays open";
    EXPECT_EQ(dlg.result(), QDialog::Rejected);
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].text, "A chart can be at most 4000 stitches wide.");

    // Width is back in range, so the next refusal concerns height alone.
    dlg.widthBox()->setValue(4000);
    dlg.heightBox()->setValue(4001);
    dlg.okButton()->click();
    ASSERT_EQ(ui.boxes.size(), 2u);
    EXPECT_EQ(ui.boxes[1].text, "A chart can be at most 4000 stitches high.");

    // A height of 0 is refused as well, with a third message whose text is not checked.
    dlg.heightBox()->setValue(0);
    dlg.okButton()->click();
    ASSERT_EQ(ui.boxes.size(), 3u);
    EXPECT_TRUE(dlg.isVisible());

    // With both sides at 4000, OK closes the dialog and adds no message.
    dlg.heightBox()->setValue(4000);
    dlg.okButton()->click();
    EXPECT_EQ(ui.boxes.size(), 3u);
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    const TWCSIZE s = dlg.size();
    EXPECT_EQ(+s.wWidth, 4000);
    EXPECT_EQ(+s.wHeight, 4000);
    EXPECT_EQ(+s.wCountRatioID, 3) << "the material count comes along unchanged";
    EXPECT_FLOAT_EQ(+s.fCountY, 60.0f);
}

TEST_F(DialogsTest, ChartSizeThroughTheHook) {
    TWCSIZE size = Size(40, 40);
    // The callback runs on the dialog that AskChartSizeDialog opens; the cast checks that it is
    // the size dialog before its boxes are set.
    ModalAnswer answer([](QWidget* w) {
        auto* dlg = dynamic_cast<ChartSizeDialog*>(w);
        ASSERT_NE(dlg, nullptr);
        dlg->widthBox()->setValue(300);
        dlg->heightBox()->setValue(200);
        dlg->okButton()->click();
    });
    ASSERT_TRUE(AskChartSizeDialog(nullptr, &size));
    EXPECT_EQ(+size.wWidth, 300);
    EXPECT_EQ(+size.wHeight, 200);
}

TEST_F(DialogsTest, PaletteQuestionOffersWhatExists) {
    NewPalChoice choice = GetNewPalQuestion();
    EXPECT_FALSE(choice.currentOffered) << "no current chart";
    {
        NewPaletteDialog dlg(nullptr, choice);
        EXPECT_FALSE(dlg.sourceButton(kNewPalCurrent)->isEnabled());
        EXPECT_FALSE(dlg.sourceButton(kNewPalDefault)->isEnabled()) << "no Default.Plt";
        EXPECT_TRUE(dlg.sourceButton(kNewPalStandard)->isEnabled());
        EXPECT_FALSE(dlg.sourceButton(kNewPalStandard)->text().startsWith(QStringLiteral("21")))
            << "the number of the text question is left out";
        EXPECT_GT(dlg.brandBox()->count(), 1);
        EXPECT_GT(dlg.typeBox()->count(), 0);
        dlg.sourceButton(kNewPalFile)->setChecked(true);
        EXPECT_FALSE(dlg.brandBox()->isEnabled()) << "a file needs no brand";
        dlg.sourceButton(kNewPalRange)->setChecked(true);
        EXPECT_TRUE(dlg.brandBox()->isEnabled());
        dlg.show();
        // OK with the range source accepts and copies the brand and type from the combo boxes'
        // item data.
        dlg.okButton()->click();
        EXPECT_EQ(dlg.result(), QDialog::Accepted);
        EXPECT_EQ(dlg.choice().source, kNewPalRange);
        EXPECT_EQ(dlg.choice().brand, dlg.brandBox()->currentData().toInt());
        EXPECT_EQ(dlg.choice().type, dlg.typeBox()->currentData().toInt());
    }

    // The chart is handed over by release to twSelectTwc, so the question now finds a current
    // chart, and MakeChart's 7 shows up in that source's text.
    TestChart chart = MakeChart(5, 5, 7);
    ASSERT_TRUE(twSelectTwc(chart.release(), HomePath("a.mqa")));
    choice = GetNewPalQuestion();
    NewPaletteDialog dlg(nullptr, choice);
    EXPECT_TRUE(dlg.sourceButton(kNewPalCurrent)->isEnabled());
    EXPECT_TRUE(dlg.sourceButton(kNewPalCurrent)->text().contains(QStringLiteral("7")))
        << dlg.sourceButton(kNewPalCurrent)->text().toStdString();
}

TEST_F(DialogsTest, PaletteQuestionRefusesABrandWithoutRange) {
    NewPalChoice choice = GetNewPalQuestion();
    NewPaletteDialog dlg(nullptr, choice);
    dlg.sourceButton(kNewPalRange)->setChecked(true);
    // Look for a brand and type the thread library has no range of.
    bool found = false;
    // Each brand is tried with each type until twLoadThreadRange finds no range, and every range
    // that loads is freed. Both loops test !found before the next setCurrentIndex, so the boxes
    // stay on the pair that has no range.
    for (int b = 0; b < dlg.brandBox()->count() && !found; ++b) {
        dlg.brandBox()->setCurrentIndex(b);
        for (int t = 0; t < dlg.typeBox()->count() && !found; ++t) {
            dlg.typeBox()->setCurrentIndex(t);
            HGLOBAL range = twLoadThreadRange(dlg.brandBox()->currentData().toInt(),
                                              dlg.typeBox()->currentData().toInt());
            if (range)
                GlobalFree(range);
            else
                found = true;
        }
    }
    // When the library has a range for every pair there is nothing to refuse.
    if (!found) GTEST_SKIP() << "every brand offered has every type";
    dlg.show();
    const int beeps = ui.beeps;
    // OK refuses that pair with one beep and keeps the dialog open.
    dlg.okButton()->click();
    EXPECT_EQ(ui.beeps, beeps + 1);
    EXPECT_TRUE(dlg.isVisible());
}

TEST_F(DialogsTest, StartPageOffersWhatIsBuilt) {
    MainWindow& w = Window();
    {
        // Each page lives in its own scope, so it is gone before the next one is built.
        StartPage page(nullptr, StartPageActions(w));
        EXPECT_TRUE(page.button(StartPage::NewChart)->isEnabled());
        EXPECT_TRUE(page.button(StartPage::NewChartAsk)->isEnabled());
        EXPECT_TRUE(page.button(StartPage::Open)->isEnabled());
        EXPECT_TRUE(page.button(StartPage::NewFromPhoto)->isEnabled());
        EXPECT_FALSE(page.button(StartPage::Gallery)->isEnabled());
        EXPECT_FALSE(page.button(StartPage::MostRecent)->isEnabled()) << "nothing opened yet";
        EXPECT_TRUE(page.button(StartPage::Exit)->isEnabled());

        // Open cancelled: the page stays.
        page.show();
        // No file is scripted yet, so the open dialog returns nothing and the page stays.
        page.button(StartPage::Open)->click();
        EXPECT_TRUE(page.isVisible());
        EXPECT_EQ(GetSelectedChart(), nullptr);

        const std::string path = WriteChart("s.mqa", 8, 8, 2);
        // ui.files supplies the next file dialog's answer; opening it accepts the page and selects
        // the chart at that path.
        ui.files = {path};
        page.button(StartPage::Open)->click();
        EXPECT_EQ(page.result(), QDialog::Accepted);
        EXPECT_EQ(szChartPath, path);
    }
    // Command 5 runs before a fresh page is built, and that page then offers s.mqa as the most
    // recent chart.
    w.DispatchCommand(5);
    StartPage page(nullptr, StartPageActions(w));
    EXPECT_TRUE(page.button(StartPage::MostRecent)->isEnabled()) << "the chart just opened";
    page.show();
    page.button(StartPage::MostRecent)->click();
    EXPECT_EQ(page.result(), QDialog::Accepted);
    // MostRecent reopens the chart under the test home.
    EXPECT_EQ(szChartPath, HomePath("s.mqa"));
}

TEST_F(DialogsTest, StartPageQuickNewAndExit) {
    MainWindow& w = Window();
    {
        StartPage page(nullptr, StartPageActions(w));
        page.show();
        // NewChart asks nothing: the chart gets the default size and the name "Untitled 1", and
        // ui.prompts stays empty.
        page.button(StartPage::NewChart)->click();
        EXPECT_EQ(page.result(), QDialog::Accepted);
        ASSERT_NE(GetSelectedChart(), nullptr);
        EXPECT_EQ(szChartPath, "Untitled 1");
        TWCSIZE def{};
        GetDefaultNewChartSize(&def);
        EXPECT_EQ(+Options.wWidth, +def.wWidth) << "no question: the default size";
        EXPECT_TRUE(ui.prompts.empty()) << "no palette question";
    }
    StartPage page(nullptr, StartPageActions(w));
    page.show();
    // Exit rejects the page.
    page.button(StartPage::Exit)->click();
    EXPECT_EQ(page.result(), QDialog::Rejected);
}

} // namespace
