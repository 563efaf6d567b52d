/*
 * Splits a parsed header into a small record per slice and the facts its series shares, and joins
 * the two again into a header or a slice. Field values move through the tables of kept_fields,
 * while presence bits, frame data, path and hash are handled by hand. Taking and giving must
 * therefore stay in step: what sliceRecordOf and seriesFactsOf store, setFieldsOf and
 * sliceHeaderOf put back. The key functions name the series a record belongs to, by UID or else by
 * folder.
 */
#include "series/slice_record.h"

#include <initializer_list>
#include <utility>

#include "dicom/value_padding.h"
#include "platform/path_bytes.h"
#include "series/kept_fields.h"
#include "series/uid_hash.h"

namespace pelorin {

namespace {

namespace bit = presence;

// Each number must lie from 0 to 63, as it is a shift in a 64-bit word; the numbers 0 and 3 give
// 9.
constexpr std::uint64_t bitsOf(std::initializer_list<int> bits) {
    std::uint64_t word = 0;
    for (const int b : bits) {
        word |= std::uint64_t{1} << b;
    }
    return word;
}

// The presence bits that may differ from slice to slice. A bit in neither this mask nor kFactsBits
// is lost when a header is stored and rebuilt, so a newly kept field needs its bit in one of them.
constexpr std::uint64_t kRecordBits = bitsOf({bit::kInstanceNumber,
                                              bit::kRescaleIntercept,
                                              bit::kRescaleSlope,
                                              bit::kImagePosition,
                                              bit::kSliceThickness,
                                              bit::kSpacingBetweenSlices,
                                              bit::kPixelSpacing,
                                              bit::kSliceLocation,
                                              bit::kRows,
                                              bit::kColumns,
                                              bit::kBitsAllocated,
                                              bit::kBitsStored,
                                              bit::kSamplesPerPixel,
                                              bit::kHighBit,
                                              bit::kPixelRepresentation,
                                              bit::kImageOrientation,
                                              bit::kNumberOfFrames,
                                              bit::kPlanarConfiguration,
                                              bit::kSopInstanceUid,
                                              bit::kLossyImageCompression});
constexpr std::uint64_t kFactsBits =
    bitsOf({bit::kSeriesNumber, bit::kSpecificCharacterSet, bit::kStudyDate, bit::kModality,
            bit::kPatientId, bit::kStudyInstanceUid, bit::kSeriesInstanceUid,
            bit::kPhotometricInterpretation, bit::kSeriesDescription, bit::kTransferSyntaxUid});

// A hash as 13 letters and digits (5 bits each): short enough to be kept in the text itself.
std::string shortTextOf(std::uint64_t hash) {
    // 13 digits of 5 bits hold 65 bits, enough for the whole hash, so different hashes give
    // different texts. The lowest bits come first: 33 becomes two ones followed by eleven zeros.
    constexpr std::string_view kDigits = "0123456789abcdefghijklmnopqrstuv";
    char text[13];
    for (char& c : text) {
        c = kDigits[hash & 31u];
        hash >>= 5;
    }
    return std::string(text, sizeof text);
}

bool isSeparator(NativeText::value_type c) {
    return c == '/' || c == std::filesystem::path::preferred_separator;
}

}  // namespace

const std::string& transferSyntaxOf(const SeriesFacts& facts, const SliceRecord& record) {
    return facts.otherSyntaxes.textOf(facts.transferSyntaxUid, record.transferSyntax);
}

std::uint64_t presenceWord(const SliceFields& header) {
    std::uint64_t word = 0;
    for (std::size_t i = 0; i < header.presentFlags.size(); ++i) {
        // Byte i fills the bits from 8 * i upwards, so a 4 in byte 1 sets bit 10. setFieldsOf
        // undoes this with the same layout, and the two must change together.
        word |= std::uint64_t{header.presentFlags[i]} << (8 * i);
    }
    return word;
}

NativeTextView SliceRecord::folderText() const {
    const NativeTextView path(relativePath);
    std::size_t end = path.size();
    // The first loop drops the file name, the second the separators before it: a/b//c.dcm gives
    // a/b, and a bare file name gives an empty text. The result is a view into relativePath and
    // ends with it.
    while (end > 0 && !isSeparator(path[end - 1])) {
        --end;
    }
    while (end > 0 && isSeparator(path[end - 1])) {
        --end;
    }
    return path.substr(0, end);
}

SliceRecord sliceRecordOf(const SliceHeader& header, NativeText relativePath,
                          std::int64_t modifiedNanoseconds) {
    return sliceRecordOf(header, std::move(relativePath), modifiedNanoseconds,
                         uidHash(header.sopInstanceUid));
}

SliceRecord sliceRecordOf(const SliceFields& header, NativeText relativePath,
                          std::int64_t modifiedNanoseconds, std::uint64_t sopInstanceUidHash) {
    SliceRecord record;
    kept_fields::takeFields<kept_fields::RecordFields>(header, record);
    // A file's image keeps its frame's fields, written after the table's on an index line.
    record.unlistedFrames = header.unlistedFrames;
    record.framePart = header.framePart;
    record.imageKinds = header.imageKinds;
    record.relativePath = std::move(relativePath);
    record.modifiedNanoseconds = modifiedNanoseconds;
    // The mask drops the bits of the series' facts, which seriesFactsOf keeps once for the series.
    record.presentFlags = presenceWord(header) & kRecordBits;
    record.sopInstanceUidHash = sopInstanceUidHash;
    return record;
}

SeriesFacts seriesFactsOf(const SliceHeader& header) {
    SeriesFacts facts;
    kept_fields::takeFields<kept_fields::FactsFields>(header, facts);
    facts.presentFlags = presenceWord(header) & kFactsBits;
    return facts;
}

std::string seriesKeyOf(const SeriesFacts& facts, const std::filesystem::path& relativeFolder) {
    const std::string_view uid = withoutPaddingView(facts.seriesInstanceUid);
    // Slices without a UID are told apart by their folder, so those of two folders do not merge
    // into one series.
    return uid.empty() ? "no UID in " + pathBytes(relativeFolder) : std::string(uid);
}

std::string seriesKeyOf(const SeriesFacts& facts, const SliceRecord& record) {
    return seriesKeyOf(std::string_view(facts.seriesInstanceUid), record);
}

std::string seriesKeyOf(std::string_view seriesInstanceUid, const SliceRecord& record) {
    const std::string_view uid = withoutPaddingView(seriesInstanceUid);
    return uid.empty() ? "no UID in " + pathBytes(record.folder()) : std::string(uid);
}

bool hasUidKey(std::string_view seriesInstanceUid, const std::string& key) {
    const std::string_view uid = withoutPaddingView(seriesInstanceUid);
    // An empty UID never matches, even where the key was made from the slice's folder.
    return !uid.empty() && key == uid;
}

std::unique_ptr<SliceHeader> sliceHeaderOf(const SliceRecord& record, const SeriesFacts& facts,
                                           const std::filesystem::path& root) {
    return sliceHeaderOf(record, facts, joinPrefixOf(root));
}

void setFieldsOf(const SliceRecord& record, const SeriesFacts& facts, SliceFields& h) {
    kept_fields::giveFields<kept_fields::RecordFields>(record, h);
    kept_fields::giveFields<kept_fields::FactsFields>(facts, h);
    h.unlistedFrames = record.unlistedFrames;
    h.framePart = record.framePart;
    h.imageKinds = record.imageKinds;
    // Each side counts only for its own bits, so a stray bit in a record cannot mark a field of
    // the facts as present, or the reverse.
    const std::uint64_t present =
        (record.presentFlags & kRecordBits) | (facts.presentFlags & kFactsBits);
    for (std::size_t i = 0; i < h.presentFlags.size(); ++i) {
        // The whole array is overwritten, so flags that the target had before do not survive. The
        // cast keeps the low byte of the shifted word.
        h.presentFlags[i] = static_cast<std::uint8_t>(present >> (8 * i));
    }
}

std::unique_ptr<SliceHeader> sliceHeaderOf(const SliceRecord& record, const SeriesFacts& facts,
                                           const NativeText& rootPrefix) {
    auto header =
        std::make_unique<SliceHeader>(std::filesystem::path(rootPrefix + record.relativePath));
    SliceHeader& h = *header;
    setFieldsOf(record, facts, h);
    // Equal hashes for equal UIDs is all the checks ask of it.
    if (record.isPresent(bit::kSopInstanceUid)) {
        // The header gets the hash as text and not the real UID, so it serves for comparing slices
        // but not for output. Without the presence bit the UID is left as constructed.
        h.sopInstanceUid = shortTextOf(record.sopInstanceUidHash);
    }
    // setFieldsOf passed these facts through a SliceFields reference; here the target is typed as
    // the SliceHeader, which has text members such as sopInstanceUid besides.
    kept_fields::giveFields<kept_fields::FactsFields>(facts, h);
    return header;
}

}  // namespace pelorin
