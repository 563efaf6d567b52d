#include "tests/support/sample_expectations.h"

#include <clocale>
#include <cmath>
#include <cstdio>
#include <filesystem>

#include "tests/support/dicom_builder.h"

namespace pelorin::test {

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
    // Slice Location is z in a sample series.
    return expectedDescriptor(options.rows, options.columns, depth, options.pixelSpacing[0],
                              options.pixelSpacing[1],
                              std::fabs(first.z - last.z) / static_cast<double>(depth));
}

}  // namespace

std::vector<ExpectedRun> expectedRuns(const sample::SeriesOptions& options) {
    std::vector<ExpectedRun> runs;
    for (const auto& slice : sample::seriesSlices(options)) {
        if (!runs.empty()) {
            const auto& previous = runs.back().slices.back();
            const std::int32_t left = slice.instanceNumber - previous.instanceNumber - 1;
            if (left > 0) {
                runs.back().missing = static_cast<std::uint32_t>(left + 1);
                runs.push_back({});
            }
        } else {
            runs.push_back({});
        }
        runs.back().slices.push_back(slice);
    }
    return runs;
}

std::string expectedDescriptor(unsigned rows, unsigned columns, unsigned long long depth,
                               double rowPitch, double columnPitch, double slicePitch) {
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

std::map<std::string, std::string> expectedOutputs(const sample::SeriesOptions& options, int mode,
                                                   std::int64_t fillSample) {
    const auto slices = sample::seriesSlices(options);
    const auto runs = expectedRuns(options);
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

}  // namespace pelorin::test
