/*
 * Fills wipe blocks from a 55-word ring that the constructor seeds from the tick count. FillBlock
 * turns the words of FillWords into bytes, and the ring carries over between calls, so successive
 * blocks continue one sequence.
 */
#include "wipe/wipe_generator.h"

WipeGenerator::WipeGenerator(uint32_t tickCount) {
    uint32_t r = ~tickCount;
    for (int i = 0; i < kLongLag; ++i) {
        for (int bit = 0; bit < 32; ++bit) r = (r & 0x80000000u) ? (r << 1) ^ kWipeSeedPolynomial : r << 1;
        m_seed[i] = r;
        m_ring[i] = r;
    }
}

void WipeGenerator::FillWords(uint32_t* words) {
    int oldest = m_oldest;                             // x(n-55)
    // At the start oldest is 0 and shortLag 31, giving x(56) = x(1) + x(32).
    int shortLag = (oldest + kLongLag - kShortLag) % kLongLag;  // x(n-24)
    for (size_t k = kWipeBlockWords; k-- > 0;) {
        uint32_t x = m_ring[oldest] + m_ring[shortLag];
        m_ring[oldest] = x;
        words[k] = x;
        if (++oldest == kLongLag) oldest = 0;
        if (++shortLag == kLongLag) shortLag = 0;
    }
    // After the first block this is 2048 mod 55 = 13.
    m_oldest = oldest;
}

void WipeGenerator::FillBlock(unsigned char* block) {
    uint32_t words[kWipeBlockWords];
    FillWords(words);
    for (size_t i = 0; i < kWipeBlockWords; ++i) {
        uint32_t w = words[i];
        block[4 * i] = static_cast<unsigned char>(w);
        block[4 * i + 1] = static_cast<unsigned char>(w >> 8);
        block[4 * i + 2] = static_cast<unsigned char>(w >> 16);
        block[4 * i + 3] = static_cast<unsigned char>(w >> 24);
    }
}
