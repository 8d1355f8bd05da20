/*
 * Hashes messages with SHA-1, either piece by piece through one object or many whole messages at
 * once in lanes. Both ways start from the same five-word state and feed 64-byte blocks to the
 * processor's rounds when a process-wide switch allows it, otherwise to portable ones. The
 * streaming object keeps an unfinished block between calls and ends by feeding itself the padding.
 * A lane instead reads whole blocks from the caller's memory, prepares its padded end in advance,
 * and takes the next waiting message when it finishes.
 */
#include "common/sha1.h"

#include <cstring>

#if defined(__i386__) || defined(__x86_64__)
#include <cpuid.h>
#include <immintrin.h>
#define SHA1_PROCESSOR_ROUNDS 1
#endif

namespace {

// Messages DigestEach takes through the processor's rounds side by side: as many as their
// registers hold (16 vector registers on x86-64, 8 on 32-bit x86).
#if defined(__x86_64__)
#define SHA1_LANES 4
#else
#define SHA1_LANES 2
#endif
// Defined without processor rounds too: DigestEach then still fills its lanes, but hashes their
// blocks one after another.
constexpr int kProcessorLanes = SHA1_LANES;

#ifdef SHA1_PROCESSOR_ROUNDS
// The processor's own SHA-1 rounds, where it has them: a large ring of today's keys costs a
// fingerprint a key, several times less this way.
bool ProcessorHasSha() {
    unsigned a, b, c, d;
    if (!__get_cpuid(1, &a, &b, &c, &d)) return false;
    // The round functions are compiled for all three extensions together: the byte shuffle on
    // loading needs SSSE3 and the extraction of e on storing needs SSE4.1, so the SHA bit alone is
    // not enough.
    bool ssse3 = (c >> 9) & 1, sse41 = (c >> 19) & 1;
    if (!ssse3 || !sse41 || !__get_cpuid_count(7, 0, &a, &b, &c, &d)) return false;
    return (b >> 29) & 1;
}

// Set during start-up. A digest taken by an earlier static initialiser still finds false here and
// uses the portable rounds, with the same result.
bool g_processorRounds = ProcessorHasSha();

// Four rounds a step of one message (its abcd, e0, e1 and msg); the message words are extended
// in msg[0..3] as they are used.
#define SHA1_STEP(g, abcd, e0, e1, msg, block)                                          \
    do {                                                                                \
        if ((g) < 4) msg[(g)] = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>((block) + 16 * (g))), mask); \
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

// The steps are written out, not looped, because the round instruction takes its kind as a
// compile-time constant: (g) / 5 gives 0 for steps 0 to 4 and 3 for steps 15 to 19. Constant step
// numbers also let the conditions inside a step vanish.
#define SHA1_STEPS(STEP) \
    STEP(0); STEP(1); STEP(2); STEP(3); STEP(4); STEP(5); STEP(6); STEP(7); STEP(8); STEP(9); \
    STEP(10); STEP(11); STEP(12); STEP(13); STEP(14); STEP(15); STEP(16); STEP(17); STEP(18); STEP(19)

// Reverses all 16 bytes of a load. That turns the big-endian message words into native ones and
// puts the first word in the highest lane, where the SHA instructions expect it.
#define SHA1_MASK() const __m128i mask = _mm_set_epi64x(0x0001020304050607LL, 0x08090A0B0C0D0E0FLL)
// The state lies in memory as a, b, c, d, while the instructions want a in the highest lane, hence
// the 0x1B reversal. The value e travels alone in the top lane of its own register. Both starting
// values are saved because the end of the block adds them back.
#define SHA1_LOAD(state, abcd, e0)                                                            \
    __m128i abcd = _mm_shuffle_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(state)), 0x1B); \
    __m128i e0 = _mm_set_epi32(static_cast<int>((state)[4]), 0, 0, 0);                         \
    const __m128i abcd##Saved = abcd, e0##Saved = e0
// After the last step e0 holds abcd as it was four rounds earlier. Its top word rotated by 30 is
// the final e, so sha1nexte does that rotation and adds the saved e in one go.
#define SHA1_STORE(state, abcd, e0)                                                 \
    e0 = _mm_sha1nexte_epu32(e0, e0##Saved);                                        \
    abcd = _mm_add_epi32(abcd, abcd##Saved);                                        \
    _mm_storeu_si128(reinterpret_cast<__m128i*>(state), _mm_shuffle_epi32(abcd, 0x1B)); \
    (state)[4] = static_cast<uint32_t>(_mm_extract_epi32(e0, 3))

// The target attribute lets this function use the instructions without building the whole program
// for them. It must be called only when g_processorRounds is set; elsewhere the instructions do
// not exist.
__attribute__((target("sha,ssse3,sse4.1"))) void ProcessorBlock(uint32_t* state, const unsigned char* block) {
    SHA1_MASK();
    SHA1_LOAD(state, abcd, e0);
    __m128i e1, msg[4];
#define STEP(g) SHA1_STEP(g, abcd, e0, e1, msg, block)
    SHA1_STEPS(STEP);
#undef STEP
    SHA1_STORE(state, abcd, e0);
}

// Every lane's block at once, their steps interleaved (written out: compilers keep named lanes
// in registers, arrays of them not always).
#define SHA1_LANE_DECLARE(l)                                                    \
    __m128i e1##l, msg##l[4];                                                   \
    SHA1_LOAD(states[l], abcd##l, e0##l);                                       \
    const unsigned char* block##l = blocks[l]
#define SHA1_LANE_STEP(g, l) SHA1_STEP(g, abcd##l, e0##l, e1##l, msg##l, block##l)

// Takes one block from every lane, so the caller must have SHA1_LANES messages under way. The
// states must be distinct: each is loaded before the first step and stored after the last, so a
// shared one would lose a lane's result.
__attribute__((target("sha,ssse3,sse4.1"))) void ProcessorLanes(uint32_t* const* states,
                                                                const unsigned char* const* blocks) {
    SHA1_MASK();
    SHA1_LANE_DECLARE(0);
    SHA1_LANE_DECLARE(1);
#if SHA1_LANES == 4
    SHA1_LANE_DECLARE(2);
    SHA1_LANE_DECLARE(3);
#define STEP(g)               \
    SHA1_LANE_STEP(g, 0);     \
    SHA1_LANE_STEP(g, 1);     \
    SHA1_LANE_STEP(g, 2);     \
    SHA1_LANE_STEP(g, 3)
#else
#define STEP(g)               \
    SHA1_LANE_STEP(g, 0);     \
    SHA1_LANE_STEP(g, 1)
#endif
    SHA1_STEPS(STEP);
#undef STEP
    SHA1_STORE(states[0], abcd0, e00);
    SHA1_STORE(states[1], abcd1, e01);
#if SHA1_LANES == 4
    SHA1_STORE(states[2], abcd2, e02);
    SHA1_STORE(states[3], abcd3, e03);
#endif
}

#undef SHA1_LANE_STEP
#undef SHA1_LANE_DECLARE
#undef SHA1_STORE
#undef SHA1_LOAD
#undef SHA1_MASK
#undef SHA1_STEPS
#undef SHA1_STEP
#endif

// n must lie between 1 and 31, since a shift by 32 is undefined; the rounds use 1, 5 and 30.
uint32_t Rotate(uint32_t x, int n) { return (x << n) | (x >> (32 - n)); }

const uint32_t kInitialState[5] = {0x67452301u, 0xEFCDAB89u, 0x98BADCFEu, 0x10325476u, 0xC3D2E1F0u};

// The rounds written out in their four kinds, the message schedule kept in 16 words: a ring of
// a million keys hashes a million key packets, so the branches and the 80-word table cost.
#define SHA1_W(i) (w[(i) & 15] = Rotate(w[((i) + 13) & 15] ^ w[((i) + 8) & 15] ^ w[((i) + 2) & 15] ^ w[(i) & 15], 1))
// Evaluates wi exactly once. That matters because SHA1_W also stores the new schedule word, and a
// second evaluation would advance the schedule twice.
#define SHA1_ROUND(f, k, wi)                         \
    do {                                             \
        uint32_t t = Rotate(a, 5) + (f) + e + (k) + (wi); \
        e = d;                                       \
        d = c;                                       \
        c = Rotate(b, 30);                           \
        b = a;                                       \
        a = t;                                       \
    } while (0)

void PortableBlock(uint32_t* state, const unsigned char* block) {
    uint32_t w[16];
    for (int i = 0; i < 16; ++i)
        w[i] = uint32_t(block[4 * i]) << 24 | uint32_t(block[4 * i + 1]) << 16 | uint32_t(block[4 * i + 2]) << 8 |
               block[4 * i + 3];
    uint32_t a = state[0], b = state[1], c = state[2], d = state[3], e = state[4];
    for (int i = 0; i < 16; ++i) SHA1_ROUND((b & c) | (~b & d), 0x5A827999u, w[i]);
    // From round 16 on, each word replaces the one 16 rounds older: round 16 builds w[0] from
    // w[13], w[8], w[2] and the old w[0]. The rounds must therefore run in order.
    for (int i = 16; i < 20; ++i) SHA1_ROUND((b & c) | (~b & d), 0x5A827999u, SHA1_W(i));
    for (int i = 20; i < 40; ++i) SHA1_ROUND(b ^ c ^ d, 0x6ED9EBA1u, SHA1_W(i));
    for (int i = 40; i < 60; ++i) SHA1_ROUND((b & c) | (b & d) | (c & d), 0x8F1BBCDCu, SHA1_W(i));
    for (int i = 60; i < 80; ++i) SHA1_ROUND(b ^ c ^ d, 0xCA62C1D6u, SHA1_W(i));
    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
    state[4] += e;
}

#undef SHA1_ROUND
#undef SHA1_W

void OneBlock(uint32_t* state, const unsigned char* block) {
#ifdef SHA1_PROCESSOR_ROUNDS
    if (g_processorRounds) {
        ProcessorBlock(state, block);
        return;
    }
#endif
    PortableBlock(state, block);
}

// Writes each word with its highest byte first, whatever the machine's byte order: 0x67452301
// becomes 67 45 23 01.
void WriteDigest(const uint32_t* state, unsigned char* digest) {
    for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 4; ++j) digest[4 * i + j] = static_cast<unsigned char>(state[i] >> (24 - 8 * j));
}

// One message of DigestEach: its whole blocks where they lie, its padded end in tail.
struct Lane {
    const unsigned char* data = nullptr;
    // next is the block to hash now, counted through the whole blocks and then the tail; message
    // is the index whose digest this lane will write.
    size_t wholeBlocks = 0, blocks = 0, next = 0, message = 0;
    unsigned char tail[128];
    uint32_t state[5];

    void Load(const unsigned char* bytes, size_t size, size_t index) {
        data = bytes;
        message = index;
        wholeBlocks = size / 64;
        const size_t rest = size % 64;
        // The 0x80 byte and the 8-byte bit length must fit behind the rest. A rest of 55 fills one
        // block exactly (55 + 1 + 8 = 64); a rest of 56 needs a second.
        const size_t tailLength = rest < 56 ? 64 : 128;
        // An empty message skips the copy, and having no whole blocks it never reads its data
        // pointer.
        if (rest) std::memcpy(tail, bytes + 64 * wholeBlocks, rest);
        std::memset(tail + rest, 0, tailLength - rest);
        tail[rest] = 0x80;
        const uint64_t bits = uint64_t(size) * 8;
        for (int i = 0; i < 8; ++i) tail[tailLength - 1 - i] = static_cast<unsigned char>(bits >> (8 * i));
        blocks = wholeBlocks + tailLength / 64;
        next = 0;
        std::memcpy(state, kInitialState, sizeof state);
    }
    // Valid while next is below blocks. For 130 bytes, blocks 0 and 1 come from the message and
    // block 2 from the tail, which holds the last 2 bytes and the padding.
    const unsigned char* Block() const { return next < wholeBlocks ? data + 64 * next : tail + 64 * (next - wholeBlocks); }
};

}  // namespace

Sha1::Sha1() : state_{kInitialState[0], kInitialState[1], kInitialState[2], kInitialState[3], kInitialState[4]} {}

bool Sha1::UseProcessorRounds(bool use) {
#ifdef SHA1_PROCESSOR_ROUNDS
    bool was = g_processorRounds;
    // Asking for the processor's rounds where they are lacking leaves them off. The former setting
    // is returned so that a caller can put it back.
    g_processorRounds = use && ProcessorHasSha();
    return was;
#else
    (void)use;
    return false;
#endif
}

void Sha1::Block(const unsigned char* block) { OneBlock(state_, block); }

void Sha1::DigestEach(const unsigned char* const* messages, const size_t* sizes, size_t count,
                      unsigned char (*digests)[kDigestSize]) {
    constexpr int kLanes = kProcessorLanes;
    Lane lanes[kLanes];
    bool busy[kLanes] = {};
    int active = 0;
    size_t taken = 0;
    for (int l = 0; l < kLanes && taken < count; ++l, ++taken) {
        lanes[l].Load(messages[taken], sizes[taken], taken);
        busy[l] = true;
        ++active;
    }
    while (active > 0) {
#ifdef SHA1_PROCESSOR_ROUNDS
        // The side-by-side rounds need a block from every lane. Once the messages run out and a
        // lane falls idle, the remaining ones go on singly from the state they have reached.
        if (active == kLanes && g_processorRounds) {
            uint32_t* states[kLanes];
            const unsigned char* blocks[kLanes];
            for (int l = 0; l < kLanes; ++l) {
                states[l] = lanes[l].state;
                blocks[l] = lanes[l].Block();
            }
            ProcessorLanes(states, blocks);
        } else
#endif
            for (int l = 0; l < kLanes; ++l)
                if (busy[l]) OneBlock(lanes[l].state, lanes[l].Block());
        for (int l = 0; l < kLanes; ++l) {
            // Lanes finish at different times, so each digest is stored under its message's index,
            // not in order of completion. A finished lane is refilled at once to keep all of them
            // busy for as long as possible.
            if (!busy[l] || ++lanes[l].next < lanes[l].blocks) continue;
            WriteDigest(lanes[l].state, digests[lanes[l].message]);
            if (taken < count) {
                lanes[l].Load(messages[taken], sizes[taken], taken);
                ++taken;
            } else {
                busy[l] = false;
                --active;
            }
        }
    }
}

void Sha1::Update(const void* data, size_t size) {
    const unsigned char* p = static_cast<const unsigned char*>(data);
    length_ += size;
    // Between calls buffered_ stays below 64. With 50 bytes held and 100 given, 14 complete the
    // buffer, 64 are hashed where they lie and 22 are kept.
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
    // Taken before the padding goes through Update, which adds to length_ as well.
    uint64_t bits = length_ * 8;
    unsigned char pad[72] = {0x80};
    // Pads to 56 bytes modulo 64, leaving room for the length, so that Update ends on a full block
    // and nothing stays buffered. With 56 bytes held, padLength is 64, and with the length it
    // fills all 72 bytes of pad.
    size_t padLength = (buffered_ < 56 ? 56 : 120) - buffered_;
    for (int i = 0; i < 8; ++i) pad[padLength + i] = static_cast<unsigned char>(bits >> (56 - 8 * i));
    Update(pad, padLength + 8);
    WriteDigest(state_, digest);
}
