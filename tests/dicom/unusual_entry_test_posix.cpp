// Folder entries that are not regular files, or that the reader may not read: each is rejected
// at once, without reading an endless device, blocking on a pipe or following a link loop.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include <sys/stat.h>

#include "dicom/element_failure.h"
#include "dicom/slice_header.h"
#include "tests/support/case_name.h"
#include "tests/support/child_process.h"
#include "tests/support/dicom_builder.h"
#include "tests/support/header_forms.h"
#include "tests/support/temp_dir.h"

namespace pelorin {
namespace {

using test::DicomBuilder;

namespace fs = std::filesystem;

void writeSlice(const fs::path& file) {
    DicomBuilder b;
    test::geometry(b.preamble(), 2, 2, 16).explicitElement(0x7FE0, 0x0010, "OW", "ABCDEFGH");
    b.writeTo(file);
}

::testing::AssertionResult finishesInTime(const std::function<bool()>& body) {
    switch (test::runInChild(body, {.timeoutSeconds = 5})) {
        case test::ChildOutcome::kPassed:
            return ::testing::AssertionSuccess();
        case test::ChildOutcome::kTimedOut:
            return ::testing::AssertionFailure() << "did not finish within 5 s (blocked)";
        default:
            return ::testing::AssertionFailure() << "wrong result";
    }
}

struct SpecialEntry {
    const char* name;
    // Makes the entry `file` inside `dir`.
    std::function<void(const fs::path& dir, const fs::path& file)> make;
    // Why it is no slice: no regular file, or a path that cannot even be examined.
    ReadFailureKind reason = ReadFailureKind::kNotRegularFile;
};

const SpecialEntry kSpecialEntries[] = {
    // Opening a pipe for reading waits for a writer that never comes.
    {"named pipe",
     [](const fs::path&, const fs::path& f) { ASSERT_EQ(mkfifo(f.c_str(), 0644), 0); }},
    {"link to a named pipe",
     [](const fs::path& d, const fs::path& f) {
         ASSERT_EQ(mkfifo((d / "pipe").c_str(), 0644), 0);
         fs::create_symlink(d / "pipe", f);
     }},
    // An endless file: a reader that trusts reads to end reads zeros for ever.
    {"link to /dev/zero",
     [](const fs::path&, const fs::path& f) { fs::create_symlink("/dev/zero", f); }},
    {"link to /dev/urandom",
     [](const fs::path&, const fs::path& f) { fs::create_symlink("/dev/urandom", f); }},
    {"link to a folder",
     [](const fs::path& d, const fs::path& f) {
         fs::create_directory(d / "sub");
         writeSlice(d / "sub" / "inside.dcm");
         fs::create_directory_symlink(d / "sub", f);
     }},
    {"link to its own folder",
     [](const fs::path& d, const fs::path& f) { fs::create_directory_symlink(d, f); }},
    {"link loop",
     [](const fs::path& d, const fs::path& f) {
         fs::create_symlink(d / "b", f);
         fs::create_symlink(f, d / "b");
     },
     ReadFailureKind::kCannotOpen},
    {"dangling link",
     [](const fs::path& d, const fs::path& f) { fs::create_symlink(d / "gone", f); },
     ReadFailureKind::kCannotOpen},
};

void PrintTo(const SpecialEntry& c, std::ostream* os) {
    *os << c.name;
}

class SpecialFolderEntry : public ::testing::TestWithParam<SpecialEntry> {};

TEST_P(SpecialFolderEntry, IsRejectedAtOnce) {
    test::TempDir dir;
    const fs::path entry = dir / "slice.dcm";
    GetParam().make(dir.path(), entry);
    EXPECT_TRUE(finishesInTime([&] { return !SliceHeader(entry).parseDicomFile(); }));
}

TEST_P(SpecialFolderEntry, SaysWhy) {
    test::TempDir dir;
    const fs::path entry = dir / "slice.dcm";
    GetParam().make(dir.path(), entry);
    EXPECT_TRUE(finishesInTime([&] {
        const auto failure = SliceHeader(entry).parseDicomFileFailure();
        return failure && *failure == ReadFailure{GetParam().reason};
    }));
}

TEST_P(SpecialFolderEntry, ReplacingALoadedSliceFailsItsPixelRead) {
    // The same entries put in place of a slice after it was loaded: the pixel read fails with
    // "Fileopen fault" instead of blocking or copying endless zeros into the volume.
    test::TempDir dir;
    const fs::path entry = dir / "slice.dcm";
    writeSlice(entry);
    SliceHeader header(entry);
    ASSERT_TRUE(header.parseDicomFile());
    fs::remove(entry);
    GetParam().make(dir.path(), entry);
    EXPECT_TRUE(finishesInTime([&] {
        std::string buffer(header.sliceBytes(), '#');
        try {
            header.readPixelData(buffer.data(), buffer.size());
        } catch (const ElementFailure& failure) {
            return std::string(failure.what()) == "Fileopen fault";
        }
        return false;
    }));
}

INSTANTIATE_TEST_SUITE_P(Kinds, SpecialFolderEntry, ::testing::ValuesIn(kSpecialEntries),
                         test::NamedAfterCase());

TEST(SpecialFolderEntry, LinkToASliceIsRead) {
    // Links to regular files stay readable: series are often assembled from links.
    test::TempDir dir;
    writeSlice(dir / "target.dcm");
    fs::create_symlink(dir / "target.dcm", dir / "slice.dcm");
    SliceHeader header(dir / "slice.dcm");
    EXPECT_TRUE(header.parseDicomFile());
    EXPECT_EQ(header.rows, 2);
}

TEST(UnreadableFile, IsRejectedAndReadingItsPixelsFails) {
    // Root reads a file of mode 000 all the same, so the reading runs as an unprivileged user.
    test::TempDir dir;
    writeSlice(dir / "open.dcm");
    writeSlice(dir / "closed.dcm");
    SliceHeader loaded(dir / "closed.dcm");
    ASSERT_TRUE(loaded.parseDicomFile());
    fs::permissions(dir / "closed.dcm", fs::perms::none);
    test::expectPassesInChild(
        [&] {
            std::string buffer(8, '#');
            bool pixelReadFailed = false;
            try {
                loaded.readPixelData(buffer.data(), buffer.size());
            } catch (const ElementFailure&) {
                pixelReadFailed = true;
            }
            // The readable slice beside it shows that the folder itself could be read.
            EXPECT_TRUE(SliceHeader(dir / "open.dcm").parseDicomFile() &&
                        !SliceHeader(dir / "closed.dcm").parseDicomFile() && pixelReadFailed &&
                        buffer == "########");
        },
        {.dropRoot = true});
}

}  // namespace
}  // namespace pelorin
