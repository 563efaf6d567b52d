#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "dicom/read_failure.h"

namespace pelorin {

// Whether a file whose first walk stopped with `kind` is read again through transcodedFile: its
// file meta group names a deflated or big-endian data set.
bool isTranscodedSyntax(ReadFailureKind kind);

// The syntax kind of a Transfer Syntax UID whose files are read through transcodedFile
// (kDeflated, kBigEndian), or empty for one read as it is.
std::optional<ReadFailureKind> transcodedSyntaxOf(std::string_view transferSyntaxUid);

// The bytes of a whole file of such a syntax as a file in Explicit VR Little Endian would hold
// them: its preamble and file meta group as they are, then its data set inflated, or turned
// little-endian in place (every offset kept). Throws ElementFailure (offsets counted in these
// bytes) where the meta group or the data set is broken, or the stream does not inflate.
std::string transcodedFile(std::string_view fileBytes, ReadFailureKind kind);

}  // namespace pelorin
