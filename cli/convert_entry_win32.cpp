// pelorin-convert's entry point on Windows. wmain (the program links with -municode) gets the
// arguments in the UTF-16 the system keeps them in, so a folder name outside the user's code page
// arrives whole; main would get them narrowed to that code page, with '?' for what it lacks.
#include <vector>

#include "cli/convert_program.h"
#include "platform/console_streams.h"

int wmain(int argc, wchar_t** argv) {
    const pelorin::ConsoleStreams console;
    return pelorin::cli::runConvertProgram(std::vector<pelorin::NativeText>(argv, argv + argc));
}
