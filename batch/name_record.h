#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "batch/manifest_line.h"
#include "platform/output_tree.h"

namespace pelorin {

// Where a batch keeps, below its output folder, what it knows of each output name: which series
// holds the name, and what that series' last complete conversion wrote under it.
inline constexpr const char* kNamesFolder = ".pelorin-names";
// Where each series' files are written until its conversion completes, one folder per name, and
// every other file before it is given its name (records, claims, the manifest).
inline constexpr const char* kPartialFolder = ".pelorin-partial";
// Where a batch keeps, below its output folder, which series wrote each file (its claim).
inline constexpr const char* kFileClaimsFolder = ".pelorin-files";

// What a series' last complete conversion wrote.
struct ConvertedRecord {
    std::string settings;     // how it was converted (mode, headers, values, order, refusals)
    std::string fingerprint;  // of its slices: their paths, sizes and last writes
    std::vector<ManifestFile> files;
    friend bool operator==(const ConvertedRecord&, const ConvertedRecord&) = default;
};

// The record of one output name. A text file of lines, fields between tabs, escaped as an index
// escapes them:
//
//   pelorin-name <TAB> 1                     the format and its version
//   series <TAB> KEY                         the series that holds the name (seriesKeyOf)
//   name <TAB> NAME                          the name as the pattern made it
//   converted <TAB> SETTINGS <TAB> FINGERPRINT <TAB> N   once a conversion completed, then
//   file <TAB> BYTES <TAB> PATH              N lines: each file, below the output folder
//
// A name is claimed by creating its record holding the first three lines, which only one
// series can do (claimFile); the record then only changes as a whole (replaceFile): to those
// three lines before its files are replaced, to all of them once they all are. Nothing in it
// depends on time or on the run.
struct NameRecord {
    std::string key;
    std::string name;
    std::optional<ConvertedRecord> converted;
    friend bool operator==(const NameRecord&, const NameRecord&) = default;
};

// A record that cannot be read, or is none: what() names the file and why.
class NameRecordError : public std::runtime_error {
  public:
    explicit NameRecordError(const std::string& message) : std::runtime_error(message) {}
};

// A record or mark that can be read but lists what the batch may not touch (listedFileProblem):
// it is ignored, never acted on, and what() says so, naming the file.
class IgnoredRecordError : public NameRecordError {
  public:
    explicit IgnoredRecordError(const std::string& message) : NameRecordError(message) {}
};

std::string nameRecordText(const NameRecord& record);
// Throws NameRecordError (naming `file`) for a text that is no record.
NameRecord parseNameRecord(std::string_view text, const std::filesystem::path& file);

// A file another series holds: its place among the paths claimed, and that series' key.
struct FileHolder {
    std::size_t index = 0;
    std::string key;
};

// The records of an output folder. Every path it gives lies below the output folder, as the
// output tree takes it ("/" between names).
class NameRecords {
  public:
    explicit NameRecords(std::shared_ptr<const OutputTree> tree);
    // Opens the output folder (made where missing). Throws OutputWriteError.
    explicit NameRecords(const std::filesystem::path& outputFolder);

    const OutputTree& tree() const { return *tree_; }

    // The folders the records, the claims of files and the partial files lie in, made when
    // missing, and the drafts in them that processes which ended left. Throws OutputWriteError
    // (OutputTreeRefusal where one is a link or no folder).
    void prepare() const;

    // The file of a name's record: named by a hash of nameCollisionKey(name), so that names
    // that are one on some file system share one record.
    std::string recordPath(const std::string& name) const;
    // The folder in which a name's files are written before they are moved into place.
    std::string partialFolder(const std::string& name) const;
    // The folder in which series are converted ahead of the batch's turn for them, while the
    // walk goes on (AheadConversions), and in it the folder that keeps the files of series `key`
    // that wait for the batch's turn.
    std::string aheadFolder() const;
    std::string aheadFolder(const std::string& key) const;

    // The record of `name`, when it has one. Throws NameRecordError, and IgnoredRecordError for a
    // record of another name or one that lists a file that is none of this name's.
    std::optional<NameRecord> read(const std::string& name) const;
    // Claims `name` for the series `key` unless another holds it, and returns its record as it
    // stands then: its key is `key` when the name is that series' (claimed now or before).
    // Throws OutputWriteError and NameRecordError.
    NameRecord claim(const std::string& name, const std::string& key) const;
    // Replaces the record of a claimed name as a whole, through a draft of its own that goes on
    // every way out. Throws OutputWriteError.
    void write(const NameRecord& record) const;

    // The mark a conversion made ahead leaves beside the name's partial folder before it claims
    // the name, while it cannot know yet whether a series found later keeps it: a record's first
    // three lines, naming the series. It goes once the walk is over and that is known, so that
    // a mark that outlives its run shows the next what that run may have to undo.
    // Each series has a mark of its own, so that one that fails to claim the name removes none
    // of another's.
    std::string aheadMarkPath(const std::string& name, const std::string& key) const;
    // Throws OutputWriteError.
    void markAhead(const std::string& name, const std::string& key) const;
    void removeAheadMark(const std::string& name, const std::string& key) const;
    // The marks in the output folder that can be read, of this run and of runs stopped on the way.
    // A mark that is not where its name and series put it, or gives a name that leads outside
    // the output folder, is left as it is and a warning about it added to `ignored`.
    std::vector<NameRecord> aheadMarks(std::vector<std::string>& ignored) const;

    // The claim of one file below the output folder (a path as the records list it): named by a
    // hash of nameCollisionKey(path), so that one file, whatever the case of its letters, is
    // claimed once, whichever name it is a file of ("S" of 10,001 raw slices and "S1" of one
    // both name "S10001.raw"). It holds the series that wrote the file.
    std::string fileClaimPath(const std::string& path) const;
    // Claims `path` for series `key`, and returns the key of the series that holds it: `key`
    // when claimed now or before. Throws OutputWriteError and NameRecordError.
    std::string claimOutputFile(const std::string& path, const std::string& key) const;
    // Claims each of `paths` for series `key` as claimOutputFile does, in one go (one draft, the
    // claims' folder entered once). Returns the first of them that another series holds, or
    // nothing when they are all `key`'s now; `claimedNow` gets the place among `paths` of each
    // that this call claimed, also as far as it got when this throws. Throws OutputWriteError and
    // NameRecordError.
    std::optional<FileHolder> claimOutputFiles(std::span<const std::string_view> paths,
                                               const std::string& key,
                                               std::vector<std::size_t>& claimedNow) const;
    // The key of the series whose claim `path` has, or nothing when it has none. Throws
    // NameRecordError for a claim that cannot be read, or that is another file's.
    std::optional<std::string> fileHolder(const std::string& path) const;
    // Gives up series `key`'s claim of `path`; another's stays.
    void releaseOutputFile(const std::string& path, const std::string& key) const;

  private:
    std::shared_ptr<const OutputTree> tree_;
};

}  // namespace pelorin
