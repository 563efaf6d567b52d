// CharLS through the calls that both its 2.0 (bundled with GDCM, the Windows build) and its 2.4
// (Debian's) offer: JpegLsReadHeader and JpegLsDecode with JlsParameters.
#include "pixels/jpeg_ls_decoder.h"

#define CHARLS_NO_DEPRECATED_WARNING
#include <charls.h>

#include <bit>
#include <cstring>
#include <string>

#include "pixels/frame_failure.h"
#include "pixels/library_samples.h"

namespace pelorin {

namespace {

[[noreturn]] void failJpegLs(const std::string& reason) {
    throw FrameFailure("its JPEG-LS stream does not decode: " + reason);
}

// An empty message falls back to the number, so code 5 reads "error 5". `message` must be non-null
// and zero-terminated.
std::string reasonOf(const char* message, int code) {
    return message[0] != '\0' ? std::string(message) : "error " + std::to_string(code);
}

}  // namespace

LibraryFrame decodeJpegLs(std::string_view stream, const FrameLayout& layout) {
    // Zero-filled, so that reasonOf finds an empty string where CharLS reports a code without
    // writing a text.
    char message[1024] = {};
    JlsParameters params{};
    // The header is read before anything is allocated: the buffer below is sized from `layout`,
    // which is only right once the stream is known to have the same dimensions.
    const auto header = JpegLsReadHeader(stream.data(), stream.size(), &params, message);
    if (static_cast<int>(header) != 0) {
        failJpegLs(reasonOf(message, static_cast<int>(header)));
    }
    if (params.width != int{layout.columns} || params.height != int{layout.rows} ||
        params.components != int{layout.samplesPerPixel}) {
        failJpegLs("it holds " + std::to_string(params.height) + " x " +
                   std::to_string(params.width) + " pixels of " +
                   std::to_string(params.components) + " samples, not the frame's");
    }
    // Bytes of a sample in the frame, as against `decodedWidth`, the bytes CharLS writes. A 12-bit
    // stream for a frame of 1-byte samples stops here, as 12 > 8.
    const std::uint64_t width = layout.bytesPerSample();
    if (params.bitsPerSample < 2 || params.bitsPerSample > 16 ||
        static_cast<std::uint64_t>(params.bitsPerSample) > width * 8) {
        failJpegLs("its samples of " + std::to_string(params.bitsPerSample) +
                   " bits do not fit the frame's samples");
    }
    // CharLS gives a byte a sample up to 8 bits, two (in the machine's order) above.
    const std::uint64_t decodedWidth = params.bitsPerSample <= 8 ? 1 : 2;
    // The first factor is widened so that the whole product is computed in 64 bits rather than in
    // int.
    const std::uint64_t samples =
        std::uint64_t{layout.rows} * layout.columns * layout.samplesPerPixel;
    std::string decoded(samples * decodedWidth, '\0');
    // The null argument passes no parameters of ours, so CharLS decodes by those in the stream.
    const auto result = JpegLsDecode(decoded.data(), decoded.size(), stream.data(), stream.size(),
                                     nullptr, message);
    if (static_cast<int>(result) != 0) {
        failJpegLs(reasonOf(message, static_cast<int>(result)));
    }
    LibraryFrame frame;
    // The decoded bytes are already the frame's where the widths agree and the byte order is
    // little-endian or irrelevant. Otherwise each sample is rewritten: in a frame of 2-byte
    // samples, an 8-bit 7F becomes 7F 00.
    if (decodedWidth == width && (width == 1 || std::endian::native == std::endian::little)) {
        frame.bytes = std::move(decoded);
    } else {
        frame.bytes.assign(samples * width, '\0');
        for (std::uint64_t i = 0; i < samples; ++i) {
            std::uint32_t value = static_cast<unsigned char>(decoded[i * decodedWidth]);
            // memcpy reads the two bytes in the machine's own order and without an alignment
            // demand; storeSample then writes them little-endian.
            if (decodedWidth == 2) {
                std::uint16_t two = 0;
                std::memcpy(&two, decoded.data() + i * 2, 2);
                value = two;
            }
            storeSample(frame.bytes.data() + i * width, width, value);
        }
    }
    // A stream without interleaving decodes plane by plane.
    frame.planarConfiguration =
        layout.samplesPerPixel > 1 && static_cast<int>(params.interleaveMode) == 0 ? 1 : 0;
    frame.photometricInterpretation = layout.photometricInterpretation;
    return frame;
}

}  // namespace pelorin
