// The Photo menu used as a person would: a chart from the sample photograph through the wizard,
// cancelling in the wizard and in the progress window, importing, converting and undoing, redoing
// with a picture that has moved, the reminder, the picture's information and deletion.
#include <QAction>
#include <QApplication>
#include <QImage>
#include <QProgressDialog>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <cmath>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/photo_chart.h"
#include "convert/import.h"
#include "platform/messages.h"
#include "platform/settings.h"
#include "platform/string_ids.h"
#include "platform/string_ids_photo.h"
#include "qt/imagelib_qt.h"
#include "qt/photo_commands.h"
#include "qt/photo_dialogs.h"
#include "qt/qt_ui_host.h"
#include "shell_fixture.h"

namespace {

// The scripted answers for every question, but the real progress window of the desktop program,
// whose Cancel button is clicked once the bar reaches `cancelAt`.
class RealProgressHost : public UiHost {
public:
    // The script is held by reference, so the ScriptedUiHost passed in must outlive this host;
    // cancelAt is the percentage at which Cancel gets clicked.
    RealProgressHost(ScriptedUiHost& script, int cancelAt) : script_(script), cancelAt_(cancelAt) {}
    // Message boxes, beeps and text and file questions go to the script, so they are still
    // answered from ui.answers and ui.files and recorded in ui.boxes as in the other tests.
    int MessageBox(HWND o, const std::string& t, const std::string& c, unsigned f) override {
        return script_.MessageBox(o, t, c, f);
    }
    void Beep(unsigned kind) override { script_.Beep(kind); }
    bool AskText(HWND o, const std::string& p, const std::string& i, std::size_t m, bool s,
                 std::string& a) override {
        return script_.AskText(o, p, i, m, s, a);
    }
    bool ChooseFile(HWND o, bool save, const std::string& t, const std::string& f, const std::string& i,
                    std::string& chosen) override {
        return script_.ChooseFile(o, save, t, f, i, chosen);
    }
    // The cursor and all progress calls go to a real QtUiHost, so the desktop program's own
    // QProgressDialog is created and its Cancel button can really be pressed.
    void SetWaitCursor(bool on) override { qt.SetWaitCursor(on); }
    void ProgressBegin(const std::string& title) override { qt.ProgressBegin(title); }
    // The click happens before the report is forwarded, so the same report can already be refused.
    // With cancelAt 70 and reports at 40 and 75, the click comes at 75, clickedAt becomes 75, and
    // the forwarded report is where the refusal is counted.
    bool ProgressReport(int percent, const std::string& text) override {
        if (QProgressDialog* dlg = qt.progressDialog()) {
            shown = shown || dlg->isVisible();
            if (!clicked && percent >= cancelAt_) {
                // The first QPushButton found in the progress dialog is taken as its Cancel
                // button.
                QPushButton* cancel = dlg->findChild<QPushButton*>();
                if (cancel) {
                    cancel->click();
                    clicked = true;
                    clickedAt = percent;
                }
            }
        }
        const bool go = qt.ProgressReport(percent, text);
        if (!go) ++refused;
        return go;
    }
    void ProgressEnd() override { qt.ProgressEnd(); }

    // These fields are public so that a test can read them after the command has returned.
    QtUiHost qt;
    bool shown = false, clicked = false;
    int clickedAt = -1, refused = 0;

private:
    ScriptedUiHost& script_;
    int cancelAt_;
};

class PhotoCommands : public QtShell {
protected:
    void SetUp() override {
        QtShell::SetUp();
        InstallQtImageLibrary();
        Window();
    }
    void TearDown() override {
        // A test may have installed a RealProgressHost that lives on its own stack. Restoring the
        // fixture's scripted host here means nothing after the test keeps pointing at that
        // destroyed object.
        SetUiHost(&ui);
        TWL_SetBackend(nullptr);
        // The import mode is remembered between imports, as ImportConvertAndUndo checks, so it is
        // reset to keep each test independent of the ones before it.
        wImportSizeMode = kImportFit;
        QtShell::TearDown();
    }
    static std::string Sample() { return std::string(MQ_TEST_SOURCE_DIR) + "/samples/chelsea.png"; }
    std::string Photo(const std::string& name) {
        const std::string path = HomePath(name);
        // Each test works on its own copy so it may delete or move the picture without touching
        // the sample; overwriting lets a test reuse a name.
        std::filesystem::copy_file(Sample(), path, std::filesystem::copy_options::overwrite_existing);
        return path;
    }
    // The wizard has five pages, so the fifth Next press is Finish. The visibility check stops the
    // presses early once the dialog has closed.
    static void Finish(PhotoWizardDialog* d) {
        for (int i = 0; i < 5 && d->isVisible(); ++i) d->nextButton()->click();
    }
    // Command 200 with the picture file at `path`: the file source, then the wizard.
    bool NewFromPhoto(const std::string& path, std::function<void(PhotoWizardDialog*)> wizard = Finish) {
        // The queued file answers the file chooser that the file source leads to. The lambdas
        // given to ModalOf answer each dialog, and acted() reports whether a lambda ran.
        ui.files.push_back(path);
        ModalOf<ImportSourceDialog> source([](ImportSourceDialog* d) { d->okButton()->click(); });
        ModalOf<PhotoWizardDialog> answer(std::move(wizard));
        // The source dialog must be answered in every case, but the result is true only when the
        // command ran and the wizard was answered too.
        const bool ran = Window().DispatchCommand(kIdmPhotoNew);
        EXPECT_TRUE(source.acted());
        return ran && answer.acted();
    }
    // Command 201 placing the picture at `path` with `mode`.
    void ImportPhoto(const std::string& path, int mode) {
        ui.files.push_back(path);
        ModalOf<ImportSourceDialog> source([](ImportSourceDialog* d) { d->okButton()->click(); });
        ModalOf<ImportPlaceDialog> place([mode](ImportPlaceDialog* d) {
            d->modeButton(mode)->setChecked(true);
            d->okButton()->click();
        });
        ASSERT_TRUE(Window().DispatchCommand(kIdmPhotoImport));
        ASSERT_TRUE(place.acted());
    }
    // Copies width × height stitch values out of the locked stitch handle, with the product taken
    // in std::size_t.
    static std::vector<std::uint16_t> Grid() {
        GlobalLockGuard<const std::uint16_t> g(Options.hStitches);
        return std::vector<std::uint16_t>(g.get(), g.get() + std::size_t(Options.wWidth) * Options.wHeight);
    }
    // A stitch value of 0 is an empty cell. Other values are 1-based key entries, as the
    // average-colour check reads them with v - 1.
    static int EmptyCells() {
        int n = 0;
        for (std::uint16_t v : Grid()) n += v == 0;
        return n;
    }
    bool Enabled(unsigned command) { return Window().IsCommandEnabled(command); }
    // Only the start of each recorded box is compared, because messages can carry more text after
    // the string, such as the file path in AnUnreadablePictureShowsItsMessage.
    bool Shown(unsigned id) const {
        const std::string text = twLoadStringNum(id);
        for (const auto& b : ui.boxes)
            if (b.text.compare(0, text.size(), text) == 0) return true;
        return false;
    }
    // ActiveRedoReminder can be null when no reminder exists, so it is checked before it is asked
    // for its visibility.
    static bool ReminderShown() { return ActiveRedoReminder() && ActiveRedoReminder()->isVisible(); }
};

// With no chart open, only a new chart from a photo can be chosen.
TEST_F(PhotoCommands, WhatTheMenuOffers) {
    MainWindow& w = Window();
    EXPECT_TRUE(Enabled(kIdmPhotoNew));
    for (unsigned c : {kIdmPhotoImport, kIdmPhotoConvert, kIdmPhotoRedo, kIdmPhotoReduceKey, kIdmPhotoDelete,
                       kIdmPhotoInfo})
        EXPECT_FALSE(Enabled(c)) << c;
    EXPECT_TRUE(MainWindow::IsDispatched(7504)) << "the alias of 200";
    EXPECT_TRUE(MainWindow::IsDispatched(7503)) << "the alias of 204";

    // Once a chart with three key entries is open, importing and reducing the key become possible,
    // while the commands that need a picture stay greyed.
    OpenChart(WriteChart("k.mqa", 10, 10, 3));
    EXPECT_TRUE(w.action(kIdmPhotoImport)->isEnabled());
    EXPECT_TRUE(w.action(kIdmPhotoReduceKey)->isEnabled());
    for (unsigned c : {kIdmPhotoConvert, kIdmPhotoRedo, kIdmPhotoDelete, kIdmPhotoInfo})
        EXPECT_FALSE(w.action(c)->isEnabled()) << c;
    EXPECT_FALSE(w.DispatchCommand(kIdmPhotoRedo)) << "Ctrl+R does nothing without a picture";
}

TEST_F(PhotoCommands, ANewChartFromTheSamplePhotograph) {
    MainWindow& w = Window();
    const std::string photo = Photo("chelsea.png");
    ASSERT_TRUE(NewFromPhoto(photo));

    ASSERT_NE(GetSelectedChart(), nullptr);
    EXPECT_EQ(szChartPath, "Untitled 1");
    EXPECT_EQ(w.windowTitle().toStdString(), "Marquetrine  -  Untitled 1");
    // 451 × 300 pixels at about 19000 stitches.
    EXPECT_EQ(+Options.wWidth, 169);
    EXPECT_EQ(+Options.wHeight, 112);
    EXPECT_EQ(w.statusText().toStdString(), "169 \u00D7 112");
    const int key = GetKeyCount(&Options);
    EXPECT_GE(key, 10) << "a photograph needs many threads";
    EXPECT_LE(key, 30);
    EXPECT_EQ(w.keyWindow()->topLevelItemCount(), key);
    // Every cell gets a stitch, and the picture is used up by the conversion, so no imported
    // picture remains.
    EXPECT_EQ(EmptyCells(), 0);
    EXPECT_EQ(+Options.nImports, 0);
    EXPECT_TRUE(bNeedSave);
    EXPECT_TRUE(ui.boxes.empty());

    // The chart looks like the picture: its average colour is the picture's.
    QImage img(QString::fromStdString(Sample()));
    ASSERT_FALSE(img.isNull());
    img = img.convertToFormat(QImage::Format_RGB32);
    double pr = 0, pg = 0, pb = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QRgb p = img.pixel(x, y);
            pr += qRed(p), pg += qGreen(p), pb += qBlue(p);
        }
    const double pixels = double(img.width()) * img.height();
    double cr = 0, cg = 0, cb = 0;
    {
        GlobalLockGuard<const KEYENTRY> k(Options.hKey);
        for (std::uint16_t v : Grid()) {
            // No cell is empty here (checked above), so v - 1 never goes below zero.
            const COLORREF c = k[std::size_t(v - 1)].crColor;
            cr += GetRValue(c), cg += GetGValue(c), cb += GetBValue(c);
        }
    }
    const double cells = double(Options.wWidth) * Options.wHeight;
    // A tolerance of 12 levels per 0–255 channel allows for the limited thread palette.
    EXPECT_NEAR(cr / cells, pr / pixels, 12.0);
    EXPECT_NEAR(cg / cells, pg / pixels, 12.0);
    EXPECT_NEAR(cb / cells, pb / pixels, 12.0);

    // The conversion settings remember the source file, and a later redo starts from that file.
    PCI pci;
    twGetChartPCI(&pci, &Options);
    EXPECT_EQ(std::string(pci.szImportFile), photo);
    EXPECT_TRUE(ReminderShown());
    EXPECT_TRUE(w.action(kIdmPhotoRedo)->isEnabled());
    EXPECT_FALSE(w.action(kIdmPhotoConvert)->isEnabled()) << "the picture went with the conversion";
    EXPECT_TRUE(w.action(101)->isEnabled()) << "the conversion can be undone";
}

// Cancel is pressed on the third page, the size page, after two Next presses. The command still
// counts as run, but the chart, its key and its saved state stay as they were, and there is
// nothing to undo.
TEST_F(PhotoCommands, CancelInTheWizardKeepsTheChart) {
    const std::string path = WriteChart("keep.mqa", 14, 11, 3);
    OpenChart(path);
    const std::vector<std::uint16_t> grid = Grid();
    const bool ran = NewFromPhoto(Photo("p.png"), [](PhotoWizardDialog* d) {
        d->nextButton()->click();
        d->nextButton()->click();
        d->cancelButton()->click();
    });
    EXPECT_TRUE(ran);
    EXPECT_EQ(szChartPath, path);
    EXPECT_EQ(Grid(), grid);
    EXPECT_EQ(GetKeyCount(&Options), 3);
    EXPECT_FALSE(bNeedSave);
    EXPECT_FALSE(ReminderShown());
    EXPECT_FALSE(Window().action(101)->isEnabled());
}

TEST_F(PhotoCommands, CancelInTheProgressWindowKeepsTheChart) {
    const std::string path = WriteChart("keep.mqa", 14, 11, 3);
    OpenChart(path);
    const std::vector<std::uint16_t> grid = Grid();
    // Cancel is clicked at the first report of 70 percent or more.
    RealProgressHost host(ui, 70);
    SetUiHost(&host);
    ASSERT_TRUE(NewFromPhoto(Photo("p.png")));
    EXPECT_TRUE(host.shown) << "the progress window was shown";
    EXPECT_TRUE(host.clicked);
    EXPECT_GE(host.clickedAt, 70) << "in the middle of the conversion";
    // Exactly one refused report means the conversion did not keep asking after Cancel.
    EXPECT_EQ(host.refused, 1) << "the conversion stopped at the first report after Cancel";
    EXPECT_EQ(host.qt.progressDialog(), nullptr) << "and closed its window";
    EXPECT_EQ(szChartPath, path);
    EXPECT_EQ(Grid(), grid);
    EXPECT_EQ(GetKeyCount(&Options), 3);
    EXPECT_FALSE(ReminderShown());
    EXPECT_TRUE(ui.boxes.empty());

    // The same for the conversion of an imported picture, cancelled in its second filling pass.
    ImportPhoto(Photo("q.png"), kImportStretch);
    const std::vector<std::uint16_t> before = Grid();
    // Cancelling at 80 percent leaves the picture in place and records no conversion settings.
    RealProgressHost again(ui, 80);
    SetUiHost(&again);
    ModalOf<PhotoWizardDialog> wizard(Finish);
    ASSERT_TRUE(Window().DispatchCommand(kIdmPhotoConvert));
    EXPECT_TRUE(again.clicked);
    EXPECT_EQ(+Options.wWidth, 14) << "the wizard's size was not applied";
    EXPECT_EQ(Grid(), before);
    EXPECT_EQ(+Options.nImports, 1);
    EXPECT_EQ(+Options.bPCI, 0);
}

TEST_F(PhotoCommands, ImportConvertAndUndo) {
    MainWindow& w = Window();
    // A 40 × 30 chart with no key entries, so all of its cells start empty.
    OpenChart(WriteChart("c.mqa", 40, 30, 0));
    ImportPhoto(Photo("p.png"), kImportStretch);
    ASSERT_EQ(+Options.nImports, 1);
    BORD pos;
    ASSERT_TRUE(GetImportPosRect(&Options, 1, &pos));
    // Import positions are stored at twice the cell count: 40 × 30 cells stretch to a right edge
    // of 80 and a bottom edge of 60.
    EXPECT_EQ(pos.right, 80) << "stretched over the whole chart";
    EXPECT_EQ(pos.bottom, 60);
    EXPECT_TRUE(bNeedSave);
    EXPECT_TRUE(w.action(kIdmPhotoConvert)->isEnabled());
    EXPECT_EQ(wImportSizeMode, kImportStretch) << "the next import starts from this choice";

    // Four Next presses reach the colours page, where 15 colours are chosen before Finish.
    ModalOf<PhotoWizardDialog> wizard([](PhotoWizardDialog* d) {
        for (int i = 0; i < 4; ++i) d->nextButton()->click();
        const int at = d->controls().colourBox()->findData(15);
        d->controls().colourBox()->setCurrentIndex(at);
        d->nextButton()->click();
    });
    ASSERT_TRUE(w.DispatchCommand(kIdmPhotoConvert));
    ASSERT_TRUE(wizard.acted());
    // Converting applies the wizard's size in place of the chart's 40 columns but keeps the
    // chart's own file, unlike a new chart, which is untitled.
    EXPECT_EQ(+Options.wWidth, 169);
    EXPECT_LE(GetKeyCount(&Options), 15);
    EXPECT_EQ(EmptyCells(), 0);
    EXPECT_EQ(szChartPath, HomePath("c.mqa"));
    const std::vector<std::uint16_t> converted = Grid();

    // Command 101 steps back one change at a time: first the conversion, which brings the picture
    // back, then the import. Two presses of command 102 replay both changes, giving the converted
    // grid again.
    ASSERT_TRUE(w.DispatchCommand(101));
    EXPECT_EQ(+Options.wWidth, 40);
    EXPECT_EQ(+Options.wHeight, 30);
    EXPECT_EQ(EmptyCells(), 40 * 30);
    EXPECT_EQ(GetKeyCount(&Options), 0);
    EXPECT_EQ(+Options.nImports, 1) << "the picture is back";
    EXPECT_TRUE(w.action(kIdmPhotoConvert)->isEnabled());
    ASSERT_TRUE(w.DispatchCommand(101));
    EXPECT_EQ(+Options.nImports, 0) << "and before that, there was none";
    ASSERT_TRUE(w.DispatchCommand(102));
    ASSERT_TRUE(w.DispatchCommand(102));
    EXPECT_EQ(Grid(), converted);
}

TEST_F(PhotoCommands, RedoWithAPictureThatHasMoved) {
    MainWindow& w = Window();
    const std::string first = Photo("first.png");
    ASSERT_TRUE(NewFromPhoto(first));
    // Deleting the first file makes the redo find its picture missing. The IDOK answers the
    // missing-file message, and the queued file then answers the chooser.
    std::filesystem::remove(first);
    const std::string moved = Photo("moved.png");
    const std::vector<std::uint16_t> grid = Grid();

    ui.answers = {IDOK};
    ui.files = {moved};
    ModalOf<PhotoRedoDialog> redo([](PhotoRedoDialog* d) {
        // 10 colours are asked for, and the settings then record both that count and the new file.
        const int at = d->controls().colourBox()->findData(10);
        d->controls().colourBox()->setCurrentIndex(at);
        d->okButton()->click();
    });
    ASSERT_TRUE(w.DispatchCommand(kIdmPhotoRedo));
    ASSERT_TRUE(redo.acted());
    EXPECT_TRUE(Shown(IDS_PHOTO_FILE_MISSING));
    EXPECT_LE(GetKeyCount(&Options), 10);
    EXPECT_EQ(EmptyCells(), 0);
    PCI pci;
    twGetChartPCI(&pci, &Options);
    EXPECT_EQ(std::string(pci.szImportFile), moved);
    EXPECT_EQ(+pci.wColors, 10);
    EXPECT_EQ(szChartPath, "Untitled 1") << "still the same chart";

    ASSERT_TRUE(w.DispatchCommand(101));
    EXPECT_EQ(Grid(), grid) << "undo brings back the first conversion";

    // The picture gone again and the search given up: nothing changes.
    std::filesystem::remove(moved);
    // Cancelling the missing-file message gives up the search. The command still reports that it
    // ran, but the grid is unchanged.
    ui.answers = {IDCANCEL};
    ASSERT_TRUE(w.DispatchCommand(kIdmPhotoRedo));
    EXPECT_EQ(Grid(), grid);
}

TEST_F(PhotoCommands, AnUnreadablePictureShowsItsMessage) {
    const std::string bad = HomePath("notes.png");
    WriteFile(bad, "These are notes, not a picture.");
    {
        // A rejected source dialog ends the command with no chart and no file question.
        ModalOf<ImportSourceDialog> cancel([](ImportSourceDialog* d) { d->reject(); });
        EXPECT_TRUE(Window().DispatchCommand(kIdmPhotoNew));
        EXPECT_TRUE(cancel.acted());
    }
    EXPECT_EQ(GetSelectedChart(), nullptr);
    EXPECT_TRUE(ui.proposed.empty()) << "no file was asked for";
    ui.files = {bad};
    ModalOf<ImportSourceDialog> source([](ImportSourceDialog* d) { d->okButton()->click(); });
    ModalOf<PhotoWizardDialog> wizard(Finish);
    ASSERT_TRUE(Window().DispatchCommand(kIdmPhotoNew));
    EXPECT_FALSE(wizard.acted()) << "no wizard for a picture that cannot be read";
    ASSERT_EQ(ui.boxes.size(), 1u);
    const std::string& text = ui.boxes[0].text;
    // The message ends with a blank line and the path; the suffix taken is the path's length plus
    // 2 for the two newlines.
    EXPECT_EQ(text.substr(text.size() - bad.size() - 2), "\n\n" + bad);
    EXPECT_EQ(ui.boxes[0].flags & MB_ICONMASK, MB_ICONWARNING);
    bool pictureText = false;
    for (int code : kPicErrors)
        pictureText = pictureText || text.rfind(twLoadStringNum(IDS_PICTURE_ERROR - code), 0) == 0;
    EXPECT_TRUE(pictureText) << text;
    EXPECT_EQ(GetSelectedChart(), nullptr);
}

TEST_F(PhotoCommands, TheReminderRedoesAndCanBeSilenced) {
    ASSERT_TRUE(NewFromPhoto(Photo("p.png")));
    ASSERT_TRUE(ReminderShown());
    ModalOf<PhotoRedoDialog> redo([](PhotoRedoDialog* d) { d->reject(); });
    // The test waits up to 10000 ms for the redo dialog rather than expecting it within click(),
    // and the reminder closes as the redo starts.
    ActiveRedoReminder()->redoButton()->click();
    EXPECT_TRUE(QTest::qWaitFor([&] { return redo.acted(); }, 10000)) << "the button sends the redo command";
    EXPECT_FALSE(ReminderShown());

    ModalOf<PhotoRedoDialog> again([](PhotoRedoDialog* d) { d->okButton()->click(); });
    ASSERT_TRUE(Window().DispatchCommand(kIdmPhotoRedo));
    ASSERT_TRUE(again.acted());
    ASSERT_TRUE(ReminderShown()) << "after each successful conversion";
    // Ticking the box stores 0 for the reminder setting, tells the user so with a message box, and
    // closes the reminder; later redos then show no reminder.
    ActiveRedoReminder()->neverBox()->setChecked(true);
    EXPECT_EQ(GetDefaultInt(kMsgRedoPhoto), 0);
    EXPECT_TRUE(Shown(IDS_REDO_REMINDER_OFF));
    EXPECT_FALSE(ReminderShown());

    ModalOf<PhotoRedoDialog> third([](PhotoRedoDialog* d) { d->okButton()->click(); });
    ASSERT_TRUE(Window().DispatchCommand(kIdmPhotoRedo));
    ASSERT_TRUE(third.acted());
    EXPECT_FALSE(ReminderShown()) << "switched off";
}

TEST_F(PhotoCommands, PictureInformationAndDeletion) {
    MainWindow& w = Window();
    OpenChart(WriteChart("d.mqa", 30, 20, 2));
    const std::string photo = Photo("p.png");
    // Fit placement is used here so the picture's information and deletion are checked on a plain
    // import.
    ImportPhoto(photo, kImportFit);
    ASSERT_TRUE(w.action(kIdmPhotoInfo)->isEnabled());

    std::string file, pixels;
    ModalOf<PictureInfoDialog> info([&](PictureInfoDialog* d) {
        file = d->rowText(IDS_PHOTO_INFO_FILE).toStdString();
        pixels = d->rowText(IDS_PHOTO_INFO_PIXELS).toStdString();
        d->reject();
    });
    ASSERT_TRUE(w.DispatchCommand(kIdmPhotoInfo));
    ASSERT_TRUE(info.acted());
    EXPECT_EQ(file, photo);
    EXPECT_EQ(pixels, "451 x 300 pixels");

    // Deleting the only picture greys both delete and information, and undo brings the picture
    // back with its pixel size.
    ASSERT_TRUE(w.DispatchCommand(kIdmPhotoDelete));
    EXPECT_EQ(+Options.nImports, 0);
    EXPECT_FALSE(w.action(kIdmPhotoDelete)->isEnabled());
    EXPECT_FALSE(w.action(kIdmPhotoInfo)->isEnabled());
    ASSERT_TRUE(w.DispatchCommand(101));
    EXPECT_EQ(+Options.nImports, 1);
    int pw = 0, ph = 0;
    EXPECT_TRUE(GetImportPixelSize(&Options, 1, &pw, &ph));
    EXPECT_EQ(pw, 451);
}

TEST_F(PhotoCommands, ReduceTheKeyToTheConvertedThreads) {
    MainWindow& w = Window();
    OpenChart(WriteChart("r.mqa", 10, 10, 4));
    // Entry 4 loses its stitches.
    for (int x = 0; x < 10; ++x)
        for (int y = 0; y < 10; ++y)
            if (CurrentCell(x, y) == 4) SetCurrentCell(x, y, 1);
    ui.answers = {IDYES};
    ASSERT_TRUE(w.DispatchCommand(kIdmPhotoReduceKey));
    EXPECT_EQ(GetKeyCount(&Options), 3);
    EXPECT_EQ(w.keyWindow()->topLevelItemCount(), 3);
    ASSERT_TRUE(w.DispatchCommand(101));
    EXPECT_EQ(GetKeyCount(&Options), 4);
}

} // namespace
