#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "dicom/file_bytes.h"

namespace pelorin {

// The memory in which a scan keeps whole slice files, within a budget: one block of the budget's
// size, cut into buffers, so that it goes back to the system whole once the pool stops keeping
// and the last buffer is back (buffers taken one by one from the heap by the scan's threads would
// stay in their arenas). A buffer that comes back is handed out again for a file of its size (the
// files of a series mostly have one size), so that a steady stream of files does not take fresh
// pages from the system, each a fault; the block is cut anew once every buffer is back.
class FileBytesPool {
  public:
    // Buffers of at most `largestFile` bytes, all those handed out and kept for later together
    // at most `budget`.
    FileBytesPool(std::uint64_t budget, std::uint64_t largestFile);
    ~FileBytesPool();
    FileBytesPool(const FileBytesPool&) = delete;
    FileBytesPool& operator=(const FileBytesPool&) = delete;

    // A buffer for a file of `size` bytes, which comes back to the pool when the last pointer to
    // it goes (the pool may be gone by then); none when the file is larger than the largest, the
    // budget has no room for it, or the system has no memory.
    std::shared_ptr<FileBytes> take(std::uint64_t size);

    // Keeps no more: the files still held are the last the pool serves, and its memory goes back
    // to the system with the last of them. A buffer asked for after is none.
    void stopKeeping();

    // The bytes of the buffers handed out and not yet back.
    std::uint64_t heldBytes() const;
    std::uint64_t budget() const { return budget_; }

  private:
    struct Shelves;
    std::uint64_t budget_;
    std::uint64_t largestFile_;
    std::shared_ptr<Shelves> shelves_;
};

}  // namespace pelorin
