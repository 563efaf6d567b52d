// Times the index step of a batch over a tree: the walk, a header parse per file, the grouping
// into a catalogue and the index file, one file after the other; prints the seconds, the
// counts and the peak resident size. Usage: pelorin_tree_index ROOT INDEX_FILE
#include <chrono>
#include <cstdio>

#include <sys/resource.h>

#include "series/index_file.h"
#include "tests/support/tree_catalogue.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: pelorin_tree_index ROOT INDEX_FILE\n");
        return 2;
    }
    const auto start = std::chrono::steady_clock::now();
    pelorin::test::CatalogueCounts counts;
    const pelorin::SeriesCatalogue catalogue = pelorin::test::catalogueTree(argv[1], &counts);
    const auto walked = std::chrono::steady_clock::now();
    pelorin::test::writeIndex(argv[2], catalogue, {});
    const auto written = std::chrono::steady_clock::now();
    struct rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    std::printf(
        "files %llu, series %zu, slices %zu, not slices %llu; walk and catalogue %.3f s, index "
        "%.3f s; peak %ld KiB; %zu bytes a record\n",
        static_cast<unsigned long long>(counts.walk.files), catalogue.series().size(),
        catalogue.sliceCount(), static_cast<unsigned long long>(counts.notSlices),
        std::chrono::duration<double>(walked - start).count(),
        std::chrono::duration<double>(written - walked).count(), usage.ru_maxrss,
        sizeof(pelorin::SliceRecord));
    return 0;
}
