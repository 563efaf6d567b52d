#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <type_traits>

#include "output/written_file.h"

namespace pelorin {

// One plane of a volume's samples: sample (q, s), q counting down and s across, lies at
// base + q * downBytes + s * acrossBytes, little-endian.
struct SamplePlane {
    const char* base = nullptr;
    std::size_t across = 0;
    std::size_t down = 0;
    std::size_t acrossBytes = 0;
    std::size_t downBytes = 0;

    std::size_t size() const { return across * down; }
    const char* at(std::size_t q, std::size_t s) const {
        return base + q * downBytes + s * acrossBytes;
    }
};

// The three middle planes of a volume of one sample per pixel: the middle block (columns across,
// rows down), the plane of the middle row and that of the middle column (each across, block
// after block down), and the copies of their samples they lie in.
struct PreviewPlanes {
    SampleType samples;
    SamplePlane middleBlock;
    SamplePlane middleRow;
    SamplePlane middleColumn;
    std::unique_ptr<char[]> copies;
};

// The three planes of `volume` (of one sample of 1, 2 or 4 bytes), read back from its data file:
// one that is not compressed through maps of its parts, a few threads at once, each part's
// pages given back once its planes' samples are copied; a compressed one block after block.
// Only the planes' samples are kept. Throws OutputWriteError.
PreviewPlanes readPreviewPlanes(const WrittenFile& volume);

// Sample (q, s) of `plane`, of samples of type T.
template <typename T>
double sampleAt(const SamplePlane& plane, std::size_t q, std::size_t s) {
    using Bits = std::make_unsigned_t<T>;
    const auto* p = reinterpret_cast<const unsigned char*>(plane.at(q, s));
    Bits bits = 0;
    for (std::size_t b = 0; b < sizeof(T); ++b) {
        bits = static_cast<Bits>(bits | Bits{p[b]} << (8 * b));
    }
    return static_cast<double>(static_cast<T>(bits));
}

}  // namespace pelorin
