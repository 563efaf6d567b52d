// The output tree meets links planted below its folder, and paths that would climb out of it:
// nothing outside the folder is created, written, renamed or removed, and each refusal says why.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include "platform/claim_file.h"
#include "platform/output_tree.h"
#include "platform/process_id.h"
#include "platform/replace_file.h"
#include "tests/support/dicom_builder.h"
#include "tests/support/folder_snapshot.h"
#include "tests/support/temp_dir.h"

namespace pelorin {
namespace {

namespace fs = std::filesystem;

// An output folder "out" beside a folder "outside" that links below "out" lead to: L to the
// folder, F to a file in it, D to a file that is not there yet; "plain" is a file of the tree.
struct Ground {
    test::TempDir dir;
    // The members are initialised in the order they are declared, so dir has to stay above the two
    // paths made from it.
    fs::path out = dir / "out";
    fs::path outside = dir / "outside";
    Ground() {
        fs::create_directories(out);
        fs::create_directories(outside);
        test::writeFile(outside / "victim", "mine");
        fs::create_directory_symlink(outside, out / "L");
        fs::create_symlink(outside / "victim", out / "F");
        // A dangling link: a write that followed it would create outside/new, a file that no other
        // step makes.
        fs::create_symlink(outside / "new", out / "D");
        test::writeFile(out / "plain", "plain");
    }
};

void writeDraft(const OutputTree& tree, const std::string& path, const std::string& text) {
    // createNew gives nothing when the name is taken, so a draft's name must be free. The ASSERT
    // leaves only this helper; the calling test goes on.
    auto file = tree.createNew(path);
    ASSERT_TRUE(file);
    file->write(text.data(), text.size());
    file->close();
}

// Runs `act`, which must throw a refusal of `reason` naming `path` below the tree.
void expectRefusal(const std::function<void()>& act, const fs::path& path,
                   const std::string& reason) {
    try {
        act();
        ADD_FAILURE() << "not refused: " << path;
    } catch (const OutputTreeRefusal& refusal) {
        EXPECT_EQ(refusal.reason(), reason);
        EXPECT_EQ(refusal.file(), path);
        // The reason decides the opening of the message: a path refused for its form has one lead,
        // a link or a file met on the way has the other.
        const std::string lead = reason == "not a path below the output folder"
                                     ? "not a path below the output folder: "
                                     : "not a folder of the output folder: ";
        // The full text for the link L is "not a folder of the output folder: " then the path of
        // L, then " (a link)".
        EXPECT_EQ(std::string(refusal.what()), lead + path.string() + " (" + reason + ")");
    }
}

// Each act works on a Ground of its own, so it may replace or remove the links without disturbing
// another case.
struct LinkCase {
    const char* name;
    std::function<void(const OutputTree& tree, const Ground& ground)> act;
};

class OutputTreeLinks : public ::testing::TestWithParam<LinkCase> {};

TEST_P(OutputTreeLinks, LeadNowhereOutsideTheFolder) {
    Ground ground;
    // Taken once the links stand and before the tree exists, so whatever the tree does to the
    // outside folder counts as a change.
    const test::FolderSnapshot before = test::snapshotOf(ground.outside);
    const OutputTree tree(ground.out);
    GetParam().act(tree, ground);
    const test::FolderSnapshot after = test::snapshotOf(ground.outside);
    EXPECT_EQ(before, after) << test::snapshotChanges(before, after);
    // Asked by name as well, since this is where a write through the dangling link D would land.
    EXPECT_FALSE(fs::exists(ground.outside / "new"));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OutputTreeLinks,
    ::testing::Values(
        LinkCase{"FoldersAreNotMadeThroughAFolderLink",
                 [](const OutputTree& tree, const Ground& ground) {
                     // The refusal names the link itself, not the full path asked for: the walk
                     // stops at the first part that is not a real folder.
                     expectRefusal([&] { tree.makeFolders("L/made/deeper"); }, ground.out / "L",
                                   "a link");
                     // F leads to a file, yet the reason is "a link", not "not a folder": what a
                     // link leads to does not matter.
                     expectRefusal([&] { tree.makeFolders("F/made"); }, ground.out / "F", "a link");
                     expectRefusal([&] { tree.makeFolders("plain/made"); }, ground.out / "plain",
                                   "not a folder");
                     tree.makeFolders("real/deeper");
                     EXPECT_TRUE(fs::is_directory(ground.out / "real/deeper"));
                 }},
        LinkCase{"ANewFileIsNeverMadeThroughALink",
                 [](const OutputTree& tree, const Ground& ground) {
                     expectRefusal([&] { tree.createNew("L/victim"); }, ground.out / "L", "a link");
                     expectRefusal([&] { tree.createNew("L/new"); }, ground.out / "L", "a link");
                     // A final link has the name taken, wherever it leads.
                     EXPECT_FALSE(tree.createNew("F"));
                     // D leads to nothing, so a check that followed links would find the name
                     // free. The link itself takes the name.
                     EXPECT_FALSE(tree.createNew("D"));
                     EXPECT_FALSE(tree.createNew("plain"));
                     EXPECT_TRUE(fs::is_symlink(ground.out / "F"));
                     EXPECT_TRUE(fs::is_symlink(ground.out / "D"));
                 }},
        LinkCase{"ARenameReplacesAFinalLinkItself",
                 [](const OutputTree& tree, const Ground& ground) {
                     writeDraft(tree, "draft", "new");
                     // The refused rename has to leave the draft where it is, because the next
                     // rename uses it.
                     expectRefusal([&] { tree.replace("draft", "L/victim"); }, ground.out / "L",
                                   "a link");
                     tree.replace("draft", "F");
                     EXPECT_FALSE(fs::is_symlink(ground.out / "F"));
                     EXPECT_EQ(test::readFile(ground.out / "F"), "new");
                     // The rename moved the first draft away, so its name is free for createNew
                     // again.
                     writeDraft(tree, "draft", "newer");
                     tree.replace("draft", "D");
                     EXPECT_EQ(test::readFile(ground.out / "D"), "newer");
                 }},
        LinkCase{"RenamesOfManyReplaceFinalLinksThemselves",
                 [](const OutputTree& tree, const Ground& ground) {
                     tree.makeFolders("work");
                     writeDraft(tree, "work/F", "each");
                     writeDraft(tree, "work/D", "each");
                     // The folder renamed into is checked here, the folder renamed from in the
                     // next call, where following L would move the victim out of its folder.
                     expectRefusal([&] { tree.replaceEach("work", "L", {"F"}); }, ground.out / "L",
                                   "a link");
                     expectRefusal([&] { tree.replaceEach("L", "", {"victim"}); }, ground.out / "L",
                                   "a link");
                     // The names in the list are checked as well as the two folders; "../F" would
                     // climb out of the target. An empty target means the output folder itself.
                     expectRefusal([&] { tree.replaceEach("work", "", {"../F"}); },
                                   ground.out / "../F", "not a path below the output folder");
                     // Both drafts must still be in work after the three refusals, or this call
                     // would have nothing to move.
                     tree.replaceEach("work", "", {"F", "D"});
                     EXPECT_EQ(test::readFile(ground.out / "F"), "each");
                     EXPECT_EQ(test::readFile(ground.out / "D"), "each");
                     // The renames moved the files rather than copying them, so the working folder
                     // is left empty.
                     EXPECT_TRUE(tree.names("work").empty());
                 }},
        LinkCase{"ASecondNameIsNeverGivenThroughALink",
                 [](const OutputTree& tree, const Ground& ground) {
                     writeDraft(tree, "draft", "new");
                     // A taken final name is an ordinary result, told by the return value; a link
                     // on the way to the name is a refusal and throws.
                     EXPECT_EQ(tree.linkNew("draft", "F"), NewLink::kTaken);
                     EXPECT_EQ(tree.linkNew("draft", "D"), NewLink::kTaken);
                     expectRefusal([&] { tree.linkNew("draft", "L/new"); }, ground.out / "L",
                                   "a link");
                     // The draft still has its text after two taken names and a refusal, and the
                     // new name shows that text.
                     EXPECT_EQ(tree.linkNew("draft", "claimed"), NewLink::kLinked);
                     EXPECT_EQ(test::readFile(ground.out / "claimed"), "new");
                 }},
        LinkCase{"RemovalTakesTheLinkNeverWhatItLeadsTo",
                 [](const OutputTree& tree, const Ground& ground) {
                     expectRefusal([&] { tree.remove("L/victim"); }, ground.out / "L", "a link");
                     EXPECT_TRUE(tree.remove("F"));
                     // The first call removed the link and said so; now nothing has the name,
                     // which gives false and no exception.
                     EXPECT_FALSE(tree.remove("F"));
                     // removeAll does not throw where remove does: a path through a link is passed
                     // over in silence, and the snapshot in the test body shows the victim still
                     // there. It has to come before L itself is removed.
                     tree.removeAll("L/victim");
                     tree.removeAll("L");
                     // symlink_status looks at the link and not at its target, so even a link left
                     // dangling would count as still there.
                     EXPECT_FALSE(fs::exists(fs::symlink_status(ground.out / "L")));
                     // A working folder holding links to a folder and to a file.
                     tree.makeFolders("work/deeper");
                     // Links at two depths, one to a folder and one to a file: the removal has to
                     // unlink each and not descend into the outside folder.
                     fs::create_directory_symlink(ground.outside, ground.out / "work/in");
                     fs::create_symlink(ground.outside / "victim", ground.out / "work/deeper/f");
                     test::writeFile(ground.out / "work/deeper/own", "own");
                     tree.removeAll("work");
                     EXPECT_FALSE(fs::exists(fs::symlink_status(ground.out / "work")));
                 }},
        LinkCase{"StatusAndListingDoNotGoThroughALink",
                 [](const OutputTree& tree, const Ground&) {
                     EXPECT_FALSE(tree.status("F"));
                     // Here the link is on the way and not at the end; status answers with nothing
                     // where the calls that change files throw.
                     EXPECT_FALSE(tree.status("L/victim"));
                     EXPECT_FALSE(tree.status("L"));
                     // An ASSERT, because the next line dereferences the result.
                     ASSERT_TRUE(tree.status("plain"));
                     EXPECT_EQ(tree.status("plain")->size, 5u);
                     EXPECT_TRUE(tree.names("L").empty());
                     // The links are listed by name, though status gives nothing for them. A
                     // folder is listed in no fixed order, hence the sort.
                     std::vector<std::string> names = tree.names("");
                     std::sort(names.begin(), names.end());
                     EXPECT_EQ(names, (std::vector<std::string>{"D", "F", "L", "plain"}));
                 }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(OutputTree, RefusesEveryPathThatIsNotBelowTheFolder) {
    Ground ground;
    // The snapshot covers the folder above both, so a change inside the output folder is caught as
    // well as one outside it.
    const test::FolderSnapshot before = test::snapshotOf(ground.dir.path());
    const OutputTree tree(ground.out);
    const std::string absolute = (ground.outside / "victim").string();
    // "real/../plain" would come back to a file of the tree if it were tidied up first; it is
    // refused for the form it is written in. Empty parts, as in "a//b" and "a/", are refused too.
    for (const std::string& path :
         {std::string(), absolute, std::string(".."), std::string("../outside/victim"),
          std::string("real/../plain"), std::string("."), std::string("./plain"),
          std::string("a//b"), std::string("a/")}) {
        SCOPED_TRACE(path);
        // Joining an absolute path replaces the left side, so for that case the path shown is the
        // outside file itself.
        const fs::path shown = ground.out / path;
        const std::string reason = "not a path below the output folder";
        expectRefusal([&] { tree.makeFolders(path); }, shown, reason);
        expectRefusal([&] { tree.createNew(path); }, shown, reason);
        // The source is a real file, so the refusal can only be about the target; the snapshot
        // shows that plain has not moved.
        expectRefusal([&] { tree.replace("plain", path); }, shown, reason);
        expectRefusal([&] { tree.remove(path); }, shown, reason);
        // These two do not throw for a bad path. If the empty path were taken as the folder
        // itself, removeAll would clear the whole output, which the snapshot would show.
        tree.removeAll(path);
        EXPECT_FALSE(tree.status(path));
    }
    const test::FolderSnapshot after = test::snapshotOf(ground.dir.path());
    EXPECT_EQ(before, after) << test::snapshotChanges(before, after);
}

TEST(OutputTree, TheFolderItselfIsMadeAndALinkThereIsTheUsersChoice) {
    test::TempDir dir;
    fs::create_directory(dir / "real");
    // The link is the tree's own folder, not something below it, so it is followed and the file
    // lands in "real".
    fs::create_directory_symlink(dir / "real", dir / "chosen");
    const OutputTree tree(dir / "chosen");
    writeDraft(tree, "file", "text");
    EXPECT_EQ(test::readFile(dir / "real/file"), "text");
    // The missing parents a and a/b are made along with the last folder.
    const OutputTree made(dir / "a/b/c");
    EXPECT_TRUE(fs::is_directory(dir / "a/b/c"));
}

// A file written whole through a draft: a link left at the draft's name is replaced, never
// written through, and a writer that fails half way leaves neither a draft nor a changed file.
TEST(ReplaceFileWith, WritesNoDraftThroughALinkAndLeavesNoneBehind) {
    Ground ground;
    const test::FolderSnapshot before = test::snapshotOf(ground.outside);
    const OutputTree tree(ground.out);
    tree.makeFolders("drafts");
    // A link waits at the very name the draft will use; written through, it would put "whole" into
    // the victim.
    fs::create_symlink(ground.outside / "victim", ground.out / "drafts/plain.draft");
    replaceFileWith(tree, "plain", "drafts/plain.draft",
                    [](OutputFile& out) { out.write("whole", 5); });
    EXPECT_EQ(test::readFile(ground.out / "plain"), "whole");
    EXPECT_THROW(replaceFileWith(tree, "plain", "drafts/plain.draft",
                                 [](OutputFile& out) {
                                     // Some bytes are already in the draft when the writer throws,
                                     // so there is a partial file to clean up, and the error has
                                     // to reach the caller unchanged.
                                     out.write("half", 4);
                                     throw OutputWriteError(out.path(), "No space left on device");
                                 }),
                 OutputWriteError);
    // The text of the first call is still there: the target changes only by a finished draft
    // taking its name.
    EXPECT_EQ(test::readFile(ground.out / "plain"), "whole");
    EXPECT_TRUE(tree.names("drafts").empty());
    const test::FolderSnapshot after = test::snapshotOf(ground.outside);
    EXPECT_EQ(before, after) << test::snapshotChanges(before, after);
}

TEST(ClaimDrafts, ThoseOfProcessesThatEndedGoAndTheOthersStay) {
    test::TempDir dir;
    // A child that ends at once gives a process number that did exist and no longer runs. It
    // leaves by _exit, so it does not run the test program's exit handlers or flush its copied
    // output buffers.
    const pid_t child = ::fork();
    if (child == 0) {
        ::_exit(0);
    }
    ASSERT_GT(child, 0);
    ::waitpid(child, nullptr, 0);
    // By now the child has been waited for; until then it would linger as a zombie whose number
    // still counts as in use.
    const OutputTree tree(dir.path());
    tree.makeFolders("drafts");
    // A claim draft's name carries its writer's process number between ".claim-" and the last
    // dash; that number decides whether the draft is stale.
    const std::string ended = "name.txt.claim-" + std::to_string(child) + "-3";
    const std::string running = "name.txt.claim-" + std::to_string(thisProcessId()) + "-4";
    // The last two carry no process number, one having "x" in its place and one no claim part, so
    // they are not taken for drafts of an ended process.
    for (const std::string& name :
         {ended, running, std::string("name.claim-x-1"), std::string("name.txt")}) {
        test::writeFile(dir / "drafts" / name, "draft");
    }
    removeStaleClaimDrafts(tree, "drafts");
    std::vector<std::string> left = tree.names("drafts");
    std::sort(left.begin(), left.end());
    // This order holds for whatever number this process has: 'c' sorts before 't', and "name.txt"
    // before the longer name that begins with it.
    EXPECT_EQ(left, (std::vector<std::string>{"name.claim-x-1", "name.txt", running}));
}

}  // namespace
}  // namespace pelorin
