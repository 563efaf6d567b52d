/*
 * Words a finding as warning lines or as a refusal. Both start with the fact and its files; a
 * warning goes on with the consequence, a refusal with the advice.
 */
#include "cli/finding_lines.h"

#include "cli/name_list.h"
#include "cli/utf8_text.h"

namespace pelorin::cli {

namespace {

// "FACT: a.dcm, b.dcm and 4 more"
std::string factWithFiles(const SeriesFinding& finding, bool verbose,
                          const std::filesystem::path& namesBelow) {
    return finding.files.empty()
               ? finding.fact
               : finding.fact + ": " + nameList(finding.files, verbose, namesBelow);
}

}  // namespace

std::vector<std::string> warningLines(const SeriesFinding& finding, bool verbose,
                                      const std::filesystem::path& namesBelow) {
    // No line at all, rather than an empty one, so a caller can print whatever it gets.
    if (finding.isVerboseOnly && !verbose) {
        return {};
    }
    if (!verbose || finding.perSlice.empty()) {
        const std::string fact = factWithFiles(finding, verbose, namesBelow);
        return {finding.consequence.empty() ? fact : fact + "; " + finding.consequence};
    }
    // Verbose output turns the list round: two files give two lines, each with one file name and
    // the perSlice text, in place of one line with the fact and the consequence.
    std::vector<std::string> lines;
    for (const auto& file : finding.files) {
        lines.push_back(nameList({file}, true, namesBelow) + ": " + finding.perSlice);
    }
    return lines;
}

std::string refusalText(const CheckedFinding& checked, bool verbose,
                        const std::filesystem::path& namesBelow) {
    return factWithFiles(checked.finding, verbose, namesBelow) + "; " + checked.refusalAdvice;
}

}  // namespace pelorin::cli
