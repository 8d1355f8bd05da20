/*
 * Feeds fixed PGP output texts to four functions and compares the text or verdict they return.
 * PgpWords boils an output down to the lines worth showing, WithPgpWords places such a text below
 * an error detail, and SaysBadPassPhrase and SignatureVerdictOf look for known phrases in the raw
 * output. One long sample of a failed decryption serves both the text cleaning and the pass phrase
 * check.
 */
#include "procedures/pgp_words.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// PGP 2.6.3's own output of a decryption with a wrong pass phrase (bells and CR LF as it prints).
const char kWrongPassPhrase[] =
    "\r\nFile is encrypted.  Secret key is required to read it. \r\n"
    "Key for user ID: Alice Admin <alice@example.org>\r\n"
    "1024-bit key, key ID 40B7B329, created 2026/12/23\r\n\r\n"
    "\aError:  Bad pass phrase.\r\n\r\nThis message can only be read by:\r\n  Alice Admin <alice@example.org>\r\n\r\n"
    "\aYou do not have the secret key needed to decrypt this file.\r\n\r\n"
    "For a usage summary, type:  pgp -h\r\nFor more detailed help, consult the PGP User's Guide.\r\n";

TEST(PgpWords, KeepsWhatPgpSaidWithoutHintsBellsAndBlankLines) {
    EXPECT_EQ(PgpWords(kWrongPassPhrase),
              "File is encrypted.  Secret key is required to read it.\n"
              "Key for user ID: Alice Admin <alice@example.org>\n"
              "1024-bit key, key ID 40B7B329, created 2026/12/23\n"
              "Error:  Bad pass phrase.\n"
              "This message can only be read by:\n"
              "Alice Admin <alice@example.org>\n"
              "You do not have the secret key needed to decrypt this file.");
    // Lines that hold only progress dots, bells or blanks count as nothing said, so the result is
    // empty and not a row of dots.
    EXPECT_EQ(PgpWords(".\a\r\n\r\n...\r\n"), "");
    EXPECT_EQ(PgpWords(""), "");
}

TEST(PgpWords, HostileOrLongOutputStaysShortAndPrintable) {
    std::string noisy = "x\x1b[2Jy\x7f\x01z\r\n" + std::string(500, 'a') + "\n";
    for (int i = 0; i < 40; ++i) noisy += "line " + std::to_string(i) + "\r\n";
    std::string words = PgpWords(noisy);
    EXPECT_EQ(words.find('\x1b'), std::string::npos);
    EXPECT_EQ(words.find("line 27\n"), std::string::npos) << "only the last lines stay";
    EXPECT_EQ(words.substr(0, 8), "line 28\n");
    EXPECT_NE(words.find("line 39"), std::string::npos);
    std::string longLine = PgpWords(std::string(500, 'a'));
    // A line of 500 letters is cut to 157 and gets three dots, 157 + 3 = 160, so the dots count
    // towards the limit.
    EXPECT_EQ(longLine.size(), 160u);
    EXPECT_EQ(longLine.substr(157), "...");
}

TEST(PgpWords, DetailGetsTheWordsBelowIt) {
    EXPECT_EQ(WithPgpWords("E5", "Error:  Bad pass phrase."), "E5\n\nPGP said:\nError:  Bad pass phrase.");
    EXPECT_EQ(WithPgpWords("E5", ""), "E5");
    // With no detail above it the heading comes first, without the blank line that otherwise parts
    // the two.
    EXPECT_EQ(WithPgpWords("", "x"), "PGP said:\nx");
}

TEST(PgpWords, VerdictsReadFromTheOutput) {
    EXPECT_TRUE(SaysBadPassPhrase(kWrongPassPhrase));
    EXPECT_FALSE(SaysBadPassPhrase("Pass phrase is good.  Just a moment......\r\n"));

    struct Case {
        const char* output;
        SignatureVerdict verdict;
    };
    const Case cases[] = {
        {"File has signature.  Public key is required to check signature.\r\n.\r\n"
         "Good signature from user \"Alice Admin <alice@example.org>\".\r\n",
         SignatureVerdict::Good},
        {".\a\r\nWARNING: Bad signature, doesn't match file contents!\a\r\n\r\n"
         "Bad signature from user \"Alice Admin <alice@example.org>\".\r\n",
         SignatureVerdict::Bad},
        {"Key matching expected Key ID 40B7B329 not found in file 'pubring.pgp'.\r\n", SignatureVerdict::None},
        {"", SignatureVerdict::None},
    };
    for (const Case& c : cases) EXPECT_EQ(SignatureVerdictOf(c.output), c.verdict) << c.output;
    // In the user's language, through the fragments of the translated messages.
    const std::string good = "BEST\xC4TIGTE Unterschrift von ", bad = "FEHLERHAFTE Unterschrift von ";
    // The two fragments passed in decide the verdict here. The C++ escape \xC4 ends before the T,
    // since T is no hex digit, so it stands for a single byte.
    EXPECT_EQ(SignatureVerdictOf(".\r\nBEST\xC4TIGTE Unterschrift von \"Carol\",\r\n", good, bad), SignatureVerdict::Good);
    EXPECT_EQ(SignatureVerdictOf(".\r\nFEHLERHAFTE Unterschrift von \"Carol\",\r\n", good, bad), SignatureVerdict::Bad);
}

}  // namespace
