/*
 * Starts children by fork or by spawn and turns the way they end into values a test can check.
 * Both constructors leave the child's pid in pid_, which stays positive until wait() or the
 * destructor takes it, so a child is reaped at most once. runInChild packs the result of a forked
 * body into an exit status, and expectPassesInChild reports that outcome to the running test.
 * runProgram takes the spawned route, through a shell and two capture files.
 */
#include "tests/support/child_process.h"

#include <gtest/gtest.h>

#include <csignal>

#include <fcntl.h>
#include <grp.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/support/dicom_builder.h"
#include "tests/support/temp_dir.h"

extern char** environ;

namespace pelorin::test {

namespace {

// Within single quotes the shell takes every character literally but the quote itself, so a quote
// closes the string, adds an escaped one and reopens: it's becomes 'it'\''s'. Empty text gives '',
// which still counts as an argument.
std::string shellQuoted(const std::string& text) {
    std::string out = "'";
    for (char c : text) {
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return out + "'";
}

}  // namespace

ChildProcess::ChildProcess(const std::function<int()>& body) {
    start(body);
}

ChildProcess::ChildProcess(const std::vector<std::string>& argv, const std::filesystem::path& out,
                           const std::filesystem::path& err) {
    // Spawned rather than forked: the program's peak resident size is then its own, not that of
    // a copy of the test.
    std::vector<std::string> arguments = argv;
    // These point into `arguments`, so that copy must stay alive and unchanged until the spawn
    // call returns.
    std::vector<char*> pointers;
    for (auto& argument : arguments) {
        pointers.push_back(argument.data());
    }
    pointers.push_back(nullptr);
    constexpr int kWritten = O_WRONLY | O_CREAT | O_TRUNC;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), kWritten, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), kWritten, 0644);
    pid_t child = -1;
    // The result is an error number, not -1, so only 0 means a child exists.
    if (posix_spawnp(&child, pointers[0], &actions, nullptr, pointers.data(), environ) == 0) {
        pid_ = child;
    }
    posix_spawn_file_actions_destroy(&actions);
}

void ChildProcess::start(const std::function<int()>& body) {
    const pid_t child = ::fork();
    if (child == 0) {
        ::_exit(body());
    }
    pid_ = child < 0 ? -1 : child;
}

ChildProcess::~ChildProcess() {
    if (pid_ > 0) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
}

ChildExit ChildProcess::wait() {
    ChildExit end;
    if (pid_ <= 0) {
        return end;
    }
    int status = 0;
    rusage usage{};
    const pid_t waited = ::wait4(pid_, &status, 0, &usage);
    // Once reaped, the pid may go to another process; clearing it keeps the destructor from
    // killing a stranger.
    pid_ = -1;
    if (waited <= 0) {
        return end;
    }
    // Exit 3 gives status 3 and signal 0; death by SIGKILL gives status -1 and signal 9.
    end.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    end.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    end.peakKiB = usage.ru_maxrss;  // KiB on Linux
    return end;
}

ChildOutcome runInChild(const std::function<bool()>& body, ChildOptions options) {
    // Kept apart from 0 and 1, which the child returns for passed and failed.
    constexpr int kCannotDropRoot = 3;
    ChildProcess child([&] {
        if (options.dropRoot && ::geteuid() == 0) {
            // The user id goes last: changing the groups needs the root rights that setuid gives
            // up.
            if (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) {
                return kCannotDropRoot;
            }
        }
        if (options.fileSizeLimit > 0) {
            std::signal(SIGXFSZ, SIG_IGN);
            const rlimit limit{options.fileSizeLimit, options.fileSizeLimit};
            if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) {
                return 1;
            }
        }
        ::alarm(options.timeoutSeconds);
        return body() ? 0 : 1;
    });
    const ChildExit end = child.wait();
    // Checked first, because a child ended by a signal has status -1 and would count as failed
    // below.
    if (end.signal == SIGALRM) {
        return ChildOutcome::kTimedOut;
    }
    if (end.status == kCannotDropRoot) {
        return ChildOutcome::kCannotDropRoot;
    }
    return end.status == 0 ? ChildOutcome::kPassed : ChildOutcome::kFailed;
}

void expectPassesInChild(const std::function<void()>& body, ChildOptions options) {
    const ChildOutcome outcome = runInChild(
        [&] {
            // Failures are recorded in the child's own copy of the test state, so only the exit
            // status carries them to the parent.
            body();
            return !::testing::Test::HasFailure();
        },
        options);
    if (outcome == ChildOutcome::kCannotDropRoot) {
        // GTEST_SKIP returns from this function, so the expectations below do not report the same
        // outcome as a failure.
        GTEST_SKIP() << "running as root and cannot change to user 65534, so permission bits "
                        "do not apply here";
    }
    EXPECT_NE(outcome, ChildOutcome::kTimedOut) << "the child blocked";
    EXPECT_EQ(outcome, ChildOutcome::kPassed);
}

ProgramRun runProgram(const std::string& program, const std::vector<std::string>& arguments,
                      const std::string& shellPrefix) {
    TempDir capture;
    // With exec the program replaces the shell, so its end is the child's end: death by a signal
    // shows as status -1, not as a shell's 128 + n. The prefix stays unquoted for the shell to
    // interpret.
    std::string command = shellPrefix + " exec " + shellQuoted(program);
    for (const auto& argument : arguments) {
        command += " " + shellQuoted(argument);
    }
    ChildProcess shell({"/bin/sh", "-c", command}, capture / "out", capture / "err");
    ProgramRun run;
    // The output files are complete only once the program has ended, so this comes before reading
    // them.
    run.status = shell.wait().status;
    run.out = readFile(capture / "out");
    run.err = readFile(capture / "err");
    return run;
}

}  // namespace pelorin::test
