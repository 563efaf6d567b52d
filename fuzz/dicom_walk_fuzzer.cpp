// libFuzzer target over the whole element walk, fed from memory: whatever the bytes, the walk
// must end (accepted or rejected) without a crash, a leak, undefined behaviour, a hang or an
// allocation larger than the input could justify.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <streambuf>
#include <string_view>

#include "dicom/byte_source.h"
#include "dicom/dicom_parser.h"
#include "dicom/slice_header.h"

namespace {

// Swallows the reader's "WARNNING: ... Tag NOT read" lines, which mutated inputs produce by the
// thousand: the reader still writes them (that code path is fuzzed too), the log stays readable.
// PELORIN_FUZZ_WARNINGS=1 shows them, for replaying one input.
class DiscardingBuffer final : public std::streambuf {
  protected:
    int_type overflow(int_type c) override { return traits_type::not_eof(c); }
    std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
};

DiscardingBuffer discarded;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    if (std::getenv("PELORIN_FUZZ_WARNINGS") == nullptr) {
        std::cerr.rdbuf(&discarded);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    pelorin::MemorySource source(bytes);
    pelorin::SliceHeader record("fuzz-input");
    const auto failure = pelorin::parseDicomBytesFailure(record, source);
    // An accepted file's pixel data begin after a Pixel Data header inside the input; a writer
    // seeks there, so an offset outside the file would be a reader bug, not a file's fault.
    if (!failure && (record.pixelDataOffset == 0 || record.pixelDataOffset > size)) {
        std::abort();
    }
    // A failure names a header inside the input, or its end.
    if (failure && failure->offset > size) {
        std::abort();
    }
    // The slice size multiplies three 16-bit fields of the file: it must not wrap.
    if (record.rows != 0 &&
        record.sliceBytes() / record.rows != std::uint64_t{record.columns} * record.bytesPerPixel) {
        std::abort();
    }
    return 0;
}
