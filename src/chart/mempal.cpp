#include <cstring>

#include "chart/document.h"

int AllocMemPal(MEMPAL* pal, int count) {
    if (!pal || count < 0 || count > 65535) return 0;
    pal->hPal = GlobalAlloc(GHND, count ? std::size_t(count) * sizeof(KEYENTRY) : 1);
    pal->nColors = pal->hPal ? static_cast<std::uint16_t>(count) : 0;
    pal->lpPal = nullptr;
    return pal->hPal != 0;
}

void twFreeMemPal(MEMPAL* pal) {
    if (!pal) return;
    if (pal->hPal) GlobalFree(pal->hPal);
    pal->hPal = 0;
    pal->nColors = 0;
    pal->lpPal = nullptr;
}

void GetStdKeyEntry(KEYENTRY* e) {
    std::memset(e, 0, sizeof *e);
    e->crSymNo = 1;
    e->SymStyle = 1;
}

int GetStdMemPal(MEMPAL* pal) {
    static constexpr unsigned char kColours[50][3] = {
        {0, 0, 0},       {64, 64, 64},    {128, 128, 128}, {192, 192, 192}, {254, 254, 254}, {64, 0, 0},
        {128, 0, 0},     {192, 0, 0},     {255, 0, 0},     {255, 64, 64},   {255, 128, 128}, {255, 192, 192},
        {64, 64, 0},     {128, 128, 0},   {192, 192, 0},   {255, 255, 0},   {255, 255, 64},  {255, 255, 128},
        {255, 255, 192}, {0, 64, 0},      {0, 128, 0},     {0, 192, 0},     {0, 255, 0},     {64, 255, 64},
        {128, 255, 128}, {192, 255, 192}, {0, 64, 64},     {0, 128, 128},   {0, 192, 192},   {0, 255, 255},
        {64, 255, 255},  {128, 255, 255}, {192, 255, 255}, {0, 0, 64},      {0, 0, 128},     {0, 0, 192},
        {0, 0, 255},     {64, 64, 255},   {128, 128, 255}, {192, 192, 255}, {64, 0, 64},     {128, 0, 128},
        {192, 0, 192},   {255, 0, 255},   {255, 64, 255},  {255, 128, 255}, {255, 192, 255}, {255, 128, 64},
        {192, 64, 0},    {128, 64, 0},
    };
    if (!AllocMemPal(pal, 50)) return 0;
    GlobalLockGuard<KEYENTRY> entries(pal->hPal);
    for (int i = 0; i < 50; ++i) {
        GetStdKeyEntry(&entries[i]);
        entries[i].wSym = static_cast<std::uint16_t>(20001 + i);
        entries[i].crColor = RGB(kColours[i][0], kColours[i][1], kColours[i][2]);
    }
    return 1;
}
