// The pass phrases held for this session, one per secret key (by key ID), so that no key is ever
// handed another key's pass phrase. The key ID "" holds the one for runs whose key Corvane could
// not tell. Every pass phrase is overwritten with zero bytes when it is forgotten.
#pragma once

#include <memory>
#include <string>
#include <vector>

class PassPhraseStore {
public:
    PassPhraseStore() = default;
    ~PassPhraseStore() { Clear(); }
    PassPhraseStore(const PassPhraseStore&) = delete;
    PassPhraseStore& operator=(const PassPhraseStore&) = delete;

    // The held pass phrase of the key, null when none is held. Valid until the next change.
    const std::string* Find(const std::string& keyId) const;
    void Hold(const std::string& keyId, const std::string& passPhrase);
    void Forget(const std::string& keyId);
    void Clear();
    bool Empty() const { return m_entries.empty(); }

    // PGPPASS was refused for that key: it is not taken for it again until Clear.
    void MarkEnvironmentRefused(const std::string& keyId);
    bool EnvironmentRefused(const std::string& keyId) const;

private:
    struct Entry {
        std::string keyId;
        std::string passPhrase;
    };
    // Entries never move, so no copy of a pass phrase is left in memory they leave.
    std::vector<std::unique_ptr<Entry>> m_entries;
    std::vector<std::string> m_environmentRefused;
};
