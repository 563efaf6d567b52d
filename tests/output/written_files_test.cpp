// The list of written files gives back every file as it was added, whatever its folder, its
// name and the fields it shares with the files before it, and as it was changed since.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "output/written_files.h"

namespace pelorin {
namespace {

namespace fs = std::filesystem;

// Every field, doubles by their bits, so that a file given back with 0 for -0 is told apart.
void expectSame(const WrittenFile& got, const WrittenFile& want) {
    SCOPED_TRACE(want.path.string());
    EXPECT_EQ(got.path.native(), want.path.native());
    EXPECT_EQ(got.kind, want.kind);
    EXPECT_EQ(got.rows, want.rows);
    EXPECT_EQ(got.columns, want.columns);
    EXPECT_EQ(got.slices, want.slices);
    EXPECT_EQ(got.samples.bytesPerSample, want.samples.bytesPerSample);
    EXPECT_EQ(got.samples.isSigned, want.samples.isSigned);
    EXPECT_EQ(got.samples.samplesPerPixel, want.samples.samplesPerPixel);
    EXPECT_EQ(got.samples.planarConfiguration, want.samples.planarConfiguration);
    EXPECT_EQ(got.samples.isRgb, want.samples.isRgb);
    const auto bits = [](double v) { return std::bit_cast<std::uint64_t>(v); };
    EXPECT_EQ(bits(got.columnPitch), bits(want.columnPitch));
    EXPECT_EQ(bits(got.rowPitch), bits(want.rowPitch));
    EXPECT_EQ(bits(got.slicePitch), bits(want.slicePitch));
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(bits(got.placement.origin[k]), bits(want.placement.origin[k]));
        EXPECT_EQ(bits(got.placement.alongRow[k]), bits(want.placement.alongRow[k]));
        EXPECT_EQ(bits(got.placement.alongColumn[k]), bits(want.placement.alongColumn[k]));
        EXPECT_EQ(bits(got.placement.acrossSlices[k]), bits(want.placement.acrossSlices[k]));
    }
    EXPECT_EQ(bits(got.placement.sliceStep), bits(want.placement.sliceStep));
    EXPECT_EQ(got.placement.isPlaced, want.placement.isPlaced);
    EXPECT_EQ(got.describedRows, want.describedRows);
    EXPECT_EQ(got.describedColumns, want.describedColumns);
    EXPECT_EQ(got.run, want.run);
    EXPECT_EQ(got.bytes, want.bytes);
}

void expectList(const WrittenFiles& list, const std::vector<WrittenFile>& want) {
    ASSERT_EQ(list.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
        expectSame(list[i], want[i]);
        EXPECT_EQ(list.pathAt(i).native(), want[i].path.native());
        EXPECT_EQ(list.bytesAt(i), want[i].bytes);
    }
    std::size_t i = 0;
    for (const WrittenFile& file : list) {
        expectSame(file, want.at(i++));
    }
    EXPECT_EQ(i, want.size());
}

WrittenFile raw(const fs::path& path, std::uint64_t bytes, double pitch = 0.5) {
    WrittenFile file;
    file.path = path;
    file.kind = WrittenKind::RawSlice;
    file.rows = file.describedRows = 4;
    file.columns = file.describedColumns = 3;
    file.slices = 1;
    file.samples.bytesPerSample = 2;
    file.columnPitch = pitch;
    file.rowPitch = 0.25;
    file.bytes = bytes;
    return file;
}

// Files that share a folder and a description with the one before, and files that differ from
// it in one of them only.
std::vector<WrittenFile> mixedFiles() {
    std::vector<WrittenFile> files;
    for (int i = 0; i < 5; ++i) {
        files.push_back(raw(fs::path("out") / ("scan000" + std::to_string(i) + ".raw"), 24));
    }
    files.push_back(raw("scan.raw", 24));                           // no folder
    files.push_back(raw("/abs/out/scan0006.raw", 25));              // another folder
    files.push_back(raw("/abs/out/scan0007.raw", 24, -0.0));        // -0 pitch after 0.5
    files.push_back(raw("/abs/out/scan0008.raw", 24, 0.0));         // 0 after -0
    files.push_back(raw("/abs/out/scan0009.raw", 24, 0.0));         // as the one before
    files.push_back(raw("out/sub/" + std::string(70000, 'n'), 9));  // longer than a chunk
    files.push_back(raw("out/sub/after", 8));
    WrittenFile volume = raw("out/scan.vol", 240);
    volume.kind = WrittenKind::Volume;
    volume.slices = 10;
    volume.slicePitch = 1.5;
    volume.placement.origin = {1, -2, 3};
    volume.placement.sliceStep = -1.5;
    volume.run = 2;
    volume.describedRows = 7;
    files.push_back(volume);
    // The same volume but not placed, whose header gives spacings only.
    WrittenFile unplaced = volume;
    unplaced.path = "out/other.vol";
    unplaced.placement.isPlaced = false;
    files.push_back(unplaced);
    WrittenFile descriptor = volume;
    descriptor.path = "out/scan.vif";
    descriptor.kind = WrittenKind::Descriptor;
    descriptor.bytes = 80;
    files.push_back(descriptor);
    return files;
}

TEST(WrittenFiles, GiveBackEveryFileAsAdded) {
    const std::vector<WrittenFile> files = mixedFiles();
    WrittenFiles list;
    for (const WrittenFile& file : files) {
        list.push_back(file);
    }
    expectList(list, files);
    const WrittenFiles copied = list;
    expectList(copied, files);
    list.clear();
    EXPECT_TRUE(list.empty());
    list.push_back(files[3]);
    expectList(list, {files[3]});
}

TEST(WrittenFiles, KeepChangesMadeThroughAFileOrItsPath) {
    std::vector<WrittenFile> files = mixedFiles();
    WrittenFiles list;
    for (const WrittenFile& file : files) {
        list.push_back(file);
    }
    // A file changed in place, another moved, one changed and then moved.
    list[1].rowPitch = 0.75;
    files[1].rowPitch = 0.75;
    list.setPath(2, "elsewhere/scan0002.raw");
    files[2].path = "elsewhere/scan0002.raw";
    list[4].run = 3;
    list.setPath(4, "moved/scan0004.raw");
    files[4].run = 3;
    files[4].path = "moved/scan0004.raw";
    // A file added after the changes shares nothing it should not.
    list.push_back(files[0]);
    files.push_back(files[0]);
    expectList(list, files);
}

TEST(WrittenFiles, MadeFromACountOrAListOfFiles) {
    expectList(WrittenFiles(3), {WrittenFile{}, WrittenFile{}, WrittenFile{}});
    const std::vector<WrittenFile> files = mixedFiles();
    expectList(WrittenFiles{files[0], files[13], files[6]}, {files[0], files[13], files[6]});
}

}  // namespace
}  // namespace pelorin
