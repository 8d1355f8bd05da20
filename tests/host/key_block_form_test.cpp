/*
 * Checks the radix-64 codec and the rewriting of old-format OpenPGP packet headers into the length
 * forms PGP 2.6 writes, first on raw packet bytes and then on whole armored blocks. The raw cases
 * pin header bytes and the all-or-nothing result of PacketsInPgp26Form; the block cases run
 * decoding, rewriting, encoding and checksumming together through KeyBlockInPgp26Form. That
 * function returns only text, so a refused block shows solely as its input coming back unchanged.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "text/key_block_form.h"
#include "text/radix64.h"

namespace {

// Takes ints so that values above 0x7F can be listed without casts, and appends one char at a time
// so that zero bytes stay in the string, where a plain literal would end at the first one.
std::string Bytes(std::initializer_list<int> list) {
    std::string s;
    for (int b : list) s += char(b);
    return s;
}

// A version 3 key body of the given length (its first byte is the version).
std::string KeyBody(size_t length, char version = 3) {
    // The length must be at least 1, because the version overwrites the first filler byte; the
    // total stays at the given length.
    std::string body(length, '\x55');
    body[0] = version;
    return body;
}

TEST(Radix64, EncodesDecodesAndRefusesBrokenText) {
    // Lengths 0 to 4 reach each padding case: none, two signs, one sign, none, then a second
    // group. The last pair holds a zero byte and reaches both non-alphanumeric digits: FF 00 FE
    // splits into 63, 48, 3, 62, which is "/wD+".
    const std::vector<std::pair<std::string, std::string>> pairs = {
        {"", ""}, {"A", "QQ=="}, {"AB", "QUI="}, {"ABC", "QUJD"}, {"ABCD", "QUJDRA=="}, {Bytes({0xFF, 0x00, 0xFE}), "/wD+"},
    };
    for (const auto& p : pairs) {
        SCOPED_TRACE(p.second);
        EXPECT_EQ(radix64::Encode(p.first), p.second);
        std::string back;
        ASSERT_TRUE(radix64::Decode(p.second, back));
        EXPECT_EQ(back, p.first);
    }
    std::string spaced;
    // CR, LF, space and tab are skipped even between a digit and its padding, leaving "QUJDRA==".
    EXPECT_TRUE(radix64::Decode("QU\r\nJD RA\t==\n", spaced));
    EXPECT_EQ(spaced, "ABCD");
    // In order: padding one sign short, a single digit that cannot fill a byte, data after the
    // padding, a character outside the alphabet, a group without its padding, and padding with no
    // digits.
    for (const char* bad : {"QQ=", "Q===", "QQ==QUJD", "QU*D", "QUJ", "===="}) {
        std::string out;
        EXPECT_FALSE(radix64::Decode(bad, out)) << bad;
    }
    // With no input the CRC-24 is still its start value. Its bytes B7 04 CE encode to "twTO", and
    // the checksum line puts "=" before them.
    EXPECT_EQ(radix64::Crc24(""), 0xB704CEu);
    EXPECT_EQ(radix64::ChecksumLine(""), "=twTO");
}

// One packet string and its expected rewrite. Rows with ok false leave out empty, since the loop
// then expects the caller's string to be unchanged.
struct FormCase {
    const char* name;
    std::string in;
    bool ok;
    std::string out;
};

TEST(KeyBlockForm, HeadersTakePgp26sFormsAndBodiesStay) {
    // 300 does not fit in one length byte, so that key needs 0x01 0x2C (256 + 44) and its header
    // is already in the wanted form.
    const std::string key77 = KeyBody(77), key300 = KeyBody(300), sig85(85, '\x03');
    // The low two bits of an old-format tag byte choose the length field: 0 for one byte, 1 for
    // two, 2 for four, 3 for indeterminate. Keys and signatures end up with two bytes even when
    // one would do, so 0x9A 0 0 0 77 becomes 0x99 0 77. User IDs and trust packets shrink to one
    // byte unless the body is too long, as at 256.
    const std::vector<FormCase> cases = {
        {"key, one-byte length", Bytes({0x98, 77}) + key77, true, Bytes({0x99, 0, 77}) + key77},
        {"key, four-byte length", Bytes({0x9A, 0, 0, 0, 77}) + key77, true, Bytes({0x99, 0, 77}) + key77},
        {"key, PGP's form", Bytes({0x99, 0x01, 0x2C}) + key300, true, Bytes({0x99, 0x01, 0x2C}) + key300},
        {"secret key, one-byte length", Bytes({0x94, 77}) + key77, true, Bytes({0x95, 0, 77}) + key77},
        {"signature, one-byte length", Bytes({0x88, 85}) + sig85, true, Bytes({0x89, 0, 85}) + sig85},
        {"user ID, two-byte length", Bytes({0xB5, 0, 3}) + "Vic", true, Bytes({0xB4, 3}) + "Vic"},
        {"long user ID keeps two bytes", Bytes({0xB6, 0, 0, 1, 0}) + std::string(256, 'u'), true,
         Bytes({0xB5, 1, 0}) + std::string(256, 'u')},
        {"trust, two-byte length", Bytes({0xB1, 0, 1, 0x87}), true, Bytes({0xB0, 1, 0x87})},
        {"other packets stay as they are", Bytes({0xBA, 0, 0, 0, 2, 'c', 'c', 0xA8, 1, 'x'}), true,
         Bytes({0xBA, 0, 0, 0, 2, 'c', 'c', 0xA8, 1, 'x'})},
        {"a whole key", Bytes({0x98, 77}) + key77 + Bytes({0xB4, 3}) + "Vic" + Bytes({0x88, 85}) + sig85, true,
         Bytes({0x99, 0, 77}) + key77 + Bytes({0xB4, 3}) + "Vic" + Bytes({0x89, 0, 85}) + sig85},
        {"version 4 key", Bytes({0x98, 77}) + KeyBody(77, 4), false, ""},
        {"new-format packet", Bytes({0x98, 77}) + key77 + Bytes({0xCD, 3}) + "Vic", false, ""},
        {"indeterminate length", Bytes({0x9B}) + key77, false, ""},
        {"body past the end", Bytes({0x98, 78}) + key77, false, ""},
        {"length field cut short", Bytes({0x99, 0}), false, ""},
        {"no packet tag", Bytes({0x1A, 0x00}), false, ""},
        {"empty key packet", Bytes({0x98, 0}), false, ""},
    };
    for (const FormCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The preset text shows that a refusal leaves the output alone, even when an earlier
        // packet was good, and that success replaces the old content instead of appending to it.
        std::string out = "untouched";
        EXPECT_EQ(PacketsInPgp26Form(c.in, out), c.ok);
        EXPECT_EQ(out, c.ok ? c.out : "untouched");
    }
}

// What Debian's sks served for a PGP 2.6 style key (1024 bits, made by tools/pgp-keytool.py),
// as the worker hands it on, and that key as PGP exports it.
const char kServedBlock[] =
    "-----BEGIN PGP PUBLIC KEY BLOCK-----\n"
    "\n"
    "mI0DaytNgAAAAQQA11waJS4djZe4VuT4O+pJx3AGjBoONPkK43H3LwDSkjn8eGwM7XHLqmUv\n"
    "GnLd5IfOMastYsVDrHmhh+QjJzOrxlLdOWMxi3jmxX8xyPonm/xsV7iT2y1btAvJz+72PRYr\n"
    "9BbRA2vUpJW07R5hyuTPmJ5dD9+9S3Uv6cskceSG/q8ABRG0G1ZpYyBUaHJlZSA8dmljQGV4\n"
    "YW1wbGUub3JnPoiVAwUQaytNgOnLJHHkhv6vAQEnFgQAizPLw3r5WqTiM5uPuVAZ/0zLmt75\n"
    "oKoIk1r970bqxoenWlOXXINkfDraTZxm+r2jDXVILWxkJVAAc6b0ZK6HDDhegXmNlnWQOJNy\n"
    "YkuNkDerU8VbVvNLzAHsuoMYoLtLHHRYxSKzUCP1auaGPUO22IaKF7uEwlJIBdMBsHBokcw=\n"
    "=CbA1\n"
    "-----END PGP PUBLIC KEY BLOCK-----\n";
const char kExportedBody[] =
    "mQCNA2srTYAAAAEEANdcGiUuHY2XuFbk+DvqScdwBowaDjT5CuNx9y8A0pI5/Hhs\n"
    "DO1xy6plLxpy3eSHzjGrLWLFQ6x5oYfkIyczq8ZS3TljMYt45sV/Mcj6J5v8bFe4\n"
    "k9stW7QLyc/u9j0WK/QW0QNr1KSVtO0eYcrkz5ieXQ/fvUt1L+nLJHHkhv6vAAUR\n"
    "tBtWaWMgVGhyZWUgPHZpY0BleGFtcGxlLm9yZz6JAJUDBRBrK02A6cskceSG/q8B\n"
    "AScWBACLM8vDevlapOIzm4+5UBn/TMua3vmgqgiTWv3vRurGh6daU5dcg2R8OtpN\n"
    "nGb6vaMNdUgtbGQlUABzpvRkrocMOF6BeY2WdZA4k3JiS42QN6tTxVtW80vMAey6\n"
    "gxigu0scdFjFIrNQI/Vq5oY9Q7bYhooXu4TCUkgF0wGwcGiRzA==\n"
    "=29CQ\n";

TEST(KeyBlockForm, TheServersBlockBecomesTheExportedOne) {
    const std::string before = "Key for Vic:\n";
    // Text on both sides of the block must survive. Longer headers shift the digits after them, so
    // the body is encoded anew, in lines of 64 digits where the server used 72, with a new
    // checksum.
    std::string out = KeyBlockInPgp26Form(before + kServedBlock + "x");
    EXPECT_EQ(out, before + "-----BEGIN PGP PUBLIC KEY BLOCK-----\n\n" + kExportedBody +
                       "-----END PGP PUBLIC KEY BLOCK-----\nx");

    // CR LF line ends and header lines are kept.
    std::string crlf;
    for (char c : std::string(kServedBlock)) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    // The first CR LF ends the BEGIN line, so stepping 2 past it puts the header line ahead of the
    // blank line that closes the headers.
    crlf.insert(crlf.find("\r\n") + 2, "Version: SKS 1.1.6\r\n");
    out = KeyBlockInPgp26Form(crlf);
    // Searching backwards from position 0 can match only at the start, which makes this a prefix
    // test.
    EXPECT_EQ(out.rfind("-----BEGIN PGP PUBLIC KEY BLOCK-----\r\nVersion: SKS 1.1.6\r\n\r\nmQCNA2srTYAAAAEE", 0), 0u) << out;
    // The checksum equals the one in the LF case because it covers the packet bytes, not the line
    // ends.
    EXPECT_NE(out.find("gxigu0scdFjFIrNQI/Vq5oY9Q7bYhooXu4TCUkgF0wGwcGiRzA==\r\n=29CQ\r\n-----END"), std::string::npos) << out;
}

TEST(KeyBlockForm, BlocksPgp26CannotUseOrThatAreDamagedStayAsTheyAre) {
    const std::string v4 =  // a version 4 key, old-format headers, as a current program exports it
        "-----BEGIN PGP PUBLIC KEY BLOCK-----\n\n"
        "mDMEaywWBBYJKwYBBAHaRw8BAQdA77E1ECVDOybxgmGwo1Ov/WpPWEppBXo8MvEl\n"
        "RMeUVWy0HUtpbSBGaXh0dXJlIDxraW1AZXhhbXBsZS5vcmc+iJAEExYIADgWIQRf\n"
        "A4I35e7kSutX7jakSy/7vd6KOgUCaywWBAIbAwULCQgHAgYVCgkICwIEFgIDAQIe\n"
        "AQIXgAAKCRCkSy/7vd6KOqRFAP9ipvMRBX61Zx60JuudGZjoEWGZuwvnRMGC3Q/A\n"
        "rPqwsQEAvYqNaK9j30P+wNYB1vlOsKn0SqVIpj35xQMrbeiLIAA=\n"
        "=AB6D\n"
        "-----END PGP PUBLIC KEY BLOCK-----\n";
    // Each damaged copy breaks one thing: the checksum no longer matches intact data, the END line
    // is gone, or the first digit is not in the alphabet.
    std::string wrongCrc = kServedBlock;
    wrongCrc.replace(wrongCrc.find("=CbA1"), 5, "=CbA2");
    std::string noEnd = std::string(kServedBlock).substr(0, std::string(kServedBlock).find("-----END"));
    std::string badDigit = kServedBlock;
    badDigit.replace(badDigit.find("mI0D"), 1, "*");
    for (const std::string& text : {v4, wrongCrc, noEnd, badDigit, std::string("no block at all")}) {
        EXPECT_EQ(KeyBlockInPgp26Form(text), text);
    }
    // Without a checksum line the block is taken as it is and gets one.
    std::string noCrc = kServedBlock;
    // Six characters are the five of the checksum and its line end, so no empty line remains
    // before END.
    noCrc.erase(noCrc.find("=CbA1"), 6);
    EXPECT_NE(KeyBlockInPgp26Form(noCrc).find("RzA==\n=29CQ\n-----END"), std::string::npos);
}

}  // namespace
