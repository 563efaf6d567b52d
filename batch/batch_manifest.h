#pragma once

#include <optional>
#include <string>
#include <vector>

#include "batch/batch_series.h"
#include "batch/shard.h"
#include "platform/output_tree.h"

namespace pelorin {

// The manifest of a batch: a line for each series, whatever became of it.

// The manifest's lines, sorted by their bytes.
std::vector<std::string> manifestLines(const std::vector<BatchOutcome>& outcomes);

// "pelorin-manifest.jsonl", or the part of a shard.
std::string batchManifestName(const std::optional<Shard>& shard);

// The manifest as a whole: written into a draft of its name in the output folder's partial
// folder (one a stopped run left, or a link there, replaced), then given its name, so that it is
// never read half written; the draft goes on every way out. Throws OutputWriteError.
void writeManifest(const OutputTree& tree, const std::string& name,
                   const std::vector<std::string>& lines);

}  // namespace pelorin
