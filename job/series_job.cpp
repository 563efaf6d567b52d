#include "job/series_job.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <unordered_map>

#include "job/failure_text.h"
#include "job/finding_lines.h"
#include "job/nifti_check.h"
#include "output/copy_workers.h"
#include "output/detached_header_export.h"
#include "output/nifti_export.h"
#include "output/volume_blocks.h"
#include "pixels/decoded_slice.h"
#include "platform/usable_cores.h"
#include "series/image_kind_slices.h"
#include "series/series_plan.h"

namespace pelorin {

namespace {

bool isRefusal(const CheckedFinding& checked) {
    return checked.refusalAdvice != nullptr;
}

SeriesFindings findingsOf(const SeriesPlan& plan, const SeriesSettings& settings) {
    SeriesFindings checked;
    if (!settings.refuses) {
        for (const SeriesFinding& finding : plan.findings) {
            checked.findings.push_back({finding});
        }
        return checked;
    }
    checked.findings = checkedFindings(plan.findings, settings.mode, settings.asStored);
    checked.isRefused = std::any_of(checked.findings.begin(), checked.findings.end(), isRefusal);
    return checked;
}

// Decoding takes a core per thread, where a copy waits on the disk: the copy of a compressed
// series runs a thread per core, as far as their decoders' memory (about six frames each, the
// stream, the codec's own buffers and the decoded frame) stays within a budget.
std::optional<std::size_t> decodingWorkers(const DicomSeries& series) {
    constexpr std::uint64_t kDecodingBudget = std::uint64_t{16} << 20;
    constexpr std::size_t kAtLeast = 4;  // the copy's own threads
    const bool isDecoded = std::any_of(series.slices.begin(), series.slices.end(),
                                       [](const auto& slice) { return decodesFrames(*slice); });
    if (!isDecoded) {
        return std::nullopt;
    }
    const std::uint64_t perWorker = std::max<std::uint64_t>(6 * seriesBlockBytes(series), 1);
    const auto affordable =
        static_cast<std::size_t>(std::min<std::uint64_t>(kDecodingBudget / perWorker, 1024));
    return std::min(usableCores(), std::max(kAtLeast, affordable));
}

// The detached headers beside the data files, unless the blocks hold compressed bytes
// (--as-stored), which no header describing raw samples may claim.
bool addHeaders(const SeriesSettings& settings, const DicomSeries& series, WrittenFiles& written,
                ProgressSink& progress, ErrorReporter& errors, std::vector<std::string>& notes) {
    const bool isCompressed = std::any_of(
        series.slices.begin(), series.slices.end(),
        [](const auto& slice) { return slice->isPixelDataEncapsulated && !decodesFrames(*slice); });
    for (const HeaderFormat format : settings.headers) {
        if (isCompressed) {
            notes.push_back(std::string("no ") + formatName(format) +
                            " header written: the blocks hold compressed pixel data as stored, "
                            "not samples");
        } else if (!addDetachedHeaders(format, written, progress, errors, notes)) {
            return false;
        }
    }
    return true;
}

// The formats the volumes are written in: those of the settings, but where no NIfTI file can
// hold them, the .vol alone, with a note that says why; and a note where the slices' rescale
// factors differ, which the NIfTI files then leave out.
VolumeFormats volumeFormatsOf(const SeriesSettings& settings, const DicomSeries& series,
                              const SeriesPlan& plan, std::vector<std::string>& notes) {
    if (!settings.formats.wantsNifti() || settings.mode == kMultiRaw) {
        return settings.formats;
    }
    const bool isRescaled = settings.values == SampleValues::Modality;
    if (const auto obstacle =
            niftiObstacle(series, plan.runs, isRescaled, settings.mode == kFilledVolume)) {
        notes.push_back("no NIfTI file written: " + *obstacle +
                        (settings.formats.vol ? "" : "; the volumes are written as .vol files"));
        return VolumeFormats{};
    }
    if (!niftiScalingOf(series, isRescaled)) {
        notes.push_back(
            "the slices differ in Rescale Slope or Intercept (0028,1053), (0028,1052); the NIfTI "
            "files give a slope of 1 and an intercept of 0, so their values are the stored "
            "samples; --rescale writes modality values instead");
    }
    return settings.formats;
}

// Each volume of a series that covers its positions several times as a series of its own, into
// outputBase + "_k" (k from 1), each planned alone, or with --4d in mode volume all of them in one
// file; the slices go back to their places after.
bool convertEachVolume(const SeriesSettings& settings, DicomSeries& series,
                       const RepeatedVolumes& volumes, const NativeText& outputBase,
                       ProgressSink& progress, ErrorReporter& errors, WrittenFiles& written,
                       std::vector<std::string>& notes) {
    std::vector<std::unique_ptr<SliceFields>> slices = std::move(series.slices);
    series.slices.clear();
    std::unordered_map<const SliceFields*, std::size_t> placeOf;
    for (std::size_t place = 0; place < slices.size(); ++place) {
        placeOf.emplace(slices[place].get(), place);
    }
    const auto giveBack = [&](DicomSeries& taken) {
        for (auto& slice : taken.slices) {
            const std::size_t place = placeOf.at(slice.get());
            slices[place] = std::move(slice);
        }
    };
    bool isDone = true;
    // With --4d every volume, each in its order, goes into one series written as one file.
    const bool isStacked = settings.fourDimensional && settings.mode == kSingleVolume;
    DicomSeries stacked;
    std::optional<SeriesPlan> firstPlan;
    for (std::size_t k = 0; k < volumes.places.size() && isDone; ++k) {
        DicomSeries volume;
        for (const std::size_t place : volumes.places[k]) {
            volume.slices.push_back(std::move(slices[place]));
        }
        const SeriesPlan plan = planSeries(volume, settings.order);
        if (isStacked) {
            if (k == 0) {
                firstPlan = plan;
            }
            for (auto& slice : volume.slices) {
                stacked.slices.push_back(std::move(slice));
            }
            continue;
        }
        const std::string suffix = "_" + std::to_string(k + 1);
        // What keeps NIfTI files from one volume keeps them from all: said once.
        std::vector<std::string> formatNotes;
        const VolumeFormats formats = volumeFormatsOf(settings, volume, plan, formatNotes);
        for (std::string& note : formatNotes) {
            if (std::find(notes.begin(), notes.end(), note) == notes.end()) {
                notes.push_back(std::move(note));
            }
        }
        isDone = convertSeries(settings.mode, volume, plan,
                               outputBase + NativeText(suffix.begin(), suffix.end()), progress,
                               errors, written, settings.values, formats) == 0;
        giveBack(volume);
    }
    if (isStacked) {
        const VolumeSeriesAxis axis{volumes.isTimeSeries(), volumes.timeStep};
        // What keeps a NIfTI file from the first volume keeps it from them all.
        const VolumeFormats formats = volumeFormatsOf(settings, stacked, *firstPlan, notes);
        isDone =
            convertStackedVolumes(stacked, volumes.volumes, axis, firstPlan->geometry, outputBase,
                                  progress, errors, written, settings.values, formats) == 0;
        giveBack(stacked);
    }
    series.slices = std::move(slices);
    return isDone;
}

// Said once the samples are copied, as only the copy passes over every sample.
std::string beyondBitsStoredNote(const DicomSeries& series, std::uint64_t samples) {
    const SliceFields& first = *series.slices.front();
    const std::string stored = std::to_string(first.bitsStored);
    return std::to_string(samples) + (samples == 1 ? " sample has" : " samples have") +
           " bits set above Bits Stored (" + stored + " of " +
           std::to_string(first.bytesPerPixel * 8) +
           " bits), copied as stored: the detached headers, which read whole samples, give " +
           (samples == 1 ? "it another value" : "them other values") + "; --rescale reads the " +
           stored + " bits stored";
}

}  // namespace

std::vector<std::string> SeriesFindings::warningTexts(
    bool verbose, const std::filesystem::path& namesBelow) const {
    std::vector<std::string> texts;
    for (const CheckedFinding& checked : findings) {
        if (!(isRefused && isRefusal(checked))) {
            for (std::string& line : warningLines(checked.finding, verbose, namesBelow)) {
                texts.push_back(std::move(line));
            }
        }
    }
    return texts;
}

std::vector<std::string> SeriesFindings::refusalTexts(
    bool verbose, const std::filesystem::path& namesBelow) const {
    std::vector<std::string> texts;
    for (const CheckedFinding& checked : findings) {
        if (isRefused && isRefusal(checked)) {
            texts.push_back(refusalText(checked, verbose, namesBelow));
        }
    }
    return texts;
}

SeriesOutcome runSeriesJob(const SeriesSettings& settings, DicomSeries& series,
                           const NativeText& outputBase, ProgressSink& progress,
                           const FindingsHeard& beforeWriting) {
    // What the files store is copied as it is, compressed frames too.
    for (auto& slice : series.slices) {
        slice->isStoredBytesCopied = settings.asStored;
    }
    SeriesOutcome outcome;
    const SlicesSetAside leftOut(series, settings.skippedKinds);
    std::optional<SeriesFinding> leftOutFinding = leftOut.finding();
    if (series.slices.empty() && leftOutFinding) {
        outcome.isAllLeftOut = true;
        outcome.findings.findings.push_back({std::move(*leftOutFinding)});
        return outcome;
    }
    SeriesPlan plan = planSeries(series, settings.order);
    if (leftOutFinding) {
        plan.findings.insert(plan.findings.begin(), std::move(*leftOutFinding));
    }
    // Decided before any file is written.
    outcome.findings = findingsOf(plan, settings);
    const bool goesOn = !beforeWriting || beforeWriting(outcome.findings);
    if (outcome.findings.isRefused || !goesOn) {
        return outcome;
    }
    const ThreadCopyPath copying(settings.copyPath);
    const ThreadCopyWorkers decoding(decodingWorkers(series));
    CollectedFailures failures;
    // Each volume of a series of repeated volumes is written as one of its own, by the window
    // too; mode raw writes every slice as a file of its own anyway.
    const bool isEachVolume = plan.volumes.isRepeated() && settings.mode != kMultiRaw;
    outcome.isComplete =
        (isEachVolume
             ? convertEachVolume(settings, series, plan.volumes, outputBase, progress, failures,
                                 outcome.written, outcome.notes)
             : convertSeries(settings.mode, series, plan, outputBase, progress, failures,
                             outcome.written, settings.values,
                             volumeFormatsOf(settings, series, plan, outcome.notes)) == 0) &&
        addHeaders(settings, series, outcome.written, progress, failures, outcome.notes) &&
        (!settings.sidecar ||
         addSidecars(series, outcome.written, progress, failures, *settings.sidecar)) &&
        (!settings.preview ||
         addPreviews(series, outcome.written, progress, failures, outcome.notes));
    if (const std::uint64_t stray = outcome.written.samplesBeyondBitsStored(); stray > 0) {
        outcome.notes.insert(outcome.notes.begin(), beyondBitsStoredNote(series, stray));
    }
    outcome.failures = std::move(failures.failures);
    return outcome;
}

SeriesOutcome runSeriesJob(const SeriesSettings& settings, const FolderSource& source,
                           const NativeText& outputBase, ProgressSink& progress,
                           const FindingsHeard& beforeWriting) {
    // Everything lives in this frame, so every way out releases it.
    DicomSeries series;
    SeriesOutcome outcome;
    outcome.folderProblem = loadFolderSeries(source.folder, series, source.paths);
    if (!outcome.folderProblem.empty()) {
        outcome.failures.push_back(
            ConversionFailure{FailureKind::NoSlices, std::filesystem::path(source.folder)});
        return outcome;
    }
    outcome.folderProblem = chooseFolderSeries(series, source.selector, source.folder);
    if (!outcome.folderProblem.empty()) {
        return outcome;
    }
    return runSeriesJob(settings, series, outputBase, progress, beforeWriting);
}

}  // namespace pelorin
