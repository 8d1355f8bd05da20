/*
 * Runs CleanSignatureHeaders on signed texts and compares the whole text afterwards, since the
 * function edits the string it is given. Within the last signature block it keeps header lines
 * holding the word Version:, and those with Comment: when asked to, and removes the other headers
 * up to the empty line. Texts whose block does not have that shape come back unchanged. A table
 * covers the rules, and a recorded signature covers one real text.
 */
#include "text/signature_cleanup.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace {

const std::string kHead = "-----BEGIN PGP SIGNED MESSAGE-----\r\n\r\nhello\r\n\r\n";
const std::string kMarker = "-----BEGIN PGP SIGNATURE-----\r\n";
// Starts with CR LF, the empty line that ends the headers; put straight after kMarker it makes a
// block without headers.
const std::string kTail = "\r\niQCVAwUBay\r\n=bXZq\r\n-----END PGP SIGNATURE-----\r\n";

struct SigCase {
    const char* name;
    std::string in;
    bool keepComment;
    std::string out;
};

TEST(CleanSignatureHeaders, Table)
{
    // Version: stays in either case, Comment: depends on the flag, and the other two headers go.
    const std::string headers =
        "Version: 2.6.3i\r\nCharset: noconv\r\nComment: from Alice\r\nX-Name: value\r\n";
    const SigCase cases[] = {
        {"other headers go, comment off", kHead + kMarker + headers + kTail, false,
         kHead + kMarker + "Version: 2.6.3i\r\n" + kTail},
        {"comment kept when on", kHead + kMarker + headers + kTail, true,
         kHead + kMarker + "Version: 2.6.3i\r\nComment: from Alice\r\n" + kTail},
        {"a line with both words is kept once",
         kHead + kMarker + "Comment: see Version: 1\r\n" + kTail, true,
         kHead + kMarker + "Comment: see Version: 1\r\n" + kTail},
        {"words found anywhere, case-sensitive",
         kHead + kMarker + "PGP Version: x\r\nversion: y\r\ncomment: z\r\n" + kTail, true,
         kHead + kMarker + "PGP Version: x\r\n" + kTail},
        {"only the last block is cleaned",
         kHead + kMarker + "Charset: a\r\n" + kTail + kHead + kMarker + "Charset: b\r\n" + kTail,
         false, kHead + kMarker + "Charset: a\r\n" + kTail + kHead + kMarker + kTail},
        {"no headers at all", kHead + kMarker + kTail, false, kHead + kMarker + kTail},
        {"no signature block", "just text\r\nCharset: x\r\n\r\n", false,
         "just text\r\nCharset: x\r\n\r\n"},
        // Headers never ended by an empty line are not what PGP writes: the block is kept
        // whole rather than losing what follows the marker.
        {"headers not ended by an empty line",
         kHead + kMarker + "Charset: noconv\r\niQCV\r\n-----END PGP SIGNATURE-----", false,
         kHead + kMarker + "Charset: noconv\r\niQCV\r\n-----END PGP SIGNATURE-----"},
        {"marker line without a line end", kHead + "-----BEGIN PGP SIGNATURE-----", false,
         kHead + "-----BEGIN PGP SIGNATURE-----"},
        {"LF-only line ends are left alone",
         "-----BEGIN PGP SIGNATURE-----\nCharset: noconv\n\niQCV\n", false,
         "-----BEGIN PGP SIGNATURE-----\nCharset: noconv\n\niQCV\n"},
    };
    for (const SigCase& c : cases) {
        std::string text = c.in;
        CleanSignatureHeaders(text, c.keepComment);
        EXPECT_EQ(text, c.out) << c.name;
    }
}

TEST(CleanSignatureHeaders, RealClearSignature)
{
    std::ifstream in(std::string(CORVANE_FIXTURES) +
                         "/pgp263/console-win32/sign_sta_name/written.msg.asc",
                     std::ios::binary);
    if (!in)
        GTEST_SKIP() << "PGP 2.6.3 fixtures not found under " << CORVANE_FIXTURES;
    std::ostringstream s;
    s << in.rdbuf();
    const std::string signedText = s.str();
    // Needed before the erase below: without that line find would give npos and erase would throw.
    ASSERT_NE(signedText.find("Charset: noconv\r\n"), std::string::npos);

    std::string text = signedText;
    CleanSignatureHeaders(text, false);
    std::string expected = signedText;
    // 17 is the length of the line, 15 characters and CR LF; everything else has to stay byte for
    // byte.
    expected.erase(expected.find("Charset: noconv\r\n"), 17);
    EXPECT_EQ(text, expected);
}

} // namespace
