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
#include "series/series_selection.h"
#include "series/slice_runs.h"

namespace pelorin::cli {

namespace {

using Warning = std::optional<std::string>;
using Check = Warning (*)(const DicomSeries&, const SliceRuns&);

const SliceHeader& firstOf(const DicomSeries& series) {
    return *series.slices.front();
}

std::string number(double value) {
    return formatPitch(value);
}

std::size_t countIf(const DicomSeries& series,
                    const std::function<bool(const SliceHeader&)>& test) {
    return static_cast<std::size_t>(std::count_if(series.slices.begin(), series.slices.end(),
                                                  [&](const auto& s) { return test(*s); }));
}

// The fall of z from each slice to the next, in series order.
std::vector<double> zSteps(const DicomSeries& series) {
    std::vector<double> steps;
    for (std::size_t i = 0; i + 1 < series.slices.size(); ++i) {
        steps.push_back(zOf(*series.slices[i]) - zOf(*series.slices[i + 1]));
    }
    return steps;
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

Warning risingZ(const DicomSeries& series, const SliceRuns&) {
    const auto steps = zSteps(series);
    const auto rising = std::count_if(steps.begin(), steps.end(), [](double d) { return d < 0; });
    if (rising == 0) {
        return std::nullopt;
    }
    return "z rises at " + std::to_string(rising) + " of " + std::to_string(steps.size()) +
           " steps along the Instance Number order; gaps are only found where z falls";
}

Warning stepOtherThanThickness(const DicomSeries& series, const SliceRuns&) {
    auto steps = zSteps(series);
    if (steps.empty()) {
        return std::nullopt;
    }
    std::nth_element(steps.begin(), steps.begin() + steps.size() / 2, steps.end());
    const double typical = std::fabs(steps[steps.size() / 2]);
    const double thickness = firstOf(series).sliceThickness;
    if (std::fabs(typical - thickness) <= kSpacingTolerance * std::fabs(thickness)) {
        return std::nullopt;
    }
    return "the typical step between slices (" + number(typical) +
           ") differs from the first slice's Slice Thickness (" + number(thickness) +
           "), by which gaps are measured: " +
           (typical > thickness ? "every such step counts as a gap"
                                : "a missing slice may not be found");
}

constexpr std::array<Check, 8> kChecks = {severalSeries,  encapsulated,          otherGeometry,
                                          shortPixelData, severalSamples,        noBytesPerPixel,
                                          risingZ,        stepOtherThanThickness};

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

void printSeries(const NativeText& folder, const DicomSeries& series, const SliceRuns& runs,
                 std::ostream& out) {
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
        << number(first.pixelSpacing[1]) << "\n"
        << "instance numbers: " << (*lowest)->instanceNumber << " to " << (*highest)->instanceNumber
        << "\n";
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
                    std::ostream& out, std::ostream& err) {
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
    SliceRuns runs;
    findSliceRuns(series, runs);
    printSeries(folder, series, runs, out);
    for (const auto& warning : seriesWarnings(series, runs)) {
        out << "warning: " << warning << "\n";
    }
    return kExitSuccess;
}

}  // namespace pelorin::cli
