// Procedural simulation textures: greyscale pictures of one chart cell of stitching, beads, tiles
// or fabric, tileable, to be tinted with a thread or fabric colour by a lightness-preserving rule
// (mid grey shows the colour itself, lighter greys highlights, darker greys shadows).
// resources/textures/README.md describes the generators and their parameters.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace tex {

// Parameters of a generator: key=value words of a texture source line.
using Params = std::map<std::string, std::string>;

// Fabric variants: slot 0 plain; slots 2c+1 and 2c+2 (c = 0..4) the two weave phases of one
// irregularity c, laid on a chart as a checkerboard so that the weave alternates cell by cell.
constexpr int kFabricSlots = 11;

// Renders `size` × `size` grey pixels (rows from the top, 0 black). `slot` is the fabric slot
// (0..10) for the fabric generator and ignored by the others. False with a message when the
// generator or a parameter is unknown.
bool RenderTexture(const std::string& generator, const Params& params, int size, int slot,
                   std::vector<std::uint8_t>& grey, std::string& error);

} // namespace tex
