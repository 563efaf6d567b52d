#include "job/finding_lines.h"

#include "job/file_names_text.h"
#include "job/finding_words.h"
#include "platform/utf8_text.h"

namespace pelorin {

namespace {

// "FACT: a.dcm, b.dcm and 4 more"
std::string factWithFiles(const FindingWords& words, bool verbose) {
    return words.files.empty() ? words.fact : words.fact + ": " + nameList(words.files, verbose);
}

}  // namespace

std::vector<std::string> warningLines(const SeriesFinding& finding, bool verbose) {
    const FindingWords words = findingWords(finding);
    if (!verbose || words.perSlice.empty()) {
        const std::string fact = factWithFiles(words, verbose);
        return {words.consequence.empty() ? fact : fact + "; " + words.consequence};
    }
    std::vector<std::string> lines;
    for (const auto& file : words.files) {
        lines.push_back(utf8Text(file.filename().native()) + ": " + words.perSlice);
    }
    return lines;
}

std::string refusalText(const CheckedFinding& checked, bool verbose) {
    return factWithFiles(findingWords(checked.finding), verbose) + "; " + checked.refusalAdvice;
}

}  // namespace pelorin
