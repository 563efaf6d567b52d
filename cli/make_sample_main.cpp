// pelorin-make-sample: writes a synthetic CT-like series of DICOM files for demos, tests and
// benchmarks.
#include <array>
#include <cstdio>
#include <exception>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "cli/option_table.h"
#include "sample/sample_series.h"

namespace {

using pelorin::cli::OptionSpec;
using pelorin::cli::parseInteger;
using pelorin::cli::parseReal;
using pelorin::sample::SeriesOptions;

constexpr const char* kProgram = "pelorin-make-sample";

// Makes the parser of a whole-number option. The closure keeps a reference to `field`, which
// therefore has to outlive the option table. It returns an empty text when the value is accepted
// and otherwise what the option expects: for --rows, limited to 1 to 65535, the text 70000 leaves
// the field as it was and gives "expects a whole number from 1 to 65535".
template <class Field>
auto integerInto(Field& field, long long low, long long high) {
    return [&field, low, high](std::string_view text) -> std::string {
        long long value = 0;
        if (!parseInteger(text, low, high, value)) {
            return "expects a whole number from " + std::to_string(low) + " to " +
                   std::to_string(high);
        }
        // The cast relies on the caller's limits: low and high must both be values that Field can
        // hold, or an accepted number would change here.
        field = static_cast<Field>(value);
        return {};
    };
}

// Like integerInto, but without limits: whatever parseReal accepts goes into the field.
auto realInto(double& field) {
    return [&field](std::string_view text) -> std::string {
        return parseReal(text, field) ? std::string() : "expects a number";
    };
}

// "A,B" into two fields, or "A" into both.
std::string realPair(std::string_view text, double& first, double& second) {
    // Without a comma, find gives npos and substr(0, npos) is the whole text, so one call covers
    // both forms: "0.5" sets both fields to 0.5, "0.5,0.7" sets them to 0.5 and 0.7.
    const std::size_t comma = text.find(',');
    if (!parseReal(text.substr(0, comma), first)) {
        return "expects a number or two numbers separated by a comma";
    }
    if (comma == std::string_view::npos) {
        second = first;
        return {};
    }
    return parseReal(text.substr(comma + 1), second) ? std::string()
                                                     : "expects two numbers separated by a comma";
}

// "LOW,HIGH" whole numbers.
std::string integerPair(std::string_view text, long long& low, long long& high) {
    // Both numbers are held to 32 bits although the fields are wider, which lets instancePair
    // narrow them without loss. Which of the two is larger is not checked here. `low` may already
    // be set when `high` turns out to be bad.
    const std::size_t comma = text.find(',');
    if (comma == std::string_view::npos ||
        !parseInteger(text.substr(0, comma), INT32_MIN, INT32_MAX, low) ||
        !parseInteger(text.substr(comma + 1), INT32_MIN, INT32_MAX, high)) {
        return "expects two whole numbers separated by a comma";
    }
    return {};
}

// Adds to `gaps` rather than replacing it, so a repeated option extends the list. An empty text
// adds nothing and is no error. Numbers before a bad one stay in the list, but the error text
// reports the option as a whole.
std::string instanceList(std::string_view text, std::vector<std::int32_t>& gaps) {
    while (!text.empty()) {
        const std::size_t comma = text.find(',');
        long long value = 0;
        if (!parseInteger(text.substr(0, comma), INT32_MIN, INT32_MAX, value)) {
            return "expects instance numbers separated by commas";
        }
        gaps.push_back(static_cast<std::int32_t>(value));
        // Drops the number just read and its comma: "3,7" becomes "7" and then empty, which ends
        // the loop. A comma at the very end also leaves an empty text, so "3," is taken as "3".
        text = comma == std::string_view::npos ? std::string_view() : text.substr(comma + 1);
    }
    return {};
}

// "A,B,C,D,E,F": six numbers.
std::string realSix(std::string_view text, std::optional<std::array<double, 6>>& field) {
    // Filled apart from the field, which is assigned only when all six have been read; a bad text
    // never leaves half an orientation behind.
    std::array<double, 6> values{};
    for (std::size_t k = 0; k < values.size(); ++k) {
        const std::size_t comma = text.find(',');
        const bool isLast = k + 1 == values.size();
        // A comma has to follow each of the first five numbers and none may follow the sixth.
        // "1,0,0,0,1" fails at k = 4, where the comma is missing, and a seventh number fails at k
        // = 5, where one is left over.
        if ((comma == std::string_view::npos) != isLast ||
            !parseReal(text.substr(0, comma), values[k])) {
            return "expects six numbers separated by commas";
        }
        text = isLast ? std::string_view() : text.substr(comma + 1);
    }
    field = values;
    return {};
}

// Reads the pair with integerPair but gives a message of its own that speaks of instance numbers.
// Each call appends one pair, which is what lets --swap-instances be given more than once.
std::string instancePair(std::string_view text,
                         std::vector<std::pair<std::int32_t, std::int32_t>>& pairs) {
    long long first = 0;
    long long second = 0;
    if (!integerPair(text, first, second).empty()) {
        return "expects two instance numbers separated by a comma";
    }
    pairs.emplace_back(static_cast<std::int32_t>(first), static_cast<std::int32_t>(second));
    return {};
}

// What the command line sets. Options whose default depends on something else are kept beside
// `series` with a flag that they were given, and main carries them over after parsing; the others
// are written straight into `series`.
struct Command {
    SeriesOptions series;
    bool help = false;
    bool quiet = false;
    long long low = 0;
    long long high = 0;
    bool hasRange = false;
    bool hasBitsStored = false;
    double zStep = 0;
    bool hasZStep = false;
    std::uint32_t treeSeries = 0;  // 0: one series
    bool namesOneSeries = false;   // --series-uid or --series-number given
};

// Builds the table that both parses the options and describes them in the help. Its parsers write
// through references into `c`, so `c` must stay alive and in place as long as the table is used.
// Capturing `s` by reference is sound after the return, because it refers to c.series and not to a
// local object. A parser returns an empty text for success, also when its option takes no value.
std::vector<OptionSpec> optionTable(Command& c) {
    SeriesOptions& s = c.series;
    return {
        {"--slices", "N", "slice positions of the series, left-out ones included (default 20)",
         integerInto(s.positions, 1, 100000)},
        {"--rows", "R", "rows of every slice (default 64)", integerInto(s.rows, 1, 65535)},
        {"--columns", "C", "columns of every slice (default 64)", integerInto(s.columns, 1, 65535)},
        {"--bits-allocated", "B", "8, 16 or 32 bits per sample (default 16)",
         integerInto(s.bitsAllocated, 1, 64)},
        {"--bits-stored", "B", "bits of a sample that hold its value (default: bits allocated)",
         [&c](std::string_view text) {
             // Notes that the option was given, so that main does not replace its value with the
             // bits allocated. The number itself goes through a parser made on the spot.
             c.hasBitsStored = true;
             return integerInto(c.series.bitsStored, 1, 64)(text);
         }},
        {"--pixel-representation", "P", "1 signed samples (default), 0 unsigned",
         integerInto(s.pixelRepresentation, 0, 1)},
        {"--range", "LOW,HIGH",
         "smallest and largest sample value; the first sample of every slice is LOW and its\n"
         "middle one HIGH (default -1024,3071 signed, 0,4095 unsigned, within the bits stored)",
         [&c](std::string_view text) {
             // The pair waits in the command instead of going into the series, whose own range
             // stays in force unless this flag is set.
             c.hasRange = true;
             return integerPair(text, c.low, c.high);
         }},
        {"--samples-per-pixel", "N",
         "samples of each pixel (default 1); 3 writes RGB samples, pixel by pixel",
         integerInto(s.samplesPerPixel, 1, 4)},
        {"--planar-configuration", "P",
         "Planar Configuration written with more than one sample per pixel (default 0)",
         integerInto(s.planarConfiguration, 0, 1)},
        {"--windows", "N",
         "values of Window Center and Width, 0 to 3 (default 3; 0 leaves both out)",
         integerInto(s.windows, 0, 3)},
        {"--rescale-slope", "S", "Rescale Slope of every slice (default 1)",
         realInto(s.rescaleSlope)},
        {"--rescale-intercept", "B", "Rescale Intercept of every slice (default 0)",
         realInto(s.rescaleIntercept)},
        {"--implicit", "", "write the data set in implicit VR (default explicit VR)",
         [&s](std::string_view) {
             s.implicitVr = true;
             return std::string();
         }},
        {"--sequences", "",
         "add undefined-length sequences: a Referenced Image Sequence and an Icon Image\n"
         "Sequence holding rows, columns and pixel data of its own",
         [&s](std::string_view) {
             s.sequences = true;
             return std::string();
         }},
        {"--encapsulated", "",
         "store Pixel Data as undefined-length fragments, as compressed\n"
         "files do (the fragment holds the plain samples)",
         [&s](std::string_view) {
             s.encapsulated = true;
             return std::string();
         }},
        {"--gaps", "I,J,...",
         "leave out the slices of these Instance Numbers (their z positions\n"
         "stay empty, so the series has gaps)",
         [&s](std::string_view text) { return instanceList(text, s.gaps); }},
        {"--first-instance", "I", "Instance Number of the first position (default 1)",
         integerInto(s.firstInstance, -1000000000, 1000000000)},
        {"--thickness", "T", "Slice Thickness (default 1.25)", realInto(s.thickness)},
        {"--z-step", "D",
         "fall of the z position per Instance Number (default: the thickness;\n"
         "a negative step makes z rise)",
         [&c](std::string_view text) {
             // Zero is a number a user can type, so the flag, not the value, tells whether a step
             // was given.
             c.hasZStep = true;
             return parseReal(text, c.zStep) ? std::string() : std::string("expects a number");
         }},
        {"--first-z", "Z",
         "position along the slice normal (z for the default orientation) and Slice Location\n"
         "of the first position (default 0)",
         realInto(s.firstZ)},
        {"--orientation", "RX,RY,RZ,CX,CY,CZ",
         "Image Orientation (Patient): row and column direction cosines (default 1,0,0,0,1,0);\n"
         "the positions lie along the slice normal, their cross product",
         [&s](std::string_view text) { return realSix(text, s.orientation); }},
        {"--jitter", "E",
         "move every Image Position value and Slice Location by up to E either way, from the\n"
         "seed, as positions rounded to a few digits are (default 0)",
         realInto(s.positionJitter)},
        {"--no-slice-location", "", "write no Slice Location",
         [&s](std::string_view) {
             // This switch turns off something that is on by default, unlike --implicit or
             // --sequences.
             s.sliceLocation = false;
             return std::string();
         }},
        {"--tilt", "DEGREES",
         "a gantry tilt: shift position k along the column direction by k x z step x\n"
         "tan(DEGREES), so the positions lean from the slice normal (default 0)",
         realInto(s.tiltDegrees)},
        {"--swap-instances", "I,J",
         "exchange the positions of Instance Numbers I and J, so that the Instance Number order\n"
         "disagrees with the positions; may be given more than once",
         [&s](std::string_view text) { return instancePair(text, s.swappedInstances); }},
        {"--pixel-spacing", "P[,Q]", "Pixel Spacing between rows and between columns (default 0.5)",
         [&s](std::string_view text) {
             // The first number is the spacing between rows, the second between columns; a single
             // number serves for both.
             return realPair(text, s.pixelSpacing[0], s.pixelSpacing[1]);
         }},
        {"--seed", "S", "seed of the pixel pattern, the UIDs and the file names (default 1)",
         integerInto(s.seed, 0, INT64_MAX)},
        {"--ordered-names", "",
         "name the files IM00001.dcm, ... in Instance Number order instead\n"
         "of shuffled names",
         [&s](std::string_view) {
             s.shuffledNames = false;
             return std::string();
         }},
        {"--series-uid", "UID", "Series Instance UID (default: made from the seed)",
         [&c](std::string_view text) {
             // --series-uid and --series-number both raise this flag, which main checks against
             // --tree: one fixed UID or number cannot serve a whole tree of series.
             c.series.seriesUid = std::string(text);
             c.namesOneSeries = true;
             return std::string();
         }},
        {"--series-number", "N", "Series Number (default 1)",
         [&c](std::string_view text) {
             c.namesOneSeries = true;
             return integerInto(c.series.seriesNumber, INT32_MIN, INT32_MAX)(text);
         }},
        {"--series-description", "TEXT", "Series Description (default: none)",
         [&s](std::string_view text) {
             s.seriesDescription = std::string(text);
             return std::string();
         }},
        {"--tree", "SERIES",
         "write a tree of SERIES series instead of one: patient, study and series\n"
         "folders, some series split over two folders, some folders holding two\n"
         "series, and files that are no slices between them; every series is made\n"
         "of the options above, with UIDs, numbers and dates of its own",
         integerInto(c.treeSeries, 1, 100000)},
        {"--modality", "M", "Modality (default CT)",
         [&s](std::string_view text) {
             s.modality = std::string(text);
             return std::string();
         }},
        {"--quiet", "", "print nothing on success",
         [&c](std::string_view) {
             c.quiet = true;
             return std::string();
         }},
        {"--help", "", "show this help and exit",
         [&c](std::string_view) {
             c.help = true;
             return std::string();
         }},
    };
}

// Takes the table that parses the arguments, so the options listed are the ones accepted. The
// temporary string of describeOptions lives until printf returns, which is as long as its c_str is
// needed.
void printHelp(const std::vector<OptionSpec>& table) {
    std::printf(
        "Usage: %s [OPTIONS] OUTPUT_FOLDER\n"
        "Writes a synthetic CT-like series into OUTPUT_FOLDER (created when missing), one DICOM\n"
        "file per slice: 128-byte preamble, \"DICM\", a file meta group in explicit VR and the\n"
        "data set in explicit or implicit VR little-endian. Instance Numbers count up from the\n"
        "first; the position along the slice normal (z for the default orientation, in Image\n"
        "Position and Slice Location) falls by the z step per Instance Number.\n"
        "The pixel values follow a pattern from the seed, so equal options give equal bytes.\n\n"
        "Options:\n%s\n"
        "Exit status: 0 written, 1 a file could not be written, 2 usage error.\n",
        kProgram, pelorin::cli::describeOptions(table).c_str());
}

}  // namespace

// Parses the arguments, completes the settings that depend on others, checks them, and only then
// writes one series or a tree. The status is 0 when written or when help was shown, 1 when writing
// threw and 2 for a usage error.
int main(int argc, char** argv) {
    Command command;
    // `command` is declared before the table and outlives it, as the table's parsers refer to it.
    const auto table = optionTable(command);
    const auto parsed = pelorin::cli::parseArguments(table, argc, argv);
    // Help comes before the check of the operands, so --help needs no folder. It yields to a
    // parsing error: --help with --rows 0 reports the bad value and ends with status 2.
    if (command.help && parsed.error.empty()) {
        printHelp(table);
        return 0;
    }
    SeriesOptions& series = command.series;
    // Done after parsing, so the order of the options does not matter: --bits-allocated 8 alone
    // gives 8 bits stored, and --bits-stored 12 stands wherever it is placed.
    if (!command.hasBitsStored) {
        series.bitsStored = series.bitsAllocated;
    }
    // Without --range the series keeps its own low and high.
    if (command.hasRange) {
        series.low = command.low;
        series.high = command.high;
    }
    if (command.hasZStep) {
        series.zStep = command.zStep;
    }
    // The checks below run only while `error` is empty, so the first problem found is the one
    // reported, a parsing error before all others.
    std::string error = parsed.error;
    if (error.empty() && parsed.operands.size() != 1) {
        error = "expects one OUTPUT_FOLDER";
    }
    if (error.empty()) {
        // Has to follow the assignments above, so that the bits stored, the range and the z step
        // are checked with the values that will be written.
        error = pelorin::sample::validate(series);
    }
    // treeSeries is 0 unless --tree was given, as the option accepts no less than 1.
    if (error.empty() && command.treeSeries > 0 && command.namesOneSeries) {
        error = "--series-uid and --series-number name one series; --tree makes its own";
    }
    if (!error.empty()) {
        std::fprintf(stderr, "%s: %s\nTry '%s --help'.\n", kProgram, error.c_str(), kProgram);
        return 2;
    }
    try {
        if (command.treeSeries > 0) {
            const auto layout =
                pelorin::sample::writeTree(parsed.operands[0], command.treeSeries, series);
            // Adds up the slices of all series for the message: two series of 20 slices each are
            // told as "wrote 2 series (40 slices)".
            std::size_t slices = 0;
            for (const auto& written : layout) {
                slices += written.sliceFolders.size();
            }
            if (!command.quiet) {
                std::printf("wrote %zu series (%zu slices) to %s\n", layout.size(), slices,
                            parsed.operands[0].c_str());
            }
            return 0;
        }
        const auto paths = pelorin::sample::writeSeries(parsed.operands[0], series);
        if (!command.quiet) {
            std::printf("wrote %zu slices to %s\n", paths.size(), parsed.operands[0].c_str());
        }
        return 0;
    } catch (const std::exception& failure) {
        // Whatever the writers throw as a std::exception ends here with its own message. Files
        // written before the failure are not removed here.
        std::fprintf(stderr, "%s: %s\n", kProgram, failure.what());
        return 1;
    }
}
