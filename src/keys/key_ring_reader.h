// Reads a PGP 2.x public or secret key ring directly, packet by packet, and feeds one row
// per selected user ID to a sink; today's (version 4) keys in either packet format too, whose
// key ID is their whole fingerprint. Never writes the file and keeps nothing between readings.
#pragma once

#include <cstdint>
#include <string>

#include "keys/key_ring_entry.h"
#include "keys/key_ring_source.h"

// Texts of the two message rows.
extern const char kKeyRingOpenError[];  // "Couldn't open keyring."
extern const char kKeyRingReadError[];  // "Error reading keyring."

class CKeyRingReader {
public:
    // false: only the first user ID after each key packet is taken; true: every one.
    // Set by the caller before each reading.
    bool allUserIds = false;
    // Seconds since 1970 against which expiry dates are measured; 0: the clock at reading.
    int64_t clock = 0;

    // Full rows: key ID, size, trust word and kind. On a damaged ring every row already
    // added is removed again and a single "Error reading keyring." row is left.
    // A null source stands for a file that could not be opened.
    bool ReadIntoList(KeyRingSink& list, KeyRingSource* source, bool namesOnly) const;

    // User ID and key ID (and size) only; trust, revocation and the disabled bit are not
    // examined, but an expired key of today's kind is marked Expired (the drop-down refuses it as
    // a recipient). On a damaged ring the rows read so far stay and the error row follows them.
    bool ReadIntoCombo(KeyRingSink& combo, KeyRingSource* source, bool namesOnly) const;

    // Reads a second ring after the first one's rows, clearing nothing: a damaged ring leaves the
    // rows read before it and the error row after them. A null source adds nothing.
    bool AppendToList(KeyRingSink& list, KeyRingSource* source, bool namesOnly) const;
    bool AppendToCombo(KeyRingSink& combo, KeyRingSource* source, bool namesOnly) const;

private:
    bool Read(KeyRingSink& sink, KeyRingSource* source, bool namesOnly, bool listPath, bool append) const;
};

// Open the file at path (read only, binary) and read it into the sink, then today's ring beside
// it (ModernRingPath) when there is one; the files are closed before returning. True when the
// rings were read to their end.
bool ReadKeyRingIntoList(KeyRingSink& list, const std::string& path, bool namesOnly, bool allUserIds);
bool ReadKeyRingIntoCombo(KeyRingSink& combo, const std::string& path, bool namesOnly, bool allUserIds);

// The names-only rule: "Name <address>" becomes "Name" when the first "<" is at position
// 2 or later; trailing white space before it is dropped.
std::string NameOnly(const std::string& userId);

// Word for the owner trust byte of a public key.
const char* TrustWord(unsigned trustByte);
