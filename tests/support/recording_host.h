#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "job/conversion_host.h"
#include "output/progress_sink.h"

namespace pelorin::test {

// A progress sink that keeps every call as a line ("range 5", "advance", "written NAME BYTES"),
// and can act when the range is set, which is the moment a writer begins.
class RecordingSink final : public ProgressSink {
  public:
    void setProgressRange(std::uint32_t n) override {
        calls.push_back("range " + std::to_string(n));
        if (onRange) {
            onRange();
        }
    }
    void advanceProgress() override { calls.push_back("advance"); }
    void resetProgress() override { calls.push_back("reset"); }
    void outputWritten(const std::filesystem::path& file, std::uint64_t bytes) override {
        calls.push_back("written " + file.filename().string() + " " + std::to_string(bytes));
    }

    std::vector<std::string> calls;
    std::function<void()> onRange;
};

class RecordingReporter final : public ErrorReporter {
  public:
    void reportError(const ConversionFailure& failure) override { failures.push_back(failure); }
    std::vector<ConversionFailure> failures;
};

}  // namespace pelorin::test
