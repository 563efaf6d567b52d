// Peak memory of `pelorin-convert` on a folder whose slices really hold values of 100 MiB: a
// Patient's Name, a Rows and a Slice Thickness of that length, beside ordinary slices. A record
// keeps at most the first 64 KiB of a value, so the converter's peak resident size must stay
// under 64 MiB, both converting and with --info. The long values are holes in sparse files: real
// zero bytes to the reader, next to nothing on the disk.
// Usage: pelorin_long_value_peak_memory PELORIN_CONVERT   exit status 1 when over the limit.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "sample/sample_series.h"
#include "tests/support/child_process.h"
#include "tests/support/dicom_builder.h"
#include "tests/support/header_forms.h"
#include "tests/support/temp_dir.h"

namespace {

using pelorin::test::DicomBuilder;
using pelorin::test::u16;

constexpr long kLimitKiB = 64 * 1024;
constexpr std::uint32_t kLongValue = 100u << 20;

// A slice of 8 x 8 samples of 16 bits whose attribute (group, element) holds a value of 100 MiB
// that begins with `start`; the rest of the value is zero bytes.
void writeLongValueSlice(const std::filesystem::path& file, std::uint16_t group,
                         std::uint16_t element, const std::string& start, int instance) {
    DicomBuilder before;
    pelorin::test::fileMeta(before.preamble());
    // Elements in tag order; the long one in the explicit form with a 4-byte length.
    if (group > 0x0010) {
        before.explicitElement(0x0010, 0x0010, "PN", "LONG^VALUE");
    }
    if (group > 0x0020) {
        before.explicitElement(0x0020, 0x0013, "IS", std::to_string(instance));
    }
    before.explicitHeader(group, element, "UN", kLongValue).raw(start);
    DicomBuilder after;
    if (group < 0x0020) {
        after.explicitElement(0x0020, 0x0013, "IS", std::to_string(instance));
    }
    if (group != 0x0028) {
        after.explicitElement(0x0028, 0x0010, "US", u16(8));
    }
    after.explicitElement(0x0028, 0x0011, "US", u16(8))
        .explicitElement(0x0028, 0x0100, "US", u16(16))
        .explicitElement(0x7FE0, 0x0010, "OW", std::string(128, 'p'));

    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(before.bytes().data(), static_cast<std::streamsize>(before.size()));
    out.seekp(static_cast<std::streamoff>(kLongValue - start.size()), std::ios::cur);
    out.write(after.bytes().data(), static_cast<std::streamsize>(after.size()));
}

long peakKiBOf(const std::vector<std::string>& argv, const std::filesystem::path& out,
               int& status) {
    pelorin::test::ChildProcess child(argv, out, "/dev/null");
    const pelorin::test::ChildExit end = child.wait();
    status = end.status;
    return end.peakKiB;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: pelorin_long_value_peak_memory PELORIN_CONVERT\n");
        return 2;
    }
    pelorin::test::TempDir dir;
    const auto in = dir / "in";
    pelorin::sample::SeriesOptions options;
    options.positions = 10;
    options.rows = options.columns = 8;
    pelorin::sample::writeSeries(in, options);
    writeLongValueSlice(in / "long_name.dcm", 0x0010, 0x0010, "LONG^NAME", 11);
    writeLongValueSlice(in / "long_thickness.dcm", 0x0018, 0x0050, "1.25", 12);
    writeLongValueSlice(in / "long_rows.dcm", 0x0028, 0x0010, u16(8), 13);

    const std::string folder = in.string() + "/";
    const std::vector<std::vector<std::string>> runs = {
        {argv[1], "--mode", "volume", "--as-stored", folder, (dir / "scan").string()},
        {argv[1], "--info", folder},
    };
    int failures = 0;
    for (const auto& run : runs) {
        int status = -1;
        const long peak = peakKiBOf(run, dir / "out.txt", status);
        std::printf(
            "pelorin-convert %s on 3 slices with values of 100 MiB: peak resident %ld KiB "
            "(limit %ld)\n",
            (run[1] == "--info" ? "--info" : "--mode volume"), peak, kLimitKiB);
        if (peak < 0 || status != 0) {
            std::fprintf(stderr, "pelorin_long_value_peak_memory: %s did not succeed (status %d)\n",
                         (run[1] == "--info" ? "--info" : "--mode volume"), status);
            ++failures;
        } else if (peak >= kLimitKiB) {
            ++failures;
        }
    }
    // The long values are the slices' own: all 13 files are slices.
    if (pelorin::test::readFile(dir / "out.txt").find("slices loaded: 13\n") == std::string::npos) {
        std::fprintf(stderr, "pelorin_long_value_peak_memory: not every slice was loaded\n");
        ++failures;
    }
    return failures == 0 ? 0 : 1;
}
