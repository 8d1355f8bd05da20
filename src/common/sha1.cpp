#include "common/sha1.h"

#include <cstring>

#if defined(__i386__) || defined(__x86_64__)
#include <cpuid.h>
#include <immintrin.h>
#define SHA1_PROCESSOR_ROUNDS 1
#endif

namespace {

#ifdef SHA1_PROCESSOR_ROUNDS
// The processor's own SHA-1 rounds, where it has them: a large ring of today's keys costs a
// fingerprint a key, several times less this way.
bool ProcessorHasSha() {
    unsigned a, b, c, d;
    if (!__get_cpuid(1, &a, &b, &c, &d)) return false;
    bool ssse3 = (c >> 9) & 1, sse41 = (c >> 19) & 1;
    if (!ssse3 || !sse41 || !__get_cpuid_count(7, 0, &a, &b, &c, &d)) return false;
    return (b >> 29) & 1;
}

bool g_processorRounds = ProcessorHasSha();

// Four rounds a step; the message words are extended in msg[0..3] as they are used.
#define SHA1_STEP(g)                                                                    \
    do {                                                                                \
        if ((g) < 4) msg[(g)] = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(block + 16 * (g))), mask); \
        __m128i& m = msg[(g) % 4];                                                      \
        if ((g) == 0) {                                                                 \
            e0 = _mm_add_epi32(e0, m);                                                  \
            e1 = abcd;                                                                  \
            abcd = _mm_sha1rnds4_epu32(abcd, e0, 0);                                    \
        } else if ((g) % 2 == 0) {                                                      \
            e0 = _mm_sha1nexte_epu32(e0, m);                                            \
            e1 = abcd;                                                                  \
            abcd = _mm_sha1rnds4_epu32(abcd, e0, (g) / 5);                              \
        } else {                                                                        \
            e1 = _mm_sha1nexte_epu32(e1, m);                                            \
            e0 = abcd;                                                                  \
            abcd = _mm_sha1rnds4_epu32(abcd, e1, (g) / 5);                              \
        }                                                                               \
        if ((g) >= 3 && (g) <= 18) msg[((g) + 1) % 4] = _mm_sha1msg2_epu32(msg[((g) + 1) % 4], m); \
        if ((g) >= 1 && (g) <= 16) msg[((g) + 3) % 4] = _mm_sha1msg1_epu32(msg[((g) + 3) % 4], m); \
        if ((g) >= 2 && (g) <= 17) msg[((g) + 2) % 4] = _mm_xor_si128(msg[((g) + 2) % 4], m); \
    } while (0)

__attribute__((target("sha,ssse3,sse4.1"))) void ProcessorBlock(uint32_t* state, const unsigned char* block) {
    const __m128i mask = _mm_set_epi64x(0x0001020304050607LL, 0x08090A0B0C0D0E0FLL);
    __m128i abcd = _mm_shuffle_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(state)), 0x1B);
    __m128i e0 = _mm_set_epi32(static_cast<int>(state[4]), 0, 0, 0);
    const __m128i abcdSaved = abcd, e0Saved = e0;
    __m128i e1;
    __m128i msg[4];
    SHA1_STEP(0); SHA1_STEP(1); SHA1_STEP(2); SHA1_STEP(3); SHA1_STEP(4);
    SHA1_STEP(5); SHA1_STEP(6); SHA1_STEP(7); SHA1_STEP(8); SHA1_STEP(9);
    SHA1_STEP(10); SHA1_STEP(11); SHA1_STEP(12); SHA1_STEP(13); SHA1_STEP(14);
    SHA1_STEP(15); SHA1_STEP(16); SHA1_STEP(17); SHA1_STEP(18); SHA1_STEP(19);
    e0 = _mm_sha1nexte_epu32(e0, e0Saved);
    abcd = _mm_add_epi32(abcd, abcdSaved);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(state), _mm_shuffle_epi32(abcd, 0x1B));
    state[4] = static_cast<uint32_t>(_mm_extract_epi32(e0, 3));
}

#undef SHA1_STEP
#endif

uint32_t Rotate(uint32_t x, int n) { return (x << n) | (x >> (32 - n)); }

}  // namespace

Sha1::Sha1() : state_{0x67452301u, 0xEFCDAB89u, 0x98BADCFEu, 0x10325476u, 0xC3D2E1F0u} {}

// The rounds written out in their four kinds, the message schedule kept in 16 words: a ring of
// a million keys hashes a million key packets, so the branches and the 80-word table cost.
#define SHA1_W(i) (w[(i) & 15] = Rotate(w[((i) + 13) & 15] ^ w[((i) + 8) & 15] ^ w[((i) + 2) & 15] ^ w[(i) & 15], 1))
#define SHA1_ROUND(f, k, wi)                         \
    do {                                             \
        uint32_t t = Rotate(a, 5) + (f) + e + (k) + (wi); \
        e = d;                                       \
        d = c;                                       \
        c = Rotate(b, 30);                           \
        b = a;                                       \
        a = t;                                       \
    } while (0)

bool Sha1::UseProcessorRounds(bool use) {
#ifdef SHA1_PROCESSOR_ROUNDS
    bool was = g_processorRounds;
    g_processorRounds = use && ProcessorHasSha();
    return was;
#else
    (void)use;
    return false;
#endif
}

void Sha1::Block(const unsigned char* block) {
#ifdef SHA1_PROCESSOR_ROUNDS
    if (g_processorRounds) {
        ProcessorBlock(state_, block);
        return;
    }
#endif
    uint32_t w[16];
    for (int i = 0; i < 16; ++i)
        w[i] = uint32_t(block[4 * i]) << 24 | uint32_t(block[4 * i + 1]) << 16 | uint32_t(block[4 * i + 2]) << 8 |
               block[4 * i + 3];
    uint32_t a = state_[0], b = state_[1], c = state_[2], d = state_[3], e = state_[4];
    for (int i = 0; i < 16; ++i) SHA1_ROUND((b & c) | (~b & d), 0x5A827999u, w[i]);
    for (int i = 16; i < 20; ++i) SHA1_ROUND((b & c) | (~b & d), 0x5A827999u, SHA1_W(i));
    for (int i = 20; i < 40; ++i) SHA1_ROUND(b ^ c ^ d, 0x6ED9EBA1u, SHA1_W(i));
    for (int i = 40; i < 60; ++i) SHA1_ROUND((b & c) | (b & d) | (c & d), 0x8F1BBCDCu, SHA1_W(i));
    for (int i = 60; i < 80; ++i) SHA1_ROUND(b ^ c ^ d, 0xCA62C1D6u, SHA1_W(i));
    state_[0] += a;
    state_[1] += b;
    state_[2] += c;
    state_[3] += d;
    state_[4] += e;
}

#undef SHA1_ROUND
#undef SHA1_W

void Sha1::Update(const void* data, size_t size) {
    const unsigned char* p = static_cast<const unsigned char*>(data);
    length_ += size;
    if (buffered_) {
        size_t n = 64 - buffered_ < size ? 64 - buffered_ : size;
        std::memcpy(buffer_ + buffered_, p, n);
        buffered_ += n;
        p += n;
        size -= n;
        if (buffered_ < 64) return;
        Block(buffer_);
        buffered_ = 0;
    }
    for (; size >= 64; p += 64, size -= 64) Block(p);
    if (size) std::memcpy(buffer_, p, size);
    buffered_ = size;
}

void Sha1::Final(unsigned char (&digest)[kDigestSize]) {
    uint64_t bits = length_ * 8;
    unsigned char pad[72] = {0x80};
    size_t padLength = (buffered_ < 56 ? 56 : 120) - buffered_;
    for (int i = 0; i < 8; ++i) pad[padLength + i] = static_cast<unsigned char>(bits >> (56 - 8 * i));
    Update(pad, padLength + 8);
    for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 4; ++j) digest[4 * i + j] = static_cast<unsigned char>(state_[i] >> (24 - 8 * j));
}
