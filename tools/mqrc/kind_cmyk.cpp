// Separation tables: to be filled in.
#include "mqrc/kinds.h"

bool CompileCmyk(const CompileContext&, mqr::ArchiveWriter&, std::string& error) {
    error = "separation tables are not written yet";
    return false;
}
