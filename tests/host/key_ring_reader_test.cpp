/*
 * Checks the key ring reader against rings built in memory, damaged rings and real PGP rings on
 * disk. A Ring assembles packets into a byte string, ReadList or ReadCombo feeds it through a
 * memory source into a RecordingSink, and ExpectRows compares what arrived with hand-written rows.
 * The two paths differ on damage: the list path leaves the error row alone, while the combo path
 * keeps the rows read before it. The fixture tests skip themselves when the public ring is absent.
 * The last test holds a file source against the same bytes in memory, so it leans on the memory
 * path that the earlier tests check.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <memory>
#include <algorithm>
#include <cstdio>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "keys/key_ring_reader.h"

namespace {

// Sink that keeps what a list view would show, and how often it was cleared.
class RecordingSink : public KeyRingSink {
public:
    // Rows stay in the order they arrive, so comparing by index also checks the order in which the
    // reader hands them over.
    std::vector<KeyRingEntry> rows;
    // Counted apart from rows, because clearing a sink that is already empty leaves no trace
    // there.
    int clears = 0;
    void Clear() override {
        rows.clear();
        ++clears;
    }
    void Add(const KeyRingEntry& entry) override { rows.push_back(entry); }
};

// Builds rings packet by packet, in the old packet format PGP 2.x writes.
class Ring {
public:
    // Packets lie here in call order. Each builder method appends and returns the ring itself, so
    // a test can chain calls and copy the bytes out in the same expression, before the temporary
    // ring goes away.
    std::string bytes;

    // Version 3 RSA key packet; the modulus ends in keyId, e = 17.
    Ring& Key(uint32_t keyId, unsigned bits = 1024, unsigned char tag = 0x99) {
        // Eight fixed bytes: version 3, four for the creation time, two for the validity period,
        // and 1 for RSA. The bit count therefore starts at body offset 8, which is packet offset
        // 11 when the length field has two bytes.
        std::string body = {3, 0x5A, 0x00, 0x00, 0x01, 0, 0, 1};
        body += char(bits >> 8);
        body += char(bits & 0xFF);
        // Rounds up to whole bytes, so 1023 bits take 128 bytes just as 1024 do.
        size_t n = (bits + 7) / 8;
        std::string modulus(n, '\x55');
        modulus[0] = '\xC1';
        // Writes keyId high byte first over the last four bytes: for 0xDEADBEEF, DE goes to n - 4
        // and EF to n - 1. A modulus of fewer than four bytes gets no key ID, since the unsigned n
        // - 4 would wrap around.
        for (int i = 0; i < 4 && n >= 4; ++i) modulus[n - 4 + i] = char(keyId >> (24 - 8 * i));
        body += modulus;
        // The exponent as a bit count of 5 followed by the value 17. The braces keep the leading
        // zero byte, at which a plain string literal would end.
        body += std::string{0, 5, 0x11};
        return Packet(tag, body);
    }
    // The single body byte carries two things: the trust value in its low three bits and, for a
    // key, the disabled flag 0x20. So 0x26 reads as Always and disabled.
    Ring& Trust(unsigned char t) { return Packet(0xB0, std::string(1, char(t))); }
    // Tag 0xB4 has a one-byte length, so text may have at most 255 bytes. A longer user ID has to
    // go through Packet with tag 0xB5.
    Ring& UserId(const std::string& text) { return Packet(0xB4, text); }
    // Signature of the given class; total body length len.
    Ring& Sig(unsigned char sigClass, size_t len = 85, unsigned char tag = 0x89) {
        // The class belongs in the third body byte, after the version and the length of the hashed
        // part. The guards allow bodies too short to hold all three, and the remaining bytes stay
        // zero.
        std::string body(len, '\0');
        if (len > 0) body[0] = 3;
        if (len > 1) body[1] = 5;
        if (len > 2) body[2] = char(sigClass);
        return Packet(tag, body);
    }
    // A packet with the length field its tag's length form asks for.
    Ring& Packet(unsigned char tag, const std::string& body) {
        bytes += char(tag);
        uint32_t len = uint32_t(body.size());
        // The low two bits of the tag select one, two or four length bytes, high byte first, and
        // the value 3 writes none. A 77-byte body under tag 0x99 gets 00 4D. The body must fit the
        // field: form 0 keeps just the low byte of the length, so 255 is its limit.
        switch (tag & 3) {
        case 0: bytes += char(len); break;
        case 1: bytes += char(len >> 8); bytes += char(len); break;
        case 2:
            for (int s = 24; s >= 0; s -= 8) bytes += char(len >> s);
            break;
        default: break;
        }
        bytes += body;
        return *this;
    }
    // Appends bytes with no tag or length of its own, for end marks and the junk that follows
    // them.
    Ring& Raw(const std::string& raw) {
        bytes += raw;
        return *this;
    }
};

// The texts come first and the kind last, so that a case can give a whole row in one pair of
// braces. ExpectRows compares field by field, so a new field needs a check there as well.
struct Row {
    std::string userId, keyId, trust, size;
    KeyKind kind;
};

bool ReadList(const std::string& bytes, RecordingSink& sink, bool namesOnly = false, bool all = false) {
    // An exact-size heap copy, so any read past the end is seen by the address sanitizer.
    std::vector<unsigned char> data(bytes.begin(), bytes.end());
    // The source gets a pointer and a size, so data is declared before it and outlives it.
    MemoryKeyRingSource source(data.data(), data.size());
    CKeyRingReader reader;
    // The choice of user IDs is set on the reader before the call, while namesOnly travels with
    // the call itself.
    reader.allUserIds = all;
    return reader.ReadIntoList(sink, &source, namesOnly);
}

// Twin of ReadList with the same setup, so that a difference between the two results comes from
// the path taken and not from the way it was called.
bool ReadCombo(const std::string& bytes, RecordingSink& sink, bool namesOnly = false, bool all = false) {
    std::vector<unsigned char> data(bytes.begin(), bytes.end());
    MemoryKeyRingSource source(data.data(), data.size());
    CKeyRingReader reader;
    reader.allUserIds = all;
    return reader.ReadIntoCombo(sink, &source, namesOnly);
}

void ExpectRows(const std::vector<KeyRingEntry>& got, const std::vector<Row>& want) {
    // A failed ASSERT leaves this helper but not the test that called it. It has to come before
    // the loop, which indexes got by the size of want.
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        SCOPED_TRACE("row " + std::to_string(i));
        EXPECT_EQ(got[i].userId, want[i].userId);
        EXPECT_EQ(got[i].keyId, want[i].keyId);
        EXPECT_EQ(got[i].trust, want[i].trust);
        EXPECT_EQ(got[i].size, want[i].size);
        // Cast to int so that a mismatch is printed as two plain numbers.
        EXPECT_EQ(int(got[i].kind), int(want[i].kind));
    }
}

// What a failed list read leaves in the sink. Key ID, trust and size are empty, and the kind is
// Revoked although no key stands behind the row.
const Row kErrorRow{"Error reading keyring.", "", "", "", KeyKind::Revoked};

// For each case, ok is the value the read must return and rows is the complete content of the sink
// afterwards, not just the rows of interest.
struct ListCase {
    const char* name;
    std::string ring;
    bool namesOnly;
    bool allUserIds;
    bool ok;
    std::vector<Row> rows;
};

// Takes int so that values above 0x7F can stand in the braces without a narrowing error where char
// is signed. Appending one byte at a time also keeps zero bytes.
std::string Bytes(std::initializer_list<int> list) {
    std::string s;
    for (int b : list) s += char(b);
    return s;
}

// The cases pin down what makes a row: it is a user ID that does, so a key packet with none after
// it lists nothing. What the row says about the key comes from the packets between the key and its
// first user ID, which is why a revocation signature placed after the user ID changes nothing.
std::vector<ListCase> ListCases() {
    // The trust packet right after the key is the key's own. Those after the user IDs carry 3 and
    // must not leak into the result: if one did, the trust column would read Unknown instead of
    // Always.
    const std::string carol3 = Ring().Key(0x11223344, 768).Trust(0x06)
                                   .UserId("Carol <c@x>").Trust(3).Sig(0x10)
                                   .UserId("<c@home>").Trust(3).Sig(0x10)
                                   .UserId("Carol Work <c@w>").Trust(3).bytes;
    const Row c1{"Carol <c@x>", "0x11223344", "Always", "768", KeyKind::Public};
    const Row c2{"<c@home>", "0x11223344", "Always", "768", KeyKind::Public};
    const Row c3{"Carol Work <c@w>", "0x11223344", "Always", "768", KeyKind::Public};
    // 0x87 & 7 is 7, which reads Ultimate, and the 0x20 bit is clear, so the key is not disabled.
    // The damaged cases put this good ring first, so that a row has already been read when the
    // damage is met.
    const std::string one = Ring().Key(0xDEADBEEF).Trust(0x87).UserId("A B <a@b>").bytes;
    const Row oneRow{"A B <a@b>", "0xDEADBEEF", "Ultimate", "1024", KeyKind::Public};

    // Names are cut at a < only from index 2 on, along with blanks before it: AB<b@c> becomes AB,
    // while A<b@c> stays whole. A signature body of 291 bytes marks the key revoked despite its
    // class 0x10, one of 290 does not. The nine-byte key body ends inside the bit count, whose
    // second byte would be the tenth. In the last case, replace(11, 2) overwrites the bit count
    // with 0x1000, claiming 4096 bits or 512 bytes in a body of 77.
    return {
        {"empty file", "", false, false, true, {}},
        {"end mark only", "\x1A", false, false, true, {}},
        {"end mark ends the file, bytes after it ignored", one + Bytes({0x1A, 0xC6, 0x98, 0xFF, 0xFF}),
         false, false, true, {oneRow}},
        {"end mark right after a key packet", Ring().Key(1).Raw(Bytes({0x1A, 0xFF, 0xFF, 0xFF})).bytes,
         false, false, true, {}},
        {"primary user ID only", carol3, false, false, true, {c1}},
        {"every user ID", carol3, false, true, true, {c1, c2, c3}},
        {"no trust packet: undefined, not disabled", Ring().Key(0x0A0B0C0D, 512).UserId("x").bytes,
         false, false, true, {{"x", "0x0A0B0C0D", "Undefined", "512", KeyKind::Public}}},
        {"trust 0x87", Ring().Key(1).Trust(0x87).UserId("u").bytes, false, false, true,
         {{"u", "0x00000001", "Ultimate", "1024", KeyKind::Public}}},
        {"trust 0x26 is disabled", Ring().Key(2).Trust(0x26).UserId("u").bytes, false, false, true,
         {{"u", "0x00000002", "Always", "1024", KeyKind::Disabled}}},
        {"trust 0x03", Ring().Key(3).Trust(0x03).UserId("u").bytes, false, false, true,
         {{"u", "0x00000003", "Unknown", "1024", KeyKind::Public}}},
        {"trust 0x04", Ring().Key(4).Trust(0x04).UserId("u").bytes, false, false, true,
         {{"u", "0x00000004", "Undefined", "1024", KeyKind::Public}}},
        {"revoked beats disabled", Ring().Key(5).Trust(0x25).Sig(0x20).UserId("r").Trust(0).Sig(0x10).bytes,
         false, false, true, {{"r", "0x00000005", "Usually", "1024", KeyKind::Revoked}}},
        {"revocation without a trust packet", Ring().Key(6).Sig(0x20).UserId("r").bytes, false, false, true,
         {{"r", "0x00000006", "Undefined", "1024", KeyKind::Revoked}}},
        {"other signature class is no revocation", Ring().Key(7).Trust(1).Sig(0x10).UserId("s").bytes,
         false, false, true, {{"s", "0x00000007", "Unknown", "1024", KeyKind::Public}}},
        {"signature longer than 290 counts as revocation", Ring().Key(8).Trust(1).Sig(0x10, 291).UserId("s").bytes,
         false, false, true, {{"s", "0x00000008", "Unknown", "1024", KeyKind::Revoked}}},
        {"signature of 290 is looked into", Ring().Key(8).Trust(1).Sig(0x10, 290).UserId("s").bytes,
         false, false, true, {{"s", "0x00000008", "Unknown", "1024", KeyKind::Public}}},
        {"revocation after a user ID does not count", Ring().Key(9).Trust(1).UserId("s").Sig(0x20).bytes,
         false, false, true, {{"s", "0x00000009", "Unknown", "1024", KeyKind::Public}}},
        {"secret keys", Ring().Key(0xAA, 1024, 0x95).UserId("A <a>").Key(0xBB, 512, 0x95).UserId("B <b>").bytes,
         false, false, true,
         {{"A <a>", "0x000000AA", "n/a", "1024", KeyKind::Secret}, {"B <b>", "0x000000BB", "n/a", "512", KeyKind::Secret}}},
        {"secret key is never shown revoked", Ring().Key(0xCC, 512, 0x95).Sig(0x20).UserId("S").bytes,
         false, false, true, {{"S", "0x000000CC", "n/a", "512", KeyKind::Secret}}},
        {"names only", Ring().Key(1).UserId("Alice Admin \t<alice@example.org>").bytes, true, false, true,
         {{"Alice Admin", "0x00000001", "Undefined", "1024", KeyKind::Public}}},
        {"names only keeps < at 0 and 1",
         Ring().Key(1).UserId("<eve@example.org>").Key(2).UserId("A<b@c>").Key(3).UserId("AB<b@c>").bytes,
         true, false, true,
         {{"<eve@example.org>", "0x00000001", "Undefined", "1024", KeyKind::Public},
          {"A<b@c>", "0x00000002", "Undefined", "1024", KeyKind::Public},
          {"AB", "0x00000003", "Undefined", "1024", KeyKind::Public}}},
        {"user ID cut at NUL", Ring().Key(1).UserId(std::string("Bob\0<junk>", 10)).bytes, false, false, true,
         {{"Bob", "0x00000001", "Undefined", "1024", KeyKind::Public}}},
        {"255-byte user ID", Ring().Key(1).UserId(std::string(255, 'u')).bytes, false, false, true,
         {{std::string(255, 'u'), "0x00000001", "Undefined", "1024", KeyKind::Public}}},
        {"comment and long-form signatures are skipped",
         Ring().Key(1).Trust(5).Packet(0xB8, "comment").Packet(0x8A, std::string(3, '\0'))
             .Packet(0x88, "x").Packet(0xBA, "y").UserId("u").bytes,
         false, false, true, {{"u", "0x00000001", "Usually", "1024", KeyKind::Public}}},
        {"key ID from the end of a 1024-bit modulus", Ring().Key(0x40B7B329, 1024).UserId("k").bytes,
         false, false, true, {{"k", "0x40B7B329", "Undefined", "1024", KeyKind::Public}}},
        // Key servers write the shortest length fields; such a ring reads as PGP's own.
        {"key and signature with 1-byte lengths",
         Ring().Key(0xABCD, 512, 0x98).Trust(1).UserId("k").Trust(3).Sig(0x10, 85, 0x88).Key(0xEF, 512, 0x9A)
             .UserId("m").bytes,
         false, false, true,
         {{"k", "0x0000ABCD", "Unknown", "512", KeyKind::Public}, {"m", "0x000000EF", "Undefined", "512", KeyKind::Public}}},
        {"key server revocation with a 1-byte length", Ring().Key(6, 512, 0x98).Sig(0x20, 85, 0x88).UserId("r").bytes,
         false, false, true, {{"r", "0x00000006", "Undefined", "512", KeyKind::Revoked}}},
        {"secret key with 1-byte length", Ring().Key(0xAA, 512, 0x94).UserId("A <a>").bytes, false, false, true,
         {{"A <a>", "0x000000AA", "n/a", "512", KeyKind::Secret}}},
        {"user ID with 2-byte length, longer than 255", Ring().Key(1).Packet(0xB5, std::string(300, 'u')).bytes,
         false, false, true, {{std::string(255, 'u'), "0x00000001", "Undefined", "1024", KeyKind::Public}}},
        {"key ID with an odd bit count", Ring().Key(0x01020304, 1023).UserId("k").bytes, false, false, true,
         {{"k", "0x01020304", "Undefined", "1023", KeyKind::Public}}},

        // Damaged rings: only the error row, also after good rows.
        {"new-format tag 0xC6", one + Bytes({0xC6, 0x01, 0x00}), false, false, false, {kErrorRow}},
        {"trust with 2-byte length", one + Ring().Packet(0xB1, "x").bytes, false, false, false, {kErrorRow}},
        {"unknown packet type", one + Ring().Packet(0xA8, "x").bytes, false, false, false, {kErrorRow}},
        {"indeterminate length", one + Bytes({0x8B, 0x03, 0x05, 0x20}), false, false, false, {kErrorRow}},
        {"length field cut short", one + Bytes({0x89, 0x00}), false, false, false, {kErrorRow}},
        {"tag without length", one + Bytes({0xB4}), false, false, false, {kErrorRow}},
        {"signature body past the end", one + Bytes({0x89, 0x00, 0x55, 0x03, 0x05}), false, false, false, {kErrorRow}},
        {"huge 4-byte length", one + Bytes({0x8A, 0xFF, 0xFF, 0xFF, 0xFF, 0x03}), false, false, false, {kErrorRow}},
        {"user ID body past the end", one + Bytes({0xB4, 0x20, 'a', 'b'}), false, false, false, {kErrorRow}},
        {"trust body past the end", one + Bytes({0xB0, 0x01}), false, false, false, {kErrorRow}},
        {"truncated key packet", one + Ring().Key(2).bytes.substr(0, 50), false, false, false, {kErrorRow}},
        {"key packet shorter than its header", one + Ring().Packet(0x99, std::string(9, '\x03')).bytes,
         false, false, false, {kErrorRow}},
        {"bit count larger than the packet", one + Ring().Key(2, 512).bytes.replace(11, 2, Bytes({0x10, 0x00})),
         false, false, false, {kErrorRow}},
    };
}

TEST(KeyRingReader, ListPathCases) {
    for (const ListCase& c : ListCases()) {
        SCOPED_TRACE(c.name);
        // A new sink for each case, so that rows and clears start from nothing.
        RecordingSink sink;
        EXPECT_EQ(ReadList(c.ring, sink, c.namesOnly, c.allUserIds), c.ok);
        // Asks for at least one clear and not exactly one, which leaves the list path free to
        // clear again and drop good rows before it adds the error row.
        EXPECT_GE(sink.clears, 1);
        ExpectRows(sink.rows, c.rows);
    }
}

TEST(KeyRingReader, ComboPathIgnoresTrustAndKeepsRowsBeforeAnError) {
    // Disabled and revoked keys are plain entries here; a damaged tail adds the error entry
    // after the rows already read.
    std::string ring = Ring().Key(0x10).Trust(0x20).UserId("Frank <f@x>").Trust(0)
                           .Key(0x20).Trust(1).Sig(0x20).UserId("Grace <g@x>")
                           .Key(0x30).UserId("A").UserId("B").bytes;
    RecordingSink sink;
    // With names only, the address part is cut off. With primary user IDs only, key 0x30 gives A
    // but not B, hence three rows.
    EXPECT_TRUE(ReadCombo(ring, sink, true, false));
    ASSERT_EQ(sink.rows.size(), 3u);
    EXPECT_EQ(sink.rows[0].userId, "Frank");
    EXPECT_EQ(sink.rows[0].keyId, "0x00000010");
    EXPECT_EQ(sink.rows[1].userId, "Grace");
    EXPECT_EQ(sink.rows[1].keyId, "0x00000020");
    EXPECT_EQ(sink.rows[2].userId, "A");

    RecordingSink all;
    // Now B counts as well, which makes four.
    EXPECT_TRUE(ReadCombo(ring, all, false, true));
    EXPECT_EQ(all.rows.size(), 4u);

    RecordingSink damaged;
    // The lone 0x98 is a tag that calls for one length byte, and none follows. The single clear
    // shows that the three rows were not wiped when the error was met, so the error entry comes
    // fourth.
    EXPECT_FALSE(ReadCombo(ring + "\x98", damaged));
    EXPECT_EQ(damaged.clears, 1);
    ASSERT_EQ(damaged.rows.size(), 4u);
    EXPECT_EQ(damaged.rows[3].userId, "Error reading keyring.");
    EXPECT_EQ(damaged.rows[3].keyId, "");

    // A key directly followed by the end mark and junk ends there on both paths.
    RecordingSink mark;
    EXPECT_TRUE(ReadCombo(Ring().Key(1).UserId("u").bytes + "\x1A\xFF\xFF", mark));
    EXPECT_EQ(mark.rows.size(), 1u);
}

TEST(KeyRingReader, MissingFileGivesTheOpenErrorRowOnBothPaths) {
    const std::string missing = "/nonexistent/dir/pubring.pgp";
    RecordingSink list;
    // A row left from an earlier fill. It must be gone afterwards, so the sink has to be cleared
    // even if the file cannot be opened. That failure has its own message, distinct from the one
    // for a damaged ring.
    list.rows.push_back({"stale", "0x1", "", "", KeyKind::Public});
    EXPECT_FALSE(ReadKeyRingIntoList(list, missing, false, false));
    ExpectRows(list.rows, {{"Couldn't open keyring.", "", "", "", KeyKind::Revoked}});

    RecordingSink combo;
    combo.rows.push_back({"stale", "0x1", "", "", KeyKind::Public});
    EXPECT_FALSE(ReadKeyRingIntoCombo(combo, missing, false, false));
    ASSERT_EQ(combo.rows.size(), 1u);
    EXPECT_EQ(combo.rows[0].userId, "Couldn't open keyring.");
    EXPECT_EQ(combo.rows[0].keyId, "");
}

// The low three bits alone choose the word: 0xE2 & 7 is 2, Never, and 0x45 & 7 is 5, Usually. The
// values 0 and 4 share Undefined, and 1 and 3 share Unknown.
TEST(KeyRingReader, TrustWords) {
    const std::pair<unsigned, const char*> cases[] = {
        {0, "Undefined"}, {1, "Unknown"}, {2, "Never"},  {3, "Unknown"},  {4, "Undefined"},
        {5, "Usually"},   {6, "Always"},  {7, "Ultimate"}, {0x87, "Ultimate"}, {0xE2, "Never"},
        {0x26, "Always"}, {0x45, "Usually"},
    };
    for (const auto& c : cases) EXPECT_STREQ(TrustWord(c.first), c.second) << c.first;
}

// ---- Real rings made by PGP 2.6.3i ----

std::string FixturePath(const char* name) {
    // The macro is wrapped in a std::string first, because + cannot join two raw character arrays.
    return std::string(CORVANE_FIXTURES) + "/pgp263/rings/" + name;
}

bool HaveFixtures() {
    // Probes the public ring alone. The secret ring and the dumps are expected to lie beside it,
    // so with this file present a lack of the others shows up as a failure and not as a skip.
    std::ifstream f(FixturePath("pubring.pgp"), std::ios::binary);
    return f.good();
}

std::string Slurp(const std::string& path) {
    // Binary mode keeps the bytes as stored, which matters because offsets into the ring are
    // compared with those in the dump. A file that cannot be opened gives an empty string.
    std::ifstream f(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

TEST(KeyRingReaderFixtures, PublicRingAsTheDumpSays) {
    if (!HaveFixtures()) GTEST_SKIP() << "PGP 2.6.3 fixtures not found at " << CORVANE_FIXTURES;
    // Listed in ring order, the order the sink must receive. Eve's user ID is an address and
    // nothing else, so it keeps its < even in the names-only read below.
    const std::vector<Row> primary = {
        {"Heidi Large <heidi@example.org>", "0x25E49B99", "Unknown", "2048", KeyKind::Public},
        {"Grace Revoked <grace@example.org>", "0xA1960445", "Never", "512", KeyKind::Revoked},
        {"Frank Unknown <frank@example.org>", "0x341669D1", "Undefined", "768", KeyKind::Disabled},
        {"<eve@example.org>", "0x3F6A9CDD", "Never", "512", KeyKind::Public},
        {"Dave Usually <dave@example.org>", "0x61538389", "Usually", "1024", KeyKind::Public},
        {"Carol Always <carol@example.org>", "0xF78CC57D", "Always", "768", KeyKind::Public},
        {"Alice Admin <alice@example.org>", "0x40B7B329", "Ultimate", "1024", KeyKind::Public},
        {"Bob Second <bob@example.org>", "0x3C875345", "Ultimate", "512", KeyKind::Public},
    };
    RecordingSink sink;
    EXPECT_TRUE(ReadKeyRingIntoList(sink, FixturePath("pubring.pgp"), false, false));
    ExpectRows(sink.rows, primary);

    std::vector<Row> every = primary;
    // Carol is at index 5, so her two further user IDs go in before index 6, where Alice stands.
    // They repeat the key ID, trust and size of her key, and eight rows become ten.
    every.insert(every.begin() + 6,
                 {{"<carol@home.example.org>", "0xF78CC57D", "Always", "768", KeyKind::Public},
                  {"Carol Work <carol@work.example.org>", "0xF78CC57D", "Always", "768", KeyKind::Public}});
    RecordingSink all;
    EXPECT_TRUE(ReadKeyRingIntoList(all, FixturePath("pubring.pgp"), false, true));
    ExpectRows(all.rows, every);

    RecordingSink names;
    EXPECT_TRUE(ReadKeyRingIntoCombo(names, FixturePath("pubring.pgp"), true, true));
    ASSERT_EQ(names.rows.size(), 10u);
    const char* expected[] = {"Heidi Large", "Grace Revoked", "Frank Unknown", "<eve@example.org>",
                              "Dave Usually", "Carol Always", "<carol@home.example.org>",
                              "Carol Work", "Alice Admin", "Bob Second"};
    for (size_t i = 0; i < 10; ++i) {
        EXPECT_EQ(names.rows[i].userId, expected[i]);
        // Cutting the names must not disturb the key IDs, so the full rows serve as reference
        // under the same index.
        EXPECT_EQ(names.rows[i].keyId, every[i].keyId);
    }
}

TEST(KeyRingReaderFixtures, SecretRing) {
    if (!HaveFixtures()) GTEST_SKIP() << "PGP 2.6.3 fixtures not found at " << CORVANE_FIXTURES;
    RecordingSink sink;
    // Asks for every user ID, yet each key still gives one row. The key IDs are those of Alice and
    // Bob in the public ring, while the trust column reads n/a.
    EXPECT_TRUE(ReadKeyRingIntoList(sink, FixturePath("secring.pgp"), false, true));
    ExpectRows(sink.rows, {{"Alice Admin <alice@example.org>", "0x40B7B329", "n/a", "1024", KeyKind::Secret},
                           {"Bob Second <bob@example.org>", "0x3C875345", "n/a", "512", KeyKind::Secret}});
}

// Every prefix of the real rings: reading succeeds exactly when the cut falls between
// packets (offsets taken from the dump), and otherwise ends in the error row alone.
TEST(KeyRingReaderFixtures, EveryTruncationOfTheRealRings) {
    if (!HaveFixtures()) GTEST_SKIP() << "PGP 2.6.3 fixtures not found at " << CORVANE_FIXTURES;
    for (const char* name : {"pubring", "secring"}) {
        SCOPED_TRACE(name);
        std::string ring = Slurp(FixturePath((std::string(name) + ".pgp").c_str()));
        // The end of the ring is a valid cut too, but no packet starts there, so it is put in by
        // hand.
        std::set<size_t> boundaries = {ring.size()};
        std::istringstream dump(Slurp(FixturePath((std::string(name) + ".dump.txt").c_str())));
        std::string line;
        while (std::getline(dump, line)) {
            // Takes the packet offset from lines with six hex digits followed by " tag ": one
            // starting with 00008F adds 143. The size is checked first because compare throws when
            // its start lies past the end of the line.
            if (line.size() > 11 && line.compare(6, 5, " tag ") == 0) boundaries.insert(std::stoul(line.substr(0, 6), nullptr, 16));
        }
        // Guards against missing or unparsed files. With ring and dump both empty, the set would
        // be {0}, and the loop would pass after a single cut without testing anything.
        ASSERT_GE(boundaries.size(), 5u);
        for (size_t cut = 0; cut <= ring.size(); ++cut) {
            SCOPED_TRACE(cut);
            bool atBoundary = boundaries.count(cut) != 0;
            // Both settings must agree on failure: a cut inside a second user ID has to be
            // reported even when that user ID would not be listed.
            for (bool all : {false, true}) {
                RecordingSink list;
                ASSERT_EQ(ReadList(ring.substr(0, cut), list, false, all), atBoundary);
                if (!atBoundary) ExpectRows(list.rows, {kErrorRow});
                RecordingSink combo;
                ASSERT_EQ(ReadCombo(ring.substr(0, cut), combo, false, all), atBoundary);
                // The combo path keeps the rows before the damage, so only the last one can be
                // compared with the error text.
                if (!atBoundary) EXPECT_EQ(combo.rows.back().userId, kErrorRow.userId);
            }
        }
    }
}

} // namespace

namespace {

// The file source reads through a window of its own; reads that straddle or jump back across
// window edges must give the file's bytes, and a ring read from a file must list exactly
// what the same bytes in memory list.
TEST(FileKeyRingSource, MatchesTheBytesAcrossWindowEdges) {
    std::string ring;
    constexpr uint32_t kKeys = 1200;
    for (uint32_t i = 0; i < kKeys; ++i) {
        Ring r;
        // The sizes run from 512 to 2048 bits, so packets fall at changing distances from the
        // window edges. The key IDs are 7919 apart and thus differ for all keys, which makes a
        // mixed-up row visible. Trust runs through all eight values.
        r.Key(0xA0000000u + i * 7919u, 512 + (i * 97) % 1537).Trust(i % 8);
        // Placed before the user ID, where it counts as a revocation.
        if (i % 9 == 0) r.Sig(0x20);
        r.UserId("User " + std::to_string(i) + " <u" + std::to_string(i) + "@example.org>").Trust(3);
        if (i % 4 == 0) r.UserId("Second " + std::to_string(i)).Trust(3).Sig(0x10, 200);
        ring += r.bytes;
    }
    const uint64_t w = FileKeyRingSource::kWindowSize;
    // Ensures that the edges at w and 2 * w lie well inside the file, as the offsets below need.
    ASSERT_GT(ring.size(), 3 * w);
    const std::string path = testing::TempDir() + "/file_source_ring.pgp";
    {
        // The block closes the stream, which flushes it, before the file is opened for reading.
        std::ofstream out(path, std::ios::binary);
        out.write(ring.data(), std::streamsize(ring.size()));
    }

    std::unique_ptr<FileKeyRingSource> file = FileKeyRingSource::Open(path);
    ASSERT_TRUE(file);
    ASSERT_EQ(file->Size(), ring.size());
    // The order matters as much as the values. A read of 300 bytes at w - 2 takes two bytes before
    // the edge and 298 after it, 100 then jumps back, and 2 * w - 1 straddles the second edge.
    // Near the end, three bytes are left, so ReadAt must return 3.
    uint64_t offsets[] = {0, w - 2, w, 100, 2 * w + 3000, w - 1, ring.size() - 3, 2 * w - 1, 5};
    for (uint64_t off : offsets) {
        char buf[300];
        size_t want = std::min<size_t>(sizeof buf, ring.size() - off);
        ASSERT_EQ(file->ReadAt(off, buf, sizeof buf), want) << off;
        EXPECT_EQ(std::string(buf, want), ring.substr(off, want)) << off;
    }
    // Ends this source before the list calls below open the same path and before the file is
    // removed.
    file.reset();

    for (bool all : {false, true}) {
        RecordingSink fromFile, fromMemory;
        EXPECT_TRUE(ReadKeyRingIntoList(fromFile, path, false, all));
        EXPECT_TRUE(ReadList(ring, fromMemory, false, all));
        // Every fourth key has a second user ID, so 1200 keys give 1500 rows. The fixed count
        // keeps two equally short results from passing as a match.
        ASSERT_EQ(fromFile.rows.size(), all ? kKeys + kKeys / 4 : kKeys);
        std::vector<Row> want;
        for (const KeyRingEntry& e : fromMemory.rows) want.push_back({e.userId, e.keyId, e.trust, e.size, e.kind});
        ExpectRows(fromFile.rows, want);
    }
    std::remove(path.c_str());
}

} // namespace
