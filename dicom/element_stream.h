#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "dicom/byte_source.h"

namespace pelorin {

// The walk's read position over a ByteSource, with the semantics of a binary input stream: a
// read that runs past the end stores what there was and puts the stream in a failed state, in
// which it stays and counts as being at the end. Moving forward past the end is allowed and is
// noticed by the next element. Every bound check of the reader lives here. A source whose
// bytes lie in memory is read there directly, without a call to the source per read.
class ElementStream {
  public:
    explicit ElementStream(ByteSource& source)
        : source_(source), size_(source.size()), memory_(source.bytesInMemory()) {}

    std::uint64_t position() const { return position_; }
    // Whether the source holds a deflated or big-endian file's data set already turned into
    // explicit VR little-endian (transcodedFile), which its file meta group still names.
    bool isTranscoded() const { return isTranscoded_; }
    void setTranscoded(bool isTranscoded) { isTranscoded_ = isTranscoded; }
    std::uint64_t size() const { return size_; }
    bool hasFailed() const { return hasFailed_; }
    bool isAtEnd() const { return hasFailed_ || position_ >= size_; }
    // Bytes between the position and the end of the source.
    std::uint64_t remaining() const { return isAtEnd() ? 0 : size_ - position_; }

    // Reads n bytes into dst; false (and failed) when fewer were there.
    bool read(char* dst, std::size_t n) {
        const unsigned char* bytes = peek(n);
        if (bytes == nullptr) {
            return readFromSource(dst, n);
        }
        std::memcpy(dst, bytes, n);
        position_ += n;
        return true;
    }
    // The next n bytes where the source's memory holds them all, to be read in place (and then
    // stepped over with skip); null where it does not.
    const unsigned char* peek(std::size_t n) const {
        if (memory_ == nullptr || hasFailed_ || position_ >= size_ || n > size_ - position_) {
            return nullptr;
        }
        return reinterpret_cast<const unsigned char*>(memory_ + position_);
    }
    // Little-endian numbers; bytes missing at the end read as zero.
    std::uint16_t readU16() {
        unsigned char b[2] = {};
        read(reinterpret_cast<char*>(b), sizeof b);
        return static_cast<std::uint16_t>(std::uint32_t{b[0]} | (std::uint32_t{b[1]} << 8));
    }
    std::uint32_t readU32() {
        unsigned char b[4] = {};
        read(reinterpret_cast<char*>(b), sizeof b);
        return std::uint32_t{b[0]} | (std::uint32_t{b[1]} << 8) | (std::uint32_t{b[2]} << 16) |
               (std::uint32_t{b[3]} << 24);
    }
    // Exactly `length` bytes, which the caller has checked against remaining(): read into
    // `scratch`, unless the source's memory holds them. Valid while both are.
    std::string_view viewText(std::uint32_t length, std::string& scratch) {
        if (const unsigned char* bytes = peek(length)) {
            position_ += length;
            return {reinterpret_cast<const char*>(bytes), length};
        }
        scratch.assign(length, '\0');
        read(scratch.data(), scratch.size());
        return scratch;
    }

    void seek(std::uint64_t position);
    void skip(std::uint64_t count);
    // Steps back n bytes that were just read.
    void stepBack(std::uint64_t n);
    // Moves past a run of zero bytes; at the end of the source the stream fails.
    void skipZeroBytes();

  private:
    bool readFromSource(char* dst, std::size_t n);

    ByteSource& source_;
    std::uint64_t size_;
    const char* memory_;
    std::uint64_t position_ = 0;
    bool hasFailed_ = false;
    bool isTranscoded_ = false;
};

}  // namespace pelorin
