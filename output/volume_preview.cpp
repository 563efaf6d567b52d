#include "output/volume_preview.h"

#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cmath>
#include <cstring>
#include <exception>
#include <mutex>
#include <set>

#include "dicom/slice_header.h"
#include "output/nifti_export.h"
#include "output/nifti_header.h"
#include "platform/input_file.h"
#include "platform/output_write_error.h"
#include "platform/usable_cores.h"
#include "platform/worker_pool.h"
#include "series/series_selection.h"
#include "series/slice_geometry.h"
#include "series/slice_runs.h"
#include "series/space_vector.h"

namespace pelorin {

namespace {

constexpr double kLongestSide = 256.0;  // pixels of a panel's longer side, at most
constexpr std::uint32_t kGap = 4;       // black pixels between the panels

bool endsWith(const std::filesystem::path& path, const char* suffix) {
    const auto& text = path.native();
    const auto tail = nativeFromAscii(suffix);
    return text.size() >= tail.size() &&
           text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// The blocks of a data file one after the other: a .vol's from its start, a .nii's after its
// header, a .nii.gz's inflated.
class BlockStream {
  public:
    // From block `first` on (of a file that is not compressed).
    BlockStream(const std::filesystem::path& path, std::uint64_t blockBytes, std::size_t first = 0)
        : file_(path), path_(path), blockBytes_(blockBytes) {
        if (!file_.isOpen()) {
            throw OutputWriteError(path, "cannot read it back for its preview");
        }
        isPacked_ = endsWith(path, ".gz");
        at_ = (endsWith(path, ".nii") ? kNiftiHeaderBytes : 0) + first * blockBytes;
        if (isPacked_) {
            if (inflateInit2(&stream_, 15 + 16) != Z_OK) {
                throw OutputWriteError(path, "cannot read it back for its preview");
            }
            packed_.resize(1 << 16);
            std::vector<char> header(kNiftiHeaderBytes);
            read(header.data(), header.size());
        }
    }
    ~BlockStream() {
        if (isPacked_) {
            inflateEnd(&stream_);
        }
    }
    BlockStream(const BlockStream&) = delete;
    BlockStream& operator=(const BlockStream&) = delete;

    void next(std::vector<char>& block) {
        block.resize(blockBytes_);
        read(block.data(), block.size());
    }

  private:
    void read(char* into, std::size_t count) {
        if (!isPacked_) {
            if (file_.readAt(at_, into, count) != count) {
                throw OutputWriteError(path_, "cannot read it back for its preview");
            }
            at_ += count;
            return;
        }
        stream_.next_out = reinterpret_cast<Bytef*>(into);
        stream_.avail_out = static_cast<uInt>(count);
        while (stream_.avail_out > 0) {
            if (stream_.avail_in == 0) {
                const std::size_t got = file_.readAt(at_, packed_.data(), packed_.size());
                if (got == 0) {
                    throw OutputWriteError(path_, "cannot read it back for its preview");
                }
                at_ += got;
                stream_.next_in = reinterpret_cast<Bytef*>(packed_.data());
                stream_.avail_in = static_cast<uInt>(got);
            }
            const int result = inflate(&stream_, Z_NO_FLUSH);
            if (result != Z_OK && !(result == Z_STREAM_END && stream_.avail_out == 0)) {
                throw OutputWriteError(path_, "cannot read it back for its preview");
            }
        }
    }

    InputFile file_;
    std::filesystem::path path_;
    std::uint64_t blockBytes_;
    std::uint64_t at_ = 0;
    bool isPacked_ = false;
    z_stream stream_{};
    std::vector<char> packed_;
};

double sampleAt(const char* bytes, const SampleType& type, std::size_t index) {
    const char* p = bytes + index * type.bytesPerSample;
    std::uint32_t bits = 0;
    for (std::size_t b = 0; b < type.bytesPerSample; ++b) {
        bits |= std::uint32_t{static_cast<unsigned char>(p[b])} << (8 * b);
    }
    if (!type.isSigned) {
        return static_cast<double>(bits);
    }
    const unsigned width = 8u * type.bytesPerSample;
    const std::int64_t value = width < 32 && (bits >> (width - 1)) != 0
                                   ? static_cast<std::int64_t>(bits) - (std::int64_t{1} << width)
                                   : static_cast<std::int64_t>(static_cast<std::int32_t>(bits));
    return static_cast<double>(width < 32 ? value : static_cast<std::int32_t>(bits));
}

// What the planes take of blocks [first, end), read from `stream` one after the other.
void takeBlocks(const WrittenFile& volume, BlockStream& stream, std::size_t first, std::size_t end,
                PreviewPlanes& planes) {
    const std::size_t columns = volume.columns;
    const std::size_t rows = volume.rows;
    const SampleType& type = volume.samples;
    const std::size_t middleRow = rows / 2;
    const std::size_t middleColumn = columns / 2;
    const std::size_t middleBlock = volume.slices / 2;
    std::vector<char> block;
    for (std::size_t k = first; k < end; ++k) {
        stream.next(block);
        for (std::size_t i = 0; i < columns; ++i) {
            planes.middleRow[k * columns + i] =
                sampleAt(block.data(), type, middleRow * columns + i);
        }
        for (std::size_t j = 0; j < rows; ++j) {
            planes.middleColumn[k * rows + j] =
                sampleAt(block.data(), type, j * columns + middleColumn);
        }
        if (k == middleBlock) {
            for (std::size_t s = 0; s < columns * rows; ++s) {
                planes.middleBlock[s] = sampleAt(block.data(), type, s);
            }
        }
    }
}

// The three planes of the volume, read block by block: a few threads read a file's parts at
// once, each one block at a time; a compressed file is read in order on this thread.
PreviewPlanes readPlanes(const WrittenFile& volume) {
    const std::size_t depth = volume.slices;
    const std::uint64_t blockBytes =
        std::uint64_t{volume.columns} * volume.rows * volume.samples.bytesPerSample;
    PreviewPlanes planes;
    planes.middleRow.resize(std::size_t{volume.columns} * depth);
    planes.middleColumn.resize(std::size_t{volume.rows} * depth);
    planes.middleBlock.resize(std::size_t{volume.columns} * volume.rows);
    constexpr std::size_t kMostThreads = 4;
    const std::size_t threads =
        endsWith(volume.path, ".gz")
            ? 1
            : std::clamp<std::size_t>(usableCores(), 1,
                                      std::min(kMostThreads, std::max<std::size_t>(depth, 1)));
    if (threads == 1) {
        BlockStream stream(volume.path, blockBytes);
        takeBlocks(volume, stream, 0, depth, planes);
        return planes;
    }
    // The parts go to whichever workers the pool could start, one part after another.
    std::atomic<std::size_t> nextPart{0};
    std::mutex failureLock;
    std::exception_ptr failure;
    runOnWorkers(threads, [&](std::size_t) {
        for (std::size_t part = nextPart++; part < threads; part = nextPart++) {
            try {
                const std::size_t first = depth * part / threads;
                const std::size_t end = depth * (part + 1) / threads;
                BlockStream stream(volume.path, blockBytes, first);
                takeBlocks(volume, stream, first, end, planes);
            } catch (...) {
                const std::lock_guard<std::mutex> hold(failureLock);
                if (!failure) {
                    failure = std::current_exception();
                }
            }
        }
    });
    if (failure) {
        std::rethrow_exception(failure);
    }
    return planes;
}

// A plane in millimetres: sample (p, q) of `across` by `down` samples lies at
// x = p * xStep + q * xShear, y = q * yStep (y growing downwards in the picture).
struct Panel {
    const std::vector<double>* values;
    std::size_t across;
    std::size_t down;
    double xStep;
    double xShear;
    double yStep;
    bool isBlockAxisDown;  // q counts blocks (the fill blocks show there)

    double width() const {
        const double shear = xShear * static_cast<double>(down - 1);
        return xStep * static_cast<double>(across) + std::fabs(shear);
    }
    double height() const { return std::fabs(yStep) * static_cast<double>(down); }
};

double usable(double pitch) {
    return pitch > 0.0 && std::isfinite(pitch) ? pitch : 1.0;
}

double percentile(std::vector<double> values, double fraction) {
    if (values.empty()) {
        return 0.0;
    }
    const auto at = static_cast<std::size_t>(fraction * static_cast<double>(values.size() - 1));
    std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(at),
                     values.end());
    return values[at];
}

std::optional<double> firstNumber(const std::string& text) {
    std::string_view value = withoutPaddingView(text.substr(0, text.find('\\')));
    double number = 0;
    const auto result = std::from_chars(value.data(), value.data() + value.size(), number);
    if (result.ec != std::errc() || result.ptr != value.data() + value.size() ||
        !std::isfinite(number)) {
        return std::nullopt;
    }
    return number;
}

// Which blocks of `volume` are fill blocks: those of a filled volume of the series' runs.
std::vector<bool> fillBlocksOf(const DicomSeries& series, const WrittenFile& volume) {
    std::vector<bool> fill(volume.slices, false);
    SliceRuns runs;
    findSliceRuns(series, seriesGeometry(series), runs);
    if (volume.run != 0 || volume.slices == series.slices.size() ||
        volume.slices != filledVolumeDepth(runs)) {
        return fill;
    }
    std::size_t block = 0;
    for (const SliceRun& run : runs) {
        block += run.count;
        for (std::uint32_t m = 0; m < run.missing && block < fill.size(); ++m) {
            fill[block++] = true;
        }
    }
    return fill;
}

}  // namespace

RgbImage previewImage(const WrittenFile& volume, const PreviewPlanes& planes,
                      const PreviewWindow& window, const std::vector<bool>& fillBlocks) {
    const VolumePlacement& placed = volume.placement;
    const double cp = usable(volume.columnPitch);
    const double rp = usable(volume.rowPitch);
    const double step = usable(placed.sliceStep);
    const Vector3& u = placed.alongRow;
    const Vector3& v = placed.alongColumn;
    const Vector3& w = placed.acrossSlices;
    const Vector3 n = cross(u, v);
    double wn = dot(w, n);
    if (std::fabs(wn) < 1e-6) {
        wn = 1.0;
    }
    const std::size_t columns = volume.columns;
    const std::size_t rows = volume.rows;
    const std::size_t depth = volume.slices;
    // The block axis goes up the picture where it runs along the normal, so that a head-first
    // series stands with the head at the top.
    const double blockDown = -step * wn;
    const std::vector<Panel> panels = {
        {&planes.middleBlock, columns, rows, cp, 0.0, rp, false},
        {&planes.middleRow, columns, depth, cp, step * dot(w, u), blockDown, true},
        {&planes.middleColumn, rows, depth, rp, step * dot(w, v), blockDown, true},
    };
    double longest = 1e-9;
    for (const Panel& panel : panels) {
        longest = std::max({longest, panel.width(), panel.height()});
    }
    const double mmPerPixel = longest / kLongestSide;
    std::vector<std::uint32_t> widths;
    std::uint32_t width = 0;
    std::uint32_t height = 1;
    for (const Panel& panel : panels) {
        widths.push_back(std::max<std::uint32_t>(
            1, static_cast<std::uint32_t>(std::ceil(panel.width() / mmPerPixel))));
        width += widths.back() + (width == 0 ? 0 : kGap);
        height =
            std::max(height, static_cast<std::uint32_t>(std::ceil(panel.height() / mmPerPixel)));
    }

    // The percentiles of an even sample of at most kSampled of the planes' values.
    constexpr std::size_t kSampled = 1 << 16;
    std::size_t count = 0;
    for (const Panel& panel : panels) {
        count += panel.values->size();
    }
    const std::size_t stride = std::max<std::size_t>(1, count / kSampled);
    std::vector<double> all;
    const bool isWindowed = window.center && window.width && *window.width >= 1;
    if (!isWindowed) {
        all.reserve(count / stride + 3);
        for (const Panel& panel : panels) {
            for (std::size_t at = 0; at < panel.values->size(); at += stride) {
                all.push_back((*panel.values)[at] * window.slope + window.intercept);
            }
        }
    }
    double low = 0;
    double high = 0;
    if (isWindowed) {
        low = *window.center - 0.5 - (*window.width - 1) / 2;
        high = *window.center - 0.5 + (*window.width - 1) / 2;
    } else {
        low = percentile(all, 0.01);
        high = percentile(all, 0.99);
    }
    const double range = high > low ? high - low : 1.0;
    // Grey = (sample x slope + intercept - low) / range x 255, as one product and one sum.
    const double greyScale = window.slope / range * 255.0;
    const double greyShift = (window.intercept - low) / range * 255.0;

    RgbImage image(width, height);
    std::uint32_t left = 0;
    for (std::size_t p = 0; p < panels.size(); ++p) {
        const Panel& panel = panels[p];
        // Where sample (0, 0) lies in the panel, in mm: the sheared rows start further along.
        const double shift =
            panel.xShear < 0 ? -panel.xShear * static_cast<double>(panel.down - 1) : 0;
        const double top = panel.yStep < 0 ? -panel.yStep * static_cast<double>(panel.down) : 0;
        for (std::uint32_t y = 0; y < height; ++y) {
            const double my = (y + 0.5) * mmPerPixel - top;
            const double qf = std::floor(my / panel.yStep);
            if (qf < 0 || qf >= static_cast<double>(panel.down)) {
                continue;
            }
            const auto q = static_cast<std::size_t>(qf);
            for (std::uint32_t x = 0; x < widths[p]; ++x) {
                const double mx =
                    (x + 0.5) * mmPerPixel - shift - static_cast<double>(q) * panel.xShear;
                const double pf = std::floor(mx / panel.xStep);
                if (pf < 0 || pf >= static_cast<double>(panel.across)) {
                    continue;
                }
                const auto s = static_cast<std::size_t>(pf);
                const double scaled = std::clamp(
                    (*panel.values)[q * panel.across + s] * greyScale + greyShift, 0.0, 255.0);
                const auto grey = static_cast<std::uint8_t>(scaled + 0.5);
                // The middle block's plane is a fill block's where that block is one.
                const std::size_t blockOf = panel.isBlockAxisDown ? q : depth / 2;
                const bool isFill = blockOf < fillBlocks.size() && fillBlocks[blockOf];
                if (isFill) {
                    image.set(left + x, y, static_cast<std::uint8_t>(128 + grey / 2),
                              static_cast<std::uint8_t>(grey / 4),
                              static_cast<std::uint8_t>(grey / 4));
                } else {
                    image.set(left + x, y, grey, grey, grey);
                }
            }
        }
        left += widths[p] + kGap;
    }
    return image;
}

void writePreviews(const DicomSeries& series, WrittenFiles& written, ProgressSink& progress,
                   std::vector<std::string>& notes) {
    SliceHeader first(series.slices.front()->filePath());
    first.parseDicomFileFailure();
    std::set<std::filesystem::path::string_type> done;
    const std::size_t files = written.size();
    bool isNoted = false;
    for (std::size_t i = 0; i < files; ++i) {
        const WrittenFile volume = written[i];
        if (volume.kind != WrittenKind::Volume && volume.kind != WrittenKind::Nifti) {
            continue;
        }
        auto text = volume.path.native();
        for (const char* extension : {".nii.gz", ".nii", ".vol"}) {
            if (endsWith(volume.path, extension)) {
                text.resize(text.size() - std::strlen(extension));
                break;
            }
        }
        text += nativeFromAscii(".png");
        if (!done.insert(text).second) {
            continue;
        }
        const SampleType& type = volume.samples;
        const bool isGrey =
            type.samplesPerPixel == 1 &&
            (type.bytesPerSample == 1 || type.bytesPerSample == 2 || type.bytesPerSample == 4);
        if (!isGrey || volume.slices == 0 || volume.rows == 0 || volume.columns == 0) {
            if (!isNoted) {
                notes.push_back(
                    "no preview written: only volumes of one sample of 1, 2 or 4 "
                    "bytes per pixel are previewed");
                isNoted = true;
            }
            continue;
        }
        PreviewWindow window;
        // Stored samples become modality values by the series' one rescale; rescaled ones are.
        if (volume.hasStoredRescale) {
            window.slope = volume.rescaleSlope;
            window.intercept = volume.rescaleIntercept;
        }
        window.center = firstNumber(first.windowCenterText);
        window.width = firstNumber(first.windowWidthText);
        const RgbImage image =
            previewImage(volume, readPlanes(volume), window, fillBlocksOf(series, volume));
        WrittenFile preview = volume;
        preview.kind = WrittenKind::Preview;
        preview.path = std::filesystem::path(text);
        writeTextOutput(preview, pngBytes(image), written, progress);
    }
}

}  // namespace pelorin
