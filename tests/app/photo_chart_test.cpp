// The photo commands without windows: the order of their steps, what a cancel or a failure at each
// step leaves behind, undo, and the picture information.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/photo_chart.h"
#include "app/shell.h"
#include "chart/chartfile.h"
#include "chart/current.h"
#include "chart/document.h"
#include "chart/imports.h"
#include "convert/autoconvert.h"
#include "convert/import.h"
#include "edit/undo.h"
#include "platform/ini.h"
#include "platform/messages.h"
#include "platform/settings.h"
#include "platform/string_ids.h"
#include "platform/string_ids_photo.h"
#include "resources/library.h"
#include "support/chart_builder.h"
#include "support/test_support.h"
#include "threads/key.h"

namespace {

// A picture library standing in for the real one: a file holding "W H" loads as a picture of
// W × H pixels in bands of six colours; anything else is not a picture.
int FakeLoad(const char* path, BITMAPHANDLE* bmp) {
    // Reads the two numbers written by Picture(). A missing file is reported as file not found,
    // and anything not starting with two numbers as a format error; the tests compare these codes
    // against message texts.
    FILE* f = std::fopen(path, "rb");
    if (!f) return kPicErrFileNotFound;
    int w = 0, h = 0;
    const int got = std::fscanf(f, "%d %d", &w, &h);
    std::fclose(f);
    if (got != 2) return kPicErrFormat;
    // Creation errors pass straight back to the caller.
    const int rc = TWL_CreateBitmap(bmp, w, h, 24);
    if (rc != kPicOk) return rc;
    constexpr COLORREF kBands[] = {RGB(200, 30, 30),  RGB(30, 160, 40), RGB(40, 40, 190),
                                   RGB(240, 230, 60), RGB(20, 20, 20),  RGB(250, 250, 250)};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) TWL_PutPixelColor(bmp, y, x, kBands[(x * 6 / w + y * 2 / h) % 6]);
    return kPicOk;
}
// Reports nothing on the clipboard.
int NoClipboard() {
    return kClipboardEmpty;
}
// Only the load and clipboard entries are filled; every other backend entry is null.
const TwlBackend kFake = {FakeLoad, nullptr, nullptr, NoClipboard, nullptr, nullptr, nullptr, nullptr};

class PhotoChart : public MqTest {
protected:
    EnvGuard dataGuard{"MARQUETRINE_DATA"};

    void SetUp() override {
        MqTest::SetUp();
        ::unsetenv("MARQUETRINE_DATA");
        ASSERT_TRUE(TW_LoadLanguageLibraries(1));
        TW_LoadStartupLibraries();
        // From here on, every picture load goes through FakeLoad.
        TWL_SetBackend(&kFake);
        UndoHooks undo;
        // Marking the chart modified sets bNeedSave, which the tests read to see whether a command
        // left work to save.
        undo.markModified = [] { bNeedSave = true; };
        SetUndoHooks(undo);
        ChartSelectHooks select;
        // InstallUndoHooks adds its entries to select before the hooks are set.
        InstallUndoHooks(&select);
        SetChartSelectHooks(select);
        ResetShellState();

        PhotoCommandHooks hooks;
        // Stands in for the wizard window: it counts calls and records w->extra, the number of
        // existing key entries passed in. When cancelling, it reports whether the cancel finished
        // the wizard. Otherwise it steps page by page, setting the colour count on the colours
        // page, and gives up if Next leaves it on the same page, so a stuck page cannot loop
        // forever.
        hooks.wizard = [this](HWND, PhotoWizard* w) {
            ++wizards;
            extras.push_back(w->extra);
            if (cancelWizard) return PhotoWizardCancel(w) == kWizardFinished;
            for (int page = PhotoWizardPage(*w); page != kWizardFinished; page = PhotoWizardPage(*w)) {
                if (page == kWizPageColours && colours > 0) PhotoWizardSetColourMode(&w->values, colours);
                if (PhotoWizardNext(nullptr, w) == page) return false;
            }
            return true;
        };
        // Stands in for the redo dialog: it records a copy of the conversion record it receives,
        // then either cancels or re-applies the stored values, overriding the colour count when
        // one is set.
        hooks.redoDialog = [this](HWND, PCI* pci, const PhotoPicture& picture) {
            ++redoDialogs;
            redoRecords.push_back(*pci);
            if (cancelRedo) return false;
            PhotoWizardValues v;
            LoadPhotoWizardValues(*pci, &v);
            if (colours > 0) PhotoWizardSetColourMode(&v, colours);
            return ApplyPhotoRedoValues(nullptr, pci, v, picture);
        };
        // The remaining hooks only count calls or record arguments, and save and saveAs report
        // success.
        hooks.redoReminder = [this](HWND) { ++reminders; };
        hooks.chartConverted = [this] { ++converted; };
        hooks.save = [this] { return ++saves, true; };
        hooks.saveAs = [this] { return ++saves, true; };
        hooks.startInstance = [this](const std::vector<std::string>& args) {
            started.push_back(args);
            return true;
        };
        SetPhotoCommandHooks(hooks);
    }
    // Clears every hook and the backend and frees the chart and undo levels, so no state reaches
    // the next test.
    void TearDown() override {
        SetPhotoCommandHooks({});
        SetImportHooks({});
        TWL_SetBackend(nullptr);
        twResetCurrentChart();
        twFreeUndo(&twUndo);
        SetChartSelectHooks({});
        SetUndoHooks({});
        ResetShellState();
        TW_FreeLibraries();
        MqTest::TearDown();
    }

    // Writes the text "W H" to a file under the home path, which FakeLoad turns into a W × H
    // picture.
    std::string Picture(const std::string& name, int w, int h) {
        const std::string path = HomePath(name);
        WriteFile(path, std::to_string(w) + " " + std::to_string(h));
        return path;
    }
    // A chart of w × h cells, key entries 1..key, cell (x, y) = (x + y) % (key + 1), made current.
    void Current(int w, int h, int key, const std::string& path) {
        TestChart c = MakeChart(w, h, key);
        for (int x = 0; x < w; ++x)
            for (int y = 0; y < h; ++y) c.SetCell(x, y, static_cast<std::int16_t>((x + y) % (key + 1)));
        // The chart passes to twSelectTwc through release. Undo is then reset and bNeedSave
        // cleared, so each test starts from an unchanged chart with nothing to undo.
        ASSERT_TRUE(twSelectTwc(c.release(), path));
        twResetUndo();
        bNeedSave = false;
    }
    static std::vector<std::uint16_t> Grid() {
        // Copies the cell grid under the lock, width × height values, so it can be compared after
        // the chart changes.
        GlobalLockGuard<const std::uint16_t> g(Options.hStitches);
        return std::vector<std::uint16_t>(g.get(), g.get() + std::size_t(Options.wWidth) * Options.wHeight);
    }
    static int EmptyCells() {
        int n = 0;
        for (std::uint16_t v : Grid()) n += v == 0;
        return n;
    }
    // Matches by prefix, because some messages carry more text after the string, such as a path.
    bool Shown(unsigned id) const {
        const std::string text = twLoadStringNum(id);
        for (const auto& b : ui.boxes)
            if (b.text.compare(0, text.size(), text) == 0) return true;
        return false;
    }
    // Reads the conversion record stored in the current chart.
    static PCI StoredPci() {
        PCI pci;
        twGetChartPCI(&pci, &Options);
        return pci;
    }

    // Counters and switches that the hooks read and write.
    int wizards = 0, redoDialogs = 0, reminders = 0, converted = 0, saves = 0;
    bool cancelWizard = false, cancelRedo = false;
    int colours = 0;
    std::vector<int> extras;
    std::vector<PCI> redoRecords;
    std::vector<std::vector<std::string>> started;
};

TEST_F(PhotoChart, NewChartFromAPhotoConvertsAndUndoGoesBackToThePicture) {
    // An existing chart is made current first, to show that the new chart replaces it under a
    // fresh name.
    Current(10, 10, 2, HomePath("old.mqa"));
    const std::string photo = Picture("photo.pic", 60, 40);
    ui.files = {photo};
    // Returns 1 once the new chart is converted and current.
    ASSERT_EQ(IdmPhotoNewChart(nullptr), 1);

    EXPECT_EQ(wizards, 1);
    EXPECT_EQ(extras, std::vector<int>{0}) << "a new chart re-uses no key";
    EXPECT_EQ(szChartPath, "Untitled 1");
    // 60 × 40 at about 19000 stitches: round(sqrt(19000 × 1.5)) × round(sqrt(19000 / 1.5)).
    EXPECT_EQ(+Options.wWidth, 169);
    EXPECT_EQ(+Options.wHeight, 113);
    // The colour count is only bounded, since it depends on the conversion.
    EXPECT_GE(GetKeyCount(&Options), 2);
    EXPECT_LE(GetKeyCount(&Options), 30);
    EXPECT_EQ(EmptyCells(), 0) << "the picture covers the whole chart";
    EXPECT_EQ(+Options.nImports, 0) << "the picture goes once converted";
    const PCI pci = StoredPci();
    EXPECT_EQ(std::string(pci.szImportFile), photo);
    EXPECT_EQ(+pci.wChartWidth, 169);
    EXPECT_TRUE(bNeedSave) << "a converted chart is work to keep";
    EXPECT_EQ(reminders, 1);
    EXPECT_EQ(converted, 1);
    // The undo level is recorded under the new-chart command.
    EXPECT_EQ(+twUndo.wUndoCmd[0], kIdmPhotoNew);
    EXPECT_TRUE(ui.boxes.empty());

    // Undoing the conversion leaves the picture over an empty chart of the converted size with no
    // key: 169 × 113 = 19097 empty cells.
    ASSERT_EQ(twUndoLevel(&twUndo, &Options), 1);
    EXPECT_EQ(+Options.nImports, 1) << "undo shows the picture again";
    EXPECT_EQ(+Options.wWidth, 169) << "at the size the wizard chose";
    EXPECT_EQ(GetKeyCount(&Options), 0);
    EXPECT_EQ(EmptyCells(), 169 * 113);
    ASSERT_EQ(twRedoLevel(&twUndo, &Options), 1);
    EXPECT_EQ(EmptyCells(), 0);
}

TEST_F(PhotoChart, NewChartCancelledAnywhereKeepsTheOldChart) {
    Current(12, 9, 3, HomePath("old.mqa"));
    // The old grid is kept so it can be compared after three cancels.
    const std::vector<std::uint16_t> grid = Grid();
    const std::string photo = Picture("photo.pic", 30, 30);

    // The source question cancelled (no file chosen).
    EXPECT_EQ(IdmPhotoNewChart(nullptr), 0);
    EXPECT_EQ(wizards, 0);

    // The wizard hook cancels, so the wizard is shown but nothing is converted.
    cancelWizard = true;
    ui.files = {photo};
    EXPECT_EQ(IdmPhotoNewChart(nullptr), 0);
    EXPECT_EQ(wizards, 1);

    cancelWizard = false;
    // The wizard finishes, but the progress dialog is cancelled during the conversion.
    ui.cancelProgress = true;
    ui.files = {photo};
    EXPECT_EQ(IdmPhotoNewChart(nullptr), 0);
    EXPECT_EQ(wizards, 2);
    EXPECT_FALSE(ui.progress.empty()) << "the conversion had started";

    // After all three cancels, the old chart, its name, grid and key are intact. Nothing is marked
    // for saving or undo, and the counter of untitled names in Log.ini was not advanced.
    EXPECT_EQ(szChartPath, HomePath("old.mqa"));
    EXPECT_EQ(+Options.wWidth, 12);
    EXPECT_EQ(Grid(), grid);
    EXPECT_EQ(GetKeyCount(&Options), 3);
    EXPECT_FALSE(bNeedSave);
    EXPECT_EQ(reminders, 0);
    EXPECT_EQ(twUndo.hTwcUndo[0], 0u) << "nothing to undo";
    EXPECT_EQ(GetPrivateProfileInt("SESSION", "Unnamed Files", 0, "Log.ini"), 0) << "no untitled name used";
    EXPECT_TRUE(ui.boxes.empty());
}

TEST_F(PhotoChart, NewChartAsksToSaveAChangedChartFirst) {
    Current(5, 5, 1, HomePath("old.mqa"));
    // A changed chart makes the command ask about saving before anything else, and Cancel returns
    // 0 before any file is asked for.
    bNeedSave = true;
    ui.answers = {IDCANCEL};
    EXPECT_EQ(IdmPhotoNewChart(nullptr), 0);
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_TRUE(ui.proposed.empty()) << "no picture was asked for";

    // Yes saves through the save hook, and then the command goes on to the picture.
    ui.answers = {IDYES};
    ui.files = {Picture("p.pic", 20, 20)};
    EXPECT_EQ(IdmPhotoNewChart(nullptr), 1);
    EXPECT_EQ(saves, 1);
}

TEST_F(PhotoChart, NewChartGoesToAFurtherInstanceWhenAsked) {
    // MDIVersion=1 in TW_Extra.ini makes the command start a further instance with /p instead of
    // replacing the current chart, so no picture is asked for here.
    WriteFile(HomePath("TW_Extra.ini"), "[OPTIONS]\nMDIVersion=1\n");
    Current(5, 5, 1, HomePath("old.mqa"));
    EXPECT_EQ(IdmPhotoNewChart(nullptr), 1);
    EXPECT_EQ(started, (std::vector<std::vector<std::string>>{{"/p"}}));
    EXPECT_EQ(szChartPath, HomePath("old.mqa"));
    EXPECT_TRUE(ui.proposed.empty());
}

TEST_F(PhotoChart, AnUnreadablePictureShowsItsMessage) {
    Current(6, 6, 1, HomePath("old.mqa"));
    const std::string bad = HomePath("bad.pic");
    WriteFile(bad, "this is no picture");
    ui.files = {bad};
    EXPECT_EQ(IdmPhotoNewChart(nullptr), 0);
    ASSERT_EQ(ui.boxes.size(), 1u);
    // The message is the string at IDS_PICTURE_ERROR minus the error code, then a blank line and
    // the path; the wizard is never reached.
    EXPECT_EQ(ui.boxes[0].text, twLoadStringNum(IDS_PICTURE_ERROR - kPicErrFormat) + "\n\n" + bad);
    EXPECT_EQ(wizards, 0);
    EXPECT_EQ(szChartPath, HomePath("old.mqa"));
}

TEST_F(PhotoChart, ConvertWorksOnACopyUntilItSucceeds) {
    // An empty 20 × 16 chart gets a 40 × 40 picture and a reset undo, so any undo level afterwards
    // comes from the convert.
    Current(20, 16, 0, HomePath("c.mqa"));
    ASSERT_TRUE(ImportSrc(nullptr, &Options, kImportFromFile, Picture("p.pic", 40, 40)));
    twResetUndo();

    // Cancelled while converting: size, picture and cells as before, nothing to undo.
    ui.cancelProgress = true;
    // The wizard ran but the conversion was cancelled, so the chart keeps its size, picture, empty
    // cells and lack of a record.
    EXPECT_EQ(IdmPhotoConvert(nullptr), 0);
    EXPECT_EQ(+Options.wWidth, 20) << "the wizard's size is not applied to the chart";
    EXPECT_EQ(+Options.nImports, 1);
    EXPECT_EQ(EmptyCells(), 20 * 16);
    EXPECT_EQ(+Options.bPCI, 0);
    EXPECT_EQ(twUndo.hTwcUndo[0], 0u);

    ui.cancelProgress = false;
    colours = 10;
    ASSERT_EQ(IdmPhotoConvert(nullptr), 1);
    // sqrt(19000) ≈ 137.8, which rounds to 138 on each side.
    EXPECT_EQ(+Options.wWidth, 138) << "a square picture at about 19000 stitches";
    EXPECT_EQ(+Options.wHeight, 138);
    EXPECT_LE(GetKeyCount(&Options), 10);
    EXPECT_EQ(EmptyCells(), 0);
    EXPECT_EQ(std::string(StoredPci().szImportFile), HomePath("p.pic"));
    EXPECT_EQ(+StoredPci().wColors, 10);
    EXPECT_EQ(szChartPath, HomePath("c.mqa")) << "the chart keeps its name";
    EXPECT_EQ(reminders, 1);

    // Undo brings back the chart as it was before conversion, picture included.
    ASSERT_EQ(twUndoLevel(&twUndo, &Options), 1);
    EXPECT_EQ(+Options.wWidth, 20);
    EXPECT_EQ(+Options.nImports, 1);
    EXPECT_EQ(EmptyCells(), 20 * 16);
    EXPECT_EQ(+Options.bPCI, 0);
}

TEST_F(PhotoChart, ConvertReusesTheChartsKey) {
    Current(10, 10, 4, HomePath("k.mqa"));
    ASSERT_TRUE(ImportSrc(nullptr, &Options, kImportFromFile, Picture("p.pic", 10, 10)));
    ASSERT_EQ(IdmPhotoConvert(nullptr), 1);
    // The wizard receives 4, the current key's entry count.
    EXPECT_EQ(extras, std::vector<int>{4}) << "the key's threads count among the colours";
}

TEST_F(PhotoChart, ConvertWithoutItsPictureSaysSo) {
    const std::string photo = Picture("gone.pic", 8, 8);
    Current(8, 8, 0, HomePath("g.mqa"));
    ASSERT_TRUE(ImportSrc(nullptr, &Options, kImportFromFile, photo));
    // As a chart whose picture file was not there when it was read: the link without its picture.
    {
        // Clears the link's runtime part and releases its bitmap while keeping the link itself.
        GlobalLockGuard<IMPORTLINK> links(Options.hImports);
        const HGLOBAL picture = links[0].hBitmap;
        ClearImportRuntime(&links[0]);
        ImpBitmapRelease(picture);
    }
    std::filesystem::remove(photo);
    // The command stays enabled because the link remains; running it reports the missing file
    // without opening the wizard.
    EXPECT_TRUE(IsPhotoCommandEnabled(kIdmPhotoConvert, &Options));
    EXPECT_EQ(IdmPhotoConvert(nullptr), 0);
    EXPECT_EQ(wizards, 0);
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].text, twLoadStringNum(IDS_PICTURE_ERROR - kPicErrFileNotFound) + "\n\n" + photo);
}

TEST_F(PhotoChart, RedoNeedsAStoredRecord) {
    Current(8, 8, 1, HomePath("r.mqa"));
    // A chart without a conversion record has nothing to redo.
    EXPECT_EQ(IdmPhotoRedo(nullptr), 0);
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].text, twLoadStringNum(IDS_NO_CONVERSION_TO_REDO));
    EXPECT_EQ(redoDialogs, 0);
}

TEST_F(PhotoChart, RedoWithAMissingPictureOffersToLookForIt) {
    const std::string photo = Picture("first.pic", 50, 30);
    ui.files = {photo};
    // The chart is first made from the picture, and then the picture file is removed.
    ASSERT_EQ(IdmPhotoNewChart(nullptr), 1);
    const std::vector<std::uint16_t> grid = Grid();
    const int key = GetKeyCount(&Options);
    std::filesystem::remove(photo);

    // Cancel on the missing-file question stops before the dialog opens.
    ui.answers = {IDCANCEL};
    EXPECT_EQ(IdmPhotoRedo(nullptr), 0);
    EXPECT_TRUE(Shown(IDS_PHOTO_FILE_MISSING));
    EXPECT_EQ(redoDialogs, 0);

    // OK, then the file dialog cancelled.
    ui.answers = {IDOK};
    EXPECT_EQ(IdmPhotoRedo(nullptr), 0);
    EXPECT_EQ(ui.proposed.back(), photo) << "the dialog starts from the lost file";
    EXPECT_EQ(Grid(), grid);

    const std::string moved = Picture("moved.pic", 50, 30);
    // With a moved picture chosen, the record is updated before the dialog opens, and the
    // conversion runs with 5 colours.
    ui.answers = {IDOK};
    ui.files = {moved};
    colours = 5;
    ASSERT_EQ(IdmPhotoRedo(nullptr), 1);
    ASSERT_EQ(redoDialogs, 1);
    EXPECT_EQ(std::string(redoRecords[0].szImportFile), moved) << "the dialog sees the new file";
    EXPECT_EQ(std::string(StoredPci().szImportFile), moved);
    EXPECT_EQ(+StoredPci().wColors, 5);
    EXPECT_LE(GetKeyCount(&Options), 5);
    EXPECT_EQ(EmptyCells(), 0);
    EXPECT_EQ(+twUndo.wUndoCmd[0], kIdmPhotoRedo);
    // One reminder comes from the first conversion and one from the redo.
    EXPECT_EQ(reminders, 2);

    // Undo goes back to the first conversion's grid and key.
    ASSERT_EQ(twUndoLevel(&twUndo, &Options), 1);
    EXPECT_EQ(Grid(), grid);
    EXPECT_EQ(GetKeyCount(&Options), key);
}

TEST_F(PhotoChart, RedoCancelledOrFailedKeepsTheChart) {
    ui.files = {Picture("p.pic", 30, 20)};
    ASSERT_EQ(IdmPhotoNewChart(nullptr), 1);
    const std::vector<std::uint16_t> grid = Grid();
    const PCI before = StoredPci();

    // First the dialog itself is cancelled, then the conversion run from it.
    cancelRedo = true;
    EXPECT_EQ(IdmPhotoRedo(nullptr), 0);
    cancelRedo = false;
    ui.cancelProgress = true;
    EXPECT_EQ(IdmPhotoRedo(nullptr), 0);
    EXPECT_EQ(redoDialogs, 2);
    EXPECT_EQ(Grid(), grid);
    const PCI after = StoredPci();
    // The record compares equal byte for byte, so the cancelled redos wrote nothing back.
    EXPECT_EQ(std::memcmp(&before, &after, sizeof(PCI)), 0);
    EXPECT_EQ(+twUndo.wUndoCmd[0], kIdmPhotoNew) << "no undo level of its own";
}

TEST_F(PhotoChart, RedoKeepsTheChartsProtection) {
    ui.files = {Picture("p.pic", 30, 20)};
    ASSERT_EQ(IdmPhotoNewChart(nullptr), 1);
    // Protection attributes set after the first conversion must survive the redo.
    SetAttributes(&Options, kAttrPasswordSave, "secret", "by Ann");
    ASSERT_EQ(IdmPhotoRedo(nullptr), 1);
    const ATTRIBUTES a = GetChartAttributes(&Options);
    EXPECT_EQ(+a.dwFlags, kAttrPasswordSave);
    EXPECT_STREQ(a.szPassword, "secret");
}

TEST_F(PhotoChart, TheReminderFollowsItsSetting) {
    // The reminder is on by default; turning it off writes 0 to its setting and confirms with a
    // message.
    EXPECT_TRUE(IsRedoReminderOn());
    RedoReminderOff(nullptr);
    EXPECT_EQ(GetDefaultInt(kMsgRedoPhoto), 0);
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].text, twLoadStringNum(IDS_REDO_REMINDER_OFF));

    // A later conversion still calls the converted hook but no longer calls the reminder.
    ui.files = {Picture("p.pic", 20, 20)};
    ASSERT_EQ(IdmPhotoNewChart(nullptr), 1);
    EXPECT_EQ(reminders, 0);
    EXPECT_EQ(converted, 1);
}

TEST_F(PhotoChart, DeleteThePictureAndUndo) {
    Current(10, 10, 1, HomePath("d.mqa"));
    // With no picture there is nothing to delete.
    EXPECT_EQ(IdmPhotoDelete(nullptr), 0) << "no picture";
    ASSERT_TRUE(ImportSrc(nullptr, &Options, kImportFromFile, Picture("a.pic", 10, 10)));
    ASSERT_TRUE(ImportSrc(nullptr, &Options, kImportFromFile, Picture("b.pic", 10, 10)));
    EXPECT_EQ(+Options.nImports, 2) << "the replace question's safe answer keeps the first";
    // Undo and the modified flag are reset, so the delete is the only change.
    twResetUndo();
    bNeedSave = false;
    ASSERT_EQ(IdmPhotoDelete(nullptr), 1);
    EXPECT_EQ(+Options.nImports, 0);
    EXPECT_TRUE(bNeedSave);
    // Undo restores both pictures, and the second still reports its pixel size.
    ASSERT_EQ(twUndoLevel(&twUndo, &Options), 1);
    EXPECT_EQ(+Options.nImports, 2);
    int w = 0, h = 0;
    EXPECT_TRUE(GetImportPixelSize(&Options, 2, &w, &h)) << "the pictures come back with undo";
}

TEST_F(PhotoChart, ReduceKeyAsksAndCanBeUndone) {
    Current(6, 6, 2, HomePath("k.mqa"));
    // Entries 3 and 4 name threads no stitch uses.
    ASSERT_TRUE(ResizeKey(&Options, 4));
    // Two answers are queued for the command's questions; the unused entries go and the level is
    // recorded under the reduce-key command.
    ui.answers = {IDYES, IDNO};
    ASSERT_EQ(IdmPhotoReduceKey(nullptr), 1);
    EXPECT_EQ(GetKeyCount(&Options), 2);
    EXPECT_EQ(+twUndo.wUndoCmd[0], kIdmPhotoReduceKey);

    // Cancel at the first question leaves all three entries.
    ui.answers = {IDCANCEL};
    ASSERT_TRUE(ResizeKey(&Options, 3));
    EXPECT_EQ(IdmPhotoReduceKey(nullptr), 0) << "Cancel stops";
    EXPECT_EQ(GetKeyCount(&Options), 3);
}

TEST_F(PhotoChart, WhichCommandsMayRun) {
    // Without a chart, only a new chart from a photo can run.
    for (unsigned c : {kIdmPhotoImport, kIdmPhotoConvert, kIdmPhotoRedo, kIdmPhotoReduceKey, kIdmPhotoDelete,
                       kIdmPhotoInfo})
        EXPECT_FALSE(IsPhotoCommandEnabled(c, nullptr)) << c;
    EXPECT_TRUE(IsPhotoCommandEnabled(kIdmPhotoNew, nullptr));
    EXPECT_FALSE(IsPhotoCommandEnabled(202, nullptr)) << "tracing is not one of these";

    // A chart with no key and no picture may only import one.
    TestChart plain = MakeChart(4, 4, 0);
    EXPECT_TRUE(IsPhotoCommandEnabled(kIdmPhotoImport, plain.Header()));
    for (unsigned c : {kIdmPhotoConvert, kIdmPhotoRedo, kIdmPhotoReduceKey, kIdmPhotoDelete, kIdmPhotoInfo})
        EXPECT_FALSE(IsPhotoCommandEnabled(c, plain.Header())) << c;

    // A key enables reducing it, and an imported picture enables the rest.
    TestChart keyed = MakeChart(4, 4, 2);
    EXPECT_TRUE(IsPhotoCommandEnabled(kIdmPhotoReduceKey, keyed.Header()));
    ASSERT_TRUE(ImportSrc(nullptr, keyed.Header(), kImportFromFile, Picture("p.pic", 4, 4)));
    for (unsigned c : {kIdmPhotoConvert, kIdmPhotoRedo, kIdmPhotoDelete, kIdmPhotoInfo})
        EXPECT_TRUE(IsPhotoCommandEnabled(c, keyed.Header())) << c;

    // A default conversion record stored on the plain chart enables redo on its own, without any
    // picture.
    PCI pci;
    twGetDefaultPCI(&pci);
    ASSERT_TRUE(twSetChartPCI(&pci, plain.Header()));
    EXPECT_TRUE(IsPhotoCommandEnabled(kIdmPhotoRedo, plain.Header())) << "a stored record is enough";
}

// ---- picture information and placing --------------------------------------------------------------

TEST_F(PhotoChart, PictureInformation) {
    TestChart c = MakeChart(30, 20, 0);
    const std::string photo = Picture("info.pic", 90, 60);
    ASSERT_TRUE(ImportSrc(nullptr, c.Header(), kImportFromFile, photo));
    // Half-cell edges and a place beyond the chart's top left.
    ASSERT_TRUE(SetImportPosRect(c.Header(), 1, BORD{-3, 5, 41, 24}));
    PictureInfo info;
    // Only picture 1 exists, so numbers 0 and 2 fail.
    EXPECT_FALSE(GetPictureInfo(c.Header(), 2, &info));
    EXPECT_FALSE(GetPictureInfo(c.Header(), 0, &info));
    ASSERT_TRUE(GetPictureInfo(c.Header(), 1, &info));
    EXPECT_EQ(info.path, photo);
    EXPECT_EQ(info.width, 90);
    EXPECT_EQ(info.height, 60);
    EXPECT_EQ(info.bits, 24);
    EXPECT_EQ(info.dataSize, 5u) << "the file's size";
    // No resolution: 75 dots per inch, so 90 pixels are 90 × 25.404 / 75 mm.
    EXPECT_NEAR(info.widthMm, 30.4848, 1e-4);
    EXPECT_EQ(info.firstColumn, -1) << "backstitch -3 lies in column -2, the user's -1";
    EXPECT_EQ(info.lastColumn, 21);
    EXPECT_EQ(info.firstRow, 3);
    EXPECT_EQ(info.lastRow, 12);

    // Eight rows: file, source, pixel size, millimetre size (60 pixels give 20.3 mm), bits, bytes,
    // file time and the cells covered.
    const std::vector<PictureInfoRow> rows = PictureInfoRows(info);
    ASSERT_EQ(rows.size(), 8u);
    EXPECT_EQ(rows[0].label, IDS_PHOTO_INFO_FILE);
    EXPECT_EQ(rows[0].text, photo);
    EXPECT_EQ(rows[1].text, twLoadStringNum(IDS_PHOTO_SOURCE_FILE));
    EXPECT_EQ(rows[2].text, "90 x 60 pixels");
    EXPECT_EQ(rows[3].text, "30.5 x 20.3 mm");
    EXPECT_EQ(rows[4].text, "24 bits per pixel");
    EXPECT_EQ(rows[5].text, "5 bytes");
    EXPECT_EQ(rows[6].text, DosDateTimeText(info.dateTime));
    EXPECT_EQ(rows[7].text, "columns -1 to 21, rows 3 to 12");

    // A clipboard picture with no file and no loaded bitmap drops the millimetre row.
    info.path.clear();
    info.source = kImportFromClipboard;
    info.hasPicture = false;
    const std::vector<PictureInfoRow> lost = PictureInfoRows(info);
    ASSERT_EQ(lost.size(), 7u) << "no printed size without the picture";
    EXPECT_EQ(lost[0].text, twLoadStringNum(IDS_PHOTO_INFO_NOT_SAVED));
    EXPECT_EQ(lost[1].text, twLoadStringNum(IDS_PHOTO_SOURCE_CLIPBOARD));
    EXPECT_EQ(lost[2].text, twLoadStringNum(IDS_PHOTO_INFO_NO_PICTURE));
}

TEST_F(PhotoChart, DosDates) {
    // 2024-05-01 13:45:30.
    const std::uint32_t date = (44u << 9) | (5u << 5) | 1u, time = (13u << 11) | (45u << 5) | 15u;
    EXPECT_EQ(DosDateTimeText(date << 16 | time), "2024-05-01 13:45");
    // Impossible fields give empty text rather than a wrong date; all ones fails on month 15.
    EXPECT_EQ(DosDateTimeText(0), "") << "no month 0";
    EXPECT_EQ(DosDateTimeText(((44u << 9) | (13u << 5) | 1u) << 16), "") << "no month 13";
    EXPECT_EQ(DosDateTimeText(date << 16 | (24u << 11)), "") << "no hour 24";
    EXPECT_EQ(DosDateTimeText(0xFFFFFFFFu), "");
}

TEST_F(PhotoChart, TrueSizeStartsFromThePrintedSize) {
    // Rectangles are in half cells, hence the factor of 2 below.
    TestChart c = MakeChart(100, 50, 0);
    BORD r;
    EXPECT_FALSE(TrueSizeImportRect(c.Header(), 1, &r)) << "no picture";
    ASSERT_TRUE(ImportSrc(nullptr, c.Header(), kImportFromFile, Picture("t.pic", 150, 75)));
    // 150 pixels at 75 dots per inch are 2 inches: 28 stitches of 14-count material.
    c->fCountX = c->fCountY = static_cast<float>(14 * 100 / 25.404);
    // Centred on the 100 × 50 chart, left is (100 - 28) / 2 = 36 and top is (50 - 14) / 2 = 18,
    // since the 75-pixel height is 1 inch, or 14 stitches.
    ASSERT_TRUE(TrueSizeImportRect(c.Header(), 1, &r));
    EXPECT_EQ(r.left, 2 * 36);
    EXPECT_EQ(r.right, 2 * (36 + 28));
    EXPECT_EQ(r.top, 2 * 18);
    EXPECT_EQ(r.bottom, 2 * (18 + 14));

    // A count that is no number falls back to 14 to the inch; an absurd one stays within bounds.
    c->fCountX = std::nanf("");
    c->fCountY = 1e30f;
    // NaN across gives 28 stitches, as at 14 to the inch. The huge count down is cut to 1000 per
    // 100 mm, so 1 inch is 254 stitches and the top is (50 - 254) / 2 = -102.
    ASSERT_TRUE(TrueSizeImportRect(c.Header(), 1, &r));
    EXPECT_EQ(r.right - r.left, 2 * 28);
    EXPECT_EQ(r.bottom - r.top, 2 * 254) << "1000 stitches per 100 mm at most";
    EXPECT_EQ(r.top, 2 * -102) << "centred, reaching beyond the chart";

    // A long picture (12 inches at an unknown resolution) on the finest count reaches far beyond
    // the chart on both sides.
    c->fCountX = c->fCountY = 1000.0f;
    ASSERT_TRUE(ImportSrc(nullptr, c.Header(), kImportFromFile, Picture("long.pic", 3000, 2)));
    // The new picture is the last import. Its width comes to 3048 cells, and centring puts the
    // left at (100 - 3048) / 2 = -1474, while the 2-pixel height stays 2 cells.
    ASSERT_TRUE(TrueSizeImportRect(c.Header(), c->nImports, &r));
    EXPECT_EQ(r.right - r.left, 2 * 3048);
    EXPECT_EQ(r.left, 2 * -1474);
    EXPECT_EQ(r.bottom - r.top, 2 * 2);
}

} // namespace
