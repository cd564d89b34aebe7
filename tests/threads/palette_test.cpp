// Palette files, palettes into the key, the default palette, the new-chart palette question and the
// thumbnail.
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <set>

#include "chart/chartfile.h"
#include "chart/current.h"
#include "platform/messages.h"
#include "platform/settings.h"
#include "platform/string_ids.h"
#include "resources/library.h"
#include "threads/key.h"
#include "threads/key_test_util.h"
#include "threads/palette.h"
#include "threads/palette_ask.h"
#include "threads/thread_lib.h"

namespace {

// ---- palette files written from the layout table --------------------------------------------------

void Put16(std::string& b, unsigned v) {
    b += static_cast<char>(v & 0xFF);
    b += static_cast<char>((v >> 8) & 0xFF);
}
void Put32(std::string& b, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b += static_cast<char>((v >> (8 * i)) & 0xFF);
}
void PutText(std::string& b, const std::string& text, std::size_t size) {
    std::string t = text.substr(0, size);
    t.resize(size, '\0');
    b += t;
}

std::string Header(const std::string& version = "Version  3.11", const std::string& type = "PLT File",
                   unsigned full = 200, unsigned partial = 200,
                   const std::string& maker = "BrindleWorksLtd") {
    std::string b;
    PutText(b, maker, 16);
    PutText(b, version, 16);
    PutText(b, type, 16);
    Put16(b, full);
    Put16(b, partial);
    return b;
}

// The 32-byte file form, field by field.
std::string EntryBytes(const KEYENTRY& e) {
    std::string b;
    b += static_cast<char>(e.Thread.cType);
    b += static_cast<char>(e.Thread.cBrand);
    b.append(e.Thread.CatNo, 8);
    Put32(b, e.crColor);
    Put16(b, e.wSym);
    b += static_cast<char>(e.crSymNo);
    b += static_cast<char>(e.SymStyle);
    Put16(b, 0);
    b += static_cast<char>(e.BsStyle);
    b += static_cast<char>(e.cStitchStyle);
    b += static_cast<char>(e.cBsOptions);
    b += static_cast<char>(e.FrenchKnotStyle);
    b += std::string(8, '\0');
    return b;
}

std::string PaletteBytes(const std::vector<KEYENTRY>& entries, const std::string& header = Header()) {
    std::string b = header;
    Put16(b, static_cast<unsigned>(entries.size()));
    for (const KEYENTRY& e : entries) b += EntryBytes(e);
    return b;
}

// An entry with a different value in every field, and drawing handles that must never be stored.
KEYENTRY Sample(int i) {
    KEYENTRY e{};
    e.Thread.cType = static_cast<std::uint8_t>(1 + i);
    e.Thread.cBrand = static_cast<std::uint8_t>(200 + i);
    std::memcpy(e.Thread.CatNo, i == 0 ? "ABCDEFGH" : "Q7", i == 0 ? 8 : 3);
    e.crColor = 0x00112233u + static_cast<std::uint32_t>(i);
    e.wSym = static_cast<std::uint16_t>(20300 + i);
    e.crSymNo = static_cast<std::uint8_t>(2 + i % 3);
    e.SymStyle = static_cast<std::uint8_t>(5 - i % 4);
    e.BsStyle = 3;
    e.cStitchStyle = static_cast<std::uint8_t>(4 + i);
    e.cBsOptions = 6;
    e.FrenchKnotStyle = 7;
    return e;
}

KEYENTRY WithHandles(KEYENTRY e) {
    e.hSym1 = 0xDEADBEEF;
    e.hSym2 = 11;
    e.hSym3 = 12;
    e.hSym4 = 13;
    e.hSym5 = 14;
    return e;
}

std::vector<KEYENTRY> PalEntries(const MEMPAL& pal) {
    std::vector<KEYENTRY> out;
    if (!pal.hPal) return out;
    GlobalLockGuard<const KEYENTRY> e(pal.hPal);
    out.assign(e.get(), e.get() + pal.nColors);
    return out;
}

bool SameEntry(const KEYENTRY& a, const KEYENTRY& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

std::string Cat(const KEYENTRY& e) {
    return std::string(e.Thread.CatNo, strnlen(e.Thread.CatNo, 8));
}

class PaletteTest : public KeyTest {
protected:
    void SetUp() override {
        KeyTest::SetUp();
        ASSERT_TRUE(TW_LoadLanguageLibraries(1));
        TW_LoadStartupLibraries();
        // The libraries are open; from now on the data directory is the test's own, so that an
        // installed TW_Extra.ini or Default.Plt cannot interfere.
        if (const char* d = std::getenv("MARQUETRINE_DATA")) savedData_ = d;
        std::filesystem::create_directories(DataPath(""));
        ::setenv("MARQUETRINE_DATA", DataPath("").c_str(), 1);
    }
    void TearDown() override {
        twResetCurrentChart();
        SetDefaultPaletteProvider(nullptr);
        SetKeyPaletteReader(nullptr);
        SetNewPalDialog(nullptr);
        SetOpenPalDialog(nullptr);
        TW_FreeLibraries();
        if (savedData_)
            ::setenv("MARQUETRINE_DATA", savedData_->c_str(), 1);
        else
            ::unsetenv("MARQUETRINE_DATA");
        KeyTest::TearDown();
    }
    std::string DataPath(const std::string& name) const { return HomePath("share/" + name); }
    void User(const std::string& lines) const { WriteFile(HomePath(kUserIni), "[DEFAULTS]\n" + lines); }
    // Makes a chart of `n` builder entries current.
    TWCHEADER* Current(int n) {
        TestChart c = MakeChart(2, 2, n);
        EXPECT_TRUE(twSelectTwc(c.release(), HomePath("current.mqa")));
        return &Options;
    }
    int Read(const std::string& bytes, MEMPAL* pal) {
        WriteFile(HomePath("p.plt"), bytes);
        return twReadPltFile(HomePath("p.plt"), pal);
    }
    std::string FileMessage(unsigned id, const std::string& path) const {
        return twLoadStringNum(id) + "\n\n" + path;
    }

    std::optional<std::string> savedData_;
};

// ---- writing ------------------------------------------------------------------------------------

TEST_F(PaletteTest, WritesTheLayoutByteForByte) {
    TestChart c = MakeChart(1, 1, 2);
    SetEntry(c.Header(), 1, WithHandles(Sample(0)));
    SetEntry(c.Header(), 2, WithHandles(Sample(1)));
    const std::string path = HomePath("out.plt");
    ASSERT_EQ(WritePlt(kNoWindowOwner, c.Header(), path), 1);

    std::string expected;
    expected += std::string("BrindleWorksLtd") + '\0';
    expected += std::string("Version  3.11") + std::string(3, '\0');
    expected += std::string("PLT File") + std::string(8, '\0');
    expected += std::string("\xC8\x00\xC8\x00", 4); // 200, 200
    expected += std::string("\x02\x00", 2);
    expected += std::string("\x01\xC8"
                            "ABCDEFGH"
                            "\x33\x22\x11\x00"
                            "\x4C\x4F"
                            "\x02\x05"
                            "\x00\x00"
                            "\x03\x04\x06\x07",
                            24) +
                std::string(8, '\0');
    expected += std::string("\x02\xC9"
                            "Q7\0\0\0\0\0\0"
                            "\x34\x22\x11\x00"
                            "\x4D\x4F"
                            "\x03\x04"
                            "\x00\x00"
                            "\x03\x05\x06\x07",
                            24) +
                std::string(8, '\0');
    const std::string written = ReadFile(path);
    ASSERT_EQ(written.size(), 54u + 2 * 32);
    EXPECT_EQ(written, expected);
    EXPECT_EQ(written, PaletteBytes({Sample(0), Sample(1)}));
}

TEST_F(PaletteTest, AnEmptyKeyIs54BytesAndReadsBackEmpty) {
    TestChart c = MakeChart(1, 1, 0);
    const std::string path = HomePath("empty.plt");
    ASSERT_EQ(WritePlt(nullptr, c.Header(), path), 1);
    EXPECT_EQ(ReadFile(path), PaletteBytes({}));
    EXPECT_EQ(ReadFile(path).size(), 54u);
    MEMPAL pal{};
    ASSERT_EQ(twReadPltFile(path, &pal), kReadOk);
    EXPECT_EQ(+pal.nColors, 0);
    EXPECT_NE(+pal.hPal, 0u) << "an empty palette still has its block";
    twFreeMemPal(&pal);
}

TEST_F(PaletteTest, RoundTripKeepsEveryFieldButTheHandles) {
    TestChart c = MakeChart(1, 1, 40);
    for (int n = 1; n <= 40; ++n) SetEntry(c.Header(), n, WithHandles(Sample(n - 1)));
    const std::string path = HomePath("round.plt");
    ASSERT_EQ(WritePlt(kNoWindowOwner, c.Header(), path), 1);
    MEMPAL pal{};
    ASSERT_EQ(twReadPltFile(path, &pal), kReadOk);
    std::vector<KEYENTRY> read = PalEntries(pal);
    ASSERT_EQ(read.size(), 40u);
    for (int i = 0; i < 40; ++i) EXPECT_TRUE(SameEntry(read[std::size_t(i)], Sample(i))) << "entry " << i;
    twFreeMemPal(&pal);
}

TEST_F(PaletteTest, AFailedWriteIsReportedAndKeepsTheOldFile) {
    TestChart c = MakeChart(1, 1, 3);
    const std::string missing = HomePath("no/such/dir/x.plt");
    EXPECT_EQ(WritePlt(kNoWindowOwner, c.Header(), missing), 0);
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].text.rfind(FileMessage(IDS_FILE_CANNOT_CREATE, missing), 0), 0u)
        << ui.boxes[0].text;
    EXPECT_FALSE(std::filesystem::exists(missing));

    const std::string path = HomePath("keep.plt");
    WriteFile(path, "old");
    ASSERT_EQ(WritePlt(nullptr, c.Header(), path), 1);
    EXPECT_EQ(ReadFile(path).size(), 54u + 3 * 32) << "a good write replaces the file";
    EXPECT_EQ(WritePlt(nullptr, c.Header(), ""), 0);
}

TEST_F(PaletteTest, SaveDialogProposesThePaletteNameOfTheChart) {
    EXPECT_EQ(ProposePltFileName("/a/b/rose.mqa"), "/a/b/rose.plt");
    EXPECT_EQ(ProposePltFileName("/a/b.c/rose"), "/a/b.c/rose.plt");
    EXPECT_EQ(ProposePltFileName("Untitled 3"), "");
    TestChart c = MakeChart(1, 1, 2);
    ui.files.push_back(HomePath("chosen"));
    ASSERT_EQ(WritePltFile(nullptr, c.Header(), HomePath("rose.mqa")), 1);
    ASSERT_EQ(ui.proposed.size(), 1u);
    EXPECT_EQ(ui.proposed[0], HomePath("rose.plt"));
    EXPECT_EQ(ReadFile(HomePath("chosen.plt")).size(), 54u + 64);
    EXPECT_EQ(WritePltFile(nullptr, c.Header(), HomePath("rose.mqa")), 0) << "cancelled";
}

// ---- reading: every result --------------------------------------------------------------------------

TEST_F(PaletteTest, ResultMessagesOfEveryCode) {
    EXPECT_EQ(PltReadResultMessageId(kReadOk), 0u);
    EXPECT_EQ(PltReadResultMessageId(kReadNoPaletteFile), IDS_FILE_NOT_FOUND);
    EXPECT_EQ(PltReadResultMessageId(kReadCannotOpen), IDS_FILE_CANNOT_OPEN);
    EXPECT_EQ(PltReadResultMessageId(kReadNotChart), 0u);
    EXPECT_EQ(PltReadResultMessageId(kReadBadCount), 0u);
    EXPECT_EQ(PltReadResultMessageId(kReadShort), IDS_PALETTE_TOO_SHORT);
    EXPECT_EQ(PltReadResultMessageId(kReadNoMemory), IDS_FILE_NO_MEMORY);
    EXPECT_EQ(PltReadResultMessageId(kReadOldPalette), IDS_PALETTE_TOO_OLD);
    EXPECT_EQ(PltReadResultMessageId(kReadIncompatible), IDS_FILE_INCOMPATIBLE);
    for (int code = 0; code <= 8; ++code) twMsgPltReadError(nullptr, code, "/x/p.plt");
    ASSERT_EQ(ui.boxes.size(), 6u) << "no message for 0, 3 and 4";
    EXPECT_EQ(ui.boxes[0].text, FileMessage(IDS_FILE_NOT_FOUND, "/x/p.plt"));
    EXPECT_EQ(ui.boxes[2].text, FileMessage(IDS_PALETTE_TOO_SHORT, "/x/p.plt"));
    EXPECT_EQ(ui.boxes[5].text, FileMessage(IDS_FILE_INCOMPATIBLE, "/x/p.plt"));
    EXPECT_EQ(ui.boxes[0].caption, "Marquetrine");
    EXPECT_EQ(ui.boxes[0].flags & MB_ICONMASK, MB_ICONWARNING);
}

TEST_F(PaletteTest, MissingAndUnopenableFiles) {
    MEMPAL pal{};
    EXPECT_EQ(twReadPltFile(HomePath("none.plt"), &pal), kReadNoPaletteFile);
    EXPECT_EQ(+pal.hPal, 0u);
    EXPECT_EQ(twReadPltFile("", &pal), kReadNoPaletteFile);
    EXPECT_EQ(twReadPltFile("/dev/null", &pal), kReadCannotOpen) << "not a regular file";
    EXPECT_EQ(+pal.hPal, 0u);
}

TEST_F(PaletteTest, NotAPalette) {
    MEMPAL pal{};
    EXPECT_EQ(Read("", &pal), kReadNotChart);
    EXPECT_EQ(Read(Header().substr(0, 51), &pal), kReadNotChart) << "51 bytes";
    EXPECT_EQ(Read(PaletteBytes({Sample(0)}, Header("Version  3.11", "TWC File")), &pal), kReadNotChart);
    EXPECT_EQ(Read(PaletteBytes({Sample(0)}, Header("Version  3.11", "MQA File")), &pal), kReadNotChart);
    EXPECT_EQ(Read(PaletteBytes({Sample(0)}, Header("Version  3.11", "PLT Files")), &pal), kReadNotChart);
    EXPECT_EQ(Read(PaletteBytes({Sample(0)}, Header("Version  3.11", "plt file")), &pal), kReadNotChart);
    EXPECT_EQ(
        Read(PaletteBytes({Sample(0)}, Header("Version  3.11", "PLT File", 200, 200, "Somebody")), &pal),
        kReadNotChart);
    EXPECT_EQ(+pal.hPal, 0u);
    // The older maker is ours too.
    EXPECT_EQ(
        Read(PaletteBytes({Sample(0)}, Header("Version  3.11", "PLT File", 200, 200, "Tapisorwell")), &pal),
        kReadOk);
    EXPECT_EQ(+pal.nColors, 1);
    twFreeMemPal(&pal);
}

TEST_F(PaletteTest, NoEntryCount) {
    MEMPAL pal{};
    EXPECT_EQ(Read(Header(), &pal), kReadBadCount);
    EXPECT_EQ(Read(Header() + "\x01", &pal), kReadBadCount);
    EXPECT_EQ(+pal.hPal, 0u);
}

TEST_F(PaletteTest, CountsBeyondTheFile) {
    MEMPAL pal{};
    std::string bytes = PaletteBytes({Sample(0), Sample(1)});
    bytes[52] = 3; // three claimed, two present
    EXPECT_EQ(Read(bytes, &pal), kReadShort);
    EXPECT_EQ(+pal.hPal, 0u);
    bytes[52] = '\xFF';
    bytes[53] = '\xFF';
    EXPECT_EQ(Read(bytes, &pal), kReadShort);
    // One byte short of the last entry.
    EXPECT_EQ(Read(PaletteBytes({Sample(0), Sample(1)}).substr(0, 54 + 63), &pal), kReadShort);
    // Trailing bytes after the entries are ignored.
    EXPECT_EQ(Read(PaletteBytes({Sample(0)}) + "junk", &pal), kReadOk);
    EXPECT_EQ(+pal.nColors, 1);
    twFreeMemPal(&pal);
}

TEST_F(PaletteTest, VersionsBelowOneOrWithoutDigits) {
    MEMPAL pal{};
    for (const char* version : {"Version  0.99", "Version", "Version .", "", "Version 0", "Version 0.5.7"}) {
        EXPECT_EQ(Read(PaletteBytes({Sample(0)}, Header(version)), &pal), kReadOldPalette) << version;
        EXPECT_EQ(+pal.hPal, 0u);
    }
    // Digits end at the first other character after them.
    EXPECT_EQ(Read(PaletteBytes({Sample(0)}, Header("V3.11x9")), &pal), kReadOk);
    twFreeMemPal(&pal);
}

TEST_F(PaletteTest, IncompatibleAndLaterVersions) {
    MEMPAL pal{};
    EXPECT_EQ(Read(PaletteBytes({Sample(0)}, Header("Version  3.20", "PLT File", 320, 312)), &pal),
              kReadIncompatible);
    EXPECT_EQ(+pal.hPal, 0u);
    // Only partly compatible: read like the current version.
    EXPECT_EQ(Read(PaletteBytes({Sample(0)}, Header("Version  3.20", "PLT File", 320, 311)), &pal), kReadOk);
    EXPECT_EQ(+pal.nColors, 1);
    twFreeMemPal(&pal);
    // A version 4 file that is partly compatible yields an empty palette, even with entries.
    EXPECT_EQ(Read(PaletteBytes({Sample(0), Sample(1)}, Header("Version  4.0", "PLT File", 400, 311)), &pal),
              kReadOk);
    EXPECT_EQ(+pal.nColors, 0);
    EXPECT_NE(+pal.hPal, 0u);
    twFreeMemPal(&pal);
    // A huge version number is not a crash.
    EXPECT_EQ(Read(PaletteBytes({}, Header("9999999999999999", "PLT File", 300, 200)), &pal), kReadOk);
    EXPECT_EQ(+pal.nColors, 0);
    twFreeMemPal(&pal);
}

TEST_F(PaletteTest, Version2EntriesGetTodaysSymbolsAndNoStitchStyle) {
    KEYENTRY old = Sample(0);
    old.wSym = 30001;
    old.cStitchStyle = 5;
    KEYENTRY modern = Sample(1);
    MEMPAL pal{};
    ASSERT_EQ(Read(PaletteBytes({old, modern}, Header("Version  2.21")), &pal), kReadOk);
    std::vector<KEYENTRY> e = PalEntries(pal);
    ASSERT_EQ(e.size(), 2u);
    EXPECT_EQ(+e[0].wSym, 20043);
    EXPECT_EQ(+e[0].cStitchStyle, 0);
    EXPECT_EQ(+e[1].wSym, +modern.wSym);
    EXPECT_EQ(+e[1].cStitchStyle, 0);
    EXPECT_EQ(Cat(e[0]), "ABCDEFGH");
    twFreeMemPal(&pal);
}

TEST_F(PaletteTest, Version1AndMemoryFailuresGiveResult6) {
    MEMPAL pal{};
    std::string v1 = Header("Version 1.0");
    Put16(v1, 2);
    v1 += std::string(50, '\x01');
    EXPECT_EQ(Read(v1, &pal), kReadNoMemory);
    EXPECT_EQ(Read(v1.substr(0, 54 + 49), &pal), kReadShort) << "25-byte entries counted";
    EXPECT_EQ(+pal.hPal, 0u);
    WriteFile(HomePath("p.plt"), PaletteBytes({Sample(0)}));
    GlobalFailAfter(0);
    EXPECT_EQ(twReadPltFile(HomePath("p.plt"), &pal), kReadNoMemory);
    GlobalFailAfter(-1);
    EXPECT_EQ(+pal.hPal, 0u);
}

// ---- adding a palette to the key ----------------------------------------------------------------

TEST_F(PaletteTest, ReadPltAppendsTheEntriesWhole) {
    TWCHEADER* h = Current(3);
    const KEYENTRY first = EntryOf(h, 1);
    WriteFile(HomePath("p.plt"), PaletteBytes({Sample(0), Sample(1)}));
    g_keyHookLog = KeyHookLog{};
    ASSERT_EQ(ReadPlt(nullptr, HomePath("p.plt")), 1);
    ASSERT_EQ(GetKeyCount(h), 5);
    EXPECT_TRUE(SameEntry(EntryOf(h, 1), first));
    EXPECT_TRUE(SameEntry(EntryOf(h, 4), Sample(0)));
    EXPECT_TRUE(SameEntry(EntryOf(h, 5), Sample(1)));
    EXPECT_GE(GetKeyChoice(), 1);
    EXPECT_EQ(+g_keyHookLog.countChanged, 1);
    EXPECT_EQ(+g_keyHookLog.modified, 1);
    EXPECT_TRUE(ui.boxes.empty());
}

TEST_F(PaletteTest, PaletteThreadsTakeTheLibraryColours) {
    TWCHEADER* h = Current(1);
    KEYENTRY own = EntryOf(h, 1);
    own.Thread.cType = 1;
    own.Thread.cBrand = 2;
    std::memcpy(own.Thread.CatNo, "310\0\0\0\0", 8);
    own.crColor = RGB(1, 2, 3);
    SetEntry(h, 1, own);
    KEYENTRY dmc = Sample(0);
    dmc.Thread = own.Thread;
    dmc.crColor = RGB(9, 9, 9);
    WriteFile(HomePath("p.plt"), PaletteBytes({dmc}));
    ASSERT_EQ(ReadPlt(nullptr, HomePath("p.plt")), 1);
    COLORREF lib = 0;
    char cat[8] = {'3', '1', '0'};
    ASSERT_TRUE(twSelectThreadFromLib(1, 2, cat, &lib));
    EXPECT_EQ(+EntryOf(h, 2).crColor, lib);
    EXPECT_EQ(+EntryOf(h, 1).crColor, RGB(1, 2, 3)) << "the chart's own entry is left alone";
}

TEST_F(PaletteTest, TheKeyStopsAt999) {
    TWCHEADER* h = Current(980);
    std::vector<KEYENTRY> fifty(50, Sample(2));
    WriteFile(HomePath("p.plt"), PaletteBytes(fifty));
    EXPECT_EQ(AddPltFileToKey(nullptr, h, HomePath("p.plt")), 19);
    EXPECT_EQ(GetKeyCount(h), 999);
    EXPECT_EQ(AddPltFileToKey(nullptr, h, HomePath("p.plt")), 0) << "a full key takes nothing";
    EXPECT_EQ(ReadPlt(nullptr, HomePath("p.plt")), 1);
    EXPECT_EQ(GetKeyCount(h), 999);
}

TEST_F(PaletteTest, AnUnreadablePaletteLeavesTheKeyAndSaysWhy) {
    TWCHEADER* h = Current(2);
    EXPECT_EQ(ReadPlt(nullptr, HomePath("gone.plt")), 0);
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].text, FileMessage(IDS_FILE_NOT_FOUND, HomePath("gone.plt")));
    WriteFile(HomePath("short.plt"), PaletteBytes({Sample(0)}).substr(0, 60));
    EXPECT_EQ(ReadPlt(nullptr, HomePath("short.plt")), 0);
    ASSERT_EQ(ui.boxes.size(), 2u);
    EXPECT_EQ(ui.boxes[1].text, FileMessage(IDS_PALETTE_TOO_SHORT, HomePath("short.plt")));
    WriteFile(HomePath("chart.plt"), Header("Version  3.11", "MQA File") + std::string(400, '\0'));
    EXPECT_EQ(ReadPlt(nullptr, HomePath("chart.plt")), 0);
    EXPECT_EQ(ui.boxes.size(), 2u) << "not a palette: no message";
    EXPECT_EQ(GetKeyCount(h), 2);
}

TEST_F(PaletteTest, AKeyThatCannotGrowIsLeftAsItWas) {
    TWCHEADER* h = Current(50); // the key block has room for 51
    WriteFile(HomePath("p.plt"), PaletteBytes({Sample(0), Sample(1)}));
    MEMPAL pal{};
    ASSERT_EQ(twReadPltFile(HomePath("p.plt"), &pal), kReadOk);
    GlobalFailAfter(0);
    EXPECT_EQ(AddPltToKey(nullptr, h, &pal, HomePath("p.plt")), -1);
    GlobalFailAfter(-1);
    EXPECT_EQ(+pal.hPal, 0u) << "the palette is freed";
    EXPECT_EQ(+h->nKey, 50);
    EXPECT_EQ(GetKeyCount(h), 50);
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].text, FileMessage(IDS_FILE_NO_MEMORY, HomePath("p.plt")));
}

TEST_F(PaletteTest, WithoutACurrentChartNothingIsAdded) {
    WriteFile(HomePath("p.plt"), PaletteBytes({Sample(0)}));
    EXPECT_EQ(ReadPlt(nullptr, HomePath("p.plt")), 0);
    EXPECT_EQ(ReadPltFile(nullptr), 0);
}

TEST_F(PaletteTest, OpenDialogCommands) {
    TWCHEADER* h = Current(3);
    {
        GlobalLockGuard<std::int16_t> grid(h->hStitches);
        grid[0] = 2; // only entry 2 is used
    }
    WriteFile(HomePath("p.plt"), PaletteBytes({Sample(0)}));
    ui.files.push_back(HomePath("p.plt"));
    EXPECT_EQ(AddPal(nullptr), 1);
    EXPECT_EQ(GetKeyCount(h), 4);
    EXPECT_EQ(AddPal(nullptr), 0) << "cancelled";
    ui.files.push_back(HomePath("p.plt"));
    EXPECT_EQ(NewPal(nullptr, h), 1);
    ASSERT_EQ(GetKeyCount(h), 2) << "unused entries went before the palette came";
    EXPECT_EQ(CatNoOf(h, 1), "101");
    EXPECT_TRUE(SameEntry(EntryOf(h, 2), Sample(0)));
}

TEST_F(PaletteTest, LoadPaletteCommandSourcesAndOptions) {
    TWCHEADER* h = Current(2);
    KEYENTRY twin = EntryOf(h, 1);
    WriteFile(HomePath("p.plt"), PaletteBytes({twin, Sample(0)}));
    OpenPalChoice file;
    file.path = HomePath("p.plt");
    file.merge = true;
    ASSERT_EQ(OpenPalWith(nullptr, h, file), 1);
    EXPECT_EQ(GetKeyCount(h), 3) << "the twin of entry 1 was merged into it";

    OpenPalChoice range;
    range.source = kOpenPalRange;
    range.brand = 23;
    range.type = 212;
    range.minimize = true;
    ASSERT_EQ(OpenPalWith(nullptr, h, range), 1);
    EXPECT_EQ(GetKeyCount(h), 92) << "unused entries dropped, then the bead range";
    EXPECT_EQ(EntryOf(h, 1).Thread.cBrand, 23);

    range.brand = 99; // no such range
    range.minimize = false;
    EXPECT_EQ(OpenPalWith(nullptr, h, range), 0);

    OpenPalChoice std;
    std.source = kOpenPalDefaultKey;
    ASSERT_EQ(OpenPalWith(nullptr, h, std), 1);
    EXPECT_EQ(GetKeyCount(h), 142);

    OpenPalChoice bad;
    bad.source = 9;
    EXPECT_EQ(OpenPalWith(nullptr, h, bad), 0);
    EXPECT_FALSE(MB_ErrorLog().empty());
}

TEST_F(PaletteTest, LoadPaletteQuestionAsText) {
    TWCHEADER* h = Current(1);
    WriteFile(HomePath("p.plt"), PaletteBytes({Sample(0)}));
    ui.texts = {"1 u", "x"};
    ui.files.push_back(HomePath("p.plt"));
    ASSERT_EQ(OpenPal(nullptr, h), 1);
    EXPECT_EQ(GetKeyCount(h), 1) << "the unused builder entry went first";
    ASSERT_EQ(ui.initials.size(), 1u);
    EXPECT_EQ(ui.initials[0], "1");
    ui.texts = {"2 1 1 Q", "4", "2 1"};
    EXPECT_EQ(OpenPal(nullptr, h), 0) << "three unusable answers";
    EXPECT_EQ(+ui.beeps, 3);
    EXPECT_EQ(GetKeyCount(h), 1);
    ui.texts = {"2, 6, 1, M"};
    ASSERT_EQ(OpenPal(nullptr, h), 1);
    EXPECT_EQ(GetKeyCount(h), 370);
}

// ---- palette information ----------------------------------------------------------------------------

TEST_F(PaletteTest, PaletteInfoBrandAndType) {
    MEMPAL pal{};
    int brand = -1, type = -1;
    EXPECT_EQ(GetPaletteInfo(&pal, &brand, &type), 0);
    EXPECT_EQ(brand, 0);
    EXPECT_EQ(type, 0);
    ASSERT_TRUE(AllocMemPal(&pal, 4));
    EXPECT_EQ(GetPaletteInfo(&pal, &brand, &type), 4);
    EXPECT_EQ(brand, 0) << "no entry has a brand";
    EXPECT_EQ(type, 0);
    {
        GlobalLockGuard<KEYENTRY> e(pal.hPal);
        e[1].Thread.cBrand = 2;
        e[1].Thread.cType = 1;
        e[3].Thread.cBrand = 2;
        e[3].Thread.cType = 5;
    }
    EXPECT_EQ(GetPaletteInfo(&pal, &brand, &type), 4);
    EXPECT_EQ(brand, 2) << "entries without a brand do not count";
    EXPECT_EQ(type, kMixedCode);
    {
        GlobalLockGuard<KEYENTRY> e(pal.hPal);
        e[0].Thread.cBrand = 6;
        e[3].Thread.cType = 1;
    }
    GetPaletteInfo(&pal, &brand, &type);
    EXPECT_EQ(brand, kMixedCode);
    EXPECT_EQ(type, 1);
    twFreeMemPal(&pal);

    EXPECT_EQ(GetCurrentPaletteInfo(&brand, &type), 0) << "no current chart";
    Current(3);
    EXPECT_EQ(GetCurrentPaletteInfo(&brand, &type), 3);
    EXPECT_EQ(brand, 2);
    EXPECT_EQ(type, 1);
    User("Palette=4\n");
    EXPECT_EQ(GetDefaultPaletteInfo(&brand, &type), 504);
    EXPECT_EQ(brand, 2);
    EXPECT_EQ(type, 1);
}

TEST_F(PaletteTest, CurrentPaletteIsACopyWithoutHandles) {
    MEMPAL pal{};
    EXPECT_EQ(twGetCurrentPlt(&pal), 0);
    TWCHEADER* h = Current(2);
    SetEntry(h, 2, WithHandles(Sample(3)));
    ASSERT_EQ(twGetCurrentPlt(&pal), 1);
    std::vector<KEYENTRY> e = PalEntries(pal);
    ASSERT_EQ(e.size(), 2u);
    EXPECT_TRUE(SameEntry(e[1], Sample(3)));
    EXPECT_NE(+pal.hPal, +h->hKey);
    twFreeMemPal(&pal);
}

// ---- the default palette ----------------------------------------------------------------------------

TEST_F(PaletteTest, DefaultByPalette3IsTheStandardPaletteMatchedAndReduced) {
    for (const char* setting : {"", "Palette=3\n"}) {
        User(setting);
        MEMPAL pal{};
        ASSERT_EQ(twGetDefaultPlt(&pal), 1);
        std::vector<KEYENTRY> e = PalEntries(pal);
        ASSERT_GT(e.size(), 20u);
        ASSERT_LT(e.size(), 50u) << "some standard colours meet at one thread";
        std::set<std::string> cats;
        int lastSym = 0;
        for (const KEYENTRY& k : e) {
            EXPECT_EQ(+k.Thread.cBrand, 2);
            EXPECT_EQ(+k.Thread.cType, 1);
            EXPECT_TRUE(cats.insert(Cat(k)).second) << "duplicate " << Cat(k);
            EXPECT_GT(+k.wSym, lastSym) << "standard symbols kept in order";
            lastSym = k.wSym;
        }
        EXPECT_EQ(+e[0].wSym, 20001);
        twFreeMemPal(&pal);
    }
}

TEST_F(PaletteTest, DefaultByPalette4IsTheWholeRange) {
    User("Palette=4\nPal Type=1\n");
    MEMPAL pal{};
    ASSERT_EQ(twGetDefaultPlt(&pal), 1);
    std::vector<KEYENTRY> e = PalEntries(pal);
    ASSERT_EQ(e.size(), 504u);
    EXPECT_EQ(Cat(e[0]), "B5200");
    twFreeMemPal(&pal);
    // A default type without a range falls back to the standard palette.
    User("Palette=4\nPal Type=200\n");
    ASSERT_EQ(twGetDefaultPlt(&pal), 1);
    EXPECT_EQ(+pal.nColors, 50);
    twFreeMemPal(&pal);
}

TEST_F(PaletteTest, DefaultByPalette1ReadsDefaultPltUserFirst) {
    User("Palette=1\n");
    WriteFile(DataPath(kDefaultPltName), PaletteBytes({Sample(0), Sample(1), Sample(2)}));
    MEMPAL pal{};
    ASSERT_EQ(twGetDefaultPlt(&pal), 1);
    EXPECT_EQ(+pal.nColors, 3) << "the data directory's";
    twFreeMemPal(&pal);
    WriteFile(HomePath(kDefaultPltName), PaletteBytes({Sample(4)}));
    EXPECT_EQ(GetDefaultPltPath(), HomePath(kDefaultPltName));
    ASSERT_EQ(twGetDefaultPlt(&pal), 1);
    ASSERT_EQ(+pal.nColors, 1) << "the user's own";
    EXPECT_TRUE(SameEntry(PalEntries(pal)[0], Sample(4)));
    twFreeMemPal(&pal);
    // A damaged user file falls back, not to the data directory's file.
    WriteFile(HomePath(kDefaultPltName), "garbage");
    ASSERT_EQ(twGetDefaultPlt(&pal), 1);
    EXPECT_EQ(+pal.nColors, 50);
    EXPECT_TRUE(ui.boxes.empty()) << "silently";
    twFreeMemPal(&pal);
}

TEST_F(PaletteTest, FallbackUsesTheInstallationsPaletteRange) {
    MEMPAL pal{};
    for (const char* setting : {"Palette=2\n", "Palette=0\n", "Palette=7\n", "Palette=1\n"}) {
        User(setting);
        ASSERT_EQ(twGetDefaultPlt(&pal), 1);
        EXPECT_EQ(+pal.nColors, 50) << setting << " without TW_Extra.ini: standard palette";
        EXPECT_EQ(+PalEntries(pal)[8].crColor, RGB(255, 0, 0));
        twFreeMemPal(&pal);
    }
    WriteFile(DataPath(kExtraIni), "[DEFAULTS]\nPal Brand=6\nPal Type=1\n");
    ASSERT_EQ(twGetDefaultPlt(&pal), 1);
    EXPECT_EQ(+pal.nColors, 369) << "the data directory's TW_Extra.ini: Madeira";
    twFreeMemPal(&pal);
    WriteFile(HomePath(kExtraIni), "[DEFAULTS]\nPal Brand=1\nPal Type=1\n");
    ASSERT_EQ(twGetDefaultPlt(&pal), 1);
    EXPECT_EQ(+pal.nColors, 445) << "the user's TW_Extra.ini first: Anchor";
    twFreeMemPal(&pal);
    WriteFile(HomePath(kExtraIni), "[DEFAULTS]\nPal Brand=1\nPal Type=0\n");
    ASSERT_EQ(twGetDefaultPlt(&pal), 1);
    EXPECT_EQ(+pal.nColors, 50) << "both must be nonzero";
    twFreeMemPal(&pal);
    WriteFile(HomePath(kExtraIni), "[DEFAULTS]\nPal Brand=1\nPal Type=99\n");
    ASSERT_EQ(twGetDefaultPlt(&pal), 1);
    EXPECT_EQ(+pal.nColors, 50) << "no such range";
    twFreeMemPal(&pal);
}

TEST_F(PaletteTest, InstalledDefaultPaletteMakesNewChartsAndTheDefaultKey) {
    User("Palette=4\n");
    InstallDefaultPalette();
    TestChart c(twNewHTWC());
    ASSERT_TRUE(c);
    EXPECT_EQ(+c->nKey, 504);
    EXPECT_EQ(CatNoOf(c.Header(), 1), "B5200");

    User("Palette=1\n");
    WriteFile(HomePath(kDefaultPltName), PaletteBytes({Sample(0), Sample(1)}));
    TestChart k = MakeChart(1, 1, 0);
    EXPECT_EQ(DefaultKey(nullptr, k.Header()), 2);
    EXPECT_EQ(Cat(EntryOf(k.Header(), 1)), "ABCDEFGH");
}

// ---- the new-chart palette question -------------------------------------------------------------------

TEST_F(PaletteTest, QuestionOpensOnTheSourceOfTheSetting) {
    EXPECT_EQ(GetNewPalQuestion().source, kNewPalStandard);
    User("Palette=4\n");
    EXPECT_EQ(GetNewPalQuestion().source, kNewPalRange);
    User("Palette=2\n");
    EXPECT_EQ(GetNewPalQuestion().source, kNewPalStandard) << "no current key to offer";
    Current(3);
    NewPalChoice q = GetNewPalQuestion();
    EXPECT_EQ(+q.source, kNewPalCurrent);
    EXPECT_TRUE(q.currentOffered);
    EXPECT_EQ(+q.currentCount, 3);
    EXPECT_EQ(+q.currentBrand, 2);
    EXPECT_EQ(+q.currentType, 1);
    EXPECT_FALSE(q.defaultOffered);
    User("Palette=1\n");
    EXPECT_EQ(GetNewPalQuestion().source, kNewPalStandard) << "no Default.Plt";
    WriteFile(HomePath(kDefaultPltName), PaletteBytes({Sample(0), Sample(1)}));
    q = GetNewPalQuestion();
    EXPECT_EQ(+q.source, kNewPalDefault);
    EXPECT_TRUE(q.defaultOffered);
    EXPECT_EQ(+q.defaultCount, 2);
    EXPECT_EQ(+q.defaultBrand, kMixedCode);
    EXPECT_EQ(+q.defaultType, kMixedCode);
    EXPECT_EQ(+q.brand, 2);
    EXPECT_EQ(+q.type, 1);
}

TEST_F(PaletteTest, AskNewPaletteTextOffersOnlyWhatExists) {
    ui.texts = {"22 1 1"};
    MEMPAL pal{};
    ASSERT_EQ(twAskNewPlt(nullptr, &pal), 1);
    EXPECT_EQ(+pal.nColors, 445);
    EXPECT_EQ(GetDefaultInt("NewPal Source"), 22);
    twFreeMemPal(&pal);
    ASSERT_EQ(ui.prompts.size(), 1u);
    EXPECT_EQ(ui.initials[0], "21 2 1");
    const std::string& prompt = ui.prompts[0];
    EXPECT_NE(prompt.find(twLoadStringNum(IDS_NEWPAL_FILE)), std::string::npos);
    EXPECT_EQ(prompt.find("\n24"), std::string::npos);
    EXPECT_EQ(prompt.find("\n25"), std::string::npos);

    Current(2);
    ui.texts = {"24"};
    ASSERT_EQ(twAskNewPlt(nullptr, &pal), 1);
    EXPECT_EQ(+pal.nColors, 2);
    twFreeMemPal(&pal);
    EXPECT_NE(
        ui.prompts[1].find(FormatNumbered(IDS_NEWPAL_CURRENT, {Arg(2), Arg("DMC"), Arg("Stranded cotton")})),
        std::string::npos)
        << ui.prompts[1];
    EXPECT_EQ(GetDefaultInt("NewPal Source"), 24);
}

TEST_F(PaletteTest, AskNewPaletteEverySource) {
    MEMPAL pal{};
    ui.texts = {"21"};
    ASSERT_EQ(twAskNewPlt(nullptr, &pal), 1);
    EXPECT_GT(+pal.nColors, 20);
    EXPECT_EQ(PalEntries(pal)[0].Thread.cBrand, 2);
    twFreeMemPal(&pal);
    ui.texts = {"21 6 1"};
    ASSERT_EQ(twAskNewPlt(nullptr, &pal), 1);
    EXPECT_EQ(PalEntries(pal)[0].Thread.cBrand, 6);
    twFreeMemPal(&pal);

    WriteFile(HomePath("f.plt"), PaletteBytes({Sample(5)}));
    ui.texts = {"23"};
    ui.files.push_back(HomePath("f.plt"));
    ASSERT_EQ(twAskNewPlt(nullptr, &pal), 1);
    ASSERT_EQ(+pal.nColors, 1);
    EXPECT_TRUE(SameEntry(PalEntries(pal)[0], Sample(5)));
    twFreeMemPal(&pal);
    ui.texts = {"23"};
    ui.files.push_back(HomePath("none.plt"));
    EXPECT_EQ(twAskNewPlt(nullptr, &pal), 0);
    EXPECT_EQ(+pal.hPal, 0u);
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].text, FileMessage(IDS_FILE_NOT_FOUND, HomePath("none.plt")));
    ui.texts = {"23"};
    EXPECT_EQ(twAskNewPlt(nullptr, &pal), 0) << "open dialog cancelled";

    User("Palette=1\n");
    WriteFile(HomePath(kDefaultPltName), PaletteBytes({Sample(6), Sample(7), Sample(8)}));
    ui.texts = {"25"};
    ASSERT_EQ(twAskNewPlt(nullptr, &pal), 1);
    EXPECT_EQ(+pal.nColors, 3);
    twFreeMemPal(&pal);
    EXPECT_EQ(ui.initials.back(), "25");
}

TEST_F(PaletteTest, AskNewPaletteRefusesUnusableAnswers) {
    MEMPAL pal{};
    ui.texts = {"24", "99", "22 9 9"};
    EXPECT_EQ(twAskNewPlt(nullptr, &pal), 0);
    EXPECT_EQ(+ui.beeps, 3);
    EXPECT_EQ(+pal.hPal, 0u);
    ui.texts = {"abc", "22 1", "22 1 1"};
    ASSERT_EQ(twAskNewPlt(nullptr, &pal), 1) << "the third answer is usable";
    EXPECT_EQ(+pal.nColors, 445);
    twFreeMemPal(&pal);
    ui.texts.clear();
    SetDefaultInt("NewPal Source", 0);
    EXPECT_EQ(twAskNewPlt(nullptr, &pal), 0) << "cancelled";
    EXPECT_EQ(GetDefaultInt("NewPal Source"), 0) << "nothing stored";
}

TEST_F(PaletteTest, AnUnknownSourceIsAnInternalError) {
    SetNewPalDialog([](HWND, NewPalChoice* c) {
        c->source = kNewPalCurrent; // not offered: the current key is empty
        return true;
    });
    MEMPAL pal{};
    EXPECT_EQ(twAskNewPlt(nullptr, &pal), 0);
    ASSERT_EQ(MB_ErrorLog().size(), 1u);
    EXPECT_EQ(MB_ErrorLog()[0], 311u);
    NewPalChoice c;
    c.source = 30;
    EXPECT_EQ(GetNewPltFromChoice(nullptr, c, &pal), 0);
    EXPECT_EQ(MB_ErrorLog().back(), 312u);
    EXPECT_EQ(+pal.hPal, 0u);
}

TEST_F(PaletteTest, AnswerWords) {
    EXPECT_EQ(SplitAnswer(" 22, 2\t1 "), (std::vector<std::string>{"22", "2", "1"}));
    EXPECT_TRUE(SplitAnswer(" ,, ").empty());
    EXPECT_EQ(AnswerNumber("22"), 22);
    EXPECT_EQ(AnswerNumber("0"), 0);
    EXPECT_EQ(AnswerNumber("1000"), -1);
    EXPECT_EQ(AnswerNumber("2x"), -1);
    EXPECT_EQ(AnswerNumber("-1"), -1);
    EXPECT_EQ(AnswerNumber("99999999999999999999"), -1);
}

// ---- thumbnail ------------------------------------------------------------------------------------

TEST_F(PaletteTest, ThumbnailGrid) {
    struct Case {
        int n, columns, rows;
    };
    for (Case c :
         {Case{1, 5, 1}, Case{5, 5, 1}, Case{6, 5, 2}, Case{25, 5, 5}, Case{26, 10, 3}, Case{100, 10, 10},
          Case{101, 11, 10}, Case{121, 11, 11}, Case{122, 12, 11}, Case{999, 32, 32}}) {
        int columns = 0, rows = 0;
        GetPaletteThumbnailGrid(c.n, &columns, &rows);
        EXPECT_EQ(columns, +c.columns) << c.n;
        EXPECT_EQ(rows, +c.rows) << c.n;
    }
}

TEST_F(PaletteTest, ThumbnailPixels) {
    MEMPAL pal{};
    ASSERT_TRUE(AllocMemPal(&pal, 7));
    {
        GlobalLockGuard<KEYENTRY> e(pal.hPal);
        for (int i = 0; i < 7; ++i) e[std::size_t(i)].crColor = RGB(10 * i, 1, 200 - i);
    }
    ResBitmap bmp;
    ASSERT_EQ(MakePaletteThumbnail(&pal, 9, 3, &bmp), 1);
    ASSERT_EQ(+bmp.bits, 24);
    ASSERT_EQ(+bmp.width, 9);
    ASSERT_EQ(+bmp.height, 3);
    // 5 columns, 2 rows; x maps by x * 4 / 8, y by y * 1 / 2; -1 is the light grey of no entry.
    const int expected[3][9] = {
        {0, 0, 1, 1, 2, 2, 3, 3, 4}, {0, 0, 1, 1, 2, 2, 3, 3, 4}, {5, 5, 6, 6, -1, -1, -1, -1, -1}};
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 9; ++x) {
            const std::uint8_t* p = bmp.pixels.data() + bmp.Stride() * std::size_t(y) + 3 * std::size_t(x);
            const int i = expected[y][x];
            const COLORREF want = i < 0 ? 0xC0C0C0 : RGB(10 * i, 1, 200 - i);
            EXPECT_EQ(RGB(p[0], p[1], p[2]), want) << x << "," << y;
        }
    // One pixel shows the first entry.
    ASSERT_EQ(MakePaletteThumbnail(&pal, 1, 1, &bmp), 1);
    EXPECT_EQ(RGB(bmp.pixels[0], bmp.pixels[1], bmp.pixels[2]), RGB(0, 1, 200));
    EXPECT_EQ(MakePaletteThumbnail(&pal, 0, 5, &bmp), 0);
    EXPECT_EQ(MakePaletteThumbnail(&pal, 5, 100000, &bmp), 0);
    twFreeMemPal(&pal);
}

TEST_F(PaletteTest, ThumbnailOfAFile) {
    ResBitmap bmp;
    WriteFile(HomePath("e.plt"), PaletteBytes({}));
    EXPECT_EQ(GetPLTFileThumbnail(HomePath("e.plt"), 40, 30, &bmp), 0) << "an empty palette has none";
    EXPECT_EQ(GetPLTFileThumbnail(HomePath("none.plt"), 40, 30, &bmp), 0);
    EXPECT_TRUE(bmp.pixels.empty());
    std::vector<KEYENTRY> e(30, Sample(0));
    e[29].crColor = RGB(1, 2, 3);
    WriteFile(HomePath("t.plt"), PaletteBytes(e));
    ASSERT_EQ(GetPLTFileThumbnail(HomePath("t.plt"), 40, 30, &bmp), 1);
    // 10 columns and 3 rows: entry 29 is the last column of the last row.
    const std::uint8_t* p = bmp.pixels.data() + bmp.Stride() * 29 + 3 * 39;
    EXPECT_EQ(RGB(p[0], p[1], p[2]), RGB(1, 2, 3));
    EXPECT_TRUE(ui.boxes.empty());
}

} // namespace
