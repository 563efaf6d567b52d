#pragma once

#include <stdexcept>
#include <string>

namespace pelorin {

// The reader's failure texts, as they are reported.
namespace failure_text {
inline constexpr const char* kFoundEof = "Found EOF";
inline constexpr const char* kSequenceDelimiter = "SQ tag read error - #1";
inline constexpr const char* kItemDelimiter = "SQ tag read error - #2";
// An undefined-length UN value is walked as a sequence like SQ, so this text is no longer raised;
// it stays so that logs and tests name the old failure the same way.
inline constexpr const char* kUnknownItem = "UN tag read error - found FFFEE000";
inline constexpr const char* kTagReadError = "Tag Read Error.";
inline constexpr const char* kFileOpenFault = "Fileopen fault";
}  // namespace failure_text

// A failure of the element reader. `hasText` is false for failures that arise without a text of
// their own; readElement reports those as "Tag Read Error.".
class ElementFailure : public std::runtime_error {
  public:
    ElementFailure() : std::runtime_error(failure_text::kTagReadError), hasText_(false) {}
    explicit ElementFailure(const std::string& text) : std::runtime_error(text), hasText_(true) {}

    bool hasText() const { return hasText_; }

  private:
    bool hasText_;
};

}  // namespace pelorin
