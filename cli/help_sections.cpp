#include "cli/help_sections.h"

namespace pelorin::cli::help {

const std::string_view kUsage =
    "Usage: pelorin-convert [--mode MODE] [--format FORMAT]... [--header FORMAT]...\n"
    "                       [--sidecar [--sidecar-identifiers]] [--preview]\n"
    "                       [--series N|UID] [--order ORDER] [--rescale]\n"
    "                       [--as-stored] [--quiet | --verbose]\n"
    "                       INPUT_FOLDER OUTPUT_BASE\n"
    "       pelorin-convert --info [--series N|UID] [--order ORDER] [--verbose]\n"
    "                       INPUT_FOLDER\n"
    "       pelorin-convert --batch [--mode MODE] [--format FORMAT]...\n"
    "                       [--header FORMAT]...\n"
    "                       [--sidecar [--sidecar-identifiers]] [--preview]\n"
    "                       [--name PATTERN] [--shard K/N] [--index FILE] [--force]\n"
    "                       [--order ORDER] [--rescale] [--as-stored]\n"
    "                       [--quiet | --verbose] ROOT OUTPUT_FOLDER\n"
    "       pelorin-convert --index FILE ROOT\n"
    "       pelorin-convert -h | --help | --version\n"
    "\n";

const std::string_view kConversion =
    "Converts the DICOM slices of INPUT_FOLDER (one slice per file) into plain pixel\n"
    "data. Every entry of the folder is tried; files that are not DICOM image slices\n"
    "are skipped. Slices are ordered by Instance Number (or, with --order position,\n"
    "by their position). A gap is a step between neighbouring slices that leaves at\n"
    "least one slice position empty, measured along the slice normal by the typical\n"
    "step between slices. A trailing separator on INPUT_FOLDER is added when\n"
    "missing. OUTPUT_BASE is a path without extension to which the suffixes are\n"
    "appended directly: BASE0001.raw, BASE0002.raw, ... (mode raw); BASE.vol and\n"
    "BASE.vif (modes volume and filled); BASE_1.vol, BASE_1.vif, BASE_2.vol, ...\n"
    "(mode runs). With --header, BASE0001.nhdr or BASE.mhd and the like stand beside\n"
    "them. Without --series every slice of the folder is converted, whatever series\n"
    "it belongs to. Every block is rows x columns x bytes per sample x samples per\n"
    "pixel of the first slice. Existing files of those names are overwritten.\n"
    "Files in explicit or implicit VR little-endian, explicit VR big-endian (samples\n"
    "swapped) and deflated explicit VR little-endian are read; compressed pixel data\n"
    "of JPEG (baseline, extended, lossless), JPEG-LS, JPEG 2000 and RLE is decoded\n"
    "into the samples an uncompressed file holds (colour as RGB, pixel by pixel).\n"
    "\n";

const std::string_view kConsole =
    "While converting, a progress bar is drawn on standard error when it is a\n"
    "terminal. At the end one line on standard output tells how many files and bytes\n"
    "were written and names them (all of up to five, else the first and the last).\n"
    "\n";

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
    "  pixel data of a lossy compression (the values are not the scanner's\n"
    "  originals) multi-valued attributes the reader could not read, one line per\n"
    "  attribute:\n"
    "    N of M slices have fewer than 3 values in Window Center (0028,1050); ...\n"
    "\n";

const std::string_view kRefusals =
    "Refusals: unless --as-stored is given, nothing is written and the status is 1\n"
    "when\n"
    "  slices hold compressed pixel data that no decoder reads (decompress\n"
    "    them first with a DICOM toolkit)\n"
    "  files hold several frames (Number of Frames (0028,0008)) that cannot be made\n"
    "    slices of their own; all but the first would be lost\n"
    "  mosaics (Image Type MOSAIC) do not say how many images they tile\n"
    "  the output would hold more zero padding than pixel data read (a first slice\n"
    "    whose size the other files do not have)\n"
    "\n";

const std::string_view kInfo =
    "--info prints the entries listed, slices loaded and entries skipped (a count\n"
    "per reason: not a regular file, not DICOM, cut short at an offset in an\n"
    "element, ...), the transfer syntaxes and how each is read, the geometry of the\n"
    "first slice, the slice normal, the typical step and the spacing used, the\n"
    "Instance Number range, the gaps and the runs that the modes filled and runs\n"
    "would cut, with every warning and refusal above. It lists every series found\n"
    "(UID, Series Number, Modality, slices, rows x columns).\n"
    "\n";

const std::string_view kBatch =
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
    "(or the whole tree) into an output folder: a second stops at once. --index FILE\n"
    "ROOT walks and parses the tree once and writes FILE; --batch --index FILE ROOT\n"
    "OUTPUT_FOLDER reads it instead of walking, so that the shards of one tree share\n"
    "one walk. A slice file no longer of the size and last write the index gives, or\n"
    "reached through a link out of ROOT, fails its series.\n"
    "\n";

const std::string_view kExitStatus =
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
    "\n";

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

}  // namespace pelorin::cli::help
