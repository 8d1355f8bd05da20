/*
 * Interprets the answers to the key generation questions and rewrites an unprotected version 4 RSA
 * secret key as version 3 packets. The rewriting checks the packet header, cuts out the numbers
 * one by one with their length prefixes, and joins them again behind version 3 fields. Working
 * copies of secret numbers held in named locals are zeroed on the way out.
 */
#include "adapter/pgp_keygen.h"

#include <cstdlib>

namespace {

std::string WithoutBlanks(const std::string& answer) {
    std::string a;
    for (char c : answer)
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n') a += c;
    return a;
}

unsigned BitsAnswer(const std::string& a) {
    // At most four digits are let through, so the conversion cannot overflow; "0512" is taken as
    // 512.
    if (a.empty() || a.size() > 4 || a.find_first_not_of("0123456789") != std::string::npos) return 0;
    const unsigned bits = static_cast<unsigned>(std::strtoul(a.c_str(), nullptr, 10));
    return bits >= 384 && bits <= 2048 ? bits : 0;
}

}  // namespace

unsigned KeySizeAnswer(const std::string& answer) {
    const std::string a = WithoutBlanks(answer);
    // The menu digits cannot clash with a size, because BitsAnswer accepts nothing below 384.
    if (a.empty() || a == "2") return 2048;
    if (a == "1") return 1024;
    return BitsAnswer(a);
}

KeyKind KeyKindAnswer(const std::string& answer, unsigned& bits) {
    const std::string a = WithoutBlanks(answer);
    // bits stays 0 unless a size was typed, so Pgp26 with 0 bits means the size is still open.
    bits = 0;
    if (a.empty() || a == "1") return KeyKind::Ed25519;
    if (a == "2") return KeyKind::Rsa3072;
    if (a == "3") return KeyKind::Pgp26;
    bits = BitsAnswer(a);
    return bits ? KeyKind::Pgp26 : KeyKind::None;
}

namespace {

// The MPI at pos (bit count and bytes), moved past it; false when it runs past the end.
bool TakeMpi(const std::string& b, size_t& pos, std::string& mpi) {
    if (pos + 2 > b.size()) return false;
    const size_t bits = static_cast<unsigned char>(b[pos]) << 8 | static_cast<unsigned char>(b[pos + 1]);
    const size_t n = (bits + 7) / 8;
    if (bits == 0 || pos + 2 + n > b.size()) return false;
    // The two count bytes are kept with the number, so the pieces can be joined into a new packet
    // unchanged. On failure pos does not move.
    mpi = b.substr(pos, 2 + n);
    pos += 2 + n;
    return true;
}

std::string KeyPacket(int tag, const std::string& body) {
    // An old-format header with a two-byte length: tag 6 gives 0x99, tag 5 gives 0x95. The body
    // must be shorter than 65536 bytes.
    std::string p(1, static_cast<char>(0x80 | tag << 2 | 1));
    p += static_cast<char>(body.size() >> 8);
    p += static_cast<char>(body.size() & 0xFF);
    return p + body;
}

}  // namespace

bool VersionThreeKeys(const std::string& exported, std::string& publicPacket, std::string& secretPacket) {
    if (exported.size() < 3) return false;
    const unsigned char ctb = static_cast<unsigned char>(exported[0]);
    size_t at, length;
    // Both accepted headers are three bytes long and announce a secret key: old format with a
    // two-byte length, or new format with a two-byte length.
    if (ctb == 0x95) {
        at = 3;
        length = static_cast<unsigned char>(exported[1]) << 8 | static_cast<unsigned char>(exported[2]);
    } else if (ctb == 0xC5 && exported.size() > 3 && static_cast<unsigned char>(exported[1]) >= 192 &&
               static_cast<unsigned char>(exported[1]) < 224) {
        at = 3;
        // For example, C2 10 gives ((194 - 192) << 8) + 16 + 192 = 720.
        length = ((static_cast<unsigned char>(exported[1]) - 192) << 8) + static_cast<unsigned char>(exported[2]) + 192;
    } else {
        return false;
    }
    if (at + length > exported.size()) return false;
    std::string b = exported.substr(at, length);
    // Zeroes the packet body on every return from here on, the failing ones included.
    struct Wipe {
        std::string& s;
        ~Wipe() {
            for (char& c : s) c = 0;
        }
    } wipeBody{b};
    if (b.size() < 6 || b[0] != 4 || b[5] != 1) return false;  // version 4, RSA
    size_t pos = 6;
    std::string n, e, secret[4];
    // The byte after the public numbers must be 0, meaning the secret numbers are not encrypted.
    if (!TakeMpi(b, pos, n) || !TakeMpi(b, pos, e) || pos >= b.size() || b[pos] != 0) return false;
    ++pos;  // not protected
    struct WipeAll {
        std::string* s;
        ~WipeAll() {
            for (int i = 0; i < 4; ++i)
                for (char& c : s[i]) c = 0;
        }
    } wipeSecret{secret};
    for (std::string& m : secret)
        if (!TakeMpi(b, pos, m)) return false;
    // Version 3, the four time bytes, a validity of zero days (no expiry) and algorithm 1. The
    // explicit length 3 is needed because the literal starts with zero bytes.
    const std::string pub = std::string(1, 3) + b.substr(1, 4) + std::string("\x00\x00\x01", 3) + n + e;
    std::string clear;
    for (const std::string& m : secret) clear += m;
    // The checksum is the sum of all secret bytes, count bytes included, of which the low 16 bits
    // are written.
    unsigned sum = 0;
    for (unsigned char c : clear) sum += c;
    // The outputs are assigned only after every check, so a false return leaves them as they were.
    publicPacket = KeyPacket(6, pub);
    secretPacket = KeyPacket(5, pub + std::string(1, '\0') + clear + static_cast<char>((sum >> 8) & 0xFF) +
                                    static_cast<char>(sum & 0xFF));
    for (char& c : clear) c = 0;
    return true;
}

std::string UserIdPacket(const std::string& text) {
    const std::string t = text.substr(0, 255);
    // 0xB4 is tag 13 with a one-byte length, hence the cut at 255 bytes.
    return std::string(1, '\xB4') + static_cast<char>(t.size()) + t;
}
