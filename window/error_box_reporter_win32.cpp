/*
 * Turns failures and refusals into message boxes: the texts are looked up as UTF-8, joined with
 * the file and detail where present, and converted to UTF-16 for the system.
 */
#include "window/error_box_reporter.h"

#include "window/failure_texts.h"

#include <windows.h>

#include <filesystem>
#include <string>
#include <string_view>

namespace pelorin {

namespace {

std::wstring utf16FromUtf8(std::string_view text) {
    // A size of zero makes MultiByteToWideChar fail, so an empty text is answered here.
    if (text.empty()) {
        return {};
    }
    const int size = static_cast<int>(text.size());
    // The first call only measures. The size is passed because a view need not end in a
    // terminator, and so the length counts none.
    const int length = MultiByteToWideChar(CP_UTF8, 0, text.data(), size, nullptr, 0);
    if (length <= 0) {
        return {};
    }
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), size, wide.data(), length);
    return wide;
}

// The window's text, then on lines of their own the file concerned and the system's word on the
// cause, where the job gives them.
void showErrorBox(std::string_view words, std::string_view caption,
                  const std::filesystem::path& file, std::string_view detail) {
    std::wstring text = utf16FromUtf8(words);
    if (!file.empty()) {
        text += L"\n" + file.wstring();
    }
    if (!detail.empty()) {
        text += L"\n" + utf16FromUtf8(detail);
    }
    MessageBoxW(nullptr, text.c_str(), utf16FromUtf8(caption).c_str(), MB_ICONERROR);
}

}  // namespace

void ErrorBoxReporter::reportError(const ConversionFailure& failure) {
    const FailureTexts words = failureTexts(failure.kind);
    showErrorBox(words.text, words.caption, failure.file, failure.detail);
}

void ErrorBoxReporter::reportRefusal(const VolumeRefusal& refusal) {
    // The local owns the text, so it must stay alive while showErrorBox uses a view of it.
    const RefusalTexts words = refusalTexts(refusal);
    showErrorBox(words.text, words.caption, refusal.file, {});
}

void ErrorBoxReporter::reportUnexpected(const std::exception& failure) {
    MessageBoxW(nullptr, utf16FromUtf8(failure.what()).c_str(), L"Pelorin", MB_ICONERROR);
}

}  // namespace pelorin
