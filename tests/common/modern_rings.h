// Today's (version 4) key ring entries built byte by byte, as current programs write them: a key
// packet, user IDs with version 4 self-signatures, subkeys. Shared by the host, Wine and
// end-to-end tests. The fingerprint is computed here with the tree's SHA-1, which the host
// tests check against gpg's own fingerprints.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/sha1.h"

namespace modern_rings {

inline std::string Bytes(std::initializer_list<int> list) {
    std::string s;
    for (int b : list) s += char(b);
    return s;
}

inline std::string Be32(uint32_t v) { return Bytes({int(v >> 24) & 0xFF, int(v >> 16) & 0xFF, int(v >> 8) & 0xFF, int(v) & 0xFF}); }

inline std::string Mpi(unsigned bits, char fill = '\x5A') {
    std::string m = Bytes({int(bits >> 8), int(bits & 0xFF)});
    size_t n = (bits + 7) / 8;
    std::string digits(n, fill);
    if (n) digits[0] = char(bits % 8 ? (1 << ((bits - 1) % 8)) : 0x80);
    return m + digits;
}

const std::string kEd25519Oid = Bytes({0x2B, 0x06, 0x01, 0x04, 0x01, 0xDA, 0x47, 0x0F, 0x01});
const std::string kCurve25519Oid = Bytes({0x2B, 0x06, 0x01, 0x04, 0x01, 0x97, 0x55, 0x01, 0x05, 0x01});
const std::string kP256Oid = Bytes({0x2A, 0x86, 0x48, 0xCE, 0x3D, 0x03, 0x01, 0x07});
const std::string kP384Oid = Bytes({0x2B, 0x81, 0x04, 0x00, 0x22});
const std::string kP521Oid = Bytes({0x2B, 0x81, 0x04, 0x00, 0x23});

// The public part of a version 4 key; seed makes its numbers differ from key to key.
inline std::string EdDsaKeyBody(uint32_t created, uint32_t seed, int algorithm = 22,
                                const std::string& oid = kEd25519Oid) {
    std::string point = Bytes({0x01, 0x07, 0x40}) + std::string(28, '\x33') + Be32(seed);
    std::string body = Bytes({4}) + Be32(created) + char(algorithm) + char(oid.size()) + oid + point;
    if (algorithm == 18) body += Bytes({3, 1, 8, 7});  // KDF: SHA-256, AES-128
    return body;
}

inline std::string RsaKeyBody(uint32_t created, unsigned bits, uint32_t seed) {
    std::string n = Mpi(bits);
    for (int i = 0; i < 4; ++i) n[n.size() - 4 + i] = char(seed >> (24 - 8 * i));
    return Bytes({4}) + Be32(created) + char(1) + n + Mpi(17);
}

inline std::string Fingerprint(const std::string& publicBody) {
    unsigned char digest[Sha1::kDigestSize];
    Sha1 sha;
    std::string head = Bytes({0x99, int(publicBody.size() >> 8), int(publicBody.size() & 0xFF)});
    sha.Update(head.data(), head.size());
    sha.Update(publicBody.data(), publicBody.size());
    sha.Final(digest);
    return std::string(reinterpret_cast<const char*>(digest), sizeof digest);
}

// "0x" and 40 upper-case digits, as the reader gives a key ID of today's keys.
inline std::string FingerprintId(const std::string& publicBody) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string text = "0x";
    for (unsigned char b : Fingerprint(publicBody)) {
        text += kHex[b >> 4];
        text += kHex[b & 0xF];
    }
    return text;
}

// A subpacket of one of the signature's areas.
inline std::string Subpacket(int type, const std::string& data) { return char(data.size() + 1) + std::string(1, char(type)) + data; }

// A version 4 signature body of the class; issuer is the eight-byte key ID (empty: none).
inline std::string SignatureBody(int signatureClass, uint32_t created, const std::string& issuer,
                                 uint32_t keyExpiry = 0, const std::string& moreHashed = std::string()) {
    std::string hashed = Subpacket(2, Be32(created)) + moreHashed;
    if (keyExpiry) hashed += Subpacket(9, Be32(keyExpiry));
    std::string unhashed = issuer.empty() ? std::string() : Subpacket(16, issuer);
    return Bytes({4, signatureClass, 22, 8}) + Bytes({int(hashed.size() >> 8), int(hashed.size() & 0xFF)}) + hashed +
           Bytes({int(unhashed.size() >> 8), int(unhashed.size() & 0xFF)}) + unhashed + Bytes({0xAB, 0xCD}) +
           Mpi(255) + Mpi(256);
}

// A packet in the new format with the shortest length form.
inline std::string NewPacket(int tag, const std::string& body) {
    std::string p(1, char(0xC0 | tag));
    size_t n = body.size();
    if (n < 192) {
        p += char(n);
    } else if (n < 8384) {
        p += char(((n - 192) >> 8) + 192);
        p += char((n - 192) & 0xFF);
    } else {
        p += char(0xFF) + Be32(uint32_t(n));
    }
    return p + body;
}

// A packet in the old format with a two-byte length, as gpg writes keys and signatures.
inline std::string OldPacket(int tag, const std::string& body) {
    return std::string(1, char(0x80 | (tag << 2) | 1)) + char(body.size() >> 8) + char(body.size() & 0xFF) + body;
}

// One whole public key as current programs export it: the key, each user ID with its
// self-signature (keyExpiry seconds after creation, 0: none), and an encryption subkey with
// its binding. revoked puts a key revocation right after the key.
struct ModernKeyData {
    std::string body;          // the public part (EdDsaKeyBody, RsaKeyBody)
    std::vector<std::string> userIds;
    uint32_t keyExpiry = 0;
    bool revoked = false;
    bool secret = false;       // a secret key packet: the public part and an unprotected dummy
};

inline std::string KeyId8(const std::string& body) { return Fingerprint(body).substr(12); }

inline std::string ModernKeyBlock(const ModernKeyData& keyData) {
    uint32_t created = uint32_t(uint8_t(keyData.body[1])) << 24 | uint32_t(uint8_t(keyData.body[2])) << 16 |
                       uint32_t(uint8_t(keyData.body[3])) << 8 | uint8_t(keyData.body[4]);
    std::string id = KeyId8(keyData.body);
    std::string out = keyData.secret ? OldPacket(5, keyData.body + Bytes({0}) + Mpi(252) + Bytes({0x12, 0x34}))
                                  : OldPacket(6, keyData.body);
    if (keyData.revoked) out += OldPacket(2, SignatureBody(0x20, created + 10, id));
    for (const std::string& uid : keyData.userIds) {
        out += OldPacket(13, uid);
        out += OldPacket(2, SignatureBody(0x13, created, id, keyData.keyExpiry));
    }
    std::string sub = EdDsaKeyBody(created, 0x5B5B5B5B, 18, kCurve25519Oid);
    out += keyData.secret ? OldPacket(7, sub + Bytes({0}) + Mpi(252) + Bytes({0x12, 0x34})) : OldPacket(14, sub);
    out += OldPacket(2, SignatureBody(0x18, created, id, keyData.keyExpiry));
    return out;
}

}  // namespace modern_rings
