// Public key blocks in the packet header forms PGP 2.6 reads. Current key servers write old-format
// headers with the shortest length field (key 0x98, signature 0x88); PGP 2.6 finds no key in
// those and wants the forms it writes itself: key and signature with a two-byte length (0x99,
// 0x89), user ID and trust with a one-byte length (0xB4, 0xB0).
#pragma once

#include <string>

// The packets with their headers in those forms; the bodies stay as they are. False (out
// untouched) when the data is no sequence of whole old-format packets, or holds a new-format
// packet or a key of version 4 or later, which PGP 2.6 cannot read whatever the header.
bool PacketsInPgp26Form(const std::string& packets, std::string& out);

// The text with its first armored public key block re-armored around the packets in PGP 2.6's
// forms, with the checksum of the new data; the armor's own header lines and everything outside
// the block stay. A block already in those forms, one whose checksum does not match, and one
// PacketsInPgp26Form refuses are left exactly as they are.
std::string KeyBlockInPgp26Form(const std::string& text);
