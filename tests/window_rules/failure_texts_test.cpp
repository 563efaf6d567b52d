// The window's words for each failure the job reports.
#include <gtest/gtest.h>

#include <string>

#include "window/failure_texts.h"

namespace pelorin {
namespace {

TEST(FailureTextsTest, EachKindHasTheWindowsTextAndCaption) {
    struct Case {
        FailureKind kind;
        // Held as std::string, so EXPECT_EQ compares characters even against a plain pointer.
        std::string text;
        std::string caption;
    };
    // NoSlices alone has its own caption; the other six rows share one. The table is written by
    // hand, so a new FailureKind is checked only once it has a row.
    const Case cases[] = {
        {FailureKind::NoSlices, "DICOMファイルが存在しません。", "DICOMファイル指定エラー"},
        {FailureKind::SliceUnreadable, "DICOMファイルを読み込めません。", "変換エラー"},
        {FailureKind::OutputUnwritable, "出力ファイルに書き込めません。", "変換エラー"},
        {FailureKind::OutOfMemory, "メモリが不足しています。", "変換エラー"},
        {FailureKind::CannotRescale, "画素値をモダリティ値に変換できません。", "変換エラー"},
        {FailureKind::SliceChanged, "DICOMファイルが変更されています。", "変換エラー"},
        {FailureKind::TooManyFillBlocks, "欠けたスライスが多すぎて補間ボリュームを作れません。",
         "変換エラー"},
    };
    for (const auto& c : cases) {
        const FailureTexts words = failureTexts(c.kind);
        // EXPECT, not ASSERT: after a wrong text the caption and the remaining kinds are still
        // checked.
        EXPECT_EQ(words.text, c.text);
        EXPECT_EQ(words.caption, c.caption);
    }
}

}  // namespace
}  // namespace pelorin
