#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pelorin {

enum class ManifestStatus : std::uint8_t { kConverted, kSkipped, kFailed };

// "converted", "skipped" or "failed", as the manifest and the preview page name a status.
const char* statusName(ManifestStatus status);

struct ManifestFile {
    std::string path;  // below the output folder, UTF-8 with "/" between folders
    std::uint64_t bytes = 0;
    friend bool operator==(const ManifestFile&, const ManifestFile&) = default;
};

// What the manifest says of one series. Texts are UTF-8; bytes that are no UTF-8 are written as
// U+FFFD.
struct ManifestEntry {
    std::string seriesUid;
    std::string studyUid;
    std::optional<std::int32_t> seriesNumber;  // null where the slices have none
    std::string modality;
    std::string description;
    std::uint64_t slices = 0;
    // Of one orientation of a series converted as a series an orientation: its label
    // ("axial", "coronal-2") and the normal of its slices; empty for a whole series.
    std::string orientation;
    std::array<double, 3> normal{};
    std::vector<std::string> sources;  // the folders below the root, as manifestPath gives them
    std::vector<ManifestFile> files;
    ManifestStatus status = ManifestStatus::kConverted;
    std::string reason;  // why skipped or failed; empty when converted
    std::vector<std::string> warnings;
};

// One line of pelorin-manifest.jsonl: a JSON object with the keys series_uid, study_uid,
// series_number, modality, description, slices, orientation and normal (of one orientation of a
// series only: a text and an array of three numbers), sources, files ({"path", "bytes"} each),
// status ("converted", "skipped", "failed"), reason and warnings, in that order, without spaces,
// ended by a line feed. Nothing in it depends on time or on the run, so that the lines of
// shards sorted together equal those of one run sorted alike.
std::string manifestLine(const ManifestEntry& entry);

// `text` as a JSON string, quotes included: '"' and '\' escaped, control characters as \n, \t
// and the like or \u00XX, U+2028 and U+2029 as \u2028 and \u2029 (which some readers take for
// line ends), every other character of valid UTF-8 as it is, and U+FFFD for each byte of a
// broken sequence.
std::string jsonString(std::string_view text);

// A path below the root or the output folder as the manifest names it: UTF-8, "/" between
// folders, on every platform.
std::string manifestPath(const std::filesystem::path& relative);

// "pelorin-manifest.jsonl", or "pelorin-manifest.K-of-N.jsonl" for shard K of N.
std::string manifestFileName(std::optional<std::uint32_t> shard, std::uint32_t shardCount);

}  // namespace pelorin
