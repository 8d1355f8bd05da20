// The key that certifies another one ("Sign" on a key). PGP 2.6 signs with the default user, or
// without one with the most recently added key of secring.pgp, which it keeps first. A key of
// today's kind can only be certified by one of its own kind, and today's ring keeps its keys in
// the order they came, so its most recently added key is its last.
#pragma once

#include <string>
#include <vector>

#include "keys/key_ring_entry.h"

// The signer's text for "-u" ("" for none: PGP's own choice). certified is the key's user ID
// piece as it goes on the batch line ("0x" and 40 digits in quotes for today's keys);
// defaultUser is the default user ID ("" when there is none), secretKeys both secret rings' rows
// in their order. The default user certifies keys of its own kind; a key of today's kind
// without a default user of that kind is certified by the last of today's secret keys.
std::string CertifyingKey(const std::string& certified, const std::string& defaultUser,
                          const std::vector<KeyRingEntry>& secretKeys);
