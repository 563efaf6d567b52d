#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <string>
#include <unordered_set>
#include <vector>

#include "batch/batch_listener.h"

namespace pelorin {

// The batch's host as the run's steps tell it, with each warning about the tree passed on once:
// steps that meet the same thing each warn of it (a record the undoing of claims made ahead
// ignores is ignored again by the series of its name), and the host hears it one time.
class TreeWarningsOnce final : public BatchListener {
  public:
    explicit TreeWarningsOnce(BatchListener& host) : host_(host) {}

    void started(std::uint64_t slices) override { host_.started(slices); }
    void progressed(std::uint64_t slices) override { host_.progressed(slices); }
    void sliceCopied() override { host_.sliceCopied(); }
    void treeWarning(const std::string& text) override;
    void seriesChecked(const std::string& name, const SeriesFindings& findings) override {
        host_.seriesChecked(name, findings);
    }
    void seriesNote(const std::string& name, const std::string& note) override {
        host_.seriesNote(name, note);
    }
    void seriesUnreadable(const std::string& name, const std::vector<std::filesystem::path>& files,
                          std::size_t folders) override {
        host_.seriesUnreadable(name, files, folders);
    }

  private:
    BatchListener& host_;
    std::mutex mutex_;
    std::unordered_set<std::string> told_;
};

}  // namespace pelorin
