#include "cli/series_info.h"

#include <algorithm>

#include "cli/chosen_series.h"
#include "cli/control_escapes.h"
#include "cli/convert_options.h"
#include "cli/fill_block_check.h"
#include "cli/finding_lines.h"
#include "cli/series_checks.h"
#include "cli/skip_reasons.h"
#include "cli/syntax_lines.h"
#include "cli/utf8_text.h"
#include "output/volume_descriptor.h"
#include "series/position_order.h"
#include "series/series_selection.h"
#include "series/slice_geometry.h"
#include "series/slice_runs.h"

namespace pelorin::cli {

namespace {

const SliceFields& firstOf(const DicomSeries& series) {
    return *series.slices.front();
}

// As the .vif writes its pitches; a negative zero (a direction's part) is written as 0.
std::string number(double value) {
    return formatPitch(value + 0.0);
}

// "-" for an attribute the slice does not have.
std::string presentNumber(const SliceFields& slice, int bit, double value) {
    return slice.isPresent(bit) ? number(value) : std::string("-");
}

std::string numbers(const Vector3& v) {
    return number(v[0]) + " " + number(v[1]) + " " + number(v[2]);
}

void printGeometry(const DicomSeries& series, const SeriesGeometry& geometry, std::ostream& out) {
    const SliceFields& first = firstOf(series);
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
        out << "  "
            << (group.seriesInstanceUid.empty() ? "(no UID)"
                                                : escapeControls(group.seriesInstanceUid))
            << ": number "
            << (group.hasSeriesNumber ? std::to_string(group.seriesNumber) : std::string("-"))
            << ", modality " << (group.modality.empty() ? "-" : escapeControls(group.modality))
            << ", " << group.sliceCount << " slices, " << group.rows << " x " << group.columns
            << "\n";
    }
}

void printSeries(const NativeText& folder, const DicomSeries& series,
                 const SeriesGeometry& geometry, const SliceRuns& runs, bool verbose,
                 std::ostream& out) {
    const SliceFields& first = firstOf(series);
    const auto [lowest, highest] = std::minmax_element(
        series.slices.begin(), series.slices.end(),
        [](const auto& a, const auto& b) { return a->instanceNumber < b->instanceNumber; });
    out << "folder: " << escapeControls(utf8Text(folder)) << "\n"
        << "entries listed: " << series.filePaths.size() << "\n"
        << "slices loaded: " << series.slices.size() << "\n"
        << "entries skipped: " << series.skipped.size() << "\n";
    printSkippedEntries(series, verbose, out);
    out << "transfer syntax: " << escapeControls(transferSyntaxesOf(series)) << "\n";
    out << "rows x columns: " << first.rows << " x " << first.columns << "\n"
        << "bits allocated: " << first.bitsAllocated << "\n"
        << "bits stored: " << first.bitsStored << "\n"
        << "pixel representation: " << first.pixelRepresentation
        << (first.pixelRepresentation == 1 ? " (signed)" : " (unsigned)") << "\n"
        << "samples per pixel: " << first.samplesOfPixel() << "\n"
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

int printSeriesInfo(const NativeText& folder, const std::optional<std::string>& selector,
                    SliceOrder order, bool verbose, std::ostream& out, std::ostream& err) {
    DicomSeries series;
    if (!loadFolderSeries(folder, series, err)) {
        return kExitFailure;
    }
    printSeriesList(series, out);
    if (!chooseSeries(series, selector, folder, err)) {
        return kExitFailure;
    }
    if (selector) {
        out << "chosen series: "
            << escapeControls(withoutPadding(series.slices.front()->seriesInstanceUidText()))
            << "\n";
    }
    if (order == SliceOrder::Position) {
        orderByPosition(series);
    }
    const SeriesGeometry geometry = seriesGeometry(series);
    SliceRuns runs;
    findSliceRuns(series, geometry, runs);
    printSeries(folder, series, geometry, runs, verbose, out);
    for (const CheckedFinding& checked : checkSeries(series, runs)) {
        const char* refuses = checked.refusalAdvice != nullptr
                                  ? "; a conversion refuses this unless --as-stored is given"
                                  : "";
        for (const std::string& line : warningLines(checked.finding, verbose)) {
            out << "warning: " << escapeControls(line) << refuses << "\n";
        }
    }
    if (const auto fill = checkFillBlocks(series, runs)) {
        for (const std::string& line : warningLines(fill->finding, verbose)) {
            out << "warning: " << escapeControls(line) << "\n";
        }
    }
    return kExitSuccess;
}

}  // namespace pelorin::cli
