// The non-cryptographic parts of key generation: the key size answer, and the engine's numbers
// moved into PGP 2.6's version 3 packets.
#include <gtest/gtest.h>

#include "adapter/pgp_keygen.h"
#include "adapter/pgp_ring.h"

namespace {

// An empty line or a bare line end takes 2048. Answers 1 and 2 are menu choices for 1024 and 2048,
// and a number from 384 to 2048 is taken as the size itself. Here 0 means refused, so 383, 2049
// and 1e3 all give 0.
TEST(PgpKeygen, KeySizeAnswers) {
    const std::pair<const char*, unsigned> cases[] = {
        {"", 2048},  {"\r\n", 2048}, {"1", 1024}, {"2", 2048}, {"3", 0},   {" 1536 ", 1536}, {"384", 384},
        {"2048", 2048}, {"383", 0}, {"2049", 0}, {"4", 0},  {"-1", 0},   {"1e3", 0},     {"99999", 0}};
    for (const auto& c : cases) EXPECT_EQ(KeySizeAnswer(c.first), c.second) << '"' << c.first << '"';
}

TEST(PgpKeygen, KeyKindAnswersOfferTodaysKeyFirstAndTakePgp26sSizes) {
    struct Case {
        const char* answer;
        KeyKind kind;
        unsigned bits;
    } cases[] = {{"", KeyKind::Ed25519, 0},   {"1\r\n", KeyKind::Ed25519, 0}, {"2", KeyKind::Rsa3072, 0},
                 {"3", KeyKind::Pgp26, 0},    {"768", KeyKind::Pgp26, 768},   {" 1024 ", KeyKind::Pgp26, 1024},
                 {"4", KeyKind::None, 0},     {"3072", KeyKind::None, 0},     {"x", KeyKind::None, 0}};
    for (const Case& c : cases) {
        // Starts at a value no case expects, so an answer that leaves bits unwritten fails too; a
        // refused answer must still set it to 0.
        unsigned bits = 99;
        EXPECT_EQ(KeyKindAnswer(c.answer, bits), c.kind) << '"' << c.answer << '"';
        EXPECT_EQ(bits, c.bits) << '"' << c.answer << '"';
    }
}

// An unprotected version 4 RSA secret key packet as the engine exports it (small numbers: the
// packets are what is tested, not the arithmetic).
std::string Mpi(const std::string& bytes) {
    // The count for 8 bytes is 63 bits, exact for a first byte from 0x40 to 0x7F. The count's high
    // byte is fixed at 0, so at most 32 bytes fit.
    return std::string(1, '\0') + static_cast<char>(bytes.size() * 8 - 1) + bytes;
}
std::string EngineKey(char protection) {
    // The closing checksum 12 34 is not the real sum of the numbers, so a converter that copied it
    // would fail the comparison below.
    std::string body = std::string("\x04\x6B\x2B\xA0\x3B\x01", 6) + Mpi("\x5A\x11\x22\x33\x44\x55\x66\x77") +
                       Mpi("\x01\x01") + std::string(1, protection) + Mpi("\x40\x01") + Mpi("\x40\x02") +
                       Mpi("\x40\x03") + Mpi("\x40\x04") + std::string("\x12\x34", 2);
    return std::string(1, '\x95') + '\0' + static_cast<char>(body.size()) + body;
}

TEST(PgpKeygen, EngineNumbersInVersionThreePackets) {
    std::string pub, sec;
    ASSERT_TRUE(VersionThreeKeys(EngineKey(0), pub, sec));
    const std::string publicBody = std::string("\x03\x6B\x2B\xA0\x3B\x00\x00\x01", 8) +
                                   Mpi("\x5A\x11\x22\x33\x44\x55\x66\x77") + Mpi("\x01\x01");
    EXPECT_EQ(pub, std::string("\x99\x00", 2) + static_cast<char>(publicBody.size()) + publicBody);
    const std::string clear = Mpi("\x40\x01") + Mpi("\x40\x02") + Mpi("\x40\x03") + Mpi("\x40\x04");
    // The sum runs over the length bytes as well: 00 0F 40 01 gives 80, the next three 81, 82 and
    // 83, together 326, stored as 01 46.
    unsigned sum = 0;
    for (unsigned char c : clear) sum += c;
    const std::string secretBody = publicBody + '\0' + clear + static_cast<char>(sum >> 8) + static_cast<char>(sum & 0xFF);
    EXPECT_EQ(sec, std::string("\x95\x00", 2) + static_cast<char>(secretBody.size()) + secretBody);
    KeyRing ring;
    ASSERT_TRUE(ParseKeyRing(pub + UserIdPacket("Kay Gen <kay@example.org>"), ring, nullptr));
    // The key ID is the modulus's last eight bytes, and this modulus has just eight.
    EXPECT_EQ(ring.keys[0].info.keyId64, "5A11223344556677");
    EXPECT_EQ(ring.keys[0].info.userIds, std::vector<std::string>{"Kay Gen <kay@example.org>"});
    // Two header bytes and the text cut to 255, the most a one-byte length can tell.
    EXPECT_EQ(UserIdPacket(std::string(300, 'x')).size(), 257u);

    // A protected key, another version, a cut packet: not taken.
    EXPECT_FALSE(VersionThreeKeys(EngineKey(static_cast<char>(0xFE)), pub, sec));
    std::string v3 = EngineKey(0);
    // Byte 3 is the version, after the tag and the two length bytes.
    v3[3] = 3;
    EXPECT_FALSE(VersionThreeKeys(v3, pub, sec));
    const std::string whole = EngineKey(0);
    for (size_t cut = 0; cut < whole.size(); ++cut) EXPECT_FALSE(VersionThreeKeys(whole.substr(0, cut), pub, sec));
}

}  // namespace
