#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/output_file.h"
#include "series/series_catalogue.h"
#include "series/slice_record.h"

namespace pelorin {

// The index of a tree: every slice file with its series and its compact record, written by the
// run that walked the tree and read by the runs that convert its series, so that they need
// neither walk the tree nor parse a header again. A text file of lines, fields between tabs:
//
//   pelorin-index <TAB> 1                                   the format and its version
//   root <TAB> PATH                                         the tree as the writer saw it
//   series <TAB> N <TAB> the SeriesFacts, in their order <TAB> presence bits in hexadecimal
//   slice <TAB> N <TAB> PATH <TAB> the SliceRecord's numbers, in its order <TAB> presence bits
//         [<TAB> the image's numbers (frameFields)]   on the lines of one image of a file of
//                                                     several, or of a file of unlisted images
//         [<TAB> dims=NUMBERS (appendDimensions)]     on the lines of slices with dimensions
//         [<TAB> kinds=K]                             on the lines of localizers, derived and
//                                                     secondary images: their image_kind bits
//         [<TAB> syntax=UID]                          on the lines of slices of another transfer
//                                                     syntax than their series' line gives
//                                                     (the named fields each once, in any order)
//   count <TAB> NAME <TAB> VALUE                            what the walk left out, and why
//   unreadable <TAB> folder|file <TAB> PATH                 what it could not read, by name
//   end <TAB> SERIES <TAB> SLICES                           written last: the file is whole
//
// Series are numbered from 0 in the order first met; each slice line follows its series' line.
// PATH is the path below the root in pathBytes form. In every text field the bytes 00 to 20
// hexadecimal, 7F and "%" are written as "%" and two hexadecimal digits; other bytes (UTF-8
// names among them) stand as they are. Decimals are written in their shortest form that reads
// back exactly.
inline constexpr int kIndexVersion = 1;

// What the walk counted, carried through the index to the runs that read it.
struct IndexCount {
    std::string name;
    std::uint64_t value = 0;
    friend bool operator==(const IndexCount&, const IndexCount&) = default;
};

// An index file that cannot be read, or is none: what() says which file and why.
class IndexFileError : public std::runtime_error {
  public:
    explicit IndexFileError(const std::string& message) : std::runtime_error(message) {}
};

// Writes an index as the slices come: into FILE.partial, which finish() names FILE, so that a
// run stopped on the way leaves no file that reads as a whole index. Throws OutputWriteError.
class IndexWriter {
  public:
    IndexWriter(std::filesystem::path file, const std::filesystem::path& root);
    ~IndexWriter();  // removes the partial file when finish() was not reached
    IndexWriter(const IndexWriter&) = delete;
    IndexWriter& operator=(const IndexWriter&) = delete;

    // The facts are the slice's own: their transfer syntax is the slice's. Those of a series'
    // first slice are its line's.
    void add(const SliceRecord& record, const SeriesFacts& facts);
    // The same of a slice whose transfer syntax is `transferSyntaxUid`, whatever the facts'.
    void add(const SliceRecord& record, const SeriesFacts& facts,
             const std::string& transferSyntaxUid);
    void addCount(std::string_view name, std::uint64_t value);
    // A folder the walk could not enter or list whole, or a file it could not read, by its path
    // below the root.
    void addUnreadable(bool isFolder, const std::filesystem::path& relative);
    void finish();

  private:
    void flushIfFull();

    std::filesystem::path file_;
    std::filesystem::path partial_;
    std::unique_ptr<OutputFile> out_;
    std::string buffer_;
    std::unordered_map<std::string, std::size_t> seriesNumbers_;
    std::vector<std::string> seriesSyntaxes_;  // of each series' line, by its number, bare
    std::uint64_t slices_ = 0;
    bool isFinished_ = false;
};

// A series of the index, kept or not.
struct IndexedSeries {
    std::string key;  // seriesKeyOf
    SeriesFacts facts;
    std::uint64_t slices = 0;
};

struct IndexContents {
    std::filesystem::path root;  // as the writer saw it
    std::vector<IndexCount> counts;
    std::vector<IndexedSeries> series;  // every series of the index, in the order of its lines
    std::vector<std::filesystem::path> unreadableFolders;  // below the root, in the walk's order
    std::vector<std::filesystem::path> unreadableFiles;
};

// Adds the slices of the index at `file` to `catalogue`, whose root is where the tree lies for
// this run; only those of the series whose key `keep` accepts, when it is given (the contents
// list every series all the same, as a run that converts some series names them among all). Throws
// IndexFileError for a file that cannot be read, is no index, is of another version, is broken
// or was cut short; the catalogue may then hold part of it.
IndexContents readIndexFile(const std::filesystem::path& file, SeriesCatalogue& catalogue,
                            const std::function<bool(const std::string& key)>& keep = {});

}  // namespace pelorin
