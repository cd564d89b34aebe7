// Feeds arbitrary bytes to the chart reader, and writes back what it accepts.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "chart/chartfile.h"
#include "chart/document.h"
#include "platform/console_ui.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static std::string dir = [] {
        char t[] = "/tmp/mqfuzz-XXXXXX";
        std::string d = ::mkdtemp(t);
        ::setenv("MARQUETRINE_HOME", d.c_str(), 1);
        static ConsoleUiHost quiet(false, false);
        SetUiHost(&quiet);
        return d;
    }();
    std::string path = dir + "/in.mqa";
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);
    HTWC h = 0;
    int r = twReadTWCFile(nullptr, path, &h, 0);
    if (h) {
        if (r == kReadOk || r == kReadPartial) {
            GlobalLockGuard<const TWCHEADER> p(h);
            twWriteTWC(nullptr, p.get(), dir + "/out.mqa");
        }
        twFreeHTwc(&h);
    }
    return 0;
}
