#include "pgp/child_environment.h"

#include <cstring>

const char kPassPhraseVariable[] = "PGPPASS";

namespace {

bool IsPassPhraseEntry(const char* entry, size_t length) {
    const size_t n = sizeof kPassPhraseVariable - 1;
    if (length <= n || entry[n] != '=') return false;
    for (size_t i = 0; i < n; ++i) {
        char c = entry[i];
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        if (c != kPassPhraseVariable[i]) return false;
    }
    return true;
}

}  // namespace

std::vector<char> BuildChildEnvironment(const char* parentBlock, const std::string& passPhrase) {
    size_t total = 0;
    if (parentBlock)
        for (const char* p = parentBlock; *p; p += std::strlen(p) + 1) total += std::strlen(p) + 1;
    std::vector<char> block;
    block.reserve(total + sizeof kPassPhraseVariable + passPhrase.size() + 2);  // no reallocation
    if (parentBlock) {
        for (const char* p = parentBlock; *p;) {
            size_t length = std::strlen(p);
            if (!IsPassPhraseEntry(p, length)) block.insert(block.end(), p, p + length + 1);
            p += length + 1;
        }
    }
    block.insert(block.end(), kPassPhraseVariable, kPassPhraseVariable + sizeof kPassPhraseVariable - 1);
    block.push_back('=');
    block.insert(block.end(), passPhrase.begin(), passPhrase.end());
    block.push_back('\0');
    block.push_back('\0');
    return block;
}
