#pragma once

#include <optional>
#include <string>
#include <vector>

#include "batch/batch_series.h"
#include "batch/shard.h"

namespace pelorin {

// pelorin-preview.html beside pelorin-manifest.jsonl (pelorin-preview.K-of-N.html for a shard).
std::string previewPageName(const std::optional<Shard>& shard);

// The batch's preview page: one self-contained HTML page (its style inline, no script) with a
// card per series, in the order of the manifest's lines: the preview pictures of its volumes
// (linked by their paths below the output folder, where the page lies), its output name,
// description, slices, status, reason and warnings.
std::string previewPageText(const std::vector<BatchOutcome>& outcomes);

}  // namespace pelorin
