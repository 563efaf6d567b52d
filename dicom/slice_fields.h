#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "dicom/decode_warnings.h"
#include "dicom/file_bytes.h"
#include "dicom/frame_content.h"
#include "dicom/read_failure.h"
#include "dicom/slice_origin.h"
#include "dicom/transcoded_file.h"
#include "platform/input_file.h"

namespace pelorin {

// Presence bits, numbered as the header fields they stand for.
namespace presence {
inline constexpr int kInstanceNumber = 0;
inline constexpr int kSeriesNumber = 1;
inline constexpr int kWindowCenter = 2;
inline constexpr int kWindowWidth = 3;
inline constexpr int kRescaleIntercept = 4;
inline constexpr int kRescaleSlope = 5;
inline constexpr int kPatientSex = 6;
inline constexpr int kImagePosition = 7;
inline constexpr int kSliceThickness = 8;
inline constexpr int kSpacingBetweenSlices = 9;
inline constexpr int kPixelSpacing = 10;
inline constexpr int kSliceLocation = 11;
inline constexpr int kSpecificCharacterSet = 12;
inline constexpr int kStudyDate = 13;
inline constexpr int kPatientName = 14;
inline constexpr int kAccessionNumber = 15;
inline constexpr int kModality = 16;
inline constexpr int kInstitutionName = 17;
inline constexpr int kReferringPhysicianName = 18;
inline constexpr int kPatientId = 19;
inline constexpr int kPatientBirthDate = 20;
inline constexpr int kStudyInstanceUid = 21;
inline constexpr int kSeriesInstanceUid = 22;
inline constexpr int kStudyDescription = 23;
inline constexpr int kPhotometricInterpretation = 24;
inline constexpr int kRows = 25;
inline constexpr int kColumns = 26;
inline constexpr int kBitsAllocated = 27;
inline constexpr int kBitsStored = 28;
inline constexpr int kSamplesPerPixel = 29;
inline constexpr int kHighBit = 30;
inline constexpr int kPixelRepresentation = 31;
inline constexpr int kTransferSyntaxUid = 32;
inline constexpr int kSopInstanceUid = 33;
inline constexpr int kNumberOfFrames = 34;
inline constexpr int kPlanarConfiguration = 35;
inline constexpr int kImageOrientation = 36;
inline constexpr int kSeriesDescription = 37;
inline constexpr int kMediaStorageSopClassUid = 38;
// Set where Lossy Image Compression (0028,2110) is "01": the samples are not the originals.
inline constexpr int kLossyImageCompression = 39;
inline constexpr int kImageType = 40;
inline constexpr int kFrameIncrementPointer = 41;
inline constexpr int kMosaicImages = 42;
inline constexpr int kSiemensCreator = 43;
inline constexpr int kSliceVector = 44;
// The acquisition facts of a sidecar, kept as the texts the file holds.
inline constexpr int kManufacturer = 45;
inline constexpr int kManufacturerModelName = 46;
inline constexpr int kBodyPartExamined = 47;
inline constexpr int kKvp = 48;
inline constexpr int kRepetitionTime = 49;
inline constexpr int kEchoTime = 50;
inline constexpr int kInversionTime = 51;
inline constexpr int kMagneticFieldStrength = 52;
inline constexpr int kProtocolName = 53;
inline constexpr int kGantryDetectorTilt = 54;
inline constexpr int kExposureTime = 55;
inline constexpr int kXRayTubeCurrent = 56;
inline constexpr int kConvolutionKernel = 57;
inline constexpr int kFlipAngle = 58;
inline constexpr int kSopClassUid = 59;
}  // namespace presence

// What a conversion reads of one slice: where its pixel bytes lie, the numbers that ordering,
// geometry, the checks and the writers use, and the few texts they compare. A SliceHeader holds
// all of it besides the rest of its header; a series being converted keeps slices of a smaller
// kind, which keep the texts once for all the slices that share them.
class SliceFields {
  public:
    SliceFields() = default;
    SliceFields(const SliceFields&) = default;
    SliceFields& operator=(const SliceFields&) = default;
    virtual ~SliceFields() = default;

    // The slice's file.
    virtual std::filesystem::path filePath() const = 0;
    // Texts as the reader decoded them, padding included.
    virtual const std::string& seriesInstanceUidText() const = 0;
    virtual const std::string& modalityText() const = 0;
    virtual const std::string& photometricInterpretationText() const = 0;
    virtual const std::string& transferSyntaxUidText() const = 0;
    // Equal for two slices of equal SOP Instance UIDs (padding aside) and, as a rule, different
    // for different ones; empty where the slice has none.
    virtual std::string_view sopInstanceUidKey() const = 0;
    // Who gave fileSize and modifiedNanoseconds, where no parse in this run did; else null.
    virtual const SliceOrigin* sliceOrigin() const = 0;

    // Reads up to `count` bytes from pixelDataOffset + `from` into `buffer`: from keptFile where
    // the parse kept the file, else from the file. Bytes past the end of the file leave the
    // buffer as it was. Returns how many bytes were read. Throws ElementFailure ("Fileopen
    // fault") when the file cannot be opened or read. With an origin, the file opened must be of
    // fileSize bytes and last written at modifiedNanoseconds (else SliceFileChanged), and lie in
    // the origin's tree where it has one (else SliceOutsideTree).
    std::uint64_t readPixelData(char* buffer, std::uint64_t count, std::uint64_t from = 0) const;
    // The same of up to `count` bytes of the file as it is stored, from `offset` of the file:
    // what lies before the pixel data (an Extended Offset Table), never transcoded.
    std::uint64_t readStoredBytes(std::uint64_t offset, char* buffer, std::uint64_t count) const;
    // Where keptFile holds all `count` bytes from pixelDataOffset + `from`: those bytes, to be
    // used without a copy; null where it does not (or the file was not kept).
    const char* keptPixelData(std::uint64_t from, std::uint64_t count) const;

    bool isPresent(int bit) const { return (presentFlags[bit / 8] >> (bit % 8)) & 1u; }
    void setPresent(int bit, bool present) {
        const auto mask = static_cast<std::uint8_t>(1u << (bit % 8));
        auto& byte = presentFlags[static_cast<std::size_t>(bit / 8)];
        byte = present ? static_cast<std::uint8_t>(byte | mask)
                       : static_cast<std::uint8_t>(byte & ~mask);
    }

    std::uint64_t pixelDataOffset = 0;
    std::int32_t instanceNumber = 0;
    std::int32_t seriesNumber = 0;
    double rescaleIntercept = 0.0;
    double rescaleSlope = 0.0;
    std::array<double, 3> imagePosition{};
    // Image Orientation (Patient): the row direction cosines, then the column direction cosines.
    std::array<double, 6> imageOrientation{};
    double sliceThickness = 0.0;
    double spacingBetweenSlices = 0.0;
    std::array<double, 2> pixelSpacing{};
    double sliceLocation = 0.0;
    std::int32_t numberOfFrames = 0;
    std::uint16_t planarConfiguration = 0;
    std::uint16_t rows = 0;
    std::uint16_t columns = 0;
    std::uint16_t bitsAllocated = 0;
    std::uint16_t bytesPerPixel = 0;
    std::uint16_t bitsStored = 0;
    std::uint16_t samplesPerPixel = 0;
    std::uint16_t highBit = 0;
    std::uint16_t pixelRepresentation = 0;
    std::array<std::uint8_t, 8> presentFlags{};

    // Not header attributes: what the walk learnt of the file itself.
    bool isPixelDataEncapsulated = false;  // Pixel Data of undefined length (compressed fragments)
    // Why the file's several images were left one slice, where they were.
    UnlistedFrames unlistedFrames = UnlistedFrames::kNone;
    // What the slice is besides an image of the acquisition (image_kind bits): a localizer, a
    // derived or secondary image, by its Image Type and SOP Class UID.
    std::uint8_t imageKinds = 0;
    // Set by a conversion that copies what the files store (--as-stored): its blocks take the
    // stored bytes even where a decoder would read the frames.
    bool isStoredBytesCopied = false;
    std::uint64_t fileSize = 0;            // size of the file when it was parsed
    std::int64_t modifiedNanoseconds = 0;  // its last write then, in ns since 1970-01-01 UTC
    DecodeWarningCounts decodeWarnings{};  // how often each warning of the walk arose
    // The whole file as it was parsed, where the parse was asked to keep it and could.
    std::shared_ptr<const FileBytes> keptFile;
    // One image of a file of several: which, what its file says of it, where its rows lie; and
    // the slice's dimensions (of a single-frame file too).
    FramePart framePart;
    const FrameContent& frame() const { return framePart.get().frame; }
    // What tells the volumes apart of a series that covers its positions several times.
    const SliceDimensions& dimensions() const { return framePart.get().dimensions; }
    std::uint32_t rowStride() const { return framePart.get().rowStride; }
    // Last, so that a derived slice may keep a number of its own in the space that follows.
    std::uint32_t pixelDataLength = 0;  // the Pixel Data element's declared value length

    // The bytes of pixel data the file held when it was parsed: the Pixel Data value as far as
    // the file goes, never what follows it (trailing padding, private elements). An encapsulated
    // value has no length of its own and runs to the end of the file.
    std::uint64_t storedPixelBytes() const {
        if (transcodedSyntaxOf(transferSyntaxUidText())) {
            return pixelDataLength;  // as far as the transcoded file went, when it was parsed
        }
        const std::uint64_t rest = fileSize > pixelDataOffset ? fileSize - pixelDataOffset : 0;
        return isPixelDataEncapsulated ? rest : std::min<std::uint64_t>(rest, pixelDataLength);
    }

  private:
    // Bytes from `offset` of the file, or of its transcoded bytes where `isTranscoded` and the
    // file's data set is deflated or big-endian.
    std::uint64_t readBytesAt(std::uint64_t offset, char* buffer, std::uint64_t count,
                              bool isTranscoded) const;
    std::uint64_t readTranscodedBytes(InputFile& file, ReadFailureKind kind, std::uint64_t offset,
                                      char* buffer, std::uint64_t count) const;

  public:
    // The samples of one pixel: Samples per Pixel, 1 where it is absent (or 0).
    std::uint16_t samplesOfPixel() const { return samplesPerPixel != 0 ? samplesPerPixel : 1; }

    // S: rows x columns x bytesPerPixel x samplesOfPixel(), every sample of the slice, in 64 bits
    // so that no product wraps (65535 x 65535 x 8191 x 65535 stays below 2^64).
    std::uint64_t sliceBytes() const {
        return std::uint64_t{rows} * std::uint64_t{columns} * std::uint64_t{bytesPerPixel} *
               std::uint64_t{samplesOfPixel()};
    }
};

}  // namespace pelorin
