#include "cli/batch_series.h"

#include <algorithm>
#include <charconv>
#include <exception>
#include <iterator>
#include <new>

#include "cli/batch_ahead.h"
#include "cli/convert_options.h"
#include "cli/failure_message.h"
#include "cli/file_claims.h"
#include "cli/name_list.h"
#include "cli/old_files.h"
#include "cli/utf8_text.h"
#include "dicom/text_decoding.h"
#include "output/output_failure.h"
#include "platform/path_bytes.h"
#include "series/lent_series.h"
#include "series/series_selection.h"
#include "series/uid_hash.h"

namespace pelorin::cli {

namespace {

namespace fs = std::filesystem;

struct ModeWord {
    ConversionMode mode;
    const char* word;
};

// These words reach the name records through settingsText, so changing one makes earlier records
// of that mode differ and their series convert again.
constexpr ModeWord kModeWords[] = {{kMultiRaw, "raw"},
                                   {kSingleVolume, "volume"},
                                   {kFilledVolume, "filled"},
                                   {kRunVolumes, "runs"}};

const char* modeWord(ConversionMode mode) {
    for (const ModeWord& m : kModeWords) {
        if (m.mode == mode) {
            return m.word;
        }
    }
    // A mode without a row above. Two such modes would read alike in the records, so a new mode
    // needs a word of its own.
    return "none";
}

// What the manifest tells of a series whatever becomes of it.
ManifestEntry entryOf(const CataloguedSeries& series) {
    const SeriesFacts& facts = series.facts;
    ManifestEntry entry;
    entry.seriesUid = withoutPadding(facts.seriesInstanceUid);
    entry.studyUid = withoutPadding(facts.studyInstanceUid);
    // The number in the facts counts only when its presence is marked; otherwise the entry keeps
    // its default.
    if (facts.isPresent(presence::kSeriesNumber)) {
        entry.seriesNumber = facts.seriesNumber;
    }
    entry.modality = utf8FromDicomText(facts.modality, "");
    entry.description = utf8FromDicomText(facts.seriesDescription, facts.specificCharacterSet);
    entry.slices = series.slices.size();
    // The folders are relative to the root of the tree, so an empty one is the root itself and is
    // listed as ".".
    for (const fs::path& folder : series.folders) {
        entry.sources.push_back(folder.empty() ? std::string(".") : manifestPath(folder));
    }
    return entry;
}

// The separator goes in only once there is text before it: "a" and "b" with " / " give "a / b", a
// single text stands alone, and no texts give an empty string.
std::string joined(const std::vector<std::string>& texts, const char* separator) {
    std::string text;
    for (const std::string& part : texts) {
        text += (text.empty() ? "" : separator) + part;
    }
    return text;
}

// The text of a failure for the manifest: the converter's message without its lead.
std::string reasonOf(const ConversionFailure& failure, const NativeText& folder) {
    const std::string message = failureMessage(failure, folder);
    const std::string lead = std::string(kConvertProgram) + ": ";
    // A message that does not start with the lead is kept whole.
    return message.starts_with(lead) ? message.substr(lead.size()) : message;
}

// A series' way through the batch, step by step; each step that ends it says how.
class BatchSeries {
  public:
    // The lookups use at(), which throws std::out_of_range: the index must be one of the
    // catalogue's and the names must hold the series' key.
    BatchSeries(const BatchJob& job, std::size_t index, SeriesProgress& progress,
                BatchConsole& console)
        : job_(job),
          series_(job.catalogue.series().at(index)),
          index_(index),
          progress_(progress),
          console_(console) {
        // Filled before any step runs, so that a series that fails at once still has its identity
        // and name in the manifest.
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
            if (!job_.quiet) {
                console_.say(std::string(kConvertProgram) + ": warning: " + failure.what());
            }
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
            outcome_.entry.warnings = ahead->outcome.findings.warningTexts(false, job_.root);
            tellWarnings(ahead->outcome.findings);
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
            outcome_.entry.warnings = findings.warningTexts(false, job_.root);
            if (findings.isRefused) {
                tellRefusals(findings);
                return false;
            }
            if (!claim(settings, fingerprint)) {
                return false;
            }
            tellWarnings(findings);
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
            outcome_.entry.reason =
                joined(converted.findings.refusalTexts(false, job_.root), " / ");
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
                reasons.push_back(reasonOf(failure, folder));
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
        return convertOneSeries(job_.settings, lent.series(), partialBase, progress_,
                                beforeWriting);
    }

    // The conversion made ahead, as if made here: its findings heard before its files are
    // put in place.
    static SeriesOutcome adopted(SeriesOutcome made, const FindingsHeard& mayWrite) {
        if (!mayWrite(made.findings)) {
            // With nothing written, no notes and not complete, convert() neither places files nor
            // tells what the writers left out.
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
            // Notes join the findings' warnings in the manifest even when quiet; only the console
            // is spared.
            outcome_.entry.warnings.push_back(note);
            if (!job_.quiet) {
                console_.say(std::string(kConvertProgram) + ": warning: " + outcome_.name + ": " +
                             note);
            }
        }
    }

    void tellRefusals(const SeriesFindings& findings) {
        for (const std::string& text : findings.refusalTexts(job_.verbose, job_.root)) {
            console_.say(std::string(kConvertProgram) + ": not converted: " + outcome_.name + ": " +
                         text);
        }
    }

    void tellWarnings(const SeriesFindings& findings) {
        if (job_.quiet) {
            return;
        }
        for (const std::string& text : findings.warningTexts(job_.verbose, job_.root)) {
            console_.say(std::string(kConvertProgram) + ": warning: " + outcome_.name + ": " +
                         text);
        }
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
        if (!job_.quiet) {
            console_.say(std::string(kConvertProgram) + ": warning: " + outcome_.name + ": " +
                         unreadableWarning(found->second, folders, job_.verbose));
        }
    }

    // Settles the outcome as failed from any step, also after files were listed, which is why the
    // list is cleared and an earlier skip reason is reset.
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
    SeriesProgress& progress_;
    BatchConsole& console_;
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

void putFilesInPlace(const OutputTree& tree, const WrittenFiles& written, std::string_view from,
                     const std::string& name) {
    const std::string folderPart = folderPartOf(name);
    // The output folder itself is there: the batch made its working folders in it.
    if (!folderPart.empty()) {
        tree.makeFolders(folderPart.substr(0, folderPart.size() - 1));
    }
    const std::string to = folderPart.empty() ? "" : folderPart.substr(0, folderPart.size() - 1);
    // A few thousand names at a time, so that a series of many files is not listed twice over.
    constexpr std::size_t kLeavesAtOnce = 4096;
    std::vector<std::string> leaves;
    leaves.reserve(std::min(written.size(), kLeavesAtOnce));
    for (std::size_t i = 0; i < written.size(); ++i) {
        leaves.push_back(pathBytes(written.pathAt(i).filename()));
        if (leaves.size() == kLeavesAtOnce || i + 1 == written.size()) {
            tree.replaceEach(from, to, leaves);
            leaves.clear();
        }
    }
}

std::string settingsText(const SeriesSettings& settings) {
    std::string text = std::string("mode ") + modeWord(settings.mode) + "; headers";
    for (const HeaderFormat format : settings.headers) {
        text += format == HeaderFormat::Nrrd ? " nrrd" : " mhd";
    }
    text += settings.headers.empty() ? " none" : "";
    text += settings.values == SampleValues::Modality ? "; values modality" : "; values stored";
    text += settings.order == SliceOrder::Position ? "; order position" : "; order instance";
    text += settings.asStored ? "; refusals copied as stored" : "; refusals kept";
    // Only where other than the .vol alone, so that the records of earlier runs still match.
    const VolumeFormats& formats = settings.formats;
    if (!formats.vol || formats.wantsNifti()) {
        text += "; formats";
        text += formats.vol ? " vol" : "";
        text += formats.nifti ? " nifti" : "";
        text += formats.niftiGz ? " nifti-gz" : "";
    }
    if (settings.sidecar) {
        text += settings.sidecar->identifiers ? "; sidecar with identifiers" : "; sidecar";
    }
    text += settings.preview ? "; preview" : "";
    return text;
}

std::string slicesFingerprint(const CataloguedSeries& series) {
    // FNV-1a over each slice's path bytes, size and last write.
    std::uint64_t hash = 0xCBF29CE484222325ull;
    const auto mix = [&](std::string_view bytes) {
        for (const char c : bytes) {
            hash ^= static_cast<unsigned char>(c);
            hash *= 0x100000001B3ull;
        }
    };
    const auto mixNumber = [&](auto number) {
        // A 64-bit number takes at most 20 characters in decimal, its sign included, so the buffer
        // cannot run out.
        char digits[24];
        const auto end = std::to_chars(std::begin(digits), std::end(digits), number).ptr;
        mix(std::string_view(digits, static_cast<std::size_t>(end - digits)));
    };
    std::string path;
    for (const SliceRecord& record : series.slices) {
        path.clear();
        appendPathBytes(record.relativePath, path);
        mix(path);
        // The separators keep neighbouring values apart: size 1 with time 23 is mixed as "1,23;"
        // and size 12 with time 3 as "12,3;". The length is given because a view made from "\0"
        // alone would end at the zero byte and be empty.
        mix(std::string_view("\0", 1));
        mixNumber(record.fileSize);
        mix(",");
        mixNumber(record.modifiedNanoseconds);
        mix(";");
    }
    return hashText(hash, 16);
}

std::int64_t newestSliceOf(const CataloguedSeries& series) {
    // A series without slices gives 0.
    std::int64_t newest = 0;
    for (const SliceRecord& record : series.slices) {
        newest = std::max(newest, record.modifiedNanoseconds);
    }
    return newest;
}

bool isUpToDate(const NameRecord& record, const std::string& settings,
                const std::string& fingerprint, std::int64_t newestSlice, const OutputTree& tree) {
    if (!record.converted || record.converted->settings != settings ||
        record.converted->fingerprint != fingerprint) {
        return false;
    }
    return std::all_of(record.converted->files.begin(), record.converted->files.end(),
                       [&](const ManifestFile& file) {
                           const auto status = tree.status(file.path);
                           return status && status->size == file.bytes &&
                                  status->modifiedNanoseconds >= newestSlice;
                       });
}

BatchOutcome convertBatchSeries(const BatchJob& job, std::size_t index, SeriesProgress& progress,
                                BatchConsole& console) {
    return BatchSeries(job, index, progress, console).run();
}

}  // namespace pelorin::cli
