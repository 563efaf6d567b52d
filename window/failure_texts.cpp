#include "window/failure_texts.h"

#include <array>

namespace pelorin {

namespace {

struct KindTexts {
    FailureKind kind;
    FailureTexts texts;
};

constexpr std::array<KindTexts, 7> kFailureTexts = {{
    {FailureKind::NoSlices, {"DICOMファイルが存在しません。", "DICOMファイル指定エラー"}},
    {FailureKind::SliceUnreadable, {"DICOMファイルを読み込めません。", "変換エラー"}},
    {FailureKind::OutputUnwritable, {"出力ファイルに書き込めません。", "変換エラー"}},
    {FailureKind::OutOfMemory, {"メモリが不足しています。", "変換エラー"}},
    {FailureKind::CannotRescale, {"画素値をモダリティ値に変換できません。", "変換エラー"}},
    {FailureKind::SliceChanged, {"DICOMファイルが変更されています。", "変換エラー"}},
    {FailureKind::TooManyFillBlocks,
     {"欠けたスライスが多すぎて補間ボリュームを作れません。", "変換エラー"}},
}};

}  // namespace

FailureTexts failureTexts(FailureKind kind) {
    for (const auto& entry : kFailureTexts) {
        if (entry.kind == kind) {
            return entry.texts;
        }
    }
    return {"", ""};
}

}  // namespace pelorin
