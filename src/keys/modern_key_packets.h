// What a key list needs from today's (version 4) key and signature packets: the key's size,
// fingerprint and creation, and of a signature its class, issuer and key expiration.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct ModernKey {
    bool known = false;        // an algorithm and curve this reader can size
    int algorithm = 0;
    uint32_t created = 0;
    unsigned bits = 0;         // RSA, Elgamal, DSA: the modulus or prime; curves: their size
    size_t publicLength = 0;   // bytes of the body that are the public key
};

// Reads a version 4 key body (public or secret; only its public part is examined). False when
// the body is no version 4 key or its public part does not lie within it. An algorithm other
// than RSA (1, 2, 3), Elgamal (16, 20), DSA (17), ECDH (18), ECDSA (19) or EdDSA (22), or a
// curve of unknown size, gives true with known false.
bool ParseModernKey(const unsigned char* body, size_t length, ModernKey& key);

// What the fingerprint is the SHA-1 of (0x99, the two-byte length and the public part), written
// over input (whose room is kept); the fingerprint's last eight bytes are the key ID. False when
// the public part is too long for the two-byte length.
bool ModernFingerprintInput(const unsigned char* publicPart, size_t length, std::vector<unsigned char>& input);

// "0x" and the fingerprint's 40 upper-case hex digits, written over text (whose room is kept).
void FingerprintText(const unsigned char (&fingerprint)[20], std::string& text);

struct ModernSignature {
    int version = 0;
    int signatureClass = -1;
    uint32_t created = 0;
    bool expires = false;
    uint32_t keyExpiry = 0;     // seconds after the key's creation (hashed subpacket 9)
    bool hasIssuer = false;
    unsigned char issuer[8] = {};  // subpacket 16, or the end of the issuer's fingerprint (33)
};

// Reads what it can of a signature body (version 3 or 4); the class is -1 when even that is
// missing. Subpackets that run past the bytes given are ignored.
ModernSignature ParseModernSignature(const unsigned char* body, size_t length);
