#pragma once

// POSIX only: include from *_posix.cpp tests and from POSIX-only benchmarks.

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <sys/types.h>

namespace pelorin::test {

// How a child process ended.
struct ChildExit {
    int status = -1;    // its exit status; -1 when it did not exit normally or did not start
    int signal = 0;     // the signal that ended it, 0 when it exited
    long peakKiB = -1;  // its peak resident size
};

// A process that a test starts: a function run in a fork of the test, or a spawned program. One
// still running when the object goes is killed and reaped.
class ChildProcess {
  public:
    // The child runs `body` and exits with what it returns, skipping the exit work of the test
    // program it is a copy of.
    explicit ChildProcess(const std::function<int()>& body);
    // The child runs `argv` (argv[0] a path, or a name looked up on PATH) with standard input
    // from /dev/null and its standard output and error written into the files `out` and `err`.
    ChildProcess(const std::vector<std::string>& argv, const std::filesystem::path& out,
                 const std::filesystem::path& err);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool isRunning() const { return pid_ > 0; }
    // Waits for the child's end; a child that did not start or was waited for already gives the
    // default ChildExit.
    ChildExit wait();

  private:
    void start(const std::function<int()>& body);

    pid_t pid_ = -1;
};

// ---------------------------------------------------------------------------------------------
// A test body in a child process.

enum class ChildOutcome { kPassed, kFailed, kTimedOut, kCannotDropRoot };

struct ChildOptions {
    // Run as the unprivileged user 65534 when the tests run as root, who reads and writes
    // whatever the permission bits say.
    bool dropRoot = false;
    // SIGALRM ends a child that blocks, so that a hang fails a test instead of stopping the run.
    unsigned timeoutSeconds = 10;
    // A full disk: files of at most this many bytes (0: no limit). SIGXFSZ is ignored, so a
    // write beyond the limit fails with EFBIG instead of ending the child.
    rlim_t fileSizeLimit = 0;
};

inline constexpr uid_t kNobody = 65534;

// Runs `body` in a forked child; its result is the outcome.
ChildOutcome runInChild(const std::function<bool()>& body, ChildOptions options = {});

// Runs the expectations of `body` in a child as runInChild does, with a time limit: the child's
// failed expectations print as usual and fail the running test through the outcome, as does a
// child that blocked. A child that could not drop root marks the test skipped.
void expectPassesInChild(const std::function<void()>& body, ChildOptions options = {});

// ---------------------------------------------------------------------------------------------
// A program run to its end.

struct ProgramRun {
    int status = -1;  // the exit status, or -1 when the program did not exit normally
    std::string out;
    std::string err;
};

// Runs `program` with `arguments` through the shell, `shellPrefix` first (environment
// settings, "ulimit -f 8;" and the like), and collects what it printed.
ProgramRun runProgram(const std::string& program, const std::vector<std::string>& arguments,
                      const std::string& shellPrefix = {});

}  // namespace pelorin::test
