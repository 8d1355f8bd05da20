/*
 * Runs tables of texts through the clipboard classifier and the marker clean-up and compares the
 * exact results. Three sample blocks, whole, cut short, joined or quoted, make up most classifier
 * rows, and real PGP 2.6.3 output repeats the main ones where the fixtures exist. The classifier
 * gives two separate answers, a kind and a flag for key blocks, so a key block alone is plain text
 * with the flag set.
 */
#include "text/armor_recognition.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace {

// The tests cut these samples at "-----END" or by length and join them end to end, so each must
// keep its END line and its last line end.
const char kKeyBlock[] =
    "-----BEGIN PGP PUBLIC KEY BLOCK-----\r\nVersion: 2.6.3i\r\n\r\nmQBNAzPk\r\n"
    "-----END PGP PUBLIC KEY BLOCK-----\r\n";
const char kMessage[] =
    "-----BEGIN PGP MESSAGE-----\r\nVersion: 2.6.3i\r\n\r\nhIwDk\r\n-----END PGP MESSAGE-----\r\n";
const char kSigned[] =
    "-----BEGIN PGP SIGNED MESSAGE-----\r\n\r\nhello\r\n\r\n-----BEGIN PGP SIGNATURE-----\r\n"
    "Version: 2.6.3i\r\n\r\niQCV\r\n-----END PGP SIGNATURE-----\r\n";

// The two ignore flags go in; kind and keys are what must come out.
struct ClassCase {
    const char* name;
    std::string text;
    bool ignoreKeys;
    bool ignoreSignatures;
    ClipboardKind kind;
    bool keys;
};

TEST(ClassifyClipboardText, Table)
{
    const std::string key = kKeyBlock, msg = kMessage, sig = kSigned;
    // Signed wins over encrypted when both are there, and ignoring signatures then gives plain
    // text, not encrypted. Ignoring keys clears only the flag. The cut key block keeps 60
    // characters: the BEGIN line (36), the version line (15), three line ends (6) and "mQB", so it
    // has a BEGIN marker but no END.
    const ClassCase cases[] = {
        {"plain text", "Dear Bob,\r\nhello.\r\n", false, false, ClipPlain, false},
        {"empty text", "", false, false, ClipPlain, false},
        {"encrypted", msg, false, false, ClipEncrypted, false},
        {"truncated message", "-----BEGIN PGP MESSAGE-----\r\nVersion: 2.6.3i\r\n\r\nhIwD",
         false, false, ClipPlain, false},
        {"end marker only", "-----END PGP MESSAGE-----\r\n", false, false, ClipPlain, false},
        {"clear-signed", sig, false, false, ClipSigned, false},
        {"clear-signed, signatures ignored", sig, false, true, ClipPlain, false},
        {"signed without its END", sig.substr(0, sig.find("-----END")), false, false, ClipPlain,
         false},
        {"signed and encrypted together", sig + msg, false, false, ClipSigned, false},
        {"signed ignored, encrypted block too", sig + msg, false, true, ClipPlain, false},
        {"markers inside a sentence", "see -----BEGIN PGP MESSAGE and -----END PGP MESSAGE here",
         false, false, ClipEncrypted, false},
        {"markers are case-sensitive", "-----begin pgp message-----\r\n-----end pgp message-----",
         false, false, ClipPlain, false},
        {"key block only", key, false, false, ClipPlain, true},
        {"key block, keys ignored", key, true, false, ClipPlain, false},
        {"truncated key block", key.substr(0, 60), false, false, ClipPlain, false},
        {"key block and message", key + msg, false, false, ClipEncrypted, true},
        {"key block quoted by a mail reader", "> " + key, false, false, ClipPlain, true},
    };
    for (const ClassCase& c : cases) {
        const ClipboardClassification got =
            ClassifyClipboardText(c.text, c.ignoreKeys, c.ignoreSignatures);
        EXPECT_EQ(got.kind, c.kind) << c.name;
        EXPECT_EQ(got.keysOnClipboard, c.keys) << c.name;
    }
}

TEST(ClassifyClipboardText, KindValuesAreFixed)
{
    // Pins the numbers themselves, so a kind added or moved in the enumeration must leave these
    // values as they are.
    EXPECT_EQ(ClipUnknown, 0);
    EXPECT_EQ(ClipNoText, 301);
    EXPECT_EQ(ClipPlain, 302);
    EXPECT_EQ(ClipEncrypted, 303);
    EXPECT_EQ(ClipSigned, 304);
}

std::string ReadFixture(const std::string& relative)
{
    std::ifstream in(std::string(CORVANE_FIXTURES) + "/pgp263/" + relative, std::ios::binary);
    // An empty text stands for a missing fixture, which the caller turns into a skipped test
    // instead of a failure. Binary mode keeps the line ends as they are in the file.
    if (!in)
        return std::string();
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(ClassifyClipboardText, RealPgpOutput)
{
    const std::string enc = ReadFixture("messages/enc_alice.asc");
    const std::string clear = ReadFixture("messages/clearsig_alice.asc");
    const std::string key = ReadFixture("keys/alice_pub.asc");
    // One missing fixture skips the whole test, so a skip says nothing about the others.
    if (enc.empty() || clear.empty() || key.empty())
        GTEST_SKIP() << "PGP 2.6.3 fixtures not found under " << CORVANE_FIXTURES;
    EXPECT_EQ(ClassifyClipboardText(enc, false, false).kind, ClipEncrypted);
    EXPECT_EQ(ClassifyClipboardText(clear, false, false).kind, ClipSigned);
    const ClipboardClassification k = ClassifyClipboardText(key, false, false);
    EXPECT_EQ(k.kind, ClipPlain);
    EXPECT_TRUE(k.keysOnClipboard);
    // A copy that stops before the END marker is plain text.
    EXPECT_EQ(ClassifyClipboardText(enc.substr(0, enc.find("-----END")), false, false).kind,
              ClipPlain);
}

// Text before and after the clean-up; equal texts mean that nothing may change.
struct CleanCase {
    const char* name;
    std::string in;
    std::string out;
};

TEST(CleanMarkerLines, Table)
{
    // A marker anywhere in a line costs that line its leading blanks and tabs, even in "   see
    // -----BEGIN here". After "> " there is no leading white space to take, so a quoted marker
    // line stays as it is. Lines without a marker keep their indentation, also between BEGIN and
    // END, and line ends stay CRLF or LF as they came.
    const CleanCase cases[] = {
        {"indented BEGIN after a text line", "Hi\r\n   -----BEGIN PGP MESSAGE-----\r\nbody\r\n",
         "Hi\r\n-----BEGIN PGP MESSAGE-----\r\nbody\r\n"},
        {"quote mark before the marker stays", "> -----BEGIN PGP MESSAGE-----\r\n",
         "> -----BEGIN PGP MESSAGE-----\r\n"},
        {"no markers", "  indented\r\n\tand tabbed\r\n", "  indented\r\n\tand tabbed\r\n"},
        {"END and BEGIN, tabs and blanks, first line",
         " \t-----BEGIN PGP SIGNATURE-----\r\n  iQCV\r\n \t -----END PGP SIGNATURE-----",
         "-----BEGIN PGP SIGNATURE-----\r\n  iQCV\r\n-----END PGP SIGNATURE-----"},
        {"body lines keep their indentation",
         " -----BEGIN PGP MESSAGE-----\r\n  hIwD\r\n -----END PGP MESSAGE-----\r\n",
         "-----BEGIN PGP MESSAGE-----\r\n  hIwD\r\n-----END PGP MESSAGE-----\r\n"},
        {"marker inside a sentence: only leading space goes",
         "   see -----BEGIN here\r\n   next\r\n", "see -----BEGIN here\r\n   next\r\n"},
        {"LF-only line ends", "a\n  -----END X\n  b\n", "a\n-----END X\n  b\n"},
        {"two markers on one line", "  -----END A----- -----BEGIN B\r\n",
         "-----END A----- -----BEGIN B\r\n"},
        {"empty text", "", ""},
        {"only a marker", "\t-----BEGIN", "-----BEGIN"},
    };
    for (const CleanCase& c : cases) {
        // CleanMarkerLines changes its argument in place, so each row is copied first.
        std::string text = c.in;
        CleanMarkerLines(text);
        EXPECT_EQ(text, c.out) << c.name;
    }
}

} // namespace
