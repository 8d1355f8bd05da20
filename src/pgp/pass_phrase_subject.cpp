/*
 * Decides whose pass phrase a run needs and words the messages about it. SubjectForMessage starts
 * from the key IDs read from a message, SubjectForSigner from the signer's text; both look through
 * key ring rows and return a PassPhraseSubject with its own copies of the key's texts. Its kind
 * then steers the wording: KeyDescription is empty unless it is Key, and PassPhrasePrompt then
 * falls back to a general sentence. WithoutContradictions filters PGP's own output to fit the
 * cause.
 */
#include "pgp/pass_phrase_subject.h"

#include <cctype>

#include "keys/key_ring_reader.h"

namespace {

std::string Upper(const std::string& text) {
    std::string out = text;
    for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

// Takes "0x" and 1 to 16 hex digits, hence the sizes 3 to 18. A bare "0x" fails and is looked for
// in user IDs instead.
bool IsHexKeyId(const std::string& text) {
    if (text.size() < 3 || text.size() > 18 || text[0] != '0' || (text[1] != 'x' && text[1] != 'X')) return false;
    for (size_t i = 2; i < text.size(); ++i)
        if (!std::isxdigit(static_cast<unsigned char>(text[i]))) return false;
    return true;
}

// The last eight digits of both, as PGP compares a key ID it is given.
bool SameKeyId(const std::string& ringId, const std::string& wanted) {
    std::string a = Upper(ringId.size() > 2 ? ringId.substr(2) : ringId);
    // wanted needs at least its two prefix characters, or substr throws. "0x1122334440B7B329" is
    // cut to "40B7B329" below; a shorter "0xB329" matches any ring ID that ends in B329.
    std::string b = Upper(wanted.substr(2));
    if (b.size() > 8) b = b.substr(b.size() - 8);
    return a.size() >= b.size() && a.compare(a.size() - b.size(), b.size(), b) == 0;
}

// The pointer leads into keys and holds only while that vector is unchanged.
const KeyRingEntry* FindById(const std::vector<KeyRingEntry>& keys, const std::string& keyId) {
    for (const KeyRingEntry& key : keys)
        if (!key.keyId.empty() && SameKeyId(key.keyId, keyId)) return &key;
    return nullptr;
}

PassPhraseSubject KeySubject(const KeyRingEntry& key) {
    PassPhraseSubject s;
    s.kind = PassPhraseSubject::Key;
    s.keyId = key.keyId;
    s.userId = key.userId;
    return s;
}

std::string Unquoted(const std::string& text) {
    size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) return std::string();
    size_t last = text.find_last_not_of(' ');
    std::string t = text.substr(first, last - first + 1);
    if (t.size() >= 2 && t.front() == '"' && t.back() == '"') t = t.substr(1, t.size() - 2);
    return t;
}

bool StartsWith(const std::string& text, const std::string& piece) { return text.compare(0, piece.size(), piece) == 0; }

}  // namespace

PassPhraseSubject SubjectForMessage(const MessageKeys& message, const std::vector<KeyRingEntry>& secretKeys,
                                    const std::vector<KeyRingEntry>& publicKeys) {
    PassPhraseSubject s;
    switch (message.kind) {
    case MessageKind::Conventional: s.kind = PassPhraseSubject::Conventional; return s;
    case MessageKind::NotEncrypted: s.kind = PassPhraseSubject::NotNeeded; return s;
    case MessageKind::Unknown: return s;
    case MessageKind::ToKeys: break;
    }
    // The message's order decides, not the ring's: when two of its keys are held, the one it lists
    // first is asked for.
    for (const std::string& id : message.keyIds)
        if (const KeyRingEntry* key = FindById(secretKeys, id)) return KeySubject(*key);
    // The secret ring could not be read: PGP may still know the key. Today's keys take messages
    // with their encryption subkeys, whose key IDs the rows do not show: one of them may hold it.
    if (secretKeys.empty()) return s;
    for (const KeyRingEntry& key : secretKeys)
        if (IsFingerprintId(key.keyId)) return s;
    // Said only here, where the ring has rows, none matches and none might hide a subkey.
    s.kind = PassPhraseSubject::NoSecretKey;
    for (size_t i = 0; i < message.keyIds.size(); ++i) {
        const KeyRingEntry* key = FindById(publicKeys, message.keyIds[i]);
        std::string name = key ? NameOnly(key->userId) : "key ID " + message.keyIds[i];
        // Puts " and " before the last name and ", " before the others: "A, B and C".
        if (i > 0) s.userId += i + 1 == message.keyIds.size() ? " and " : ", ";
        s.userId += name;
    }
    return s;
}

PassPhraseSubject SubjectForSigner(const std::string& signer, const std::vector<KeyRingEntry>& secretKeys) {
    std::string wanted = Unquoted(signer);
    // An empty piece would be found in every user ID and so pick the first key.
    if (wanted.empty()) return PassPhraseSubject();
    // A hex ID without a match ends as Unknown; it is not tried as a piece of a user ID.
    if (IsHexKeyId(wanted)) {
        const KeyRingEntry* key = FindById(secretKeys, wanted);
        return key ? KeySubject(*key) : PassPhraseSubject();
    }
    std::string piece = Upper(wanted);
    for (const KeyRingEntry& key : secretKeys)
        if (!key.keyId.empty() && Upper(key.userId).find(piece) != std::string::npos) return KeySubject(key);
    return PassPhraseSubject();
}

std::string KeyDescription(const PassPhraseSubject& subject) {
    if (subject.kind != PassPhraseSubject::Key) return std::string();
    return subject.userId + ", key ID " + subject.keyId;
}

std::string PassPhrasePrompt(const PassPhraseSubject& subject, bool refusedBefore) {
    std::string key = KeyDescription(subject);
    if (refusedBefore)
        return key.empty() ? "Wrong pass phrase. Please enter your PGP pass phrase again."
                           : "Wrong pass phrase for " + key + ". Please enter it again.";
    if (key.empty()) return "Please enter your PGP pass phrase.\n(saved only for this session)";
    return "Pass phrase for " + key + "\n(saved only for this session)";
}

std::string CauseSentence(RunCause cause, const PassPhraseSubject& subject) {
    switch (cause) {
    case RunCause::WrongPassPhrase:
        if (subject.kind == PassPhraseSubject::Key) return "Wrong pass phrase for " + NameOnly(subject.userId) + ".";
        return "Wrong pass phrase.";
    case RunCause::NoSecretKey:
        return "This message is for " + subject.userId + "; your key ring holds no secret key for it.";
    case RunCause::ConsoleClosed: return "The console was closed before PGP finished.";
    case RunCause::None: break;
    }
    return std::string();
}

std::string WithoutContradictions(const std::string& text, RunCause cause) {
    // A refused pass phrase is not a missing key, whatever PGP adds after it.
    static const char* const kWrongPassPhrase[] = {"You do not have the secret key needed to decrypt this file."};
    if (cause != RunCause::WrongPassPhrase) return text;
    std::string out;
    // An empty out cannot tell whether a line was kept, as that line may itself be empty: "\nabc"
    // has to keep its line feed.
    bool first = true;
    size_t start = 0;
    for (;;) {
        size_t end = text.find('\n', start);
        std::string line = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        // Bells and spaces are skipped for the comparison alone; a kept line goes out unchanged.
        size_t lead = line.find_first_not_of("\a ");
        std::string bare = lead == std::string::npos ? std::string() : line.substr(lead);
        bool drop = false;
        for (const char* contradiction : kWrongPassPhrase) drop = drop || StartsWith(bare, contradiction);
        if (!drop) {
            if (!first) out += '\n';
            out += line;
            first = false;
        }
        // Tested after the line is handled, so a last line without a line feed is filtered too.
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return out;
}
