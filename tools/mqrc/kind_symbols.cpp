// Symbols: to be filled in with the symbol set.
#include "mqrc/kinds.h"

bool CompileSymbols(const CompileContext&, mqr::ArchiveWriter&, std::string& error) {
    error = "symbols are not written yet";
    return false;
}
