#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace pelorin::win32_test {

struct ProgramRun {
    DWORD status = 0;
    std::string out;
    std::string err;
};

// Runs pelorin-convert.exe as a Windows program starts another: the command line goes over as
// UTF-16 and never meets a code page. Standard output and error are caught in files; a program
// that does not end within a minute gives status 999.
ProgramRun runConvert(const std::vector<std::wstring>& arguments);

}  // namespace pelorin::win32_test
