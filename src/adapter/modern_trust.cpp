/*
 * Keeps PGP 2.6 style trust bytes for version 4 keys apart from the ring's packets.
 * TakeTrustPackets moves the bytes from a ring into a map by fingerprint and user ID,
 * UpdateModernTrust recalculates them on the parsed ring, and PutTrustPackets writes them back as
 * packets. The map is the only link between the steps, so the fingerprint text from the packets
 * and that from TrustKeyOf must agree digit for digit.
 */
#include "adapter/modern_trust.h"

#include <vector>

#include "adapter/modern_data.h"
#include "common/sha1.h"
#include "keys/modern_key_packets.h"

namespace {

enum { kTagPublicKey = 6, kTagTrust = 12, kTagUserId = 13 };

// 0xB0 is an old-format header for tag 12 with a one-octet length, and 0x01 is that length: three
// bytes in all.
std::string TrustPacket(uint8_t t) { return std::string("\xB0\x01", 2) + static_cast<char>(t); }

// The fingerprint of a version 4 public key packet's body; empty for any other key.
std::string FingerprintOf(const std::string& ring, const PacketSpan& p) {
    // The fingerprint is a hash over the whole body, so a body in partial lengths, where body +
    // length is not next, gives none.
    if (p.tag != kTagPublicKey || p.length == 0 || p.body + p.length != p.next ||
        static_cast<uint8_t>(ring[p.body]) != 4)
        return std::string();
    std::vector<unsigned char> input;
    if (!ModernFingerprintInput(reinterpret_cast<const unsigned char*>(ring.data() + p.body), p.length, input))
        return std::string();
    unsigned char digest[Sha1::kDigestSize];
    Sha1 sha;
    sha.Update(input.data(), input.size());
    sha.Final(digest);
    std::string text;
    FingerprintText(digest, text);
    return text.substr(2);
}

// Walks the packets of a ring, telling the version 4 primary key each belongs to; gives where the
// packets it could walk end.
template <typename OnPacket>
size_t WalkRing(const std::string& ring, OnPacket on) {
    // Stays in force until the next primary key. A version 3 or secret key sets it to empty, so
    // its user IDs are not credited to the key before it.
    std::string key;
    PacketSpan p;
    size_t at = 0;
    for (; NextPacket(ring, at, p); at = p.next) {
        // A packet of indeterminate length runs to the end: nothing may go after it.
        if (!p.newFormat && (static_cast<uint8_t>(ring[at]) & 3) == 3) break;
        if (p.tag == kTagPublicKey || p.tag == 5) key = FingerprintOf(ring, p);
        on(p, key, at);
    }
    return at;
}

}  // namespace

std::string TakeTrustPackets(const std::string& ring, ModernTrust& trust) {
    trust.clear();
    std::string out;
    // What the last packet was: a key's or user ID's trust follows it directly.
    uint8_t* target = nullptr;
    const size_t end = WalkRing(ring, [&](const PacketSpan& p, const std::string& key, size_t at) {
        if (p.tag == kTagTrust) {
            // Trust packets are left out of the output whether or not their value is taken. One
            // after a signature finds no target and is dropped.
            if (target && p.length == 1 && p.next == p.body + 1) *target = static_cast<uint8_t>(ring[p.body]);
            target = nullptr;
            return;
        }
        out.append(ring, at, p.next - at);
        target = nullptr;
        if (key.empty()) return;
        if (p.tag == kTagPublicKey) target = &trust[key].key;
        else if (p.tag == kTagUserId && p.body + p.length == p.next)
            target = &trust[key].uids[ring.substr(p.body, p.length)];
    });
    out.append(ring, end, std::string::npos);
    return out;
}

std::string PutTrustPackets(const std::string& ring, const ModernTrust& trust) {
    std::string out;
    const size_t end = WalkRing(ring, [&](const PacketSpan& p, const std::string& key, size_t at) {
        // Old trust packets are skipped, so a ring that already has some does not end up with two
        // after one key.
        if (p.tag == kTagTrust) return;
        out.append(ring, at, p.next - at);
        if (key.empty() || (p.tag != kTagPublicKey && p.tag != kTagUserId)) return;
        auto it = trust.find(key);
        uint8_t t = 0;
        if (it != trust.end()) {
            if (p.tag == kTagPublicKey) {
                t = it->second.key;
            } else {
                auto u = it->second.uids.find(ring.substr(p.body, p.length));
                if (u != it->second.uids.end()) t = u->second;
            }
        }
        out += TrustPacket(t);
    });
    out.append(ring, end, std::string::npos);
    return out;
}

// The fingerprint without its blanks is the map key that WalkRing's callers use as well.
std::string TrustKeyOf(const RingEntry& key) {
    std::string fpr;
    for (char c : key.info.fingerprint)
        if (c != ' ') fpr += c;
    return fpr;
}

namespace {

bool IsCertification(uint8_t sigClass) { return sigClass >= 0x10 && sigClass <= 0x13; }

// Whether the signer revoked what it certified on this user ID after certifying it.
bool RevokedLater(const RingUid& uid, const RingSig& cert, const CheckMarks& marks, const RingEntry& key) {
    // The revocation must itself be marked good. Times decide between repeated signatures: a
    // certification at 100 is undone by a revocation at 200, while a new one at 300 counts again.
    // Equal times count as revoked.
    for (const RingSig& s : uid.sigs)
        if (s.sigClass == 0x30 && s.signer == cert.signer && s.time >= cert.time && MarkOf(marks, key, &uid, s) == '!')
            return true;
    return false;
}

}  // namespace

void UpdateModernTrust(KeyRing& ring, const CheckMarks& marks, const std::set<std::string>& ownKeys,
                       ModernTrust& trust, const TrustCounts& counts) {
    for (RingEntry& k : ring.keys) {
        // Must be read before the next line, where trust[...] creates a missing entry. A known key
        // keeps its stored byte even if revoked; a new one that arrives revoked gets kOwnerNever.
        const bool known = trust.count(TrustKeyOf(k)) != 0;
        const ModernTrustEntry& stored = trust[TrustKeyOf(k)];
        // A key that comes revoked is never trusted, as PGP 2.6 adds one.
        k.trust = known || !k.info.revoked ? stored.key : static_cast<uint8_t>(kOwnerNever);
        // One's own key is axiomatic, as PGP 2.6 makes it when it makes the key.
        if (ownKeys.count(k.info.keyId64) && !(k.trust & kKeyBuckstop)) k.trust = kOwnerUltimate | kKeyBuckstop;
        for (RingUid& u : k.uids) {
            auto it = stored.uids.find(u.text);
            u.trust = it == stored.uids.end() ? 0 : it->second;
            // Signature trust is not stored in the map, so it is worked out anew from the check
            // marks on each run.
            for (RingSig& s : u.sigs)
                s.trust = IsCertification(s.sigClass) && MarkOf(marks, k, &u, s) == '!' && !RevokedLater(u, s, marks, k)
                              ? kSigChecked
                              : 0;
        }
    }
    // Needs the bytes of all keys, user IDs and signatures set, so it runs between the two loops.
    UpdateTrust(ring, counts);
    // Built afresh so that entries for keys and user IDs no longer in the ring disappear with the
    // swap.
    ModernTrust now;
    for (RingEntry& k : ring.keys) {
        k.info.disabled = (k.trust & kKeyDisabled) != 0;
        ModernTrustEntry& e = now[TrustKeyOf(k)];
        e.key = k.trust;
        for (const RingUid& u : k.uids) e.uids[u.text] = u.trust;
    }
    trust.swap(now);
}

// Each user ID is tried alone in a copy of the key's data, since KeyMatches on the whole key would
// not tell which one matched. A name starting with 0x, or one that matches nothing, gives the
// first user ID. The pointer refers into key and lasts only as long as its list is unchanged.
const RingUid* ChosenUid(const RingEntry& key, const std::string& name) {
    if (key.uids.empty()) return nullptr;
    if (name.compare(0, 2, "0x") != 0) {
        RingKey one = key.info;
        for (const RingUid& u : key.uids) {
            one.userIds = {u.text};
            if (KeyMatches(one, name)) return &u;
        }
    }
    return &key.uids[0];
}

std::string UncertifiedKeyWarning(const RingUid& uid) {
    // Masked out because the byte can carry other bits. Complete gives no warning, 1 and 2 have
    // wordings of their own, and what remains is reported as lacking a trusted signature.
    const int legit = uid.trust & kLegitMask;
    if (legit == kLegitComplete) return std::string();
    const std::string who = "\"" + uid.text + "\".\n";
    if (legit == 1) return "\a\nWARNING:  This public key is not trusted to actually belong to:\n" + who;
    return std::string("\a\nWARNING:  Because this public key is not certified with ") +
           (legit == 2 ? "enough trusted\nsignatures" : "a trusted\nsignature") +
           ", it is not known with high confidence that this public key\nactually belongs to: " + who;
}
