#pragma once

#include <string>

namespace pelorin {

// The warning lines of the header walk ("WARNNING: Pixel Spacing Tag NOT read") go to the
// standard error stream, unless the calling thread collects them: a loader that walks several
// files at once prints each file's lines in the order of the files, as one walk after the other
// would.
void reportDecodeWarning(const char* line);

// While it lives, the warnings of the walks on this thread are kept here instead.
class CollectedWarnings {
  public:
    CollectedWarnings();
    ~CollectedWarnings();
    CollectedWarnings(const CollectedWarnings&) = delete;
    CollectedWarnings& operator=(const CollectedWarnings&) = delete;

    // The lines collected since the last call, each ended by a line feed.
    std::string take();

  private:
    friend void reportDecodeWarning(const char* line);
    std::string lines_;
    CollectedWarnings* outer_;
};

}  // namespace pelorin
