// Slices of a whole tree grouped into series by their UID wherever the files lie, each kept as
// a compact record, and turned back into the headers that the writers take.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "job/series_job.h"
#include "sample/sample_series.h"
#include "series/series_catalogue.h"
#include "series/series_loading.h"
#include "tests/support/dicom_builder.h"
#include "tests/support/recording_host.h"
#include "tests/support/sample_expectations.h"
#include "tests/support/temp_dir.h"
#include "tests/support/tree_catalogue.h"

namespace pelorin {
namespace {

namespace fs = std::filesystem;

// Checks the catalogue from the walk of a tree through to converted bytes. The grouping tests
// write files into a temporary folder, catalogue them and compare keys, slice counts and folders
// with what was written. The record test parses one file, packs it into a record and rebuilds a
// header from that record, the series facts and the root folder. The last test converts catalogued
// series beside the same files loaded afresh. The sample slices in these tests start from the one
// small shape set here.
sample::SeriesOptions smallSlices() {
    sample::SeriesOptions options;
    options.positions = 6;
    options.rows = 5;
    options.columns = 3;
    options.gaps = {3};
    return options;
}

// Generic strings use forward slashes on every platform, as the planned folders do. The set drops
// order and repeats, so a plan with one entry per slice, such as a, a, b, compares equal to the
// folders a and b.
std::set<std::string> genericFolders(const std::vector<fs::path>& folders) {
    std::set<std::string> texts;
    for (const auto& folder : folders) {
        texts.insert(folder.generic_string());
    }
    return texts;
}

TEST(SeriesCatalogue, GroupsTheSlicesOfATreeByTheirSeriesWhereverTheyLie) {
    test::TempDir dir;
    const auto layout = sample::writeTree(dir / "tree", 8, smallSlices());
    test::CatalogueCounts counts;
    const SeriesCatalogue catalogue = test::catalogueTree(dir / "tree", &counts);

    ASSERT_EQ(catalogue.series().size(), layout.size());
    // The pointers refer into the catalogue, which is const here and outlives the map.
    std::map<std::string, const CataloguedSeries*> byUid;
    for (const auto& series : catalogue.series()) {
        byUid[series.key] = &series;
    }
    std::size_t slices = 0;
    for (const auto& planned : layout) {
        // A lambda called at once, so that the header can be parsed and still be const afterwards.
        // It returns a value, which rules out the ASSERT macros inside it: they need a function
        // returning void.
        const SliceHeader first = [&] {
            SliceHeader h(
                dir / "tree" / planned.sliceFolders.front() /
                (planned.namePrefix +
                 sample::fileName(planned.options, sample::seriesSlices(planned.options).front())));
            EXPECT_FALSE(h.parseDicomFileFailure().has_value());
            return h;
        }();
        // DICOM pads a UID of odd length with a NUL, while the catalogue's keys carry none.
        // "1.2.3\0" is cut to "1.2.3"; without a NUL, find gives npos and substr keeps the whole
        // text.
        const std::string uid =
            first.seriesInstanceUid.substr(0, first.seriesInstanceUid.find('\0'));
        // Must stop the test on a missing key: the lookup below would insert a null pointer and
        // then dereference it.
        ASSERT_EQ(byUid.count(uid), 1u) << uid;
        const CataloguedSeries& series = *byUid[uid];
        // The plan lists one folder per slice, repeats included, so its size is the number of
        // slices.
        EXPECT_EQ(series.slices.size(), planned.sliceFolders.size()) << uid;
        EXPECT_EQ(genericFolders(series.folders),
                  std::set<std::string>(planned.sliceFolders.begin(), planned.sliceFolders.end()))
            << uid;
        EXPECT_EQ(series.facts, seriesFactsOf(first)) << uid;
        slices += planned.sliceFolders.size();
    }
    EXPECT_EQ(catalogue.sliceCount(), slices);
    // Each split series lies in two folders, each mixed folder holds two series.
    EXPECT_EQ(std::count_if(catalogue.series().begin(), catalogue.series().end(),
                            [](const auto& s) { return s.folders.size() == 2; }),
              2);
    // The files of the tree that are not slices fall into two groups: hidden ones, which the walk
    // skips and counts by reason, and the rest, which are opened and found not to be slices.
    const auto otherFiles = sample::treeOtherFiles(layout);
    const auto hidden = static_cast<std::uint64_t>(
        std::count_if(otherFiles.begin(), otherFiles.end(),
                      [](const std::string& file) { return file.ends_with("/.DS_Store"); }));
    EXPECT_EQ(hidden, 3u);  // one per study
    EXPECT_EQ(counts.walk[TreeSkip::kHidden], hidden);
    EXPECT_EQ(counts.notSlices, otherFiles.size() - hidden);
    // Hidden files are not part of the walk's file count, so slices and non-slices alone must add
    // up to it.
    EXPECT_EQ(counts.walk.files, slices + counts.notSlices);
}

TEST(SeriesCatalogue, SlicesWithoutASeriesUidFormASeriesPerFolder) {
    test::TempDir dir;
    // Writes root/folder/IM<instance>, a minimal file with an instance number and pixel data. The
    // elements go in ascending tag order, as DICOM requires.
    const auto write = [&](const char* folder, int instance, const std::string& uid) {
        test::DicomBuilder b;
        b.preamble();
        // An empty uid leaves the element out altogether instead of writing it without a value.
        if (!uid.empty()) {
            b.explicitElement(0x0020, 0x000E, "UI", uid);
        }
        b.explicitElement(0x0020, 0x0013, "IS", std::to_string(instance))
            .explicitElement(0x7FE0, 0x0010, "OW", "px");
        fs::create_directories(dir / "root" / folder);
        b.writeTo(dir / "root" / folder / ("IM" + std::to_string(instance)));
    };
    write("a", 1, "");
    write("a", 2, "");
    write("b", 1, "");
    write("a", 3, "1.2.3");
    // The explicit length of 6 keeps the trailing NUL, which a plain C string would lose. The
    // padded UID must join the unpadded one from folder a.
    write("b", 4, std::string("1.2.3\0", 6));
    const SeriesCatalogue catalogue = test::catalogueTree(dir / "root");
    std::map<std::string, std::size_t> slicesByKey;
    for (const auto& series : catalogue.series()) {
        slicesByKey[series.key] = series.slices.size();
    }
    // Five files make three series: IM1 and IM2 of a share a key named after their folder, IM1 of
    // b gets its own, and IM3 of a joins IM4 of b under 1.2.3 across folders.
    EXPECT_EQ(slicesByKey, (std::map<std::string, std::size_t>{
                               {"1.2.3", 2}, {"no UID in a", 2}, {"no UID in b", 1}}));
}

TEST(SliceRecord, GivesBackTheHeaderAsFarAsItKeepsIt) {
    test::TempDir dir;
    sample::SeriesOptions options = smallSlices();
    options.sequences = true;
    options.seriesDescription = "Thorax";
    const auto paths = sample::writeSeries(dir / "study" / "series", options);
    SliceHeader parsed(paths[1]);
    ASSERT_FALSE(parsed.parseDicomFileFailure().has_value());

    // Relative to the root that is handed to sliceHeaderOf below; joining the two must give the
    // path of the file again.
    const fs::path relative = fs::path("study") / "series" / paths[1].filename();
    // The modification time is passed in by the caller, so any recognisable number will do to see
    // that it is kept.
    const SliceRecord record = sliceRecordOf(parsed, relative, 1234);
    EXPECT_EQ(record.relative(), relative);
    EXPECT_EQ(record.modifiedNanoseconds, 1234);
    // The record holds what belongs to the slice, the facts what the series shares, and the header
    // needs both. The result owns the header, so it must outlive the reference taken next.
    const auto made = sliceHeaderOf(record, seriesFactsOf(parsed), dir.path());
    const SliceHeader& h = *made;
    EXPECT_EQ(h.path, dir.path() / relative);
    EXPECT_EQ(h.pixelDataOffset, parsed.pixelDataOffset);
    EXPECT_EQ(h.pixelDataLength, parsed.pixelDataLength);
    EXPECT_EQ(h.fileSize, parsed.fileSize);
    EXPECT_EQ(h.storedPixelBytes(), parsed.storedPixelBytes());
    EXPECT_EQ(h.instanceNumber, parsed.instanceNumber);
    EXPECT_EQ(h.imagePosition, parsed.imagePosition);
    EXPECT_EQ(h.pixelSpacing, parsed.pixelSpacing);
    EXPECT_EQ(h.sliceThickness, parsed.sliceThickness);
    EXPECT_EQ(h.sliceLocation, parsed.sliceLocation);
    EXPECT_EQ(h.rescaleSlope, parsed.rescaleSlope);
    EXPECT_EQ(h.rescaleIntercept, parsed.rescaleIntercept);
    EXPECT_EQ(h.sliceBytes(), parsed.sliceBytes());
    EXPECT_EQ(h.bitsStored, parsed.bitsStored);
    EXPECT_EQ(h.highBit, parsed.highBit);
    EXPECT_EQ(h.pixelRepresentation, parsed.pixelRepresentation);
    EXPECT_EQ(h.samplesPerPixel, parsed.samplesPerPixel);
    EXPECT_EQ(h.seriesInstanceUid, parsed.seriesInstanceUid);
    EXPECT_EQ(h.seriesDescription, parsed.seriesDescription);
    EXPECT_EQ(h.photometricInterpretation, parsed.photometricInterpretation);
    EXPECT_EQ(h.modality, parsed.modality);
    EXPECT_EQ(h.seriesNumber, parsed.seriesNumber);
    EXPECT_EQ(h.imageKinds, parsed.imageKinds);
    // What the record does not keep is absent, not present with an empty value.
    SliceHeader kept = parsed;
    for (const int dropped :
         {presence::kPatientName, presence::kWindowCenter, presence::kWindowWidth,
          presence::kMediaStorageSopClassUid, presence::kImageType, presence::kSopClassUid}) {
        // The file must have the element in the first place, or clearing its flag would prove
        // nothing.
        EXPECT_TRUE(parsed.isPresent(dropped)) << dropped;
        kept.setPresent(dropped, false);
    }
    // Nor the acquisition facts, which a sidecar reads from the first slice's file again.
    for (int fact = presence::kManufacturer; fact <= presence::kFlipAngle; ++fact) {
        kept.setPresent(fact, false);
    }
    // Comparing the flags as a whole catches a flag that was lost as well as one that was set
    // without cause.
    EXPECT_EQ(h.presentFlags, kept.presentFlags);
}

TEST(SeriesCatalogue, ItsSeriesConvertToTheBytesOfTheSeriesReadFromItsFiles) {
    test::TempDir dir;
    const auto layout = sample::writeTree(dir / "tree", 5, smallSlices());
    const SeriesCatalogue catalogue = test::catalogueTree(dir / "tree");
    for (std::size_t i = 0; i < catalogue.series().size(); ++i) {
        DicomSeries fromRecords = test::cataloguedSeries(catalogue, i);
        DicomSeries fromFiles;
        fromFiles.filePaths = fromRecords.filePaths;
        loadSeries(fromFiles);
        // Both series are put in order by the same function, since the records and the file list
        // need not be in conversion order.
        orderSeries(fromRecords);
        orderSeries(fromFiles);
        for (const ConversionMode mode : {kMultiRaw, kSingleVolume, kFilledVolume, kRunVolumes}) {
            std::map<std::string, std::string> outputs[2];
            int index = 0;
            for (DicomSeries* series : {&fromRecords, &fromFiles}) {
                const fs::path out = dir / ("out" + std::to_string(index));
                // The folders out0 and out1 are used again for each mode and series, so earlier
                // outputs have to go first.
                fs::remove_all(out);
                fs::create_directories(out);
                test::RecordingSink progress;
                SeriesSettings settings;
                settings.mode = mode;
                settings.refuses = false;
                EXPECT_TRUE(
                    runSeriesJob(settings, *series, (out / "scan").native(), progress).isComplete);
                // The index that named the folder also picks the slot: 0 for the records, 1 for
                // the files. It moves on only here.
                outputs[index++] = test::writtenOutputs(out, "scan");
            }
            // Two empty maps would be equal, so a conversion that wrote nothing must fail on its
            // own.
            EXPECT_FALSE(outputs[0].empty());
            EXPECT_EQ(outputs[0], outputs[1]) << catalogue.series()[i].key << " mode " << mode;
        }
    }
}

}  // namespace
}  // namespace pelorin
