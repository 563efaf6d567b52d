#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace pelorin::test {

struct ProgramRun {
    int status = -1;  // the exit status, or -1 when the program did not exit normally
    std::string out;
    std::string err;
};

// Runs `program` with `arguments` through the shell, `shellPrefix` first (environment
// settings, "ulimit -f 8;" and the like), and collects what it printed.
ProgramRun runProgram(const std::string& program, const std::vector<std::string>& arguments,
                      const std::string& shellPrefix = {});

inline const std::string kConvert = PELORIN_CONVERT_EXE;
inline const std::string kMakeSample = PELORIN_MAKE_SAMPLE_EXE;

}  // namespace pelorin::test
