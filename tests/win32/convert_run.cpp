/*
 * Runs the converter as a child process and returns its exit status and what it wrote to standard
 * output and standard error. Both streams go to files in a temporary folder, read back after the
 * wait, so a child with much output cannot block on a full pipe.
 */
#include "tests/win32/convert_run.h"

#include <filesystem>

#include "tests/support/dicom_builder.h"
#include "tests/support/temp_dir.h"

namespace pelorin::win32_test {
namespace {

// Quoted as the C runtime splits a command line: backslashes double only before a quote.
std::wstring quoted(const std::wstring& argument) {
    std::wstring text = L"\"";
    std::size_t backslashes = 0;
    for (const wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        // Before a quote, n backslashes become 2n + 1, the last one escaping the quote: one
        // backslash and a quote become three and a quote.
        text.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
        backslashes = 0;
        text.push_back(c);
    }
    // Doubled so that a folder argument ending in a backslash does not escape the closing quote.
    text.append(2 * backslashes, L'\\');
    return text + L"\"";
}

HANDLE inheritable(const std::filesystem::path& file, DWORD access, DWORD disposition) {
    // TRUE makes the handle inheritable; the child gets it because CreateProcessW is also told to
    // inherit handles.
    SECURITY_ATTRIBUTES inherit{sizeof(inherit), nullptr, TRUE};
    return CreateFileW(file.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                       disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
}

}  // namespace

ProgramRun runConvert(const std::vector<std::wstring>& arguments) {
    const std::filesystem::path exe =
        std::filesystem::absolute(PELORIN_CONVERT_EXE).make_preferred();
    std::wstring commandLine = quoted(exe.wstring());
    for (const auto& argument : arguments) {
        commandLine += L" " + quoted(argument);
    }
    test::TempDir capture;
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = inheritable(L"NUL", GENERIC_READ, OPEN_EXISTING);
    startup.hStdOutput = inheritable(capture / "out", GENERIC_WRITE, CREATE_ALWAYS);
    startup.hStdError = inheritable(capture / "err", GENERIC_WRITE, CREATE_ALWAYS);
    PROCESS_INFORMATION process{};
    ProgramRun run;
    // Stays the status if the process does not start or has not ended after 60 seconds.
    run.status = 999;
    // CreateProcessW may write into the command line, so it needs a mutable buffer.
    if (CreateProcessW(exe.c_str(), commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                       &startup, &process)) {
        if (WaitForSingleObject(process.hProcess, 60000) == WAIT_OBJECT_0) {
            GetExitCodeProcess(process.hProcess, &run.status);
        }
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
    }
    CloseHandle(startup.hStdInput);
    CloseHandle(startup.hStdOutput);
    CloseHandle(startup.hStdError);
    run.out = test::readFile(capture / "out");
    run.err = test::readFile(capture / "err");
    return run;
}

}  // namespace pelorin::win32_test
