#pragma once

// POSIX only: the programs under test, run by runProgram of tests/support/child_process.h.

#include <string>

#include "tests/support/child_process.h"

namespace pelorin::test {

inline const std::string kConvert = PELORIN_CONVERT_EXE;
inline const std::string kMakeSample = PELORIN_MAKE_SAMPLE_EXE;

}  // namespace pelorin::test
