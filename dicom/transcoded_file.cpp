/*
 * Rebuilds a deflated or big-endian DICOM file in memory as one whose data set can be parsed as
 * little-endian. It finds where the file meta group ends, copies that group unchanged, and appends
 * the inflated or byte-swapped rest. The copied group therefore still names the original transfer
 * syntax. Failures leave as ElementFailure.
 */
#include "dicom/transcoded_file.h"

#include <cstdint>

#include "dicom/big_endian_data_set.h"
#include "dicom/element_encoding.h"
#include "dicom/element_failure.h"
#include "dicom/inflated_data_set.h"
#include "dicom/transfer_syntax.h"

namespace pelorin {

namespace {

using Kind = ReadFailureKind;

std::uint32_t littleAt(std::string_view bytes, std::size_t at, std::size_t width) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < width; ++i) {
        value |= std::uint32_t{static_cast<unsigned char>(bytes[at + i])} << (8 * i);
    }
    return value;
}

// Where the file meta group (always explicit VR little-endian) ends: the first element of
// another group after the preamble and "DICM".
std::size_t metaGroupEnd(std::string_view file) {
    // Without the preamble and "DICM", the elements are taken to start at byte 0.
    std::size_t at = file.size() >= 132 && file.substr(128, 4) == "DICM" ? 132 : 0;
    while (file.size() - at >= 8 && littleAt(file, at, 2) == 0x0002) {
        const std::string_view vr = file.substr(at + 4, 2);
        std::uint64_t next = 0;
        if (isLongFormVr(vr)) {
            if (file.size() - at < 12) {
                break;
            }
            // Summed in 64 bits, so that even a length of 0xFFFFFFFF cannot wrap and is caught by
            // the check below.
            next = at + 12 + std::uint64_t{littleAt(file, at + 8, 4)};
        } else {
            next = at + 8 + std::uint64_t{littleAt(file, at + 6, 2)};
        }
        // Keeps `at` within the file, on which the unsigned subtractions in this loop rely.
        if (next > file.size()) {
            throw ElementFailure(ReadFailure{Kind::kLengthPastEnd, 0x0002,
                                             static_cast<std::uint16_t>(littleAt(file, at + 2, 2)),
                                             at});
        }
        at = static_cast<std::size_t>(next);
    }
    return at;
}

}  // namespace

bool isTranscodedSyntax(ReadFailureKind kind) {
    return kind == Kind::kDeflated || kind == Kind::kBigEndian;
}

// Empty for an unknown syntax, and for one that is accepted or refused for another reason.
std::optional<ReadFailureKind> transcodedSyntaxOf(std::string_view transferSyntaxUid) {
    const TransferSyntax* syntax = findTransferSyntax(transferSyntaxUid);
    if (syntax != nullptr && syntax->refusal && isTranscodedSyntax(*syntax->refusal)) {
        return syntax->refusal;
    }
    return std::nullopt;
}

// Any kind but kDeflated is treated as big-endian, so callers check with isTranscodedSyntax first.
std::string transcodedFile(std::string_view fileBytes, ReadFailureKind kind) {
    const std::size_t dataSetAt = metaGroupEnd(fileBytes);
    std::string file(fileBytes.substr(0, dataSetAt));
    if (kind == Kind::kDeflated) {
        std::optional<std::string> inflated = inflateDataSet(fileBytes.substr(dataSetAt));
        if (!inflated) {
            throw ElementFailure(ReadFailure{Kind::kTagReadError, 0, 0, dataSetAt});
        }
        file += *inflated;
        return file;
    }
    std::string dataSet(fileBytes.substr(dataSetAt));
    try {
        bigEndianToLittleEndian(dataSet);
    } catch (const ElementFailure& failure) {
        ReadFailure at = failure.failure();
        // The conversion saw only the data set: its offset 40 becomes 380 in a file whose data set
        // starts at 340.
        at.offset += dataSetAt;
        throw ElementFailure(at);
    }
    file += dataSet;
    return file;
}

}  // namespace pelorin
