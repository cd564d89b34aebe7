// The convert command, run as a user would run it: pictures written by the test and the bundled
// sample photograph, the key it prints, the chart and preview it writes, and what it refuses.
#include <climits>
#include <cmath>
#include <filesystem>
#include <functional>
#include <numeric>
#include <regex>
#include <sstream>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "output/png_writer.h"
#include "support/test_support.h"

namespace {

namespace fs = std::filesystem;

// The repository, from where this file lies.
fs::path SourceDir() {
    // __FILE__ names this file under tests/cli, so three parent_path calls strip the file name,
    // cli and tests and leave the root that holds samples/; this depends on __FILE__ carrying
    // those directories.
    return fs::path(__FILE__).parent_path().parent_path().parent_path();
}

// One thread row of the printed key; ParseKey fills it by brace initialisation in capture order,
// so the fields must stay in the order of the row regex's groups: number, name, colour, symbol,
// stitches, skeins.
struct KeyRow {
    int no = 0;
    std::string thread, colour;
    unsigned symbol = 0, stitches = 0;
    double skeins = 0;
};

// Fields keep their zeros when no summary line matched, so a missing summary shows up as a failed
// size check rather than an exception.
struct Printed {
    int width = 0, height = 0, threads = 0;
    unsigned long long stitches = 0;
    std::vector<KeyRow> rows;
};

// Reads the key printout: a summary line, a heading and one row per thread.
Printed ParseKey(const std::string& out) {
    Printed p;
    std::istringstream in(out);
    std::string line;
    // regex_match needs the whole line to fit; for instance "Chart x: 15 x 10 cells, 4 threads,
    // 150 stitches" gives 15, 10, 4 and 150.
    const std::regex summary(R"(^Chart .*: (\d+) x (\d+) cells, (\d+) threads, (\d+) stitches$)");
    // The lazy name group stops at the spaces before the colour, so names lose their padding; the
    // colour must be lower-case hex, and a line that doesn't fit, like the heading, is skipped
    // without error.
    const std::regex row(R"(^\s+(\d+) (.+?)\s+(#[0-9a-f]{6})\s+(\d+)\s+(\d+)\s+([0-9.]+)$)");
    std::smatch m;
    while (std::getline(in, line)) {
        if (std::regex_match(line, m, summary)) {
            p.width = std::stoi(m[1]);
            p.height = std::stoi(m[2]);
            p.threads = std::stoi(m[3]);
            p.stitches = std::stoull(m[4]);
        } else if (std::regex_match(line, m, row)) {
            p.rows.push_back({std::stoi(m[1]), m[2], m[3], unsigned(std::stoul(m[4])),
                              unsigned(std::stoul(m[5])), std::stod(m[6])});
        }
    }
    return p;
}

// Width and height from a PNG's header.
bool PngSize(const std::string& bytes, int* w, int* h) {
    // Byte 0 of the signature is not compared; IHDR, the first chunk, puts its type at bytes 12 to
    // 15 and the big-endian width and height at 16 to 23. On false, *w and *h are left as they
    // were.
    if (bytes.size() < 24 || bytes.compare(1, 3, "PNG") != 0 || bytes.compare(12, 4, "IHDR") != 0)
        return false;
    // Each byte is cast to uint8_t before shifting so a char with its top bit set does not
    // sign-extend into the higher bytes.
    auto be = [&](std::size_t at) {
        return int((std::uint8_t(bytes[at]) << 24) | (std::uint8_t(bytes[at + 1]) << 16) |
                   (std::uint8_t(bytes[at + 2]) << 8) | std::uint8_t(bytes[at + 3]));
    };
    *w = be(16);
    *h = be(20);
    return true;
}

// The CRC-32 of zlib and PNG: reflected polynomial 0xEDB88320, register started at and finally
// xored with all ones. Correct checksums leave the claimed size as the only mismatch in the files
// PngWithHeader builds.
std::uint32_t Crc32(const std::string& bytes) {
    std::uint32_t crc = 0xFFFFFFFFu;
    for (unsigned char b : bytes) {
        crc ^= b;
        for (int k = 0; k < 8; ++k) crc = crc & 1 ? 0xEDB88320u ^ (crc >> 1) : crc >> 1;
    }
    return crc ^ 0xFFFFFFFFu;
}

// A PNG whose header claims a size its data does not have.
std::string PngWithHeader(std::uint32_t w, std::uint32_t h, const std::string& idat) {
    // A chunk is its data length as four big-endian bytes, then type and data, then the CRC of
    // type and data only; the length excludes the type.
    auto chunk = [](const std::string& type, const std::string& data) {
        std::string out;
        for (int k = 3; k >= 0; --k) out += char((data.size() >> (8 * k)) & 0xFF);
        std::string body = type + data;
        out += body;
        const std::uint32_t crc = Crc32(body);
        for (int k = 3; k >= 0; --k) out += char((crc >> (8 * k)) & 0xFF);
        return out;
    };
    std::string ihdr;
    for (std::uint32_t v : {w, h})
        for (int k = 3; k >= 0; --k) ihdr += char((v >> (8 * k)) & 0xFF);
    // Bit depth 8, colour type 2 (RGB), then compression, filter and interlace 0, making 13 bytes
    // of IHDR data. The explicit length keeps the three zero bytes, which the literal alone would
    // cut off at the first NUL.
    ihdr += std::string("\x08\x02\x00\x00\x00", 5);
    return std::string("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", ihdr) + chunk("IDAT", idat) +
           chunk("IEND", "");
}

} // namespace

class ConvertCli : public MqTest {
protected:
    // All arguments travel as one string, so every path passed in goes through Q.
    CommandResult Cmd(const std::string& args) { return RunProgram(MQ_CLI_PATH, args); }
    // Single quotes keep a path with spaces as one argument; the path itself must not contain a
    // single quote.
    static std::string Q(const std::string& s) { return "'" + s + "'"; }
    // Writes a picture of w × h pixels coloured by `pixel`.
    std::string Picture(const std::string& name, int w, int h,
                        const std::function<std::uint32_t(int, int)>& pixel) {
        RgbImage img(w, h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const std::uint32_t c = pixel(x, y);
                // `pixel` returns 0xBBGGRR with red in the low byte, so 0x2020C8 is a red with R =
                // 0xC8 and G = B = 0x20.
                img.Set(x, y, std::uint8_t(c), std::uint8_t(c >> 8), std::uint8_t(c >> 16));
            }
        const std::string path = HomePath(name);
        // A failed write is only recorded, not fatal; the path is still returned and the later
        // command fails on the missing picture.
        EXPECT_TRUE(WritePng(path, img));
        return path;
    }
    nlohmann::json Info(const std::string& chart) {
        CommandResult info = Cmd("info --json " + Q(chart));
        EXPECT_EQ(info.code, 0) << info.err;
        // parse throws on output that is not JSON, which fails the calling test.
        return nlohmann::json::parse(info.out);
    }
    // Four colour blocks.
    std::string Blocks() {
        // 30 × 20 pixels in four 15 × 10 quadrants: red above green on the left, blue above light
        // grey on the right.
        return Picture("blocks.png", 30, 20, [](int x, int y) -> std::uint32_t {
            if (x < 15) return y < 10 ? 0x2020C8 : 0x20A020;
            return y < 10 ? 0xC82020 : 0xE0E0E0;
        });
    }
};

TEST_F(ConvertCli, SmallPictureEndToEnd) {
    const std::string chart = HomePath("blocks.mqa"), preview = HomePath("blocks-preview.png");
    // At 15 × 10 each cell covers 2 × 2 pixels; the quadrant edge at x = 15 falls inside cell 7,
    // whose mixed colour may take a fifth thread.
    CommandResult r =
        Cmd("convert " + Q(Blocks()) + " -o " + Q(chart) + " --size 15x10 --colours 5 --png " + Q(preview));
    ASSERT_EQ(r.code, 0) << r.err;
    // Progress goes to standard error, leaving standard output for the key.
    EXPECT_NE(r.err.find("Turning the picture into a chart"), std::string::npos) << "the progress report";
    EXPECT_NE(r.err.find("[###"), std::string::npos) << "the progress bar";
    const Printed p = ParseKey(r.out);
    EXPECT_EQ(p.width, 15);
    EXPECT_EQ(p.height, 10);
    EXPECT_EQ(p.stitches, 150u);
    // Four quadrants need at least four threads, and --colours 5 caps the count.
    ASSERT_GE(p.threads, 4) << r.out;
    EXPECT_LE(p.threads, 5);
    ASSERT_EQ(int(p.rows.size()), p.threads);
    unsigned sum = 0;
    for (std::size_t i = 0; i < p.rows.size(); ++i) {
        EXPECT_EQ(p.rows[i].no, int(i) + 1);
        // rfind from position 0 can only match at the start, so this is a prefix test.
        EXPECT_EQ(p.rows[i].thread.rfind("DMC ", 0), 0u) << p.rows[i].thread;
        // New symbols count up from 20001 in key order: row 1 gets 20001, row 4 gets 20004.
        EXPECT_EQ(p.rows[i].symbol, 20001 + i) << "new symbols in order";
        EXPECT_GT(p.rows[i].skeins, 0.0);
        sum += p.rows[i].stitches;
    }
    // The rows' counts must add up to the summary's 150, so no cell is counted twice or missed.
    EXPECT_EQ(sum, 150u);

    // The chart reads back with the same key and counts, and keeps its conversion settings.
    const nlohmann::json j = Info(chart);
    EXPECT_EQ(j["wWidth"], 15);
    EXPECT_EQ(j["wHeight"], 10);
    EXPECT_EQ(j["nKey"], p.threads);
    EXPECT_EQ(j["bPCI"], 1);
    EXPECT_EQ(j["nImports"], 0) << "the picture is dropped after the conversion";
    // 2 goes with the DMC rows above; the tapestry test expects 1 after --brand Anchor.
    EXPECT_EQ(j["cThreadBrand"], 2);
    for (std::size_t i = 0; i < p.rows.size(); ++i) {
        // Index i of stitchCounts and of key matches printed row i + 1.
        EXPECT_EQ(j["stitchCounts"][i], p.rows[i].stitches);
        // CatNo lacks the brand, which the printout puts before it.
        EXPECT_EQ("DMC " + j["key"][i]["CatNo"].get<std::string>(), p.rows[i].thread);
    }
    // The preview: 8 pixels a cell.
    int w = 0, h = 0;
    ASSERT_TRUE(PngSize(ReadFile(preview), &w, &h));
    // 15 cells × 8 = 120 pixels across, 10 × 8 = 80 down.
    EXPECT_EQ(w, 120);
    EXPECT_EQ(h, 80);
}

TEST_F(ConvertCli, TheSamplePhotographAtTheDefaults) {
    // The photograph ships in samples/ at the repository root.
    const fs::path sample = SourceDir() / "samples" / "chelsea.png";
    ASSERT_TRUE(fs::exists(sample)) << sample;
    const std::string chart = HomePath("chelsea.mqa"), preview = HomePath("chelsea.png");
    CommandResult r = Cmd("convert " + Q(sample.string()) + " -o " + Q(chart) + " --png " + Q(preview));
    ASSERT_EQ(r.code, 0) << r.err;
    const Printed p = ParseKey(r.out);
    // 451 × 300 pixels at about 19000 cells: round(sqrt(19000 × 451 / 300)) by round(sqrt(19000 × 300 /
    // 451)).
    EXPECT_EQ(p.width, 169);
    // 19000 × 451 / 300 ≈ 28563, whose root is 169.0; 19000 × 300 / 451 ≈ 12639, whose root is
    // about 112.4, so 112; 169 × 112 = 18928 cells.
    EXPECT_EQ(p.height, 112);
    EXPECT_EQ(p.threads, 30);
    EXPECT_EQ(p.stitches, 169u * 112u);
    int w = 0, h = 0;
    ASSERT_TRUE(PngSize(ReadFile(preview), &w, &h));
    EXPECT_EQ(w, 169 * 8);
    EXPECT_EQ(h, 112 * 8);
    const nlohmann::json j = Info(chart);
    EXPECT_EQ(j["nKey"], 30);
    const auto& counts = j["stitchCounts"];
    // The initial 0u makes the running sum unsigned; each count is read with get<unsigned>.
    EXPECT_EQ(std::accumulate(counts.begin(), counts.end(), 0u,
                              [](unsigned a, const nlohmann::json& v) { return a + v.get<unsigned>(); }),
              169u * 112u);
}

TEST_F(ConvertCli, BadPicturesAreRefusedAndNoChartIsWritten) {
    // 300 bytes of 'x': no PNG signature at all.
    WriteFile(HomePath("garbage.png"), std::string(300, 'x'));
    const std::string good = Blocks();
    const std::string bytes = ReadFile(good);
    // The first half of a valid PNG: signature and header are there, the data ends early.
    WriteFile(HomePath("cut.png"), bytes.substr(0, bytes.size() / 2));
    WriteFile(HomePath("empty.png"), "");
    // A header claiming 0 × 0 RGB pixels, followed by a short IDAT payload.
    WriteFile(HomePath("zero.png"), PngWithHeader(0, 0, std::string("\x78\x01\x03\x00\x00\x00\x00\x01", 8)));
    // 20000 × 20000 RGB pixels at 8 bits need 20000 rows of 1 + 60000 bytes, about 1.2 GB, against
    // the 64 zero bytes given.
    WriteFile(HomePath("huge.png"), PngWithHeader(20000, 20000, std::string(64, '\0')));
    // missing.png is never written, covering a picture that does not exist.
    for (const char* name : {"missing.png", "garbage.png", "cut.png", "empty.png", "zero.png", "huge.png"}) {
        // The same output paths serve every case; since none should be created, a file left by one
        // case also fails every later one.
        const std::string chart = HomePath("out.mqa"), preview = HomePath("out.png");
        CommandResult r = Cmd("convert " + Q(HomePath(name)) + " -o " + Q(chart) + " --png " + Q(preview));
        // Every unreadable picture, whatever its kind, gives exit code 4 and the warning prefix.
        EXPECT_EQ(r.code, 4) << name << "\n" << r.err;
        EXPECT_NE(r.err.find("Marquetrine: warning: "), std::string::npos) << name << "\n" << r.err;
        EXPECT_FALSE(fs::exists(chart)) << name;
        EXPECT_FALSE(fs::exists(preview)) << name;
    }
}

TEST_F(ConvertCli, OnePixelPicture) {
    const std::string pic = Picture("one.png", 1, 1, [](int, int) { return 0x3060C0u; });
    const std::string chart = HomePath("one.mqa");
    // No --size, so the default of about 19000 cells applies.
    CommandResult r = Cmd("convert " + Q(pic) + " -o " + Q(chart) + " --detail 3");
    ASSERT_EQ(r.code, 0) << r.err;
    const Printed p = ParseKey(r.out);
    EXPECT_EQ(p.threads, 1) << "one colour without dithering";
    EXPECT_EQ(p.stitches, unsigned(p.width) * unsigned(p.height));
    // sqrt(19000) ≈ 137.8, which rounds to 138; 138 × 138 = 19044.
    EXPECT_EQ(p.width, 138) << "a square picture gets a square chart of about 19000 cells";
}

TEST_F(ConvertCli, TooFewThreadsAndTheQuestionForAFew) {
    const std::string pic = Blocks();
    // No range of that brand and type: the warning, and nothing written.
    const std::string none = HomePath("none.mqa");
    CommandResult r = Cmd("convert " + Q(pic) + " -o " + Q(none) + " --brand DMC --type 2");
    // Exit code 5 marks too few colours, and no chart follows it.
    EXPECT_EQ(r.code, 5);
    EXPECT_NE(r.err.find("too few colours"), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(none));

    // A chart of one thread, then its key alone: one thread is too few.
    const std::string flat = Picture("flat.png", 8, 8, [](int, int) { return 0x3060C0u; });
    const std::string oneKey = HomePath("onekey.mqa");
    // One flat colour on 4 × 4 cells gives a key of exactly one thread.
    ASSERT_EQ(Cmd("convert " + Q(flat) + " -o " + Q(oneKey) + " --detail 3 --size 4x4").code, 0);
    const std::string again = HomePath("again.mqa");
    // --colours 0 on its own is refused with code 1 (see the next test); with --reuse-key it
    // passes the argument checks, as exit code 5 rather than 1 shows.
    r = Cmd("convert " + Q(pic) + " -o " + Q(again) + " --reuse-key " + Q(oneKey) + " --colours 0");
    EXPECT_EQ(r.code, 5);
    EXPECT_NE(r.err.find("too few colours"), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(again));
    EXPECT_EQ(Info(oneKey)["nKey"], 1) << "the reused chart is only read";

    // A key of four threads: the question is asked, printed and answered with OK.
    const std::string fourKey = HomePath("fourkey.mqa");
    // At 6 × 4 each cell covers 5 × 5 pixels and the quadrant edges fall on cell borders (x = 15
    // starts cell 3, y = 10 starts cell 2), so no cell mixes two quadrants and the key has exactly
    // four threads.
    ASSERT_EQ(Cmd("convert " + Q(pic) + " -o " + Q(fourKey) + " --detail 3 --size 6x4").code, 0);
    const nlohmann::json four = Info(fourKey);
    ASSERT_EQ(four["nKey"], 4);
    // The question goes to standard error and is answered OK without input, so the run completes.
    r = Cmd("convert " + Q(pic) + " -o " + Q(again) + " --reuse-key " + Q(fourKey) +
            " --colours 0 --size 10x8");
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.err.find("only a few colours"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("Answer: OK"), std::string::npos) << r.err;
    const nlohmann::json reused = Info(again);
    ASSERT_EQ(reused["nKey"], 4) << "the key's threads, each once";
    // Entries are compared index by index, so the new chart must keep the source key's order as
    // well as its catalogue numbers and symbols.
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(reused["key"][i]["CatNo"], four["key"][i]["CatNo"]);
        EXPECT_EQ(reused["key"][i]["wSym"], four["key"][i]["wSym"])
            << "the reused entries keep their symbols";
    }
}

// Each bad value or combination below ends with exit code 1.
TEST_F(ConvertCli, RefusedSettingsAndBadArguments) {
    const std::string pic = Blocks(), chart = HomePath("x.mqa");
    const std::string base = "convert " + Q(pic) + " -o " + Q(chart);
    EXPECT_EQ(Cmd(base + " --style needlepoint").code, 1);
    EXPECT_EQ(Cmd(base + " --tone sepia").code, 1);
    // --tone grey alone succeeds in the grey test; here the pairing with --colours 5 is refused.
    EXPECT_EQ(Cmd(base + " --tone grey --colours 5").code, 1);
    EXPECT_EQ(Cmd(base + " --size-mode 7").code, 1);
    EXPECT_EQ(Cmd(base + " --size 10by5").code, 1);
    EXPECT_EQ(Cmd(base + " --background purple").code, 1);
    EXPECT_EQ(Cmd(base + " --brand Nobody").code, 1);
    EXPECT_EQ(Cmd(base + " --detail 6").code, 1);
    // Values the wizard's pages refuse, with their messages.
    CommandResult zero = Cmd(base + " --colours 0");
    EXPECT_EQ(zero.code, 1);
    EXPECT_FALSE(zero.err.empty());
    CommandResult big = Cmd(base + " --size 5000x10");
    EXPECT_EQ(big.code, 1);
    // 5000 columns is over the limit the message names as 4000.
    EXPECT_NE(big.err.find("4000"), std::string::npos) << big.err;
    EXPECT_EQ(Cmd(base + " --size 0x10").code, 1);
    // All refused runs above share this chart path, so one check covers them; it must come before
    // the preview run below, which does write the chart.
    EXPECT_FALSE(fs::exists(chart));
    // An unreadable chart for --reuse-key: 10 + the reader's result.
    EXPECT_EQ(Cmd(base + " --reuse-key " + Q(HomePath("nope.mqa"))).code, 12);
    CommandResult help = Cmd("convert --help");
    EXPECT_EQ(help.code, 0);
    EXPECT_NE(help.out.find("--reuse-key"), std::string::npos);
    // A preview that cannot be written: the chart is there, the exit code says the preview failed.
    CommandResult noDir = Cmd(base + " --size 4x4 --png " + Q(HomePath("no/dir/p.png")));
    // The preview's directories don't exist, so only the preview fails: exit code 2.
    EXPECT_EQ(noDir.code, 2);
    EXPECT_TRUE(fs::exists(chart));
}

TEST_F(ConvertCli, BackgroundChoicesLeaveCellsEmpty) {
    // White around a red rectangle that covers cells 5..9 × 3..6 of a 15 × 10 chart.
    const std::string pic = Picture("framed.png", 30, 20, [](int x, int y) -> std::uint32_t {
        // Pixels x 10..19 and y 6..13, two per cell each way, fill cells 5..9 by 3..6: 5 × 4 = 20
        // cells. 0x0000C8 is red, the low byte being red.
        return x >= 10 && x < 20 && y >= 6 && y < 14 ? 0x0000C8 : 0xFFFFFF;
    });
    for (const char* choice : {"corner", "white"}) {
        const std::string chart = HomePath(std::string(choice) + ".mqa");
        CommandResult r =
            Cmd("convert " + Q(pic) + " -o " + Q(chart) + " --size 15x10 --detail 3 --background " + choice);
        ASSERT_EQ(r.code, 0) << r.err;
        const Printed p = ParseKey(r.out);
        // Only the 20 red cells are stitched, with one thread, whichever background choice is
        // made.
        EXPECT_EQ(p.stitches, 20u) << choice;
        EXPECT_EQ(p.threads, 1) << choice;
    }
    CommandResult kept =
        Cmd("convert " + Q(pic) + " -o " + Q(HomePath("kept.mqa")) + " --size 15x10 --detail 3");
    ASSERT_EQ(kept.code, 0) << kept.err;
    // Without --background the white is stitched as well: all 150 cells.
    EXPECT_EQ(ParseKey(kept.out).stitches, 150u);
}

TEST_F(ConvertCli, GreyToneAndStyleOptions) {
    const std::string pic = Picture("grad.png", 40, 30, [](int x, int y) -> std::uint32_t {
        // Red runs 0..234 across and blue 255..21 the other way, green 0..232 down, so the picture
        // is far from grey before the tone option.
        return std::uint32_t(x * 6) | std::uint32_t(y * 8) << 8 | std::uint32_t(255 - x * 6) << 16;
    });
    CommandResult r = Cmd("convert " + Q(pic) + " -o " + Q(HomePath("g.mqa")) + " --tone grey --size 20x15");
    ASSERT_EQ(r.code, 0) << r.err;
    const Printed p = ParseKey(r.out);
    ASSERT_GE(p.threads, 2);
    EXPECT_LE(p.threads, 21);
    for (const KeyRow& row : p.rows) {
        // colour is "#rrggbb"; the two-digit pieces start at 1, 3 and 5.
        const int red = std::stoi(row.colour.substr(1, 2), nullptr, 16);
        const int green = std::stoi(row.colour.substr(3, 2), nullptr, 16);
        const int blue = std::stoi(row.colour.substr(5, 2), nullptr, 16);
        // Within 300 of one of the 21 grey lightness steps (0, 5, ..., 100 per cent).
        int best = INT32_MAX;
        for (int i = 0; i <= 20; ++i) {
            // 255 / 20 = 12.75 per step, so i = 20 gives 255 and i = 10 gives 128.
            const int v = int(std::lround(i * 12.75));
            best =
                std::min(best, (red - v) * (red - v) + (green - v) * (green - v) + (blue - v) * (blue - v));
        }
        // best is a squared distance summed over channels; 300 allows about 10 per channel, since
        // 3 × 10² = 300.
        EXPECT_LE(best, 300) << row.colour << " is near a grey step";
    }
    // Tapestry with a stranded-cotton range of another brand: the chart takes that brand.
    const std::string tap = HomePath("t.mqa");
    r = Cmd("convert " + Q(pic) + " -o " + Q(tap) + " --style tapestry --brand Anchor --type 1 --count 10");
    ASSERT_EQ(r.code, 0) << r.err;
    const nlohmann::json j = Info(tap);
    EXPECT_EQ(j["cThreadBrand"], 1);
    EXPECT_EQ(j["cMaterial"], 101) << "tapestry canvas";
    // 10 × 100 / 25.404 ≈ 39.364, matched to three decimals.
    EXPECT_NEAR(j["fCountX"].get<double>(), 10 * 100 / 25.404, 1e-3);
    // Every key entry takes stitch style 3 under --style tapestry.
    for (const auto& e : j["key"]) EXPECT_EQ(e["cStitchStyle"], 3);
    EXPECT_LE(j["nKey"].get<int>(), 20) << "tapestry's default of 20 colours";
}
