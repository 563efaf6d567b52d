#pragma once

#include <array>
#include <cstdint>

#include "dicom/element_stream.h"
#include "dicom/read_failure.h"

namespace pelorin {

// The steps of the element walk that a reader of a sequence's content takes as the walk does.

// The two bytes after a tag, taken as a VR.
using VrBytes = std::array<char, 2>;

struct ElementHeader {
    std::uint64_t offset = 0;  // where its tag begins
    std::uint32_t tag = 0;
    VrBytes vr{};
    std::uint32_t length = 0;
};

inline constexpr std::uint32_t kItemTag = 0xFFFEE000;
inline constexpr std::uint32_t kItemDelimitationTag = 0xFFFEE00D;
inline constexpr std::uint32_t kSequenceDelimitationTag = 0xFFFEE0DD;

// Reads an element's header: inside a sequence (items and delimiters) a tag and a 4-byte length,
// else the VR decides the form. Throws ElementFailure where the end of the file cuts it.
ElementHeader readElementHeader(ElementStream& stream, bool isInSequence);
// Whether an undefined-length value of this VR holds items (SQ, UN, implicit VR).
bool holdsItems(const VrBytes& vr);
// Steps over the value of `header`, of defined or undefined length, as the walk skips an
// element it does not decode, following nested sequences up to kMaxSequenceDepth from `depth`.
void skipElementValue(ElementStream& stream, const ElementHeader& header, int depth);
// Throws the failure of `kind` at `offset`, without a text, or with kFoundEof's.
[[noreturn]] void failElement(ReadFailureKind kind, std::uint64_t offset);
[[noreturn]] void failAtEnd(ReadFailureKind kind, std::uint64_t offset);

}  // namespace pelorin
