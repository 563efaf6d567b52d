#pragma once

#include <filesystem>
#include <string_view>

namespace pelorin {

// Text in the platform's own path form: UTF-16 on Windows, the native bytes elsewhere. Folder
// and output base texts are joined with names by plain concatenation, as the user typed them.
using NativeText = std::filesystem::path::string_type;
// A part of such a text: a name, a folder of a path.
using NativeTextView = std::basic_string_view<NativeText::value_type>;

// Widens (or copies) ASCII text such as a suffix or a file extension.
NativeText nativeFromAscii(std::string_view ascii);

// What `folder / name` reads for a name, without the name: the folder and the separator that /
// adds, so that many names are joined to it by concatenation, without a path object each.
NativeText joinPrefixOf(const std::filesystem::path& folder);

}  // namespace pelorin
