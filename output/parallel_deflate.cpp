#include "output/parallel_deflate.h"

#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <limits>

#include "platform/usable_cores.h"
#include "platform/worker_pool.h"

namespace pelorin {

namespace {

constexpr std::size_t kMostWorkers = 8;
constexpr std::size_t kWindowBytes = std::size_t{1} << 15;  // deflate's history

struct Part {
    std::vector<unsigned char> packed;
    uLong adler = 0;
    bool isDone = false;
};

// Part [from, to) of `data` as raw deflate blocks, the last part closing the stream.
void deflatePart(const unsigned char* data, std::size_t from, std::size_t to, bool isLast,
                 Part& part) {
    z_stream stream{};
    if (deflateInit2(&stream, Z_BEST_SPEED, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
        return;
    }
    const std::size_t primed = std::min(from, kWindowBytes);
    if (primed > 0 &&
        deflateSetDictionary(&stream, data + from - primed, static_cast<uInt>(primed)) != Z_OK) {
        deflateEnd(&stream);
        return;
    }
    // The bound of one stream, and room for the empty block that ends a part on a byte.
    part.packed.resize(deflateBound(&stream, static_cast<uLong>(to - from)) + 16);
    stream.next_in = const_cast<unsigned char*>(data + from);
    stream.avail_in = static_cast<uInt>(to - from);
    stream.next_out = part.packed.data();
    stream.avail_out = static_cast<uInt>(part.packed.size());
    const int result = deflate(&stream, isLast ? Z_FINISH : Z_SYNC_FLUSH);
    const bool isWhole = isLast ? result == Z_STREAM_END
                                : result == Z_OK && stream.avail_in == 0 && stream.avail_out > 0;
    part.packed.resize(part.packed.size() - stream.avail_out);
    deflateEnd(&stream);
    part.adler = adler32(adler32(0, nullptr, 0), data + from, static_cast<uInt>(to - from));
    part.isDone = isWhole;
}

}  // namespace

std::vector<unsigned char> deflateInParts(const unsigned char* data, std::size_t length,
                                          std::size_t partBytes) {
    std::vector<unsigned char> stream;
    // Each part's lengths go to zlib as 32-bit counts.
    partBytes = std::clamp<std::size_t>(partBytes, 1, std::size_t{1} << 30);
    const std::size_t parts = std::max<std::size_t>(1, (length + partBytes - 1) / partBytes);
    std::vector<Part> packed(parts);
    std::atomic<std::size_t> nextPart{0};
    runOnWorkers(std::clamp<std::size_t>(usableCores(), 1, std::min(kMostWorkers, parts)),
                 [&](std::size_t) {
                     for (std::size_t p = nextPart++; p < parts; p = nextPart++) {
                         deflatePart(data, p * length / parts, (p + 1) * length / parts,
                                     p + 1 == parts, packed[p]);
                     }
                 });
    // The zlib header of deflate with a 32 KiB window at the fastest level, the parts, and the
    // Adler-32 of the whole, most significant byte first.
    stream = {0x78, 0x01};
    uLong adler = adler32(0, nullptr, 0);
    for (std::size_t p = 0; p < parts; ++p) {
        if (!packed[p].isDone) {
            return {};
        }
        stream.insert(stream.end(), packed[p].packed.begin(), packed[p].packed.end());
        const std::size_t partLength = (p + 1) * length / parts - p * length / parts;
        adler = adler32_combine(adler, packed[p].adler, static_cast<z_off_t>(partLength));
    }
    for (int shift = 24; shift >= 0; shift -= 8) {
        stream.push_back(static_cast<unsigned char>((adler >> shift) & 0xff));
    }
    return stream;
}

}  // namespace pelorin
