// The maker's public key file Setup carries: a key listing, then an armored PGP 2.x public key
// block whose packets the key ring reader takes for one RSA key with its user ID.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <vector>

#include "keys/key_ring_reader.h"

namespace {

// Gives an empty string for a file that cannot be opened, so callers check the content and not a
// status.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Takes LF and CR LF files alike. A line end at the very end of the text adds no empty line, which
// lets the caller expect the END line as the last element.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

// Appends the decoded bytes to what the caller passes in, and returns false at the first character
// outside the alphabet, line ends included. Bytes decoded before that point stay in the string.
bool Base64(const std::string& text, std::string& bytes) {
    static const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    // The low "count" bits of "bits" still wait to be written. For "YW" the values 24 and 22 make
    // 1558 with 12 bits waiting; shifted right by 4 that is 97, "a", and 4 bits remain. Older bits
    // may run off the top, since they were written already.
    unsigned bits = 0, count = 0;
    for (char c : text) {
        // Padding ends the data; the bits left over are fill and are dropped.
        if (c == '=') break;
        size_t v = alphabet.find(c);
        if (v == std::string::npos) return false;
        bits = (bits << 6) | static_cast<unsigned>(v);
        count += 6;
        if (count >= 8) {
            count -= 8;
            bytes += static_cast<char>((bits >> count) & 0xFF);
        }
    }
    return true;
}

// The OpenPGP armor checksum, taken over the decoded bytes and not over the Base64 text.
unsigned Crc24(const std::string& bytes) {
    unsigned crc = 0xB704CE;
    for (unsigned char b : bytes) {
        crc ^= static_cast<unsigned>(b) << 16;
        for (int i = 0; i < 8; ++i) {
            crc <<= 1;
            // The polynomial has bit 24 set itself, so the XOR also clears the bit just shifted
            // out and the value stays within 24 bits.
            if (crc & 0x1000000) crc ^= 0x1864CFB;
        }
    }
    return crc & 0xFFFFFF;
}

// Keeps the rows the reader delivers, so that the test can count and compare them.
class Rows : public KeyRingSink {
public:
    std::vector<KeyRingEntry> rows;
    void Clear() override { rows.clear(); }
    void Add(const KeyRingEntry& entry) override { rows.push_back(entry); }
};

TEST(MakerKey, ListingAndArmoredKeyAgree) {
    std::vector<std::string> lines = Lines(ReadFile(std::string(CORVANE_SOURCE_DIR) + "/resources/ostrev.asc"));
    // The fixed indexes below need these lines: heading, key row, blank line, BEGIN line, version
    // header, blank line, then the armored body.
    ASSERT_GE(lines.size(), 8u);
    EXPECT_EQ(lines[0], "Type Bits/KeyID    Date       User ID");
    EXPECT_EQ(lines[2], "");
    ASSERT_EQ(lines[3], "-----BEGIN PGP PUBLIC KEY BLOCK-----");
    EXPECT_EQ(lines.back(), "-----END PGP PUBLIC KEY BLOCK-----");

    // The fixture's export, made by PGP 2.6.3i itself, has the same shape.
    std::string fixture = ReadFile(std::string(CORVANE_FIXTURES) + "/pgp263/keys/alice_pub.asc");
    if (fixture.empty()) {
        std::cout << "no ../shared fixtures: the listing is not compared with PGP's own\n";
    } else {
        std::vector<std::string> theirs = Lines(fixture);
        EXPECT_EQ(lines[0], theirs[0]);
        EXPECT_EQ(lines[1].substr(0, 5), theirs[1].substr(0, 5));         // "pub  "
        EXPECT_EQ(lines[1].find('/'), theirs[1].find('/'));
        EXPECT_EQ(lines[1].find(' ', 10), theirs[1].find(' ', 10));       // date column
        EXPECT_EQ(lines[4].substr(0, 9), theirs[4].substr(0, 9));         // "Version: "
    }

    std::string body, crcLine;
    size_t i = 5;
    EXPECT_EQ(lines[i++], "");
    // Gathers the body up to the checksum line, which starts with "=". Reading the first character
    // of an empty line is allowed and gives a zero character.
    for (; i < lines.size() && lines[i][0] != '='; ++i) {
        EXPECT_LE(lines[i].size(), 64u);
        body += lines[i];
    }
    ASSERT_LT(i, lines.size());
    std::string packets, crc;
    ASSERT_TRUE(Base64(body, packets));
    ASSERT_TRUE(Base64(lines[i].substr(1), crc));
    ASSERT_EQ(crc.size(), 3u);
    unsigned stored = (static_cast<unsigned char>(crc[0]) << 16) | (static_cast<unsigned char>(crc[1]) << 8) |
                      static_cast<unsigned char>(crc[2]);
    EXPECT_EQ(Crc24(packets), stored);

    // Key packet (version 3, RSA), user ID, key signature: one public key row.
    ASSERT_GE(packets.size(), 10u);
    // 0x99 is an old-format public key packet with a two-byte length, so the body starts at byte
    // 3: version, four bytes of creation time, two of validity, and the algorithm at byte 10,
    // where 1 is RSA.
    EXPECT_EQ(static_cast<unsigned char>(packets[0]), 0x99);
    EXPECT_EQ(packets[3], 3);
    EXPECT_EQ(packets[10], 1);
    Rows rows;
    MemoryKeyRingSource source(packets.data(), packets.size());
    CKeyRingReader reader;
    ASSERT_TRUE(reader.ReadIntoList(rows, &source, false));
    ASSERT_EQ(rows.rows.size(), 1u);
    const KeyRingEntry& key = rows.rows[0];
    EXPECT_EQ(key.kind, KeyKind::Public);
    EXPECT_EQ(key.size, "2048");
    std::string listed = lines[1];
    // Columns of the key row: size at 5 to 8, "/" at 9, key ID at 10 to 17, user ID from 30 to the
    // end.
    EXPECT_EQ(listed.substr(5, 4), key.size);
    EXPECT_EQ("0x" + listed.substr(10, 8), key.keyId);
    EXPECT_EQ(listed.substr(30), key.userId);
}

}  // namespace
