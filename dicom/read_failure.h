#pragma once

#include <cstddef>
#include <cstdint>

namespace pelorin {

// Why a file did not become a slice. The reader's texts ("Found EOF", "Tag Read Error." ...)
// stay as they were; a kind tells the causes apart where one text covers several.
enum class ReadFailureKind : std::uint8_t {
    kNotRegularFile,     // a folder, pipe or device: not opened ("Fileopen fault")
    kCannotOpen,         // a file that cannot be opened, or a read of it failed ("Fileopen fault")
    kNotDicom,           // no "DICM", and the first element does not read as one
    kNoPixelData,        // the file ends between elements before Pixel Data ("Found EOF")
    kTruncated,          // the file ends inside an element, a sequence or an item ("Found EOF")
    kLengthPastEnd,      // a declared length runs past the end of the file
    kSequenceDelimiter,  // a Sequence Delimitation of non-zero length ("SQ tag read error - #1")
    kItemDelimiter,      // an Item Delimitation of non-zero length ("SQ tag read error - #2")
    kTooDeep,            // undefined-length sequences nested deeper than the walk follows
    kTagReadError,       // any other broken structure ("Tag Read Error.", no text of its own)
    kBigEndian,          // the file meta group names a big-endian transfer syntax
    kDeflated,           // the file meta group names a deflated data set
};
inline constexpr std::size_t kReadFailureKinds = 12;

// A kind, the top-level element being read (its tag as far as it was read; 0,0 where none was,
// as for kNoPixelData and the file kinds) and the offset in the file of the header (element,
// item or delimiter) at fault: where the end of the file cut it, whose length lies, that nests too
// deep, that names a transfer syntax the reader cannot read. kTruncated and kNoPixelData at the
// end of the file give its size; kNotDicom keeps the tag and offset where the walk stopped.
struct ReadFailure {
    ReadFailureKind kind = ReadFailureKind::kTagReadError;
    std::uint16_t group = 0;
    std::uint16_t element = 0;
    std::uint64_t offset = 0;

    friend bool operator==(const ReadFailure&, const ReadFailure&) = default;
};

}  // namespace pelorin
