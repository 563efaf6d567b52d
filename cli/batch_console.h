#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "batch/batch_listener.h"
#include "cli/progress_bar.h"

namespace pelorin::cli {

// The terminal of a batch: one progress bar over all the slices of the run, and what the batch
// finds of the tree and of every series on standard error, each on a line of its own above the
// bar: "pelorin-convert: warning: NAME: ..." (none with --quiet), "pelorin-convert: not
// converted: NAME: ...". Each file named with --verbose, the first few otherwise.
class BatchConsole final : public BatchListener {
  public:
    // Passes everything on to `alsoHears` too, where there is one.
    BatchConsole(bool isBarShown, bool quiet, bool verbose, BatchListener* alsoHears);

    void started(std::uint64_t slices) override;
    void progressed(std::uint64_t slices) override;
    void sliceCopied() override;
    void treeWarning(const std::string& text) override;
    void seriesChecked(const std::string& name, const SeriesFindings& findings) override;
    void seriesNote(const std::string& name, const std::string& note) override;
    void seriesUnreadable(const std::string& name, const std::vector<std::filesystem::path>& files,
                          std::size_t folders) override;

    // Ends the bar's line, so that what follows starts on a line of its own.
    void finish();

  private:
    void warn(const std::string& text);

    ProgressBar bar_;
    bool quiet_;
    bool verbose_;
    BatchListener* alsoHears_;
};

}  // namespace pelorin::cli
