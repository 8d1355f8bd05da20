/*
 * Walks the raw bytes of a key or signature body with a moving position, and checks every length
 * it reads against the bytes left before stepping over them. ParseModernKey steps over an
 * algorithm's public numbers to find where the public part ends; that length tells a caller how
 * much to give ModernFingerprintInput for hashing, and FingerprintText turns the 20-byte digest
 * into text. ParseModernSignature reads the fixed fields and sends both subpacket areas through
 * ReadSubpackets, which fills the same ModernSignature. No state is kept between calls.
 */
#include "keys/modern_key_packets.h"

#include <cstring>

namespace {

// Skips one MPI at pos; its bit count in bits when asked.
bool SkipMpi(const unsigned char* body, size_t length, size_t& pos, unsigned* bits = nullptr) {
    // The callers keep pos at or below length, so this subtraction cannot wrap; pos + 2 is never
    // compared, as it could overflow.
    if (length - pos < 2) return false;
    unsigned count = unsigned(body[pos]) << 8 | body[pos + 1];
    // Bits are rounded up to whole bytes: 521 bits take (521 + 7) / 8 = 66 bytes. A count of 0
    // takes none and still succeeds.
    size_t bytes = (size_t(count) + 7) / 8;
    if (length - pos - 2 < bytes) return false;
    if (bits) *bits = count;
    pos += 2 + bytes;
    return true;
}

struct Curve {
    unsigned char oid[10];
    size_t length;
    unsigned bits;
};

const Curve kCurves[] = {
    {{0x2A, 0x86, 0x48, 0xCE, 0x3D, 0x03, 0x01, 0x07}, 8, 256},           // NIST P-256
    {{0x2B, 0x81, 0x04, 0x00, 0x22}, 5, 384},                             // NIST P-384
    {{0x2B, 0x81, 0x04, 0x00, 0x23}, 5, 521},                             // NIST P-521
    {{0x2B, 0x81, 0x04, 0x00, 0x0A}, 5, 256},                             // secp256k1
    {{0x2B, 0x24, 0x03, 0x03, 0x02, 0x08, 0x01, 0x01, 0x07}, 9, 256},     // brainpoolP256r1
    {{0x2B, 0x24, 0x03, 0x03, 0x02, 0x08, 0x01, 0x01, 0x0B}, 9, 384},     // brainpoolP384r1
    {{0x2B, 0x24, 0x03, 0x03, 0x02, 0x08, 0x01, 0x01, 0x0D}, 9, 512},     // brainpoolP512r1
    {{0x2B, 0x06, 0x01, 0x04, 0x01, 0xDA, 0x47, 0x0F, 0x01}, 9, 255},     // Ed25519
    {{0x2B, 0x06, 0x01, 0x04, 0x01, 0x97, 0x55, 0x01, 0x05, 0x01}, 10, 255},  // Curve25519
    {{0x2B, 0x65, 0x71}, 3, 448},                                         // Ed448
    {{0x2B, 0x65, 0x6F}, 3, 448},                                         // X448
};

// The length is compared first, so memcmp reads no further than either OID goes. The 0 for a curve
// outside the table ends up as known = false in ParseModernKey.
unsigned CurveBits(const unsigned char* oid, size_t length) {
    for (const Curve& c : kCurves)
        if (c.length == length && std::memcmp(c.oid, oid, length) == 0) return c.bits;
    return 0;
}

uint32_t Be32(const unsigned char* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }

}  // namespace

bool ParseModernKey(const unsigned char* body, size_t length, ModernKey& key) {
    key = ModernKey();
    if (length < 6 || body[0] != 4) return false;
    key.created = Be32(body + 1);
    key.algorithm = body[5];
    size_t pos = 6;
    unsigned bits = 0;
    switch (key.algorithm) {
    case 1: case 2: case 3:  // RSA: n, e
        if (!SkipMpi(body, length, pos, &bits) || !SkipMpi(body, length, pos)) return false;
        break;
    case 16: case 20:  // Elgamal: p, g, y
        if (!SkipMpi(body, length, pos, &bits) || !SkipMpi(body, length, pos) || !SkipMpi(body, length, pos))
            return false;
        break;
    case 17:  // DSA: p, q, g, y
        if (!SkipMpi(body, length, pos, &bits)) return false;
        for (int i = 0; i < 3; ++i)
            if (!SkipMpi(body, length, pos)) return false;
        break;
    case 18: case 19: case 22: {  // ECDH, ECDSA, EdDSA: curve OID, point; ECDH also its KDF
        if (pos >= length) return false;
        size_t oidLength = body[pos];
        // 0 and 0xFF are reserved in OpenPGP as OID lengths, so they are refused. The subtraction
        // cannot wrap, since pos is below length here.
        if (oidLength == 0 || oidLength == 0xFF || length - pos - 1 < oidLength) return false;
        bits = CurveBits(body + pos + 1, oidLength);
        pos += 1 + oidLength;
        // The point's own bit count is not asked for: bits already holds the curve's size from the
        // table.
        if (!SkipMpi(body, length, pos)) return false;
        if (key.algorithm == 18) {
            if (pos >= length) return false;
            size_t kdf = body[pos];
            if (length - pos - 1 < kdf) return false;
            pos += 1 + kdf;
        }
        break;
    }
    default:
        // Nothing tells where an unknown algorithm's public part ends: the whole body counts.
        key.publicLength = length;
        return true;
    }
    key.bits = bits;
    // A curve outside the table leaves the size unknown, yet publicLength is still exact, so the
    // key can be fingerprinted all the same.
    key.known = bits != 0;
    // pos now stands just behind the last public field; the secret part of a secret key follows it
    // and is not counted.
    key.publicLength = pos;
    return true;
}

bool ModernFingerprintInput(const unsigned char* publicPart, size_t length, std::vector<unsigned char>& input) {
    if (length > 0xFFFF) return false;
    input.resize(3 + length);
    input[0] = 0x99;
    // High byte first: a public part of 269 bytes (0x010D) gives the header 0x99 0x01 0x0D.
    input[1] = static_cast<unsigned char>(length >> 8);
    input[2] = static_cast<unsigned char>(length);
    if (length) std::memcpy(input.data() + 3, publicPart, length);
    return true;
}

void FingerprintText(const unsigned char (&fingerprint)[20], std::string& text) {
    static const char kHex[] = "0123456789ABCDEF";
    // Exactly 42 characters with no terminating zero, which is why assign is given the size. Byte
    // i fills places 2 + 2i and 3 + 2i, so the last one (i = 19) fills 40 and 41.
    char digits[42] = {'0', 'x'};
    for (size_t i = 0; i < 20; ++i) {
        digits[2 + 2 * i] = kHex[fingerprint[i] >> 4];
        digits[3 + 2 * i] = kHex[fingerprint[i] & 0xF];
    }
    text.assign(digits, sizeof digits);
}

namespace {

// A subpacket's length: one byte below 192, two up to 254, then 255 and four bytes.
bool SubpacketLength(const unsigned char* p, size_t size, uint64_t& length, size_t& used) {
    if (size < 1) return false;
    if (p[0] < 192) {
        length = p[0];
        used = 1;
    } else if (p[0] < 255) {
        if (size < 2) return false;
        // The two-byte form carries on where one byte ends: 0xC0 0x00 is 192, and 0xC1 0x0A is (1
        // << 8) + 10 + 192 = 458.
        length = ((uint64_t(p[0]) - 192) << 8) + p[1] + 192;
        used = 2;
    } else {
        if (size < 5) return false;
        length = Be32(p + 1);
        used = 5;
    }
    return true;
}

// Creation and key expiry are taken from the hashed area alone, as the signature does not cover
// the other one. The issuer may come from either, and the first one found stays; for a repeated
// creation or expiry the last one counts.
void ReadSubpackets(const unsigned char* p, size_t length, bool hashed, ModernSignature& sig) {
    size_t pos = 0;
    while (pos < length) {
        uint64_t size;
        size_t used;
        if (!SubpacketLength(p + pos, length - pos, size, used)) return;
        pos += used;
        // The size includes the type byte, so 0 cannot be a subpacket. A size beyond the area ends
        // the walk, and what was read before it is kept.
        if (size == 0 || size > length - pos) return;
        // The top bit is the critical flag and not part of the type.
        int type = p[pos] & 0x7F;
        const unsigned char* data = p + pos + 1;
        size_t n = static_cast<size_t>(size) - 1;
        if (hashed && type == 2 && n >= 4) sig.created = Be32(data);
        if (hashed && type == 9 && n >= 4) {
            sig.expires = true;
            sig.keyExpiry = Be32(data);
        }
        if (type == 16 && n >= 8 && !sig.hasIssuer) {
            std::memcpy(sig.issuer, data, 8);
            sig.hasIssuer = true;
        }
        // One version byte and a 20-byte fingerprint make 21 bytes; its last eight, the key ID,
        // start at 1 + 12 = 13.
        if (type == 33 && n >= 21 && data[0] == 4 && !sig.hasIssuer) {
            std::memcpy(sig.issuer, data + 13, 8);
            sig.hasIssuer = true;
        }
        pos += static_cast<size_t>(size);
    }
}

}  // namespace

ModernSignature ParseModernSignature(const unsigned char* body, size_t length) {
    ModernSignature sig;
    if (length < 1) return sig;
    sig.version = body[0];
    if (sig.version == 2 || sig.version == 3) {
        // Version, 5, class, creation, issuer.
        if (length < 3) return sig;
        sig.signatureClass = body[2];
        // Each field has its own length test, so a body cut short still gives the fields in front
        // of the cut.
        if (length >= 7) sig.created = Be32(body + 3);
        if (length >= 15) {
            std::memcpy(sig.issuer, body + 7, 8);
            sig.hasIssuer = true;
        }
        return sig;
    }
    if (sig.version != 4 || length < 2) return sig;
    sig.signatureClass = body[1];
    if (length < 6) return sig;
    size_t hashed = size_t(body[4]) << 8 | body[5];
    // The area is cut to the bytes given: with length 20 and a stated 100, the 14 bytes after the
    // header are still read.
    size_t hashedShown = hashed < length - 6 ? hashed : length - 6;
    ReadSubpackets(body + 6, hashedShown, true, sig);
    // When the hashed area is cut short, the place of the unhashed count is unknown. The test for
    // two more bytes also keeps length - at - 2 below from wrapping.
    if (hashed > length - 6 || length - 6 - hashed < 2) return sig;
    size_t at = 6 + hashed;
    size_t unhashed = size_t(body[at]) << 8 | body[at + 1];
    size_t unhashedShown = unhashed < length - at - 2 ? unhashed : length - at - 2;
    ReadSubpackets(body + at + 2, unhashedShown, false, sig);
    return sig;
}
