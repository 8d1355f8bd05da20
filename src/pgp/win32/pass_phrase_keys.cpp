// Naming keys from the key rings as they are now: the key the next run needs a pass phrase for
// (from the message's session key packets or the signer), and the keys a procedure worked for.
#include <windows.h>

#include <vector>

#include "app/win32/main_dialog.h"
#include "keys/key_ring_reader.h"
#include "procedures/certifying_key.h"
#include "procedures/clipboard_done_text.h"

namespace {

class KeyCollector : public KeyRingSink {
public:
    void Clear() override { keys.clear(); }
    void Add(const KeyRingEntry& entry) override {
        if (!entry.keyId.empty()) keys.push_back(entry);
    }
    std::vector<KeyRingEntry> keys;
};

std::vector<KeyRingEntry> KeysOf(const std::string& ring) {
    KeyCollector collector;
    if (!ring.empty()) ReadKeyRingIntoCombo(collector, ring, false, false);
    return collector.keys;
}

}  // namespace

void CMainDialog::NameKeyOfMessage(const std::string& message) {
    MessageKeys keys = ReadMessageKeys(message);
    if (keys.kind != MessageKind::ToKeys) {
        NextRunSubject = SubjectForMessage(keys, {}, {});
        return;
    }
    std::vector<KeyRingEntry> secret = KeysOf(Secring), publicKeys;
    // The public ring only names the keys when the secret ring holds none of them.
    PassPhraseSubject subject = SubjectForMessage(keys, secret, publicKeys);
    if (subject.kind == PassPhraseSubject::NoSecretKey) subject = SubjectForMessage(keys, secret, KeysOf(Pubring));
    NextRunSubject = subject;
}

void CMainDialog::NameSigningKey(const std::string& signer) {
    NextRunSubject = SubjectForSigner(signer, KeysOf(Secring));
}

std::string CMainDialog::CertifyingKey(const std::string& certified) {
    const std::string defaultUser = DefaultUserAvailable ? DefaultUserID : std::string();
    return ::CertifyingKey(certified, defaultUser, KeysOf(Secring));
}

std::string CMainDialog::KeyNames(const std::string& userIds, bool publicRing) {
    return NamesOfKeys(userIds, KeysOf(publicRing ? Pubring : Secring));
}
