/*
 * Turns one parsed file into its slices, or into a batch's records of them, by the same steps for
 * both. listFrames decides: when it lists no images, the header itself gives one entry, which
 * carries the listing's `unlisted` value. Otherwise each image gets its own copy of the header's
 * fields, applyFrame puts the image's values into it, and frameKeyHash makes its key from the
 * file's hash and the frame number.
 */
#include "series/frame_slices.h"

#include <string>
#include <string_view>
#include <utility>

#include "dicom/frame_list.h"
#include "series/uid_hash.h"

namespace pelorin {

namespace {

// The numbers of a header, as a record of one of its images is made from them.
class CopiedFields final : public SliceFields {
  public:
    // Copies only the SliceFields part of the header, so applyFrame changes the copy and the
    // header stays as it was parsed.
    explicit CopiedFields(const SliceFields& fields) : SliceFields(fields) {}
    std::filesystem::path filePath() const override { return {}; }
    const std::string& seriesInstanceUidText() const override { return none_; }
    const std::string& modalityText() const override { return none_; }
    const std::string& photometricInterpretationText() const override { return none_; }
    const std::string& transferSyntaxUidText() const override { return none_; }
    std::string_view sopInstanceUidKey() const override { return {}; }
    const SliceOrigin* sliceOrigin() const override { return nullptr; }

  private:
    // The getters return references, so the empty text has to live in the object.
    std::string none_;
};

}  // namespace

std::uint64_t frameKeyHash(std::uint64_t uidHashOfFile, std::uint32_t frameNumber) {
    if (frameNumber == 0) {
        return uidHashOfFile;
    }
    // Both multipliers are odd, so each step can be undone modulo 2^64: two different non-zero
    // frame numbers of one file never get the same hash.
    std::uint64_t h = uidHashOfFile ^ (0x9E3779B97F4A7C15ull * frameNumber);
    h ^= h >> 31;
    return h * 0xBF58476D1CE4E5B9ull;
}

std::vector<std::unique_ptr<SeriesSlice>> seriesSlicesOf(const SliceHeader& header,
                                                         SliceTextPool& pool) {
    std::vector<std::unique_ptr<SeriesSlice>> slices;
    const FrameListing listing = listFrames(header);
    if (listing.frames.empty()) {
        slices.push_back(seriesSliceOf(header, pool));
        slices.back()->unlistedFrames = listing.unlisted;
        return slices;
    }
    // Fetched once, as all images of the file share these texts.
    const std::shared_ptr<const SliceTexts> texts = pool.textsOf(header);
    const std::string_view uid = header.sopInstanceUidKey();
    const std::uint64_t hash = uidHash(uid);
    slices.reserve(listing.frames.size());
    for (const FrameOfFile& frame : listing.frames) {
        auto slice = std::make_unique<SeriesSlice>(header, header.path.native(), texts);
        applyFrame(frame, *slice);
        // The flag is false for a file without a UID, whose hash comes from empty text and
        // identifies nothing.
        slice->setSopInstanceUidHash(frameKeyHash(hash, frame.values.content.frameNumber),
                                     !uid.empty());
        slices.push_back(std::move(slice));
    }
    return slices;
}

std::vector<SliceRecord> sliceRecordsOf(const SliceHeader& header, const NativeText& relativePath,
                                        std::int64_t modifiedNanoseconds) {
    std::vector<SliceRecord> records;
    const FrameListing listing = listFrames(header);
    if (listing.frames.empty()) {
        records.push_back(sliceRecordOf(header, relativePath, modifiedNanoseconds));
        records.back().unlistedFrames = listing.unlisted;
        return records;
    }
    const std::uint64_t hash = uidHash(header.sopInstanceUid);  // as sliceRecordOf hashes it
    records.reserve(listing.frames.size());
    for (const FrameOfFile& frame : listing.frames) {
        // Made anew for each image, so that no value of one frame is left in the next one's
        // record.
        CopiedFields fields(header);
        applyFrame(frame, fields);
        records.push_back(sliceRecordOf(fields, relativePath, modifiedNanoseconds,
                                        frameKeyHash(hash, frame.values.content.frameNumber)));
    }
    return records;
}

}  // namespace pelorin
