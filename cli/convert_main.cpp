// pelorin-convert: converts a folder of DICOM slices from the command line.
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
#include "cli/series_info.h"
#include "cli/terminal_progress.h"
#include "cli/terminal_test.h"
#include "job/conversion_job.h"

namespace {

using namespace pelorin;
using namespace pelorin::cli;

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
    WrittenFiles written;
    int result = convertSeries(command.mode, series, command.outputBase, progress, failures,
                               written, command.values);
    std::vector<std::string> notes;
    for (const HeaderFormat format : command.headers) {
        if (result == 0 && !addDetachedHeaders(format, written, progress, failures, notes)) {
            result = -1;
        }
    }
    progress.resetProgress();
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

    // Through the standard streams, which show paths whole on a Windows console.
    for (const auto& note : notes) {
        std::cerr << kConvertProgram << ": warning: " << note << "\n";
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
                return printSeriesInfo(command.inputFolder, command.series, std::cout, std::cerr);
            case ConvertAction::Convert:
                return convertFolder(command);
        }
    } catch (const std::exception& failure) {
        std::cerr << kConvertProgram << ": " << failure.what() << "\n";
    }
    return kExitFailure;
}

}  // namespace pelorin::cli
