// A small PNG writer: 8-bit RGB, compressed. Used for chart previews and the resource sheets.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct RgbImage {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgb; // width × height × 3, rows from the top

    RgbImage() = default;
    RgbImage(int w, int h, std::uint8_t fill = 255)
        : width(w), height(h), rgb(std::size_t(w) * h * 3, fill) {}
    void Set(int x, int y, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
        if (x < 0 || y < 0 || x >= width || y >= height) return;
        std::uint8_t* p = &rgb[(std::size_t(y) * width + x) * 3];
        p[0] = r;
        p[1] = g;
        p[2] = b;
    }
};

// The file's bytes; empty for an image without pixels or when memory is short.
std::vector<std::uint8_t> EncodePng(const RgbImage& img);
// Writes through the safe-write helper; with `report` a failure to write shows the file-error
// message.
bool WritePng(const std::string& path, const RgbImage& img, bool report = false);
