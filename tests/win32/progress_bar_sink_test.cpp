// The writers' progress on a real progress bar: ranges past 16 bits, one step per slice, and
// a message queue that keeps its input while the bar is brought up to date.
#include <gtest/gtest.h>

#include <windows.h>

#include <commctrl.h>

#include "window/progress_bar_sink.h"

namespace pelorin {
namespace {

class ProgressBar : public testing::Test {
  protected:
    void SetUp() override {
        InitCommonControls();
        bar_ = CreateWindowExW(0, PROGRESS_CLASSW, nullptr, WS_POPUP | PBS_SMOOTH, 0, 0, 100, 15,
                               nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
        ASSERT_NE(bar_, nullptr);
    }
    void TearDown() override { DestroyWindow(bar_); }

    LRESULT high() const { return SendMessageW(bar_, PBM_GETRANGE, FALSE, 0); }
    LRESULT low() const { return SendMessageW(bar_, PBM_GETRANGE, TRUE, 0); }
    LRESULT position() const { return SendMessageW(bar_, PBM_GETPOS, 0, 0); }

    HWND bar_ = nullptr;
};

TEST_F(ProgressBar, TakesRangesBeyondSixteenBits) {
    ProgressBarSink sink(bar_);
    for (std::uint32_t slices : {1u, 3u, 65535u, 65536u, 70000u, 1000000u}) {
        sink.setProgressRange(slices);
        EXPECT_EQ(low(), 0);
        EXPECT_EQ(high(), static_cast<LRESULT>(slices));
    }
}

TEST_F(ProgressBar, StepsOncePerSliceAndResetsToZero) {
    ProgressBarSink sink(bar_);
    sink.setProgressRange(70000);
    for (int i = 0; i < 3; ++i) {
        sink.advanceProgress();
    }
    EXPECT_EQ(position(), 3);
    sink.resetProgress();
    EXPECT_EQ(position(), 0);
    EXPECT_EQ(high(), 70000);
}

TEST_F(ProgressBar, AStepLeavesTheQueuedInputWhereItIs) {
    ProgressBarSink sink(bar_);
    sink.setProgressRange(10);
    // Input that arrives while a conversion runs waits for the window's own loop.
    ASSERT_TRUE(PostMessageW(bar_, WM_KEYDOWN, VK_SPACE, 0));
    ASSERT_TRUE(PostMessageW(bar_, WM_LBUTTONDOWN, 0, 0));
    sink.advanceProgress();
    sink.advanceProgress();
    MSG message;
    ASSERT_TRUE(PeekMessageW(&message, bar_, 0, 0, PM_REMOVE));
    EXPECT_EQ(message.message, static_cast<UINT>(WM_KEYDOWN));
    ASSERT_TRUE(PeekMessageW(&message, bar_, 0, 0, PM_REMOVE));
    EXPECT_EQ(message.message, static_cast<UINT>(WM_LBUTTONDOWN));
}

}  // namespace
}  // namespace pelorin
