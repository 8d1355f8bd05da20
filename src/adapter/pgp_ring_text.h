// PGP 2.6's texts about the keys of a ring: the listings of -kv, -kvv, -kvc and -kc (with its
// trust table), what -ka reports, and the "Key for user ID" lines of -kx and -kd.
#pragma once

#include <string>

#include "adapter/pgp_report.h"
#include "adapter/pgp_ring.h"

// "pub  1024/40B7B329 2026/12/23 Alice Admin <alice@example.org>" ("sec" for a secret key, "pub-"
// for a disabled one), the further user IDs indented, the fingerprint after the first user ID and
// with signatures every certification's signer ("sig       40B7B329             Alice Admin ...").
std::string RingKeyListing(const KeyRing& ring, const RingEntry& key, bool fingerprint, bool signatures);

// "Key for user ID: ...", its size, ID and date, "Also known as: ..." for each further user ID,
// and "Key has been revoked." for a revoked key.
std::string KeyForUserIdText(const RingEntry& key);

// -kv, -kvv and -kvc: "Key ring: '...'", the matching keys and "N matching keys found.".
PgpText RingListingText(const KeyRing& ring, const std::string& ringName, const std::string& userId,
                        bool fingerprint, bool signatures);

// -kc: every matching key with its certifications marked by the engine's check, and for the
// whole ring the table of trust and validity.
PgpText RingCheckText(const KeyRing& ring, const CheckMarks& marks, const std::string& ringName,
                      const std::string& userId);

// -ka: the keys found, their signatures checked and the counts ("Keyfile contains:").
std::string AddedKeysText(const KeyRing& ring, const AddCount& added, const CheckMarks& marks);
