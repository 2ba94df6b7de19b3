/*
 * Unescapes a NAL unit payload into a byte buffer once, at construction, and then serves its bits
 * most significant first through a bit cursor. Every read goes through bit(), which sets the
 * failure flag on overrun.
 */
#include "bitstream/rbsp_reader.h"

#include <algorithm>

namespace corvane::bitstream {

RbspReader::RbspReader(const uint8_t* data, size_t size, size_t maxBytes) {
    bytes_.reserve(std::min(size, maxBytes));
    int zeros = 0;
    for (size_t i = 0; i < size && bytes_.size() < maxBytes; ++i) {
        const uint8_t b = data[i];
        // The 03 after two zeros is dropped, and the zero count restarts, so 00 00 03 00 yields 00
        // 00 00.
        if (zeros >= 2 && b == 3) {
            zeros = 0;
            continue;
        }
        // After two zeros, a byte of 0, 1 or 2 cannot be payload, so the copy stops there.
        if (zeros >= 2 && b <= 2)
            break; // the next start code
        zeros = b == 0 ? zeros + 1 : 0;
        bytes_.push_back(b);
    }
}

uint32_t RbspReader::bit() {
    if (pos_ / 8 >= bytes_.size()) {
        ok_ = false;
        return 0;
    }
    const uint32_t b = (bytes_[pos_ / 8] >> (7 - pos_ % 8)) & 1;
    ++pos_;
    return b;
}

uint32_t RbspReader::u(int bits) {
    uint32_t v = 0;
    for (int i = 0; i < bits; ++i)
        v = (v << 1) | bit();
    return ok_ ? v : 0;
}

uint32_t RbspReader::ue() {
    int zeros = 0;
    while (bit() == 0) {
        if (++zeros > 31 || !ok_) {
            ok_ = false;
            return 0;
        }
    }
    // n leading zeros, a one, then n bits: 00111 has two zeros and then bits 11, giving 3 + 3 = 6.
    const uint32_t v = zeros == 0 ? 0 : ((1u << zeros) - 1) + u(zeros);
    return ok_ ? v : 0;
}

int32_t RbspReader::se() {
    const uint32_t k = ue();
    // Odd codes give positives and even codes give negatives: 1 gives 1, 2 gives -1, 3 gives 2.
    return (k & 1) ? int32_t((k + 1) / 2) : -int32_t(k / 2);
}

void RbspReader::skip(size_t bits) {
    for (size_t i = 0; i < bits && ok_; ++i)
        bit();
}

} // namespace corvane::bitstream
