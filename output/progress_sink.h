#pragma once

#include <cstdint>
#include <filesystem>

namespace pelorin {

// How the writers report progress to their host: the window's progress bar, or a terminal.
class ProgressSink {
  public:
    virtual ~ProgressSink() = default;
    // Once, before a writer writes anything; n is the number of slices of the series.
    virtual void setProgressRange(std::uint32_t n) = 0;
    // Once per slice copied from its file.
    virtual void advanceProgress() = 0;
    // By the host after the job.
    virtual void resetProgress() = 0;
    // Once per output file, after it was closed complete; a host may tally what was written.
    virtual void outputWritten(const std::filesystem::path& /*file*/, std::uint64_t /*bytes*/) {}
};

// A sink that shows nothing.
class SilentProgress final : public ProgressSink {
  public:
    void setProgressRange(std::uint32_t) override {}
    void advanceProgress() override {}
    void resetProgress() override {}
};

}  // namespace pelorin
