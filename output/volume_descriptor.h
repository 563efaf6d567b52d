#pragma once

#include <cstdint>
#include <string>

#include "output/output_path.h"
#include "output/progress_sink.h"
#include "output/written_file.h"

namespace pelorin {

// A real in the general notation with six significant digits (as "%g" writes it), always with
// a full stop as the decimal point, whatever the locale.
std::string formatPitch(double value);
// The same of a number that messages show, a negative zero (a direction's part) as 0.
inline std::string pitchText(double value) {
    return formatPitch(value + 0.0);
}

// The five CRLF-ended lines of a .vif descriptor: rows, columns and depth of the volume, then
// the pitch along each of the same axes.
std::string volumeDescriptorText(std::uint32_t rows, std::uint32_t columns, std::uint64_t depth,
                                 double rowPitch, double columnPitch, double slicePitch);

// Writes the descriptor of `volume`: outputBase + ("_" + its run, only for a run of conversion 3)
// + ".vif", giving its described rows and columns, its depth and its pitches, and records it
// beside the volume's own record. Depth and run are 64-bit so that no count of runs or blocks
// wraps (a gap-filled volume of empty slices can hold more than 2^32 - 1 blocks). Throws
// OutputWriteError when the file cannot be written.
void writeVolumeDescriptor(const NativeText& outputBase, const WrittenFile& volume,
                           WrittenFiles& written, ProgressSink& progress);

}  // namespace pelorin
