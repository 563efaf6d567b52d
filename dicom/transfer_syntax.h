#pragma once

#include <optional>
#include <string_view>

#include "dicom/read_failure.h"

namespace pelorin {

// A transfer syntax the converter can name. The reader reads little-endian data sets, in
// explicit or implicit VR; a data set that is big-endian or deflated as a whole can never be
// read as such, and a file of that syntax is rejected with `refusal`.
struct TransferSyntax {
    std::string_view uid;
    std::string_view name;
    std::optional<ReadFailureKind> refusal;
};

// The syntax of a Transfer Syntax UID value as stored (its padding of trailing spaces and zero
// bytes is ignored), or null for one not in the table.
const TransferSyntax* findTransferSyntax(std::string_view uid);

// The syntax whose files fail with `kind`, or null when no syntax does.
const TransferSyntax* transferSyntaxRefusedAs(ReadFailureKind kind);

}  // namespace pelorin
