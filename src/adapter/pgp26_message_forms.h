// The forms of PGP 2.6 messages that are read in the adapter's own process (by the engine linked
// in for today's keys) because that engine gives exactly PGP 2.6's result for them; every other
// message is left to a run of the engine for PGP 2.6 keys. Decided from the packets alone, before
// anything is printed or written.
#pragma once

#include <string>

// packets: a message's packets (not armored). True for: RSA session key packets followed by the
// encrypted data; signatures alone (a separate signature); a ZIP-compressed packet (a signed
// message); a signature followed by literal data. Signatures must be version 2/3, RSA and MD5.
// Old-format headers only, nothing after the last packet. Conventional messages (encrypted data
// without a session key packet, which the engine in process cannot read) are left out.
bool ReadableInProcess(const std::string& packets);

// A clear-signed text as the engine in process reads it: PGP 2.6 writes no "Hash:" header and
// means MD5, which that engine then does not assume; the header is put in. Empty when the text
// has a header already or is not a clear signature.
std::string ClearSignatureWithHash(const std::string& text);

// The packets of one key in a PGP 2.6 ring (a version 2/3 RSA key, by its 16-digit key ID): its key
// packet and what follows up to the next key, without the ring's trust packets. Empty when the
// ring holds no such key. Read without taking the whole ring apart, so a large ring costs no copy.
std::string KeyPackets(const std::string& ring, const std::string& keyId64);
