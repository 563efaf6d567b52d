#include "cli/series_info.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <optional>

#include "cli/chosen_series.h"
#include "cli/convert_options.h"
#include "cli/utf8_text.h"
#include "job/conversion_job.h"
#include "output/volume_descriptor.h"
#include "series/position_order.h"
#include "series/series_selection.h"
#include "series/slice_geometry.h"
#include "series/slice_runs.h"

namespace pelorin::cli {

namespace {

using Warning = std::optional<std::string>;
using Check = Warning (*)(const DicomSeries&, const SliceRuns&);

const SliceHeader& firstOf(const DicomSeries& series) {
    return *series.slices.front();
}

// As the .vif writes its pitches; a negative zero (a direction's part) is written as 0.
std::string number(double value) {
    return formatPitch(value + 0.0);
}

// "-" for an attribute the slice does not have.
std::string presentNumber(const SliceHeader& slice, int bit, double value) {
    return slice.isPresent(bit) ? number(value) : std::string("-");
}

std::string numbers(const Vector3& v) {
    return number(v[0]) + " " + number(v[1]) + " " + number(v[2]);
}

std::size_t countIf(const DicomSeries& series,
                    const std::function<bool(const SliceHeader&)>& test) {
    return static_cast<std::size_t>(std::count_if(series.slices.begin(), series.slices.end(),
                                                  [&](const auto& s) { return test(*s); }));
}

Warning ifCounted(std::size_t count, const std::string& text) {
    if (count == 0) {
        return std::nullopt;
    }
    return std::to_string(count) + " " + text;
}

Warning severalSeries(const DicomSeries& series, const SliceRuns&) {
    const auto groups = findSeriesGroups(series);
    if (groups.size() < 2) {
        return std::nullopt;
    }
    std::string text = "the folder holds " + std::to_string(groups.size()) +
                       " Series Instance UIDs; their slices are mixed into one conversion:";
    for (const auto& group : groups) {
        text += " " + (group.seriesInstanceUid.empty() ? "(none)" : group.seriesInstanceUid) +
                " (" + std::to_string(group.sliceCount) + ")";
    }
    return text;
}

Warning encapsulated(const DicomSeries& series, const SliceRuns&) {
    return ifCounted(
        countIf(series, [](const SliceHeader& s) { return s.isPixelDataEncapsulated; }),
        "slice(s) hold encapsulated (compressed) pixel data; the output would hold "
        "the compressed bytes, not samples");
}

Warning otherGeometry(const DicomSeries& series, const SliceRuns&) {
    const SliceHeader& first = firstOf(series);
    return ifCounted(countIf(series,
                             [&](const SliceHeader& s) {
                                 return s.rows != first.rows || s.columns != first.columns;
                             }),
                     "slice(s) differ in rows or columns from the first slice (" +
                         std::to_string(first.rows) + " x " + std::to_string(first.columns) +
                         "); every block keeps the first slice's size");
}

Warning shortPixelData(const DicomSeries& series, const SliceRuns&) {
    const std::uint64_t blockBytes = firstOf(series).sliceBytes();
    return ifCounted(countIf(series,
                             [&](const SliceHeader& s) {
                                 return !s.isPixelDataEncapsulated &&
                                        s.storedPixelBytes() < blockBytes;
                             }),
                     "slice(s) hold fewer pixel data bytes than a block (" +
                         std::to_string(blockBytes) + "); the rest of their blocks is zero bytes");
}

Warning severalSamples(const DicomSeries& series, const SliceRuns&) {
    return ifCounted(countIf(series, [](const SliceHeader& s) { return s.samplesPerPixel != 1; }),
                     "slice(s) have a samples per pixel other than 1; a block holds only the first "
                     "rows x columns x bytes per pixel bytes");
}

Warning noBytesPerPixel(const DicomSeries& series, const SliceRuns&) {
    if (firstOf(series).bytesPerPixel != 0) {
        return std::nullopt;
    }
    return std::string("the first slice has 0 bytes per pixel (Bits Allocated ") +
           std::to_string(firstOf(series).bitsAllocated) + "): every output block is empty";
}

// Positions that go both ways along the slice order: the Instance Numbers do not follow the
// slices' places (ordered by position, the steps all go one way).
Warning orderAgainstPositions(const DicomSeries& series, const SliceRuns&) {
    const SeriesGeometry geometry = seriesGeometry(series);
    const auto& p = geometry.positions;
    std::size_t rising = 0;
    std::size_t falling = 0;
    for (std::size_t i = 0; i + 1 < p.size(); ++i) {
        rising += p[i + 1] > p[i] ? 1 : 0;
        falling += p[i + 1] < p[i] ? 1 : 0;
    }
    if (rising == 0 || falling == 0) {
        return std::nullopt;
    }
    return "the Instance Number order disagrees with the slice positions: they rise at " +
           std::to_string(rising) + " and fall at " + std::to_string(falling) + " of " +
           std::to_string(p.size() - 1) + " steps; steps against the series' direction (" +
           (geometry.isRising ? "rising" : "falling") +
           ") are never gaps, and --order position orders the slices by position";
}

Warning sheared(const DicomSeries& series, const SliceRuns&) {
    const SeriesGeometry geometry = seriesGeometry(series);
    if (!geometry.isSheared()) {
        return std::nullopt;
    }
    return "the slice positions do not lie along the slice normal but lean from it by " +
           number(geometry.tiltDegrees) +
           " degrees (a tilted gantry): the slices are stacked as stored, so the volume is "
           "sheared by that angle";
}

constexpr std::array<Check, 8> kChecks = {severalSeries,         encapsulated,   otherGeometry,
                                          shortPixelData,        severalSamples, noBytesPerPixel,
                                          orderAgainstPositions, sheared};

void printGeometry(const DicomSeries& series, const SeriesGeometry& geometry, std::ostream& out) {
    const SliceHeader& first = firstOf(series);
    out << "slice normal: " << numbers(geometry.axes.normal)
        << (geometry.axes.hasOrientation ? "" : " (no usable Image Orientation)") << "\n"
        << "positions: "
        << (geometry.usesSliceLocation ? "Slice Location (no Image Position on the first slice)"
                                       : "Image Position along the slice normal")
        << ", " << (geometry.isRising ? "rising" : "falling") << "\n"
        << "typical step: "
        << (geometry.hasTypicalStep()  ? number(geometry.typicalStep)
            : series.slices.size() < 3 ? std::string("- (fewer than three slices)")
                                       : std::string("- (no positive step)"))
        << "\n"
        << "spacing: " << number(geometry.spacing)
        << (geometry.hasTypicalStep() ? " (the typical step)" : " (the Slice Thickness)") << "\n"
        << "tilt: " << number(geometry.tiltDegrees) << " degrees\n"
        << "rescale slope: " << presentNumber(first, presence::kRescaleSlope, first.rescaleSlope)
        << "\n"
        << "rescale intercept: "
        << presentNumber(first, presence::kRescaleIntercept, first.rescaleIntercept) << "\n";
}

void printGaps(const DicomSeries& series, const SeriesGeometry& geometry, const SliceRuns& runs,
               std::ostream& out) {
    const auto gaps = std::count_if(runs.begin(), runs.end(),
                                    [](const SliceRun& run) { return run.missing != 0; });
    out << "gaps: " << gaps << "\n";
    for (const auto& run : runs) {
        if (run.missing == 0) {
            continue;
        }
        const std::size_t last = run.end - 1;
        out << "  after instance " << series.slices[last]->instanceNumber << " (position "
            << number(geometry.positions[last]) << "): step " << number(geometry.stepAfter(last))
            << ", " << run.missing << " absent slice" << (run.missing == 1 ? "" : "s") << "\n";
    }
}

void printRuns(const DicomSeries& series, const SliceRuns& runs, std::ostream& out) {
    out << "runs: " << runs.size() << " (filled volume depth " << filledVolumeDepth(runs) << ")\n";
    std::size_t k = 0;
    for (const auto& run : runs) {
        out << "  run " << ++k << ": instances " << series.slices[run.first]->instanceNumber
            << " to " << series.slices[run.end - 1]->instanceNumber << ", count " << run.count
            << ", missing " << run.missing << "\n";
    }
}

void printSeriesList(const DicomSeries& series, std::ostream& out) {
    const auto groups = findSeriesGroups(series);
    out << "series found: " << groups.size() << "\n";
    for (const auto& group : groups) {
        out << "  " << (group.seriesInstanceUid.empty() ? "(no UID)" : group.seriesInstanceUid)
            << ": number "
            << (group.hasSeriesNumber ? std::to_string(group.seriesNumber) : std::string("-"))
            << ", modality " << (group.modality.empty() ? "-" : group.modality) << ", "
            << group.sliceCount << " slices, " << group.rows << " x " << group.columns << "\n";
    }
}

void printSeries(const NativeText& folder, const DicomSeries& series,
                 const SeriesGeometry& geometry, const SliceRuns& runs, std::ostream& out) {
    const SliceHeader& first = firstOf(series);
    const auto [lowest, highest] = std::minmax_element(
        series.slices.begin(), series.slices.end(),
        [](const auto& a, const auto& b) { return a->instanceNumber < b->instanceNumber; });
    out << "folder: " << utf8Text(folder) << "\n"
        << "entries listed: " << series.filePaths.size() << "\n"
        << "slices loaded: " << series.slices.size() << "\n"
        << "entries skipped: " << series.filePaths.size() - series.slices.size() << "\n"
        << "rows x columns: " << first.rows << " x " << first.columns << "\n"
        << "bits allocated: " << first.bitsAllocated << "\n"
        << "bits stored: " << first.bitsStored << "\n"
        << "pixel representation: " << first.pixelRepresentation
        << (first.pixelRepresentation == 1 ? " (signed)" : " (unsigned)") << "\n"
        << "samples per pixel: " << first.samplesPerPixel << "\n"
        << "bytes per slice: " << first.sliceBytes() << "\n"
        << "slice thickness: " << number(first.sliceThickness) << "\n"
        << "pixel spacing: " << number(first.pixelSpacing[0]) << " "
        << number(first.pixelSpacing[1]) << "\n";
    printGeometry(series, geometry, out);
    out << "instance numbers: " << (*lowest)->instanceNumber << " to " << (*highest)->instanceNumber
        << "\n";
    printGaps(series, geometry, runs, out);
    printRuns(series, runs, out);
}

}  // namespace

std::vector<std::string> seriesWarnings(const DicomSeries& series, const SliceRuns& runs) {
    std::vector<std::string> warnings;
    for (const Check check : kChecks) {
        if (auto warning = check(series, runs)) {
            warnings.push_back(std::move(*warning));
        }
    }
    return warnings;
}

int printSeriesInfo(const NativeText& folder, const std::optional<std::string>& selector,
                    SliceOrder order, std::ostream& out, std::ostream& err) {
    DicomSeries series;
    if (!loadFolderSeries(folder, series, err)) {
        return kExitFailure;
    }
    printSeriesList(series, out);
    if (!chooseSeries(series, selector, folder, err)) {
        return kExitFailure;
    }
    if (selector) {
        out << "chosen series: " << withoutPadding(series.slices.front()->seriesInstanceUid)
            << "\n";
    }
    if (order == SliceOrder::Position) {
        orderByPosition(series);
    }
    const SeriesGeometry geometry = seriesGeometry(series);
    SliceRuns runs;
    findSliceRuns(series, geometry, runs);
    printSeries(folder, series, geometry, runs, out);
    for (const auto& warning : seriesWarnings(series, runs)) {
        out << "warning: " << warning << "\n";
    }
    return kExitSuccess;
}

}  // namespace pelorin::cli
