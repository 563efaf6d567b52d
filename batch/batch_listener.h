#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "job/series_job.h"

namespace pelorin {

// Who hears of a batch while it runs, so that a host can show it: its progress and what it finds
// of the tree and of each series, which the manifest keeps too. The batch prints nothing. Calls
// come from any of the batch's threads, side by side; a series' own come in its order.
class BatchListener {
  public:
    virtual ~BatchListener() = default;

    // Once the batch's series are known, before any is converted: `slices` slices in all.
    virtual void started(std::uint64_t slices) { (void)slices; }
    // `slices` more of those slices are done.
    virtual void progressed(std::uint64_t slices) { (void)slices; }
    // A writer copied a slice, of a series converted during the walk or after it.
    virtual void sliceCopied() {}

    // About the tree or the output folder as a whole: "no DICOM slice found in tree: ROOT", or a
    // record of an earlier run that was ignored.
    virtual void treeWarning(const std::string& text) { (void)text; }
    // What the checks found of the series that goes by `name`: its warnings, before its files
    // are written, or the refusals that stand (findings.isRefused), which skip it.
    virtual void seriesChecked(const std::string& name, const SeriesFindings& findings) {
        (void)name;
        (void)findings;
    }
    // What the writers of the series left out, once they wrote.
    virtual void seriesNote(const std::string& name, const std::string& note) {
        (void)name;
        (void)note;
    }
    // Files in the series' `folders` folders that could not be read, by their paths below the
    // root: left out of the series, whatever became of it.
    virtual void seriesUnreadable(const std::string& name,
                                  const std::vector<std::filesystem::path>& files,
                                  std::size_t folders) {
        (void)name;
        (void)files;
        (void)folders;
    }
};

}  // namespace pelorin
