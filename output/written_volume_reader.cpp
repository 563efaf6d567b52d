/*
 * Hands the blocks of a written volume file back to a callback, by one of three routes. The
 * constructor opens the file and either sets up an inflater and skips the header, or checks that
 * the file is long enough for its blocks. takeBlocks then inflates the next blocks, maps the
 * requested range, or reads it block by block where mapping fails. Failures found here are thrown
 * as OutputWriteError.
 */
#include "output/written_volume_reader.h"

#include <zlib.h>

#include "output/nifti_header.h"
#include "output/path_suffix.h"
#include "platform/mapped_file.h"
#include "platform/output_write_error.h"

namespace pelorin {

namespace {

[[noreturn]] void cannotReadBack(const std::filesystem::path& path) {
    throw OutputWriteError(path, "cannot read it back for its preview");
}

}  // namespace

// A gzip stream of `file` inflated from its start, as many bytes at a time as asked.
class BlockInflater {
  public:
    BlockInflater(InputFile& file, const std::filesystem::path& path) : file_(file), path_(path) {
        // 15 asks for zlib's largest window, and the added 16 makes it expect a gzip wrapper
        // instead of a zlib one.
        if (inflateInit2(&stream_, 15 + 16) != Z_OK) {
            cannotReadBack(path);
        }
        packed_.resize(std::size_t{1} << 16);
    }
    ~BlockInflater() { inflateEnd(&stream_); }
    BlockInflater(const BlockInflater&) = delete;
    BlockInflater& operator=(const BlockInflater&) = delete;

    void read(char* into, std::size_t count) {
        stream_.next_out = reinterpret_cast<Bytef*>(into);
        stream_.avail_out = static_cast<uInt>(count);
        while (stream_.avail_out > 0) {
            // Input left over from the previous call is used up first; the file is read again only
            // when none remains.
            if (stream_.avail_in == 0) {
                const std::size_t got = file_.readAt(at_, packed_.data(), packed_.size());
                if (got == 0) {
                    cannotReadBack(path_);
                }
                at_ += got;
                stream_.next_in = reinterpret_cast<Bytef*>(packed_.data());
                stream_.avail_in = static_cast<uInt>(got);
            }
            const int result = inflate(&stream_, Z_NO_FLUSH);
            // The end of the stream is accepted only if it comes just as the request is filled; an
            // earlier end means the file holds too little.
            if (result != Z_OK && !(result == Z_STREAM_END && stream_.avail_out == 0)) {
                cannotReadBack(path_);
            }
        }
    }

  private:
    InputFile& file_;
    const std::filesystem::path& path_;
    z_stream stream_{};
    std::vector<char> packed_;
    std::uint64_t at_ = 0;
};

WrittenVolumeReader::WrittenVolumeReader(const std::filesystem::path& path,
                                         std::uint64_t blockBytes, std::size_t blocks)
    : path_(path),
      blockBytes_(blockBytes),
      first_(endsWith(path, ".nii") || endsWith(path, ".nii.gz") ? kNiftiHeaderBytes : 0),
      file_(path) {
    if (!file_.isOpen()) {
        cannotReadBack(path);
    }
    if (endsWith(path, ".gz")) {
        // The inflater keeps a reference to the path, so it is given the member, which outlives
        // it, and not the caller's argument.
        inflater_ = std::make_unique<BlockInflater>(file_, path_);
        std::vector<char> header(static_cast<std::size_t>(first_));
        // Inflating the header moves the stream on to block 0. The inflated size is not known
        // here, so a stream that is too short shows up only in takeBlocks.
        inflater_->read(header.data(), header.size());
        return;
    }
    // The blocks must all lie in the file before any is read.
    if (blockBytes != 0 && blocks > (~std::uint64_t{0} - first_) / blockBytes) {
        // Dividing the largest offset by the block size finds a total that would wrap around 64
        // bits, before the next check multiplies.
        cannotReadBack(path);
    }
    if (file_.size() < first_ + blockBytes * blocks) {
        cannotReadBack(path);
    }
}

// Defined here because the header only declares BlockInflater, and unique_ptr needs the complete
// type to delete it.
WrittenVolumeReader::~WrittenVolumeReader() = default;

void WrittenVolumeReader::takeBlocks(std::size_t first, std::size_t end, const TakeBlock& take) {
    if (first >= end) {
        return;
    }
    if (inflater_) {
        std::vector<char> block(static_cast<std::size_t>(blockBytes_));
        for (std::size_t k = first; k < end; ++k) {
            inflater_->read(block.data(), block.size());
            take(k, block.data());
        }
        return;
    }
    // For a .vol with blocks of 1000 bytes, blocks 3 to 5 (end excluded) map 2000 bytes from 3000,
    // and block 4 lies 1000 into the map.
    const std::uint64_t from = first_ + std::uint64_t{first} * blockBytes_;
    const MappedFile map(file_, from, std::uint64_t{end - first} * blockBytes_);
    if (map.isOpen()) {
        for (std::size_t k = first; k < end; ++k) {
            take(k, map.data() + std::uint64_t{k - first} * blockBytes_);
        }
        return;
    }
    // Where the system maps no file, the blocks are read; a file of this part's own, as a file's
    // reads are not shared between threads everywhere.
    InputFile file(path_);
    // One buffer serves every block, so the pointer passed to take holds that block only until the
    // call returns.
    std::vector<char> block(static_cast<std::size_t>(blockBytes_));
    for (std::size_t k = first; k < end; ++k) {
        if (file.readAt(from + std::uint64_t{k - first} * blockBytes_, block.data(),
                        block.size()) != block.size()) {
            cannotReadBack(path_);
        }
        take(k, block.data());
    }
}

}  // namespace pelorin
