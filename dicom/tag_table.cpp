/*
 * Ties DICOM tags to the decoder, presence bit and optional warning with which a value is read
 * into a SliceHeader, and finds such an entry by its tag. The table is the one source: the
 * compiler derives from it a second, smaller array that maps hashed tags to places in the table,
 * so a new row needs only its sorted position and the raised array size. A lookup hashes the tag,
 * steps through the second array and compares the full tag at each place it names. Both arrays are
 * constant, so lookups need no setup call and change no state.
 */
#include "dicom/tag_table.h"

#include <algorithm>
#include <array>

#include "dicom/dimension_values.h"

namespace pelorin {

namespace {

using H = SliceHeader;
namespace bit = presence;

// Sorted by tag, as a reader looks for it.
// clang-format off
constexpr std::array<TagEntry, 67> kTagTable = {{
    {makeTag(0x0002, 0x0002), readTextValue<&H::mediaStorageSopClassUid>, bit::kMediaStorageSopClassUid, std::nullopt},
    {makeTag(0x0002, 0x0010), readTextValue<&H::transferSyntaxUid>, bit::kTransferSyntaxUid, std::nullopt},
    {makeTag(0x0008, 0x0005), readTextValue<&H::specificCharacterSet>, bit::kSpecificCharacterSet, std::nullopt},
    {makeTag(0x0008, 0x0008), readImageTypeValue, bit::kImageType, std::nullopt},
    {makeTag(0x0008, 0x0016), readSopClassValue, bit::kSopClassUid, std::nullopt},
    {makeTag(0x0008, 0x0018), readTextValue<&H::sopInstanceUid>, bit::kSopInstanceUid, std::nullopt},
    {makeTag(0x0008, 0x0020), readDateValue<&H::studyDate>, bit::kStudyDate, std::nullopt},
    {makeTag(0x0008, 0x0050), readTextValue<&H::accessionNumber>, bit::kAccessionNumber, std::nullopt},
    {makeTag(0x0008, 0x0060), readTextValue<&H::modality>, bit::kModality, std::nullopt},
    {makeTag(0x0008, 0x0070), readTextValue<&H::manufacturer>, bit::kManufacturer, std::nullopt},
    {makeTag(0x0008, 0x0080), readTextValue<&H::institutionName>, bit::kInstitutionName, std::nullopt},
    {makeTag(0x0008, 0x0090), readTextValue<&H::referringPhysicianName>, bit::kReferringPhysicianName, std::nullopt},
    {makeTag(0x0008, 0x1030), readTextValue<&H::studyDescription>, bit::kStudyDescription, std::nullopt},
    {makeTag(0x0008, 0x103E), readTextValue<&H::seriesDescription>, bit::kSeriesDescription, std::nullopt},
    {makeTag(0x0008, 0x1090), readTextValue<&H::manufacturerModelName>, bit::kManufacturerModelName, std::nullopt},
    {makeTag(0x0010, 0x0010), readTextValue<&H::patientName>, bit::kPatientName, std::nullopt},
    {makeTag(0x0010, 0x0020), readTextValue<&H::patientId>, bit::kPatientId, std::nullopt},
    {makeTag(0x0010, 0x0030), readDateValue<&H::patientBirthDate>, bit::kPatientBirthDate, std::nullopt},
    {makeTag(0x0010, 0x0040), readCharValue, bit::kPatientSex, std::nullopt},
    {makeTag(0x0018, 0x0015), readTextValue<&H::bodyPartExamined>, bit::kBodyPartExamined, std::nullopt},
    {makeTag(0x0018, 0x0050), readDecimalValue<&H::sliceThickness>, bit::kSliceThickness, std::nullopt},
    {makeTag(0x0018, 0x0060), readTextValue<&H::kvp>, bit::kKvp, std::nullopt},
    {makeTag(0x0018, 0x0080), readTextValue<&H::repetitionTime>, bit::kRepetitionTime, std::nullopt},
    {makeTag(0x0018, 0x0081), readTextValue<&H::echoTime>, bit::kEchoTime, std::nullopt},
    {makeTag(0x0018, 0x0082), readTextValue<&H::inversionTime>, bit::kInversionTime, std::nullopt},
    {makeTag(0x0018, 0x0086), readEchoNumberValue, kOwnPresence, std::nullopt},
    {makeTag(0x0018, 0x0087), readTextValue<&H::magneticFieldStrength>, bit::kMagneticFieldStrength, std::nullopt},
    {makeTag(0x0018, 0x0088), readDecimalValue<&H::spacingBetweenSlices>, bit::kSpacingBetweenSlices, std::nullopt},
    {makeTag(0x0018, 0x1030), readTextValue<&H::protocolName>, bit::kProtocolName, std::nullopt},
    {makeTag(0x0018, 0x1060), readTriggerTimeValue, kOwnPresence, std::nullopt},
    {makeTag(0x0018, 0x1120), readTextValue<&H::gantryDetectorTilt>, bit::kGantryDetectorTilt, std::nullopt},
    {makeTag(0x0018, 0x1150), readTextValue<&H::exposureTime>, bit::kExposureTime, std::nullopt},
    {makeTag(0x0018, 0x1151), readTextValue<&H::xRayTubeCurrent>, bit::kXRayTubeCurrent, std::nullopt},
    {makeTag(0x0018, 0x1210), readTextValue<&H::convolutionKernel>, bit::kConvolutionKernel, std::nullopt},
    {makeTag(0x0018, 0x1314), readTextValue<&H::flipAngle>, bit::kFlipAngle, std::nullopt},
    {makeTag(0x0018, 0x9087), readBValueValue, kOwnPresence, std::nullopt},
    {makeTag(0x0018, 0x9089), readGradientOrientationValue, kOwnPresence, std::nullopt},
    {makeTag(0x0019, 0x0010), readTextValue<&H::siemensCreator>, bit::kSiemensCreator, std::nullopt},
    {makeTag(0x0019, 0x100A), readUShortValue<&H::mosaicImages>, bit::kMosaicImages, std::nullopt},
    {makeTag(0x0020, 0x000D), readTextValue<&H::studyInstanceUid>, bit::kStudyInstanceUid, std::nullopt},
    {makeTag(0x0020, 0x000E), readTextValue<&H::seriesInstanceUid>, bit::kSeriesInstanceUid, std::nullopt},
    {makeTag(0x0020, 0x0011), readIntegerValue<&H::seriesNumber>, bit::kSeriesNumber, std::nullopt},
    {makeTag(0x0020, 0x0012), readAcquisitionNumberValue, kOwnPresence, std::nullopt},
    {makeTag(0x0020, 0x0013), readIntegerValue<&H::instanceNumber>, bit::kInstanceNumber, std::nullopt},
    {makeTag(0x0020, 0x0032), readTripleValue<&H::imagePosition>, bit::kImagePosition, DecodeWarning::kImagePosition},
    {makeTag(0x0020, 0x0037), readOrientationValue, bit::kImageOrientation, std::nullopt},
    {makeTag(0x0020, 0x0100), readTemporalPositionIdentifierValue, kOwnPresence, std::nullopt},
    {makeTag(0x0020, 0x0110), readTemporalResolutionValue, kOwnPresence, std::nullopt},
    {makeTag(0x0020, 0x1041), readDecimalValue<&H::sliceLocation>, bit::kSliceLocation, std::nullopt},
    {makeTag(0x0028, 0x0002), readUShortValue<&H::samplesPerPixel>, bit::kSamplesPerPixel, std::nullopt},
    {makeTag(0x0028, 0x0004), readTextValue<&H::photometricInterpretation>, bit::kPhotometricInterpretation, std::nullopt},
    {makeTag(0x0028, 0x0006), readUShortValue<&H::planarConfiguration>, bit::kPlanarConfiguration, std::nullopt},
    {makeTag(0x0028, 0x0008), readIntegerValue<&H::numberOfFrames>, bit::kNumberOfFrames, std::nullopt},
    {makeTag(0x0028, 0x0009), readFirstTagValue, bit::kFrameIncrementPointer, std::nullopt},
    {makeTag(0x0028, 0x0010), readUShortValue<&H::rows>, bit::kRows, std::nullopt},
    {makeTag(0x0028, 0x0011), readUShortValue<&H::columns>, bit::kColumns, std::nullopt},
    {makeTag(0x0028, 0x0030), readPairValue, bit::kPixelSpacing, DecodeWarning::kPixelSpacing},
    {makeTag(0x0028, 0x0100), readBitsAllocatedValue, bit::kBitsAllocated, std::nullopt},
    {makeTag(0x0028, 0x0101), readUShortValue<&H::bitsStored>, bit::kBitsStored, std::nullopt},
    {makeTag(0x0028, 0x0102), readUShortValue<&H::highBit>, bit::kHighBit, std::nullopt},
    {makeTag(0x0028, 0x0103), readUShortValue<&H::pixelRepresentation>, bit::kPixelRepresentation, std::nullopt},
    {makeTag(0x0028, 0x1050), readWindowValue<&H::windowCenter, &H::windowCenterText>, bit::kWindowCenter, DecodeWarning::kWindowCenter},
    {makeTag(0x0028, 0x1051), readWindowValue<&H::windowWidth, &H::windowWidthText>, bit::kWindowWidth, DecodeWarning::kWindowWidth},
    {makeTag(0x0028, 0x1052), readDecimalValue<&H::rescaleIntercept>, bit::kRescaleIntercept, std::nullopt},
    {makeTag(0x0028, 0x1053), readDecimalValue<&H::rescaleSlope>, bit::kRescaleSlope, std::nullopt},
    {makeTag(0x0028, 0x2110), readLossyCompressionValue, bit::kLossyImageCompression, std::nullopt},
    {makeTag(0x0054, 0x0080), readSliceVectorValue, bit::kSliceVector, std::nullopt},
}};
// clang-format on

static_assert(std::is_sorted(kTagTable.begin(), kTagTable.end(),
                             [](const TagEntry& a, const TagEntry& b) { return a.tag < b.tag; }),
              "the tag table must stay sorted by tag");

// Every element of a header is looked up, and most are not in the table: a lookup is one slot
// of an open hash of the table's places (probed onwards past a taken slot), not a search.
constexpr std::size_t kSlotBits = 8;
// A power of two, so that the top kSlotBits bits of a hash name a slot directly: 8 bits give 256
// slots, 0 to 255.
constexpr std::size_t kSlots = std::size_t{1} << kSlotBits;
// Marks a free slot. It cannot be mistaken for a place in the table, as the check below allows at
// most 85 entries (85 * 3 = 255), the last at place 84.
constexpr std::uint8_t kNoEntry = 0xFF;
// Now 67 * 3 = 201, within 256. Free slots are what ends the probe for an unlisted tag, so a full
// array would keep findTagEntry looping for ever. When the table outgrows this check, raise
// kSlotBits, and widen the slot type as well if a place could then reach kNoEntry.
static_assert(kTagTable.size() * 3 <= kSlots, "the slots stay at most a third taken");

// Multiplies by a large odd number and keeps the top bits, which all bits of the tag can
// influence. The low bits would serve badly: they depend on the low bits of the element number
// alone, so (0010,0010) and (0028,0010) would collide. For (0002,0002) the product is 0x2FD0F362
// in 32 bits, and its top byte 0x2F gives slot 47.
constexpr std::size_t slotOf(std::uint32_t tag) {
    // The product is meant to wrap at 32 bits. The cast holds it to that width, so the shift by 24
    // leaves a number below kSlots.
    return static_cast<std::uint32_t>(tag * 0x9E3779B1u) >> (32 - kSlotBits);
}

// Holds places in kTagTable, not entries, at one byte a slot. It is worked out during compilation,
// so it follows an edit of the table by itself and is ready before any code runs.
constexpr std::array<std::uint8_t, kSlots> kSlotTable = [] {
    std::array<std::uint8_t, kSlots> slots{};
    // Has to precede the inserts: a slot left at zero would read as taken by the table's first
    // entry.
    slots.fill(kNoEntry);
    for (std::size_t i = 0; i < kTagTable.size(); ++i) {
        std::size_t slot = slotOf(kTagTable[i].tag);
        // The first entry, (0002,0002), finds slot 47 free and stays there. A later tag whose slot
        // is taken moves on one at a time, from 255 round to 0. Entries go in by table order, so
        // of two rows with the same tag the earlier would be the one found.
        while (slots[slot] != kNoEntry) {
            slot = (slot + 1) % kSlots;
        }
        slots[slot] = static_cast<std::uint8_t>(i);
    }
    return slots;
}();

}  // namespace

// The pointer leads into the constant table itself, so it stays valid for the whole run and is not
// the caller's to free.
const TagEntry* findTagEntry(std::uint32_t tag) {
    // Must start and step just as the filling of kSlotTable does, or entries moved past a taken
    // slot would be missed. Reaching a free slot proves the tag absent, since its insert would
    // have used that slot and nothing is ever removed.
    for (std::size_t slot = slotOf(tag); kSlotTable[slot] != kNoEntry; slot = (slot + 1) % kSlots) {
        const TagEntry& entry = kTagTable[kSlotTable[slot]];
        // Different tags can share a slot or lie in the same run of taken slots, so only the full
        // tag decides.
        if (entry.tag == tag) {
            return &entry;
        }
    }
    return nullptr;
}

// A view of the table, not a copy, for callers that go through all entries; it too stays valid for
// the whole run.
std::span<const TagEntry> tagTable() {
    return kTagTable;
}

}  // namespace pelorin
