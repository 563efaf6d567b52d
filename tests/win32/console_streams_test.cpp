// UTF-8 text on a real console screen buffer: what the console holds afterwards is the text.
#include <gtest/gtest.h>

#include <windows.h>

#include <ostream>
#include <string>

#include "platform/console_streams.h"

namespace pelorin {
namespace {

// The characters of the screen's first row, without the blanks after them.
std::wstring firstRow(HANDLE screen, DWORD cells) {
    std::wstring row(cells, L'\0');
    DWORD read = 0;
    ReadConsoleOutputCharacterW(screen, row.data(), cells, COORD{0, 0}, &read);
    row.resize(read);
    return row.substr(0, row.find_last_not_of(L' ') + 1);
}

TEST(ConsoleBuffer, ShowsUtf8TextWholeEvenWhenACharacterIsCut) {
    // A console of the test's own: the one it may have come with can be no more than a pipe.
    FreeConsole();
    ASSERT_TRUE(AllocConsole()) << GetLastError();
    const HANDLE screen =
        CreateConsoleScreenBuffer(GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                  nullptr, CONSOLE_TEXTMODE_BUFFER, nullptr);
    ASSERT_NE(screen, INVALID_HANDLE_VALUE) << GetLastError();
    {
        const auto buffer = consoleBuffer(screen);
        std::ostream out(buffer.get());
        // 検査デ, then the first two bytes of ー flushed alone, then the rest of it and タ.
        out << "\xE6\xA4\x9C\xE6\x9F\xBB\xE3\x83\x87" << std::flush << "\xE3\x83" << std::flush
            << "\xBC\xE3\x82\xBF: ok\n";
        EXPECT_TRUE(out.good());
    }
    const std::wstring row = firstRow(screen, 20);
    CloseHandle(screen);
    EXPECT_EQ(row, L"検査データ: ok");
}

}  // namespace
}  // namespace pelorin
