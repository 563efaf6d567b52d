// The body of a frame decoder over one of the IJG libraries, compiled once per library: the
// including file puts that library's jpeglib.h in namespace pelorin::PELORIN_IJG_NAMESPACE and
// includes this after it. No include guard, as each library's file includes it once.
#include <csetjmp>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "pixels/codec_library.h"
#include "pixels/frame_failure.h"
#include "pixels/frame_layout.h"
#include "pixels/library_samples.h"
#include "pixels/sample_order.h"

namespace pelorin::PELORIN_IJG_NAMESPACE {

namespace {

// The library's error manager, extended by where to return to and the library's reason.
// Warnings of corrupt data (the library would fill in made-up samples, or its entropy decoding
// went astray and left bytes over) end the decoding as errors do. Nothing is printed.
struct ErrorExit {
    jpeg_error_mgr manager;
    std::jmp_buf resume;
    char reason[JMSG_LENGTH_MAX];
};

void leave(j_common_ptr info) {
    auto* exit = reinterpret_cast<ErrorExit*>(info->err);
    info->err->format_message(info, exit->reason);
    std::longjmp(exit->resume, 1);
}

void onMessage(j_common_ptr info, int level) {
    if (level < 0) {
        leave(info);
    }
}

void silence(j_common_ptr) {}

// The stream as the library's data source: all of it in memory from the start, so reading past
// its end is an error, not a wait for more.
void startSource(j_decompress_ptr) {}
void endSource(j_decompress_ptr) {}

boolean refill(j_decompress_ptr info) {
    info->err->msg_code = JERR_INPUT_EOF;
    leave(reinterpret_cast<j_common_ptr>(info));
    return FALSE;
}

void skip(j_decompress_ptr info, long count) {
    if (count <= 0) {
        return;
    }
    if (static_cast<unsigned long>(count) > info->src->bytes_in_buffer) {
        refill(info);
    }
    info->src->next_input_byte += count;
    info->src->bytes_in_buffer -= static_cast<std::size_t>(count);
}

// What the library said of the stream, and where its samples go. Plain data, as the decoding
// below returns to its start by longjmp.
struct Decoding {
    jpeg_decompress_struct info;
    ErrorExit error;
    jpeg_source_mgr source;
    const FrameLayout* layout;
    bool isRgb;  // the samples come out as RGB (the library converted YCbCr, or was RGB)
    char* out;   // rows x columns x samples x out width bytes, once planned
    std::uint64_t outWidth;
};

// Reads the header and picks the output: lossless samples as stored; colour left as YCbCr where
// the conversion turns YBR_FULL into RGB itself (8-bit samples), else converted by the library.
bool readHeader(Decoding& d) {
    if (setjmp(d.error.resume) != 0) {
        return false;
    }
    jpeg_create_decompress(&d.info);
    d.info.src = &d.source;
    jpeg_read_header(&d.info, TRUE);
    if (d.info.process == JPROC_LOSSLESS) {
        d.info.jpeg_color_space = JCS_UNKNOWN;
        d.info.out_color_space = JCS_UNKNOWN;
    } else if (d.info.jpeg_color_space == JCS_YCbCr) {
        if (BITS_IN_JSAMPLE == 8 && isYbrFull(d.layout->photometricInterpretation)) {
            d.info.jpeg_color_space = JCS_UNKNOWN;
            d.info.out_color_space = JCS_UNKNOWN;
        } else {
            d.info.out_color_space = JCS_RGB;
            d.isRgb = true;
        }
    } else if (d.info.jpeg_color_space == JCS_RGB) {
        d.isRgb = true;
    }
    jpeg_start_decompress(&d.info);
    return true;
}

bool readSamples(Decoding& d) {
    if (setjmp(d.error.resume) != 0) {
        return false;
    }
    const JDIMENSION rowSamples = d.info.output_width * d.info.output_components;
    JSAMPARRAY row = (*d.info.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&d.info),
                                                 JPOOL_IMAGE, rowSamples, 1);
    char* at = d.out;
    while (d.info.output_scanline < d.info.output_height) {
        if (jpeg_read_scanlines(&d.info, row, 1) != 1) {
            d.info.err->msg_code = JERR_INPUT_EOF;
            leave(reinterpret_cast<j_common_ptr>(&d.info));
        }
        for (JDIMENSION s = 0; s < rowSamples; ++s) {
            storeSample(at, d.outWidth, GETJSAMPLE(row[0][s]));
            at += d.outWidth;
        }
    }
    jpeg_finish_decompress(&d.info);
    return true;
}

[[noreturn]] void failJpeg(const std::string& reason) {
    throw FrameFailure("its JPEG stream does not decode: " + reason);
}

LibraryFrame decodeIjgFrame(std::string_view stream, const FrameLayout& layout) {
    Decoding d{};
    d.layout = &layout;
    d.info.err = jpeg_std_error(&d.error.manager);
    d.error.manager.error_exit = leave;
    d.error.manager.emit_message = onMessage;
    d.error.manager.output_message = silence;
    d.source.next_input_byte = reinterpret_cast<const JOCTET*>(stream.data());
    d.source.bytes_in_buffer = stream.size();
    d.source.init_source = startSource;
    d.source.fill_input_buffer = refill;
    d.source.skip_input_data = skip;
    d.source.resync_to_restart = jpeg_resync_to_restart;
    d.source.term_source = endSource;

    // Destroys the library's state on every way out.
    struct Release {
        jpeg_decompress_struct* info;
        ~Release() { jpeg_destroy_decompress(info); }
    } release{&d.info};

    if (!readHeader(d)) {
        failJpeg(d.error.reason);
    }
    const auto components = static_cast<std::uint64_t>(d.info.output_components);
    if (d.info.output_width != layout.columns || d.info.output_height != layout.rows ||
        components != layout.samplesPerPixel) {
        failJpeg("it decodes to " + std::to_string(d.info.output_height) + " x " +
                 std::to_string(d.info.output_width) + " pixels of " + std::to_string(components) +
                 " samples, not the frame's");
    }
    d.outWidth = layout.bytesPerSample();
    if (d.outWidth * 8 < static_cast<std::uint64_t>(d.info.data_precision) || d.outWidth > 4) {
        failJpeg("its samples of " + std::to_string(d.info.data_precision) +
                 " bits do not fit the frame's samples");
    }
    LibraryFrame frame;
    frame.bytes.assign(layout.frameBytes(), '\0');
    d.out = frame.bytes.data();
    if (!readSamples(d)) {
        failJpeg(d.error.reason);
    }
    frame.photometricInterpretation = d.isRgb ? "RGB" : layout.photometricInterpretation;
    return frame;
}

}  // namespace

}  // namespace pelorin::PELORIN_IJG_NAMESPACE
