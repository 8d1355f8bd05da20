/*
 * Keeps pass phrases in memory, one entry per key ID in any case, and wipes each before its memory
 * is released. Hold replaces an entry by way of Forget, and the destructor goes through Clear.
 * Refusals are a list of their own, which Forget leaves as it is and Clear empties.
 */
#include "pgp/pass_phrase_store.h"

#include <algorithm>
#include <cctype>

#include "pgp/secret_text.h"

namespace {

// Key IDs are compared as PGP shows them, whatever case they were written in.
bool SameId(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i]))) return false;
    return true;
}

}  // namespace

const std::string* PassPhraseStore::Find(const std::string& keyId) const {
    for (const auto& e : m_entries)
        if (SameId(e->keyId, keyId)) return &e->passPhrase;
    return nullptr;
}

// passPhrase must not be the string Find returned for this key: Forget zeroes that one before it
// could be copied.
void PassPhraseStore::Hold(const std::string& keyId, const std::string& passPhrase) {
    Forget(keyId);
    auto entry = std::make_unique<Entry>();
    entry->keyId = keyId;
    entry->passPhrase.reserve(passPhrase.size());  // one block, no reallocation leaves a copy
    entry->passPhrase.assign(passPhrase);
    m_entries.push_back(std::move(entry));
}

void PassPhraseStore::Forget(const std::string& keyId) {
    for (size_t i = 0; i < m_entries.size(); ++i) {
        if (!SameId(m_entries[i]->keyId, keyId)) continue;
        // Must come before the erase, which frees the memory. One match is enough, since Hold
        // never leaves two entries for an ID.
        ZeroText(m_entries[i]->passPhrase);
        m_entries.erase(m_entries.begin() + static_cast<long>(i));
        return;
    }
}

void PassPhraseStore::Clear() {
    for (auto& e : m_entries) ZeroText(e->passPhrase);
    m_entries.clear();
    m_environmentRefused.clear();
}

void PassPhraseStore::MarkEnvironmentRefused(const std::string& keyId) {
    if (!EnvironmentRefused(keyId)) m_environmentRefused.push_back(keyId);
}

bool PassPhraseStore::EnvironmentRefused(const std::string& keyId) const {
    return std::any_of(m_environmentRefused.begin(), m_environmentRefused.end(),
                       [&](const std::string& id) { return SameId(id, keyId); });
}
