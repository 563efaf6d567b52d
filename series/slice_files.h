#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "series/series_findings.h"

namespace pelorin {

using SliceTest = std::function<bool(const SliceFields&)>;

// The files of the slices of `slices` that pass `test`, in their order: a file of several images
// once for the images of it that follow each other. `count` becomes the number of those slices.
std::vector<std::filesystem::path> filesWhere(
    const std::vector<std::unique_ptr<SliceFields>>& slices, const SliceTest& test,
    std::size_t& count);

// A finding of `facts` counting the slices of `slices` that pass `test`; none where no slice does.
std::optional<SeriesFinding> findingWhere(const std::vector<std::unique_ptr<SliceFields>>& slices,
                                          const SliceTest& test, FindingFacts facts);

}  // namespace pelorin
