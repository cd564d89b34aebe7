/*
 * Drives the photo wizard through its pages, and checks the redo dialog and the helpers behind
 * each page's lists. PhotoWizardStart copies the caller's PCI and the picture into the wizard,
 * with a key count and an optional page list. Next and Back then step through that list and store
 * the current page into the wizard's working PCI. Next refuses bad values by staying on the page
 * and adding one message box to ui.boxes. Cancel, or Next on the last page, ends the wizard, and
 * later calls return that end state. The tests then look at how style defaults, key entries and
 * size calculations land in the record.
 */
#include <cstring>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "convert/wizard.h"
#include "platform/messages.h"
#include "platform/string_ids.h"
#include "support/chart_builder.h"
#include "support/test_support.h"

namespace {

class WizardTest : public MqTest {
protected:
    void SetUp() override {
        MqTest::SetUp();
        twGetDefaultPCI(&defaults);
        // The pixel and millimetre sizes have the same 3:2 shape, so the area and physical modes
        // agree on the picture's proportions.
        picture.width = 1200;
        picture.height = 800;
        picture.widthMm = 152.424;
        picture.heightMm = 101.616;
    }
    PCI defaults{};
    PhotoPicture picture;
};

// Lists are compared through their text ids and their values, so whole lists can be checked
// against one vector each.
std::vector<unsigned> Ids(const std::vector<ListEntry>& list) {
    std::vector<unsigned> out;
    for (const ListEntry& e : list) out.push_back(e.textId);
    return out;
}
std::vector<int> Values(const std::vector<ListEntry>& list) {
    std::vector<int> out;
    for (const ListEntry& e : list) out.push_back(e.value);
    return out;
}

TEST_F(WizardTest, PagesInOrderAndTheButtons) {
    PhotoWizard w;
    // No page list is given here, so all five pages are walked; the last argument is the key count
    // that the reconvert tests fill in.
    PhotoWizardStart(&w, defaults, picture, 0);
    EXPECT_EQ(PhotoWizardPage(w), kWizPageType);
    EXPECT_TRUE(PhotoWizardIsFirstPage(w));
    // Back on the first page stays where it is.
    EXPECT_EQ(PhotoWizardBack(nullptr, &w), kWizPageType) << "nothing before the first page";
    EXPECT_EQ(PhotoWizardNext(nullptr, &w), kWizPageThread);
    EXPECT_EQ(PhotoWizardNext(nullptr, &w), kWizPageSize);
    EXPECT_EQ(PhotoWizardNext(nullptr, &w), kWizPageBackground);
    EXPECT_EQ(PhotoWizardBack(nullptr, &w), kWizPageSize);
    EXPECT_EQ(PhotoWizardNext(nullptr, &w), kWizPageBackground);
    EXPECT_EQ(PhotoWizardNext(nullptr, &w), kWizPageColours);
    EXPECT_TRUE(PhotoWizardIsLastPage(w));
    // Next on the last page stores that page and ends the wizard.
    EXPECT_EQ(PhotoWizardNext(nullptr, &w), kWizardFinished);
    EXPECT_EQ(PhotoWizardCancel(&w), kWizardFinished) << "a finished wizard stays finished";
    // No page refused anything, so no message box was shown.
    EXPECT_TRUE(ui.boxes.empty());
    // The defaults walked through unchanged, apart from the size the size page worked out and the
    // background colour, which a kept background clears.
    EXPECT_EQ(+w.pci.wChartWidth, 169);
    EXPECT_EQ(+w.pci.wChartHeight, 113);
    PCI expected = defaults;
    expected.wChartWidth = 169;
    expected.wChartHeight = 113;
    expected.crBackground = 0;
    // The whole record is compared byte for byte, so any other field that the walk changed would
    // show up here.
    EXPECT_EQ(std::memcmp(&expected, &w.pci, sizeof(PCI)), 0);
}

TEST_F(WizardTest, CancelEndsTheWizardWithoutTouchingTheCallersRecord) {
    PhotoWizard w;
    PCI mine = defaults;
    // Start takes a copy of mine, so everything below reaches only w.pci.
    PhotoWizardStart(&w, mine, picture, 0);
    w.values.style = kPhotoStyleRug;
    // Leaving the type page applies the rug style, which stores stitch style 15.
    PhotoWizardNext(nullptr, &w);
    EXPECT_EQ(PhotoWizardCancel(&w), kWizardCancelled);
    EXPECT_EQ(PhotoWizardPage(w), kWizardCancelled);
    // A cancelled wizard no longer moves on Next.
    EXPECT_EQ(PhotoWizardNext(nullptr, &w), kWizardCancelled);
    EXPECT_EQ(std::memcmp(&mine, &defaults, sizeof(PCI)), 0);
    EXPECT_EQ(+w.pci.wStitchStyle, 15) << "only the working copy changed";
}

TEST_F(WizardTest, TapestryResetsAfterBackAndNextAgain) {
    PhotoWizard w;
    PhotoWizardStart(&w, defaults, picture, 0);
    w.values.style = kPhotoStyleTapestry;
    // Leaving the type page with tapestry sets stitch style 3 and loads brand 2 and type 2 into
    // the thread page.
    ASSERT_EQ(PhotoWizardNext(nullptr, &w), kWizPageThread);
    EXPECT_EQ(+w.pci.wStitchStyle, 3);
    EXPECT_EQ(w.values.brand, 2) << "the thread page shows the tapestry range";
    EXPECT_EQ(w.values.type, 2);

    // A brand other than the tapestry default, so the test can see later whether it survives.
    PhotoWizardSetBrand(&w.values, 20);
    ASSERT_EQ(PhotoWizardNext(nullptr, &w), kWizPageSize);
    w.values.sizeMode = 0;
    ASSERT_EQ(PhotoWizardNext(nullptr, &w), kWizPageBackground);
    ASSERT_EQ(PhotoWizardNext(nullptr, &w), kWizPageColours);
    // The colours page shows tapestry's defaults: 20 colours and design detail 4.
    EXPECT_EQ(w.values.colourMode, 20);
    EXPECT_EQ(w.values.designDetail, 4);
    w.values.colourMode = 50;
    w.values.designDetail = 0;
    // Back stores the page it leaves, without the checks that Next makes, before it moves.
    ASSERT_EQ(PhotoWizardBack(nullptr, &w), kWizPageBackground);
    EXPECT_EQ(+w.pci.wColors, 50) << "Back keeps what the page held";
    PhotoWizardBack(nullptr, &w);
    PhotoWizardBack(nullptr, &w);
    ASSERT_EQ(PhotoWizardBack(nullptr, &w), kWizPageType);
    // Going back as far as the type page keeps the style and the brand that was picked.
    EXPECT_EQ(w.values.style, kPhotoStyleTapestry);
    EXPECT_EQ(+w.pci.wThreadBrand, 20);

    // Passing the type page again applies every tapestry default again, so brand 20, 50 colours
    // and detail 0 become 2, 20 and 4, with size mode 4, material 101 and count kPhotoCount10.
    ASSERT_EQ(PhotoWizardNext(nullptr, &w), kWizPageThread);
    EXPECT_EQ(+w.pci.wThreadBrand, 2);
    EXPECT_EQ(+w.pci.wThreadType, 2);
    EXPECT_EQ(+w.pci.wColors, 20);
    EXPECT_EQ(+w.pci.wSizeMode, 4);
    EXPECT_EQ(+w.pci.wMaterialType, 101);
    EXPECT_EQ(amqGetDesignDetail(&w.pci), 4);
    float count = w.pci.fCountH;
    EXPECT_EQ(count, kPhotoCount10);
}

TEST_F(WizardTest, ZeroColoursIsRefusedAndThePageStays) {
    PhotoWizard w;
    // Only the colours page is walked; the number field holds -1 until a mode needs it.
    PhotoWizardStart(&w, defaults, picture, 0, {kWizPageColours});
    EXPECT_EQ(w.values.number, -1) << "the number field starts empty";
    // The typed mode fills the empty number from the record's wColors, which is 30 in the
    // defaults.
    PhotoWizardSetColourMode(&w.values, kColorModeTyped);
    EXPECT_EQ(w.values.number, 30);
    w.values.number = 0;
    // A count of 0 is refused: the page stays, one box is shown, and w.pci keeps its 30.
    EXPECT_EQ(PhotoWizardNext(nullptr, &w), kWizPageColours);
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].text, twLoadStringNum(IDS_COLOURS_ZERO));
    EXPECT_EQ(+w.pci.wColors, 30) << "the record keeps its number";
    w.values.number = 64;
    // A valid number is stored, and since this is the only page the wizard finishes.
    EXPECT_EQ(PhotoWizardNext(nullptr, &w), kWizardFinished);
    EXPECT_EQ(+w.pci.wColors, 64);
    EXPECT_EQ(amqGetColorMode(&w.pci), kColorModeTyped);

    // Choosing another mode leaves a typed number as it was.
    PhotoWizardValues v;
    v.number = 12;
    // Only -1 counts as empty, so a number already typed is kept.
    PhotoWizardSetColourMode(&v, kColorModeTyped);
    EXPECT_EQ(v.number, 12);
}

TEST_F(WizardTest, ReconvertWithTheKeyAddsTheKeysThreads) {
    TestChart c = MakeChart(20, 20, 12);
    TWCHEADER* h = c.Header();
    h->cThreadType = 4;
    h->cThreadBrand = 14;
    h->cMaterial = 101;
    h->cReserved235 = 17;
    // twGetReconvertPCI still reads back exactly these ten characters as a string, so it ends the
    // string itself.
    std::memcpy(h->szMaterialColor, "0123456789", 10); // fills the field
    h->crBackground = RGB(1, 2, 3);
    PCI pci;
    // The header's thread and material fields map onto the PCI, cReserved235 becomes the material
    // brand, the background colour becomes crMaterial, and wPalChoice comes out as 1.
    twGetReconvertPCI(&pci, h);
    EXPECT_EQ(+pci.wThreadBrand, 14);
    EXPECT_EQ(+pci.wThreadType, 4);
    EXPECT_EQ(+pci.wMaterialBrand, 17);
    EXPECT_EQ(+pci.wMaterialType, 101);
    EXPECT_STREQ(pci.szMaterialCatNo, "0123456789");
    EXPECT_EQ(+pci.crMaterial, RGB(1, 2, 3));
    EXPECT_EQ(+pci.wPalChoice, 1);

    PhotoWizard w;
    // The chart's key count goes in as the extra; the reconvert page list starts on the thread
    // page and then goes straight to colours.
    PhotoWizardStart(&w, pci, picture, h->nKey, ReconvertWizardPages());
    EXPECT_EQ(PhotoWizardPage(w), kWizPageThread);
    EXPECT_EQ(PhotoWizardNext(nullptr, &w), kWizPageColours);
    // With an extra above 0, the colour list gains the key-only entry, value 0, at position 2.
    EXPECT_EQ(FindListEntry(GetColourModeList(w.extra > 0), 0), 2) << "the key-only entry is offered";
    PhotoWizardSetColourMode(&w.values, kColorModeWarm);
    EXPECT_EQ(PhotoWizardNext(nullptr, &w), kWizardFinished);
    // The warm mode ends with 42 colours for a chart whose key has 12 entries, and it also sets
    // wPalSize 3 and wTone 1.
    EXPECT_EQ(+w.pci.wColors, 42);
    EXPECT_EQ(+w.pci.wPalSize, 3);
    EXPECT_EQ(+w.pci.wTone, 1);
}

TEST_F(WizardTest, BackAndNextDoNotAddTheKeyTwice) {
    PhotoWizard w;
    // The defaults hold 30 colours, and 12 key entries are passed in.
    PhotoWizardStart(&w, defaults, picture, 12, ReconvertWizardPages());
    PhotoWizardNext(nullptr, &w);
    PhotoWizardBack(nullptr, &w);
    // After one pass onto the colours page and back, the record holds 30 + 12 = 42.
    EXPECT_EQ(+w.pci.wColors, 42);
    PhotoWizardNext(nullptr, &w);
    // The colours page reads 42 back as a typed count.
    EXPECT_EQ(w.values.colourMode, kColorModeTyped) << "42 reads back as a typed number";
    EXPECT_EQ(w.values.number, 42);
    PhotoWizardNext(nullptr, &w);
    // Finishing keeps 42 rather than adding the key's 12 a second time.
    EXPECT_EQ(+w.pci.wColors, 42);
}

TEST_F(WizardTest, FleshDetailFollowsTheFleshChoice) {
    PhotoWizard w;
    PhotoWizardStart(&w, defaults, picture, 0, {kWizPageColours});
    // The default flesh colour hides the flesh-detail choice.
    EXPECT_FALSE(IsFleshDetailShown(w.values.fleshColor));
    w.values.designDetail = 2;
    w.values.fleshDetail = 0; // hidden: not used
    PhotoWizardNext(nullptr, &w);
    EXPECT_EQ(amqGetFleshDetail(&w.pci), 2) << "hidden, it takes the design detail";

    // Starting again resets the values and the PCI from the defaults, so the design detail is back
    // to 1.
    PhotoWizardStart(&w, defaults, picture, 0, {kWizPageColours});
    w.values.fleshColor = 3;
    EXPECT_TRUE(IsFleshDetailShown(3));
    w.values.fleshDetail = 4;
    PhotoWizardNext(nullptr, &w);
    EXPECT_EQ(+w.pci.wFleshColor, 3);
    EXPECT_EQ(amqGetFleshDetail(&w.pci), 4);
    EXPECT_EQ(amqGetDesignDetail(&w.pci), 1);
}

TEST_F(WizardTest, SizePageWorksOutTheSizeOrRefusesATypedOne) {
    PhotoWizard w;
    PhotoWizardStart(&w, defaults, picture, 0, {kWizPageSize, kWizPageBackground});
    EXPECT_EQ(w.values.width, 169) << "the typed fields start from the current choice";
    EXPECT_EQ(w.values.height, 113);
    w.values.sizeMode = kSizeModeTyped;
    w.values.width = 0;
    // A width of 0 is refused with the too-small message.
    EXPECT_EQ(PhotoWizardNext(nullptr, &w), kWizPageSize);
    w.values.width = 4001;
    // 4001 is over the 4000 limit, and the too-wide message carries that limit.
    EXPECT_EQ(PhotoWizardNext(nullptr, &w), kWizPageSize);
    w.values.width = 100;
    w.values.height = 4500;
    // A height of 4500 gets the too-high message, again with 4000.
    EXPECT_EQ(PhotoWizardNext(nullptr, &w), kWizPageSize);
    ASSERT_EQ(ui.boxes.size(), 3u);
    EXPECT_EQ(ui.boxes[0].text, twLoadStringNum(IDS_SIZE_TOO_SMALL));
    EXPECT_EQ(ui.boxes[1].text, FormatNumbered(IDS_CHART_TOO_WIDE, {Arg(4000u)}));
    EXPECT_EQ(ui.boxes[2].text, FormatNumbered(IDS_CHART_TOO_HIGH, {Arg(4000u)}));
    w.values.height = 80;
    // A count that is not a number does not block the page; it is replaced by kPhotoCount14 when
    // stored.
    w.values.countH = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ(PhotoWizardNext(nullptr, &w), kWizPageBackground);
    // The typed choice is stored as size mode 11.
    EXPECT_EQ(+w.pci.wSizeMode, 11);
    EXPECT_EQ(+w.pci.wChartWidth, 100);
    EXPECT_EQ(+w.pci.wChartHeight, 80);
    float count = w.pci.fCountH;
    EXPECT_EQ(count, kPhotoCount14) << "a count that is no number is not kept";

    // The physical size on 10-count material.
    PhotoWizardBack(nullptr, &w);
    w.values.sizeMode = kSizeModePhysical;
    w.values.countH = w.values.countV = kPhotoCount10;
    // The preview uses the same calculation that Next then stores: 60 by 40 on 10-count material.
    EXPECT_EQ(PhotoWizardSizePreview(w.values, picture).width, 60);
    PhotoWizardNext(nullptr, &w);
    EXPECT_EQ(+w.pci.wChartWidth, 60);
    EXPECT_EQ(+w.pci.wChartHeight, 40);
}

TEST_F(WizardTest, SizePageWithoutPictureTakesTheFallback) {
    PhotoWizard w;
    // An empty picture has no size, so the size page takes the 100 by 100 fallback instead of
    // refusing.
    PhotoWizardStart(&w, defaults, PhotoPicture{}, 0, {kWizPageSize});
    EXPECT_EQ(PhotoWizardNext(nullptr, &w), kWizardFinished);
    EXPECT_EQ(+w.pci.wChartWidth, 100);
    EXPECT_EQ(+w.pci.wChartHeight, 100);
}

TEST_F(WizardTest, ThreadPageOffersPhotoBrandsAndKeepsTheType) {
    EXPECT_EQ(GetPhotoThreadBrands(), (std::vector<int>{2, 20, 30, 5}));
    EXPECT_EQ(GetPhotoThreadTypes(5), (std::vector<int>{14}));
    // KeepPhotoThreadType keeps a type the brand offers; otherwise it takes another of the brand's
    // types, which is 14 for brand 5 and 7 for brand 20, and 0 when the brand has none.
    EXPECT_EQ(KeepPhotoThreadType(30, 7), 7);
    EXPECT_EQ(KeepPhotoThreadType(5, 1), 14) << "rug brand: its only type";
    EXPECT_EQ(KeepPhotoThreadType(200, 1), 0) << "a brand with no types";
    PhotoWizardValues v;
    v.brand = 2;
    v.type = 1;
    // Brand 30 accepts type 1, so the type stays; brand 20 does not, so it changes to 7.
    PhotoWizardSetBrand(&v, 30);
    EXPECT_EQ(v.brand, 30);
    EXPECT_EQ(v.type, 1);
    PhotoWizardSetBrand(&v, 20);
    EXPECT_EQ(v.type, 7);
    EXPECT_EQ(GetPhotoTypeStyles(), (std::vector<int>{1, 3, 15}));
    // Style 4 maps to the type style 3, and style 0 maps to 1.
    EXPECT_EQ(PhotoTypeOfStyle(4), 3);
    EXPECT_EQ(PhotoTypeOfStyle(0), 1);
}

TEST_F(WizardTest, ListEntries) {
    // Without the key there are eleven entries, and the number entry comes last.
    EXPECT_EQ(Ids(GetColourModeList(false)),
              (std::vector<unsigned>{3520, 3521, 3524, 3525, 3526, 3527, 3529, 3531, 3532, 3534, 3522}));
    EXPECT_EQ(Values(GetColourModeList(false)),
              (std::vector<int>{1001, 1000, 5, 10, 15, 20, 30, 40, 50, 100, 1003}));
    // With the key, 3523 is put in third, after the first two entries.
    EXPECT_EQ(Ids(GetColourModeList(true)), (std::vector<unsigned>{3520, 3521, 3523, 3524, 3525, 3526, 3527,
                                                                   3529, 3531, 3532, 3534, 3522}));
    // ColourModeFromText also reads ids that neither list shows, and it gives -1 for an unknown id
    // such as 3535.
    EXPECT_EQ(ColourModeFromText(3528), 25);
    EXPECT_EQ(ColourModeFromText(3530), 35);
    EXPECT_EQ(ColourModeFromText(3533), 70);
    EXPECT_EQ(ColourModeFromText(3523), 0);
    EXPECT_EQ(ColourModeFromText(3535), -1);
    // The number field is enabled for mode 1003 and not for a fixed count such as 30.
    EXPECT_TRUE(IsColourNumberEnabled(1003));
    EXPECT_FALSE(IsColourNumberEnabled(30));

    EXPECT_EQ(Ids(GetFleshDetailList()), (std::vector<unsigned>{3540, 3541, 3542, 3544}));
    EXPECT_EQ(Values(GetFleshDetailList()), (std::vector<int>{0, 1, 2, 4}));
    // FindListEntry gives -1 for a value that is not listed: flesh detail has no 3, and design
    // detail has no 5.
    EXPECT_EQ(FindListEntry(GetFleshDetailList(), 3), -1);
    EXPECT_EQ(FindListEntry(GetDesignDetailList(), 5), -1);

    EXPECT_EQ(Ids(GetFleshColorList()), (std::vector<unsigned>{3560, 3561, 3562, 3563, 3564, 3565}));
    EXPECT_EQ(Values(GetFleshColorList()), (std::vector<int>{0, 1, 2, 3, 4, 5}));
    // The text id 3566 gives 6, although the flesh colour list stops at 5.
    EXPECT_EQ(FleshColorFromText(3566), 6);
    EXPECT_EQ(FleshColorFromText(3562), 2);
    EXPECT_EQ(FleshColorFromText(3567), -1);

    EXPECT_FALSE(IsMaterialBrandShown(251));
    EXPECT_TRUE(IsMaterialBrandShown(16));
}

TEST_F(WizardTest, RedoDialog) {
    // Rug wool offers only its own stitch style, while thread types 1 and 2 offer styles 1 and 3.
    EXPECT_EQ(GetRedoStitchStyles(14), (std::vector<int>{15})) << "rug wool takes only its style";
    EXPECT_EQ(GetRedoStitchStyles(1), (std::vector<int>{1, 3}));
    EXPECT_EQ(GetRedoStitchStyles(2), (std::vector<int>{1, 3}));

    PCI pci = defaults;
    PhotoWizardValues v;
    LoadPhotoWizardValues(pci, &v);
    v.style = kPhotoStyleTapestry;
    v.background = 2;
    v.colourMode = kColorModeTyped;
    v.number = 0;
    const PCI before = pci;
    // 0 typed colours is refused with one box, and the record is left untouched.
    EXPECT_FALSE(ApplyPhotoRedoValues(nullptr, &pci, v, picture));
    EXPECT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(std::memcmp(&before, &pci, sizeof pci), 0) << "a refused dialog changes nothing";

    v.number = 18;
    v.sizeMode = 2;
    // Now everything applies at once: tapestry gives style 3 but no thread-type default, and mode
    // 2 (area 9500) on the 3:2 picture gives a height of sqrt(9500 / 1.5) = 79.6, so 80.
    ASSERT_TRUE(ApplyPhotoRedoValues(nullptr, &pci, v, picture));
    EXPECT_EQ(+pci.wStitchStyle, 3);
    EXPECT_EQ(+pci.wThreadType, 1) << "no type defaults in the redo dialog";
    EXPECT_EQ(+pci.wColors, 18);
    EXPECT_EQ(amqGetDesignBackground(&pci), 2);
    EXPECT_EQ(+pci.wSizeMode, 2);
    EXPECT_EQ(+pci.wChartWidth, 119); // sqrt(9500 * 1.5)
    EXPECT_EQ(+pci.wChartHeight, 80);
}

} // namespace
