// pelorin-convert --batch over trees with what it cannot read (slice files without permission or
// gone since their folder was listed, folders it may not enter, a tree deeper than the longest
// path the system looks up): whatever is left out is named and the run says so by its status.
#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "batch/name_record.h"
#include "sample/sample_series.h"
#include "series/uid_hash.h"
#include "tests/cli/program_run.h"
#include "tests/cli/user_runs.h"
#include "tests/support/dicom_builder.h"
#include "tests/support/folder_snapshot.h"
#include "tests/support/sample_expectations.h"
#include "tests/support/temp_dir.h"

namespace pelorin {
namespace {

namespace fs = std::filesystem;
using test::kConvert;
using test::runProgram;

// A batch's outputs: no record, no claim, no manifest.
constexpr test::BatchFilesKept kConversions{.records = false, .manifests = false};

constexpr int kLeftOut = 3;

// The default output name of a series, worked out by hand.
std::string nameOf(const sample::SeriesOptions& options) {
    return options.studyDate + "_" + std::to_string(options.seriesNumber) + "_" + options.modality +
           "_" + uidHashText(sample::seriesUidOf(options));
}

// The manifest's line of the series of `options`.
std::string manifestLineOf(const fs::path& manifest, const sample::SeriesOptions& options) {
    const std::string uid = sample::seriesUidOf(options);
    const std::string text = test::readFile(manifest);
    const std::size_t at = text.find("{\"series_uid\":\"" + uid + "\"");
    return at == std::string::npos ? std::string() : text.substr(at, text.find('\n', at) - at);
}

// The tree line of a batch's standard output.
std::string treeLineOf(const std::string& out) {
    const std::size_t at = out.find("tree: ");
    return at == std::string::npos ? std::string() : out.substr(at, out.find('\n', at) - at);
}

using test::UserRuns;

// ---------------------------------------------------------------------------------------------
// Files and folders that cannot be read.

// The tree of the cases: series A (6 slices) in a/, series B (3 slices) in b/, and a folder of
// notes that holds no slice.
struct LostTree {
    fs::path root;
    sample::SeriesOptions a = test::smallSeries(11, 6);
    sample::SeriesOptions b = test::smallSeries(12, 3);
    std::vector<std::string> aFiles;  // below the root, in the order of their names

    // The first `count` files of A by name.
    std::vector<std::string> firstOfA(std::size_t count) const {
        return {aFiles.begin(), aFiles.begin() + static_cast<std::ptrdiff_t>(count)};
    }
};

void makeUnreadable(const fs::path& path) {
    fs::permissions(path, fs::perms::none);
}

struct LostCase {
    const char* name;
    bool needsUser;  // permission bits stop only an ordinary user
    std::vector<std::string> options;
    // Damages the tree; returns the environment the batch runs with.
    std::function<std::string(const LostTree& tree)> damage;
    // What the tree line says of the unreadable entries.
    std::function<std::string(const LostTree& tree)> treeLine;
    std::size_t slicesOfA;
    // A's warning in the manifest and on standard error; empty for none.
    std::function<std::string(const LostTree& tree)> manifestWarning;
    std::function<std::string(const LostTree& tree)> errorWarning;
    // The tree indexed first (by the same user), the batch reading the index.
    bool isIndexed = false;
};

std::string joinedPaths(const std::vector<std::string>& paths) {
    std::string text;
    for (const std::string& path : paths) {
        text += (text.empty() ? "" : ", ") + path;
    }
    return text;
}

const std::string kOneLeftOut = "; it is left out of the series";
const std::string kSomeLeftOut = "; they are left out of the series";

std::string oneUnreadable(const std::string& path) {
    return "1 file in the series' folder cannot be opened or read: " + path + kOneLeftOut;
}

const LostCase kLostCases[] = {
    {"UnreadableSlice",
     true,
     {},
     [](const LostTree& t) {
         makeUnreadable(t.root / t.aFiles[2]);
         return std::string();
     },
     [](const LostTree& t) { return "1 unreadable file (" + t.aFiles[2] + ")"; },
     5,
     [](const LostTree& t) { return oneUnreadable(t.aFiles[2]); },
     [](const LostTree& t) { return oneUnreadable(t.aFiles[2]); }},
    {"VanishedSlice",
     false,
     {},
     [](const LostTree& t) {
         // The converter's reading of the file removes it first; a sanitizer's runtime takes a
         // library preloaded before it.
         return "ASAN_OPTIONS=verify_asan_link_order=0 LD_PRELOAD=" +
                std::string(PELORIN_VANISHING_OPEN) +
                " VANISHING_FILE=" + fs::path(t.aFiles[0]).filename().string();
     },
     [](const LostTree& t) { return "1 unreadable file (" + t.aFiles[0] + ")"; },
     5,
     [](const LostTree& t) { return oneUnreadable(t.aFiles[0]); },
     [](const LostTree& t) { return oneUnreadable(t.aFiles[0]); }},
    // Four files: the manifest names as many as a warning names, --verbose all of them.
    {"UnreadableSlicesVerbose",
     true,
     {"--verbose"},
     [](const LostTree& t) {
         for (const std::string& file : t.firstOfA(4)) {
             makeUnreadable(t.root / file);
         }
         return std::string();
     },
     [](const LostTree& t) { return "4 unreadable files (" + joinedPaths(t.firstOfA(4)) + ")"; },
     2,
     [](const LostTree& t) {
         return "4 files in the series' folder cannot be opened or read: " +
                joinedPaths(t.firstOfA(3)) + " and 1 more" + kSomeLeftOut;
     },
     [](const LostTree& t) {
         return "4 files in the series' folder cannot be opened or read: " +
                joinedPaths(t.firstOfA(4)) + kSomeLeftOut;
     }},
    {"UnreadableFilesUnnamedWithoutVerbose",
     true,
     {},
     [](const LostTree& t) {
         for (const std::string& file : t.firstOfA(4)) {
             makeUnreadable(t.root / file);
         }
         return std::string();
     },
     [](const LostTree& t) {
         return "4 unreadable files (" + joinedPaths(t.firstOfA(3)) + " and 1 more)";
     },
     2,
     [](const LostTree& t) {
         return "4 files in the series' folder cannot be opened or read: " +
                joinedPaths(t.firstOfA(3)) + " and 1 more" + kSomeLeftOut;
     },
     [](const LostTree& t) {
         return "4 files in the series' folder cannot be opened or read: " +
                joinedPaths(t.firstOfA(3)) + " and 1 more" + kSomeLeftOut;
     }},
    {"UnreadableSliceFromAnIndex",
     true,
     {},
     [](const LostTree& t) {
         makeUnreadable(t.root / t.aFiles[5]);
         return std::string();
     },
     [](const LostTree& t) { return "1 unreadable file (" + t.aFiles[5] + ")"; },
     5,
     [](const LostTree& t) { return oneUnreadable(t.aFiles[5]); },
     [](const LostTree& t) { return oneUnreadable(t.aFiles[5]); },
     true},
    {"UnreadableFolder",
     true,
     {},
     [](const LostTree& t) {
         makeUnreadable(t.root / "b");
         return std::string();
     },
     [](const LostTree&) { return std::string("1 unreadable folder (b)"); },
     6,
     nullptr,
     nullptr},
    {"UnreadableFileOfNoSeries",
     true,
     {},
     [](const LostTree& t) {
         makeUnreadable(t.root / "notes" / "readme.txt");
         return std::string();
     },
     [](const LostTree&) { return std::string("1 unreadable file (notes/readme.txt)"); },
     6,
     nullptr,
     nullptr},
};

void PrintTo(const LostCase& c, std::ostream* out) {
    *out << c.name;
}

class LostEntries : public ::testing::TestWithParam<LostCase> {};

TEST_P(LostEntries, AreNamedAndTheRunSaysItLeftSomethingOut) {
    const LostCase& c = GetParam();
    test::TempDir dir;
    const UserRuns user(dir.path());
    if (c.needsUser && !user.isPossible()) {
        GTEST_SKIP() << "running as root and setpriv cannot change to user 65534, so permission "
                        "bits do not apply here";
    }
    LostTree tree;
    tree.root = dir / "tree";
    for (const fs::path& file : sample::writeSeries(tree.root / "a", tree.a)) {
        tree.aFiles.push_back("a/" + file.filename().string());
    }
    std::sort(tree.aFiles.begin(), tree.aFiles.end());
    sample::writeSeries(tree.root / "b", tree.b);
    fs::create_directory(tree.root / "notes");
    test::writeFile(tree.root / "notes" / "readme.txt", "no slice\n");
    fs::copy(tree.root, dir / "whole", fs::copy_options::recursive);
    const std::string environment = c.damage(tree);

    // A batch of `root` into `out`, from an index made just before where the case says so.
    const auto batch = [&](const fs::path& root, const fs::path& out,
                           const std::string& withEnvironment) {
        std::vector<std::string> arguments = {"--batch", "--mode", "volume"};
        if (c.isIndexed) {
            const std::string index = out.string() + ".index";
            const auto indexed = user.convert({"--index", index, root.string()}, c.needsUser);
            EXPECT_EQ(indexed.status, 0) << indexed.err;
            arguments.insert(arguments.end(), {"--index", index});
        }
        arguments.insert(arguments.end(), c.options.begin(), c.options.end());
        arguments.insert(arguments.end(), {root.string(), out.string()});
        return user.convert(arguments, c.needsUser, withEnvironment);
    };
    const auto run = batch(tree.root, dir / "out", environment);

    EXPECT_EQ(run.status, kLeftOut) << run.err;
    EXPECT_NE(treeLineOf(run.out).find(c.treeLine(tree)), std::string::npos) << run.out;
    const std::string line = manifestLineOf(dir / "out" / "pelorin-manifest.jsonl", tree.a);
    EXPECT_NE(line.find("\"slices\":" + std::to_string(c.slicesOfA) + ","), std::string::npos)
        << line;
    EXPECT_NE(line.find("\"status\":\"converted\""), std::string::npos) << line;
    // The lost files' warning, alone or after the warning of the gap that a slice lost inside
    // the series leaves in mode volume.
    const std::string lost = c.manifestWarning ? "\"" + c.manifestWarning(tree) + "\"" : "";
    const bool isAlone = line.find("\"warnings\":[" + lost + "]}") != std::string::npos;
    const bool isAfterAGap =
        line.find("\"warnings\":[\"1 gap (1 absent slice) lies before: ") != std::string::npos &&
        line.find("writes one volume per run\"" + (lost.empty() ? "" : "," + lost) + "]}") !=
            std::string::npos;
    EXPECT_TRUE(isAlone || isAfterAGap) << line;
    const std::string lead = "pelorin-convert: warning: " + nameOf(tree.a) + ": ";
    if (c.errorWarning) {
        EXPECT_NE(run.err.find(lead + c.errorWarning(tree) + "\n"), std::string::npos) << run.err;
    } else {
        EXPECT_EQ(run.err.find(lead), std::string::npos) << run.err;
    }
    // What could be read is converted all the same.
    EXPECT_TRUE(fs::exists(dir / "out" / (nameOf(tree.a) + ".vol")));

    // Once the tree is whole again, a run converts what a run of the whole tree converts.
    for (const auto& entry : fs::recursive_directory_iterator(dir / "whole")) {
        const fs::path damaged = tree.root / fs::relative(entry.path(), dir / "whole");
        if (!fs::exists(damaged)) {
            fs::copy(entry.path(), damaged);
        }
        fs::permissions(damaged, fs::status(entry.path()).permissions());
    }
    const auto again = batch(tree.root, dir / "out", {});
    EXPECT_EQ(again.status, 0) << again.err;
    EXPECT_NE(manifestLineOf(dir / "out" / "pelorin-manifest.jsonl", tree.a).find("\"slices\":6,"),
              std::string::npos);
    ASSERT_EQ(batch(dir / "whole", dir / "whole-out", {}).status, 0);
    EXPECT_EQ(test::batchOutputFiles(dir / "out", kConversions),
              test::batchOutputFiles(dir / "whole-out", kConversions));
}

INSTANTIATE_TEST_SUITE_P(Cases, LostEntries, ::testing::ValuesIn(kLostCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(LostSliceOfOneFolder, IsAWarningNamingIt) {
    test::TempDir dir;
    const UserRuns user(dir.path());
    if (!user.isPossible()) {
        GTEST_SKIP() << "running as root and setpriv cannot change to user 65534, so permission "
                        "bits do not apply here";
    }
    const auto files = sample::writeSeries(dir / "in", test::smallSeries(21, 4));
    makeUnreadable(files[1]);
    fs::create_directory(dir / "out");
    fs::permissions(dir / "out", fs::perms::all);
    const auto run = user.convert(
        {"--mode", "raw", (dir / "in").string(), (dir / "out" / "scan").string()}, true);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "pelorin-convert: warning: 1 file of the folder cannot be opened or read: " +
                           files[1].filename().string() + kOneLeftOut + "\n");
    EXPECT_TRUE(fs::exists(dir / "out" / "scan0003.raw"));
    EXPECT_FALSE(fs::exists(dir / "out" / "scan0004.raw"));
}

// ---------------------------------------------------------------------------------------------
// A tree deeper than the longest path the system looks up.

constexpr int kDeepLevels = 400;
const std::string kLevelName = "level-of-a-deep-tree";  // 400 of them: 8400 bytes of path

// Makes `levels` nested folders below `root`, each by its name within its parent, and returns
// the deepest held open.
int makeDeepFolders(const fs::path& root, int levels) {
    int at = ::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    for (int level = 0; level < levels && at >= 0; ++level) {
        const int next = ::mkdirat(at, kLevelName.c_str(), 0755) == 0
                             ? ::openat(at, kLevelName.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)
                             : -1;
        ::close(at);
        at = next;
    }
    return at;
}

// Removes the folder `name` of the folder `at` with all it holds, each by its name within its
// parent, as no path to the deepest may be looked up.
void removeDeep(int at, const char* name) {
    const int folder = ::openat(at, name, O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW);
    if (folder >= 0) {
        const int listing = ::dup(folder);
        if (DIR* entries = ::fdopendir(listing)) {
            std::vector<std::string> names;
            while (const dirent* entry = ::readdir(entries)) {
                const std::string entryName = entry->d_name;
                if (entryName != "." && entryName != "..") {
                    names.push_back(entryName);
                }
            }
            ::closedir(entries);
            for (const std::string& entryName : names) {
                if (::unlinkat(folder, entryName.c_str(), 0) != 0) {
                    removeDeep(folder, entryName.c_str());
                }
            }
        }
        ::close(folder);
    }
    ::unlinkat(at, name, AT_REMOVEDIR);
}

struct DeepCase {
    const char* name;
    // The runs that convert the tree at `root` into `out`, their index in `index`.
    std::vector<std::vector<std::string>> runs;
};

const DeepCase kDeepCases[] = {
    {"Walked", {{"--batch", "--mode", "volume", "ROOT", "OUT"}}},
    // Shards convert nothing ahead: the slices' pixel data is read again from their files.
    {"Shards",
     {{"--batch", "--shard", "0/2", "--mode", "volume", "ROOT", "OUT"},
      {"--batch", "--shard", "1/2", "--mode", "volume", "ROOT", "OUT"}}},
    {"Indexed",
     {{"--index", "INDEX", "ROOT"},
      {"--batch", "--index", "INDEX", "--mode", "raw", "ROOT", "OUT"}}},
};

void PrintTo(const DeepCase& c, std::ostream* out) {
    *out << c.name;
}

class DeepTree : public ::testing::TestWithParam<DeepCase> {
  protected:
    void TearDown() override {
        const int at = ::open(dir.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        removeDeep(at, "deep");
        ::close(at);
    }

    test::TempDir dir;
};

TEST_P(DeepTree, IsConvertedAsAShallowOne) {
    const sample::SeriesOptions series = test::smallSeries(31, 3);
    const auto shallow = sample::writeSeries(dir / "shallow", series);
    fs::create_directory(dir / "deep");
    const int deepest = makeDeepFolders(dir / "deep", kDeepLevels);
    ASSERT_GE(deepest, 0);
    for (const fs::path& file : shallow) {
        const std::string bytes = test::readFile(file);
        const int out = ::openat(deepest, file.filename().c_str(),
                                 O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        ASSERT_GE(out, 0);
        ASSERT_EQ(::write(out, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
        ::close(out);
    }
    ::close(deepest);

    const auto withPlaces = [&](std::vector<std::string> arguments, const fs::path& root,
                                const fs::path& out) {
        for (std::string& argument : arguments) {
            argument = argument == "ROOT"    ? root.string()
                       : argument == "OUT"   ? out.string()
                       : argument == "INDEX" ? (out.string() + ".index")
                                             : argument;
        }
        return arguments;
    };
    for (const auto& arguments : GetParam().runs) {
        const auto expected =
            runProgram(kConvert, withPlaces(arguments, dir / "shallow", dir / "expected"));
        ASSERT_EQ(expected.status, 0) << expected.err;
        const auto run = runProgram(kConvert, withPlaces(arguments, dir / "deep", dir / "out"));
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_NE(run.out.find(std::to_string(kDeepLevels + 1) + " folders, 3 slices in 1 series; "
                                                                 "left out: none"),
                  std::string::npos)
            << run.out;
    }
    const auto files = test::batchOutputFiles(dir / "out", kConversions);
    EXPECT_FALSE(files.empty());
    EXPECT_EQ(files, test::batchOutputFiles(dir / "expected", kConversions));
}

INSTANTIATE_TEST_SUITE_P(Cases, DeepTree, ::testing::ValuesIn(kDeepCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace pelorin
