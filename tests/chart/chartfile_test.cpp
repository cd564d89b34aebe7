#include <cstring>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "chart/chartfile.h"
#include "chart/document.h"
#include "platform/messages.h"
#include "support/chart_builder.h"
#include "support/test_support.h"

namespace {

// Little-endian byte writer for expected files, written from the layout tables.
struct Bytes {
    std::string b;
    void u8(unsigned v) { b += static_cast<char>(v & 0xFF); }
    void u16(unsigned v) {
        u8(v);
        u8(v >> 8);
    }
    void u32(std::uint32_t v) {
        u16(v & 0xFFFF);
        u16(v >> 16);
    }
    void f32(float f) {
        std::uint32_t v;
        std::memcpy(&v, &f, 4);
        u32(v);
    }
    void text(const std::string& s, std::size_t n) {
        std::string t = s.substr(0, n);
        t.resize(n, '\0');
        b += t;
    }
    void zeros(std::size_t n) { b.append(n, '\0'); }
};

std::uint16_t U16(const std::string& s, std::size_t o) {
    return static_cast<std::uint16_t>(static_cast<unsigned char>(s[o]) | static_cast<unsigned char>(s[o + 1])
                                                                             << 8);
}
std::uint32_t U32(const std::string& s, std::size_t o) {
    return U16(s, o) | std::uint32_t(U16(s, o + 2)) << 16;
}

} // namespace

class ChartFile : public MqTest {
protected:
    std::string path = "";
    void SetUp() override {
        MqTest::SetUp();
        path = HomePath("chart.mqa");
    }
    TestChart Read(const std::string& p, int expect = kReadOk, unsigned mask = 0) {
        HTWC h = 0;
        int r = twReadTWCFile(nullptr, p, &h, mask);
        EXPECT_EQ(r, expect);
        if (r != kReadOk && r != kReadPartial) {
            EXPECT_EQ(h, 0u);
        }
        return TestChart(h);
    }
};

TEST_F(ChartFile, SmallChartMatchesTheLayoutByteForByte) {
    TestChart c = MakeChart(2, 1, 1);
    c.SetCell(0, 0, 1);
    c.SetCell(1, 0, 0);
    {
        GlobalLockGuard<KEYENTRY> key(c->hKey);
        key[0] = KEYENTRY{};
        key[0].Thread.cType = 41; // an old type that saving maps to 1
        key[0].Thread.cBrand = 2;
        std::memcpy(key[0].Thread.CatNo, "ABCDEFGH", 8); // all eight characters, no terminator
        key[0].crColor = 0x00112233;
        key[0].wSym = 20007;
        key[0].crSymNo = 3;
        key[0].SymStyle = 2;
        key[0].hSym1 = 77;
        key[0].BsStyle = 4;
        key[0].cStitchStyle = 5;
        key[0].cBsOptions = 6;
        key[0].FrenchKnotStyle = 7;
    }
    AddBackstitchRecord(c.Header(), BACKSTITCH{1, -1, 70000, 3, 4, 1, 9, {8, 8}});
    SetNotes(c.Header(), "hi");
    c->cGridAccent[0] = 5;
    c->cGridAccent[1] = 10;
    c->cGridAccent[2] = 5;
    c->cGridAccent[3] = 10;
    c->cReserved64 = 0x55;
    c->wReserved74 = 0x5555;
    c->wReserved6 = 0x1234; // reserved fields are carried
    ASSERT_TRUE(twWriteTWC(nullptr, c.Header(), path));
    std::string file = ReadFile(path);

    Bytes e;
    e.text("BrindleWorksLtd", 16);
    e.text("Version  3.11", 16);
    e.text("MQA File", 16);
    e.u16(300);
    e.u16(200);
    const std::uint32_t grid = 322, half = grid + 4, key = half, back = key + 32, centre = back + 16;
    const std::uint32_t text = centre, attrs = text, script = attrs, pci = script, import = pci,
                        notes = import;
    // chart header
    e.u16(2);      // wWidth
    e.u16(1);      // wHeight
    e.u16(1);      // nBackstitches
    e.u16(0x1234); // reserved, carried
    e.u16(0);      // wGridTypeV2 of (5, 10, 5, 10)
    for (unsigned m : {1, 1, 1, 1, 1, 1, 0, 0}) e.u16(m);
    e.u16(10);
    e.u16(1); // nKey
    e.u16(0); // bPCI
    e.u16(0);
    e.u16(1); // wSectionMark9
    e.u16(0);
    e.u16(0);
    e.u16(0);
    e.u16(0); // centre marks, borders, labels, text
    e.u16(2); // nNotesLen
    e.u16(1); // nKeyUsed
    e.u16(1); // nSymColors
    e.u16(0);
    e.u16(0); // nImports
    e.zeros(8);
    e.u16(0); // wCountRatioID
    e.u8(0);  // reserved 64 written as 0
    e.u8(0);  // bAttributes
    e.zeros(8);
    e.u16(0); // reserved 74 written as 0
    e.u16(1);
    e.u16(0);
    e.u16(1); // auto markings
    e.u16(0); // halfstitches
    e.u16(0); // extra stitches
    e.u16(0); // script
    e.u8(1);
    e.u8(2);
    e.u8(100);
    e.u8(17);
    for (int i = 0; i < 6; ++i) e.u8(100);
    for (unsigned v : {5, 5, 15, 20, 25, 25}) e.u8(v);
    e.u8(1);
    e.u8(1);
    e.u16(0);
    e.u16(0);
    e.u16(1);
    for (unsigned v : {5, 10, 5, 10}) e.u8(v);
    e.u32(0xFFFFFF);
    for (std::uint32_t o :
         {grid, key, half, 0u, back, centre, centre, centre, text, notes, import, centre, script, attrs, pci})
        e.u32(o);
    e.u32(0);    // crGrid
    e.u32(0xFF); // crCenterMarks
    e.u16(50);
    e.u16(0);
    e.u16(30);
    e.u32(0);
    e.zeros(8);
    for (unsigned v : {2, 30, 90, 2}) e.u8(v);
    e.u8(10);
    e.u8(50);
    e.u16(0);
    e.u16(1);
    e.u8(20);
    e.u8(0);
    e.zeros(8);
    e.f32(static_cast<float>(55.109432));
    e.f32(static_cast<float>(55.109432));
    e.u8(0x79);
    e.u8(0xFB);
    e.text("White", 10);
    e.u32(2);
    e.u16(1);
    e.u16(0);
    e.f32(2.5f);
    e.u16(0);
    e.zeros(10);
    ASSERT_EQ(e.b.size(), 322u);
    // grid, column by column
    e.u16(1);
    e.u16(0);
    // key entry, file form
    e.u8(1); // type 41 became 1
    e.u8(2);
    e.text("ABCDEFGH", 8);
    e.u32(0x00112233);
    e.u16(20007);
    e.u8(3);
    e.u8(2);
    e.u16(0);
    e.u8(4);
    e.u8(5);
    e.u8(6);
    e.u8(7);
    e.zeros(8);
    // backstitch: coordinates keep their low 16 bits
    e.u16(1);
    e.u16(0xFFFF);
    e.u16(70000 & 0xFFFF);
    e.u16(3);
    e.u16(4);
    e.u8(1);
    e.zeros(5);
    e.text("hi", 2);
    ASSERT_EQ(file.size(), e.b.size());
    for (std::size_t i = 0; i < file.size(); ++i) ASSERT_EQ(file[i], +e.b[i]) << "byte " << i;
    EXPECT_TRUE(MB_ErrorLog().empty());
}

TEST_F(ChartFile, EmptyChartIsHeadersPlusGrid) {
    TestChart c = MakeChart(3, 3, 0);
    ASSERT_TRUE(twWriteTWC(nullptr, c.Header(), path));
    std::string f = ReadFile(path);
    ASSERT_EQ(f.size(), 322u + 18);
    for (int slot : {2, 3, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15})
        EXPECT_EQ(U32(f, 52 + 120 + 4 * (slot - 1)), 340u) << "slot " << slot;
}

TEST_F(ChartFile, EveryComponentRoundTrips) {
    TestChart c = MakeFullChart();
    ASSERT_TRUE(twWriteTWC(nullptr, c.Header(), path));
    std::string f = ReadFile(path);
    EXPECT_EQ(U16(f, 50), 221) << "a chart with attributes is partially compatible from 2.21";
    TestChart r = Read(path);
    ASSERT_TRUE(r);
    const TWCHEADER* a = c.Header();
    const TWCHEADER* b = r.Header();
    EXPECT_EQ(+b->wWidth, +a->wWidth);
    EXPECT_EQ(+b->nKey, +a->nKey);
    for (int x = 0; x < a->wWidth; ++x)
        for (int y = 0; y < a->wHeight; ++y) ASSERT_EQ(r.Cell(x, y), c.Cell(x, y));
    auto same = [](HGLOBAL x, HGLOBAL y, std::size_t bytes) {
        GlobalLockGuard<const std::uint8_t> p(x), q(y);
        return std::memcmp(p.get(), q.get(), bytes) == 0;
    };
    EXPECT_TRUE(same(a->hKey, b->hKey, a->nKey * sizeof(KEYENTRY)));
    EXPECT_TRUE(same(a->hHalfstitches, b->hHalfstitches, a->nHalfstitches * sizeof(HALFSTITCH)));
    EXPECT_TRUE(same(a->hBackstitches, b->hBackstitches, a->nBackstitches * sizeof(BACKSTITCH)));
    EXPECT_TRUE(same(a->hCentermarks, b->hCentermarks, a->nCentermarks * sizeof(BORDITEM)));
    EXPECT_TRUE(same(a->hBorders, b->hBorders, a->nBorders * sizeof(BORDITEM)));
    EXPECT_TRUE(same(a->hLabels, b->hLabels, a->nLabels * sizeof(BORDITEM)));
    EXPECT_TRUE(same(a->hExtrastitches, b->hExtrastitches, a->nExtrastitches * sizeof(EXTRASTITCH)));
    EXPECT_TRUE(same(a->hAttributes, b->hAttributes, sizeof(ATTRIBUTES)));
    EXPECT_TRUE(same(a->hPCI, b->hPCI, sizeof(PCIBLOCK)));
    EXPECT_EQ(+b->nNotesLen, +a->nNotesLen);
    EXPECT_TRUE(same(a->hNotes, b->hNotes, a->nNotesLen + 1));
    EXPECT_TRUE(same(a->hGalleryScript, b->hGalleryScript, a->nScriptLen + 1));
    ASSERT_EQ(+b->nText, 1);
    {
        GlobalLockGuard<const TEXTITEM> ta(a->hText), tb(b->hText);
        EXPECT_EQ(std::memcmp(ta.get(), tb.get(), offsetof(TEXTITEM, hString)), 0);
        GlobalLockGuard<const char> s(tb[0].hString);
        EXPECT_STREQ(s.get(), "Hello stitcher");
    }
    // A second save of what was read gives the same file.
    ASSERT_TRUE(twWriteTWC(nullptr, b, HomePath("again.mqa")));
    EXPECT_EQ(ReadFile(HomePath("again.mqa")), f);
}

TEST_F(ChartFile, ImportLinkIsNeverSaved) {
    TestChart c = MakeChart(2, 2, 1);
    c->nImports = 1;
    ReAllocImports(c.Header());
    {
        GlobalLockGuard<IMPORTLINK> link(c->hImports);
        link->wSize = 335;
        std::strcpy(link->szPath, "/p/cat.png");
    }
    ASSERT_TRUE(twWriteTWC(nullptr, c.Header(), path));
    std::string f = ReadFile(path);
    EXPECT_EQ(U16(f, 52 + 52), 0) << "nImports";
    EXPECT_EQ(f.size(), 322u + 8 + 32);
}

TEST_F(ChartFile, ImportLinkOfAFileIsReadWithoutItsRuntimeHandles) {
    // Write a file-form chart with an import link directly, as an older writer would have.
    TestChart c = MakeChart(1, 1, 0);
    c->nImports = 1;
    ReAllocImports(c.Header());
    {
        GlobalLockGuard<IMPORTLINK> link(c->hImports);
        link->wSize = 335;
        link->hBitmap = 0x12345;                             // must never come back as a handle
        std::memset(link->szPath, 'a', sizeof link->szPath); // no terminator
    }
    ASSERT_TRUE(ConvertTwcFile32bitto3(c.Header()));
    ASSERT_TRUE(twWriteTWC3(nullptr, c.Header(), path));
    std::string f = ReadFile(path);
    ASSERT_EQ(f.size(), 322u + 2 + 335);
    EXPECT_EQ(U16(f, 322 + 2 + 60), 1) << "the file mark";
    EXPECT_EQ(U32(f, 322 + 2 + 2), 0u) << "run-time handles are zeroed in the file";
    // Put a handle back into the file: the reader must not trust it.
    f[322 + 2 + 2] = 0x45;
    f[322 + 2 + 3] = 0x23;
    f[322 + 2 + 4] = 0x01;
    WriteFile(path, f);
    TestChart r = Read(path);
    ASSERT_TRUE(r);
    ASSERT_EQ(+r->nImports, 1);
    GlobalLockGuard<const IMPORTLINK> link(r->hImports);
    EXPECT_EQ(+link->hBitmap, 0u);
    EXPECT_EQ(std::strlen(link->szPath), +sizeof link->szPath - 1);
    // c is in file forms now: free it as such.
    HTWC h = c.release();
    twFreeFileFormTwc(&h);
}

TEST_F(ChartFile, VersionsAndMakers) {
    TestChart c = MakeChart(2, 2, 1);
    ASSERT_TRUE(twWriteTWC(nullptr, c.Header(), path));
    std::string good = ReadFile(path);
    auto variant = [&](const char* maker, const char* version, unsigned full, unsigned partial) {
        std::string f = good;
        std::string m(maker), v(version);
        m.resize(16, '\0');
        v.resize(16, '\0');
        f.replace(0, 16, m);
        f.replace(16, 16, v);
        f[48] = static_cast<char>(full & 0xFF);
        f[49] = static_cast<char>(full >> 8);
        f[50] = static_cast<char>(partial & 0xFF);
        f[51] = static_cast<char>(partial >> 8);
        std::string p = HomePath("v.mqa");
        WriteFile(p, f);
        HTWC h = 0;
        int r = twReadTWCFile(nullptr, p, &h, 0);
        twFreeHTwc(&h);
        return r;
    };
    EXPECT_EQ(variant("Tapisorwell", "Version  3.11", 300, 200), kReadOk);
    EXPECT_EQ(variant("Someone", "Version  3.11", 300, 200), kReadNotChart);
    EXPECT_EQ(variant("BrindleWorksLtd", "Version", 300, 200), kReadNotChart);
    EXPECT_EQ(variant("BrindleWorksLtd", "Version 0.9", 300, 200), kReadNotChart);
    EXPECT_EQ(variant("BrindleWorksLtd", "Version  3.20", 320, 311), kReadPartial);
    EXPECT_EQ(variant("BrindleWorksLtd", "Version  3.20", 320, 312), kReadIncompatible);
    EXPECT_EQ(variant("BrindleWorksLtd", "Version  3.11", 300, 400), kReadIncompatible)
        << "not partially compatible is refused whatever the full word";
    EXPECT_EQ(variant("BrindleWorksLtd", "Version  2.5", 200, 200), kReadNoMemory) << "legacy versions";
    EXPECT_EQ(variant("BrindleWorksLtd", "V 3.05 beta", 300, 200), kReadOk);
    EXPECT_TRUE(ui.boxes.empty()) << "the reader itself shows nothing";
}

TEST_F(ChartFile, PartialCompatibilityWarningNamesTheFile) {
    twMsgReadError(nullptr, kReadPartial, "/x/y.mqa");
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_NE(ui.boxes[0].text.find("4191"), std::string::npos);
    EXPECT_NE(ui.boxes[0].text.find("\n\n/x/y.mqa"), std::string::npos);
    EXPECT_EQ(ui.boxes[0].flags & MB_ICONMASK, MB_ICONWARNING);
    twMsgReadError(nullptr, kReadNotChart, "/x/y.mqa");
    twMsgReadError(nullptr, kReadOk, "/x/y.mqa");
    EXPECT_EQ(ui.boxes.size(), 1u) << "results 0 and 3 have no message";
    EXPECT_EQ(ReadResultMessageId(kReadCannotOpen), 4188u);
    EXPECT_EQ(ReadResultMessageId(kReadShort), 4189u);
    EXPECT_EQ(ReadResultMessageId(kReadIncompatible), 4190u);
    EXPECT_EQ(ReadResultMessageId(kReadNoMemory), 4192u);
}

TEST_F(ChartFile, BadFilesGetTheirResultCodes) {
    Read(HomePath("missing.mqa"), kReadCannotOpen);
    Read(home(), kReadCannotOpen);
    WriteFile(path, "");
    Read(path, kReadNotChart);
    WriteFile(path, std::string(51, 'x'));
    Read(path, kReadNotChart);

    TestChart c = MakeFullChart();
    ASSERT_TRUE(twWriteTWC(nullptr, c.Header(), path));
    std::string good = ReadFile(path);
    // Every truncation is refused with result 5 (or 3 below the file header), never a crash.
    for (std::size_t n = 0; n < good.size(); n += (n < 400 ? 1 : 7)) {
        WriteFile(path, good.substr(0, n));
        HTWC h = 0;
        int r = twReadTWCFile(nullptr, path, &h, 0);
        EXPECT_EQ(r, n < 52 ? kReadNotChart : kReadShort) << "length " << n;
        EXPECT_EQ(h, 0u);
    }
    // Counts and offsets past the end of the file.
    auto patch = [&](std::size_t at, std::uint32_t v, int bytes) {
        std::string f = good;
        for (int i = 0; i < bytes; ++i) f[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
        WriteFile(path, f);
    };
    patch(52 + 4, 65535, 2); // nBackstitches
    Read(path, kReadShort);
    patch(52 + 120 + 4 * 4, 0xFFFFFFF0u, 4); // backstitch offset
    Read(path, kReadShort);
    patch(52 + 44, 65535, 2); // notes length
    Read(path, kReadShort);
    patch(52 + 0, 4000, 2); // a grid larger than the file
    Read(path, kReadShort);
    patch(52 + 0, 60000, 2); // wider than any chart
    Read(path, kReadNoMemory);
    patch(52 + 28, 2000, 2); // more key entries than a key holds
    Read(path, kReadNoMemory);
}

TEST_F(ChartFile, TextLengthPastTheEndIsRefused) {
    TestChart c = MakeFullChart();
    ASSERT_TRUE(twWriteTWC(nullptr, c.Header(), path));
    std::string f = ReadFile(path);
    std::uint32_t text = U32(f, 52 + 120 + 8 * 4);
    f[text + 52] = static_cast<char>(0xFF); // string length
    f[text + 53] = static_cast<char>(0xFF);
    WriteFile(path, f);
    Read(path, kReadShort);
}

TEST_F(ChartFile, ComponentMaskLeavesOutLists) {
    TestChart c = MakeFullChart();
    ASSERT_TRUE(twWriteTWC(nullptr, c.Header(), path));
    TestChart r = Read(path, kReadOk, kMaskHalfstitches);
    EXPECT_EQ(+r->nHalfstitches, 1);
    EXPECT_EQ(+r->nExtrastitches, 2);
    EXPECT_EQ(+r->nBackstitches, 0);
    EXPECT_EQ(+r->nText, 0);
    EXPECT_EQ(+r->nBorders, 0);
    EXPECT_EQ(+r->nKey, 5);
    EXPECT_EQ(+r->bAttributes, 1);
}

TEST_F(ChartFile, TextWithoutStringIsWrittenWithoutBytes) {
    TestChart c = MakeChart(2, 2, 1);
    TEXTITEM t{};
    t.left = 0;
    t.bottom = 2;
    AddTextRecord(c.Header(), t, "abc");
    {
        GlobalLockGuard<TEXTITEM> items(c->hText);
        items[0].wLen = 0;
    }
    ASSERT_TRUE(twWriteTWC(nullptr, c.Header(), path));
    EXPECT_EQ(ReadFile(path).size(), 322u + 8 + 32 + 64);
    ASSERT_FALSE(MB_ErrorLog().empty());
    EXPECT_EQ(MB_ErrorLog()[0], 220u);
    bool textNo = false;
    for (auto& b : ui.boxes) textNo |= b.text == "TextNo 0";
    EXPECT_TRUE(textNo);
    // Reading it back culls the empty text.
    TestChart r = Read(path);
    EXPECT_EQ(+r->nText, 0);
}

TEST_F(ChartFile, UpgradeFixes) {
    TestChart c = MakeChart(2, 2, 0);
    c->cStampstitch[2] = 0;
    c->cSymbolLine = 0;
    c->cSymbolSize = 0;
    c->cGridColorID = 2;
    c->crGrid = 0x123456;
    ASSERT_TRUE(twWriteTWC(nullptr, c.Header(), path));
    std::string f = ReadFile(path);
    f.replace(16, 16, std::string("Version  3.10\0\0\0", 16));
    WriteFile(path, f);
    TestChart r = Read(path);
    EXPECT_EQ(+r->cStampstitch[0], 2);
    EXPECT_EQ(+r->cStampstitch[1], 30);
    EXPECT_EQ(+r->cStampstitch[2], 90);
    EXPECT_EQ(+r->cStampstitch[3], 2);
    EXPECT_EQ(+r->cSymbolLine, 10);
    EXPECT_EQ(+r->cSymbolSize, 50);
    EXPECT_EQ(+r->crGrid, RGB(255, 0, 0)) << "older than 3.109: the colour comes from the old code";
    EXPECT_EQ(+r->crCenterMarks, RGB(255, 0, 0));
}

TEST_F(ChartFile, GridAccentCodes) {
    auto code = [](std::uint8_t a, std::uint8_t b, std::uint8_t c, std::uint8_t d) {
        const std::uint8_t v[4] = {a, b, c, d};
        return GridAccentToV2(v);
    };
    EXPECT_EQ(code(0, 0, 0, 0), 3);
    EXPECT_EQ(code(5, 0, 5, 0), 2);
    EXPECT_EQ(code(0, 5, 0, 5), 2);
    EXPECT_EQ(code(5, 10, 5, 10), 0);
    EXPECT_EQ(code(10, 0, 10, 0), 1);
    EXPECT_EQ(code(0, 10, 0, 10), 1);
    EXPECT_EQ(code(1, 2, 3, 4), 1);
}

TEST_F(ChartFile, FailedSaveKeepsTheOldFileAndSaysSo) {
    TestChart c = MakeChart(2, 2, 1);
    WriteFile(path, "the user's old chart");
    EXPECT_FALSE(twWriteTWC(kNoWindowOwner, c.Header(), HomePath("no/such/dir/x.mqa")));
    ASSERT_FALSE(ui.boxes.empty());
    EXPECT_NE(ui.boxes.back().text.find("no/such/dir/x.mqa"), std::string::npos);
    EXPECT_FALSE(twWriteTWC(nullptr, c.Header(), ""));
    // A directory in the way of the file.
    std::filesystem::create_directory(HomePath("dir.mqa"));
    EXPECT_FALSE(twWriteTWC(kNoWindowOwner, c.Header(), HomePath("dir.mqa")));
    EXPECT_TRUE(std::filesystem::is_directory(HomePath("dir.mqa")));
    EXPECT_EQ(ReadFile(path), "the user's old chart");
}

TEST_F(ChartFile, BackupNames) {
    EXPECT_EQ(GetBackupFileName("/a/b/chart.mqa", ".sav"), "/a/b/chart.sav");
    EXPECT_EQ(GetBackupFileName("/a/b/chart", ".sav"), "/a/b/chart.sav");
    EXPECT_EQ(GetBackupFileName("/a/b.d/chart", ".ses"), "/a/b.d/chart.ses");
    EXPECT_EQ(GetBackupFileName("/a/chart.longext", ".sav"), "/a/chart.longext.sav");
    EXPECT_EQ(GetBackupFileName("x.ab", ".ses"), "x.ses");

    WriteFile(path, "version 1");
    ASSERT_TRUE(MakeLastSaveBackup(path));
    EXPECT_EQ(ReadFile(HomePath("chart.sav")), "version 1");
    EXPECT_EQ(ReadFile(path), "version 1") << "the chart stays in place until the new save lands";
    EXPECT_FALSE(MakeSessionBackup(path, 0)) << "not older than the session";
    ASSERT_TRUE(MakeSessionBackup(path, 4102444800LL));
    EXPECT_EQ(ReadFile(HomePath("chart.ses")), "version 1");
}

TEST_F(ChartFile, HugeVersionNumbersAreHandled) {
    TestChart c = MakeChart(2, 2, 1);
    ASSERT_TRUE(twWriteTWC(nullptr, c.Header(), path));
    std::string f = ReadFile(path);
    f.replace(16, 16, std::string("9999999999999999", 16));
    WriteFile(path, f);
    Read(path, kReadOk); // compatibility words still say 3.00/2.00
}
