#pragma once

#include <cstdint>
#include <string>

#include "output/progress_sink.h"

namespace pelorin::cli {

// "wrote 3 files (1572900 bytes, 1.5 MiB) in 0.042 s"
std::string summaryLine(std::uint64_t files, std::uint64_t bytes, double seconds);

// Passes the writers' progress on to the bar and counts the files and bytes they finished.
class ConversionTally final : public ProgressSink {
  public:
    explicit ConversionTally(ProgressSink& shown) : shown_(shown) {}

    void setProgressRange(std::uint32_t n) override { shown_.setProgressRange(n); }
    void advanceProgress() override { shown_.advanceProgress(); }
    void resetProgress() override { shown_.resetProgress(); }
    void outputWritten(const std::filesystem::path& file, std::uint64_t bytes) override {
        ++files;
        this->bytes += bytes;
        shown_.outputWritten(file, bytes);
    }

    std::uint64_t files = 0;
    std::uint64_t bytes = 0;

  private:
    ProgressSink& shown_;
};

}  // namespace pelorin::cli
