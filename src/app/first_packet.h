// What a dropped file of today's programs holds, told from its first bytes: they use the ending
// ".gpg" for messages and key files alike.
#pragma once

#include <string>

enum class FileStart {
    Message,    // an encrypted, signed or compressed message, or a signature
    PublicKey,  // a public key (or key block)
    SecretKey,  // a secret key (or private key block)
    Neither,    // no OpenPGP data that starts a message or a key
};

// head: the file's first bytes (a few kilobytes are plenty). Binary data is judged by its first
// packet (a marker packet before it is passed over); armored text by its first "-----BEGIN PGP"
// line.
FileStart ClassifyFileStart(const std::string& head);

// How many bytes of a file ClassifyFileStart wants.
constexpr size_t kFileStartBytes = 4096;
