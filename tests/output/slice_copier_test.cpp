// The two copiers side by side on hand-made slices, with blocks that take several chunks: the
// same volume bytes, the same .raw files and the same scanned parts, also when a slice fails in
// the middle of its block, and also when they write modality values of other widths.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include "output/output_failure.h"
#include "output/output_names.h"
#include "output/slice_copier.h"
#include "tests/support/dicom_builder.h"
#include "tests/support/hand_slice.h"
#include "tests/support/recording_host.h"
#include "tests/support/temp_dir.h"

namespace pelorin {
namespace {

namespace fs = std::filesystem;

using MakeCopier = std::unique_ptr<SliceCopier> (*)(std::uint64_t, std::uint64_t, std::uint64_t,
                                                    const ModalityRescale*);

struct Copiers {
    const char* name;
    MakeCopier make;
};
const Copiers kCopiers[] = {{"portable", makePortableCopier}, {"parallel", makeParallelCopier}};

struct ChunkCase {
    const char* name;
    std::uint64_t blockBytes;
    std::uint64_t chunkLimit;
    std::uint64_t sampleBytes;
    std::vector<std::string> pixels;  // what each slice's file holds after its header
    bool isRescaled = false;          // modality values, each slice of its own slope and intercept
};

void PrintTo(const ChunkCase& c, std::ostream* out) {
    *out << c.name;
}

DicomSeries seriesOf(const fs::path& dir, const std::vector<std::string>& pixels) {
    fs::create_directories(dir);
    DicomSeries series;
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        auto slice = test::handSlice(dir / ("slice" + std::to_string(i)), pixels[i], 1, 1, 1);
        slice->rescaleSlope = 0.5 + static_cast<double>(i) / 4;
        slice->rescaleIntercept = -100.0 * static_cast<double>(i);
        slice->setPresent(presence::kRescaleSlope, true);
        slice->setPresent(presence::kRescaleIntercept, true);
        series.slices.push_back(std::move(slice));
    }
    return series;
}

// What one copier made of the series: the volume, the .raw files, the parts scanned (in
// series order, as the parallel copier hands them over in any order), the progress told and the
// .raw files finished.
struct Copied {
    std::string volume;
    std::vector<std::string> raws;
    std::vector<std::tuple<std::size_t, std::uint64_t, std::string>> scanned;
    std::vector<std::string> calls;
    std::string failure;
};

Copied copyWith(const Copiers& copiers, const ChunkCase& c, const DicomSeries& series,
                const fs::path& out) {
    Copied copied;
    fs::create_directories(out);
    const ModalityRescale rescale(static_cast<std::uint32_t>(c.sampleBytes), 0, 0);
    auto copier =
        copiers.make(c.blockBytes, c.sampleBytes, c.chunkLimit, c.isRescaled ? &rescale : nullptr);
    test::RecordingSink progress;
    const auto failureOf = [](const auto& run) -> std::string {
        try {
            run();
        } catch (const SliceReadError& failure) {
            return "unreadable " + failure.file().filename().string();
        }
        return "";
    };
    {
        OutputFile volume(out / "scan.vol");
        volume.write("start", 5);
        copied.failure += failureOf([&] {
            copier->appendBlocks(series, 0, series.slices.size(), volume, progress,
                                 AdvanceTiming::BeforeEachSlice);
        });
    }
    copied.volume = test::readFile(out / "scan.vol");
    copied.failure +=
        "; " + failureOf([&] {
            copier->writeSliceFiles(
                series, [&](std::uint64_t n) { return out / ("scan" + rawSliceSuffix(n)); },
                progress,
                [&](std::size_t slice, const fs::path& file, std::uint64_t bytes) {
                    progress.calls.push_back("done " + std::to_string(slice) + " " +
                                             file.filename().string() + " " +
                                             std::to_string(bytes));
                });
        });
    for (std::uint64_t n = 1; fs::exists(out / ("scan" + rawSliceSuffix(n))); ++n) {
        copied.raws.push_back(test::readFile(out / ("scan" + rawSliceSuffix(n))));
    }
    std::mutex scanning;
    copied.failure +=
        "; " + failureOf([&] {
            copier->scanBlocks(
                series, 0, series.slices.size(),
                [&](std::size_t slice, std::uint64_t offset, const char* bytes, std::size_t count) {
                    const std::lock_guard lock(scanning);
                    copied.scanned.emplace_back(slice, offset, std::string(bytes, count));
                });
        });
    std::sort(copied.scanned.begin(), copied.scanned.end());
    copied.calls = progress.calls;
    return copied;
}

void expectSameCopies(const ChunkCase& c, const std::function<void(const DicomSeries&)>& damage) {
    test::TempDir dir;
    std::vector<Copied> copies;
    for (const Copiers& copiers : kCopiers) {
        const DicomSeries series = seriesOf(dir / copiers.name / "in", c.pixels);
        damage(series);
        copies.push_back(copyWith(copiers, c, series, dir / copiers.name / "out"));
    }
    EXPECT_EQ(copies[1].volume, copies[0].volume);
    EXPECT_EQ(copies[1].raws, copies[0].raws);
    // A scan that fails has no result, so what the parallel threads scanned past the failing
    // slice plays no part.
    auto& scanned = copies[1].scanned;
    if (copies[0].failure.find("unreadable") != std::string::npos && !copies[0].scanned.empty()) {
        const std::size_t failing = std::get<0>(copies[0].scanned.back());
        std::erase_if(scanned, [&](const auto& part) { return std::get<0>(part) > failing; });
    }
    EXPECT_EQ(scanned, copies[0].scanned);
    EXPECT_EQ(copies[1].calls, copies[0].calls);
    EXPECT_EQ(copies[1].failure, copies[0].failure);
}

const std::vector<std::string> kTwelveSlices = {
    "AAAAAAAAAA", "BBBBBBBBBB", "CCCC",       "DDDDDDDDDDDD", "EEEEEEEEEE", "FFFFFFFFFF",
    "GGGGGGGGGG", "",           "IIIIIIIIII", "JJJJJJJJJJ",   "KKKKKKKKKK", "LLLLLLLLLL"};

const ChunkCase kChunkCases[] = {
    {"BlocksOfOneChunk", 10, 64, 1, kTwelveSlices},
    {"BlocksOfThreeChunks", 10, 4, 1, kTwelveSlices},
    {"ChunksOfWholeSamples", 9, 4, 3, kTwelveSlices},
    {"EmptyBlocks", 0, 64, 1, kTwelveSlices},
    // Samples of one byte become two, of three bytes two: the written blocks are larger or
    // smaller than those read, in batches and in chunks alike.
    {"RescaledBlocksOfOneChunk", 10, 64, 1, kTwelveSlices, true},
    {"RescaledBlocksOfThreeChunks", 10, 4, 1, kTwelveSlices, true},
    {"RescaledThreeByteSamplesInChunks", 9, 4, 3, kTwelveSlices, true},
};

class SliceCopierTest : public ::testing::TestWithParam<ChunkCase> {};

TEST_P(SliceCopierTest, BothCopiersCopyAlike) {
    expectSameCopies(GetParam(), [](const DicomSeries&) {});
}

// The sixth slice loses all but six of its ten bytes: its first chunk (of four bytes) is still
// read and written where blocks take several chunks, and then it fails.
TEST_P(SliceCopierTest, BothCopiersStopAlikeInTheMiddleOfABlock) {
    expectSameCopies(GetParam(), [](const DicomSeries& series) {
        fs::resize_file(series.slices[5]->filePath(), series.slices[5]->pixelDataOffset + 6);
    });
}

TEST_P(SliceCopierTest, BothCopiersStopAlikeAtAMissingSlice) {
    expectSameCopies(GetParam(),
                     [](const DicomSeries& series) { fs::remove(series.slices[5]->filePath()); });
}

INSTANTIATE_TEST_SUITE_P(Cases, SliceCopierTest, ::testing::ValuesIn(kChunkCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A thread's own copy path holds for that thread only, and ends with its scope.
TEST(ThreadCopyPath, ChoosesForTheCallingThreadAlone) {
    const CopyPath processPath = copyPath();
    const CopyPath other =
        processPath == CopyPath::Parallel ? CopyPath::Portable : CopyPath::Parallel;
    {
        const ThreadCopyPath chosen(other);
        EXPECT_EQ(copyPath(), other);
        CopyPath seenElsewhere = other;
        std::thread([&] { seenElsewhere = copyPath(); }).join();
        EXPECT_EQ(seenElsewhere, processPath);
        {
            const ThreadCopyPath unchanged(std::nullopt);
            EXPECT_EQ(copyPath(), other);
        }
    }
    EXPECT_EQ(copyPath(), processPath);
}

// Both copiers count the samples written as stored whose bits above Bits Stored (12 of 16) a
// reader of whole samples takes for other values: in a volume, in .raw files, also for a slice
// kept in memory, and across small chunks; a rescale counts none.
TEST(SliceCopiers, CountTheSamplesWithBitsAboveBitsStoredAlike) {
    // 0x1FFF and 0x8000 hold bits above 12; 0x0FFF, 0 and 5 do not: 2 of each slice's 5 samples.
    const std::string pixels = test::samplesOf(2, {0x0FFF, 0x1FFF, 0, 0x8000, 5});
    for (const Copiers& copiers : kCopiers) {
        for (const std::uint64_t chunkLimit : {std::uint64_t{4}, std::uint64_t{1} << 20}) {
            for (const bool isKept : {false, true}) {
                test::TempDir dir;
                DicomSeries series;
                std::vector<std::string> keptBytes;
                keptBytes.reserve(3);  // the kept files' memory, which stays put
                for (int i = 0; i < 3; ++i) {
                    series.slices.push_back(
                        test::handSlice(dir / ("s" + std::to_string(i)), pixels, 1, 5, 2));
                    series.slices.back()->bitsStored = 12;
                    if (isKept) {
                        keptBytes.push_back(test::readFile(series.slices.back()->filePath()));
                        auto kept = std::make_shared<FileBytes>(keptBytes.back().data(),
                                                                keptBytes.back().size());
                        kept->setSize(keptBytes.back().size());
                        series.slices.back()->keptFile = std::move(kept);
                    }
                }
                const std::string what = std::string(copiers.name) + " chunks of " +
                                         std::to_string(chunkLimit) + (isKept ? ", kept" : "");
                auto copier = copiers.make(10, 2, chunkLimit, nullptr);
                {
                    OutputFile volume(dir / "scan.vol");
                    SilentProgress progress;
                    copier->appendBlocks(series, 0, 3, volume, progress,
                                         AdvanceTiming::BeforeEachSlice);
                    volume.close();
                }
                EXPECT_EQ(copier->samplesBeyondBitsStored(), 6u) << what;
                SilentProgress progress;
                copier->writeSliceFiles(
                    series, [&](std::uint64_t n) { return dir / ("r" + std::to_string(n)); },
                    progress, [](std::size_t, const fs::path&, std::uint64_t) {});
                EXPECT_EQ(copier->samplesBeyondBitsStored(), 12u) << what;
            }
        }
    }
}

#ifndef _WIN32
// A volume that takes its bytes in order only (here a pipe) is written in order by the parallel
// copier too.
TEST(ParallelCopier, WritesAPipeInOrder) {
    test::TempDir dir;
    const DicomSeries series = seriesOf(dir / "in", kTwelveSlices);
    const fs::path pipe = dir / "scan.vol";
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    std::string received;
    std::thread reader([&] { received = test::readFile(pipe); });
    {
        auto copier = makeParallelCopier(10, 1, SliceBlockReader::kDefaultChunkLimit);
        OutputFile volume(pipe);
        EXPECT_FALSE(volume.acceptsWritesAt());
        SilentProgress progress;
        copier->appendBlocks(series, 0, series.slices.size(), volume, progress,
                             AdvanceTiming::AfterEachSlice);
        volume.close();
    }
    reader.join();
    std::string expected;
    for (const auto& pixels : kTwelveSlices) {
        expected += (pixels + std::string(10, '\0')).substr(0, 10);
    }
    EXPECT_EQ(received, expected);
}
#endif

}  // namespace
}  // namespace pelorin
