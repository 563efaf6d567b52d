/*
 * Turns the batch's outcomes into sorted manifest lines and writes them under the file name of the
 * whole tree or of one shard.
 */
#include "batch/batch_manifest.h"

#include <algorithm>

#include "platform/replace_file.h"

namespace pelorin {

std::vector<std::string> manifestLines(const std::vector<BatchOutcome>& outcomes) {
    std::vector<std::string> lines;
    for (const BatchOutcome& outcome : outcomes) {
        lines.push_back(manifestLine(outcome.entry));
    }
    // Makes the manifest's order independent of the order of `outcomes`.
    std::sort(lines.begin(), lines.end());
    return lines;
}

std::string batchManifestName(const std::optional<Shard>& shard) {
    return shard ? manifestFileName(shard->index, shard->count) : manifestFileName({}, 1);
}

void writeManifest(const OutputTree& tree, const std::string& name,
                   const std::vector<std::string>& lines) {
    replaceFileWith(tree, name, std::string(kPartialFolder) + "/" + name, [&](OutputFile& out) {
        for (const std::string& line : lines) {
            // Nothing is added between lines, so each must bring its own line end.
            out.write(line.data(), line.size());
        }
    });
}

}  // namespace pelorin
