// The PGP adapter's portable core: PGP 2.6 command lines taken apart, the engine's arguments for
// each step, PGP's texts for what the engine reported, and the packets and names it writes.
#include <gtest/gtest.h>

#include <zlib.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "adapter/gpg_arguments.h"
#include "adapter/output_names.h"
#include "adapter/pgp_armor.h"
#include "adapter/pgp_packets.h"
#include "adapter/pgp_report.h"
#include "adapter/pgp_request.h"

namespace {

using Strings = std::vector<std::string>;

// One command line and the request it must become. The rows below fill it by position, so the four
// flags have to stay in the order armor, text, sign, batch: a swap would still compile and would
// then check the wrong flag.
struct CommandCase {
    // Becomes the last part of the generated test's name, so it must be unique among the rows and
    // made of letters, digits or underscores for gtest to accept it.
    const char* name;
    Strings args;
    PgpAction action;
    bool armor, text, sign, batch;
    // What second means depends on the action: the signed document in "a.sig a.doc", the file to
    // write for -kxa, another key ring for -kvv. signer is the value of -u and output that of -o;
    // an empty string means the command line gave none.
    std::string file, second, signer, output;
    Strings userIds;
};

class PgpCommandLines : public testing::TestWithParam<CommandCase> {};

TEST_P(PgpCommandLines, AreTakenApart) {
    const CommandCase& c = GetParam();
    PgpRequest r = ParsePgpArguments(c.args);
    // The parser's own error goes into the failure message, which shows why a form was refused
    // when the action comes back as Invalid.
    EXPECT_EQ(r.action, c.action) << r.error;
    EXPECT_EQ(r.armor, c.armor);
    EXPECT_EQ(r.text, c.text);
    // True where a signature is made along with encryption, as in -east, -cast and -csa. The rows
    // for -sta, -sb and -ks expect false although they name a signer, because there the action
    // itself already says that something is signed.
    EXPECT_EQ(r.sign, c.sign);
    EXPECT_EQ(r.batch, c.batch);
    EXPECT_EQ(r.file, c.file);
    EXPECT_EQ(r.secondFile, c.second);
    EXPECT_EQ(r.signer, c.signer);
    EXPECT_EQ(r.output, c.output);
    // Compared in order and as typed, so the 0x prefix is still there at this point.
    // ResolveRecipients and ResolveSigner turn such names into full key IDs later.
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
    // The value of -z may also be joined to the letter. Then the next argument is not used up as
    // the pass phrase and stays the input file.
    EXPECT_EQ(ParsePgpArguments({"-zjoined", "m.tmp"}).passPhrase, "joined");
    // In turn: encryption without a recipient, -o without its value, an unknown key command, an
    // unknown letter, no arguments, public-key and conventional encryption together, and -u
    // without its value.
    for (const Strings& bad : {Strings{"-eat", "m.tmp"}, Strings{"-o"}, Strings{"-kq", "x"}, Strings{"-x", "f"},
                               Strings{}, Strings{"-ec", "f", "bob"}, Strings{"m.tmp", "-u"}})
        EXPECT_EQ(ParsePgpArguments(bad).action, PgpAction::Invalid) << testing::PrintToString(bad);
}

TEST(PgpCommandLines, ConfigurationDefaultsTurnASignatureIntoAClearSignature) {
    PgpRequest r = ParsePgpArguments({"-s", "m.tmp"});
    EXPECT_EQ(r.action, PgpAction::SignAttached);
    // The first two defaults switch on armor and text, and a signature with both becomes a clear
    // signature. The third member, the clear signature setting, is left to its own default here,
    // which has to allow that.
    ApplyDefaults(r, PgpDefaults{true, true});
    EXPECT_EQ(r.action, PgpAction::ClearSign);
    EXPECT_TRUE(r.armor);
}

// An engine setup with fixed paths; nothing is opened, since the argument builders are only asked
// for strings. The pass flag says whether a pass phrase will be handed over on standard input,
// which is what makes --passphrase-fd 0 appear.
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
    // Looks for the run as neighbours in the same order, so an option is checked together with its
    // value: {"--cipher-algo", "IDEA"} is not met by the two words standing apart. An empty run is
    // found in any non-empty list and would check nothing.
    return std::search(a.begin(), a.end(), run.begin(), run.end()) != a.end();
}

// Every step keeps PGP 2.6's forms and the given rings; the pass phrase only ever arrives on
// standard input.
TEST(EngineArguments, EveryStepKeepsPgp26FormsAndTheRings) {
    struct Step {
        const char* name;
        Args args;
        // Must occur unbroken. For the detached signature that fixes the stretch from --rfc1991 to
        // the input file "i", so an option slipped in between fails the test as surely as a
        // missing one.
        Strings must;
    };
    const std::vector<Step> steps = {
        {"detached", DetachedSignArgs(Rings(true), "0xAB", true, "o", "i"),
         {"--rfc1991", "-u", "0xAB", "--textmode", "-o", "o", "--detach-sign", "i"}},
        // The packets to encrypt arrive on standard input: the engine is told their length.
        {"encrypt", EncryptArgs(Rings(false), {"0x1", "0x2"}, "o", 42),
         {"--rfc1991", "--no-literal", "--set-filesize", "42", "-r", "0x1", "-r", "0x2", "-o", "o", "--encrypt"}},
        {"conventional", ConventionalArgs(Rings(false), "o", 7),
         {"--rfc1991", "--no-literal", "--set-filesize", "7", "-o", "o", "--symmetric"}},
        {"clearsign", ClearSignArgs(Rings(true), "0xAB", "o", ""), {"--rfc1991", "-u", "0xAB", "-o", "o", "--clearsign"}},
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
        // The engine runs without a console to ask at, so it must neither prompt nor open the
        // terminal. The two options are expected side by side.
        EXPECT_TRUE(Has(s.args, {"--batch", "--no-tty"}));
    }
    // These three steps get their data on standard input. A file name after the last option would
    // make the engine read that file instead, so the final argument has to be an option itself.
    // back() needs a non-empty list, which the checks above imply.
    for (const Args& fromStdin : {EncryptArgs(Rings(false), {"0x1"}, "o", 1), ConventionalArgs(Rings(false), "o", 1),
                                  ClearSignArgs(Rings(true), "0xAB", "o", "")})
        EXPECT_EQ(fromStdin.back().compare(0, 2, "--"), 0) << "an input file after " << fromStdin.back();
    EXPECT_TRUE(Has(DecryptArgs(Rings(true), "o", "i"), {"--passphrase-fd", "0"}));
    // The option is searched for without its number, so no descriptor at all may be passed when
    // there is no pass phrase.
    EXPECT_FALSE(Has(DecryptArgs(Rings(false), "o", "i"), {"--passphrase-fd"}));
    // The engine's editor takes pass phrases at its prompts only outside batch mode.
    EXPECT_FALSE(Has(ProtectKeyArgs(Rings(true), "x"), {"--batch"}));
    // Holds even though the setup says a pass phrase is at hand: for this step it is not sent
    // through the descriptor but typed at the editor's prompts.
    EXPECT_FALSE(Has(ProtectKeyArgs(Rings(true), "x"), {"--passphrase-fd"}));
    // Without this the engine would choose its own cipher for the protected secret key, and PGP
    // 2.6 reads IDEA there.
    EXPECT_TRUE(Has(ProtectKeyArgs(Rings(true), "x"), {"--s2k-cipher-algo", "IDEA"}));
}

TEST(EngineArguments, WindowsQuotingSurvivesTheRuntimeSplit) {
    EXPECT_EQ(QuoteWindowsArgument("plain"), "plain");
    // An empty argument has to be written as a pair of quotes; written as nothing it would vanish
    // in the split and shift all that follow.
    EXPECT_EQ(QuoteWindowsArgument(""), "\"\"");
    // The space asks for quotes. Backslashes that do not stand before a quote mean themselves, so
    // those in the path are not doubled.
    EXPECT_EQ(QuoteWindowsArgument("C:\\my files\\a.txt"), "\"C:\\my files\\a.txt\"");
    EXPECT_EQ(QuoteWindowsArgument("say \"hi\""), "\"say \\\"hi\\\"\"");
    // The last backslash stands before the closing quote and would turn it into a literal one, so
    // it is doubled: one backslash in, two out, then the quote.
    EXPECT_EQ(QuoteWindowsArgument("C:\\dir with space\\"), "\"C:\\dir with space\\\\\"");
    // The input a\"b c has one backslash before a quote. It becomes three: two that are read back
    // as one backslash, and one that makes the quote literal.
    EXPECT_EQ(QuoteWindowsArgument("a\\\"b c"), "\"a\\\\\\\"b c\"");
    EXPECT_EQ(WindowsCommandLine("C:\\p\\gpg.exe", {"--x", "a b"}), "C:\\p\\gpg.exe --x \"a b\"");
}

// The ring most tests share: a usable key, a disabled one and a revoked one. The order matters, as
// other tests take alice by index 0 and grace by index 2. The later two start as copies of alice,
// so they keep her creation time, and grace also her 1024 bits.
std::vector<RingKey> Keys() {
    RingKey alice;
    alice.created = 1798021179;  // 2026/12/23
    alice.bits = 1024;
    // Sixteen upper-case hex digits without 0x. The texts show the last eight, here 40B7B329, and
    // a user may select a key with those too.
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

// What the decrypt texts need besides the engine's report: all three keys are public, but the
// secret ring holds only alice, so a message to frank can be named and not read. It is returned by
// value, so a test may change its copy freely.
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
    // Each is matched as a whole line with a line break on both sides, so a BEL or a trailing
    // blank in the text has to be written here as well.
    std::vector<std::string> lines;  // each must appear, in this order
    // In the cases below 0 stands for a good signature, 1 for a result without one (unsigned, bad,
    // or signer unknown), 31 for a missing secret key or a refused pass phrase to it, and 32 for a
    // conventional message that did not open.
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
        // The time is rounded to the nearest minute: 10:26:30 shows as 10:27, 10:27:29 too.
        {"signed at half a minute",
         "[GNUPG:] GOODSIG 465140FD40B7B329 Alice\n[GNUPG:] VALIDSIG 08DC 2026-12-23 1798021590 0 3 0 1 1 01 08DC\n",
         {"Signature made 2026/12/23 10:27 GMT using 1024-bit key, key ID 40B7B329"}, 0},
        {"signed just before the next minute",
         "[GNUPG:] GOODSIG 465140FD40B7B329 Alice\n[GNUPG:] VALIDSIG 08DC 2026-12-23 1798021649 0 3 0 1 1 01 08DC\n",
         {"Signature made 2026/12/23 10:27 GMT using 1024-bit key, key ID 40B7B329"}, 0},
        {"bad pass phrase", enc + "[GNUPG:] BAD_PASSPHRASE 465140FD40B7B329\n[GNUPG:] DECRYPTION_FAILED\n",
         {"\aError:  Bad pass phrase.", "This message can only be read by:", "  Alice Admin <alice@example.org>",
          "\aYou do not have the secret key needed to decrypt this file."},
         31},
        {"no secret key", "[GNUPG:] ENC_TO DE2C0542341669D1 1 0\n[GNUPG:] NO_SECKEY DE2C0542341669D1\n",
         {"This message can only be read by:", "  Frank Unknown <frank@example.org>",
          "\aYou do not have the secret key needed to decrypt this file."},
         31},
        {"bad clear signature", "[GNUPG:] BADSIG 465140FD40B7B329 Alice Admin <alice@example.org>\n",
         {"File has signature.  Public key is required to check signature.",
          "WARNING: Bad signature, doesn't match file contents!\a", "Bad signature from user \"Alice Admin <alice@example.org>\".",
          "Plaintext filename: m.txt"},
         1},
        {"signer unknown", "[GNUPG:] ERRSIG 1234567890ABCDEF 1 1 01 1798021620 9\n[GNUPG:] NO_PUBKEY 1234567890ABCDEF\n",
         {"File has signature.  Public key is required to check signature.",
          "\aKey matching expected Key ID 90ABCDEF not found in file 'C:\\PGP\\pubring.pgp'.",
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
        // Both halves run here: ParseEngineOutput turns the status lines into a report, and
        // DecryptText words it with the names and sizes from the rings.
        PgpText t = DecryptText(ParseEngineOutput(c.status), Context());
        size_t at = 0;
        for (const std::string& line : c.lines) {
            size_t found = t.out.find("\n" + line + "\n", at);
            ASSERT_NE(found, std::string::npos) << "missing or out of order: " << line << "\n" << t.out;
            // Steps past the leading line break only, not past the whole match. The break that
            // ends this line can then be the one that begins the next, so neighbouring lines are
            // found; skipping the full length would miss them.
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
    // BADSIG carries a key ID and a name but no time, so the time printed for a bad signature has
    // to come from the context, which the caller fills from the signature itself.
    c.signatureTime = 1798021620;
    PgpText t = DecryptText(ParseEngineOutput("[GNUPG:] BADSIG 465140FD40B7B329 Alice\n"), c);
    EXPECT_NE(t.out.find("File 'a.sig' has signature, but with no text.\nText is assumed to be in file 'a.doc'.\n"),
              std::string::npos);
    EXPECT_NE(t.out.find("Signature made 2026/12/23 10:27 GMT using 1024-bit key, key ID 40B7B329"), std::string::npos);
    EXPECT_NE(t.out.find("Signature and text are separate.  No output file produced. \n"), std::string::npos);
    // A detached check writes no file, so the name set in outputName must not be announced.
    EXPECT_EQ(t.out.find("Plaintext filename"), std::string::npos);
}

TEST(PgpTexts, AWeakSignatureIsNamedWeakNeverBadAndIsNotGood) {
    // Built by hand instead of from status lines, so this tests the wording alone. No user ID is
    // set in the signature: the name in the text has to be looked up in the public ring through
    // the key ID.
    EngineReport r;
    EngineSignature s;
    s.kind = EngineSignature::Weak;
    s.keyId64 = "465140FD40B7B329";
    s.time = 1798021620;
    s.hash = "SHA1";
    r.signatures.push_back(s);
    PgpText t = DecryptText(r, Context());
    EXPECT_NE(t.out.find("WARNING: Weak signature from user \"Alice Admin <alice@example.org>\".\n"
                         "Signature made 2026/12/23 10:27 GMT using 1024-bit key, key ID 40B7B329\n"
                         "It is made with SHA1, which is no longer safe, so it does not count as good.\n"),
              std::string::npos) << t.out;
    // A weak signature must not fall into the wording for altered contents, yet it may not give
    // exit code 0 either. Both are checked, because a caller may look at just one of them.
    EXPECT_EQ(t.out.find("Bad signature"), std::string::npos);
    EXPECT_EQ(t.exitCode, kExitNoGoodSignature);
}

TEST(PgpTexts, RecipientsAreFoundAsPgpFindsThem) {
    std::vector<std::string> ids;
    PgpText t;
    // A name matches without regard to case, as part of a user ID, and a short key ID also in
    // lower case.
    EXPECT_TRUE(ResolveRecipients({"ALICE", "0x40b7b329"}, Keys(), "C:\\PGP\\pubring.pgp", ids, t));
    // The engine gets full 64-bit IDs, so a name cannot match another key there. Both names mean
    // alice, and she is listed twice: one entry for each name, with no duplicates removed.
    EXPECT_EQ(ids, (std::vector<std::string>{"465140FD40B7B329", "465140FD40B7B329"}));
    // One key disabled, one revoked, one not on the ring. All three are refused with the same text
    // and code, so the reason does not show in the checked line.
    for (const char* refused : {"frank", "grace", "nobody"}) {
        ids.clear();
        PgpText r;
        EXPECT_FALSE(ResolveRecipients({"alice", refused}, Keys(), "C:\\PGP\\pubring.pgp", ids, r)) << refused;
        EXPECT_EQ(r.exitCode, kExitRsaEncrypt);
        EXPECT_NE(r.out.find(std::string("Cannot find the public key matching userid '") + refused + "'"),
                  std::string::npos);
        // alice comes first and would resolve, but the list stays empty. It is all or nothing: a
        // partial list would encrypt the message for fewer people than were asked for.
        EXPECT_TRUE(ids.empty());
    }
    std::string key;
    PgpText s;
    // The signer is looked for on the ring handed in, and a failure has its own exit code,
    // different in name from the one for recipients.
    EXPECT_FALSE(ResolveSigner("bob", Keys(), "C:\\PGP\\secring.pgp", key, s));
    EXPECT_EQ(s.exitCode, kExitSignature);
}

// Signing with a pass phrase at hand: with -u the line "... make a signature. " stays open and
// what follows ends it, so a refused pass phrase shows no blank line there.
TEST(PgpTexts, SigningReportsEndTheSignersLineOnce) {
    const std::string ask = "\nA secret key is required to make a signature. ";
    const std::string noUserId = "\nYou specified no user ID to select your secret key,\nso the default user ID and key "
                                 "will be the most recently\nadded key on your secret keyring.\n";
    // Begins with a line break in any case. After an open line that break ends it; after the
    // default-user notice, which already ends in one, it makes a blank line.
    const std::string refused = "\n\aError:  Bad pass phrase.\n\aSignature error\n\nFor a usage summary, type:  pgp -h\n"
                                "For more detailed help, consult the PGP User's Guide.\n";
    const struct {
        const char* signer;
        bool good;
        std::string want;
    } cases[] = {
        {"", false, ask + noUserId + refused},
        {"alice", false, ask + refused},
        {"", true, ask + noUserId + "Pass phrase is good.  Just a moment...."},
        {"alice", true, ask + "\nPass phrase is good.  Just a moment...."},
    };
    for (const auto& c : cases) {
        std::string id;
        PgpText t;
        ASSERT_TRUE(ResolveSigner(c.signer, Keys(), "C:\\PGP\\secring.pgp", id, t));
        // The emptiness test has to come first, as back() on an empty string is undefined. With
        // "alice" the text ends in "signature. " and is open; without a signer the notice ends it
        // with a line break, so it is not.
        const bool open = !t.out.empty() && t.out.back() != '\n';
        // The two pieces are compared joined, since the rule is about the seam. For a good pass
        // phrase SignedText adds the leading break when the line is open and leaves it out
        // otherwise; for a refused one the text is the same both ways.
        EXPECT_EQ(t.out + SignedText(c.good, open), c.want) << c.signer << " " << c.good;
    }
}

// Refusals before the engine runs: whole lines as PGP prints them, each ending with its usage hint.
TEST(PgpTexts, RefusalsBeforeTheEngineRuns) {
    // The leading line break gives the blank line between a message that already ended its line
    // and the hint.
    const std::string hint = "\nFor a usage summary, type:  pgp -h\nFor more detailed help, consult the PGP User's Guide.\n";
    EXPECT_EQ(MissingFileText("nofile.txt"), "\n\aFile 'nofile.txt' does not exist.\n" + hint);
    PgpText t;
    // True means refused, with the text and the exit code filled in. It takes three things
    // together: a conventional action, batch mode, and no pass phrase on the command line. In
    // batch mode there is nobody to ask.
    ASSERT_TRUE(ConventionalPassMissing(ParsePgpArguments({"+batchmode", "-cat", "m.tmp"}), t));
    EXPECT_EQ(t.out, "\nYou need a pass phrase to encrypt the file. \aEncryption error\n" + hint);
    EXPECT_EQ(t.exitCode, kExitEncrypt);
    // -z gives one; in a console the engine asks; other commands are not concerned.
    for (const Strings& goes : {Strings{"+batchmode", "-cat", "m.tmp", "-z", "x"}, Strings{"-cat", "m.tmp"},
                                Strings{"+batchmode", "-eat", "m.tmp", "bob"}})
        EXPECT_FALSE(ConventionalPassMissing(ParsePgpArguments(goes), t)) << goes[1];
}

TEST(PgpPackets, LiteralArmorAndNames) {
    // A bare LF becomes CR LF, an existing CR LF is not doubled, and no line end is added after
    // the last line when it had none.
    EXPECT_EQ(CanonicalText("a\nb\r\nc"), "a\r\nb\r\nc");
    EXPECT_EQ(CanonicalText("\n\r\n\nend\n"), "\r\n\r\n\r\nend\r\n");
    std::string lit = LiteralPacket('t', "m.tmp", 0x01020304, "hi");
    // 0xAC is an old-format literal packet with a one-byte length. The length 0x0D is 13: one byte
    // for the type, one for the name's length, five for the name, four for the time with the
    // highest byte first, two for the text. With tag and length that makes 15.
    EXPECT_EQ(lit, std::string("\xAC\x0Dt\x05m.tmp\x01\x02\x03\x04hi", 15));
    std::string big = LiteralPacket('b', "x", 0, std::string(300, 'z'));
    // 300 bytes of data and 7 in front of them make 307, more than one length byte can hold, so
    // the tag's low bits change from 0xAC to 0xAD. The cast is needed where char is signed, as the
    // byte would otherwise compare as negative.
    EXPECT_EQ(static_cast<unsigned char>(big[0]), 0xADu);  // two-byte length
    std::string comment = "Corvane";
    std::string armor = ArmorBlock("abc", "MESSAGE", &comment);
    EXPECT_EQ(armor, "-----BEGIN PGP MESSAGE-----\r\nVersion: 2.6.3i\r\nComment: Corvane\r\n\r\nYWJj\r\n=uhx7\r\n"
                     "-----END PGP MESSAGE-----\r\n");
    // Zero stands for "no signature found" here: the armored data is "abc", which is no signature
    // packet.
    EXPECT_EQ(FirstSignatureTime(armor), 0u);
    // An old-format signature packet with a two-byte length of 3 and three bytes of body. The
    // explicit count is needed because the header contains a zero byte, where a plain C string
    // would end.
    const std::string sig = std::string("\x89\x00\x03", 3) + "abc";
    EXPECT_TRUE(OnlySignatures(sig + sig));
    // A signature followed by something else, no signature, a packet with one of its three bytes,
    // and nothing at all. The empty string has to be refused explicitly, or a loop over its
    // packets would find nothing to object to.
    for (const std::string& not_only : {sig + lit, lit, sig.substr(0, 4), std::string()})
        EXPECT_FALSE(OnlySignatures(not_only));
    const std::string engine = "-----BEGIN PGP SIGNED MESSAGE-----\n\ntext\n-----BEGIN PGP SIGNATURE-----\n"
                               "Version: GnuPG v1.4.23 (MingW32)\n\nAAAA\n-----END PGP SIGNATURE-----\n";
    // Only the engine's Version line is replaced. The signed text above must stay byte for byte as
    // it was, and the line ends stay LF, so the signature still fits the text.
    EXPECT_EQ(PgpArmorHeaders(engine, nullptr),
              "-----BEGIN PGP SIGNED MESSAGE-----\n\ntext\n-----BEGIN PGP SIGNATURE-----\nVersion: 2.6.3i\n\nAAAA\n"
              "-----END PGP SIGNATURE-----\n");
    // The extension is replaced in the last part of the path only; the dot in the folder a.b is
    // not taken for one. Armor gives .asc, a signature .sig, anything else .pgp.
    EXPECT_EQ(CryptOutputName("C:\\a.b\\msg.txt", "", true, false), "C:\\a.b\\msg.asc");
    EXPECT_EQ(CryptOutputName("C:\\a.b\\noext", "", false, false), "C:\\a.b\\noext.pgp");
    EXPECT_EQ(CryptOutputName("data.txt", "", false, true), "data.sig");
    // A name given for the output decides the stem, and an extension is added when it has none.
    EXPECT_EQ(CryptOutputName("m.tmp", "out", true, false), "out.asc");
    EXPECT_EQ(NameStem("C:\\a.b\\c"), "C:\\a.b\\c");
}

TEST(PgpPackets, DamagedRingsGiveTheKeysBeforeTheDamage) {
    // A v3 RSA key: n of 64 bits (8 bytes), e = 17; then a user ID; then garbage.
    std::string body = std::string("\x03\x6B\x2B\xA0\x3B\x00\x00\x01\x00\x40", 10) +
                       std::string("\x11\x22\x33\x44\x55\x66\x77\x88", 8) + std::string("\x00\x05\x11", 3);
    // 0x99 is a public key packet with a two-byte length: a zero and then the body's 21 bytes.
    // 0xB4 is a user ID packet of 3 bytes. "Bob" is a separate literal because B is a hex digit
    // and would be read as part of the escape \x03.
    std::string ring = std::string("\x99\x00", 2) + static_cast<char>(body.size()) + body + "\xB4\x03" "Bob";
    // The last packet claims 65,535 bytes and ten follow. The reader has to stop there and still
    // return the key that was already complete.
    std::vector<RingKey> keys = ReadRingKeys(ring + "\x99\xFF\xFF truncated");
    ASSERT_EQ(keys.size(), 1u);
    // The ID of a v3 key is the low 64 bits of its modulus. The modulus here is exactly eight
    // bytes long, so the ID is the whole of it.
    EXPECT_EQ(keys[0].keyId64, "1122334455667788");
    EXPECT_EQ(keys[0].userIds, (std::vector<std::string>{"Bob"}));
    EXPECT_EQ(keys[0].bits, 64u);
    EXPECT_TRUE(KeyMatches(keys[0], "0x55667788"));
    EXPECT_TRUE(KeyMatches(keys[0], "bob"));
    // With 0x in front the name is taken as a key ID.
    EXPECT_FALSE(KeyMatches(keys[0], "0x1234"));
    // Cuts the ring after each possible byte, so that every length field and body is once the one
    // that runs short. The results do not matter, only that the reader stays inside its input.
    for (size_t cut = 0; cut < ring.size(); ++cut) ReadRingKeys(ring.substr(0, cut));  // no crash
}

// Unpacks what CompressedPacket wrote, after its two header bytes are removed. The result is an
// empty string when the stream is broken or unpacks to more than the 1 MiB set aside.
std::string Inflate(const std::string& deflated) {
    z_stream z{};
    // The minus sign means raw deflate without zlib's header and checksum. 13 is a window of 2 to
    // the 13th, 8192 bytes: a stream that refers back further than that fails here.
    inflateInit2(&z, -13);
    std::string out(1 << 20, '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(deflated.data()));
    z.avail_in = static_cast<uInt>(deflated.size());
    z.next_out = reinterpret_cast<Bytef*>(&out[0]);
    z.avail_out = static_cast<uInt>(out.size());
    // One call for the whole stream: Z_FINISH gives Z_STREAM_END only if the input was complete
    // and the output had room.
    int rc = inflate(&z, Z_FINISH);
    // total_out is read before inflateEnd gives the stream's state back.
    out.resize(rc == Z_STREAM_END ? z.total_out : 0);
    inflateEnd(&z);
    return out;
}

TEST(PgpPackets, CompressedPacketIsPgpZipOfThePackets) {
    const std::string packets = LiteralPacket('t', "m.tmp", 1, std::string(5000, 'x') + "end\r\n");
    const std::string z = CompressedPacket(packets);
    // Stops the test here if there is nothing behind the header, before the substr calls below
    // rely on it.
    ASSERT_GT(z.size(), 2u);
    EXPECT_EQ(z.substr(0, 2), std::string("\xA3\x01", 2));  // old format to the end, ZIP
    // 5000 equal letters must shrink to under a tenth, which shows that the data was deflated and
    // not just stored.
    EXPECT_LT(z.size(), packets.size() / 10);
    EXPECT_EQ(Inflate(z.substr(2)), packets);  // an 8 KiB window: what PGP 2.6 inflates
    EXPECT_EQ(Inflate(CompressedPacket("").substr(2)), "");
}

// Reads a file as it stands; binary mode keeps the CRs on Windows. A missing file gives an empty
// string just as an empty one does, so a caller that must tell them apart passes found.
std::string Slurp(const std::string& path, bool* found = nullptr) {
    std::ifstream f(path, std::ios::binary);
    if (found) *found = static_cast<bool>(f);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

std::string NoCr(std::string s) {
    s.erase(std::remove(s.begin(), s.end(), '\r'), s.end());
    return s;
}

// The build has to define the macro as a string literal naming the folder. The tests that need the
// files look whether they can be read and skip if not.
const std::string kFixtures = std::string(CORVANE_FIXTURES) + "/pgp263/";

// PGP 2.6.3i's console output of a case (CR removed), or empty without the fixtures.
std::string Genuine(const std::string& name) {
    return NoCr(Slurp(kFixtures + "console-win32/" + name + "/stdout.txt"));
}

// A macro because GTEST_SKIP returns from the function it stands in: inside a helper function it
// would end the helper, and the test would go on.
#define SKIP_WITHOUT_FIXTURES(text) \
    if ((text).empty()) GTEST_SKIP() << "the genuine PGP 2.6.3i outputs (../shared/fixtures) are not here"

std::string ArmorText(const std::string& data, const std::string& headers) {
    std::string a = ArmorBlock(data, "MESSAGE", nullptr);
    // Puts other header lines in place of the Version line. 17 is that line's length with its CR
    // LF, so the replacement must bring its own line ends. With an empty string no header is left,
    // and the blank line follows the BEGIN line at once.
    return a.replace(a.find("Version: 2.6.3i\r\n"), 17, headers);
}

// A file reader that never finds anything, for messages that should not need a second file.
const auto kNoParts = [](const std::string&, std::string&) { return false; };

TEST(PgpInputs, AreReadAsPgpReadsThem) {
    const std::string packet = LiteralPacket('b', "x", 0, "hi");
    struct Case {
        const char* name;
        std::string content;
        PgpInput::Kind kind;
        // Parts of lines are enough here, unlike in the decrypt reports. An empty list leaves just
        // the kind to be checked.
        std::vector<std::string> texts;  // each in the text, in order
    };
    std::string badCrc = ArmorText(packet, "Version: 2.6.3i\r\n");
    // Flips the lowest bit of the first character after the "=", so the checksum no longer fits
    // while the data stays intact.
    badCrc[badCrc.find("\r\n=") + 3] ^= 1;
    // NotPgp means nothing usable was recognized, BadArmor that an armored block was begun and
    // could not be read. "cut short" keeps 40 characters: 31 are the BEGIN line and the blank
    // line, so nine characters of base64 remain, with no checksum and no END line.
    const std::vector<Case> cases = {
        {"plain text", "Dear Bob,\r\nno PGP here.\r\n", PgpInput::NotPgp,
         {"\a\nError: 'm.tmp' is not a ciphertext, signature, or key file.\n", "For a usage summary"}},
        {"empty", "", PgpInput::NotPgp, {"is not a ciphertext, signature, or key file."}},
        {"binary packets", packet, PgpInput::Binary, {}},
        {"armor after text", "Hi,\n\n" + ArmorText(packet, "Version: 2.6.3i\r\n"), PgpInput::Armored, {}},
        {"broken header", ArmorText(packet, "Version 2.6.3i\r\n"), PgpInput::NotPgp,
         {"Invalid ASCII armor header line: \"Version 2.6.3i\"\nASCII armor corrupted.\n",
          "Error: 'm.tmp' is not a ciphertext, signature, or key file."}},
        {"unknown header label", ArmorText(packet, "Version: 2.6.3i\r\nMade-By: x\r\n"), PgpInput::Armored,
         {"Warning: Unrecognized ASCII armor header label \"Made-By:\" ignored.\n"}},
        {"bad checksum", badCrc, PgpInput::BadArmor,
         {"ERROR: Bad ASCII armor checksum\n", "Error: Transport armor stripping failed for file m.tmp"}},
        {"bad character", ArmorText(packet, "").replace(3, 0, "").insert(ArmorText(packet, "").find("\r\n\r\n") + 4, "!"),
         PgpInput::BadArmor, {"ERROR: Bad ASCII armor character.\n"}},
        {"cut short", ArmorText(packet, "").substr(0, 40), PgpInput::BadArmor, {"ERROR: ASCII armor decode input ended"}},
        {"clear signature", "-----BEGIN PGP SIGNED MESSAGE-----\n\nhi\n-----BEGIN PGP SIGNATURE-----\n",
         PgpInput::ClearSigned, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PgpInput in = ReadPgpInput(c.content, "m.tmp", kNoParts);
        EXPECT_EQ(in.kind, c.kind) << in.text;
        size_t at = 0;
        for (const std::string& t : c.texts) {
            size_t found = in.text.find(t, at);
            ASSERT_NE(found, std::string::npos) << t << "\nin:\n" << in.text;
            at = found + t.size();
        }
    }
}

TEST(PgpInputs, MultiPartMessagesAreJoinedFromTheFollowingFiles) {
    // The digits at the end of the extension are replaced and keep their width: as1 becomes as2,
    // and a01 becomes a12 for part 12. The dot in the folder name is left alone.
    EXPECT_EQ(MultiPartFileName("mp.txt.as1", 2, 4), "mp.txt.as2");
    EXPECT_EQ(MultiPartFileName("C:\\a.b\\mp.a01", 12, 12), "C:\\a.b\\mp.a12");
    // Three parts made here, each with its own checksum.
    const std::string data = LiteralPacket('b', "x", 0, std::string(2000, 'q'));
    std::map<std::string, std::string> files;
    for (int n = 1; n <= 3; ++n) {
        // The slices are 700, 700 and the remaining 610 bytes, as substr stops at the end of the
        // data. Each gets its checksum from its own ArmorBlock call.
        std::string a = ArmorBlock(data.substr((n - 1) * 700, 700), "MESSAGE", nullptr);
        const std::string tag = "MESSAGE, PART 0" + std::to_string(n) + "/03";
        a.replace(a.find("MESSAGE"), 7, tag);
        // The first replacement changed the BEGIN line; searching from the back finds the one in
        // the END line. Both lines have to carry the same part number.
        a.replace(a.rfind("MESSAGE"), 7, tag);
        files[MultiPartFileName("m.as1", n, 3)] = a;
    }
    // Stands in for the disk. The map is captured by reference, so the part erased further down is
    // missing in the next read as well.
    auto read = [&files](const std::string& name, std::string& out) {
        auto f = files.find(name);
        if (f == files.end()) return false;
        out = f->second;
        return true;
    };
    PgpInput in = ReadPgpInput(files["m.as1"], "m.as1", read);
    EXPECT_EQ(in.kind, PgpInput::MultiPart) << in.text;
    // What +armorlines writes reads back the same way.
    const std::vector<std::string> written = ArmorParts(data, nullptr, 10);
    ASSERT_EQ(written.size(), 5u);  // 2013 bytes in parts of 480
    EXPECT_EQ(written[0].substr(0, 60), "-----BEGIN PGP MESSAGE, PART 01/05-----\r\nVersion: 2.6.3i\r\n\r\n");
    // Only the first part has the Version line. A later one goes from its BEGIN line to the blank
    // line, 41 and 2 characters.
    EXPECT_EQ(written[1].substr(0, 43), "-----BEGIN PGP MESSAGE, PART 02/05-----\r\n\r\n");
    // A blank line follows a part that has another one after it; the check on the last part below
    // expects none.
    EXPECT_EQ(written[1].substr(written[1].size() - 41), "-----END PGP MESSAGE, PART 02/05-----\r\n\r\n");
    EXPECT_EQ(written[4].substr(written[4].size() - 39), "-----END PGP MESSAGE, PART 05/05-----\r\n");
    std::map<std::string, std::string> out;
    for (int n = 1; n <= 5; ++n) out[MultiPartFileName("w.as1", n, 5)] = written[n - 1];
    PgpInput back = ReadPgpInput(out["w.as1"], "w.as1", [&out](const std::string& name, std::string& d) {
        // Looking up a missing name adds an empty entry to the map, so emptiness is what tells the
        // reader that the file is not there.
        d = out[name];
        return !d.empty();
    });
    EXPECT_EQ(back.kind, PgpInput::MultiPart) << back.text;
    EXPECT_EQ(back.data, data);
    // Zero lines means do not split. A hundred lines hold 4800 bytes, more than the data, so that
    // is one block too.
    EXPECT_EQ(ArmorParts(data, nullptr, 0).size(), 1u);
    EXPECT_EQ(ArmorParts(data, nullptr, 100).size(), 1u);
    EXPECT_EQ(in.parts, 3);
    EXPECT_EQ(in.data, data);
    files.erase("m.as3");
    in = ReadPgpInput(files["m.as1"], "m.as1", read);
    EXPECT_EQ(in.kind, PgpInput::BadArmor);
    EXPECT_NE(in.text.find("ERROR: Can't find file m.as3\n"), std::string::npos) << in.text;
    // Parts one and two were read well, but a joined message with a gap is worthless, so nothing
    // of it is returned.
    EXPECT_TRUE(in.data.empty());

    // Everything above runs without the recorded files; only the rest needs them. The flag is used
    // so that a missing file is skipped and an existing but empty one is not.
    bool found = false;
    const std::string first = Slurp(kFixtures + "messages/multipart/mp.txt.as1", &found);
    if (!found) GTEST_SKIP() << "PGP 2.6.3i's multi-part message (../shared/fixtures) is not here";
    auto disk = [](const std::string& name, std::string& out) {
        bool ok = false;
        out = Slurp(name, &ok);
        return ok;
    };
    in = ReadPgpInput(first, kFixtures + "messages/multipart/mp.txt.as1", disk);
    EXPECT_EQ(in.kind, PgpInput::MultiPart) << in.text;
    EXPECT_EQ(in.parts, 4);
    // Three full parts of 720 bytes, which is 15 lines of 48, and a last one of 542.
    EXPECT_EQ(in.data.size(), 720u * 3 + 542u);
    EXPECT_EQ(static_cast<unsigned char>(in.data[0]), 0x84u);  // the session key packet
}

// The parts the writer made, read back as files w.as1, w.as2 ... beside each other.
PgpInput ReadWritten(const std::vector<std::string>& parts) {
    std::map<std::string, std::string> files;
    const int count = static_cast<int>(parts.size());
    // The names come from the same function the reader uses to find the next part, so both sides
    // agree however many digits the count needs. There must be at least one part, as parts[0] is
    // read below.
    for (int n = 1; n <= count; ++n) files[MultiPartFileName("w.as1", n, count)] = parts[n - 1];
    return ReadPgpInput(parts[0], "w.as1", [&files](const std::string& name, std::string& d) {
        auto f = files.find(name);
        if (f == files.end()) return false;
        d = f->second;
        return true;
    });
}

TEST(PgpInputs, EveryPartCountTheWriterMakesReadsBackWhole) {
    std::string data;
    // Bytes that vary along the data, so parts that are swapped or repeated show up, as equal
    // letters would not. The product stays below 476 million and fits an int; the cast keeps its
    // low eight bits.
    for (int i = 0; i < 60000; ++i) data += static_cast<char>(i * 7919 >> 3);
    const std::vector<std::string> parts = ArmorParts(data, nullptr, 1);
    // One line to a part is 48 bytes, and 60,000 divided by 48 is exactly 1250.
    ASSERT_EQ(parts.size(), 1250u);
    // Part numbers have at least two digits and grow when needed, so the reader may not count on a
    // fixed width.
    EXPECT_EQ(parts[999].substr(0, 43), "-----BEGIN PGP MESSAGE, PART 1000/1250-----");
    const PgpInput in = ReadWritten(parts);
    EXPECT_EQ(in.kind, PgpInput::MultiPart) << in.text;
    EXPECT_EQ(in.parts, 1250);
    EXPECT_EQ(in.data.size(), data.size());
    // Compared as a truth value, so that a failure does not print 60,000 binary bytes; the sizes
    // are compared above with the numbers shown.
    EXPECT_TRUE(in.data == data);
}

TEST(PgpInputs, ADamagedPartLineRefusesTheWholeMessage) {
    const std::string data = LiteralPacket('b', "x", 0, std::string(300, 'q'));
    const std::vector<std::string> parts = ArmorParts(data, nullptr, 2);
    // 310 bytes at two lines, 96 bytes, to a part: three full parts and 22 bytes left over.
    ASSERT_EQ(parts.size(), 4u);
    const std::string good = "-----BEGIN PGP MESSAGE, PART 01/04-----";
    // Each differs from the good line in one respect: a letter in the count, no count, a dash too
    // few, a missing space or comma, part zero, a count of ten digits, other wording, a misspelt
    // word. None may be taken for a single block or for plain text.
    for (const char* bad : {"-----BEGIN PGP MESSAGE, PART 01/0x-----", "-----BEGIN PGP MESSAGE, PART 01/-----",
                            "-----BEGIN PGP MESSAGE, PART 01/04----", "-----BEGIN PGP MESSAGE,PART 01/04-----",
                            "-----BEGIN PGP MESSAGE, PART 00/04-----", "-----BEGIN PGP MESSAGE, PART 01/1234567890-----",
                            "-----BEGIN PGP MESSAGE, PART 1 of 4-----", "-----BEGIN PGP MESSAGE PART 01/04-----",
                            "-----BEGIN PGP MESSAGF, PART 01/04-----"}) {
        SCOPED_TRACE(bad);
        std::vector<std::string> damaged = parts;
        // Replaces the length of the good line, not of the bad one, so the line end behind it
        // stays where it belongs whatever length the bad line has.
        damaged[0].replace(0, good.size(), bad);
        const PgpInput in = ReadWritten(damaged);
        EXPECT_EQ(in.kind, PgpInput::BadArmor);
        EXPECT_TRUE(in.data.empty());
        EXPECT_NE(in.text.find("Badly formed section delimiter, part 1.\n"), std::string::npos) << in.text;
        EXPECT_NE(in.text.find("Transport armor stripping failed for file w.as1"), std::string::npos) << in.text;
    }
    std::vector<std::string> damaged = parts;
    // Now the damage sits in a file read later on. The message has to name part 3, and the two
    // good parts in front of it must not come back as data.
    damaged[2].replace(0, good.size(), "-----BEGIN PGP MESSAGE, PART 03/4x-----");
    const PgpInput in = ReadWritten(damaged);
    EXPECT_EQ(in.kind, PgpInput::BadArmor);
    EXPECT_TRUE(in.data.empty());
    EXPECT_NE(in.text.find("Badly formed section delimiter, part 3.\n"), std::string::npos) << in.text;
}

TEST(PgpPackets, ACommentWithoutAVisibleCharacterWritesNoCommentLine) {
    const std::string data = LiteralPacket('b', "x", 0, std::string(200, 'q'));
    // The last one starts with a line break, so its first line is empty and the word behind the
    // break may not appear either.
    for (const std::string& blank : {std::string(" "), std::string("  \t "), std::string(), std::string("\r\nhidden")}) {
        SCOPED_TRACE("[" + blank + "]");
        const std::string block = ArmorBlock(data, "MESSAGE", &blank);
        EXPECT_EQ(block.find("Comment"), std::string::npos) << block;
        // Leaving the line out must not disturb the rest: the blank line after the headers still
        // has to be there for the block to be read.
        EXPECT_EQ(ReadPgpInput(block, "m.asc", kNoParts).kind, PgpInput::Armored);
        const std::vector<std::string> parts = ArmorParts(data, &blank, 1);
        EXPECT_EQ(parts[0].find("Comment"), std::string::npos);
        EXPECT_EQ(ReadWritten(parts).kind, PgpInput::MultiPart);
        EXPECT_EQ(PgpArmorHeaders("-----BEGIN PGP SIGNATURE-----\nVersion: x\n\nAAAA\n", &blank),
                  "-----BEGIN PGP SIGNATURE-----\nVersion: 2.6.3i\n\nAAAA\n");
    }
    // A comment is one header line: what follows a line break in it is not written.
    const std::string twoLines = "first\r\nVersion: 9";
    const std::string block = ArmorBlock(data, "MESSAGE", &twoLines);
    // The blank line directly after "first" proves that nothing of the second line was written. If
    // it were, it would stand there as a header of its own.
    EXPECT_NE(block.find("\r\nComment: first\r\n\r\n"), std::string::npos) << block;
    const PgpInput in = ReadPgpInput(block, "m.asc", kNoParts);
    EXPECT_EQ(in.kind, PgpInput::Armored) << in.text;
    // The reader has no warning about the headers, so the comment left nothing it could not
    // recognize.
    EXPECT_TRUE(in.text.empty()) << in.text;
}

TEST(PgpCommandLines, ArmorLinesAreBoundedSoAPartsSizeFitsIn32Bits) {
    // 89478485 lines of 48 bytes are 4,294,967,280, just within 32 bits; one line more would pass
    // 4,294,967,295. Larger values are cut to that bound, while 4294967297 kept in 32 bits would
    // have become 1. Reading stops at the first character that is no digit, and no number or a
    // negative one gives 0.
    const struct {
        const char* value;
        int lines;
    } cases[] = {{"15", 15}, {"", 0}, {"-3", 0}, {"12x", 12}, {"89478485", 89478485}, {"89478486", 89478485},
                 {"4294967297", 89478485}, {"99999999999999999999999", 89478485}};
    for (const auto& c : cases) {
        PgpRequest r = ParsePgpArguments({"-ea", "m.tmp", "bob", std::string("+armorlines=") + c.value});
        EXPECT_EQ(r.armorLines, c.lines) << c.value;
        // The command line and the function called directly have to give the same value.
        EXPECT_EQ(ArmorLinesValue(c.value), c.lines) << c.value;
    }
    // The largest bound still makes one part, and the last line of a part is never cut.
    const std::string data(100000, 'z');
    EXPECT_EQ(ArmorParts(data, nullptr, 89478485).size(), 1u);
    EXPECT_EQ(ArmorParts(data, nullptr, 2083).size(), 2u);  // 2083 lines of 48 = 99,984 bytes
    // Data that fills the part exactly must not be followed by an empty second part.
    EXPECT_EQ(ArmorParts(data.substr(0, 99984), nullptr, 2083).size(), 1u);
}

TEST(PgpInputs, ClearSignedTextComesBackAsPgpGivesIt) {
    // Line ends become CR LF, and one line end at the very end is dropped, so of the two at the
    // end of the input one remains. Text with a single final line end comes back without any.
    EXPECT_EQ(ClearSignedTextAsPgp("Hello\n--\nCarol\n\n"), "Hello\r\n--\r\nCarol\r\n");
    EXPECT_EQ(ClearSignedTextAsPgp("no end\n"), "no end");
    EXPECT_EQ(ClearSignedTextAsPgp("crlf\r\n\r\n"), "crlf\r\n");
    EXPECT_EQ(ClearSignedTextAsPgp(""), "");
}

TEST(OutputNames, RestoredNamesAreUnescapedAndOnlyPlainNamesAreTaken) {
    struct Case {
        std::string input, output, stored;
        // Asks for the name stored in the message. It is put in the folder of the input, not in
        // the current one.
        bool keep;
        std::string want;
    };
    // A given output name wins over the stored one. Otherwise the input loses its extension;
    // "noext" has none, and the result would be the input itself, so the stored name is used even
    // without keep, or .out is added if there is none.
    const std::vector<Case> cases = {
        {"C:\\in\\enc.asc", "", "my%20letter.txt", true, "C:\\in\\my letter.txt"},
        {"enc.asc", "", "100%25.txt", true, "100%.txt"},
        {"enc.asc", "", "msg.txt", false, "enc"},
        {"enc.asc", "out.txt", "msg.txt", true, "out.txt"},
        {"noext", "", "msg.txt", false, "msg.txt"},
        {"noext", "", "", false, "noext.out"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DecryptOutputName(c.input, c.output, c.keep, c.stored), c.want) << c.stored;
    // Device names in any case and with an extension, names ending in a dot or blank, separators,
    // drives and control characters. The escapes show the order: the name is decoded first and
    // checked then, or "a%5Cb" would pass and turn into a path. A refused name falls back to the
    // input's stem.
    for (const char* bad : {"CON", "con.txt", "Lpt1", "aux.", "folder\\", "d:", "..", ".", "", "a..", "x/y", "a%5Cb",
                            "tab%09", "NUL%20"})
        EXPECT_EQ(DecryptOutputName("C:\\in\\enc.asc", "", true, bad), "C:\\in\\enc") << bad;
    // Names that only begin like a device: the numbered ports have a single digit, and "console"
    // is a longer word than CON.
    EXPECT_TRUE(IsPlainFileName("COM10.txt"));
    EXPECT_TRUE(IsPlainFileName("console.log"));
}

TEST(PgpCommandLines, ClearSignatureAndArmorLinesSettings) {
    PgpRequest r = ParsePgpArguments({"-sta", "m.tmp", "+clearsig=off"});
    EXPECT_EQ(r.action, PgpAction::SignAttached);
    ApplyDefaults(r, PgpDefaults{false, false, true});
    EXPECT_EQ(r.action, PgpAction::SignAttached);  // the command line wins
    r = ParsePgpArguments({"-sta", "m.tmp"});
    EXPECT_EQ(r.action, PgpAction::ClearSign);
    // The same request as above changes back from ClearSign, because the command line said nothing
    // about it. The defaults therefore have to be applied after parsing, once the request knows
    // what was given.
    ApplyDefaults(r, PgpDefaults{false, false, false});  // ClearSig = off in the configuration
    EXPECT_EQ(r.action, PgpAction::SignAttached);
    r = ParsePgpArguments({"-ea", "m.tmp", "bob", "+armorlines=15"});
    ApplyDefaults(r, PgpDefaults{false, false, true, 0});
    // The 0 in the configuration does not replace a value given on the command line.
    EXPECT_EQ(r.armorLines, 15);
    r = ParsePgpArguments({"-ea", "m.tmp", "bob"});
    ApplyDefaults(r, PgpDefaults{false, false, true, 720});  // ArmorLines in the configuration
    EXPECT_EQ(r.armorLines, 720);
    r = ParsePgpArguments({"-s", "m.tmp", "+clearsig=on"});
    // Here the switch is given first and the armor and text it needs arrive with the defaults. The
    // false for clear signatures in the configuration gives way to +clearsig=on.
    ApplyDefaults(r, PgpDefaults{true, true, false});
    EXPECT_EQ(r.action, PgpAction::ClearSign);
}

// The whole text, BELs and blank lines included, as PGP 2.6.3i printed it.
TEST(PgpTexts, AreThoseOfTheGenuineProgram) {
    const std::string enc = "[GNUPG:] ENC_TO 465140FD40B7B329 1 0\n";
    DecryptContext c = Context();
    std::string want = Genuine("dec_enc_wrongpass");
    // One missing recording is taken to mean that the folder is not there, so this guards all
    // comparisons below.
    SKIP_WITHOUT_FIXTURES(want);
    EXPECT_EQ(DecryptText(ParseEngineOutput(enc + "[GNUPG:] BAD_PASSPHRASE 465140FD40B7B329\n[GNUPG:] DECRYPTION_FAILED\n"), c).out,
              want);
    c.outputName = "m.asc";
    // As BADSIG and the time in the recording go together, the time has to be supplied here. The
    // output name is changed too, since these recordings are of another input.
    c.signatureTime = 1798021620;
    EXPECT_EQ(DecryptText(ParseEngineOutput("[GNUPG:] BADSIG 465140FD40B7B329 Alice\n"), c).out, Genuine("clear_tampered"));
    EXPECT_EQ(DecryptText(ParseEngineOutput("[GNUPG:] ERRSIG 7DF2DB3D9311AD45 1 1 01 1798021620 9\n"), c).out,
              Genuine("clear_nokey"));
    std::vector<RingKey> keys = Keys();
    // Only the size is changed, so that grace matches the key in the recorded run.
    keys[2].bits = 512;
    for (const char* name : {"enc_to_unknown", "enc_to_revoked", "enc_to_disabled"}) {
        std::vector<std::string> ids;
        PgpText t;
        // Character 7 is the first one after "enc_to_": r for the revoked key, otherwise it is the
        // disabled one.
        const std::string who = std::string(name) == "enc_to_unknown" ? "nobody" : name[7] == 'r' ? "grace" : "frank";
        ResolveRecipients({who}, keys, "C:\\PGP\\pubring.pgp", ids, t);
        EXPECT_EQ(t.out, Genuine(name)) << name;
    }
    std::string id;
    PgpText sign;
    // A ring with one key leaves no doubt which is the default. Without a signer the text ends in
    // a line break, which is why SignedText is told below that the line is not open.
    ResolveSigner("", {Keys()[0]}, "C:\\PGP\\secring.pgp", id, sign);
    EXPECT_EQ(sign.out + SignedText(true, false) + "\nClear signature file: msg.asc\n", Genuine("sign_sta_name"));
    EXPECT_EQ(sign.out + SignedText(false, false), Genuine("sign_wrongpass"));
}

}  // namespace
