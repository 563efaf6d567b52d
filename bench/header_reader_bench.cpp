// Headers read per second from memory, for the header forms a folder typically holds.
#include <benchmark/benchmark.h>

#include "dicom/dicom_parser.h"
#include "tests/support/dicom_builder.h"

namespace pelorin {
namespace {

using test::DicomBuilder;

using test::u16;
using test::u32;

// A CT slice's header as scanners write it: meta group, patient and study, geometry.
DicomBuilder& typicalHeader(DicomBuilder& b, bool isExplicit) {
    auto element = [&](std::uint16_t g, std::uint16_t e, const char* vr, std::string value) {
        if (isExplicit) {
            b.explicitElement(g, e, vr, value);
        } else {
            b.implicitElement(g, e, value);
        }
    };
    b.preamble()
        .explicitElement(0x0002, 0x0000, "UL", u32(100))
        .explicitElement(0x0002, 0x0010, "UI",
                         std::string(isExplicit ? "1.2.840.10008.1.2.1" : "1.2.840.10008.1.2", 18));
    element(0x0008, 0x0005, "CS", "ISO_IR 100");
    element(0x0008, 0x0020, "DA", "20240101");
    element(0x0008, 0x0060, "CS", "CT");
    element(0x0008, 0x0080, "LO", "General Hospital");
    element(0x0008, 0x1030, "LO", "CHEST ABDOMEN  ");
    element(0x0010, 0x0010, "PN", "Doe^John");
    element(0x0010, 0x0020, "LO", "12345678");
    element(0x0018, 0x0050, "DS", "1.25");
    element(0x0020, 0x000D, "UI", "1.2.826.0.1.3680043.2.1125.1.1");
    element(0x0020, 0x000E, "UI", "1.2.826.0.1.3680043.2.1125.1.2");
    element(0x0020, 0x0011, "IS", "3 ");
    element(0x0020, 0x0013, "IS", "42");
    element(0x0020, 0x0032, "DS", "-125.0\\-125.0\\-300.5 ");
    element(0x0020, 0x1041, "DS", "-300.5");
    element(0x0028, 0x0002, "US", u16(1));
    element(0x0028, 0x0004, "CS", "MONOCHROME2 ");
    element(0x0028, 0x0010, "US", u16(512));
    element(0x0028, 0x0011, "US", u16(512));
    element(0x0028, 0x0030, "DS", "0.48828125\\0.48828125");
    element(0x0028, 0x0100, "US", u16(16));
    element(0x0028, 0x0101, "US", u16(12));
    element(0x0028, 0x0102, "US", u16(11));
    element(0x0028, 0x0103, "US", u16(1));
    element(0x0028, 0x1050, "DS", "40\\40\\40");
    element(0x0028, 0x1051, "DS", "400\\400\\400");
    return b;
}

std::string header(bool isExplicit, int sequences) {
    DicomBuilder b;
    typicalHeader(b, isExplicit);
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
