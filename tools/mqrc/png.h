// The PNG writer for the review sheets (the program's own), and digits to label them with.
#pragma once

#include <string>

#include "output/png_writer.h"

// Draws a small 3 × 5 pixel digit string (for labels on sheets) with its top-left at (x, y).
void DrawDigits(RgbImage& img, int x, int y, const std::string& digits, int scale = 1);
