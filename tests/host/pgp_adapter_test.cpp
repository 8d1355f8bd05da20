// The PGP adapter's portable core: PGP 2.6 command lines taken apart, the engine's arguments for
// each step, PGP's texts for what the engine reported, and the packets and names it writes.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "adapter/gpg_arguments.h"
#include "adapter/output_names.h"
#include "adapter/pgp_packets.h"
#include "adapter/pgp_report.h"
#include "adapter/pgp_request.h"

namespace {

using Strings = std::vector<std::string>;

struct CommandCase {
    const char* name;
    Strings args;
    PgpAction action;
    bool armor, text, sign, batch;
    std::string file, second, signer, output;
    Strings userIds;
};

class PgpCommandLines : public testing::TestWithParam<CommandCase> {};

TEST_P(PgpCommandLines, AreTakenApart) {
    const CommandCase& c = GetParam();
    PgpRequest r = ParsePgpArguments(c.args);
    EXPECT_EQ(r.action, c.action) << r.error;
    EXPECT_EQ(r.armor, c.armor);
    EXPECT_EQ(r.text, c.text);
    EXPECT_EQ(r.sign, c.sign);
    EXPECT_EQ(r.batch, c.batch);
    EXPECT_EQ(r.file, c.file);
    EXPECT_EQ(r.secondFile, c.second);
    EXPECT_EQ(r.signer, c.signer);
    EXPECT_EQ(r.output, c.output);
    EXPECT_EQ(r.userIds, c.userIds);
}

// Every form the front-end writes (the runner adds +batchmode; the C runtime removes the quotes).
INSTANTIATE_TEST_SUITE_P(
    FrontEndForms, PgpCommandLines,
    testing::Values(
        CommandCase{"EncryptText", {"-eat", "m.tmp", "0x3C875345", "0x40B7B329", "+batchmode"}, PgpAction::Encrypt, true, true,
                    false, true, "m.tmp", "", "", "", {"0x3C875345", "0x40B7B329"}},
        CommandCase{"EncryptSignText", {"-east", "m.tmp", "0x3C875345", "-u", "0x40B7B329", "+batchmode"}, PgpAction::Encrypt, true,
                    true, true, true, "m.tmp", "", "0x40B7B329", "", {"0x3C875345"}},
        CommandCase{"Conventional", {"-cat", "m.tmp"}, PgpAction::Conventional, true, true, false, false, "m.tmp", "", "", "", {}},
        CommandCase{"ConventionalSign", {"-cast", "m.tmp", "-u", "alice"}, PgpAction::Conventional, true, true, true, false, "m.tmp",
                    "", "alice", "", {}},
        CommandCase{"ClearSign", {"-sta", "m.tmp", "+comment=Hi there", "-u", "alice", "+batchmode"}, PgpAction::ClearSign,
                    true, true, false, true, "m.tmp", "", "alice", "", {}},
        CommandCase{"Decrypt", {"m.tmp", "-o", "m.txt", "+batchmode"}, PgpAction::Decrypt, false, false, false, true, "m.tmp",
                    "", "", "m.txt", {}},
        CommandCase{"EncryptFileArmored", {"-ea", "C:\\my files\\a.doc", "bob", "-u", "x"}, PgpAction::Encrypt, true, false, false,
                    false, "C:\\my files\\a.doc", "", "x", "", {"bob"}},
        CommandCase{"EncryptFile", {"-e", "a.doc", "bob"}, PgpAction::Encrypt, false, false, false, false, "a.doc", "", "", "",
                    {"bob"}},
        CommandCase{"ConventionalSignFile", {"-csa", "a.doc", "-u", "me"}, PgpAction::Conventional, true, false, true, false, "a.doc", "",
                    "me", "", {}},
        CommandCase{"DetachedSign", {"-sb", "a.doc", "-u", "me", "+batchmode"}, PgpAction::SignDetached, false, false, false, true,
                    "a.doc", "", "me", "", {}},
        CommandCase{"DecryptKeepName", {"-p", "a.pgp"}, PgpAction::Decrypt, false, false, false, false, "a.pgp", "", "", "", {}},
        CommandCase{"CheckDetached", {"a.sig", "a.doc", "+batchmode"}, PgpAction::CheckDetached, false, false, false, true, "a.sig",
                    "a.doc", "", "", {}},
        CommandCase{"KeyAdd", {"-ka", "m.tmp"}, PgpAction::KeyAdd, false, false, false, false, "m.tmp", "", "", "", {}},
        CommandCase{"KeyExtract", {"-kxa", "0x40B7B329", "m.asc", "+batchmode"}, PgpAction::KeyExtract, true, false, false, true,
                    "", "m.asc", "", "", {"0x40B7B329"}},
        CommandCase{"KeyFingerprint", {"-kvc", "0x40B7B329", "+batchmode"}, PgpAction::KeyFingerprint, false, false, false, true, "",
                    "", "", "", {"0x40B7B329"}},
        CommandCase{"KeyViewOtherRing", {"-kvv", "alice", "C:\\r\\pubring.pgp"}, PgpAction::KeyView, false, false, false,
                    false, "", "C:\\r\\pubring.pgp", "", "", {"alice"}},
        CommandCase{"KeyCheck", {"-kc", "0x40B7B329"}, PgpAction::KeyCheck, false, false, false, false, "", "", "", "",
                    {"0x40B7B329"}},
        CommandCase{"KeyRemove", {"-kr", "0x40B7B329"}, PgpAction::KeyRemove, false, false, false, false, "", "", "", "",
                    {"0x40B7B329"}},
        CommandCase{"KeyDisable", {"-kd", "0x40B7B329"}, PgpAction::KeyDisable, false, false, false, false, "", "", "", "",
                    {"0x40B7B329"}},
        CommandCase{"KeySign", {"-ks", "0x40B7B329", "-u", "0x3C875345"}, PgpAction::KeySign, false, false, false, false, "",
                    "", "0x3C875345", "", {"0x40B7B329"}},
        CommandCase{"KeyEdit", {"-ke", "0x40B7B329"}, PgpAction::KeyEdit, false, false, false, false, "", "", "", "",
                    {"0x40B7B329"}},
        CommandCase{"KeyGenerate", {"-kg"}, PgpAction::KeyGenerate, false, false, false, false, "", "", "", "", {}}),
    [](const testing::TestParamInfo<CommandCase>& info) { return std::string(info.param.name); });

TEST(PgpCommandLines, PassPhraseOptionAndBadForms) {
    PgpRequest r = ParsePgpArguments({"m.tmp", "-z", "two words", "-o", "m.txt"});
    EXPECT_TRUE(r.hasPassPhrase);
    EXPECT_EQ(r.passPhrase, "two words");
    EXPECT_EQ(r.output, "m.txt");
    EXPECT_EQ(ParsePgpArguments({"-zjoined", "m.tmp"}).passPhrase, "joined");
    for (const Strings& bad : {Strings{"-eat", "m.tmp"}, Strings{"-o"}, Strings{"-kq", "x"}, Strings{"-x", "f"},
                               Strings{}, Strings{"-ec", "f", "bob"}, Strings{"m.tmp", "-u"}})
        EXPECT_EQ(ParsePgpArguments(bad).action, PgpAction::Invalid) << testing::PrintToString(bad);
}

TEST(PgpCommandLines, ConfigurationDefaultsTurnASignatureIntoAClearSignature) {
    PgpRequest r = ParsePgpArguments({"-s", "m.tmp"});
    EXPECT_EQ(r.action, PgpAction::SignAttached);
    ApplyDefaults(r, PgpDefaults{true, true});
    EXPECT_EQ(r.action, PgpAction::ClearSign);
    EXPECT_TRUE(r.armor);
}

EngineSetup Rings(bool pass) {
    EngineSetup s;
    s.home = "C:\\pgp";
    s.pubring = "C:\\pgp\\pubring.pgp";
    s.secring = "C:\\pgp\\secring.pgp";
    s.statusFile = "C:\\pgp\\pgs1.tmp";
    s.passPhrase = pass;
    return s;
}

bool Has(const Args& a, const Strings& run) {
    return std::search(a.begin(), a.end(), run.begin(), run.end()) != a.end();
}

// Every step keeps PGP 2.6's forms and the given rings; the pass phrase only ever arrives on
// standard input.
TEST(EngineArguments, EveryStepKeepsPgp26FormsAndTheRings) {
    struct Step {
        const char* name;
        Args args;
        Strings must;
    };
    const std::vector<Step> steps = {
        {"detached", DetachedSignArgs(Rings(true), "0xAB", true, "o", "i"),
         {"--rfc1991", "-u", "0xAB", "--textmode", "-o", "o", "--detach-sign", "i"}},
        {"compress", CompressArgs(Rings(false), "o", "i"), {"-z", "6", "--no-literal", "-o", "o", "--store", "i"}},
        {"encrypt", EncryptArgs(Rings(false), {"0x1", "0x2"}, "o", "i"),
         {"--rfc1991", "--no-literal", "-r", "0x1", "-r", "0x2", "-o", "o", "--encrypt", "i"}},
        {"conventional", ConventionalArgs(Rings(false), "o", "i"), {"--rfc1991", "--no-literal", "-o", "o", "--symmetric", "i"}},
        {"clearsign", ClearSignArgs(Rings(true), "0xAB", "o", "i"), {"--rfc1991", "-u", "0xAB", "-o", "o", "--clearsign", "i"}},
        {"decrypt", DecryptArgs(Rings(true), "o", "i"), {"-o", "o", "--decrypt", "i"}},
        {"verify", VerifyDetachedArgs(Rings(false), "s", "f"), {"--verify", "s", "f"}},
        {"export secret", ExportSecretKeyArgs(Rings(false), "o"), {"-o", "o", "--export-secret-keys"}},
        {"certify", SignKeyArgs(Rings(true), "0xCD", "0xAB"), {"-u", "0xAB", "--sign-key", "0xCD"}},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        EXPECT_TRUE(Has(s.args, s.must));
        EXPECT_TRUE(Has(s.args, {"--digest-algo", "MD5"}));
        EXPECT_TRUE(Has(s.args, {"--s2k-digest-algo", "MD5"}));
        EXPECT_TRUE(Has(s.args, {"--cipher-algo", "IDEA"}));
        EXPECT_TRUE(Has(s.args, {"--compress-algo", "1"}));
        EXPECT_TRUE(Has(s.args, {"--force-v3-sigs"}));
        EXPECT_TRUE(Has(s.args, {"--keyring", "C:\\pgp\\pubring.pgp"}));
        EXPECT_TRUE(Has(s.args, {"--secret-keyring", "C:\\pgp\\secring.pgp"}));
        EXPECT_TRUE(Has(s.args, {"--no-default-keyring"}));
        EXPECT_TRUE(Has(s.args, {"--status-file", "C:\\pgp\\pgs1.tmp"}));
        EXPECT_TRUE(Has(s.args, {"--batch", "--no-tty"}));
    }
    EXPECT_TRUE(Has(DecryptArgs(Rings(true), "o", "i"), {"--passphrase-fd", "0"}));
    EXPECT_FALSE(Has(DecryptArgs(Rings(false), "o", "i"), {"--passphrase-fd"}));
    // The engine's editor takes pass phrases at its prompts only outside batch mode.
    EXPECT_FALSE(Has(ProtectKeyArgs(Rings(true), "x"), {"--batch"}));
    EXPECT_FALSE(Has(ProtectKeyArgs(Rings(true), "x"), {"--passphrase-fd"}));
    EXPECT_TRUE(Has(ProtectKeyArgs(Rings(true), "x"), {"--s2k-cipher-algo", "IDEA"}));
}

TEST(EngineArguments, WindowsQuotingSurvivesTheRuntimeSplit) {
    EXPECT_EQ(QuoteWindowsArgument("plain"), "plain");
    EXPECT_EQ(QuoteWindowsArgument(""), "\"\"");
    EXPECT_EQ(QuoteWindowsArgument("C:\\my files\\a.txt"), "\"C:\\my files\\a.txt\"");
    EXPECT_EQ(QuoteWindowsArgument("say \"hi\""), "\"say \\\"hi\\\"\"");
    EXPECT_EQ(QuoteWindowsArgument("C:\\dir with space\\"), "\"C:\\dir with space\\\\\"");
    EXPECT_EQ(QuoteWindowsArgument("a\\\"b c"), "\"a\\\\\\\"b c\"");
    EXPECT_EQ(WindowsCommandLine("C:\\p\\gpg.exe", {"--x", "a b"}), "C:\\p\\gpg.exe --x \"a b\"");
}

std::vector<RingKey> Keys() {
    RingKey alice;
    alice.created = 1798021179;  // 2026/12/23
    alice.bits = 1024;
    alice.keyId64 = "465140FD40B7B329";
    alice.userIds = {"Alice Admin <alice@example.org>"};
    RingKey frank = alice;
    frank.keyId64 = "DE2C0542341669D1";
    frank.bits = 768;
    frank.disabled = true;
    frank.userIds = {"Frank Unknown <frank@example.org>"};
    RingKey grace = alice;
    grace.keyId64 = "08DF70B0A1960445";
    grace.revoked = true;
    grace.userIds = {"Grace Revoked <grace@example.org>"};
    return {alice, frank, grace};
}

DecryptContext Context() {
    DecryptContext c;
    c.pubring = Keys();
    c.secring = {Keys()[0]};
    c.pubringName = "C:\\PGP\\pubring.pgp";
    c.outputName = "m.txt";
    return c;
}

struct ReportCase {
    const char* name;
    std::string status;
    std::vector<std::string> lines;  // each must appear, in this order
    int exitCode;
};

// The engine's status lines become PGP's texts and exit codes, as PGP 2.6.3i prints them.
TEST(PgpTexts, DecryptAndCheckReports) {
    const std::string enc = "[GNUPG:] ENC_TO 465140FD40B7B329 1 0\n";
    const std::vector<ReportCase> cases = {
        {"decrypted, unsigned", enc + "[GNUPG:] GOOD_PASSPHRASE\n[GNUPG:] DECRYPTION_OKAY\n",
         {"File is encrypted.  Secret key is required to read it. ", "Key for user ID: Alice Admin <alice@example.org>",
          "1024-bit key, key ID 40B7B329, created 2026/12/23", "Pass phrase is good.  Just a moment......",
          "Plaintext filename: m.txt"},
         1},
        {"decrypted and signed",
         enc + "[GNUPG:] DECRYPTION_OKAY\n[GNUPG:] GOODSIG 465140FD40B7B329 Alice Admin <alice@example.org>\n"
               "[GNUPG:] VALIDSIG 08DC 2026-12-23 1798021620 0 3 0 1 1 01 08DC\n",
         {"File has signature.  Public key is required to check signature.", ".",
          "Good signature from user \"Alice Admin <alice@example.org>\".",
          "Signature made 2026/12/23 10:27 GMT using 1024-bit key, key ID 40B7B329", "Plaintext filename: m.txt"},
         0},
        {"bad pass phrase", enc + "[GNUPG:] BAD_PASSPHRASE 465140FD40B7B329\n[GNUPG:] DECRYPTION_FAILED\n",
         {"Error:  Bad pass phrase.", "This message can only be read by:", "  Alice Admin <alice@example.org>",
          "You do not have the secret key needed to decrypt this file."},
         31},
        {"no secret key", "[GNUPG:] ENC_TO DE2C0542341669D1 1 0\n[GNUPG:] NO_SECKEY DE2C0542341669D1\n",
         {"This message can only be read by:", "  Frank Unknown <frank@example.org>",
          "You do not have the secret key needed to decrypt this file."},
         31},
        {"bad clear signature", "[GNUPG:] BADSIG 465140FD40B7B329 Alice Admin <alice@example.org>\n",
         {"File has signature.  Public key is required to check signature.",
          "WARNING: Bad signature, doesn't match file contents!", "Bad signature from user \"Alice Admin <alice@example.org>\".",
          "Plaintext filename: m.txt"},
         1},
        {"signer unknown", "[GNUPG:] ERRSIG 1234567890ABCDEF 1 1 01 1798021620 9\n[GNUPG:] NO_PUBKEY 1234567890ABCDEF\n",
         {"File has signature.  Public key is required to check signature.",
          "Key matching expected Key ID 90ABCDEF not found in file 'C:\\PGP\\pubring.pgp'.",
          "WARNING: Can't find the right public key-- can't check signature integrity."},
         1},
        {"conventional, wrong pass phrase", "[GNUPG:] NEED_PASSPHRASE_SYM 1 1 1\n[GNUPG:] DECRYPTION_FAILED\n",
         {"File is conventionally encrypted.  Just a moment...", "You need a pass phrase to decrypt this file. "},
         32},
        // PGP 2.6's conventional messages carry no check the engine reads: a wrong pass phrase
        // "decrypts" to data without a literal packet.
        {"PGP 2.6 conventional, wrong pass phrase",
         "[GNUPG:] NEED_PASSPHRASE_SYM 1 0 1\n[GNUPG:] DECRYPTION_INFO 0 1\n[GNUPG:] NODATA 3\n"
         "[GNUPG:] DECRYPTION_OKAY\n",
         {"File is conventionally encrypted.  Just a moment...", "You need a pass phrase to decrypt this file. "},
         32},
        {"PGP 2.6 conventional, decrypted",
         "[GNUPG:] NEED_PASSPHRASE_SYM 1 0 1\n[GNUPG:] PLAINTEXT 74 0 msg.txt\n[GNUPG:] DECRYPTION_OKAY\n",
         {"File is conventionally encrypted.  Just a moment....Pass phrase appears good. .", "Plaintext filename: m.txt"},
         1},
    };
    for (const ReportCase& c : cases) {
        SCOPED_TRACE(c.name);
        PgpText t = DecryptText(ParseEngineOutput(c.status), Context());
        size_t at = 0;
        for (const std::string& line : c.lines) {
            size_t found = t.out.find("\n" + line + "\n", at);
            ASSERT_NE(found, std::string::npos) << "missing or out of order: " << line << "\n" << t.out;
            at = found + 1;
        }
        EXPECT_EQ(t.exitCode, c.exitCode);
    }
}

TEST(PgpTexts, DetachedCheckNamesBothFilesAndWritesNoOutput) {
    DecryptContext c = Context();
    c.detached = true;
    c.signatureFile = "a.sig";
    c.signedFile = "a.doc";
    c.signatureTime = 1798021620;
    PgpText t = DecryptText(ParseEngineOutput("[GNUPG:] BADSIG 465140FD40B7B329 Alice\n"), c);
    EXPECT_NE(t.out.find("File 'a.sig' has signature, but with no text.\nText is assumed to be in file 'a.doc'.\n"),
              std::string::npos);
    EXPECT_NE(t.out.find("Signature made 2026/12/23 10:27 GMT using 1024-bit key, key ID 40B7B329"), std::string::npos);
    EXPECT_NE(t.out.find("Signature and text are separate.  No output file produced. \n"), std::string::npos);
    EXPECT_EQ(t.out.find("Plaintext filename"), std::string::npos);
}

TEST(PgpTexts, RecipientsAreFoundAsPgpFindsThem) {
    std::vector<std::string> ids;
    PgpText t;
    EXPECT_TRUE(ResolveRecipients({"ALICE", "0x40b7b329"}, Keys(), "C:\\PGP\\pubring.pgp", ids, t));
    EXPECT_EQ(ids, (std::vector<std::string>{"465140FD40B7B329", "465140FD40B7B329"}));
    for (const char* refused : {"frank", "grace", "nobody"}) {
        ids.clear();
        PgpText r;
        EXPECT_FALSE(ResolveRecipients({"alice", refused}, Keys(), "C:\\PGP\\pubring.pgp", ids, r)) << refused;
        EXPECT_EQ(r.exitCode, kExitRsaEncrypt);
        EXPECT_NE(r.out.find(std::string("Cannot find the public key matching userid '") + refused + "'"),
                  std::string::npos);
        EXPECT_TRUE(ids.empty());
    }
    std::string key;
    PgpText s;
    EXPECT_FALSE(ResolveSigner("bob", Keys(), "C:\\PGP\\secring.pgp", key, s));
    EXPECT_EQ(s.exitCode, kExitSignature);
}

TEST(PgpPackets, LiteralArmorAndNames) {
    EXPECT_EQ(CanonicalText("a\nb\r\nc"), "a\r\nb\r\nc");
    std::string lit = LiteralPacket('t', "m.tmp", 0x01020304, "hi");
    EXPECT_EQ(lit, std::string("\xAC\x0Dt\x05m.tmp\x01\x02\x03\x04hi", 15));
    std::string big = LiteralPacket('b', "x", 0, std::string(300, 'z'));
    EXPECT_EQ(static_cast<unsigned char>(big[0]), 0xADu);  // two-byte length
    std::string comment = "Corvane";
    std::string armor = ArmorBlock("abc", "MESSAGE", &comment);
    EXPECT_EQ(armor, "-----BEGIN PGP MESSAGE-----\r\nVersion: 2.6.3i\r\nComment: Corvane\r\n\r\nYWJj\r\n=uhx7\r\n"
                     "-----END PGP MESSAGE-----\r\n");
    EXPECT_EQ(FirstSignatureTime(armor), 0u);
    const std::string engine = "-----BEGIN PGP SIGNED MESSAGE-----\n\ntext\n-----BEGIN PGP SIGNATURE-----\n"
                               "Version: GnuPG v1.4.23 (MingW32)\n\nAAAA\n-----END PGP SIGNATURE-----\n";
    EXPECT_EQ(PgpArmorHeaders(engine, nullptr),
              "-----BEGIN PGP SIGNED MESSAGE-----\n\ntext\n-----BEGIN PGP SIGNATURE-----\nVersion: 2.6.3i\n\nAAAA\n"
              "-----END PGP SIGNATURE-----\n");
    EXPECT_EQ(CryptOutputName("C:\\a.b\\msg.txt", "", true, false), "C:\\a.b\\msg.asc");
    EXPECT_EQ(CryptOutputName("C:\\a.b\\noext", "", false, false), "C:\\a.b\\noext.pgp");
    EXPECT_EQ(CryptOutputName("data.txt", "", false, true), "data.sig");
    EXPECT_EQ(CryptOutputName("m.tmp", "out", true, false), "out.asc");
    EXPECT_EQ(NameStem("C:\\a.b\\c"), "C:\\a.b\\c");
}

TEST(PgpPackets, DamagedRingsGiveTheKeysBeforeTheDamage) {
    // A v3 RSA key: n of 64 bits (8 bytes), e = 17; then a user ID; then garbage.
    std::string body = std::string("\x03\x6B\x2B\xA0\x3B\x00\x00\x01\x00\x40", 10) +
                       std::string("\x11\x22\x33\x44\x55\x66\x77\x88", 8) + std::string("\x00\x05\x11", 3);
    std::string ring = std::string("\x99\x00", 2) + static_cast<char>(body.size()) + body + "\xB4\x03" "Bob";
    std::vector<RingKey> keys = ReadRingKeys(ring + "\x99\xFF\xFF truncated");
    ASSERT_EQ(keys.size(), 1u);
    EXPECT_EQ(keys[0].keyId64, "1122334455667788");
    EXPECT_EQ(keys[0].userIds, (std::vector<std::string>{"Bob"}));
    EXPECT_EQ(keys[0].bits, 64u);
    EXPECT_TRUE(KeyMatches(keys[0], "0x55667788"));
    EXPECT_TRUE(KeyMatches(keys[0], "bob"));
    EXPECT_FALSE(KeyMatches(keys[0], "0x1234"));
    for (size_t cut = 0; cut < ring.size(); ++cut) ReadRingKeys(ring.substr(0, cut));  // no crash
}

}  // namespace
