#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dicom/decode_warnings.h"
#include "dicom/file_bytes.h"
#include "dicom/functional_groups.h"
#include "dicom/read_failure.h"
#include "dicom/slice_fields.h"
#include "platform/input_file.h"

namespace pelorin {

// What the reader knows of one slice file: where its pixel bytes begin and the header attributes
// of the tag table, each with a presence bit. Filled by parseDicomFile.
class SliceHeader : public SliceFields {
  public:
    explicit SliceHeader(std::filesystem::path path);

    // Reads the file's header up to its first top-level Pixel Data element. True when that element
    // was reached; every failure inside (unreadable file, broken element) gives false.
    bool parseDicomFile();
    // The same reading; empty when Pixel Data was reached, otherwise why the file is no slice.
    std::optional<ReadFailure> parseDicomFileFailure();
    // The same reading of `file`, which the caller opened (or failed to open), whatever `path`
    // holds. With `keep`, a file is read whole into the memory it gives (when it gives any),
    // and parsed from there; once Pixel Data is reached, keptFile holds those bytes.
    std::optional<ReadFailure> parseDicomFileFailure(InputFile& file,
                                                     const FileBytesSource& keep = {});

    std::filesystem::path filePath() const override { return path; }
    const std::string& seriesInstanceUidText() const override { return seriesInstanceUid; }
    const std::string& modalityText() const override { return modality; }
    const std::string& photometricInterpretationText() const override {
        return photometricInterpretation;
    }
    const std::string& transferSyntaxUidText() const override { return transferSyntaxUid; }
    std::string_view sopInstanceUidKey() const override;
    // Parsed in this run: what fileSize and modifiedNanoseconds say is what it read.
    const SliceOrigin* sliceOrigin() const override { return nullptr; }

    std::filesystem::path path;
    std::array<std::int32_t, 3> windowCenter{};
    std::array<std::int32_t, 3> windowWidth{};
    // Their values' texts, whatever their count.
    std::string windowCenterText;
    std::string windowWidthText;
    char patientSex = '\0';
    std::string specificCharacterSet;
    std::string studyDate;
    std::string patientName;
    std::string accessionNumber;
    std::string modality;
    std::string institutionName;
    std::string referringPhysicianName;
    std::string patientId;
    std::string patientBirthDate;
    std::string studyInstanceUid;
    std::string seriesInstanceUid;
    std::string studyDescription;
    std::string photometricInterpretation;
    std::string transferSyntaxUid;
    std::string sopInstanceUid;
    std::string seriesDescription;
    std::string mediaStorageSopClassUid;  // of the file meta group
    std::string imageType;                // Image Type (0008,0008), values and backslashes
    std::string sopClassUid;              // SOP Class UID (0008,0016)
    // Of a file of several images: Frame Increment Pointer (0028,0009), the first tag it names.
    std::uint32_t frameIncrementPointer = 0;
    // Slice Vector (0054,0080): each frame's slice number, from 1.
    std::vector<std::uint16_t> sliceVector;
    // Siemens' private block 10 of group 0019 and its Number Of Images In Mosaic (0019,100A).
    std::string siemensCreator;  // (0019,0010)
    std::uint16_t mosaicImages = 0;
    FunctionalGroups groups;
    // What a sidecar tells of the acquisition: the values' texts as the file holds them (numbers
    // of DS and IS too, several values with their backslashes), read only from a series' first
    // slice.
    std::string manufacturer;
    std::string manufacturerModelName;
    std::string bodyPartExamined;
    std::string kvp;
    std::string repetitionTime;
    std::string echoTime;
    std::string inversionTime;
    std::string magneticFieldStrength;
    std::string protocolName;
    std::string gantryDetectorTilt;
    std::string exposureTime;
    std::string xRayTubeCurrent;
    std::string convolutionKernel;
    std::string flipAngle;

  private:
    // The walk again over the whole file transcoded, for a file whose first walk stopped at a
    // deflated or big-endian syntax (`first`).
    std::optional<ReadFailure> parseTranscoded(InputFile& file, ReadFailure first);
};

}  // namespace pelorin
