/*
 * Recognises the packet layouts of PGP 2.6 messages that may be read in process, and prepares text
 * and keys for that reading. The walks over packets rely on NextPacket, which steps from one
 * packet to the next and stops at the end or at a packet it cannot read. No state is kept between
 * calls, and each answer is worked out from the bytes passed in.
 */
#include "adapter/pgp26_message_forms.h"

#include <cstdint>
#include <vector>

#include "adapter/modern_data.h"

namespace {

// Bytes are read unsigned, since a plain char of 0x80 or more could turn negative in shifts and
// comparisons. The index is not checked, so callers test the packet length first.
uint8_t At(const std::string& d, size_t i) { return static_cast<uint8_t>(d[i]); }

enum { kRsa = 1, kMd5 = 1, kZip = 1 };

// The length test comes first because the algorithm is read at body + 9.
bool SessionKeyOk(const std::string& d, const PacketSpan& p) {
    // version, 8-byte key ID, algorithm, the encrypted session key
    return p.length > 10 && (At(d, p.body) == 2 || At(d, p.body) == 3) && At(d, p.body + 9) == kRsa;
}

bool SignatureOk(const std::string& d, const PacketSpan& p) {
    // version, 5 (hashed length), class, time, 8-byte key ID, algorithm, hash, ...
    return p.length > 19 && (At(d, p.body) == 2 || At(d, p.body) == 3) && At(d, p.body + 1) == 5 &&
           At(d, p.body + 15) == kRsa && At(d, p.body + 16) == kMd5;
}

// The key ID of a version 2/3 RSA key packet: the low 64 bits of its modulus, in hex.
std::string KeyIdOf(const std::string& d, const PacketSpan& p) {
    // version, time, validity, algorithm, the modulus as an MPI (bit count, bytes)
    static const char digits[] = "0123456789ABCDEF";
    const size_t b = p.body;
    if (p.length < 10 || (At(d, b) != 2 && At(d, b) != 3) || At(d, b + 7) < 1 || At(d, b + 7) > 3) return std::string();
    // The bit count is rounded up to bytes: 04 00 is 1024 bits, (1024 + 7) / 8 = 128 bytes.
    const size_t bytes = ((size_t(At(d, b + 8)) << 8 | At(d, b + 9)) + 7) / 8;
    // Fewer than 8 bytes would make the start of the loop below lie before the modulus.
    if (bytes < 8 || 10 + bytes > p.length) return std::string();
    std::string id;
    for (size_t i = b + 10 + bytes - 8; i < b + 10 + bytes; ++i) {
        id += digits[At(d, i) >> 4];
        id += digits[At(d, i) & 15];
    }
    return id;
}

}  // namespace

bool ReadableInProcess(const std::string& packets) {
    std::vector<int> tags;
    PacketSpan p;
    size_t at = 0;
    for (; NextPacket(packets, at, p); at = p.next) {
        if (p.newFormat) return false;
        if (p.tag == 1 && !SessionKeyOk(packets, p)) return false;
        if (p.tag == 2 && !SignatureOk(packets, p)) return false;
        if (p.tag == 8 && (p.length == 0 || At(packets, p.body) != kZip)) return false;
        tags.push_back(p.tag);
    }
    // The walk must have ended exactly at the end of the data; stopping earlier means trailing
    // bytes or a packet that could not be read.
    if (at != packets.size() || tags.empty()) return false;
    const size_t n = tags.size();
    size_t sessionKeys = 0, signatures = 0;
    for (int t : tags) {
        sessionKeys += t == 1;
        signatures += t == 2;
    }
    // Every packet before the encrypted data must be a session key, so tags 1, 1, 9 pass while 9
    // alone or 2, 9 do not.
    if (tags.back() == 9) return n >= 2 && sessionKeys == n - 1;
    if (signatures == n) return true;
    if (n == 1) return tags[0] == 8;
    return n == 2 && tags[0] == 2 && tags[1] == 11;
}

std::string ClearSignatureWithHash(const std::string& text) {
    static const char kBegin[] = "-----BEGIN PGP SIGNED MESSAGE-----";
    const size_t begin = text.find(kBegin);
    if (begin == std::string::npos) return std::string();
    size_t line = text.find('\n', begin);
    if (line == std::string::npos) return std::string();
    ++line;
    // The armor headers end at the first empty line; PGP 2.6 writes none.
    for (size_t at = line; at < text.size();) {
        const size_t end = text.find('\n', at);
        std::string header = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
        if (!header.empty() && header.back() == '\r') header.pop_back();
        if (header.empty()) break;
        if (header.compare(0, 5, "Hash:") == 0) return std::string();
        if (end == std::string::npos) return std::string();
        at = end + 1;
    }
    const bool crlf = line >= 2 && text[line - 2] == '\r';
    // The header goes directly after the BEGIN line and takes over that line's own line end.
    return text.substr(0, line) + (crlf ? "Hash: MD5\r\n" : "Hash: MD5\n") + text.substr(line);
}

std::string KeyPackets(const std::string& ring, const std::string& keyId64) {
    std::string out;
    bool inKey = false;
    PacketSpan p;
    for (size_t at = 0; NextPacket(ring, at, p); at = p.next) {
        if (p.tag == 5 || p.tag == 6) {
            if (inKey) break;
            // KeyIdOf gives an empty string for a key it cannot read, so an empty keyId64 must be
            // kept from matching it.
            inKey = !keyId64.empty() && KeyIdOf(ring, p) == keyId64;
        }
        if (inKey && p.tag != 12) out.append(ring, at, p.next - at);
    }
    return out;
}
