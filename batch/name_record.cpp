/*
 * Keeps on disk, below the output folder, which series holds which output name and which output
 * file, so that separate processes can settle it among themselves. A claim is a small text file
 * whose path is hashed from what it claims: whoever creates it first holds it, and a later comer
 * reads it to learn the holder. The holder of a name later replaces its record with one that lists
 * the files it wrote. Ahead marks are written before their name is claimed, so that a later run
 * can find what a stopped one left. prepare() comes first, since claims, drafts and marks all go
 * into the folders it makes.
 */
#include "batch/name_record.h"

#include <cstdint>
#include <string_view>
#include <system_error>

#include "batch/listed_file.h"
#include "batch/name_pattern.h"
#include "platform/claim_file.h"
#include "platform/input_file.h"
#include "platform/output_write_error.h"
#include "platform/path_bytes.h"
#include "platform/replace_file.h"
#include "series/index_fields.h"
#include "series/uid_hash.h"

namespace pelorin {

namespace {

namespace fields = index_fields;

constexpr std::string_view kMagic = "pelorin-name";
// parseNameRecord compares the whole first line, magic, tab and version, so raising this number
// makes every record already on disk unreadable. File claims differ: their earlier version is
// still read.
constexpr int kVersion = 1;
// A record of a series of 100,000 raw slices with two headers each is about 20 MiB.
constexpr std::uint64_t kLargestRecord = std::uint64_t{64} << 20;
// aheadMarks picks marks out of the partial folder by this ending alone. The ".record" drafts
// beside them and the folder "ahead", which has no dot, do not match it.
constexpr const char* kAheadMarkEnd = ".ahead";
constexpr std::string_view kFileClaimMagic = "pelorin-file";
constexpr const char* kFileClaimEnd = ".file";
// A file's claim: its magic line and the series, the same for all the series' files, so that
// one draft gives each of them its claim. Claims of version 1 name the file as well.
constexpr int kFileClaimVersion = 2;
// 65,536 bytes. A claim holds two or three short lines, so a larger file is refused by its size
// before any of it is read into memory.
constexpr std::uint64_t kLargestFileClaim = 64 << 10;

// A feed ends a line and does not start another: "a\nb\n" gives two lines, not three, which the
// line counts in the parsers rely on. A last line without a feed is still returned. The views
// point into `text` and must not outlive it.
std::vector<std::string_view> splitLines(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const std::size_t feed = text.find('\n');
        lines.push_back(text.substr(0, feed));
        text.remove_prefix(feed == std::string_view::npos ? text.size() : feed + 1);
    }
    return lines;
}

// The line's one text field after its kind, or nothing.
std::optional<std::string> textOf(std::string_view line, std::string_view kind) {
    const auto parts = fields::splitFields(line);
    std::string text;
    if (parts.size() != 2 || parts[0] != kind || !fields::parse(parts[1], text)) {
        return std::nullopt;
    }
    return text;
}

std::string hexOf(std::uint64_t value) {
    return hashText(value, 16);
}

// The file `relative` of the output tree, read whole; never through a link, which is no file
// the batch wrote.
std::string readWhole(const OutputTree& tree, const std::string& relative, bool& exists,
                      std::uint64_t largest = kLargestRecord) {
    const std::filesystem::path file = tree.pathOf(relative);
    // A status that cannot be had is no absence: the reading says what is wrong.
    std::error_code ignored;
    // The status is that of the entry itself. A link whose target is gone thus counts as existing
    // and is refused below, where a status that follows links would report nothing there and the
    // claim would seem free.
    exists = std::filesystem::symlink_status(file, ignored).type() !=
             std::filesystem::file_type::not_found;
    if (!exists) {
        return {};
    }
    if (!tree.status(relative)) {
        throw NameRecordError("cannot read name record: " + pathMessageText(file) +
                              " (a link, or not a file of the output folder)");
    }
    InputFile input(file);
    if (!input.isOpen()) {
        throw NameRecordError("cannot read name record: " + pathMessageText(file));
    }
    // Checked before the buffer is made, so that a huge file under a record's name costs no
    // memory.
    if (input.size() > largest) {
        throw NameRecordError("name record " + pathMessageText(file) +
                              " is larger than any record a batch writes");
    }
    std::string text(static_cast<std::size_t>(input.size()), '\0');
    if (input.readAt(0, text.data(), text.size()) != text.size()) {
        throw NameRecordError("cannot read name record: " + pathMessageText(file));
    }
    return text;
}

}  // namespace

namespace {

// Hands the record's text to `emit` piece by piece, so that a record of many files is written
// without being held whole.
template <typename Emit>
void emitNameRecord(const NameRecord& record, Emit&& emit) {
    constexpr std::size_t kPiece = 64 * 1024;
    std::string text = std::string(kMagic) + "\t" + std::to_string(kVersion) + "\nseries";
    fields::append(text, record.key);
    text += "\nname";
    fields::append(text, record.name);
    text += '\n';
    if (record.converted) {
        const ConvertedRecord& converted = *record.converted;
        text += "converted";
        fields::append(text, converted.settings);
        fields::append(text, converted.fingerprint);
        // The count lets the parser notice a record that lost whole lines at its end, which the
        // check for the last line feed cannot see.
        fields::append(text, std::uint64_t{converted.files.size()});
        text += '\n';
        for (const ManifestFile& file : converted.files) {
            // Tested before a line is added, so a piece may pass 64 KiB by up to one line and no
            // line is split between pieces. What is left goes out after the loop, also for a
            // record without files.
            if (text.size() >= kPiece) {
                emit(std::string_view(text));
                text.clear();
            }
            text += "file";
            fields::append(text, file.bytes);
            fields::append(text, file.path);
            text += '\n';
        }
    }
    emit(std::string_view(text));
}

}  // namespace

std::string nameRecordText(const NameRecord& record) {
    std::string text;
    emitNameRecord(record, [&text](std::string_view piece) { text += piece; });
    return text;
}

// Takes the text that emitNameRecord writes, and nothing looser: three lines for a name only
// claimed, or those plus a "converted" line and one line for each file. `file` serves only the
// messages; any departure throws NameRecordError.
NameRecord parseNameRecord(std::string_view text, const std::filesystem::path& file) {
    const auto broken = [&](const std::string& why) {
        return NameRecordError("name record " + pathMessageText(file) + ": " + why);
    };
    // Every line is written with its feed, so a text that ends without one stopped in the middle
    // of a line. An empty file fails here too.
    if (!text.ends_with('\n')) {
        throw broken("cut short");
    }
    const std::vector<std::string_view> lines = splitLines(text);
    if (lines.size() < 3 || lines[0] != std::string(kMagic) + "\t" + std::to_string(kVersion)) {
        throw broken("not a record of this program's version");
    }
    NameRecord record;
    const auto key = textOf(lines[1], "series");
    const auto name = textOf(lines[2], "name");
    if (!key || !name) {
        throw broken("no series or no name");
    }
    record.key = *key;
    record.name = *name;
    if (lines.size() == 3) {
        return record;
    }
    const auto head = fields::splitFields(lines[3]);
    ConvertedRecord converted;
    std::uint64_t count = 0;
    // Four lines come before the files, so a record of two files has six lines and 6 - 4 must
    // equal the count it states. A "converted" line with no files is valid and states 0.
    if (head.size() != 4 || head[0] != "converted" || !fields::parse(head[1], converted.settings) ||
        !fields::parse(head[2], converted.fingerprint) || !fields::parse(head[3], count) ||
        count != lines.size() - 4) {
        throw broken("a broken converted line");
    }
    for (std::size_t i = 4; i < lines.size(); ++i) {
        const auto parts = fields::splitFields(lines[i]);
        ManifestFile written;
        if (parts.size() != 3 || parts[0] != "file" || !fields::parse(parts[1], written.bytes) ||
            !fields::parse(parts[2], written.path)) {
            throw broken("line " + std::to_string(i + 1) + ": a broken file line");
        }
        converted.files.push_back(std::move(written));
    }
    record.converted = std::move(converted);
    return record;
}

NameRecords::NameRecords(std::shared_ptr<const OutputTree> tree) : tree_(std::move(tree)) {}

NameRecords::NameRecords(const std::filesystem::path& outputFolder)
    : tree_(std::make_shared<const OutputTree>(outputFolder)) {}

void NameRecords::prepare() const {
    for (const char* folder : {kNamesFolder, kPartialFolder, kFileClaimsFolder}) {
        tree_->makeFolders(folder);
    }
    removeStaleClaimDrafts(*tree_, kPartialFolder);
}

// Hashing the collision key gives names that differ only in the case of ASCII letters one record,
// so "A/b" and "a/B" compete for the same claim. The hash also flattens the "/" of a name, so that
// the names folder needs no folders below it.
std::string NameRecords::recordPath(const std::string& name) const {
    return std::string(kNamesFolder) + "/" + hexOf(uidHash(nameCollisionKey(name))) + ".txt";
}

// Also the stem of the name's other entries in the partial folder: write() adds ".record" to it,
// aheadMarkPath the hash of the series and ".ahead".
std::string NameRecords::partialFolder(const std::string& name) const {
    return std::string(kPartialFolder) + "/" + hexOf(uidHash(nameCollisionKey(name)));
}

std::string NameRecords::aheadFolder() const {
    return std::string(kPartialFolder) + "/ahead";
}

std::string NameRecords::aheadFolder(const std::string& key) const {
    return aheadFolder() + "/" + hexOf(uidHash(key)) + ".series";
}

// Empty when the name has no record. The record returned may spell the name in another case than
// `name`, since only their collision keys must agree.
std::optional<NameRecord> NameRecords::read(const std::string& name) const {
    const std::filesystem::path file = tree_->pathOf(recordPath(name));
    bool exists = false;
    const std::string text = readWhole(*tree_, recordPath(name), exists);
    if (!exists) {
        return std::nullopt;
    }
    NameRecord record = parseNameRecord(text, file);
    const auto ignored = [&](const std::string& why) {
        return IgnoredRecordError("ignored name record " + pathMessageText(file) + ": " + why);
    };
    // The file's path holds only a hash of the name, so two names could share it, or a file could
    // have been copied there. The name inside decides.
    if (nameCollisionKey(record.name) != nameCollisionKey(name)) {
        throw ignored("it is the record of another name: " + record.name);
    }
    // One listed path that does not pass fails the whole record, so a caller never gets a list of
    // which a part was left out.
    if (record.converted) {
        for (const ManifestFile& listed : record.converted->files) {
            if (std::string problem = listedFileProblem(listed.path, record.name);
                !problem.empty()) {
                throw ignored(problem);
            }
        }
    }
    return record;
}

// The caller learns the outcome from the key of the record returned: its own key means that it
// holds the name, from now or from an earlier run, another key means that the name is taken. A
// record from an earlier run may carry its converted files.
NameRecord NameRecords::claim(const std::string& name, const std::string& key) const {
    NameRecord claimed{key, name, std::nullopt};
    if (claimFile(*tree_, recordPath(name), nameRecordText(claimed), kPartialFolder)) {
        return claimed;
    }
    if (auto record = read(name)) {
        return *record;
    }
    // Gone between the claim and the reading: only a user removes records.
    throw NameRecordError("name record " + pathMessageText(tree_->pathOf(recordPath(name))) +
                          " vanished while it was read");
}

// Takes the place of the record that claim() made. Nothing here compares the keys, so the caller
// must have seen its own key come back from claim() first.
void NameRecords::write(const NameRecord& record) const {
    // Only the series that holds the name writes its record: the draft's name is its own.
    replaceFileWith(*tree_, recordPath(record.name), partialFolder(record.name) + ".record",
                    [&](OutputFile& out) {
                        emitNameRecord(record, [&out](std::string_view piece) {
                            out.write(piece.data(), piece.size());
                        });
                    });
}

// Both hashes are in the path, so two series that want the same name leave separate marks and
// neither overwrites the other's.
std::string NameRecords::aheadMarkPath(const std::string& name, const std::string& key) const {
    return partialFolder(name) + "." + hexOf(uidHash(key)) + kAheadMarkEnd;
}

void NameRecords::markAhead(const std::string& name, const std::string& key) const {
    const std::string text = nameRecordText(NameRecord{key, name, std::nullopt});
    const std::string mark = aheadMarkPath(name, key);
    // A mark of the series left by a run stopped on the way says the same: it is replaced.
    tree_->remove(mark);
    // A mark that could not be written to its end is removed before the error goes on, so that no
    // half mark stays for aheadMarks to find.
    try {
        auto out = tree_->createNew(mark);
        if (!out) {
            throw OutputWriteError(tree_->pathOf(mark), "a file of this name exists already");
        }
        out->write(text.data(), text.size());
        out->close();
    } catch (...) {
        tree_->removeAll(mark);
        throw;
    }
}

void NameRecords::removeAheadMark(const std::string& name, const std::string& key) const {
    tree_->removeAll(aheadMarkPath(name, key));
}

// Returns the marks whose content agrees with their path. One that can be read but does not agree
// stays on disk and is told in `ignored`; one that is gone by the time it is read is passed over.
std::vector<NameRecord> NameRecords::aheadMarks(std::vector<std::string>& ignored) const {
    std::vector<NameRecord> marks;
    for (const std::string& entry : tree_->names(kPartialFolder)) {
        if (!entry.ends_with(kAheadMarkEnd)) {
            continue;
        }
        const std::string mark = std::string(kPartialFolder) + "/" + entry;
        try {
            bool exists = false;
            const std::filesystem::path file = tree_->pathOf(mark);
            const std::string text = readWhole(*tree_, mark, exists);
            if (!exists) {
                continue;
            }
            NameRecord read = parseNameRecord(text, file);
            std::string problem = listedNameProblem(read.name);
            // The path is worked out again from the name and key inside. A mark that was renamed
            // or copied gives another path, and so cannot speak for a series that did not leave
            // it.
            if (problem.empty() && mark != aheadMarkPath(read.name, read.key)) {
                problem = "it is not the mark of the name and series it gives";
            }
            if (!problem.empty()) {
                ignored.push_back("ignored ahead mark " + pathMessageText(file) + ": " + problem);
                continue;
            }
            marks.push_back(std::move(read));
        } catch (const NameRecordError&) {
            // Cut short by a kill while it was written, before its name was claimed: nothing to
            // take back.
            tree_->removeAll(mark);
        }
    }
    return marks;
}

// As with names, paths that differ only in ASCII case share one claim, because on some file
// systems they are one file.
std::string NameRecords::fileClaimPath(const std::string& path) const {
    return std::string(kFileClaimsFolder) + "/" + hexOf(uidHash(nameCollisionKey(path))) +
           kFileClaimEnd;
}

namespace {

std::string fileClaimText(const std::string& key) {
    std::string text =
        std::string(kFileClaimMagic) + "\t" + std::to_string(kFileClaimVersion) + "\nseries";
    fields::append(text, key);
    text += '\n';
    return text;
}

// The series of the claim `text`, when it is a claim of a version this program reads, and the
// file it names where it names one.
struct FileClaim {
    std::string key;
    // Empty for a claim of version 2, which leaves only the hash in the claim's path to tie it to
    // its file.
    std::optional<std::string> file;
};

std::optional<FileClaim> parseFileClaim(std::string_view text) {
    const std::vector<std::string_view> lines = splitLines(text);
    const std::string magic = std::string(kFileClaimMagic) + "\t";
    if (lines.size() == 2 && lines[0] == magic + std::to_string(kFileClaimVersion)) {
        if (auto key = textOf(lines[1], "series")) {
            return FileClaim{std::move(*key), std::nullopt};
        }
    }
    // Claims of version 1 have a third line with the file, so outputs claimed in that form keep
    // their holder.
    if (lines.size() == 3 && lines[0] == magic + "1") {
        auto key = textOf(lines[1], "series");
        auto file = textOf(lines[2], "file");
        if (key && file) {
            return FileClaim{std::move(*key), std::move(*file)};
        }
    }
    return std::nullopt;
}

}  // namespace

// Empty means that nobody holds the file. A claim that exists but cannot be understood throws
// instead, so that it is not mistaken for a free file.
std::optional<std::string> NameRecords::fileHolder(const std::string& path) const {
    const std::string claim = fileClaimPath(path);
    const std::filesystem::path shown = tree_->pathOf(claim);
    bool exists = false;
    const std::string held = readWhole(*tree_, claim, exists, kLargestFileClaim);
    if (!exists) {
        return std::nullopt;
    }
    const auto parsed = parseFileClaim(held);
    if (!parsed) {
        throw NameRecordError("file claim " + pathMessageText(shown) +
                              ": not a claim of this program's version");
    }
    if (parsed->file && nameCollisionKey(*parsed->file) != nameCollisionKey(path)) {
        throw NameRecordError("file claim " + pathMessageText(shown) +
                              " is that of another file: " + *parsed->file);
    }
    return parsed->key;
}

// Returns the key of the holder, which is `key` itself when the series has the file, whether
// claimed now or before.
std::string NameRecords::claimOutputFile(const std::string& path, const std::string& key) const {
    if (claimFile(*tree_, fileClaimPath(path), fileClaimText(key), kPartialFolder)) {
        return key;
    }
    if (auto holder = fileHolder(path)) {
        return *holder;
    }
    // Given up between the claim and the reading: claimed again.
    return claimOutputFile(path, key);
}

// Claims many files with one text and returns the first path, by its index, that another series
// holds, or nothing when all are the series' own. `claimedNow` gains the indexes of the claims
// made by this call, also when it fails or finds another holder. Nothing is released here: the
// caller can give back just those and leave claims from earlier runs alone.
std::optional<FileHolder> NameRecords::claimOutputFiles(
    std::span<const std::string_view> paths, const std::string& key,
    std::vector<std::size_t>& claimedNow) const {
    std::vector<std::string> leaves;
    leaves.reserve(paths.size());
    // claimFiles takes names within the folder, so the folder and its "/" are cut off the claim's
    // path.
    const std::size_t folderEnd = std::string_view(kFileClaimsFolder).size() + 1;
    for (const std::string_view path : paths) {
        leaves.push_back(fileClaimPath(std::string(path)).substr(folderEnd));
    }
    std::vector<bool> claimed;
    claimed.reserve(paths.size());
    const auto noteClaimed = [&] {
        // Runs to the size of `claimed`, not of `paths`: when claimFiles throws, the list may not
        // have reached every path.
        for (std::size_t i = 0; i < claimed.size(); ++i) {
            if (claimed[i]) {
                claimedNow.push_back(i);
            }
        }
    };
    try {
        claimFiles(*tree_, kFileClaimsFolder, leaves, fileClaimText(key), kPartialFolder, claimed);
    } catch (...) {
        noteClaimed();
        throw;
    }
    noteClaimed();
    // With `claimed` {true, false, true} only path 1 is looked up. If its claim carries `key`, it
    // is the series' own from before and stays out of `claimedNow`; if it carries another key, the
    // result is index 1 with that key.
    for (std::size_t i = 0; i < paths.size(); ++i) {
        if (claimed[i]) {
            continue;
        }
        const std::string path(paths[i]);
        auto holder = fileHolder(path);
        // The claim was given up after claimFiles met it. Claiming it singly may succeed, and then
        // it counts as made by this call, or lose to another series.
        if (!holder) {
            holder = claimOutputFile(path, key);
            if (*holder == key) {
                claimedNow.push_back(i);
            }
        }
        if (*holder != key) {
            return FileHolder{i, std::move(*holder)};
        }
    }
    return std::nullopt;
}

void NameRecords::releaseOutputFile(const std::string& path, const std::string& key) const {
    const std::string claim = fileClaimPath(path);
    try {
        bool exists = false;
        const std::string held = readWhole(*tree_, claim, exists, kLargestFileClaim);
        const auto parsed = parseFileClaim(held);
        // Only a claim that carries `key` is removed. A missing claim, or one that another series
        // holds, is left as it is without an error, so releasing twice does no harm.
        if (exists && parsed && parsed->key == key) {
            tree_->removeAll(claim);
        }
    } catch (const NameRecordError&) {
        // Not a claim this program wrote, or none that can be read: it stays.
    }
}

}  // namespace pelorin
