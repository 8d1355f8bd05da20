/*
 * Checks how PGP's raw console output becomes the text shown to the user, and how a decryption is
 * judged to have failed. CleanReport gets the output, a mode and two message fragments, and tells
 * "no report" (nullopt) from an empty one. FileDecryptionFailed weighs the exit code against the
 * file name line, and FailureOutputText and NotDecryptedHeadline turn the output of a failed run
 * into readable text. Made-up outputs cover the rules anywhere, while tests on PGP's recorded runs
 * are skipped where the fixtures are absent. The fragments must be in the language PGP printed in,
 * so for German and French they are cut from its language file.
 */
#include "procedures/report_cleanup.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace {

// Filled by position: the signature message first, then the start of the file name line.
const ReportFragments kEnglish = {kFileHasSignatureMessage, "Plaintext filename: "};

const std::string kCheckOutput =
    "\r\nFile has signature.  Public key is required to check signature.\r\n.\r\n"
    "Good signature from user \"Alice Admin <alice@example.org>\".\r\n"
    "Signature made 2026/12/23 10:27 GMT using 1024-bit key, key ID 40B7B329\r\n\r\n"
    "Plaintext filename: m.asc\r\n";
// What is left of kCheckOutput without its leading line break and its file name line. The CR LF
// pairs before that line stay, so the report ends with a blank line.
const std::string kCheckReport =
    "File has signature.  Public key is required to check signature.\r\n.\r\n"
    "Good signature from user \"Alice Admin <alice@example.org>\".\r\n"
    "Signature made 2026/12/23 10:27 GMT using 1024-bit key, key ID 40B7B329\r\n\r\n";

struct ReportCase {
    const char* name;
    std::string output;
    ReportMode mode;
    // nullopt means that there is no report to show, while an empty string is a report without
    // text. The two must not be mixed up.
    std::optional<std::string> report;
};

TEST(CleanReport, Table)
{
    // Ends without a line break, so the signature message follows on the same line. The report
    // therefore has to start in the middle of a line; substr(2) below takes off the break that
    // kCheckOutput begins with.
    const std::string decryptPrefix =
        "\r\nFile is encrypted.  Secret key is required to read it. \r\n"
        "Pass phrase is good.  Just a moment......";
    // The modes differ in what they drop. A check loses the file name line, a decryption also
    // everything before the signature message, and a detached check keeps even the file name line.
    // Blanks at the ends of the whole output go in each mode, but the last line keeps its
    // indentation: "   last  " becomes "   last". Only CR LF separates lines, so the blanks after
    // a lone LF stay.
    const ReportCase cases[] = {
        {"check: file name line dropped", kCheckOutput, ReportCheck, kCheckReport},
        {"check: file name line alone gives an empty report", "\r\nPlaintext filename: m.asc\r\n",
         ReportCheck, std::string()},
        {"check: empty output gives an empty report", " \r\n\t", ReportCheck, std::string()},
        {"check: indentation goes except on the last line",
         "  one  \r\n\r\n\t two\r\n   last  ", ReportCheck, "one\r\n\r\ntwo\r\n   last"},
        {"check: blank lines between CR LF pairs stay", "a\r\n\r\n\r\nb", ReportCheck,
         "a\r\n\r\n\r\nb"},
        {"check: lone LF is no line break", "  a\n  b\r\nc", ReportCheck, "a\n  b\r\nc"},
        {"decrypt: report starts at the signature message",
         decryptPrefix + kCheckOutput.substr(2), ReportDecrypt, kCheckReport},
        {"decrypt: no signature, no report",
         decryptPrefix + "\r\nPlaintext filename: m.txt\r\n", ReportDecrypt, std::nullopt},
        {"decrypt: empty output, no report", "", ReportDecrypt, std::nullopt},
        {"detached: last line always kept",
         "\r\nFile has signature.  Public key is required to check signature.\r\n\r\n"
         "Plaintext filename: data.txt\r\n",
         ReportDetached,
         "File has signature.  Public key is required to check signature.\r\n\r\n"
         "Plaintext filename: data.txt"},
        {"detached: empty output still a report", "", ReportDetached, std::string()},
    };
    for (const ReportCase& c : cases)
        EXPECT_EQ(CleanReport(c.output, c.mode, kEnglish), c.report) << c.name;
}

TEST(CleanReport, EmptyFragmentsMatchNothing)
{
    // A search for an empty string succeeds at once, at position 0, so an empty fragment needs its
    // own rule: the check keeps the file name line, and the decryption finds no signature message
    // and gives no report.
    const ReportFragments none = {"", ""};
    EXPECT_EQ(CleanReport("a\r\nPlaintext filename: x", ReportCheck, none),
              std::string("a\r\nPlaintext filename: x"));
    EXPECT_EQ(CleanReport("File has signature.  Public key", ReportDecrypt, none), std::nullopt);
}

std::string ReadFile(const std::string& path)
{
    // Binary, because the tests count on the exact CR LF pairs. A missing file gives an empty
    // string, which the callers take as the sign to skip.
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::string();
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The fragment of a translated message, the way PGP's language file gives it: the entry's
// line for the language, unquoted, cut at its escapes and at one placeholder, keeping the
// longer piece each time (the later one on a tie).
std::string FragmentFromLanguageFile(const std::string& file, const std::string& message,
                                     const std::string& lang)
{
    std::size_t at = file.find(message);
    if (at == std::string::npos)
        return std::string();
    // The line break in front ties the language code to the start of a line, so "de:" inside a
    // message is not taken for it.
    const std::string marker = "\n" + lang + ":";
    at = file.find(marker, at);
    if (at == std::string::npos)
        return std::string();
    at += marker.size();
    // On a last line without a line break find gives npos, and substr then simply takes the rest
    // of the file.
    std::string t = file.substr(at, file.find('\n', at) - at);
    auto trim = [](std::string s) {
        const std::size_t a = s.find_first_not_of(" \t\r");
        const std::size_t b = s.find_last_not_of(" \t\r");
        return a == std::string::npos ? std::string() : s.substr(a, b + 1 - a);
    };
    // Trimmed twice: first around the quotes, so that they are the outermost characters and can be
    // removed, then inside them.
    t = trim(t);
    if (!t.empty() && t.front() == '"')
        t.erase(0, 1);
    if (!t.empty() && t.back() == '"')
        t.pop_back();
    t = trim(t);
    // The cut takes out two characters, such as \n or %s. The test against the size keeps substr
    // from throwing when the backslash or percent sign is the last character, and on equal lengths
    // the later piece wins.
    auto longer = [](const std::string& s, std::size_t cut) {
        const std::string before = s.substr(0, cut);
        const std::string after = cut + 2 <= s.size() ? s.substr(cut + 2) : std::string();
        return before.size() > after.size() ? before : after;
    };
    // Each pass removes at least the backslash it found, so the loop ends. An entry like "\nName:
    // %s" first becomes "Name: %s" and then "Name: ", with its last blank, since nothing is
    // trimmed after the cuts.
    for (std::size_t b; (b = t.find('\\')) != std::string::npos;)
        t = longer(t, b);
    if (const std::size_t p = t.find('%'); p != std::string::npos)
        t = longer(t, p);
    return t;
}

TEST(CleanReport, TranslatedPgpOutput)
{
    const std::string root = std::string(CORVANE_FIXTURES) + "/pgp263/";
    const std::string language = ReadFile(root + "dist/dos/LANGUAGE.TXT");
    const std::string german = ReadFile(root + "console-win32/lang_de_clear_nokey/stdout.txt");
    const std::string french =
        ReadFile(root + "console-win32/lang_fr_dec_encsig_carol/stdout.txt");
    if (language.empty() || german.empty() || french.empty())
        GTEST_SKIP() << "PGP 2.6.3 fixtures not found under " << root;

    const ReportFragments de = {
        FragmentFromLanguageFile(language, kFileHasSignatureMessage, "de"),
        FragmentFromLanguageFile(language, kPlaintextFileNameMessage, "de")};
    // Stops the test if the language file was not read as expected; with a wrong fragment the
    // comparison below would fail for a misleading reason.
    ASSERT_EQ(de.plaintextFileName, "Dateiname des Klartextes: ");
    // The output's lines carry no indentation: the report is the output without its leading
    // line break and without the file name line.
    ASSERT_EQ(german.rfind("\r\nDiese Datei tr\xe4gt eine Unterschrift.", 0), 0u);
    const std::size_t nameLine = german.rfind("Dateiname des Klartextes: m.asc");
    ASSERT_NE(nameLine, std::string::npos);
    // Counts from 2, after the leading CR LF, up to the file name line, hence the length nameLine
    // - 2.
    EXPECT_EQ(CleanReport(german, ReportCheck, de), german.substr(2, nameLine - 2));

    // French PGP prints the signature message at the end of the pass phrase line.
    const ReportFragments fr = {
        FragmentFromLanguageFile(language, kFileHasSignatureMessage, "fr"),
        FragmentFromLanguageFile(language, kPlaintextFileNameMessage, "fr")};
    // The report must begin at the message itself and not at its line; the search for "mot de
    // passe" below shows that the pass phrase text before it is gone.
    const std::optional<std::string> decrypt = CleanReport(french, ReportDecrypt, fr);
    ASSERT_TRUE(decrypt);
    EXPECT_EQ(decrypt->rfind("Ce fichier est sign\xe9.", 0), 0u);
    EXPECT_NE(decrypt->find("Bonne signature"), std::string::npos);
    EXPECT_EQ(decrypt->find("Nom du fichier en clair"), std::string::npos);
    EXPECT_EQ(decrypt->find("mot de passe"), std::string::npos);
}

TEST(CleanReport, RealEnglishOutputs)
{
    const std::string root = std::string(CORVANE_FIXTURES) + "/pgp263/console-win32/";
    const std::string clear = ReadFile(root + "clear_good/stdout.txt");
    const std::string plain = ReadFile(root + "dec_enc/stdout.txt");
    const std::string detached = ReadFile(root + "detached_good/stdout.txt");
    if (clear.empty() || plain.empty() || detached.empty())
        GTEST_SKIP() << "PGP 2.6.3 fixtures not found under " << root;
    // Uses the same expected text as the made-up case, which ties that case to what PGP really
    // printed.
    EXPECT_EQ(CleanReport(clear, ReportCheck, kEnglish), kCheckReport);
    EXPECT_EQ(CleanReport(plain, ReportDecrypt, kEnglish), std::nullopt);
    // Trimming the whole output takes the blank PGP leaves at the end of its last line.
    ASSERT_EQ(detached.substr(detached.size() - 3), " \r\n");
    // Five characters fewer: the two of the leading CR LF and the three (blank, CR, LF) at the
    // end.
    EXPECT_EQ(CleanReport(detached, ReportDetached, kEnglish),
              detached.substr(2, detached.size() - 5));
}

TEST(FileDecryptionFailed, FollowsPgpsExitCodesAndItsPlaintextLine)
{
    // PGP's own decryptions: a case failed exactly when it wrote no file.
    const std::string root = std::string(CORVANE_FIXTURES) + "/pgp263/console-win32/";
    const char* const cases[] = {"dec_conv",  "dec_conv_wrongpass", "dec_enc",          "dec_enc_noout",
                                 "dec_enc_nopass", "dec_enc_p",     "dec_enc_wrongpass", "dec_encsig_alice",
                                 "dec_multipart", "dec_nosecretkey", "dec_output_exists"};
    // A single missing case is passed over, and the test counts as skipped only when none was
    // found.
    int seen = 0;
    for (const char* name : cases) {
        const std::string folder = root + name + "/";
        const std::string json = ReadFile(folder + "case.json");
        const std::string output = ReadFile(folder + "stdout.txt");
        if (json.empty())
            continue;
        ++seen;
        const std::size_t at = json.find("\"exit_code\":");
        ASSERT_NE(at, std::string::npos) << name;
        // 12 is the length of "exit_code": with its quotes and colon; stol skips blanks before the
        // number.
        const long code = std::stol(json.substr(at + 12));
        // Looks for the empty list in just this spelling, so any file written or changed counts as
        // a success of the decryption.
        const bool wrote = json.find("\"files_written_or_changed\": []") == std::string::npos;
        EXPECT_EQ(FileDecryptionFailed(code, output, "Plaintext filename: "), !wrote) << name << " exit " << code;
    }
    if (seen == 0)
        GTEST_SKIP() << "PGP 2.6.3 fixtures not found under " << root;
}

TEST(FileDecryptionFailed, WithoutFixtures)
{
    const std::string named = "\r\nPass phrase is good.\r\nPlaintext filename: letter.txt\r\n";
    const std::string refused = "\r\n\aError:  Bad pass phrase.\r\n";
    // Exit code 0 counts as success even beside an error text. With 1 the file name line decides:
    // present, the file was decrypted; absent, it was not. With 3 or 31 that line no longer helps,
    // and the run has failed.
    EXPECT_FALSE(FileDecryptionFailed(0, refused, "Plaintext filename: "));
    EXPECT_FALSE(FileDecryptionFailed(1, named, "Plaintext filename: "));
    EXPECT_TRUE(FileDecryptionFailed(1, refused, "Plaintext filename: "));
    EXPECT_TRUE(FileDecryptionFailed(1, named, ""));  // a fragment that came out empty proves nothing
    EXPECT_TRUE(FileDecryptionFailed(3, named, "Plaintext filename: "));
    EXPECT_TRUE(FileDecryptionFailed(31, refused, "Plaintext filename: "));
    EXPECT_TRUE(FileDecryptionFailed(-1073741819, "", "Plaintext filename: "));  // a crash
    EXPECT_FALSE(FileDecryptionFailed(-1, refused, "Plaintext filename: "));     // ended after its time-out
}

TEST(FailureOutputText, TrimsLinesAndDropsBeepsAndOuterBlankLines)
{
    // Blank lines at both ends go, but the one between the two messages stays, and each line loses
    // its outer blanks.
    EXPECT_EQ(FailureOutputText("\r\n  File is encrypted. \r\n\r\n\aError:  Bad pass phrase.\r\n\r\n"),
              "File is encrypted.\r\n\r\nError:  Bad pass phrase.");
    // Unlike in CleanReport, a lone LF is a line break here and comes out as CR LF. Of the colour
    // code only the escape character goes; "[0m" is plain text and stays.
    EXPECT_EQ(FailureOutputText("one\ntwo\x1b[0m"), "one\r\ntwo[0m");
    EXPECT_EQ(FailureOutputText(""), "");
    EXPECT_EQ(FailureOutputText("\r\n\a\r\n"), "");
}

TEST(FailureOutputText, LeavesOutPgpsUsageHintsAndLeadsWithTheVerdict)
{
    const std::string refused = "Plaintext filename: letter\r\n\aOutput file 'letter' already exists.\r\n\r\n"
                                "For a usage summary, type:  pgp -h\r\nFor more detailed help, consult the PGP User's Guide.\r\n";
    // With the two hint lines gone, the blank line before them is at the end and goes too.
    EXPECT_EQ(FailureOutputText(refused), "Plaintext filename: letter\r\nOutput file 'letter' already exists.");
    // Without a reason from the caller, the headline takes the refusal from the output and not the
    // file name line that comes first. A reason that is given wins over the output, and when both
    // are empty a fixed sentence stands in.
    EXPECT_EQ(NotDecryptedHeadline("", refused), "Not decrypted: Output file 'letter' already exists.");
    EXPECT_EQ(NotDecryptedHeadline("Wrong pass phrase for Alice Admin.", refused),
              "Not decrypted: Wrong pass phrase for Alice Admin.");
    EXPECT_EQ(NotDecryptedHeadline("", "\r\n"), "Not decrypted: PGP gave no reason.");
}

} // namespace
