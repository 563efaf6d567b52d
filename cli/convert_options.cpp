/*
 * Turns the command line into one checked ConvertCommand, and builds the help from the same table
 * of options. The table's rows write straight into a command and a ParseState, so both must
 * outlive the table. Once the arguments are read, parseConvertCommand settles the action, then
 * tests the options against that action and against each other, then the operands; the first
 * problem found becomes the usage error. seriesSettingsOf passes on the part of the command that
 * the conversion of a series needs.
 */
#include "cli/convert_options.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <vector>

#include "cli/help_sections.h"
#include "cli/option_table.h"
#include "job/setting_words.h"
#include "platform/utf8_text.h"

namespace pelorin::cli {

namespace {

// Which operands each action takes.
struct OperandRule {
    ConvertAction action;
    // The exact number of operands: one too many is refused like one too few.
    std::size_t count;
    const char* expected;
};

// Help, Version and UsageError need no row, because the parse returns before the rules are applied
// to them.
constexpr std::array<OperandRule, 4> kOperandRules = {{
    {ConvertAction::Convert, 2, "expects INPUT_FOLDER and OUTPUT_BASE"},
    {ConvertAction::Info, 1, "--info expects one INPUT_FOLDER"},
    {ConvertAction::Batch, 2, "--batch expects ROOT and OUTPUT_FOLDER"},
    {ConvertAction::Index, 1, "--index FILE without --batch expects one ROOT"},
}};

// Options that only some actions take: given to another, they are a usage error, as they
// would do nothing.
struct OptionScope {
    // Spelled as in the option table, since the two are compared as text; a name that differs
    // would leave the option unrestricted.
    std::string_view option;
    std::array<ConvertAction, 3> actions;  // those that take it (a repeated one stands for none)
    const char* refusal;
};

constexpr auto kBatch = ConvertAction::Batch;
constexpr auto kConvert = ConvertAction::Convert;
constexpr auto kInfo = ConvertAction::Info;

// An option without a row here, such as --quiet, passes this test with any action. The rows are
// tried in order and the first refusal is the one told: --index FILE --mode 0 --series 3 is
// refused for --series, whose row comes before that of --mode.
constexpr std::array<OptionScope, 14> kOptionScopes = {{
    {"--4d",
     {kConvert, kConvert, kConvert},
     "--4d writes the volumes of one folder's series; --batch and --index take no --4d"},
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
    {"--rescale",
     {kConvert, kBatch, kInfo},
     "--index without --batch converts nothing: no --rescale"},
    {"--as-stored",
     {kConvert, kBatch, kInfo},
     "--index without --batch converts nothing: no --as-stored"},
    {"--order", {kConvert, kBatch, kInfo}, "--index without --batch converts nothing: no --order"},
    {"--skip", {kConvert, kBatch, kInfo}, "--index without --batch converts nothing: no --skip"},
    {"--format", {kConvert, kBatch, kBatch}, "--format chooses the files a conversion writes"},
    {"--sidecar", {kConvert, kBatch, kBatch}, "--sidecar belongs to a conversion"},
    {"--preview", {kConvert, kBatch, kBatch}, "--preview belongs to a conversion"},
}};

// "K/N" with 0 <= K < N.
std::optional<Shard> shardNamed(std::string_view text) {
    // "2/4" gives shard 2 of 4, while "4/4" fails the last test because shards count from 0. The
    // missing slash is tested first, so the substr calls below it work with a real position.
    const std::size_t slash = text.find('/');
    long long index = 0;
    long long count = 0;
    constexpr long long kMostShards = 1 << 20;
    if (slash == std::string_view::npos ||
        !parseInteger(text.substr(0, slash), 0, kMostShards, index) ||
        !parseInteger(text.substr(slash + 1), 1, kMostShards, count) || index >= count) {
        return std::nullopt;
    }
    // Both numbers are at most 1048576 here, so the narrower type holds them without loss.
    return Shard{static_cast<std::uint32_t>(index), static_cast<std::uint32_t>(count)};
}

// What the parse learns besides the command's fields: which options were given, and the flags
// that decide the action once every argument is read.
struct ParseState {
    // Holds the table's own names, not what the user typed: -h is recorded as --help. A repeated
    // option is listed again, which the later search does not mind.
    std::vector<std::string_view> given;
    bool isBatch = false;
    bool isFormatGiven = false;  // the first --format replaces the default
    bool hasSidecarIdentifiers = false;
};

// Adds the volume format `name` to `formats`; false for an unknown name.
bool addVolumeFormat(std::string_view name, VolumeFormats& formats) {
    // Formats are only switched on here, never off, so several --format options add up. An unknown
    // name changes nothing.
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

// The readers of the options' values: each takes the value into the command, or says why it
// cannot.

std::string readMode(ConvertCommand& command, std::string_view value) {
    const auto mode = modeNamed(value);
    if (!mode) {
        return "unknown mode '" + std::string(value) +
               "' (expected raw, volume, filled, runs or 0 to 3)";
    }
    // A later --mode replaces an earlier one, unlike --header and --skip, which add up.
    command.mode = *mode;
    return {};
}

std::string readHeader(ConvertCommand& command, std::string_view value) {
    const auto format = headerFormatNamed(value);
    if (!format) {
        return "unknown header format '" + std::string(value) + "' (expected nrrd or mhd)";
    }
    // A format given twice is kept once, at the place of its first mention.
    if (std::find(command.headers.begin(), command.headers.end(), *format) ==
        command.headers.end()) {
        command.headers.push_back(*format);
    }
    return {};
}

std::string readSeries(ConvertCommand& command, std::string_view value) {
    // Emptiness is all that can be tested now; whether the text names a series is known only once
    // the folder's slices are loaded.
    if (value.empty()) {
        return "--series expects a Series Number or a Series Instance UID";
    }
    command.series = std::string(value);
    return {};
}

std::string readOrder(ConvertCommand& command, std::string_view value) {
    if (value == "instance") {
        command.order = SliceOrder::InstanceNumber;
    } else if (value == "position") {
        command.order = SliceOrder::Position;
    } else {
        return "unknown order '" + std::string(value) + "' (expected instance or position)";
    }
    return {};
}

// A comma list of kinds, taken besides those of earlier --skip options.
std::string readSkip(ConvertCommand& command, std::string_view value) {
    // The kinds are gathered in a copy, so a list with an unknown word later on leaves the command
    // as it was.
    std::uint8_t kinds = command.skippedKinds;
    for (;;) {
        const std::size_t comma = value.find(',');
        // Without a comma the count is npos and the word is all that remains. For
        // "localizer,derived" the first pass reads "localizer" and removes 10 characters, the
        // second reads "derived" and ends the loop.
        const std::string_view word = value.substr(0, comma);
        const auto kind = skippedKindNamed(word);
        if (!kind) {
            return "unknown kind of slice '" + std::string(word) +
                   "' (expected localizer, derived or secondary, or several between commas)";
        }
        // Each kind is a set of bits, so naming one twice makes no difference.
        kinds |= *kind;
        if (comma == std::string_view::npos) {
            break;
        }
        value.remove_prefix(comma + 1);
    }
    command.skippedKinds = kinds;
    return {};
}

std::string readNamePattern(ConvertCommand& command, std::string_view value) {
    std::string error;
    // Parsed here only for its error, so that a bad pattern is a usage error before any work
    // starts. The command keeps the text, not the parsed pattern.
    if (!NamePattern::parse(value, error)) {
        return error;
    }
    command.namePattern = std::string(value);
    return {};
}

std::string readShard(ConvertCommand& command, std::string_view value) {
    // A text that shardNamed cannot read leaves the field empty, which is what the next test looks
    // at.
    command.shard = shardNamed(value);
    if (!command.shard) {
        return "expected K/N, shard K of N shards numbered from 0 (0 <= K < N), for example "
               "0/4; not '" +
               std::string(value) + "'";
    }
    return {};
}

std::string readIndexFile(ConvertCommand& command, std::string_view value) {
    if (value.empty()) {
        return "expected the index file's name";
    }
    // The value is UTF-8, since the parser sees converted copies of the arguments. Building the
    // path from char8_t says so; from plain chars, Windows would read the bytes in the code page
    // and spoil names outside ASCII.
    command.indexFile = std::filesystem::path(std::u8string(value.begin(), value.end()));
    return {};
}

// --help and --version win over everything else, as users reach for them when lost.
void chooseAction(ConvertCommand& command, ConvertAction action) {
    // The result does not depend on the order of the options: Help replaces any action, Version
    // any but Help, and Info only the default Convert. So --version --info and --info --version
    // both print the version. Batch and Index are not chosen here but after the parse.
    const bool wins = action == ConvertAction::Help ||
                      (action == ConvertAction::Version && command.action != ConvertAction::Help) ||
                      (action == ConvertAction::Info && command.action == ConvertAction::Convert);
    if (wins) {
        command.action = action;
    }
}

using ValueReader = std::string (*)(ConvertCommand&, std::string_view);

// The apply of an option that takes a value: `read` of it into the command.
std::function<std::string(std::string_view)> reading(ConvertCommand& command, ValueReader read) {
    // The command is held by reference, so the returned function may be called only while that
    // command exists; the reader is a plain function pointer and is copied.
    return [&command, read](std::string_view value) { return read(command, value); };
}

// The apply of a flag: it sets `flag`.
std::function<std::string(std::string_view)> setting(bool& flag) {
    // The flag is held by reference and must outlive the function. The value is ignored, and the
    // empty string returned means success.
    return [&flag](std::string_view) {
        flag = true;
        return std::string();
    };
}

// The apply of an option that chooses the action.
std::function<std::string(std::string_view)> choosing(ConvertCommand& command,
                                                      ConvertAction action) {
    return [&command, action](std::string_view) {
        chooseAction(command, action);
        return std::string();
    };
}

// One row per option, in the order --help lists them; a new option is one more row here.
std::vector<OptionSpec> optionTable(ConvertCommand& command, ParseState& state) {
    // A row acts while the arguments are still being read and cannot know which options follow.
    // What depends on two options is therefore only recorded here and judged after the parse.
    return {
        {"--mode", "MODE",
         "raw or 0: one .raw file per slice (default)\n"
         "volume or 1: one .vol volume of all slices with its .vif descriptor\n"
         "filled or 2: one .vol in which the gaps are filled with the smallest sample\n"
         "runs or 3: one numbered .vol and .vif per unbroken run of slices",
         reading(command, readMode)},
        {"--quiet", "",
         "no progress bar, no warnings and no summary line; errors are still reported",
         setting(command.quiet)},
        {"--verbose", "",
         "name every file a warning counts (with --info, every skipped entry too), and "
         "say each of the reader's warnings on a line of its own with the file's name",
         setting(command.verbose)},
        {"--as-stored", "",
         "copy whatever the files store, compressed frames as they are, instead of "
         "decoding them or refusing compressed pixel data that no decoder reads, "
         "multi-frame files, an output of more zero padding than pixel data and "
         "slices that are no one stack (several orientations, or placed and not); the "
         "refusals are then said as warnings",
         setting(command.asStored)},
        {"--4d", "",
         "with --mode volume: the volumes of a series that covers its positions several "
         "times one after the other in one .vol (or .nii), with a 4-D NRRD header whose "
         "fourth axis is time where time points split them",
         setting(command.fourDimensional)},
        {"--header", "FORMAT",
         "nrrd or mhd: also write a detached header (.nhdr or .mhd) beside every .vol (and "
         "every .raw in mode raw) so that 3D Slicer, ParaView, ITK and VTK open it directly; "
         "may be given more than once",
         reading(command, readHeader)},
        {"--format", "FORMAT",
         "vol (default): each volume in a .vol with its .vif descriptor; nifti: in a NIfTI-1 "
         "file BASE.nii (placed in the scanner's space, with Rescale Slope and Intercept); "
         "nifti-gz: in a gzip-compressed BASE.nii.gz; may be given more than once for several "
         "of them, whose blocks are read from the slices once; not in mode raw",
         [&command, &state](std::string_view value) -> std::string {
             // The first --format drops the default vol: "--format nifti" alone writes no .vol,
             // while "--format vol --format nifti" writes both. The change is made in a copy and
             // stored after the name is accepted, so an unknown name alters neither the formats
             // nor the flag.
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
             // Having a value is what marks the sidecar as wanted. Its `identifiers` field is
             // filled in after the parse, as --sidecar-identifiers may come before or after this
             // option.
             if (!command.sidecar) {
                 command.sidecar = SidecarOptions{};
             }
             return std::string();
         }},
        {"--sidecar-identifiers", "",
         "with --sidecar: the patient's name, ID and birth date in the sidecar too",
         setting(state.hasSidecarIdentifiers)},
        {"--preview", "",
         "also write BASE.png beside each volume: its three middle planes side by side, drawn "
         "where the samples lie (a sheared or stretched volume looks so), windowed by the "
         "series' Window Center and Width or else its 1st to 99th percentile, fill blocks red; "
         "with --batch also OUTPUT_FOLDER/pelorin-preview.html, a page of every series; not in "
         "mode raw",
         setting(command.preview)},
        {"--series", "N|UID",
         "convert (or, with --info, describe) only the slices of one series of a mixed folder, "
         "chosen by Series Instance UID or by Series Number",
         reading(command, readSeries)},
        {"--order", "ORDER",
         "instance (default): the slices in Instance Number order\n"
         "position: the slices in order of their position along the slice normal, for series "
         "whose Instance Numbers are missing or disagree with their positions",
         reading(command, readOrder)},
        {"--skip", "KINDS",
         "leave out the slices of these kinds, a comma list of localizer (Image Type value 3 "
         "LOCALIZER), derived (value 1 DERIVED) and secondary (value 2 SECONDARY, or a "
         "Secondary Capture SOP Class); may be given more than once for more kinds; with "
         "--batch a series of nothing else is skipped",
         reading(command, readSkip)},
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
         setting(state.isBatch)},
        {"--name", "PATTERN",
         "with --batch: each series' output name below OUTPUT_FOLDER, of the fields "
         "{patient_id} {study_date} {study_uid} {series_number} {series_uid} "
         "{series_uid_hash} {modality} {series_description}, \"/\" between folders "
         "(default {study_date}_{series_number}_{modality}_{series_uid_hash})",
         reading(command, readNamePattern)},
        {"--shard", "K/N",
         "with --batch: convert only the series of shard K of N (0 <= K < N), by a hash "
         "of the Series Instance UID that every machine computes alike, and write the "
         "manifest pelorin-manifest.K-of-N.jsonl",
         reading(command, readShard)},
        {"--index", "FILE",
         "without --batch: walk ROOT, write the index of its slices to FILE and convert "
         "nothing; with --batch: read the slices from FILE instead of walking ROOT",
         reading(command, readIndexFile)},
        {"--force", "", "with --batch: convert every series, also those whose files are up to date",
         setting(command.force)},
        {"--info", "", "write nothing: print the series as a conversion would load it",
         choosing(command, ConvertAction::Info)},
        {"--help", "", "show this help and exit", choosing(command, ConvertAction::Help), "-h"},
        {"--version", "", "print the version and exit", choosing(command, ConvertAction::Version)},
    };
}

// What is wrong with the outputs asked for with the other options, or nothing.
std::string outputProblem(const ConvertCommand& command, const ParseState& state) {
    // --sidecar-identifiers has no row in kOptionScopes; given without --sidecar, it is caught
    // here for any action.
    if (state.hasSidecarIdentifiers && !command.sidecar) {
        return "--sidecar-identifiers belongs to --sidecar";
    }
    // The help names raw as the default mode, so --preview without a --mode is refused here too.
    if (command.preview && command.mode == kMultiRaw) {
        return "--preview pictures volumes: give --mode volume, filled or runs";
    }
    if (command.sidecar && command.mode == kMultiRaw) {
        return "--sidecar describes volumes: give --mode volume, filled or runs";
    }
    // The tests that follow concern NIfTI output only, so they are passed over unless a --format
    // asked for it.
    if (!state.isFormatGiven || !command.formats.wantsNifti()) {
        return {};
    }
    if (command.mode == kMultiRaw) {
        return "--format nifti and nifti-gz write volumes: give --mode volume, filled or runs";
    }
    // "--format nifti --header nrrd" would leave the header no .vol to describe; adding "--format
    // vol" makes the pair valid.
    if (!command.formats.vol && !command.headers.empty()) {
        return "--header describes .vol files: give --format vol as well";
    }
    return {};
}

// Starts from a fresh command instead of the half-filled one, so nothing read before the error
// reaches the caller beside the message.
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

// Ends the folder's text with a separator unless it has one: on POSIX "scans" becomes "scans/" and
// "scans/" stays. An empty text would become a lone separator, the root folder on POSIX, so
// parseConvertCommand refuses an empty operand before calling this.
NativeText folderText(NativeText folder) {
    if (folder.empty() || !isSeparator(folder.back())) {
        folder.push_back(std::filesystem::path::preferred_separator);
    }
    return folder;
}

// Reads the arguments into a command that is ready to run, or into one whose action is UsageError.
// The steps build on each other: the scope test needs the final action, and the operands may be
// indexed only after their number is checked.
ConvertCommand parseConvertCommand(std::span<const NativeText> arguments) {
    std::vector<std::string> texts;
    for (const NativeText& argument : arguments) {
        texts.push_back(utf8Text(argument));
    }
    // The pointers are taken in a second loop, once `texts` has stopped growing. Growth moves the
    // strings, and a short string keeps its characters inside itself, so pointers taken earlier
    // could dangle.
    std::vector<const char*> argv;
    for (const std::string& text : texts) {
        argv.push_back(text.c_str());
    }
    ConvertCommand command;
    ParseState state;
    auto table = optionTable(command, state);
    for (OptionSpec& option : table) {
        // Wraps each row's function in one that first notes the option's name, so no row has to do
        // that itself. The old function is moved into the new one before the assignment replaces
        // it.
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
    // Returns before the checks below, so --help still shows the help when it is combined with
    // options that do not go together, such as --batch and --info.
    if (command.action == ConvertAction::Help || command.action == ConvertAction::Version) {
        return command;
    }
    // Decided only now because --index has two meanings: with --batch its file is read and the
    // action stays Batch, and alone it is written and the action is Index. The order in which the
    // two were given does not matter.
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
    // Needs the final action: during the parse a command with --batch still counts as Convert, and
    // --name would be refused wrongly.
    for (const OptionScope& scope : kOptionScopes) {
        const bool isGiven =
            std::find(state.given.begin(), state.given.end(), scope.option) != state.given.end();
        if (isGiven && std::find(scope.actions.begin(), scope.actions.end(), command.action) ==
                           scope.actions.end()) {
            return usageError(scope.refusal);
        }
    }
    if (const std::string error = outputProblem(command, state); !error.empty()) {
        return usageError(error);
    }
    if (command.fourDimensional && command.mode != kSingleVolume) {
        return usageError("--4d belongs to --mode volume");
    }
    if (command.sidecar) {
        // Copied here rather than in the table, so the two sidecar options work in either order.
        // outputProblem has already refused identifiers without a sidecar.
        command.sidecar->identifiers = state.hasSidecarIdentifiers;
    }
    // This test keeps the lookups below in range: Convert and Batch are sure of two operands, Info
    // and Index of one.
    for (const auto& rule : kOperandRules) {
        if (rule.action == command.action && parsed.operands.size() != rule.count) {
            return usageError(rule.expected);
        }
    }
    // The operands in their own form, not their UTF-8 copies the parser saw.
    const auto operand = [&](std::size_t k) -> const NativeText& {
        // `operandPlaces` gives the position of each operand in argv, which is also its position
        // in `arguments`, as one text was made per argument.
        return arguments[static_cast<std::size_t>(parsed.operandPlaces[k])];
    };
    const bool isTree =
        command.action == ConvertAction::Batch || command.action == ConvertAction::Index;
    // Tested before folderText, which would turn an empty name into a lone separator.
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
    // Only the input folder gets a closing separator. The output base is the start of file names
    // such as BASE.nii, and a separator after it would make it a folder.
    command.inputFolder = folderText(operand(0));
    if (command.action == ConvertAction::Convert) {
        command.outputBase = operand(1);
    }
    return command;
}

// Copies what shapes the output of a series. The folders, the series selector and the console
// flags are left out, and convertFolder passes or uses them itself. A new option that changes the
// written files needs a line here besides its table row, or it would be read and have no effect.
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
    settings.fourDimensional = command.fourDimensional;
    settings.skippedKinds = command.skippedKinds;
    return settings;
}

std::string convertHelpText() {
    // Stand only for the references that the table's rows hold, so that the help comes from the
    // same rows as the parse and cannot drift from them. Both outlive the table, a temporary that
    // is gone after the description is made.
    ConvertCommand unused;
    ParseState unusedState;
    const std::string options = describeOptions(optionTable(unused, unusedState));
    std::string text;
    for (const std::string_view section : {help::kUsage, help::kConversion}) {
        text += section;
    }
    text += "Options:\n" + options + "\n";
    for (const std::string_view section :
         {help::kConsole, help::kWarnings, help::kRefusals, help::kInfo, help::kBatch,
          help::kExitStatus, help::kMessages}) {
        text += section;
    }
    return text;
}

}  // namespace pelorin::cli
