#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

#include "platform/input_file.h"

namespace pelorin {

class BlockInflater;

// The blocks of a volume file this converter wrote, read back: a .vol's from its start, a .nii's
// after its header, a .nii.gz's inflated. A file that is not compressed is read through maps of
// its parts, in any order and by several threads at once, each part's pages given back once it
// is read; a compressed one block after block, in order. A file that cannot be opened or holds
// fewer blocks throws OutputWriteError.
class WrittenVolumeReader {
  public:
    using TakeBlock = std::function<void(std::size_t k, const char* block)>;

    WrittenVolumeReader(const std::filesystem::path& path, std::uint64_t blockBytes,
                        std::size_t blocks);
    ~WrittenVolumeReader();
    WrittenVolumeReader(const WrittenVolumeReader&) = delete;
    WrittenVolumeReader& operator=(const WrittenVolumeReader&) = delete;

    // Whether the blocks come only in order, from the first, on one thread.
    bool isPacked() const { return inflater_ != nullptr; }

    // Calls take(k, block) for every block k in [first, end), in order. Of a file that is not
    // compressed, safe to call from several threads at once; of a compressed one, only once,
    // from block 0 on.
    void takeBlocks(std::size_t first, std::size_t end, const TakeBlock& take);

  private:
    std::filesystem::path path_;
    std::uint64_t blockBytes_;
    std::uint64_t first_;  // where the first block starts in the file
    InputFile file_;
    std::unique_ptr<BlockInflater> inflater_;
};

}  // namespace pelorin
