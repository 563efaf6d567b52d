/*
 * Holds the wording of the program's help as constant views over string literals, so reading a
 * section builds and copies no text. Adjacent literals join into one string, and the newline
 * escapes in them, not the breaks of the source, end the lines shown. Sections point at each other
 * with words such as "above", so their order carries meaning. Option names, statuses and message
 * forms are repeated here by hand and have to change together with the code that defines them. The
 * header must stay included, since its extern declarations give these constants external linkage.
 */
#include "cli/help_sections.h"

namespace pelorin::cli::help {

// A usage line too long for the source is split over two literals, the first without a newline, so
// "[--quiet | " and "--verbose]" come out as one line. --index FILE stands in two forms on
// purpose: alone it is an action that writes FILE, within --batch it names an index to read.
// ConvertAction keeps the two apart as Index and Batch.
const std::string_view kUsage =
    "Usage: pelorin-convert [--mode MODE] [--4d] [--header FORMAT]... [--series N|UID]\n"
    "                       [--order ORDER] [--rescale] [--as-stored] [--quiet | "
    "--verbose]\n"
    "                       INPUT_FOLDER OUTPUT_BASE\n"
    "       pelorin-convert --info [--series N|UID] [--order ORDER] [--verbose] "
    "INPUT_FOLDER\n"
    "       pelorin-convert --batch [--mode MODE] [--header FORMAT]... [--name PATTERN]\n"
    "                       [--shard K/N] [--index FILE] [--force] [--order ORDER]\n"
    "                       [--rescale] [--as-stored] [--quiet | --verbose]\n"
    "                       ROOT OUTPUT_FOLDER\n"
    "       pelorin-convert --index FILE ROOT\n"
    "       pelorin-convert --help | --version\n"
    "\n";

// The suffix rule means that no separator is put in: OUTPUT_BASE out/head gives out/head0001.raw,
// while out/ gives out/0001.raw. The definition of a gap is the one the later sections rely on:
// with a typical step of 5, slices at 0, 5 and 15 have one gap, because the step of 10 leaves
// position 10 empty.
const std::string_view kConversion =
    "Converts the DICOM slices of INPUT_FOLDER (one slice per file) into plain pixel data.\n"
    "Every entry of the folder is tried; files that are not DICOM image slices are "
    "skipped.\n"
    "Slices are ordered by Instance Number (or, with --order position, by their position).\n"
    "A gap is a step between neighbouring slices that leaves at least one slice position\n"
    "empty, measured along the slice normal by the typical step between slices.\n"
    "A trailing separator on INPUT_FOLDER is added when missing. OUTPUT_BASE is a path\n"
    "without extension to which the suffixes are appended directly: BASE0001.raw,\n"
    "BASE0002.raw, ... (mode raw); BASE.vol and BASE.vif (modes volume and filled);\n"
    "BASE_1.vol, BASE_1.vif, BASE_2.vol, ... (mode runs).\n"
    "With --header, BASE0001.nhdr or BASE.mhd and the like stand beside them. Without\n"
    "--series every slice of the folder is converted, whatever series it belongs to.\n"
    "Every block is rows x columns x bytes per sample x samples per pixel of the first\n"
    "slice. Existing files of those names are overwritten.\n"
    "Files in explicit or implicit VR little-endian, explicit VR big-endian (samples\n"
    "swapped) and deflated explicit VR little-endian are read; compressed pixel data of\n"
    "JPEG (baseline, extended, lossless), JPEG-LS, JPEG 2000 and RLE is decoded into the\n"
    "samples an uncompressed file holds (colour as RGB, pixel by pixel).\n"
    "\n";

// By this wording a conversion of five files names all five, and one of six names only the first
// and the sixth. Progress and result go to different streams, so redirecting standard output
// captures the result line without the bar.
const std::string_view kConsole =
    "While converting, a progress bar is drawn on standard error when it is a terminal.\n"
    "At the end one line on standard output tells how many files and bytes were written "
    "and\n"
    "names them (all of up to five, else the first and the last).\n"
    "\n";

// The quoted form is the one warningLines fills in: the fact, a colon and the files, then a
// semicolon and the consequence. The indented entries are grounds for a warning, not its exact
// words, except for the last, which shows a message with N and M for its counts.
const std::string_view kWarnings =
    "Before converting, each of these is said once on standard error as\n"
    "'pelorin-convert: warning: ...', with its count and the first few file names:\n"
    "  several series in the folder (choose one with --series)\n"
    "  slices of another size than the first (their blocks are cut or padded)\n"
    "  slices whose pixel data holds fewer bytes than a block (padded with zeros)\n"
    "  duplicate slices (the same SOP Instance UID)\n"
    "  more than one sample per pixel; 0 bytes per sample\n"
    "  an Instance Number order that disagrees with the slice positions\n"
    "  slice positions that lean from the slice normal (a sheared volume)\n"
    "  pixel data of a lossy compression (the values are not the scanner's originals)\n"
    "  multi-valued attributes the reader could not read, one line per attribute:\n"
    "    N of M slices have fewer than 3 values in Window Center (0028,1050); ...\n"
    "\n";

// These are the findings that stop a conversion before it writes, where those of the section
// before only comment on it. The status of 1 given here is for a single folder; in a batch a
// refused series is left out, the others go on, and the status is 3, as the exit statuses say.
const std::string_view kRefusals =
    "Refusals: unless --as-stored is given, nothing is written and the status is 1 when\n"
    "  slices hold compressed pixel data that no decoder reads (decompress them first\n"
    "    with a DICOM toolkit)\n"
    "  files hold several frames (Number of Frames (0028,0008)) that cannot be made\n"
    "    slices of their own; all but the first would be lost\n"
    "  mosaics (Image Type MOSAIC) do not say how many images they tile\n"
    "  the output would hold more zero padding than pixel data read (a first slice whose\n"
    "    size the other files do not have)\n"
    "\n";

// "Every warning and refusal above" refers to the two sections before this one, so it has to be
// shown after them. The list of series it describes is where a user finds the UID or number that
// --series takes.
const std::string_view kInfo =
    "--info prints the entries listed, slices loaded and entries skipped (a count per\n"
    "reason: not a regular file, not DICOM, cut short at an offset in an element, ...),\n"
    "the transfer syntaxes and how each is read, the geometry of the first slice, the\n"
    "slice normal, the typical step and the spacing used, the Instance Number range, the\n"
    "gaps and the runs that the modes filled and runs would cut, with every warning and\n"
    "refusal above. It lists every series found (UID, Series Number, Modality, slices,\n"
    "rows x columns).\n"
    "\n";

// "As above" and "a refusal above" lean on the sections shown earlier, so only what differs for a
// tree is told here. The manifest's name follows the shard: --shard 2/4 writes
// pelorin-manifest.2-of-4.jsonl, so shards that share an output folder do not overwrite each
// other's manifest. The field names listed are what readers of the manifest depend on, which makes
// them part of the program's interface and not mere prose. Paths of sources are below ROOT, those
// of files below OUTPUT_FOLDER.
const std::string_view kBatch =
    "--batch walks ROOT (links followed, no folder twice, hidden entries, DICOMDIR files\n"
    "and files that are no slices left out), groups the slices by Series Instance UID\n"
    "wherever they lie and converts each series as above into OUTPUT_FOLDER/NAME and the\n"
    "mode's suffixes, NAME made by --name, several series at once. A series is skipped\n"
    "when a refusal above stands (the batch goes on), or, without --force, when its\n"
    "files of a conversion with the same options are complete and not older than its\n"
    "slices. Two series of one name: the first by Series Instance UID keeps it, the\n"
    "other fails. Files are written under OUTPUT_FOLDER/.pelorin-partial and moved into\n"
    "place once the series is complete, so a run stopped part way leaves no part of a\n"
    "file where a later run would take it for done; OUTPUT_FOLDER/.pelorin-names keeps\n"
    "which series holds each name and what it wrote. OUTPUT_FOLDER/pelorin-manifest.jsonl\n"
    "(pelorin-manifest.K-of-N.jsonl for --shard K/N) holds one JSON object a line per\n"
    "series, sorted: series_uid, study_uid, series_number, modality, description,\n"
    "slices, sources (folders below ROOT), files ({\"path\", \"bytes\"} below\n"
    "OUTPUT_FOLDER), status (converted, skipped or failed), reason and warnings.\n"
    "A file or folder the walk cannot read is named (a warning of the series in its\n"
    "folder, and in the tree line). One run at a time converts a shard (or the whole\n"
    "tree) into an output folder: a second stops at once.\n"
    "--index FILE ROOT walks and parses the tree once and writes FILE; --batch --index\n"
    "FILE ROOT OUTPUT_FOLDER reads it instead of walking, so that the shards of one\n"
    "tree share one walk. A slice file no longer of the size and last write the index\n"
    "gives, or reached through a link out of ROOT, fails its series.\n"
    "\n";

// The four numbers are the values of kExitSuccess, kExitFailure, kExitUsage and kExitLeftOut in
// convert_options.h, written out by hand. Scripts tell a failed batch (1) from one that finished
// with something left out (3) by them, so a change of a constant has to be made here too.
const std::string_view kExitStatus =
    "Exit status:\n"
    "  0  the conversion ran to its end (or --info, --help, --version); with --batch,\n"
    "     every series was converted or up to date\n"
    "  1  the conversion failed or was refused; nothing more is written after a failure;\n"
    "     with --batch, a series failed (each is named on standard error) or the tree,\n"
    "     the index or the output folder could not be had, or another run converts the\n"
    "     same series into the output folder\n"
    "  2  usage error: unknown option or mode, missing or extra operands\n"
    "  3  with --batch: finished, but a series was refused or a folder or file of the\n"
    "     tree could not be read (each is named)\n"
    "\n";

// Words in capitals stand for what the program fills in; the rest is meant to match the real
// message, so rewording one in the code calls for the same change here. The name before each colon
// is kConvertProgram, spelled out. Being the last section shown, this one ends without the empty
// line that the others carry.
const std::string_view kMessages =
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
    "  pelorin-convert: cannot rescale: modality values of FOLDER span LOW to HIGH, beyond\n"
    "    the signed 16-bit range -32768 to 32767\n"
    "  pelorin-convert: cannot rescale: FILE has N samples per pixel; only slices of one\n"
    "    sample per pixel can be rescaled\n"
    "  pelorin-convert: cannot rescale: the samples of FOLDER are N bytes wide; only\n"
    "    samples of 1 to 4 bytes can be rescaled\n"
    "  pelorin-convert: cannot rescale: FILE has a Rescale Slope or Intercept that is no\n"
    "    finite number\n"
    "  pelorin-convert: warning: WHAT: FILES; WHAT THE CONVERSION MAKES OF IT\n"
    "  pelorin-convert: warning: no NRRD header written: REASON\n"
    "  pelorin-convert: USAGE PROBLEM, followed by: Try 'pelorin-convert --help'.\n"
    "With --batch, the lines of a series name it (NAME, its output name):\n"
    "  pelorin-convert: warning: NAME: WHAT: FILES; WHAT THE CONVERSION MAKES OF IT\n"
    "  pelorin-convert: not converted: NAME: WHAT: FILES; WHAT TO DO\n"
    "  pelorin-convert: failed: NAME: REASON (at the end, for each series that failed)\n"
    "  pelorin-convert: cannot write output folder: FOLDER (REASON)\n"
    "  pelorin-convert: the index file FILE lists the tree ROOT, not ROOT: ...\n"
    "  pelorin-convert: cannot write index file: FILE (REASON)\n"
    "  pelorin-convert: another run is converting shard K of N into this folder (or:\n"
    "    the whole tree into this folder; into this folder)\n";

}  // namespace pelorin::cli::help
