/*
 * Writes a series' outcome as one line of JSON, built by hand so that the order of keys and the
 * bytes are the same in every run. Each text value passes through jsonString, which escapes line
 * feeds, so the one that manifestLine appends is the only one in the line. The helpers for paths
 * and file names give the manifest the same spelling on every platform.
 */
#include "batch/manifest_line.h"

#include <array>
#include <cmath>

#include "dicom/text_decoding.h"
#include "output/volume_descriptor.h"
#include "platform/hex_digits.h"
#include "platform/utf8_text.h"

namespace pelorin {

namespace {

void appendKey(std::string& out, std::string_view key) {
    // A size of 1 means that only the opening brace has been written, so the first key gets no
    // comma before it. This holds only while `out` starts as "{".
    out += out.size() == 1 ? "\"" : ",\"";
    out += key;
    out += "\":";
}

void appendTexts(std::string& out, const std::vector<std::string>& texts) {
    out += '[';
    for (std::size_t i = 0; i < texts.size(); ++i) {
        out += (i == 0 ? "" : ",") + jsonString(texts[i]);
    }
    out += ']';
}

}  // namespace

const char* statusName(ManifestStatus status) {
    // In the order of the enumerators, whose values are the indices; a new status needs its name
    // at the same place.
    constexpr std::array<const char*, 3> kNames = {"converted", "skipped", "failed"};
    return kNames[static_cast<std::size_t>(status)];
}

std::string jsonString(std::string_view text) {
    std::string out = "\"";
    out.reserve(text.size() + 2);
    for (std::size_t i = 0; i < text.size();) {
        std::size_t length = 1;
        // Sets `length` to the bytes read, by which the loop moves on. A broken sequence comes
        // back as U+FFFD and is written as that character.
        const char32_t c = decodeUtf8(text, i, length);
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\b':
                out += "\\b";
                break;
            case '\f':
                out += "\\f";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (c < 0x20 || c == 0x7F || c == 0x2028 || c == 0x2029) {
                    out += "\\u";
                    // Four hexadecimal digits, the highest first: for U+2028 the shifts 12, 8, 4
                    // and 0 give 2, 0, 2 and 8.
                    for (int shift = 12; shift >= 0; shift -= 4) {
                        out += hexDigit(c >> shift);
                    }
                } else {
                    appendUtf8(out, c);
                }
        }
        i += length;
    }
    out += '"';
    return out;
}

std::string manifestLine(const ManifestEntry& entry) {
    std::string out = "{";
    appendKey(out, "series_uid");
    out += jsonString(entry.seriesUid);
    appendKey(out, "study_uid");
    out += jsonString(entry.studyUid);
    appendKey(out, "series_number");
    out += entry.seriesNumber ? std::to_string(*entry.seriesNumber) : "null";
    appendKey(out, "modality");
    out += jsonString(entry.modality);
    appendKey(out, "description");
    out += jsonString(entry.description);
    appendKey(out, "slices");
    out += std::to_string(entry.slices);
    // Both keys are left out for a whole series rather than written empty, so a reader has to test
    // for their presence.
    if (!entry.orientation.empty()) {
        appendKey(out, "orientation");
        out += jsonString(entry.orientation);
        appendKey(out, "normal");
        // The first element brings the opening bracket with it. Rounding turns 0.70710678 into
        // 0.707107.
        for (std::size_t i = 0; i < entry.normal.size(); ++i) {
            // Six decimals: a unit vector's parts, without the traces of the arithmetic.
            out += (i == 0 ? "[" : ",") + pitchText(std::round(entry.normal[i] * 1e6) / 1e6);
        }
        out += ']';
    }
    appendKey(out, "sources");
    appendTexts(out, entry.sources);
    appendKey(out, "files");
    out += '[';
    for (std::size_t i = 0; i < entry.files.size(); ++i) {
        out += i == 0 ? "{\"path\":" : ",{\"path\":";
        out += jsonString(entry.files[i].path) +
               ",\"bytes\":" + std::to_string(entry.files[i].bytes) + "}";
    }
    out += ']';
    appendKey(out, "status");
    out += jsonString(statusName(entry.status));
    appendKey(out, "reason");
    out += jsonString(entry.reason);
    appendKey(out, "warnings");
    appendTexts(out, entry.warnings);
    out += "}\n";
    return out;
}

std::string manifestPath(const std::filesystem::path& relative) {
    // Asking for the native character type leaves the conversion to utf8Text. A plain
    // generic_string() would use the platform's narrow encoding, which on Windows need not be
    // UTF-8.
    return utf8Text(relative.generic_string<NativeText::value_type>());
}

std::string manifestFileName(std::optional<std::uint32_t> shard, std::uint32_t shardCount) {
    if (!shard) {
        return "pelorin-manifest.jsonl";
    }
    // Shard 2 of 8 gives "pelorin-manifest.2-of-8.jsonl". Both forms keep the start and end by
    // which isReservedToolName knows a manifest.
    return "pelorin-manifest." + std::to_string(*shard) + "-of-" + std::to_string(shardCount) +
           ".jsonl";
}

}  // namespace pelorin
