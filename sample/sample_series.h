#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace pelorin::sample {

// A synthetic CT-like series written as real DICOM files: preamble, "DICM", a file meta group in
// explicit VR, then the data set in explicit or implicit VR little-endian, one slice per file.
// Pixel values follow a pattern from the seed, so a test can predict every byte.
struct SeriesOptions {
    std::uint32_t positions = 20;  // slice positions of the series, left-out ones included
    std::uint16_t rows = 64;
    std::uint16_t columns = 64;
    std::uint16_t bitsAllocated = 16;
    std::uint16_t bitsStored = 16;
    std::uint16_t pixelRepresentation = 1;  // 1 signed, 0 unsigned
    std::uint16_t samplesPerPixel = 1;      // 3: RGB samples, with their Planar Configuration
    std::uint16_t planarConfiguration = 0;  // only written for more than one sample per pixel
    std::uint16_t windows = 3;              // values of Window Center and Width; 0 leaves them out
    bool implicitVr = false;
    bool sequences = false;     // undefined-length sequences, one holding an icon image
    bool encapsulated = false;  // Pixel Data as undefined-length fragments
    bool shuffledNames = true;
    std::vector<std::int32_t> gaps;  // instance numbers left out of the series
    // Pairs of instance numbers whose positions are exchanged, so that the Instance Number order
    // disagrees with the positions.
    std::vector<std::pair<std::int32_t, std::int32_t>> swappedInstances;
    std::int32_t firstInstance = 1;
    double thickness = 1.25;
    std::optional<double> zStep;  // fall of z per instance; the thickness when not given
    double firstZ = 0.0;
    // Image Orientation (Patient): row, then column direction cosines; 1\0\0\0\1\0 when not
    // given. The positions lie along the slice normal (their cross product, normalised): z,
    // as firstZ and zStep name it, is the position along it.
    std::optional<std::array<double, 6>> orientation;
    // Each Image Position value and the Slice Location are off by up to this much, from the seed,
    // as positions that a scanner rounds to a few digits are.
    double positionJitter = 0.0;
    bool sliceLocation = true;  // write Slice Location
    bool placed = true;         // write Image Position and Image Orientation
    // A gantry tilt: slice k is shifted along the column direction by k zStep tan(tilt), so the
    // positions lean from the normal by this angle.
    double tiltDegrees = 0.0;
    std::array<double, 2> pixelSpacing{0.5, 0.5};
    std::optional<std::int64_t> low;   // smallest sample; from the bits when not given
    std::optional<std::int64_t> high;  // largest sample
    double rescaleSlope = 1.0;         // of every slice: stored sample x slope + intercept
    double rescaleIntercept = 0.0;
    std::uint64_t seed = 1;
    std::string seriesUid;  // made from the seed when empty
    std::int32_t seriesNumber = 1;
    std::string modality = "CT";
    std::string seriesDescription;  // written only when not empty
    std::string studyUid;           // made from the seed when empty
    std::string patientId;          // "SAMPLE-" and the seed when empty
    std::string studyDate = "20240102";
    std::string imageType = "ORIGINAL\\PRIMARY\\AXIAL";  // Image Type (0008,0008)
    std::string sopClassUid;  // of every slice, in the meta group too; CT Image Storage when empty
};

// One file of the series. `ordinal` picks the file's pixel pattern, name and jitter, and is the
// slice's place in the series (the tilt shifts slice `ordinal` by ordinal steps); z is its
// position along the slice normal.
struct SliceSpec {
    std::int32_t instanceNumber = 1;
    double z = 0.0;
    std::uint32_t ordinal = 0;
};

// The Series Instance UID, the Study Instance UID and the Patient ID the files hold: those of
// the options, or made from the seed where they are empty.
std::string seriesUidOf(const SeriesOptions& options);
std::string studyUidOf(const SeriesOptions& options);
std::string patientIdOf(const SeriesOptions& options);

// Empty when the options make a series; otherwise what is wrong with them.
std::string validate(const SeriesOptions& options);

std::int64_t lowSample(const SeriesOptions& options);
std::int64_t highSample(const SeriesOptions& options);
double zStepOf(const SeriesOptions& options);

// The slices of the series in Instance Number order, left-out ones skipped.
std::vector<SliceSpec> seriesSlices(const SeriesOptions& options);

// The Image Orientation (Patient) the files hold.
std::array<double, 6> orientationOf(const SeriesOptions& options);

// The Image Position (Patient) and the Slice Location the slice's file holds, each as its decimal
// text reads back.
std::array<double, 3> writtenImagePosition(const SeriesOptions& options, const SliceSpec& slice);
double writtenSliceLocation(const SeriesOptions& options, const SliceSpec& slice);

// rows x columns x samples per pixel samples of bitsAllocated / 8 bytes each, little-endian.
// Sample 0 is always the lowest value and the middle sample the highest.
std::string pixelBytes(const SeriesOptions& options, const SliceSpec& slice);

// The whole DICOM file of one slice.
std::string sliceFile(const SeriesOptions& options, const SliceSpec& slice);

// The slice's file name: numbered in a shuffled order unless shuffledNames is off.
std::string fileName(const SeriesOptions& options, const SliceSpec& slice);

// Writes the series into `folder` (created when missing). Returns the paths in Instance
// Number order. Throws std::runtime_error when a file cannot be written.
std::vector<std::filesystem::path> writeSeries(const std::filesystem::path& folder,
                                               const SeriesOptions& options);

// Writes one slice file as it would stand in a series.
std::filesystem::path writeSlice(const std::filesystem::path& folder, const SeriesOptions& options,
                                 const SliceSpec& slice);

// A tree of many series, as an archive holds them: patients, their studies and the series'
// folders nested below the root, some series split over two folders, some folders holding two
// series, and files that are no slices between them. Each series has options of its own, made
// from the base options (the size and form of its slices) and its place in the tree.
struct TreeSeries {
    SeriesOptions options;
    // The folder of each slice (in seriesSlices order), below the root, with "/" between names.
    std::vector<std::string> sliceFolders;
    std::string namePrefix;  // put before each file name, where the folder holds two series
};

// The plan of a tree of `seriesCount` series: series i belongs to study i / 3 and patient
// i / 6; the series with i % 5 == 1 put their second half of slices into a folder of their
// own; those with i % 7 == 3 lie in the (first) folder of the series before them.
std::vector<TreeSeries> treeLayout(std::uint32_t seriesCount, const SeriesOptions& base);

// The files of no slice that writeTree puts into the tree: a text beside every series, a PDF
// beside every study, a hidden file in every study's folder. Below the root, with "/".
std::vector<std::string> treeOtherFiles(const std::vector<TreeSeries>& layout);

// Writes the tree of treeLayout into `root` (created when missing). Returns its layout. Throws
// std::runtime_error when a file cannot be written.
std::vector<TreeSeries> writeTree(const std::filesystem::path& root, std::uint32_t seriesCount,
                                  const SeriesOptions& base);

}  // namespace pelorin::sample
