// A small PNG writer for the review sheets: 8-bit RGB, compressed.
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

std::vector<std::uint8_t> EncodePng(const RgbImage& img);
bool WritePng(const std::string& path, const RgbImage& img);
// Draws a small 3 × 5 pixel digit string (for labels on sheets) with its top-left at (x, y).
void DrawDigits(RgbImage& img, int x, int y, const std::string& digits, int scale = 1);
