// Today's OpenPGP data told apart from PGP 2.6's by its packets, which decides the engine a
// command goes to: key files, messages and clear signatures of both kinds.
#include <gtest/gtest.h>

#include "adapter/modern_data.h"
#include "adapter/pgp_packets.h"

namespace {

std::string Old(int tag, const std::string& body) {
    return std::string(1, static_cast<char>(0x80 | (tag << 2))) + static_cast<char>(body.size()) + body;
}
std::string New(int tag, const std::string& body) {
    return std::string(1, static_cast<char>(0xC0 | tag)) + static_cast<char>(body.size()) + body;
}
std::string Key(int tag, int version) { return Old(tag, std::string(1, static_cast<char>(version)) + "keybody"); }
const std::string kUid = Old(13, "Someone <s@example.org>");
// A session key packet: version 3, the key ID, algorithm 1.
std::string SessionKey(const std::string& id8) { return Old(1, "\x03" + id8 + "\x01" + "mpi"); }

TEST(ModernData, PacketHeadersOfBothFormatsAndPartialLengthsAreWalked) {
    // New format with a partial body (2 bytes, then 3 more), then a two-octet length.
    std::string partial = std::string("\xCB\xE1", 2) + "ab" + std::string("\x03", 1) + "cde";
    std::string twoOctet = std::string("\xC2\xC0\x00", 3) + std::string(192, 'x');
    const std::string data = partial + twoOctet + Old(13, "u");
    PacketSpan p;
    ASSERT_TRUE(NextPacket(data, 0, p));
    EXPECT_EQ(p.tag, 11);
    EXPECT_TRUE(p.newFormat);
    EXPECT_EQ(p.next, partial.size());
    ASSERT_TRUE(NextPacket(data, p.next, p));
    EXPECT_EQ(p.tag, 2);
    EXPECT_EQ(p.length, 192u);
    ASSERT_TRUE(NextPacket(data, p.next, p));
    EXPECT_EQ(p.tag, 13);
    EXPECT_FALSE(p.newFormat);
    EXPECT_FALSE(NextPacket(data, p.next, p));
    // Lengths past the end and a byte that starts no packet are refused.
    EXPECT_FALSE(NextPacket(std::string("\xB4\x09") + "short", 0, p));
    EXPECT_FALSE(NextPacket("\x10", 0, p));
    EXPECT_FALSE(NextPacket(std::string("\xCB\xE1", 2) + "ab", 0, p));
}

TEST(ModernData, KeyFilesOfBothKindsAreSplitKeyByKey) {
    const std::string v3 = Key(6, 3) + kUid + Old(2, "\x03sig");
    const std::string v4 = Key(6, 4) + kUid + Key(14, 4);
    EXPECT_FALSE(HoldsModernKeys(v3));
    EXPECT_TRUE(HoldsModernKeys(v4));
    EXPECT_TRUE(HoldsModernKeys(Key(5, 4)));
    EXPECT_TRUE(HoldsModernKeys(v3 + New(14, std::string("\x04", 1) + "sub")));
    // A lone revocation certificate of today's kind (old or new header) goes to today's ring; PGP
    // 2.6's, a key, or anything cut or unreadable does not.
    const std::string v4sig = std::string("\x04\x20", 2) + "sig";
    EXPECT_TRUE(OnlyModernSignatures(Old(2, v4sig)));
    EXPECT_TRUE(OnlyModernSignatures(New(2, v4sig) + Old(2, v4sig)));
    for (const std::string& no : {std::string(), Old(2, "\x03sig"), Old(2, v4sig) + Old(2, "\x03sig"), Old(2, v4sig) + v4,
                                  Old(2, v4sig) + "\x88", Old(2, "")})
        EXPECT_FALSE(OnlyModernSignatures(no)) << no.size();
    std::string old, modern;
    SplitKeyPackets(v4 + v3 + v4, old, modern);
    EXPECT_EQ(old, v3);
    EXPECT_EQ(modern, v4 + v4);
    SplitKeyPackets(v3, old, modern);
    EXPECT_EQ(old, v3);
    EXPECT_TRUE(modern.empty());
    // A marker packet before today's key goes with it: PGP 2.6's side gets nothing to refuse.
    const std::string marker = Old(10, "PGP");
    SplitKeyPackets(marker + v4, old, modern);
    EXPECT_TRUE(old.empty());
    EXPECT_EQ(modern, marker + v4);
    SplitKeyPackets(marker, old, modern);
    EXPECT_EQ(old, marker);
}

TEST(ModernData, MessagesOfTodaysProgramsAreToldFromPgp26s) {
    const std::string id = "\x01\x02\x03\x04\x05\x06\x07\x08";
    struct Case {
        const char* what;
        std::string packets;
        bool modern;
    } cases[] = {
        {"PGP 2.6: session key and bare encrypted data", SessionKey(id) + Old(9, "data"), false},
        {"PGP 2.6: a version 3 signature", Old(2, "\x03sig") + Old(11, "b"), false},
        {"integrity-protected data", SessionKey(id) + New(18, "\x01" "data"), true},
        {"a session key for a pass phrase", Old(3, "\x04\x09") + New(18, "\x01"), true},
        {"a version 4 signature", Old(2, "\x04sig"), true},
        {"a one-pass signature", Old(4, "\x03x") + Old(11, "b"), true},
        {"ZLIB compression", Old(8, "\x02z"), true},
        {"a new-format header on old data", New(11, "b"), true},
    };
    for (const Case& c : cases) EXPECT_EQ(ReadMessageTraits(c.packets).modern, c.modern) << c.what;
    const MessageTraits t = ReadMessageTraits(SessionKey(id) + Old(9, "data"));
    ASSERT_EQ(t.recipients.size(), 1u);
    EXPECT_EQ(t.recipients[0], "0102030405060708");
}

TEST(ModernData, AZipPacketIsLookedIntoForWhatItHolds) {
    const std::string pgp26 = CompressedPacket(Old(2, "\x03sig") + Old(11, "literal"));
    const std::string today = CompressedPacket(Old(4, "\x03onepass") + Old(11, "literal") + Old(2, "\x04sig"));
    ASSERT_FALSE(pgp26.empty());
    EXPECT_FALSE(ReadMessageTraits(pgp26).modern);
    EXPECT_TRUE(ReadMessageTraits(today).modern);
    // A packet that does not inflate tells nothing of today's kind.
    EXPECT_FALSE(ReadMessageTraits(Old(8, "\x01garbage")).modern);
}

TEST(ModernData, ClearSignaturesAreOfTheKindOfTheirSignaturePacket) {
    const std::string text = "-----BEGIN PGP SIGNED MESSAGE-----\nHash: SHA256\n\nhello\n";
    EXPECT_TRUE(ClearSignatureIsModern(text + ArmorBlock(Old(2, "\x04sig"), "SIGNATURE", nullptr)));
    EXPECT_FALSE(ClearSignatureIsModern(text + ArmorBlock(Old(2, "\x03sig"), "SIGNATURE", nullptr)));
    EXPECT_FALSE(ClearSignatureIsModern(text));
}

TEST(ModernData, KeyFilesArmoredInSeveralBlocksAreReadWhole) {
    const std::string pub = Key(6, 4) + kUid, sec = Key(5, 4) + kUid;
    const std::string file = "junk before\n" + ArmorBlock(pub, "PUBLIC KEY BLOCK", nullptr) + "\n" +
                             ArmorBlock(sec, "PRIVATE KEY BLOCK", nullptr);
    EXPECT_EQ(KeyFilePackets(file), pub + sec);
    EXPECT_EQ(KeyFilePackets(pub), pub);
    std::string broken = ArmorBlock(pub, "PUBLIC KEY BLOCK", nullptr);
    broken[broken.find("\r\n\r\n") + 5] ^= 1;
    EXPECT_TRUE(KeyFilePackets(broken).empty());
}

TEST(ModernData, TodaysKeysAreNamedByTheirWholeFingerprint) {
    const std::string hex = "E687DEFFF270358B4739BFCD85A7A64B27B69B46";
    EXPECT_EQ(GroupedFingerprint(hex), "E687 DEFF F270 358B 4739  BFCD 85A7 A64B 27B6 9B46");
    RingKey k;
    k.keyId64 = hex.substr(24);
    k.fingerprint = GroupedFingerprint(hex);
    k.userIds = {"Rhea <r@example.org>"};
    EXPECT_TRUE(KeyMatches(k, "0x" + hex));
    EXPECT_TRUE(KeyMatches(k, "0xe687defff270358b4739bfcd85a7a64b27b69b46"));
    EXPECT_TRUE(KeyMatches(k, "0x27B69B46"));
    EXPECT_FALSE(KeyMatches(k, "0x" + hex.substr(0, 39) + "7"));
    // A PGP 2.6 key's 32-digit fingerprint is never a 40-digit match.
    RingKey v3;
    v3.keyId64 = "0123456789ABCDEF";
    v3.fingerprint = "08 DC 9D 00 11 22 33 44  55 66 77 88 99 AA BB CC";
    EXPECT_FALSE(KeyMatches(v3, "0x08DC9D00112233445566778899AABBCC00000000"));
}

}  // namespace
