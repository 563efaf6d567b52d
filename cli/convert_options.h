#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "batch/name_pattern.h"
#include "batch/shard.h"
#include "job/conversion_job.h"
#include "job/series_job.h"
#include "output/detached_header.h"
#include "output/output_path.h"
#include "output/sidecar_export.h"
#include "output/volume_formats.h"
#include "series/slice_order.h"

namespace pelorin::cli {

inline constexpr const char* kConvertProgram = "pelorin-convert";

// Exit statuses of pelorin-convert, as its help and the README document them.
inline constexpr int kExitSuccess = 0;
inline constexpr int kExitFailure = 1;
inline constexpr int kExitUsage = 2;
// A batch that finished but left something out: a series refused, a folder or file unreadable.
inline constexpr int kExitLeftOut = 3;

// Convert: one folder into one series' files. Batch: every series of a tree (--batch). Index:
// the index of a tree, converting nothing (--index FILE without --batch).
enum class ConvertAction { Convert, Info, Batch, Index, Help, Version, UsageError };

struct ConvertCommand {
    ConvertAction action = ConvertAction::Convert;
    ConversionMode mode = kMultiRaw;
    bool quiet = false;
    bool verbose = false;
    SampleValues values = SampleValues::Stored;  // --rescale: modality values
    bool asStored = false;              // copy what the files store instead of refusing the series
    bool fourDimensional = false;       // --4d: repeated volumes in one .vol, one 4-D header
    std::vector<HeaderFormat> headers;  // detached headers to write beside each data file
    VolumeFormats formats;              // the files of each volume (--format)
    std::optional<SidecarOptions> sidecar;  // --sidecar, --sidecar-identifiers
    bool preview = false;                   // --preview
    std::optional<std::string> series;      // a Series Instance UID or Series Number
    SliceOrder order = SliceOrder::InstanceNumber;
    std::uint8_t skippedKinds = 0;  // --skip: the kinds of slice left out (image_kind bits)
    NativeText inputFolder;         // always ends with a separator
    NativeText outputBase;          // as given: suffixes are appended to it
    std::string error;              // what is wrong, for a usage error

    // --batch ROOT OUTPUT_FOLDER, and --index FILE ROOT
    NativeText root;                                             // as given
    NativeText outputFolder;                                     // as given
    std::string namePattern = std::string(kDefaultNamePattern);  // --name, checked by parsing
    std::optional<Shard> shard;
    std::optional<std::filesystem::path> indexFile;
    bool force = false;  // convert every series, also those whose files are up to date
};

// The settings of each series' conversion that the command gives.
SeriesSettings seriesSettingsOf(const ConvertCommand& command);

// `arguments` as the program was given them, its own name first, in the platform's own form
// (UTF-16 on Windows). Options and their values are read as UTF-8; the operands are kept as
// given, so that a folder name reaches the job unchanged whatever the user's code page.
ConvertCommand parseConvertCommand(std::span<const NativeText> arguments);

// The folder text with a trailing separator added when it has none, as the job joins entry
// names to it directly.
NativeText folderText(NativeText folder);

std::string convertHelpText();

}  // namespace pelorin::cli
