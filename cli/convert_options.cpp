#include "cli/convert_options.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <vector>

#include "cli/option_table.h"
#include "cli/utf8_text.h"

namespace pelorin::cli {

namespace {

struct ModeName {
    std::string_view name;
    ConversionMode mode;
};

constexpr std::array<ModeName, 8> kModeNames = {{
    {"raw", kMultiRaw},
    {"volume", kSingleVolume},
    {"filled", kFilledVolume},
    {"runs", kRunVolumes},
    {"0", kMultiRaw},
    {"1", kSingleVolume},
    {"2", kFilledVolume},
    {"3", kRunVolumes},
}};

// Which operands each action takes.
struct OperandRule {
    ConvertAction action;
    std::size_t count;
    const char* expected;
};

constexpr std::array<OperandRule, 4> kOperandRules = {{
    {ConvertAction::Convert, 2, "expects INPUT_FOLDER and OUTPUT_BASE"},
    {ConvertAction::Info, 1, "--info expects one INPUT_FOLDER"},
    {ConvertAction::Batch, 2, "--batch expects ROOT and OUTPUT_FOLDER"},
    {ConvertAction::Index, 1, "--index FILE without --batch expects one ROOT"},
}};

// Options that only some actions take: given to another, they are a usage error, as they
// would do nothing.
struct OptionScope {
    std::string_view option;
    std::array<ConvertAction, 3> actions;  // those that take it (a repeated one stands for none)
    const char* refusal;
};

constexpr auto kBatch = ConvertAction::Batch;
constexpr auto kConvert = ConvertAction::Convert;
constexpr auto kInfo = ConvertAction::Info;

constexpr std::array<OptionScope, 12> kOptionScopes = {{
    {"--name", {kBatch, kBatch, kBatch}, "--name names the outputs of --batch only"},
    {"--shard", {kBatch, kBatch, kBatch}, "--shard divides the series of --batch only"},
    {"--force", {kBatch, kBatch, kBatch}, "--force belongs to --batch only"},
    {"--series",
     {kConvert, kInfo, kInfo},
     "--series chooses one series of a folder; --batch converts every series and --index "
     "lists them all"},
    {"--mode", {kConvert, kBatch, kInfo}, "--index without --batch converts nothing: no --mode"},
    {"--header",
     {kConvert, kBatch, kInfo},
     "--index without --batch converts nothing: no --header"},
    {"--format", {kConvert, kBatch, kBatch}, "--format chooses the files a conversion writes"},
    {"--sidecar", {kConvert, kBatch, kBatch}, "--sidecar belongs to a conversion"},
    {"--preview", {kConvert, kBatch, kBatch}, "--preview belongs to a conversion"},
    {"--rescale",
     {kConvert, kBatch, kInfo},
     "--index without --batch converts nothing: no --rescale"},
    {"--as-stored",
     {kConvert, kBatch, kInfo},
     "--index without --batch converts nothing: no --as-stored"},
    {"--order", {kConvert, kBatch, kInfo}, "--index without --batch converts nothing: no --order"},
}};

// "K/N" with 0 <= K < N.
std::optional<Shard> shardNamed(std::string_view text) {
    const std::size_t slash = text.find('/');
    long long index = 0;
    long long count = 0;
    constexpr long long kMostShards = 1 << 20;
    if (slash == std::string_view::npos ||
        !parseInteger(text.substr(0, slash), 0, kMostShards, index) ||
        !parseInteger(text.substr(slash + 1), 1, kMostShards, count) || index >= count) {
        return std::nullopt;
    }
    return Shard{static_cast<std::uint32_t>(index), static_cast<std::uint32_t>(count)};
}

// What the parse learns besides the command's fields: which options were given, and the flags
// that decide the action once every argument is read.
struct ParseState {
    std::vector<std::string_view> given;
    bool isBatch = false;
    bool isFormatGiven = false;  // the first --format replaces the default
    bool hasSidecarIdentifiers = false;
};

// Adds the volume format `name` to `formats`; false for an unknown name.
bool addVolumeFormat(std::string_view name, VolumeFormats& formats) {
    if (name == "vol") {
        formats.vol = true;
    } else if (name == "nifti") {
        formats.nifti = true;
    } else if (name == "nifti-gz") {
        formats.niftiGz = true;
    } else {
        return false;
    }
    return true;
}

// One row per option; a new option (--header, --series) is one more row here.
std::vector<OptionSpec> optionTable(ConvertCommand& command, ParseState& state) {
    return {
        {"--mode", "MODE",
         "raw or 0: one .raw file per slice (default)\n"
         "volume or 1: one .vol volume of all slices with its .vif descriptor\n"
         "filled or 2: one .vol in which the gaps are filled with the smallest sample\n"
         "runs or 3: one numbered .vol and .vif per unbroken run of slices",
         [&command](std::string_view value) -> std::string {
             const auto mode = modeNamed(value);
             if (!mode) {
                 return "unknown mode '" + std::string(value) +
                        "' (expected raw, volume, filled, runs or 0 to 3)";
             }
             command.mode = *mode;
             return {};
         }},
        {"--quiet", "",
         "no progress bar, no warnings and no summary line; errors are still reported",
         [&command](std::string_view) {
             command.quiet = true;
             return std::string();
         }},
        {"--verbose", "",
         "name every file a warning counts (with --info, every skipped entry too), and "
         "say each of the reader's warnings on a line of its own with the file's name",
         [&command](std::string_view) {
             command.verbose = true;
             return std::string();
         }},
        {"--as-stored", "",
         "copy whatever the files store, as the window does, instead of refusing "
         "compressed pixel data, multi-frame files and an output of more zero padding "
         "than pixel data; the refusals are then said as warnings",
         [&command](std::string_view) {
             command.asStored = true;
             return std::string();
         }},
        {"--header", "FORMAT",
         "nrrd or mhd: also write a detached header (.nhdr or .mhd) beside every .vol (and "
         "every .raw in mode raw) so that 3D Slicer, ParaView, ITK and VTK open it directly; "
         "may be given more than once",
         [&command](std::string_view value) -> std::string {
             const auto format = headerFormatNamed(value);
             if (!format) {
                 return "unknown header format '" + std::string(value) + "' (expected nrrd or mhd)";
             }
             if (std::find(command.headers.begin(), command.headers.end(), *format) ==
                 command.headers.end()) {
                 command.headers.push_back(*format);
             }
             return {};
         }},
        {"--format", "FORMAT",
         "vol (default): each volume in a .vol with its .vif descriptor; nifti: in a NIfTI-1 "
         "file BASE.nii (placed in the scanner's space, with Rescale Slope and Intercept); "
         "nifti-gz: in a gzip-compressed BASE.nii.gz; may be given more than once for several "
         "of them, whose blocks are read from the slices once; not in mode raw",
         [&command, &state](std::string_view value) -> std::string {
             VolumeFormats formats = command.formats;
             if (!state.isFormatGiven) {
                 formats.vol = false;
             }
             if (!addVolumeFormat(value, formats)) {
                 return "unknown format '" + std::string(value) +
                        "' (expected vol, nifti or nifti-gz)";
             }
             command.formats = formats;
             state.isFormatGiven = true;
             return {};
         }},
        {"--sidecar", "",
         "also write BASE.json beside each volume: the acquisition facts of its series (scanner, "
         "protocol, times in seconds, spacing used, gaps and runs found) as BIDS names them, and "
         "no patient identifier; not in mode raw",
         [&command](std::string_view) {
             if (!command.sidecar) {
                 command.sidecar = SidecarOptions{};
             }
             return std::string();
         }},
        {"--sidecar-identifiers", "",
         "with --sidecar: the patient's name, ID and birth date in the sidecar too",
         [&state](std::string_view) {
             state.hasSidecarIdentifiers = true;
             return std::string();
         }},
        {"--preview", "",
         "also write BASE.png beside each volume: its three middle planes side by side, drawn "
         "where the samples lie (a sheared or stretched volume looks so), windowed by the "
         "series' Window Center and Width or else its 1st to 99th percentile, fill blocks red; "
         "with --batch also OUTPUT_FOLDER/pelorin-preview.html, a page of every series; not in "
         "mode raw",
         [&command](std::string_view) {
             command.preview = true;
             return std::string();
         }},
        {"--series", "N|UID",
         "convert (or, with --info, describe) only the slices of one series of a mixed folder, "
         "chosen by Series Instance UID or by Series Number",
         [&command](std::string_view value) -> std::string {
             if (value.empty()) {
                 return "--series expects a Series Number or a Series Instance UID";
             }
             command.series = std::string(value);
             return {};
         }},
        {"--order", "ORDER",
         "instance (default): the slices in Instance Number order\n"
         "position: the slices in order of their position along the slice normal, for series "
         "whose Instance Numbers are missing or disagree with their positions",
         [&command](std::string_view value) -> std::string {
             if (value == "instance") {
                 command.order = SliceOrder::InstanceNumber;
             } else if (value == "position") {
                 command.order = SliceOrder::Position;
             } else {
                 return "unknown order '" + std::string(value) +
                        "' (expected instance or position)";
             }
             return {};
         }},
        {"--rescale", "",
         "write modality values (Hounsfield units for CT): sample x Rescale Slope "
         "+ Rescale Intercept of its slice, rounded to the nearest integer (halves "
         "away from zero), as signed 16-bit samples; refused, with nothing written, "
         "where a value lies beyond -32768 to 32767",
         [&command](std::string_view) {
             command.values = SampleValues::Modality;
             return std::string();
         }},
        {"--batch", "",
         "convert every series of the tree ROOT, each into its own files below "
         "OUTPUT_FOLDER, and list them in OUTPUT_FOLDER/pelorin-manifest.jsonl; series "
         "whose files are complete and newer than their slices are skipped",
         [&state](std::string_view) {
             state.isBatch = true;
             return std::string();
         }},
        {"--name", "PATTERN",
         "with --batch: each series' output name below OUTPUT_FOLDER, of the fields "
         "{patient_id} {study_date} {study_uid} {series_number} {series_uid} "
         "{series_uid_hash} {modality} {series_description}, \"/\" between folders "
         "(default {study_date}_{series_number}_{modality}_{series_uid_hash})",
         [&command](std::string_view value) -> std::string {
             std::string error;
             if (!NamePattern::parse(value, error)) {
                 return error;
             }
             command.namePattern = std::string(value);
             return {};
         }},
        {"--shard", "K/N",
         "with --batch: convert only the series of shard K of N (0 <= K < N), by a hash "
         "of the Series Instance UID that every machine computes alike, and write the "
         "manifest pelorin-manifest.K-of-N.jsonl",
         [&command](std::string_view value) -> std::string {
             command.shard = shardNamed(value);
             if (!command.shard) {
                 return "expected K/N, shard K of N shards numbered from 0 (0 <= K < N), for "
                        "example 0/4; not '" +
                        std::string(value) + "'";
             }
             return {};
         }},
        {"--index", "FILE",
         "without --batch: walk ROOT, write the index of its slices to FILE and convert "
         "nothing; with --batch: read the slices from FILE instead of walking ROOT",
         [&command](std::string_view value) -> std::string {
             if (value.empty()) {
                 return "expected the index file's name";
             }
             command.indexFile = std::filesystem::path(std::u8string(value.begin(), value.end()));
             return {};
         }},
        {"--force", "", "with --batch: convert every series, also those whose files are up to date",
         [&command](std::string_view) {
             command.force = true;
             return std::string();
         }},
        {"--info", "", "write nothing: print the series as a conversion would load it",
         [&command](std::string_view) {
             // --help and --version win over everything else, as users reach for them when lost.
             if (command.action == ConvertAction::Convert) {
                 command.action = ConvertAction::Info;
             }
             return std::string();
         }},
        {"--help", "", "show this help and exit",
         [&command](std::string_view) {
             command.action = ConvertAction::Help;
             return std::string();
         },
         "-h"},
        {"--version", "", "print the version and exit",
         [&command](std::string_view) {
             if (command.action != ConvertAction::Help) {
                 command.action = ConvertAction::Version;
             }
             return std::string();
         }},
    };
}

// What is wrong with the --format given with the other options, or nothing.
std::string formatProblem(const ConvertCommand& command, const ParseState& state) {
    if (state.hasSidecarIdentifiers && !command.sidecar) {
        return "--sidecar-identifiers belongs to --sidecar";
    }
    if (command.preview && command.mode == kMultiRaw) {
        return "--preview pictures volumes: give --mode volume, filled or runs";
    }
    if (command.sidecar && command.mode == kMultiRaw) {
        return "--sidecar describes volumes: give --mode volume, filled or runs";
    }
    if (!state.isFormatGiven || !command.formats.wantsNifti()) {
        return {};
    }
    if (command.mode == kMultiRaw) {
        return "--format nifti and nifti-gz write volumes: give --mode volume, filled or runs";
    }
    if (!command.formats.vol && !command.headers.empty()) {
        return "--header describes .vol files: give --format vol as well";
    }
    return {};
}

ConvertCommand usageError(std::string error) {
    ConvertCommand command;
    command.action = ConvertAction::UsageError;
    command.error = std::move(error);
    return command;
}

// A backslash separates only where the platform says so; on POSIX it is part of a name.
bool isSeparator(NativeText::value_type c) {
    return c == '/' ||
           c == static_cast<NativeText::value_type>(std::filesystem::path::preferred_separator);
}

}  // namespace

std::optional<HeaderFormat> headerFormatNamed(std::string_view name) {
    if (name == "nrrd") {
        return HeaderFormat::Nrrd;
    }
    if (name == "mhd") {
        return HeaderFormat::MetaImage;
    }
    return std::nullopt;
}

std::optional<ConversionMode> modeNamed(std::string_view name) {
    for (const auto& entry : kModeNames) {
        if (entry.name == name) {
            return entry.mode;
        }
    }
    return std::nullopt;
}

NativeText folderText(NativeText folder) {
    if (folder.empty() || !isSeparator(folder.back())) {
        folder.push_back(std::filesystem::path::preferred_separator);
    }
    return folder;
}

ConvertCommand parseConvertCommand(std::span<const NativeText> arguments) {
    std::vector<std::string> texts;
    for (const NativeText& argument : arguments) {
        texts.push_back(utf8Text(argument));
    }
    std::vector<const char*> argv;
    for (const std::string& text : texts) {
        argv.push_back(text.c_str());
    }
    ConvertCommand command;
    ParseState state;
    auto table = optionTable(command, state);
    for (OptionSpec& option : table) {
        option.apply = [&state, name = option.name,
                        apply = std::move(option.apply)](std::string_view value) {
            state.given.push_back(name);
            return apply(value);
        };
    }
    const ParsedArguments parsed =
        parseArguments(table, static_cast<int>(argv.size()), argv.data());
    if (!parsed.error.empty()) {
        return usageError(parsed.error);
    }
    if (command.action == ConvertAction::Help || command.action == ConvertAction::Version) {
        return command;
    }
    if (state.isBatch) {
        if (command.action == ConvertAction::Info) {
            return usageError("--batch and --info do not go together");
        }
        command.action = ConvertAction::Batch;
    } else if (command.indexFile) {
        if (command.action == ConvertAction::Info) {
            return usageError("--index and --info do not go together");
        }
        command.action = ConvertAction::Index;
    }
    for (const OptionScope& scope : kOptionScopes) {
        const bool isGiven =
            std::find(state.given.begin(), state.given.end(), scope.option) != state.given.end();
        if (isGiven && std::find(scope.actions.begin(), scope.actions.end(), command.action) ==
                           scope.actions.end()) {
            return usageError(scope.refusal);
        }
    }
    if (const std::string error = formatProblem(command, state); !error.empty()) {
        return usageError(error);
    }
    if (command.sidecar) {
        command.sidecar->identifiers = state.hasSidecarIdentifiers;
    }
    for (const auto& rule : kOperandRules) {
        if (rule.action == command.action && parsed.operands.size() != rule.count) {
            return usageError(rule.expected);
        }
    }
    // The operands in their own form, not their UTF-8 copies the parser saw.
    const auto operand = [&](std::size_t k) -> const NativeText& {
        return arguments[static_cast<std::size_t>(parsed.operandPlaces[k])];
    };
    const bool isTree =
        command.action == ConvertAction::Batch || command.action == ConvertAction::Index;
    if (operand(0).empty()) {
        return usageError(isTree ? "ROOT is empty" : "INPUT_FOLDER is empty");
    }
    if (isTree) {
        command.root = operand(0);
        if (command.action == ConvertAction::Batch) {
            if (operand(1).empty()) {
                return usageError("OUTPUT_FOLDER is empty");
            }
            command.outputFolder = operand(1);
        }
        return command;
    }
    command.inputFolder = folderText(operand(0));
    if (command.action == ConvertAction::Convert) {
        command.outputBase = operand(1);
    }
    return command;
}

SeriesSettings seriesSettingsOf(const ConvertCommand& command) {
    SeriesSettings settings;
    settings.mode = command.mode;
    settings.headers = command.headers;
    settings.formats = command.formats;
    settings.sidecar = command.sidecar;
    settings.preview = command.preview;
    settings.order = command.order;
    settings.values = command.values;
    settings.asStored = command.asStored;
    return settings;
}

std::string convertHelpText() {
    ConvertCommand unused;
    ParseState unusedState;
    const std::string options = describeOptions(optionTable(unused, unusedState));
    return std::string() +
           "Usage: pelorin-convert [--mode MODE] [--header FORMAT]... [--series N|UID]\n"
           "                       [--order ORDER] [--rescale] [--as-stored]\n"
           "                       [--quiet | --verbose] INPUT_FOLDER OUTPUT_BASE\n"
           "       pelorin-convert --info [--series N|UID] [--order ORDER] [--verbose]\n"
           "                       INPUT_FOLDER\n"
           "       pelorin-convert --batch [--mode MODE] [--header FORMAT]...\n"
           "                       [--name PATTERN] [--shard K/N] [--index FILE] [--force]\n"
           "                       [--order ORDER] [--rescale] [--as-stored]\n"
           "                       [--quiet | --verbose] ROOT OUTPUT_FOLDER\n"
           "       pelorin-convert --index FILE ROOT\n"
           "       pelorin-convert -h | --help | --version\n"
           "\n"
           "Converts the DICOM slices of INPUT_FOLDER (one slice per file) into plain pixel\n"
           "data. Every entry of the folder is tried; files that are not DICOM image slices\n"
           "are skipped. Slices are ordered by Instance Number (or, with --order position,\n"
           "by their position).\n"
           "A gap is a step between neighbouring slices that leaves at least one slice\n"
           "position empty, measured along the slice normal by the typical step between\n"
           "slices. A trailing separator on INPUT_FOLDER is added when missing. OUTPUT_BASE\n"
           "is a path without extension to which the suffixes are appended directly:\n"
           "BASE0001.raw, BASE0002.raw, ... (mode raw); BASE.vol and BASE.vif (modes volume\n"
           "and filled); BASE_1.vol, BASE_1.vif, BASE_2.vol, ... (mode runs).\n"
           "With --header, BASE0001.nhdr or BASE.mhd and the like stand beside them.\n"
           "Without --series every slice of the folder is converted, whatever series it\n"
           "belongs to. Every block is rows x columns x bytes per sample x samples per\n"
           "pixel of the first slice. Existing files of those names are overwritten.\n"
           "\n"
           "Options:\n" +
           options +
           "\n"
           "While converting, a progress bar is drawn on standard error when it is a\n"
           "terminal. At the end one line on standard output tells how many files and bytes\n"
           "were written and names them (all of up to five, else the first and the last).\n"
           "\n"
           "Before converting, each of these is said once on standard error as\n"
           "'pelorin-convert: warning: ...', with its count and the first few file names:\n"
           "  several series in the folder (choose one with --series)\n"
           "  slices of another size than the first (their blocks are cut or padded)\n"
           "  slices whose pixel data holds fewer bytes than a block (padded with zeros)\n"
           "  duplicate slices (the same SOP Instance UID)\n"
           "  more than one sample per pixel; 0 bytes per sample\n"
           "  an Instance Number order that disagrees with the slice positions\n"
           "  slice positions that lean from the slice normal (a sheared volume)\n"
           "  multi-valued attributes the reader could not read, one line per attribute:\n"
           "    N of M slices have fewer than 3 values in Image Position (0020,0032); ...\n"
           "    (of Window Center and Width, which no conversion uses, only with --verbose)\n"
           "\n"
           "Refusals: unless --as-stored is given, nothing is written and the status is 1\n"
           "when\n"
           "  slices hold compressed pixel data (decompress them first with a DICOM\n"
           "    toolkit)\n"
           "  files hold several frames (Number of Frames (0028,0008)); all but the first\n"
           "    would be lost\n"
           "  the output would hold more zero padding than pixel data read (a first slice\n"
           "    whose size the other files do not have)\n"
           "\n"
           "--info prints the entries listed, slices loaded and entries skipped (a count\n"
           "per reason: not a regular file, not DICOM, big-endian or deflated DICOM, cut\n"
           "short at an offset in an element, ...), the geometry of the first slice, the\n"
           "slice normal, the typical step and the spacing used, the Instance Number range,\n"
           "the gaps and the runs that the modes filled and runs would cut, with every\n"
           "warning and refusal above. It lists every series found (UID, Series Number,\n"
           "Modality, slices, rows x columns).\n"
           "\n"
           "--batch walks ROOT (links followed, no folder twice, hidden entries, DICOMDIR\n"
           "files and files that are no slices left out), groups the slices by Series\n"
           "Instance UID wherever they lie and converts each series as above into\n"
           "OUTPUT_FOLDER/NAME and the mode's suffixes, NAME made by --name, several series\n"
           "at once. A series is skipped when a refusal above stands (the batch goes on),\n"
           "or, without --force, when its files of a conversion with the same options are\n"
           "complete and not older than its slices. Two series of one name: the first by\n"
           "Series Instance UID keeps it, the other fails. Files are written under\n"
           "OUTPUT_FOLDER/.pelorin-partial and moved into place once the series is\n"
           "complete, so a run stopped part way leaves no part of a file where a later run\n"
           "would take it for done; OUTPUT_FOLDER/.pelorin-names keeps which series holds\n"
           "each name and what it wrote. OUTPUT_FOLDER/pelorin-manifest.jsonl\n"
           "(pelorin-manifest.K-of-N.jsonl for --shard K/N) holds one JSON object a line\n"
           "per series, sorted: series_uid, study_uid, series_number, modality,\n"
           "description, slices, sources (folders below ROOT), files ({\"path\", \"bytes\"}\n"
           "below OUTPUT_FOLDER), status (converted, skipped or failed), reason and\n"
           "warnings. A file or folder the walk cannot read is named (a warning of the\n"
           "series in its folder, and in the tree line). One run at a time converts a shard\n"
           "(or the whole tree) into an output folder: a second stops at once.\n"
           "--index FILE ROOT walks and parses the tree once and writes FILE; --batch\n"
           "--index FILE ROOT OUTPUT_FOLDER reads it instead of walking, so that the shards\n"
           "of one tree share one walk. A slice file no longer of the size and last write\n"
           "the index gives, or reached through a link out of ROOT, fails its series.\n"
           "\n"
           "Exit status:\n"
           "  0  the conversion ran to its end (or --info, --help, --version); with\n"
           "     --batch, every series was converted or up to date\n"
           "  1  the conversion failed or was refused; nothing more is written after a\n"
           "     failure; with --batch, a series failed (each is named on standard error)\n"
           "     or the tree, the index or the output folder could not be had, or another\n"
           "     run converts the same series into the output folder\n"
           "  2  usage error: unknown option or mode, missing or extra operands\n"
           "  3  with --batch: finished, but a series was refused or a folder or file of\n"
           "     the tree could not be read (each is named)\n"
           "\n"
           "Messages on standard error:\n"
           "  pelorin-convert: no DICOM slice found in folder: FOLDER (N files are REASON)\n"
           "  pelorin-convert: no such folder: FOLDER\n"
           "  pelorin-convert: not a folder: FOLDER\n"
           "  pelorin-convert: cannot list folder: FOLDER (REASON)\n"
           "  pelorin-convert: not converted: WHAT: FILES; WHAT TO DO\n"
           "  pelorin-convert: cannot read slice file: FILE\n"
           "  pelorin-convert: cannot write output file: FILE (REASON)\n"
           "  pelorin-convert: not enough memory for the conversion of: FOLDER\n"
           "  pelorin-convert: no series with UID or number N in folder: FOLDER\n"
           "  pelorin-convert: cannot rescale: modality values of FOLDER span LOW to HIGH,\n"
           "    beyond the signed 16-bit range -32768 to 32767\n"
           "  pelorin-convert: cannot rescale: FILE has N samples per pixel; only slices of\n"
           "    one sample per pixel can be rescaled\n"
           "  pelorin-convert: cannot rescale: the samples of FOLDER are N bytes wide; only\n"
           "    samples of 1 to 4 bytes can be rescaled\n"
           "  pelorin-convert: cannot rescale: FILE has a Rescale Slope or Intercept that\n"
           "    is no finite number\n"
           "  pelorin-convert: warning: WHAT: FILES; WHAT THE CONVERSION MAKES OF IT\n"
           "  pelorin-convert: warning: no NRRD header written: REASON\n"
           "  pelorin-convert: USAGE PROBLEM, followed by: Try 'pelorin-convert --help'.\n"
           "With --batch, the lines of a series name it (NAME, its output name):\n"
           "  pelorin-convert: warning: NAME: WHAT: FILES; WHAT THE CONVERSION MAKES OF IT\n"
           "  pelorin-convert: not converted: NAME: WHAT: FILES; WHAT TO DO\n"
           "  pelorin-convert: failed: NAME: REASON (at the end, for each series that\n"
           "    failed)\n"
           "  pelorin-convert: cannot write output folder: FOLDER (REASON)\n"
           "  pelorin-convert: the index file FILE lists the tree ROOT, not ROOT: ...\n"
           "  pelorin-convert: cannot write index file: FILE (REASON)\n"
           "  pelorin-convert: another run is converting shard K of N into this folder (or:\n"
           "    the whole tree into this folder; into this folder)\n";
}

}  // namespace pelorin::cli
