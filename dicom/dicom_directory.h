#pragma once

#include "dicom/slice_header.h"
#include "platform/native_text.h"

namespace pelorin {

// The Media Storage SOP Class UID of a DICOMDIR, the index file of a DICOM medium.
inline constexpr const char* kMediaStorageDirectoryClass = "1.2.840.10008.1.3.10";

// Whether the file of `header` is a DICOMDIR: named DICOMDIR (in any case, as media written on
// one system are read on others), or whose file meta group names the directory's class. The
// header may be one whose walk failed: the file meta group comes first, so its class is known
// before the directory's records stop a walk that looks for Pixel Data.
bool isDicomDirectory(const SliceHeader& header);

// The same, for a header parsed without its path: `fileName` is its file's name.
bool isDicomDirectory(const SliceHeader& header, NativeTextView fileName);

}  // namespace pelorin
