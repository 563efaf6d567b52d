#include "output/stray_bits.h"

#include <bit>
#include <cstring>
#include <type_traits>

namespace pelorin {

namespace {

// Where a word's bits above the kept ones are what the kept value needs: none set for unsigned
// samples, copies of the kept sign bit for signed ones. Shifting the kept bits to the word's top
// and back (arithmetically where signed) gives the word the value needs; a loop simple enough to
// vectorise.
template <typename Word>
std::uint64_t countWords(const char* bytes, std::size_t samples, std::uint32_t bits,
                         bool isSigned) {
    using Signed = std::make_signed_t<Word>;
    const std::uint32_t shift = sizeof(Word) * 8 - bits;
    std::uint64_t stray = 0;
    for (std::size_t s = 0; s < samples; ++s) {
        Word word;
        std::memcpy(&word, bytes + s * sizeof(Word), sizeof word);
        const auto up = static_cast<Word>(word << shift);
        const Word needed = isSigned ? static_cast<Word>(static_cast<Signed>(up) >> shift)
                                     : static_cast<Word>(up >> shift);
        stray += needed != word ? 1 : 0;
    }
    return stray;
}

}  // namespace

std::uint64_t samplesBeyondBitsStored(const SliceFields& slice, const char* bytes,
                                      std::size_t count, std::uint32_t width) {
    const std::uint32_t bits = slice.bitsStored;
    if (bits == 0 || bits >= width * 8 || std::endian::native != std::endian::little) {
        return 0;
    }
    const bool isSigned = slice.pixelRepresentation == 1;
    switch (width) {
        case 1:
            return countWords<std::uint8_t>(bytes, count, bits, isSigned);
        case 2:
            return countWords<std::uint16_t>(bytes, count / 2, bits, isSigned);
        case 4:
            return countWords<std::uint32_t>(bytes, count / 4, bits, isSigned);
        default:
            return 0;
    }
}

}  // namespace pelorin
