// Without a window the preview's grey runs from the 1st to the 99th percentile of the planes'
// modality values, for samples of every type and a rescale of either sign: a volume of one row,
// its columns a ramp, shows black at the ramp's low end and white at its high end (the other
// way round for a negative slope), and the greys between in proportion.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "output/volume_preview.h"

namespace pelorin {
namespace {

struct RampCase {
    const char* name;
    std::uint16_t bytes;
    bool isSigned;
    double first;  // the ramp's first sample, column 0
    double step;   // between columns
    double slope;
    double intercept;
};

constexpr std::size_t kColumns = 100;

TEST(PreviewImage, GreysRunFromThe1stToThe99thPercentile) {
    const RampCase cases[] = {
        {"unsigned 8 bits", 1, false, 100, 1, 1, 0},
        {"signed 8 bits", 1, true, -60, 1, 1, 0},
        {"unsigned 16 bits", 2, false, 60000, 50, 1, 0},
        {"signed 16 bits", 2, true, -30000, 7, 2.5, -1024},
        {"signed 16 bits, negative slope", 2, true, -500, 3, -1, 10},
        {"unsigned 8 bits, negative slope", 1, false, 0, 2, -0.5, 0},
        {"unsigned 32 bits", 4, false, 4.0e9, 1.0e6, 1, 0},
        {"signed 32 bits, negative slope", 4, true, -2.0e9, 1.0e7, -1, 0},
    };
    for (const RampCase& c : cases) {
        SCOPED_TRACE(c.name);
        // One block of one row: the middle block's plane and that of the middle row are the
        // ramp, that of the middle column its sample 50.
        std::vector<char> bytes(kColumns * c.bytes);
        for (std::size_t i = 0; i < kColumns; ++i) {
            const auto value = static_cast<std::int64_t>(c.first + c.step * static_cast<double>(i));
            const auto bits = static_cast<std::uint64_t>(value);
            for (std::size_t b = 0; b < c.bytes; ++b) {
                bytes[i * c.bytes + b] = static_cast<char>((bits >> (8 * b)) & 0xff);
            }
        }
        WrittenFile volume;
        volume.columns = kColumns;
        volume.rows = 1;
        volume.slices = 1;
        volume.samples = {c.bytes, c.isSigned};
        volume.columnPitch = 1;
        volume.rowPitch = 1;
        volume.placement.sliceStep = 1;
        PreviewPlanes planes;
        planes.samples = volume.samples;
        planes.middleBlock = {bytes.data(), kColumns, 1, c.bytes, bytes.size()};
        planes.middleRow = planes.middleBlock;
        planes.middleColumn = {bytes.data() + 50 * c.bytes, 1, 1, c.bytes, bytes.size()};
        PreviewWindow window;
        window.slope = c.slope;
        window.intercept = c.intercept;
        const RgbImage image = previewImage(volume, planes, window, {});

        // Of the 201 values, the 1st percentile is the 3rd smallest, the 99th the 3rd largest:
        // columns 1 and 98 (98 and 1 for a negative slope).
        ASSERT_GE(image.width, 256u);
        for (std::uint32_t x = 0; x < 256; ++x) {
            const auto column = static_cast<double>(std::floor((x + 0.5) * kColumns / 256.0));
            const double fraction = c.slope > 0 ? (column - 1) / 97 : (98 - column) / 97;
            const double grey = std::round(std::clamp(fraction, 0.0, 1.0) * 255);
            ASSERT_NEAR(image.pixels[x * 3], grey, 1.0) << "x " << x;
        }
    }
}

}  // namespace
}  // namespace pelorin
