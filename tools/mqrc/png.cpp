// Digits for labelling the review sheets.
#include "mqrc/png.h"

void DrawDigits(RgbImage& img, int x, int y, const std::string& digits, int scale) {
    static const char* glyphs[10] = {
        "111101101101111", "010110010010111", "111001111100111", "111001111001111", "101101111001001",
        "111100111001111", "111100111101111", "111001001001001", "111101111101111", "111101111001111"};
    for (char c : digits) {
        if (c >= '0' && c <= '9') {
            const char* g = glyphs[c - '0'];
            for (int row = 0; row < 5; ++row)
                for (int col = 0; col < 3; ++col)
                    if (g[row * 3 + col] == '1')
                        for (int sy = 0; sy < scale; ++sy)
                            for (int sx = 0; sx < scale; ++sx)
                                img.Set(x + col * scale + sx, y + row * scale + sy, 0, 0, 0);
        }
        x += 4 * scale;
    }
}
