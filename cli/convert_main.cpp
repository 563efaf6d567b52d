// pelorin-convert: converts a folder of DICOM slices from the command line.
#include <chrono>
#include <clocale>
#include <cstdio>
#include <exception>
#include <iostream>

#include "cli/batch_command.h"
#include "cli/control_escapes.h"
#include "cli/conversion_summary.h"
#include "cli/convert_options.h"
#include "cli/convert_program.h"
#include "cli/failure_message.h"
#include "cli/progress_bar.h"
#include "cli/series_info.h"
#include "job/finding_lines.h"
#include "job/series_job.h"
#include "platform/is_terminal.h"

namespace {

using namespace pelorin;
using namespace pelorin::cli;

// Only the text is escaped; the newline added after it is a real one, so a warning that holds a
// newline still takes one line.
void printWarning(const std::string& text) {
    std::cerr << kConvertProgram << ": warning: " << escapeControls(text) << "\n";
}

// Says what the series' checks found: each warning, unless --quiet, and each refusal, which
// stops the conversion unless --as-stored makes it a warning too.
void tellFindings(const ConvertCommand& command, const SeriesFindings& findings) {
    for (const CheckedFinding& checked : findings.findings) {
        // Advice alone does not make a refusal: under --as-stored the findings are not refused as
        // a whole, and the same finding falls to the branch below, where --quiet can silence it. A
        // real refusal is printed even with --quiet, as it explains the exit status.
        if (findings.isRefused && checked.refusalAdvice != nullptr) {
            std::cerr << kConvertProgram << ": not converted: "
                      << escapeControls(refusalText(checked, command.verbose)) << "\n";
        } else if (!command.quiet) {
            for (const std::string& line : warningLines(checked.finding, command.verbose)) {
                printWarning(line);
            }
        }
    }
    std::cerr.flush();
}

// Runs the job for one folder and turns its outcome into messages and an exit status. A folder
// problem, a series left out entirely and a refusal each return early; what remains is a
// conversion that ran, whose notes, failures and summary are told in that order.
int convertFolder(const ConvertCommand& command) {
    SilentProgress silent;
    ProgressBar bar(stderr, true);
    BarProgress barProgress(bar);
    const bool showsBar = !command.quiet && isTerminal(stderr);
    // The cast gives both arms of the conditional a common base type; both sinks live until the
    // function returns, so the reference stays valid.
    ProgressSink& progress = showsBar ? static_cast<ProgressSink&>(barProgress) : silent;

    // A steady clock is not moved by changes to the system time, so the duration cannot come out
    // negative.
    const auto start = std::chrono::steady_clock::now();
    const SeriesOutcome outcome =
        runSeriesJob(seriesSettingsOf(command), FolderSource{command.inputFolder, command.series},
                     command.outputBase, progress, [&](const SeriesFindings& findings) {
                         // Called from within the job, so the findings appear before its outcome
                         // is known here. It returns true even for a refusal, which is read from
                         // the outcome afterwards.
                         tellFindings(command, findings);
                         return true;
                     });
    if (!outcome.folderProblem.empty()) {
        std::cerr << kConvertProgram << ": " << escapeControls(outcome.folderProblem) << "\n";
        return kExitFailure;
    }
    if (outcome.isAllLeftOut) {
        // Here the warnings are the reason that nothing was converted, so they are printed as
        // errors and --quiet does not hide them.
        for (const std::string& text : outcome.findings.warningTexts(command.verbose)) {
            std::cerr << kConvertProgram << ": not converted: " << escapeControls(text) << "\n";
        }
        return kExitFailure;
    }
    // No message here: tellFindings has printed the refusals during the job.
    if (outcome.isRefused()) {
        return kExitFailure;
    }
    // The bar draws on stderr, where the messages below go too, so it is reset before they are
    // printed.
    progress.resetProgress();
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

    // Through the standard streams, which show paths whole on a Windows console.
    if (!command.quiet) {
        for (const auto& note : outcome.notes) {
            printWarning(note);
        }
    }
    for (const auto& failure : outcome.failures) {
        std::cerr << escapeControls(failureMessage(failure, command.inputFolder)) << "\n";
    }
    std::cerr.flush();
    // Returning before the summary keeps the "wrote" line on stdout for complete conversions only.
    if (!outcome.isComplete) {
        return kExitFailure;
    }
    if (!command.quiet) {
        std::cout << escapeControls(summaryLine(outcome.written, seconds)) << "\n" << std::flush;
    }
    return kExitSuccess;
}

}  // namespace

namespace pelorin::cli {

// Parses the arguments, runs the chosen action and returns the exit status. A wrong command line
// comes back as an action of its own with kExitUsage, while an exception from the parse or from an
// action ends in kExitFailure.
int runConvertProgram(std::span<const NativeText> arguments, const BatchOptions& batchHost) {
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
                std::cerr << kConvertProgram << ": " << escapeControls(command.error) << "\nTry '"
                          << kConvertProgram << " --help'.\n";
                return kExitUsage;
            case ConvertAction::Info:
                return printSeriesInfo(command.inputFolder, command.series, command.order,
                                       command.skippedKinds, command.verbose, std::cout, std::cerr);
            case ConvertAction::Convert:
                return convertFolder(command);
            case ConvertAction::Batch:
                return runBatchCommand(command, batchHost);
            case ConvertAction::Index:
                return runIndexCommand(command);
        }
    } catch (const std::exception& failure) {
        std::cerr << kConvertProgram << ": " << escapeControls(failure.what()) << "\n";
    }
    // Reached only after an exception, since each case of the switch returns.
    return kExitFailure;
}

}  // namespace pelorin::cli
