// Whose pass phrase a run needs, read from the message's first packets and the rings, the words
// for it, and the store that holds one pass phrase per key.
#include "pgp/message_keys.h"
#include "pgp/pass_phrase_store.h"
#include "pgp/pass_phrase_subject.h"
#include "procedures/pgp_words.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "text/radix64.h"

namespace {

// An old-format packet with a two-byte length.
std::string Packet(int tag, const std::string& body) {
    // The low bit selects the two-byte length, so tag 1 gives 0x85. The tag must be below 16 and
    // the body below 65536 bytes to fit this header.
    std::string p(1, static_cast<char>(0x80 | (tag << 2) | 1));
    p += static_cast<char>(body.size() >> 8);
    p += static_cast<char>(body.size() & 0xFF);
    return p + body;
}

// A version 3 session key packet for the 64-bit key ID (an RSA number of a few bytes after it).
std::string SessionKey(const std::string& keyId64) {
    std::string body(1, '\x03');
    // Turns each pair of hex digits into one byte, high end first. The ID must have 16 hex digits,
    // or substr or stoi would throw or give a wrong byte.
    for (size_t i = 0; i < 16; i += 2) body += static_cast<char>(std::stoi(keyId64.substr(i, 2), nullptr, 16));
    return Packet(1, body + "\x01\x00\x08\xAB");
}

// The body is filler: the reader goes by the packet's tag, and nothing here decrypts it.
const std::string kEncrypted = Packet(9, std::string(40, '\x5A'));

std::string Armored(const std::string& binary) {
    // The words in front check that the reader looks for the armor's first line and doesn't expect
    // it at the start of the text.
    return "Some words before it\r\n-----BEGIN PGP MESSAGE-----\r\nVersion: 2.6.3i\r\n\r\n" +
           radix64::Encode(binary) + "\r\n" + radix64::ChecksumLine(binary) + "\r\n-----END PGP MESSAGE-----\r\n";
}

KeyRingEntry Key(const char* userId, const char* keyId) {
    KeyRingEntry e;
    e.userId = userId;
    e.keyId = keyId;
    return e;
}

// The order matters: a name fragment that fits both keys must find the first. Second Demo is only
// in this ring and Otto only in the public one, so a test can tell which ring gave a name.
const std::vector<KeyRingEntry> kSecret = {Key("Corvane Demo <demo@corvane.example>", "0x40B7B329"),
                                           Key("Second Demo <second@corvane.example>", "0x0C0FFEE5")};
const std::vector<KeyRingEntry> kPublic = {Key("Otto Outsider <otto@elsewhere.example>", "0x0BADCAFE"),
                                           Key("Corvane Demo <demo@corvane.example>", "0x40B7B329")};

// Key IDs come out as 0x and the last eight hex digits, in the order of the packets. Session keys
// count only when encrypted data follows them; cut, overlong or unreadable input gives Unknown
// with no IDs, not a partial list.
TEST(MessageKeys, KindAndKeyIdsFromTheFirstPackets) {
    struct Case {
        const char* name;
        std::string message;
        MessageKind kind;
        std::vector<std::string> ids;
    };
    const Case cases[] = {
        {"armored, two keys", Armored(SessionKey("1122334455667788") + SessionKey("99AABBCC0C0FFEE5") + kEncrypted),
         MessageKind::ToKeys, {"0x55667788", "0x0C0FFEE5"}},
        {"binary, one key", SessionKey("DEADBEEF40B7B329") + kEncrypted, MessageKind::ToKeys, {"0x40B7B329"}},
        {"conventional", Armored(kEncrypted), MessageKind::Conventional, {}},
        {"conventional, new format", std::string("\xD2\x05\x01xxxx", 7), MessageKind::Conventional, {}},
        {"signed only", Armored(Packet(8, "\x01zipped")), MessageKind::NotEncrypted, {}},
        {"a cut session key packet", "-----BEGIN PGP MESSAGE-----\r\nVersion: 2.6.3i\r\n\r\nhIwDQLezKQ==\r\n"
                                     "-----END PGP MESSAGE-----\r\n", MessageKind::Unknown, {}},
        {"session keys and then no data", SessionKey("DEADBEEF40B7B329") + Packet(2, "sig"), MessageKind::Unknown, {}},
        {"a length beyond the data", std::string("\x85\xFF\xFF\x03", 4), MessageKind::Unknown, {}},
        {"no message", "just text\r\n", MessageKind::Unknown, {}},
        {"bad radix-64", "-----BEGIN PGP MESSAGE-----\r\n\r\n*&^%\r\n-----END PGP MESSAGE-----\r\n", MessageKind::Unknown, {}},
        {"empty", "", MessageKind::Unknown, {}},
    };
    for (const Case& c : cases) {
        MessageKeys keys = ReadMessageKeys(c.message);
        EXPECT_EQ(keys.kind, c.kind) << c.name;
        EXPECT_EQ(keys.keyIds, c.ids) << c.name;
    }
}

TEST(PassPhraseSubject, TheKeyOfTheSecretRingTheMessageIsFor) {
    // The first key is in neither ring and the second is in the secret ring, so the search must go
    // past a recipient it doesn't know.
    MessageKeys keys = ReadMessageKeys(SessionKey("0000000011111111") + SessionKey("99AABBCC0C0FFEE5") + kEncrypted);
    PassPhraseSubject s = SubjectForMessage(keys, kSecret, kPublic);
    EXPECT_EQ(s.kind, PassPhraseSubject::Key);
    EXPECT_EQ(s.keyId, "0x0C0FFEE5");
    EXPECT_EQ(PassPhrasePrompt(s, false),
              "Pass phrase for Second Demo <second@corvane.example>, key ID 0x0C0FFEE5\n(saved only for this session)");
    EXPECT_EQ(PassPhrasePrompt(s, true),
              "Wrong pass phrase for Second Demo <second@corvane.example>, key ID 0x0C0FFEE5. Please enter it again.");
    // The sentence uses the name without the address and key ID, while the prompts above show the
    // full user ID.
    EXPECT_EQ(CauseSentence(RunCause::WrongPassPhrase, s), "Wrong pass phrase for Second Demo.");

    // For keys the secret ring does not hold: named by the public ring, else by key ID.
    keys = ReadMessageKeys(SessionKey("000000000BADCAFE") + SessionKey("0000000012345678") + kEncrypted);
    s = SubjectForMessage(keys, kSecret, kPublic);
    EXPECT_EQ(s.kind, PassPhraseSubject::NoSecretKey);
    EXPECT_EQ(CauseSentence(RunCause::NoSecretKey, s),
              "This message is for Otto Outsider and key ID 0x12345678; your key ring holds no secret key for it.");
    // A secret ring that could not be read tells nothing: PGP may know the key.
    EXPECT_EQ(SubjectForMessage(keys, {}, kPublic).kind, PassPhraseSubject::Unknown);
    // A conventional message has no recipient, so the rings play no part.
    EXPECT_EQ(SubjectForMessage(ReadMessageKeys(kEncrypted), kSecret, kPublic).kind, PassPhraseSubject::Conventional);
    // Nor does one that holds a key of today's kind: the message may be for one of its subkeys.
    std::vector<KeyRingEntry> withTodays = kSecret;
    // This key ID is a whole fingerprint of 40 hex digits, 32 of them A, not the eight digits of
    // the older keys.
    withTodays.push_back({"Mia Today <mia@today.example>", "0x" + std::string(32, 'A') + "5F08CAC2", "n/a", "255",
                          KeyKind::ModernSecret});
    EXPECT_EQ(SubjectForMessage(keys, withTodays, kPublic).kind, PassPhraseSubject::Unknown);
}

// A signer may be quoted or not and is matched without regard to case. A 64-bit key ID is matched
// by its last eight digits, and other text as a part of the user ID. DEMO fits both secret keys
// and takes the first; Otto, known only to the public ring, gives none.
TEST(PassPhraseSubject, TheSigningKeyIsFoundAsPgpFindsIt) {
    struct Case {
        const char* signer;
        const char* keyId;  // "" for none
    };
    const Case cases[] = {
        {"\"0x40B7B329\"", "0x40B7B329"}, {"0x0c0ffee5", "0x0C0FFEE5"}, {"\"0xFFFFFFFF0C0FFEE5\"", "0x0C0FFEE5"},
        {"\"second\"", "0x0C0FFEE5"},      {"DEMO", "0x40B7B329"},       {"\"Otto\"", ""},
        {"\"0x12345678\"", ""},            {"", ""},
    };
    for (const Case& c : cases) {
        PassPhraseSubject s = SubjectForSigner(c.signer, kSecret);
        EXPECT_EQ(s.keyId, c.keyId) << c.signer;
        // A key ID that is not empty stands for a found key; without one the kind must be Unknown.
        EXPECT_EQ(s.kind, *c.keyId ? PassPhraseSubject::Key : PassPhraseSubject::Unknown) << c.signer;
    }
    // A subject that names no key still gets a usable prompt, in general words.
    EXPECT_EQ(PassPhrasePrompt(PassPhraseSubject(), false), "Please enter your PGP pass phrase.\n(saved only for this session)");
}

TEST(PassPhraseSubject, TheCauseLeavesOutWhatContradictsIt) {
    // PgpWords also tidies the raw output: the expected text below has no bell characters, no
    // carriage returns and no blank at the end of a line.
    const std::string words = PgpWords(
        "File is encrypted.  Secret key is required to read it. \r\n\aError:  Bad pass phrase.\r\n"
        "\aYou do not have the secret key needed to decrypt this file.\r\n");
    // PGP reports a missing secret key after a bad pass phrase as well. Once the cause is known to
    // be the pass phrase, that line would mislead, so it goes.
    EXPECT_EQ(WithoutContradictions(words, RunCause::WrongPassPhrase),
              "File is encrypted.  Secret key is required to read it.\nError:  Bad pass phrase.");
    // With a missing key as the cause the text stays whole, including the line about the bad pass
    // phrase.
    EXPECT_EQ(WithoutContradictions(words, RunCause::NoSecretKey), words);
    EXPECT_EQ(CauseSentence(RunCause::ConsoleClosed, PassPhraseSubject()), "The console was closed before PGP finished.");
    EXPECT_EQ(CauseSentence(RunCause::None, PassPhraseSubject()), "");
}

TEST(PassPhraseStore, OnePassPhrasePerKey) {
    PassPhraseStore store;
    store.Hold("0x40B7B329", "corvane demo");
    store.Hold("0x0C0FFEE5", "second demo");
    store.Hold("", "unnamed");
    // Key IDs are matched without regard to case: held with B7B3, found with b7b3. Find returns
    // null for a key that holds nothing, so the pointer is checked before use.
    ASSERT_NE(store.Find("0x40b7b329"), nullptr);
    EXPECT_EQ(*store.Find("0x40b7b329"), "corvane demo");
    EXPECT_EQ(*store.Find("0x0C0FFEE5"), "second demo");
    // Holding a pass phrase again for the same key replaces the earlier one.
    store.Hold("0x0C0FFEE5", "typed again");
    EXPECT_EQ(*store.Find("0x0C0FFEE5"), "typed again");

    store.Forget("0x40B7B329");
    // Forgetting one key leaves the others alone, including the one held under the empty ID, which
    // acts as an entry of its own.
    EXPECT_EQ(store.Find("0x40B7B329"), nullptr);
    EXPECT_EQ(*store.Find("0x0C0FFEE5"), "typed again");
    EXPECT_EQ(*store.Find(""), "unnamed");

    // The refusal is noted per key and needs no held pass phrase: this key's was forgotten just
    // above.
    store.MarkEnvironmentRefused("0x40B7B329");
    EXPECT_TRUE(store.EnvironmentRefused("0x40b7b329"));
    EXPECT_FALSE(store.EnvironmentRefused("0x0C0FFEE5"));
    store.Clear();
    EXPECT_TRUE(store.Empty());
    // Clear drops the refusal marks along with the pass phrases, so the environment's pass phrase
    // is no longer marked as refused for any key.
    EXPECT_FALSE(store.EnvironmentRefused("0x40B7B329"));
}

}  // namespace
