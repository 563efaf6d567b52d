/*
 * Puts a volume's blocks into a .vol or .nii file and derives the other wanted NIfTI files from it
 * once the blocks are complete. The suffix that volumeDataPath chooses steers the rest:
 * beginVolumeData and finishVolumeData read it back from the file's path to tell whether a header
 * precedes the blocks. beginVolumeData has to run before the first block and finishVolumeData
 * after the last, both with the same description and scaling. Copies are made by reading the
 * closed data file again in chunks, so the blocks are never held in memory as a whole.
 */
#include "output/nifti_export.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <string_view>
#include <system_error>
#include <vector>

#include "output/output_names.h"
#include "platform/input_file.h"
#include "platform/output_write_error.h"
#include "series/series_selection.h"

namespace pelorin {

namespace {

// 1 MiB, both for the chunks read back and for the buffer that takes deflate's output.
constexpr std::size_t kCopyChunk = std::size_t{1} << 20;

bool isNiftiData(const OutputFile& data) {
    const auto& text = data.path().native();
    return text.size() >= 4 && text.compare(text.size() - 4, 4, nativeFromAscii(".nii")) == 0;
}

// The path has to end in `from`, which is cut off by length without a look at it: "a.vol" with
// ".vol" and ".nii.gz" gives "a.nii.gz".
std::filesystem::path withSuffix(const std::filesystem::path& path, std::string_view from,
                                 std::string_view to) {
    auto text = path.native();
    text.resize(text.size() - from.size());
    return std::filesystem::path(text + nativeFromAscii(std::string(to)));
}

// Hands the bytes of `source` from `offset` to its end to `take`, chunk by chunk.
template <typename Take>
void readBack(const std::filesystem::path& source, std::uint64_t offset, std::uint64_t size,
              const std::filesystem::path& target, Take take) {
    InputFile input(source);
    // `size` is the whole file's length, header included, even where reading starts at `offset`; a
    // file of another length is refused before a byte is copied.
    if (!input.isOpen() || input.size() != size) {
        throw OutputWriteError(target, "cannot read back " + source.filename().string());
    }
    std::vector<char> chunk(kCopyChunk);
    for (std::uint64_t at = offset; at < size;) {
        const std::size_t wanted =
            static_cast<std::size_t>(std::min<std::uint64_t>(chunk.size(), size - at));
        const std::size_t got = input.readAt(at, chunk.data(), wanted);
        if (got != wanted) {
            throw OutputWriteError(target, "cannot read back " + source.filename().string());
        }
        take(chunk.data(), got);
        at += got;
    }
}

// Writes gzip members as zlib deflates them into `file`.
class GzipWriter {
  public:
    explicit GzipWriter(OutputFile& file) : file_(file), out_(kCopyChunk) {
        // 15 window bits and 16 for the gzip wrapper.
        if (deflateInit2(&stream_, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15 + 16, 8,
                         Z_DEFAULT_STRATEGY) != Z_OK) {
            throw OutputWriteError(file.path(), "the compressor cannot start");
        }
    }
    // Only frees zlib's state. The end of the gzip member is written by finish(), so a writer
    // destroyed without it leaves a truncated stream.
    ~GzipWriter() { deflateEnd(&stream_); }
    // zlib's internal state points back to its z_stream, so a copied stream would not work.
    GzipWriter(const GzipWriter&) = delete;
    GzipWriter& operator=(const GzipWriter&) = delete;

    void write(const char* bytes, std::size_t count) { pump(bytes, count, Z_NO_FLUSH); }
    void finish() { pump(nullptr, 0, Z_FINISH); }

  private:
    void pump(const char* bytes, std::size_t count, int flush) {
        // zlib counts in 32-bit units: a larger part goes in pieces.
        do {
            const std::size_t piece = std::min<std::size_t>(count, 1u << 30);
            stream_.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes));
            stream_.avail_in = static_cast<uInt>(piece);
            // Only the last piece carries the caller's flush; Z_FINISH on an earlier one would end
            // the member too soon. The outer loop runs once even for a count of 0, which is how
            // finish() gets through.
            const int pieceFlush = piece == count ? flush : Z_NO_FLUSH;
            int result = Z_OK;
            do {
                stream_.next_out = reinterpret_cast<Bytef*>(out_.data());
                stream_.avail_out = static_cast<uInt>(out_.size());
                result = deflate(&stream_, pieceFlush);
                // Z_BUF_ERROR is no failure: it only says that a call could make no progress, as
                // when the previous one filled the buffer exactly and nothing was left.
                if (result == Z_STREAM_ERROR) {
                    throw OutputWriteError(file_.path(), "the compressor failed");
                }
                // A full buffer may mean that more output is pending, so deflate is called again
                // until it leaves room; when finishing, until it reports the end of the stream.
                file_.write(out_.data(), out_.size() - stream_.avail_out);
            } while (stream_.avail_out == 0 || (pieceFlush == Z_FINISH && result != Z_STREAM_END));
            bytes += piece;
            count -= piece;
        } while (count > 0);
    }

    OutputFile& file_;
    std::vector<char> out_;
    z_stream stream_{};
};

WrittenFile niftiRecordOf(WrittenFile description, const OutputFile& file) {
    description.kind = WrittenKind::Nifti;
    description.path = file.path();
    description.bytes = file.bytesWritten();
    return description;
}

}  // namespace

std::optional<NiftiScaling> niftiScalingOf(const DicomSeries& series, bool isRescaled) {
    // Rescaled samples already are modality values; the slices' slope and intercept would be
    // applied to them a second time.
    if (isRescaled || series.slices.empty()) {
        return NiftiScaling{};
    }
    const auto scalingOf = [](const SliceFields& slice) {
        return NiftiScaling{
            slice.isPresent(presence::kRescaleSlope) ? slice.rescaleSlope : 1.0,
            slice.isPresent(presence::kRescaleIntercept) ? slice.rescaleIntercept : 0.0};
    };
    const NiftiScaling first = scalingOf(*series.slices.front());
    for (const auto& slice : series.slices) {
        const NiftiScaling own = scalingOf(*slice);
        // Compared exactly, without tolerance. A NaN differs even from itself, so a slice that has
        // one yields nothing, also in a series of one slice.
        if (own.slope != first.slope || own.intercept != first.intercept) {
            return std::nullopt;
        }
    }
    return first;
}

std::string niftiDescriptionOf(const DicomSeries& series) {
    if (series.slices.empty()) {
        return {};
    }
    const SliceFields& first = *series.slices.front();
    std::string text = withoutPadding(first.modalityText());
    text += text.empty() ? "series" : " series";
    if (first.isPresent(presence::kSeriesNumber)) {
        text += " " + std::to_string(first.seriesNumber);
    }
    const std::string uid = withoutPadding(first.seriesInstanceUidText());
    if (!uid.empty()) {
        text += " " + uid;
    }
    return text;
}

std::filesystem::path volumeDataPath(const NativeText& outputBase, std::int64_t run,
                                     const VolumeFormats& formats) {
    return outputPath(outputBase, volumeSuffix(run, formats.blocksIntoNifti() ? ".nii" : ".vol"));
}

void beginVolumeData(OutputFile& data, const WrittenFile& description, const DicomSeries& series,
                     const VolumeOutput& output) {
    // In a .nii the blocks thus start at byte kNiftiHeaderBytes, in a .vol at byte 0.
    if (isNiftiData(data)) {
        const auto header = niftiHeader(description, output.scaling, niftiDescriptionOf(series));
        data.write(header.data(), header.size());
    }
}

void finishVolumeData(OutputFile& data, const WrittenFile& description, const DicomSeries& series,
                      const VolumeOutput& output, WrittenFiles& written, ProgressSink& progress) {
    const bool isNifti = isNiftiData(data);
    // Closed before anything is read back or recorded, so that the copies below see the complete
    // file.
    data.close();
    const std::filesystem::path dataPath = data.path();
    const std::uint64_t dataBytes = data.bytesWritten();
    const VolumeFormats& formats = output.formats;
    // A .vol is recorded whenever there is one; a .nii only if it was asked for, not when it
    // merely feeds the .nii.gz.
    if (!isNifti || formats.nifti) {
        WrittenFile record = description;
        record.kind = isNifti ? WrittenKind::Nifti : WrittenKind::Volume;
        record.path = dataPath;
        record.bytes = dataBytes;
        recordOutput(std::move(record), written, progress);
    }
    if (!formats.wantsNifti()) {
        return;
    }
    const auto header = niftiHeader(description, output.scaling, niftiDescriptionOf(series));
    // The blocks as the data file holds them, after the NIfTI header where it has one.
    const std::uint64_t blocksFrom = isNifti ? kNiftiHeaderBytes : 0;
    if (!isNifti && formats.nifti) {
        OutputFile nifti(withSuffix(dataPath, ".vol", ".nii"));
        nifti.write(header.data(), header.size());
        readBack(dataPath, 0, dataBytes, nifti.path(),
                 [&](const char* bytes, std::size_t count) { nifti.write(bytes, count); });
        nifti.close();
        recordOutput(niftiRecordOf(description, nifti), written, progress);
    }
    if (formats.niftiGz) {
        OutputFile packed(withSuffix(dataPath, isNifti ? ".nii" : ".vol", ".nii.gz"));
        {
            GzipWriter gzip(packed);
            gzip.write(header.data(), header.size());
            // The header went in just above, so a .nii is read from behind its own: of 528384
            // bytes, the 524288 after the first 4096 are copied.
            readBack(dataPath, blocksFrom, dataBytes, packed.path(),
                     [&](const char* bytes, std::size_t count) { gzip.write(bytes, count); });
            gzip.finish();
        }
        packed.close();
        recordOutput(niftiRecordOf(description, packed), written, progress);
    }
    // Last, because the .nii.gz is read from this file. A failed removal is ignored: the wanted
    // output is complete and recorded by then.
    if (isNifti && !formats.nifti) {
        std::error_code ignored;
        std::filesystem::remove(dataPath, ignored);
    }
}

}  // namespace pelorin
