// pelorin-convert for the tests of a batch, with what no user sets taken from the environment:
// PELORIN_TEST_KEPT_BYTES=N, the memory for whole files of a walk (small enough for a test's
// tree to convert series while the walk goes on); PELORIN_TEST_KILL_AFTER_SLICES=N, the process
// ends at once as a kill ends it (status 137, nothing flushed, removed or renamed) when the
// writers tell the Nth slice of the batch, in the middle of a series' files. Otherwise it is
// the program the users run.
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "cli/convert_program.h"

namespace {

std::uint64_t numberIn(const char* variable, std::uint64_t otherwise) {
    const char* text = std::getenv(variable);
    return text != nullptr ? std::strtoull(text, nullptr, 10) : otherwise;
}

std::atomic<std::uint64_t> slicesTold{0};

}  // namespace

int main(int argc, char** argv) {
    pelorin::cli::BatchTuning tuning;
    tuning.keptBytes = numberIn("PELORIN_TEST_KEPT_BYTES", tuning.keptBytes);
    if (const std::uint64_t limit = numberIn("PELORIN_TEST_KILL_AFTER_SLICES", 0); limit != 0) {
        tuning.onSlice = [limit] {
            if (++slicesTold >= limit) {
                std::_Exit(137);
            }
        };
    }
    return pelorin::cli::runConvertProgram(std::vector<pelorin::NativeText>(argv, argv + argc),
                                           tuning);
}
