// The key ring commands (-ka, -kx, -kv, -kvc, -kc, -kr, -kd, -ks, -ke, -kg).
#pragma once

#include <string>
#include <vector>

#include "adapter/gpg_arguments.h"
#include "adapter/pgp_packets.h"
#include "adapter/pgp_request.h"
#include "adapter/pgp_ring.h"

struct KeyCommandContext {
    const PgpRequest& request;
    std::string pgpPath, pubringPath, secringPath;
    const std::vector<RingKey>& pubring;
    const std::vector<RingKey>& secring;
    EngineSetup setup;
};

int RunKeyCommand(const KeyCommandContext& k);

// The user IDs PGP offers to remove one by one, while more than one is left (-kr of a key with
// several user IDs, when the whole key is not to go).
std::vector<std::string> UserIdsToRemove(const RingEntry& key);

// -ks's texts for keys of either kind: the signer taken when none is named, and the key and user ID
// to certify shown with PGP's question (true: answered yes).
void SayDefaultSigner();
bool AskToCertify(const std::string& userId, const RingKey& key);

// -kd on someone else's key: PGP's question, and the disabled bit of trust (the key's trust
// byte) switched when the answer is yes.
bool AskToToggleDisabled(const RingEntry& key, uint8_t& trust);

// -ke on someone else's key: PGP's lines and its question; the owner trust in trust (the key's
// trust byte) set from the answer. False: the key is revoked or no trust was chosen.
bool AskOwnerTrust(const RingEntry& key, const std::string& userId, const std::string& ringPath, uint8_t& trust);
