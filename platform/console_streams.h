#pragma once

#include <memory>
#include <streambuf>

namespace pelorin {

// A Windows console shows UTF-16 text whole; the bytes of a narrow write it reads in a code
// page (the C runtime's, or the console's own), which turns the UTF-8 of a Japanese folder name
// into other characters. Windows only (console_streams_win32.cpp).

// A stream buffer that takes UTF-8 and writes it to the console screen buffer `console` (a
// HANDLE) as UTF-16, at each line end and each flush. A character cut between two writes waits
// for its rest.
std::unique_ptr<std::streambuf> consoleBuffer(void* console);

// While it lives, std::cout and std::cerr write through a consoleBuffer where they stand for a
// console. Where they go to a file or a pipe they are left alone and write the UTF-8 bytes.
class ConsoleStreams {
  public:
    ConsoleStreams();
    ~ConsoleStreams();
    ConsoleStreams(const ConsoleStreams&) = delete;
    ConsoleStreams& operator=(const ConsoleStreams&) = delete;

  private:
    std::unique_ptr<std::streambuf> out_;
    std::unique_ptr<std::streambuf> err_;
    std::streambuf* formerOut_ = nullptr;
    std::streambuf* formerErr_ = nullptr;
};

}  // namespace pelorin
