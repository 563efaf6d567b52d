// The walk of a folder tree: every regular file once, in name order, through links but never
// round a loop, with what it leaves out counted.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "platform/input_file.h"
#include "platform/tree_walk.h"
#include "tests/support/child_process.h"
#include "tests/support/dicom_builder.h"
#include "tests/support/temp_dir.h"

namespace pelorin {
namespace {

namespace fs = std::filesystem;

// Builds folder trees with links, pipes and locked folders, walks them and checks what was
// visited, what was left out and why, and the totals. Most tests go through walk, which hands
// walkTree one callback for files and one for skipped entries, gathers both in call order and adds
// the counts that walkTree returns. It also checks on each file that the full path, the relative
// path and the name length agree. The test of size and last write calls walkTree itself, as it
// must open each file from within the callback.
struct Walked {
    std::vector<std::string> files;                         // relative paths, in visit order
    std::vector<std::pair<std::string, TreeSkip>> skipped;  // paths relative to the root
    TreeWalkCounts counts;
};

Walked walk(const fs::path& root) {
    Walked walked;
    walked.counts = walkTree(
        root,
        [&](const TreeFile& file) {
            EXPECT_EQ(fs::path(file.path), root / fs::path(file.relative));
            EXPECT_EQ(fs::path(file.relative).filename().native().size(), file.nameLength);
            walked.files.push_back(file.relative);
        },
        [&](const fs::path& path, TreeSkip why) {
            // Worked out from the text of the paths alone, so a skipped link appears under its own
            // name and not under its target's.
            walked.skipped.emplace_back(path.lexically_relative(root).string(), why);
        });
    return walked;
}

TEST(TreeWalk, VisitsEveryFileInNameOrderThroughLinksButRoundNoLoop) {
    test::TempDir dir;
    const fs::path root = dir / "root";
    for (const char* folder : {"b/deep/er", "a", ".hidden-folder", "c"}) {
        fs::create_directories(root / folder);
    }
    // Names compare as text, not as numbers: "10" comes before "2", and both before "B". Folders
    // and files are sorted together, so b/deep is walked before b/x.dcm.
    for (const char* file : {"b/deep/er/z.dcm", "b/deep/y.dcm", "b/x.dcm", "a/2", "a/10", "a/B",
                             "a/.hidden", ".hidden-folder/f", "top"}) {
        test::writeFile(root / file, "x");
    }
    test::writeFile(dir / "outside-file", "x");
    fs::create_directories(dir / "outside");
    test::writeFile(dir / "outside" / "o.dcm", "x");
    // A relative target is resolved from the folder that holds the link: ".." in b/deep is b, and
    // "../../outside" in c lies beside the root.
    fs::create_directory_symlink("..", root / "b" / "deep" / "up");     // a loop back to b
    fs::create_directory_symlink("../b", root / "c" / "b-again");       // b, entered before
    fs::create_directory_symlink("../../outside", root / "c" / "out");  // entered once, here
    fs::create_directory_symlink("../../outside", root / "c" / "out2");
    // Unlike folders, files are not held to one visit: "top" is reported under its own name and
    // again as c/top-link.
    fs::create_symlink("../top", root / "c" / "top-link");  // a link to a file is a file
    fs::create_symlink("missing", root / "c" / "dangling");
    // Opening a pipe to read would block until a writer came, so the walk has to tell its kind
    // without opening it.
    ASSERT_EQ(::mkfifo((root / "c" / "pipe").c_str(), 0600), 0);

    const Walked walked = walk(root);
    EXPECT_EQ(walked.files,
              (std::vector<std::string>{"a/10", "a/2", "a/B", "b/deep/er/z.dcm", "b/deep/y.dcm",
                                        "b/x.dcm", "c/out/o.dcm", "c/top-link", "top"}));
    // Seven entries, the sum of the counts by reason below. A hidden folder is one skip, and the
    // file inside it is not counted at all.
    EXPECT_EQ(walked.skipped, (std::vector<std::pair<std::string, TreeSkip>>{
                                  {".hidden-folder", TreeSkip::kHidden},
                                  {"a/.hidden", TreeSkip::kHidden},
                                  {"b/deep/up", TreeSkip::kRepeatedFolder},
                                  {"c/b-again", TreeSkip::kRepeatedFolder},
                                  {"c/dangling", TreeSkip::kNotRegular},
                                  {"c/out2", TreeSkip::kRepeatedFolder},
                                  {"c/pipe", TreeSkip::kNotRegular},
                              }));
    EXPECT_EQ(walked.counts.files, 9u);
    EXPECT_EQ(walked.counts.folders, 7u);  // root, a, b, b/deep, b/deep/er, c, c/out
    EXPECT_EQ(walked.counts[TreeSkip::kHidden], 2u);
    EXPECT_EQ(walked.counts[TreeSkip::kRepeatedFolder], 3u);
    EXPECT_EQ(walked.counts[TreeSkip::kNotRegular], 2u);
    EXPECT_EQ(walked.counts[TreeSkip::kUnreadableFolder], 0u);
}

TEST(TreeWalk, AFileOpenedFromTheWalkTellsItsSizeAndLastWrite) {
    test::TempDir dir;
    test::writeFile(dir / "f", std::string(1234, 'x'));
    struct stat info {};
    ASSERT_EQ(::stat((dir / "f").c_str(), &info), 0);
    std::vector<std::pair<std::uint64_t, std::int64_t>> seen;
    // Without a second callback, skipped entries are still allowed, just not reported one by one.
    walkTree(dir.path(), [&](const TreeFile& file) {
        const InputFile input(file.path, KnownEntry::kRegularFile);
        seen.emplace_back(input.size(), input.modifiedNanoseconds());
    });
    // Widened to 64 bits before the multiplication: 2 seconds and 5 nanoseconds give 2000000005.
    const std::int64_t modified =
        std::int64_t{info.st_mtim.tv_sec} * 1000000000 + info.st_mtim.tv_nsec;
    EXPECT_EQ(seen, (std::vector<std::pair<std::uint64_t, std::int64_t>>{{1234, modified}}));
}

TEST(TreeWalk, ARootThatIsNoFolderIsOneUnreadableFolder) {
    test::TempDir dir;
    test::writeFile(dir / "file", "x");
    for (const fs::path& root : {dir / "missing", dir / "file"}) {
        const Walked walked = walk(root);
        EXPECT_TRUE(walked.files.empty());
        EXPECT_EQ(walked.counts[TreeSkip::kUnreadableFolder], 1u) << root;
        // A root that could not be listed counts as a skip and not as a folder walked.
        EXPECT_EQ(walked.counts.folders, 0u);
    }
}

TEST(TreeWalk, AFolderThatCannotBeListedIsCountedAndTheOthersGoOn) {
    test::TempDir dir;
    fs::create_directories(dir / "root" / "locked");
    fs::create_directories(dir / "root" / "open");
    test::writeFile(dir / "root" / "locked" / "hidden-by-rights.dcm", "x");
    test::writeFile(dir / "root" / "open" / "seen.dcm", "x");
    // Execute without read lets a user pass through the folder but not list its names, so the walk
    // finds "locked" and fails only on its contents.
    fs::permissions(dir / "root" / "locked", fs::perms::owner_exec);
    // As root every folder can be listed: the walk runs as an unprivileged user.
    test::ChildOptions options;
    options.dropRoot = true;
    // The unprivileged user must be able to reach and list the folders around the locked one, or
    // the walk would fail at the root. Adding keeps the rights already set.
    fs::permissions(dir.path(), fs::perms::all, fs::perm_options::add);
    fs::permissions(dir / "root", fs::perms::all, fs::perm_options::add);
    fs::permissions(dir / "root" / "open", fs::perms::all, fs::perm_options::add);
    test::expectPassesInChild(
        [&] {
            const Walked walked = walk(dir / "root");
            EXPECT_EQ(walked.files, std::vector<std::string>{"open/seen.dcm"});
            EXPECT_EQ(walked.skipped, (std::vector<std::pair<std::string, TreeSkip>>{
                                          {"locked", TreeSkip::kUnreadableFolder}}));
        },
        options);
}

}  // namespace
}  // namespace pelorin
