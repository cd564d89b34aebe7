// Names of the simulation masks ("MASK_…") that show a thread, bead, tile or fabric, and the
// catalogue tables that pick a mask by product.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "chart/records.h"

// The mask of a fabric type; 0 (and "MASK_A") for a type that is no fabric.
int GetMaterialResString(std::string& name, int fabricType);
// The mask of a key entry (its style, or its type's default style when 0); 0 (with the mask of
// a cotton thread of that style) for a type of no known family.
int twGetThreadResString(std::string& name, const KEYENTRY& entry);

// The catalogue tables, exact and case-sensitive; "" for a number not in the table.
// Tile types 69 and 71: "K99w" … "K05w".
const char* GetTileWhitenessSuffix(const std::string& catNo);
// Brand 51, type 201: "_Silverlined" … ("_Frosted" for every number not in another group).
const char* GetBeadFinishSuffix(const std::string& catNo);
// Brand 52, types 202–211: "100", "0" or "".
const char* GetCylinderBeadSuffix(const std::string& catNo);
// A whole table as (number, suffix) pairs in its order, for checks of the tables themselves.
enum class SimCatalogue { TileWhiteness, BeadFinish, CylinderBead };
std::vector<std::pair<std::string, std::string>> GetSimCatalogueTable(SimCatalogue which);
