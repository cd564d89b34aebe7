// Feeds arbitrary bytes to the palette reader; what it accepts is drawn as a thumbnail, made the key
// of a chart and written back.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "chart/document.h"
#include "platform/console_ui.h"
#include "threads/palette.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static std::string dir = [] {
        char t[] = "/tmp/mqfuzz-plt-XXXXXX";
        std::string d = ::mkdtemp(t);
        ::setenv("MARQUETRINE_HOME", d.c_str(), 1);
        static ConsoleUiHost quiet(false, false);
        SetUiHost(&quiet);
        return d;
    }();
    std::string path = dir + "/in.plt";
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);
    MEMPAL pal{};
    if (twReadPltFile(path, &pal) != 0) return 0;
    int brand = 0, type = 0;
    GetPaletteInfo(&pal, &brand, &type);
    ResBitmap thumb;
    MakePaletteThumbnail(&pal, 37, 23, &thumb);
    TWCHEADER h{};
    if (twSetTwcPlt(&h, &pal)) WritePlt(nullptr, &h, dir + "/out.plt");
    twFreeTwc(&h);
    twFreeMemPal(&pal);
    return 0;
}
