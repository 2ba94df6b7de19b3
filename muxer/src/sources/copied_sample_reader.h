#pragma once

// The demuxer's view of an MP4/MOV input whose samples the writer copies straight from
// the file (see OutputFile::copyNextFrom). The demuxer still walks every sample, so
// times, flags, sizes and the places of the samples stay exactly those it gives; only
// the bytes of the samples handed over in ranges are not read: the reader says it read
// them and leaves the buffer as it was, bounded by the file's size as a real read is,
// so a file cut short still ends the reading where it ends. Everything else (the index, fragment
// headers, samples of tracks written the usual way) is read from the file.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

struct AVIOContext;

namespace mp4mux {

class CopiedSampleReader {
  public:
    CopiedSampleReader() = default;
    ~CopiedSampleReader();
    CopiedSampleReader(const CopiedSampleReader&) = delete;
    CopiedSampleReader& operator=(const CopiedSampleReader&) = delete;

    // Opens the file; false with errno set when it cannot be read.
    bool open(const std::string& path);
    // The context the demuxer reads through (owned here), and the file the writer
    // copies from.
    AVIOContext* io() const { return io_; }
    int fd() const { return fd_; }

    // The byte ranges [start, end) not to read from now on.
    void skipRanges(std::vector<std::pair<int64_t, int64_t>> ranges);

  private:
    static int read(void* opaque, uint8_t* buf, int size);
    static int64_t seek(void* opaque, int64_t offset, int whence);

    int fd_ = -1;
    AVIOContext* io_ = nullptr;
    int64_t position_ = 0;
    int64_t size_ = 0;
    int64_t skippedSinceCheck_ = 0;
    std::vector<std::pair<int64_t, int64_t>> skipped_; // sorted, disjoint
};

} // namespace mp4mux
