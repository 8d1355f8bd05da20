// Which PGP 2.6 messages are read in the adapter's own process: only the forms whose result there
// is PGP 2.6's, told from the packets before anything is shown.
#include <gtest/gtest.h>

#include "adapter/pgp26_message_forms.h"

namespace {

std::string Old(int tag, const std::string& body) {
    return std::string(1, static_cast<char>(0x80 | (tag << 2))) + static_cast<char>(body.size()) + body;
}
std::string New(int tag, const std::string& body) {
    return std::string(1, static_cast<char>(0xC0 | tag)) + static_cast<char>(body.size()) + body;
}
std::string Bytes(std::initializer_list<int> b) {
    std::string s;
    for (int c : b) s += static_cast<char>(c);
    return s;
}
// A session key packet: version, key ID, algorithm, then the encrypted key.
std::string SessionKey(int version, int algorithm) {
    return Old(1, Bytes({version}) + "KEYID-8!" + Bytes({algorithm}) + "mpi-bytes");
}
// A signature: version, 5, class, time, key ID, algorithm, hash, check bytes, the value.
std::string Signature(int version, int algorithm, int hash) {
    return Old(2, Bytes({version, 5, 0}) + "TIME" + "KEYID-8!" + Bytes({algorithm, hash}) + "ck" + "mpi-bytes");
}
const std::string kData = Old(9, "encrypted data");
const std::string kZip = Old(8, Bytes({1}) + "deflated");
const std::string kLiteral = Old(11, "b\x04name" + std::string("TIME") + "text");

TEST(Pgp26MessageForms, OnlyTheFormsWhoseResultIsPgp26sAreReadInProcess) {
    const struct {
        std::string packets;
        bool inProcess;
        const char* what;
    } cases[] = {
        {SessionKey(3, 1) + kData, true, "encrypted to one key"},
        {SessionKey(2, 1) + SessionKey(3, 1) + kData, true, "encrypted to two keys"},
        {Signature(3, 1, 1), true, "a separate signature"},
        {Signature(2, 1, 1) + Signature(3, 1, 1), true, "two separate signatures"},
        {kZip, true, "a signed message (compressed)"},
        {Signature(3, 1, 1) + kLiteral, true, "a signed message, not compressed"},
        {kData, false, "conventional: encrypted data alone"},
        {Old(3, Bytes({4, 1, 1, 0})) + kData, false, "conventional with a session key packet"},
        {SessionKey(3, 16) + kData, false, "a session key for another algorithm"},
        {SessionKey(3, 1) + kData + kLiteral, false, "packets after the encrypted data"},
        {SessionKey(3, 1) + kLiteral, false, "a session key without encrypted data"},
        {Signature(4, 1, 1), false, "a version 4 signature"},
        {Signature(3, 1, 2), false, "a SHA-1 signature"},
        {Signature(3, 17, 1), false, "a DSA signature"},
        {Old(8, Bytes({2}) + "zlib"), false, "ZLIB compression"},
        {New(1, Bytes({3}) + "KEYID-8!" + Bytes({1}) + "mpi") + kData, false, "a new-format header"},
        {kLiteral, false, "literal data alone"},
        {Old(6, Bytes({3}) + "key"), false, "a key"},
        {SessionKey(3, 1) + kData + "\x01", false, "a byte that starts no packet"},
        {std::string(), false, "nothing"},
        {std::string("\x85\x10", 2) + "short", false, "a length past the end"},
    };
    for (const auto& c : cases) EXPECT_EQ(ReadableInProcess(c.packets), c.inProcess) << c.what;
}

TEST(Pgp26MessageForms, AClearSignatureWithoutHashHeaderGetsMd5s) {
    const std::string begin = "-----BEGIN PGP SIGNED MESSAGE-----";
    const std::string rest = "Dear Bob,\r\n- - a line\r\n\r\n-----BEGIN PGP SIGNATURE-----\r\n";
    EXPECT_EQ(ClearSignatureWithHash(begin + "\r\n\r\n" + rest), begin + "\r\nHash: MD5\r\n\r\n" + rest);
    EXPECT_EQ(ClearSignatureWithHash("junk\n" + begin + "\n\nText\n"), "junk\n" + begin + "\nHash: MD5\n\nText\n");
    // Headers of other kinds are kept; a header of its own is never doubled.
    EXPECT_EQ(ClearSignatureWithHash(begin + "\nComment: x\n\nText\n"), begin + "\nHash: MD5\nComment: x\n\nText\n");
    EXPECT_EQ(ClearSignatureWithHash(begin + "\nHash: SHA256\n\nText\n"), "");
    EXPECT_EQ(ClearSignatureWithHash(begin + "\nComment: x\nHash: SHA1\n\nText\n"), "");
    EXPECT_EQ(ClearSignatureWithHash("no clear signature\n"), "");
    EXPECT_EQ(ClearSignatureWithHash(begin), "");
    EXPECT_EQ(ClearSignatureWithHash(begin + "\nComment: unended"), "");
}

// A version 3 RSA key packet whose modulus ends in the 8 bytes given (the key ID's).
std::string KeyPacket(int tag, const std::string& idBytes, int version = 3, int algorithm = 1) {
    std::string n = "\xC1" + std::string(7, '\x11') + idBytes;   // 128 bits
    return Old(tag, Bytes({version}) + "TIME" + Bytes({0, 0, algorithm, 0, 128}) + n + Bytes({0, 5, 17}));
}

TEST(Pgp26MessageForms, OneKeysPacketsAreTakenFromARingWithoutItsTrust) {
    const std::string trust = Old(12, Bytes({0x87}));
    const std::string alice = KeyPacket(6, "\x40\xB7\xB3\x29\x01\x02\x03\x04") + trust + Old(13, "Alice") + trust +
                              Signature(3, 1, 1) + trust;
    const std::string bob = KeyPacket(6, "\xAB\xCD\xEF\x01\x3C\x87\x53\x45") + Old(2, "revocation-ish") +
                            trust + Old(13, "Bob") + trust;
    const std::string ring = alice + bob + KeyPacket(6, std::string("\0\0\0\0\0\0\0\1", 8), 4);
    EXPECT_EQ(KeyPackets(ring, "40B7B32901020304"),
              KeyPacket(6, "\x40\xB7\xB3\x29\x01\x02\x03\x04") + Old(13, "Alice") + Signature(3, 1, 1));
    EXPECT_EQ(KeyPackets(ring, "ABCDEF013C875345"),
              KeyPacket(6, "\xAB\xCD\xEF\x01\x3C\x87\x53\x45") + Old(2, "revocation-ish") + Old(13, "Bob"));
    // A secret ring's key, and keys that are not found: unknown, a version 4 packet, another
    // algorithm, no ID at all.
    const std::string secret = KeyPacket(5, "\x11\x22\x33\x44\x55\x66\x77\x88") + Old(13, "Carol");
    EXPECT_EQ(KeyPackets(ring + secret, "1122334455667788"), secret);
    EXPECT_EQ(KeyPackets(ring, "1122334455667788"), "");
    EXPECT_EQ(KeyPackets(ring, "0000000000000001"), "");
    EXPECT_EQ(KeyPackets(KeyPacket(6, "\x11\x22\x33\x44\x55\x66\x77\x88", 3, 17), "1122334455667788"), "");
    EXPECT_EQ(KeyPackets(ring, ""), "");
    // A modulus longer than its packet is no key; the ring's damage ends the search.
    EXPECT_EQ(KeyPackets(Old(6, Bytes({3}) + "TIME" + Bytes({0, 0, 1, 4, 0}) + "short"), ""), "");
    EXPECT_EQ(KeyPackets(std::string("\x99\xFF\xFF") + alice, "40B7B32901020304"), "");
}

}  // namespace
