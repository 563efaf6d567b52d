#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "series/slice_record.h"

namespace pelorin {

// The fields that a name pattern may use, as UTF-8 text, before they are made safe.
struct NameFields {
    std::string patientId;
    std::string studyDate;  // YYYYMMDD
    std::string studyUid;
    std::string seriesNumber;
    std::string seriesUid;
    std::string seriesUidHash;  // uidHashText of the series' key
    std::string modality;
    std::string seriesDescription;
};

// The fields of a series: texts without their padding, the description decoded from its
// character set, the hash of `seriesKey` (seriesKeyOf), so that a series without a UID still
// gets a name of its own.
NameFields nameFieldsOf(const SeriesFacts& facts, const std::string& seriesKey);

// Names every series apart without knowing the others, as separate processes must.
inline constexpr std::string_view kDefaultNamePattern =
    "{study_date}_{series_number}_{modality}_{series_uid_hash}";

// The most bytes (UTF-8) of one field's text in a name, and of one folder or file name made
// from a pattern (the "_" before a device name included): a file system's limit of 255, less
// room for the longest suffix the writers append ("_4294967295.vif").
inline constexpr std::size_t kFieldBytes = 64;
inline constexpr std::size_t kNameBytes = 240;

// A pattern such as "{patient_id}/{study_date}_{series_number}": text and fields in braces,
// "/" between folders, "{{" and "}}" for braces themselves.
class NamePattern {
  public:
    // The pattern, or empty with `error` saying what is wrong with it.
    static std::optional<NamePattern> parse(std::string_view pattern, std::string& error);

    // The output base of a series below the output folder, UTF-8 with "/" between folders: each
    // field made safe (safeNameText), an empty one "unknown", and a folder or file name that
    // Windows reserves for a device, or that is one of the batch's own (isReservedToolName),
    // given a leading "_".
    std::string expand(const NameFields& fields) const;

  private:
    struct Piece {
        enum Kind { kText, kField, kSeparator } kind;
        std::string text;                          // kText
        std::string NameFields::*field = nullptr;  // kField
    };
    // The pattern's pieces, or what is wrong with its characters and braces.
    static std::string readPieces(std::string_view pattern, std::vector<Piece>& pieces);
    // What is wrong with the folder or file name of pieces [from, to): empty, "." or "..", a
    // space or dot where Windows drops them, a device name, one of the batch's own names
    // (makesToolName), or no room for its longest expansion; nothing when it is right.
    static std::string componentProblem(std::string_view pattern, const std::vector<Piece>& pieces,
                                        std::size_t from, std::size_t to);

    std::vector<Piece> pieces_;
};

// `text` as a part of a name that every file system takes: "_" for each separator ("/", "\"),
// control character and character that Windows reserves (< > : " | ? *), no spaces at the ends
// and no dots at the end, at most `maxBytes` bytes of UTF-8 cut between characters, and
// "unknown" for what is left empty. Bytes that are no UTF-8 count as U+FFFD.
std::string safeNameText(std::string_view text, std::size_t maxBytes = kFieldBytes);

// Whether a folder or file name is one that Windows keeps for a device (CON, PRN, AUX, NUL,
// COM0 to COM9, LPT0 to LPT9, with superscript digits too, CONIN$, CONOUT$), in any case and
// with any extension ("nul.vol", "Com1 .txt").
bool isReservedDeviceName(std::string_view name);

// Whether a folder or file name is one of the batch's own below its output folder, in any case:
// one beginning with ".pelorin-" (its working folders), or "pelorin-manifest*.jsonl" (its
// manifests). No name a pattern makes is one.
bool isReservedToolName(std::string_view name);

// An expanded name as a path of this platform (UTF-16 on Windows).
std::filesystem::path namePath(const std::string& name);

// Two names that are equal here, or on a file system that ignores the case of ASCII letters
// (Windows, macOS), name one file: their keys are equal.
std::string nameCollisionKey(std::string_view name);

}  // namespace pelorin
