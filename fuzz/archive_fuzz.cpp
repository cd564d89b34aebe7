// Feeds arbitrary bytes to the resource archive reader and reads every entry it accepts.
#include <cstdint>
#include <vector>

#include "resources/archive.h"
#include "resources/resbitmap.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    mqr::Archive a;
    if (!a.Load(std::vector<std::uint8_t>(data, data + size))) return 0;
    for (const auto& [type, name] : a.Entries()) {
        std::size_t n = 0;
        const std::uint8_t* p = a.Find(type, name, &n);
        ResBitmap b;
        ParseResBitmap(p, n, &b);
        std::vector<std::uint8_t> copy(p, p + n);
        ParsePnm(copy, &b, nullptr);
    }
    return 0;
}
