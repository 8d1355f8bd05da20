// One's own keys: -kg and -ke on a key of the secret ring, with PGP 2.6's dialogues; every
// cryptographic step is the engine's, in a scratch home.
#pragma once

#include "adapter/win32/key_commands.h"

int GenerateKey(const KeyCommandContext& k);
// A new user ID (certified by the key itself) and a new pass phrase for the key with this ID.
int EditOwnKey(const KeyCommandContext& k, const std::string& keyId64);
// -kd on one's own key: a compromise certificate made by the engine, put after the key.
int RevokeOwnKey(const KeyCommandContext& k, const std::string& keyId64);
