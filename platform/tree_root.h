#pragma once

#include <filesystem>

#include "platform/native_text.h"

namespace pelorin {

// A folder whose files may be read only where they lie inside it: known by its real path (every
// link on the way followed, on Windows the final path of the open folder), taken once, against
// which the real paths of opened files are compared (InputFile).
class TreeRoot {
  public:
    // A root that cannot be resolved (gone, no folder) holds nothing.
    explicit TreeRoot(const std::filesystem::path& root);

    const NativeText& realPath() const { return realPath_; }
    // Whether `realPath`, a real path as the system gives it, names an entry below the root (the
    // root itself is none).
    bool holds(NativeTextView realPath) const;

  private:
    NativeText realPath_;
};

}  // namespace pelorin
