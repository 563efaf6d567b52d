/*
 * Builds failure reports by looking up the fixed text and caption of a kind in a small table.
 */
#include "pipeline/failure_report.h"

#include <array>

namespace pelorin {

namespace {

struct FailureTexts {
    FailureKind kind;
    const char* text;
    const char* caption;
};

// The size is explicit, so a further row needs it raised.
constexpr std::array<FailureTexts, 4> kFailureTexts = {{
    {FailureKind::NoSlices, "DICOMファイルが存在しません。", "DICOMファイル指定エラー"},
    {FailureKind::SliceUnreadable, "DICOMファイルを読み込めません。", "変換エラー"},
    {FailureKind::OutputUnwritable, "出力ファイルに書き込めません。", "変換エラー"},
    {FailureKind::OutOfMemory, "メモリが不足しています。", "変換エラー"},
}};

}  // namespace

ConversionFailure failureReport(FailureKind kind, std::filesystem::path file, std::string detail) {
    for (const auto& texts : kFailureTexts) {
        if (texts.kind == kind) {
            return {kind, texts.text, texts.caption, std::move(file), std::move(detail)};
        }
    }
    // A kind without a row still gives a report, with empty text and caption but its file and
    // detail kept.
    return {kind, {}, {}, std::move(file), std::move(detail)};
}

}  // namespace pelorin
