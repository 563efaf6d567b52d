#include "dicom/tag_table.h"

#include <algorithm>
#include <array>

namespace pelorin {

namespace {

using H = SliceHeader;
namespace bit = presence;

// Sorted by tag, so that a lookup is a binary search.
// clang-format off
constexpr std::array<TagEntry, 34> kTagTable = {{
    {makeTag(0x0002, 0x0002), readKeptTextValue<&H::mediaStorageSopClassUid>, bit::kMediaStorageSopClassUid, nullptr},
    {makeTag(0x0008, 0x0005), readTextValue<&H::specificCharacterSet>, bit::kSpecificCharacterSet, nullptr},
    {makeTag(0x0008, 0x0020), readDateValue<&H::studyDate>, bit::kStudyDate, nullptr},
    {makeTag(0x0008, 0x0050), readTextValue<&H::accessionNumber>, bit::kAccessionNumber, nullptr},
    {makeTag(0x0008, 0x0060), readTextValue<&H::modality>, bit::kModality, nullptr},
    {makeTag(0x0008, 0x0080), readTextValue<&H::institutionName>, bit::kInstitutionName, nullptr},
    {makeTag(0x0008, 0x0090), readTextValue<&H::referringPhysicianName>, bit::kReferringPhysicianName, nullptr},
    {makeTag(0x0008, 0x1030), readTextValue<&H::studyDescription>, bit::kStudyDescription, nullptr},
    {makeTag(0x0008, 0x103E), readKeptTextValue<&H::seriesDescription>, bit::kSeriesDescription, nullptr},
    {makeTag(0x0010, 0x0010), readTextValue<&H::patientName>, bit::kPatientName, nullptr},
    {makeTag(0x0010, 0x0020), readTextValue<&H::patientId>, bit::kPatientId, nullptr},
    {makeTag(0x0010, 0x0030), readDateValue<&H::patientBirthDate>, bit::kPatientBirthDate, nullptr},
    {makeTag(0x0010, 0x0040), readCharValue, bit::kPatientSex, nullptr},
    {makeTag(0x0018, 0x0050), readDecimalValue<&H::sliceThickness>, bit::kSliceThickness, nullptr},
    {makeTag(0x0018, 0x0088), readDecimalValue<&H::spacingBetweenSlices>, bit::kSpacingBetweenSlices, nullptr},
    {makeTag(0x0020, 0x000D), readTextValue<&H::studyInstanceUid>, bit::kStudyInstanceUid, nullptr},
    {makeTag(0x0020, 0x000E), readTextValue<&H::seriesInstanceUid>, bit::kSeriesInstanceUid, nullptr},
    {makeTag(0x0020, 0x0011), readIntegerValue<&H::seriesNumber>, bit::kSeriesNumber, nullptr},
    {makeTag(0x0020, 0x0013), readIntegerValue<&H::instanceNumber>, bit::kInstanceNumber, nullptr},
    {makeTag(0x0020, 0x0032), readTripleValue<&H::imagePosition>, bit::kImagePosition, "WARNNING: Image Position Tag NOT read"},
    {makeTag(0x0020, 0x1041), readDecimalValue<&H::sliceLocation>, bit::kSliceLocation, nullptr},
    {makeTag(0x0028, 0x0002), readUShortValue<&H::samplesPerPixel>, bit::kSamplesPerPixel, nullptr},
    {makeTag(0x0028, 0x0004), readTextValue<&H::photometricInterpretation>, bit::kPhotometricInterpretation, nullptr},
    {makeTag(0x0028, 0x0010), readUShortValue<&H::rows>, bit::kRows, nullptr},
    {makeTag(0x0028, 0x0011), readUShortValue<&H::columns>, bit::kColumns, nullptr},
    {makeTag(0x0028, 0x0030), readPairValue, bit::kPixelSpacing, "WARNNING: Pixel Spacing Tag NOT read"},
    {makeTag(0x0028, 0x0100), readBitsAllocatedValue, bit::kBitsAllocated, nullptr},
    {makeTag(0x0028, 0x0101), readUShortValue<&H::bitsStored>, bit::kBitsStored, nullptr},
    {makeTag(0x0028, 0x0102), readUShortValue<&H::highBit>, bit::kHighBit, nullptr},
    {makeTag(0x0028, 0x0103), readUShortValue<&H::pixelRepresentation>, bit::kPixelRepresentation, nullptr},
    {makeTag(0x0028, 0x1050), readTripleValue<&H::windowCenter>, bit::kWindowCenter, "WARNNING: Window Center Tag NOT read"},
    {makeTag(0x0028, 0x1051), readTripleValue<&H::windowWidth>, bit::kWindowWidth, "WARNNING: Window Width Tag NOT read"},
    {makeTag(0x0028, 0x1052), readIntegerValue<&H::rescaleIntercept>, bit::kRescaleIntercept, nullptr},
    {makeTag(0x0028, 0x1053), readIntegerValue<&H::rescaleSlope>, bit::kRescaleSlope, nullptr},
}};
// clang-format on

static_assert(std::is_sorted(kTagTable.begin(), kTagTable.end(),
                             [](const TagEntry& a, const TagEntry& b) { return a.tag < b.tag; }),
              "the tag table must stay sorted by tag");

}  // namespace

const TagEntry* findTagEntry(std::uint32_t tag) {
    const auto* at =
        std::lower_bound(kTagTable.begin(), kTagTable.end(), tag,
                         [](const TagEntry& entry, std::uint32_t t) { return entry.tag < t; });
    return at != kTagTable.end() && at->tag == tag ? &*at : nullptr;
}

}  // namespace pelorin
