// Owner trust and validity of today's keys: the trust packets the adapter keeps in today's
// public ring around what RNP reads and writes, hostile trust packets, validity counted as for
// PGP 2.6 keys, and PGP 2.6's warning for a key that is not valid.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "adapter/modern_trust.h"
#include "keys/key_ring_reader.h"
#include "modern_rings.h"
#include "test_rings.h"

namespace {

using namespace modern_rings;

constexpr uint32_t kCreated = 1600000000;

// Cuts the first two characters off FingerprintId's result, because the ModernTrust store is
// indexed by the bare fingerprint.
std::string Fpr(const std::string& body) { return FingerprintId(body).substr(2); }

// One whole trust packet of three bytes: 0xB0 is the old-format header for tag 12 (0x80 | 12 << 2)
// with a one-byte length, then the length 1, then the trust byte. The size and offset sums below
// count on these three bytes.
std::string Trust(int t) { return Bytes({0xB0, 1, t}); }

// Collects what the ring reader reports, so that a test can look at the rows by index. Clear
// empties the list, so rows of an earlier read don't mix with the next.
class Rows : public KeyRingSink {
public:
    std::vector<KeyRingEntry> rows;
    void Clear() override { rows.clear(); }
    void Add(const KeyRingEntry& entry) override { rows.push_back(entry); }
};

TEST(ModernTrust, TrustPacketsGoAfterTheKeyAndEachUserIdAndComeBackOut) {
    const std::string a = EdDsaKeyBody(kCreated, 1), b = RsaKeyBody(kCreated, 2048, 2);
    const std::string ring = ModernKeyBlock({a, {"Ann <a@x>", "Ann at Work <a@w>"}}) + ModernKeyBlock({b, {"Bo <b@x>"}});
    ModernTrust store;
    // These two flags together make the byte 0x25 that is looked for behind Ann's key packet
    // further down.
    store[Fpr(a)].key = kOwnerUsually | kKeyDisabled;
    store[Fpr(a)].uids = {{"Ann <a@x>", 3}, {"Ann at Work <a@w>", 2}};
    // Bo has no entry: his packets get trust 0.
    const std::string written = PutTrustPackets(ring, store);
    const std::string keyA = OldPacket(6, a);
    // Comparing from offset 0 over the key packet plus three bytes proves that the trust packet
    // follows the key directly, with nothing between them.
    ASSERT_EQ(written.compare(0, keyA.size() + 3, keyA + Trust(0x25)), 0);
    const size_t uid1 = written.find(OldPacket(13, "Ann <a@x>"));
    ASSERT_NE(uid1, std::string::npos);
    EXPECT_EQ(written.substr(uid1 + OldPacket(13, "Ann <a@x>").size(), 3), Trust(3));
    EXPECT_NE(written.find(OldPacket(13, "Ann at Work <a@w>") + Trust(2)), std::string::npos);
    EXPECT_NE(written.find(OldPacket(6, b) + Trust(0)), std::string::npos);
    EXPECT_NE(written.find(OldPacket(13, "Bo <b@x>") + Trust(0)), std::string::npos);
    // Two keys and three user IDs get one trust packet each, so the ring grows by 5 * 3 = 15
    // bytes. A packet put after a signature or subkey would break this sum.
    EXPECT_EQ(written.size(), ring.size() + 5 * 3) << "no trust after signatures or subkeys";

    ModernTrust back;
    // Taking the packets out must give back the ring byte for byte, since this is what RNP reads.
    EXPECT_EQ(TakeTrustPackets(written, back), ring);
    EXPECT_EQ(back[Fpr(a)].key, kOwnerUsually | kKeyDisabled);
    EXPECT_EQ(back[Fpr(a)].uids["Ann at Work <a@w>"], 2);
    // The 0 written for Bo comes back as 0, the same value that a missing entry yields.
    EXPECT_EQ(back[Fpr(b)].key, 0);
    // Written again, nothing doubles.
    EXPECT_EQ(PutTrustPackets(written, back), written);

    // Corvane's ring reader shows the owner trust and the disabled mark on every user ID's row.
    Rows rows;
    std::vector<unsigned char> data(written.begin(), written.end());
    MemoryKeyRingSource source(data.data(), data.size());
    CKeyRingReader reader;
    // Gives a row for each user ID instead of one for each key: two for Ann and one for Bo make
    // the three rows expected below.
    reader.allUserIds = true;
    ASSERT_TRUE(reader.ReadIntoList(rows, &source, false));
    ASSERT_EQ(rows.rows.size(), 3u);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(rows.rows[i].trust, "Usually");
        // The disabled mark takes the place of the ordinary kind. Bo's key, which is not disabled,
        // is reported as ModernPublic. The casts to int let a failure print a number.
        EXPECT_EQ(int(rows.rows[i].kind), int(KeyKind::Disabled));
    }
    EXPECT_EQ(rows.rows[2].trust, "Undefined");
    EXPECT_EQ(int(rows.rows[2].kind), int(KeyKind::ModernPublic));
}

TEST(ModernTrust, HostileTrustPacketsAreDroppedAndNothingElseChanges) {
    const std::string a = EdDsaKeyBody(kCreated, 1);
    const std::string key = OldPacket(6, a), uid = OldPacket(13, "Ann <a@x>");
    // Whatever ModernKeyBlock puts after the key and its first user ID. The cases can then place a
    // trust packet at either boundary and still end in the same bytes.
    const std::string rest = ModernKeyBlock({a, {"Ann <a@x>"}}).substr(key.size() + uid.size());
    const std::string v3 = PublicKeyRingEntry(0x12345678, "Old <o@x>", 7);   // key, trust, user ID
    const size_t v3Trust = v3.find(Trust(7));
    // The version 3 entry without its trust packet, made by cutting out the three bytes found
    // above. PGP 2.6 keys lose their trust packets too, but nothing of theirs is stored.
    const std::string v3Bare = v3.substr(0, v3Trust) + v3.substr(v3Trust + 3);
    struct Case {
        const char* name;
        std::string ring, left;   // left: what RNP is given
        // The owner trust expected for key a, where -1 means that the store must stay empty. Of
        // two trust packets in a row the first counts (5, not 6), and one with an empty or
        // three-byte body counts as 0. From a packet whose length cannot be followed, the rest is
        // kept as it was, while trust read before it still counts (6 in the cut header case).
        int keyTrust;
    } cases[] = {
        {"a trust packet before any key", Trust(7) + key + uid + rest, key + uid + rest, 0},
        {"an empty trust packet", key + Bytes({0xB0, 0}) + uid + rest, key + uid + rest, 0},
        {"a long trust packet", key + Bytes({0xB0, 3, 7, 7, 7}) + uid + rest, key + uid + rest, 0},
        {"a new-format trust packet", key + NewPacket(12, Bytes({6})) + uid + rest, key + uid + rest, 6},
        {"two trust packets, the second unowned", key + Trust(5) + Trust(6) + uid + rest, key + uid + rest, 5},
        {"trust after a signature", key + uid + rest + Trust(7), key + uid + rest, 0},
        {"trust after a PGP 2.6 key and its user ID", v3 + Trust(3), v3Bare, -1},
        {"a trust packet that runs past the end", key + Bytes({0xB0, 9, 1}), key + Bytes({0xB0, 9, 1}), 0},
        {"a header cut short", key + Trust(6) + Bytes({0xB1, 0}), key + Bytes({0xB1, 0}), 6},
        {"a user ID of indeterminate length", key + Trust(6) + Bytes({0xB7, 'U'}), key + Bytes({0xB7, 'U'}), 6},
        {"a partial length", key + Bytes({0xCC, 0xE1, 1, 2}), key + Bytes({0xCC, 0xE1, 1, 2}), 0},
        {"a 4 GiB length", key + Bytes({0xCC, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}),
         key + Bytes({0xCC, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ModernTrust store;
        EXPECT_EQ(TakeTrustPackets(c.ring, store), c.left);
        // The index operator creates a missing entry with trust 0, so an expected 0 covers both a
        // stored 0 and no entry at all.
        if (c.keyTrust >= 0) EXPECT_EQ(store[Fpr(a)].key, c.keyTrust);
        else EXPECT_TRUE(store.empty());
        // Written back, only trust packets are added (what cannot be read stays as it was).
        ModernTrust again;
        // Checks the pair in the other order: whatever PutTrustPackets adds to the remaining ring,
        // TakeTrustPackets must remove again, even when the ring ends in a broken packet.
        EXPECT_EQ(TakeTrustPackets(PutTrustPackets(c.left, store), again), c.left);
    }
    // Every truncation of a ring with trust reads without harm.
    const std::string whole = PutTrustPackets(ModernKeyBlock({a, {"Ann <a@x>", "B"}}), ModernTrust());
    // Each cut from 0 bytes to one short of the whole is tried, so the ring ends inside headers,
    // bodies and trust packets alike.
    for (size_t n = 0; n < whole.size(); ++n) {
        ModernTrust store;
        const std::string left = TakeTrustPackets(whole.substr(0, n), store);
        // Taking trust out can shorten a ring but must not lengthen it. The write that follows has
        // no expected value; it only has to cope with the cut ring.
        EXPECT_LE(left.size(), n);
        PutTrustPackets(left, store);
    }
}

// A ring of today's keys as RNP lists it: keys, user IDs and their certifications.
struct Net {
    KeyRing ring;
    CheckMarks marks;
    // The key must already be in the ring and have a user ID at this index, because neither the
    // result of Find nor the index is checked.
    RingUid& Uid(const std::string& key, size_t i = 0) { return ring.Find(key)->uids[i]; }
    void Key(const std::string& id, const std::string& name) {
        RingEntry e;
        e.info.keyId64 = id;
        // The last part is the key ID, so keys with different IDs also get different fingerprints
        // and don't share an entry in the trust store.
        e.info.fingerprint = "AAAA BBBB CCCC DDDD " + id;
        RingUid u;
        u.text = name;
        e.uids.push_back(u);
        ring.keys.push_back(e);
    }
    // Adds a certification to the key's first user ID and records the result of its check. The key
    // must have been added before. Class 0x10 is an ordinary certification, 0x13 the one used for
    // the self-signature, and 0x30 a revocation.
    void Certify(const std::string& key, const std::string& signer, char mark, uint8_t cls = 0x10, uint32_t time = 100) {
        RingSig s;
        s.signer = signer;
        s.sigClass = cls;
        s.time = time;
        RingEntry* k = ring.Find(key);
        k->uids[0].sigs.push_back(s);
        // The time is part of the mark's key, so two signatures by one signer on the same user ID
        // keep separate marks. The certification at 100 and its revocation at 200 rely on this;
        // with equal times the second mark would replace the first.
        marks[CheckMarkKey(key, k->uids[0].text, signer, time)] = mark;
    }
};

TEST(ModernTrust, ValidityIsCountedAsForPgp26Keys) {
    Net n;
    const char* ids[] = {"00000000000000E1", "00000000000000A2", "00000000000000B3", "00000000000000C4",
                         "00000000000000D5", "00000000000000F6", "0000000000000017", "0000000000000028"};
    const std::string me = ids[0], al = ids[1], mar1 = ids[2], mar2 = ids[3], two = ids[4], one = ids[5],
                      bad = ids[6], revoked = ids[7];
    for (const std::string& id : ids) n.Key(id, "User " + id);
    // The self-signature alone gives no validity: the last check below runs without an own key and
    // finds this user ID at 0 as well.
    n.Certify(me, me, '!', 0x13);
    n.Certify(al, me, '!');       // by one's own key: complete
    n.Certify(mar1, me, '!');
    n.Certify(mar2, me, '!');
    n.Certify(two, mar1, '!');    // two marginal introducers: complete
    n.Certify(two, mar2, '!');
    n.Certify(one, mar1, '!');    // one: marginal
    n.Certify(bad, me, '-');      // RNP found it bad: not counted
    n.Certify(revoked, me, '!', 0x10, 100);
    n.Certify(revoked, me, '!', 0x30, 200);   // revoked by its signer afterwards
    ModernTrust store;
    // Looks the key up anew on each call and asks the adapter for the store's index, so the test
    // doesn't spell out its form.
    auto fpr = [&](const std::string& id) { return TrustKeyOf(*n.ring.Find(id)); };
    store[fpr(mar1)].key = kOwnerUsually;
    // A disabled key still counts as an introducer: mar1 alone brings a key to 2, and only
    // together with this one does "two" reach 3.
    store[fpr(mar2)].key = kOwnerUsually | kKeyDisabled;
    store[fpr(one)].uids["User " + one] = 3 | kUidWarnOnly;   // stale validity; the approval stays
    store["0000GONE"].key = kOwnerAlways;                      // a key no longer in the ring
    // A ninth key, with no entry in the store and no certifications. Being revoked, it is expected
    // to come out with the owner trust kOwnerNever.
    n.Key("0000000000000039", "Revoked Newcomer");
    n.ring.keys.back().info.revoked = true;
    // Writes its outcome both into the ring (owner trust, validity, disabled mark) and into the
    // store, so both are checked below.
    UpdateModernTrust(n.ring, n.marks, {me}, store);

    EXPECT_EQ(n.ring.Find(me)->trust, kOwnerUltimate | kKeyBuckstop);
    struct Want {
        std::string id;
        int legit;
    } wants[] = {{me, 3}, {al, 3}, {mar1, 3}, {two, 3}, {one, 2}, {bad, 0}, {revoked, 0}};
    // The mask leaves the validity alone: 3 is complete, 2 marginal, 0 undefined. Key "one"
    // started with a stored 3 and must fall to 2, because its single marginal introducer is
    // counted afresh.
    for (const Want& w : wants) EXPECT_EQ(n.Uid(w.id).trust & kLegitMask, w.legit) << w.id;
    EXPECT_EQ(n.Uid(one).trust & kUidWarnOnly, kUidWarnOnly);
    EXPECT_TRUE(n.ring.Find(mar2)->info.disabled);
    EXPECT_FALSE(n.ring.Find(mar1)->info.disabled);
    // The store holds the outcome, for the ring's keys only.
    EXPECT_EQ(n.ring.Find("0000000000000039")->trust, kOwnerNever);
    // The eight listed keys and the revoked newcomer. The entry 0000GONE has been dropped.
    EXPECT_EQ(store.size(), 9u);
    EXPECT_EQ(store.count("0000GONE"), 0u);
    EXPECT_EQ(store[fpr(two)].uids["User " + two] & kLegitMask, 3);
    EXPECT_EQ(store[fpr(mar2)].key, kOwnerUsually | kKeyDisabled);
    // Without one's own key nothing is valid.
    Net again = n;
    ModernTrust fresh;
    UpdateModernTrust(again.ring, again.marks, {}, fresh);
    for (const Want& w : wants) EXPECT_EQ(again.Uid(w.id).trust & kLegitMask, 0) << w.id;
}

TEST(ModernTrust, WarningsAndTheUserIdARecipientChose) {
    RingUid u;
    u.text = "Bo <b@x>";
    struct Case {
        // The low bits choose the text: 3 gives none, 0, 1 and 2 one each. 0x83 and 0x82 show that
        // the high bit makes no difference to the choice.
        uint8_t trust;
        const char* text;
    } cases[] = {
        {3, ""},
        {0x83, ""},
        {0, "\a\nWARNING:  Because this public key is not certified with a trusted\nsignature, it is not known with "
            "high confidence that this public key\nactually belongs to: \"Bo <b@x>\".\n"},
        {1, "\a\nWARNING:  This public key is not trusted to actually belong to:\n\"Bo <b@x>\".\n"},
        {0x82, "\a\nWARNING:  Because this public key is not certified with enough trusted\nsignatures, it is not known "
               "with high confidence that this public key\nactually belongs to: \"Bo <b@x>\".\n"},
    };
    for (const Case& c : cases) {
        u.trust = c.trust;
        EXPECT_EQ(UncertifiedKeyWarning(u), c.text) << int(c.trust);
    }
    RingEntry k;
    k.info.keyId64 = "00000000DEADBEEF";
    for (const char* t : {"Bo <b@x>", "Bo at Work <b@w>"}) {
        RingUid x;
        x.text = t;
        k.uids.push_back(x);
    }
    EXPECT_EQ(ChosenUid(k, "work")->text, "Bo at Work <b@w>");
    // A key ID names the key and no particular user ID, so the first one is taken. A fragment such
    // as "work" picks the user ID that contains it, whatever the case.
    EXPECT_EQ(ChosenUid(k, "0xDEADBEEF")->text, "Bo <b@x>");
    // A key without user IDs gives a null pointer, which a caller must check for before using the
    // result.
    EXPECT_EQ(ChosenUid(RingEntry(), "Bo"), nullptr);
}

}  // namespace
