#pragma once

#include <stdexcept>
#include <string>

#include "dicom/read_failure.h"

namespace pelorin {

// The reader's failure texts, as they are reported.
namespace failure_text {
inline constexpr const char* kFoundEof = "Found EOF";
inline constexpr const char* kSequenceDelimiter = "SQ tag read error - #1";
inline constexpr const char* kItemDelimiter = "SQ tag read error - #2";
inline constexpr const char* kTagReadError = "Tag Read Error.";
inline constexpr const char* kFileOpenFault = "Fileopen fault";
}  // namespace failure_text

// A failure of the element reader: its text, and the failure as a value. `hasText` is false for
// failures that arise without a text of their own; readElement reports those as
// "Tag Read Error.".
class ElementFailure : public std::runtime_error {
  public:
    ElementFailure() : ElementFailure(ReadFailure{}) {}
    explicit ElementFailure(const ReadFailure& failure)
        : std::runtime_error(failure_text::kTagReadError), failure_(failure), hasText_(false) {}
    ElementFailure(const ReadFailure& failure, const std::string& text)
        : std::runtime_error(text), failure_(failure), hasText_(true) {}

    bool hasText() const { return hasText_; }
    const ReadFailure& failure() const { return failure_; }

  private:
    ReadFailure failure_;
    bool hasText_;
};

}  // namespace pelorin
