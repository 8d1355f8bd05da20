// The pieces of PGP 2.6's key generation that are not cryptography: the key size answer, and the
// engine's new RSA numbers moved into PGP 2.6's version 3 key packets.
#pragma once

#include <string>

// "1", "2", "3" (512, 768, 1024 bits), a number of bits from 384 to 2048, or nothing (2048).
// 0: not an answer.
unsigned KeySizeAnswer(const std::string& answer);

// From the engine's unprotected secret key packet (version 4, RSA, as exported): PGP 2.6's
// public key packet and its secret key packet, unprotected (cipher byte 0), with the same
// numbers and creation time. False when the packet is not such a key.
bool VersionThreeKeys(const std::string& exported, std::string& publicPacket, std::string& secretPacket);

// An old-format user ID packet (at most 255 bytes of text).
std::string UserIdPacket(const std::string& text);
