// Feeds arbitrary bytes, as a picture file, to the Qt backend's loader and file information, and
// checks that every block it takes is given back.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "convert/imagelib.h"
#include "platform/memory.h"
#include "qt/imagelib_qt.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // No extension: the reader must tell the format from the bytes alone.
    static const std::string path = [] {
        char t[] = "/tmp/mqfuzz-picture-XXXXXX";
        const char* dir = ::mkdtemp(t);
        if (!dir) std::abort();
        InstallQtImageLibrary();
        return std::string(dir) + "/in";
    }();
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return 0;
    const bool written = std::fwrite(data, 1, size, f) == size;
    if (std::fclose(f) != 0 || !written) return 0;

    const std::size_t blocks = GlobalLiveBlocks();
    BITMAPHANDLE bmp{};
    if (TWL_LoadBitmap(path.c_str(), &bmp, 24, kOrderRGB) == kPicOk) {
        // What the loader hands back must be whole: every pixel of the last row is readable.
        if (!TWL_IsValidBitmap(&bmp)) std::abort();
        for (int x = 0; x < bmp.Width; ++x)
            if (TWL_GetPixelColor(&bmp, bmp.Height - 1, x) == 0xFFFFFFFF) std::abort();
    } else if (bmp.hData) {
        std::abort(); // a failed load leaves the record empty
    }
    TWL_FreeBitmap(&bmp);
    FILEINFO info;
    TWL_FileInfo(path.c_str(), &info);
    if (GlobalLiveBlocks() != blocks) std::abort();
    return 0;
}
