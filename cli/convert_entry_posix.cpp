// pelorin-convert's entry point on POSIX: the arguments are the bytes the caller passed.
#include <vector>

#include "cli/convert_program.h"

int main(int argc, char** argv) {
    return pelorin::cli::runConvertProgram(std::vector<pelorin::NativeText>(argv, argv + argc));
}
