#include "batch/batch_series.h"

#include <algorithm>
#include <exception>
#include <new>

#include "batch/batch_ahead.h"
#include "batch/file_claims.h"
#include "batch/old_files.h"
#include "batch/output_folder.h"
#include "dicom/text_decoding.h"
#include "job/failure_text.h"
#include "job/file_names_text.h"
#include "output/output_failure.h"
#include "platform/path_bytes.h"
#include "platform/utf8_text.h"
#include "series/lent_series.h"
#include "series/series_selection.h"
#include "series/uid_hash.h"

namespace pelorin {

namespace {

namespace fs = std::filesystem;

// What the manifest says of a series whatever becomes of it.
ManifestEntry entryOf(const CataloguedSeries& series) {
    const SeriesFacts& facts = series.facts;
    ManifestEntry entry;
    entry.seriesUid = withoutPadding(facts.seriesInstanceUid);
    entry.studyUid = withoutPadding(facts.studyInstanceUid);
    if (facts.isPresent(presence::kSeriesNumber)) {
        entry.seriesNumber = facts.seriesNumber;
    }
    entry.modality = utf8FromDicomText(facts.modality, "");
    entry.description = utf8FromDicomText(facts.seriesDescription, facts.specificCharacterSet);
    entry.slices = series.slices.size();
    for (const fs::path& folder : series.folders) {
        entry.sources.push_back(folder.empty() ? std::string(".") : manifestPath(folder));
    }
    return entry;
}

std::string joined(const std::vector<std::string>& texts, const char* separator) {
    std::string text;
    for (const std::string& part : texts) {
        text += (text.empty() ? "" : separator) + part;
    }
    return text;
}

// One series' progress within the batch's: each slice the writers copy counts, however they
// count, and the series makes up at its end for the slices they did not count.
class SeriesSlices final : public ProgressSink {
  public:
    explicit SeriesSlices(BatchListener& listener) : listener_(listener) {}

    void setProgressRange(std::uint32_t) override {}
    void advanceProgress() override {
        ++counted_;
        listener_.progressed(1);
        listener_.sliceCopied();
    }
    void resetProgress() override {}

    // The series is done with its `slices`: the progress counts those not yet counted.
    void finish(std::uint64_t slices) {
        if (slices > counted_) {
            listener_.progressed(slices - counted_);
            counted_ = slices;
        }
    }

  private:
    BatchListener& listener_;
    std::uint64_t counted_ = 0;
};

// A series' way through the batch, step by step; each step that ends it says how.
class BatchSeries {
  public:
    // Series `index` of the catalogue.
    BatchSeries(const BatchJob& job, std::size_t index)
        : job_(job),
          series_(job.catalogue.seriesAt(index)),
          wholeKey_(series_.key),
          index_(index),
          progress_(job.listener) {
        outcome_.entry = entryOf(series_);
        outcome_.name = job.names.at(series_.key).name;
    }

    // One orientation of the catalogue's series of `wholeKey` as a series of its own, `held` the
    // whole files of its slices (or none).
    BatchSeries(const BatchJob& job, CataloguedSeries& part, const OrientationPart& orientation,
                const std::string& wholeKey, std::vector<std::shared_ptr<const FileBytes>> held)
        : job_(job),
          series_(part),
          wholeKey_(wholeKey),
          held_(std::move(held)),
          progress_(job.listener) {
        outcome_.entry = entryOf(series_);
        outcome_.entry.orientation = orientation.label;
        outcome_.entry.normal = orientation.group.normal;
        outcome_.name = job.names.at(series_.key).name;
    }

    BatchOutcome run() {
        try {
            convert();
        } catch (const std::bad_alloc&) {
            fail("not enough memory for the conversion of the series");
        } catch (const OutputTreeRefusal& refusal) {
            fail(refusal.what());
        } catch (const IgnoredRecordError& failure) {
            // Never acted on: the series fails as it does over a record that cannot be read.
            job_.listener.treeWarning(failure.what());
            fail(failure.what());
        } catch (const OutputWriteError& failure) {
            fail(outputFileFailureText(failure.file(), failure.reason()));
        } catch (const std::exception& failure) {
            fail(failure.what());
        }
        if (outcome_.entry.status != ManifestStatus::kConverted) {
            outcome_.filesWritten = outcome_.bytesWritten = 0;
        }
        reportUnreadable();
        progress_.finish(series_.slices.size());
        return std::move(outcome_);
    }

  private:
    void convert() {
        const BatchName& named = job_.names.at(series_.key);
        if (!named.isOwn(series_.key)) {
            fail("its output name " + named.name + " is also that of series " + named.ownerKey +
                 ", which keeps it; a --name pattern with {series_uid_hash} tells them apart");
            return;
        }
        std::optional<AheadConversion> ahead =
            job_.ahead != nullptr && index_
                ? job_.ahead->takeConversion(*index_, series_.slices.size())
                : std::nullopt;
        if (ahead && ahead->placed) {
            acceptPlaced(*ahead);
            return;
        }
        settings_ = settingsText(job_.settings);
        fingerprint_ = slicesFingerprint(series_);
        // Where the files lie until they are moved into place: the partial folder of the name,
        // or the ahead folder of a conversion made while the walk went on.
        const std::string staging = ahead ? job_.records.aheadFolder(series_.key)
                                          : job_.records.partialFolder(outcome_.name);
        SeriesOutcome converted =
            ahead ? adoptAhead(std::move(ahead->outcome)) : convertHere(staging);
        if (converted.isAllLeftOut) {
            skipAsLeftOut(converted.findings);
            return;
        }
        if (converted.isRefused()) {
            outcome_.skip = SkipReason::kRefused;
            outcome_.entry.status = ManifestStatus::kSkipped;
            outcome_.entry.reason =
                joined(converted.findings.refusalTexts(false, job_.root), " / ");
            return;
        }
        if (isStopped_) {
            return;
        }
        reportNotes(converted.notes);
        if (!converted.isComplete) {
            tree().removeAll(staging);
            failIncomplete(converted);
            return;
        }
        moveIntoPlace(converted.written, staging);
    }

    // Every slice is of a kind --skip leaves out: the series is no conversion of its own.
    void skipAsLeftOut(const SeriesFindings& findings) {
        outcome_.skip = SkipReason::kLeftOut;
        outcome_.entry.status = ManifestStatus::kSkipped;
        outcome_.entry.reason = joined(findings.warningTexts(false, job_.root), " / ");
        reportFindings(findings);
    }

    // Claimed, moved into place and recorded while the walk went on.
    void acceptPlaced(AheadConversion& ahead) {
        outcome_.entry.warnings = ahead.outcome.findings.warningTexts(false, job_.root);
        reportFindings(ahead.outcome.findings);
        reportNotes(ahead.outcome.notes);
        listFiles(std::move(*ahead.placed));
        outcome_.entry.status = ManifestStatus::kConverted;
    }

    void failIncomplete(const SeriesOutcome& converted) {
        std::vector<std::string> reasons;
        const NativeText folder = (job_.catalogue.root() / series_.folders.front()).native();
        for (const ConversionFailure& failure : converted.failures) {
            reasons.push_back(failureText(failure, folder));
        }
        fail(reasons.empty() ? std::string("the conversion did not complete")
                             : joined(reasons, " / "));
    }

    // The files of the complete conversion from `staging` to their places, their claims made
    // first and the name's record listing them after; then what the last conversion wrote and
    // this one did not goes.
    void moveIntoPlace(WrittenFiles& written, const std::string& staging) {
        std::vector<ManifestFile> placed = placedFilesOf(written, outcome_.name);
        const std::string taken = claimPlacedFiles(job_.records, placed, oldFiles_, series_.key);
        if (!taken.empty()) {
            tree().removeAll(staging);
            fail(taken);
            return;
        }
        try {
            putFilesInPlace(tree(), written, staging, outcome_.name);
            tree().removeAll(staging);
        } catch (...) {
            releasePlacedFiles(job_.records, placed, oldFiles_, series_.key);
            throw;
        }
        written = WrittenFiles{};
        // The record holds the list while it is written, the outcome after: one copy at a time.
        NameRecord record{series_.key, outcome_.name,
                          ConvertedRecord{settings_, fingerprint_, std::move(placed)}};
        try {
            job_.records.write(record);
        } catch (...) {
            listFiles(std::move(record.converted->files));
            throw;
        }
        listFiles(std::move(record.converted->files));
        removeOldFiles(job_.records, oldFiles_, outcome_.entry.files, series_.key);
        outcome_.entry.status = ManifestStatus::kConverted;
    }

    // The conversion of the series' slices here and now, into an emptied `staging` folder, from
    // the files the walk held of them in memory. Its records are the conversion's slices
    // meanwhile: series_ holds none until it returns.
    SeriesOutcome convertHere(const std::string& staging) {
        std::vector<std::shared_ptr<const FileBytes>> held = std::move(held_);
        if (job_.ahead != nullptr && index_) {
            held = job_.ahead->giveUpHeldFiles(*index_);
        }
        // A series larger than the memory for whole files was held only in part: its files are
        // read again, so that the memory goes before its slices are made.
        if (std::find(held.begin(), held.end(), nullptr) != held.end() ||
            held.size() < series_.slices.size()) {
            held.clear();
        }
        LentSeries lent(series_, job_.catalogue.root(), std::move(held), job_.catalogue.origin());
        const NativeText stagingBase =
            (tree().pathOf(staging) / namePath(leafOf(outcome_.name))).native();
        return runSeriesJob(job_.settings, lent.series(), stagingBase, progress_,
                            [&](const SeriesFindings& findings) {
                                if (!mayWrite(findings)) {
                                    return false;
                                }
                                // What a run stopped on the way left of the series' files goes.
                                tree().makeEmptyFolder(staging);
                                return true;
                            });
    }

    // The conversion made during the walk, as if made here: its findings weighed before its
    // files are moved into place from the ahead folder.
    SeriesOutcome adoptAhead(SeriesOutcome made) {
        if (mayWrite(made.findings)) {
            // What a run stopped on the way left in the name's partial folder goes.
            tree().removeAll(job_.records.partialFolder(outcome_.name));
        } else {
            made.written.clear();
            made.notes.clear();
            made.isComplete = false;
        }
        return made;
    }

    // Before anything is written: the refusals reported; or the name taken, the series skipped
    // where it is up to date, and the warnings reported.
    bool mayWrite(const SeriesFindings& findings) {
        outcome_.entry.warnings = findings.warningTexts(false, job_.root);
        if (findings.isRefused) {
            reportFindings(findings);
            return false;
        }
        const std::optional<NameRecord> record = takeName();
        if (!record || skipsAsUpToDate(*record)) {
            return false;
        }
        setAsideOldFiles(*record);
        reportFindings(findings);
        return true;
    }

    // The name's record, claimed now or before by this series; or the series fails, as another
    // run wrote the name for another series.
    std::optional<NameRecord> takeName() {
        NameRecord record = job_.records.claim(outcome_.name, series_.key);
        if (record.key != series_.key) {
            fail("its output name " + outcome_.name + " is taken in the output folder by series " +
                 record.key + " (" +
                 pathMessageText(tree().pathOf(job_.records.recordPath(outcome_.name))) +
                 "), which another run wrote there");
            return std::nullopt;
        }
        return record;
    }

    // The record names the files of a conversion of these slices with these settings, all
    // there: the series is skipped (unless --force).
    bool skipsAsUpToDate(const NameRecord& record) {
        if (job_.force ||
            !isUpToDate(record, settings_, fingerprint_, newestSliceOf(series_), tree())) {
            return false;
        }
        isStopped_ = true;
        outcome_.skip = SkipReason::kUpToDate;
        outcome_.entry.status = ManifestStatus::kSkipped;
        outcome_.entry.reason = "up to date";
        outcome_.entry.files = record.converted->files;
        return true;
    }

    // While the files are replaced, the record lists those of the last conversion with no
    // settings, which no run takes for up to date: they go once the new ones are in place, also
    // when a run stopped on the way leaves that to the next.
    void setAsideOldFiles(const NameRecord& record) {
        if (record.converted) {
            oldFiles_ = record.converted->files;
            job_.records.write(
                NameRecord{series_.key, outcome_.name, ConvertedRecord{{}, {}, oldFiles_}});
        }
    }

    const OutputTree& tree() const { return job_.records.tree(); }

    // The files the manifest lists of the series, as converted.
    void listFiles(std::vector<ManifestFile> files) {
        for (const ManifestFile& file : files) {
            ++outcome_.filesWritten;
            outcome_.bytesWritten += file.bytes;
        }
        outcome_.entry.files = std::move(files);
    }

    // What the writers left out, after writing.
    void reportNotes(const std::vector<std::string>& notes) {
        for (const std::string& note : notes) {
            outcome_.entry.warnings.push_back(note);
            job_.listener.seriesNote(outcome_.name, note);
        }
    }

    void reportFindings(const SeriesFindings& findings) {
        job_.listener.seriesChecked(outcome_.name, findings);
    }

    // The files in the series' folders that could not be read, whatever became of the series.
    void reportUnreadable() {
        if (job_.unreadable == nullptr) {
            return;
        }
        const auto found = job_.unreadable->find(wholeKey_);
        if (found == job_.unreadable->end()) {
            return;
        }
        const std::size_t folders = series_.folders.size();
        outcome_.entry.warnings.push_back(unreadableWarning(found->second, folders, false));
        job_.listener.seriesUnreadable(outcome_.name, found->second, folders);
    }

    void fail(const std::string& reason) {
        isStopped_ = true;
        outcome_.skip = SkipReason::kNone;
        outcome_.entry.status = ManifestStatus::kFailed;
        outcome_.entry.reason = reason;
        outcome_.entry.files.clear();
    }

    const BatchJob& job_;
    CataloguedSeries& series_;
    std::string wholeKey_;                                // of the series in the catalogue
    std::optional<std::size_t> index_;                    // its place there, converted whole
    std::vector<std::shared_ptr<const FileBytes>> held_;  // of a part
    SeriesSlices progress_;
    BatchOutcome outcome_;
    bool isStopped_ = false;
    std::vector<ManifestFile> oldFiles_;  // what the name's record listed before this conversion
    std::string settings_;                // as the name's record keeps them
    std::string fingerprint_;             // of the series' slices
};

}  // namespace

std::string unreadableWarning(const std::vector<fs::path>& files, std::size_t seriesFolders,
                              bool all) {
    const bool isOne = files.size() == 1;
    return counted(files.size(), "file", "files") + " in the series' " +
           (seriesFolders == 1 ? "folder" : "folders") +
           " cannot be opened or read: " + pathList(files, all) +
           (isOne ? "; it is" : "; they are") + " left out of the series";
}

std::vector<BatchOutcome> convertBatchSeries(const BatchJob& job, std::size_t index) {
    std::vector<BatchOutcome> outcomes;
    const auto split =
        job.splits != nullptr ? job.splits->find(index) : OrientationSplits::const_iterator{};
    if (job.splits == nullptr || split == job.splits->end()) {
        outcomes.push_back(BatchSeries(job, index).run());
        return outcomes;
    }
    const CataloguedSeries& whole = job.catalogue.series().at(index);
    std::vector<std::shared_ptr<const FileBytes>> held;
    if (job.ahead != nullptr) {
        held = job.ahead->giveUpHeldFiles(index);
    }
    const bool isHeldWhole = held.size() == whole.slices.size();
    for (const OrientationPart& part : split->second) {
        // Each slice is of one part, which alone holds its file from now on.
        std::vector<std::shared_ptr<const FileBytes>> partHeld;
        for (const std::size_t place : part.group.slices) {
            if (isHeldWhole) {
                partHeld.push_back(std::move(held[place]));
            }
        }
        CataloguedSeries series = partSeries(whole, part);
        outcomes.push_back(BatchSeries(job, series, part, whole.key, std::move(partHeld)).run());
    }
    return outcomes;
}

}  // namespace pelorin
