// Bitmaps as the resource libraries store them.
//
// Layout (little-endian): char[4] "MQBM", uint16 width, uint16 height, uint16 bits per pixel
// (1, 8, 24 or 32), uint16 0, then the rows from the top, each ceil(width × bits / 8) bytes.
// 1 bit: most significant bit first, 1 = ink (black). 8 bits: grey, 0 black to 255 white.
// 24 bits: red, green, blue. 32 bits: red, green, blue, alpha.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct ResBitmap {
    int width = 0;
    int height = 0;
    int bits = 0;
    std::vector<std::uint8_t> pixels;

    std::size_t Stride() const { return (static_cast<std::size_t>(width) * bits + 7) / 8; }
    // 1-bit: whether pixel (x, y) is ink; other depths: whether it is darker than mid grey.
    bool Ink(int x, int y) const;
    // Grey level 0..255 of any depth (1-bit ink is 0).
    int Grey(int x, int y) const;
};

constexpr int kMaxResBitmapSide = 4096;

// Parses resource bytes; false (and an empty bitmap) when the bytes are not a valid bitmap.
bool ParseResBitmap(const std::uint8_t* data, std::size_t size, ResBitmap* out);
std::vector<std::uint8_t> SerializeResBitmap(const ResBitmap& bmp);
// Reads a netpbm picture (P1–P6, maxval up to 255) into a bitmap: PBM gives 1 bit, PGM 8, PPM 24.
bool ParsePnm(const std::vector<std::uint8_t>& file, ResBitmap* out, std::string* error);
