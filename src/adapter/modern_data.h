// Today's OpenPGP data told apart from PGP 2.6's by their packets, before an engine is chosen:
// PGP 2.6 writes old-format packets only, version 2/3 keys and signatures, ZIP compression and
// bare conventional packets; today's programs write version 4 keys and signatures, one-pass
// signatures, integrity-protected data, new-format headers, ZLIB or BZip2.
#pragma once

#include <string>
#include <vector>

// One packet of a sequence: its tag, where its body starts, and its length. A body in partial
// lengths (new format) is given by its first part; next is where the following packet starts.
struct PacketSpan {
    int tag = 0;
    bool newFormat = false;
    size_t body = 0, length = 0, next = 0;
};
// False at the end or at a header that cannot be read.
bool NextPacket(const std::string& data, size_t at, PacketSpan& packet);

// Whether the packets hold a key of today's kind (a public or secret key or subkey of version 4
// or later).
bool HoldsModernKeys(const std::string& packets);
// Signatures of today's kind and nothing else (a revocation certificate as today's programs
// issue it, or certifications): for keys already in today's ring.
bool OnlyModernSignatures(const std::string& packets);

// The packets of a key file: every armored block in it decoded (a public and a private key block
// one after the other, as today's programs export them), or its bytes when it holds no armor.
// Empty when an armored block cannot be decoded.
std::string KeyFilePackets(const std::string& file);

// The packets of a key file split by the version of each key: every packet up to the next key
// goes with the key before it, packets before the first key with the first key (PGP 2.6's
// when there is none).
void SplitKeyPackets(const std::string& packets, std::string& pgp26, std::string& modern);

struct MessageTraits {
    bool modern = false;                  // a packet only today's programs write
    std::vector<std::string> recipients;  // key IDs of the session key packets (16 hex digits)
};
// The packets of a message (not armored). A ZIP-compressed packet at the top is looked into.
MessageTraits ReadMessageTraits(const std::string& packets);

// Whether the armored text's "-----BEGIN PGP SIGNATURE-----" block (a clear signature's) holds a
// signature of today's kind.
bool ClearSignatureIsModern(const std::string& text);

// A 40-digit fingerprint as today's programs show it: ten groups of four, two blanks between
// the halves.
std::string GroupedFingerprint(const std::string& hex);
