/*
 * Joins the words of a finding with the names of its files into the text a user reads. Both public
 * functions take the words from findingWords and let factWithFiles put the file list after the
 * fact. A warning then ends with its consequence, while a refusal ends with its advice and leaves
 * the consequence out.
 */
#include "job/finding_lines.h"

#include <variant>

#include "job/file_names_text.h"
#include "job/finding_words.h"

namespace pelorin {

namespace {

// "FACT: a.dcm, b.dcm and 4 more"
std::string factWithFiles(const FindingWords& words, bool verbose,
                          const std::filesystem::path& namesBelow) {
    return words.files.empty() ? words.fact
                               : words.fact + ": " + nameList(words.files, verbose, namesBelow);
}

// The reader's warnings of attributes no conversion reads: a scanner that stores one window
// value, as most do, is nothing to warn of unless asked.
bool isSaidOnlyWhenVerbose(const SeriesFinding& finding) {
    // get_if gives null for findings of another kind, so only the reader's two window warnings can
    // be silenced here.
    const auto* reader = std::get_if<ReaderWarning>(&finding.facts);
    return reader != nullptr && (reader->warning == DecodeWarning::kWindowCenter ||
                                 reader->warning == DecodeWarning::kWindowWidth);
}

}  // namespace

std::vector<std::string> warningLines(const SeriesFinding& finding, bool verbose,
                                      const std::filesystem::path& namesBelow) {
    if (!verbose && isSaidOnlyWhenVerbose(finding)) {
        return {};
    }
    const FindingWords words = findingWords(finding);
    // Without verbose a per-slice finding falls back to the one counted line. With it, a finding
    // that has a perSlice text but names no files gives no line at all.
    if (!verbose || words.perSlice.empty()) {
        const std::string fact = factWithFiles(words, verbose, namesBelow);
        return {words.consequence.empty() ? fact : fact + "; " + words.consequence};
    }
    std::vector<std::string> lines;
    for (const auto& file : words.files) {
        lines.push_back(nameList({file}, true, namesBelow) + ": " + words.perSlice);
    }
    return lines;
}

std::string refusalText(const CheckedFinding& checked, bool verbose,
                        const std::filesystem::path& namesBelow) {
    // Call this only for a finding with advice: a null refusalAdvice marks a warning, and adding a
    // null pointer to a string is undefined.
    return factWithFiles(findingWords(checked.finding), verbose, namesBelow) + "; " +
           checked.refusalAdvice;
}

}  // namespace pelorin
