#include "job/folder_series.h"

#include <exception>
#include <iostream>
#include <vector>

#include "job/failure_text.h"
#include "platform/list_directory.h"
#include "platform/utf8_text.h"
#include "series/series_loading.h"
#include "series/series_selection.h"

namespace pelorin {

namespace {

// The reader's own lines for the warnings its walks counted, file after file in listing order,
// on standard error. The slices and the skipped entries are each in listing order, so the
// listing interleaves them.
void writeReaderWarningLines(const DicomSeries& series) {
    std::size_t slice = 0;
    std::size_t skipped = 0;
    for (const auto& path : series.filePaths) {
        const DecodeWarningCounts* counts = nullptr;
        if (slice < series.slices.size() && series.slices[slice]->filePath() == path) {
            counts = &series.slices[slice++]->decodeWarnings;
            // The further images of a file of several are slices of the same path.
            while (slice < series.slices.size() && series.slices[slice]->filePath() == path) {
                ++slice;
            }
        } else if (skipped < series.skipped.size() && series.skipped[skipped].path == path) {
            counts = &series.skipped[skipped++].decodeWarnings;
        } else {
            continue;  // past a failure of the loading: not parsed
        }
        for (std::size_t k = 0; k < kDecodeWarningKinds; ++k) {
            for (std::uint32_t n = 0; n < (*counts)[k]; ++n) {
                std::cerr << decodeWarningFacts(static_cast<DecodeWarning>(k)).line << '\n';
            }
        }
    }
    std::cerr.flush();
}

bool loadListing(const NativeText& folder, DicomSeries& series, ListedPaths paths) {
    try {
        if (paths == ListedPaths::WithReaderLines) {
            series.listing = listDirectory(folder, nativeFromAscii("*.*"), series.filePaths);
            loadSeries(series);
        } else {
            std::vector<NativeText> listed;
            series.listing = listDirectory(folder, nativeFromAscii("*.*"), listed);
            loadSeries(series, listed);
        }
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace

bool loadListedSeries(const NativeText& folder, DicomSeries& series, ListedPaths paths) {
    const bool isLoaded = loadListing(folder, series, paths);
    if (paths == ListedPaths::WithReaderLines) {
        writeReaderWarningLines(series);
    }
    return isLoaded;
}

std::string loadFolderSeries(const NativeText& folder, DicomSeries& series, ListedPaths paths) {
    if (loadListedSeries(folder, series, paths)) {
        orderSeries(series);
        return {};
    }
    // The one report of a folder without slices; the series tells why.
    return folderFailureText(folder, series);
}

std::string chooseFolderSeries(DicomSeries& series, const std::optional<std::string>& selector,
                               const NativeText& folder) {
    if (!selector) {
        return {};
    }
    const std::string problem = keepSeries(series, *selector);
    return problem.empty() ? problem : problem + " in folder: " + utf8Text(folder);
}

}  // namespace pelorin
