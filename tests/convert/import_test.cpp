/*
 * Tests the picture-import layer of a chart: attaching pictures to a chart header, mapping chart
 * cells onto picture pixels, sampling cell colours, resizing placements, and deleting, locking and
 * reloading imports. Pictures come either from Picture and Attach, which build 24-bit bitmaps in
 * memory and hand them to AddImport, or through ImportSrc and Import with a fake picture-library
 * backend installed by TWL_SetBackend. Before each test the ImportTest fixture loads the string
 * resources. In TearDown it restores the backend, the import hooks and the global size mode, so
 * state set by one test does not reach the next. User interaction is scripted: ui.answers and
 * ui.files feed replies in order, ui.boxes records each message box, and Shown matches those boxes
 * against string resources.
 */
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "chart/document.h"
#include "chart/imports.h"
#include "convert/imagelib.h"
#include "convert/import.h"
#include "platform/messages.h"
#include "resources/library.h"
#include "support/chart_builder.h"
#include "support/test_support.h"

namespace {

// A non-null window handle. Passing it lets the code under test ask questions, which are answered
// from ui.answers; the nullptr call in LargePictureIsReducedOnYes shows that without a window no
// box is shown.
HWND const kWindow = reinterpret_cast<HWND>(1);

using Pixels = std::function<COLORREF(int x, int y)>;

// Builds a w × h 24-bit picture and paints each pixel from the callback. TWL_PutPixelColor takes
// the row before the column, so y is passed first. EXPECT_EQ is used instead of ASSERT_EQ because
// gtest's fatal assertions need a void function.
BITMAPHANDLE Picture(int w, int h, const Pixels& pixel) {
    BITMAPHANDLE bmp;
    EXPECT_EQ(TWL_CreateBitmap(&bmp, w, h, 24), kPicOk);
    if (!pixel) return bmp; // black
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) TWL_PutPixelColor(&bmp, y, x, pixel(x, y));
    return bmp;
}

// Adds a w × h picture placed at `pos` (view the same unless given).
void Attach(TWCHEADER* h, int w, int ht, const Pixels& pixel, BORD pos, const BORD* view = nullptr) {
    // Ownership of the bitmap passes to the chart through AddImport; the EXPECT below checks that
    // the local handle was emptied.
    BITMAPHANDLE bmp = Picture(w, ht, pixel);
    IMPORTLINK link;
    FillDefaultImportStruct(&link);
    // Attached pictures are marked as clipboard imports, so they carry no file path.
    link.wSource = kImportFromClipboard;
    const BORD v = view ? *view : pos;
    // rcPos and rcView are raw int32 arrays, so each rectangle is copied in left, top, right,
    // bottom order.
    const std::int32_t p4[4] = {pos.left, pos.top, pos.right, pos.bottom};
    const std::int32_t v4[4] = {v.left, v.top, v.right, v.bottom};
    std::memcpy(link.rcPos, p4, sizeof p4);
    std::memcpy(link.rcView, v4, sizeof v4);
    ASSERT_TRUE(AddImport(h, &link, &bmp));
    EXPECT_EQ(+bmp.hData, 0u) << "the chart owns the picture now";
}

// Import rectangles use twice the chart's cell resolution, so the whole chart spans 0..2*wWidth by
// 0..2*wHeight; a 20 × 10 chart gives {0,0,40,20}.
BORD Whole(const TWCHEADER* h) {
    return {0, 0, 2 * h->wWidth, 2 * h->wHeight};
}

// Import numbers are 1-based, hence n - 1. The link is copied out so that the lock on hImports is
// released before the caller uses it.
IMPORTLINK Link(const TWCHEADER* h, int n) {
    GlobalLockGuard<const IMPORTLINK> links(h->hImports);
    IMPORTLINK l;
    std::memcpy(&l, &links[n - 1], sizeof l);
    return l;
}

bool Eq(const BORD& a, const BORD& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// Used only in failure messages, to print a rectangle as left,top,right,bottom.
std::string Str(const BORD& b) {
    return std::to_string(b.left) + "," + std::to_string(b.top) + "," + std::to_string(b.right) + "," +
           std::to_string(b.bottom);
}

// A backend standing in for the picture library: files hold "W H" and load as a grey picture;
// the clipboard answers as the test says.
int g_clipReady = kClipboardEmpty;
// Reads two integers as width and height. A missing file maps to kPicErrFileNotFound and
// unparsable text maps to kPicErrFormat. Otherwise it creates a picture of that size with every
// pixel RGB(100, 100, 100), which later tests read back.
int FakeLoad(const char* path, BITMAPHANDLE* bmp) {
    FILE* f = std::fopen(path, "rb");
    if (!f) return kPicErrFileNotFound;
    int w = 0, h = 0;
    int got = std::fscanf(f, "%d %d", &w, &h);
    std::fclose(f);
    if (got != 2) return kPicErrFormat;
    int rc = TWL_CreateBitmap(bmp, w, h, 24);
    if (rc != kPicOk) return rc;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) TWL_PutPixelColor(bmp, y, x, RGB(100, 100, 100));
    return kPicOk;
}
// Writes the picture's "W H" text into a new global block sized exactly to the text, with no
// terminator. The flags and the remaining argument are ignored. A 4 × 2 clipboard picture
// therefore saves as the 3-byte file "4 2".
int FakeSave(HGLOBAL* out, const BITMAPHANDLE* bmp, std::int32_t, int) {
    std::string text = std::to_string(bmp->Width) + " " + std::to_string(bmp->Height);
    *out = GlobalAlloc(GHND, text.size());
    GlobalLockGuard<char> p(*out);
    std::memcpy(p.get(), text.data(), text.size());
    return kPicOk;
}
// Tests set g_clipReady to steer the clipboard branch of ImportSrc; SetUp resets it to empty.
int FakeClipReady() {
    return g_clipReady;
}
// Every clipboard copy yields a 4 × 2 picture, whatever g_clipReady says.
int FakeClipCopy(BITMAPHANDLE* bmp) {
    return TWL_CreateBitmap(bmp, 4, 2, 24);
}
// Only the load, save and two clipboard slots are filled. The last two slots, used by kScanner for
// scanner presence and scanning, stay null here.
const TwlBackend kFake = {FakeLoad,     nullptr, FakeSave, FakeClipReady,
                          FakeClipCopy, nullptr, nullptr,  nullptr};

class ImportTest : public MqTest {
protected:
    // A member, so it exists for the whole fixture, around the unsetenv in SetUp.
    EnvGuard dataGuard{"MARQUETRINE_DATA"};
    void SetUp() override {
        MqTest::SetUp();
        ::unsetenv("MARQUETRINE_DATA");
        // String resources must be loaded before twLoadStringNum can give Shown anything to
        // compare against.
        ASSERT_TRUE(TW_LoadLanguageLibraries(1));
        g_clipReady = kClipboardEmpty;
    }
    // wImportSizeMode is a global that Import changes (ImportCommandAsksForSourceAndPlacing leaves
    // it at kImportStretch). It is put back to kImportFit before the libraries are freed.
    void TearDown() override {
        TWL_SetBackend(nullptr);
        SetImportHooks({});
        wImportSizeMode = kImportFit;
        TW_FreeLibraries();
        MqTest::TearDown();
    }
    // Matches by prefix, so a box whose text has a file name appended after the resource string
    // (as in ReplacingKeepsTheOldPictureUntilTheNewOneIsIn) still counts.
    bool Shown(unsigned id) const {
        const std::string text = twLoadStringNum(id);
        for (const auto& b : ui.boxes)
            if (b.text.compare(0, text.size(), text) == 0) return true;
        return false;
    }
};

TEST_F(ImportTest, NewLinkIsZeroButItsSize) {
    IMPORTLINK link;
    // Filling with 0xAB first means any byte FillDefaultImportStruct leaves untouched would show
    // as non-zero.
    std::memset(&link, 0xAB, sizeof link);
    FillDefaultImportStruct(&link);
    EXPECT_EQ(+link.wSize, 335);
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(&link);
    // Starts at byte 2 because wSize occupies the first two bytes and is the only field set to a
    // non-zero value.
    for (std::size_t i = 2; i < sizeof link; ++i) ASSERT_EQ(bytes[i], 0) << "byte " << i;
}

TEST_F(ImportTest, OnePixelCellsAgreeInEverySampling) {
    // A 4 × 3 chart with a 4 × 3 picture over all of it, so each cell maps to exactly one pixel.
    TestChart c = MakeChart(4, 3, 2);
    Attach(
        c.Header(), 4, 3, [](int x, int y) { return RGB(x * 60, y * 70, 5); }, Whole(c.Header()));
    ImportDC dc = GetImportDC(c.Header(), 1);
    ASSERT_TRUE(dc);
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 4; ++x) {
            const COLORREF want = RGB(x * 60, y * 70, 5);
            // Each check runs once with a prepared context and once with nullptr, where the call
            // must fetch the picture itself. Import number 0 is mixed with 1; with one import both
            // give the same picture.
            for (const ImportDC* d :
                 {static_cast<const ImportDC*>(&dc), static_cast<const ImportDC*>(nullptr)}) {
                EXPECT_EQ(GetCellImportAliasColor(c.Header(), d, 1, x, y), want);
                EXPECT_EQ(GetCellImportMeanColor(c.Header(), d, 1, x, y), want);
                EXPECT_EQ(GetCellImportMedianColor(c.Header(), d, 0, x, y), want);
                EXPECT_EQ(GetCellImportColor(c.Header(), d, 0, x, y, kSampleMean), want);
                EXPECT_EQ(GetCellImportColor(c.Header(), d, 0, x, y, kSampleMajority), want);
                // The exact pixel spreads the centres over 0..W-1, so it lags behind here.
                const int ex = (2 * x + 1) * 3 / 8, ey = (2 * y + 1) * 2 / 6;
                // For x = 0..3 this gives ex = 0, 1, 1, 2; for y = 0..2 it gives ey = 0, 1, 1.
                // Cell 3 therefore reads pixel 2.
                EXPECT_EQ(GetCellImportColor(c.Header(), d, 1, x, y, kSampleExact), RGB(ex * 60, ey * 70, 5));
            }
        }
    }
}

TEST_F(ImportTest, MajorityOfATwoByTwoCellIsTheFirstPixelsColour) {
    const COLORREF W = RGB(255, 255, 255), B = RGB(0, 0, 0);
    for (COLORREF first : {W, B}) {
        // Runs twice with the colours swapped, so the winner follows pixel order and not the
        // colour value.
        TestChart c = MakeChart(1, 1, 1);
        const COLORREF other = first == W ? B : W;
        // Column order: (0,0) first, (0,1), (1,0), (1,1); two of each.
        Attach(
            c.Header(), 2, 2, [&](int x, int y) { return (x == y) ? first : other; }, Whole(c.Header()));
        BORD b;
        // The one cell covers the whole 2 × 2 picture, with inclusive corners {0,0,1,1}.
        ASSERT_TRUE(ChartPointToImportBord(c.Header(), 1, 0, 0, &b));
        EXPECT_TRUE(Eq(b, BORD{0, 0, 1, 1})) << Str(b);
        EXPECT_EQ(GetCellImportMedianColor(c.Header(), nullptr, 1, 0, 0), first);
        // (255 + 255 + 0 + 0) / 4 = 127.5 per channel, truncated to 127.
        EXPECT_EQ(GetCellImportMeanColor(c.Header(), nullptr, 1, 0, 0), RGB(127, 127, 127)) << "truncated";
    }
}

TEST_F(ImportTest, ThreeColoursHaveNoMajorityAndGiveTheMean) {
    TestChart c = MakeChart(1, 1, 1);
    const COLORREF px[3] = {RGB(10, 20, 30), RGB(40, 50, 60), RGB(70, 80, 91)};
    Attach(
        c.Header(), 3, 1, [&](int x, int) { return px[x]; }, Whole(c.Header()));
    // There is no majority among three different colours, so the mean is returned: red
    // (10+40+70)/3 = 40, green (20+50+80)/3 = 50, blue 181/3 = 60.
    EXPECT_EQ(GetCellImportMedianColor(c.Header(), nullptr, 1, 0, 0), RGB(40, 50, 60)) << "181 / 3 truncates";
    EXPECT_EQ(GetCellImportMeanColor(c.Header(), nullptr, 1, 0, 0), RGB(40, 50, 60));
    EXPECT_EQ(GetCellImportAliasColor(c.Header(), nullptr, 1, 0, 0), RGB(40, 50, 60)) << "the centre pixel";

    TestChart d = MakeChart(1, 1, 1);
    Attach(
        d.Header(), 3, 1, [&](int x, int) { return x == 0 ? px[0] : px[2]; }, Whole(d.Header()));
    // Pixels px[0], px[2], px[2]: two of three agree, so the median returns px[2] rather than a
    // mean.
    EXPECT_EQ(GetCellImportMedianColor(d.Header(), nullptr, 1, 0, 0), px[2]) << "two of three";
}

TEST_F(ImportTest, OverlappingImportsSampleTheHigherNumbered) {
    // The chart is 6 × 4 cells. Import 1 (red) covers all of it; import 2 (blue) covers cells 3..5
    // across, which is {6,0,12,8} in doubled units.
    TestChart c = MakeChart(6, 4, 1);
    TWCHEADER* h = c.Header();
    Attach(
        h, 6, 4, [](int, int) { return RGB(255, 0, 0); }, Whole(h));
    Attach(
        h, 3, 4, [](int, int) { return RGB(0, 0, 255); }, BORD{6, 0, 12, 8});
    // Where both imports cover a cell, GetImportAtChartPt reports the higher number; 0 means no
    // import.
    EXPECT_EQ(GetImportAtChartPt(h, 2, 1), 1);
    EXPECT_EQ(GetImportAtChartPt(h, 3, 1), 2) << "left edge inclusive";
    EXPECT_EQ(GetImportAtChartPt(h, 6, 1), 0) << "right edge exclusive";
    EXPECT_EQ(GetImportAtChartPt(h, -1, 0), 0);
    EXPECT_EQ(ChartPtInImport(h, 1, 4, 1), 1) << "a given import is tested alone";
    EXPECT_EQ(ChartPtInImport(h, 2, 0, 1), 0);
    // Import 3 does not exist, so the answer is 0 rather than an error.
    EXPECT_EQ(ChartPtInImport(h, 3, 4, 1), 0);
    ImportDC one = GetImportDC(h, 1);
    // The context of import 1 does not make a cell of import 2 read import 1's picture.
    EXPECT_EQ(GetCellImportMeanColor(h, &one, 0, 4, 2), RGB(0, 0, 255));
    EXPECT_EQ(GetCellImportAliasColor(h, &one, 0, 1, 2), RGB(255, 0, 0));
    EXPECT_EQ(GetCellImportColor(h, nullptr, 0, 5, 3, kSampleExact), RGB(0, 0, 255));
    EXPECT_EQ(GetCellImportColor(h, nullptr, 0, 6, 0, kSampleMajority), kNoImportColor)
        << "outside every view";
}

TEST_F(ImportTest, LargePictureIsReducedOnYes) {
    // 2500 × 2000 = 5,000,000 pixels, above the 4,000,000 limit, so the user is asked. The
    // ui.answers entry is consumed by that question.
    BITMAPHANDLE bmp = Picture(2500, 2000, nullptr);
    ui.answers.push_back(IDYES);
    ASSERT_EQ(twAdjustNewImport(kWindow, &bmp), 1);
    EXPECT_TRUE(Shown(IDS_IMPORT_REDUCE));
    EXPECT_EQ(ui.boxes[0].flags & MB_TYPEMASK, MB_YESNOCANCEL);
    // The scale is sqrt(4,000,000 / 5,000,000) ≈ 0.894: 2500 → 2236.07 and 2000 → 1788.85, both
    // truncated. 2236 × 1788 = 3,997,968 stays under the limit.
    EXPECT_EQ(+bmp.Width, 2236);
    EXPECT_EQ(+bmp.Height, 1788);
    TWL_FreeBitmap(&bmp);

    bmp = Picture(2500, 2000, nullptr);
    ui.answers.push_back(IDNO);
    EXPECT_EQ(twAdjustNewImport(kWindow, &bmp), 1);
    EXPECT_EQ(+bmp.Width, 2500) << "No keeps the picture";
    ui.answers.push_back(IDCANCEL);
    // Cancel aborts with 0 and leaves the picture as it was.
    EXPECT_EQ(twAdjustNewImport(kWindow, &bmp), 0);
    ui.boxes.clear();
    EXPECT_EQ(twAdjustNewImport(nullptr, &bmp), 1);
    EXPECT_TRUE(ui.boxes.empty()) << "without a window the answer is Yes";
    EXPECT_EQ(+bmp.Width, 2236);
    TWL_FreeBitmap(&bmp);

    bmp = Picture(2000, 2000, nullptr);
    EXPECT_EQ(twAdjustNewImport(kWindow, &bmp), 1);
    EXPECT_TRUE(ui.boxes.empty()) << "exactly 4,000,000 pixels is not asked about";
    // A bottom-left picture is turned to top-left even when no reduction is needed.
    ASSERT_EQ(TWL_ChangeBitmapViewPerspective(&bmp, kBottomLeft), kPicOk);
    EXPECT_EQ(twAdjustNewImport(kWindow, &bmp), 1);
    EXPECT_EQ(+bmp.ViewPerspective, kTopLeft);
    TWL_FreeBitmap(&bmp);
    // bmp was freed just above, so the call reports kPicErrInvalid instead of touching it.
    EXPECT_EQ(twAdjustNewImport(kWindow, &bmp), kPicErrInvalid);
}

TEST_F(ImportTest, FitStretchFillAndTrueSize) {
    TestChart c = MakeChart(20, 10, 1);
    TWCHEADER* h = c.Header();
    Attach(h, 100, 100, nullptr, Whole(h));
    BORD pos, view;
    // The chart spans {0,0,40,20} and the picture is square. Fit takes the largest square that
    // lies inside, 20 × 20, centred across: {10,0,30,20}. The view is set to the same rectangle.
    ASSERT_TRUE(AdjustImportRect(kWindow, h, 1, kImportFit));
    GetImportPosRect(h, 1, &pos);
    GetImportViewRect(h, 1, &view);
    EXPECT_TRUE(Eq(pos, BORD{10, 0, 30, 20})) << Str(pos);
    EXPECT_TRUE(Eq(view, pos));
    // AdjustImportRect returns true only when a rectangle actually changed.
    EXPECT_FALSE(AdjustImportRect(kWindow, h, 1, kImportFit)) << "nothing changes the second time";

    SetImportPosRect(h, 1, Whole(h));
    SetImportViewRect(h, 1, Whole(h));
    // Fill takes the smallest square that covers 40 × 20, which is 40 × 40, centred down: top 10 -
    // 20 = -10, bottom 30.
    ASSERT_TRUE(AdjustImportRect(kWindow, h, 1, kImportFill));
    GetImportPosRect(h, 1, &pos);
    GetImportViewRect(h, 1, &view);
    EXPECT_TRUE(Eq(pos, BORD{0, -10, 40, 30})) << Str(pos);
    EXPECT_TRUE(Eq(view, Whole(h))) << "the view stays the old rectangle";

    // Stretch replaces the view with the position rectangle left by Fill, {0,-10,40,30}.
    ASSERT_TRUE(AdjustImportRect(kWindow, h, 1, kImportStretch));
    GetImportViewRect(h, 1, &view);
    EXPECT_TRUE(Eq(view, BORD{0, -10, 40, 30}));

    // True size: the view is cut to the picture; beyond the chart the user decides.
    SetImportPosRect(h, 1, BORD{-10, -4, 30, 12});
    SetImportViewRect(h, 1, BORD{0, 0, 40, 20});
    // The view {0,0,40,20} is intersected with the position {-10,-4,30,12}, giving {0,0,30,12}.
    // That lies within the chart, so no question is asked.
    ASSERT_TRUE(AdjustImportRect(kWindow, h, 1, kImportTrueSize));
    GetImportViewRect(h, 1, &view);
    EXPECT_TRUE(Eq(view, BORD{0, 0, 30, 12})) << Str(view);
    EXPECT_TRUE(ui.boxes.empty());

    // This placement reaches past the chart on all four sides, so true size asks the user what to
    // do.
    SetImportPosRect(h, 1, BORD{-10, -4, 50, 30});
    SetImportViewRect(h, 1, BORD{-10, -4, 50, 30});
    ui.answers.push_back(IDNO);
    ASSERT_TRUE(AdjustImportRect(kWindow, h, 1, kImportTrueSize));
    EXPECT_TRUE(Shown(IDS_IMPORT_BEYOND_CHART));
    GetImportViewRect(h, 1, &view);
    EXPECT_TRUE(Eq(view, Whole(h))) << "No clips to the chart: " << Str(view);
    SetImportViewRect(h, 1, BORD{-10, -4, 50, 30});
    ui.answers.push_back(IDYES);
    EXPECT_FALSE(AdjustImportRect(kWindow, h, 1, kImportTrueSize)) << "Yes keeps it: unchanged";

    // 9 is not a size mode and import 2 does not exist; both leave the chart alone and return
    // false.
    EXPECT_FALSE(AdjustImportRect(kWindow, h, 1, 9));
    EXPECT_FALSE(AdjustImportRect(kWindow, h, 2, kImportFit));
}

TEST_F(ImportTest, FitRoundsHalfSizes) {
    TestChart c = MakeChart(10, 10, 1);
    Attach(c.Header(), 3, 2, nullptr, Whole(c.Header()));
    // The chart spans {0,0,20,20}. A 3:2 picture is wider than that square, so the width is used
    // in full and the height is derived from it, as the message below works out.
    ASSERT_TRUE(AdjustImportRect(kWindow, c.Header(), 1, kImportFit));
    BORD pos;
    GetImportPosRect(c.Header(), 1, &pos);
    EXPECT_TRUE(Eq(pos, BORD{0, 3, 20, 17})) << "half height (10 × 2 + 1) / 3 = 7: " << Str(pos);
    // An empty position rectangle cannot be fitted (it would divide by nothing).
    SetImportPosRect(c.Header(), 1, BORD{4, 4, 4, 10});
    // The rectangle {4,4,4,10} has zero width.
    EXPECT_FALSE(AdjustImportRect(kWindow, c.Header(), 1, kImportFit));
}

TEST_F(ImportTest, MappingAtTheChartEdges) {
    TestChart c = MakeChart(4, 4, 1);
    TWCHEADER* h = c.Header();
    Attach(
        h, 8, 8, [](int x, int y) { return RGB(x, y, 0); }, Whole(h));
    int px = -5, py = -5;
    ASSERT_TRUE(ChartPointToImportPoint(h, 1, 0, 0, &px, &py));
    // Cell 0's centre is (2·0 + 1) × 8 / 8 = 1; cell 3 gives 7 × 8 / 8 = 7.
    EXPECT_EQ(px, 1);
    EXPECT_EQ(py, 1);
    ASSERT_TRUE(ChartPointToImportPoint(h, 1, 3, 3, &px, &py));
    EXPECT_EQ(px, 7);
    // Cells 4 and -1 lie outside the 4-cell chart, so both mappings fail.
    EXPECT_FALSE(ChartPointToImportPoint(h, 1, 4, 0, &px, &py));
    EXPECT_FALSE(ChartPointToImportPoint(h, 1, -1, 0, &px, &py));

    int n = 0;
    // Passing n = 0 makes the call find the import under the cell and write its number back.
    // Unlike ChartPointToImportPoint, it spreads centres over 0..W-1.
    ASSERT_TRUE(ChartPtToImportPt(h, &n, 3, 0, &px, &py));
    EXPECT_EQ(n, 1);
    EXPECT_EQ(px, 6) << "7 × 7 / 8";
    EXPECT_EQ(py, 0);
    n = 1;
    EXPECT_FALSE(ChartPtToImportPt(h, &n, 4, 0, &px, &py)) << "a cell beyond the picture is outside";
    // (2·(-1) + 1) × 7 / 8 = -7/8 would truncate to 0 in C++, so a separate bounds check must
    // reject the cell first.
    EXPECT_FALSE(ChartPtToImportPt(h, &n, -1, 0, &px, &py)) << "truncation must not pull it onto pixel 0";
    n = 0;
    EXPECT_FALSE(ChartPtToImportPt(h, &n, 9, 9, &px, &py));

    BORD b;
    ASSERT_TRUE(ChartPointToImportBord(h, 1, 3, 3, &b));
    // Cell 3 covers pixels 6 and 7; the rectangle's right and bottom are inclusive pixel indices.
    EXPECT_TRUE(Eq(b, BORD{6, 6, 7, 7})) << Str(b);
    ASSERT_TRUE(ChartPointToImportBord(h, 1, 5, -2, &b));
    // A point outside the chart is not rejected here. Each edge is clamped into 0..7, so x lands
    // on the last pixel and y on the first.
    EXPECT_TRUE(Eq(b, BORD{7, 0, 7, 0})) << "clipped to the picture: " << Str(b);
    EXPECT_EQ(GetCellImportMeanColor(h, nullptr, 1, 3, 0), RGB(6, 0, 0)) << "(6+7)/2 red, (0+1)/2 green";
}

TEST_F(ImportTest, CellPixelRectangleRoundsAcrossButNotDown) {
    // 5 pixels over 2 cells: across, the right edge comes from a real division (2.5 → 2); down,
    // from an integer one first (10 / 4 = 2 → 1).
    TestChart c = MakeChart(2, 2, 1);
    // 5 × 5 pixels over 2 × 2 cells: cell 1 takes pixels 2 through 4 in both directions, and the
    // last pixel index is 4.
    Attach(c.Header(), 5, 5, nullptr, Whole(c.Header()));
    BORD b;
    ASSERT_TRUE(ChartPointToImportBord(c.Header(), 1, 0, 0, &b));
    EXPECT_TRUE(Eq(b, BORD{0, 0, 2, 1})) << Str(b);
    ASSERT_TRUE(ChartPointToImportBord(c.Header(), 1, 1, 1, &b));
    EXPECT_TRUE(Eq(b, BORD{2, 2, 4, 4})) << Str(b);

    // A picture smaller than the cells: every cell still has a pixel.
    TestChart d = MakeChart(4, 4, 1);
    Attach(
        d.Header(), 2, 2, [](int x, int) { return RGB(x * 200, 0, 0); }, Whole(d.Header()));
    ASSERT_TRUE(ChartPointToImportBord(d.Header(), 1, 1, 0, &b));
    // With 2 pixels over 4 cells, cells 0 and 1 both map to pixel 0, so the rectangle collapses to
    // a single pixel instead of an empty one.
    EXPECT_TRUE(Eq(b, BORD{0, 0, 0, 0})) << Str(b);
    EXPECT_EQ(GetCellImportMeanColor(d.Header(), nullptr, 1, 3, 3), RGB(200, 0, 0));

    BORD clip{-3, 9, 100, -1};
    // Each edge is clamped on its own into 0..width-1 and 0..height-1: -3 → 0, 100 → 4, -1 → 0,
    // and 9 is kept. Left and right are not reordered.
    ClipImportBord(5, 10, &clip);
    EXPECT_TRUE(Eq(clip, BORD{0, 9, 4, 0})) << Str(clip);
}

TEST_F(ImportTest, PixelReadsFailCleanly) {
    TestChart c = MakeChart(2, 2, 1);
    TWCHEADER* h = c.Header();
    Attach(
        h, 2, 2, [](int, int) { return RGB(1, 2, 3); }, Whole(h));
    ImportDC dc = GetImportDC(h, 1);
    // The pixel is read with and without a context. The failures below cover a column past width
    // 2, a negative row, import 0 and a missing import 2.
    EXPECT_EQ(GetImportPixel(h, &dc, 1, 1, 1), RGB(1, 2, 3));
    EXPECT_EQ(GetImportPixel(h, nullptr, 1, 1, 1), RGB(1, 2, 3));
    EXPECT_EQ(GetImportPixel(h, nullptr, 1, 2, 0), kNoImportColor);
    EXPECT_EQ(GetImportPixel(h, &dc, 1, 0, -1), kNoImportColor);
    EXPECT_EQ(GetImportPixel(h, nullptr, 0, 0, 0), kNoImportColor);
    EXPECT_EQ(GetImportPixel(h, nullptr, 2, 0, 0), kNoImportColor);
    EXPECT_FALSE(GetImportDC(h, 0));
    EXPECT_FALSE(GetImportDC(h, 2));
    // None of those failed reads records an error.
    EXPECT_TRUE(MB_ErrorLog().empty());

    // Cell sampling on the missing import 7 does record an error, exactly once, with the code
    // checked below.
    EXPECT_EQ(GetCellImportColor(h, nullptr, 7, 0, 0, kSampleExact), kNoImportColor);
    ASSERT_EQ(MB_ErrorLog().size(), 1u);
    EXPECT_EQ(MB_ErrorLog()[0], 251u);
}

TEST_F(ImportTest, ImportWithoutPicture) {
    TestChart c = MakeChart(2, 2, 1);
    TWCHEADER* h = c.Header();
    Attach(h, 2, 2, nullptr, Whole(h));
    {
        GlobalLockGuard<IMPORTLINK> links(h->hImports);
        // The link keeps its place in the chart but loses its picture.
        FreeImpLink(&links[0]); // as after reading a chart whose picture is gone
    }
    EXPECT_FALSE(GetImportDC(h, 1));
    ASSERT_EQ(MB_ErrorLog().size(), 1u);
    EXPECT_EQ(MB_ErrorLog()[0], 252u);
    for (int m : {kSampleExact, kSampleMean, kSampleMajority})
        EXPECT_EQ(GetCellImportColor(h, nullptr, 0, 1, 1, m), kNoImportColor);
    EXPECT_EQ(GetCellImportAliasColor(h, nullptr, 1, 1, 1), kNoImportColor);
    // Only GetImportDC logged an error; the sampling calls after it returned kNoImportColor
    // without adding more.
    EXPECT_EQ(MB_ErrorLog().size(), 1u) << "cell sampling reports nothing per cell";
    int w = 0, ht = 0;
    EXPECT_FALSE(GetImportPixelSize(h, 1, &w, &ht));
    // Without a picture the aspect ratio falls back to 1.0, and fitting has nothing to measure, so
    // it returns false.
    EXPECT_DOUBLE_EQ(ImportAspectRatio(h, 1), 1.0);
    EXPECT_FALSE(AdjustImportRect(kWindow, h, 1, kImportFit));
}

TEST_F(ImportTest, ContextKeepsThePictureWhenTheImportGoes) {
    TestChart c = MakeChart(2, 2, 1);
    Attach(
        c.Header(), 2, 2, [](int, int) { return RGB(9, 9, 9); }, Whole(c.Header()));
    // Counts global blocks while the import still holds its picture, so the release after the
    // scope can be seen.
    const std::size_t blocks = GlobalLiveBlocks();
    {
        ImportDC dc = GetImportDC(c.Header(), 1);
        EXPECT_EQ(twDeleteImport(c.Header(), 1), 1);
        // The context keeps the picture block alive after twDeleteImport removed the import.
        EXPECT_EQ(GlobalLiveBlocks(), blocks) << "the picture lives while the context does";
        EXPECT_EQ(dc.Pixel(1, 1), RGB(9, 9, 9));
        ImportDC moved;
        moved = std::move(dc);
        // Moving a context leaves the source empty, so only `moved` still refers to the picture.
        EXPECT_FALSE(dc);
        EXPECT_EQ(moved.Pixel(0, 0), RGB(9, 9, 9));
    }
    // The picture block is released once the last context goes out of scope.
    EXPECT_EQ(GlobalLiveBlocks(), blocks - 1);
}

TEST_F(ImportTest, DeletingMovesLaterImportsDown) {
    TestChart c = MakeChart(3, 3, 1);
    TWCHEADER* h = c.Header();
    // Three 1 × 1 imports whose right edges are 2, 3 and 4 and whose red values are 0, 1 and 2, so
    // after renumbering each can be told apart by either.
    for (int i = 0; i < 3; ++i)
        Attach(
            h, 1, 1, [i](int, int) { return RGB(i, 0, 0); }, BORD{0, 0, 2 + i, 2});
    // There is no import 4, so nothing is deleted and one error is logged with the code checked
    // below.
    EXPECT_EQ(twDeleteImport(h, 4), 0);
    ASSERT_EQ(MB_ErrorLog().size(), 1u);
    EXPECT_EQ(MB_ErrorLog()[0], 11u);
    EXPECT_EQ(twDeleteImport(h, 2), 1);
    ASSERT_EQ(+h->nImports, 2);
    EXPECT_EQ(+Link(h, 2).rcPos[2], 4) << "the third is now the second";
    EXPECT_EQ(GetImportPixel(h, nullptr, 2, 0, 0), RGB(2, 0, 0));
    BORD all;
    // Import number 0 asks for the union of all position rectangles: {0,0,3,2} ∪ {0,0,4,2} =
    // {0,0,4,2}.
    ASSERT_TRUE(GetImportPosRect(h, 0, &all));
    EXPECT_TRUE(Eq(all, BORD{0, 0, 4, 2})) << Str(all);

    // A copied chart shares the pictures; deleting in one leaves the other's.
    HTWC copy = twCopyTwc(h, kImportClearView, false);
    ASSERT_NE(copy, 0u);
    // Number 0 deletes every import and returns how many went; with none left it returns 0.
    EXPECT_EQ(twDeleteImport(h, 0), 2);
    EXPECT_EQ(+h->nImports, 0);
    EXPECT_EQ(twDeleteImport(h, 0), 0);
    {
        GlobalLockGuard<TWCHEADER> ch(copy);
        // The copy still reads import 2's picture after the original deleted all of its imports.
        EXPECT_EQ(GetImportPixel(ch.get(), nullptr, 2, 0, 0), RGB(2, 0, 0));
    }
    twFreeHTwc(&copy);
}

TEST_F(ImportTest, AddImportAsksWhileMemoryIsShort) {
    TestChart c = MakeChart(2, 2, 1);
    TWCHEADER* h = c.Header();
    IMPORTLINK link;
    FillDefaultImportStruct(&link);
    BITMAPHANDLE bmp = Picture(2, 2, nullptr);
    // Makes allocation fail, so AddImport shows the no-memory box with Retry and Cancel.
    GlobalFailAfter(0);
    ui.answers.push_back(IDCANCEL);
    EXPECT_FALSE(AddImport(h, &link, &bmp));
    EXPECT_TRUE(Shown(IDS_NO_MEMORY));
    EXPECT_EQ(ui.boxes[0].flags & MB_TYPEMASK, MB_RETRYCANCEL);
    EXPECT_EQ(+h->nImports, 0);
    // On failure the bitmap is not taken, and the caller must still free it.
    EXPECT_NE(+bmp.hData, 0u) << "the caller keeps the picture";

    GlobalFailAfter(0);
    ui.answers.push_back(IDRETRY);
    // Failure is armed again; answering Retry lets AddImport try once more and succeed.
    ASSERT_TRUE(AddImport(h, &link, &bmp));
    EXPECT_EQ(+h->nImports, 1);
    IMPORTLINK got = Link(h, 1);
    EXPECT_EQ(+got.wColorBits, 24);
    // 2 pixels × 3 bytes = 6 bytes per row, padded to 8; two rows give 16.
    EXPECT_EQ(+got.dwDataSize, 16u) << "the picture's size for a picture without file";
    EXPECT_NE(+got.dwDateTime, 0u);
    // A freshly added picture has one user; copies of the chart share it and raise this count.
    EXPECT_EQ(ImpBitmapUsers(got.hBitmap), 1);
}

TEST_F(ImportTest, FileImportRecordsTheFilesSizeAndDate) {
    TWL_SetBackend(&kFake);
    const std::string path = HomePath("photo.png");
    // The fake file holds "3 2" followed by six spaces, 9 bytes in all, which is the value
    // dwDataSize must report.
    WriteFile(path, "3 2      ");
    TestChart c = MakeChart(6, 4, 1);
    ASSERT_TRUE(ImportSrc(kWindow, c.Header(), kImportFromFile, path));
    IMPORTLINK got = Link(c.Header(), 1);
    EXPECT_EQ(+got.dwDataSize, 9u);
    // The shift keeps only the top seven bits, the year field of a DOS-style date-time.
    EXPECT_GE(got.dwDateTime >> 25, 40u) << "a DOS date after 2020";
    EXPECT_EQ(std::string(got.szPath), path);
    EXPECT_EQ(+got.wSource, kImportFromFile);
    EXPECT_EQ(+got.wFileMark, 0);
    BORD pos;
    GetImportPosRect(c.Header(), 1, &pos);
    // The chart spans {0,0,12,8}, which has exactly the 3:2 shape of the picture, so the fit fills
    // it.
    EXPECT_TRUE(Eq(pos, BORD{0, 0, 12, 8})) << "3:2 fits the 6 × 4 chart exactly: " << Str(pos);
}

TEST_F(ImportTest, ReplacingKeepsTheOldPictureUntilTheNewOneIsIn) {
    TWL_SetBackend(&kFake);
    TestChart c = MakeChart(4, 4, 1);
    TWCHEADER* h = c.Header();
    Attach(
        h, 2, 2, [](int, int) { return RGB(1, 1, 1); }, Whole(h));

    // IDYES answers the question about replacing the old picture. The file is missing, so loading
    // fails afterwards.
    ui.answers.push_back(IDYES);
    EXPECT_FALSE(ImportSrc(kWindow, h, kImportFromFile, HomePath("missing.png")));
    EXPECT_TRUE(Shown(IDS_IMPORT_REPLACE));
    EXPECT_TRUE(Shown(IDS_PICTURE_ERROR + 3)) << "file not found";
    EXPECT_NE(ui.boxes.back().text.find("missing.png"), std::string::npos) << "the message names the file";
    // The failed load leaves the existing import in place, since it is only removed once the new
    // picture has loaded.
    EXPECT_EQ(+h->nImports, 1) << "the old picture is still there";

    WriteFile(HomePath("a.png"), "4 4");
    // Answering No adds the new picture beside the old one.
    ui.answers.push_back(IDNO);
    ASSERT_TRUE(ImportSrc(kWindow, h, kImportFromFile, HomePath("a.png")));
    EXPECT_EQ(+h->nImports, 2);
    ui.answers.push_back(IDYES);
    ASSERT_TRUE(ImportSrc(kWindow, h, kImportFromFile, HomePath("a.png")));
    // Answering Yes with two imports present leaves only the new one.
    ASSERT_EQ(+h->nImports, 1);
    // The pixel colour is FakeLoad's grey, which shows the picture came from the file.
    EXPECT_EQ(GetImportPixel(h, nullptr, 1, 3, 3), RGB(100, 100, 100));
}

TEST_F(ImportTest, SourcesAndTheirWarnings) {
    TestChart c = MakeChart(4, 4, 1);
    TWCHEADER* h = c.Header();
    // No backend is installed at this point, since TearDown clears it and SetUp sets none, so
    // loading reports the picture-library error.
    EXPECT_FALSE(ImportSrc(kWindow, h, kImportFromFile, HomePath("a.png")));
    EXPECT_TRUE(Shown(IDS_PICTURE_ERROR + 13)) << "no picture library";

    ui.boxes.clear();
    EXPECT_FALSE(ImportSrc(kWindow, h, kImportFromScanner, ""));
    EXPECT_TRUE(Shown(IDS_NO_SCANNER));

    TWL_SetBackend(&kFake);
    ui.boxes.clear();
    EXPECT_FALSE(ImportSrc(kWindow, h, kImportFromClipboard, ""));
    EXPECT_TRUE(Shown(IDS_CLIPBOARD_EMPTY));
    // Each clipboard state gets its own message and adds no import.
    g_clipReady = kClipboardOther;
    EXPECT_FALSE(ImportSrc(kWindow, h, kImportFromClipboard, ""));
    EXPECT_TRUE(Shown(IDS_CLIPBOARD_WRONG_KIND));

    // A clipboard picture the user does not save stays a clipboard import without path.
    g_clipReady = kClipboardPicture;
    ui.boxes.clear();
    ASSERT_TRUE(ImportSrc(kWindow, h, kImportFromClipboard, ""));
    // No file name is queued in ui.files, so the offered save does not happen.
    EXPECT_EQ(ui.proposed.size(), 1u) << "saving was offered";
    EXPECT_EQ(+Link(h, 1).wSource, kImportFromClipboard);
    EXPECT_EQ(+Link(h, 1).szPath[0], 0);

    // Saved, it becomes a file import.
    ui.files.push_back(HomePath("clip"));
    // One import already exists, so IDYES answers the replace question; the queued file name
    // answers the save dialog.
    ui.answers.push_back(IDYES);
    ASSERT_TRUE(ImportSrc(kWindow, h, kImportFromClipboard, ""));
    ASSERT_EQ(+h->nImports, 1);
    EXPECT_EQ(+Link(h, 1).wSource, kImportFromFile);
    EXPECT_EQ(std::string(Link(h, 1).szPath), HomePath("clip.png")) << "an extension is added";
    // FakeSave wrote the 4 × 2 size of FakeClipCopy's picture as text.
    EXPECT_EQ(ReadFile(HomePath("clip.png")), "4 2");

    // No path and the open dialog cancelled: nothing happens.
    ui.boxes.clear();
    // IDNO answers the replace question. With no path and no queued file name, the open dialog
    // yields nothing and ImportSrc returns false.
    ui.answers.push_back(IDNO);
    EXPECT_FALSE(ImportSrc(kWindow, h, kImportFromFile, ""));
    EXPECT_EQ(ui.boxes.size(), 1u) << "only the question about the old picture";
    // 7 is not a known source, so the call fails.
    EXPECT_FALSE(ImportSrc(kWindow, h, 7, ""));
}

// FakeScan's result. It is a global so that each step of ScannerResults can choose the outcome
// before calling ImportSrc.
int g_scanResult = kPicOk;
bool ScannerHere() {
    return true;
}
int FakeScan(HWND, BITMAPHANDLE* bmp) {
    if (g_scanResult != kPicOk) return g_scanResult;
    return TWL_CreateBitmap(bmp, 3, 3, 24);
}
// Loading, saving and scanning are provided; the clipboard slots are left null.
const TwlBackend kScanner = {FakeLoad, nullptr, FakeSave, nullptr, nullptr, nullptr, ScannerHere, FakeScan};

TEST_F(ImportTest, ScannerResults) {
    TWL_SetBackend(&kScanner);
    TestChart c = MakeChart(3, 3, 1);
    TWCHEADER* h = c.Header();
    g_scanResult = kPicErrCancelled;
    EXPECT_FALSE(ImportSrc(kWindow, h, kImportFromScanner, ""));
    // kPicErrCancelled ends the scan without a message. The two failure codes below each show
    // their own message.
    EXPECT_TRUE(ui.boxes.empty()) << "a cancelled scan ends quietly";
    g_scanResult = kPicErrScanner;
    EXPECT_FALSE(ImportSrc(kWindow, h, kImportFromScanner, ""));
    EXPECT_TRUE(Shown(IDS_SCANNER_PROBLEM));
    g_scanResult = kPicErrFileRead;
    EXPECT_FALSE(ImportSrc(kWindow, h, kImportFromScanner, ""));
    EXPECT_TRUE(Shown(IDS_SCANNER_FAILED));
    EXPECT_EQ(+h->nImports, 0);

    // Not saved: a scanner import without path.
    g_scanResult = kPicOk;
    ASSERT_TRUE(ImportSrc(kWindow, h, kImportFromScanner, ""));
    EXPECT_EQ(+Link(h, 1).wSource, kImportFromScanner);
    EXPECT_EQ(+Link(h, 1).szPath[0], 0);
    // 3 pixels × 3 bytes = 9 bytes, padded to 12 per row; three rows give 36.
    EXPECT_EQ(+Link(h, 1).dwDataSize, 36u) << "the picture's size: 3 rows of 12 bytes";
}

TEST_F(ImportTest, ImportCommandAsksForSourceAndPlacing) {
    TWL_SetBackend(&kFake);
    WriteFile(HomePath("p.png"), "10 5");
    TestChart c = MakeChart(10, 10, 1);
    TWCHEADER* h = c.Header();
    // Static, so the capture-less hook lambdas can read and change them between calls. A value of
    // -1 stands for a cancelled dialog.
    static int s_source = -1, s_size = -1, s_seenMode = 0;
    ImportHooks hooks;
    // Gives 2 when told a scanner exists; otherwise it returns whatever the test has put in
    // s_source.
    hooks.chooseSource = [](HWND, bool, bool scanner) { return scanner ? 2 : s_source; };
    hooks.chooseSize = [](HWND, TWCHEADER*, int, int mode) {
        s_seenMode = mode;
        return s_size;
    };
    // Every import is placed into this selection, {2,2,12,12}.
    hooks.selection = [](const TWCHEADER*, BORD* r) {
        *r = BORD{2, 2, 12, 12};
        return true;
    };
    SetImportHooks(hooks);
    EXPECT_FALSE(Import(kWindow, h)) << "source dialog cancelled";

    s_source = kImportFromFile;
    ui.files.push_back(HomePath("p.png"));
    EXPECT_FALSE(Import(kWindow, h)) << "size dialog cancelled";
    // The size dialog comes after the picture is added, so cancelling it removes the import again.
    EXPECT_EQ(+h->nImports, 0) << "the new picture is taken back";

    s_size = kImportStretch;
    ui.files.push_back(HomePath("p.png"));
    ASSERT_TRUE(Import(kWindow, h));
    // The size dialog was offered the mode left by TearDown, and the chosen mode is kept in
    // wImportSizeMode for next time.
    EXPECT_EQ(s_seenMode, kImportFit);
    EXPECT_EQ(wImportSizeMode, kImportStretch);
    BORD view;
    GetImportViewRect(h, 1, &view);
    EXPECT_TRUE(Eq(view, BORD{2, 2, 12, 12})) << "the selection, stretched: " << Str(view);
}

TEST_F(ImportTest, ErrorMessagesByCode) {
    // Success and cancellation are silent.
    twShowLTErrorMsg(kWindow, kPicOk);
    twShowLTErrorMsg(kWindow, kPicErrCancelled);
    EXPECT_TRUE(ui.boxes.empty());
    twShowLTErrorMsg(kWindow, kPicErrFormat);
    EXPECT_TRUE(Shown(IDS_PICTURE_ERROR + 6));
    EXPECT_EQ(ui.boxes.back().flags & MB_ICONMASK, MB_ICONWARNING);
    // An unknown code falls back to the base message.
    twShowLTErrorMsg(kWindow, -77);
    EXPECT_EQ(ui.boxes.back().text, twLoadStringNum(IDS_PICTURE_ERROR)) << "no text of its own";
    // Written this way because the literal 2147483648 does not fit in an int; the smallest int
    // also gets the base message.
    twShowLTErrorMsg(kWindow, -2147483647 - 1);
    EXPECT_EQ(ui.boxes.back().text, twLoadStringNum(IDS_PICTURE_ERROR));
    twShowLTErrorMsg(kWindow, kPicErrDamaged, "/x/y.jpg");
    // A file name is appended after a blank line.
    EXPECT_EQ(ui.boxes.back().text, twLoadStringNum(IDS_PICTURE_ERROR + 7) + "\n\n/x/y.jpg");
}

TEST_F(ImportTest, PhysicalSizeFromTheResolution) {
    TestChart c = MakeChart(4, 4, 1);
    TWCHEADER* h = c.Header();
    // Adds an import with the given size and resolutions; a resolution of 0 stands for unknown.
    auto add = [&](int w, int ht, int dx, int dy) {
        BITMAPHANDLE bmp = Picture(w, ht, nullptr);
        bmp.XResolution = dx;
        bmp.YResolution = dy;
        IMPORTLINK link;
        FillDefaultImportStruct(&link);
        ASSERT_TRUE(AddImport(h, &link, &bmp));
    };
    add(600, 300, 300, 150);
    add(1200, 600, 0, 0);
    add(120, 90, 0, 0);
    add(100, 50, 200, 0);
    double w = 0, ht = 0;
    ASSERT_TRUE(GetImportScanSize(h, 1, &w, &ht));
    // 600 / 300 = 2 and 300 / 150 = 2, and 2 × 25.404 = 50.808, so both sides are equal.
    EXPECT_NEAR(w, 50.808, 1e-9);
    EXPECT_NEAR(ht, 50.808, 1e-9);
    ASSERT_TRUE(GetImportScanSize(h, 2, &w, &ht));
    EXPECT_NEAR(w, 1200 * 25.404 / 100, 1e-9) << "unknown: 1200 / 12 = 100 dpi";
    ASSERT_TRUE(GetImportScanSize(h, 3, &w, &ht));
    EXPECT_NEAR(w, 120 * 25.404 / 75, 1e-9) << "10 dpi is below 75";
    ASSERT_TRUE(GetImportScanSize(h, 4, &w, &ht));
    EXPECT_NEAR(ht, 50 * 25.404 / 200, 1e-9) << "one known resolution serves both";
    EXPECT_FALSE(GetImportScanSize(h, 5, &w, &ht));
    // Import 1 is 600 × 300, and height over width gives 0.5. The missing import 9 falls back to
    // 1.0.
    EXPECT_DOUBLE_EQ(ImportAspectRatio(h, 1), 0.5);
    EXPECT_DOUBLE_EQ(ImportAspectRatio(h, 9), 1.0);
}

TEST_F(ImportTest, LockingTakesAndReturnsEveryPicture) {
    TestChart c = MakeChart(2, 2, 1);
    TWCHEADER* h = c.Header();
    IMPORTLINK* links = nullptr;
    // A chart without imports has nothing to lock, so the call returns false.
    EXPECT_FALSE(twLockImports(h, &links, true));
    Attach(h, 1, 1, nullptr, Whole(h));
    Attach(h, 1, 1, nullptr, Whole(h));
    const HGLOBAL b1 = Link(h, 1).hBitmap, b2 = Link(h, 2).hBitmap;
    // Locking with true takes one lock on each picture as well as on the import array.
    ASSERT_TRUE(twLockImports(h, &links, true));
    EXPECT_EQ(GlobalLockCount(b1), 1);
    EXPECT_EQ(GlobalLockCount(b2), 1);
    EXPECT_EQ(GlobalLockCount(h->hImports), 1);
    EXPECT_EQ(+links[1].hBitmap, b2);
    twUnlockImports(h, &links, true);
    // Unlocking returns each lock, clears the caller's pointer and zeroes each link's lpBitmap.
    EXPECT_EQ(links, nullptr);
    EXPECT_EQ(GlobalLockCount(b1), 0);
    EXPECT_EQ(GlobalLockCount(h->hImports), 0);
    EXPECT_EQ(+Link(h, 1).lpBitmap, 0u);
}

TEST_F(ImportTest, ReloadingAfterReadingAChart) {
    TWL_SetBackend(&kFake);
    TestChart c = MakeChart(4, 4, 1);
    TWCHEADER* h = c.Header();
    WriteFile(HomePath("here.png"), "2 3");
    // Three imports: one whose file exists ("2 3"), one whose file is missing, and one with no
    // path.
    for (const char* name : {"here.png", "gone.png", ""}) {
        IMPORTLINK link;
        FillDefaultImportStruct(&link);
        if (*name) std::strcpy(link.szPath, HomePath(name).c_str());
        BITMAPHANDLE bmp = Picture(1, 1, nullptr);
        ASSERT_TRUE(AddImport(h, &link, &bmp));
    }
    // As the chart reader leaves them: no pictures.
    {
        GlobalLockGuard<IMPORTLINK> links(h->hImports);
        for (int i = 0; i < 3; ++i) FreeImpLink(&links[i]);
    }
    // Only the import whose file exists gets a picture back; the count returned is 1.
    EXPECT_EQ(twReloadImports(h), 1);
    int w = 0, ht = 0;
    ASSERT_TRUE(GetImportPixelSize(h, 1, &w, &ht));
    EXPECT_EQ(w, 2);
    EXPECT_EQ(ht, 3);
    EXPECT_FALSE(GetImportPixelSize(h, 2, &w, &ht)) << "a missing file leaves the import without picture";
    EXPECT_EQ(GetCellImportMeanColor(h, nullptr, 2, 0, 0), kNoImportColor);
    // Import 1 already has its picture, and imports 2 and 3 still cannot load, so nothing is
    // reloaded. No message boxes are shown along the way.
    EXPECT_EQ(twReloadImports(h), 0) << "pictures already there are kept";
    EXPECT_TRUE(ui.boxes.empty());
}

} // namespace
