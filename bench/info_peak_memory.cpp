// Peak memory of `pelorin-convert --info` on a folder of 1,000 hostile files whose headers claim
// values of up to 4 GiB: values too long for their file, items and sequences that never end or
// nest deep, and slices that are accepted with a claimed 16 GiB of pixel data. None of it may be
// allocated: the converter's peak resident size must stay under 32 MiB.
// Usage: pelorin_info_peak_memory PELORIN_CONVERT [FILES]   exit status 1 when over the limit.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/dicom_builder.h"
#include "tests/support/header_forms.h"
#include "tests/support/temp_dir.h"

namespace {

using pelorin::kUndefinedLength;
using pelorin::test::DicomBuilder;

constexpr long kLimitKiB = 32 * 1024;
constexpr std::uint32_t kFourGiB = 0xFFFFFFF0u;

DicomBuilder& geometry(DicomBuilder& b, std::uint16_t side, std::uint16_t bits) {
    return pelorin::test::geometry(b, side, side, bits);
}

// One hostile header per kind; file i is of kind i modulo their number.
const std::vector<std::function<void(DicomBuilder&, int)>> kHostileKinds = {
    // Decoded attributes that claim 4 GiB in a file of a few hundred bytes.
    [](DicomBuilder& b, int) { geometry(b, 512, 16).implicitHeader(0x0010, 0x0010, kFourGiB); },
    [](DicomBuilder& b, int) {
        geometry(b, 512, 16).explicitHeader(0x0008, 0x1030, "UT", 0xFFFFFFFEu).raw("study");
    },
    // Unknown elements and items whose lengths run far past the end.
    [](DicomBuilder& b, int) { b.explicitHeader(0x0009, 0x1001, "OB", kFourGiB); },
    [](DicomBuilder& b, int) {
        b.explicitHeader(0x0008, 0x1140, "SQ", kUndefinedLength)
            .implicitHeader(0xFFFE, 0xE000, kFourGiB);
    },
    // A sequence without its end, and one nested a thousand deep.
    [](DicomBuilder& b, int) {
        b.explicitHeader(0x0008, 0x1140, "SQ", kUndefinedLength).item("x");
    },
    [](DicomBuilder& b, int) {
        for (int i = 0; i < 1000; ++i) {
            b.explicitHeader(0x0008, 0x1140, "SQ", kUndefinedLength).itemUndefined();
        }
    },
    // Accepted: 65535 x 65535 x 4 bytes of Pixel Data claimed, 8 bytes there.
    [](DicomBuilder& b, int i) {
        geometry(b, 65535, 32)
            .explicitElement(0x0020, 0x0013, "IS", std::to_string(i))
            .explicitHeader(0x7FE0, 0x0010, "OW", kFourGiB)
            .raw("pixels!!");
    },
};

// Runs the converter and returns its peak resident size in KiB, or -1 when it did not run.
long peakKiBOf(const std::string& convert, const std::string& folder, int& status) {
    pelorin::test::ChildProcess child({convert, "--info", folder}, "/dev/null", "/dev/null");
    const pelorin::test::ChildExit end = child.wait();
    status = end.status;
    return end.peakKiB;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: pelorin_info_peak_memory PELORIN_CONVERT [FILES]\n");
        return 2;
    }
    const int files = argc == 3 ? std::atoi(argv[2]) : 1000;
    pelorin::test::TempDir dir;
    for (int i = 0; i < files; ++i) {
        DicomBuilder b;
        b.preamble();
        kHostileKinds[static_cast<std::size_t>(i) % kHostileKinds.size()](b, i);
        b.writeTo(dir / ("hostile" + std::to_string(i) + ".dcm"));
    }
    int status = -1;
    const long peak = peakKiBOf(argv[1], dir.path().string() + "/", status);
    if (peak < 0 || status != 0) {
        std::fprintf(stderr, "pelorin_info_peak_memory: %s --info did not succeed (status %d)\n",
                     argv[1], status);
        return 1;
    }
    std::printf("pelorin-convert --info on %d hostile files: peak resident %ld KiB (limit %ld)\n",
                files, peak, kLimitKiB);
    return peak < kLimitKiB ? 0 : 1;
}
