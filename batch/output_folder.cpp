/*
 * Answers whether a series has to be converted again, and moves the files of a finished conversion
 * to their places. settingsText and slicesFingerprint make the two strings that a name's record
 * keeps; isUpToDate compares them with the recorded ones exactly, and only then looks at the
 * files. Any change to the wording, the order or the hashed bytes therefore makes existing records
 * differ, and their series are converted again.
 */
#include "batch/output_folder.h"

#include <algorithm>
#include <charconv>
#include <iterator>

#include "batch/batch_names.h"
#include "job/setting_words.h"
#include "platform/fnv1a_hash.h"
#include "platform/path_bytes.h"
#include "series/uid_hash.h"

namespace pelorin {

void putFilesInPlace(const OutputTree& tree, const WrittenFiles& written, std::string_view from,
                     const std::string& name) {
    const std::string folderPart = folderPartOf(name);
    // The output folder itself is there: the batch made its working folders in it.
    if (!folderPart.empty()) {
        // The part's last character, its closing separator, is cut off: for the name "a/b/S1" the
        // folder made is "a/b".
        tree.makeFolders(folderPart.substr(0, folderPart.size() - 1));
    }
    const std::string to = folderPart.empty() ? "" : folderPart.substr(0, folderPart.size() - 1);
    // A few thousand names at a time, so that a series of many files is not listed twice over.
    constexpr std::size_t kLeavesAtOnce = 4096;
    std::vector<std::string> leaves;
    leaves.reserve(std::min(written.size(), kLeavesAtOnce));
    for (std::size_t i = 0; i < written.size(); ++i) {
        leaves.push_back(pathBytes(written.pathAt(i).filename()));
        // The second condition sends the last, shorter group: 10,000 files go as 4096, 4096 and
        // 1808. With no files written, nothing is moved.
        if (leaves.size() == kLeavesAtOnce || i + 1 == written.size()) {
            tree.replaceEach(from, to, leaves);
            leaves.clear();
        }
    }
}

std::string settingsText(const SeriesSettings& settings) {
    std::string text = "mode " + std::string(modeWord(settings.mode)) + "; headers";
    // The formats are written in the order the settings hold them, so the same headers in another
    // order count as other settings.
    for (const HeaderFormat format : settings.headers) {
        text += " " + std::string(headerFormatWord(format));
    }
    text += settings.headers.empty() ? " none" : "";
    text += settings.values == SampleValues::Modality ? "; values modality" : "; values stored";
    text += settings.order == SliceOrder::Position ? "; order position" : "; order instance";
    text += settings.asStored ? "; refusals copied as stored" : "; refusals kept";
    // Only where other than the .vol alone, so that the records of earlier runs still match.
    const VolumeFormats& formats = settings.formats;
    if (!formats.vol || formats.wantsNifti()) {
        text += "; formats";
        text += formats.vol ? " vol" : "";
        text += formats.nifti ? " nifti" : "";
        text += formats.niftiGz ? " nifti-gz" : "";
    }
    if (settings.sidecar) {
        text += settings.sidecar->identifiers ? "; sidecar with identifiers" : "; sidecar";
    }
    text += settings.preview ? "; preview" : "";
    // Only where asked, as the formats are.
    if (settings.skippedKinds != 0) {
        text += "; skip " + skipWordsOf(settings.skippedKinds);
    }
    return text;
}

std::string slicesFingerprint(const CataloguedSeries& series) {
    // FNV-1a over each slice's path bytes, size and last write.
    Fnv1aHash hash;
    const auto mix = [&](std::string_view bytes) { hash.mix(bytes); };
    const auto mixNumber = [&](auto number) {
        // A 64-bit integer takes at most 20 characters, sign included, so to_chars has room and
        // its error code needs no check.
        char digits[24];
        const auto end = std::to_chars(std::begin(digits), std::end(digits), number).ptr;
        mix(std::string_view(digits, static_cast<std::size_t>(end - digits)));
    };
    std::string path;
    for (const SliceRecord& record : series.slices) {
        path.clear();
        appendPathBytes(record.relativePath, path);
        mix(path);
        // Ends the path, so that "a1" of size 2 and "a" of size 12 do not hash the same bytes. The
        // length is given because a view made from the literal alone would stop at the zero byte
        // and be empty.
        mix(std::string_view("\0", 1));
        mixNumber(record.fileSize);
        // Keeps size and time apart: without it, 1 and 23 would read like 12 and 3.
        mix(",");
        mixNumber(record.modifiedNanoseconds);
        mix(";");
    }
    return hashText(hash.value(), 16);
}

std::int64_t newestSliceOf(const CataloguedSeries& series) {
    // Zero is also the result for a series without slices or with negative times only.
    std::int64_t newest = 0;
    for (const SliceRecord& record : series.slices) {
        newest = std::max(newest, record.modifiedNanoseconds);
    }
    return newest;
}

bool isUpToDate(const NameRecord& record, const std::string& settings,
                const std::string& fingerprint, std::int64_t newestSlice, const OutputTree& tree) {
    if (!record.converted || record.converted->settings != settings ||
        record.converted->fingerprint != fingerprint) {
        return false;
    }
    return std::all_of(record.converted->files.begin(), record.converted->files.end(),
                       [&](const ManifestFile& file) {
                           // No status means the file cannot count as present, and one such file
                           // is enough to convert the series again. A file exactly as old as the
                           // newest slice still passes.
                           const auto status = tree.status(file.path);
                           return status && status->size == file.bytes &&
                                  status->modifiedNanoseconds >= newestSlice;
                       });
}

}  // namespace pelorin
