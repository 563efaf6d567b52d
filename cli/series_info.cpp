/*
 * Prints a text report on the series in a folder, from the loaded entries down to the findings of
 * the checks. Control runs from the function at the end through the small printers above it, which
 * write to the given stream and leave the series unchanged. The order of steps matters: all series
 * are listed before one is chosen, slices of the skipped kinds are set aside before planning, and
 * the geometry, runs and positions are printed after planning because they index the slices in
 * their planned order. Text that comes from the files or the folder name goes through
 * escapeControls before it is printed.
 */
#include "cli/series_info.h"

#include <algorithm>

#include "batch/orientation_parts.h"
#include "cli/control_escapes.h"
#include "cli/convert_options.h"
#include "cli/syntax_lines.h"
#include "dicom/image_kinds.h"
#include "job/file_names_text.h"
#include "job/finding_lines.h"
#include "job/folder_series.h"
#include "job/refusal_policy.h"
#include "job/setting_words.h"
#include "job/skip_reasons.h"
#include "job/volume_split_words.h"
#include "output/volume_descriptor.h"
#include "platform/utf8_text.h"
#include "series/image_kind_slices.h"
#include "series/series_plan.h"
#include "series/series_selection.h"
#include "series/slice_runs.h"

namespace pelorin::cli {

namespace {

// "-" for an attribute the slice does not have.
std::string presentNumber(const SliceFields& slice, int bit, double value) {
    // Asks the presence bit and not the value, so an attribute that is there with the value 0
    // still prints as a number.
    return slice.isPresent(bit) ? pitchText(value) : std::string("-");
}

std::string numbers(const Vector3& v) {
    return pitchText(v[0]) + " " + pitchText(v[1]) + " " + pitchText(v[2]);
}

void printGeometry(const DicomSeries& series, const SeriesGeometry& geometry, std::ostream& out) {
    // Only the two rescale lines read this slice; where the slope varies through the series, the
    // report shows that of the first slice alone.
    const SliceFields& first = firstOf(series);
    // Most values carry the reason for their source. Without a typical step, the slice count picks
    // the reason: 2 slices give "fewer than three slices", 5 slices give "no positive step". The
    // spacing line then names the Slice Thickness as its source. With more than one orientation no
    // single tilt describes the slices, so a dash takes its place.
    out << "slice normal: " << numbers(geometry.axes.normal)
        << (geometry.axes.hasOrientation ? "" : " (no usable Image Orientation)") << "\n"
        << "positions: "
        << (geometry.usesSliceLocation ? "Slice Location (no Image Position on the first slice)"
                                       : "Image Position along the slice normal")
        << ", " << (geometry.isRising ? "rising" : "falling") << "\n"
        << "typical step: "
        << (geometry.hasTypicalStep()  ? pitchText(geometry.typicalStep)
            : series.slices.size() < 3 ? std::string("- (fewer than three slices)")
                                       : std::string("- (no positive step)"))
        << "\n"
        << "spacing: " << pitchText(geometry.spacing)
        << (geometry.hasTypicalStep() ? " (the typical step)" : " (the Slice Thickness)") << "\n"
        << "tilt: "
        << (geometry.orientations > 1 ? std::string("- (the slices lie in several orientations)")
                                      : pitchText(geometry.tiltDegrees) + " degrees")
        << "\n"
        << "rescale slope: " << presentNumber(first, presence::kRescaleSlope, first.rescaleSlope)
        << "\n"
        << "rescale intercept: "
        << presentNumber(first, presence::kRescaleIntercept, first.rescaleIntercept) << "\n";
}

void printGaps(const DicomSeries& series, const SeriesGeometry& geometry, const SliceRuns& runs,
               std::ostream& out) {
    // Counts the places where slices are absent, not the slices: one run with 3 missing after it
    // adds 1 here.
    const auto gaps = std::count_if(runs.begin(), runs.end(),
                                    [](const SliceRun& run) { return run.missing != 0; });
    out << "gaps: " << gaps << "\n";
    for (const auto& run : runs) {
        if (run.missing == 0) {
            continue;
        }
        // The end of a run is one past its last slice, so a run over indexes 0 to 9 has end 10 and
        // last 9. The missing count belongs to the run before the gap, which is why the step after
        // this slice is the one that spans it.
        const std::size_t last = run.end - 1;
        out << "  after instance " << series.slices[last]->instanceNumber << " (position "
            << pitchText(geometry.positions[last]) << "): step "
            << pitchText(geometry.stepAfter(last)) << ", " << run.missing << " absent slice"
            << (run.missing == 1 ? "" : "s") << "\n";
    }
}

// What --info prints of the skipped entries: one line per reason with its count and the first
// names (all of them with `verbose`), each name with where its file failed where that tells
// more: "  1 file is cut short inside an element: a.dcm (at offset 4711 in element (0028,0010))".
void printSkippedEntries(const DicomSeries& series, bool verbose, std::ostream& out) {
    for (const SkipReasonGroup& group : groupSkippedEntries(series)) {
        // Caps the names, never the count in front of them. If the cap were 5, a group of 12
        // entries would show 5 names and end in "and 7 more".
        const std::size_t named =
            verbose ? group.entries.size() : std::min(group.entries.size(), kNamedFirst);
        out << "  " << skipReasonCount(group) << ":";
        for (std::size_t i = 0; i < named; ++i) {
            out << (i == 0 ? " " : ", ") << escapeControls(skippedEntryText(*group.entries[i]));
        }
        if (named < group.entries.size()) {
            out << " and " << group.entries.size() - named << " more";
        }
        out << "\n";
    }
}

// The slices of `slices` of the kinds `kinds` (image_kind bits): their count under `title`, then
// a line per kind with its count, what makes a slice one and the first files (all of them with
// `verbose`): "  1 localizer (Image Type (0008,0008) value 3 LOCALIZER): IM0001.dcm". Nothing
// where none is of them.
void printImageKinds(const char* title, const std::vector<std::unique_ptr<SliceFields>>& slices,
                     std::uint8_t kinds, bool verbose, std::ostream& out) {
    // A slice that has several of the wanted bits counts once in this total.
    const auto total = std::count_if(slices.begin(), slices.end(), [&](const auto& slice) {
        return (slice->imageKinds & kinds) != 0;
    });
    if (total == 0) {
        return;
    }
    out << title << ": " << total << "\n";
    const auto ofKinds = slicesOfKinds(slices);
    for (std::size_t k = 0; k < ofKinds.size(); ++k) {
        // The groups cover kinds the caller did not ask for, hence the mask test. The index k is
        // shared by ofKinds, kSkipKinds and imageKindWords, so the three must list the kinds in
        // the same order.
        if ((image_kind::kSkipKinds[k] & kinds) == 0 || ofKinds[k].slices == 0) {
            continue;
        }
        const ImageKindWords words = imageKindWords(k);
        out << "  " << counted(ofKinds[k].slices, words.one, words.many) << " (" << words.sign
            << "): " << escapeControls(nameList(ofKinds[k].files, verbose)) << "\n";
    }
}

void printRuns(const DicomSeries& series, const SliceRuns& runs, std::ostream& out) {
    out << "runs: " << runs.size() << " (filled volume depth " << filledVolumeDepth(runs) << ")\n";
    std::size_t k = 0;
    for (const auto& run : runs) {
        // The numbers are those of the first and last slice in the current order, not the smallest
        // and largest: a run sorted by position can read "instances 40 to 1".
        out << "  run " << ++k << ": instances " << series.slices[run.first]->instanceNumber
            << " to " << series.slices[run.end - 1]->instanceNumber << ", count " << run.count
            << ", missing " << run.missing << "\n";
    }
}

// "number 3", "numbers 3, 4" where the slices of one UID give several, "number -" for none.
std::string seriesNumbersText(const SeriesGroup& group) {
    // An empty list means that no slice gave a number, which the dash keeps apart from a series
    // numbered 0.
    if (group.seriesNumbers.empty()) {
        return "number -";
    }
    std::string text = group.seriesNumbers.size() == 1 ? "number" : "numbers";
    for (std::size_t i = 0; i < group.seriesNumbers.size(); ++i) {
        text += (i == 0 ? " " : ", ") + std::to_string(group.seriesNumbers[i]);
    }
    return text;
}

void printSeriesList(const DicomSeries& series, std::ostream& out) {
    const auto groups = findSeriesGroups(series);
    out << "series found: " << groups.size() << "\n";
    for (const auto& group : groups) {
        // An empty UID or modality gets a placeholder, so that each line keeps the same fields in
        // the same places.
        out << "  "
            << (group.seriesInstanceUid.empty() ? "(no UID)"
                                                : escapeControls(group.seriesInstanceUid))
            << ": " << seriesNumbersText(group) << ", modality "
            << (group.modality.empty() ? "-" : escapeControls(group.modality)) << ", "
            << group.sliceCount << " slices, " << group.rows << " x " << group.columns << "\n";
    }
}

// The folder's lines, up to the slices left out by --skip (`leftOut`) and those it would leave
// out of the rest.
void printLoaded(const NativeText& folder, const DicomSeries& series, const SlicesSetAside& leftOut,
                 bool verbose, std::ostream& out) {
    // The slices set aside are no longer in the series, so they are added back for the loaded
    // count: 117 remaining and 3 left out print as 120.
    out << "folder: " << escapeControls(utf8Text(folder)) << "\n"
        << "entries listed: " << series.filePaths.size() << "\n"
        << "slices loaded: " << series.slices.size() + leftOut.slices().size() << "\n"
        << "entries skipped: " << series.skipped.size() << "\n";
    printSkippedEntries(series, verbose, out);
    // This list covers what was taken out, the next one what is still in the series. Each prints
    // nothing when it has no slices, so without --skip only the second can appear.
    printImageKinds("slices left out by --skip", leftOut.slices(), image_kind::kAll, verbose, out);
    printImageKinds("slices that --skip would leave out", series.slices, image_kind::kAll, verbose,
                    out);
}

void printSeries(const DicomSeries& series, const SeriesGeometry& geometry, const SliceRuns& runs,
                 const RepeatedVolumes& volumes, std::ostream& out) {
    const SliceFields& first = firstOf(series);
    // Searches all slices because after ordering by position the extreme numbers need not be at
    // the ends. Both iterators are dereferenced below, so there must be at least one slice; the
    // caller returns earlier when none is left.
    const auto [lowest, highest] = std::minmax_element(
        series.slices.begin(), series.slices.end(),
        [](const auto& a, const auto& b) { return a->instanceNumber < b->instanceNumber; });
    out << "transfer syntax: " << escapeControls(transferSyntaxesOf(series)) << "\n";
    out << "rows x columns: " << first.rows << " x " << first.columns << "\n"
        << "bits allocated: " << first.bitsAllocated << "\n"
        << "bits stored: " << first.bitsStored << "\n"
        << "pixel representation: " << first.pixelRepresentation
        << (first.pixelRepresentation == 1 ? " (signed)" : " (unsigned)") << "\n"
        << "samples per pixel: " << first.samplesOfPixel() << "\n"
        << "bytes per slice: " << first.sliceBytes() << "\n"
        << "slice thickness: " << pitchText(first.sliceThickness) << "\n"
        << "pixel spacing: " << pitchText(first.pixelSpacing[0]) << " "
        << pitchText(first.pixelSpacing[1]) << "\n";
    printGeometry(series, geometry, out);
    out << "instance numbers: " << (*lowest)->instanceNumber << " to " << (*highest)->instanceNumber
        << "\n";
    printGaps(series, geometry, runs, out);
    printRuns(series, runs, out);
    // For 120 slices that repeat 30 positions 4 times, the line begins "volumes: 4 of 30 slices".
    if (volumes.isRepeated()) {
        out << "volumes: " << volumes.volumes << " of " << volumes.positions << " slices ("
            << volumeSplitText(volumes) << ")\n";
    }
}

// Where the slices, all placed, lie in several orientations: those a batch converts as a
// series each.
void printOrientationParts(const DicomSeries& series, const SeriesGeometry& geometry,
                           std::ostream& out) {
    // A single orientation has nothing to split, and one slice without a place is enough to leave
    // the line out.
    if (geometry.orientations < 2 || geometry.placedSlices != series.slices.size()) {
        return;
    }
    std::vector<Vector3> normals(geometry.orientations);
    // Walks from the last slice to the first, so that the normal kept for each group is that of
    // its first slice in series order. The test compares before it decrements: 3 slices give i =
    // 2, 1, 0, and the unsigned index never wraps inside the body.
    for (std::size_t i = series.slices.size(); i-- > 0;) {
        // at() throws on a group number outside the orientation count instead of writing past the
        // vector.
        normals.at(geometry.orientationGroups[i]) = sliceAxes(*series.slices[i]).normal;
    }
    out << "orientations: " << geometry.orientations << " (";
    const std::vector<std::string> labels = orientationLabels(normals);
    for (std::size_t i = 0; i < labels.size(); ++i) {
        out << (i == 0 ? "" : ", ") << labels[i];
    }
    out << "), which --batch converts as a series each in modes volume, filled and runs\n";
}

}  // namespace

int printSeriesInfo(const NativeText& folder, const std::optional<std::string>& selector,
                    SliceOrder order, std::uint8_t skippedKinds, bool verbose, std::ostream& out,
                    std::ostream& err) {
    DicomSeries series;
    if (const std::string problem = loadFolderSeries(folder, series, ListedPaths::CountOnly);
        !problem.empty()) {
        err << kConvertProgram << ": " << escapeControls(problem) << "\n";
        return kExitFailure;
    }
    // Printed before the choice, so that a selector that matches nothing still leaves the user
    // with the list of series to choose from.
    printSeriesList(series, out);
    if (const std::string problem = chooseFolderSeries(series, selector, folder);
        !problem.empty()) {
        err << kConvertProgram << ": " << escapeControls(problem) << "\n";
        return kExitFailure;
    }
    // Reads the first slice before any are set aside, since --skip may leave the series empty.
    if (selector) {
        out << "chosen series: "
            << escapeControls(withoutPadding(series.slices.front()->seriesInstanceUidText()))
            << "\n";
    }
    // Takes the slices of the skipped kinds out of the series, so all that follows, planning
    // included, works on the rest.
    const SlicesSetAside leftOut(series, skippedKinds);
    printLoaded(folder, series, leftOut, verbose, out);
    // With no slice left there is nothing to plan, and the printers below read the first slice.
    // The finding on the slices left out explains the short report, and the exit status is still
    // success, as the folder did load.
    if (series.slices.empty()) {
        for (const std::string& line : warningLines(*leftOut.finding(), verbose)) {
            out << "warning: " << escapeControls(line) << "\n";
        }
        return kExitSuccess;
    }
    // Puts the slices in the requested order and works out geometry, runs, volumes and findings
    // together. Reordering the series after this would make the indexes in the plan point at the
    // wrong slices.
    const SeriesPlan plan = planSeries(series, order);
    printSeries(series, plan.geometry, plan.runs, plan.volumes, out);
    printOrientationParts(series, plan.geometry, out);
    for (const SeriesFinding& finding : plan.findings) {
        if (std::holds_alternative<GapsInVolume>(finding.facts)) {
            continue;  // the gaps are listed above; only a conversion in mode volume warns
        }
        // Here a refusal is only announced: it prints as a warning with this suffix and leaves the
        // exit status alone. A finding that gives several lines carries the suffix on each.
        const char* refuses = refusalAdviceOf(finding) != nullptr
                                  ? "; a conversion refuses this unless --as-stored is given"
                                  : "";
        for (const std::string& line : warningLines(finding, verbose)) {
            out << "warning: " << escapeControls(line) << refuses << "\n";
        }
    }
    return kExitSuccess;
}

}  // namespace pelorin::cli
