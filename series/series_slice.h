#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "dicom/slice_fields.h"
#include "dicom/slice_header.h"
#include "platform/native_text.h"
#include "series/slice_record.h"

namespace pelorin {

// The texts that a conversion compares slice by slice, kept once for all the slices of a series
// that share them.
struct SliceTexts {
    // What the slices' paths are below, in joinPrefixOf form; empty where they are whole.
    NativeText rootPrefix;
    // Who gave the slices' sizes and last writes, where no parse in this run did.
    std::shared_ptr<const SliceOrigin> origin;
    std::string seriesInstanceUid;
    std::string modality;
    std::string photometricInterpretation;
    std::string transferSyntaxUid;
    friend bool operator==(const SliceTexts&, const SliceTexts&) = default;
};

// The texts of the slices of one series being made, each distinct set kept once. Safe to use
// from several threads at once.
class SliceTextPool {
  public:
    std::shared_ptr<const SliceTexts> textsOf(const SliceHeader& header);
    std::shared_ptr<const SliceTexts> textsOf(SliceTexts texts);

  private:
    struct Hash {
        std::size_t operator()(const std::shared_ptr<const SliceTexts>& texts) const;
    };
    struct Equal {
        bool operator()(const std::shared_ptr<const SliceTexts>& a,
                        const std::shared_ptr<const SliceTexts>& b) const {
            return *a == *b;
        }
    };
    std::mutex mutex_;
    std::shared_ptr<const SliceTexts> last_;  // most slices share the texts of the one before
    std::unordered_set<std::shared_ptr<const SliceTexts>, Hash, Equal> texts_;
};

// One slice of a series being converted: the fields of its header that a conversion reads, its
// path as plain text (below a root prefix its texts keep, where it has one) and its texts shared
// with the other slices of the series, never the whole header.
class SeriesSlice final : public SliceFields {
  public:
    SeriesSlice(NativeText path, std::shared_ptr<const SliceTexts> texts);
    SeriesSlice(const SliceFields& fields, NativeText path,
                std::shared_ptr<const SliceTexts> texts);

    std::filesystem::path filePath() const override {
        return texts_->rootPrefix.empty() ? path_ : texts_->rootPrefix + path_;
    }
    const std::string& seriesInstanceUidText() const override { return texts_->seriesInstanceUid; }
    const std::string& modalityText() const override { return texts_->modality; }
    const std::string& photometricInterpretationText() const override {
        return texts_->photometricInterpretation;
    }
    const std::string& transferSyntaxUidText() const override { return texts_->transferSyntaxUid; }
    // The bytes of the hash of the SOP Instance UID, where the slice has a key.
    const SliceOrigin* sliceOrigin() const override { return texts_->origin.get(); }
    std::string_view sopInstanceUidKey() const override {
        return hasSopKey_
                   ? std::string_view(reinterpret_cast<const char*>(&sopHash_), sizeof sopHash_)
                   : std::string_view();
    }
    // The hash (uidHash) of the SOP Instance UID, and whether it is the slice's key: a slice
    // made from a record keeps the record's hash whatever the UID's presence.
    void setSopInstanceUidHash(std::uint64_t hash, bool isKey);
    std::uint64_t sopInstanceUidHash() const { return sopHash_; }

    // Takes the path below the texts' root prefix, which leaves the slice without one.
    NativeText takePathText() { return std::move(path_); }
    // The slice's place in the series it was made for, whatever order it is put in since.
    std::uint32_t place : 31 = 0;

  private:
    bool hasSopKey_ : 1 = false;
    NativeText path_;
    std::shared_ptr<const SliceTexts> texts_;
    std::uint64_t sopHash_ = 0;
};

// A series keeps one slice of this kind per file while it converts.
static_assert(sizeof(SeriesSlice) - sizeof(NativeText) <= 448,
              "a slice being converted keeps 448 bytes or fewer besides its path");

// The slice of a parsed header, its texts from `pool`.
std::unique_ptr<SeriesSlice> seriesSliceOf(const SliceHeader& header, SliceTextPool& pool);

// The texts of the slices made from records of a series of these facts, below a root given as
// joinPrefixOf(root), of that origin (null where the slices' files need not be checked).
std::shared_ptr<const SliceTexts> sliceTextsOf(const SeriesFacts& facts, NativeText rootPrefix,
                                               std::shared_ptr<const SliceOrigin> origin);

// The same for each transfer syntax of the series (SeriesFacts::otherSyntaxes), by its number.
std::vector<std::shared_ptr<const SliceTexts>> sliceTextsBySyntax(
    const SeriesFacts& facts, const NativeText& rootPrefix,
    const std::shared_ptr<const SliceOrigin>& origin);

// The slice that parsing the record's file gave, as far as the record and the facts keep it
// (as sliceHeaderOf tells), its path the record's below the texts' root prefix.
std::unique_ptr<SeriesSlice> seriesSliceOf(SliceRecord record, const SeriesFacts& facts,
                                           std::shared_ptr<const SliceTexts> texts);

// The record that seriesSliceOf(record, ...) made `slice` from; the slice's path is taken.
SliceRecord takeSliceRecord(SeriesSlice& slice);

}  // namespace pelorin
