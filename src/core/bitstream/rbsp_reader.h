#pragma once

// Reads the fields of an H.264 or HEVC NAL unit payload: fixed-width and Exp-Golomb
// codes, with the emulation prevention bytes (00 00 03) taken out on the way in.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace corvane::bitstream {

class RbspReader {
  public:
    // Reads from `data` up to the next start code or `size`, whichever comes first, and
    // at most `maxBytes` unescaped bytes (a caller reading a header from a large buffer
    // takes no more than the header can need).
    RbspReader(const uint8_t* data, size_t size, size_t maxBytes = SIZE_MAX);

    uint32_t u(int bits);
    uint32_t ue();
    int32_t se();
    void skip(size_t bits);
    // False once a read went past the end or an Exp-Golomb code was malformed; every
    // value read after that is 0.
    bool ok() const { return ok_; }
    // Whole bytes not read yet.
    size_t bytesLeft() const { return pos_ / 8 < bytes_.size() ? bytes_.size() - pos_ / 8 : 0; }

  private:
    uint32_t bit();

    std::vector<uint8_t> bytes_;
    size_t pos_ = 0;
    bool ok_ = true;
};

} // namespace corvane::bitstream
