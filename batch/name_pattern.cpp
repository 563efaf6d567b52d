/*
 * Turns a name pattern and the facts of a series into an output name that POSIX and Windows file
 * systems can hold. parse cuts the pattern into text, fields and separators and refuses what is
 * wrong whatever the series; expand then fills in the fields of one series and mends what only
 * their values can bring about. The two share the byte limits in kFields: parse adds them up to
 * bound a name's length, and expand cuts each value to them.
 */
#include "batch/name_pattern.h"

#include <algorithm>
#include <array>

#include "dicom/text_decoding.h"
#include "dicom/value_padding.h"
#include "series/uid_hash.h"

namespace pelorin {

namespace {

// Ties the name written between braces to the member that holds its value and to the most bytes
// that the value may add to a name.
struct FieldRule {
    std::string_view name;
    std::string NameFields::*field;
    std::size_t maxBytes;  // a short attribute (a date, a code) needs no more
};

// The one list of fields: parsing, error texts and length limits all read it, and messages name
// the fields in this order. A member missing here cannot be used in a pattern.
constexpr std::array<FieldRule, 8> kFields = {{
    {"patient_id", &NameFields::patientId, kFieldBytes},
    {"study_date", &NameFields::studyDate, 16},
    {"study_uid", &NameFields::studyUid, kFieldBytes},
    {"series_number", &NameFields::seriesNumber, 16},
    {"series_uid", &NameFields::seriesUid, kFieldBytes},
    {"series_uid_hash", &NameFields::seriesUidHash, 16},
    {"modality", &NameFields::modality, 16},
    {"series_description", &NameFields::seriesDescription, kFieldBytes},
}};

constexpr std::string_view kWindowsReserved = "<>:\"|?*";
constexpr std::string_view kUnknown = "unknown";

// The match is exact, case included. The pointer leads into the constant table and so stays valid;
// null means that there is no such field.
const FieldRule* fieldNamed(std::string_view name) {
    const auto at = std::find_if(kFields.begin(), kFields.end(),
                                 [&](const FieldRule& rule) { return rule.name == name; });
    return at == kFields.end() ? nullptr : &*at;
}

// The way back from a member to its name, needed because a piece keeps only the member pointer
// while messages show the field as it was written.
std::string_view fieldNameOf(std::string NameFields::*field) {
    for (const FieldRule& rule : kFields) {
        if (rule.field == field) {
            return rule.name;
        }
    }
    return {};
}

std::size_t maxBytesOf(std::string NameFields::*field) {
    for (const FieldRule& rule : kFields) {
        if (rule.field == field) {
            return rule.maxBytes;
        }
    }
    return kFieldBytes;
}

std::string knownFields() {
    std::string list;
    for (const FieldRule& rule : kFields) {
        list += (list.empty() ? "{" : ", {") + std::string(rule.name) + "}";
    }
    return list;
}

// Takes code points: the ASCII controls, DEL and the second block of controls from U+0080 to
// U+009F.
bool isControl(char32_t c) {
    return c < 0x20 || c == 0x7F || (c >= 0x80 && c < 0xA0);
}

// The test for ASCII comes before the cast because narrowing keeps only the low byte: U+013A would
// become 0x3A, a colon, and a harmless letter would be refused.
bool isRefused(char32_t c) {
    return isControl(c) || c == '/' || c == '\\' ||
           (c < 0x80 && kWindowsReserved.find(static_cast<char>(c)) != std::string_view::npos);
}

void dropTrailingDotsAndSpaces(std::string& text) {
    while (!text.empty() && (text.back() == '.' || text.back() == ' ')) {
        text.pop_back();
    }
}

// `text` cut to at most `maxBytes` bytes, between two characters.
void cutTo(std::string& text, std::size_t maxBytes) {
    if (text.size() <= maxBytes) {
        return;
    }
    // Steps back while the first byte to be dropped continues a character. "aé" is the bytes 61 C3
    // A9; cut to 2, it would split the é, so `end` moves to 1 and "a" is left.
    std::size_t end = maxBytes;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) {
        --end;
    }
    text.resize(end);
}

// Changes ASCII letters only and ignores the locale, so the bytes of longer UTF-8 characters pass
// through untouched.
std::string upperAscii(std::string_view text) {
    std::string upper(text);
    for (char& c : upper) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
    }
    return upper;
}

std::string lowerAscii(std::string_view text) {
    std::string lower(text);
    for (char& c : lower) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return lower;
}

// Written in lower case because they are compared with text that lowerAscii has folded.
constexpr std::string_view kToolPrefix = ".pelorin-";
constexpr std::string_view kManifestStart = "pelorin-manifest";
constexpr std::string_view kManifestEnd = ".jsonl";

// Whether the text that begins a folder or file name of a pattern makes it one of the batch's
// own whatever the fields after it hold: it begins with ".pelorin-", or with as much of it as a
// field can complete ("." or ".pel" before a field), or it begins with "pelorin-manifest" and the
// name ends in a field or in text that ".jsonl" can end with.
bool makesToolName(std::string_view lead, bool hasFields, std::string_view tail) {
    const std::string first = lowerAscii(lead);
    // Without fields the lead is the entire name, so the exact rule applies.
    if (!hasFields) {
        return isReservedToolName(first);
    }
    // An empty lead is let through: every text starts with the empty one, and each name that
    // begins with a field would otherwise be refused. expand deals with values that do form such a
    // name.
    if (first.starts_with(kToolPrefix) || (!first.empty() && kToolPrefix.starts_with(first))) {
        return true;
    }
    const std::string last = lowerAscii(tail);
    // A name that ends in a field has an empty tail, which ".jsonl" ends with, so
    // "pelorin-manifest{modality}" is refused. So is a tail of "l", but not one of "-ct". A
    // shorter lead such as "pelorin-man" passes here and is left to expand.
    return first.starts_with(kManifestStart) &&
           (last.ends_with(kManifestEnd) || kManifestEnd.ends_with(last));
}

}  // namespace

bool isReservedToolName(std::string_view name) {
    const std::string lower = lowerAscii(name);
    return lower.starts_with(kToolPrefix) ||
           (lower.starts_with(kManifestStart) && lower.ends_with(kManifestEnd) &&
            lower.size() >= kManifestStart.size() + kManifestEnd.size());
}

NameFields nameFieldsOf(const SeriesFacts& facts, const std::string& seriesKey) {
    NameFields fields;
    const std::string& characters = facts.specificCharacterSet;
    fields.patientId = utf8FromDicomText(facts.patientId, characters);
    // Dropping the slashes makes "2024/01/31" into "20240131"; left in, each would become an
    // underscore in the name.
    for (const char c : facts.studyDate) {
        if (c != '/') {
            fields.studyDate += c;
        }
    }
    fields.studyUid = withoutPadding(facts.studyInstanceUid);
    // A series without a number leaves the field empty, which safeNameText later turns into
    // "unknown", so it is not mistaken for series 0.
    if (facts.isPresent(presence::kSeriesNumber)) {
        fields.seriesNumber = std::to_string(facts.seriesNumber);
    }
    fields.seriesUid = withoutPadding(facts.seriesInstanceUid);
    // Hashes the series' key rather than the UID text beside it, so the hash follows whatever
    // tells series apart in the catalogue.
    fields.seriesUidHash = uidHashText(seriesKey);
    fields.modality = utf8FromDicomText(facts.modality, "");
    fields.seriesDescription = utf8FromDicomText(facts.seriesDescription, characters);
    return fields;
}

std::string safeNameText(std::string_view text, std::size_t maxBytes) {
    std::string safe;
    safe.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        std::size_t length = 1;
        const char32_t c = decodeUtf8(text, i, length);
        // A leading dot would hide the name on POSIX systems.
        appendUtf8(safe, isRefused(c) || (safe.empty() && c == '.') ? U'_' : c);
        i += length;
    }
    const std::size_t first = safe.find_first_not_of(' ');
    safe.erase(0, first == std::string::npos ? safe.size() : first);
    // Trimmed before the cut, so that trailing dots and spaces do not count towards the limit, and
    // again after it, since the cut can bare new ones: "ab. cd" cut to 4 bytes is "ab. ", which
    // ends as "ab".
    dropTrailingDotsAndSpaces(safe);
    cutTo(safe, maxBytes);
    dropTrailingDotsAndSpaces(safe);
    // A value with nothing left still yields a word, so the name keeps a part for that field. The
    // word obeys the limit too.
    return safe.empty() ? std::string(kUnknown.substr(0, maxBytes)) : safe;
}

bool isReservedDeviceName(std::string_view name) {
    // Windows looks at what comes before the first dot, so "nul.txt" counts as NUL. Without a dot,
    // the whole name is taken.
    std::string base = upperAscii(name.substr(0, name.find('.')));
    // Spaces before the dot do not count either: "con .txt" is CON.
    while (!base.empty() && base.back() == ' ') {
        base.pop_back();
    }
    if (base == "CON" || base == "PRN" || base == "AUX" || base == "NUL" || base == "CONIN$" ||
        base == "CONOUT$") {
        return true;
    }
    if (!base.starts_with("COM") && !base.starts_with("LPT")) {
        return false;
    }
    // Exactly one digit must follow: "COM1" is a device, while "COM" and "COM10" are not. A
    // superscript is a single character but two bytes in UTF-8, hence the comparisons with whole
    // strings.
    const std::string_view digit = std::string_view(base).substr(3);
    // Windows takes the superscripts one, two and three (U+00B9, U+00B2, U+00B3) for digits.
    return (digit.size() == 1 && digit[0] >= '0' && digit[0] <= '9') || digit == "\xC2\xB9" ||
           digit == "\xC2\xB2" || digit == "\xC2\xB3";
}

std::optional<NamePattern> NamePattern::parse(std::string_view pattern, std::string& error) {
    NamePattern parsed;
    error = readPieces(pattern, parsed.pieces_);
    // Each folder or file name of the pattern, between separators.
    for (std::size_t from = 0; error.empty() && from <= parsed.pieces_.size();) {
        // The outer loop also runs with `from` at the end of the pieces, so an empty pattern and
        // one that ends in "/" each give a part with `to` equal to `from`, which componentProblem
        // refuses.
        std::size_t to = from;
        while (to < parsed.pieces_.size() && parsed.pieces_[to].kind != Piece::kSeparator) {
            ++to;
        }
        error = componentProblem(pattern, parsed.pieces_, from, to);
        // Steps over the separator. An error found above ends the loop, so the first faulty part
        // is the one reported.
        from = to + 1;
    }
    if (!error.empty()) {
        return std::nullopt;
    }
    return parsed;
}

std::string NamePattern::readPieces(std::string_view pattern, std::vector<Piece>& pieces) {
    // Joins neighbouring characters into one text piece, also across a doubled brace: "a{{b"
    // becomes the single piece "a{b". componentProblem depends on this when it takes one piece for
    // the whole of a plain name, and on text pieces never being empty.
    const auto addText = [&](std::string_view text) {
        if (pieces.empty() || pieces.back().kind != Piece::kText) {
            pieces.push_back({Piece::kText, {}, nullptr});
        }
        pieces.back().text += text;
    };
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        const char c = pattern[i];
        const bool isDoubled = i + 1 < pattern.size() && pattern[i + 1] == c;
        // Comes before the test for a field, so "{{modality}}" is the plain text "{modality}". The
        // i++ skips the second brace of the pair.
        if ((c == '{' || c == '}') && isDoubled) {
            addText(pattern.substr(i++, 1));
        } else if (c == '{') {
            const std::size_t close = pattern.find('}', i);
            if (close == std::string_view::npos) {
                return "a \"{\" without its \"}\" in the name pattern";
            }
            const FieldRule* rule = fieldNamed(pattern.substr(i + 1, close - i - 1));
            if (rule == nullptr) {
                return "unknown field " + std::string(pattern.substr(i, close - i + 1)) +
                       " in the name pattern (known: " + knownFields() + ")";
            }
            pieces.push_back({Piece::kField, {}, rule->field});
            // Leaves `i` on the closing brace; the loop's own step moves past it.
            i = close;
        } else if (c == '}') {
            return "a \"}\" without its \"{\" in the name pattern";
        } else if (c == '/') {
            pieces.push_back({Piece::kSeparator, {}, nullptr});
        } else if (c == '\\') {
            return "\"\\\" in the name pattern: folders are separated by \"/\"";
        } else if (isControl(static_cast<unsigned char>(c)) ||
                   kWindowsReserved.find(c) != std::string_view::npos) {
            return "the name pattern holds a character that file names may not hold: " +
                   (isControl(static_cast<unsigned char>(c)) ? std::string("a control character")
                                                             : "\"" + std::string(1, c) + "\"");
        } else {
            addText(pattern.substr(i, 1));
        }
    }
    return {};
}

std::string NamePattern::componentProblem(std::string_view pattern,
                                          const std::vector<Piece>& pieces, std::size_t from,
                                          std::size_t to) {
    // The name as written, fields in braces.
    const auto componentText = [&] {
        std::string text;
        for (std::size_t p = from; p < to; ++p) {
            text += pieces[p].kind == Piece::kText
                        ? pieces[p].text
                        : "{" + std::string(fieldNameOf(pieces[p].field)) + "}";
        }
        return text;
    };
    if (to == from) {
        return pattern.empty() ? "the name pattern is empty"
                               : "the name pattern has an empty folder or file name (\"/\" "
                                 "at its start or end, or \"//\")";
    }
    // The most bytes this part can grow to, with every field at its limit:
    // "{study_date}_{modality}" counts 16 + 1 + 16 = 33.
    std::size_t longest = 0;
    for (std::size_t p = from; p < to; ++p) {
        longest +=
            pieces[p].kind == Piece::kText ? pieces[p].text.size() : maxBytesOf(pieces[p].field);
    }
    // Text pieces are joined while reading, so a part without fields is exactly one piece.
    const bool isText = to == from + 1 && pieces[from].kind == Piece::kText;
    // Left empty when the part begins with a field, since nothing is known yet of how the name
    // will start; the same goes for the tail.
    const std::string_view lead = pieces[from].kind == Piece::kText
                                      ? std::string_view(pieces[from].text)
                                      : std::string_view();
    const std::string_view tail = pieces[to - 1].kind == Piece::kText
                                      ? std::string_view(pieces[to - 1].text)
                                      : std::string_view();
    if (isText && (pieces[from].text == "." || pieces[from].text == "..")) {
        return "the name pattern has a folder named \".\" or \"..\"";
    }
    // Only the pattern's own text is tested here. A field at either end has its outer spaces, and
    // its trailing dots, removed by safeNameText.
    if ((pieces[from].kind == Piece::kText && pieces[from].text.front() == ' ') ||
        (pieces[to - 1].kind == Piece::kText &&
         (pieces[to - 1].text.back() == ' ' || pieces[to - 1].text.back() == '.'))) {
        return "a folder or file name of the name pattern begins with a space or ends with a "
               "space or a dot, which Windows drops";
    }
    // Only a part without fields can be judged now; "COM{series_number}" depends on the series and
    // is checked in expand.
    if (isText && isReservedDeviceName(pieces[from].text)) {
        return "the name pattern has a folder or file name that Windows keeps for a device: " +
               pieces[from].text;
    }
    if (makesToolName(lead, !isText, isText ? lead : tail)) {
        return "the name pattern has a folder or file name that the batch keeps for its own "
               "files (beginning with \".pelorin-\", or \"pelorin-manifest*.jsonl\"): " +
               componentText();
    }
    // Refusing a length equal to kNameBytes leaves one byte free, which the underscore that expand
    // may put in front can use.
    if (longest >= kNameBytes) {
        return "a folder or file name of the name pattern can grow to " +
               std::to_string(kNameBytes) + " bytes or more";
    }
    return {};
}

std::string NamePattern::expand(const NameFields& fields) const {
    std::string name;
    std::string part;
    // Checks a finished part as a whole, because text and value can form a reserved name only
    // together: "COM{series_number}" gives "COM1" for series 1 and is written as "_COM1". The
    // underscore makes it neither a device nor one of the batch's own names.
    const auto endPart = [&] {
        if (isReservedDeviceName(part) || isReservedToolName(part)) {
            part.insert(0, "_");
        }
        name += part;
        part.clear();
    };
    for (const Piece& piece : pieces_) {
        if (piece.kind == Piece::kText) {
            part += piece.text;
        } else if (piece.kind == Piece::kField) {
            // Slashes within a value are replaced there, so a value cannot add a folder: the
            // separators in the name are those of the pattern.
            part += safeNameText(fields.*piece.field, maxBytesOf(piece.field));
        } else {
            endPart();
            name += '/';
        }
    }
    // No separator follows the last part, so it has to be ended here, or it would be lost.
    endPart();
    return name;
}

std::filesystem::path namePath(const std::string& name) {
    // A path built from char8_t text is read as UTF-8 on every platform, whereas one built from
    // plain char would be read in the narrow encoding on Windows.
    return std::filesystem::path(std::u8string(name.begin(), name.end()));
}

// Names that differ only in the case of ASCII letters share a key: "CT/Head" and "ct/head" both
// give "ct/head". Other characters are compared as they are. The key serves for comparison, not as
// a path to write to.
std::string nameCollisionKey(std::string_view name) {
    std::string key(name);
    for (char& c : key) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return key;
}

}  // namespace pelorin
