// Pseudo-random data for overwriting files: an additive lagged Fibonacci generator (lags 24 and
// 55) seeded from a tick count through a left-shifting CRC-32 feedback register.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr size_t kWipeBlockSize = 8192;             // bytes written and committed at a time
constexpr size_t kWipeBlockWords = kWipeBlockSize / 4;
constexpr uint32_t kWipeSeedPolynomial = 0x04C11DB7;

class WipeGenerator {
public:
    static constexpr int kLongLag = 55;
    static constexpr int kShortLag = 24;

    // r = ~tickCount; each of the 55 seed words is r after 32 more steps of the register.
    explicit WipeGenerator(uint32_t tickCount);

    // The seed words x(1) ... x(55), in the order made.
    uint32_t SeedWord(int i) const { return m_seed[i]; }

    // The next kWipeBlockWords values of x(n) = x(n-24) + x(n-55) mod 2^32, stored from the last
    // word down to the first (the block begins with the newest value).
    void FillWords(uint32_t* words);
    // The same block as bytes, each word in little-endian order.
    void FillBlock(unsigned char* block);

private:
    uint32_t m_seed[kLongLag];
    uint32_t m_ring[kLongLag];  // x(n-55) ... x(n-1), the oldest at m_oldest
    int m_oldest = 0;
};
