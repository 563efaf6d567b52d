/*
 * Works out from a sample series' options what a conversion of it should write and warn about, so
 * that tests can compare that with the real result. expectedOrder sets the slice order,
 * expectedRuns cuts that order at its gaps, and expectedOutputs and volumeGapWarning build file
 * contents and message text from the two. Pixel bytes and positions come from the sample
 * generator. writtenOutputs reads the real files back under the same kind of keys, so the two maps
 * can be compared directly.
 */
#include "tests/support/sample_expectations.h"

#include <algorithm>
#include <array>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <filesystem>

#include "tests/support/dicom_builder.h"

namespace pelorin::test {

// Rows and columns differ, so that swapping them shows in the descriptor's "size 4 3".
sample::SeriesOptions smallSeries(std::uint64_t seed, std::uint32_t positions) {
    sample::SeriesOptions options;
    options.seed = seed;
    options.positions = positions;
    options.rows = 4;
    options.columns = 3;
    options.seriesDescription = "Series " + std::to_string(seed);
    return options;
}

namespace {

std::string percentG(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

std::string pixelsOf(const sample::SeriesOptions& options,
                     const std::vector<sample::SliceSpec>& slices) {
    std::string bytes;
    for (const auto& slice : slices) {
        bytes += sample::pixelBytes(options, slice);
    }
    return bytes;
}

// One slice's worth of the fill sample, low byte first. With 16 bits allocated, -1000 is 0xFC18
// and gives the bytes 18 FC for each pixel; the cast to unsigned keeps the two's complement bits
// for the shifts.
std::string fillBlock(const sample::SeriesOptions& options, std::int64_t fillSample) {
    const unsigned width = options.bitsAllocated / 8u;
    std::string sample;
    for (unsigned i = 0; i < width; ++i) {
        sample.push_back(
            static_cast<char>((static_cast<std::uint64_t>(fillSample) >> (8 * i)) & 0xFF));
    }
    std::string block;
    for (unsigned s = 0; s < std::uint32_t{options.rows} * options.columns; ++s) {
        block += sample;
    }
    return block;
}

std::string descriptorOf(const sample::SeriesOptions& options, const sample::SliceSpec& first,
                         const sample::SliceSpec& last, unsigned long long depth) {
    return expectedDescriptor(options.rows, options.columns, depth, options.pixelSpacing[0],
                              options.pixelSpacing[1], expectedPitch(options, first, last, depth));
}

// The position of a slice along the unit normal of the written orientation.
double positionOf(const sample::SeriesOptions& options, const sample::SliceSpec& slice) {
    const auto c = sample::orientationOf(options);
    // The cross product of the two direction triples: (1,0,0) and (0,1,0) give (0,0,1), so the
    // position is then the third coordinate. Dividing by the length below keeps distances true
    // where the written cosines are not exactly unit vectors.
    const std::array<double, 3> n = {c[1] * c[5] - c[2] * c[4], c[2] * c[3] - c[0] * c[5],
                                     c[0] * c[4] - c[1] * c[3]};
    const double size = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    const auto at = sample::writtenImagePosition(options, slice);
    return (at[0] * n[0] + at[1] * n[1] + at[2] * n[2]) / size;
}

}  // namespace

std::vector<sample::SliceSpec> expectedOrder(const sample::SeriesOptions& options,
                                             bool byPosition) {
    auto slices = sample::seriesSlices(options);
    if (byPosition && sample::zStepOf(options) != 0) {
        // The ends of the generated order choose the direction: ordinals 5, 3, 4, 1 sort downwards
        // to 5, 4, 3, 1. The sort is stable, so slices sharing an ordinal keep their generated
        // order.
        const bool isUp = slices.front().ordinal <= slices.back().ordinal;
        std::stable_sort(slices.begin(), slices.end(), [isUp](const auto& a, const auto& b) {
            return isUp ? a.ordinal < b.ordinal : a.ordinal > b.ordinal;
        });
    }
    return slices;
}

// Splits the order wherever at least one slice is absent, noting the number absent on the run
// before the gap. The series must have at least one slice, as its first and last are read
// unconditionally.
std::vector<ExpectedRun> expectedRuns(const sample::SeriesOptions& options, bool byPosition) {
    const auto slices = expectedOrder(options, byPosition);
    // Slots along the series' direction, from its first slice to its last.
    const double direction = slices.back().ordinal >= slices.front().ordinal ? 1.0 : -1.0;
    const double step = std::fabs(sample::zStepOf(options));
    // With fewer than three slices the spacing comes from the thickness instead of the step. For
    // thickness 5 and step 2.5 a spacing is two slots, so two slices four slots apart have one
    // absent between them; in a longer series the same four slots mean three absent.
    const double slotsPerSpacing = slices.size() >= 3 ? 1.0 : options.thickness / step;
    std::vector<ExpectedRun> runs(1);
    for (std::size_t i = 0; i < slices.size(); ++i) {
        // A step of zero leaves the slices in one run, and the quotient above is then never used.
        if (i > 0 && step != 0) {
            const double slots = direction * (static_cast<double>(slices[i].ordinal) -
                                              static_cast<double>(slices[i - 1].ordinal));
            const double spacings = std::round(slots / slotsPerSpacing);
            // Repeated positions give 0 and steps against the direction a negative count, so
            // neither opens a run.
            if (spacings >= 2) {
                runs.back().missing = static_cast<std::uint32_t>(spacings - 1);
                runs.push_back({});
            }
        }
        runs.back().slices.push_back(slices[i]);
    }
    return runs;
}

// Spreads the distance between the end slices over the spaces between blocks: ends 10 apart with 5
// blocks give 2.5. A single block has no such space and takes the thickness; the early return also
// keeps `blocks - 1` from wrapping at zero.
double expectedPitch(const sample::SeriesOptions& options, const sample::SliceSpec& first,
                     const sample::SliceSpec& last, std::uint64_t blocks) {
    if (blocks <= 1) {
        return options.thickness;
    }
    return std::fabs(positionOf(options, last) - positionOf(options, first)) /
           static_cast<double>(blocks - 1);
}

std::string expectedDescriptor(unsigned rows, unsigned columns, unsigned long long depth,
                               double rowPitch, double columnPitch, double slicePitch) {
    // percentG prints with the decimal mark of LC_NUMERIC, so the "C" locale is set while the text
    // is built. The old name is copied because a later setlocale call may overwrite the string it
    // returned.
    const std::string previous = std::setlocale(LC_NUMERIC, nullptr);
    std::setlocale(LC_NUMERIC, "C");
    std::string text = "VIF 1.0 VE12.8\r\nstart_pt -0.5 -0.5 -0.5\r\n";
    text += "size " + std::to_string(rows) + " " + std::to_string(columns) + " " +
            std::to_string(depth) + "\r\n";
    text += "pitch " + percentG(rowPitch) + " " + percentG(columnPitch) + " " +
            percentG(slicePitch) + "\r\n";
    text += "data_type 3\r\n";
    std::setlocale(LC_NUMERIC, previous.c_str());
    return text;
}

// Keys are only the endings of file names, as writtenOutputs leaves them after cutting the prefix.
// An unknown mode gives an empty map.
std::map<std::string, std::string> expectedOutputs(const sample::SeriesOptions& options, int mode,
                                                   std::int64_t fillSample, bool byPosition) {
    const auto slices = expectedOrder(options, byPosition);
    const auto runs = expectedRuns(options, byPosition);
    std::map<std::string, std::string> outputs;
    switch (mode) {
        case 0: {
            int number = 1;
            for (const auto& slice : slices) {
                char name[32];
                std::snprintf(name, sizeof name, "%04d.raw", number++);
                outputs[name] = sample::pixelBytes(options, slice);
            }
            break;
        }
        case 1:
            outputs[".vol"] = pixelsOf(options, slices);
            // The depth counts only the slices present, so gaps stretch the pitch: slices at 0, 1
            // and 4 give 4 / 2 = 2.
            outputs[".vif"] = descriptorOf(options, slices.front(), slices.back(), slices.size());
            break;
        case 2: {
            std::string volume;
            unsigned long long depth = 0;
            for (const auto& run : runs) {
                volume += pixelsOf(options, run.slices);
                for (std::uint32_t m = 0; m < run.missing; ++m) {
                    volume += fillBlock(options, fillSample);
                }
                // Filled blocks count towards the depth: slices at 0, 1 and 4 with two blocks
                // filled in make 5, and the pitch is 4 / 4 = 1.
                depth += run.slices.size() + run.missing;
            }
            outputs[".vol"] = volume;
            outputs[".vif"] = descriptorOf(options, slices.front(), slices.back(), depth);
            break;
        }
        case 3: {
            int k = 1;
            for (const auto& run : runs) {
                const std::string suffix = "_" + std::to_string(k++);
                outputs[suffix + ".vol"] = pixelsOf(options, run.slices);
                // Each run takes its pitch from its own ends, so a run of one slice gets the
                // thickness.
                outputs[suffix + ".vif"] =
                    descriptorOf(options, run.slices.front(), run.slices.back(), run.slices.size());
            }
            break;
        }
        default:
            break;
    }
    return outputs;
}

// Looks at the folder's top level only. A longer name that happens to start with `prefix` is taken
// too, and shows up as an extra key.
std::map<std::string, std::string> writtenOutputs(const std::filesystem::path& folder,
                                                  const std::string& prefix) {
    std::map<std::string, std::string> outputs;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (name.starts_with(prefix) && entry.is_regular_file()) {
            outputs[name.substr(prefix.size())] = readFile(entry.path());
        }
    }
    return outputs;
}

std::string volumeGapWarning(const sample::SeriesOptions& options,
                             const std::vector<std::string>& names) {
    const std::vector<ExpectedRun> runs = expectedRuns(options);
    const std::vector<sample::SliceSpec> order = expectedOrder(options);
    const auto nameOf = [&](const sample::SliceSpec& slice) {
        if (names.empty()) {
            return sample::fileName(options, slice);
        }
        const auto at = std::find_if(order.begin(), order.end(), [&](const sample::SliceSpec& s) {
            return s.ordinal == slice.ordinal;
        });
        // `names` runs parallel to the expected order; a list too short for the slice's place
        // makes at() throw. Slices sharing an ordinal all get the name of the first.
        return names.at(static_cast<std::size_t>(at - order.begin()));
    };
    std::size_t gaps = 0;
    std::uint64_t absent = 0;
    std::string files;
    // The last run has no successor to name, so the loop stops before it.
    for (std::size_t k = 0; k + 1 < runs.size(); ++k) {
        if (runs[k].missing != 0) {
            ++gaps;
            absent += runs[k].missing;
            if (gaps <= 3) {  // the first three are named
                files += (files.empty() ? "" : ", ") + nameOf(runs[k + 1].slices.front());
            }
        }
    }
    // Five gaps give three names and " and 2 more", while the counts in the message still cover
    // all five.
    if (gaps > 3) {
        files += " and " + std::to_string(gaps - 3) + " more";
    }
    if (gaps == 0) {
        return "";
    }
    const auto counted = [](std::uint64_t n, const char* one, const char* many) {
        return std::to_string(n) + " " + (n == 1 ? one : many);
    };
    // The verb follows the number of gaps, not of slices: "1 gap (2 absent slices) lies before: ".
    return counted(gaps, "gap", "gaps") + " (" + counted(absent, "absent slice", "absent slices") +
           (gaps == 1 ? ") lies before: " : ") lie before: ") + files +
           "; mode volume stacks the slices without room for them, so the headers place every "
           "slice after a gap too near; --mode filled fills the gaps and --mode runs writes one "
           "volume per run";
}

}  // namespace pelorin::test
