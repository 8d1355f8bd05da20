#include "procedures/certifying_key.h"

#include "pgp/pass_phrase_subject.h"

namespace {

std::string Unquoted(const std::string& text) {
    if (text.size() >= 2 && text.front() == '"' && text.back() == '"') return text.substr(1, text.size() - 2);
    return text;
}

}  // namespace

std::string CertifyingKey(const std::string& certified, const std::string& defaultUser,
                          const std::vector<KeyRingEntry>& secretKeys) {
    const bool todays = IsFingerprintId(Unquoted(certified));
    if (!defaultUser.empty()) {
        const PassPhraseSubject subject = SubjectForSigner(defaultUser, secretKeys);
        // A default user the rings do not show is PGP's to judge, as before.
        if (subject.kind != PassPhraseSubject::Key || IsFingerprintId(subject.keyId) == todays) return defaultUser;
    }
    if (!todays) return std::string();  // PGP 2.6's own choice, or its refusal of a key of today's kind
    for (auto key = secretKeys.rbegin(); key != secretKeys.rend(); ++key)
        if (IsFingerprintId(key->keyId)) return "\"" + key->keyId + "\"";
    return defaultUser;  // none of today's kind: PGP says why it cannot certify
}
