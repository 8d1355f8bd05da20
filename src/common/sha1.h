// SHA-1, for the fingerprints of today's OpenPGP keys (never for anything that must resist
// collisions).
#pragma once

#include <cstddef>
#include <cstdint>

class Sha1 {
public:
    static constexpr size_t kDigestSize = 20;

    Sha1();
    void Update(const void* data, size_t size);
    // The digest of everything given; the object is spent afterwards.
    void Final(unsigned char (&digest)[kDigestSize]);

    // Whether the processor's SHA instructions are used where it has them (the default); the
    // previous setting. For tests of both ways.
    static bool UseProcessorRounds(bool use);

    // The digests of count messages, each given whole: the same as one Sha1 each, but with the
    // processor's rounds two messages go through them side by side, which keeps its SHA unit
    // busy while one message's rounds wait on each other.
    static void DigestEach(const unsigned char* const* messages, const size_t* sizes, size_t count,
                           unsigned char (*digests)[kDigestSize]);

private:
    void Block(const unsigned char* block);

    uint32_t state_[5];
    uint64_t length_ = 0;  // bytes given so far
    unsigned char buffer_[64];
    size_t buffered_ = 0;
};
