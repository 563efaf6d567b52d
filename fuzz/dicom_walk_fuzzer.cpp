// libFuzzer target over the whole element walk, fed from memory as a conversion reads a whole
// file (a big-endian or deflated data set transcoded and walked again): whatever the bytes, the
// walk must end (accepted or rejected) without a crash, a leak, undefined behaviour, a hang or
// an allocation larger than the input could justify.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "dicom/byte_source.h"
#include "dicom/dicom_parser.h"
#include "dicom/frame_list.h"
#include "dicom/inflated_data_set.h"
#include "dicom/slice_header.h"
#include "dicom/transcoded_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    pelorin::SliceHeader record("fuzz-input");
    const auto failure = pelorin::parseWholeFileFailure(record, bytes);
    // An accepted file's pixel data begin after a Pixel Data header inside the input (inside the
    // inflated data set of a deflated one); a writer seeks there, so an offset outside would be a
    // reader bug, not a file's fault.
    const bool isInflated = pelorin::transcodedSyntaxOf(record.transferSyntaxUid) ==
                            pelorin::ReadFailureKind::kDeflated;
    const std::uint64_t reach = isInflated ? pelorin::kMostInflatedBytes + size : size;
    if (!failure && (record.pixelDataOffset == 0 || record.pixelDataOffset > reach)) {
        std::abort();
    }
    // A failure names a header inside the input, or its end.
    if (failure && failure->offset > reach) {
        std::abort();
    }
    // The slice size multiplies four 16-bit fields of the file: it must not wrap.
    if (record.rows != 0 && record.sliceBytes() / record.rows != std::uint64_t{record.columns} *
                                                                     record.bytesPerPixel *
                                                                     record.samplesOfPixel()) {
        std::abort();
    }
    // A record keeps at most the capped prefix of each text, whatever length the file claims.
    for (const std::string* text :
         {&record.specificCharacterSet, &record.patientName, &record.accessionNumber,
          &record.modality, &record.institutionName, &record.referringPhysicianName,
          &record.patientId, &record.studyInstanceUid, &record.seriesInstanceUid,
          &record.studyDescription, &record.photometricInterpretation, &record.transferSyntaxUid,
          &record.sopInstanceUid}) {
        if (text->size() > pelorin::kKeptValueBytes) {
            std::abort();
        }
    }
    // The images of an accepted file: no more than it says it has, each uncompressed one
    // beginning inside the pixel data it holds.
    if (!failure && !record.isPixelDataEncapsulated) {
        const pelorin::FrameListing listing = pelorin::listFrames(record);
        const std::size_t most = std::max<std::size_t>(
            {std::size_t{1},
             static_cast<std::size_t>(record.numberOfFrames > 0 ? record.numberOfFrames : 0),
             std::size_t{record.mosaicImages}});
        if (listing.frames.size() > most) {
            std::abort();
        }
        const std::uint64_t stored = record.storedPixelBytes();
        for (const pelorin::FrameOfFile& frame : listing.frames) {
            if (frame.pixelDataOffset < record.pixelDataOffset ||
                (frame.pixelDataLength != 0 &&
                 frame.pixelDataOffset - record.pixelDataOffset >= stored)) {
                std::abort();
            }
        }
    }
    return 0;
}
