/*
 * Two lookups share one constant table: by the UID a file stores, and by the failure kind that
 * files of a syntax are refused with. Both scan the rows in order and return a pointer into the
 * table itself, which lives as long as the program, so a caller neither frees it nor needs a copy.
 * Null means that no row matched.
 */
#include "dicom/transfer_syntax.h"

#include <array>

#include "dicom/value_padding.h"

namespace pelorin {

namespace {

using Kind = ReadFailureKind;

// The count must equal the number of rows: a larger one would add blank rows, whose empty uid
// would match an empty UID value.
constexpr std::array<TransferSyntax, 22> kSyntaxes = {{
    {"1.2.840.10008.1.2", "Implicit VR Little Endian", std::nullopt},
    {"1.2.840.10008.1.2.1", "Explicit VR Little Endian", std::nullopt},
    {"1.2.840.10008.1.2.1.99", "Deflated Explicit VR Little Endian", Kind::kDeflated},
    {"1.2.840.10008.1.2.2", "Explicit VR Big Endian", Kind::kBigEndian},
    {"1.2.840.10008.1.2.4.50", "JPEG Baseline", std::nullopt},
    {"1.2.840.10008.1.2.4.51", "JPEG Extended", std::nullopt},
    {"1.2.840.10008.1.2.4.57", "JPEG Lossless", std::nullopt},
    {"1.2.840.10008.1.2.4.70", "JPEG Lossless, First-Order Prediction", std::nullopt},
    {"1.2.840.10008.1.2.4.80", "JPEG-LS Lossless", std::nullopt},
    {"1.2.840.10008.1.2.4.81", "JPEG-LS Near-Lossless", std::nullopt},
    {"1.2.840.10008.1.2.4.90", "JPEG 2000 Lossless", std::nullopt},
    {"1.2.840.10008.1.2.4.91", "JPEG 2000", std::nullopt},
    {"1.2.840.10008.1.2.4.92", "JPEG 2000 Multi-component Lossless", std::nullopt},
    {"1.2.840.10008.1.2.4.93", "JPEG 2000 Multi-component", std::nullopt},
    {"1.2.840.10008.1.2.4.100", "MPEG2 Main Profile", std::nullopt},
    {"1.2.840.10008.1.2.4.102", "MPEG-4 AVC/H.264 High Profile", std::nullopt},
    {"1.2.840.10008.1.2.4.107", "HEVC/H.265 Main Profile", std::nullopt},
    {"1.2.840.10008.1.2.4.201", "High-Throughput JPEG 2000 Lossless", std::nullopt},
    {"1.2.840.10008.1.2.4.202", "High-Throughput JPEG 2000 Lossless (RPCL)", std::nullopt},
    {"1.2.840.10008.1.2.4.203", "High-Throughput JPEG 2000", std::nullopt},
    {"1.2.840.10008.1.2.5", "RLE Lossless", std::nullopt},
    {"1.2.840.10008.1.2.8.1", "Deflated Image Frame Compression", std::nullopt},
}};

}  // namespace

const TransferSyntax* findTransferSyntax(std::string_view uid) {
    // A UID of odd length is stored with a pad byte: "1.2.840.10008.1.2.1" has 19 characters and
    // arrives as 20 bytes, which would match no row uncut.
    const std::string_view bare = withoutPaddingView(uid);
    for (const TransferSyntax& syntax : kSyntaxes) {
        if (syntax.uid == bare) {
            return &syntax;
        }
    }
    return nullptr;
}

const TransferSyntax* transferSyntaxRefusedAs(ReadFailureKind kind) {
    for (const TransferSyntax& syntax : kSyntaxes) {
        // An empty refusal compares unequal to any kind, so syntaxes that are not refused are
        // never returned here.
        if (syntax.refusal == kind) {
            return &syntax;
        }
    }
    return nullptr;
}

}  // namespace pelorin
