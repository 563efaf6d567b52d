/*
 * Inflates a raw deflate stream into a string that grows round by round, as the stream does not
 * state its final size. Each round gives zlib more input once the last part is used up, offers it
 * fresh room and keeps only what was written. Only Z_STREAM_END yields a result; partial output is
 * dropped.
 */
#include "dicom/inflated_data_set.h"

#include <zlib.h>

#include <algorithm>
#include <limits>
#include <new>

namespace pelorin {

std::optional<std::string> inflateDataSet(std::string_view deflated) {
    z_stream stream{};
    // A negative window: a raw deflate stream, without zlib's header, as the standard has it.
    if (inflateInit2(&stream, -MAX_WBITS) != Z_OK) {
        return std::nullopt;
    }
    std::string inflated;
    int status = Z_OK;
    try {
        std::size_t fed = 0;
        while (status == Z_OK) {
            if (stream.avail_in == 0 && fed < deflated.size()) {
                const std::size_t part =
                    std::min<std::size_t>(deflated.size() - fed, std::numeric_limits<uInt>::max());
                stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(deflated.data() + fed));
                stream.avail_in = static_cast<uInt>(part);
                fed += part;
            }
            const std::size_t done = inflated.size();
            if (done >= kMostInflatedBytes) {
                status = Z_MEM_ERROR;
                break;
            }
            // The room equals what is already there, at least 64 KiB, so full rounds end at 64,
            // 128, then 256 KiB; the cap keeps the last one within the limit.
            const std::size_t room = static_cast<std::size_t>(std::min<std::uint64_t>(
                std::max<std::size_t>(done, 64 * 1024), kMostInflatedBytes - done));
            inflated.resize(done + room);
            stream.next_out = reinterpret_cast<Bytef*>(inflated.data() + done);
            stream.avail_out = static_cast<uInt>(std::min<std::size_t>(room, UINT32_MAX));
            status = inflate(&stream, Z_NO_FLUSH);
            // Cuts the unwritten tail, so that the size is again the count of inflated bytes,
            // where the next round starts.
            inflated.resize(done + (room - stream.avail_out));
            if (status == Z_BUF_ERROR && stream.avail_in == 0 && fed == deflated.size()) {
                break;  // the input ended before the stream's last block
            }
            if (status == Z_BUF_ERROR) {
                status = Z_OK;  // no progress possible this round: more room or input next
            }
        }
    } catch (const std::bad_alloc&) {
        status = Z_MEM_ERROR;
    }
    // Reached after a failed allocation too, as the catch above ends there; zlib's state would
    // leak otherwise.
    inflateEnd(&stream);
    if (status != Z_STREAM_END) {
        return std::nullopt;
    }
    return inflated;
}

}  // namespace pelorin
