/*
 * Works out which key opens a message by walking its first packets. ReadMessageKeys takes data
 * whose first byte has the high bit set as binary and passes anything else through Dearmor;
 * ReadHeader then gives the tag and body of one packet after another. Session key packets add an
 * ID and the walk goes on, while the first packet of another sort settles the kind and ends it.
 * IDs are returned only along with ToKeys.
 */
#include "pgp/message_keys.h"

#include <cstddef>
#include <cstdint>

#include "common/packet_header.h"
#include "text/radix64.h"

namespace {

// A message with more session key packets than this is given up as Unknown: the 65th clears the
// list.
constexpr size_t kMaxSessionKeys = 64;

// The radix-64 lines of the first armored message in the text, decoded; empty when there is none.
std::string Dearmor(const std::string& text) {
    size_t begin = 0;
    for (;;) {
        begin = text.find("-----BEGIN PGP MESSAGE", begin);
        if (begin == std::string::npos) return std::string();
        // A marker counts only at the start of a line, so one quoted as "> -----BEGIN" is passed
        // over.
        if (begin == 0 || text[begin - 1] == '\n' || text[begin - 1] == '\r') break;
        ++begin;
    }
    size_t line = text.find('\n', begin);
    bool inHeaders = true;
    std::string digits;
    while (line != std::string::npos) {
        size_t start = line + 1;
        size_t end = text.find('\n', start);
        std::string piece = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        while (!piece.empty() && (piece.back() == '\r' || piece.back() == ' ' || piece.back() == '\t')) piece.pop_back();
        line = end;
        if (piece.compare(0, 5, "-----") == 0) break;
        if (inHeaders) {
            // The first blank line ends the armor headers; the lines before it are skipped and
            // never reach the decoder.
            if (piece.empty()) inHeaders = false;
            continue;
        }
        if (piece.empty()) continue;
        if (piece[0] == '=') break;  // the checksum
        digits += piece;
    }
    // A cut block still gives its first packets: whole groups only.
    digits.resize(digits.size() - digits.size() % 4);
    std::string data;
    if (!radix64::Decode(digits, data)) return std::string();
    return data;
}

struct Packet {
    int tag = 0;
    size_t body = 0;    // offset of the body
    uint64_t length = 0;
    bool open = false;  // length not given (to the end, or in parts)
};

// The packet header at offset; false when there is none.
bool ReadHeader(const std::string& d, size_t offset, Packet& p) {
    if (offset >= d.size()) return false;
    PacketHeader h;
    if (!ParsePacketHeader(reinterpret_cast<const unsigned char*>(d.data()) + offset, d.size() - offset, h)) return false;
    p.tag = h.tag;
    p.body = offset + h.headerLength;
    p.length = h.length;
    p.open = h.partial || h.indeterminate;
    return true;
}

// Needs four bytes from at on, which the caller has checked. Bytes 40 B7 B3 29 give "0x40B7B329".
std::string HexKeyId(const std::string& d, size_t at) {
    static const char digits[] = "0123456789ABCDEF";
    std::string id = "0x";
    for (size_t i = at; i < at + 4; ++i) {
        unsigned char b = static_cast<unsigned char>(d[i]);
        id += digits[b >> 4];
        id += digits[b & 15];
    }
    return id;
}

}  // namespace

MessageKeys ReadMessageKeys(const std::string& data) {
    MessageKeys keys;
    std::string binary;
    const std::string* d = &data;
    if (data.empty() || !(static_cast<unsigned char>(data[0]) & 0x80)) {
        binary = Dearmor(data);
        d = &binary;
    }
    size_t offset = 0;
    Packet p;
    while (ReadHeader(*d, offset, p)) {
        if (p.tag == kPacketPublicKeySession) {
            // Version, then the eight bytes of the key ID, of which PGP shows the last four.
            if (p.open || p.length < 9 || p.length > d->size() - p.body || keys.keyIds.size() >= kMaxSessionKeys) {
                keys.keyIds.clear();
                return keys;
            }
            // The version is at body and the ID at body + 1 to body + 8, so its last four bytes
            // start at body + 5; the minimum length of 9 covers them.
            keys.keyIds.push_back(HexKeyId(*d, p.body + 5));
            offset = p.body + static_cast<size_t>(p.length);
            continue;
        }
        if (!keys.keyIds.empty()) {
            if (p.tag == kPacketSymmetricData || p.tag == kPacketProtectedData) keys.kind = MessageKind::ToKeys;
            else keys.keyIds.clear();
            return keys;
        }
        // Reached only for the very first packet, so its tag alone decides; an unlisted tag leaves
        // Unknown.
        switch (p.tag) {
        case kPacketSymmetricSession:
        case kPacketSymmetricData:
        case kPacketProtectedData: keys.kind = MessageKind::Conventional; break;
        case kPacketSignature:
        case kPacketOnePassSignature:
        case kPacketCompressed:
        case kPacketLiteral: keys.kind = MessageKind::NotEncrypted; break;
        default: break;
        }
        return keys;
    }
    // No further header could be read before an encrypted data packet came: the kind is still
    // Unknown, so the IDs go too.
    keys.keyIds.clear();
    return keys;
}
