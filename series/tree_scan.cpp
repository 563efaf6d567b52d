#include "series/tree_scan.h"

#include <memory>
#include <string_view>

#include "dicom/dicom_directory.h"
#include "series/parallel_parse.h"

namespace pelorin {

namespace {

// Files parsed at once: enough to keep every thread busy, few enough that their headers stay
// small beside a tree's records.
constexpr std::size_t kFilesAtOnce = 256;

struct WaitingFile {
    std::filesystem::path path;
    std::filesystem::path relative;
    std::int64_t modifiedNanoseconds = 0;
    std::unique_ptr<SliceHeader> header;
    std::optional<ReadFailure> failure;
};

class TreeScan {
  public:
    explicit TreeScan(const SliceFound& onSlice) : onSlice_(onSlice) {}

    TreeScanCounts run(const std::filesystem::path& root) {
        const TreeWalkCounts walked = walkTree(root, [&](const TreeFile& file) {
            waiting_.push_back({file.path, file.relative, file.modifiedNanoseconds, {}, {}});
            if (waiting_.size() == kFilesAtOnce) {
                parseWaiting();
            }
        });
        parseWaiting();
        counts_.files = walked.files;
        counts_.folders = walked.folders;
        counts_.walkSkips = walked.skipped;
        return counts_;
    }

  private:
    void parseWaiting() {
        std::exception_ptr failure;
        const std::size_t parsed = parseInParallel(
            waiting_.size(),
            [&](std::size_t i) {
                WaitingFile& file = waiting_[i];
                file.header = std::make_unique<SliceHeader>(file.path);
                file.failure = file.header->parseDicomFileFailure();
            },
            failure);
        if (failure) {
            std::rethrow_exception(failure);
        }
        for (std::size_t i = 0; i < parsed; ++i) {
            const WaitingFile& file = waiting_[i];
            if (isDicomDirectory(*file.header)) {
                ++counts_.dicomDirectories;
            } else if (file.failure) {
                ++counts_.notSlices[static_cast<std::size_t>(file.failure->kind)];
            } else {
                ++counts_.slices;
                onSlice_(*file.header, file.relative, file.modifiedNanoseconds);
            }
        }
        waiting_.clear();
    }

    const SliceFound& onSlice_;
    TreeScanCounts counts_;
    std::vector<WaitingFile> waiting_;
};

// The name of each count in an index, and where it is kept.
struct CountName {
    std::string_view name;
    std::uint64_t& (*of)(TreeScanCounts& counts);
};

template <TreeSkip why>
std::uint64_t& walkSkip(TreeScanCounts& c) {
    return c.walkSkips[static_cast<std::size_t>(why)];
}

template <ReadFailureKind kind>
std::uint64_t& notSlice(TreeScanCounts& c) {
    return c.notSlices[static_cast<std::size_t>(kind)];
}

constexpr std::array<CountName, 4 + kTreeSkipKinds + kReadFailureKinds> kCountNames = {{
    {"files", [](TreeScanCounts& c) -> std::uint64_t& { return c.files; }},
    {"folders", [](TreeScanCounts& c) -> std::uint64_t& { return c.folders; }},
    {"slices", [](TreeScanCounts& c) -> std::uint64_t& { return c.slices; }},
    {"dicomdir", [](TreeScanCounts& c) -> std::uint64_t& { return c.dicomDirectories; }},
    {"hidden", walkSkip<TreeSkip::kHidden>},
    {"repeated-folder", walkSkip<TreeSkip::kRepeatedFolder>},
    {"not-regular", walkSkip<TreeSkip::kNotRegular>},
    {"unreadable-folder", walkSkip<TreeSkip::kUnreadableFolder>},
    {"not-a-regular-file", notSlice<ReadFailureKind::kNotRegularFile>},
    {"cannot-open", notSlice<ReadFailureKind::kCannotOpen>},
    {"not-dicom", notSlice<ReadFailureKind::kNotDicom>},
    {"no-pixel-data", notSlice<ReadFailureKind::kNoPixelData>},
    {"truncated", notSlice<ReadFailureKind::kTruncated>},
    {"length-past-end", notSlice<ReadFailureKind::kLengthPastEnd>},
    {"sequence-delimiter", notSlice<ReadFailureKind::kSequenceDelimiter>},
    {"item-delimiter", notSlice<ReadFailureKind::kItemDelimiter>},
    {"too-deep", notSlice<ReadFailureKind::kTooDeep>},
    {"broken-structure", notSlice<ReadFailureKind::kTagReadError>},
    {"big-endian", notSlice<ReadFailureKind::kBigEndian>},
    {"deflated", notSlice<ReadFailureKind::kDeflated>},
}};

}  // namespace

TreeScanCounts scanTree(const std::filesystem::path& root, const SliceFound& onSlice) {
    return TreeScan(onSlice).run(root);
}

std::vector<IndexCount> indexCountsOf(const TreeScanCounts& counts) {
    TreeScanCounts copy = counts;
    std::vector<IndexCount> named;
    for (const CountName& count : kCountNames) {
        named.push_back({std::string(count.name), count.of(copy)});
    }
    return named;
}

TreeScanCounts treeScanCountsOf(const std::vector<IndexCount>& counts) {
    TreeScanCounts read;
    for (const IndexCount& count : counts) {
        for (const CountName& known : kCountNames) {
            if (known.name == count.name) {
                known.of(read) = count.value;
            }
        }
    }
    return read;
}

}  // namespace pelorin
