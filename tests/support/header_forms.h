#pragma once

#include <array>
#include <cstdint>

#include "tests/support/dicom_builder.h"

namespace pelorin::test {

// Pieces of headers that the walk's tests, its benchmark and the fuzzer's seeds build files of.
// Each writes its elements at the end of a builder and leaves the walk at the top level.

// A preamble that holds a TIFF header (files that are TIFF and DICOM at once), then "DICM".
DicomBuilder& tiffPreamble(DicomBuilder& b);

// The file meta group as the walk meets it: its length and an implicit-VR Transfer Syntax.
DicomBuilder& fileMeta(DicomBuilder& b);

// Rows, Columns and Bits Allocated in explicit VR.
DicomBuilder& geometry(DicomBuilder& b, std::uint16_t rows, std::uint16_t columns,
                       std::uint16_t bitsAllocated);

// A CT slice's attributes as scanners write them, every decoded one once, in explicit or implicit
// VR: 512 x 512 samples of 16 bits.
DicomBuilder& typicalAttributes(DicomBuilder& b, bool isExplicit);

// Encapsulated Pixel Data: an empty offset table, one fragment of 8 bytes and the delimiter.
DicomBuilder& encapsulatedPixelData(DicomBuilder& b);

// Elements that the walk steps over or through on its way to the attributes after them.
struct ReadThroughForm {
    const char* name;
    DicomBuilder& (*build)(DicomBuilder& b);
};

namespace forms {
DicomBuilder& longFormVrs(DicomBuilder& b);  // UT, OF and UC: 4-byte lengths, not implicit ones
DicomBuilder& sequenceOfDefinedItems(DicomBuilder& b);
DicomBuilder& sequenceOfUndefinedItems(DicomBuilder& b);
DicomBuilder& emptySequence(DicomBuilder& b);
DicomBuilder& sequenceOfDefinedLength(DicomBuilder& b);  // holding bytes that are no items
DicomBuilder& implicitSequence(DicomBuilder& b);
DicomBuilder& unknownHoldingItems(DicomBuilder& b);  // UN of undefined length
// An icon image (its own Rows, Columns and Pixel Data, plain and encapsulated) in nested
// sequences, which no reader may take for the slice's.
DicomBuilder& iconInNestedSequences(DicomBuilder& b);
DicomBuilder& strayDelimiters(DicomBuilder& b);  // at the top level
}  // namespace forms

inline constexpr std::array<ReadThroughForm, 9> kReadThroughForms = {{
    {"long_form_vrs", forms::longFormVrs},
    {"sq_defined_items", forms::sequenceOfDefinedItems},
    {"sq_undefined_items", forms::sequenceOfUndefinedItems},
    {"sq_empty", forms::emptySequence},
    {"sq_defined_length", forms::sequenceOfDefinedLength},
    {"sq_implicit", forms::implicitSequence},
    {"un_undefined", forms::unknownHoldingItems},
    {"sq_nested_icon", forms::iconInNestedSequences},
    {"top_level_delimiters", forms::strayDelimiters},
}};

}  // namespace pelorin::test
