// A PGP 2.x key ring held packet by packet, changed and written back in PGP 2.6's own form: on a
// public ring every key, user ID and certification is followed by a one-byte trust packet, a
// revocation comes right after the key's trust and has none; a secret ring holds no trust.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "adapter/pgp_packets.h"
#include "adapter/pgp_request.h"

// Trust bytes as PGP 2.6 writes them.
enum : uint8_t {
    kOwnerUndefined = 0, kOwnerUnknown = 1, kOwnerNever = 2, kOwnerUsually = 5, kOwnerAlways = 6,
    kOwnerUltimate = 7, kOwnerMask = 7,
    kKeyDisabled = 0x20, kKeyBuckstop = 0x80,  // on the key's trust byte
    kLegitComplete = 3, kLegitMask = 3,        // on a user ID's
    kSigChecked = 0x40, kSigContig = 0x80,     // on a certification's
};

struct RingSig {
    std::string packet;   // the whole packet as read
    uint8_t trust = 0;
    std::string signer;   // 16 hex digits, empty when unreadable
    uint8_t sigClass = 0;
    uint32_t time = 0;
    std::string extra;    // packets of other kinds that followed, kept in place
};

struct RingUid {
    std::string packet;
    std::string text;
    uint8_t trust = 0;
    std::vector<RingSig> sigs;
    std::string extra;
};

struct RingEntry {
    std::string packet;
    bool secret = false;
    uint8_t trust = 0;
    RingKey info;                    // IDs, size, user IDs, revoked and disabled flags
    std::vector<RingSig> revocations;
    std::vector<RingUid> uids;
    std::string extra;
    // The user IDs and flags of info brought in line with the packets.
    void Refresh();
};

struct KeyRing {
    std::string head;   // packets before the first key (kept)
    std::vector<RingEntry> keys;
    RingEntry* Find(const std::string& keyId64);
    const RingEntry* Find(const std::string& keyId64) const;
};

// Reads a ring (or a key file's binary packets). False when it is damaged or holds a packet a
// PGP 2.x ring cannot hold; error says why and ring keeps the keys before the damage.
bool ParseKeyRing(const std::string& data, KeyRing& ring, std::string* error);

// The ring's bytes: a public ring with PGP's one-byte trust packets (trust packets of other
// forms are replaced), a secret ring without any.
std::string WriteKeyRing(const KeyRing& ring);

// A key as -kx extracts it: the key, its revocations, user IDs and certifications, no trust.
std::string ExportKey(const RingEntry& key);

// The packets of a key file: an armored "PGP PUBLIC KEY BLOCK" (checksum tested) anywhere in
// the text, or binary packets. Trust packets in it are not taken over.
bool ReadKeyFile(const std::string& file, KeyRing& keys, std::string* error);

// The base64 body of the first armored block in text, decoded and its CRC-24 tested.
bool DecodeArmor(const std::string& text, std::string& data, std::string* error);

// The engine's signature checks ("--with-colons --check-sigs"): key ID + '|' + user ID (empty for
// a revocation) + '|' + signer + '|' + time gives the mark ('!' good, '-' bad, '?' unchecked, ...).
using CheckMarks = std::map<std::string, char>;
CheckMarks ReadCheckMarks(const std::string& colons);
char MarkOf(const CheckMarks& marks, const RingEntry& key, const RingUid* uid, const RingSig& sig);
// The entry of one certification in CheckMarks, for checks that are not the engine's listing.
std::string CheckMarkKey(const std::string& keyId64, const std::string& uid, const std::string& signer, uint32_t time);

// What -ka added: the counts PGP reports.
struct AddCount {
    int keys = 0, sigs = 0, uids = 0, revocations = 0;
    std::vector<std::string> newKeys, updatedKeys;   // key IDs
};

// Adds the keys of a key file: a new key goes to the front of the ring (in the file's order),
// new user IDs, signatures and revocations of a known key are appended to it.
AddCount AddKeys(KeyRing& ring, const KeyRing& file);

// Sets the checked bit of each certification the engine found good, clears it on the others.
void ApplyCheckMarks(KeyRing& ring, const CheckMarks& marks);

// PGP's trust maintenance: a certification carries its signer's owner trust (and the contig bit)
// when the signer's key is valid; a user ID is complete when certified by an ultimately trusted
// key, or by as many completely or marginally trusted ones as counts asks (one completely
// trusted key counts as counts.marginals marginal ones), marginal when certified by fewer. Keys
// with the buckstop bit are valid.
void UpdateTrust(KeyRing& ring, const TrustCounts& counts = TrustCounts());

// PGP's words for trust and validity in -kc.
const char* OwnerTrustWord(uint8_t trust);
const char* ValidityWord(uint8_t trust);
