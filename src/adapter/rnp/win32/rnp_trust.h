// Owner trust and validity of today's keys on RNP's view of the ring (the store itself is
// portable: adapter/modern_trust.h).
#pragma once

#include <rnp/rnp.h>

#include <cstdint>
#include <string>
#include <vector>

#include "adapter/modern_trust.h"
#include "adapter/rnp/modern_side.h"

// A user ID signature's class as PGP numbers it (0x10-0x13 certifications, 0x30 their
// revocation); 0 for any other.
uint8_t SignatureClass(rnp_signature_handle_t sig);

// The store's trust on the keys as RNP lists them, validity brought up to date (the store takes
// the outcome), and the disabled mark on the keys' views.
void ApplyStoredTrust(ModernKeys& keys, ModernTrust& trust, const TrustCounts& counts);

class ModernRings;

// -ke on someone else's key of today's kind: PGP 2.6's lines and question, the owner trust kept
// in the ring. The exit code.
int EditOwnerTrust(ModernRings& rings, const ModernKeys& keys, const std::string& keyId64, const std::string& userId);

// -kd on someone else's key of today's kind: disabled, or enabled again, as PGP 2.6 asks it.
int ToggleKeyDisabled(ModernRings& rings, const ModernKeys& keys, const std::string& keyId64);

// Before encrypting: PGP 2.6's warning for each recipient (names[i] chose ids[i]) whose user ID
// is not fully valid and, outside batch mode, its question; a yes is remembered for the user ID.
// False: the user would not use a key.
bool ApproveRecipients(ModernRings& rings, const ModernKeys& keys, const std::vector<std::string>& names,
                       const std::vector<std::string>& ids, bool batch);
