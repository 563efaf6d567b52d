#pragma once

// POSIX only: pelorin-convert as an ordinary user runs it, for the cases that need permission
// bits to apply.

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/cli/program_run.h"

namespace pelorin::test {

// The programs as user 65534 runs them, where the tests run as root, whom permission bits do
// not stop: from a copy that user may execute, in a folder every user may write.
class UserRuns {
  public:
    explicit UserRuns(const std::filesystem::path& dir)
        : convert_(dir / "bin" / "pelorin-convert") {
        namespace fs = std::filesystem;
        fs::permissions(dir, fs::perms::all);
        fs::create_directory(dir / "bin");
        fs::copy_file(kConvert, convert_);
        fs::permissions(dir / "bin", fs::perms::all);
        if (geteuid() != 0) {
            isPossible_ = true;
            return;
        }
        prefix_ = {"--reuid=65534", "--regid=65534", "--clear-groups"};
        std::vector<std::string> check = prefix_;
        check.push_back("true");
        isPossible_ = runProgram("setpriv", check).status == 0;
    }

    bool isPossible() const { return isPossible_; }

    // Runs the converter with `arguments`, `environment` (shell assignments) before it, as user
    // 65534 where `asUser` and the tests run as root.
    ProgramRun convert(const std::vector<std::string>& arguments, bool asUser,
                       const std::string& environment = {}) const {
        if (!asUser || prefix_.empty()) {
            return runProgram(convert_.string(), arguments, environment);
        }
        std::vector<std::string> all = prefix_;
        all.push_back(convert_.string());
        all.insert(all.end(), arguments.begin(), arguments.end());
        return runProgram("setpriv", all, environment);
    }

  private:
    std::filesystem::path convert_;
    std::vector<std::string> prefix_;  // of setpriv
    bool isPossible_ = false;
};

}  // namespace pelorin::test
