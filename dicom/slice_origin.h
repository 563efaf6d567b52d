#pragma once

#include <cstdint>
#include <memory>
#include <stdexcept>

#include "platform/tree_root.h"

namespace pelorin {

// Who said what a slice file holds, when its header was not parsed in the run that reads its
// pixel data: the walk of the tree earlier in the run, or an index written by another run.
enum class SliceClaim : std::uint8_t { kWalk, kIndex };

// What a slice's file must still be when its pixel data is read: of the size and last write that
// the claim gives (SliceHeader::fileSize and modifiedNanoseconds), and, where `tree` is given, a
// file inside that tree (InputFile's opening below a TreeRoot). Shared by the slices of a batch.
struct SliceOrigin {
    SliceClaim claim = SliceClaim::kWalk;
    std::shared_ptr<const TreeRoot> tree;
};

// A slice file of another size or last write than its claim gives.
class SliceFileChanged : public std::runtime_error {
  public:
    explicit SliceFileChanged(SliceClaim claim)
        : std::runtime_error("slice file changed since its header was read"), claim_(claim) {}
    SliceClaim claim() const { return claim_; }

  private:
    SliceClaim claim_;
};

// A slice file that is reached, through a link, outside the tree it must lie in.
class SliceOutsideTree : public std::runtime_error {
  public:
    SliceOutsideTree() : std::runtime_error("slice file lies outside its tree") {}
};

}  // namespace pelorin
