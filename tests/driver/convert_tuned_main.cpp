// pelorin-convert for the tests of a batch, with what no user sets taken from the environment:
// PELORIN_TEST_KEPT_BYTES=N, the memory for whole files of a walk (small enough for a test's
// tree to convert series while the walk goes on). Otherwise it is the program the users run.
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

}  // namespace

int main(int argc, char** argv) {
    pelorin::BatchOptions host;
    host.keptBytes = numberIn("PELORIN_TEST_KEPT_BYTES", host.keptBytes);
    return pelorin::cli::runConvertProgram(std::vector<pelorin::NativeText>(argv, argv + argc),
                                           host);
}
