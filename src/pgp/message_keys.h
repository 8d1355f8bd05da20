// Which key a PGP message needs, read from its first packets: the key IDs of its session key
// packets, or that it was encrypted with a pass phrase alone, or that it is not encrypted.
#pragma once

#include <string>
#include <vector>

enum class MessageKind {
    Unknown,       // no PGP message could be read
    ToKeys,        // encrypted to the keys in keyIds
    Conventional,  // encrypted with a pass phrase only
    NotEncrypted,  // signed, compressed or literal data: no pass phrase is needed to read it
};

struct MessageKeys {
    MessageKind kind = MessageKind::Unknown;
    std::vector<std::string> keyIds;  // "0x" and the eight upper-case hex digits PGP shows
};

// data: an armored message (the first "BEGIN PGP MESSAGE" block of a text) or a binary one. Only
// the first packets are read, so the start of a large file is enough.
MessageKeys ReadMessageKeys(const std::string& data);
