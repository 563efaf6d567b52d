// Locks on one file taken twice, as two runs take them: shared beside shared, exclusive alone,
// and free again once the holder goes; the file is made, never emptied, never a link's target.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <ostream>
#include <string>

#include "platform/file_lock.h"
#include "platform/output_write_error.h"
#include "tests/support/dicom_builder.h"
#include "tests/support/temp_dir.h"

namespace pelorin {
namespace {

namespace fs = std::filesystem;

// isSecondHeld says whether the second lock is granted while the first is still held.
struct LockPair {
    const char* name;
    LockKind first;
    LockKind second;
    bool isSecondHeld;
};

void PrintTo(const LockPair& pair, std::ostream* out) {
    *out << pair.name;
}

class FileLocks : public ::testing::TestWithParam<LockPair> {};

TEST_P(FileLocks, ExcludeAsTheirKindsSayAndGoWithTheirHolder) {
    test::TempDir dir;
    const fs::path path = dir / "run.lock";
    // The file has text before any lock is taken, so that a take which emptied it would show at
    // the end.
    test::writeFile(path, "kept");
    std::optional<FileLock> first = FileLock::take(path, GetParam().first);
    ASSERT_TRUE(first);
    // Both locks are taken by this one process, so they have to exclude each other inside it too;
    // classic fcntl record locks, which belong to a process, would not. A lock granted here is a
    // temporary and is gone by the end of the statement.
    EXPECT_EQ(FileLock::take(path, GetParam().second).has_value(), GetParam().isSecondHeld);
    first.reset();
    // The same kind that may have been refused above is now granted, which shows that the holder's
    // end frees the lock.
    EXPECT_TRUE(FileLock::take(path, GetParam().second));
    EXPECT_EQ(test::readFile(path), "kept");
}

// The names become parts of test names, so they hold letters only, without spaces.
INSTANTIATE_TEST_SUITE_P(
    Pairs, FileLocks,
    ::testing::Values(
        LockPair{"SharedBesideShared", LockKind::kShared, LockKind::kShared, true},
        LockPair{"ExclusiveAfterShared", LockKind::kShared, LockKind::kExclusive, false},
        LockPair{"SharedAfterExclusive", LockKind::kExclusive, LockKind::kShared, false},
        LockPair{"ExclusiveAfterExclusive", LockKind::kExclusive, LockKind::kExclusive, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FileLock, MakesAMissingFileAndRefusesALinkOrAFolder) {
    test::TempDir dir;
    EXPECT_TRUE(FileLock::take(dir / "new.lock", LockKind::kExclusive));
    EXPECT_TRUE(fs::is_regular_file(dir / "new.lock"));
    fs::create_directory(dir / "folder.lock");
    // A path that cannot serve as a lock file throws, while a lock held by another gives an empty
    // result, so a caller can tell the two apart.
    EXPECT_THROW(FileLock::take(dir / "folder.lock", LockKind::kExclusive), OutputWriteError);

    test::writeFile(dir / "elsewhere", "not a lock");
    std::error_code error;
    // The error_code form keeps a system that refuses symbolic links from failing the test; it is
    // skipped after the checks above have run.
    fs::create_symlink(dir / "elsewhere", dir / "link.lock", error);
    if (error) {
        GTEST_SKIP() << "this system makes no symbolic link here: " << error.message();
    }
    EXPECT_THROW(FileLock::take(dir / "link.lock", LockKind::kExclusive), OutputWriteError);
    EXPECT_EQ(test::readFile(dir / "elsewhere"), "not a lock");
}

}  // namespace
}  // namespace pelorin
