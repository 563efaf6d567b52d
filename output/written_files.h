#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <initializer_list>
#include <iterator>
#include <vector>

#include "output/written_file_fields.h"

namespace pelorin {

// The files of one conversion in the order they were finished. A conversion in mode raw writes
// a file a slice, all alike but for their names, bytes and pitches, so the list keeps each file
// as its leaf name, its bytes and the indexes of its folder and its description, each of those
// kept once for the files after it that share it: some 70 bytes a file, where a WrittenFile
// with its parsed path takes about 600. A file is made whole again when it is read.
class WrittenFiles {
  public:
    class const_iterator {
      public:
        using iterator_category = std::input_iterator_tag;
        using value_type = WrittenFile;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = WrittenFile;

        const_iterator() = default;
        const_iterator(const WrittenFiles* files, std::size_t index)
            : files_(files), index_(index) {}
        WrittenFile operator*() const { return files_->fileAt(index_); }
        const_iterator& operator++() {
            ++index_;
            return *this;
        }
        const_iterator operator++(int) {
            const_iterator before = *this;
            ++index_;
            return before;
        }
        bool operator==(const const_iterator& other) const { return index_ == other.index_; }

      private:
        const WrittenFiles* files_ = nullptr;
        std::size_t index_ = 0;
    };

    WrittenFiles() = default;
    // `count` files that are all WrittenFile{}.
    explicit WrittenFiles(std::size_t count);
    WrittenFiles(std::initializer_list<WrittenFile> files);

    std::size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }
    void reserve(std::size_t count) { entries_.reserve(count); }
    void clear();
    void push_back(const WrittenFile& file);

    // File `index` made whole.
    WrittenFile fileAt(std::size_t index) const;
    WrittenFile operator[](std::size_t index) const { return fileAt(index); }
    // File `index` to change: from now on it is kept whole, as it was before it was shared.
    WrittenFile& operator[](std::size_t index);
    WrittenFile front() const { return fileAt(0); }
    WrittenFile back() const { return fileAt(entries_.size() - 1); }
    std::filesystem::path pathAt(std::size_t index) const;
    std::uint64_t bytesAt(std::size_t index) const;
    // Gives file `index` another path, as when it was moved.
    void setPath(std::size_t index, const std::filesystem::path& path);

    // The samples the conversion copied as stored whose bits above Bits Stored a reader of the
    // whole container takes for other values (SliceCopier::samplesBeyondBitsStored).
    std::uint64_t samplesBeyondBitsStored() const { return beyondBitsStored_; }
    void addSamplesBeyondBitsStored(std::uint64_t count) { beyondBitsStored_ += count; }

    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, entries_.size()}; }

  private:
    using Text = std::filesystem::path::string_type;

    static constexpr std::uint32_t kNotWhole = UINT32_MAX;
    std::uint64_t beyondBitsStored_ = 0;

    struct Entry {
        std::uint32_t description = 0;
        std::uint32_t folder = 0;
        std::uint32_t leafChunk = 0;
        std::uint32_t leafStart = 0;
        std::uint32_t leafLength = 0;
        std::uint32_t whole = kNotWhole;  // index into whole_, or kNotWhole
        std::uint64_t bytes = 0;
    };

    Entry entryOf(const WrittenFile& file);
    void placePath(Entry& entry, const Text& path);
    std::uint32_t folderIndex(const Text& folder);
    std::uint32_t descriptionIndex(const WrittenFile& file);
    Text pathTextOf(const Entry& entry) const;

    std::vector<Entry> entries_;
    // Leaf names one after the other, in chunks that are filled and never grown, so that the
    // list never holds an old and a new copy of its names.
    std::vector<Text> leafChunks_;
    std::vector<Text> folders_;
    // WrittenFile without path and bytes.
    std::vector<WrittenFile> descriptions_;
    // Files given out to be changed; a deque, so that each keeps its place as more are added.
    std::deque<WrittenFile> whole_;
};

}  // namespace pelorin
