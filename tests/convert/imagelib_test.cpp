#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "convert/imagelib.h"
#include "platform/memory.h"
#include "support/test_support.h"

namespace {

class ImageLib : public MqTest {
protected:
    void TearDown() override {
        TWL_SetBackend(nullptr);
        MqTest::TearDown();
    }
};

// A bitmap whose pixels are given row by row.
BITMAPHANDLE Make(int w, int h, std::initializer_list<COLORREF> pixels, int bpp = 24) {
    BITMAPHANDLE bmp;
    EXPECT_EQ(TWL_CreateBitmap(&bmp, w, h, bpp), kPicOk);
    int i = 0;
    for (COLORREF c : pixels) {
        TWL_PutPixelColor(&bmp, i / w, i % w, c);
        ++i;
    }
    return bmp;
}

TEST_F(ImageLib, CreateLaysOutTheRecordAndRows) {
    BITMAPHANDLE bmp;
    ASSERT_EQ(TWL_CreateBitmap(&bmp, 5, 3, 24), kPicOk);
    EXPECT_EQ(+bmp.uStructSize, 104u);
    EXPECT_EQ(+bmp.Width, 5);
    EXPECT_EQ(+bmp.Height, 3);
    EXPECT_EQ(+bmp.BytesPerLine, 16) << "15 bytes padded to 4";
    EXPECT_EQ(+bmp.Size, 48u);
    EXPECT_EQ(+bmp.ViewPerspective, kTopLeft);
    EXPECT_EQ(+bmp.XResolution, 0);
    EXPECT_EQ(GlobalSize(bmp.hData), 104u + 48u);
    {
        GlobalLockGuard<const BITMAPHANDLE> head(bmp.hData);
        EXPECT_EQ(std::memcmp(head.get(), &bmp, sizeof bmp), 0) << "the block starts with the record";
    }
    EXPECT_EQ(TWL_GetPixelColor(&bmp, 2, 4), 0u) << "zero-filled";
    TWL_FreeBitmap(&bmp);
    EXPECT_EQ(+bmp.hData, 0u);
    EXPECT_EQ(TWL_FreeBitmap(&bmp), kPicOk) << "an empty record frees nothing";
}

TEST_F(ImageLib, CreateRefusesBadSizesBeforeAllocating) {
    const std::size_t blocks = GlobalLiveBlocks();
    BITMAPHANDLE bmp;
    EXPECT_EQ(TWL_CreateBitmap(&bmp, 0, 5, 24), kPicErrInvalid);
    EXPECT_EQ(TWL_CreateBitmap(&bmp, 5, -1, 24), kPicErrInvalid);
    EXPECT_EQ(TWL_CreateBitmap(&bmp, 5, 5, 8), kPicErrColourDepth);
    EXPECT_EQ(TWL_CreateBitmap(&bmp, 20000, 20000, 24), kPicErrTooLarge);
    EXPECT_EQ(TWL_CreateBitmap(&bmp, 65536, 1, 24), kPicErrTooLarge);
    EXPECT_EQ(TWL_CreateBitmap(&bmp, 2147483647, 2147483647, 32), kPicErrTooLarge);
    EXPECT_EQ(GlobalLiveBlocks(), blocks);
    EXPECT_EQ(+bmp.hData, 0u);
    GlobalFailAfter(0);
    EXPECT_EQ(TWL_CreateBitmap(&bmp, 4, 4, 24), kPicErrNoMemory);
}

TEST_F(ImageLib, PixelsAreRedGreenBlueInBothDepths) {
    for (int bpp : {24, 32}) {
        BITMAPHANDLE bmp = Make(2, 2, {RGB(1, 2, 3), RGB(4, 5, 6), RGB(7, 8, 9), RGB(250, 251, 252)}, bpp);
        EXPECT_EQ(TWL_GetPixelColor(&bmp, 0, 1), RGB(4, 5, 6));
        EXPECT_EQ(TWL_GetPixelColor(&bmp, 1, 0), RGB(7, 8, 9)) << "row, then column";
        EXPECT_EQ(TWL_GetPixelColor(&bmp, 1, 1), 0x00FCFBFAu);
        EXPECT_EQ(TWL_GetPixelColor(&bmp, 2, 0), 0xFFFFFFFFu);
        EXPECT_EQ(TWL_GetPixelColor(&bmp, 0, -1), 0xFFFFFFFFu);
        EXPECT_EQ(TWL_PutPixelColor(&bmp, 0, 2, 0), kPicErrInvalid);
        {
            BitmapBits bits(&bmp);
            ASSERT_TRUE(bits);
            const std::uint8_t* row = bits.Row(1);
            EXPECT_EQ(row[bits.bytesPerPixel()], 250) << "red first";
            EXPECT_EQ(row[bits.bytesPerPixel() + 2], 252);
        }
        TWL_FreeBitmap(&bmp);
    }
    BITMAPHANDLE empty{};
    EXPECT_EQ(TWL_GetPixelColor(&empty, 0, 0), 0xFFFFFFFFu);
    EXPECT_EQ(TWL_GetPixelColor(nullptr, 0, 0), 0xFFFFFFFFu);
}

TEST_F(ImageLib, DamagedRecordsAreNotBitmaps) {
    BITMAPHANDLE bmp = Make(3, 3, {});
    BITMAPHANDLE bad = bmp;
    bad.Size += 4;
    EXPECT_FALSE(TWL_IsValidBitmap(&bad)) << "size and rows disagree";
    bad = bmp;
    bad.Height = 100;
    bad.Size = static_cast<std::uint32_t>(bad.BytesPerLine * 100);
    EXPECT_FALSE(TWL_IsValidBitmap(&bad)) << "rows beyond the block";
    EXPECT_EQ(TWL_GetPixelColor(&bad, 50, 0), 0xFFFFFFFFu);
    bad = bmp;
    bad.BytesPerLine = 4;
    bad.Size = 12;
    EXPECT_FALSE(TWL_IsValidBitmap(&bad)) << "rows shorter than the width";

    // A block that does not start with its own record is not read as a picture.
    HGLOBAL other = GlobalAlloc(GHND, 500);
    EXPECT_FALSE(BitmapBits(other));
    {
        GlobalLockGuard<std::uint8_t> p(other);
        std::memcpy(p.get(), &bmp, sizeof bmp); // names another block
    }
    EXPECT_FALSE(BitmapBits(other));
    GlobalFree(other);
    TWL_FreeBitmap(&bmp);
}

TEST_F(ImageLib, ResampleAveragesCoveredArea) {
    // 3 → 2 pixels: the new pixels cover 1.5 old ones each.
    BITMAPHANDLE bmp = Make(3, 1, {RGB(0, 0, 0), RGB(90, 90, 90), RGB(180, 180, 180)});
    ASSERT_EQ(TWL_SizeBitmap(&bmp, 2, 1, kSizeResample), kPicOk);
    EXPECT_EQ(+bmp.Width, 2);
    EXPECT_EQ(TWL_GetPixelColor(&bmp, 0, 0), RGB(30, 30, 30));
    EXPECT_EQ(TWL_GetPixelColor(&bmp, 0, 1), RGB(150, 150, 150));
    TWL_FreeBitmap(&bmp);

    BITMAPHANDLE checker = Make(2, 2, {RGB(0, 0, 0), RGB(255, 255, 255), RGB(255, 255, 255), RGB(0, 0, 0)});
    ASSERT_EQ(TWL_SizeBitmap(&checker, 1, 1, kSizeResample), kPicOk);
    EXPECT_EQ(TWL_GetPixelColor(&checker, 0, 0), RGB(128, 128, 128)) << "127.5 rounds up";
    ASSERT_EQ(TWL_SizeBitmap(&checker, 3, 2, kSizeResample), kPicOk);
    EXPECT_EQ(TWL_GetPixelColor(&checker, 1, 2), RGB(128, 128, 128)) << "enlarging repeats";
    TWL_FreeBitmap(&checker);
}

TEST_F(ImageLib, NearestTakesTheCentrePixel) {
    BITMAPHANDLE bmp = Make(4, 1, {RGB(10, 0, 0), RGB(20, 0, 0), RGB(30, 0, 0), RGB(40, 0, 0)});
    bmp.XResolution = 300;
    ASSERT_EQ(TWL_SizeBitmap(&bmp, 2, 1, 0), kPicOk);
    EXPECT_EQ(TWL_GetPixelColor(&bmp, 0, 0), RGB(20, 0, 0));
    EXPECT_EQ(TWL_GetPixelColor(&bmp, 0, 1), RGB(40, 0, 0));
    EXPECT_EQ(+bmp.XResolution, 300) << "the resolution travels with the picture";
    EXPECT_EQ(TWL_SizeBitmap(&bmp, 0, 1, 0), kPicErrInvalid);
    EXPECT_EQ(+bmp.Width, 2) << "a refused size leaves the picture";
    TWL_FreeBitmap(&bmp);
}

TEST_F(ImageLib, ViewPerspectiveKeepsThePictureButMovesTheRows) {
    BITMAPHANDLE bmp = Make(1, 3, {RGB(1, 0, 0), RGB(2, 0, 0), RGB(3, 0, 0)});
    ASSERT_EQ(TWL_ChangeBitmapViewPerspective(&bmp, kBottomLeft), kPicOk);
    EXPECT_EQ(TWL_GetPixelColor(&bmp, 0, 0), RGB(1, 0, 0)) << "row 0 is still the top row";
    {
        GlobalLockGuard<const std::uint8_t> raw(bmp.hData);
        EXPECT_EQ(raw[104], 3) << "stored bottom row first";
        EXPECT_EQ(reinterpret_cast<const BITMAPHANDLE*>(raw.get())->ViewPerspective, kBottomLeft);
    }
    ASSERT_EQ(TWL_ChangeBitmapViewPerspective(&bmp, kTopLeft), kPicOk);
    {
        GlobalLockGuard<const std::uint8_t> raw(bmp.hData);
        EXPECT_EQ(raw[104], 1);
    }
    EXPECT_EQ(TWL_ChangeBitmapViewPerspective(&bmp, 7), kPicErrInvalid);
    TWL_FreeBitmap(&bmp);
}

TEST_F(ImageLib, CopyHasItsOwnBlock) {
    BITMAPHANDLE a = Make(2, 1, {RGB(9, 9, 9), RGB(8, 8, 8)});
    BITMAPHANDLE b;
    ASSERT_EQ(TWL_CopyBitmap(&b, &a), kPicOk);
    EXPECT_NE(+b.hData, +a.hData);
    TWL_PutPixelColor(&a, 0, 0, RGB(1, 1, 1));
    EXPECT_EQ(TWL_GetPixelColor(&b, 0, 0), RGB(9, 9, 9));
    BitmapBits bits(&b);
    EXPECT_EQ(+bits.record()->hData, +b.hData) << "the copy's block names itself";
    TWL_FreeBitmap(&a);
    TWL_FreeBitmap(&b);
}

TEST_F(ImageLib, WithoutBackendLoadingFailsClearly) {
    BITMAPHANDLE bmp;
    bmp.hData = 12345; // garbage in the caller's record is not freed
    EXPECT_EQ(TWL_LoadBitmap("picture.png", &bmp, 0, kOrderRGB), kPicErrNoLibrary);
    EXPECT_EQ(+bmp.hData, 0u);
    FILEINFO info;
    EXPECT_EQ(TWL_FileInfo("picture.png", &info), kPicErrNoLibrary);
    EXPECT_EQ(TWL_ClipboardReady(), kClipboardEmpty);
    EXPECT_EQ(TWL_CopyFromClipboard(&bmp), kPicErrNoLibrary);
    EXPECT_FALSE(TWL_IsTwainAvailable());
    EXPECT_EQ(TWL_TwainAcquire(nullptr, &bmp), kPicErrNoLibrary);
    BITMAPHANDLE pic = Make(1, 1, {0});
    EXPECT_EQ(TWL_SaveBitmap(HomePath("out.png").c_str(), &pic, kPicFormatAuto, 24, 0), kPicErrNoLibrary);
    EXPECT_EQ(TWL_SaveBitmap(HomePath("out.xyz").c_str(), &pic, kPicFormatAuto, 24, 0), kPicErrFormat);
    TWL_FreeBitmap(&pic);
    EXPECT_EQ(TWL_LoadBitmap("", &bmp, 0, kOrderRGB), kPicErrFileNotFound);
    EXPECT_EQ(TWL_LoadBitmap("a.png", &bmp, 8, kOrderRGB), kPicErrColourDepth);
}

// A backend whose results the test chooses.
int g_loadResult = kPicOk;
bool g_loadMakesBadBitmap = false;
int FakeLoad(const char*, BITMAPHANDLE* bmp) {
    if (TWL_CreateBitmap(bmp, 3, 2, 24) != kPicOk) return kPicErrNoMemory;
    TWL_PutPixelColor(bmp, 1, 2, RGB(7, 8, 9));
    if (g_loadMakesBadBitmap) bmp->Size = 1;
    return g_loadResult;
}
int FakeSave(HGLOBAL* out, const BITMAPHANDLE*, std::int32_t format, int) {
    *out = GlobalAlloc(GHND, 3);
    GlobalLockGuard<char> p(*out);
    p[0] = 'P';
    p[1] = static_cast<char>('0' + format);
    p[2] = '!';
    return kPicOk;
}
const TwlBackend kFake = {FakeLoad, nullptr, FakeSave, nullptr, nullptr, nullptr, nullptr, nullptr};

TEST_F(ImageLib, BackendResultsAreChecked) {
    TWL_SetBackend(&kFake);
    BITMAPHANDLE bmp;
    g_loadResult = kPicOk;
    g_loadMakesBadBitmap = false;
    ASSERT_EQ(TWL_LoadBitmap("x", &bmp, 0, kOrderRGB), kPicOk);
    EXPECT_EQ(TWL_GetPixelColor(&bmp, 1, 2), RGB(7, 8, 9));
    TWL_FreeBitmap(&bmp);

    ASSERT_EQ(TWL_LoadBitmap("x", &bmp, 32, kOrderRGB), kPicOk);
    EXPECT_EQ(+bmp.BitsPerPixel, 32);
    EXPECT_EQ(TWL_GetPixelColor(&bmp, 1, 2), RGB(7, 8, 9));
    TWL_FreeBitmap(&bmp);

    g_loadResult = 5; // neither success nor a failure code
    EXPECT_EQ(TWL_LoadBitmap("x", &bmp, 0, kOrderRGB), kPicErrFailed);
    EXPECT_EQ(+bmp.hData, 0u) << "the half-made bitmap is freed";
    g_loadResult = kPicErrDamaged;
    EXPECT_EQ(TWL_LoadBitmap("x", &bmp, 0, kOrderRGB), kPicErrDamaged);
    g_loadResult = kPicOk;
    g_loadMakesBadBitmap = true;
    EXPECT_EQ(TWL_LoadBitmap("x", &bmp, 0, kOrderRGB), kPicErrInvalid);
    g_loadMakesBadBitmap = false;
}

TEST_F(ImageLib, SavingWritesThroughTheSafeFile) {
    TWL_SetBackend(&kFake);
    BITMAPHANDLE bmp = Make(1, 1, {0});
    const std::string path = HomePath("pic.JPG");
    ASSERT_EQ(TWL_SaveBitmap(path.c_str(), &bmp, kPicFormatAuto, 24, 90), kPicOk);
    EXPECT_EQ(ReadFile(path), "P3!") << "format from the extension";
    WriteFile(HomePath("keep.png"), "old");
    EXPECT_EQ(TWL_SaveBitmap(HomePath("no/such/dir/a.png").c_str(), &bmp, kPicFormatAuto, 24, 0),
              kPicErrFileWrite);
    EXPECT_EQ(TWL_SaveBitmap(path.c_str(), &bmp, kPicFormatPng, 8, 0), kPicErrColourDepth);
    HGLOBAL mem = 0;
    ASSERT_EQ(TWL_SaveBitmapMemory(&mem, &bmp, kPicFormatPng, 0, 0), kPicOk);
    EXPECT_EQ(GlobalSize(mem), 3u);
    GlobalFree(mem);
    TWL_FreeBitmap(&bmp);
}

TEST_F(ImageLib, FormatsByExtension) {
    EXPECT_EQ(TWL_FormatFromExtension("/a/b.JPG"), kPicFormatJpeg);
    EXPECT_EQ(TWL_FormatFromExtension("b.jpeg"), kPicFormatJpeg);
    EXPECT_EQ(TWL_FormatFromExtension("b.tif"), kPicFormatTiff);
    EXPECT_EQ(TWL_FormatFromExtension("b.webp"), kPicFormatWebp);
    EXPECT_EQ(TWL_FormatFromExtension("b.pgm"), kPicFormatPnm);
    EXPECT_EQ(TWL_FormatFromExtension("b.bmp"), kPicFormatBmp);
    EXPECT_EQ(TWL_FormatFromExtension("dir.png/file"), kPicFormatAuto);
    EXPECT_EQ(TWL_FormatFromExtension("noext"), kPicFormatAuto);
    EXPECT_EQ(TWL_FormatFromExtension("x.png."), kPicFormatAuto);
    EXPECT_EQ(TWL_FormatFromExtension(nullptr), kPicFormatAuto);
    EXPECT_NE(std::string(TWL_PictureFileFilter()).find("*.webp"), std::string::npos);
}

} // namespace
