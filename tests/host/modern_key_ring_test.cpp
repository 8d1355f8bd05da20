// Today's (version 4) keys in the key ring reader: packet forms, algorithms and sizes,
// fingerprints checked against gpg's, expiry, revocation, hostile input, and the second ring.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "common/modern_ring_names.h"
#include "common/sha1.h"
#include "keys/key_ring_reader.h"
#include "gpg_home.h"
#include "modern_rings.h"
#include "test_rings.h"

namespace {

using namespace modern_rings;

// Collects what a reader emits, in call order and with duplicates kept, so tests can check rows by
// index. Clear empties the vector, so rows added before it are gone from the result.
class Rows : public KeyRingSink {
public:
    std::vector<KeyRingEntry> rows;
    void Clear() override { rows.clear(); }
    void Add(const KeyRingEntry& entry) override { rows.push_back(entry); }
};

// Both times are fixed so that results do not depend on the day the tests run. They lie
// 200,000,000 seconds apart, over six years, so a key made at kCreated with a one-year expiry
// ended at 1631536000, long before kNow.
constexpr int64_t kNow = 1800000000;  // 2027
constexpr uint32_t kCreated = 1600000000;

// Parses one ring held in memory with a fresh reader, so no setting carries over from one call to
// the next. The rows land in sink and the reader's own verdict is returned. With list false the
// drop-down's reading is used, which keeps earlier rows when it meets damage. An empty string is
// allowed and is passed as a size of 0.
bool Read(const std::string& bytes, Rows& sink, bool all = true, bool list = true, int64_t now = kNow) {
    std::vector<unsigned char> data(bytes.begin(), bytes.end());  // exact size: overreads are seen
    MemoryKeyRingSource source(data.data(), data.size());
    CKeyRingReader reader;
    reader.allUserIds = all;
    reader.clock = now;
    return list ? reader.ReadIntoList(sink, &source, false) : reader.ReadIntoCombo(sink, &source, false);
}

// Gives two lower-case digits a byte, high half first, to match the digest literals below: 0xDA
// becomes "da". The loop variable is unsigned because a negative char would index kHex out of
// range.
std::string Hex(const std::string& bytes) {
    static const char kHex[] = "0123456789abcdef";
    std::string out;
    for (unsigned char b : bytes) {
        out += kHex[b >> 4];
        out += kHex[b & 0xF];
    }
    return out;
}

TEST(Sha1, KnownDigestsWholeAndInPieces) {
    struct Case {
        std::string text;
        const char* digest;
    } cases[] = {
        {"", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
        {"abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq", "84983e441c3bd26ebaae4aa1f95129e5e54670f1"},
        {std::string(1000000, 'a'), "34aa973cd4c4daa4f61eeb2bdbad27316534016f"},
    };
    // The processor's rounds (where it has them) and the portable ones.
    for (bool processor : {true, false}) {
        // The switch belongs to the class and not to one Sha1 object, so the earlier setting is
        // kept here and put back after the cases.
        bool before = Sha1::UseProcessorRounds(processor);
        for (const Case& c : cases) {
            // A step of size + 1 feeds the whole text in one Update. Steps of 63 and 65 fall just
            // beside the 64-byte block, so the split point moves through the block from one call
            // to the next, and a step of 1 fills each block byte by byte. The empty text makes no
            // Update call at all and tests Final on a fresh object.
            for (size_t step : {c.text.size() + 1, size_t(1), size_t(63), size_t(65)}) {
                Sha1 sha;
                for (size_t i = 0; i < c.text.size(); i += step)
                    sha.Update(c.text.data() + i, std::min(step, c.text.size() - i));
                unsigned char d[20];
                sha.Final(d);
                EXPECT_EQ(Hex(std::string(reinterpret_cast<char*>(d), 20)), c.digest)
                    << c.text.size() << " by " << step << (processor ? ", processor" : ", portable");
            }
        }
        // Reached even when a digest is wrong, since the checks above are EXPECT and do not leave
        // the test. An ASSERT there would leave the changed setting to the tests that follow.
        Sha1::UseProcessorRounds(before);
    }
}

TEST(Sha1, ManyMessagesAtOnceGiveEachOnesDigest) {
    // Lengths around the block and padding edges, in one call, so that the lanes end at
    // different blocks and take up the next message as they do.
    std::vector<std::string> texts;
    // Padding takes at least 9 bytes, so 55 is the longest text that fits one block (55 + 9 = 64)
    // and 56 needs a second; 119 and 120 are the same edge one block later. Each text has its own
    // letter, 'a' to 'r', so the texts of equal length, such as the four of 54 bytes, have
    // different digests and a swap between them shows.
    for (size_t n : {0, 1, 55, 56, 63, 64, 65, 119, 120, 128, 272, 1000, 3, 54, 54, 54, 272, 54})
        texts.push_back(std::string(n, char('a' + texts.size())));
    // These pointers borrow from texts, so they are taken after it has its final size. Growing the
    // vector later could move short strings, whose characters may be stored inside the string
    // object, and leave the pointers dangling.
    std::vector<const unsigned char*> messages;
    std::vector<size_t> sizes;
    for (const std::string& t : texts) {
        messages.push_back(reinterpret_cast<const unsigned char*>(t.data()));
        sizes.push_back(t.size());
    }
    for (bool processor : {true, false}) {
        bool before = Sha1::UseProcessorRounds(processor);
        // All 18 messages, then a lone one, then the first five: the smaller counts stop partway
        // through the arrays, and no digest beyond count may be written because the result vector
        // has just count places.
        for (size_t count : {texts.size(), size_t(1), size_t(5)}) {
            std::vector<unsigned char[20]> digests(count);
            Sha1::DigestEach(messages.data(), sizes.data(), count, digests.data());
            for (size_t i = 0; i < count; ++i) {
                // The expected value comes from the one-message path, which the test before this
                // one pins to known digests. A mismatch here therefore points at the handling of
                // several messages together.
                Sha1 one;
                one.Update(texts[i].data(), texts[i].size());
                unsigned char d[20];
                one.Final(d);
                EXPECT_EQ(Hex(std::string(reinterpret_cast<char*>(digests[i]), 20)), Hex(std::string(reinterpret_cast<char*>(d), 20)))
                    << "message " << i << " of " << count << (processor ? ", processor" : ", portable");
            }
        }
        Sha1::UseProcessorRounds(before);
    }
}

// The same key in every header form a ring may hold gives the same row.
TEST(ModernKeyRing, EveryPacketFormGivesTheSameRow) {
    const std::string body = EdDsaKeyBody(kCreated, 1);
    const std::string id = KeyId8(body);
    const std::string sig = SignatureBody(0x13, kCreated, id);
    const std::string fp = FingerprintId(body);
    // Builds an old-format packet whose low two header bits choose the length field: 0 for one
    // byte, 1 for two, 2 for four. Tag 6 with form 2 starts with 0x80 | 0x18 | 2 = 0x9A. Form 0
    // needs a body under 256 bytes, since the size is cut to one char.
    auto oldWidth = [](int tag, const std::string& b, int form) {
        std::string p(1, char(0x80 | (tag << 2) | form));
        if (form == 0) p += char(b.size());
        if (form == 1) p += Bytes({int(b.size() >> 8), int(b.size() & 0xFF)});
        if (form == 2) p += Be32(uint32_t(b.size()));
        return p + b;
    };
    // The new two-byte form stores the size less 192, so b must hold 192 to 8383 bytes; below that
    // the unsigned subtraction would wrap. For the 200-byte user ID n is 8, which gives the bytes
    // 0xC0 0x08.
    auto newTwo = [](int tag, const std::string& b) {  // a two-byte new length even for a short body
        size_t n = b.size() - 192;
        return std::string(1, char(0xC0 | tag)) + char((n >> 8) + 192) + char(n & 0xFF) + b;
    };
    const std::string padded = std::string(200, 'x');
    // In the partial case, 0xE1 announces 2^1 = 2 bytes ("ab"), 0xE0 announces one ("c"), and the
    // plain length 3 ends the packet with "def". A walker that took the first piece for the whole
    // packet would read 0xE0 as a header and miss the key behind it.
    struct Case {
        const char* name;
        std::string ring;
        std::string userId;
    } cases[] = {
        {"old, one-byte lengths", oldWidth(6, body, 0) + oldWidth(13, "A <a@x>", 0) + oldWidth(2, sig, 0), "A <a@x>"},
        {"old, four-byte lengths", oldWidth(6, body, 2) + oldWidth(13, "A <a@x>", 2) + oldWidth(2, sig, 2), "A <a@x>"},
        {"new, one-byte lengths", NewPacket(6, body) + NewPacket(13, "A <a@x>") + NewPacket(2, sig), "A <a@x>"},
        {"new, two-byte lengths", NewPacket(6, body) + newTwo(13, padded) + NewPacket(2, sig), padded},
        {"new, five-byte lengths", std::string("\xC6\xFF", 2) + Be32(uint32_t(body.size())) + body + NewPacket(13, "A <a@x>"),
         "A <a@x>"},
        {"marker, unknown and private packets passed over",
         NewPacket(10, "PGP") + NewPacket(6, body) + NewPacket(61, "zz") + NewPacket(13, "A <a@x>") + NewPacket(2, sig),
         "A <a@x>"},
        {"data in partial pieces between keys",
         std::string("\xCB\xE1", 2) + "ab" + std::string("\xE0", 1) + "c" + std::string("\x03", 1) + "def" +
             OldPacket(6, body) + OldPacket(13, "A <a@x>"),
         "A <a@x>"},
        {"trust packet after the key, both formats", OldPacket(6, body) + NewPacket(12, Bytes({0, 0})) +
                                                          OldPacket(13, "A <a@x>"),
         "A <a@x>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rows rows;
        ASSERT_TRUE(Read(c.ring, rows));
        ASSERT_EQ(rows.rows.size(), 1u);
        EXPECT_EQ(rows.rows[0].userId, c.userId);
        // A version 4 key is shown by its whole fingerprint, which is a hash over the key body.
        // That is why the length form in front of the body must not change it.
        EXPECT_EQ(rows.rows[0].keyId, fp);
        EXPECT_EQ(rows.rows[0].size, "255");
        EXPECT_EQ(rows.rows[0].trust, "Undefined");
        EXPECT_EQ(int(rows.rows[0].kind), int(KeyKind::ModernPublic));
    }
}

TEST(ModernKeyRing, SizesByAlgorithmAndUnknownOnesPassedOver) {
    // For DSA and Elgamal the expected size is the bit count of the first number (2048, 3072), and
    // the later 2047 and 3070 are there to catch a reader that takes the wrong one. The MPI case
    // claims 0x0800 = 2048 bits, or 256 bytes, and holds one. Its packet length is still right, so
    // this costs that key its row and not the ring.
    struct Case {
        const char* name;
        std::string body;
        const char* size;  // null: the key gives no row
    } cases[] = {
        {"RSA 2048", RsaKeyBody(kCreated, 2048, 1), "2048"},
        {"RSA 3072", RsaKeyBody(kCreated, 3072, 2), "3072"},
        {"RSA of 2047 bits", RsaKeyBody(kCreated, 2047, 3), "2047"},
        {"EdDSA Ed25519", EdDsaKeyBody(kCreated, 4), "255"},
        {"ECDH Curve25519", EdDsaKeyBody(kCreated, 5, 18, kCurve25519Oid), "255"},
        {"ECDSA P-256", EdDsaKeyBody(kCreated, 6, 19, kP256Oid), "256"},
        {"ECDSA P-384", EdDsaKeyBody(kCreated, 7, 19, kP384Oid), "384"},
        {"ECDH P-521", EdDsaKeyBody(kCreated, 8, 18, kP521Oid), "521"},
        {"DSA", Bytes({4}) + Be32(kCreated) + char(17) + Mpi(2048) + Mpi(256) + Mpi(2047) + Mpi(2040), "2048"},
        {"Elgamal", Bytes({4}) + Be32(kCreated) + char(16) + Mpi(3072) + Mpi(3) + Mpi(3070), "3072"},
        {"unknown algorithm", Bytes({4}) + Be32(kCreated) + char(99) + "whatever", nullptr},
        {"unknown curve", EdDsaKeyBody(kCreated, 9, 22, Bytes({0x2B, 0x01})), nullptr},
        {"MPI longer than the packet", Bytes({4}) + Be32(kCreated) + char(1) + Bytes({0x08, 0x00, 0xC1}), nullptr},
        {"version 5 key", Bytes({5}) + EdDsaKeyBody(kCreated, 10).substr(1), nullptr},
    };
    const std::string next = EdDsaKeyBody(kCreated, 77);
    for (const Case& c : cases) {
        // The body is used again as a subkey, which must add no row of its own. When the body
        // cannot be read, the user ID "First" must go with it and must not be attached to the key
        // before or after.
        SCOPED_TRACE(c.name);
        // The next key is read as usual whatever this one was.
        std::string ring = OldPacket(6, c.body) + OldPacket(13, "First") + OldPacket(14, c.body) +
                           OldPacket(6, next) + OldPacket(13, "Next");
        Rows rows;
        ASSERT_TRUE(Read(ring, rows));
        ASSERT_EQ(rows.rows.size(), c.size ? 2u : 1u);
        if (c.size) {
            EXPECT_EQ(rows.rows[0].userId, "First");
            EXPECT_EQ(rows.rows[0].size, c.size);
            EXPECT_EQ(rows.rows[0].keyId, FingerprintId(c.body));
        }
        EXPECT_EQ(rows.rows.back().userId, "Next");
        EXPECT_EQ(rows.rows.back().keyId, FingerprintId(next));
    }
}

// Expiry comes from the newest self-signature; revocations only from the key's own level.
TEST(ModernKeyRing, ExpiryAndRevocation) {
    const std::string body = EdDsaKeyBody(kCreated, 11);
    const std::string id = KeyId8(body);
    // The ID of a key that is not in the ring. A signature issued under it stands for another
    // person's certification, whose expiry must not count for this key.
    const std::string other = KeyId8(EdDsaKeyBody(kCreated, 12));
    const std::string key = OldPacket(6, body) + OldPacket(13, "K");
    const uint32_t year = 365 * 86400;
    // A key ends at its creation time plus the signed expiry, here 1600000000 + 31536000 =
    // 1631536000, and the case at one second less must still be valid. The self-signature that
    // counts is the one with the latest creation time, not the last in the ring, which is why one
    // case puts the newer signature first. Types 0x18 and 0x28 concern a subkey, and 0x30 a user
    // ID.
    struct Case {
        const char* name;
        std::string after;  // packets after the key and its user ID
        int64_t now;
        KeyKind kind;
    } cases[] = {
        {"no expiry", OldPacket(2, SignatureBody(0x13, kCreated, id)), kNow, KeyKind::ModernPublic},
        {"expired", OldPacket(2, SignatureBody(0x13, kCreated, id, year)), kNow, KeyKind::Expired},
        {"not yet expired", OldPacket(2, SignatureBody(0x13, kCreated, id, year)), kCreated + year - 1,
         KeyKind::ModernPublic},
        {"a newer self-signature without expiry wins",
         OldPacket(2, SignatureBody(0x13, kCreated, id, year)) + OldPacket(2, SignatureBody(0x13, kCreated + 5, id)), kNow,
         KeyKind::ModernPublic},
        {"an older self-signature does not undo a newer one",
         OldPacket(2, SignatureBody(0x13, kCreated + 5, id, year)) + OldPacket(2, SignatureBody(0x10, kCreated, id)),
         kNow, KeyKind::Expired},
        {"someone else's certification sets no expiry", OldPacket(2, SignatureBody(0x10, kCreated, other, year)), kNow,
         KeyKind::ModernPublic},
        {"the subkey's expiry is the subkey's",
         OldPacket(14, EdDsaKeyBody(kCreated, 13, 18, kCurve25519Oid)) + OldPacket(2, SignatureBody(0x18, kCreated, id, year)),
         kNow, KeyKind::ModernPublic},
        {"a subkey revocation revokes no key",
         OldPacket(14, EdDsaKeyBody(kCreated, 13, 18, kCurve25519Oid)) + OldPacket(2, SignatureBody(0x28, kCreated, id)),
         kNow, KeyKind::ModernPublic},
        {"a user ID revocation revokes no key", OldPacket(2, SignatureBody(0x30, kCreated, id)), kNow,
         KeyKind::ModernPublic},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The drop-down's reading finds the same expiry.
        for (bool list : {true, false}) {
            Rows rows;
            ASSERT_TRUE(Read(key + c.after, rows, true, list, c.now));
            ASSERT_EQ(rows.rows.size(), 1u);
            EXPECT_EQ(int(rows.rows[0].kind), int(c.kind)) << list;
        }
    }
    // Unlike the subkey and user ID revocations above, the block built here carries a revocation
    // of the key itself, which does change the kind.
    Rows revoked;
    ASSERT_TRUE(Read(ModernKeyBlock({body, {"K"}, 0, true}), revoked));
    ASSERT_EQ(revoked.rows.size(), 1u);
    EXPECT_EQ(int(revoked.rows[0].kind), int(KeyKind::Revoked));
    // A disabled bit in the adapter's trust packet, and the owner trust word.
    Rows disabled;
    // The bytes are a trust packet: 0xB0 is old-format tag 12 with a one-byte length, 1 is that
    // length, and 0x25 is the disabled bit 0x20 together with owner trust 5. The two parts are
    // read apart, so the row is Disabled and still shows "Usually".
    ASSERT_TRUE(Read(OldPacket(6, body) + std::string("\xB0\x01\x25", 3) + OldPacket(13, "K"), disabled));
    ASSERT_EQ(disabled.rows.size(), 1u);
    EXPECT_EQ(int(disabled.rows[0].kind), int(KeyKind::Disabled));
    EXPECT_EQ(disabled.rows[0].trust, "Usually");
    // A secret key: "n/a" and its own kind, never expired in a secret ring's listing.
    Rows secret;
    // The expiry of one second ended at 1600000001, far before kNow, so a public key with it would
    // be listed as Expired. The second row is checked to show that kind, trust and fingerprint are
    // carried to the later user IDs too.
    ASSERT_TRUE(Read(ModernKeyBlock({body, {"K", "K2"}, 1, false, true}), secret));
    ASSERT_EQ(secret.rows.size(), 2u);
    EXPECT_EQ(secret.rows[1].trust, "n/a");
    EXPECT_EQ(int(secret.rows[1].kind), int(KeyKind::ModernSecret));
    EXPECT_EQ(secret.rows[1].keyId, FingerprintId(body));
}

// Damage inside a ring ends in the error row (list: alone; drop-down: after the rows read),
// and never reads past the bytes.
TEST(ModernKeyRing, HostileInput) {
    // An intact key stands before each damaged packet, so the test can tell a reading that drops
    // earlier rows from one that keeps them.
    const std::string good = ModernKeyBlock({EdDsaKeyBody(kCreated, 20), {"Good"}});
    // Partial lengths are for data packets, so 0xE5 (32 bytes) on a key and 0xE0 (one byte) on a
    // user ID are refused although the bytes are there. 0xC5 and 0xC1 each start a two-byte length
    // whose second byte is absent. The length 0xFFFFFFFF would wrap if it were added to an offset
    // in 32 bits. 0x9B is tag 6 with length form 3, which gives no end for the key.
    struct Case {
        const char* name;
        std::string ring;
    } cases[] = {
        {"partial length on a key", std::string("\xC6\xE5", 2) + std::string(32, 'k') + NewPacket(13, "x")},
        {"partial length on a user ID", std::string("\xCD\xE0", 2) + "x" + std::string("\x01", 1) + "y"},
        {"partial pieces that run off the end", std::string("\xCB\xE4", 2) + std::string(16, 'd') + std::string("\xE4", 1)},
        {"partial chain cut inside a length", std::string("\xCB\xE0", 2) + "d" + std::string("\xC5", 1)},
        {"five-byte length of 4 GiB", std::string("\xC6\xFF\xFF\xFF\xFF\xFF", 6) + "abc"},
        {"two-byte length cut off", std::string("\xCD\xC1", 2)},
        {"new-format tag 0", NewPacket(0, "abc")},
        {"old-format indeterminate length", std::string("\x9B", 1) + OldPacket(6, EdDsaKeyBody(kCreated, 21))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rows list, combo;
        EXPECT_FALSE(Read(good + c.ring, list));
        ASSERT_EQ(list.rows.size(), 1u);
        EXPECT_EQ(list.rows[0].userId, kKeyRingReadError);
        EXPECT_FALSE(Read(good + c.ring, combo, true, false));
        ASSERT_EQ(combo.rows.size(), 2u);
        EXPECT_EQ(combo.rows[0].userId, "Good");
        EXPECT_EQ(combo.rows[1].userId, kKeyRingReadError);
    }
    // Every cut of a whole key block: never a crash, and a cut inside a packet is an error.
    const std::string block = ModernKeyBlock({RsaKeyBody(kCreated, 1024, 5), {"R <r@x>", "R2"}, 86400, true});
    // Runs from the empty ring up to the whole block. A cut that falls between two packets leaves
    // a shorter but well-formed ring, so success is allowed, and the error row is required just
    // when the reading fails.
    for (size_t cut = 0; cut <= block.size(); ++cut) {
        Rows list;
        bool ok = Read(block.substr(0, cut), list);
        if (!ok) {
            ASSERT_EQ(list.rows.size(), 1u) << cut;
            EXPECT_EQ(list.rows[0].userId, kKeyRingReadError);
        }
    }
    // Signatures whose areas claim more than they hold are read as far as they go.
    const std::string body = EdDsaKeyBody(kCreated, 22);
    // In a version 4 signature, bytes 4 and 5 are the length of the hashed area and byte 6 starts
    // its first subpacket. Putting 0x7F in byte 4 claims at least 0x7F00 = 32512 bytes, and 0xFF
    // in byte 6 announces a four-byte subpacket length that is really other data.
    std::string sig = SignatureBody(0x13, kCreated, KeyId8(body), 10);
    std::string longHashed = sig;
    longHashed[4] = '\x7F';
    std::string badSubpacket = sig;
    badSubpacket[6] = '\xFF';
    // The five-byte piece ends in the middle of the hashed area's length, and the last one holds
    // the version byte alone. In all four the packet around the signature has a correct length, so
    // the ring can still be walked and the key keeps its row.
    for (const std::string& s : {longHashed, badSubpacket, sig.substr(0, 5), std::string("\x04", 1)}) {
        Rows rows;
        EXPECT_TRUE(Read(OldPacket(6, body) + OldPacket(13, "S") + OldPacket(2, s), rows));
        ASSERT_EQ(rows.rows.size(), 1u);
    }
}

// Version 4 keys beside version 3 ones in one listing, and only the first user ID unless asked.
TEST(ModernKeyRing, MixedWithPgp26KeysAndPrimaryOnly) {
    const std::string modern = ModernKeyBlock({EdDsaKeyBody(kCreated, 30), {"M1", "M2"}});
    const std::string ring = PublicKeyRingEntry(0x11223344, "Old") + modern + PublicKeyRingEntry(0x55667788, "Old2");
    Rows first, all;
    ASSERT_TRUE(Read(ring, first, false));
    ASSERT_EQ(first.rows.size(), 3u);
    EXPECT_EQ(first.rows[0].keyId, "0x11223344");
    EXPECT_EQ(first.rows[1].userId, "M1");
    EXPECT_EQ(first.rows[2].keyId, "0x55667788");
    ASSERT_TRUE(Read(ring, all, true));
    ASSERT_EQ(all.rows.size(), 4u);
    EXPECT_EQ(all.rows[2].userId, "M2");
    // A full ID is "0x" and 40 digits, 42 characters, so substr(34) takes the last eight digits.
    // That is the short form PGP 2.6 keys have, and what ShownKeyId gives for today's.
    EXPECT_EQ(ShownKeyId(all.rows[2].keyId), "0x" + all.rows[2].keyId.substr(34));
    // A PGP 2.6 key in a new-format header is still a public key.
    std::string v3 = PublicKeyRingEntry(0x0BADCAFE, "New header");
    // 0xC6 is the new-format header for tag 6. The new format takes one byte for lengths below
    // 192, and 0x8D is 141, so dropping the high byte leaves a valid packet with an untouched
    // body.
    v3[0] = char(0xC6);
    v3.erase(1, 1);  // the length's high byte: 0x8D fits one byte
    Rows newHeader;
    ASSERT_TRUE(Read(v3, newHeader));
    ASSERT_EQ(newHeader.rows.size(), 1u);
    EXPECT_EQ(newHeader.rows[0].keyId, "0x0BADCAFE");
    EXPECT_EQ(int(newHeader.rows[0].kind), int(KeyKind::Public));
}

// Rows of today's keys wait for their fingerprints in groups, and a long ring's groups are
// fingerprinted on a thread of their own: every key still gets the rows it gives alone, in ring
// order, with PGP 2.6 keys among them, and damage after many keys still leaves the drop-down
// every row before it.
TEST(ModernKeyRing, ALongRingGivesEveryKeyItsOwnRows) {
    const uint32_t year = 365 * 86400;
    std::vector<std::string> entries, modernOnly;
    // The moduli differ so that the properties meet in many combinations across the 300 entries.
    // Eight of them (5, 42, 79 and so on) are PGP 2.6 keys and 292 are today's. Creation time and
    // seed both follow i, so that a row given to the wrong key shows in its fingerprint.
    for (uint32_t i = 0; i < 300; ++i) {
        if (i % 37 == 5) {
            entries.push_back(PublicKeyRingEntry(0x10000000 + i, "Old " + std::to_string(i)));
            continue;
        }
        ModernKeyData key;
        key.body = i % 4 == 3 ? RsaKeyBody(kCreated + i, 2048, i) : EdDsaKeyBody(kCreated + i, i);
        if (i % 29 != 7) key.userIds.push_back("Key " + std::to_string(i));  // else a key without rows
        // Independent of the line before, so key 36 has "Second 36" as its one user ID, while key
        // 7 has none. Seven of the keys end up without user IDs, and they must give no row and
        // must not shift the fingerprints of their neighbours.
        if (i % 3 == 0) key.userIds.push_back("Second " + std::to_string(i));
        key.keyExpiry = i % 5 == 0 ? year : 0;
        key.revoked = i % 11 == 0;
        key.secret = i % 13 == 0;
        entries.push_back(ModernKeyBlock(key));
        modernOnly.push_back(entries.back());
    }
    // Between two stretches with PGP 2.6 keys, some 8,500 of today's keys with rows: more than
    // two whole groups, and a part of one.
    const int kRepeats = 30;
    std::string ring;
    for (const std::string& e : entries) ring += e;
    for (int r = 0; r < kRepeats; ++r)
        for (const std::string& e : modernOnly) ring += e;
    for (const std::string& e : entries) ring += e;
    for (bool list : {true, false}) {
        SCOPED_TRACE(list ? "list" : "drop-down");
        // Builds the expected rows by reading each entry as a ring of its own, which is too short
        // to need the grouping under test. EXPECT is used because gtest's ASSERT cannot stand in a
        // function that returns a value.
        auto rowsAlone = [&](const std::vector<std::string>& keys) {
            std::vector<KeyRingEntry> rows;
            for (const std::string& e : keys) {
                Rows one;
                EXPECT_TRUE(Read(e, one, true, list));
                rows.insert(rows.end(), one.rows.begin(), one.rows.end());
            }
            return rows;
        };
        const std::vector<KeyRingEntry> mixed = rowsAlone(entries), modernRows = rowsAlone(modernOnly);
        std::vector<KeyRingEntry> alone = mixed;
        // The repeated stretch is read once and its rows copied, which spares thousands of
        // single-key readings.
        for (int r = 0; r < kRepeats; ++r) alone.insert(alone.end(), modernRows.begin(), modernRows.end());
        alone.insert(alone.end(), mixed.begin(), mixed.end());
        Rows all;
        ASSERT_TRUE(Read(ring, all, true, list));
        // Must stop the test on a mismatch, because the loop below indexes both vectors by the
        // same number. The checks in the loop are ASSERT too, so one shifted row does not bring
        // thousands of failures.
        ASSERT_EQ(all.rows.size(), alone.size());
        for (size_t i = 0; i < alone.size(); ++i) {
            SCOPED_TRACE("row " + std::to_string(i) + ", " + alone[i].userId);
            ASSERT_EQ(all.rows[i].userId, alone[i].userId);
            ASSERT_EQ(all.rows[i].keyId, alone[i].keyId);
            ASSERT_EQ(all.rows[i].size, alone[i].size);
            ASSERT_EQ(all.rows[i].trust, alone[i].trust);
            ASSERT_EQ(int(all.rows[i].kind), int(alone[i].kind));
        }
        // A cut packet at the end: the list shows the error alone, the drop-down every row first.
        Rows damaged;
        // Three bytes cannot hold a header, a length and the three-byte body, so the last packet
        // claims more than the ring has. The damage comes after all the good keys, when rows may
        // still be waiting for their fingerprints, and these must be handed over before the error
        // row.
        EXPECT_FALSE(Read(ring + OldPacket(13, "cut").substr(0, 3), damaged, true, list));
        ASSERT_EQ(damaged.rows.size(), list ? 1u : alone.size() + 1);
        EXPECT_EQ(damaged.rows.back().userId, kKeyRingReadError);
        if (!list) EXPECT_EQ(damaged.rows[alone.size() - 1].keyId, alone.back().keyId);
    }
}

// ---- rings made by gpg 2.2 itself ----

TEST(ModernKeyRingGpg, KeysExportedByGpgListWithItsFingerprints) {
    GpgHome home;
    if (!home.ok) GTEST_SKIP() << "/usr/bin/gpg not found";
    ASSERT_TRUE(home.Gpg("--quick-gen-key 'Eddie <ed@example.org>' ed25519 sign 0"));
    std::vector<std::string> fp = home.Fingerprints();
    ASSERT_EQ(fp.size(), 1u);
    // Fingerprints are held with a leading "0x", as the reader shows them; substr(2) takes it off
    // for gpg's command line.
    ASSERT_TRUE(home.Gpg("--quick-add-key " + fp[0].substr(2) + " cv25519 encr 0"));
    ASSERT_TRUE(home.Gpg("--quick-add-uid " + fp[0].substr(2) + " 'Eddie at work <ed@work.example.org>'"));
    ASSERT_TRUE(home.Gpg("--quick-gen-key 'Rita <rita@example.org>' rsa2048 default 0"));
    // A photo ID (user attribute packet) after the user ID: kept in the ring, no row of its own.
    std::ofstream(home.dir + "/photo.jpg", std::ios::binary) << std::string("\xFF\xD8\xFF\xE0\0\x10JFIF\0\xFF\xD9", 14);
    // The answers gpg would ask for at its prompt, fed through standard input. The stream is a
    // temporary, so the file is closed and complete at the end of this statement, before gpg opens
    // it.
    std::ofstream(home.dir + "/photo.cmd") << "addphoto\n" << home.dir << "/photo.jpg\nsave\n";
    ASSERT_TRUE(
        home.Gpg("--command-fd 0 --edit-key " + home.Fingerprints()[1].substr(2) + " < '" + home.dir + "/photo.cmd'"));
    // Made under a faked clock at the start of 2020 with one year to live, so it has run out by
    // the time the test runs. The reader below is given no clock of its own.
    ASSERT_TRUE(home.Gpg("--faked-system-time 20200101T000000 --quick-gen-key 'Old <old@example.org>' ed25519 sign 1y"));
    ASSERT_TRUE(home.Gpg("--quick-gen-key 'Gone <gone@example.org>' nistp256 sign 0"));
    fp = home.Fingerprints();
    ASSERT_EQ(fp.size(), 4u);
    // The stored revocation certificate of the last key, imported: gpg's own revocation.
    std::string rev = Slurp(home.dir + "/openpgp-revocs.d/" + fp[3].substr(2) + ".rev");
    // gpg puts a colon before the armor line of a stored revocation certificate so that it cannot
    // be imported by mistake. It has to be taken out before the import below.
    size_t colon = rev.find(":-----BEGIN");
    ASSERT_NE(colon, std::string::npos);
    rev.erase(colon, 1);
    std::ofstream(home.dir + "/gone.rev", std::ios::binary) << rev;
    ASSERT_TRUE(home.Gpg("--import '" + home.dir + "/gone.rev'"));
    ASSERT_TRUE(home.Gpg("--export --output '" + home.dir + "/pub.gpg'"));
    // Makes sure the photo ID really is in the exported ring. Without it the row count below would
    // pass without testing that such a packet is passed over.
    ASSERT_NE(home.Output("--list-packets '" + home.dir + "/pub.gpg'").find(":attribute packet:"), std::string::npos)
        << "gpg made no photo ID";
    ASSERT_TRUE(home.Gpg("--export-secret-keys --output '" + home.dir + "/sec.gpg'"));

    Rows pub;
    CKeyRingReader reader;
    reader.allUserIds = true;
    std::string pubBytes = Slurp(home.dir + "/pub.gpg");
    MemoryKeyRingSource pubSource(pubBytes.data(), pubBytes.size());
    ASSERT_TRUE(reader.ReadIntoList(pub, &pubSource, false));
    // Eddie's two user IDs share one fingerprint. The subkeys and Rita's photo ID have no entry
    // here, so a row made for one of them fails the size check.
    struct Want {
        std::string userId, keyId, size;
        KeyKind kind;
    } want[] = {
        {"Eddie <ed@example.org>", fp[0], "255", KeyKind::ModernPublic},
        {"Eddie at work <ed@work.example.org>", fp[0], "255", KeyKind::ModernPublic},
        {"Rita <rita@example.org>", fp[1], "2048", KeyKind::ModernPublic},
        {"Old <old@example.org>", fp[2], "255", KeyKind::Expired},
        {"Gone <gone@example.org>", fp[3], "256", KeyKind::Revoked},
    };
    ASSERT_EQ(pub.rows.size(), std::size(want));
    for (size_t i = 0; i < std::size(want); ++i) {
        SCOPED_TRACE(want[i].userId);
        EXPECT_EQ(pub.rows[i].userId, want[i].userId);
        EXPECT_EQ(pub.rows[i].keyId, want[i].keyId);
        EXPECT_EQ(pub.rows[i].size, want[i].size);
        EXPECT_EQ(int(pub.rows[i].kind), int(want[i].kind));
    }

    Rows sec;
    std::string secBytes = Slurp(home.dir + "/sec.gpg");
    MemoryKeyRingSource secSource(secBytes.data(), secBytes.size());
    // The same reader takes a second ring, with allUserIds still set, so nothing left from the
    // public ring may reach these rows. The expired and the revoked key are expected as plain
    // ModernSecret.
    ASSERT_TRUE(reader.ReadIntoList(sec, &secSource, false));
    ASSERT_EQ(sec.rows.size(), std::size(want));
    for (size_t i = 0; i < std::size(want); ++i) {
        EXPECT_EQ(sec.rows[i].keyId, want[i].keyId);
        EXPECT_EQ(sec.rows[i].trust, "n/a");
        EXPECT_EQ(int(sec.rows[i].kind), int(KeyKind::ModernSecret)) << i;  // as with PGP 2.6 secret keys
    }
}

// ---- the ring pair on disk ----

TEST(ModernKeyRing, TheSecondRingFollowsThePgp26One) {
    const std::string dir = testing::TempDir() + "/modern_pair";
    mkdir(dir.c_str(), 0700);
    const std::string pgp26 = dir + "/pubring.pgp";
    const std::string modern = ModernRingPath(pgp26);
    // Clears what an earlier, broken-off run may have left. The first reading then finds no second
    // ring, and has to succeed with PGP 2.6's row alone.
    std::remove(modern.c_str());
    std::ofstream(pgp26, std::ios::binary) << PublicKeyRingEntry(0x0A0B0C0D, "Old <o@x>");
    Rows alone;
    ASSERT_TRUE(ReadKeyRingIntoList(alone, pgp26, false, false));
    ASSERT_EQ(alone.rows.size(), 1u);

    const std::string body = EdDsaKeyBody(kCreated, 40);
    std::ofstream(modern, std::ios::binary) << ModernKeyBlock({body, {"New <n@x>"}});
    for (bool list : {true, false}) {
        Rows both;
        ASSERT_TRUE(list ? ReadKeyRingIntoList(both, pgp26, false, false) : ReadKeyRingIntoCombo(both, pgp26, false, false));
        ASSERT_EQ(both.rows.size(), 2u);
        EXPECT_EQ(both.rows[0].keyId, "0x0A0B0C0D");
        EXPECT_EQ(both.rows[1].userId, "New <n@x>");
        EXPECT_EQ(both.rows[1].keyId, FingerprintId(body));
    }
    // A damaged second ring keeps PGP 2.6's rows and says so after them.
    std::ofstream(modern, std::ios::binary) << ModernKeyBlock({body, {"New <n@x>"}}).substr(0, 20);
    // The 20 bytes just written end inside the key packet, so the second ring gives an error and
    // no row. In a single damaged ring the list would show the error alone; here the intact first
    // ring's row has to stay in front of it.
    Rows damaged;
    EXPECT_FALSE(ReadKeyRingIntoList(damaged, pgp26, false, false));
    ASSERT_EQ(damaged.rows.size(), 2u);
    EXPECT_EQ(damaged.rows[0].keyId, "0x0A0B0C0D");
    EXPECT_EQ(damaged.rows[1].userId, kKeyRingReadError);
    std::remove(modern.c_str());
    std::remove(pgp26.c_str());
}

}  // namespace
