#include "pixels/decoded_slice.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "dicom/little_endian.h"
#include "dicom/value_padding.h"
#include "pixels/fragment_walk.h"
#include "pixels/frame_codec.h"
#include "pixels/frame_decoder.h"
#include "pixels/frame_failure.h"

namespace pelorin {

namespace {

// A JPEG stream begins with its Start of Image marker, a JPEG 2000 codestream with its SOC
// marker (or a JP2 file's signature box): where a frame spans several fragments, a fragment that
// begins so begins a frame.
bool startsImage(std::string_view fragment) {
    const auto byte = [&](std::size_t i) {
        return i < fragment.size() ? static_cast<unsigned char>(fragment[i]) : 0u;
    };
    return byte(0) == 0xFF && (byte(1) == 0xD8 || byte(1) == 0x4F);
}

std::uint32_t framesOf(const SliceFields& slice) {
    if (!slice.isPresent(presence::kNumberOfFrames) || slice.numberOfFrames < 1) {
        return 1;
    }
    return static_cast<std::uint32_t>(slice.numberOfFrames);
}

// The Extended Offset Table (7FE0,0001) of a file of `frames` frames, where it has one: the
// standard orders the elements by tag, so the table and its lengths (7FE0,0002), both OV of
// 8 bytes a frame in explicit VR, lie right before the Pixel Data header; their tags and
// lengths are checked there. Empty where they are not.
std::vector<std::uint64_t> extendedOffsetsOf(const SliceFields& slice, std::uint32_t frames) {
    constexpr std::uint64_t kHeader = 12;  // tag, "OV", 2 reserved bytes, 4-byte length
    const std::uint64_t table = 8 * std::uint64_t{frames};
    const std::uint64_t span = 2 * (kHeader + table);
    if (frames < 2 || table > slice.storedPixelBytes() || slice.pixelDataOffset < kHeader + span) {
        return {};
    }
    std::string bytes(static_cast<std::size_t>(span), '\0');
    const std::uint64_t at = slice.pixelDataOffset - kHeader - span;
    if (slice.readStoredBytes(at, bytes.data(), span) != span) {
        return {};
    }
    const auto headerOf = [&](char element) {
        return std::string("\xE0\x7F", 2) + element + std::string("\0OV\0\0", 5) +
               std::string{static_cast<char>(table & 0xFF), static_cast<char>((table >> 8) & 0xFF),
                           static_cast<char>((table >> 16) & 0xFF),
                           static_cast<char>((table >> 24) & 0xFF)};
    };
    const std::string_view view(bytes);
    if (table > UINT32_MAX || view.substr(0, kHeader) != headerOf('\x01') ||
        view.substr(kHeader + table, kHeader) != headerOf('\x02')) {
        return {};
    }
    std::vector<std::uint64_t> offsets;
    offsets.reserve(frames);
    for (std::uint32_t f = 0; f < frames; ++f) {
        offsets.push_back(
            littleEndianU64(view, static_cast<std::size_t>(kHeader + 8 * std::uint64_t{f})));
    }
    return offsets;
}

// The decoded frame a block read in parts keeps between them.
struct KeptFrame {
    const SliceFields* slice = nullptr;
    std::string bytes;
};
thread_local KeptFrame keptFrame;

// The fragments of each frame of the file whose frame was decoded last on this thread.
struct KeptFragments {
    std::filesystem::path path;
    std::uint64_t fileSize = 0;
    std::int64_t modifiedNanoseconds = 0;
    std::uint64_t pixelDataOffset = 0;
    std::uint32_t frames = 0;
    FrameFragments fragments;
};
thread_local KeptFragments keptFragments;

// The frame of its file that a slice is: its frame number less one, the first of a file of one.
std::uint32_t frameIndexOf(const SliceFields& slice) {
    const std::uint32_t number = slice.frame().frameNumber;
    return number > 0 ? number - 1 : 0;
}

}  // namespace

bool decodesFrames(const SliceFields& slice) {
    return slice.isPixelDataEncapsulated && !slice.isStoredBytesCopied &&
           frameSyntaxOf(slice.transferSyntaxUidText()).codec != FrameCodec::kNone;
}

std::uint64_t blockPixelBytes(const SliceFields& slice) {
    return decodesFrames(slice) ? frameLayoutOf(slice).frameBytes() : slice.storedPixelBytes();
}

FrameLayout frameLayoutOf(const SliceFields& slice) {
    FrameLayout layout;
    layout.rows = slice.rows;
    layout.columns = slice.columns;
    layout.bitsAllocated = slice.bitsAllocated;
    layout.bitsStored = slice.bitsStored != 0 ? slice.bitsStored : slice.bitsAllocated;
    layout.samplesPerPixel = slice.samplesOfPixel();
    layout.pixelRepresentation = slice.pixelRepresentation;
    layout.planarConfiguration = slice.planarConfiguration;
    layout.photometricInterpretation = withoutPadding(slice.photometricInterpretationText());
    return layout;
}

std::uint16_t blockPlanarConfiguration(const SliceFields& slice) {
    return decodesFrames(slice) ? std::uint16_t{0} : slice.planarConfiguration;
}

std::string blockPhotometricInterpretation(const SliceFields& slice) {
    std::string photometric = withoutPadding(slice.photometricInterpretationText());
    // The codecs hand colour back as RGB: OpenJPEG and CharLS undo their colour transforms
    // themselves, and a JPEG's YCbCr is turned into RGB by decodeFrame.
    if (decodesFrames(slice) && slice.samplesOfPixel() == 3 && photometric.starts_with("YBR_")) {
        photometric = "RGB";
    }
    return photometric;
}

DecodedFrame decodeSliceFrame(const SliceFields& slice, std::uint32_t frame) {
    const FrameSyntax syntax = frameSyntaxOf(slice.transferSyntaxUidText());
    if (syntax.codec == FrameCodec::kNone) {
        throw FrameFailure("no decoder reads its transfer syntax");
    }
    const std::uint32_t frames = framesOf(slice);
    if (frame >= frames) {
        throw FrameFailure("it holds no frame " + std::to_string(frame + 1));
    }
    // The frames of one file are slices of their own, converted one after the other: the walk
    // of its fragments is kept for the next.
    KeptFragments& kept = keptFragments;
    const bool isKept = kept.path == slice.filePath() && kept.fileSize == slice.fileSize &&
                        kept.modifiedNanoseconds == slice.modifiedNanoseconds &&
                        kept.pixelDataOffset == slice.pixelDataOffset && kept.frames == frames;
    std::string stream;
    if (!isKept) {
        kept = {};
        // The value as far as the file went when it was parsed; a file that holds less now has
        // changed under the conversion.
        const std::uint64_t stored = slice.storedPixelBytes();
        std::string value(static_cast<std::size_t>(stored), '\0');
        if (slice.readPixelData(value.data(), stored) != stored) {
            throw FrameFailure("the file ends before its Pixel Data value did when it was read");
        }
        const std::vector<std::uint64_t> extended = extendedOffsetsOf(slice, frames);
        FrameFragments found = walkFragments(
            value, frames, extended, syntax.codec == FrameCodec::kRle ? nullptr : startsImage);
        for (const FragmentSpan& fragment : found[frame]) {
            stream.append(value, static_cast<std::size_t>(fragment.offset), fragment.length);
        }
        if (frames > 1) {
            kept = {slice.filePath(),      slice.fileSize, slice.modifiedNanoseconds,
                    slice.pixelDataOffset, frames,         std::move(found)};
        }
    } else {
        for (const FragmentSpan& fragment : kept.fragments[frame]) {
            const std::size_t at = stream.size();
            stream.resize(at + fragment.length);
            if (slice.readPixelData(stream.data() + at, fragment.length, fragment.offset) !=
                fragment.length) {
                throw FrameFailure(
                    "the file ends before its Pixel Data value did when it was read");
            }
        }
    }
    return decodeFrame(syntax.codec, stream, frameLayoutOf(slice));
}

void readDecodedBlockPart(const SliceFields& slice, std::uint64_t blockBytes, std::uint64_t from,
                          char* dst, std::size_t count) {
    const bool isWhole = from == 0 && count >= blockBytes;
    if (isWhole || keptFrame.slice != &slice || from == 0) {
        keptFrame = {};
        keptFrame.bytes = decodeSliceFrame(slice, frameIndexOf(slice)).bytes;
        keptFrame.slice = &slice;
    }
    const std::string& bytes = keptFrame.bytes;
    const std::uint64_t have = bytes.size() > from ? bytes.size() - from : 0;
    const auto copied = static_cast<std::size_t>(std::min<std::uint64_t>(have, count));
    if (copied > 0) {
        std::memcpy(dst, bytes.data() + from, copied);
    }
    std::memset(dst + copied, 0, count - copied);
    if (from + count >= blockBytes) {
        keptFrame = {};  // the block's last part: nothing is kept past it
    }
}

}  // namespace pelorin
