// The chart window's painter on a QImage without a display, and the view commands through the main
// window's command group with scripted dialogs.
#include <QComboBox>
#include <QDialogButtonBox>
#include <QImage>
#include <QPainter>
#include <QPushButton>
#include <QSpinBox>

#include "chart/items.h"
#include "qt/chart_painter.h"
#include "qt/command_groups.h"
#include "qt/view_commands.h"
#include "shell_fixture.h"
#include "view/paint.h"
#include "view/paint_colour.h"
#include "view/view_settings.h"

namespace {

// The undo command, sent through the main window's dispatch; MarkingTogglesChangeTheChartWithUndo
// sends it three times to take back three toggles.
constexpr unsigned kUndo = 101;
// A grey passed to Paint for the area outside the chart, so tests can tell off-chart pixels apart
// from both the chart and Render's magenta fill.
const QColor kBack(90, 90, 90);

class ChartPainterTest : public QtShell {
protected:
    void SetUp() override {
        QtShell::SetUp();
        // Tests change whether the grid is shown for each view type through SetGridShown and
        // kCmdShowGrid; reloading it before each test keeps one test's grid setting from reaching
        // the next.
        ReloadGridShown();
    }
    void TearDown() override {
        // The installed hooks capture test locals such as seen and asked by reference, so they are
        // cleared before those locals are gone and before the next test runs.
        SetViewDialogs({});
        QtShell::TearDown();
    }
    // A 10 x 8 chart over two entries, cell (x, y) = (x + y) % 3, at 17-pixel cells from the top-left.
    void Open() {
        // The key has two entries over the pattern (x + y) % 3, so cell (0, 0) holds 0, the empty
        // entry, (1, 0) holds 1 and (2, 0) holds 2; at 17 pixels their centres sit at x 8, 25 and
        // 42.
        OpenChart(WriteChart("p.mqa", 10, 8, 2));
        ViewSettings.fCellWidth = ViewSettings.fCellHeight = 17;
        ViewSettings.wViewSize = kViewSize17;
        ViewSettings.nOriginX = ViewSettings.nOriginY = 0;
        ViewSettings.cViewType = kViewColour;
        // Cleared last, so that a later true can only come from the command under test.
        bNeedSave = false;
    }
    // A null image means a fresh 300 x 200 picture filled with magenta, and pixels the painter
    // leaves alone stay magenta. QImage is implicitly shared, so painting detaches it and a
    // caller's image is not changed.
    static QImage Render(ChartPainter& painter, const QRect& update, QImage image = QImage()) {
        if (image.isNull()) {
            image = QImage(300, 200, QImage::Format_RGB32);
            image.fill(Qt::magenta);
        }
        QPainter p(&image);
        painter.Paint(p, update, image.size(), kBack);
        return image;
    }
    // COLORREF keeps red in its low byte; GetRValue, GetGValue and GetBValue take it apart for
    // comparison with QImage pixels.
    static QRgb Rgb(COLORREF c) { return qRgb(GetRValue(c), GetGValue(c), GetBValue(c)); }
    static KEYENTRY Entry(int n) {
        KEYENTRY e{};
        // e starts zeroed, so fields GetKeyEntry does not set read as 0.
        GetKeyEntry(GetSelectedChart(), n, &e);
        return e;
    }
    // Goes through the view command group directly rather than the window's dispatch, so only that
    // group's handling is exercised.
    void Run(unsigned command) { ViewCommandGroup().run(Window(), command); }
};

TEST_F(ChartPainterTest, PaintsTheChartAndTheBackgroundAroundIt) {
    Open();
    SetGridShown(kViewColour, false);
    ChartPainter painter;
    const QImage img = Render(painter, QRect(0, 0, 300, 200));
    // Empty cells are drawn in the chart's crBackground colour; the top byte is masked off before
    // it is compared.
    const COLORREF material = GetSelectedChart()->crBackground & 0xFFFFFF;
    EXPECT_EQ(img.pixel(8, 8), Rgb(material)) << "cell (0, 0) is empty";
    EXPECT_EQ(img.pixel(17 + 8, 8), Rgb(Entry(1).crColor & 0xFFFFFF));
    EXPECT_EQ(img.pixel(34 + 8, 8), Rgb(Entry(2).crColor & 0xFFFFFF));
    // The chart is 10 * 17 = 170 pixels wide and 8 * 17 = 136 high, so (250, 8) and (8, 150) are
    // off it and get kBack.
    EXPECT_EQ(img.pixel(250, 8), kBack.rgb()) << "right of the chart";
    EXPECT_EQ(img.pixel(8, 150), kBack.rgb()) << "below it";
    // The painter's picture is as wide as the 300-pixel image it was asked to fill.
    EXPECT_EQ(painter.picture().Width(), 300);
}

TEST_F(ChartPainterTest, AnUpdateOfPartOfTheWindowPaintsThatPartOnly) {
    Open();
    ChartPainter painter;
    // QRect(10, 10, 20, 20) covers x and y 10 through 29, so (9, 9) and (30, 30), just outside,
    // stay magenta while (20, 20) is painted.
    const QImage img = Render(painter, QRect(10, 10, 20, 20));
    EXPECT_EQ(img.pixel(9, 9), QColor(Qt::magenta).rgb());
    EXPECT_EQ(img.pixel(30, 30), QColor(Qt::magenta).rgb());
    EXPECT_NE(img.pixel(20, 20), QColor(Qt::magenta).rgb());
}

TEST_F(ChartPainterTest, WithoutAChartOnlyTheBackground) {
    ChartPainter painter;
    // With no chart selected the whole update, corner (299, 199) included, is background.
    const QImage img = Render(painter, QRect(0, 0, 300, 200));
    EXPECT_EQ(img.pixel(5, 5), kBack.rgb());
    EXPECT_EQ(img.pixel(299, 199), kBack.rgb());
}

TEST_F(ChartPainterTest, TextIsDrawnWithQtFonts) {
    Open();
    SetGridShown(kViewColour, false);
    TWCHEADER* h = GetSelectedChart();
    ASSERT_EQ(AddTextString(h, 2, 12, 3, 1, "WWW", true, false, false), 1);
    ChartPainter painter;
    const QImage img = Render(painter, QRect(0, 0, 300, 200));
    // The text runs from x = 17 on, its bottom on row 6's top (102), three cells high.
    int black = 0;
    // Three 17-pixel cells above y 102 start at y 51, so the scan covers the text's height over
    // 103 pixels from x 17; more than 40 black pixels shows the glyphs were drawn.
    for (int y = 51; y < 102; ++y)
        for (int x = 17; x < 120; ++x) black += img.pixel(x, y) == qRgb(0, 0, 0);
    EXPECT_GT(black, 40);
    ViewSettings.bShowItems = false;
    const QImage hidden = Render(painter, QRect(0, 0, 300, 200));
    int none = 0;
    // The same area with items hidden must hold no black pixel at all.
    for (int y = 51; y < 102; ++y)
        for (int x = 17; x < 120; ++x) none += hidden.pixel(x, y) == qRgb(0, 0, 0);
    EXPECT_EQ(none, 0);
    // bShowItems is global view state, so it is put back for later tests.
    ViewSettings.bShowItems = true;
}

TEST_F(ChartPainterTest, ViewTypeCommandsSwitchTheView) {
    Open();
    EXPECT_EQ(ViewTypeOfCommand(1208), kViewSymbolsOnColour);
    EXPECT_EQ(ViewTypeOfCommand(1211), kViewOutline);
    // 1212 is no view type command: ViewTypeOfCommand gives 0 and the group does not take it.
    EXPECT_EQ(ViewTypeOfCommand(1212), 0);
    EXPECT_EQ(CommandOfViewType(kViewSimulation), 1209u);
    EXPECT_TRUE(ViewCommandGroup().handles(1207));
    EXPECT_FALSE(ViewCommandGroup().handles(1212));
    Run(1207);
    EXPECT_EQ(ViewSettings.cViewType, kViewSymbols);
    EXPECT_TRUE(IsViewCommandChecked(1207));
    EXPECT_FALSE(IsViewCommandChecked(1206));
    // A view type is a view setting only: no save is needed and the undo list gains no level.
    EXPECT_FALSE(bNeedSave) << "a view setting, not a change of the chart";
    EXPECT_EQ(twUndo.wUndoCmd[0], 0);
}

TEST_F(ChartPainterTest, MarkingTogglesChangeTheChartWithUndo) {
    Open();
    TWCHEADER* h = GetSelectedChart();
    // Read first so each toggle is checked against its own start value, whatever the written chart
    // holds.
    const int arrows = h->wAutoMarkings1, lines = h->wAutoMarkings2, numbers = h->wAutoMarkings3;
    Run(kCmdAutoCentreLines);
    // A toggle flips the field between 0 and 1; lines ? 0 : 1 covers either start.
    EXPECT_EQ(+h->wAutoMarkings2, lines ? 0 : 1);
    EXPECT_EQ(+h->wAutoMarkings1, arrows);
    EXPECT_EQ(IsViewCommandChecked(kCmdAutoCentreLines), !lines);
    EXPECT_TRUE(bNeedSave);
    // wUndoCmd[0] holds the command of the newest undo level.
    EXPECT_EQ(twUndo.wUndoCmd[0], kCmdAutoCentreLines);
    Run(kCmdAutoArrows);
    Run(kCmdAutoEdgeNumbers);
    EXPECT_EQ(+h->wAutoMarkings1, arrows ? 0 : 1);
    EXPECT_EQ(+h->wAutoMarkings3, numbers ? 0 : 1);
    ASSERT_TRUE(Window().DispatchCommand(kUndo));
    ASSERT_TRUE(Window().DispatchCommand(kUndo));
    ASSERT_TRUE(Window().DispatchCommand(kUndo));
    // The header is fetched again through GetSelectedChart after the three undos instead of
    // reusing the old pointer.
    h = GetSelectedChart();
    EXPECT_EQ(+h->wAutoMarkings1, arrows);
    EXPECT_EQ(+h->wAutoMarkings2, lines);
    EXPECT_EQ(+h->wAutoMarkings3, numbers);
}

TEST_F(ChartPainterTest, GridAccentsFromTheDialog) {
    Open();
    GridAccentChoice seen;
    int asked = 0;
    ViewDialogs d;
    // The hook keeps what it was given, then answers {0, 5, 0, 5}; asked < 3 accepts on calls 1
    // and 2 and cancels on call 3.
    d.gridAccents = [&](HWND, GridAccentChoice* c) {
        seen = *c;
        ++asked;
        const std::uint8_t next[4] = {0, 5, 0, 5};
        std::copy(next, next + 4, c->accent);
        return asked < 3;
    };
    SetViewDialogs(d);
    TWCHEADER* h = GetSelectedChart();
    const GridAccentChoice before = GetGridAccentChoice(h);
    Run(kCmdGridAccents);
    EXPECT_EQ(0, std::memcmp(seen.accent, before.accent, 4)) << "the dialog starts from the chart";
    EXPECT_EQ(GetGridAccentType(h), 1);
    EXPECT_EQ(twUndo.wUndoCmd[0], kCmdGridAccents);
    // Cleared by hand so the next check can see whether the repeated run adds a level.
    twUndo.wUndoCmd[0] = 0;
    Run(kCmdGridAccents); // the same values again: no change, no undo level
    EXPECT_EQ(twUndo.wUndoCmd[0], 0);
    Run(kCmdGridAccents); // cancelled
    EXPECT_EQ(asked, 3);
    EXPECT_EQ(GetGridAccentType(h), 1);
}

TEST_F(ChartPainterTest, GridOffsetIsClampedIntoItsFields) {
    Open();
    TWCHEADER* h = GetSelectedChart();
    GridOffsetChoice c;
    // Out-of-range fields are clamped: corner 9 becomes origin 4 and corner 0 becomes 1, offset
    // 100000 becomes 32767, the largest signed 16-bit value, and -5 stays.
    c.corner = 9;
    c.offsetX = 100000;
    c.offsetY = -5;
    EXPECT_TRUE(ApplyGridOffset(h, c));
    EXPECT_EQ(+h->wGridOrigin, 4);
    EXPECT_EQ(+h->nUserOffsetX, 32767);
    EXPECT_EQ(+h->nUserOffsetY, -5);
    // ApplyGridOffset reports whether anything changed; the header's own choice changes nothing,
    // so it returns false.
    EXPECT_FALSE(ApplyGridOffset(h, GetGridOffsetChoice(h)));
    c.corner = 0;
    ApplyGridOffset(h, c);
    EXPECT_EQ(+h->wGridOrigin, 1);
}

TEST_F(ChartPainterTest, SymbolAndOutlineOptions) {
    Open();
    TWCHEADER* h = GetSelectedChart();
    ViewDialogs d;
    d.symbolOptions = [](HWND, SymbolOptionsChoice* c) {
        c->size = 70;
        c->line = 200;
        c->wash = 40;
        c->autoInvert = false;
        return true;
    };
    d.outlineOptions = [](HWND, OutlineOptionsChoice* c) {
        c->wash = 30;
        c->thickness = 10;
        c->colour = 0x12345678;
        return true;
    };
    SetViewDialogs(d);
    // 17 is 16 + 1; turning autoInvert off clears only the 16 and leaves 1.
    h->cWashBackstitch = 17;
    Run(kCmdSymbolOptions);
    h = GetSelectedChart();
    EXPECT_EQ(+h->cSymbolSize, 70);
    EXPECT_EQ(+h->cSymbolLine, 50) << "clamped";
    EXPECT_EQ(+h->cWashPercent, 40);
    EXPECT_EQ(+h->cWashBackstitch, 1) << "only the auto-invert bit goes";
    Run(kCmdOutlineOptions);
    EXPECT_EQ(+h->wOutlineWash, 30);
    EXPECT_EQ(+h->wOutlineThickness, 10);
    // Only the low 24 bits of the colour are kept: 0x12345678 becomes 0x345678.
    EXPECT_EQ(+h->crOutline, 0x345678u);
    // Undo levels are newest first: the outline change at 0, the symbol change at 1.
    EXPECT_EQ(twUndo.wUndoCmd[0], kCmdOutlineOptions);
    EXPECT_EQ(twUndo.wUndoCmd[1], kCmdSymbolOptions);
}

TEST_F(ChartPainterTest, ShowGridTogglesTheCurrentViewsGrid) {
    Open();
    ViewSettings.cViewType = kViewSymbols;
    // The symbols view starts with its grid on; the command turns off only the current view type's
    // grid and leaves the colour view's.
    EXPECT_TRUE(IsViewCommandChecked(kCmdShowGrid));
    Run(kCmdShowGrid);
    EXPECT_FALSE(IsGridShown(kViewSymbols));
    EXPECT_TRUE(IsGridShown(kViewColour));
    EXPECT_FALSE(bNeedSave);
    Run(kCmdShowGrid);
    EXPECT_TRUE(IsGridShown(kViewSymbols));
}

TEST_F(ChartPainterTest, TheAccentDialogFillsNamedSetsAndSpotsCustomOnes) {
    GridAccentChoice c;
    const std::uint8_t start[4] = {0, 10, 0, 10};
    std::copy(start, start + 4, c.accent);
    ModalAnswer answer([](QWidget* w) {
        auto* set = w->findChild<QComboBox*>();
        ASSERT_NE(set, nullptr);
        // The starting accents {0, 10, 0, 10} map to the named set at index 2; choosing index 3
        // fills the boxes with {5, 10, 5, 10}, and editing a box by hand then moves the list to
        // index 6.
        EXPECT_EQ(set->currentIndex(), 2) << "every 10";
        set->setCurrentIndex(3); // every 5 and 10
        const QList<QSpinBox*> boxes = w->findChildren<QSpinBox*>();
        ASSERT_EQ(boxes.size(), 4);
        EXPECT_EQ(boxes[0]->value(), 5);
        boxes[3]->setValue(20);
        EXPECT_EQ(set->currentIndex(), 6) << "custom";
        w->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
    });
    // No chart is open; the dialog works only on the choice passed in.
    ASSERT_TRUE(AskGridAccents(nullptr, &c));
    EXPECT_TRUE(answer.acted());
    const std::uint8_t want[4] = {5, 10, 5, 20};
    EXPECT_EQ(0, std::memcmp(c.accent, want, 4));
}

TEST_F(ChartPainterTest, RefreshRebuildsTheDrawings) {
    Open();
    ViewSettings.cViewType = kViewSymbols;
    ChartPainter painter;
    Render(painter, QRect(0, 0, 300, 200));
    // Painting the symbols view stores a drawing handle in the entry's hSym1; kCmdRefresh clears
    // it, and the old handle no longer gives a bitmap.
    const std::uint32_t before = Entry(1).hSym1;
    ASSERT_NE(before, 0u);
    Run(kCmdRefresh);
    EXPECT_EQ(+Entry(1).hSym1, 0u);
    EXPECT_EQ(GetBitmapFromHandle(before), nullptr);
}

} // namespace
