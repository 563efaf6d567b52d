#pragma once

// POSIX only: the programs under test, run by runProgram of tests/support/child_process.h.

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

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

// Converts the folder `dir`/in with `options` to the base `dir`/out/s, making `dir`/out first.
inline ProgramRun convertInToOut(const std::filesystem::path& dir,
                                 std::vector<std::string> options) {
    std::filesystem::create_directories(dir / "out");
    options.insert(options.end(), {(dir / "in").string(), (dir / "out" / "s").string()});
    return runProgram(kConvert, options);
}

// Whether the shell finds the program on the PATH (the oracles some tests need).
inline bool hasProgram(const std::string& name) {
    return std::system(("command -v " + name + " >/dev/null 2>&1").c_str()) == 0;
}

}  // namespace pelorin::test
