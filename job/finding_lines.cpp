#include "job/finding_lines.h"

#include "job/file_names_text.h"
#include "platform/utf8_text.h"

namespace pelorin {

namespace {

// "FACT: a.dcm, b.dcm and 4 more"
std::string factWithFiles(const SeriesFinding& finding, bool verbose) {
    return finding.files.empty() ? finding.fact
                                 : finding.fact + ": " + nameList(finding.files, verbose);
}

}  // namespace

std::vector<std::string> warningLines(const SeriesFinding& finding, bool verbose) {
    if (!verbose || finding.perSlice.empty()) {
        const std::string fact = factWithFiles(finding, verbose);
        return {finding.consequence.empty() ? fact : fact + "; " + finding.consequence};
    }
    std::vector<std::string> lines;
    for (const auto& file : finding.files) {
        lines.push_back(utf8Text(file.filename().native()) + ": " + finding.perSlice);
    }
    return lines;
}

std::string refusalText(const CheckedFinding& checked, bool verbose) {
    return factWithFiles(checked.finding, verbose) + "; " + checked.refusalAdvice;
}

}  // namespace pelorin
