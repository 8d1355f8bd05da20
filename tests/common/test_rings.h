// Key ring entries built byte by byte, in the old packet format PGP 2.x writes: a version 3,
// 1024-bit RSA key packet whose modulus ends in the key ID (e = 17), a trust packet and a user ID.
// Shared by the Wine and end-to-end tests.
#pragma once

#include <string>

inline std::string PublicKeyRingEntry(unsigned keyId, const std::string& userId, char trust = 5) {
    std::string body = {3, 0x5A, 0, 0, 1, 0, 0, 1, 0x04, 0x00};
    std::string modulus(128, '\x55');
    modulus[0] = '\xC1';
    for (int b = 0; b < 4; ++b) modulus[124 + b] = char(keyId >> (24 - 8 * b));
    body += modulus + std::string{0, 5, 0x11};
    std::string entry;
    entry += char(0x99);
    entry += char(body.size() >> 8);
    entry += char(body.size() & 0xFF);
    entry += body;
    entry += std::string{char(0xB0), 1, trust};
    entry += char(0xB4);
    entry += char(userId.size());
    entry += userId;
    return entry;
}
