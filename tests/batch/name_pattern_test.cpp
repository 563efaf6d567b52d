// Output names of a batch: fields made safe for every file system, subfolders from "/", the
// default naming a series apart from all others.
#include <gtest/gtest.h>

#include <string>

#include "batch/name_pattern.h"
#include "series/uid_hash.h"

namespace pelorin::cli {
namespace {

// Takes a name from the fields of a series to a path in the output folder, one stage at a time.
// Text cleaning and the device-name check are tested alone first, then seen through NamePattern,
// which parses a pattern once and expands it for given fields. Most tests run a table of rows
// through one loop. The fields built here are the shared starting point for the expansion rows,
// each of which may change what it needs. The last tests cover the two ends: reading the fields
// from the facts of a series, and turning a finished name into a path and a collision key.
NameFields someFields() {
    NameFields fields;
    fields.patientId = "P-0042";
    fields.studyDate = "20240102";
    fields.studyUid = "1.2.3";
    fields.seriesNumber = "7";
    fields.seriesUid = "1.2.3.4";
    fields.seriesUidHash = "0123456789ab";
    fields.modality = "CT";
    fields.seriesDescription = "Thorax 1.0 B31f";
    return fields;
}

// Replacement goes by character, not by byte: the two bytes of U+0085 give one underscore, and the
// cut-off sequence e8 83 gives one U+FFFD. Spaces and dots at the end are trimmed together, so
// "dots. . ." becomes "dots". Text of dots alone becomes "_", while empty or blank text becomes
// "unknown", so a field never expands to nothing.
TEST(SafeNameText, KeepsTextThatEveryFileSystemTakes) {
    struct Case {
        std::string text;
        std::string safe;
        // A limit in UTF-8 bytes, not characters. "ab" and two three-byte characters take 8 bytes;
        // with a limit of 7 the second character does not fit whole, so 5 bytes remain. Trimming
        // must also follow the cut: "abcd.fghij" cut at 5 is "abcd.", which then loses its dot.
        std::size_t maxBytes = kFieldBytes;
    };
    const Case cases[] = {
        {"Thorax 1.0 B31f", "Thorax 1.0 B31f"},
        {"a/b\\c", "a_b_c"},
        {"<>:\"|?*", "_______"},
        {"tab\there\nbell\x07 del\x7f", "tab_here_bell_ del_"},
        {"c1 \xc2\x85 control", "c1 _ control"},  // U+0085, a C1 control
        {"  spaced  ", "spaced"},
        {"dots...", "dots"},
        {"dots. . .", "dots"},
        {".hidden", "_hidden"},
        {".", "_"},
        {"..", "_"},
        {"", "unknown"},
        {"   ", "unknown"},
        {"\xe8\x83\xb8\xe9\x83\xa8 CT", "\xe8\x83\xb8\xe9\x83\xa8 CT"},
        {"broken \xe8\x83 utf", "broken \xef\xbf\xbd utf"},
        {"abcdefghij", "abcde", 5},
        {"abcd.fghij", "abcd", 5},                            // no dot left at the end of a cut
        {"ab\xe8\x83\xb8\xe9\x83\xa8", "ab\xe8\x83\xb8", 7},  // cut between characters
        {"\xe8\x83\xb8\xe9\x83\xa8", "\xe8\x83\xb8", 5},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(safeNameText(c.text, c.maxBytes), c.safe) << testing::PrintToString(c.text);
    }
}

TEST(ReservedDeviceName, IsKnownInAnyCaseWithAnyExtension) {
    // Only the part before the first dot counts, without the spaces at its end, so "nul.tar.gz"
    // and "CON .txt" are both reserved. The superscript digits U+00B9 and U+00B3 count as port
    // digits.
    for (const char* name : {"CON", "con", "Prn", "AUX", "nul", "NUL.vol", "nul.tar.gz", "COM1",
                             "com9", "COM0", "LPT1", "lpt9.txt", "COM\xc2\xb9", "LPT\xc2\xb3",
                             "CONIN$", "conout$.x", "CON .txt", "NUL "}) {
        EXPECT_TRUE(isReservedDeviceName(name)) << name;
    }
    // Near misses: the whole stem must match, so COM10 with its two digits is free. "_CON" has to
    // be free because expansion puts an underscore before a reserved name to get out of its way.
    for (const char* name : {"CONSOLE", "CO", "NULL", "COM10", "LPT", "COMA", "xCON", "_CON",
                             "COM\xc2\xb4", "AUXILIARY.vol", "unknown"}) {
        EXPECT_FALSE(isReservedDeviceName(name)) << name;
    }
}

// Fields are made safe before they are joined, so a "/" inside a value becomes "_" and adds no
// folder. The reserved names are looked for after joining, in each folder or file name: "C" and
// "ON" make "CON", which becomes "_CON", while a patient "CON" followed by "_CT" needs no mark.
TEST(NamePattern, ExpandsFieldsIntoFoldersAndNames) {
    struct Case {
        const char* pattern;
        std::string expected;
        // Null leaves the fields as they are. The lambdas in the rows capture nothing, which is
        // what lets them convert to a plain function pointer.
        void (*change)(NameFields&) = nullptr;
    };
    // Doubled braces stand for literal ones: in "{{{series_number}}}" the outer pairs give "{" and
    // "}" around the field, hence "{7}".
    const Case cases[] = {
        {kDefaultNamePattern.data(), "20240102_7_CT_0123456789ab"},
        {"{patient_id}/{study_date}_{series_number}", "P-0042/20240102_7"},
        {"{study_uid}/{series_uid}/{series_description}", "1.2.3/1.2.3.4/Thorax 1.0 B31f"},
        {"scan {{{series_number}}}", "scan {7}"},
        {"{modality}", "unknown", [](NameFields& f) { f.modality.clear(); }},
        {"{series_description}/x", "a_b/x", [](NameFields& f) { f.seriesDescription = "a/b"; }},
        // Device names, whether a field or the joining of text and fields makes them.
        {"{modality}.vol", "_CON.vol", [](NameFields& f) { f.modality = "CON"; }},
        {"C{modality}/{patient_id}", "_CON/_nul",
         [](NameFields& f) {
             f.modality = "ON";
             f.patientId = "nul";
         }},
        {"{patient_id}_{modality}", "CON_CT", [](NameFields& f) { f.patientId = "CON"; }},
        // The batch's own names, whether a field or the joining of text and fields makes them.
        {"{patient_id}/{series_uid_hash}", "_pelorin-manifest.jsonl/0123456789ab",
         [](NameFields& f) { f.patientId = "pelorin-manifest.jsonl"; }},
        {"{patient_id}/x", "_Pelorin-Manifest.7-of-9.JSONL/x",
         [](NameFields& f) { f.patientId = "Pelorin-Manifest.7-of-9.JSONL"; }},
        {"{patient_id}/x", "_pelorin-names/x",
         [](NameFields& f) { f.patientId = ".pelorin-names"; }},
        {"pelorin-{modality}", "_pelorin-manifest.jsonl",
         [](NameFields& f) { f.modality = "manifest.jsonl"; }},
        {"{patient_id}", "pelorin-manifest",
         [](NameFields& f) { f.patientId = "pelorin-manifest"; }},
        {"{patient_id}", "pelorin-partial", [](NameFields& f) { f.patientId = "pelorin-partial"; }},
        // Each field within its bytes: a long description cannot push the hash out of a name.
        {"{series_description}_{series_uid_hash}", std::string(kFieldBytes, 'd') + "_0123456789ab",
         [](NameFields& f) { f.seriesDescription = std::string(500, 'd'); }},
        {"{modality}", std::string(16, 'M'),
         [](NameFields& f) { f.modality = std::string(40, 'M'); }},
    };
    for (const Case& c : cases) {
        // Built anew for each row, so that one row's change does not reach the next.
        NameFields fields = someFields();
        if (c.change != nullptr) {
            c.change(fields);
        }
        std::string error;
        const auto pattern = NamePattern::parse(c.pattern, error);
        // Must stop the test here, as the next line dereferences the pattern.
        ASSERT_TRUE(pattern.has_value()) << c.pattern << ": " << error;
        EXPECT_EQ(pattern->expand(fields), c.expected) << c.pattern;
    }
}

// A pattern is judged before any series is known, so by what its fields could become.
// ".pel{modality}/x" is refused because a modality "orin-a" would make ".pelorin-a", and the
// length limit likewise counts how far the fields can grow.
TEST(NamePattern, RefusesPatternsThatNameNoSafeFile) {
    struct Case {
        const char* pattern;
        // Searched for within the message, so a row may give only its telling part. The {series}
        // row spells out the list of known fields and has to change when a field is added.
        const char* error;
    };
    const Case cases[] = {
        {"", "the name pattern is empty"},
        {"{series_uid", "a \"{\" without its \"}\" in the name pattern"},
        {"uid}", "a \"}\" without its \"{\" in the name pattern"},
        {"{series}",
         "unknown field {series} in the name pattern (known: {patient_id}, "
         "{study_date}, {study_uid}, {series_number}, {series_uid}, "
         "{series_uid_hash}, {modality}, {series_description})"},
        {"{}", "unknown field {} in the name pattern"},
        {"/abs/{series_uid}", "an empty folder or file name"},
        {"a//{series_uid}", "an empty folder or file name"},
        {"{series_uid}/", "an empty folder or file name"},
        {"a\\{series_uid}", "\"\\\" in the name pattern: folders are separated by \"/\""},
        {"../{series_uid}", "a folder named \".\" or \"..\""},
        {"./{series_uid}", "a folder named \".\" or \"..\""},
        {"a:{series_uid}", "a character that file names may not hold: \":\""},
        {"a?{series_uid}", "a character that file names may not hold: \"?\""},
        {"a\t{series_uid}", "a character that file names may not hold: a control character"},
        {"out./{series_uid}", "ends with a space or a dot"},
        {"{series_uid} ", "ends with a space or a dot"},
        {" {series_uid}", "begins with a space"},
        {"{series_uid}.", "ends with a space or a dot"},
        {"nul/{series_uid}", "a folder or file name that Windows keeps for a device: nul"},
        {"{series_description}{series_description}{series_description}{series_description}",
         "can grow to 240 bytes or more"},
        // The batch's own names, in any folder or file name of the pattern and in any case.
        {".pelorin-partial/ahead/{series_uid_hash}",
         "a folder or file name that the batch keeps for its own files (beginning with "
         "\".pelorin-\", or \"pelorin-manifest*.jsonl\"): .pelorin-partial"},
        {"a/.Pelorin-Names", "keeps for its own files (beginning with"},
        {".pelorin-{series_uid_hash}", "keeps for its own files"},
        {".pel{modality}/x", "keeps for its own files"},
        {".{modality}", "keeps for its own files"},
        {"pelorin-manifest.jsonl/{series_uid_hash}", "keeps for its own files"},
        {"{patient_id}/PELORIN-MANIFEST.1-of-2.jsonl", "keeps for its own files"},
        {"pelorin-manifest{series_number}.jsonl",
         "keeps for its own files (beginning with \".pelorin-\", or "
         "\"pelorin-manifest*.jsonl\"): pelorin-manifest{series_number}.jsonl"},
        {"pelorin-manifest_{modality}", "keeps for its own files"},
        {"pelorin-manifest{modality}nl", "keeps for its own files"},
    };
    for (const Case& c : cases) {
        // Empty for each row, so a message left by an earlier row cannot satisfy the search below.
        std::string error;
        EXPECT_FALSE(NamePattern::parse(c.pattern, error).has_value()) << c.pattern;
        EXPECT_NE(error.find(c.error), std::string::npos) << c.pattern << ": " << error;
    }
}

TEST(NamePattern, TakesNamesThatOnlyLookLikeTheBatchsOwn) {
    // Each has fixed text that rules out a clash, or leaves it to expansion.
    // "pelorin-manifest{modality}.js" can never end in ".jsonl", and "{patient_id}.pelorin-x"
    // cannot begin with its dot because an empty field becomes "unknown". "pelorin-{modality}" is
    // accepted although a modality could complete a kept name; expansion then adds the underscore.
    for (const char* pattern :
         {"pelorin-manifest", "pelorin-manifest.json", "x.pelorin-names",
          "pelorin-partial/{modality}", "pelorin-manifest{modality}.txt",
          "pelorin-manifest{modality}.js", "{patient_id}.pelorin-x", "p{series_description}",
          "pelorin-{modality}", "_pelorin-manifest.jsonl", "jsonl/{series_uid_hash}.jsonl"}) {
        std::string error;
        EXPECT_TRUE(NamePattern::parse(pattern, error).has_value()) << pattern << ": " << error;
    }
}

TEST(NameFields, AreTheSeriesTextsWithoutPaddingAndDecoded) {
    SeriesFacts facts;
    // Byte fc is "ü" in ISO_IR 100, the character set given below, and becomes c3 bc in UTF-8. The
    // space at the end is padding.
    facts.patientId = "M\xfcller ";
    // The separators are dropped rather than replaced by underscores.
    facts.studyDate = "2024/01/02";
    // The explicit length keeps the NUL that pads the UID to an even length; built from the
    // literal alone, the string would end before it.
    facts.studyInstanceUid = std::string("1.2.3\0", 6);
    facts.seriesInstanceUid = std::string("1.2.3.4\0", 8);
    facts.modality = "MR";
    facts.seriesDescription = "T1 \xe9quilibre ";
    facts.specificCharacterSet = "ISO_IR 100";
    facts.seriesNumber = 12;
    const NameFields without = nameFieldsOf(facts, "1.2.3.4");
    EXPECT_EQ(without.seriesNumber, "");  // the number is absent, whatever the field holds
    facts.presentFlags = std::uint64_t{1} << presence::kSeriesNumber;
    const NameFields fields = nameFieldsOf(facts, "1.2.3.4");
    EXPECT_EQ(fields.patientId, "M\xc3\xbcller");
    EXPECT_EQ(fields.studyDate, "20240102");
    EXPECT_EQ(fields.studyUid, "1.2.3");
    EXPECT_EQ(fields.seriesNumber, "12");
    EXPECT_EQ(fields.seriesUid, "1.2.3.4");
    // Compared with the hash function itself, so this checks which text is hashed, the UID without
    // its padding, and not the hash value.
    EXPECT_EQ(fields.seriesUidHash, uidHashText("1.2.3.4"));
    EXPECT_EQ(fields.modality, "MR");
    EXPECT_EQ(fields.seriesDescription, "T1 \xc3\xa9quilibre");
}

TEST(NamePath, IsTheNameOnThisPlatformAndCollidesWhereCaseIsIgnored) {
    // The name is UTF-8 on every platform. The expected path comes from a u8 literal, so neither
    // side may depend on the native narrow encoding.
    EXPECT_EQ(namePath("P-1/\xe8\x83\xb8 CT"),
              std::filesystem::path("P-1") / std::filesystem::path(u8"\u80f8 CT"));
    // Keys are compared only with each other, which leaves their form open. Case is ignored in the
    // folder as well as in the file name.
    EXPECT_EQ(nameCollisionKey("P-1/Thorax_CT"), nameCollisionKey("p-1/THORAX_ct"));
    EXPECT_NE(nameCollisionKey("P-1/Thorax_CT"), nameCollisionKey("P-1/Thorax_MR"));
}

}  // namespace
}  // namespace pelorin::cli
