/*
 * Puts into words which transfer syntaxes a series uses and how each is read. Every slice yields a
 * phrase made of its UID without padding, the syntax's name where the table knows one, and the
 * wording of howRead. A phrase already met is dropped, so the result keeps the order of first
 * appearance.
 */
#include "cli/syntax_lines.h"

#include <algorithm>
#include <vector>

#include "dicom/transcoded_file.h"
#include "dicom/transfer_syntax.h"
#include "pixels/decoded_slice.h"
#include "pixels/frame_codec.h"
#include "series/series_selection.h"

namespace pelorin::cli {

namespace {

std::string howRead(const SliceFields& slice) {
    const std::string& uid = slice.transferSyntaxUidText();
    // The branch follows how the slice's pixel data lies, not what its UID says.
    if (slice.isPixelDataEncapsulated) {
        const FrameSyntax frames = frameSyntaxOf(uid);
        if (frames.codec == FrameCodec::kNone) {
            return "compressed; no decoder reads it";
        }
        return std::string("compressed") + (frames.isLossy ? ", lossy" : "") + "; decoded by the " +
               codecName(frames.codec) + " decoder";
    }
    // kTagReadError only stands in for a UID that needs no transcoding: it has no case here, so it
    // falls to the default.
    switch (transcodedSyntaxOf(uid).value_or(ReadFailureKind::kTagReadError)) {
        case ReadFailureKind::kDeflated:
            return "deflated; inflated, then read";
        case ReadFailureKind::kBigEndian:
            return "big-endian; read with its samples swapped";
        default:
            return "read as stored";
    }
}

}  // namespace

std::string transferSyntaxesOf(const DicomSeries& series) {
    std::vector<std::string> seen;
    for (const auto& slice : series.slices) {
        const std::string bare = withoutPadding(slice->transferSyntaxUidText());
        const TransferSyntax* syntax = findTransferSyntax(bare);
        std::string text =
            bare.empty() ? std::string("none given")
                         : (syntax != nullptr ? bare + ", " + std::string(syntax->name) : bare);
        text += " (" + howRead(*slice) + ")";
        // The whole phrase is compared, so one UID read in two ways appears twice.
        if (std::find(seen.begin(), seen.end(), text) == seen.end()) {
            seen.push_back(std::move(text));
        }
    }
    std::string joined;
    for (const std::string& text : seen) {
        joined += (joined.empty() ? "" : "; ") + text;
    }
    return joined;
}

}  // namespace pelorin::cli
