// Replays the committed inputs of the frame decoding fuzzer (tests/pixels/fuzz_inputs/) through
// the fragment walk and the decoders, as the fuzzer lays them out. The sanitizer build turns any
// read beyond the bytes, leak or undefined behaviour into a failure; every frame that decodes
// holds exactly its layout's bytes.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "pixels/fragment_walk.h"
#include "pixels/frame_codec.h"
#include "pixels/frame_decoder.h"
#include "pixels/frame_failure.h"
#include "tests/support/dicom_builder.h"

namespace pelorin {
namespace {

namespace fs = std::filesystem;

const fs::path kInputs = fs::path(PELORIN_SOURCE_DIR) / "tests" / "pixels" / "fuzz_inputs";

TEST(FrameFuzzInputReplay, EveryInputDecodesWholeOrFails) {
    std::vector<fs::path> files;
    for (const auto& entry : fs::recursive_directory_iterator(kInputs)) {
        if (entry.is_regular_file() && entry.path().filename() != "README.md") {
            files.push_back(entry.path());
        }
    }
    // Directory iteration has no set order; sorting makes each run go through the inputs alike.
    std::sort(files.begin(), files.end());
    // Without this check a missing set of inputs would pass with nothing replayed.
    ASSERT_FALSE(files.empty()) << "no inputs under " << kInputs;
    static constexpr FrameCodec kCodecs[] = {FrameCodec::kRle, FrameCodec::kJpeg,
                                             FrameCodec::kJpegLs, FrameCodec::kJpeg2000};
    for (const fs::path& file : files) {
        const std::string bytes = test::readFile(file);
        // Six bytes choose the codec, layout and frame count, and the rest is the value, which may
        // be empty.
        if (bytes.size() < 6) {
            continue;
        }
        // The cast keeps bytes above 127 positive; a negative remainder would index before
        // kCodecs.
        const auto at = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
        const FrameCodec codec = kCodecs[at(0) % 4];
        if (codec != FrameCodec::kRle && !hasFrameDecoders()) {
            continue;
        }
        FrameLayout layout;
        // Gives 1 to 64, never 0: a byte of 255 makes 1 + 63 = 64 rows.
        layout.rows = static_cast<std::uint16_t>(1 + at(1) % 64);
        layout.columns = static_cast<std::uint16_t>(1 + at(2) % 64);
        layout.bitsAllocated = at(3) % 4 == 0 ? 8 : 16;
        // The remainders 0, 1, 2 and 3 give 8, 16, 12 and 16 bits stored, with 16 allocated for
        // all but the first.
        layout.bitsStored = at(3) % 4 == 2 ? 12 : layout.bitsAllocated;
        layout.samplesPerPixel = at(4) % 2 == 0 ? 1 : 3;
        // Takes the bit above the one that chose the samples, so the two vary freely: 3 means
        // three signed samples.
        layout.pixelRepresentation = (at(4) >> 1) & 1;
        layout.photometricInterpretation = layout.samplesPerPixel == 1 ? "MONOCHROME2" : "RGB";
        const std::uint32_t frames = 1 + at(5) % 3;
        const std::string_view value = std::string_view(bytes).substr(6);
        // Starts as the whole value, so that when the walk refuses it the decoder still gets bytes
        // to work on.
        std::string stream(value);
        try {
            const FrameFragments found = walkFragments(value, frames, {}, [](std::string_view f) {
                return f.size() >= 2 && static_cast<unsigned char>(f[0]) == 0xFF;
            });
            ASSERT_EQ(found.size(), frames) << file;
            // Cleared only after the walk has succeeded; the stream then becomes the first frame's
            // fragments, joined in order.
            stream.clear();
            for (const FragmentSpan& fragment : found.front()) {
                ASSERT_LE(fragment.offset + fragment.length, value.size()) << file;
                stream.append(value.substr(fragment.offset, fragment.length));
            }
        } catch (const FrameFailure&) {
        }
        // A FrameFailure is a fair outcome here, while any other exception fails the test.
        try {
            EXPECT_EQ(decodeFrame(codec, stream, layout).bytes.size(), layout.frameBytes()) << file;
        } catch (const FrameFailure&) {
        }
    }
}

}  // namespace
}  // namespace pelorin
