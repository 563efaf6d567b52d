#include "series/series_slice.h"

#include <functional>
#include <utility>

#include "series/uid_hash.h"

namespace pelorin {

std::size_t SliceTextPool::Hash::operator()(const std::shared_ptr<const SliceTexts>& texts) const {
    const std::hash<std::string> hash;
    std::size_t h = hash(texts->seriesInstanceUid);
    for (const std::string* text :
         {&texts->modality, &texts->photometricInterpretation, &texts->transferSyntaxUid}) {
        h = h * 31 + hash(*text);
    }
    return h;
}

std::shared_ptr<const SliceTexts> SliceTextPool::textsOf(const SliceHeader& header) {
    {
        const std::lock_guard lock(mutex_);
        if (last_ && last_->seriesInstanceUid == header.seriesInstanceUid &&
            last_->modality == header.modality &&
            last_->photometricInterpretation == header.photometricInterpretation &&
            last_->transferSyntaxUid == header.transferSyntaxUid) {
            return last_;
        }
    }
    return textsOf(SliceTexts{header.seriesInstanceUid, header.modality,
                              header.photometricInterpretation, header.transferSyntaxUid});
}

std::shared_ptr<const SliceTexts> SliceTextPool::textsOf(SliceTexts texts) {
    auto made = std::make_shared<const SliceTexts>(std::move(texts));
    const std::lock_guard lock(mutex_);
    last_ = *texts_.insert(std::move(made)).first;
    return last_;
}

SeriesSlice::SeriesSlice(NativeText path, std::shared_ptr<const SliceTexts> texts)
    : path_(std::move(path)), texts_(std::move(texts)) {}

SeriesSlice::SeriesSlice(const SliceFields& fields, NativeText path,
                         std::shared_ptr<const SliceTexts> texts)
    : SliceFields(fields), path_(std::move(path)), texts_(std::move(texts)) {}

void SeriesSlice::setSopInstanceUidHash(std::uint64_t hash) {
    const std::string text = hashText(hash, sopKey_.size());
    sopKeyLength_ = static_cast<std::uint8_t>(text.copy(sopKey_.data(), sopKey_.size()));
}

std::unique_ptr<SeriesSlice> seriesSliceOf(const SliceHeader& header, SliceTextPool& pool) {
    auto slice = std::make_unique<SeriesSlice>(header, header.path.native(), pool.textsOf(header));
    if (!header.sopInstanceUidKey().empty()) {
        slice->setSopInstanceUidHash(uidHash(header.sopInstanceUidKey()));
    }
    return slice;
}

std::shared_ptr<const SliceTexts> sliceTextsOf(const SeriesFacts& facts) {
    return std::make_shared<const SliceTexts>(SliceTexts{facts.seriesInstanceUid, facts.modality,
                                                         facts.photometricInterpretation,
                                                         facts.transferSyntaxUid});
}

std::unique_ptr<SeriesSlice> seriesSliceOf(const SliceRecord& record, const SeriesFacts& facts,
                                           std::shared_ptr<const SliceTexts> texts,
                                           const NativeText& rootPrefix) {
    auto slice = std::make_unique<SeriesSlice>(rootPrefix + record.relativePath, std::move(texts));
    setFieldsOf(record, facts, *slice);
    // Equal keys for equal UIDs is all the checks ask of it.
    if (record.isPresent(presence::kSopInstanceUid)) {
        slice->setSopInstanceUidHash(record.sopInstanceUidHash);
    }
    return slice;
}

}  // namespace pelorin
