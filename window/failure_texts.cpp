/*
 * Chooses the text and caption for a failure kind from a fixed table, and builds those for a
 * refusal from its count of orientations.
 */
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
    // A kind without a row gets empty texts rather than null pointers, so callers can build string
    // views from them.
    return {"", ""};
}

RefusalTexts refusalTexts(const VolumeRefusal& refusal) {
    // Zero selects the text about slices without position or orientation; a count of 3 puts that
    // digit into the text below.
    if (refusal.orientations == 0) {
        return {"位置か向きのないスライスが混ざっていて、ボリュームになりません。", "変換エラー"};
    }
    return {"スライスが" + std::to_string(refusal.orientations) +
                "通りの向きにあり（位置決め画像か放射状の撮像）、ボリュームになりません。",
            "変換エラー"};
}

}  // namespace pelorin
