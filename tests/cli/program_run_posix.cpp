/*
 * Runs a program through the shell with no input and catches its output and errors in two files of
 * a temporary folder, read back while the folder's object still lives.
 */
#include "tests/cli/program_run.h"

#include <cstdlib>

#include <sys/wait.h>

#include "tests/support/dicom_builder.h"
#include "tests/support/temp_dir.h"

namespace pelorin::test {

namespace {

// A quote inside the text closes the string, adds an escaped quote and opens it again.
std::string shellQuoted(const std::string& text) {
    std::string out = "'";
    for (char c : text) {
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return out + "'";
}

}  // namespace

ProgramRun runProgram(const std::string& program, const std::vector<std::string>& arguments,
                      const std::string& shellPrefix) {
    TempDir capture;
    std::string command = shellPrefix + " exec " + shellQuoted(program);
    for (const auto& argument : arguments) {
        command += " " + shellQuoted(argument);
    }
    command += " </dev/null >" + shellQuoted((capture / "out").string()) + " 2>" +
               shellQuoted((capture / "err").string());
    // Quoted once more, so that the outer shell hands the whole line to sh as one argument.
    const int status = std::system(("sh -c " + shellQuoted(command)).c_str());
    ProgramRun run;
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.out = readFile(capture / "out");
    run.err = readFile(capture / "err");
    return run;
}

}  // namespace pelorin::test
