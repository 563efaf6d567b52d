/*
 * Runs a copy of the program as a separate process, drives it with window messages and reads its
 * state back from its windows. The constructor copies and starts the program and waits for its
 * main window, below which the controls are then looked up by id. Text and check states travel
 * with a time limit, so a hung program cannot block a test there. A click either waits until it
 * has been handled or is posted, and one that opens a modal box has to be posted. Closing yields
 * the exit code, and the destructor ends a process that is still running.
 */
#include "tests/window/window_driver.h"

#include <thread>
#include <vector>

namespace pelorin::window_test {

namespace {

constexpr UINT kMessageTimeoutMs = 10000;

std::filesystem::path thisProgram() {
    std::wstring path(32768, L'\0');
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    path.resize(length);
    return path;
}

// A send that times out gives 0, which callers cannot tell from a real answer of 0: a text then
// reads as empty and a radio as not checked.
LRESULT sendWithTimeout(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    DWORD_PTR result = 0;
    SendMessageTimeoutW(window, message, wParam, lParam, SMTO_NORMAL, kMessageTimeoutMs, &result);
    return static_cast<LRESULT>(result);
}

struct WindowSearch {
    DWORD processId;
    const std::function<bool(HWND)>* matches;
    HWND found;
};

BOOL CALLBACK matchTopLevel(HWND window, LPARAM data) {
    auto& search = *reinterpret_cast<WindowSearch*>(data);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    // The process is compared first, so the matcher, which may send messages, runs on the
    // program's own windows only.
    if (owner == search.processId && IsWindowVisible(window) && (*search.matches)(window)) {
        search.found = window;
        return FALSE;
    }
    return TRUE;
}

HWND findTopLevel(DWORD processId, const std::function<bool(HWND)>& matches) {
    WindowSearch search{processId, &matches, nullptr};
    // EnumWindows makes its callbacks before it returns, so a pointer to the local search is good
    // for the whole run.
    EnumWindows(matchTopLevel, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

struct TextSearch {
    const std::wstring* text;
    HWND found;
};

BOOL CALLBACK matchChildText(HWND window, LPARAM data) {
    auto& search = *reinterpret_cast<TextSearch*>(data);
    if (textOf(window) == *search.text) {
        search.found = window;
        return FALSE;
    }
    return TRUE;
}

}  // namespace

std::filesystem::path builtPelorinExe() {
    return thisProgram().parent_path() / "Pelorin.exe";
}

// Asks by message because GetWindowTextW does not fetch the text of a control in another process.
// The buffer has one unit more than the length for the terminator, which the returned count leaves
// out.
std::wstring textOf(HWND window) {
    const auto length = sendWithTimeout(window, WM_GETTEXTLENGTH, 0, 0);
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    const auto copied =
        sendWithTimeout(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<std::size_t>(copied));
    return text;
}

std::wstring classOf(HWND window) {
    std::wstring name(256, L'\0');
    name.resize(static_cast<std::size_t>(
        GetClassNameW(window, name.data(), static_cast<int>(name.size()))));
    return name;
}

Placement placementOf(HWND window) {
    RECT rect{};
    GetWindowRect(window, &rect);
    // Treats the rectangle as two points and moves both from screen to the parent's client
    // coordinates. With the parent's client area starting at x = 100, edges at 110 and 160 become
    // 10 and 60, a width of 50.
    MapWindowPoints(HWND_DESKTOP, GetParent(window), reinterpret_cast<POINT*>(&rect), 2);
    return {rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top};
}

bool waitFor(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) {
            // One last look, as the condition may have come true between the failed check and the
            // reading of the clock.
            return condition();
        }
        std::this_thread::sleep_for(20ms);
    }
    return true;
}

HWND findDialog(DWORD processId, const std::function<bool(HWND)>& matches) {
    // #32770 is the window class of the system's dialog boxes.
    return findTopLevel(
        processId, [&](HWND window) { return classOf(window) == L"#32770" && matches(window); });
}

HWND findChildWithText(HWND parent, const std::wstring& text) {
    TextSearch search{&text, nullptr};
    EnumChildWindows(parent, matchChildText, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

void parkPointer() {
    SetCursorPos(GetSystemMetrics(SM_CXSCREEN) - 1, GetSystemMetrics(SM_CYSCREEN) - 1);
}

PelorinWindow::PelorinWindow(const std::filesystem::path& folder) : exe_(folder / "Pelorin.exe") {
    // The tests keep Pelorin.ini beside the executable, so a copy in each test's folder gives each
    // its own settings.
    std::filesystem::copy_file(builtPelorinExe(), exe_,
                               std::filesystem::copy_options::overwrite_existing);
    // Quoted because the folder may contain spaces, and held in a string of its own because
    // CreateProcessW may write to the buffer.
    std::wstring commandLine = L"\"" + exe_.wstring() + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    if (!CreateProcessW(exe_.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        folder.c_str(), &startup, &process_)) {
        // With nothing running, the destructor must not terminate anything and close() has no exit
        // code to fetch.
        hasEnded_ = true;
        return;
    }
    WaitForInputIdle(process_.hProcess, kMessageTimeoutMs);
    // An idle process need not have shown its window yet, so the search repeats until a visible
    // one turns up. If none does in time, main_ stays null, which the tests check first.
    waitFor([&] {
        main_ = findTopLevel(process_.dwProcessId,
                             [](HWND window) { return classOf(window) == L"Pelorin"; });
        return main_ != nullptr;
    });
}

PelorinWindow::~PelorinWindow() {
    if (!hasEnded_) {
        // A test that stopped early may have left a modal box up, which WM_CLOSE cannot end.
        TerminateProcess(process_.hProcess, 1);
        // Termination only begins with the call above. The executable stays locked until the
        // process is gone, and the test's folder could not be deleted before that.
        WaitForSingleObject(process_.hProcess, kMessageTimeoutMs);
    }
    // The handles stay open after close() as well, so they are released here whichever way the
    // process ended.
    if (process_.hProcess != nullptr) {
        CloseHandle(process_.hThread);
        CloseHandle(process_.hProcess);
    }
}

HWND PelorinWindow::control(ControlId id) const {
    // The inner radios live in the group box and the progress bar in the status bar.
    for (HWND parent :
         {main_, GetDlgItem(main_, kVolumeOptionsGroup), GetDlgItem(main_, kStatusBar)}) {
        // GetDlgItem looks at direct children only, hence one try for each possible parent.
        if (HWND found = GetDlgItem(parent, id)) {
            return found;
        }
    }
    return nullptr;
}

void PelorinWindow::setText(ControlId id, const std::wstring& text) const {
    sendWithTimeout(control(id), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

bool PelorinWindow::isChecked(ControlId id) const {
    return sendWithTimeout(control(id), BM_GETCHECK, 0, 0) == BST_CHECKED;
}

void PelorinWindow::click(ControlId id) const {
    // Without a timeout: a conversion may take its time, and the test's own limit applies.
    SendMessageW(control(id), BM_CLICK, 0, 0);
}

void PelorinWindow::clickWithoutWaiting(ControlId id) const {
    // A sent click would return only after the modal box it opens had been closed, leaving the
    // test no chance to drive that box.
    PostMessageW(control(id), BM_CLICK, 0, 0);
}

void PelorinWindow::sync() const {
    // WM_NULL has no effect, but its answer comes only when the window's thread takes messages
    // again, so a handler that was busy has got that far.
    sendWithTimeout(main_, WM_NULL, 0, 0);
}

HWND PelorinWindow::waitForDialog(const std::wstring& title) const {
    return waitForDialog([&](HWND box) { return textOf(box) == title; });
}

HWND PelorinWindow::waitForDialog(const std::function<bool(HWND)>& matches,
                                  std::chrono::milliseconds timeout) const {
    HWND box = nullptr;
    waitFor(
        [&] {
            box = findDialog(process_.dwProcessId, matches);
            return box != nullptr;
        },
        timeout);
    return box;
}

int PelorinWindow::close() {
    if (hasEnded_) {
        // Stands for "no exit code": the program never started, was closed before, or did not end
        // in time. In the last case hasEnded_ stays false and the destructor terminates the
        // process.
        return -1000;
    }
    PostMessageW(main_, WM_CLOSE, 0, 0);
    if (WaitForSingleObject(process_.hProcess, kMessageTimeoutMs) != WAIT_OBJECT_0) {
        return -1000;
    }
    hasEnded_ = true;
    DWORD code = 0;
    GetExitCodeProcess(process_.hProcess, &code);
    return static_cast<int>(code);
}

}  // namespace pelorin::window_test
