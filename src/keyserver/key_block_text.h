// Finding the armored public key block in a key server's answer and in PGP's extracted key.
#pragma once

#include <string>

namespace keyserver {

extern const char kPublicKeyBegin[];  // "-----BEGIN PGP PUBLIC KEY BLOCK"
extern const char kPublicKeyEnd[];    // "-----END PGP PUBLIC KEY BLOCK"

// Both markers anywhere in the text, in any order.
bool HasPublicKeyBlock(const std::string& text);
// From the first begin marker to the first end marker's line and its closing "-----", nothing
// after it; a missing marker leaves that side of the text as it is.
std::string CutToKeyBlock(const std::string& text);

}  // namespace keyserver
