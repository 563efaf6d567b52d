#pragma once

// POSIX only: the programs under test, run by runProgram of tests/support/child_process.h.

#include <string>

#include "tests/support/child_process.h"

namespace pelorin::test {

inline const std::string kConvert = PELORIN_CONVERT_EXE;
inline const std::string kMakeSample = PELORIN_MAKE_SAMPLE_EXE;
// pelorin-convert that takes PELORIN_TEST_KEPT_BYTES from its environment (tests/driver), which
// the program the users run does not read.
inline const std::string kConvertTuned = PELORIN_CONVERT_TUNED_EXE;

// The converter to run with `environment` (shell assignments): the tuned one where they set what
// only it reads.
inline const std::string& convertFor(const std::string& environment) {
    return environment.find("PELORIN_TEST_") != std::string::npos ? kConvertTuned : kConvert;
}

}  // namespace pelorin::test
