// One's own keys: -kg and -ke on a key of the secret ring, with PGP 2.6's dialogues; every
// cryptographic step is the engine's, in a scratch home.
#pragma once

#include <string>
#include <vector>

#include "adapter/win32/key_commands.h"

int GenerateKey(const KeyCommandContext& k);
// "Keygen error." and its exit code.
int KeygenCancelled();
// -kg's first question, the kind of key (today's first, PGP 2.6's RSA too), saying which programs
// read each; the answer goes into the request. False: the input ended.
bool AskKeyKind(PgpRequest& request);
// PGP's user ID question and the new pass phrase typed twice; secretKeyWords names the key in
// "You need a pass phrase to protect your ...". False: the input ended.
bool AskNewKeyOwner(std::string& userId, std::string& pass, const char* secretKeyWords);
// A new user ID (certified by the key itself) and a new pass phrase for the key with this ID.
int EditOwnKey(const KeyCommandContext& k, const std::string& keyId64);

// PGP's questions of -ke on one's own key, after "Current user ID: ...": a new user ID (not one the
// key has; and whether it becomes the primary one) and a new pass phrase typed twice. False: the
// input ended.
struct OwnKeyChanges {
    std::string newUid;
    bool primary = false;
    bool changePass = false;
    std::string newPass;   // zeroed when the record goes
    ~OwnKeyChanges();
};
bool AskOwnKeyChanges(const std::vector<std::string>& userIds, OwnKeyChanges& changes);
// -kd on one's own key: a compromise certificate made by the engine, put after the key.
int RevokeOwnKey(const KeyCommandContext& k, const std::string& keyId64);
// PGP's question before it revokes one's own key with this (first) user ID.
bool AskToRevoke(const std::string& userId);
