// The frame decoders of GDCM's codec layer, fed with the frame's stream that our own walk of the
// fragments found; GDCM never reads the file.
#include <gdcmDataElement.h>
#include <gdcmFragment.h>
#include <gdcmJPEG2000Codec.h>
#include <gdcmJPEGCodec.h>
#include <gdcmJPEGLSCodec.h>
#include <gdcmPhotometricInterpretation.h>
#include <gdcmPixelFormat.h>
#include <gdcmRLECodec.h>
#include <gdcmSequenceOfFragments.h>
#include <gdcmTrace.h>

#include <memory>
#include <mutex>
#include <sstream>
#include <string>

#include "pixels/codec_library.h"
#include "pixels/frame_failure.h"

namespace pelorin {

namespace {

std::unique_ptr<gdcm::ImageCodec> codecFor(FrameCodec codec) {
    switch (codec) {
        case FrameCodec::kJpeg:
            return std::make_unique<gdcm::JPEGCodec>();
        case FrameCodec::kJpegLs:
            return std::make_unique<gdcm::JPEGLSCodec>();
        case FrameCodec::kJpeg2000: {
            // OpenJPEG's own threads, one per core by GDCM's default, would compete with the
            // conversion's threads, each of which decodes a frame of its own.
            auto j2k = std::make_unique<gdcm::JPEG2000Codec>();
            j2k->SetNumberOfThreadsForDecompression(0);
            return j2k;
        }
        case FrameCodec::kRle:
            return std::make_unique<gdcm::RLECodec>();
        case FrameCodec::kNone:
            break;
    }
    throw FrameFailure("no decoder for these frames");
}

// GDCM writes its warnings to standard error itself; ours are words of the conversion's own.
void silenceLibrary() {
    static std::once_flag once;
    std::call_once(once, [] {
        gdcm::Trace::SetDebug(false);
        gdcm::Trace::SetWarning(false);
        gdcm::Trace::SetError(false);
    });
}

void setLayout(gdcm::ImageCodec& codec, const FrameLayout& layout) {
    codec.SetNumberOfDimensions(2);
    const unsigned int dimensions[3] = {layout.columns, layout.rows, 1};
    codec.SetDimensions(dimensions);
    const auto photometric =
        gdcm::PhotometricInterpretation::GetPIType(layout.photometricInterpretation.c_str());
    codec.SetPhotometricInterpretation(photometric != gdcm::PhotometricInterpretation::UNKNOWN
                                           ? photometric
                                           : (layout.samplesPerPixel == 3
                                                  ? gdcm::PhotometricInterpretation::RGB
                                                  : gdcm::PhotometricInterpretation::MONOCHROME2));
    codec.SetPlanarConfiguration(layout.planarConfiguration == 1 ? 1 : 0);
    // Last: the JPEG codec hands the interpretation set before to the decoder of the sample
    // width it picks here.
    const auto bitsStored = layout.bitsStored != 0 ? layout.bitsStored : layout.bitsAllocated;
    codec.SetPixelFormat(gdcm::PixelFormat(layout.samplesPerPixel, layout.bitsAllocated, bitsStored,
                                           static_cast<unsigned short>(bitsStored - 1),
                                           layout.pixelRepresentation));
}

}  // namespace

bool hasCodecLibrary() {
    return true;
}

LibraryFrame decodeWithLibrary(FrameCodec kind, std::string_view stream,
                               const FrameLayout& layout) {
    silenceLibrary();
    if (stream.size() > UINT32_MAX - 1) {
        throw FrameFailure("its stream is larger than a codec takes");
    }
    std::unique_ptr<gdcm::ImageCodec> codec = codecFor(kind);
    setLayout(*codec, layout);

    gdcm::Fragment fragment;
    fragment.SetByteValue(stream.data(), static_cast<gdcm::VL::Type>(stream.size()));
    gdcm::SmartPointer<gdcm::SequenceOfFragments> fragments = new gdcm::SequenceOfFragments;
    fragments->AddFragment(fragment);
    gdcm::DataElement in(gdcm::Tag(0x7FE0, 0x0010));
    in.SetValue(*fragments);
    gdcm::DataElement out;
    bool isDecoded = false;
    try {
        isDecoded = codec->Decode(in, out);
    } catch (const std::exception& thrown) {
        throw FrameFailure(std::string("its ") + codecName(kind) +
                           " stream does not decode: " + thrown.what());
    }
    const gdcm::ByteValue* bytes = out.GetByteValue();
    if (!isDecoded || bytes == nullptr) {
        throw FrameFailure(std::string("its ") + codecName(kind) +
                           " stream does not decode (the codec reports an error)");
    }
    LibraryFrame frame;
    frame.bytes.assign(bytes->GetPointer(), bytes->GetLength());
    frame.planarConfiguration = static_cast<std::uint16_t>(codec->GetPlanarConfiguration());
    const char* photometric =
        gdcm::PhotometricInterpretation::GetPIString(codec->GetPhotometricInterpretation());
    frame.photometricInterpretation = photometric != nullptr ? photometric : "";
    return frame;
}

}  // namespace pelorin
