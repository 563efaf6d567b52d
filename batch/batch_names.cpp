/*
 * Expands the pattern into a name for each series, then settles which series owns a name that
 * several share; the path helpers split a name after its last slash.
 */
#include "batch/batch_names.h"

namespace pelorin {

std::unordered_map<std::string, BatchName> nameTreeSeries(const std::vector<IndexedSeries>& series,
                                                          const NamePattern& pattern) {
    std::unordered_map<std::string, BatchName> names;
    for (const IndexedSeries& one : series) {
        names[one.key] = BatchName{pattern.expand(nameFieldsOf(one.facts, one.key)), {}};
    }
    assignNameOwners(names);
    return names;
}

void assignNameOwners(std::unordered_map<std::string, BatchName>& names) {
    std::unordered_map<std::string, std::string> owners;  // by collision key
    for (const auto& [key, named] : names) {
        const auto [owner, isNew] = owners.try_emplace(nameCollisionKey(named.name), key);
        // Map order is unspecified, so the smallest key must win: "b", "a", "c" under one name
        // leave "a" in any order.
        if (!isNew && key < owner->second) {
            owner->second = key;
        }
    }
    // Needs its own pass: an owner is final only after every name was seen.
    for (auto& [key, named] : names) {
        named.ownerKey = owners.at(nameCollisionKey(named.name));
    }
}

std::string folderPartOf(const std::string& name) {
    const std::size_t slash = name.rfind('/');
    // Without a slash this is empty, so leafOf returns the whole name.
    return slash == std::string::npos ? std::string() : name.substr(0, slash + 1);
}

std::string leafOf(const std::string& name) {
    return name.substr(folderPartOf(name).size());
}

}  // namespace pelorin
