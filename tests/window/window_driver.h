#pragma once

// Drives a running Pelorin.exe from another process, as a user would, through the messages
// that Windows marshals between processes.

#include <windows.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>

#include "window/control_ids.h"

namespace pelorin::window_test {

using namespace std::chrono_literals;

// Pelorin.exe as the build left it, beside this test program.
std::filesystem::path builtPelorinExe();

// The text of any window, of this process or another.
std::wstring textOf(HWND window);
std::wstring classOf(HWND window);

// A control's place and size in its parent's client area.
struct Placement {
    int x;
    int y;
    int width;
    int height;

    bool operator==(const Placement&) const = default;
};
Placement placementOf(HWND window);

// Waits until `condition` holds, or the time is up; the last answer.
bool waitFor(const std::function<bool()>& condition, std::chrono::milliseconds timeout = 10s);

// A visible dialog box (class "#32770") of a process for which `matches` holds, or null.
HWND findDialog(DWORD processId, const std::function<bool(HWND)>& matches);

// The first child window, at any depth, whose text is `text`, or null.
HWND findChildWithText(HWND parent, const std::wstring& text);

// Keeps the real pointer away from every window the tests open: where it stands, window changes
// send mouse moves that would change the status text.
void parkPointer();

// One run of Pelorin.exe, copied into `folder` first so that its settings file lands there.
class PelorinWindow {
  public:
    explicit PelorinWindow(const std::filesystem::path& folder);
    ~PelorinWindow();
    PelorinWindow(const PelorinWindow&) = delete;
    PelorinWindow& operator=(const PelorinWindow&) = delete;

    HWND mainWindow() const { return main_; }
    DWORD processId() const { return process_.dwProcessId; }
    const std::filesystem::path& exePath() const { return exe_; }

    HWND control(ControlId id) const;
    std::wstring text(ControlId id) const { return textOf(control(id)); }
    void setText(ControlId id, const std::wstring& text) const;
    bool isChecked(ControlId id) const;
    bool isEnabled(ControlId id) const { return IsWindowEnabled(control(id)) != FALSE; }
    bool isVisible(ControlId id) const { return IsWindowVisible(control(id)) != FALSE; }
    std::wstring statusText() const { return text(kStatusBar); }

    // A click that returns once the window has handled it, conversion included.
    void click(ControlId id) const;
    // A click that opens a modal box: it is posted, as a sent one would wait for the box.
    void clickWithoutWaiting(ControlId id) const;
    // Returns once the window's thread has taken up its messages again.
    void sync() const;

    // A visible dialog box of the program whose title is `title`; null after the timeout.
    HWND waitForDialog(const std::wstring& title) const;
    HWND waitForDialog(const std::function<bool(HWND)>& matches,
                       std::chrono::milliseconds timeout = 10s) const;

    // WM_CLOSE, then the process's exit code; -1000 when it did not end.
    int close();

  private:
    std::filesystem::path exe_;
    PROCESS_INFORMATION process_{};
    HWND main_ = nullptr;
    bool hasEnded_ = false;
};

}  // namespace pelorin::window_test
