/*
 * Decodes one JPEG 2000 stream held in memory with OpenJPEG and lays its samples out as the
 * frame's interleaved bytes. OpenJPEG pulls the stream through the read, skip and seek callbacks,
 * which share one position, and reports errors through a handler that keeps the first message for
 * the exception. The calls run in a fixed order: set up, read the header, decode, finish, check
 * the image against the layout, and only then copy. Each failure throws FrameFailure, and the
 * handles are released on every way out.
 */
#include "pixels/jpeg2000_decoder.h"

#include <openjpeg.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "pixels/frame_failure.h"
#include "pixels/library_samples.h"

namespace pelorin {

namespace {

// The stream as OpenJPEG's source: reads, skips and seeks within it.
struct MemoryStream {
    // A view, not a copy: the caller's bytes must stay in place until decoding ends.
    std::string_view bytes;
    // Never beyond the end of `bytes`, as each callback clamps or checks its move; the
    // subtractions below rely on it.
    std::size_t at = 0;
};

OPJ_SIZE_T readStream(void* buffer, OPJ_SIZE_T count, void* user) {
    auto* s = static_cast<MemoryStream*>(user);
    const std::size_t left = s->bytes.size() - s->at;
    if (left == 0) {
        // OpenJPEG takes this value, not 0, as the end of the stream.
        return static_cast<OPJ_SIZE_T>(-1);
    }
    const std::size_t n = std::min<std::size_t>(count, left);
    std::memcpy(buffer, s->bytes.data() + s->at, n);
    s->at += n;
    return n;
}

OPJ_OFF_T skipStream(OPJ_OFF_T count, void* user) {
    auto* s = static_cast<MemoryStream*>(user);
    // Moves stop at either end of the stream, and the distance really moved is returned: from
    // position 10, a skip of -25 goes back to 0 and returns -10.
    if (count < 0) {
        const auto back = std::min<std::size_t>(static_cast<std::size_t>(-count), s->at);
        s->at -= back;
        return -static_cast<OPJ_OFF_T>(back);
    }
    const auto ahead =
        std::min<std::size_t>(static_cast<std::size_t>(count), s->bytes.size() - s->at);
    s->at += ahead;
    return static_cast<OPJ_OFF_T>(ahead);
}

OPJ_BOOL seekStream(OPJ_OFF_T to, void* user) {
    auto* s = static_cast<MemoryStream*>(user);
    // A seek to exactly the end is allowed, and the next read then reports the end. A refused seek
    // leaves the position as it was.
    if (to < 0 || static_cast<std::uint64_t>(to) > s->bytes.size()) {
        return OPJ_FALSE;
    }
    s->at = static_cast<std::size_t>(to);
    return OPJ_TRUE;
}

// OpenJPEG's messages: errors kept as the reason (the first one, usually the cause), the others
// dropped; nothing is printed.
void keepError(const char* message, void* user) {
    auto* reason = static_cast<std::string*>(user);
    if (reason->empty() && message != nullptr) {
        reason->assign(message);
        // OpenJPEG ends its messages with a newline, which would otherwise end up in the
        // exception's text.
        while (!reason->empty() && (reason->back() == '\n' || reason->back() == ' ')) {
            reason->pop_back();
        }
    }
}
void dropMessage(const char*, void*) {}

// A JP2 file begins with its signature box; anything else is taken as a bare codestream.
OPJ_CODEC_FORMAT formatOf(std::string_view stream) {
    // The length is given because the signature begins with zero bytes, at which a plain C string
    // would end. A stream shorter than this compares unequal and is taken as a codestream.
    constexpr std::string_view kJp2Signature("\0\0\0\x0CjP  \r\n\x87\n", 12);
    return stream.substr(0, kJp2Signature.size()) == kJp2Signature ? OPJ_CODEC_JP2 : OPJ_CODEC_J2K;
}

// Owns what OpenJPEG allocates, so that the throws in decodeJpeg2000 leak nothing. A handle not
// yet created stays null and is passed over.
struct Handles {
    opj_stream_t* stream = nullptr;
    opj_codec_t* codec = nullptr;
    opj_image_t* image = nullptr;
    ~Handles() {
        if (image != nullptr) {
            opj_image_destroy(image);
        }
        if (codec != nullptr) {
            opj_destroy_codec(codec);
        }
        if (stream != nullptr) {
            opj_stream_destroy(stream);
        }
    }
};

[[noreturn]] void failJpeg2000(const std::string& reason) {
    throw FrameFailure("its JPEG 2000 stream does not decode: " + reason);
}

// Guards the copy in decodeJpeg2000, which reads rows x columns samples from every component. A
// subsampled component is smaller than the frame and is refused here.
void checkImage(const opj_image_t& image, const FrameLayout& layout) {
    if (image.numcomps != layout.samplesPerPixel || image.comps == nullptr) {
        failJpeg2000("it holds " + std::to_string(image.numcomps) +
                     " components, not the frame's " + std::to_string(layout.samplesPerPixel) +
                     " samples");
    }
    for (OPJ_UINT32 c = 0; c < image.numcomps; ++c) {
        const opj_image_comp_t& comp = image.comps[c];
        if (comp.w != layout.columns || comp.h != layout.rows || comp.data == nullptr) {
            failJpeg2000("its component " + std::to_string(c) + " holds " + std::to_string(comp.h) +
                         " x " + std::to_string(comp.w) + " samples, not the frame's " +
                         std::to_string(layout.rows) + " x " + std::to_string(layout.columns));
        }
        // With 16 bits allocated a sample has two bytes, so a precision of 12 passes and 17 is
        // refused. Samples arrive as signed 32-bit integers, hence the limit of 31 for any width.
        if (comp.prec == 0 || comp.prec > layout.bytesPerSample() * 8 || comp.prec > 31) {
            failJpeg2000("its component " + std::to_string(c) + " has samples of " +
                         std::to_string(comp.prec) +
                         " bits, which the frame's samples cannot hold");
        }
    }
}

}  // namespace

LibraryFrame decodeJpeg2000(std::string_view stream, const FrameLayout& layout) {
    MemoryStream source{stream, 0};
    // Stays empty if OpenJPEG fails without a message; the failures below then use a text of their
    // own.
    std::string reason;
    // Declared after `source` and `reason`, and so destroyed before them: the pointers OpenJPEG
    // holds to both stay valid until its handles are gone.
    Handles h;
    // OpenJPEG reads through a buffer of its own; the stream lies in memory already, so a small
    // one does (its default, a MiB, would be touched anew by every decoding thread).
    constexpr OPJ_SIZE_T kChunk = 64 * 1024;
    h.stream = opj_stream_create(kChunk, OPJ_TRUE);
    h.codec = opj_create_decompress(formatOf(stream));
    if (h.stream == nullptr || h.codec == nullptr) {
        failJpeg2000("OpenJPEG could not be set up");
    }
    // No free function is passed, as `source` lives on this stack and is not OpenJPEG's to
    // release.
    opj_stream_set_user_data(h.stream, &source, nullptr);
    // OpenJPEG works out from this how many bytes are left, which the callbacks do not tell it.
    opj_stream_set_user_data_length(h.stream, stream.size());
    opj_stream_set_read_function(h.stream, readStream);
    opj_stream_set_skip_function(h.stream, skipStream);
    opj_stream_set_seek_function(h.stream, seekStream);
    // Set before the decoder is set up, so that an error there already leaves its reason.
    opj_set_error_handler(h.codec, keepError, &reason);
    opj_set_warning_handler(h.codec, dropMessage, nullptr);
    opj_set_info_handler(h.codec, dropMessage, nullptr);

    opj_dparameters_t parameters;
    opj_set_default_decoder_parameters(&parameters);
    // No threads of OpenJPEG's own (whatever OPJ_NUM_THREADS says): each of the conversion's
    // threads decodes a frame of its own.
    if (opj_setup_decoder(h.codec, &parameters) == OPJ_FALSE ||
        opj_codec_set_threads(h.codec, 0) == OPJ_FALSE) {
        failJpeg2000(reason.empty() ? "OpenJPEG takes no decoder parameters" : reason);
    }
    // The image goes straight into `h`, which releases it even when a later step fails.
    if (opj_read_header(h.stream, h.codec, &h.image) == OPJ_FALSE || h.image == nullptr) {
        failJpeg2000(reason.empty() ? "its header cannot be read" : reason);
    }
    // Finishing is tried only after a decode that succeeded, and both must succeed for the samples
    // to be used.
    if (opj_decode(h.codec, h.stream, h.image) == OPJ_FALSE ||
        opj_end_decompress(h.codec, h.stream) == OPJ_FALSE) {
        failJpeg2000(reason.empty() ? "its codestream cannot be decoded" : reason);
    }
    // Has to follow the decoding, as the components have no sample data before it.
    checkImage(*h.image, layout);

    const std::uint64_t width = layout.bytesPerSample();
    const std::uint64_t pixels = std::uint64_t{layout.rows} * layout.columns;
    const std::uint64_t components = layout.samplesPerPixel;
    LibraryFrame frame;
    frame.bytes.assign(layout.frameBytes(), '\0');
    for (std::uint64_t c = 0; c < components; ++c) {
        const OPJ_INT32* data = h.image->comps[c].data;
        for (std::uint64_t p = 0; p < pixels; ++p) {
            // OpenJPEG keeps one plane per component, while the frame holds pixels whole. With 3
            // components of one byte, component 1 of pixel 2 goes to byte (2 * 3 + 1) * 1 = 7.
            storeSample(frame.bytes.data() + (p * components + c) * width, width, data[p]);
        }
    }
    // The codestream's component transform, undone by OpenJPEG, leaves RGB.
    const std::string& photometric = layout.photometricInterpretation;
    // Any other interpretation is passed on as the header gives it; decodeFrame then turns 8-bit
    // YBR_FULL samples into RGB.
    frame.photometricInterpretation =
        photometric == "YBR_RCT" || photometric == "YBR_ICT" ? "RGB" : photometric;
    return frame;
}

}  // namespace pelorin
