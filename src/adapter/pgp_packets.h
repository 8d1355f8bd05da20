// The packets and armor the adapter writes itself, in PGP 2.6's forms, and a small reader of
// PGP 2.x key rings for the texts PGP prints about keys.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Text mode: every line end (LF or CR LF) becomes CR LF, as PGP hashes and stores text.
std::string CanonicalText(const std::string& data);

// An old-format literal packet: mode 'b' or 't', the file name (at most 255 bytes), the time.
std::string LiteralPacket(char mode, const std::string& name, uint32_t time, const std::string& data);

// A compressed data packet (ZIP, as PGP 2.6 compresses) holding the given packets; empty when
// compression failed.
std::string CompressedPacket(const std::string& packets);

// "-----BEGIN PGP <kind>-----", "Version: 2.6.3i", optional "Comment: ...", a blank line, base64
// in lines of 64, "=" and the CRC-24, the END line; lines end with CR LF.
std::string ArmorBlock(const std::string& data, const std::string& kind, const std::string* comment);

// The armor of a message in parts of linesPerPart base64 lines each ("-----BEGIN PGP MESSAGE,
// PART 01/04-----", each part with its own checksum), as +armorlines makes; one ArmorBlock when
// linesPerPart is 0 or the message fits in one part.
std::vector<std::string> ArmorParts(const std::string& data, const std::string* comment, int linesPerPart);

// Base64 as armor carries it (line ends and blanks pass; false for any other character).
bool DecodeBase64(const std::string& text, std::string& out);

// The header lines of an armored text (clear signatures included) rewritten to PGP's: the
// engine's "Version:" and "Comment:" lines replaced by "Version: 2.6.3i" and the comment.
std::string PgpArmorHeaders(const std::string& armored, const std::string* comment);

// Whether the packets are signatures and nothing else: a separate signature, whose text is in
// another file.
bool OnlySignatures(const std::string& packets);

// The creation time of the first signature in a message (armored or not, clear-signed too):
// a version 2/3 signature packet at the start, or 0 when there is none to be read there.
uint32_t FirstSignatureTime(const std::string& message);

struct RingKey {
    uint32_t created = 0;
    unsigned bits = 0;
    std::string keyId64;     // 16 upper-case hex digits (low 64 bits of n)
    std::string fingerprint; // PGP 2's: MD5 of n and e, "08 DC 9D ... C0 5A"; today's keys: 40 digits in groups
    std::vector<std::string> userIds;
    bool revoked = false;
    bool disabled = false;
    std::string ShortId() const { return keyId64.size() == 16 ? keyId64.substr(8) : keyId64; }
};

// The version 2/3 RSA keys of a ring in file order; other packets are passed over. A damaged
// ring yields the keys before the damage.
std::vector<RingKey> ReadRingKeys(const std::string& ring);

// PGP's user ID match: "0x" + hex matches the end of the key ID (or, with 40 digits, the whole
// fingerprint of a key of today's kind), anything else is a case-blind substring of a user ID.
// Empty matches every key.
bool KeyMatches(const RingKey& key, const std::string& userId);

// "2026/12/23" and "2026/12/23 10:27" (UTC).
std::string PgpDate(uint32_t time);
std::string PgpDateTime(uint32_t time);
