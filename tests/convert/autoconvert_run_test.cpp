// Whole conversions of pictures built in memory: results, messages, what the chart holds after a
// success and that it is untouched after anything else.
#include <algorithm>
#include <set>

#include "convert/colour.h"
#include "platform/messages.h"
#include "platform/string_ids.h"
#include "threads/thread_lib.h"

#include "autoconvert_test_util.h"

namespace {

// Cancels the first report at or beyond a bar value.
class CancelFromHost : public ScriptedUiHost {
public:
    // Sets the bar value from which reports are refused; any earlier report lets the conversion go
    // on.
    explicit CancelFromHost(int value) : value_(value) {}
    // Records the report through the base host first, so the cancelling value is still the last
    // entry of progress, which the cancel test checks. It returns false once percent reaches
    // value_, and the conversion takes that as Cancel.
    bool ProgressReport(int percent, const std::string& text) override {
        ScriptedUiHost::ProgressReport(percent, text);
        return percent < value_;
    }

private:
    int value_;
};

// Clears bPhotoconverted before each test, so a test can tell whether its own conversion set the
// flag.
class Run : public ConvertTest {
protected:
    void SetUp() override {
        ConvertTest::SetUp();
        bPhotoconverted = false;
    }
    // Looks up the library thread that the conversion should pick for a colour, using the same
    // thread type 1 and brand 2 that PlainPci selects. It trims CatNo at its first NUL, or at 8
    // characters, to match CatNoOf.
    static std::string NearestDmc(COLORREF c) {
        LIBTHREAD t{};
        t.crColor = c;
        EXPECT_GE(twMatchThreadToLib(1, 2, &t), 0);
        return std::string(t.CatNo, strnlen(t.CatNo, 8));
    }
    // Counts the cells that hold v, reading through Cell. Passing 0 counts the empty cells.
    static int CountCells(const TWCHEADER* h, std::uint16_t v) {
        int n = 0;
        for (int x = 0; x < h->wWidth; ++x)
            for (int y = 0; y < h->wHeight; ++y) n += Cell(h, x, y) == v;
        return n;
    }
};

} // namespace

// A 6 × 4 picture of one colour must give a key of exactly one thread, the library's nearest,
// placed in all 24 cells.
TEST_F(Run, FlatColourPictureGivesOneThreadEverywhere) {
    const COLORREF colour = RGB(200, 30, 40);
    TestChart c = PhotoChart(6, 4, 0, [&](int, int) { return colour; });
    PCI pci = PlainPci();
    pci.dwDeleteImport = 1;
    // Starts from a thread type other than the one asked for, so the later check proves the
    // conversion wrote it.
    c->cThreadType = 9;
    ASSERT_EQ(AutoConvert(nullptr, c.Header(), pci), kAcDone);
    const std::vector<KEYENTRY> key = Key(c.Header());
    ASSERT_EQ(key.size(), 1u);
    EXPECT_EQ(CatNoOf(key[0]), NearestDmc(colour));
    EXPECT_EQ(+key[0].wSym, 20001);
    EXPECT_EQ(+key[0].cStitchStyle, 1);
    EXPECT_EQ(CountCells(c.Header(), 1), 24);
    EXPECT_EQ(+c->nImports, 0) << "dwDeleteImport drops the picture";
    EXPECT_EQ(+c->cThreadType, 1);
    EXPECT_TRUE(bPhotoconverted);
    EXPECT_TRUE(ui.boxes.empty());
    // The bar: reset, then each stage's start, ending at the transfer's milestone.
    ASSERT_FALSE(ui.progress.empty());
    EXPECT_EQ(ui.progress.front(), 0);
    EXPECT_EQ(ui.progress.back(), 95);
    EXPECT_TRUE(std::is_sorted(ui.progress.begin(), ui.progress.end()));
    // Each stage's starting value must appear somewhere in the reports. Together with the sorted
    // check, this shows the bar never moves backwards.
    for (int milestone : {5, 10, 25, 66, 70, 75, 90, 91})
        EXPECT_NE(std::find(ui.progress.begin(), ui.progress.end(), milestone), ui.progress.end())
            << milestone;
    EXPECT_FALSE(IsAbortProcOpen());
}

// The chart already holds one key entry, and two of its cells hold it. The photo colour becomes
// entry 2 in the other 6 × 4 − 2 = 22 cells, and the two stitched cells keep entry 1.
TEST_F(Run, ExistingStitchesStayAndAreNeverCounted) {
    TestChart c = PhotoChart(6, 4, 1, [](int, int) { return RGB(10, 10, 200); });
    c.SetCell(0, 0, 1);
    c.SetCell(5, 3, 1);
    ASSERT_EQ(AutoConvert(nullptr, c.Header(), PlainPci()), kAcDone);
    EXPECT_EQ(+c->nKey, 2);
    EXPECT_EQ(c.Cell(0, 0), 1);
    EXPECT_EQ(c.Cell(5, 3), 1);
    EXPECT_EQ(CountCells(c.Header(), 2), 22);
    EXPECT_EQ(+c->nImports, 1) << "kept when dwDeleteImport is 0";
}

// The red square spans cells 2 to 5 each way, 16 cells. The empty cells are the 48 white cells
// around it plus the exact-white cell inside it, 49 in all. The near-white cell differs in one
// channel by one step and still gets a thread.
TEST_F(Run, BackgroundFromTheCornerPixelRemovesEveryCellOfThatExactColour) {
    // White around a red square with a white hole and a near-white cell in it.
    auto pixel = [](int x, int y) -> COLORREF {
        if (x == 3 && y == 3) return RGB(255, 255, 255);
        if (x == 4 && y == 3) return RGB(254, 255, 255);
        return x >= 2 && x < 6 && y >= 2 && y < 6 ? RGB(200, 0, 0) : RGB(255, 255, 255);
    };
    TestChart c = PhotoChart(8, 8, 0, pixel);
    PCI pci = PlainPci();
    pci.wRemoveBackground = 1;
    pci.wBackgroundSource = 1;
    pci.crBackground = RGB(0, 0, 0); // not used with source 1
    ASSERT_EQ(AutoConvert(nullptr, c.Header(), pci), kAcDone);
    EXPECT_EQ(c.Cell(0, 0), 0);
    EXPECT_EQ(c.Cell(3, 3), 0) << "no tolerance: the inner white goes too";
    EXPECT_NE(c.Cell(4, 3), 0) << "one step from white stays";
    EXPECT_EQ(CountCells(c.Header(), 0), 64 - 16 + 1);
    // A chosen colour instead of the corner: black background on a black and grey picture.
    TestChart d = PhotoChart(4, 1, 0, [](int x, int) { return x < 2 ? RGB(0, 0, 0) : RGB(128, 128, 128); });
    pci = PlainPci();
    amqSetDesignBackground(&pci, 2);
    ASSERT_EQ(AutoConvert(nullptr, d.Header(), pci), kAcDone);
    EXPECT_EQ(d.Cell(0, 0), 0);
    EXPECT_EQ(d.Cell(1, 0), 0);
    EXPECT_EQ(d.Cell(2, 0), 1);
}

// A thread type with no range leaves nothing to convert with. The result is one warning box, no
// progress window and an unchanged chart.
TEST_F(Run, NoThreadsOrOneThreadIsRefusedWithAWarning) {
    TestChart c = PhotoChart(4, 4, 0, [](int, int) { return RGB(1, 2, 3); });
    const ChartState before = ChartState::Of(c.Header());
    PCI pci = PlainPci();
    pci.wThreadType = 99; // no such range
    EXPECT_EQ(AutoConvert(nullptr, c.Header(), pci), kAcTooFewThreads);
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].text, twLoadStringNum(IDS_TOO_FEW_THREADS));
    EXPECT_EQ(ui.boxes[0].flags & MB_ICONMASK, MB_ICONWARNING);
    EXPECT_TRUE(ChartState::Of(c.Header()) == before);
    EXPECT_TRUE(ui.progress.empty()) << "no progress window for a refused conversion";
    // The chart's own key of one thread, wanting one colour.
    TestChart one = PhotoChart(4, 4, 1, [](int, int) { return RGB(1, 2, 3); });
    pci = PlainPci();
    pci.wPalChoice = 1;
    pci.wColors = 1;
    EXPECT_EQ(AutoConvert(nullptr, one.Header(), pci), kAcTooFewThreads);
    EXPECT_EQ(ui.boxes.size(), 2u);
    EXPECT_EQ(+one->nKey, 1);
    EXPECT_FALSE(bPhotoconverted);
}

// Five threads bring an OK/Cancel question. With no answer queued, the call returns kAcCancelled
// and leaves the chart as it was. After OK is queued, the same call succeeds, keeps five entries
// and fills every cell.
TEST_F(Run, FiveThreadsAskSixDoNot) {
    auto pixel = [](int x, int) { return RGB(x * 40, 100, 255 - x * 40); };
    PCI pci = PlainPci();
    pci.wPalChoice = 1;
    pci.wColors = 5;
    TestChart five = PhotoChart(6, 2, 5, pixel);
    const ChartState before = ChartState::Of(five.Header());
    EXPECT_EQ(AutoConvert(nullptr, five.Header(), pci), kAcCancelled) << "Cancel is the safe answer";
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].text, twLoadStringNum(IDS_FEW_THREADS));
    EXPECT_EQ(ui.boxes[0].flags & MB_TYPEMASK, MB_OKCANCEL);
    EXPECT_TRUE(ChartState::Of(five.Header()) == before);
    ui.answers.push_back(IDOK);
    ASSERT_EQ(AutoConvert(nullptr, five.Header(), pci), kAcDone);
    EXPECT_EQ(+five->nKey, 5) << "the fixed entries came back once each";
    EXPECT_EQ(CountCells(five.Header(), 0), 0);

    // Six threads pass without any question.
    pci.wColors = 6;
    TestChart six = PhotoChart(6, 2, 6, pixel);
    ui.boxes.clear();
    ASSERT_EQ(AutoConvert(nullptr, six.Header(), pci), kAcDone);
    EXPECT_TRUE(ui.boxes.empty());
}

// The key already holds six colours, which is more than the two wanted. Every entry survives in
// order with its symbol, because entries taken from the chart's key are fixed, and each picture
// column pair goes to its red, green or blue entry.
TEST_F(Run, FixedEntriesAloneWhenTheKeyHoldsEnoughColours) {
    TestChart c = PhotoChart(6, 3, 6, [](int x, int) {
        const COLORREF cols[] = {RGB(250, 0, 0), RGB(0, 250, 0), RGB(0, 0, 250)};
        return cols[x / 2];
    });
    const COLORREF keyColours[] = {RGB(255, 0, 0),   RGB(0, 255, 0),   RGB(0, 0, 255),
                                   RGB(255, 255, 0), RGB(0, 255, 255), RGB(255, 0, 255)};
    {
        GlobalLockGuard<KEYENTRY> key(c->hKey);
        for (int i = 0; i < 6; ++i) key[std::size_t(i)].crColor = keyColours[i];
    }
    const std::vector<KEYENTRY> before = Key(c.Header());
    PCI pci = PlainPci();
    pci.wPalChoice = 1;
    pci.wColors = 2; // fewer than the key: the fixed entries are never removed
    ASSERT_EQ(AutoConvert(nullptr, c.Header(), pci), kAcDone);
    const std::vector<KEYENTRY> after = Key(c.Header());
    ASSERT_EQ(after.size(), 6u);
    for (std::size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(CatNoOf(after[i]), CatNoOf(before[i]));
        EXPECT_EQ(+after[i].wSym, +before[i].wSym);
    }
    EXPECT_EQ(c.Cell(0, 0), 1);
    EXPECT_EQ(c.Cell(3, 1), 2);
    EXPECT_EQ(c.Cell(5, 2), 3);
}

// Cancelling at bar value 80, during the stage that runs from 75 to 90, must undo everything. That
// includes the hand-set cell, the import that dwDeleteImport would drop, and the photo flag.
TEST_F(Run, CancelInTheSecondPassChangesNothing) {
    TestChart c = PhotoChart(12, 20, 2, [](int x, int y) { return RGB(x * 20, y * 12, 90); });
    c.SetCell(3, 3, 2);
    const ChartState before = ChartState::Of(c.Header());
    CancelFromHost host(80); // inside the stage from 75 to 90
    SetUiHost(&host);
    PCI pci = PlainPci();
    pci.dwDeleteImport = 1;
    pci.wCullSingles = 1;
    const int result = AutoConvert(nullptr, c.Header(), pci);
    // Puts the fixture's host back before the checks, so the rest of the test and TearDown report
    // to ui again.
    SetUiHost(&ui);
    EXPECT_EQ(result, kAcCancelled);
    EXPECT_EQ(host.progress.back(), 80) << "cancelled inside the second pass";
    EXPECT_TRUE(ChartState::Of(c.Header()) == before);
    EXPECT_FALSE(bPhotoconverted);
    EXPECT_FALSE(IsAbortProcOpen());
}

// The colour mode set here must limit the key to threads from the grey range loaded below (brand
// 2, type 1, tone 2). Dithering is on as well.
TEST_F(Run, GreyToneUsesOnlyTheGreyRange) {
    TestChart c = PhotoChart(16, 16, 0, [](int x, int y) { return RGB(x * 16, y * 16, (x + y) * 8); });
    PCI pci = PlainPci();
    amqSetColorMode(&pci, 1001, 0, 0);
    pci.wDither = 50;
    ASSERT_EQ(AutoConvert(nullptr, c.Header(), pci), kAcDone);
    HGLOBAL grey = twLoadThreadRangeTone(2, 1, 2);
    ASSERT_NE(grey, 0u);
    std::set<std::string> greys;
    // Range entries are numbered from 1 up to and including the count.
    for (int i = 1; i <= CountThreadResourceEntries(grey); ++i) {
        char cat[8];
        GetThreadResourceEntryCatNo(grey, i, cat);
        greys.insert(std::string(cat, strnlen(cat, 8)));
    }
    GlobalFree(grey);
    const std::vector<KEYENTRY> key = Key(c.Header());
    ASSERT_GE(key.size(), 2u);
    for (const KEYENTRY& e : key) EXPECT_TRUE(greys.count(CatNoOf(e))) << CatNoOf(e);
    EXPECT_EQ(CountCells(c.Header(), 0), 0);
}

// 10 skin cells and 390 cells shared equally by three blues, 130 each, with room for 3 colours.
// When flesh tones are favoured, skin counts 10 × 10 = 100 and each blue counts 130 / 2 = 65. A
// blue is then the smallest and goes, so skin stays. Without favouring, skin at 10 is the smallest
// and goes.
TEST_F(Run, FleshTonesSurviveTheReduction) {
    // Three blues of 130 cells each and a patch of 10 skin cells.
    auto pixel = [](int x, int y) -> COLORREF {
        if (x < 2 && y < 5) return RGB(230, 180, 150);
        const int i = (y * 20 + x) % 3;
        return i == 0 ? RGB(0, 0, 140) : i == 1 ? RGB(70, 90, 220) : RGB(150, 180, 250);
    };
    for (int flesh : {0, 1}) {
        TestChart c = PhotoChart(20, 20, 0, pixel);
        PCI pci = PlainPci();
        pci.wColors = 3;
        pci.wFleshColor = std::uint16_t(flesh);
        ASSERT_EQ(AutoConvert(nullptr, c.Header(), pci), kAcDone);
        const std::vector<KEYENTRY> key = Key(c.Header());
        EXPECT_EQ(key.size(), 3u);
        const bool hasSkin =
            std::any_of(key.begin(), key.end(), [](const KEYENTRY& e) { return IsFleshTone(1, e.crColor); });
        EXPECT_EQ(hasSkin, flesh == 1) << "flesh " << flesh;
    }
}

// The 80 × 60 picture covers the 40 × 30 chart at two pixels per cell each way. The key must end
// with between 2 and 10 entries, wColors being 10, and no cell may be left empty.
TEST_F(Run, DefaultSettingsOnAGradientStayWithinTheColoursWanted) {
    TestChart c = PhotoChart(40, 30, 0, [](int, int) { return 0u; });
    twDeleteImport(c.Header(), 0);
    AttachPicture(c.Header(), 80, 60, [](int x, int y) { return RGB(x * 3, y * 4, 255 - x * 3); });
    PCI pci;
    twGetDefaultPCI(&pci);
    pci.wPalChoice = 0;
    pci.wColors = 10;
    pci.wCullSingles = 1;
    ASSERT_EQ(AutoConvert(nullptr, c.Header(), pci), kAcDone);
    EXPECT_GE(+c->nKey, 2);
    EXPECT_LE(+c->nKey, 10);
    EXPECT_EQ(CountCells(c.Header(), 0), 0);
    // Every cell must name an existing entry, numbered 1 to nKey.
    for (int x = 0; x < 40; ++x)
        for (int y = 0; y < 30; ++y) EXPECT_LE(Cell(c.Header(), x, y), c->nKey);
}

TEST_F(Run, TinyAndEmptyPictures) {
    TestChart one = PhotoChart(1, 1, 0, [](int, int) { return RGB(9, 99, 199); });
    ASSERT_EQ(AutoConvert(nullptr, one.Header(), PlainPci()), kAcDone);
    EXPECT_EQ(one.Cell(0, 0), 1);
    // One pixel stretched over a chart.
    TestChart wide = MakeChart(5, 3, 0);
    AttachPicture(wide.Header(), 1, 1, [](int, int) { return RGB(9, 99, 199); });
    ASSERT_EQ(AutoConvert(nullptr, wide.Header(), PlainPci()), kAcDone);
    EXPECT_EQ(CountCells(wide.Header(), 1), 15);
    // A picture shown outside the chart covers no cell: nothing to add.
    TestChart off = PhotoChart(4, 4, 0, [](int, int) { return RGB(1, 1, 1); });
    // Moves the view of import 1 outside the chart. The conversion still reports success but adds
    // no key entry and leaves all 16 cells empty.
    ASSERT_TRUE(SetImportViewRect(off.Header(), 1, BORD{20, 20, 30, 30}));
    ASSERT_EQ(AutoConvert(nullptr, off.Header(), PlainPci()), kAcDone);
    EXPECT_EQ(+off->nKey, 0);
    EXPECT_EQ(CountCells(off.Header(), 0), 16);
}

// Import 2 does not exist, and neither does 0 (imports are numbered from 1). Both are refused with
// kAcNoMemory, no box and no key entry.
TEST_F(Run, MissingImportIsRefusedQuietly) {
    TestChart c = PhotoChart(4, 4, 0, [](int, int) { return RGB(1, 1, 1); });
    PCI pci = PlainPci();
    pci.wImport = 2;
    EXPECT_EQ(AutoConvert(nullptr, c.Header(), pci), kAcNoMemory);
    pci.wImport = 0;
    EXPECT_EQ(AutoConvert(nullptr, c.Header(), pci), kAcNoMemory);
    EXPECT_EQ(+c->nKey, 0);
    EXPECT_TRUE(ui.boxes.empty());
}

// Makes allocation n fail, counting from 0, and raises n until a run finishes, at most 400 runs.
// Every run that fails must return one of the refusal results and leave the chart exactly as it
// was.
TEST_F(Run, EveryFailedAllocationLeavesTheChartAsItWas) {
    bool finished = false;
    long failures = 0;
    for (long n = 0; n < 400 && !finished; ++n) {
        TestChart c = PhotoChart(5, 4, 2, [](int x, int y) { return RGB(x * 50, y * 60, 128); });
        c.SetCell(1, 1, 2);
        const ChartState before = ChartState::Of(c.Header());
        PCI pci = PlainPci();
        pci.wDither = 50;
        pci.wFleshColor = 1;
        pci.wFleshDither = 50;
        pci.wCullSingles = 1;
        GlobalFailAfter(n);
        const int result = AutoConvert(nullptr, c.Header(), pci);
        // Turns the failures off before any check, so ChartState and the chart helpers can
        // allocate.
        GlobalFailAfter(-1);
        if (result == kAcDone) {
            finished = true;
            // The two entries the chart started with, plus at least one new one.
            EXPECT_GT(+c->nKey, 2);
        } else {
            ++failures;
            EXPECT_TRUE(result == kAcNoMemory || result == kAcCancelled || result == kAcTooFewThreads)
                << result;
            EXPECT_TRUE(ChartState::Of(c.Header()) == before) << "failure at allocation " << n;
        }
        EXPECT_FALSE(IsAbortProcOpen());
    }
    EXPECT_TRUE(finished);
    // At least five distinct allocation points must have been hit before the first full run.
    EXPECT_GE(failures, 5) << "the range, the cell map, the samples, the error buffers and the key";
}
