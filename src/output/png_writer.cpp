// PNG writer: per-row filters and LZ77 with the fixed Huffman codes of deflate. Charts and sheets
// are mostly flat colour, so this is small enough without dynamic Huffman tables.
#include "output/png_writer.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <new>

#include "platform/file.h"

namespace {

// Deflate limits matches to 3..258 bytes within a 32 KiB window; the hash table has 2^15 buckets,
// and each search follows at most 64 chain links, which bounds the time spent at any one position.
constexpr int kMinMatch = 3;
constexpr int kMaxMatch = 258;
constexpr int kWindow = 32768;
constexpr int kHashBits = 15;
constexpr int kMaxChain = 64;

// Base length and extra-bit count of length symbols 257..285 as deflate defines them; entry i
// belongs to symbol 257 + i.
constexpr std::array<int, 29> kLengthBase = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                             31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr std::array<int, 29> kLengthExtra = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                              2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
// Base distance and extra-bit count of the 30 deflate distance codes.
constexpr std::array<int, 30> kDistBase = {1,    2,    3,    4,    5,    7,    9,    13,    17,    25,
                                           33,   49,   65,   97,   129,  193,  257,  385,   513,   769,
                                           1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr std::array<int, 30> kDistExtra = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                            6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};

// Packs bits into bytes from each byte's lowest bit upward, as deflate requires; cur_ holds the
// partial byte and used_ counts how many of its bits are filled.
class BitWriter {
public:
    void Bits(std::uint32_t value, int count) { // least significant bit first
        for (int i = 0; i < count; ++i) Bit((value >> i) & 1);
    }
    void Code(std::uint32_t code, int length) { // Huffman codes go most significant bit first
        for (int i = length - 1; i >= 0; --i) Bit((code >> i) & 1);
    }
    // A partly filled last byte is flushed with its unused high bits zero, and the buffer is
    // handed over by move.
    std::vector<std::uint8_t> Finish() {
        if (used_) out_.push_back(cur_);
        return std::move(out_);
    }

private:
    void Bit(std::uint32_t b) {
        cur_ |= static_cast<std::uint8_t>(b << used_);
        if (++used_ == 8) {
            out_.push_back(cur_);
            cur_ = 0;
            used_ = 0;
        }
    }
    std::vector<std::uint8_t> out_;
    std::uint8_t cur_ = 0;
    int used_ = 0;
};

void LiteralLength(BitWriter& w, int symbol) {
    if (symbol < 144)
        w.Code(0x30 + symbol, 8);
    else if (symbol < 256)
        w.Code(0x190 + symbol - 144, 9);
    else if (symbol < 280)
        w.Code(symbol - 256, 7);
    else
        w.Code(0xC0 + symbol - 280, 8);
}

void Match(BitWriter& w, int length, int distance) {
    // Steps down to the largest base not above the length; e.g. length 20 stops at i = 12 (base
    // 19), giving symbol 269 and two extra bits holding 1.
    int i = 28;
    while (kLengthBase[i] > length) --i;
    LiteralLength(w, 257 + i);
    w.Bits(length - kLengthBase[i], kLengthExtra[i]);
    // Fixed-code blocks send the distance code as a plain 5-bit value; e.g. distance 10 picks d =
    // 6 (base 9), with two extra bits holding 1.
    int d = 29;
    while (kDistBase[d] > distance) --d;
    w.Code(d, 5);
    w.Bits(distance - kDistBase[d], kDistExtra[d]);
}

// Writes the whole input as one fixed-code block, greedily taking the longest match found at each
// position and otherwise a literal.
std::vector<std::uint8_t> Deflate(const std::vector<std::uint8_t>& in) {
    BitWriter w;
    w.Bits(1, 1); // last block
    w.Bits(1, 2); // fixed codes
    // The chain links live in a window-sized ring: a link is only followed while it lies within the
    // window, where its slot has not been reused yet.
    std::vector<int> head(std::size_t(1) << kHashBits, -1), prev(kWindow, -1);
    // Reads three bytes from i, so callers only hash positions with at least three bytes left.
    auto hash = [&](std::size_t i) {
        return ((in[i] << 10) ^ (in[i + 1] << 5) ^ in[i + 2]) & ((1 << kHashBits) - 1);
    };
    // Puts position i at the front of its hash chain; the last two positions cannot start a 3-byte
    // match, so they are not chained.
    auto insert = [&](std::size_t i) {
        if (i + kMinMatch > in.size()) return;
        int h = hash(i);
        prev[i & (kWindow - 1)] = head[h];
        head[h] = static_cast<int>(i);
    };
    std::size_t i = 0;
    while (i < in.size()) {
        int bestLen = 0, bestDist = 0;
        if (i + kMinMatch <= in.size()) {
            int cand = head[hash(i)];
            const int maxLen = static_cast<int>(std::min<std::size_t>(kMaxMatch, in.size() - i));
            // Candidates come newest first, so the first one farther back than the window ends the
            // search, and chain caps the work on long runs of equal hashes.
            for (int chain = 0; cand >= 0 && chain < kMaxChain && int(i) - cand <= kWindow; ++chain) {
                int len = 0;
                while (len < maxLen && in[cand + len] == in[i + len]) ++len;
                // Only a strictly longer match replaces the best, so ties keep the nearer
                // candidate; a match of maxLen cannot be beaten and ends the search.
                if (len > bestLen) {
                    bestLen = len;
                    bestDist = static_cast<int>(i) - cand;
                    if (len == maxLen) break;
                }
                cand = prev[std::size_t(cand) & (kWindow - 1)];
            }
        }
        if (bestLen >= kMinMatch) {
            Match(w, bestLen, bestDist);
            // Each covered position is chained as well, so later matches can start inside this
            // one.
            for (int k = 0; k < bestLen; ++k) insert(i + k);
            i += bestLen;
        } else {
            LiteralLength(w, in[i]);
            insert(i);
            ++i;
        }
    }
    // Symbol 256 ends the block.
    LiteralLength(w, 256);
    return w.Finish();
}

// CRC-32 with the reflected polynomial used by PNG chunks; the byte table is built once, on the
// first call.
std::uint32_t Crc(const std::uint8_t* p, std::size_t n) {
    static const std::array<std::uint32_t, 256> table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t k = 0; k < 256; ++k) {
            std::uint32_t c = k;
            for (int j = 0; j < 8; ++j) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[k] = c;
        }
        return t;
    }();
    std::uint32_t crc = 0xFFFFFFFFu;
    for (std::size_t k = 0; k < n; ++k) crc = table[(crc ^ p[k]) & 0xFF] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

// Big-endian, the byte order of PNG integers and of the zlib trailer.
void Put32(std::vector<std::uint8_t>& b, std::uint32_t v) {
    for (int k = 3; k >= 0; --k) b.push_back(static_cast<std::uint8_t>(v >> (8 * k)));
}

// The CRC covers the type and the data but not the length, so it starts after the length has been
// written.
void Chunk(std::vector<std::uint8_t>& out, const char* type, const std::vector<std::uint8_t>& data) {
    Put32(out, static_cast<std::uint32_t>(data.size()));
    const std::size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    Put32(out, Crc(out.data() + start, out.size() - start));
}

// The row filtered by the filter (none, sub or up) that leaves the smallest values.
void FilterRow(const std::uint8_t* row, const std::uint8_t* above, std::size_t bytes,
               std::vector<std::uint8_t>& raw) {
    // Scores a filter by the magnitude of each output byte read as signed, e.g. 0xFE counts as 2;
    // the filter with the smallest sum is kept.
    auto score = [&](int f) {
        long sum = 0;
        for (std::size_t k = 0; k < bytes; ++k) {
            // Left is the same channel one pixel back (3 bytes per pixel), and the top row has no
            // row above, so both read as 0 where missing.
            int left = k >= 3 ? row[k - 3] : 0, up = above ? above[k] : 0;
            int v = (row[k] - (f == 1 ? left : f == 2 ? up : 0)) & 0xFF;
            sum += v < 128 ? v : 256 - v;
        }
        return sum;
    };
    int best = 0;
    long bestScore = score(0);
    for (int f = 1; f <= 2; ++f) {
        long s = score(f);
        // Only a strictly smaller score wins, so ties keep the lower filter number.
        if (s < bestScore) best = f, bestScore = s;
    }
    // Each filtered row begins with its filter type byte.
    raw.push_back(static_cast<std::uint8_t>(best));
    for (std::size_t k = 0; k < bytes; ++k) {
        int left = k >= 3 ? row[k - 3] : 0, up = above ? above[k] : 0;
        raw.push_back(static_cast<std::uint8_t>(row[k] - (best == 1 ? left : best == 2 ? up : 0)));
    }
}

std::vector<std::uint8_t> Encode(const RgbImage& img) {
    // Three bytes per pixel; each filtered row is one byte longer for its filter type.
    const std::size_t bytes = std::size_t(img.width) * 3;
    std::vector<std::uint8_t> raw;
    raw.reserve((bytes + 1) * img.height);
    for (int y = 0; y < img.height; ++y) {
        const std::uint8_t* row = &img.rgb[std::size_t(y) * bytes];
        FilterRow(row, y > 0 ? row - bytes : nullptr, bytes, raw);
    }
    // zlib wrapper header; the compressed body follows, then the Adler-32 of the uncompressed
    // filtered bytes.
    std::vector<std::uint8_t> z = {0x78, 0x01};
    std::vector<std::uint8_t> body = Deflate(raw);
    z.insert(z.end(), body.begin(), body.end());
    // Adler-32 over the filtered bytes; reducing modulo 65521 at every step keeps both sums small.
    std::uint32_t a = 1, b = 0;
    for (std::uint8_t v : raw) {
        a = (a + v) % 65521;
        b = (b + a) % 65521;
    }
    Put32(z, (b << 16) | a);

    std::vector<std::uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<std::uint8_t> ihdr;
    Put32(ihdr, static_cast<std::uint32_t>(img.width));
    Put32(ihdr, static_cast<std::uint32_t>(img.height));
    // Bit depth 8, colour type 2 (RGB), default compression and filter methods, no interlace.
    ihdr.insert(ihdr.end(), {8, 2, 0, 0, 0});
    Chunk(out, "IHDR", ihdr);
    // Readers warn about (and some refuse) very large chunks, so the stream goes out in pieces.
    constexpr std::size_t kIdatBytes = 1 << 16;
    // E.g. a 150000-byte stream goes out as IDAT chunks of 65536, 65536 and 18928 bytes.
    for (std::size_t at = 0; at < z.size(); at += kIdatBytes) {
        const std::size_t n = std::min(kIdatBytes, z.size() - at);
        Chunk(out, "IDAT", std::vector<std::uint8_t>(z.begin() + at, z.begin() + at + n));
    }
    Chunk(out, "IEND", {});
    return out;
}

} // namespace

// Checking that the buffer size matches width × height × 3 lets Encode read whole rows without
// further checks.
std::vector<std::uint8_t> EncodePng(const RgbImage& img) {
    if (img.width <= 0 || img.height <= 0 ||
        img.rgb.size() != std::size_t(img.width) * std::size_t(img.height) * 3)
        return {};
    try {
        return Encode(img);
    } catch (const std::bad_alloc&) {
        return {};
    }
}

bool WritePng(const std::string& path, const RgbImage& img, bool report) {
    const std::vector<std::uint8_t> bytes = EncodePng(img);
    // An empty encoding fails before any file is written.
    if (bytes.empty()) return false;
    return SafeWriteFile(nullptr, path, bytes.data(), bytes.size(), report);
}
