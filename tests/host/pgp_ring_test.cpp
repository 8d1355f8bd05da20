// Key rings read and written in PGP 2.6's form, and PGP's texts about them, compared with what
// the genuine PGP 2.6.3i wrote and printed where its fixtures are at hand.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "adapter/pgp_ring.h"
#include "adapter/pgp_ring_text.h"

namespace {

// Read as binary so that ring bytes and CR LF stay as they are. A file that is not there gives an
// empty string and no failure, which is what NEED_FIXTURES relies on.
std::string Fixture(const std::string& relative) {
    std::ifstream in(std::string(CORVANE_FIXTURES) + "/pgp263/" + relative, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The fixtures' texts are compared with texts whose lines end in LF alone, so each CR is dropped
// first.
std::string Lf(std::string s) {
    std::string out;
    for (char c : s)
        if (c != '\r') out += c;
    return out;
}

// A macro and not a function, because GTEST_SKIP returns from the function it stands in: it has to
// be the test body itself that ends.
#define NEED_FIXTURES()                                                                               \
    if (Fixture("rings/pubring.pgp").empty())                                                         \
    GTEST_SKIP() << "PGP 2.6.3i's own rings are compared here; its fixtures are not under " CORVANE_FIXTURES

// Uses EXPECT and not ASSERT, since ASSERT can't be used in a function that returns a value. After
// a failed parse the caller therefore goes on with whatever was read.
KeyRing Ring(const std::string& relative) {
    KeyRing r;
    std::string error;
    EXPECT_TRUE(ParseKeyRing(Fixture(relative), r, &error)) << relative << ": " << error;
    return r;
}

// Every certification of the ring as the engine reports a good one.
CheckMarks AllGood(const KeyRing& ring) {
    // Builds the engine's colon listing in the ring's own order: a key, its revocations, then each
    // user ID followed by its signatures. The "!" in the second field marks a good signature. Call
    // it after AddKeys, or the new signatures get no mark.
    std::string colons;
    for (const RingEntry& k : ring.keys) {
        colons += "pub:-:" + std::to_string(k.info.bits) + ":1:" + k.info.keyId64 + ":0::::::\n";
        for (const RingSig& s : k.revocations)
            colons += "rev:!::1:" + s.signer + ":" + std::to_string(s.time) + "::::x:20x:\n";
        for (const RingUid& u : k.uids) {
            std::string escaped;
            // A colon would end the field, so "Al:ce" is written as Al\x3ace.
            for (char c : u.text) escaped += c == ':' ? std::string("\\x3a") : std::string(1, c);
            colons += "uid:-::::0::::" + escaped + ":\n";
            for (const RingSig& s : u.sigs)
                colons += "sig:!::1:" + s.signer + ":" + std::to_string(s.time) + "::::x:10x:\n";
        }
    }
    return ReadCheckMarks(colons);
}

// A small ring made here: a 64-bit "key" (the reader does no arithmetic), a user ID, signatures.
std::string Packet(uint8_t ctb, const std::string& body) {
    // The tag's two low bits tell the size of the length field: 1, as in 0x99 and 0x89, means two
    // bytes, while 0xB4 and 0xB8 have 0 and get one. A body for those must stay below 256 bytes.
    std::string p(1, static_cast<char>(ctb));
    if ((ctb & 3) == 1) p += static_cast<char>(body.size() >> 8);
    return p + static_cast<char>(body.size() & 0xFF) + body;
}
std::string Key(const std::string& n8) {
    // A version 3 key whose modulus is n8 itself, stated as 0x0040 = 64 bits, so n8 must be eight
    // bytes long. They are also the key ID: kA, eight times "A", becomes 4141414141414141.
    return Packet(0x99, std::string("\x03\x6B\x2B\xA0\x3B\x00\x00\x01\x00\x40", 10) + n8 + std::string("\x00\x05\x11", 3));
}
std::string Sig(uint8_t sigClass, const std::string& signer8) {
    // The same fixed time goes into each signature, so two of them differ by class and signer
    // alone. The hash bytes and the number at the end are fillers, as nothing here verifies them.
    return Packet(0x89, std::string("\x03\x05", 2) + static_cast<char>(sigClass) + std::string("\x6B\x2B\xA0\x3B", 4) +
                            signer8 + std::string("\x01\x01\xAB\xCD\x00\x08\x55", 7));
}
const std::string kA = "AAAAAAAA", kB = "BBBBBBBB";
std::string Uid(const std::string& t) { return Packet(0xB4, t); }
std::string Trust(uint8_t t) { return std::string("\xB0\x01", 2) + static_cast<char>(t); }

TEST(PgpRing, WritesPgpsTrustPacketsAfterEveryPacketButARevocation) {
    // As the engine left an added key: a two-byte trust packet after the signature only.
    const std::string engine = Key(kB) + Uid("Bob") + Sig(0x10, kB) + std::string("\xB0\x02\x00\x00", 4);
    // In PGP's form the revocation (class 0x20) and the closing comment packet have no trust
    // packet behind them, while the key, the user ID and the certification each have one.
    const std::string pgp = Key(kA) + Trust(0x87) + Sig(0x20, kA) + Uid("Al:ce") + Trust(0x03) + Sig(0x10, kA) +
                            Trust(0xC7) + Packet(0xB8, "comment");
    KeyRing ring;
    std::string error;
    ASSERT_TRUE(ParseKeyRing(pgp + engine, ring, &error)) << error;
    ASSERT_EQ(ring.keys.size(), 2u);
    EXPECT_TRUE(ring.keys[0].info.revoked);
    EXPECT_EQ(ring.keys[0].uids[0].sigs[0].signer, "4141414141414141");
    // PGP's part comes back byte for byte. In the engine's part the two-byte trust packet gives
    // way to a one-byte 0, and the key and user ID, which had none, get a 0 as well.
    EXPECT_EQ(WriteKeyRing(ring), pgp + Key(kB) + Trust(0) + Uid("Bob") + Trust(0) + Sig(0x10, kB) + Trust(0));

    // A certification by an ultimately trusted key makes a user ID complete, and the key's own
    // signature then carries its owner trust with the contig bit.
    KeyRing file;
    ASSERT_TRUE(ReadKeyFile(Key(kB) + Uid("Bob") + Sig(0x10, kA) + Sig(0x10, kB), file, &error)) << error;
    KeyRing own;
    ASSERT_TRUE(ParseKeyRing(Key(kA) + Trust(0x87) + Uid("Al:ce") + Trust(0) + Sig(0x10, kA) + Trust(0), own, &error));
    // The new key goes to the front of the ring, so keys[0] is Bob's from here on.
    AddCount n = AddKeys(own, file);
    EXPECT_EQ(n.keys, 1);
    // The marks must be set before UpdateTrust, because a signature without the checked bit 0x40
    // counts for nothing.
    ApplyCheckMarks(own, AllGood(own));
    own.keys[0].trust = kOwnerUsually;
    UpdateTrust(own);
    // 0xC7 is 0x80 (contig) + 0x40 (checked) + 7, the owner trust of the ultimately trusted signer
    // kA. 0xC5 is the same with 5, the owner trust just given to Bob, on his own signature. Bob's
    // user ID reaches 3 through kA's certification.
    EXPECT_EQ(WriteKeyRing(own), Key(kB) + Trust(kOwnerUsually) + Uid("Bob") + Trust(3) + Sig(0x10, kA) + Trust(0xC7) +
                                     Sig(0x10, kB) + Trust(0xC5) + Key(kA) + Trust(0x87) + Uid("Al:ce") + Trust(3) +
                                     Sig(0x10, kA) + Trust(0xC7));
    // A key twice in one file is one new key.
    KeyRing twice, empty;
    // The second copy carries a signature that the first lacks. It still belongs to the new key,
    // so the key must not be reported as updated too.
    ASSERT_TRUE(ReadKeyFile(Key(kB) + Uid("Bob") + Key(kB) + Uid("Bob") + Sig(0x10, kB), twice, &error));
    const AddCount once = AddKeys(empty, twice);
    EXPECT_EQ(once.keys, 1);
    EXPECT_TRUE(once.updatedKeys.empty());
    EXPECT_EQ(empty.keys.size(), 1u);
    // Adding the same file again finds nothing new.
    EXPECT_EQ(AddKeys(own, file).keys + AddKeys(own, file).sigs, 0);
    EXPECT_EQ(AddedKeysText(own, AddKeys(own, file), CheckMarks()),
              "\nLooking for new keys...\nNo new keys or signatures in keyfile.\n");
}

// -kvc of a revoked key: the revocation line, the first user ID below it, then the fingerprint and
// the further user IDs.
TEST(PgpRing, ARevokedKeysFingerprintFollowsItsFirstUserId) {
    KeyRing ring;
    std::string error;
    ASSERT_TRUE(ParseKeyRing(Key(kA) + Trust(0x02) + Sig(0x20, kA) + Uid("Al") + Trust(0) + Sig(0x10, kA) + Trust(0x40) +
                                 Uid("Al at work") + Trust(0),
                             ring, &error))
        << error;
    const RingEntry& key = ring.keys[0];
    ASSERT_TRUE(key.info.revoked);
    // The first 30 columns are taken from the listing itself, as this test is about what follows
    // them. The revocation mark takes the first user ID's usual place, so that user ID moves to
    // the next line, indented by the same 30.
    const std::string head = RingKeyListing(ring, key, false, false).substr(0, 30);
    const std::string indent(30, ' ');
    EXPECT_EQ(RingKeyListing(ring, key, false, false), head + "*** KEY REVOKED ***\n" + indent + "Al\n" + indent + "Al at work\n");
    EXPECT_EQ(RingKeyListing(ring, key, true, false), head + "*** KEY REVOKED ***\n" + indent + "Al\n" +
                                                          "            Key fingerprint = " + key.info.fingerprint + "\n" +
                                                          indent + "Al at work\n");
}

// One marginally trusted introducer makes a user ID marginal, two make it complete; a revoked
// introducer counts for nothing.
TEST(PgpRing, MarginalIntroducersCountInPairs) {
    const std::string kC = "CCCCCCCC", kD = "DDDDDDDD", kT = "TTTTTTTT";
    // kA is the ultimately trusted key, and it certifies C and D, who are themselves trusted only
    // as "usually". The key under test, kT, is put before them so that it is keys[0].
    const std::string introducers = Key(kA) + Trust(0x87) + Uid("A") + Trust(0) + Sig(0x10, kA) + Trust(0x40) +
                                    Key(kC) + Trust(kOwnerUsually) + Uid("C") + Trust(0) + Sig(0x10, kA) + Trust(0x40) +
                                    Key(kD) + Trust(kOwnerUsually) + Uid("D") + Trust(0) + Sig(0x10, kA) + Trust(0x40);
    // The expected values are the user ID's trust byte: 0 for nothing that counts, 2 for marginal,
    // 3 for complete. With D revoked, two signatures are left with one that counts, so 3 falls
    // back to 2.
    const struct {
        std::string sigs;
        bool revokeD;
        uint8_t legit;
    } cases[] = {
        {Sig(0x10, kC) + Trust(0x40), false, 2},
        {Sig(0x10, kC) + Trust(0x40) + Sig(0x10, kD) + Trust(0x40), false, 3},
        {Sig(0x10, kC) + Trust(0x40) + Sig(0x10, kD) + Trust(0x40), true, 2},
        {Sig(0x10, kC) + Trust(0x00), false, 0},   // not checked: does not count
    };
    for (const auto& c : cases) {
        KeyRing ring;
        ASSERT_TRUE(ParseKeyRing(Key(kT) + Trust(0) + Uid("T") + Trust(0) + c.sigs + introducers, ring, nullptr));
        if (c.revokeD) {
            RingEntry* d = ring.Find("4444444444444444");
            // D's certification by kA serves as the pattern and only its class is changed to 0x20.
            // Refresh follows the change to the list, and both have to come before UpdateTrust.
            RingSig revocation = d->uids[0].sigs[0];
            revocation.sigClass = 0x20;
            d->revocations.push_back(revocation);
            d->Refresh();
        }
        UpdateTrust(ring);
        EXPECT_EQ(ring.keys[0].uids[0].trust, c.legit);
    }
}

TEST(PgpRing, TheConfigsCountsOfIntroducersDecideValidity) {
    const std::string kC = "CCCCCCCC", kD = "DDDDDDDD", kE = "EEEEEEEE", kT = "TTTTTTTT";
    std::string introducers = Key(kA) + Trust(0x87) + Uid("A") + Trust(0) + Sig(0x10, kA) + Trust(0x40);
    // C and D are marginal introducers and E a complete one, each certified by kA, so the
    // signatures on kT and the two counts are what varies between the cases.
    for (const auto& i : {std::make_pair(kC, kOwnerUsually), std::make_pair(kD, kOwnerUsually), std::make_pair(kE, kOwnerAlways)})
        introducers += Key(i.first) + Trust(i.second) + Uid(i.first) + Trust(0) + Sig(0x10, kA) + Trust(0x40);
    const std::string c = Sig(0x10, kC) + Trust(0x40), d = Sig(0x10, kD) + Trust(0x40), e = Sig(0x10, kE) + Trust(0x40),
                      a = Sig(0x10, kA) + Trust(0x40);
    // The cases fit a sum of shares: a complete introducer brings 1/completes, a marginal one
    // 1/marginals, and 1 makes the user ID complete. With 2 and 2, E and C give 1/2 + 1/2, so 3;
    // with 1 and 3, C and D give 2/3, so 2. kA's signature is enough even with 5 and 7.
    const struct {
        int completes, marginals;
        std::string sigs;
        uint8_t legit;
    } cases[] = {
        {1, 2, c, 2},     {1, 2, c + d, 3}, {1, 2, e, 3},
        {2, 2, e, 2},     {2, 2, e + c, 3}, {2, 2, c + d, 3},   // two completes, or as many marginals
        {1, 3, c + d, 2}, {1, 3, e, 3},
        {5, 7, a, 3},                                          // one's own key: always enough
    };
    for (const auto& t : cases) {
        // Each signature with its trust packet is 28 bytes long, so the last number in the trace
        // tells one signer (28) from two (56).
        SCOPED_TRACE(std::to_string(t.completes) + "/" + std::to_string(t.marginals) + " " + std::to_string(t.sigs.size()));
        KeyRing ring;
        ASSERT_TRUE(ParseKeyRing(Key(kT) + Trust(0) + Uid("T") + Trust(0) + t.sigs + introducers, ring, nullptr));
        UpdateTrust(ring, TrustCounts{t.completes, t.marginals});
        EXPECT_EQ(ring.keys[0].uids[0].trust, t.legit);
    }
    // config.txt's numbers as PGP reads them.
    const struct {
        const char* text;
        int value;
    } counts[] = {{"2", 2}, {" +3 # comment", 3}, {"0", 9}, {"-1", 9}, {"many", 9}, {"", 9}, {"99999999999999", 100}};
    // The 9 is the value to keep when the text holds no number of at least 1. A blank, a plus sign
    // and a trailing comment are accepted, and a number too large is held at 100.
    for (const auto& n : counts) EXPECT_EQ(TrustCountValue(n.text, 9), n.value) << n.text;
}

TEST(PgpRing, DamagedRingsAndKeyFilesAreRefused) {
    const std::string good = Key(kA) + Trust(0) + Uid("Al") + Trust(0);
    KeyRing r;
    std::string error;
    // In turn: a length of 65535 that runs past the end, a new-format tag, a tag whose length is
    // left open (low bits 3), and a byte without the high bit that marks a tag.
    for (const std::string& bad : {good + "\x99\xFF\xFF", good + "\xC6\x01x", good + "\x9B", good + "\x01"}) {
        EXPECT_FALSE(ParseKeyRing(bad, r, &error));
        EXPECT_FALSE(error.empty());
        // The key before the damage stays readable even though the parse fails. As r is used again
        // in each round, a count of 1 also shows that parsing starts from an empty ring and
        // doesn't add to the old one.
        EXPECT_EQ(r.keys.size(), 1u);
    }
    // A cut that falls between two packets can leave a well-formed ring, so the result is not
    // looked at.
    for (size_t cut = 0; cut < good.size(); ++cut) ParseKeyRing(good.substr(0, cut), r, &error);  // no crash
    // The byte 0x1A ends the ring, and what follows is not read. The literal is split because the
    // "a" of "after" would otherwise be taken as a further hex digit.
    EXPECT_TRUE(ParseKeyRing(good + "\x1A" "after the end mark", r, &error));

    KeyRing file;
    std::string data;
    // YWJj is "abc" in base64, and the line after "=" is its checksum.
    ASSERT_TRUE(DecodeArmor("-----BEGIN PGP PUBLIC KEY BLOCK-----\n\nYWJj\n=uhx7\n-----END PGP PUBLIC KEY BLOCK-----\n",
                            data, &error))
        << error;
    EXPECT_EQ(data, "abc");
    // Each block has its own fault: a checksum with its last character changed, a character
    // outside base64, a header line without a colon, and a block with no END line.
    for (const std::string& bad :
         {std::string("-----BEGIN PGP PUBLIC KEY BLOCK-----\n\nYWJj\n=uhx8\n-----END PGP PUBLIC KEY BLOCK-----\n"),
          std::string("-----BEGIN PGP PUBLIC KEY BLOCK-----\n\nYW*j\n=uhx7\n-----END PGP PUBLIC KEY BLOCK-----\n"),
          std::string("-----BEGIN PGP PUBLIC KEY BLOCK-----\nbroken header\n\nYWJj\n-----END PGP PUBLIC KEY BLOCK-----\n"),
          std::string("-----BEGIN PGP PUBLIC KEY BLOCK-----\n\nYWJj\n")}) {
        EXPECT_FALSE(ReadKeyFile(bad, file, &error)) << bad;
    }
    // Empty input is a failure, not a key file with no keys.
    EXPECT_FALSE(ReadKeyFile("", file, &error));
}

TEST(PgpRing, KeepsPgpsOwnRingAsItIs) {
    NEED_FIXTURES();
    for (const char* name : {"rings/pubring.pgp", "rings/secring.pgp", "ka/after.pgp", "kg/pubring.pgp"}) {
        KeyRing ring = Ring(name);
        // First only read and written, then again after the trust maintenance. PGP had already
        // worked out these trust bytes, so computing them anew must change nothing; a difference
        // in the second comparison alone points to the trust rules and not to the packet code.
        EXPECT_EQ(WriteKeyRing(ring), Fixture(name)) << name;
        ApplyCheckMarks(ring, AllGood(ring));
        UpdateTrust(ring);
        EXPECT_EQ(WriteKeyRing(ring), Fixture(name)) << name << " after the trust maintenance";
    }
}

TEST(PgpRing, FiveKeysAddedAsPgpAddsThem) {
    NEED_FIXTURES();
    KeyRing ring = Ring("ka/before.pgp");
    const char* files[] = {"keys/heidi.asc", "ka/bob.asc", "keys/carol.asc", "keys/grace.asc", "keys/oscar.asc"};
    const char* texts[] = {"ka/ka_heidi.txt", "ka/ka_bob.txt", "ka/ka_carol.txt", "ka/ka_grace.txt", "ka/ka_oscar.txt"};
    // The five additions build on one another: each file meets the ring that the one before left,
    // and texts[i] is what PGP printed at that step. Another order would give other texts and
    // another ring.
    for (int i = 0; i < 5; ++i) {
        KeyRing file;
        std::string error;
        ASSERT_TRUE(ReadKeyFile(Fixture(files[i]), file, &error)) << files[i] << ": " << error;
        AddCount n = AddKeys(ring, file);
        // Made anew in each round, after AddKeys, so that the signatures just added are among the
        // marks. The text is written last, when marks and trust are up to date.
        const CheckMarks marks = AllGood(ring);
        ApplyCheckMarks(ring, marks);
        UpdateTrust(ring);
        EXPECT_EQ(AddedKeysText(ring, n, marks), Lf(Fixture(texts[i])));
    }
    EXPECT_EQ(WriteKeyRing(ring), Fixture("ka/after.pgp"));
    const CheckMarks marks = AllGood(ring);
    // PGP's listing names the ring file, so this path has to be the one in the recorded texts.
    const std::string name = "C:\\RG\\pubring.pgp";
    EXPECT_EQ(RingListingText(ring, name, "", false, false).out, Lf(Fixture("ka/kv.txt")));
    EXPECT_EQ(RingListingText(ring, name, "", false, true).out, Lf(Fixture("ka/kvv.txt")));
    EXPECT_EQ(RingCheckText(ring, marks, name, "").out, Lf(Fixture("ka/kc.txt")));
}

TEST(PgpRing, ListingsAsPgpPrintsThem) {
    NEED_FIXTURES();
    const KeyRing pub = Ring("rings/pubring.pgp");
    const CheckMarks marks = AllGood(pub);
    const std::string name = "C:\\PGP\\pubring.pgp";
    // The console field is the folder of PGP's recorded run, whose stdout.txt the text must equal.
    struct Case {
        const char* console;
        PgpText text;
    } cases[] = {
        {"kv_all", RingListingText(pub, name, "", false, false)},
        {"kvv_all", RingListingText(pub, name, "", false, true)},
        {"kvc_alice", RingListingText(pub, name, "0x40B7B329", true, false)},
        {"kvc_carol", RingListingText(pub, name, "0xF78CC57D", true, false)},
        {"kv_nomatch", RingListingText(pub, name, "nobody", false, false)},
        {"kv_secring", RingListingText(Ring("rings/secring.pgp"), "C:\\PGP\\secring.pgp", "", false, false)},
        {"kc_all", RingCheckText(pub, marks, name, "")},
        {"kc_carol", RingCheckText(pub, marks, name, "0xF78CC57D")},
        {"kc_alice", RingCheckText(pub, marks, name, "0x40B7B329")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.text.out, Lf(Fixture(std::string("console-win32/") + c.console + "/stdout.txt"))) << c.console;
    // Goes by position: cases[4] is kv_nomatch, so a case put in before it moves this index.
    EXPECT_EQ(cases[4].text.exitCode, kExitNoMatchingKey);
    // "example.org" occurs in Carol's user ID, and yet the listing ends with 1, not 0.
    EXPECT_EQ(RingListingText(pub, name, "example.org", false, false).exitCode, 1);

    // Find is given the full 16 digits here, while the listings above use the last eight with 0x
    // in front.
    const RingEntry* grace = pub.Find("08DF70B0A1960445");
    ASSERT_NE(grace, nullptr);
    const RingEntry* carol = pub.Find("E666134BF78CC57D");
    ASSERT_NE(carol, nullptr);
    EXPECT_EQ(KeyForUserIdText(*carol),
              "Key for user ID: Carol Always <carol@example.org>\n768-bit key, key ID F78CC57D, created 2026/12/23\n"
              "Also known as: <carol@home.example.org>\nAlso known as: Carol Work <carol@work.example.org>\n");
    // Extracted as PGP extracts: Alice's block byte for byte, Grace's with her revocation.
    const RingEntry* alice = pub.Find("465140FD40B7B329");
    ASSERT_NE(alice, nullptr);
    // The comparison starts at the BEGIN line, leaving out anything the file has before it.
    const std::string block = Lf(Fixture("keys/alice_pub.asc"));
    EXPECT_EQ(Lf(ArmorBlock(ExportKey(*alice), "PUBLIC KEY BLOCK", nullptr)), block.substr(block.find("-----BEGIN")));
    // Grace's key is compared after the armor is taken off, so a difference here lies in the
    // packets and not in the line layout.
    std::string grace263;
    ASSERT_TRUE(DecodeArmor(Fixture("keys/grace.asc"), grace263, nullptr));
    EXPECT_EQ(ExportKey(*grace), grace263);
    EXPECT_NE(KeyForUserIdText(*grace).find("\nKey has been revoked.\n"), std::string::npos);
    // A signer that is not in the ring, and one the engine could not check.
    CheckMarks none;
    EXPECT_NE(RingCheckText(pub, none, name, "0x25E49B99").out.find("sig?      40B7B329 2026/12/23  Alice Admin"),
              std::string::npos);
    // A copy of Carol's key as the whole ring, with one signer changed to an ID the ring doesn't
    // hold. The listing then shows the last eight digits, leaves the date blank and says that the
    // signature can't be checked.
    KeyRing alone;
    alone.keys.push_back(*carol);
    alone.keys[0].uids[0].sigs[0].signer = "00000000DEADBEEF";
    EXPECT_NE(RingListingText(alone, name, "", false, true)
                  .out.find("sig       DEADBEEF             (Unknown signator, can't be checked)\n"),
              std::string::npos);
}

}  // namespace
