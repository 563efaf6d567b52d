// Headers read per second from memory, for the header forms a folder typically holds.
#include <benchmark/benchmark.h>

#include "dicom/dicom_parser.h"
#include "tests/support/dicom_builder.h"
#include "tests/support/header_forms.h"

namespace pelorin {
namespace {

using test::DicomBuilder;

// A CT slice's header as scanners write it, with `sequences` pairs of nested sequences of
// undefined length before the Pixel Data header.
std::string header(bool isExplicit, int sequences) {
    DicomBuilder b;
    test::typicalAttributes(test::fileMeta(b.preamble()), isExplicit);
    for (int i = 0; i < sequences; ++i) {
        b.explicitHeader(0x0008, 0x1140, "SQ", kUndefinedLength)
            .itemUndefined()
            .explicitElement(0x0008, 0x1150, "UI", "1.2.840.10008.5.1.4.1.1.2")
            .explicitHeader(0x0040, 0xA730, "SQ", kUndefinedLength)
            .itemUndefined()
            .explicitElement(0x0040, 0xA160, "UT", std::string(200, 'x'))
            .itemDelimiter()
            .sequenceDelimiter()
            .itemDelimiter()
            .item(std::string(64, '\0'))
            .sequenceDelimiter();
    }
    b.explicitHeader(0x7FE0, 0x0010, "OW", 512 * 512 * 2);
    return b.bytes();
}

void readHeaders(benchmark::State& state, const std::string& bytes) {
    for (auto _ : state) {
        MemorySource source(bytes);
        SliceHeader record("memory");
        benchmark::DoNotOptimize(parseDicomBytes(record, source));
    }
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes.size()));
}

void ExplicitHeader(benchmark::State& state) {
    readHeaders(state, header(true, 0));
}
void ImplicitHeader(benchmark::State& state) {
    readHeaders(state, header(false, 0));
}
void SequenceHeavyHeader(benchmark::State& state) {
    readHeaders(state, header(true, 40));
}

BENCHMARK(ExplicitHeader);
BENCHMARK(ImplicitHeader);
BENCHMARK(SequenceHeavyHeader);

}  // namespace
}  // namespace pelorin
