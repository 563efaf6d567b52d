#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "job/refusal_policy.h"
#include "series/series_findings.h"

namespace pelorin {

// The lines a warning gives, without their lead ("warning: "): its fact, the files it counts and
// its consequence, "FACT: a.dcm, b.dcm, c.dcm and 4 more; CONSEQUENCE" (all the files with
// `verbose`). With `verbose`, a finding said of each slice gives one line per file instead:
// "a.dcm: PER-SLICE TEXT". A finding said only with --verbose gives no line without it.
// Files inside `namesBelow`, where given, are named by their paths below it (nameList).
std::vector<std::string> warningLines(const SeriesFinding& finding, bool verbose,
                                      const std::filesystem::path& namesBelow = {});

// Why a conversion refuses the series and what to do: "FACT: a.dcm, b.dcm; ADVICE".
std::string refusalText(const CheckedFinding& checked, bool verbose,
                        const std::filesystem::path& namesBelow = {});

}  // namespace pelorin
