// The side of the engine seam for today's OpenPGP keys: RNP in the adapter's own process, on the
// ring pair that ModernRingPath names beside the session's rings. Built without RNP, the same
// calls give a side that says so for every command.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "adapter/pgp_packets.h"
#include "adapter/pgp_ring.h"
#include "adapter/win32/message_engine.h"

// Today's keys as PGP 2.6's texts show them (size, key ID of the primary key, 40-digit
// fingerprint in groups), and which primary key each subkey belongs to.
struct ModernKeys {
    std::vector<RingKey> publicKeys, secretKeys;
    KeyRing ring;        // the public keys with their user IDs and certifications, for listings
    CheckMarks marks;    // RNP's check of each certification ('!' good, '-' bad, '?' signer unknown)
    std::map<std::string, std::string> primaryOf;   // subkey ID -> primary key ID (16 digits)
    std::string PrimaryOf(const std::string& keyId64) const {
        auto it = primaryOf.find(keyId64);
        return it == primaryOf.end() ? keyId64 : it->second;
    }
};

bool ModernEngineBuilt();
// The keys of today's ring pair beside the session's rings; none without the engine.
ModernKeys ReadModernKeys(const AdapterSession& session);
std::unique_ptr<MessageEngine> MakeModernSide(AdapterSession&& session);
