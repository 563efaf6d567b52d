/*
 * Makes the slices that a conversion holds, from a parsed header or from a stored record with its
 * series' facts, and turns them back into records. On the header path the shared texts come from a
 * SliceTextPool, which keeps one object per distinct set. On the record path the caller makes the
 * texts beforehand and passes them in. takeSliceRecord moves the path out of its slice, so
 * anything that needs the slice's filePath has to run before it.
 */
#include "series/series_slice.h"

#include <functional>
#include <utility>

#include "series/uid_hash.h"

namespace pelorin {

// The hash leaves out rootPrefix and origin although Equal compares them. Sets that differ only
// there share a hash and are told apart by Equal, while equal sets still hash alike, as the
// unordered_set requires.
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
        // The inner scope releases the mutex before the other overload locks it again, since a
        // std::mutex must not be locked twice by one thread. A match here returns without copying
        // a text.
        const std::lock_guard lock(mutex_);
        if (last_ && last_->seriesInstanceUid == header.seriesInstanceUid &&
            last_->modality == header.modality &&
            last_->photometricInterpretation == header.photometricInterpretation &&
            last_->transferSyntaxUid == header.transferSyntaxUid) {
            return last_;
        }
    }
    return textsOf(SliceTexts{{},
                              nullptr,
                              header.seriesInstanceUid,
                              header.modality,
                              header.photometricInterpretation,
                              header.transferSyntaxUid});
}

std::shared_ptr<const SliceTexts> SliceTextPool::textsOf(SliceTexts texts) {
    auto made = std::make_shared<const SliceTexts>(std::move(texts));
    const std::lock_guard lock(mutex_);
    // Where an equal set is already kept, insert gives that older element and the new object is
    // dropped, so callers share one pointer.
    last_ = *texts_.insert(std::move(made)).first;
    return last_;
}

SeriesSlice::SeriesSlice(NativeText path, std::shared_ptr<const SliceTexts> texts)
    : path_(std::move(path)), texts_(std::move(texts)) {}

SeriesSlice::SeriesSlice(const SliceFields& fields, NativeText path,
                         std::shared_ptr<const SliceTexts> texts)
    : SliceFields(fields), path_(std::move(path)), texts_(std::move(texts)) {}

void SeriesSlice::setSopInstanceUidHash(std::uint64_t hash, bool isKey) {
    sopHash_ = hash;
    hasSopKey_ = isKey;
}

std::unique_ptr<SeriesSlice> seriesSliceOf(const SliceHeader& header, SliceTextPool& pool) {
    auto slice = std::make_unique<SeriesSlice>(header, header.path.native(), pool.textsOf(header));
    const std::string_view uid = header.sopInstanceUidKey();
    // An empty key is still hashed but marked as no key, so sopInstanceUidKey gives an empty view
    // for the slice.
    slice->setSopInstanceUidHash(uidHash(uid), !uid.empty());
    return slice;
}

std::shared_ptr<const SliceTexts> sliceTextsOf(const SeriesFacts& facts, NativeText rootPrefix,
                                               std::shared_ptr<const SliceOrigin> origin) {
    return std::make_shared<const SliceTexts>(
        SliceTexts{std::move(rootPrefix), std::move(origin), facts.seriesInstanceUid,
                   facts.modality, facts.photometricInterpretation, facts.transferSyntaxUid});
}

std::vector<std::shared_ptr<const SliceTexts>> sliceTextsBySyntax(
    const SeriesFacts& facts, const NativeText& rootPrefix,
    const std::shared_ptr<const SliceOrigin>& origin) {
    std::vector<std::shared_ptr<const SliceTexts>> texts;
    // The position in the vector is the syntax number: the series' own at 0, then others() from 1.
    // Two other syntaxes thus give three entries, and a record's transferSyntax can index them
    // directly.
    texts.push_back(sliceTextsOf(facts, rootPrefix, origin));
    for (const std::string& other : facts.otherSyntaxes.others()) {
        SliceTexts withOther = *texts.front();
        withOther.transferSyntaxUid = other;
        texts.push_back(std::make_shared<const SliceTexts>(std::move(withOther)));
    }
    return texts;
}

std::unique_ptr<SeriesSlice> seriesSliceOf(SliceRecord record, const SeriesFacts& facts,
                                           std::shared_ptr<const SliceTexts> texts) {
    auto slice = std::make_unique<SeriesSlice>(std::move(record.relativePath), std::move(texts));
    setFieldsOf(record, facts, *slice);
    // Equal keys for equal UIDs is all the checks ask of it.
    slice->setSopInstanceUidHash(record.sopInstanceUidHash,
                                 record.isPresent(presence::kSopInstanceUid));
    return slice;
}

}  // namespace pelorin

namespace pelorin {

SliceRecord takeSliceRecord(SeriesSlice& slice) {
    return sliceRecordOf(slice, slice.takePathText(), slice.modifiedNanoseconds,
                         slice.sopInstanceUidHash());
}

}  // namespace pelorin
