/*
 * Runs a series' findings through the refusal policy for the chosen mode and reports the first
 * refusal that concerns orientation or position.
 */
#include "window/volume_refusal.h"

#include <variant>
#include <vector>

#include "job/refusal_policy.h"

namespace pelorin {

std::optional<VolumeRefusal> volumeRefusalOf(const SeriesFindings& heard, ConversionMode mode) {
    // The window's conversion refuses nothing itself: its findings come unchecked.
    std::vector<SeriesFinding> findings;
    // Only the bare finding is carried over; any advice already attached is dropped and decided
    // anew below.
    for (const CheckedFinding& unchecked : heard.findings) {
        findings.push_back(unchecked.finding);
    }
    for (const CheckedFinding& checked : checkedFindings(findings, mode, false)) {
        if (checked.refusalAdvice == nullptr) {
            continue;
        }
        const SeriesFinding& finding = checked.finding;
        const std::filesystem::path file =
            finding.files.empty() ? std::filesystem::path() : finding.files.front();
        // A refused finding of any other kind matches neither test, so the loop moves on to the
        // next one.
        if (const auto* several = std::get_if<SeveralOrientations>(&finding.facts)) {
            return VolumeRefusal{several->orientations, file};
        }
        if (std::holds_alternative<UnplacedSlices>(finding.facts)) {
            return VolumeRefusal{0, file};
        }
    }
    return std::nullopt;
}

}  // namespace pelorin
