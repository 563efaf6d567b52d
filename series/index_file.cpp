/*
 * Writes an index of series and slices as lines of tab-separated fields and reads it back.
 * IndexWriter gathers lines in a buffer, writes them to a draft beside the target and puts the
 * draft in its place in finish(). For reading, LineReader cuts the file into lines, readFirstLine
 * checks kind and version, and IndexLines sends each later line by its first word to a method that
 * fills the contents or the catalogue. Writer and reader visit the fields through the same
 * templates, which keeps their order alike. A series line must come before its slices, and the end
 * line's counts must match what was read.
 */
#include "series/index_file.h"

#include <algorithm>
#include <optional>
#include <system_error>
#include <utility>

#include "dicom/value_padding.h"
#include "platform/input_file.h"
#include "platform/output_write_error.h"
#include "platform/path_bytes.h"
#include "platform/replace_file.h"
#include "series/index_fields.h"

namespace pelorin {

namespace {

namespace fields = index_fields;

// Stands on the first line with the version after a tab. readFirstLine compares the whole line, so
// a changed kIndexVersion makes indexes written before it unreadable.
constexpr std::string_view kMagic = "pelorin-index";
// Bytes gathered before they are written; a line is far shorter.
constexpr std::size_t kBufferBytes = 256 * 1024;
// The longest line read: a path of 4096 bytes escaped three times over is 12 KiB, a series line
// with texts of the most the reader keeps a few hundred.
constexpr std::size_t kLongestLine = 1024 * 1024;

std::string fileText(const std::filesystem::path& file) {
    return pathMessageText(file);
}

// The number is the series' place among the series lines, counted from 0, and slice lines refer to
// it. readSeries refuses a number out of turn.
void appendSeriesLine(std::string& out, std::size_t number, const SeriesFacts& facts) {
    out += "series";
    fields::append(out, std::uint64_t{number});
    fields::factsFields(facts, [&](const auto& field) { fields::append(out, field); });
    out += '\n';
}

// A slice of another transfer syntax than its series' line names it in a named field.
constexpr std::string_view kSyntaxName = "syntax";

// The frame's fields have no names, so they must follow the record's numbers directly and come
// before any named field; readSlice tells the two apart by the "=". A null otherSyntax means that
// the slice has the syntax of its series line.
void appendSliceLine(std::string& out, std::size_t number, const SliceRecord& record,
                     const std::string* otherSyntax) {
    out += "slice";
    fields::append(out, std::uint64_t{number});
    fields::append(out, pathBytes(record.relative()));
    fields::recordFields(record, [&](const auto& field) { fields::append(out, field); });
    if (fields::hasFrameFields(record)) {
        fields::frameFields(record, [&](const auto& field) { fields::append(out, field); });
    }
    if (record.framePart.get().dimensions.present != 0) {
        fields::appendDimensions(out, record.framePart.get().dimensions);
    }
    if (record.imageKinds != 0) {
        fields::appendImageKinds(out, record.imageKinds);
    }
    if (otherSyntax != nullptr) {
        fields::appendNamed(out, kSyntaxName, *otherSyntax);
    }
    out += '\n';
}

// The lines of a file, each without its line feed, read in pieces.
class LineReader {
  public:
    // The path is kept by reference for the messages, so it must outlive the reader.
    explicit LineReader(const std::filesystem::path& file) : file_(file), input_(file) {
        if (!input_.isOpen()) {
            throw IndexFileError("cannot read index file: " + fileText(file_));
        }
    }

    // False at the end of the file. A last line without its line feed is a line too, which
    // isCut() tells apart.
    bool next(std::string& line) {
        line.clear();
        for (;;) {
            // The bytes are used up. With nothing gathered this is a clean end and gives false;
            // with text gathered, the last line lacks its line feed and is handed out as cut,
            // without being counted in number_.
            if (start_ == fill_ && !refill()) {
                isCut_ = !line.empty();
                return isCut_;
            }
            const std::string_view rest(buffer_.data() + start_, fill_ - start_);
            const std::size_t feed = rest.find('\n');
            const std::size_t taken = feed == std::string_view::npos ? rest.size() : feed;
            // Tested before the text is added, so that a file without line feeds stops here
            // instead of growing line without bound. number_ counts finished lines, so the one
            // being read is number_ + 1.
            if (line.size() + taken > kLongestLine) {
                fail("line " + std::to_string(number_ + 1) +
                     " is longer than any line an index holds");
            }
            line.append(rest.substr(0, taken));
            // Without a line feed the piece is used up and the loop reads the next, so a line may
            // span several pieces.
            start_ += taken;
            if (feed != std::string_view::npos) {
                ++start_;
                ++number_;
                return true;
            }
        }
    }

    std::uint64_t number() const { return number_; }
    bool isCut() const { return isCut_; }

    // Returns the exception for a caller to throw; fail() throws it at once.
    IndexFileError error(const std::string& why) const {
        return IndexFileError("index file " + fileText(file_) + ": " + why);
    }
    [[noreturn]] void fail(const std::string& why) const { throw error(why); }

  private:
    // Called only when start_ has reached fill_, so the bytes overwritten here have been handed
    // out. A failed read is told apart from the end of the file before the count is used;
    // otherwise a read error would look like a short index.
    bool refill() {
        buffer_.resize(64 * 1024);
        const std::size_t got = input_.readAt(offset_, buffer_.data(), buffer_.size());
        if (input_.hasFailed()) {
            throw IndexFileError("cannot read index file: " + fileText(file_));
        }
        offset_ += got;
        start_ = 0;
        fill_ = got;
        return got > 0;
    }

    const std::filesystem::path& file_;
    InputFile input_;
    std::string buffer_;
    std::uint64_t offset_ = 0;
    std::size_t start_ = 0;
    std::size_t fill_ = 0;
    std::uint64_t number_ = 0;
    bool isCut_ = false;
};

// Reads the fields after the line's first `from` into each of the visited fields in turn.
class FieldCursor {
  public:
    // `from` skips what the caller reads itself: 2 for a series line (kind and number), 3 for a
    // slice line (kind, number and path). The parts are kept by reference.
    FieldCursor(const std::vector<std::string_view>& parts, std::size_t from)
        : parts_(parts), next_(from) {}

    // The first failure sticks: later fields are left alone, but next_ still moves on. The caller
    // can so visit the fields without a test after each and ask allRead() once at the end.
    template <typename T>
    void operator()(T& value) {
        isFine_ = isFine_ && next_ < parts_.size() && fields::parse(parts_[next_], value);
        ++next_;
    }
    // Too few fields leave next_ beyond the size and too many leave it short. With 5 parts,
    // starting at 3, exactly two fields must be read to end at 5.
    bool allRead() const { return isFine_ && next_ == parts_.size(); }
    bool hasMore() const { return next_ < parts_.size(); }
    // Whether the next field is a named one, which follows the numbers.
    bool isAtNamed() const { return hasMore() && fields::isNamed(parts_[next_]); }
    bool isAt(std::string_view prefix) const {
        return hasMore() && parts_[next_].starts_with(prefix);
    }
    // The named field of the record's dimensions.
    void readDimensions(SliceRecord& record) {
        SliceDimensions dimensions;
        isFine_ = isFine_ && hasMore() && fields::parseDimensions(parts_[next_], dimensions);
        if (isFine_) {
            record.framePart.set().dimensions = dimensions;
        }
        // Moves on even after a failure, as the other reads do; the loop over named fields in
        // readSlice ends because of this.
        ++next_;
    }
    void readImageKinds(std::uint8_t& kinds) {
        isFine_ = isFine_ && hasMore() && fields::parseImageKinds(parts_[next_], kinds);
        ++next_;
    }
    // The text of the next field, named `name`, which a line holds once.
    void readNamed(std::string_view name, std::optional<std::string>& text) {
        std::string read;
        // A text already set means that the name came twice, which breaks the line.
        isFine_ = isFine_ && !text && hasMore() && fields::parseNamed(parts_[next_], name, read);
        text = std::move(read);
        ++next_;
    }

  private:
    const std::vector<std::string_view>& parts_;
    std::size_t next_;
    bool isFine_ = true;
};

// A path that names a file below the root: not empty, no root of its own (C:, \\, /) and no
// ".." that climbs out of it.
bool isBelowTheRoot(const std::optional<std::filesystem::path>& path) {
    // A path that could not be decoded arrives as nullopt and is refused here too. Any ".." is
    // refused wherever it stands, so "a/../b" does not pass although it stays below the root.
    if (!path || path->empty() || path->has_root_path()) {
        return false;
    }
    return std::none_of(path->begin(), path->end(),
                        [](const std::filesystem::path& name) { return name == ".."; });
}

}  // namespace

// partial_ copies the member file_, not the parameter, which has been moved from, so file_ must be
// declared before partial_. The draft lies in the same folder: "a.idx" is written as
// "a.idx.partial". The first two lines wait in the buffer for the first flush or finish().
IndexWriter::IndexWriter(std::filesystem::path file, const std::filesystem::path& root)
    : file_(std::move(file)), partial_(file_) {
    partial_ += ".partial";
    out_ = createDraftFile(partial_);
    buffer_ = std::string(kMagic) + "\t" + std::to_string(kIndexVersion) + "\nroot";
    fields::append(buffer_, pathBytes(root));
    buffer_ += '\n';
}

// Without a completed finish() the draft is dropped and a file already at the target stays as it
// was. The draft is closed before it is removed, since Windows may refuse to delete an open file,
// and the error_code form keeps the destructor from throwing.
IndexWriter::~IndexWriter() {
    if (!isFinished_) {
        out_.reset();
        std::error_code ignored;
        std::filesystem::remove(partial_, ignored);
    }
}

void IndexWriter::add(const SliceRecord& record, const SeriesFacts& facts) {
    add(record, facts, facts.transferSyntaxUid);
}

void IndexWriter::add(const SliceRecord& record, const SeriesFacts& facts,
                      const std::string& transferSyntaxUid) {
    // size() is evaluated before the insertion, so the first series gets 0, the next 1, and so on,
    // the numbers that readSeries expects in turn.
    const auto [found, isNew] =
        seriesNumbers_.try_emplace(seriesKeyOf(facts, record), seriesNumbers_.size());
    // The series line goes out just before its first slice. Facts passed later under the same key
    // are not written, so those of the first slice stand for the series.
    if (isNew) {
        appendSeriesLine(buffer_, found->second, facts);
        seriesSyntaxes_.push_back(withoutPadding(facts.transferSyntaxUid));
    }
    // Compared with the syntax on the written series line, not with the facts of this call,
    // because the reader falls back on that line. Both sides are taken without padding, so padding
    // alone adds no syntax field.
    const bool isOwnSyntax =
        withoutPaddingView(transferSyntaxUid) == seriesSyntaxes_[found->second];
    appendSliceLine(buffer_, found->second, record, isOwnSyntax ? nullptr : &transferSyntaxUid);
    ++slices_;
    flushIfFull();
}

void IndexWriter::addCount(std::string_view name, std::uint64_t value) {
    buffer_ += "count";
    fields::append(buffer_, name);
    fields::append(buffer_, value);
    buffer_ += '\n';
    flushIfFull();
}

// The words "folder" and "file" are what readUnreadable accepts. The path must be relative, not
// empty and free of "..", or the reader refuses the whole index; the paths of slices are held to
// the same rule.
void IndexWriter::addUnreadable(bool isFolder, const std::filesystem::path& relative) {
    buffer_ += "unreadable";
    fields::append(buffer_, std::string_view(isFolder ? "folder" : "file"));
    fields::append(buffer_, pathBytes(relative));
    buffer_ += '\n';
    flushIfFull();
}

// The order matters: the end line and the rest of the buffer are written, the draft is closed, and
// only then does it replace the target. isFinished_ is set last, so that a throw at any step
// before leaves the destructor to remove the draft.
void IndexWriter::finish() {
    buffer_ += "end";
    fields::append(buffer_, std::uint64_t{seriesNumbers_.size()});
    fields::append(buffer_, slices_);
    buffer_ += '\n';
    out_->write(buffer_.data(), buffer_.size());
    buffer_.clear();
    out_->close();
    replaceFile(partial_, file_);
    isFinished_ = true;
}

// Called after whole lines, so the buffer may pass kBufferBytes by the length of the last one.
void IndexWriter::flushIfFull() {
    if (buffer_.size() >= kBufferBytes) {
        out_->write(buffer_.data(), buffer_.size());
        buffer_.clear();
    }
}

namespace {

// The first line of an index: its kind and the version this program reads.
void readFirstLine(LineReader& lines, const std::filesystem::path& file) {
    std::string line;
    const std::string expected = std::string(kMagic) + "\t" + std::to_string(kIndexVersion);
    if (!lines.next(line) || line != expected) {
        // The min keeps substr from throwing on a line shorter than the magic word. That word has
        // 13 characters, so the version starts at 14, after the tab.
        const std::string_view version =
            std::string_view(line).substr(std::min(line.size(), kMagic.size() + 1));
        // Another version is named in the message only if it is one to nine digits; with anything
        // else there the file counts as no index at all.
        if (line.starts_with(std::string(kMagic) + "\t") && !version.empty() &&
            version.size() <= 9 && version.find_first_not_of("0123456789") == std::string::npos) {
            lines.fail("version " + std::string(version) +
                       " is not one this program reads (it reads version " +
                       std::to_string(kIndexVersion) + ")");
        }
        throw IndexFileError("not a Pelorin index file: " + fileText(file));
    }
    // The first line can be right and still lack its line feed, when the file ends just there.
    if (lines.isCut()) {
        lines.fail("cut short in its last line");
    }
}

// The lines of an index after its first, each by its kind, into what the index holds: the
// series' facts, the slices of those `keep` takes in the catalogue, the counts, what could not
// be read, and the end line that counts them all.
class IndexLines {
  public:
    IndexLines(LineReader& lines, SeriesCatalogue& catalogue,
               const std::function<bool(const std::string& key)>& keep)
        : lines_(lines), catalogue_(catalogue), keep_(keep) {}

    IndexContents read() {
        std::string line;
        while (lines_.next(line)) {
            // A cut line is refused before it is split, since its last field could be shortened
            // and still parse: 120 cut to 12 is a number too.
            if (lines_.isCut()) {
                lines_.fail("cut short in its last line");
            }
            if (hasEnd_) {
                throw broken("text after the end line");
            }
            readLine(fields::splitFields(line));
        }
        // A file cut exactly between two lines has no broken line; the missing end line is what
        // shows it.
        if (!hasEnd_) {
            lines_.fail("cut short (it has no end line)");
        }
        // Moves the contents out, so read() is good for one call.
        return std::move(contents_);
    }

  private:
    using Parts = std::vector<std::string_view>;

    void readLine(const Parts& parts) {
        const std::string_view kind = parts.front();
        // A second root line fails this test and the next and ends as a line of no kind.
        // splitFields gives at least one part, so front() exists.
        if (kind == "root" && !hasRoot_) {
            readRoot(parts);
        } else if (!hasRoot_) {
            throw broken("the root line is missing");
        } else if (kind == "series") {
            readSeries(parts);
        } else if (kind == "slice") {
            readSlice(parts);
        } else if (kind == "count") {
            readCount(parts);
        } else if (kind == "unreadable") {
            readUnreadable(parts);
        } else if (kind == "end") {
            readEnd(parts);
        } else {
            throw broken("a line of no kind an index holds");
        }
    }

    void readRoot(const Parts& parts) {
        const std::optional<std::filesystem::path> root =
            parts.size() == 2 && fields::parse(parts[1], text_) ? pathFromBytes(text_)
                                                                : std::nullopt;
        if (!root) {
            throw broken("a broken root line");
        }
        contents_.root = *root;
        hasRoot_ = true;
    }

    void readSeries(const Parts& parts) {
        std::uint64_t number = 0;
        SeriesFacts read;
        FieldCursor cursor(parts, 2);
        fields::factsFields(read, cursor);
        // The number must equal the count of series lines so far, which makes it the index into
        // facts_ that slice lines use. The size is tested before parts[1] is touched.
        if (parts.size() < 2 || !fields::parse(parts[1], number) || number != facts_.size() ||
            !cursor.allRead()) {
            throw broken("a broken series line");
        }
        facts_.push_back(std::move(read));
    }

    void readSlice(const Parts& parts) {
        std::uint64_t number = 0;
        SliceRecord record;
        FieldCursor cursor(parts, 3);
        fields::recordFields(record, cursor);
        // After the record's numbers come the frame's fields, a named field or the end of the
        // line. The frame's fields have to be complete if the first of them is there, or allRead()
        // fails below.
        if (cursor.hasMore() && !cursor.isAtNamed()) {
            fields::frameFields(record, cursor);
        }
        // The named fields, each once, in any order. The syntax is missing where the slice is
        // of its series'.
        std::optional<std::string> syntax;
        bool hasKinds = false;
        bool hasDimensions = false;
        // A second "dims=" or "kinds=" field finds its flag set and falls through to readNamed,
        // which accepts only the syntax name and so breaks the line. A named field of another name
        // ends the same way.
        while (cursor.hasMore()) {
            if (!hasDimensions && cursor.isAt(fields::kDimensionsName)) {
                cursor.readDimensions(record);
                hasDimensions = true;
                continue;
            }
            if (!hasKinds && cursor.isAt(fields::kImageKindsName)) {
                cursor.readImageKinds(record.imageKinds);
                hasKinds = true;
                continue;
            }
            cursor.readNamed(kSyntaxName, syntax);
        }
        std::optional<std::filesystem::path> path;
        if (parts.size() >= 3 && fields::parse(parts[2], text_)) {
            path = pathFromBytes(text_);
        }
        // A slice may only name a series whose line came before it. allRead() reports here on all
        // the fields read above, before the record is used.
        if (!fields::parse(parts.size() > 1 ? parts[1] : std::string_view(), number) ||
            number >= facts_.size() || !isBelowTheRoot(path) || !cursor.allRead()) {
            throw broken("a broken slice line");
        }
        record.relativePath = path->native();
        ++slices_;
        // A series is listed at its first slice, because its key needs a record besides the facts;
        // a series line without slices is never listed. If the first slice belongs to series 1,
        // listed_ becomes {kNotListed, 0}, and series 0 takes place 1 when its first slice comes.
        if (listed_.size() <= number) {
            listed_.resize(number + 1, kNotListed);
        }
        if (listed_[number] == kNotListed) {
            listed_[number] = contents_.series.size();
            contents_.series.push_back({seriesKeyOf(facts_[number], record), facts_[number], 0});
        }
        IndexedSeries& indexed = contents_.series[listed_[number]];
        ++indexed.slices;
        // The slice has been counted by now, so contents_.series also tells the size of series
        // that `keep` turns down. An empty `keep` takes every series; otherwise it is asked once
        // for each slice and should answer alike for the same key.
        if (!keep_ || keep_(indexed.key)) {
            const SeriesFacts& facts = facts_[number];
            catalogue_.add(std::move(record), facts, syntax ? *syntax : facts.transferSyntaxUid);
        }
    }

    void readCount(const Parts& parts) {
        IndexCount count;
        if (parts.size() != 3 || !fields::parse(parts[1], count.name) ||
            !fields::parse(parts[2], count.value)) {
            throw broken("a broken count line");
        }
        contents_.counts.push_back(std::move(count));
    }

    void readUnreadable(const Parts& parts) {
        std::string what;
        std::optional<std::filesystem::path> path;
        if (parts.size() == 3 && fields::parse(parts[1], what) && fields::parse(parts[2], text_)) {
            path = pathFromBytes(text_);
        }
        // `what` stays empty when the line has the wrong number of fields, and path stays unset
        // when either text is broken, so this one test catches those cases too.
        if ((what != "folder" && what != "file") || !isBelowTheRoot(path)) {
            throw broken("a broken unreadable line");
        }
        (what == "folder" ? contents_.unreadableFolders : contents_.unreadableFiles)
            .push_back(std::move(*path));
    }

    void readEnd(const Parts& parts) {
        std::uint64_t seriesCount = 0;
        std::uint64_t sliceCount = 0;
        if (parts.size() != 3 || !fields::parse(parts[1], seriesCount) ||
            !fields::parse(parts[2], sliceCount)) {
            throw broken("a broken end line");
        }
        // slices_ counts slice lines whether or not they were kept. If one of 40 slice lines is
        // gone from the middle, each line left still reads well, but 40 against 39 shows the loss.
        if (seriesCount != facts_.size() || sliceCount != slices_) {
            throw broken("the end line counts " + std::to_string(seriesCount) + " series and " +
                         std::to_string(sliceCount) + " slices, the file holds " +
                         std::to_string(facts_.size()) + " and " + std::to_string(slices_));
        }
        hasEnd_ = true;
    }

    // next() has already counted the line at hand, so number() is its place in the file, from 1.
    IndexFileError broken(const std::string& what) const {
        return lines_.error("line " + std::to_string(lines_.number()) + ": " + what);
    }

    // Each series' place in contents_.series, once its first slice was read.
    static constexpr std::size_t kNotListed = static_cast<std::size_t>(-1);

    LineReader& lines_;
    SeriesCatalogue& catalogue_;
    const std::function<bool(const std::string& key)>& keep_;
    IndexContents contents_;
    std::vector<SeriesFacts> facts_;
    std::vector<std::size_t> listed_;
    std::uint64_t slices_ = 0;
    bool hasRoot_ = false;
    bool hasEnd_ = false;
    std::string text_;
};

}  // namespace

// Slices enter the catalogue as their lines are read, while the end line is checked last. When
// this throws part way, the catalogue keeps the slices added before, so a caller that goes on must
// discard them.
IndexContents readIndexFile(const std::filesystem::path& file, SeriesCatalogue& catalogue,
                            const std::function<bool(const std::string& key)>& keep) {
    LineReader lines(file);
    readFirstLine(lines, file);
    return IndexLines(lines, catalogue, keep).read();
}

}  // namespace pelorin
