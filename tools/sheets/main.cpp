// mqsheets DATA_DIR RESOURCES_DIR: draws the review sheets of the symbols and the textures.
#include <cstdio>
#include <string>

#include "sheets/sheets.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: mqsheets DATA_DIR RESOURCES_DIR\n");
        return 2;
    }
    const std::string dataDir = argv[1];
    const std::string resDir = argv[2];
    int rc = SymbolSheet(dataDir, resDir);
    const int rcTextures = TextureSheet(dataDir, resDir);
    if (rc == 0) rc = rcTextures;
    return rc;
}
