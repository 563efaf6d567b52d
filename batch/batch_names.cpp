#include "batch/batch_names.h"

namespace pelorin {

std::unordered_map<std::string, BatchName> nameTreeSeries(const std::vector<IndexedSeries>& series,
                                                          const NamePattern& pattern) {
    std::unordered_map<std::string, BatchName> names;
    std::unordered_map<std::string, std::string> owners;  // by collision key
    for (const IndexedSeries& one : series) {
        std::string name = pattern.expand(nameFieldsOf(one.facts, one.key));
        const auto [owner, isNew] = owners.try_emplace(nameCollisionKey(name), one.key);
        if (!isNew && one.key < owner->second) {
            owner->second = one.key;
        }
        names[one.key] = BatchName{std::move(name), {}};
    }
    for (auto& [key, named] : names) {
        named.ownerKey = owners.at(nameCollisionKey(named.name));
    }
    return names;
}

std::string folderPartOf(const std::string& name) {
    const std::size_t slash = name.rfind('/');
    return slash == std::string::npos ? std::string() : name.substr(0, slash + 1);
}

std::string leafOf(const std::string& name) {
    return name.substr(folderPartOf(name).size());
}

}  // namespace pelorin
