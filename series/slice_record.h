#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "dicom/slice_fields.h"
#include "dicom/slice_header.h"
#include "platform/native_text.h"
#include "series/recorded_warnings.h"
#include "series/series_syntaxes.h"

namespace pelorin {

// What a batch keeps of one slice between reading its header and converting its series: its
// place in the tree and the fields that ordering, geometry and the writers use, never the whole
// header. The attributes that a series has once are kept in its SeriesFacts.
struct SliceRecord {
    // Below the catalogue's root, in the platform's form: a path object would keep a parsed copy
    // of each of its names besides, several times the record's size on every slice.
    NativeText relativePath;
    std::array<double, 3> imagePosition{};
    std::array<double, 6> imageOrientation{};
    std::array<double, 2> pixelSpacing{};
    double sliceThickness = 0.0;
    double spacingBetweenSlices = 0.0;
    double sliceLocation = 0.0;
    // In doubles whatever the header's fields are, so that decimal slopes and intercepts fit.
    double rescaleIntercept = 0.0;
    double rescaleSlope = 0.0;
    std::uint64_t pixelDataOffset = 0;
    std::uint64_t fileSize = 0;
    std::int64_t modifiedNanoseconds = 0;  // the file's last write, from the walk
    std::uint64_t presentFlags = 0;        // the header's presence bits of what is kept
    // The SOP Instance UID as its hash: enough to tell copies of one image apart from others.
    std::uint64_t sopInstanceUidHash = 0;
    RecordedWarnings decodeWarnings{};
    std::int32_t instanceNumber = 0;
    std::int32_t numberOfFrames = 0;
    std::uint32_t pixelDataLength = 0;
    std::uint16_t rows = 0;
    std::uint16_t columns = 0;
    std::uint16_t bitsAllocated = 0;
    std::uint16_t bytesPerPixel = 0;
    std::uint16_t bitsStored = 0;
    std::uint16_t highBit = 0;
    std::uint16_t pixelRepresentation = 0;
    std::uint16_t samplesPerPixel = 0;
    std::uint16_t planarConfiguration = 0;
    bool isPixelDataEncapsulated = false;
    UnlistedFrames unlistedFrames = UnlistedFrames::kNone;
    // What the slice is besides an image of the acquisition (image_kind bits); 0 where not known.
    std::uint8_t imageKinds = 0;
    // The slice's transfer syntax by its number among its series' (SeriesFacts::otherSyntaxes):
    // 0 for the series' own, that of its facts, which a record made from a header has.
    std::uint8_t transferSyntax = 0;
    // One image of a file of several, as SliceFields keeps it.
    FramePart framePart;

    bool isPresent(int bit) const { return (presentFlags >> bit) & 1u; }
    std::filesystem::path relative() const { return relativePath; }
    std::filesystem::path folder() const { return relative().parent_path(); }
    // folder() as text, without a path object: the path up to the separators before its name.
    NativeTextView folderText() const;
    friend bool operator==(const SliceRecord&, const SliceRecord&) = default;
};

// A batch holds one record per slice of a whole archive until its series is converted.
static_assert(sizeof(SliceRecord) - sizeof(NativeText) <= 256,
              "a slice record keeps 256 bytes or fewer besides its path");
// A catalogue's deque holds two records per block of 512 bytes only while a record is no
// larger than this; one per block, the blocks that a conversion frees as it lends the records
// no longer fit the slices it makes of them.
static_assert(sizeof(SliceRecord) <= 256, "a slice record stays within half a deque block");

// The attributes of a series that a batch needs once: its names, the key by which its slices are
// grouped, and what the headers made from its records carry. Texts as the reader decoded them,
// padding included, from the series' first slice.
struct SeriesFacts {
    std::string seriesInstanceUid;
    std::string studyInstanceUid;
    std::string patientId;
    std::string studyDate;  // as the reader writes it: "YYYY/MM/DD"
    std::string modality;
    std::string seriesDescription;
    std::string specificCharacterSet;  // which the description is written in
    std::string photometricInterpretation;
    std::string transferSyntaxUid;
    std::int32_t seriesNumber = 0;
    std::uint64_t presentFlags = 0;  // presence bits of the fields above
    // The transfer syntaxes of the series' slices besides transferSyntaxUid, which their records
    // number; none in the facts of one slice's header, nor on an index's series line.
    SeriesSyntaxes otherSyntaxes;

    bool isPresent(int bit) const { return (presentFlags >> bit) & 1u; }
    friend bool operator==(const SeriesFacts&, const SeriesFacts&) = default;
};

// The transfer syntax of the slice of `record` in a series of these facts, without its padding
// where it is not the series' own.
const std::string& transferSyntaxOf(const SeriesFacts& facts, const SliceRecord& record);

// The header's presence bits as one number, bit n for presence bit n.
std::uint64_t presenceWord(const SliceFields& fields);

SliceRecord sliceRecordOf(const SliceHeader& header, NativeText relativePath,
                          std::int64_t modifiedNanoseconds);
// The same of a slice's fields, with the hash (uidHash) of its SOP Instance UID.
SliceRecord sliceRecordOf(const SliceFields& fields, NativeText relativePath,
                          std::int64_t modifiedNanoseconds, std::uint64_t sopInstanceUidHash);
SeriesFacts seriesFactsOf(const SliceHeader& header);

// The key that groups slices into series: the Series Instance UID without its padding, wherever
// the files lie. Slices without one form a series per folder, keyed by "no UID in " and the
// folder's generic path bytes (no UID holds a space, so no UID is such a key).
std::string seriesKeyOf(const SeriesFacts& facts, const std::filesystem::path& relativeFolder);
// The key of the record's slice, whose folder is looked at only where the UID is missing.
std::string seriesKeyOf(const SeriesFacts& facts, const SliceRecord& record);
// The same from the Series Instance UID of the slice's header.
std::string seriesKeyOf(std::string_view seriesInstanceUid, const SliceRecord& record);
// Whether a slice of this Series Instance UID has the key `key`, told without making the key:
// only a slice with a UID can be known so, as its key is the UID.
bool hasUidKey(std::string_view seriesInstanceUid, const std::string& key);

// Sets the fields that parsing the record's file gave, as far as the record and the facts keep
// them: the numbers and the presence bits (those of what they do not keep clear), no texts.
void setFieldsOf(const SliceRecord& record, const SeriesFacts& facts, SliceFields& fields);

// The header that parsing the record's file gave, as far as the record and the facts keep it;
// the presence bits of what they do not keep are clear.
std::unique_ptr<SliceHeader> sliceHeaderOf(const SliceRecord& record, const SeriesFacts& facts,
                                           const std::filesystem::path& root);
// The same below a root given as joinPrefixOf(root), worked out once for many slices.
std::unique_ptr<SliceHeader> sliceHeaderOf(const SliceRecord& record, const SeriesFacts& facts,
                                           const NativeText& rootPrefix);

}  // namespace pelorin
