#pragma once

#include <vector>

#include "job/conversion_mode.h"
#include "series/series_findings.h"

namespace pelorin {

// A finding of the series with what a conversion makes of it: a warning (no advice), or a
// refusal with what the user can do instead.
struct CheckedFinding {
    SeriesFinding finding;
    const char* refusalAdvice = nullptr;
    bool isFirm = false;  // a refusal that --as-stored does not make a warning
};

// What --info says of a finding that a conversion refuses unless --as-stored is given: its
// check's advice, null for a warning and for a refusal that holds in one mode only.
const char* refusalAdviceOf(const SeriesFinding& finding);

// The findings a conversion in `mode` hears, with the refusal of each: the pixel data that is
// compressed, the frames beyond the first and a first slice mostly padding refuse the series;
// the fill blocks are heard in mode filled only, where they refuse it firmly, and the gaps in
// mode volume only, as a warning; slices in several orientations, or placed and not, refuse the
// modes of volumes, and a series not placed or of repeated volumes is a warning of theirs. With
// `asStored` every refusal but the firm ones is a warning.
std::vector<CheckedFinding> checkedFindings(const std::vector<SeriesFinding>& findings,
                                            ConversionMode mode, bool asStored);

}  // namespace pelorin
