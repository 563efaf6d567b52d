/*
 * Shows a running batch on the terminal and relays it. Each event is first turned into a bar
 * movement or a line said through the bar, then handed on unchanged to the second listener, if
 * there is one. The quiet and verbose settings shape only what is printed here, so that listener
 * hears every event with its full arguments.
 */
#include "cli/batch_console.h"

#include "batch/batch_series.h"
#include "cli/convert_options.h"

namespace pelorin::cli {

BatchConsole::BatchConsole(bool isBarShown, bool quiet, bool verbose, BatchListener* alsoHears)
    : bar_(stderr, isBarShown), quiet_(quiet), verbose_(verbose), alsoHears_(alsoHears) {}

void BatchConsole::started(std::uint64_t slices) {
    bar_.restart(slices, false);
    if (alsoHears_ != nullptr) {
        alsoHears_->started(slices);
    }
}

void BatchConsole::progressed(std::uint64_t slices) {
    bar_.advance(slices);
    if (alsoHears_ != nullptr) {
        alsoHears_->progressed(slices);
    }
}

// Moves nothing on the bar, which advances by progressed() alone; only the other listener uses
// this.
void BatchConsole::sliceCopied() {
    if (alsoHears_ != nullptr) {
        alsoHears_->sliceCopied();
    }
}

void BatchConsole::treeWarning(const std::string& text) {
    warn(text);
    if (alsoHears_ != nullptr) {
        alsoHears_->treeWarning(text);
    }
}

void BatchConsole::seriesChecked(const std::string& name, const SeriesFindings& findings) {
    // Refusals go straight to the bar and not through warn(), so --quiet does not hide them. A
    // refused series has only its refusal texts printed, not its warnings.
    if (findings.isRefused) {
        for (const std::string& text : findings.refusalTexts(verbose_)) {
            bar_.say(std::string(kConvertProgram) + ": not converted: " + name + ": " + text);
        }
    } else {
        for (const std::string& text : findings.warningTexts(verbose_)) {
            warn(name + ": " + text);
        }
    }
    if (alsoHears_ != nullptr) {
        alsoHears_->seriesChecked(name, findings);
    }
}

void BatchConsole::seriesNote(const std::string& name, const std::string& note) {
    warn(name + ": " + note);
    if (alsoHears_ != nullptr) {
        alsoHears_->seriesNote(name, note);
    }
}

void BatchConsole::seriesUnreadable(const std::string& name,
                                    const std::vector<std::filesystem::path>& files,
                                    std::size_t folders) {
    warn(name + ": " + unreadableWarning(files, folders, verbose_));
    if (alsoHears_ != nullptr) {
        alsoHears_->seriesUnreadable(name, files, folders);
    }
}

void BatchConsole::finish() {
    bar_.finish(true);
}

// The one place where --quiet is applied; a message that must always be seen has to bypass it.
void BatchConsole::warn(const std::string& text) {
    if (!quiet_) {
        bar_.say(std::string(kConvertProgram) + ": warning: " + text);
    }
}

}  // namespace pelorin::cli
