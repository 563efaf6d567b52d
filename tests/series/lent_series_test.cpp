// A catalogued series lent to its conversion: the records become the conversion's slices, which
// convert to the bytes of the series read from its files, and come back unchanged and in order.
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <filesystem>
#include <map>
#include <string>

#include "job/series_job.h"
#include "sample/sample_series.h"
#include "series/lent_series.h"
#include "series/position_order.h"
#include "series/series_loading.h"
#include "tests/support/recording_host.h"
#include "tests/support/sample_expectations.h"
#include "tests/support/temp_dir.h"
#include "tests/support/tree_catalogue.h"

namespace pelorin {
namespace {

namespace fs = std::filesystem;

// Converts one series twice in each mode, once on slices borrowed from the catalogue's records and
// once on the same files loaded afresh, and compares what the two runs write. The output folder is
// emptied before a run, so files left by an earlier mode cannot enter the comparison. The loan is
// held in an inner block: its end gives the records back, and only then are they compared with the
// copy taken beforehand.
std::map<std::string, std::string> converted(ConversionMode mode, DicomSeries& series,
                                             const fs::path& out) {
    fs::remove_all(out);
    fs::create_directories(out);
    test::RecordingSink progress;
    SeriesSettings settings;
    settings.mode = mode;
    settings.refuses = false;
    EXPECT_TRUE(runSeriesJob(settings, series, (out / "scan").native(), progress).isComplete);
    return test::writtenOutputs(out, "scan");
}

TEST(LentSeries, ConvertsAsItsFilesAndGivesItsRecordsBackUnchanged) {
    test::TempDir dir;
    sample::SeriesOptions options;
    options.positions = 7;
    options.rows = 4;
    options.columns = 3;
    options.gaps = {4};
    sample::writeTree(dir / "tree", 3, options);
    SeriesCatalogue catalogue = test::catalogueTree(dir / "tree");
    ASSERT_FALSE(catalogue.series().empty());
    for (std::size_t i = 0; i < catalogue.series().size(); ++i) {
        // A copy, not a reference: the loan empties the catalogue's own slices, and the comparison
        // after it needs the old values.
        const std::deque<SliceRecord> before = catalogue.series()[i].slices;
        DicomSeries fromFiles = test::cataloguedSeries(catalogue, i);
        DicomSeries loaded;
        // Both sides start from one list of paths, so a difference in output can only come from
        // how the headers were obtained.
        loaded.filePaths = fromFiles.filePaths;
        loadSeries(loaded);
        orderSeries(loaded);
        for (const ConversionMode mode : {kMultiRaw, kFilledVolume, kRunVolumes}) {
            {
                LentSeries lent(catalogue.seriesAt(i), catalogue.root());
                EXPECT_TRUE(catalogue.series()[i].slices.empty());
                ASSERT_EQ(lent.series().slices.size(), before.size());
                // Put in another order than the records', as a conversion does.
                orderByPosition(lent.series());
                // The loan has to give the records back in their old order even after its slices
                // were moved about.
                std::reverse(lent.series().slices.begin(), lent.series().slices.end());
                orderSeries(lent.series());
                EXPECT_EQ(converted(mode, lent.series(), dir / "lent"),
                          converted(mode, loaded, dir / "loaded"))
                    << catalogue.series()[i].key << " mode " << mode;
            }
            EXPECT_EQ(catalogue.series()[i].slices, before) << catalogue.series()[i].key;
        }
    }
}

}  // namespace
}  // namespace pelorin
