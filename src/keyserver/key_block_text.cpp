/*
 * Finds the two armor markers by exact, case-sensitive search.
 */
#include "keyserver/key_block_text.h"

#include <cstring>

namespace keyserver {

const char kPublicKeyBegin[] = "-----BEGIN PGP PUBLIC KEY BLOCK";
const char kPublicKeyEnd[] = "-----END PGP PUBLIC KEY BLOCK";

bool HasPublicKeyBlock(const std::string& text) {
    return text.find(kPublicKeyBegin) != std::string::npos && text.find(kPublicKeyEnd) != std::string::npos;
}

std::string CutToKeyBlock(const std::string& text) {
    size_t begin = text.find(kPublicKeyBegin);
    std::string block = begin == std::string::npos ? text : text.substr(begin);
    size_t end = block.find(kPublicKeyEnd);
    // The marker lacks its five closing dashes, hence the 5 more bytes; substr takes fewer if the
    // text ends sooner.
    if (end != std::string::npos) block = block.substr(0, end + std::strlen(kPublicKeyEnd) + 5);
    return block;
}

}  // namespace keyserver
