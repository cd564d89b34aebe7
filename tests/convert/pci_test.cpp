/*
 * Tests the conversion-settings record PCI. The fresh record is compared byte for byte with a
 * hand-built 547-byte image, and the per-style defaults are checked. The colour-mode, detail,
 * flesh, background, thread and material setters are each read back through their getters. Storing
 * the record in a chart header's memory block and reading it back is tested with null arguments, a
 * damaged text, a short block and a refused allocation. Helpers write little-endian fields into
 * byte vectors, and records start filled with 0xAB so any byte a call leaves alone shows up.
 */
#include <cmath>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "convert/pci.h"
#include "platform/memory.h"
#include "support/chart_builder.h"
#include "support/test_support.h"

namespace {

class PciTest : public MqTest {};

using Bytes = std::vector<std::uint8_t>;

// Little-endian writers, e.g. PutU16 of 0x1234 stores 0x34 then 0x12.
void PutU16(Bytes& b, std::size_t at, std::uint16_t v) {
    b[at] = static_cast<std::uint8_t>(v);
    b[at + 1] = static_cast<std::uint8_t>(v >> 8);
}
void PutU32(Bytes& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}
void PutF32(Bytes& b, std::size_t at, float v) {
    // memcpy takes the float's bit pattern without a pointer cast.
    std::uint32_t u;
    std::memcpy(&u, &v, 4);
    PutU32(b, at, u);
}

// The fresh record, byte by byte, as the conversion settings table lays it out.
Bytes ExpectedDefaults() {
    // Offsets not written stay zero; only these 547 bytes are checked.
    Bytes b(547, 0);
    PutU16(b, 0, 1);   // cross stitch
    PutU16(b, 2, 2);   // the program's default thread brand
    PutU16(b, 4, 1);   // thread type
    PutU16(b, 6, 1);   // the chart's key first
    PutU16(b, 12, 0);  // reduce to a number of colours
    PutU16(b, 14, 30); // colours
    PutU16(b, 16, 3);  // 19000 cells
    PutF32(b, 24, 55.109432f);
    PutF32(b, 28, 55.109432f);
    PutU32(b, 329, 1);  // delete the imports afterwards
    PutU16(b, 333, 1);  // import 1
    PutU16(b, 339, 1);  // averaging
    PutU16(b, 341, 50); // dithering
    PutU32(b, 351, 0xFFFFFF);
    PutU16(b, 361, 251);
    PutU16(b, 363, 121);
    // Five bytes without a terminator; the zero fill after them ends the text.
    std::memcpy(&b[365], "White", 5);
    PutU16(b, 397, 1);
    PutU16(b, 399, 50);
    PutU32(b, 405, 0xFFFFFF);
    return b;
}

Bytes BytesOf(const PCI& pci) {
    // Raw bytes of the whole record, including any padding.
    const auto* p = reinterpret_cast<const std::uint8_t*>(&pci);
    return Bytes(p, p + sizeof pci);
}

PCI Garbage() {
    PCI pci;
    // 0xAB in every byte makes an unset 16-bit field read 0xABAB.
    std::memset(&pci, 0xAB, sizeof pci);
    return pci;
}

TEST_F(PciTest, FreshRecordHasTheTableBytes) {
    PCI pci = Garbage();
    twGetDefaultPCI(&pci);
    const Bytes want = ExpectedDefaults();
    const Bytes got = BytesOf(pci);
    // ASSERT stops at the first wrong byte and names its offset.
    for (std::size_t i = 0; i < want.size(); ++i) ASSERT_EQ(got[i], want[i]) << "byte " << i;
    // The values the user sees.
    EXPECT_EQ(amqGetColorMode(&pci), 30);
    EXPECT_EQ(amqGetDesignDetail(&pci), 1);
    EXPECT_EQ(amqGetFleshColor(&pci), 0);
    EXPECT_EQ(amqGetDesignBackground(&pci), 0);
    // Shows that the counts at offsets 24 and 28 are 14*100/25.404 as a float.
    EXPECT_EQ(static_cast<float>(14 * 100 / 25.404), 55.109432f);
}

TEST_F(PciTest, TypeDefaultsPerStyle) {
    PCI pci;
    twGetDefaultPCI(&pci);
    SetPhotoTypeDefaults(&pci, 3);
    EXPECT_EQ(+pci.wStitchStyle, 3);
    EXPECT_EQ(+pci.wThreadBrand, 2);
    EXPECT_EQ(+pci.wThreadType, 2);
    EXPECT_EQ(+pci.wMaterialType, 101);
    EXPECT_EQ(+pci.wSizeMode, 4);
    float count = pci.fCountH;
    // The count comes from 1000/25.404 as a float.
    EXPECT_NEAR(count, 39.364, 0.0005);
    EXPECT_EQ(count, static_cast<float>(1000 / 25.404));
    EXPECT_EQ(+pci.wColors, 20);
    EXPECT_EQ(+pci.wPalSize, 0);
    EXPECT_EQ(+pci.wAverage, 0) << "design detail 4 comes last";
    EXPECT_EQ(+pci.wDither, 0);
    EXPECT_EQ(+pci.wCullSingles, 1);
    EXPECT_EQ(amqGetDesignDetail(&pci), 4);

    SetPhotoTypeDefaults(&pci, 4);
    EXPECT_EQ(+pci.wStitchStyle, 3) << "style 4 is tapestry too";

    SetPhotoTypeDefaults(&pci, 15);
    EXPECT_EQ(+pci.wStitchStyle, 15);
    EXPECT_EQ(+pci.wThreadBrand, 5);
    EXPECT_EQ(+pci.wThreadType, 14);
    EXPECT_EQ(+pci.wMaterialType, 102);
    EXPECT_EQ(+pci.wSizeMode, 5);
    count = pci.fCountV;
    EXPECT_EQ(count, 11.809164f);
    EXPECT_EQ(+pci.wColors, 20);
    EXPECT_EQ(+pci.wCullSingles, 1);

    // Unknown, low and negative styles all get the style-1 defaults.
    for (int style : {0, 1, 2, 7, 99, -5}) {
        SetPhotoTypeDefaults(&pci, style);
        EXPECT_EQ(+pci.wStitchStyle, 1) << style;
        EXPECT_EQ(+pci.wThreadBrand, 2);
        EXPECT_EQ(+pci.wThreadType, 1);
        EXPECT_EQ(+pci.wDither, 50);
        EXPECT_EQ(+pci.wAverage, 1);
    }
}

TEST_F(PciTest, TypeDefaultsKeepThePictureAndBackgroundButClearTheSize) {
    // Starting from 0xAB shows which fields SetPhotoTypeDefaults leaves alone: the picture path,
    // the delete flag and background removal.
    PCI pci = Garbage();
    std::strcpy(pci.szImportFile, "/pics/cat.jpg");
    SetPhotoTypeDefaults(&pci, 1);
    EXPECT_STREQ(pci.szImportFile, "/pics/cat.jpg");
    EXPECT_EQ(+pci.dwDeleteImport, 0xABABABABu);
    EXPECT_EQ(+pci.wRemoveBackground, 0xABAB);
    EXPECT_EQ(+pci.wChartWidth, 0);
    EXPECT_EQ(+pci.wChartHeight, 0);
    EXPECT_EQ(+pci.wCountRatio, 0);
    EXPECT_EQ(+pci.wReserved32, 0);
    for (std::uint8_t b : pci.cReserved34) EXPECT_EQ(b, 0);
    EXPECT_STREQ(pci.szMaterialCatNo, "White");
    // The catalogue field is zeroed past "White" to its end.
    for (std::size_t i = 6; i < sizeof pci.szMaterialCatNo; ++i) EXPECT_EQ(pci.szMaterialCatNo[i], 0);
    EXPECT_EQ(+pci.wMaterialBrand, 251);
    EXPECT_EQ(+pci.crMaterial, 0xFFFFFFu);
    EXPECT_EQ(+pci.wFleshDither, 50);
    EXPECT_EQ(+pci.wFleshAverage, 1);
}

TEST_F(PciTest, ColourModes) {
    PCI pci;
    twGetDefaultPCI(&pci);
    amqSetColorMode(&pci, kColorModeWarm, 0, 12);
    // The warm mode adds the key's thread count to the colour count.
    EXPECT_EQ(+pci.wColors, 42) << "30 plus the key's 12 threads";
    EXPECT_EQ(+pci.wPalSize, 3);
    EXPECT_EQ(+pci.wTone, 1);
    EXPECT_EQ(amqGetColorMode(&pci), kColorModeWarm);

    amqSetColorMode(&pci, kColorModeGrey, 0, 0);
    EXPECT_EQ(+pci.wTone, 2);
    EXPECT_EQ(+pci.wPalSize, 3);
    EXPECT_EQ(+pci.wColors, 30);
    EXPECT_EQ(amqGetColorMode(&pci), kColorModeGrey);

    amqSetColorMode(&pci, kColorModeTyped, 77, 12);
    EXPECT_EQ(+pci.wColors, 77) << "a typed number already counts the key";
    EXPECT_EQ(+pci.wTone, 0);
    EXPECT_EQ(+pci.wPalSize, 0);
    EXPECT_EQ(amqGetColorMode(&pci), kColorModeTyped);

    // 20 plus 5 key threads gives 25, which reads back as that list value.
    amqSetColorMode(&pci, 20, 0, 5);
    EXPECT_EQ(+pci.wColors, 25);
    EXPECT_EQ(amqGetColorMode(&pci), 25) << "25 is a list value";
    amqSetColorMode(&pci, 30, 0, 12);
    EXPECT_EQ(amqGetColorMode(&pci), kColorModeTyped) << "42 is not";
    amqSetColorMode(&pci, 0, 0, 12);
    EXPECT_EQ(+pci.wColors, 12) << "only the key's colours";

    for (int listed : {5, 10, 15, 20, 25, 30, 35, 40, 50, 70, 100}) {
        amqSetColorMode(&pci, listed, 0, 0);
        EXPECT_EQ(amqGetColorMode(&pci), listed);
    }
    // Colour counts are clamped to 65535, negative key counts add nothing, and a negative typed
    // number gives 0.
    amqSetColorMode(&pci, 70000, 0, 0);
    EXPECT_EQ(+pci.wColors, 65535) << "absurd numbers are held to the field";
    amqSetColorMode(&pci, 10, 0, -50);
    EXPECT_EQ(+pci.wColors, 10) << "a negative key count adds nothing";
    amqSetColorMode(&pci, kColorModeTyped, -3, 0);
    EXPECT_EQ(+pci.wColors, 0);
}

TEST_F(PciTest, DesignDetailLevelsAndReadingBack) {
    PCI pci;
    twGetDefaultPCI(&pci);
    // Each row gives one level's average, dither, median and cull-singles values; level 3 clears
    // all four.
    const int table[6][4] = {{1, 100, 0, 0}, {1, 50, 0, 0}, {1, 25, 0, 0},
                             {0, 0, 0, 0},   {0, 0, 0, 1},  {0, 0, 0, 3}};
    for (int level = 0; level < 6; ++level) {
        amqSetDesignDetail(&pci, level);
        EXPECT_EQ(+pci.wAverage, table[level][0]) << level;
        EXPECT_EQ(+pci.wDither, table[level][1]) << level;
        EXPECT_EQ(+pci.wMedian, table[level][2]) << level;
        EXPECT_EQ(+pci.wCullSingles, table[level][3]) << level;
        EXPECT_EQ(amqGetDesignDetail(&pci), level);
        amqSetFleshDetail(&pci, level);
        EXPECT_EQ(+pci.wFleshAverage, table[level][0]) << level;
        EXPECT_EQ(+pci.wFleshDither, table[level][1]) << level;
        EXPECT_EQ(+pci.wFleshCullSingles, table[level][3]) << level;
        EXPECT_EQ(amqGetFleshDetail(&pci), level);
    }
    const PCI before = pci;
    // Levels 6 and −1 leave the record unchanged, byte for byte.
    amqSetDesignDetail(&pci, 6);
    amqSetDesignDetail(&pci, -1);
    amqSetFleshDetail(&pci, 6);
    EXPECT_EQ(std::memcmp(&before, &pci, sizeof pci), 0) << "other levels change nothing";

    struct Case {
        int average, dither, cull, design, flesh;
    };
    // Each row sets the design and flesh fields alike. The two readings differ at average 1 with
    // dither 60 (design 0, flesh 1) and at average 0 with dither 19 or 10 (design 3, flesh 2).
    // Cull singles 1 and 2 read as levels 4 and 5.
    const Case cases[] = {
        {1, 50, 0, 1, 1},  {0, 0, 0, 3, 3},  {1, 60, 0, 0, 1}, {1, 61, 0, 0, 0}, {1, 59, 0, 1, 1},
        {1, 30, 0, 1, 1},  {1, 29, 0, 2, 2}, {1, 20, 0, 2, 2}, {1, 19, 0, 2, 2}, {0, 20, 0, 2, 2},
        {0, 19, 0, 3, 2},  {1, 25, 0, 2, 2}, {1, 0, 0, 2, 2},  {0, 10, 0, 3, 2}, {0, 9, 0, 3, 3},
        {2, 100, 0, 2, 2}, {1, 50, 2, 5, 5}, {1, 50, 1, 4, 4},
    };
    for (const Case& c : cases) {
        pci.wAverage = pci.wFleshAverage = static_cast<std::uint16_t>(c.average);
        pci.wDither = pci.wFleshDither = static_cast<std::uint16_t>(c.dither);
        pci.wCullSingles = pci.wFleshCullSingles = static_cast<std::uint16_t>(c.cull);
        EXPECT_EQ(amqGetDesignDetail(&pci), c.design) << c.average << " " << c.dither << " " << c.cull;
        EXPECT_EQ(amqGetFleshDetail(&pci), c.flesh) << c.average << " " << c.dither << " " << c.cull;
    }
}

TEST_F(PciTest, FleshColourAndBackground) {
    PCI pci;
    twGetDefaultPCI(&pci);
    amqSetFleshColor(&pci, 4);
    EXPECT_EQ(amqGetFleshColor(&pci), 4);
    EXPECT_EQ(+pci.wFleshColor, 4);

    // Choice 1 removes a white background and choice 2 a black one.
    amqSetDesignBackground(&pci, 1);
    EXPECT_EQ(+pci.wRemoveBackground, 1);
    EXPECT_EQ(+pci.crBackground, 0xFFFFFFu);
    EXPECT_EQ(amqGetDesignBackground(&pci), 1);
    amqSetDesignBackground(&pci, 2);
    EXPECT_EQ(+pci.wRemoveBackground, 1);
    EXPECT_EQ(+pci.crBackground, 0u);
    EXPECT_EQ(amqGetDesignBackground(&pci), 2);
    // A background source of 1 reads as choice 1, and setting choice 2 clears it.
    pci.wBackgroundSource = 1;
    EXPECT_EQ(amqGetDesignBackground(&pci), 1) << "the picture's corner colour reads as the first choice";
    amqSetDesignBackground(&pci, 2);
    EXPECT_EQ(+pci.wBackgroundSource, 0);
    // An unknown choice turns removal off and zeroes the colour.
    amqSetDesignBackground(&pci, 7);
    EXPECT_EQ(+pci.wRemoveBackground, 0);
    EXPECT_EQ(+pci.crBackground, 0u);
    EXPECT_EQ(amqGetDesignBackground(&pci), 0);
}

TEST_F(PciTest, ThreadAndMaterialGroups) {
    PCI pci;
    twGetDefaultPCI(&pci);
    amqSetThread(&pci, 20, 7);
    int brand = 0, type = 0;
    amqGetThread(&pci, &brand, &type);
    EXPECT_EQ(brand, 20);
    EXPECT_EQ(type, 7);

    // The catalogue number is cut to 31 characters plus a terminator, and the colour keeps only
    // its low 24 bits, 0x345678.
    amqSetMaterial(&pci, 16, 122, "A catalogue number well past thirty-two characters", 0x12345678);
    char cat[32];
    COLORREF colour = 0;
    amqGetMaterial(&pci, &brand, &type, cat, &colour);
    EXPECT_EQ(brand, 16);
    EXPECT_EQ(type, 122);
    EXPECT_EQ(std::string(cat), std::string("A catalogue number well past th"));
    EXPECT_EQ(pci.szMaterialCatNo[31], 0) << "the field stays terminated";
    EXPECT_EQ(colour, 0x345678u);
    pci.wMaterialBrand = 0x1FB;
    // Null outputs are accepted, and brand 0x1FB reads as its low byte 0xFB = 251.
    amqGetMaterial(&pci, &brand, nullptr, nullptr, nullptr);
    EXPECT_EQ(brand, 251) << "only the low byte is a brand";
}

TEST_F(PciTest, ChartRecordRoundTrip) {
    TestChart c = MakeChart(4, 4, 1);
    TWCHEADER* h = c.Header();
    PCI pci = Garbage();
    // Each null argument fails and leaves the 0xAB record untouched.
    EXPECT_FALSE(twGetChartPCI(nullptr, h));
    EXPECT_FALSE(twGetChartPCI(&pci, nullptr));
    EXPECT_FALSE(twSetChartPCI(nullptr, h));
    EXPECT_FALSE(twSetChartPCI(&pci, nullptr));
    EXPECT_EQ(+pci.wColors, 0xABAB) << "nothing changed";

    ASSERT_TRUE(twGetChartPCI(&pci, h));
    EXPECT_EQ(BytesOf(pci), ExpectedDefaults()) << "a chart without a record answers with the defaults";

    amqSetColorMode(&pci, 50, 0, 0);
    std::strcpy(pci.szImportFile, "/pics/dog.png");
    ASSERT_TRUE(twSetChartPCI(&pci, h));
    // Storing sets the header's flag to 1, and the read-back is byte-equal.
    EXPECT_EQ(+h->bPCI, 1);
    PCI back = Garbage();
    ASSERT_TRUE(twGetChartPCI(&back, h));
    EXPECT_EQ(BytesOf(back), BytesOf(pci));

    // A record read from a damaged file: its texts are cut to their fields.
    PCI bad = pci;
    std::memset(bad.szImportFile, 'x', sizeof bad.szImportFile);
    std::memset(bad.szMaterialCatNo, 'y', sizeof bad.szMaterialCatNo);
    ASSERT_TRUE(twSetChartPCI(&bad, h));
    ASSERT_TRUE(twGetChartPCI(&back, h));
    // Overlong texts come back cut to 260 and 31 characters.
    EXPECT_EQ(std::strlen(back.szImportFile), 260u);
    EXPECT_EQ(std::strlen(back.szMaterialCatNo), 31u);

    // With the flag cleared, the defaults come back even though the block still holds a record.
    h->bPCI = 0;
    ASSERT_TRUE(twGetChartPCI(&back, h));
    EXPECT_EQ(BytesOf(back), ExpectedDefaults()) << "the flag decides";
}

TEST_F(PciTest, ShortBlockReadsAsDefaultsAndIsReplacedOnStore) {
    TestChart c = MakeChart(2, 2, 0);
    TWCHEADER* h = c.Header();
    GlobalFree(h->hPCI);
    // A 10-byte block with the flag set is too short for a record, so reading gives the defaults
    // and storing must enlarge or replace it.
    h->hPCI = GlobalAlloc(GHND, 10);
    h->bPCI = 1;
    PCI pci = Garbage();
    ASSERT_TRUE(twGetChartPCI(&pci, h));
    EXPECT_EQ(BytesOf(pci), ExpectedDefaults());
    amqSetColorMode(&pci, 15, 0, 0);
    ASSERT_TRUE(twSetChartPCI(&pci, h));
    EXPECT_GE(GlobalSize(h->hPCI), sizeof(PCI));
    PCI back;
    ASSERT_TRUE(twGetChartPCI(&back, h));
    EXPECT_EQ(+back.wColors, 15);
}

TEST_F(PciTest, StoringWithoutMemoryKeepsNoRecord) {
    TestChart c = MakeChart(2, 2, 0);
    TWCHEADER* h = c.Header();
    GlobalFree(h->hPCI);
    h->hPCI = 0;
    // The damaged header's flag is set without any block behind it.
    h->bPCI = 1; // a damaged header: the flag without a block
    PCI pci;
    twGetDefaultPCI(&pci);
    GlobalFailAfter(0);
    // The refused store leaves no handle and clears the flag, and the next store allocates exactly
    // sizeof(PCI).
    EXPECT_FALSE(twSetChartPCI(&pci, h));
    GlobalFailAfter(-1);
    EXPECT_EQ(+h->hPCI, 0u);
    EXPECT_EQ(+h->bPCI, 0);
    ASSERT_TRUE(twSetChartPCI(&pci, h));
    EXPECT_EQ(+h->bPCI, 1);
    EXPECT_EQ(GlobalSize(h->hPCI), sizeof(PCI));
}

} // namespace
