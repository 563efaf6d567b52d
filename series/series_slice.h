#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_set>

#include "dicom/slice_fields.h"
#include "dicom/slice_header.h"
#include "platform/native_text.h"
#include "series/slice_record.h"

namespace pelorin {

// The texts that a conversion compares slice by slice, kept once for all the slices of a series
// that share them.
struct SliceTexts {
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
// path as plain text and its texts shared with the other slices of the series, never the whole
// header.
class SeriesSlice final : public SliceFields {
  public:
    SeriesSlice(NativeText path, std::shared_ptr<const SliceTexts> texts);
    SeriesSlice(const SliceFields& fields, NativeText path,
                std::shared_ptr<const SliceTexts> texts);

    std::filesystem::path filePath() const override { return path_; }
    const std::string& seriesInstanceUidText() const override { return texts_->seriesInstanceUid; }
    const std::string& modalityText() const override { return texts_->modality; }
    const std::string& photometricInterpretationText() const override {
        return texts_->photometricInterpretation;
    }
    const std::string& transferSyntaxUidText() const override { return texts_->transferSyntaxUid; }
    std::string_view sopInstanceUidKey() const override {
        return std::string_view(sopKey_.data(), sopKeyLength_);
    }
    // The key of the slice's SOP Instance UID from its hash (uidHash).
    void setSopInstanceUidHash(std::uint64_t hash);

  private:
    NativeText path_;
    std::shared_ptr<const SliceTexts> texts_;
    std::array<char, 16> sopKey_{};
    std::uint8_t sopKeyLength_ = 0;
};

// A series keeps one slice of this kind per file while it converts.
static_assert(sizeof(SeriesSlice) - sizeof(NativeText) <= 448,
              "a slice being converted keeps 448 bytes or fewer besides its path");

// The slice of a parsed header, its texts from `pool`.
std::unique_ptr<SeriesSlice> seriesSliceOf(const SliceHeader& header, SliceTextPool& pool);

// The texts of the slices made from records of a series of these facts.
std::shared_ptr<const SliceTexts> sliceTextsOf(const SeriesFacts& facts);

// The slice that parsing the record's file gave, as far as the record and the facts keep it
// (as sliceHeaderOf tells), below a root given as joinPrefixOf(root).
std::unique_ptr<SeriesSlice> seriesSliceOf(const SliceRecord& record, const SeriesFacts& facts,
                                           std::shared_ptr<const SliceTexts> texts,
                                           const NativeText& rootPrefix);

}  // namespace pelorin
