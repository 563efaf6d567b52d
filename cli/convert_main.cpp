// pelorin-convert: converts a folder of DICOM slices from the command line.
#include <algorithm>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <exception>
#include <iostream>

#include "cli/chosen_series.h"
#include "cli/conversion_summary.h"
#include "cli/convert_options.h"
#include "cli/convert_program.h"
#include "cli/failure_message.h"
#include "cli/finding_lines.h"
#include "cli/series_checks.h"
#include "cli/series_info.h"
#include "cli/terminal_progress.h"
#include "cli/terminal_test.h"
#include "job/conversion_job.h"
#include "series/position_order.h"
#include "series/slice_runs.h"

namespace {

using namespace pelorin;
using namespace pelorin::cli;

void printWarning(const std::string& text) {
    std::cerr << kConvertProgram << ": warning: " << text << "\n";
}

// Says what the series' checks found: each warning, unless --quiet, and each refusal, which
// stops the conversion unless --as-stored makes it a warning too. True when the conversion may
// go on.
bool tellFindings(const ConvertCommand& command, const DicomSeries& series) {
    SliceRuns runs;
    findSliceRuns(series, runs);
    const auto findings = checkSeries(series, runs);
    const bool isRefused =
        !command.asStored && std::any_of(findings.begin(), findings.end(),
                                         [](const auto& f) { return f.refusalAdvice != nullptr; });
    for (const CheckedFinding& checked : findings) {
        if (isRefused && checked.refusalAdvice != nullptr) {
            std::cerr << kConvertProgram
                      << ": not converted: " << refusalText(checked, command.verbose) << "\n";
        } else if (!command.quiet) {
            for (const std::string& line : warningLines(checked.finding, command.verbose)) {
                printWarning(line);
            }
        }
    }
    std::cerr.flush();
    return !isRefused;
}

// Writes the detached headers beside the data files, unless the blocks hold compressed bytes
// (--as-stored), which no header describing raw samples may claim.
bool addHeaders(const ConvertCommand& command, const DicomSeries& series, WrittenFiles& written,
                ProgressSink& progress, CollectedFailures& failures,
                std::vector<std::string>& notes) {
    const bool isCompressed =
        std::any_of(series.slices.begin(), series.slices.end(),
                    [](const auto& slice) { return slice->isPixelDataEncapsulated; });
    for (const HeaderFormat format : command.headers) {
        if (isCompressed) {
            notes.push_back(std::string("no ") +
                            (format == HeaderFormat::Nrrd ? "NRRD" : "MetaImage") +
                            " header written: the blocks hold compressed pixel data as stored, "
                            "not samples");
        } else if (!addDetachedHeaders(format, written, progress, failures, notes)) {
            return false;
        }
    }
    return true;
}

int convertFolder(const ConvertCommand& command) {
    SilentProgress silent;
    TerminalProgress bar(stderr);
    const bool showsBar = !command.quiet && isTerminal(stderr);
    ProgressSink& progress = showsBar ? static_cast<ProgressSink&>(bar) : silent;
    CollectedFailures failures;

    const auto start = std::chrono::steady_clock::now();
    DicomSeries series;
    if (!loadFolderSeries(command.inputFolder, series, std::cerr) ||
        !chooseSeries(series, command.series, command.inputFolder, std::cerr)) {
        return kExitFailure;
    }
    if (command.order == SliceOrder::Position) {
        orderByPosition(series);
    }
    // Decided before any file is written.
    if (!tellFindings(command, series)) {
        return kExitFailure;
    }
    WrittenFiles written;
    int result = convertSeries(command.mode, series, command.outputBase, progress, failures,
                               written, command.values);
    std::vector<std::string> notes;
    if (result == 0 && !addHeaders(command, series, written, progress, failures, notes)) {
        result = -1;
    }
    progress.resetProgress();
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

    // Through the standard streams, which show paths whole on a Windows console.
    if (!command.quiet) {
        for (const auto& note : notes) {
            printWarning(note);
        }
    }
    for (const auto& failure : failures.failures) {
        std::cerr << failureMessage(failure, command.inputFolder) << "\n";
    }
    std::cerr.flush();
    if (result != 0) {
        return kExitFailure;
    }
    if (!command.quiet) {
        std::cout << summaryLine(written, seconds) << "\n" << std::flush;
    }
    return kExitSuccess;
}

}  // namespace

namespace pelorin::cli {

int runConvertProgram(std::span<const NativeText> arguments) {
    // The user's locale, as the window sets it; no number written depends on it.
    std::setlocale(LC_ALL, "");
    // Texts that may name a path or repeat an argument go through the standard streams, which
    // show them whole on a Windows console (console_streams.h).
    try {
        const ConvertCommand command = parseConvertCommand(arguments);
        switch (command.action) {
            case ConvertAction::Help:
                std::fputs(convertHelpText().c_str(), stdout);
                return kExitSuccess;
            case ConvertAction::Version:
                std::printf("%s %s\n", kConvertProgram, PELORIN_VERSION);
                return kExitSuccess;
            case ConvertAction::UsageError:
                std::cerr << kConvertProgram << ": " << command.error << "\nTry '"
                          << kConvertProgram << " --help'.\n";
                return kExitUsage;
            case ConvertAction::Info:
                return printSeriesInfo(command.inputFolder, command.series, command.order,
                                       command.verbose, std::cout, std::cerr);
            case ConvertAction::Convert:
                return convertFolder(command);
        }
    } catch (const std::exception& failure) {
        std::cerr << kConvertProgram << ": " << failure.what() << "\n";
    }
    return kExitFailure;
}

}  // namespace pelorin::cli
