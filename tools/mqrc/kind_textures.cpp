// Simulation textures: to be filled in.
#include "mqrc/kinds.h"

bool CompileTextures(const CompileContext&, mqr::ArchiveWriter&, std::string& error) {
    error = "textures are not written yet";
    return false;
}
