#pragma once

#include <stdexcept>
#include <string>

namespace pelorin {

// A frame of encapsulated pixel data that cannot be had as samples: its fragments do not lie
// where the file says, or its codec cannot decode it into the frame the header describes. The
// text says why, in the words of a message's reason ("a fragment's length runs past the end of
// the file").
class FrameFailure : public std::runtime_error {
  public:
    explicit FrameFailure(const std::string& reason) : std::runtime_error(reason) {}
};

}  // namespace pelorin
