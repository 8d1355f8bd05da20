// Owner trust and validity of today's keys, kept in today's public ring as PGP 2.6 keeps them in
// its own: a one-byte trust packet after each primary key (owner trust, disabled, buckstop) and
// after each of its user IDs (validity). RNP's ring format has no place for them, so they are
// taken out before RNP reads the ring and put back after it writes it; exports never carry them.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>

#include "adapter/pgp_ring.h"

// On a user ID's trust byte: the user chose to use the key although the user ID is not valid.
enum : uint8_t { kUidWarnOnly = 0x80 };

struct ModernTrustEntry {
    uint8_t key = 0;                       // PGP 2.6's trust byte after a key
    std::map<std::string, uint8_t> uids;   // user ID -> the trust byte after it
};
// By the key's 40 upper-case fingerprint digits.
using ModernTrust = std::map<std::string, ModernTrustEntry>;

// The ring without its trust packets (what RNP reads); the one-byte ones after a version 4
// primary key or its user IDs go into trust. Packets after a header that cannot be read are
// left as they are, for RNP to refuse.
std::string TakeTrustPackets(const std::string& ring, ModernTrust& trust);

// The ring with a one-byte trust packet after every version 4 primary key and each of its user
// IDs (0 where trust has none); trust packets already in it are dropped.
std::string PutTrustPackets(const std::string& ring, const ModernTrust& trust);

// The trust of the store on a ring of today's keys (as RNP lists them), validity counted as for
// PGP 2.6 keys: certifications RNP found good ('!' in marks) count, one's own keys (ownKeys: key
// IDs with a secret key) are ultimately trusted, a certification revoked by its signer counts no
// more. The store then holds the outcome, for the keys of the ring only.
void UpdateModernTrust(KeyRing& ring, const CheckMarks& marks, const std::set<std::string>& ownKeys,
                       ModernTrust& trust, const TrustCounts& counts = TrustCounts());

// The fingerprint of an entry of such a ring (its info holds it in groups), as the store keys it.
std::string TrustKeyOf(const RingEntry& key);

// The user ID of the key that a recipient's name chose: the first that matches it, the first
// of all for a key ID or fingerprint. Null for a key without user IDs.
const RingUid* ChosenUid(const RingEntry& key, const std::string& name);

// PGP 2.6's warning for a key whose user ID is not fully valid ("" for a valid one).
std::string UncertifiedKeyWarning(const RingUid& uid);
