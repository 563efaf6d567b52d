// libFuzzer target over the index file's reader. An index is read from the output folder, ground
// that anyone may have written on: whatever its bytes, reading it must end (read, or rejected
// with IndexFileError) without a crash, a leak, undefined behaviour, a hang or an allocation
// larger than the input could justify, and every slice it gives must lie below the root and
// name a transfer syntax of its series.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <system_error>

#include "platform/process_id.h"
#include "series/index_file.h"
#include "series/series_catalogue.h"
#include "series/slice_record.h"

namespace {

// The reader reads a file: the input goes into one of this process' own, written anew each time
// and removed as the process ends.
struct InputFile {
    std::filesystem::path path =
        std::filesystem::temp_directory_path() /
        ("pelorin-index-fuzz-" + std::to_string(pelorin::thisProcessId()) + ".index");
    ~InputFile() {
        std::error_code ignored;
        std::filesystem::remove(path, ignored);
    }
};

const std::filesystem::path& inputFile() {
    static const InputFile file;
    return file.path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    {
        std::ofstream out(inputFile(), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
        if (!out) {
            std::abort();
        }
    }
    pelorin::SeriesCatalogue catalogue(std::filesystem::path("/fuzz-root"));
    try {
        pelorin::readIndexFile(inputFile(), catalogue);
    } catch (const pelorin::IndexFileError&) {
        // A file that is no whole index: rejected, the catalogue holding what came before.
    }
    for (const pelorin::CataloguedSeries& series : catalogue.series()) {
        for (const pelorin::SliceRecord& slice : series.slices) {
            const std::filesystem::path relative = slice.relative();
            if (relative.empty() || relative.is_absolute()) {
                std::abort();
            }
            for (const auto& part : relative) {
                if (part == "..") {
                    std::abort();
                }
            }
            try {
                (void)pelorin::transferSyntaxOf(series.facts, slice);
            } catch (const std::out_of_range&) {
                std::abort();
            }
        }
    }
    return 0;
}
