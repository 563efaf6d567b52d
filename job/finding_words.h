#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "series/series_findings.h"

namespace pelorin {

// A finding in English: a fact and what the conversion makes of it, and the slice files it
// counts.
struct FindingWords {
    std::string fact;         // "7 slices hold compressed pixel data (...)"
    std::string consequence;  // "the output holds the compressed bytes, not samples"; may be empty
    std::vector<std::filesystem::path> files = {};  // in series order; none for the whole
    // Where set, the same said of one slice, which --verbose says of each file instead.
    std::string perSlice = {};
};

FindingWords findingWords(const SeriesFinding& finding);

}  // namespace pelorin
