#pragma once

// Copies a range of one file into another at given offsets. On Linux the bytes move
// inside the kernel (copy_file_range: no trip through this process, and blocks shared
// where the filesystem can); where that call is missing or refuses the pair of files
// (another filesystem, an old kernel, a filesystem that does not support it) the copy
// goes through one small buffer instead, so memory stays flat whatever the length.

#include <cstdint>

namespace mp4mux {

class RangeCopier {
  public:
    RangeCopier();
    ~RangeCopier();
    RangeCopier(const RangeCopier&) = delete;
    RangeCopier& operator=(const RangeCopier&) = delete;

    // Copies length bytes from offset `from` of `in` to offset `to` of `out`. Returns
    // the bytes copied: fewer than asked when the input ends first; -1 with errno set on
    // a read or write error.
    int64_t copy(int in, int64_t from, int out, int64_t to, int64_t length);

    // False once the kernel refused and the copies go through the buffer.
    bool inKernel() const { return inKernel_; }

  private:
    int64_t copyBuffered(int in, int64_t from, int out, int64_t to, int64_t length);

    bool inKernel_ = true;
    unsigned char* buffer_ = nullptr;
};

} // namespace mp4mux
