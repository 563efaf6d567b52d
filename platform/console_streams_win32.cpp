/*
 * Turns UTF-8 written to std::cout and std::cerr into UTF-16 for the console. Text gathers in
 * pending_ through overflow and xsputn; a newline or a flush calls sync, which converts all but an
 * unfinished last character and passes the result to writeAll. ConsoleStreams puts such a buffer
 * into each stream that stands for a console and gives the former one back at its end.
 */
#include <windows.h>

#include <io.h>

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <string>

#include "platform/console_streams.h"

namespace pelorin {

namespace {

// How many bytes at the end of `text` begin a UTF-8 character whose rest has not come yet.
std::size_t unfinishedTail(const std::string& text) {
    const std::size_t size = text.size();
    // A character has at most four bytes, so an unfinished one has its first byte among the last
    // three. Text ending in E3 81 finds E3 at back = 2; its length 3 exceeds 2, so two bytes wait.
    // With E3 81 82, back = 3 equals the length and nothing waits.
    for (std::size_t back = 1; back <= std::min<std::size_t>(3, size); ++back) {
        const auto byte = static_cast<unsigned char>(text[size - back]);
        if ((byte & 0xC0) != 0x80) {  // not a continuation byte: the character's first
            const std::size_t length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
            return length > back ? back : 0;
        }
    }
    return 0;
}

std::wstring wideFromUtf8(const std::string& text) {
    // Invalid bytes become U+FFFD. A stream's pending text stays far below the count's limit.
    const int bytes = static_cast<int>(text.size());
    // The first call only counts the units. Empty text gives 0 and so an empty result.
    const int units = MultiByteToWideChar(CP_UTF8, 0, text.data(), bytes, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(std::max(units, 0)), L'\0');
    if (units > 0) {
        MultiByteToWideChar(CP_UTF8, 0, text.data(), bytes, wide.data(), units);
    }
    return wide;
}

class ConsoleBuffer final : public std::streambuf {
  public:
    explicit ConsoleBuffer(HANDLE console) : console_(console) {}
    ~ConsoleBuffer() override { sync(); }

  protected:
    int_type overflow(int_type c) override {
        // An eof argument carries no character, so there is nothing to store, and the answer must
        // still mean success.
        if (traits_type::eq_int_type(c, traits_type::eof())) {
            return traits_type::not_eof(c);
        }
        // No put area is ever set, so characters written singly all arrive here.
        pending_.push_back(traits_type::to_char_type(c));
        if (c == '\n' && sync() != 0) {
            return traits_type::eof();
        }
        return c;
    }

    std::streamsize xsputn(const char* text, std::streamsize count) override {
        pending_.append(text, static_cast<std::size_t>(count));
        if (std::char_traits<char>::find(text, static_cast<std::size_t>(count), '\n') != nullptr &&
            sync() != 0) {
            return 0;
        }
        return count;
    }

    int sync() override {
        const std::size_t tail = unfinishedTail(pending_);
        const std::wstring wide = wideFromUtf8(pending_.substr(0, pending_.size() - tail));
        // Erased before the write: text whose write fails is not tried again.
        pending_.erase(0, pending_.size() - tail);
        return writeAll(wide) ? 0 : -1;
    }

  private:
    bool writeAll(const std::wstring& wide) {
        // Older consoles refuse one large write: give them pieces, never halving a surrogate
        // pair.
        constexpr std::size_t kPiece = 8192;
        std::size_t done = 0;
        while (done < wide.size()) {
            std::size_t piece = std::min(kPiece, wide.size() - done);
            // A piece of 8192 units ending in a high surrogate shrinks to 8191, and the pair opens
            // the next piece.
            if (done + piece < wide.size() && IS_HIGH_SURROGATE(wide[done + piece - 1])) {
                --piece;
            }
            DWORD written = 0;
            if (!WriteConsoleW(console_, wide.data() + done, static_cast<DWORD>(piece), &written,
                               nullptr) ||
                written == 0) {
                return false;
            }
            // The console may take less than the piece, so the next one starts after what was
            // really written.
            done += written;
        }
        return true;
    }

    HANDLE console_;
    std::string pending_;
};

// The console behind `stream`, or null when it goes to a file or a pipe.
HANDLE consoleOf(std::FILE* stream) {
    const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
    DWORD mode = 0;
    // GetConsoleMode succeeds only on a console handle, which tells consoles from files and pipes.
    if (handle == INVALID_HANDLE_VALUE || !GetConsoleMode(handle, &mode)) {
        return nullptr;
    }
    return handle;
}

}  // namespace

std::unique_ptr<std::streambuf> consoleBuffer(void* console) {
    return std::make_unique<ConsoleBuffer>(static_cast<HANDLE>(console));
}

ConsoleStreams::ConsoleStreams() {
    if (HANDLE console = consoleOf(stdout)) {
        out_ = consoleBuffer(console);
        formerOut_ = std::cout.rdbuf(out_.get());
    }
    if (HANDLE console = consoleOf(stderr)) {
        err_ = consoleBuffer(console);
        formerErr_ = std::cerr.rdbuf(err_.get());
    }
}

// The buffers are destroyed after this body, so each stream is flushed and detached first;
// otherwise it would keep a dangling pointer.
ConsoleStreams::~ConsoleStreams() {
    if (out_) {
        std::cout.flush();
        std::cout.rdbuf(formerOut_);
    }
    if (err_) {
        std::cerr.flush();
        std::cerr.rdbuf(formerErr_);
    }
}

}  // namespace pelorin
