// Who certifies a key: the default user for keys of its kind, PGP 2.6's own choice for PGP 2.6
// keys without one, and the newest secret key of today's kind for today's keys.
#include <gtest/gtest.h>

#include "procedures/certifying_key.h"

namespace {

// Built as 0x plus 32 filler digits plus 8 more, which makes the 40 digits of a whole fingerprint.
// The ring entries hold it bare, while user IDs and the expected signer carry quotes, as kTodays
// already does.
const std::string kOlder = "0x" + std::string(32, 'A') + "11111111";
const std::string kNewer = "0x" + std::string(32, 'B') + "22222222";
const std::string kTodays = "\"0x" + std::string(32, 'C') + "33333333\"";  // the certified key, as passed

// Order matters: the PGP 2.6 key stands first and the slices below cut right after it. The two
// ModernSecret entries differ only in user ID and key ID, and the cases expect the later one as
// the newest.
const std::vector<KeyRingEntry> kBoth = {
    {"Demo <demo@corvane.example>", "0x40B7B329", "n/a", "1024", KeyKind::Secret},
    {"Mia Old <mia@old.example>", kOlder, "n/a", "255", KeyKind::ModernSecret},
    {"Mia New <mia@new.example>", kNewer, "n/a", "255", KeyKind::ModernSecret},
};

// Neither certified key is among the entries, so its kind has to come from the passed ID itself: 8
// digits in 0x3C875345 against 40 in kTodays.
TEST(CertifyingKey, TheDefaultUserOfTheKeysKindElseTheNewestOfTodays) {
    const std::vector<KeyRingEntry> pgp26Only(kBoth.begin(), kBoth.begin() + 1);
    const std::vector<KeyRingEntry> todaysOnly(kBoth.begin() + 1, kBoth.end());
    struct Case {
        const char* name;
        std::string certified, defaultUser;
        const std::vector<KeyRingEntry>* secret;
        // Empty when no signer is to be named.
        std::string signer;
    } cases[] = {
        {"PGP 2.6 key, no default: PGP 2.6 chooses", "\"0x3C875345\"", "", &kBoth, ""},
        {"PGP 2.6 key, PGP 2.6 default", "\"0x3C875345\"", "\"demo\"", &kBoth, "\"demo\""},
        {"PGP 2.6 key, default of today's kind: PGP 2.6 chooses", "\"0x3C875345\"", "\"Mia New\"", &kBoth, ""},
        {"a default the rings do not show stays", "\"0x3C875345\"", "\"nobody\"", &kBoth, "\"nobody\""},
        {"today's key, no default: the newest", kTodays, "", &kBoth, "\"" + kNewer + "\""},
        {"today's key, only today's keys", kTodays, "", &todaysOnly, "\"" + kNewer + "\""},
        {"today's key, default of today's kind", kTodays, "\"Mia Old\"", &kBoth, "\"Mia Old\""},
        {"today's key, PGP 2.6 default: the newest of today's", kTodays, "\"0x40B7B329\"", &kBoth, "\"" + kNewer + "\""},
        {"today's key, none of its kind: PGP says why", kTodays, "\"demo\"", &pgp26Only, "\"demo\""},
        {"today's key, none at all", kTodays, "", &pgp26Only, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(CertifyingKey(c.certified, c.defaultUser, *c.secret), c.signer) << c.name;
}

}  // namespace
