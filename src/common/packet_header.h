// The header in front of every OpenPGP packet, in either of its two formats: the old one PGP 2.x
// writes (tag in bits 2-5, a length field of 1, 2 or 4 bytes or none) and the new one today's
// programs write (tag in bits 0-5, a length of 1, 2 or 5 bytes, or a partial length that says
// another length follows the piece).
#pragma once

#include <cstddef>
#include <cstdint>

struct PacketHeader {
    int tag = 0;
    bool newFormat = false;
    size_t headerLength = 0;  // bytes before the body (or before its first piece)
    uint64_t length = 0;      // the body's length, or its first piece's when partial
    bool partial = false;     // more pieces follow, each with a length of its own
    bool indeterminate = false;  // old format, length form 3: the body runs to the end
};

// Reads the header at data (size bytes available, 6 are always enough). False when the first
// byte is no packet tag or the bytes end inside the header.
bool ParsePacketHeader(const unsigned char* data, size_t size, PacketHeader& header);

// A new-format length alone (also the length before each further piece of a partial body):
// sets length, the bytes it took (1, 2 or 5) and whether it is a partial one.
bool ParseNewFormatLength(const unsigned char* data, size_t size, uint64_t& length, size_t& used, bool& partial);

// Packet tags.
constexpr int kPacketPublicKeySession = 1;
constexpr int kPacketSignature = 2;
constexpr int kPacketSymmetricSession = 3;
constexpr int kPacketOnePassSignature = 4;
constexpr int kPacketSecretKey = 5;
constexpr int kPacketPublicKey = 6;
constexpr int kPacketSecretSubkey = 7;
constexpr int kPacketCompressed = 8;
constexpr int kPacketSymmetricData = 9;
constexpr int kPacketMarker = 10;
constexpr int kPacketLiteral = 11;
constexpr int kPacketTrust = 12;
constexpr int kPacketUserId = 13;
constexpr int kPacketPublicSubkey = 14;
constexpr int kPacketUserAttribute = 17;
constexpr int kPacketProtectedData = 18;
