#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

#include "platform/input_file.h"
#include "platform/mapped_file.h"

namespace pelorin {

class BlockInflater;

// The blocks of a volume file this converter wrote, read back: a .vol's from its start, a .nii's
// after its header, a .nii.gz's inflated. A file that is not compressed is mapped, its blocks
// read where the system's cache holds them, in any order and by several threads at once; a
// compressed one (or one the system cannot map) is read block after block, in order. A file
// that cannot be opened or holds fewer blocks throws OutputWriteError.
class WrittenVolumeReader {
  public:
    WrittenVolumeReader(const std::filesystem::path& path, std::uint64_t blockBytes,
                        std::size_t blocks);
    ~WrittenVolumeReader();
    WrittenVolumeReader(const WrittenVolumeReader&) = delete;
    WrittenVolumeReader& operator=(const WrittenVolumeReader&) = delete;

    bool isMapped() const { return map_ != nullptr; }
    // Of a mapped file: block k, in the map.
    const char* block(std::size_t k) const {
        return map_->data() + first_ + std::uint64_t{k} * blockBytes_;
    }

    // Of a file that is not mapped: the next block, from the first on, into `block`.
    void next(std::vector<char>& block);

  private:
    std::filesystem::path path_;
    std::uint64_t blockBytes_;
    std::uint64_t first_;  // where the first block starts in the file
    InputFile file_;
    std::unique_ptr<MappedFile> map_;
    std::unique_ptr<BlockInflater> inflater_;
    std::uint64_t at_;  // of a file read in order: where its next block starts
};

}  // namespace pelorin
