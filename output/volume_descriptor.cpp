#include "output/volume_descriptor.h"

#include <array>
#include <charconv>
#include <utility>

#include "output/output_names.h"

namespace pelorin {

std::string formatPitch(double value) {
    // to_chars with a precision is printf's %.6g in the "C" locale, so no locale can turn the
    // decimal point into a comma.
    std::array<char, 64> text{};
    const auto result =
        std::to_chars(text.data(), text.data() + text.size(), value, std::chars_format::general, 6);
    return std::string(text.data(), result.ptr);
}

std::string volumeDescriptorText(std::uint32_t rows, std::uint32_t columns, std::uint64_t depth,
                                 double rowPitch, double columnPitch, double slicePitch) {
    std::string text = "VIF 1.0 VE12.8\r\n";
    text += "start_pt -0.5 -0.5 -0.5\r\n";
    text += "size " + std::to_string(rows) + " " + std::to_string(columns) + " " +
            std::to_string(depth) + "\r\n";
    text += "pitch " + formatPitch(rowPitch) + " " + formatPitch(columnPitch) + " " +
            formatPitch(slicePitch) + "\r\n";
    text += "data_type 3\r\n";
    return text;
}

void writeVolumeDescriptor(const NativeText& outputBase, const WrittenFile& volume,
                           WrittenFiles& written, ProgressSink& progress) {
    const std::string text =
        volumeDescriptorText(volume.describedRows, volume.describedColumns, volume.slices,
                             volume.rowPitch, volume.columnPitch, volume.slicePitch);
    WrittenFile descriptor = volume;
    descriptor.kind = WrittenKind::Descriptor;
    descriptor.path = outputPath(outputBase, volumeSuffix(volume.run, ".vif"));
    // Written untranslated with explicit CRLF: the same bytes on every platform.
    writeTextOutput(std::move(descriptor), text, written, progress);
}

}  // namespace pelorin
