#pragma once

// POSIX only: include from *_posix.cpp tests.

#include <csignal>
#include <functional>

#include <grp.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace pelorin::test {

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
inline ChildOutcome runInChild(const std::function<bool()>& body, ChildOptions options = {}) {
    const pid_t child = fork();
    if (child < 0) {
        return ChildOutcome::kFailed;
    }
    if (child == 0) {
        if (options.dropRoot && geteuid() == 0) {
            if (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0) {
                _exit(3);
            }
        }
        if (options.fileSizeLimit > 0) {
            signal(SIGXFSZ, SIG_IGN);
            const rlimit limit{options.fileSizeLimit, options.fileSizeLimit};
            if (setrlimit(RLIMIT_FSIZE, &limit) != 0) {
                _exit(1);
            }
        }
        alarm(options.timeoutSeconds);
        _exit(body() ? 0 : 1);
    }
    int status = 0;
    if (waitpid(child, &status, 0) != child) {
        return ChildOutcome::kFailed;
    }
    if (WIFSIGNALED(status) && WTERMSIG(status) == SIGALRM) {
        return ChildOutcome::kTimedOut;
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) == 3) {
        return ChildOutcome::kCannotDropRoot;
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? ChildOutcome::kPassed
                                                         : ChildOutcome::kFailed;
}

}  // namespace pelorin::test
