// The photo dialogs driven as a person would: the wizard's pages, the redo dialog's fields, the
// picture's source and placing, the picture information and the redo reminder.
#include <QApplication>
#include <QCheckBox>
#include <QPushButton>
#include <QTimer>

#include <filesystem>
#include <functional>
#include <string>

#include "app/photo_chart.h"
#include "convert/import.h"
#include "convert/pci.h"
#include "platform/messages.h"
#include "platform/settings.h"
#include "platform/string_ids.h"
#include "platform/string_ids_photo.h"
#include "qt/imagelib_qt.h"
#include "qt/photo_dialogs.h"
#include "shell_fixture.h"

namespace {

// Converts Qt text to std::string so it can be compared with twLoadStringNum results.
std::string S(const QString& s) {
    return s.toStdString();
}

class PhotoDialogs : public QtShell {
protected:
    void SetUp() override {
        QtShell::SetUp();
        InstallQtImageLibrary();
    }
    void TearDown() override {
        // Tests may install import hooks, so they are cleared here together with the backend and
        // the remembered import mode.
        TWL_SetBackend(nullptr);
        SetImportHooks({});
        wImportSizeMode = kImportFit;
        QtShell::TearDown();
    }
    static std::string Sample() { return std::string(MQ_TEST_SOURCE_DIR) + "/samples/chelsea.png"; }
    // A picture description with the sample's pixel size and no file behind it. The wizard sizes
    // its chart from these fields, which gives the same 169 × 112 as the commands test.
    static PhotoPicture Photo() {
        PhotoPicture p;
        p.width = 451;
        p.height = 300;
        p.widthMm = 152.8;
        p.heightMm = 101.6;
        return p;
    }
    // extra is a number of key entries already in the chart. It turns on the key-only colour
    // choice and is added to the colour count: Start(12) with 30 colours gives 42.
    static PhotoWizard Start(int extra = 0) {
        PCI pci;
        twGetDefaultPCI(&pci);
        PhotoWizard w;
        PhotoWizardStart(&w, pci, Photo(), extra);
        return w;
    }
    // ASSERT_GE inside this void helper returns only from the helper when the value is not
    // offered; the calling test goes on after recording the failure.
    static void Choose(QComboBox* box, int value) {
        const int at = box->findData(value);
        ASSERT_GE(at, 0) << value;
        box->setCurrentIndex(at);
    }
    static int Data(const QComboBox* box) { return box->currentData().toInt(); }
    // An empty string when no box was shown lets comparisons fail rather than read past the empty
    // list.
    std::string LastBox() const { return ui.boxes.empty() ? std::string() : ui.boxes.back().text; }
};

TEST_F(PhotoDialogs, WizardPagesComeInOrder) {
    PhotoWizard w = Start();
    PhotoWizardDialog dlg(nullptr, &w);
    dlg.show();
    // The first page is the type page, with cross stitch chosen and Back greyed.
    EXPECT_EQ(dlg.page(), kWizPageType);
    EXPECT_FALSE(dlg.backButton()->isEnabled()) << "nothing before the first page";
    EXPECT_EQ(S(dlg.nextButton()->text()), twLoadStringNum(IDS_PHOTO_NEXT));
    EXPECT_TRUE(dlg.controls().typeButton(kPhotoStyleCross)->isChecked());
    EXPECT_TRUE(dlg.controls().page(kWizPageType)->isVisible());

    // Each Next press shows exactly the next page in this order, and the last page turns the Next
    // button into Finish.
    for (int page : {kWizPageThread, kWizPageSize, kWizPageBackground, kWizPageColours}) {
        dlg.nextButton()->click();
        EXPECT_EQ(dlg.page(), page);
        EXPECT_TRUE(dlg.controls().page(page)->isVisible()) << page;
        EXPECT_TRUE(dlg.backButton()->isEnabled());
    }
    EXPECT_FALSE(dlg.controls().page(kWizPageType)->isVisible());
    EXPECT_EQ(S(dlg.nextButton()->text()), twLoadStringNum(IDS_PHOTO_FINISH));
    dlg.nextButton()->click();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(w.result, kWizardFinished);
    // These are the defaults when no choice is changed: 30 colours, blending at 50, cross stitch
    // and 169 × 112.
    EXPECT_EQ(+w.pci.wColors, 30);
    EXPECT_EQ(+w.pci.wDither, 50);
    EXPECT_EQ(+w.pci.wStitchStyle, kPhotoStyleCross);
    // 451 × 300 at about 19000 stitches.
    EXPECT_EQ(+w.pci.wChartWidth, 169);
    EXPECT_EQ(+w.pci.wChartHeight, 112);
    EXPECT_TRUE(ui.boxes.empty());
}

TEST_F(PhotoDialogs, TheTypePageSetsTheOtherPagesDefaults) {
    PhotoWizard w = Start();
    PhotoWizardDialog dlg(nullptr, &w);
    dlg.show();
    PhotoSettingsControls& c = dlg.controls();
    // The stitch type chosen on the first page sets the thread, size and count defaults shown on
    // the following pages. Tapestry gives thread type 2, size mode 4 and 10 stitches to the inch.
    c.typeButton(kPhotoStyleTapestry)->setChecked(true);
    dlg.nextButton()->click();
    EXPECT_EQ(Data(c.typeBox()), 2) << "tapestry wool";
    dlg.nextButton()->click();
    EXPECT_EQ(Data(c.sizeBox()), 4);
    EXPECT_DOUBLE_EQ(c.countAcrossBox()->value(), 10.0) << "10 stitches to the inch";

    dlg.backButton()->click();
    dlg.backButton()->click();
    ASSERT_EQ(dlg.page(), kWizPageType);
    EXPECT_TRUE(c.typeButton(kPhotoStyleTapestry)->isChecked()) << "the choice is kept";
    // Choosing cross again after going back resets those pages to the cotton defaults and the
    // 19000-stitch size, whose preview shows 169 × 112.
    c.typeButton(kPhotoStyleCross)->setChecked(true);
    dlg.nextButton()->click();
    EXPECT_EQ(Data(c.typeBox()), 1) << "back to stranded cotton";
    dlg.nextButton()->click();
    EXPECT_EQ(Data(c.sizeBox()), kSizeModeArea19000);
    EXPECT_DOUBLE_EQ(c.countAcrossBox()->value(), 14.0);
    EXPECT_EQ(S(c.sizePreview()->text()), FormatNumbered(IDS_PHOTO_SIZE_PREVIEW, {Arg(169), Arg(112)}));
}

TEST_F(PhotoDialogs, BackKeepsWhatAPageShowed) {
    PhotoWizard w = Start();
    PhotoWizardDialog dlg(nullptr, &w);
    dlg.show();
    PhotoSettingsControls& c = dlg.controls();
    dlg.nextButton()->click();
    dlg.nextButton()->click();
    // Only the count across is changed, and the count down stays at 14 after going back, so the
    // two counts are kept apart.
    c.countAcrossBox()->setValue(18.0);
    dlg.nextButton()->click();
    Choose(c.backgroundBox(), 2);
    dlg.nextButton()->click();
    ASSERT_EQ(dlg.page(), kWizPageColours);
    Choose(c.colourBox(), 50);
    Choose(c.detailBox(), 3);
    Choose(c.fleshBox(), 4);
    Choose(c.fleshDetailBox(), 0);

    dlg.backButton()->click();
    EXPECT_EQ(Data(c.backgroundBox()), 2);
    dlg.backButton()->click();
    EXPECT_DOUBLE_EQ(c.countAcrossBox()->value(), 18.0);
    EXPECT_DOUBLE_EQ(c.countDownBox()->value(), 14.0);
    dlg.nextButton()->click();
    dlg.nextButton()->click();
    EXPECT_EQ(Data(c.colourBox()), 50);
    EXPECT_EQ(Data(c.detailBox()), 3);
    EXPECT_EQ(Data(c.fleshBox()), 4);
    EXPECT_EQ(Data(c.fleshDetailBox()), 0);
    dlg.nextButton()->click();
    ASSERT_EQ(w.result, kWizardFinished);
    EXPECT_EQ(+w.pci.wColors, 50);
    // Detail 3 gives no blending and flesh detail 0 gives 100, while RedoDialogShowsEverySetting
    // finds detail 2 gives 25.
    EXPECT_EQ(+w.pci.wDither, 0) << "detail 3: no blending";
    EXPECT_EQ(+w.pci.wFleshColor, 4);
    EXPECT_EQ(+w.pci.wFleshDither, 100) << "flesh detail 0";
    EXPECT_EQ(+w.pci.wRemoveBackground, 1);
    EXPECT_EQ(+w.pci.crBackground, 0u) << "black";
    EXPECT_NEAR(+w.pci.fCountH, 18 * 100 / 25.404, 1e-3);
    EXPECT_NEAR(+w.pci.fCountV, 14 * 100 / 25.404, 1e-3);
}

TEST_F(PhotoDialogs, PagesRefuseBadValuesAndStay) {
    PhotoWizard w = Start();
    PhotoWizardDialog dlg(nullptr, &w);
    dlg.show();
    PhotoSettingsControls& c = dlg.controls();
    dlg.nextButton()->click();
    dlg.nextButton()->click();
    ASSERT_EQ(dlg.page(), kWizPageSize);
    // The width and height boxes are enabled only for a typed size and start from the size the
    // previous choice gave.
    EXPECT_FALSE(c.widthBox()->isEnabled()) << "only a typed size is typed";
    Choose(c.sizeBox(), kSizeModeTyped);
    EXPECT_TRUE(c.widthBox()->isEnabled());
    EXPECT_EQ(c.widthBox()->value(), 169) << "starts from the size the choice gave";

    // 4001 is one over the 4000 limit in the message. The page stays open and keeps the typed
    // value, and 0 is refused with a different message.
    c.widthBox()->setValue(4001);
    dlg.nextButton()->click();
    EXPECT_EQ(dlg.page(), kWizPageSize);
    EXPECT_EQ(LastBox(), FormatNumbered(IDS_CHART_TOO_WIDE, {Arg(4000u)}));
    EXPECT_EQ(c.widthBox()->value(), 4001) << "the typed value stays to be corrected";
    c.widthBox()->setValue(0);
    dlg.nextButton()->click();
    EXPECT_EQ(dlg.page(), kWizPageSize);
    EXPECT_EQ(LastBox(), twLoadStringNum(IDS_SIZE_TOO_SMALL));
    c.widthBox()->setValue(200);
    c.heightBox()->setValue(150);
    dlg.nextButton()->click();
    EXPECT_EQ(dlg.page(), kWizPageBackground);
    dlg.nextButton()->click();

    // A typed colour count of 0 raises exactly one message, and the wizard is neither finished nor
    // cancelled.
    EXPECT_FALSE(c.numberBox()->isEnabled());
    Choose(c.colourBox(), kColorModeTyped);
    EXPECT_TRUE(c.numberBox()->isEnabled());
    EXPECT_EQ(c.numberBox()->value(), 30) << "an empty number starts at 30";
    c.numberBox()->setValue(0);
    const std::size_t boxes = ui.boxes.size();
    dlg.nextButton()->click();
    EXPECT_EQ(ui.boxes.size(), boxes + 1);
    EXPECT_EQ(LastBox(), twLoadStringNum(IDS_COLOURS_ZERO));
    EXPECT_EQ(w.result, 0) << "not finished";
    c.numberBox()->setValue(12);
    dlg.nextButton()->click();
    ASSERT_EQ(w.result, kWizardFinished);
    EXPECT_EQ(+w.pci.wColors, 12);
    EXPECT_EQ(+w.pci.wChartWidth, 200);
    EXPECT_EQ(+w.pci.wChartHeight, 150);
}

TEST_F(PhotoDialogs, ControlsFollowTheChoices) {
    PhotoWizard plain = Start();
    PhotoWizardDialog dlg(nullptr, &plain);
    dlg.show();
    PhotoSettingsControls& c = dlg.controls();
    for (int i = 0; i < 4; ++i) dlg.nextButton()->click();
    // Without key entries there is no key-only choice, with value 0.
    EXPECT_LT(c.colourBox()->findData(0), 0) << "no key to keep to";
    EXPECT_FALSE(c.fleshDetailBox()->isVisible()) << "no skin tones chosen";
    // The flesh detail box and its label are shown only while a nonzero flesh choice is made.
    Choose(c.fleshBox(), 2);
    EXPECT_TRUE(c.fleshDetailBox()->isVisible());
    EXPECT_TRUE(c.fleshDetailLabel()->isVisible());
    Choose(c.fleshBox(), 0);
    EXPECT_FALSE(c.fleshDetailBox()->isVisible());

    PhotoWizard keyed = Start(12);
    PhotoWizardDialog withKey(nullptr, &keyed);
    withKey.show();
    for (int i = 0; i < 4; ++i) withKey.nextButton()->click();
    EXPECT_GE(withKey.controls().colourBox()->findData(0), 0) << "the key-only choice";
    Choose(withKey.controls().colourBox(), kColorModeWarm);
    withKey.nextButton()->click();
    EXPECT_EQ(+keyed.pci.wColors, 42) << "30 and the key's 12";
    EXPECT_EQ(+keyed.pci.wPalSize, 3);
}

TEST_F(PhotoDialogs, CancelAndEnter) {
    PhotoWizard w = Start();
    PhotoWizardDialog dlg(nullptr, &w);
    dlg.show();
    // Enter is handled as Next, so the dialog stays open on the second page instead of being
    // accepted.
    dlg.accept(); // Enter
    EXPECT_EQ(dlg.page(), kWizPageThread) << "Enter goes on to the next page";
    EXPECT_TRUE(dlg.isVisible());
    dlg.cancelButton()->click();
    EXPECT_EQ(dlg.result(), QDialog::Rejected);
    EXPECT_EQ(w.result, kWizardCancelled);

    PhotoWizard again = Start();
    ModalOf<PhotoWizardDialog> answer([](PhotoWizardDialog* d) { d->reject(); });
    // A rejected wizard makes the run function return false.
    EXPECT_FALSE(RunPhotoWizardDialog(nullptr, &again));
    EXPECT_TRUE(answer.acted());
}

TEST_F(PhotoDialogs, RedoDialogShowsEverySetting) {
    PCI pci;
    twGetDefaultPCI(&pci);
    SetPhotoTypeDefaults(&pci, kPhotoStyleTapestry);
    amqSetFleshColor(&pci, 2);
    amqSetDesignBackground(&pci, 1);
    PhotoRedoDialog dlg(nullptr, pci, Photo());
    dlg.show();
    PhotoSettingsControls& c = dlg.controls();
    // The redo dialog shows all five pages, 0 to 4, at once rather than one after another.
    for (int p = 0; p < 5; ++p) EXPECT_TRUE(c.page(p)->isVisible()) << "all on one page: " << p;
    EXPECT_EQ(Data(c.styleBox()), kPhotoStyleTapestry);
    EXPECT_EQ(c.styleBox()->count(), static_cast<int>(GetRedoStitchStyles(2).size()));
    EXPECT_EQ(Data(c.brandBox()), +pci.wThreadBrand);
    EXPECT_EQ(Data(c.typeBox()), 2);
    EXPECT_EQ(Data(c.sizeBox()), 4);
    EXPECT_DOUBLE_EQ(c.countAcrossBox()->value(), 10.0);
    EXPECT_EQ(Data(c.backgroundBox()), 1);
    // With tapestry defaults the colour box shows 20. No key-only choice is offered, because a
    // redo starts afresh.
    EXPECT_EQ(Data(c.colourBox()), 20);
    EXPECT_LT(c.colourBox()->findData(0), 0) << "no key-only choice: the redo starts afresh";
    EXPECT_EQ(Data(c.fleshBox()), 2);
    EXPECT_TRUE(c.fleshDetailBox()->isVisible());
    EXPECT_FALSE(S(c.materialText()->text()).empty());

    // Cotton allows cross stitch: the stitch list follows the thread type.
    Choose(c.typeBox(), 1);
    EXPECT_EQ(c.styleBox()->count(), static_cast<int>(GetRedoStitchStyles(1).size()));
    Choose(c.styleBox(), kPhotoStyleCross);
    Choose(c.colourBox(), 10);
    Choose(c.fleshBox(), 0);
    Choose(c.detailBox(), 2);
    dlg.okButton()->click();
    ASSERT_EQ(dlg.result(), QDialog::Accepted);
    const PCI& out = dlg.pci();
    EXPECT_EQ(+out.wStitchStyle, kPhotoStyleCross);
    EXPECT_EQ(+out.wThreadType, 1);
    EXPECT_EQ(+out.wColors, 10);
    EXPECT_EQ(+out.wFleshColor, 0);
    EXPECT_EQ(+out.wDither, 25);
    // Fields not touched in the dialog, such as the size mode and background removal, come back as
    // they went in.
    EXPECT_EQ(+out.wSizeMode, 4) << "unchanged";
    EXPECT_EQ(+out.wRemoveBackground, 1);
}

TEST_F(PhotoDialogs, RedoDialogRefusesBadValues) {
    PCI pci;
    twGetDefaultPCI(&pci);
    PhotoRedoDialog dlg(nullptr, pci, Photo());
    dlg.show();
    PhotoSettingsControls& c = dlg.controls();
    // While a value is refused, the dialog stays open and shows the message, and dlg.pci() keeps
    // the default 30 colours.
    Choose(c.colourBox(), kColorModeTyped);
    c.numberBox()->setValue(0);
    dlg.okButton()->click();
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_EQ(LastBox(), twLoadStringNum(IDS_COLOURS_ZERO));
    c.numberBox()->setValue(8);
    Choose(c.sizeBox(), kSizeModeTyped);
    // 5000 passes the 4000 limit for height.
    c.heightBox()->setValue(5000);
    dlg.okButton()->click();
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_EQ(LastBox(), FormatNumbered(IDS_CHART_TOO_HIGH, {Arg(4000u)}));
    EXPECT_EQ(+dlg.pci().wColors, 30) << "nothing taken while refused";

    c.heightBox()->setValue(90);
    dlg.okButton()->click();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(+dlg.pci().wColors, 8);
    EXPECT_EQ(+dlg.pci().wChartHeight, 90);

    PCI through = pci;
    ModalOf<PhotoRedoDialog> answer([](PhotoRedoDialog* d) { d->reject(); });
    // A rejected redo dialog makes the run function return false.
    EXPECT_FALSE(RunPhotoRedoDialog(nullptr, &through, Photo()));
    EXPECT_TRUE(answer.acted());
}

TEST_F(PhotoDialogs, SourceDialogGreysWhatIsMissing) {
    {
        // Both availability flags are false, so the file source is chosen and the clipboard and
        // scanner choices are greyed.
        ImportSourceDialog dlg(nullptr, false, false);
        EXPECT_TRUE(dlg.sourceButton(kImportFromFile)->isChecked());
        EXPECT_FALSE(dlg.sourceButton(kImportFromClipboard)->isEnabled());
        EXPECT_FALSE(dlg.sourceButton(kImportFromScanner)->isEnabled());
    }
    ModalOf<ImportSourceDialog> answer([](ImportSourceDialog* d) {
        EXPECT_TRUE(d->sourceButton(kImportFromClipboard)->isEnabled());
        d->sourceButton(kImportFromClipboard)->setChecked(true);
        d->okButton()->click();
    });
    // The chosen source is returned, or -1 when the dialog is cancelled.
    EXPECT_EQ(ChooseImportSourceDialog(nullptr, true, true), kImportFromClipboard);
    ModalOf<ImportSourceDialog> cancel([](ImportSourceDialog* d) { d->reject(); });
    EXPECT_EQ(ChooseImportSourceDialog(nullptr, true, false), -1);
}

TEST_F(PhotoDialogs, PlacingAtTrueSize) {
    TestChart c = MakeChart(100, 80, 0);
    ASSERT_TRUE(ImportSrc(nullptr, c.Header(), kImportFromFile, Sample()));
    {
        // Stretch stays stretch, but kImportFill is shown as a true size.
        ImportPlaceDialog stretch(nullptr, c.Header(), 1, kImportStretch);
        EXPECT_TRUE(stretch.modeButton(kImportStretch)->isChecked());
        ImportPlaceDialog other(nullptr, c.Header(), 1, kImportFill);
        EXPECT_TRUE(other.modeButton(kImportTrueSize)->isChecked()) << "any other mode was a true size";
    }
    BORD start;
    ASSERT_TRUE(TrueSizeImportRect(c.Header(), 1, &start));

    // True size, its place cancelled: the question stays; then fit.
    bool stayed = false;
    ModalOf<ImportTrueSizeDialog> cancelPlace([](ImportTrueSizeDialog* d) { d->reject(); });
    ModalOf<ImportPlaceDialog> fit([&stayed](ImportPlaceDialog* d) {
        d->modeButton(kImportTrueSize)->setChecked(true);
        d->okButton()->click();
        stayed = d->isVisible();
        d->modeButton(kImportFit)->setChecked(true);
        d->okButton()->click();
    });
    EXPECT_EQ(ChooseImportSizeDialog(nullptr, c.Header(), 1, kImportFit), kImportFit);
    EXPECT_TRUE(stayed);
    EXPECT_TRUE(cancelPlace.acted());

    int shownLeft = 0, shownWidth = 0;
    ModalOf<ImportTrueSizeDialog> place([&](ImportTrueSizeDialog* d) {
        shownLeft = d->leftBox()->value();
        shownWidth = d->widthBox()->value();
        // The dialog shows half the stored values, and what is typed is doubled when stored. Left
        // -5 and top 3 become -10 and 6; right is (-5 + 40) × 2 = 70 and bottom is (3 + 30) × 2 =
        // 66, so a picture may hang past the chart's left edge.
        d->leftBox()->setValue(-5);
        d->topBox()->setValue(3);
        d->widthBox()->setValue(40);
        d->heightBox()->setValue(30);
        d->okButton()->click();
    });
    ModalOf<ImportPlaceDialog> trueSize([](ImportPlaceDialog* d) {
        d->modeButton(kImportTrueSize)->setChecked(true);
        d->okButton()->click();
    });
    EXPECT_EQ(ChooseImportSizeDialog(nullptr, c.Header(), 1, kImportFit), kImportTrueSize);
    EXPECT_EQ(shownLeft, start.left / 2) << "starts at the printed size, centred";
    EXPECT_EQ(shownWidth, (start.right - start.left) / 2);
    BORD pos;
    ASSERT_TRUE(GetImportPosRect(c.Header(), 1, &pos));
    EXPECT_EQ(pos.left, -10);
    EXPECT_EQ(pos.top, 6);
    EXPECT_EQ(pos.right, 70);
    EXPECT_EQ(pos.bottom, 66);
}

TEST_F(PhotoDialogs, PictureInformationShowsEachPicture) {
    TestChart c = MakeChart(60, 40, 0);
    ASSERT_TRUE(ImportSrc(nullptr, c.Header(), kImportFromFile, Sample()));
    {
        PictureInfoDialog dlg(nullptr, c.Header());
        dlg.show();
        // The picture chooser appears only once there is more than one picture, and choosing index
        // 1 shows the second import's file.
        EXPECT_FALSE(dlg.pictureBox()->isVisible()) << "one picture needs no chooser";
        EXPECT_EQ(S(dlg.rowText(IDS_PHOTO_INFO_FILE)), Sample());
        EXPECT_EQ(S(dlg.rowText(IDS_PHOTO_INFO_PIXELS)), "451 x 300 pixels");
        EXPECT_EQ(S(dlg.rowText(IDS_PHOTO_INFO_DEPTH)), "24 bits per pixel");
        EXPECT_EQ(S(dlg.rowText(IDS_PHOTO_INFO_SOURCE)), twLoadStringNum(IDS_PHOTO_SOURCE_FILE));
        EXPECT_FALSE(dlg.rowText(IDS_PHOTO_INFO_PLACE).isEmpty());
    }
    const std::string copy = HomePath("second.png");
    std::filesystem::copy_file(Sample(), copy);
    ASSERT_TRUE(ImportSrc(nullptr, c.Header(), kImportFromFile, copy));
    PictureInfoDialog dlg(nullptr, c.Header());
    dlg.show();
    EXPECT_TRUE(dlg.pictureBox()->isVisible());
    dlg.pictureBox()->setCurrentIndex(1);
    EXPECT_EQ(S(dlg.rowText(IDS_PHOTO_INFO_FILE)), copy);
}

TEST_F(PhotoDialogs, TheReminder) {
    MainWindow& w = Window();
    w.show();
    int redone = 0;
    {
        // The reminder is placed in the bottom right quarter of the window's frame and is not
        // modal. Its redo button calls the function once and closes the reminder.
        RedoReminder r(&w, [&redone] { ++redone; });
        r.show();
        const QRect frame = w.frameGeometry();
        EXPECT_LE(r.geometry().right(), frame.right());
        EXPECT_LE(r.geometry().bottom(), frame.bottom());
        EXPECT_GT(r.geometry().left(), frame.center().x()) << "at the bottom right";
        EXPECT_GT(r.geometry().top(), frame.center().y());
        EXPECT_FALSE(r.isModal());
        r.redoButton()->click();
        EXPECT_EQ(redone, 1);
        EXPECT_FALSE(r.isVisible());
    }
    RedoReminder r(&w, [&redone] { ++redone; });
    r.show();
    // Ticking the box stores 0, shows the message and closes the reminder without calling the
    // function, so redone stays 1.
    r.neverBox()->setChecked(true);
    EXPECT_EQ(GetDefaultInt(kMsgRedoPhoto), 0);
    EXPECT_EQ(LastBox(), twLoadStringNum(IDS_REDO_REMINDER_OFF));
    EXPECT_FALSE(r.isVisible());
    EXPECT_EQ(redone, 1);
}

} // namespace
