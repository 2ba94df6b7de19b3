#pragma once

// Finding the 00 00 01 start codes of H.264/HEVC byte streams. Coded data makes two
// zero bytes in a row rare (the encoder escapes them), so the search tests 16 positions
// at a time for a zero pair and looks closer only there.

#include <cstdint>

#if defined(__SSE2__) || defined(_M_X64) || defined(_M_AMD64)
#include <emmintrin.h>
#define MP4MUX_START_CODE_SSE2 1
#endif
#if defined(_MSC_VER)
#include <intrin.h>
#endif

namespace mp4mux {

inline int lowestBit(uint32_t mask) {
#if defined(_MSC_VER)
    unsigned long index = 0;
    _BitScanForward(&index, mask);
    return int(index);
#else
    return __builtin_ctz(mask);
#endif
}

// The first 00 00 01 lying wholly in [p, end), or end.
inline const uint8_t* findStartCode(const uint8_t* p, const uint8_t* end) {
    const uint8_t* q = p;
#ifdef MP4MUX_START_CODE_SSE2
    const __m128i zero = _mm_setzero_si128();
    while (end - q >= 18) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q + 1));
        uint32_t mask =
            uint32_t(_mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(a, zero), _mm_cmpeq_epi8(b, zero))));
        while (mask) {
            const int i = lowestBit(mask);
            if (q[i + 2] == 1)
                return q + i;
            mask &= mask - 1;
        }
        q += 16;
    }
#endif
    for (; end - q >= 3; ++q) {
        if (q[0] == 0 && q[1] == 0 && q[2] == 1)
            return q;
    }
    return end;
}

} // namespace mp4mux
