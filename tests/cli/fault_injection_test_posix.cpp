// pelorin-convert when the world changes under it: a slice file deleted, truncated or replaced
// between loading and writing, an output folder or file it may not write, a folder full of
// entries that are not files. Each failure ends with exit status 1 and one message naming the
// file, keeps what was written before, and prints no success line.
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "sample/sample_series.h"
#include "tests/cli/program_run.h"
#include "tests/support/dicom_builder.h"
#include "tests/support/sample_expectations.h"
#include "tests/support/temp_dir.h"

namespace pelorin {
namespace {

namespace fs = std::filesystem;
using test::kConvert;
using test::runProgram;

// ---------------------------------------------------------------------------------------------
// Damage between loading and writing. The converter loads every slice before it writes, so the
// test holds it at an output that is a named pipe: opening the pipe for writing waits for this
// test to open it for reading, and a full pipe stops the writer until the test reads. While it
// waits, the test damages a slice that it has not read yet.

using Damage = std::function<void(const fs::path&)>;

const std::map<std::string, Damage> kDamages = {
    {"Deleted", [](const fs::path& f) { fs::remove(f); }},
    {"Truncated", [](const fs::path& f) { fs::resize_file(f, fs::file_size(f) - 7); }},
    {"ReplacedByFolder",
     [](const fs::path& f) {
         fs::remove(f);
         fs::create_directory(f);
     }},
    {"ReplacedByPipe",
     [](const fs::path& f) {
         fs::remove(f);
         ASSERT_EQ(mkfifo(f.c_str(), 0644), 0);
     }},
};

void ignoreAlarm(int) {}

// The converter started in the background, its output collected in files.
class BackgroundConverter {
  public:
    BackgroundConverter(const std::vector<std::string>& arguments, const fs::path& capture)
        : out_(capture / "out"),
          err_(capture / "err"),
          child_(withConvert(arguments), out_, err_) {}
    bool isRunning() const { return child_.isRunning(); }

    // The exit status (-1 when it did not exit normally).
    int wait() { return child_.wait().status; }
    std::string out() const { return test::readFile(out_); }
    std::string err() const { return test::readFile(err_); }

  private:
    static std::vector<std::string> withConvert(const std::vector<std::string>& arguments) {
        std::vector<std::string> argv = {kConvert};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        return argv;
    }

    fs::path out_;
    fs::path err_;
    test::ChildProcess child_;
};

// Opens a pipe for reading, which waits until the converter opens it for writing; gives up
// (returns -1) after 20 s, when the converter never got there.
int openWhenTheWriterDoes(const fs::path& pipe) {
    struct sigaction action {};
    action.sa_handler = ignoreAlarm;  // no SA_RESTART: the alarm interrupts open(2)
    struct sigaction previous {};
    sigaction(SIGALRM, &action, &previous);
    alarm(20);
    const int fd = ::open(pipe.c_str(), O_RDONLY);
    alarm(0);
    sigaction(SIGALRM, &previous, nullptr);
    return fd;
}

std::string drain(int fd) {
    std::string bytes;
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            break;
        }
        bytes.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(fd);
    return bytes;
}

class DamagedSlice : public ::testing::TestWithParam<std::string> {
  protected:
    void SetUp() override {
        options.positions = 5;
        fs::create_directory(dir / "out");
        fs::create_directory(dir / "capture");
    }
    std::string base() const { return (dir / "out" / "scan").string(); }

    test::TempDir dir;
    sample::SeriesOptions options;
};

TEST_P(DamagedSlice, InRawModeStopsAtItAndKeepsTheFilesBefore) {
    options.rows = 4;
    options.columns = 4;
    const auto slices = sample::writeSeries(dir / "in", options);
    const auto expected = test::expectedOutputs(options, 0, -1024);
    // 0002.raw and 0003.raw are pipes: the converter waits at each until this test opens it.
    ASSERT_EQ(mkfifo((base() + "0002.raw").c_str(), 0644), 0);
    ASSERT_EQ(mkfifo((base() + "0003.raw").c_str(), 0644), 0);
    BackgroundConverter converter({"--mode", "raw", (dir / "in").string(), base()},
                                  dir / "capture");
    ASSERT_TRUE(converter.isRunning());

    const int second = openWhenTheWriterDoes(base() + "0002.raw");
    ASSERT_GE(second, 0) << "the converter never opened 0002.raw: " << converter.err();
    EXPECT_EQ(drain(second), expected.at("0002.raw"));
    // The converter is now at most waiting at 0003.raw, whose slice it reads only once the pipe
    // is open: damage that slice first.
    kDamages.at(GetParam())(slices[2]);
    const int third = openWhenTheWriterDoes(base() + "0003.raw");
    ASSERT_GE(third, 0);
    EXPECT_EQ(drain(third), "");

    EXPECT_EQ(converter.wait(), 1);
    EXPECT_EQ(converter.err(),
              "pelorin-convert: cannot read slice file: " + slices[2].string() + "\n");
    EXPECT_EQ(converter.out(), "");
    EXPECT_EQ(test::readFile(base() + "0001.raw"), expected.at("0001.raw"));
    EXPECT_FALSE(fs::exists(base() + "0004.raw"));
}

TEST_P(DamagedSlice, InVolumeModeStopsAtItAndKeepsTheBlocksBefore) {
    // Blocks of 128 KiB, twice a pipe's 64 KiB: writing the first slice's block fills the pipe
    // and stops the converter before it reads the second slice.
    options.rows = 256;
    options.columns = 256;
    const auto slices = sample::writeSeries(dir / "in", options);
    const std::string volume = test::expectedOutputs(options, 1, -1024).at(".vol");
    const std::size_t block = volume.size() / slices.size();
    ASSERT_EQ(mkfifo((base() + ".vol").c_str(), 0644), 0);
    BackgroundConverter converter({"--mode", "volume", (dir / "in").string(), base()},
                                  dir / "capture");
    ASSERT_TRUE(converter.isRunning());

    const int vol = openWhenTheWriterDoes(base() + ".vol");
    ASSERT_GE(vol, 0) << "the converter never opened the .vol: " << converter.err();
    kDamages.at(GetParam())(slices[2]);
    const std::string written = drain(vol);

    EXPECT_EQ(converter.wait(), 1);
    EXPECT_EQ(converter.err(),
              "pelorin-convert: cannot read slice file: " + slices[2].string() + "\n");
    EXPECT_EQ(converter.out(), "");
    EXPECT_EQ(written, volume.substr(0, 2 * block)) << "the blocks of the first two slices";
    EXPECT_FALSE(fs::exists(base() + ".vif"));
}

INSTANTIATE_TEST_SUITE_P(Damages, DamagedSlice,
                         ::testing::Values("Deleted", "Truncated", "ReplacedByFolder",
                                           "ReplacedByPipe"),
                         [](const auto& info) { return info.param; });

// ---------------------------------------------------------------------------------------------
// Outputs that may not be written. Root writes whatever the permission bits say, so as root the
// converter runs as user 65534 (setpriv), from a copy that user may execute.

class Unprivileged : public ::testing::Test {
  protected:
    void SetUp() override {
        sample::SeriesOptions options;
        options.positions = 4;
        options.rows = options.columns = 4;
        expected = test::expectedOutputs(options, 0, -1024);
        sample::writeSeries(dir / "in", options);
        fs::create_directory(dir / "bin");
        fs::copy_file(kConvert, dir / "bin" / "pelorin-convert");
        fs::create_directory(dir / "out");
        if (geteuid() == 0) {
            prefix = {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"};
            if (runProgram(prefix[0], {prefix[1], prefix[2], prefix[3], "true"}).status != 0) {
                GTEST_SKIP() << "running as root and setpriv cannot change to user 65534, so "
                                "permission bits do not apply here";
            }
        }
    }
    test::ProgramRun convert() {
        std::vector<std::string> arguments(prefix.begin(), prefix.end());
        arguments.insert(arguments.end(), {(dir / "bin" / "pelorin-convert").string(), "--mode",
                                           "raw", (dir / "in").string(), base()});
        const std::string program = arguments.front();
        arguments.erase(arguments.begin());
        return runProgram(program, arguments);
    }
    std::string base() const { return (dir / "out" / "scan").string(); }

    test::TempDir dir;
    std::vector<std::string> prefix;
    std::map<std::string, std::string> expected;
};

TEST_F(Unprivileged, AReadOnlyOutputFolderIsReported) {
    fs::permissions(dir / "out", fs::perms::owner_read | fs::perms::owner_exec |
                                     fs::perms::group_read | fs::perms::group_exec |
                                     fs::perms::others_read | fs::perms::others_exec);
    const auto run = convert();
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "pelorin-convert: cannot write output file: " + base() +
                           "0001.raw (Permission denied)\n");
    EXPECT_EQ(run.out, "");
    EXPECT_TRUE(fs::is_empty(dir / "out"));
}

TEST_F(Unprivileged, AReadOnlyOutputFileStopsTheConversionThereAndIsNotTouched) {
    fs::permissions(dir / "out", fs::perms::all);
    test::writeFile(base() + "0003.raw", "kept");
    fs::permissions(base() + "0003.raw",
                    fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    const auto run = convert();
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "pelorin-convert: cannot write output file: " + base() +
                           "0003.raw (Permission denied)\n");
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(test::readFile(base() + "0001.raw"), expected.at("0001.raw"));
    EXPECT_EQ(test::readFile(base() + "0002.raw"), expected.at("0002.raw"));
    EXPECT_EQ(test::readFile(base() + "0003.raw"), "kept");
    EXPECT_FALSE(fs::exists(base() + "0004.raw"));
}

// ---------------------------------------------------------------------------------------------

TEST(HostileFolderInfo, ListsWhatLoadsAndSkipsTheRestWithoutBlocking) {
    test::TempDir dir;
    sample::SeriesOptions options;
    options.positions = 3;
    options.rows = options.columns = 4;
    sample::writeSeries(dir / "in", options);
    ASSERT_EQ(mkfifo((dir / "in" / "pipe.dcm").c_str(), 0644), 0);
    fs::create_symlink("/dev/zero", dir / "in" / "zero.dcm");
    fs::create_directory_symlink(dir / "in", dir / "in" / "self");
    fs::create_symlink(dir / "in" / "loop", dir / "in" / "loop");
    // timeout(1) ends a converter that blocks (status 124).
    const auto run = runProgram("timeout", {"20", kConvert, "--info", (dir / "in").string()});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("entries listed: 7\nslices loaded: 3\nentries skipped: 4\n"),
              std::string::npos)
        << run.out;
}

}  // namespace
}  // namespace pelorin
