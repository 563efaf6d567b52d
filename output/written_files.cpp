/*
 * Stores a list of finished files compactly and rebuilds each on demand. An added file is split
 * into a description, a folder and a leaf name; a description or folder equal to the last one
 * stored is shared, and leaf names are packed into large text chunks. Reading joins these parts
 * again. Once a file is handed out for change, its full copy in whole_ takes over, and reads and
 * path changes go there instead.
 */
#include "output/written_files.h"

#include <algorithm>
#include <bit>
#include <limits>
#include <stdexcept>

namespace pelorin {

namespace {

// Counted in path characters, not bytes: where these are two bytes wide, as on Windows, a full
// chunk takes 128 KiB.
constexpr std::size_t kLeafChunkLength = 64 * 1024;

#ifdef _WIN32
// With the colon, a drive-relative path such as C:a.raw splits into the folder C: and the leaf
// a.raw.
constexpr std::filesystem::path::value_type kSeparators[] = L"\\/:";
#else
constexpr std::filesystem::path::value_type kSeparators[] = "/";
#endif

// Doubles compared by their bits, so that -0 and 0 (or two NaNs) are told apart as they are
// written.
bool same(double a, double b) {
    // With plain == the default NaN timeStep would differ from itself, and every such file would
    // get a description of its own.
    return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

bool same(const Vector3& a, const Vector3& b) {
    return same(a[0], b[0]) && same(a[1], b[1]) && same(a[2], b[2]);
}

// Every field of a WrittenFile but its path and bytes.
bool sameDescription(const WrittenFile& a, const WrittenFile& b) {
    return a.kind == b.kind && a.rows == b.rows && a.columns == b.columns && a.slices == b.slices &&
           a.samples.bytesPerSample == b.samples.bytesPerSample &&
           a.samples.isSigned == b.samples.isSigned &&
           a.samples.samplesPerPixel == b.samples.samplesPerPixel &&
           a.samples.planarConfiguration == b.samples.planarConfiguration &&
           a.samples.isRgb == b.samples.isRgb && same(a.columnPitch, b.columnPitch) &&
           same(a.rowPitch, b.rowPitch) && same(a.slicePitch, b.slicePitch) &&
           same(a.placement.origin, b.placement.origin) &&
           same(a.placement.alongRow, b.placement.alongRow) &&
           same(a.placement.alongColumn, b.placement.alongColumn) &&
           same(a.placement.acrossSlices, b.placement.acrossSlices) &&
           same(a.placement.sliceStep, b.placement.sliceStep) &&
           a.placement.isPlaced == b.placement.isPlaced && a.volumes == b.volumes &&
           a.volumeAxis.isTime == b.volumeAxis.isTime &&
           same(a.volumeAxis.timeStep, b.volumeAxis.timeStep) &&
           a.describedRows == b.describedRows && a.describedColumns == b.describedColumns &&
           a.run == b.run && a.hasStoredRescale == b.hasStoredRescale &&
           same(a.rescaleSlope, b.rescaleSlope) && same(a.rescaleIntercept, b.rescaleIntercept);
}

// The largest 32-bit value is refused too, since in an entry's whole index it is kNotWhole.
std::uint32_t index32(std::size_t index) {
    if (index >= std::numeric_limits<std::uint32_t>::max()) {
        throw std::length_error("too many written files to list");
    }
    return static_cast<std::uint32_t>(index);
}

}  // namespace

WrittenFiles::WrittenFiles(std::size_t count) {
    entries_.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        push_back(WrittenFile{});
    }
}

WrittenFiles::WrittenFiles(std::initializer_list<WrittenFile> files) {
    entries_.reserve(files.size());
    for (const WrittenFile& file : files) {
        push_back(file);
    }
}

// References handed out by the changing operator[] are invalid after this.
void WrittenFiles::clear() {
    beyondBitsStored_ = 0;
    entries_.clear();
    leafChunks_.clear();
    folders_.clear();
    descriptions_.clear();
    whole_.clear();
}

void WrittenFiles::push_back(const WrittenFile& file) {
    entries_.push_back(entryOf(file));
}

WrittenFiles::Entry WrittenFiles::entryOf(const WrittenFile& file) {
    Entry entry;
    entry.description = descriptionIndex(file);
    entry.bytes = file.bytes;
    placePath(entry, file.path.native());
    return entry;
}

void WrittenFiles::placePath(Entry& entry, const Text& path) {
    const std::size_t cut = path.find_last_of(kSeparators);
    // The separator stays with the folder, so joining the two gives back the exact text: out/a.raw
    // has its cut at 3 and becomes out/ and a.raw. A path without a separator gets an empty
    // folder.
    const std::size_t leafStart = cut == Text::npos ? 0 : cut + 1;
    entry.folder = folderIndex(path.substr(0, leafStart));
    const std::size_t length = path.size() - leafStart;
    // A chunk holding 65530 characters has no room for a name of 10, as 65540 exceeds 65536, so a
    // new one is opened. A name longer than a chunk gets one reserved to its own length. The
    // append below thus stays within the reserved space.
    if (leafChunks_.empty() ||
        leafChunks_.back().size() + length > std::max(kLeafChunkLength, length)) {
        leafChunks_.emplace_back();
        leafChunks_.back().reserve(std::max(kLeafChunkLength, length));
    }
    Text& chunk = leafChunks_.back();
    entry.leafChunk = index32(leafChunks_.size() - 1);
    entry.leafStart = index32(chunk.size());
    entry.leafLength = index32(length);
    chunk.append(path, leafStart, length);
}

std::uint32_t WrittenFiles::folderIndex(const Text& folder) {
    // Only the last folder is compared, which keeps adding cheap however long the list is; files
    // alternating between two folders store them again at each switch.
    if (folders_.empty() || folders_.back() != folder) {
        folders_.push_back(folder);
    }
    return index32(folders_.size() - 1);
}

std::uint32_t WrittenFiles::descriptionIndex(const WrittenFile& file) {
    if (descriptions_.empty() || !sameDescription(descriptions_.back(), file)) {
        // Path and bytes differ from file to file and live in the entry, so they are blanked here
        // and filled in again by fileAt.
        WrittenFile description = file;
        description.path.clear();
        description.bytes = 0;
        descriptions_.push_back(std::move(description));
    }
    return index32(descriptions_.size() - 1);
}

WrittenFiles::Text WrittenFiles::pathTextOf(const Entry& entry) const {
    Text text = folders_[entry.folder];
    text.append(leafChunks_[entry.leafChunk], entry.leafStart, entry.leafLength);
    return text;
}

WrittenFile WrittenFiles::fileAt(std::size_t index) const {
    const Entry& entry = entries_.at(index);
    // The entry's own path and bytes may be out of date once the file was handed out, so the whole
    // copy is read.
    if (entry.whole != kNotWhole) {
        return whole_[entry.whole];
    }
    WrittenFile file = descriptions_[entry.description];
    file.path = pathTextOf(entry);
    file.bytes = entry.bytes;
    return file;
}

WrittenFile& WrittenFiles::operator[](std::size_t index) {
    Entry& entry = entries_.at(index);
    if (entry.whole == kNotWhole) {
        // The copy is built while the entry is still marked kNotWhole, so fileAt assembles it from
        // the compact parts. Later calls for the same index return this same copy, with its
        // changes.
        whole_.push_back(fileAt(index));
        entry.whole = index32(whole_.size() - 1);
    }
    return whole_[entry.whole];
}

std::filesystem::path WrittenFiles::pathAt(std::size_t index) const {
    const Entry& entry = entries_.at(index);
    return entry.whole != kNotWhole ? whole_[entry.whole].path
                                    : std::filesystem::path(pathTextOf(entry));
}

std::uint64_t WrittenFiles::bytesAt(std::size_t index) const {
    const Entry& entry = entries_.at(index);
    return entry.whole != kNotWhole ? whole_[entry.whole].bytes : entry.bytes;
}

void WrittenFiles::setPath(std::size_t index, const std::filesystem::path& path) {
    Entry& entry = entries_.at(index);
    if (entry.whole != kNotWhole) {
        whole_[entry.whole].path = path;
    } else {
        // The new leaf is appended like that of an added file; the old one stays in its chunk
        // until clear(), as other entries refer to positions there.
        placePath(entry, path.native());
    }
}

}  // namespace pelorin
