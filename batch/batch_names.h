#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "batch/name_pattern.h"
#include "series/index_file.h"

namespace pelorin {

// The output name of a series, and the series that owns it.
struct BatchName {
    std::string name;      // NamePattern::expand: UTF-8, "/" between folders
    std::string ownerKey;  // the key of the series that keeps the name
    bool isOwn(const std::string& key) const { return ownerKey == key; }
};

// Names every series of the tree by `pattern`. Series whose names are one name
// (nameCollisionKey) share one owner, the first of them by key, whatever runs over the tree and
// whichever of its shards: the others fail, the same in every run.
std::unordered_map<std::string, BatchName> nameTreeSeries(const std::vector<IndexedSeries>& series,
                                                          const NamePattern& pattern);

// Gives every name its owner anew: of the series whose names are one name, the first by key.
void assignNameOwners(std::unordered_map<std::string, BatchName>& names);

// "a/b/c" is the name "c" in the folder "a/b/": the folder part, its "/" included, and the leaf.
std::string folderPartOf(const std::string& name);
std::string leafOf(const std::string& name);

}  // namespace pelorin
