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

// What the manifest tells of a series whatever becomes of it.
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
    BatchSeries(const BatchJob& job, std::size_t index)
        : job_(job),
          series_(job.catalogue.series().at(index)),
          index_(index),
          progress_(job.listener) {
        outcome_.entry = entryOf(series_);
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
            fail("cannot write output file: " + pathMessageText(failure.file()) + " (" +
                 failure.reason() + ")");
        } catch (const std::exception& failure) {
            fail(failure.what());
        }
        if (outcome_.entry.status != ManifestStatus::kConverted) {
            outcome_.filesWritten = outcome_.bytesWritten = 0;
        }
        tellUnreadable();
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
        // Where the files lie until they are put in place: the partial folder of the name, or
        // the ahead folder of a conversion made while the walk went on.
        std::string partial = job_.records.partialFolder(outcome_.name);
        std::optional<AheadConversion> ahead =
            job_.ahead != nullptr ? job_.ahead->take(index_, series_.slices.size()) : std::nullopt;
        if (ahead && ahead->placed) {
            // Claimed, put in place and recorded while the walk went on.
            outcome_.entry.warnings = ahead->outcome.findings.warningTexts(false);
            tellFindings(ahead->outcome.findings);
            tellNotes(ahead->outcome.notes);
            tellPlaced(std::move(*ahead->placed));
            outcome_.entry.status = ManifestStatus::kConverted;
            return;
        }
        const std::string settings = settingsText(job_.settings);
        const std::string fingerprint = slicesFingerprint(series_);
        // Before anything is written: the refusals told, or the name claimed and the warnings
        // told.
        const FindingsHeard mayWrite = [&](const SeriesFindings& findings) {
            outcome_.entry.warnings = findings.warningTexts(false);
            if (findings.isRefused) {
                tellFindings(findings);
                return false;
            }
            if (!claim(settings, fingerprint)) {
                return false;
            }
            tellFindings(findings);
            return true;
        };
        if (ahead) {
            partial = job_.records.aheadFolder(series_.key);
        }
        SeriesOutcome converted =
            ahead ? adopted(std::move(ahead->outcome),
                            [&](const SeriesFindings& findings) {
                                // What a run stopped on the way left in the name's partial
                                // folder goes; the files come from the ahead folder.
                                if (!mayWrite(findings)) {
                                    return false;
                                }
                                tree().removeAll(job_.records.partialFolder(outcome_.name));
                                return true;
                            })
                  : convertHere(
                        [&](const SeriesFindings& findings) {
                            return mayWrite(findings) && clearFolder(partial);
                        },
                        partial);
        if (converted.isRefused()) {
            outcome_.skip = SkipReason::kRefused;
            outcome_.entry.status = ManifestStatus::kSkipped;
            outcome_.entry.reason = joined(converted.findings.refusalTexts(false), " / ");
            return;
        }
        if (isStopped_) {
            return;
        }
        tellNotes(converted.notes);
        if (!converted.isComplete) {
            tree().removeAll(partial);
            std::vector<std::string> reasons;
            const NativeText folder = (job_.catalogue.root() / series_.folders.front()).native();
            for (const ConversionFailure& failure : converted.failures) {
                reasons.push_back(failureText(failure, folder));
            }
            fail(reasons.empty() ? std::string("the conversion did not complete")
                                 : joined(reasons, " / "));
            return;
        }
        std::vector<ManifestFile> placed = placedFilesOf(converted.written, outcome_.name);
        const std::string taken = claimPlacedFiles(job_.records, placed, oldFiles_, series_.key);
        if (!taken.empty()) {
            tree().removeAll(partial);
            fail(taken);
            return;
        }
        try {
            placeFiles(converted.written, partial);
        } catch (...) {
            releasePlacedFiles(job_.records, placed, oldFiles_, series_.key);
            throw;
        }
        converted.written = WrittenFiles{};
        // The record holds the list while it is written, the outcome after: one copy at a time.
        NameRecord record{series_.key, outcome_.name,
                          ConvertedRecord{settings, fingerprint, std::move(placed)}};
        try {
            job_.records.write(record);
        } catch (...) {
            tellPlaced(std::move(record.converted->files));
            throw;
        }
        tellPlaced(std::move(record.converted->files));
        // What the last conversion wrote and this one did not goes, once this one is in place.
        removeOldFiles(job_.records, oldFiles_, outcome_.entry.files, series_.key);
        outcome_.entry.status = ManifestStatus::kConverted;
    }

    // The conversion of the series' slices here and now, from the files kept of them where the
    // walk kept them. Its records are the conversion's slices meanwhile: series_ holds none
    // until it returns.
    SeriesOutcome convertHere(const FindingsHeard& beforeWriting, const std::string& partial) {
        std::vector<std::shared_ptr<const FileBytes>> kept;
        if (job_.ahead != nullptr) {
            kept = job_.ahead->takeKept(index_);
        }
        // A series larger than the memory for whole files was kept only in part: its files are
        // read again, so that the memory goes before its slices are made.
        if (std::find(kept.begin(), kept.end(), nullptr) != kept.end() ||
            kept.size() < job_.catalogue.seriesAt(index_).slices.size()) {
            kept.clear();
        }
        LentSeries lent(job_.catalogue.seriesAt(index_), job_.catalogue.root(), std::move(kept),
                        job_.catalogue.origin());
        const NativeText partialBase =
            (tree().pathOf(partial) / namePath(leafOf(outcome_.name))).native();
        return runSeriesJob(job_.settings, lent.series(), partialBase, progress_, beforeWriting);
    }

    // The conversion made ahead, as if made here: its findings heard before its files are
    // put in place.
    static SeriesOutcome adopted(SeriesOutcome made, const FindingsHeard& mayWrite) {
        if (!mayWrite(made.findings)) {
            made.written.clear();
            made.notes.clear();
            made.isComplete = false;
        }
        return made;
    }

    // The series is up to date and stops here, or holds its name (claimed now or before) with a
    // record that names no files while they are replaced.
    bool claim(const std::string& settings, const std::string& fingerprint) {
        const NameRecord record = job_.records.claim(outcome_.name, series_.key);
        if (record.key != series_.key) {
            fail("its output name " + outcome_.name + " is taken in the output folder by series " +
                 record.key + " (" +
                 pathMessageText(tree().pathOf(job_.records.recordPath(outcome_.name))) +
                 "), which another run wrote there");
            return false;
        }
        if (!job_.force &&
            isUpToDate(record, settings, fingerprint, newestSliceOf(series_), tree())) {
            isStopped_ = true;
            outcome_.skip = SkipReason::kUpToDate;
            outcome_.entry.status = ManifestStatus::kSkipped;
            outcome_.entry.reason = "up to date";
            outcome_.entry.files = record.converted->files;
            return false;
        }
        if (record.converted) {
            // While the files are replaced, the record lists those of the last conversion with
            // no settings, which no run takes for up to date: they go once the new ones are in
            // place, also when a run stopped on the way leaves that to the next.
            oldFiles_ = record.converted->files;
            job_.records.write(
                NameRecord{series_.key, outcome_.name, ConvertedRecord{{}, {}, oldFiles_}});
        }
        return true;
    }

    // An empty partial folder: what a run stopped on the way left of the series' files goes.
    bool clearFolder(const std::string& partial) const {
        tree().removeAll(partial);
        tree().makeFolders(partial);
        return true;
    }

    // Every file of the complete conversion from the partial folder to its place.
    void placeFiles(const WrittenFiles& written, const std::string& partial) {
        putFilesInPlace(tree(), written, partial, outcome_.name);
        tree().removeAll(partial);
    }

    const OutputTree& tree() const { return job_.records.tree(); }

    void tellPlaced(std::vector<ManifestFile> files) {
        for (const ManifestFile& file : files) {
            ++outcome_.filesWritten;
            outcome_.bytesWritten += file.bytes;
        }
        outcome_.entry.files = std::move(files);
    }

    // What the writers left out, after writing.
    void tellNotes(const std::vector<std::string>& notes) {
        for (const std::string& note : notes) {
            outcome_.entry.warnings.push_back(note);
            job_.listener.seriesNote(outcome_.name, note);
        }
    }

    void tellFindings(const SeriesFindings& findings) {
        job_.listener.seriesChecked(outcome_.name, findings);
    }

    // The files in the series' folders that could not be read, whatever became of the series.
    void tellUnreadable() {
        if (job_.unreadable == nullptr) {
            return;
        }
        const auto found = job_.unreadable->find(series_.key);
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
    const CataloguedSeries& series_;
    std::size_t index_;
    SeriesSlices progress_;
    BatchOutcome outcome_;
    bool isStopped_ = false;
    std::vector<ManifestFile> oldFiles_;  // what the name's record listed before this conversion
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

BatchOutcome convertBatchSeries(const BatchJob& job, std::size_t index) {
    return BatchSeries(job, index).run();
}

}  // namespace pelorin
