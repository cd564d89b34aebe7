// The kinds of source the resource compiler understands. Each adds its resources to a library
// and returns false with a message when its source is wrong.
#pragma once

#include <string>
#include <vector>

#include "resources/archive.h"

struct CompileContext {
    std::string sourceDir;         // resources/
    std::vector<std::string> args; // the manifest line's arguments after the kind
};

bool CompileStrings(const CompileContext& ctx, mqr::ArchiveWriter& out, std::string& error);
bool CompileThreads(const CompileContext& ctx, mqr::ArchiveWriter& out, std::string& error);
bool CompileSymbols(const CompileContext& ctx, mqr::ArchiveWriter& out, std::string& error);
bool CompileTextures(const CompileContext& ctx, mqr::ArchiveWriter& out, std::string& error);
bool CompileCmyk(const CompileContext& ctx, mqr::ArchiveWriter& out, std::string& error);
bool CompileBitmap(const CompileContext& ctx, mqr::ArchiveWriter& out, std::string& error);
bool CompileRaw(const CompileContext& ctx, mqr::ArchiveWriter& out, std::string& error);

// Whole file as bytes; false when it cannot be read.
bool ReadWholeFile(const std::string& path, std::vector<std::uint8_t>& bytes);
// Lines of a text file without their line ends.
bool ReadLines(const std::string& path, std::vector<std::string>& lines);
