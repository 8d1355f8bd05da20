/*
 * Builds the zero-separated environment block for a child process in one buffer. The parent's
 * entries are copied first, minus those that a setting names, and the settings follow in their
 * order, so a name given once in settings has at most one entry in the result. The pass phrase
 * overload is a one-setting call of the general one.
 */
#include "pgp/child_environment.h"

#include <cstring>

const char kPassPhraseVariable[] = "PGPPASS";

namespace {

char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

bool EntryNames(const char* entry, size_t length, const char* name) {
    const size_t n = std::strlen(name);
    // The '=' must stand right after the name: PGPPASS does not match "PGPPASS2=x", where entry[7]
    // is '2'.
    if (length <= n || entry[n] != '=') return false;
    for (size_t i = 0; i < n; ++i)
        if (Upper(entry[i]) != Upper(name[i])) return false;
    return true;
}

bool Replaced(const char* entry, size_t length, const std::vector<EnvironmentSetting>& settings) {
    for (const EnvironmentSetting& s : settings)
        if (EntryNames(entry, length, s.name)) return true;
    return false;
}

}  // namespace

std::vector<char> BuildChildEnvironment(const char* parentBlock, const std::vector<EnvironmentSetting>& settings) {
    // Two zeros cover a block with no entries; each setting adds two more, for its '=' and its own
    // end.
    size_t total = 2;
    if (parentBlock)
        for (const char* p = parentBlock; *p; p += std::strlen(p) + 1) total += std::strlen(p) + 1;
    for (const EnvironmentSetting& s : settings)
        if (s.value) total += std::strlen(s.name) + s.value->size() + 2;
    std::vector<char> block;
    block.reserve(total);  // no reallocation: no stray copy of a pass phrase is left behind
    if (parentBlock) {
        for (const char* p = parentBlock; *p;) {
            size_t length = std::strlen(p);
            // An entry whose setting has a null value is dropped here and not written again below,
            // which removes the variable.
            if (!Replaced(p, length, settings)) block.insert(block.end(), p, p + length + 1);
            p += length + 1;
        }
    }
    for (const EnvironmentSetting& s : settings) {
        if (!s.value) continue;
        block.insert(block.end(), s.name, s.name + std::strlen(s.name));
        block.push_back('=');
        block.insert(block.end(), s.value->begin(), s.value->end());
        block.push_back('\0');
    }
    if (block.empty()) block.push_back('\0');
    block.push_back('\0');
    return block;
}

std::vector<char> BuildChildEnvironment(const char* parentBlock, const std::string& passPhrase) {
    return BuildChildEnvironment(parentBlock, {{kPassPhraseVariable, &passPhrase}});
}
