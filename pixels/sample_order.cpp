/*
 * Rewrites decoded frame bytes in place of the caller's string: plane order to pixel order, YCbCr
 * to RGB, and clear upper bits to sign bits. The functions share no state and keep the string's
 * length. ybrFullToRgb expects interleaved triples, so a planar frame has to go through
 * interleavePlanes first.
 */
#include "pixels/sample_order.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace pelorin {

void interleavePlanes(std::string& bytes, std::uint16_t samples, std::uint64_t sampleBytes) {
    if (samples < 2 || sampleBytes == 0) {
        return;
    }
    const std::uint64_t pixels = bytes.size() / (samples * sampleBytes);
    std::string interleaved(bytes.size(), '\0');
    for (std::uint64_t s = 0; s < samples; ++s) {
        // With 4 pixels of three 1-byte samples, source byte 5 is sample 1 of pixel 1 and lands at
        // 1 * 3 + 1 = 4.
        const char* plane = bytes.data() + s * pixels * sampleBytes;
        for (std::uint64_t p = 0; p < pixels; ++p) {
            std::memcpy(interleaved.data() + (p * samples + s) * sampleBytes,
                        plane + p * sampleBytes, sampleBytes);
        }
    }
    bytes.swap(interleaved);
}

void ybrFullToRgb(std::string& bytes) {
    const auto clamp = [](double v) {
        return static_cast<char>(
            static_cast<unsigned char>(std::clamp(std::lround(v), long{0}, long{255})));
    };
    // All three inputs of a pixel are read before its first byte is overwritten.
    for (std::size_t i = 0; i + 2 < bytes.size(); i += 3) {
        const double y = static_cast<unsigned char>(bytes[i]);
        const double cb = static_cast<unsigned char>(bytes[i + 1]) - 128.0;
        const double cr = static_cast<unsigned char>(bytes[i + 2]) - 128.0;
        bytes[i] = clamp(y + 1.402 * cr);
        bytes[i + 1] = clamp(y - 0.344136 * cb - 0.714136 * cr);
        bytes[i + 2] = clamp(y + 1.772 * cb);
    }
}

void signExtend(std::string& bytes, std::uint64_t sampleBytes, std::uint16_t bitsStored) {
    // Samples that fill their width have no bits to extend; returning here also keeps the shifts
    // below under 32.
    if ((sampleBytes != 2 && sampleBytes != 4) || bitsStored == 0 ||
        bitsStored >= sampleBytes * 8) {
        return;
    }
    const std::uint32_t sign = std::uint32_t{1} << (bitsStored - 1);
    // For 12 bits in 2 bytes, `sign` is 0x0800 and `above` 0xF000, so 0x0800 becomes 0xF800.
    const std::uint32_t above =
        sampleBytes == 2 ? (0xFFFFu << bitsStored) & 0xFFFFu : 0xFFFFFFFFu << bitsStored;
    for (std::size_t i = 0; i + sampleBytes <= bytes.size(); i += sampleBytes) {
        std::uint32_t value = 0;
        for (std::size_t b = 0; b < sampleBytes; ++b) {
            value |= std::uint32_t{static_cast<unsigned char>(bytes[i + b])} << (8 * b);
        }
        // A sample with any upper bit already set is left as it is.
        if ((value & sign) != 0 && (value & above) == 0) {
            value |= above;
            for (std::size_t b = 0; b < sampleBytes; ++b) {
                bytes[i + b] = static_cast<char>((value >> (8 * b)) & 0xFFu);
            }
        }
    }
}

}  // namespace pelorin
