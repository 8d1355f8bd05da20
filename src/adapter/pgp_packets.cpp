/*
 * Builds and reads the packet and armor formats of PGP 2.6: literal and compressed packets,
 * armored blocks whole or in parts, signature times and the keys of a ring. Writers return
 * finished strings, which callers nest by passing one result as the next one's data. Readers walk
 * packet by packet, checking each stated length against the bytes left, and give up at the first
 * packet they cannot follow. Ring keys come out as RingKey records that KeyMatches then compares
 * with a user's search text.
 */
#include "adapter/pgp_packets.h"

#include <cstdio>
#include <ctime>

#include "adapter/md5.h"
#include "common/packet_header.h"
#include "text/radix64.h"

#include <zlib.h>

// Turns a bare LF into CR LF and leaves existing CR LF pairs alone, so running it twice changes
// nothing more: "a\nb\r\n" becomes "a\r\nb\r\n".
std::string CanonicalText(const std::string& data) {
    std::string out;
    out.reserve(data.size() + data.size() / 32);
    size_t from = 0;
    for (size_t nl = data.find('\n'); nl != std::string::npos; nl = data.find('\n', nl + 1)) {
        // from stays where it is, so text that already has the right line ends is copied later in
        // one piece.
        if (nl > 0 && data[nl - 1] == '\r') continue;
        out.append(data, from, nl - from);
        out += "\r\n";
        from = nl + 1;
    }
    out.append(data, from, std::string::npos);
    return out;
}

namespace {

// Picks the shortest old-format header: tag 11 with 300 bytes gives AD 01 2C. The low two bits of
// the first byte say whether 1, 2 or 4 length bytes follow.
void PutLength(std::string& out, int tag, size_t length) {
    if (length < 0x100) {
        out += static_cast<char>(0x80 | (tag << 2));
        out += static_cast<char>(length);
    } else if (length < 0x10000) {
        out += static_cast<char>(0x80 | (tag << 2) | 1);
        out += static_cast<char>(length >> 8);
        out += static_cast<char>(length & 0xFF);
    } else {
        out += static_cast<char>(0x80 | (tag << 2) | 2);
        for (int s = 24; s >= 0; s -= 8) out += static_cast<char>((length >> s) & 0xFF);
    }
}

// The first bytes (at most limit) of the armored block that holds the signature; the input
// itself when not armored.
std::string Dearmor(const std::string& message, size_t limit) {
    // The signature block is looked for first, because a clear-signed message has its text in
    // front of it.
    size_t begin = message.find("-----BEGIN PGP SIGNATURE-----");
    if (begin == std::string::npos) begin = message.find("-----BEGIN PGP MESSAGE");
    if (begin == std::string::npos) return message.substr(0, limit);
    size_t blank = message.find("\n\n", begin), blankCr = message.find("\n\r\n", begin);
    // Takes the earlier of the two kinds of blank line. npos is the largest size_t, so a kind that
    // was not found loses the comparison.
    size_t start = blank < blankCr ? blank + 2 : blankCr == std::string::npos ? std::string::npos : blankCr + 3;
    if (start == std::string::npos) return std::string();
    std::string out;
    uint32_t acc = 0;
    int bits = 0;
    for (size_t i = start; i < message.size() && out.size() < limit; ++i) {
        char c = message[i];
        if (c == '=' || c == '-') break;
        int v = radix64::DigitValue(c);
        // Line ends and other characters outside the alphabet are skipped here, unlike in
        // DecodeBase64, which refuses them.
        if (v < 0) continue;
        acc = acc << 6 | static_cast<uint32_t>(v);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out += static_cast<char>((acc >> bits) & 0xFF);
        }
    }
    return out;
}

// Changes ASCII letters only, whatever the locale; bytes of other characters stay as they are.
std::string Lower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

}  // namespace

bool DecodeBase64(const std::string& text, std::string& out) {
    out.clear();
    uint32_t acc = 0;
    int bits = 0;
    for (char c : text) {
        // Padding ends the data, and leftover bits that do not fill a byte are dropped.
        if (c == '=') break;
        if (c == '\r' || c == '\n' || c == ' ' || c == '\t') continue;
        int v = radix64::DigitValue(c);
        if (v < 0) return false;
        acc = acc << 6 | static_cast<uint32_t>(v);
        bits += 6;
        // Each digit adds 6 bits, so four digits leave 6, then 4, 2 and 0 bits waiting and yield
        // three bytes. Old bits shifted out of the top of acc have already been written.
        if (bits >= 8) {
            bits -= 8;
            out += static_cast<char>((acc >> bits) & 0xFF);
        }
    }
    return true;
}

std::string LiteralPacket(char mode, const std::string& name, uint32_t time, const std::string& data) {
    std::string body;
    // The name's length is a single byte, so longer names are cut to 255 bytes.
    std::string n = name.substr(0, 255);
    body += mode;
    body += static_cast<char>(n.size());
    body += n;
    for (int s = 24; s >= 0; s -= 8) body += static_cast<char>((time >> s) & 0xFF);
    body += data;
    std::string out;
    PutLength(out, 11, body.size());
    return out + body;
}

std::string CompressedPacket(const std::string& packets) {
    // PGP 2.6's ZIP: raw deflate with an 8 KiB window, which is all PGP 2.6 inflates.
    z_stream z{};
    // The negative window size asks zlib for raw deflate without its header and trailer; 13 means
    // 2^13 = 8192 bytes.
    if (deflateInit2(&z, 6, Z_DEFLATED, -13, 8, Z_DEFAULT_STRATEGY) != Z_OK) return std::string();
    std::string out("\xA3\x01", 2);  // old format, length to the end of the data
    // deflateBound gives room for the worst case, so a single call with Z_FINISH can complete the
    // stream. The two bytes already in front must be added.
    out.resize(2 + deflateBound(&z, static_cast<uLong>(packets.size())));
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packets.data()));
    z.avail_in = static_cast<uInt>(packets.size());
    z.next_out = reinterpret_cast<Bytef*>(&out[2]);
    z.avail_out = static_cast<uInt>(out.size() - 2);
    const int rc = deflate(&z, Z_FINISH);
    // Trims the buffer to what was written; total_out has to be read before deflateEnd releases
    // the stream.
    out.resize(2 + z.total_out);
    deflateEnd(&z);
    return rc == Z_STREAM_END ? out : std::string();
}

namespace {

// "Comment: ..." with the line end, or nothing for a comment without a visible character: the
// reader takes "Comment:" and blanks for a broken header. Only the comment's first line is
// written, so that it adds no line of its own to the armor.
std::string CommentLine(const std::string* comment, const std::string& eol) {
    if (!comment) return std::string();
    // Without a line end find_first_of gives npos, and substr then takes the whole comment.
    const std::string first = comment->substr(0, comment->find_first_of("\r\n"));
    if (first.find_first_not_of(" \t") == std::string::npos) return std::string();
    return "Comment: " + first + eol;
}

}  // namespace

std::string ArmorBlock(const std::string& data, const std::string& kind, const std::string* comment) {
    std::string out = "-----BEGIN PGP " + kind + "-----\r\nVersion: 2.6.3i\r\n";
    out += CommentLine(comment, "\r\n");
    // The blank line ends the headers; a reader would otherwise take the first base64 line for a
    // header.
    out += "\r\n";
    std::string b = radix64::Encode(data);
    // 64 characters a line carry 48 bytes, the figure ArmorParts counts with.
    for (size_t i = 0; i < b.size(); i += 64) out += b.substr(i, 64) + "\r\n";
    out += radix64::ChecksumLine(data) + "\r\n";
    out += "-----END PGP " + kind + "-----\r\n";
    return out;
}

std::vector<std::string> ArmorParts(const std::string& data, const std::string* comment, int linesPerPart) {
    // Lines enough for the whole message make one part, told before any product that could wrap
    // around in 32 bits.
    if (linesPerPart <= 0 || static_cast<size_t>(linesPerPart) > data.size() / 48)
        return {ArmorBlock(data, "MESSAGE", comment)};
    const size_t perPart = static_cast<size_t>(linesPerPart) * 48;
    // An exact fit, such as 96 bytes at 2 lines, would otherwise come out labelled as part 01/01.
    if (data.size() == perPart) return {ArmorBlock(data, "MESSAGE", comment)};
    // Rounds up: 100 bytes at 2 lines a part give (100 + 95) / 96 = 2 parts, of 96 and 4 bytes.
    const size_t count = (data.size() + perPart - 1) / perPart;
    std::vector<std::string> parts;
    for (size_t n = 1; n <= count; ++n) {
        char kind[48];
        std::snprintf(kind, sizeof kind, "MESSAGE, PART %02u/%02u", static_cast<unsigned>(n), static_cast<unsigned>(count));
        // Each part is armored on its own, so its checksum covers its own bytes only.
        std::string part = ArmorBlock(data.substr((n - 1) * perPart, perPart), kind, n == 1 ? comment : nullptr);
        // Only the first part names the version; every part but the last ends with a blank line.
        if (n > 1) part.erase(part.find("Version: 2.6.3i\r\n"), 17);
        if (n < count) part += "\r\n";
        parts.push_back(part);
    }
    return parts;
}

// Replaces the Version and Comment headers of each armored block and copies everything else, body
// and other headers included, as it stands.
std::string PgpArmorHeaders(const std::string& armored, const std::string* comment) {
    std::string out;
    size_t pos = 0;
    bool inHeaders = false;
    while (pos < armored.size()) {
        size_t end = armored.find('\n', pos);
        size_t next = end == std::string::npos ? armored.size() : end + 1;
        std::string line = armored.substr(pos, next - pos);
        std::string bare = line;
        while (!bare.empty() && (bare.back() == '\n' || bare.back() == '\r')) bare.pop_back();
        // Keeps the line's own ending, so inserted headers match the LF or CR LF of the text
        // around them.
        std::string eol = line.substr(bare.size());
        if (inHeaders) {
            if (bare.empty()) {
                // The new headers are written at the blank line that ends the old ones, after any
                // header that was kept.
                out += "Version: 2.6.3i" + eol;
                out += CommentLine(comment, eol);
                inHeaders = false;
                out += line;
            } else if (bare.compare(0, 8, "Version:") != 0 && bare.compare(0, 8, "Comment:") != 0) {
                out += line;
            }
        } else {
            out += line;
            // The start of a clear-signed text is left out because its "Hash:" line and text must
            // pass untouched; the signature block further down is handled as usual.
            if (bare.compare(0, 15, "-----BEGIN PGP ") == 0 && bare != "-----BEGIN PGP SIGNED MESSAGE-----")
                inHeaders = true;
        }
        pos = next;
    }
    return out;
}

bool OnlySignatures(const std::string& packets) {
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(packets.data());
    size_t pos = 0;
    while (pos < packets.size()) {
        PacketHeader h;
        if (!ParsePacketHeader(bytes + pos, packets.size() - pos, h)) return false;
        if (h.newFormat || h.tag != kPacketSignature || h.indeterminate) return false;
        // Compares with what is left instead of adding to pos, so a huge stated length cannot wrap
        // around.
        if (h.length > packets.size() - pos - h.headerLength) return false;
        pos += h.headerLength + static_cast<size_t>(h.length);
    }
    // Empty input has no signature in it and must not count as a match.
    return !packets.empty();
}

uint32_t FirstSignatureTime(const std::string& message) {
    // 64 bytes are plenty: only the packet header and the first seven bytes of the body are read.
    const std::string d = Dearmor(message, 64);
    PacketHeader h;
    if (d.size() < 3 || !ParsePacketHeader(reinterpret_cast<const unsigned char*>(d.data()), d.size(), h)) return 0;
    // The body bytes used are 0 to 6: version, hashed length, class and the four time bytes.
    if (h.newFormat || h.tag != kPacketSignature || d.size() < h.headerLength + 7) return 0;
    const std::string b = d.substr(h.headerLength);
    if ((b[0] != 2 && b[0] != 3) || b[1] != 5) return 0;
    uint32_t t = 0;
    for (int i = 3; i <= 6; ++i) t = t << 8 | static_cast<uint8_t>(b[i]);
    return t;
}

std::vector<RingKey> ReadRingKeys(const std::string& ring) {
    std::vector<RingKey> keys;
    size_t pos = 0;
    bool inKey = false;
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(ring.data());
    while (pos < ring.size()) {
        PacketHeader h;
        // An unreadable packet ends the walk, and the keys found before it are still returned.
        if (!ParsePacketHeader(bytes + pos, ring.size() - pos, h)) break;
        // PGP 2 rings hold old-format packets of a given length only.
        if (h.newFormat || h.indeterminate) break;
        const int tag = h.tag;
        const size_t body = pos + h.headerLength;
        if (h.length > ring.size() - body) break;
        const size_t length = static_cast<size_t>(h.length);
        const std::string b = ring.substr(body, length);
        if (tag == 5 || tag == 6) {
            // Cleared before the key is examined, so that packets after a key that is not accepted
            // are not credited to the key before it.
            inKey = false;
            if (b.size() >= 10 && (b[0] == 2 || b[0] == 3) && b[7] == 1) {
                RingKey k;
                for (int i = 1; i <= 4; ++i) k.created = k.created << 8 | static_cast<uint8_t>(b[i]);
                size_t nBits = static_cast<uint8_t>(b[8]) << 8 | static_cast<uint8_t>(b[9]);
                size_t nBytes = (nBits + 7) / 8;
                // At least 8 bytes are needed for the key ID, and nBytes - 8 would wrap around
                // below that. The + 2 covers the bit count of e.
                if (nBytes >= 8 && 10 + nBytes + 2 <= b.size()) {
                    std::string n = b.substr(10, nBytes);
                    size_t eBits = static_cast<uint8_t>(b[10 + nBytes]) << 8 | static_cast<uint8_t>(b[11 + nBytes]);
                    size_t eBytes = (eBits + 7) / 8;
                    if (12 + nBytes + eBytes <= b.size()) {
                        std::string e = b.substr(12 + nBytes, eBytes);
                        k.bits = static_cast<unsigned>(nBits);
                        char hex[3];
                        // The key ID is the last 8 bytes of the modulus.
                        for (size_t i = nBytes - 8; i < nBytes; ++i) {
                            std::snprintf(hex, sizeof hex, "%02X", static_cast<uint8_t>(n[i]));
                            k.keyId64 += hex;
                        }
                        // A version 3 fingerprint is the MD5 of the bytes of n and e without their
                        // bit counts.
                        std::string digest = Md5(n + e);
                        for (size_t i = 0; i < digest.size(); ++i) {
                            std::snprintf(hex, sizeof hex, "%02X", static_cast<uint8_t>(digest[i]));
                            // Sixteen byte pairs separated by one space, with two spaces in the
                            // middle, before the ninth.
                            if (i) k.fingerprint += i == 8 ? "  " : " ";
                            k.fingerprint += hex;
                        }
                        keys.push_back(k);
                        inKey = true;
                    }
                }
            }
        } else if (inKey && tag == 13) {
            keys.back().userIds.push_back(b);
        } else if (inKey && tag == 12 && keys.back().userIds.empty() && !b.empty()) {
            // Only a trust packet ahead of the first user ID belongs to the key itself; later ones
            // concern user IDs and are passed over.
            if (static_cast<uint8_t>(b[0]) & 0x20) keys.back().disabled = true;
        } else if (inKey && tag == 2 && keys.back().userIds.empty() && b.size() > 2 && b[2] == 0x20) {
            // Class 0x20 is a key revocation, which stands between the key and its first user ID.
            keys.back().revoked = true;
        }
        pos = body + length;
    }
    return keys;
}

bool KeyMatches(const RingKey& key, const std::string& userId) {
    if (userId.empty()) return true;
    // The size test leaves a bare "0x" to be searched for as ordinary text.
    if (userId.size() > 2 && userId[0] == '0' && (userId[1] == 'x' || userId[1] == 'X')) {
        std::string want = userId.substr(2);
        for (char& c : want)
            if (c >= 'a' && c <= 'f') c = static_cast<char>(c - 'a' + 'A');
        // A key of today's kind is also named by its whole fingerprint.
        if (want.size() == 40) {
            // The stored fingerprint is written in groups, so its spaces are taken out before
            // comparing.
            std::string digits;
            for (char c : key.fingerprint)
                if (c != ' ') digits += c;
            return digits == want;
        }
        // A shorter ID is matched against the end: 0x89ABCDEF finds 0123456789ABCDEF.
        return want.size() <= key.keyId64.size() &&
               key.keyId64.compare(key.keyId64.size() - want.size(), want.size(), want) == 0;
    }
    // Any other text matches anywhere in a user ID, without regard to ASCII case.
    std::string want = Lower(userId);
    for (const std::string& u : key.userIds)
        if (Lower(u).find(want) != std::string::npos) return true;
    return false;
}

namespace {
// UTC keeps the printed dates independent of the machine's time zone. The two platform functions
// take their arguments in opposite order.
std::tm UtcTime(uint32_t time) {
    std::time_t t = static_cast<std::time_t>(time);
    std::tm tm{};
#ifdef _WIN32
    gmtime_s(&tm, &t);
#else
    gmtime_r(&t, &tm);
#endif
    return tm;
}
}  // namespace

std::string PgpDate(uint32_t time) {
    const std::tm tm = UtcTime(time);
    char buf[32];
    // tm counts years from 1900 and months from 0, so time 0 prints as 1970/01/01.
    std::snprintf(buf, sizeof buf, "%04d/%02d/%02d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
    return buf;
}

std::string PgpDateTime(uint32_t time) {
    const std::tm tm = UtcTime(time);
    char buf[40];
    // Seconds are cut off, not rounded: time 3719 prints as 1970/01/01 01:01.
    std::snprintf(buf, sizeof buf, "%04d/%02d/%02d %02d:%02d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                  tm.tm_hour, tm.tm_min);
    return buf;
}
