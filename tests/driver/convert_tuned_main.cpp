// pelorin-convert for the tests of a batch, with what no user sets taken from the environment:
// PELORIN_TEST_KEPT_BYTES=N, the memory for whole files of a walk (small enough for a test's
// tree to convert series while the walk goes on); PELORIN_TEST_KILL_AFTER_SLICES=N, the process
// ends at once as a kill ends it (status 137, nothing flushed, removed or renamed) when the
// writers copy the Nth slice of the batch, in the middle of a series' files. Otherwise it is
// the program the users run.
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "cli/convert_program.h"

namespace {

// The number in `variable`, or `otherwise` where it is not set; a test that sets anything else
// is told so and ends.
std::uint64_t numberIn(const char* variable, std::uint64_t otherwise) {
    const char* text = std::getenv(variable);
    if (text == nullptr) {
        return otherwise;
    }
    char* end = nullptr;
    const unsigned long long number = std::strtoull(text, &end, 10);
    if (*text == '\0' || *end != '\0') {
        std::fprintf(stderr, "pelorin-convert-tuned: %s is no number: %s\n", variable, text);
        std::exit(2);
    }
    return number;
}

// Ends the process at the Nth slice copied, as a kill would.
class KillAfterSlices final : public pelorin::BatchListener {
  public:
    explicit KillAfterSlices(std::uint64_t limit) : limit_(limit) {}
    void sliceCopied() override {
        if (++copied_ >= limit_) {
            std::_Exit(137);
        }
    }

  private:
    std::uint64_t limit_;
    std::atomic<std::uint64_t> copied_{0};
};

}  // namespace

int main(int argc, char** argv) {
    pelorin::BatchOptions host;
    host.keptBytes = numberIn("PELORIN_TEST_KEPT_BYTES", host.keptBytes);
    const std::uint64_t limit = numberIn("PELORIN_TEST_KILL_AFTER_SLICES", 0);
    KillAfterSlices killer(limit);
    if (limit != 0) {
        host.listener = &killer;
    }
    return pelorin::cli::runConvertProgram(std::vector<pelorin::NativeText>(argv, argv + argc),
                                           host);
}
