// A chart described for people and for programs: every header field by name, the key, the lists
// and the stitch counts.
#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "chart/records.h"

// One object whose keys are the record and field names of the chart document.
nlohmann::json ChartToJson(const TWCHEADER* h, double version);
// The same as readable text.
std::string ChartToText(const TWCHEADER* h, double version);
// A catalogue number as text (at most 8 characters; it need not be zero-terminated).
std::string CatNoText(const char catNo[8]);
