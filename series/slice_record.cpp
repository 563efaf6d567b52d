#include "series/slice_record.h"

#include <initializer_list>
#include <utility>

#include "platform/path_bytes.h"
#include "series/uid_hash.h"

namespace pelorin {

namespace {

namespace bit = presence;

constexpr std::uint64_t bitsOf(std::initializer_list<int> bits) {
    std::uint64_t word = 0;
    for (const int b : bits) {
        word |= std::uint64_t{1} << b;
    }
    return word;
}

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

std::string_view unpadded(std::string_view uid) {
    while (!uid.empty() && (uid.back() == '\0' || uid.back() == ' ')) {
        uid.remove_suffix(1);
    }
    return uid;
}

// A hash as 13 letters and digits (5 bits each): short enough to be kept in the text itself.
std::string shortTextOf(std::uint64_t hash) {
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

std::uint64_t presenceWord(const SliceFields& header) {
    std::uint64_t word = 0;
    for (std::size_t i = 0; i < header.presentFlags.size(); ++i) {
        word |= std::uint64_t{header.presentFlags[i]} << (8 * i);
    }
    return word;
}

NativeTextView SliceRecord::folderText() const {
    const NativeTextView path(relativePath);
    std::size_t end = path.size();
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
    record.relativePath = std::move(relativePath);
    record.imagePosition = header.imagePosition;
    record.imageOrientation = header.imageOrientation;
    record.pixelSpacing = header.pixelSpacing;
    record.sliceThickness = header.sliceThickness;
    record.spacingBetweenSlices = header.spacingBetweenSlices;
    record.sliceLocation = header.sliceLocation;
    record.rescaleIntercept = static_cast<double>(header.rescaleIntercept);
    record.rescaleSlope = static_cast<double>(header.rescaleSlope);
    record.pixelDataOffset = header.pixelDataOffset;
    record.fileSize = header.fileSize;
    record.modifiedNanoseconds = modifiedNanoseconds;
    record.presentFlags = presenceWord(header) & kRecordBits;
    record.instanceNumber = header.instanceNumber;
    record.numberOfFrames = header.numberOfFrames;
    record.planarConfiguration = header.planarConfiguration;
    record.sopInstanceUidHash = sopInstanceUidHash;
    record.decodeWarnings = header.decodeWarnings;
    record.pixelDataLength = header.pixelDataLength;
    record.rows = header.rows;
    record.columns = header.columns;
    record.bitsAllocated = header.bitsAllocated;
    record.bytesPerPixel = header.bytesPerPixel;
    record.bitsStored = header.bitsStored;
    record.highBit = header.highBit;
    record.pixelRepresentation = header.pixelRepresentation;
    record.samplesPerPixel = header.samplesPerPixel;
    record.isPixelDataEncapsulated = header.isPixelDataEncapsulated;
    record.unlistedFrames = header.unlistedFrames;
    record.framePart = header.framePart;
    return record;
}

SeriesFacts seriesFactsOf(const SliceHeader& header) {
    SeriesFacts facts;
    facts.seriesInstanceUid = header.seriesInstanceUid;
    facts.studyInstanceUid = header.studyInstanceUid;
    facts.patientId = header.patientId;
    facts.studyDate = header.studyDate;
    facts.modality = header.modality;
    facts.seriesDescription = header.seriesDescription;
    facts.specificCharacterSet = header.specificCharacterSet;
    facts.photometricInterpretation = header.photometricInterpretation;
    facts.transferSyntaxUid = header.transferSyntaxUid;
    facts.seriesNumber = header.seriesNumber;
    facts.presentFlags = presenceWord(header) & kFactsBits;
    return facts;
}

std::string seriesKeyOf(const SeriesFacts& facts, const std::filesystem::path& relativeFolder) {
    const std::string_view uid = unpadded(facts.seriesInstanceUid);
    return uid.empty() ? "no UID in " + pathBytes(relativeFolder) : std::string(uid);
}

std::string seriesKeyOf(const SeriesFacts& facts, const SliceRecord& record) {
    return seriesKeyOf(std::string_view(facts.seriesInstanceUid), record);
}

std::string seriesKeyOf(std::string_view seriesInstanceUid, const SliceRecord& record) {
    const std::string_view uid = unpadded(seriesInstanceUid);
    return uid.empty() ? "no UID in " + pathBytes(record.folder()) : std::string(uid);
}

bool hasUidKey(std::string_view seriesInstanceUid, const std::string& key) {
    const std::string_view uid = unpadded(seriesInstanceUid);
    return !uid.empty() && key == uid;
}

std::unique_ptr<SliceHeader> sliceHeaderOf(const SliceRecord& record, const SeriesFacts& facts,
                                           const std::filesystem::path& root) {
    return sliceHeaderOf(record, facts, joinPrefixOf(root));
}

void setFieldsOf(const SliceRecord& record, const SeriesFacts& facts, SliceFields& h) {
    h.imagePosition = record.imagePosition;
    h.imageOrientation = record.imageOrientation;
    h.pixelSpacing = record.pixelSpacing;
    h.sliceThickness = record.sliceThickness;
    h.spacingBetweenSlices = record.spacingBetweenSlices;
    h.sliceLocation = record.sliceLocation;
    h.rescaleIntercept = static_cast<decltype(h.rescaleIntercept)>(record.rescaleIntercept);
    h.rescaleSlope = static_cast<decltype(h.rescaleSlope)>(record.rescaleSlope);
    h.pixelDataOffset = record.pixelDataOffset;
    h.fileSize = record.fileSize;
    h.modifiedNanoseconds = record.modifiedNanoseconds;
    h.instanceNumber = record.instanceNumber;
    h.numberOfFrames = record.numberOfFrames;
    h.planarConfiguration = record.planarConfiguration;
    h.decodeWarnings = record.decodeWarnings;
    h.pixelDataLength = record.pixelDataLength;
    h.rows = record.rows;
    h.columns = record.columns;
    h.bitsAllocated = record.bitsAllocated;
    h.bytesPerPixel = record.bytesPerPixel;
    h.bitsStored = record.bitsStored;
    h.highBit = record.highBit;
    h.pixelRepresentation = record.pixelRepresentation;
    h.samplesPerPixel = record.samplesPerPixel;
    h.isPixelDataEncapsulated = record.isPixelDataEncapsulated;
    h.unlistedFrames = record.unlistedFrames;
    h.framePart = record.framePart;
    h.seriesNumber = facts.seriesNumber;
    const std::uint64_t present =
        (record.presentFlags & kRecordBits) | (facts.presentFlags & kFactsBits);
    for (std::size_t i = 0; i < h.presentFlags.size(); ++i) {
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
        h.sopInstanceUid = shortTextOf(record.sopInstanceUidHash);
    }
    h.seriesInstanceUid = facts.seriesInstanceUid;
    h.studyInstanceUid = facts.studyInstanceUid;
    h.patientId = facts.patientId;
    h.studyDate = facts.studyDate;
    h.modality = facts.modality;
    h.seriesDescription = facts.seriesDescription;
    h.specificCharacterSet = facts.specificCharacterSet;
    h.photometricInterpretation = facts.photometricInterpretation;
    h.transferSyntaxUid = facts.transferSyntaxUid;
    return header;
}

}  // namespace pelorin
