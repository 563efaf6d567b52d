/*
 * Carries paths through UTF-16 to WTF-8 with "/" separators and back, so even a name with an
 * unpaired surrogate survives the round trip.
 */
#include "platform/path_bytes.h"

#include "platform/utf8_text.h"
#include "platform/wtf8.h"

namespace pelorin {

std::string pathBytes(const std::filesystem::path& path) {
    const std::wstring generic = path.generic_wstring();
    return wtf8FromUtf16(std::u16string(generic.begin(), generic.end()));
}

void appendPathBytes(NativeTextView native, std::string& bytes) {
    bytes += pathBytes(std::filesystem::path(NativeText(native)));
}

std::string pathMessageText(const std::filesystem::path& path) {
    return utf8Text(path.native());
}

std::optional<std::filesystem::path> pathFromBytes(std::string_view bytes) {
    const auto units = utf16FromWtf8(bytes);
    if (!units || units->find(u'\0') != std::u16string::npos) {
        return std::nullopt;
    }
    std::filesystem::path path(std::wstring(units->begin(), units->end()));
    // Undoes the generic form pathBytes writes: "a/b" becomes "a\b" again.
    path.make_preferred();
    return path;
}

}  // namespace pelorin
