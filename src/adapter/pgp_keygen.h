// The pieces of PGP 2.6's key generation that are not cryptography: the key size answer, and the
// engine's new RSA numbers moved into PGP 2.6's version 3 key packets.
#pragma once

#include <string>

// PGP 2.6's size question as the engine serves it: "1" (1024 bits), "2" (2048), a number of bits
// from 384 to 2048 (the engine makes no fewer than 1024), or nothing (2048). 0: not an answer.
unsigned KeySizeAnswer(const std::string& answer);

// -kg's first question, the kind of key: "1" or nothing for today's Ed25519 key with a Cv25519
// encryption subkey, "2" for today's RSA 3072 pair, "3" for PGP 2.6's RSA key (its size asked
// next). A number of bits, as PGP 2.6's own first question takes it, is PGP 2.6's RSA key of
// that size (bits). None: not an answer.
enum class KeyKind { None, Ed25519, Rsa3072, Pgp26 };
KeyKind KeyKindAnswer(const std::string& answer, unsigned& bits);

// From the engine's unprotected secret key packet (version 4, RSA, as exported): PGP 2.6's
// public key packet and its secret key packet, unprotected (cipher byte 0), with the same
// numbers and creation time. False when the packet is not such a key.
bool VersionThreeKeys(const std::string& exported, std::string& publicPacket, std::string& secretPacket);

// An old-format user ID packet (at most 255 bytes of text).
std::string UserIdPacket(const std::string& text);
